#pragma once
// The contact synchronisation page of the mail settings: the Google contacts card (connected on
// the webmail), import and export of contact files, and the CardDAV address book the mail server
// synchronises (address, user, masked password; store, synchronise now, last synchronisation).
// installSyncPage() plugs it into the settings through SettingsPages::syncPage().
#include "app_export.h"
#include "mail/screens/settings/settings_ctl.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace lettra {

class QUILTA_APP_EXPORT SyncPage : public QWidget {
    Q_OBJECT
public:
    enum class CardDav { loading, available, unavailable };

    explicit SyncPage(Ctl* ctl, QWidget* parent = nullptr);

    CardDav cardDav() const { return cardDav_; }
    bool configured() const { return configured_; }
    qint64 lastSync() const { return lastSync_; }
    bool cardDavBusy() const { return cdBusy_; }
    bool transferring() const { return transfer_; }
    QLineEdit* urlField() const { return url_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return password_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* syncButton() const { return sync_; }
    QList<QPushButton*> transferButtons() const { return transferButtons_; }
    QLabel* lastSyncLabel() const { return last_; }
    QProgressBar* transferBar() const { return transferBar_; }
    QPushButton* googleButton() const { return google_; }

    QCoro::Task<void> loadCardDav();
    QCoro::Task<void> saveCardDav();
    QCoro::Task<void> syncCardDav();
    QCoro::Task<void> exportContacts(QString format);
    QCoro::Task<void> importContacts();

    // The address the Google and CardDAV cards open: the webmail's settings.
    static QString webmailConfigUrl();

private:
    void follow();

    QPointer<Ctl> ctl_;
    CardDav cardDav_ = CardDav::loading;
    bool configured_ = false;
    qint64 lastSync_ = 0;
    bool cdBusy_ = false;
    bool transfer_ = false;
    QStackedWidget* cardDavArea_ = nullptr;
    QWidget* cdSpinner_ = nullptr;
    QWidget* cdWeb_ = nullptr;
    QWidget* cdForm_ = nullptr;
    QLineEdit* url_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* sync_ = nullptr;
    QLabel* last_ = nullptr;
    QList<QPushButton*> transferButtons_;
    QProgressBar* transferBar_ = nullptr;
    QPushButton* google_ = nullptr;
};

// Sets SettingsPages::syncPage() to open this page.
QUILTA_APP_EXPORT void installSyncPage();

}  // namespace lettra
