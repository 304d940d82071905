#pragma once
// The chat application's page for the mail module (route kind "lettra", "screen:lettra"): the
// module's root view with QUILTA as its host and a Back that pops the enclosing navigator when
// it can. installMailHostScreen registers the page, the module's sign-out step, its theme and the
// desktop notifications of new mail.
#include "app_export.h"
#include "desktop/notification_service.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace lettra {
class LettraEmbedScreen;
struct MailAlert;
}

namespace quilta {

class QUILTA_APP_EXPORT MailHostScreen : public QWidget {
    Q_OBJECT
public:
    explicit MailHostScreen(QWidget* parent = nullptr);
    lettra::LettraEmbedScreen* embed() const { return embed_; }
    bool hasBack() const { return hasBack_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    lettra::LettraEmbedScreen* embed_;
    bool hasBack_ = false;
};

// The page builder for "lettra", the mail sign-out step (once), the module's theme and its
// new-mail alerts.
QUILTA_APP_EXPORT void installMailHostScreen();

// New mail as a desktop notification: titled with the sender, the subject as its text, one per
// mailbox (a newer one takes the place of the older); a click brings up the mail page and opens
// the mail. False when the notification service is not up yet.
QUILTA_APP_EXPORT bool showMailAlert(const lettra::MailAlert& alert);
// Takes the mailbox's new-mail notification back (its mail was read).
QUILTA_APP_EXPORT void closeMailAlert(const lettra::MailAlert& alert);
// The category of new-mail notifications and the id of their "Mark as read".
inline constexpr const char* kMailAlertCategory = "email.arrived";
inline constexpr const char* kMailAlertRead = "mail-read";
QUILTA_APP_EXPORT LocalNotification mailAlertNotification(const lettra::MailAlert& alert);
// What brings up the mail page on a click (tests replace it).
QUILTA_APP_EXPORT std::function<void()>& mailAlertPageOpener();

}  // namespace quilta
