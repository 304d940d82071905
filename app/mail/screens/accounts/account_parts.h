#pragma once
// Small pieces the account pages share: a full page with its bar and a scrolling column, the
// danger question awaited as a task, plain-text labels, framed boxes and the way back to the
// mailbox's first page.
#include "app_export.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace lettra {

// A page: the bar (back arrow, title, optional actions at its end) over a scrolling column.
class QUILTA_APP_EXPORT AccPage : public QWidget {
    Q_OBJECT
public:
    AccPage(const QString& title, const QMargins& margins, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }
    QWidget* body() const { return body_; }
    // Adds an icon button at the end of the bar; it runs `onTap`.
    QWidget* addBarAction(const QString& icon, const QString& tooltip, std::function<void()> onTap);
    // Removes and deletes every widget of the column.
    void clearColumn();

private:
    QHBoxLayout* bar_;
    QWidget* body_;
    QVBoxLayout* column_;
};

// The module's danger question (title, message, confirm label); true only when confirmed.
QUILTA_APP_EXPORT QCoro::Task<bool> askDanger(QWidget* parent, QString title, QString message, QString confirmLabel);

// A label that shows `text` as plain text with `css`, wrapping unless told otherwise.
QUILTA_APP_EXPORT QLabel* accLabel(const QString& text, const QString& css, QWidget* parent = nullptr, bool wrap = true);
// "#aarrggbb" of a colour value.
QUILTA_APP_EXPORT QString accCss(quint32 argb);
// A box with a border and rounded corners holding a column; `name` is its object name.
QUILTA_APP_EXPORT QWidget* accBox(const QString& name, quint32 fill, quint32 border, int radius, const QMargins& inner,
                                  QVBoxLayout** column);
// The outlined look of a secondary button (accent text and border, rounded).
QUILTA_APP_EXPORT void makeOutlined(QAbstractButton* button);
// A password input: masked, no suggestions or corrections, no copy out of it.
QUILTA_APP_EXPORT void makeSecret(QLineEdit* field);
// Whether the page behind `p` still exists and was not closed.
template <class T>
bool accShown(const QPointer<T>& p) {
    return isShown(QPointer<QWidget>(p.data()));
}
// Closes every mail page above the module's first page (settings pages, then the mailbox's).
QUILTA_APP_EXPORT void closeMailPagesToRoot(QWidget* from);

}  // namespace lettra
