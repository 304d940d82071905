#pragma once
// Deleting the signed-in mail account. The page words itself by the kind of account (a free
// account loses what the module stores; a hosted mailbox stays with its organisation, which is
// asked to close the access). The user may give a reason (at most 500 characters), types the
// confirmation word and confirms once more; the page then sends the request, ends the module's
// sign-in on this device without a server sign-out (the token leaves the keychain), shows the
// kind's message and closes every mail page above the module's first one. The same request can
// be filed on the business server's public page, whose address the page shows and opens.
#include "app_export.h"
#include "mail/screens/accounts/account_parts.h"

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace lettra {

class QUILTA_APP_EXPORT DeleteAccountScreen : public AccPage {
    Q_OBJECT
public:
    static constexpr int kReasonMax = 500;
    explicit DeleteAccountScreen(QWidget* parent = nullptr);

    // The public page: the business server's base with "/modules/email/excluir-conta.php".
    static QString publicAddress();
    // The confirmation word of the UI language.
    static QString word();
    // The typed text, trimmed and in capitals, equals the word in capitals.
    static bool typedOk(const QString& typed);
    // Whether the signed-in user is a free account (false without a user).
    static bool freeAccount();

    QPlainTextEdit* reason() const { return reason_; }
    QLineEdit* confirmation() const { return confirm_; }
    QPushButton* button() const { return button_; }
    QPushButton* browserButton() const { return browser_; }
    QString warningText() const;
    QString introText() const;
    QString counterText() const;
    bool busy() const { return busy_; }

    QCoro::Task<void> submit();
    void openPublicPage();

private:
    void follow();
    QPlainTextEdit* reason_;
    QLineEdit* confirm_;
    QPushButton *button_, *browser_;
    QLabel *warning_, *intro_, *counter_;
    QWidget* ring_;
    bool busy_ = false;
};

}  // namespace lettra
