/*
 * Runs one chat turn at a time and turns each server reply into a message the page can draw.
 * send() appends the user's text, posts history() and, once the wait is over, either appends what
 * fromReply() read or undoes the turn. The persona and avatar getters read the session's user on
 * each call, so nothing here has to follow a profile change. changed() goes out after messages_
 * and busy_ hold their new values, so a listener can read the state straight back.
 */
#include "mail/screens/assistant/assistant_state.h"

#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/models.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QPointer>

namespace lettra {

namespace {

QString asstText(const char* key) { return L::t(QString::fromLatin1(key)); }

QString asstTrimmed(const QJsonValue& v) { return rd::text(v).trimmed(); }

}  // namespace

AssistantMsg AssistantMsg::fromReply(const QJsonObject& reply) {
    AssistantMsg m;
    m.role = QStringLiteral("assistant");
    m.content = asstTrimmed(reply.value(QStringLiteral("reply")));
    const QJsonValue results = reply.value(QStringLiteral("results"));
    // An empty array still sets results, to an empty list, which stays distinct from a reply that
    // had no list at all.
    if (results.isArray()) {
        QList<QJsonObject> found;
        for (const QJsonValue& v : results.toArray())
            if (v.isObject()) found.append(v.toObject());
        m.results = found;
    }
    const QJsonValue draft = reply.value(QStringLiteral("draft"));
    // A draft that is not an object gives an empty string here, so the check below drops it just
    // like a blank body.
    const QString body = draft.isObject() ? asstTrimmed(draft.toObject().value(QStringLiteral("body"))) : QString();
    if (!body.isEmpty()) m.draft = body;
    const QString action = asstTrimmed(reply.value(QStringLiteral("action")));
    if (!action.isEmpty()) m.action = action;
    return m;
}

AssistantState::AssistantState(AppState& session, QObject* parent) : QObject(parent), session_(session) {}

// Sets the same flag as close(), for an owner that deletes the state without closing it; a
// QPointer to it clears only later, in the base destructor.
AssistantState::~AssistantState() { closed_ = true; }

bool AssistantState::enabled() const { return session_.me() && session_.me()->chatEnabled; }

QString AssistantState::assistantName() const {
    const std::optional<Me>& me = session_.me();
    if (me && !me->assistantName.trimmed().isEmpty()) return me->assistantName;
    return QStringLiteral("Ulma");
}

QString AssistantState::personaIcon() const { return session_.me() ? session_.me()->assistantIcon.trimmed() : QString(); }
QString AssistantState::personaPicture() const { return session_.me() ? session_.me()->assistantAvatarUrl.trimmed() : QString(); }

QString AssistantState::greetTitle() const {
    return asstText("chat_ovik_greet_t").replace(QStringLiteral("OVIK"), assistantName());
}

QString AssistantState::greetText() const {
    // The markup goes first, so that a name is never read as markup.
    return htmlToText(asstText("chat_welcome")).replace(QStringLiteral("OVIK"), assistantName());
}

QString AssistantState::meName() const {
    const std::optional<Me>& me = session_.me();
    if (!me) return {};
    if (!me->initials.isEmpty()) return me->initials;
    if (!me->displayName.isEmpty()) return me->displayName;
    return me->email;
}

QString AssistantState::meEmail() const { return session_.me() ? session_.me()->email : QString(); }

QJsonArray AssistantState::history() const {
    QJsonArray out;
    // Only role and text go out; results, drafts and the discarded and dismissed flags stay local.
    for (const AssistantMsg& m : messages_)
        out.append(QJsonObject{{QStringLiteral("role"), m.role}, {QStringLiteral("content"), m.content}});
    return out;
}

QCoro::Task<void> AssistantState::send() {
    const QString text = input_.trimmed();
    if (text.isEmpty() || busy_ || closed_) co_return;
    input_.clear();
    Q_EMIT inputReplaced(QString());
    AssistantMsg mine;
    mine.role = QString::fromLatin1("user");
    mine.content = text;
    messages_.append(mine);
    busy_ = true;
    Q_EMIT changed();
    Q_EMIT scrollToEnd();

    QPointer<AssistantState> self(this);
    // Taken after the append above, so the request ends with the text just written.
    const QJsonArray turns = history();
    // self is tested first, because closed_ must not be read once the object is gone.
    const std::function<bool()> wanted = [self] { return self && !self->closed_; };
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        MailApi api(session_);
        reply = co_await api.chat(turns, wanted);
    } catch (...) {
        failure = std::current_exception();
    }
    // The state may have been deleted during the wait, so no member or signal may be used before
    // this test.
    if (!self || closed_) co_return;
    if (failure) {
        // busy_ has kept other sends out, so a user message at the end is the one this call added.
        if (!messages_.isEmpty() && messages_.last().role == QString::fromLatin1("user")) messages_.removeLast();
        busy_ = false;
        // Text typed while the request ran is kept; the failed text returns only to a blank field.
        if (input_.trimmed().isEmpty()) {
            input_ = text;
            Q_EMIT inputReplaced(text);
        }
        Q_EMIT changed();
        Q_EMIT focusInput();
        MailMessageBar::I().toast(failureText(failure), true);
        co_return;
    }
    messages_.append(AssistantMsg::fromReply(reply));
    busy_ = false;
    Q_EMIT changed();
    const QJsonValue bug = reply.value(QString::fromLatin1("bugFiled"));
    if (bug.isBool() && bug.toBool()) MailMessageBar::I().toast(asstText("app_chat_bug_filed"));
    Q_EMIT scrollToEnd();
}

void AssistantState::discard(int index) {
    // Tested left to right, so at() never sees a bad index. The message itself stays in the list,
    // which keeps the indices of the others valid.
    if (index < 0 || index >= messages_.size() || !messages_.at(index).draft || messages_.at(index).discarded) return;
    messages_[index].discarded = true;
    Q_EMIT changed();
}

void AssistantState::dismiss(int index) {
    if (index < 0 || index >= messages_.size() || !messages_.at(index).action || messages_.at(index).dismissed) return;
    messages_[index].dismissed = true;
    Q_EMIT changed();
}

void AssistantState::refuseSend() { MailMessageBar::I().toast(asstText("chat_open_mail_first"), true); }

QString AssistantState::reviewBody(const QString& draft) {
    // Escaping comes first, or the <br> and <div> added below would be escaped too. "Hi\r\nBob"
    // becomes "<div>Hi<br>Bob</div>"; replacing "\r\n" before "\n" leaves no stray "\r".
    QString body = escapeHtml(draft);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<div>") + body + QStringLiteral("</div>");
}

MailRow AssistantState::resultRow(const QJsonObject& result) {
    QJsonObject copy = result;
    // insert() overwrites a "folder" the result already carries.
    copy.insert(QStringLiteral("folder"), QStringLiteral("INBOX"));
    return MailRow::fromJson(copy);
}

QString AssistantState::failureText(const std::exception_ptr& error) {
    try {
        // Rethrowing is the way to look inside an exception_ptr. Whatever is not the timeout, null
        // included, falls through to errText(), and the empty catch-all keeps the exception from
        // leaving this function.
        if (error) std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (e.code() == 0 && e.error() == QLatin1String("ai_timeout")) return asstText("ai_timeout");
    } catch (...) {
    }
    return errText(error);
}

void AssistantState::close() { closed_ = true; }

}  // namespace lettra
