#pragma once
// Small components shared by the pages that manage conversations and people (and by the settings,
// contacts and business pages): a titled yes/no question, copying a text with a notice, the
// light red error box and the quick-action tile.
#include "app_export.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// A modal question with a title (16 px semibold) and a message (14 px), a "Cancel" text button
// and a filled button with `confirmLabel`: red when `danger`, else blue. True only when the
// filled button was pressed; Cancel, Escape and a click outside give false. The content carries
// the question of confirmDialog (keys "confirm-dialog-content", "confirm-cancel", "confirm-ok").
QUILTA_APP_EXPORT QCoro::Task<bool> confirmAction(QWidget* context, QString title, QString message,
                                                  QString confirmLabel, bool danger = false);

// Copying a text with its toast is copyText() in widgets/copy_text.h.

// A full-width box with a light red fill and border (corners 8, insets 12 × 8) holding the text
// in 12 px dark red.
class QUILTA_APP_EXPORT ErrorBox : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBox(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A tile with 12 px corners: an 18 px icon above an 11 px semibold label (one line, cut with an
// ellipsis). Danger: red on light red; filled: white on blue; else dark blue on light blue. A
// tile without an action keeps its look and does nothing when pressed.
class QUILTA_APP_EXPORT QuickActionTile : public QAbstractButton {
    Q_OBJECT
public:
    QuickActionTile(const QString& icon, const QString& label, std::function<void()> action = {},
                    bool filled = false, bool danger = false, QWidget* parent = nullptr);

    void setIconName(const QString& icon);
    QString iconName() const { return icon_; }
    bool hasAction() const { return bool(action_); }
    QColor foreground() const;
    QColor ground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString icon_;
    std::function<void()> action_;
    bool filled_;
    bool danger_;
    bool hovered_ = false;
};

}  // namespace quilta
