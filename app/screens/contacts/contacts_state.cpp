#include "screens/contacts/contacts_state.h"

#include "chat/engine/chat_controller.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "desktop/deep_links.h"
#include "screens/contacts/contacts_texts.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

namespace quilta {

QList<ChatUser> ContactsState::withStatus(const QString& status) const {
    QList<ChatUser> out;
    for (const ChatUser& u : personal)
        if (u.contactStatus() == status) out.append(u);
    return out;
}

ContactsController::ContactsController(QObject* parent) : QObject(parent) {
    refreshPersonal = [] { return ChatController::I().refreshPersonalContacts(); };
}

void ContactsController::say(bool ok, const QString& text) {
    state_.noticeOk = ok;
    if (text.isEmpty()) state_.notice.reset();
    else state_.notice = text;
}

void ContactsController::setBusy(bool busy) {
    state_.busy = busy;
    emit changed();
}

QCoro::Task<void> ContactsController::reload() {
    QPointer<ContactsController> self(this);
    const QString action = QString::fromLatin1("contacts_list");
    const ApiParams none;
    try {
        const QJsonObject reply = co_await contactsCall(action, none);
        if (!self) co_return;
        state_.me = asMap(reply.value(QLatin1String("me")));
        QList<ChatUser> personal;
        for (const QJsonValue& v : asList(reply.value(QLatin1String("personal_contacts"))))
            if (v.isObject()) personal.append(ChatUser::fromJson(v));
        QList<QJsonObject> blocked;
        for (const QJsonValue& v : asList(reply.value(QLatin1String("blocked"))))
            if (v.isObject()) blocked.append(v.toObject());
        state_.personal = personal;
        state_.blocked = blocked;
        // The person found by ID shows the relation as it is now (added meanwhile by a link, say).
        if (state_.found) {
            const qint64 foundId = asInt(state_.found->value(QLatin1String("id")));
            for (const ChatUser& u : std::as_const(state_.personal)) {
                if (u.id() != foundId || u.contactStatus().isEmpty()) continue;
                if (u.contactStatus() == QLatin1String("accepted") || u.contactStatus() == QLatin1String("outgoing"))
                    state_.found->insert(QStringLiteral("relation"), u.contactStatus());
            }
        }
        state_.loading = false;
        emit changed();
    } catch (const ApiException& e) {
        if (!self) co_return;
        state_.loading = false;
        say(false, e.message());
        emit changed();
    }
}

QCoro::Task<std::optional<QJsonObject>> ContactsController::act(QString action, ApiParams fields, std::optional<QString> okText,
                                                                bool reloadAfter) {
    QPointer<ContactsController> self(this);
    setBusy(true);
    std::optional<QJsonObject> result;
    try {
        const QJsonObject reply = co_await contactsCall(action, fields);
        if (!self) co_return reply;
        say(true, okText ? *okText : asStr(reply.value(QLatin1String("message"))));
        if (reloadAfter) {
            co_await reload();
            if (!self) co_return reply;
            const std::function<QCoro::Task<void>()> refresh = refreshPersonal;
            if (refresh) co_await refresh();
            if (!self) co_return reply;
        }
        result = reply;
    } catch (const ApiException& e) {
        if (!self) co_return std::nullopt;
        say(false, e.message());
    }
    setBusy(false);
    co_return result;
}

QCoro::Task<void> ContactsController::search(QString text) {
    const QString handle = text.trimmed();
    if (handle.isEmpty()) co_return;
    QPointer<ContactsController> self(this);
    state_.found.reset();
    setBusy(true);
    const QString action = QString::fromLatin1("contacts_search");
    const ApiParams fields{{QString::fromLatin1("handle"), handle}};
    try {
        const QJsonObject reply = co_await contactsCall(action, fields);
        if (!self) co_return;
        state_.found = asMap(reply.value(QLatin1String("user")));
        say(true, QString());
    } catch (const ApiException& e) {
        if (!self) co_return;
        say(false, e.message());
    }
    setBusy(false);
}

void ContactsController::openConversationOf(const QJsonObject& reply) {
    const qint64 id = asInt(reply.value(QLatin1String("conversation_id")));
    if (id > 0 && onOpenConversation) onOpenConversation(id);
}

QCoro::Task<bool> ContactsController::addByLink(QString text) {
    const QString code = DeepLinks::codeFromText(text);
    if (code.isEmpty()) {
        say(false, contacts_text::invalidInvite());
        emit changed();
        co_return false;
    }
    QPointer<ContactsController> self(this);
    const QString action = QString::fromLatin1("contacts_add");
    const ApiParams fields{{QString::fromLatin1("code"), code}, {QString::fromLatin1("source"), QString::fromLatin1("link")}};
    const std::optional<QJsonObject> reply = co_await act(action, fields);
    if (!self || !reply) co_return false;
    if (asInt(reply->value(QLatin1String("conversation_id"))) <= 0) co_return false;
    openConversationOf(*reply);
    co_return true;
}

QCoro::Task<void> ContactsController::accept(qint64 userId) {
    QPointer<ContactsController> self(this);
    const QString action = QString::fromLatin1("contacts_accept");
    const ApiParams fields{{QString::fromLatin1("user_id"), userId}};
    const std::optional<QJsonObject> reply = co_await act(action, fields);
    if (self && reply) openConversationOf(*reply);
}

QCoro::Task<void> ContactsController::decline(qint64 userId) {
    const QString action = QString::fromLatin1("contacts_decline");
    const ApiParams fields{{QString::fromLatin1("user_id"), userId}};
    co_await act(action, fields);
}

QCoro::Task<void> ContactsController::cancelRequest(qint64 userId) {
    const QString action = QString::fromLatin1("contacts_remove");
    const ApiParams fields{{QString::fromLatin1("user_id"), userId}};
    co_await act(action, fields);
}

QCoro::Task<void> ContactsController::unblock(qint64 userId) {
    const QString action = QString::fromLatin1("contacts_unblock");
    const ApiParams fields{{QString::fromLatin1("user_id"), userId}};
    co_await act(action, fields);
}

QCoro::Task<void> ContactsController::addFound() {
    if (!state_.found) co_return;
    QPointer<ContactsController> self(this);
    const qint64 id = asInt(state_.found->value(QLatin1String("id")));
    const QString action = QString::fromLatin1("contacts_add");
    const ApiParams fields{{QString::fromLatin1("user_id"), id}, {QString::fromLatin1("source"), QString::fromLatin1("id")}};
    const std::optional<QJsonObject> reply = co_await act(action, fields);
    if (!self || !reply || !state_.found) co_return;
    const bool accepted = asStr(reply->value(QLatin1String("status"))) == QLatin1String("accepted");
    QJsonObject found = *state_.found;
    found.insert(QString::fromLatin1("relation"), accepted ? QString::fromLatin1("accepted") : QString::fromLatin1("outgoing"));
    state_.found = found;
    emit changed();
}

QCoro::Task<void> ContactsController::resetLink() {
    const QString action = QString::fromLatin1("contacts_reset_link");
    const ApiParams none;
    const std::optional<QString> ok = contacts_text::newLinkDone();
    co_await act(action, none, ok);
}

QCoro::Task<bool> ContactsController::inviteEmail(QString email) {
    QPointer<ContactsController> self(this);
    const QString action = QString::fromLatin1("contacts_invite_email");
    const ApiParams fields{{QString::fromLatin1("email"), email.trimmed()}};
    setBusy(true);
    bool sent = false;
    try {
        co_await contactsCall(action, fields);
        if (!self) co_return false;
        state_.emailError.reset();
        say(true, contacts_text::invitationSent());
        sent = true;
    } catch (const ApiException& e) {
        if (!self) co_return false;
        // The server's code, in the app's language; its own sentence only for codes we do not know.
        state_.emailError = e.code() == QLatin1String("bad_email") || e.code() == QLatin1String("invalid_email")
                                ? contacts_text::badEmail()
                                : e.message();
        say(true, QString());
    }
    setBusy(false);
    co_return sent;
}

QCoro::Task<void> ContactsController::setAllowIdSearch(bool on) {
    QPointer<ContactsController> self(this);
    const QString action = QString::fromLatin1("contacts_set_profile");
    const ApiParams fields{{QString::fromLatin1("allow_id_search"), on}};
    const std::optional<QString> clear = QString();
    co_await act(action, fields, clear, false);
    if (self) co_await reload();
}

QCoro::Task<void> ContactsController::changeHandle(QString handle) {
    QPointer<ContactsController> self(this);
    const QString action = QString::fromLatin1("contacts_set_profile");
    const ApiParams fields{{QString::fromLatin1("handle"), handle}};
    const std::optional<QString> ok = contacts_text::idUpdated();
    co_await act(action, fields, ok, false);
    if (self) co_await reload();
}

}  // namespace quilta
