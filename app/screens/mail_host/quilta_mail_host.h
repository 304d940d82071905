#pragma once
// QUILTA as the mail module's host: the owner is the chat user's id ("0" without one), the
// version "QUILTA <version>+<build>", the device name "QUILTA · macOS", and tickets come from the
// business server ("api/mobile/quilta_mail.php", action "webmail_ticket", 30 s).
#include "app_export.h"
#include "mail/core/app_state.h"

#include <QtCore/QJsonObject>

namespace quilta {

class QUILTA_APP_EXPORT QuiltaMailHost : public lettra::LettraHost {
public:
    static constexpr int kTicketTimeoutMs = 30000;

    static QuiltaMailHost& I();

    QString owner() const override;
    QString hostVersion() const override;
    QString deviceName() const override;
    QCoro::Task<QString> mintTicket() override;

    // The chat session's sign-out step of the mail module: the server sign-out (at most 6 s,
    // errors ignored) when the mailbox is signed in, then the wipe of its token, owner and offline
    // copies. Register it as the "mail" step (installStandardSignOutHooks).
    static QCoro::Task<void> signOutStep();

    // The ticket in a reply: "ott", else a StateError with "message" or "no_ticket".
    static QString ticketFrom(const QJsonObject& reply);
};

}  // namespace quilta
