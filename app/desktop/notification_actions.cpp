/*
 * Carries out a reply or a mark-as-read chosen on a notification with one form POST to the chat
 * server. handleNotificationAction() checks the action and its payload, finds a token, builds the
 * form and awaits postNotificationAction(), where an empty string means success. On success the
 * conversation's notification is cancelled and, for a read, the engine is told; a reply whose
 * request failed goes to keepUnsentNotificationReply(). notificationActionBackground() starts the
 * same coroutine without waiting for it.
 */
#include "desktop/notification_actions.h"

#include "chat/engine/conversation_notifications.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/base/reply_wait.h"
#include "core/net/api.h"
#include "core/net/api_client.h"
#include "core/net/api_params.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "desktop/engine_link.h"
#include "platform/secure_store.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkReply>

#include <chrono>
#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcPushAction, "quilta-push")

namespace {

struct NotifyClientLater {
    void operator()(ApiClient* client) const { client->deleteLater(); }
};

// The outcome of one action request: empty when the server accepted it, else why not. The client
// (and its reply with it) goes after the reply's own signal has ended.
QCoro::Task<QString> postNotificationAction(QString action, ApiParams form, QString token) {
    // Held by the coroutine, so each co_return below lets go of the client as well.
    std::unique_ptr<ApiClient, NotifyClientLater> client(new ApiClient());
    ApiTimeouts timeouts = client->timeouts();
    timeouts.connectMs = NotificationActionTimeouts::kConnectMs;
    timeouts.receiveMs = NotificationActionTimeouts::kReceiveMs;
    client->setTimeouts(timeouts);

    QUrl url = AppConfig::chatUrl(QString::fromLatin1(Api::kChatPath));
    QUrlQuery query;
    // The action travels twice: in the query here and in the form the caller built, for example
    // "send_message" in both.
    query.addQueryItem(QStringLiteral("action"), action);
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("User-Agent", Api::userAgent().toUtf8());
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");

    QNetworkReply* reply = client->post(request, encodeForm(form));
    co_await replyFinished(reply);
    // Asked first, so that a timeout is reported as one and not by the reply's general error text.
    const TimeoutKind timeout = ApiClient::timeoutOf(reply);
    if (timeout != TimeoutKind::None) co_return ApiClient::timeoutText(timeout);
    // Without a status no HTTP answer came at all, and the network error is the reason given.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) co_return reply->errorString();
    const int code = status.toInt();
    // Only the status decides, the answer's body is not read: 204 counts as accepted, 500 gives
    // "HTTP 500".
    if (code < 200 || code > 299) co_return QStringLiteral("HTTP %1").arg(code);
    co_return QString();
}

}  // namespace

QString notificationClientMessageId() {
    qint64 micros = 0;
    // Another clock put in place of the system one is followed too, but it counts in milliseconds:
    // 1500 ms gives "notif-1500000".
    if (&Clock::I() == &Clock::system()) {
        micros = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    } else {
        micros = Clock::I().nowMs() * 1000;
    }
    return QStringLiteral("notif-") + QString::number(micros);
}

// A reply the server did not take is never dropped: the outbox keeps and retries it (it then
// shows in the conversation like any message being sent); without a running engine the user is
// told it was not sent.
namespace {
void keepUnsentNotificationReply(qint64 conversationId, const QString& text) {
    // The hook may be unset or may return false; both lead to the toast.
    const auto& keep = EngineLink::I().ops().keepUnsentReply;
    if (keep && keep(conversationId, text)) return;
    EngineLink::I().postToast(quilta::tr("Não foi possível enviar sua resposta.", "返信を送信できませんでした。",
                                         "Your reply could not be sent."));
}
}  // namespace

// The response is taken by value because the coroutine may run on after its caller has returned.
QCoro::Task<void> handleNotificationAction(NotificationResponse response) {
    const QString action = response.actionId;
    if (action != QLatin1String("reply") && action != QLatin1String("read")) co_return;
    // An empty text would be a JSON parse error, so it is read as an empty object.
    const QByteArray payload = response.payload.isEmpty() ? QByteArrayLiteral("{}") : response.payload.toUtf8();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) co_return;
    const qint64 conversationId = asInt(doc.object().value(QStringLiteral("conversation_id")));
    const QString text = response.input.trimmed();
    // A reply of blanks only is trimmed to nothing and ignored; a read needs no text.
    if (conversationId <= 0 || (action == QLatin1String("reply") && text.isEmpty())) co_return;

    try {
        QString token = Session::I().token();
        if (token.isEmpty()) {
            // The stored token is read only when the session has none. It is trimmed, so an entry
            // of blanks counts as no token.
            const SecureStoreResult stored = co_await SecureStore::I().read(QString::fromLatin1(Session::kTokenEntry));
            if (stored.ok()) token = stored.value.trimmed();
        }
        if (token.isEmpty()) {
            qCInfo(lcPushAction).noquote() << "quilta-push ação " + action + ": sem sessão no aparelho";
            co_return;
        }

        ApiParams form;
        if (action == QLatin1String("reply")) {
            form.set(QStringLiteral("action"), QStringLiteral("send_message"));
            form.set(QStringLiteral("conversation_id"), QString::number(conversationId));
            form.set(QStringLiteral("body"), text);
            form.set(QStringLiteral("client_msg_id"), notificationClientMessageId());
        } else {
            form.set(QStringLiteral("action"), QStringLiteral("mark_read"));
            form.set(QStringLiteral("conversation_id"), QString::number(conversationId));
        }
        // Read back from the form, so that query and form cannot name different actions.
        const QString chatAction = form.value(QStringLiteral("action")).toString();
        const QString failure = co_await postNotificationAction(chatAction, form, token);
        if (!failure.isEmpty()) {
            qCInfo(lcPushAction).noquote() << "quilta-push ação " + action + " falhou: " + failure;
            // Only a reply holds text worth keeping; a failed read is logged and its notification
            // stays.
            if (action == QLatin1String("reply")) keepUnsentNotificationReply(conversationId, text);
            co_return;
        }
        cancelConversationNotification(conversationId);
        if (action == QLatin1String("read")) {
            if (const auto& read = EngineLink::I().ops().conversationRead) read(conversationId);
        }
    } catch (const std::exception& e) {
        // Exceptions stop here, since the background start leaves nobody to catch them. A reply's
        // text is kept as after a refused request.
        qCInfo(lcPushAction).noquote() << "quilta-push ação " + action + " falhou: " + QString::fromUtf8(e.what());
        if (action == QLatin1String("reply")) keepUnsentNotificationReply(conversationId, text);
    }
}

void notificationActionBackground(NotificationResponse response) { fireAndForget(handleNotificationAction(std::move(response))); }

}  // namespace quilta
