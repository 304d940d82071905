#pragma once
// The entry list inside an adaptive menu, in its wide (compact desktop menu) or narrow (bottom
// sheet) form: title block, header, separators, section captions and entry rows.
#include "app_export.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace quilta {

class QUILTA_APP_EXPORT MenuList : public QWidget {
    Q_OBJECT
public:
    enum class ItemKind { Title, Header, Separator, Caption, Entry };
    struct Item {
        ItemKind kind;
        QRectF rect;
        int entry = -1;  // for captions and entries
    };

    MenuList(QList<MenuEntry> entries, bool wide, const QString& title = {}, const QString& subtitle = {},
             QWidget* header = nullptr, QWidget* parent = nullptr);

    bool isWide() const { return wide_; }
    const QList<MenuEntry>& entries() const { return entries_; }
    // What the list draws at `width`, top to bottom.
    QList<Item> itemsFor(double width) const;
    // Width of the widest entry row (wide form).
    double naturalWidth() const;
    // The entry the keyboard is on, -1 for none.
    int focusedEntry() const { return focus_; }
    // The widget that takes the focus as the menu opens: the header when there is one, else
    // the list (with its first entry focused).
    QWidget* initialFocusTarget();
    // The rectangle of entry i at the current width (for tests and pointer hits).
    QRectF entryRect(int i) const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void chosen(const QString& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    // Tab and Shift+Tab go round the header's controls and the entries (the menu keeps the focus).
    bool focusNextPrevChild(bool next) override;

private:
    int entryAt(const QPointF& pos) const;
    void moveFocus(int step);
    void choose(int i);

    QList<MenuEntry> entries_;
    bool wide_;
    QString title_;
    QString subtitle_;
    QPointer<QWidget> header_;
    int hover_ = -1;
    int focus_ = -1;
    int pressed_ = -1;
};

}  // namespace quilta
