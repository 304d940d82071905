#pragma once
// Small parts the search, folder and scheduled-send pages share: the page bar (back, title or
// field, actions), a 1-px line, a clickable row that paints its hover, a section title, and the
// module's fonts at a pixel size. Their list body and its progress mark: mail_list_page.h.
#include "app_export.h"
#include "mail/widgets/mail_list_page.h"

#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QHBoxLayout;

namespace lettra {

class KIconButton;

QUILTA_APP_EXPORT QFont pageFont(qreal px, int weight = QFont::Normal);
QUILTA_APP_EXPORT QWidget* pageLine(QWidget* parent, bool vertical = false);
// Upper case, 11 px, semi-bold, muted, letter spacing 0.4.
QUILTA_APP_EXPORT QWidget* pageSectionTitle(const QString& text, QWidget* parent);

// The 56-px bar: back button (object name "<prefix>-back"), then the caller's content.
class QUILTA_APP_EXPORT PageBar : public QWidget {
    Q_OBJECT
public:
    PageBar(const QString& prefix, const QString& backTip, QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }
    KIconButton* back() const { return back_; }
    void addTitle(const QString& text);
    KIconButton* addAction(const QString& icon, const QString& tip, const QString& name);

private:
    QHBoxLayout* row_;
    KIconButton* back_;
};

// A row that reacts to the whole area; children (labels, icons) sit in its layout.
class QUILTA_APP_EXPORT PageRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit PageRow(QWidget* parent = nullptr, int minHeight = 44);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }
};

}  // namespace lettra
