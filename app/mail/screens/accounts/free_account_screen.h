#pragma once
// The free account's page (FreeAccountScreen): its address, the profile row, the external
// mailboxes with their servers (remove for every one but the main one, add while fewer than the
// account's limit are connected) and the account-deletion row. Reloads with the refresh button
// or F5 (the desktop's form of pulling the list down).
//
// Adding is the two-step page AddFreeMailboxScreen: the server looks the address's provider up
// (without the module's token), then the page asks for the mailbox password and shows the
// servers it found, and links the mailbox (90 s). It closes with true once linked. A port that
// is not a whole number falls back to the default of the chosen security; one outside 1–65535 is
// refused under the form before anything is sent. The password is masked, never kept after the
// page closes or after a success, and goes only to the mail server.
#include "app_export.h"
#include "mail/core/free.h"
#include "mail/screens/accounts/account_parts.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <exception>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lettra {

class QUILTA_APP_EXPORT FreeAccountScreen : public AccPage {
    Q_OBJECT
public:
    explicit FreeAccountScreen(QWidget* parent = nullptr);
    const std::optional<FreeAccount>& account() const { return account_; }
    std::exception_ptr error() const { return error_; }
    // "loading", "error" or "list".
    QString bodyState() const { return bodyState_; }
    QPushButton* addButton() const { return add_; }
    // The remove buttons by mailbox address.
    QHash<QString, QPushButton*> removeButtons() const { return removes_; }
    QStringList badges() const { return badges_; }
    QStringList serverLines() const { return serverLines_; }
    // "IMAP host:port (SSL/TLS)" and the same for SMTP, on two lines.
    static QString serversText(const FreeMailbox& mailbox);
    // The profile kit's language: "fil" → "tl"; ja, pt, en kept; else "en".
    static QString profileLanguage(const QString& code);

    QCoro::Task<void> load();
    QCoro::Task<void> remove(QString email);
    void openAdd();
    // What follows the add page's closing with `added`.
    QCoro::Task<void> afterAdd(bool added);
    void openProfile();
    void openDelete();

private:
    void redraw();
    std::shared_ptr<FreeApi> api_;
    std::optional<FreeAccount> account_;
    std::exception_ptr error_;
    QString bodyState_;
    QPushButton* add_ = nullptr;
    QHash<QString, QPushButton*> removes_;
    QStringList badges_, serverLines_;
};

// One server's editor: label, host, port and security.
class QUILTA_APP_EXPORT FreeServerFields : public QWidget {
    Q_OBJECT
public:
    FreeServerFields(const QString& label, QWidget* parent = nullptr);
    QLineEdit* host() const { return host_; }
    QLineEdit* port() const { return port_; }
    QComboBox* security() const { return security_; }
    QString securityValue() const;
    void setSecurity(const QString& value);

private:
    QLineEdit *host_, *port_;
    QComboBox* security_;
};

class QUILTA_APP_EXPORT AddFreeMailboxScreen : public AccPage {
    Q_OBJECT
public:
    explicit AddFreeMailboxScreen(std::shared_ptr<FreeApi> api, QWidget* parent = nullptr);
    ~AddFreeMailboxScreen() override;

    // The port to send: the trimmed text as a whole number, else the security's default (IMAP
    // 993 or 143, SMTP 465 or 587); none when the number lies outside 1–65535.
    static std::optional<int> portToSend(const QString& text, const QString& security, bool imap);

    const std::optional<FreeDiscovery>& discovery() const { return discovery_; }
    bool busy() const { return busy_; }
    QString errorText() const { return error_; }
    bool advancedOpen() const { return advancedOpen_; }
    QLineEdit* address() const { return address_; }
    QLineEdit* password() const { return password_; }
    FreeServerFields* imap() const { return imap_; }
    FreeServerFields* smtp() const { return smtp_; }
    QPushButton* button() const { return button_; }
    QWidget* resultBox() const { return result_; }
    QString resultText() const;
    bool appPasswordHintShown() const;
    void setAdvancedOpen(bool on);

    // The button: discovery first, then linking.
    QCoro::Task<void> go();

private:
    void redraw();
    std::shared_ptr<FreeApi> api_;
    std::optional<FreeDiscovery> discovery_;
    bool busy_ = false, advancedOpen_ = false;
    QString error_;
    QLineEdit *address_, *password_;
    FreeServerFields *imap_, *smtp_;
    QWidget *result_, *step2_, *advanced_;
    QLabel *resultLabel_, *appPw_, *errorLabel_;
    QPushButton *advToggle_, *button_;
    QWidget* ring_;
};

}  // namespace lettra
