#pragma once
// The linked mailboxes of the signed-in user (ContasPage): one card per mailbox, "use" to make it
// the active one, "remove" to unlink it from this user (the mailbox and its mail stay on the
// server), and the add page (AddAccountPage) for a further mailbox, up to five. Every change is
// followed by a fresh read of the user and a bump of the module's revision, so open mail views
// reload for the new active mailbox.
//
// Each card whose switch or removal runs shows a ring until its own action ends; other cards keep
// their buttons. A newly linked mailbox is found in the reloaded list ignoring case (the server
// may store the address in small letters) and becomes the active one.
#include "app_export.h"
#include "mail/core/models.h"
#include "mail/screens/accounts/account_parts.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QLineEdit;
class QPushButton;

namespace lettra {

// One linked mailbox: avatar, name (with the profile pill for the primary one), address, last
// access or server, and the "use" and "remove" buttons (a ring instead while busy).
class QUILTA_APP_EXPORT AccountCard : public QWidget {
    Q_OBJECT
public:
    AccountCard(const MailAccount& account, bool busy, std::function<void()> onUse, std::function<void()> onRemove,
                QWidget* parent = nullptr);
    // The third line: last access (and IP) when known, else the server, else empty.
    static QString detailLine(const MailAccount& account);
    QString title() const { return title_; }
    QString detail() const { return detail_; }
    bool busy() const { return busy_; }
    bool photo() const { return photo_; }
    bool primaryPill() const { return pill_; }
    QAbstractButton* useButton() const { return use_; }
    QAbstractButton* removeButton() const { return remove_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool active_, busy_, photo_, pill_;
    QString title_, detail_;
    QAbstractButton* use_ = nullptr;
    QAbstractButton* remove_ = nullptr;
};

class QUILTA_APP_EXPORT ContasPage : public AccPage {
    Q_OBJECT
public:
    static constexpr int kLimit = 5;

    explicit ContasPage(Ctl* ctl, QWidget* parent = nullptr);

    const std::optional<QList<MailAccount>>& accounts() const { return accounts_; }
    std::exception_ptr error() const { return error_; }
    const QSet<QString>& busy() const { return busy_; }
    QList<AccountCard*> cards() const;
    QPushButton* addButton() const { return add_; }
    // Whether a further mailbox may be added (no list counts as none).
    static bool canAdd(int count) { return count < kLimit; }

    // The list again; a failure keeps the list shown before.
    QCoro::Task<void> load();
    QCoro::Task<void> switchTo(QString email);
    // Asks first; nothing is sent when the user cancels.
    QCoro::Task<void> remove(QString email);
    // After the add page returned `address`: reload, then switch to the new mailbox.
    QCoro::Task<void> afterAdd(QString address);
    // Opens the add page.
    void openAdd();

private:
    void redraw();
    QPointer<Ctl> ctl_;
    std::optional<QList<MailAccount>> accounts_;
    std::exception_ptr error_;
    QSet<QString> busy_;
    QWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
};

// The add page: address, password, and optional IMAP and SMTP hosts behind "advanced server".
// Closes with the trimmed address after the server linked the mailbox.
class QUILTA_APP_EXPORT AddAccountPage : public AccPage {
    Q_OBJECT
public:
    explicit AddAccountPage(QWidget* parent = nullptr);
    ~AddAccountPage() override;
    QLineEdit* address() const { return address_; }
    QLineEdit* password() const { return password_; }
    QLineEdit* imapHost() const { return imap_; }
    QLineEdit* smtpHost() const { return smtp_; }
    QPushButton* button() const { return button_; }
    bool busy() const { return busy_; }
    bool advancedShown() const { return advanced_; }
    void toggleAdvanced();
    QCoro::Task<void> add();

private:
    void setBusy(bool on);
    QLineEdit *address_, *password_, *imap_, *smtp_;
    QWidget* servers_;
    QPushButton* button_;
    bool busy_ = false, advanced_ = false;
};

}  // namespace lettra
