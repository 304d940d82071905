/*
 * Answers the mail module's questions about its host from the chat session and the app's build
 * data, and gets it mail tickets. mintTicket awaits the account API's reply and passes it to
 * ticketFrom, which returns the ticket or throws.
 */
#include "screens/mail_host/quilta_mail_host.h"

#include "api/account/account_api.h"
#include "core/base/app_info.h"
#include "core/net/session.h"
#include "mail/core/api_error.h"
#include "mail/core/models.h"

namespace quilta {

QuiltaMailHost& QuiltaMailHost::I() {
    static QuiltaMailHost host;
    return host;
}

QString QuiltaMailHost::owner() const { return QString::number(Session::I().userId()); }

QString QuiltaMailHost::hostVersion() const {
    return QStringLiteral("QUILTA ") + appVersionText + QLatin1Char('+') + appBuildNumber;
}

QString QuiltaMailHost::deviceName() const { return QStringLiteral("QUILTA · macOS"); }

// A reply without "ott" whose message is "denied" throws StateError("denied"). mintTicket doesn't
// catch it, so the error reaches whoever awaits the ticket.
QString QuiltaMailHost::ticketFrom(const QJsonObject& reply) {
    const QString ott = lettra::rd::text(reply.value(QStringLiteral("ott")));
    if (!ott.isEmpty()) return ott;
    const QString message = lettra::rd::text(reply.value(QStringLiteral("message")));
    throw lettra::StateError(message.isEmpty() ? QStringLiteral("no_ticket") : message);
}

QCoro::Task<void> QuiltaMailHost::signOutStep() { co_await lettra::AppState::instance().hostSignOut(6000); }

QCoro::Task<QString> QuiltaMailHost::mintTicket() {
    const int timeoutMs = kTicketTimeoutMs;
    const QJsonObject reply = co_await AccountApi::mailTicket(timeoutMs);
    co_return ticketFrom(reply);
}

}  // namespace quilta
