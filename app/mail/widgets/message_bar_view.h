#pragma once
// The mail module's message bar on screen (over the MailMessageBar queue) and its confirmation
// dialog. Both draw in the module's own colours and texts.
#include "app_export.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace lettra {

// A strip at the bottom of its parent that shows MailMessageBar::current(), and hides itself
// when there is none. Stays over its parent's bottom edge as the parent resizes.
class QUILTA_APP_EXPORT MailMessageBarView : public QFrame {
    Q_OBJECT
public:
    explicit MailMessageBarView(QWidget* parent);
    QString shownText() const;
    // Places the bar again (over the parent's bottom edge, clear of the focused control).
    void place();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    QLabel* text_;
    QPushButton* action_;
    QWidget* close_;
};

// A modal question with Cancel and a confirm button (red when `danger`); `onAnswer` gets the
// answer once the dialog closes. The dialog deletes itself.
class QUILTA_APP_EXPORT MailConfirm : public QDialog {
    Q_OBJECT
public:
    MailConfirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel, bool danger);
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Opens the dialog window-modally and calls `onAnswer` with the answer.
    static MailConfirm* ask(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                            bool danger, std::function<void(bool)> onAnswer);
    // The dialog currently open, if any (tests answer it).
    static MailConfirm* current();

private:
    QPushButton* confirm_;
    QPushButton* cancel_;
};

}  // namespace lettra
