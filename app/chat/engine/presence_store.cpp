/*
 * Keeps the signed-in user's presence in step with the server, both by a periodic refresh and when
 * the user picks a status by hand. update() shows the choice locally before sending it; a reply
 * goes through apply(), which spreads it to the session, the directory and the conversation list.
 * A refusal is undone by rollBack(), while any other failure is kept in pending_ for
 * resendPending(). generation_ ties a pending choice to the session in which it was made, so
 * start() and stop() must be given the current number.
 */
#include "chat/engine/presence_store.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller_log.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace quilta {

namespace {

QCoro::Task<QJsonObject> sendPresence(ApiParams params) {
    const QString action = QStringLiteral("presence");
    co_return co_await Api::I().chat(action, params);
}

ChatUser sessionUser() {
    const auto& user = Session::I().user();
    return user ? *user : ChatUser();
}

}  // namespace

PresenceStore::PresenceStore(Observable<QList<ChatUser>>* directory, ConversationListStore* conversations,
                             QObject* parent)
    : QObject(parent), directory_(directory), conversations_(conversations) {}

PresenceStore::~PresenceStore() = default;

void PresenceStore::start(qint64 generation) {
    generation_ = generation;
    timer_ = std::make_unique<EngineTicker>(kPeriodMs, [this] { tick(); });
}

// pending_ is not cleared here; once the generation differs, its choice no longer counts as
// current and dropStale() can remove it.
void PresenceStore::stop(qint64 generation) {
    generation_ = generation;
    timer_.reset();
}

void PresenceStore::tick() {
    if (!foreground_ || Session::I().token().isEmpty() || refreshing_) return;
    // Set before the coroutine starts, so a request that lasts longer than a period does not get a
    // second one beside it.
    refreshing_ = true;
    fireAndForget(timedRefresh());
}

QCoro::Task<void> PresenceStore::timedRefresh() {
    QPointer<PresenceStore> self(this);
    co_await refreshMine();  // never throws
    if (self) refreshing_ = false;
}

QCoro::Task<void> PresenceStore::refreshMine() {
    if (Session::I().token().isEmpty()) co_return;
    QPointer<PresenceStore> self(this);
    try {
        ApiParams params;
        params.set(QStringLiteral("client_state"), Api::clientState());
        const QJsonObject reply = co_await sendPresence(params);
        if (!self) co_return;
        const QJsonObject current = asMap(reply.value(QStringLiteral("current_user")));
        if (current.isEmpty()) co_return;
        const ChatUser s = ChatUser::fromJson(current);
        // An empty manual presence means "auto". Without this step the comparison below would see
        // a difference between "" and "auto" and write the same state again at each refresh.
        const QString manual = s.manualPresence().isEmpty() ? QStringLiteral("auto") : s.manualPresence();
        // A manual choice the server has not confirmed yet stays as the user set it.
        if (pending_ && pending_->generation == generation_) co_return;
        const ChatUser mine = sessionUser();
        // Nothing is written when both values already match, which spares the observers a change
        // that is none.
        if (mine.presence() == s.presence() && mine.manualPresence() == manual) co_return;
        apply(s.id(), manual, s.presence());
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "presence refresh failed:" << e.what();
    }
}

QCoro::Task<void> PresenceStore::update(QString manualPresence) {
    QPointer<PresenceStore> self(this);
    // The state before the change is kept across both awaits, since rollBack() and record() need
    // it after the session already holds the new choice.
    const ChatUser u = sessionUser();
    QString local = manualPresence;
    // "auto" leaves the shown presence as it is until the server answers, and "available" shows as
    // "online"; any other choice is shown under its own name.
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
        // Another choice may have become pending during the request, so only the one just accepted
        // is cleared.
        if (pending_ && pending_->manualPresence == manualPresence) pending_.reset();
        const QJsonObject current = asMap(reply.value(QStringLiteral("current_user")));
        if (!current.isEmpty()) {
            const ChatUser s = ChatUser::fromJson(current);
            apply(s.id(), s.manualPresence().isEmpty() ? QStringLiteral("auto") : s.manualPresence(), s.presence());
        }
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "manual presence not saved:" << e.what();
        if (!self) co_return;
        if (isRefusalError(e)) {
            // The server will not take this choice: back to what it was.
            const auto* api = dynamic_cast<const ApiException*>(&e);
            const QString text = asStr(api->body().value(QStringLiteral("message")));
            const Pending refused{manualPresence, u.presence(), u.manualPresence(), generation_};
            if (pending_ && pending_->manualPresence == manualPresence) pending_.reset();
            rollBack(refused, text.isEmpty() ? api->message() : text);
            co_return;
        }
        record(manualPresence, u);
        failed = true;
    }
    // The local choice stays and is sent again until the server accepts or refuses it.
    if (failed && self) emit said(quilta::s(QStringLiteral("toast_status_saved_local")));
}

// Empty values leave the matching field unchanged. The patch refers to the local `changes`, so it
// is valid only until this method returns.
void PresenceStore::apply(qint64 userId, const QString& manualPresence, const QString& presence) {
    ChatUser::Changes changes;
    if (!presence.isEmpty()) changes.presence = presence;
    if (!manualPresence.isEmpty()) changes.manualPresence = manualPresence;
    const auto patch = [&changes, userId](const ChatUser& user) -> ChatUser {
        return user.id() == userId ? user.copyWith(changes) : user;
    };

    if (const auto& current = Session::I().user(); current && current->id() == userId)
        fireAndForget(Session::I().setUser(patch(*current)));

    const QList<ChatUser>& directory = directory_->value();
    // The directory is set again only if it holds this user, so its observers are not woken for
    // nothing.
    if (std::any_of(directory.begin(), directory.end(), [userId](const ChatUser& c) { return c.id() == userId; })) {
        QList<ChatUser> next;
        next.reserve(directory.size());
        for (const ChatUser& c : directory) next.append(patch(c));
        directory_->set(next);
    }
    conversations_->patchOtherUser(userId, patch);
}

// Repeated failures keep the state from before the first unsaved choice: from "auto", a failed
// "busy" and then a failed "away" leave "away" pending with "auto" to return to. A choice left
// from another generation is replaced whole.
void PresenceStore::record(const QString& manualPresence, const ChatUser& before) {
    if (pending_ && pending_->generation == generation_) {
        pending_->manualPresence = manualPresence;  // the first "before" stays
    } else {
        pending_ = Pending{manualPresence, before.presence(), before.manualPresence(), generation_};
    }
    emit pendingRecorded();
}

void PresenceStore::rollBack(const Pending& pending, const QString& serverText) {
    const ChatUser u = sessionUser();
    if (u.id() > 0) {
        ChatUser::Changes back;
        back.presence = pending.previousPresence;
        back.manualPresence = pending.previousManualPresence;
        // The session is written directly first because apply() skips empty values: an empty
        // earlier manual presence would otherwise not be restored.
        fireAndForget(Session::I().setUser(u.copyWith(back)));
        apply(u.id(), pending.previousManualPresence, pending.previousPresence);
    }
    emit said(!serverText.isEmpty() ? serverText
                                    : quilta::tr(QStringLiteral("Não foi possível salvar o status."),
                                                 QStringLiteral("ステータスを保存できませんでした。"),
                                                 QStringLiteral("Could not save your status.")));
}

void PresenceStore::dropStale() {
    if (pending_ && pending_->generation != generation_) pending_.reset();
}

// True means the choice that was sent is settled, accepted or refused, or that there was none;
// false means it is still unsent or the session changed meanwhile.
QCoro::Task<bool> PresenceStore::resendPending() {
    if (!pending_) co_return true;
    QPointer<PresenceStore> self(this);
    const qint64 gen = generation_;
    // A copy, because pending_ can be replaced or reset during the await.
    const Pending sent = *pending_;
    try {
        ApiParams params;
        params.set(QStringLiteral("manual_presence"), sent.manualPresence);
        const QJsonObject reply = co_await sendChatAction(QStringLiteral("presence"), params);
        if (!self || gen != generation_) co_return false;
        // If the user has chosen something else meanwhile, this reply belongs to the older choice:
        // it is not applied, and the newer one stays pending.
        const bool same = pending_ && pending_->manualPresence == sent.manualPresence;
        if (same) {
            pending_.reset();
            const QJsonObject current = asMap(reply.value(QStringLiteral("current_user")));
            if (!current.isEmpty()) {
                const ChatUser s = ChatUser::fromJson(current);
                apply(s.id(), s.manualPresence().isEmpty() ? QStringLiteral("auto") : s.manualPresence(), s.presence());
            }
        }
        qCInfo(lcEngine) << "manual presence confirmed";
    } catch (const std::exception& e) {
        if (!self || gen != generation_) co_return false;
        if (!isRefusalError(e)) co_return false;  // still unreachable: the next trigger tries again
        if (pending_ && pending_->manualPresence == sent.manualPresence) {
            pending_.reset();
            rollBack(sent, serverTextOf(e));
        }
    }
    co_return true;
}

}  // namespace quilta
