// Presence: the 7 s refresh while the window is in the foreground, the user's manual presence,
// and the one operation that applies a presence change to the session user, the directory and
// the conversation list.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

namespace quilta {

namespace {

// The parameters and the action name live in this coroutine's frame, so they stay valid while the
// request is suspended.
QCoro::Task<QJsonObject> sendPresence(ApiParams params) {
    const QString action = QStringLiteral("presence");
    co_return co_await Api::I().chat(action, params);
}

}  // namespace

// Assigning a new ticker destroys a previous one, so calling this again doesn't leave two timers
// running.
void ChatController::startPresenceTimer() {
    presenceTimer_ = std::make_unique<EngineTicker>(kPresencePeriodMs, [this] { presenceTick(); });
}

// A tick is skipped while the previous refresh is still under way, so slow replies don't pile up
// requests. It is also skipped in the background and without a token.
void ChatController::presenceTick() {
    if (!inForeground_ || Session::I().token().isEmpty() || presenceRefreshing_) return;
    presenceRefreshing_ = true;
    fireAndForget(timedPresenceRefresh());
}

// Clears the flag that presenceTick set. An exception that got past refreshMyPresence would leave
// it set, and later ticks would do nothing; that is why refreshMyPresence has to keep catching its
// errors.
QCoro::Task<void> ChatController::timedPresenceRefresh() {
    QPointer<ChatController> self(this);
    co_await refreshMyPresence();  // never throws
    if (self) presenceRefreshing_ = false;
}

// Asks for the current presence without sending a manual choice, and applies the answer if it
// differs. Errors are logged and swallowed, since the next tick asks again.
QCoro::Task<void> ChatController::refreshMyPresence() {
    if (Session::I().token().isEmpty()) co_return;
    QPointer<ChatController> self(this);
    try {
        ApiParams params;
        params.set(QStringLiteral("client_state"), Api::clientState());
        const QJsonObject reply = co_await sendPresence(params);
        if (!self) co_return;
        const QJsonObject current = asMap(reply.value(QStringLiteral("current_user")));
        if (current.isEmpty()) co_return;
        const ChatUser s = ChatUser::fromJson(current);
        // An empty manual presence means "auto". Without this, a reply with "" would differ from a
        // stored "auto" on each tick and cause an update every time.
        const QString manual = s.manualPresence().isEmpty() ? QStringLiteral("auto") : s.manualPresence();
        // A manual choice the server has not confirmed yet stays as the user set it.
        if (pendingPresence_ && pendingPresence_->generation == sessionGeneration_) co_return;
        const ChatUser mine = me();
        // With nothing changed, the contacts and the conversation list are not set again, so their
        // observers stay quiet.
        if (mine.presence() == s.presence() && mine.manualPresence() == manual) co_return;
        applyUserPresence(s.id(), manual, s.presence());
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "presence refresh failed:" << e.what();
    }
}

// Shows the choice at once, then sends it. There are three outcomes: accepted, and the server's
// values are applied; refused, and the previous values return; any other error, and the choice
// stays visible and is recorded to be sent again.
QCoro::Task<void> ChatController::updatePresence(QString manualPresence) {
    QPointer<ChatController> self(this);
    // Taken before the local change. Both the rollback and the pending record need these previous
    // values.
    const ChatUser u = me();
    QString local = manualPresence;
    // "auto" keeps the presence shown so far until the server answers with the real one,
    // "available" shows as "online", and any other choice is shown under its own name.
    if (manualPresence == QLatin1String("auto")) local = u.presence();
    else if (manualPresence == QLatin1String("available")) local = QStringLiteral("online");
    ChatUser::Changes changes;
    changes.presence = local;
    changes.manualPresence = manualPresence;
    co_await Session::I().setUser(u.copyWith(changes));
    if (!self) co_return;

    bool failed = false;
    try {
        ApiParams params;
        params.set(QStringLiteral("manual_presence"), manualPresence);
        const QJsonObject reply = co_await sendPresence(params);
        if (!self) co_return;
        // A waiting choice is cleared only if it is the one just accepted. A different choice
        // recorded during the wait remains to be sent.
        if (pendingPresence_ && pendingPresence_->manualPresence == manualPresence) pendingPresence_.reset();
        const QJsonObject current = asMap(reply.value(QStringLiteral("current_user")));
        if (!current.isEmpty()) {
            const ChatUser s = ChatUser::fromJson(current);
            applyUserPresence(s.id(), s.manualPresence().isEmpty() ? QStringLiteral("auto") : s.manualPresence(),
                              s.presence());
        }
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "manual presence not saved:" << e.what();
        if (!self) co_return;
        if (isRefusal(e)) {
            // The server will not take this choice: back to what it was.
            const auto* api = dynamic_cast<const ApiException*>(&e);
            // The message in the reply body comes first; the exception's own message is used when
            // the body has none.
            const QString text = asStr(api->body().value(QStringLiteral("message")));
            // Holds the refused choice together with the presence and manual presence from before
            // it, which is the state rollBackPresence receives.
            const PendingPresence refused{manualPresence, u.presence(), u.manualPresence(), sessionGeneration_};
            if (pendingPresence_ && pendingPresence_->manualPresence == manualPresence) pendingPresence_.reset();
            rollBackPresence(refused, text.isEmpty() ? api->message() : text);
            co_return;
        }
        // Not a refusal, so the server may still accept the choice later. The previous user goes
        // along in case it is refused then.
        recordPendingPresence(manualPresence, u);
        failed = true;
    }
    // The local choice stays and is sent again until the server accepts or refuses it.
    if (failed && self) _say(quilta::s(QStringLiteral("toast_status_saved_local")));
}

// Brings a user's presence up to date in the three places that hold a copy: the session user, the
// contacts and the other user of conversations. An empty argument leaves that field as it is, so
// ("", "online") changes the presence and keeps the manual choice.
void ChatController::applyUserPresence(qint64 userId, const QString& manualPresence, const QString& presence) {
    ChatUser::Changes changes;
    if (!presence.isEmpty()) changes.presence = presence;
    if (!manualPresence.isEmpty()) changes.manualPresence = manualPresence;
    // Users with another id are returned unchanged, so the function can be run over a whole list.
    const auto patch = [&](const ChatUser& user) { return user.id() == userId ? user.copyWith(changes) : user; };

    if (const auto& sessionUser = Session::I().user(); sessionUser && sessionUser->id() == userId)
        fireAndForget(Session::I().setUser(patch(*sessionUser)));

    const QList<ChatUser>& directory = contacts.value();
    // The list is rebuilt and set only if it holds the user; otherwise its observers would be
    // notified for nothing.
    if (std::any_of(directory.begin(), directory.end(), [userId](const ChatUser& c) { return c.id() == userId; })) {
        QList<ChatUser> next;
        next.reserve(directory.size());
        for (const ChatUser& c : directory) next.append(patch(c));
        contacts.set(next);
    }

    const QList<Conversation>& convs = conversations.value();
    // A conversation may have no other user, so that is tested before the id is read.
    const auto isOther = [userId](const Conversation& c) { return c.otherUser() && c.otherUser()->id() == userId; };
    if (std::any_of(convs.begin(), convs.end(), isOther)) {
        QList<Conversation> next;
        next.reserve(convs.size());
        for (const Conversation& c : convs) {
            if (!isOther(c)) {
                next.append(c);
                continue;
            }
            Conversation::Changes cc;
            // Only the embedded user is exchanged; the rest of the conversation is carried over.
            cc.otherUser = patch(*c.otherUser());
            next.append(c.copyWith(cc));
        }
        conversations.set(next);
    }
}

}  // namespace quilta
