/*
 * Keeps the user's reply modes on the client: one global mode, an optional mode per conversation,
 * and the server's word on which modes each conversation may use. Server summaries go through
 * apply(), which rebuilds the modes and emits changed(); availability goes separately through
 * applyOptions(), which leaves the signal to its callers. The setters change local state first,
 * send the request, then take over the summary in the reply or undo their own change. Readers
 * combine this state with localBlock(), whose checks need no server answer. Each coroutine holds a
 * QPointer to the singleton and tests it after waiting, because the object can be destroyed
 * meanwhile.
 */
#include "chat/engine/reply_mode.h"

#include "core/base/json.h"
#include "core/models/conversation.h"
#include "core/net/api.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcReplyMode, "quilta-reply-mode")

namespace {

// A function-local static creates the holder on first use, and handing out a reference to the
// pointer lets I() fill it and resetForTest() empty it.
std::unique_ptr<ReplyModePrefs>& replyModeInstance() {
    static std::unique_ptr<ReplyModePrefs> prefs;
    return prefs;
}

constexpr ReplyMode kModes[] = {ReplyMode::Manual, ReplyMode::Suggest, ReplyMode::Agent};

// Folds a missing and a null summary into none. Callers must not hand either to apply(), which
// takes null as an order to reset everything, so a reply that merely lacks a summary leaves the
// state alone.
std::optional<QJsonValue> summaryOf(const QJsonObject& reply) {
    const QJsonValue v = reply.value(QStringLiteral("summary"));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return v;
}

// The other user can be absent, so it is tested before it is asked; a conversation without one
// does not count as a bot conversation.
bool otherIsBot(const Conversation& c) { return c.otherUser() && c.otherUser()->isBot(); }

}  // namespace

QString replyModeWire(ReplyMode mode) {
    switch (mode) {
    case ReplyMode::Manual: return QStringLiteral("manual");
    case ReplyMode::Suggest: return QStringLiteral("suggest");
    case ReplyMode::Agent: return QStringLiteral("agent");
    }
    // Reached only for a value outside the enum; it falls back to the mode without AI.
    return QStringLiteral("manual");
}

// Inverts replyModeWire() by trying each entry of kModes, so the spellings live in one place. A
// new mode has to be added to kModes as well or it will never be recognised here. The comparison
// is exact: "agent" gives Agent, while "Agent" and an empty string give none.
std::optional<ReplyMode> replyModeFromWire(const QString& wire) {
    for (ReplyMode m : kModes) {
        if (replyModeWire(m) == wire) return m;
    }
    return std::nullopt;
}

QString replyModeLabel(ReplyMode mode) {
    switch (mode) {
    case ReplyMode::Manual: return tr(QStringLiteral("Minha resposta"), QStringLiteral("自分で返信"), QStringLiteral("My reply"));
    case ReplyMode::Suggest: return tr(QStringLiteral("Sugestões"), QStringLiteral("返信候補"), QStringLiteral("Suggestions"));
    case ReplyMode::Agent: return tr(QStringLiteral("Agente de IA"), QStringLiteral("AIエージェント"), QStringLiteral("AI agent"));
    }
    return {};
}

QString replyModeDescription(ReplyMode mode) {
    switch (mode) {
    case ReplyMode::Manual:
        return tr(QStringLiteral("Sem IA: você escreve e envia."), QStringLiteral("AIなし：自分で書いて送信します。"),
                  QStringLiteral("No AI: you write and send."));
    case ReplyMode::Suggest:
        return tr(QStringLiteral("A OVIK sugere respostas; você escolhe, edita e envia."),
                  QStringLiteral("OVIK が返信候補を出し、あなたが選んで編集・送信します。"),
                  QStringLiteral("OVIK suggests replies; you pick, edit and send."));
    case ReplyMode::Agent:
        return tr(QStringLiteral("A OVIK responde sozinha nesta conversa. As mensagens saem marcadas como IA."),
                  QStringLiteral("この会話では OVIK が自動で返信します。メッセージには AI の表示が付きます。"),
                  QStringLiteral("OVIK replies on its own in this conversation. Messages are marked as AI."));
    }
    return {};
}

// The message wins over the code when something is left after trimming, so a blank message such as
// "  " still gives the text of the code. Codes without a branch of their own, among them the
// "server" code used by option() and errorText(), end at the last text.
QString replyModeReasonText(const QString& reason, const QString& message) {
    const QString trimmed = message.trimmed();
    if (!trimmed.isEmpty()) return trimmed;
    if (reason == QLatin1String("permission")) {
        return tr(QStringLiteral("Sem permissão nesta conversa"), QStringLiteral("この会話では権限がありません"),
                  QStringLiteral("No permission in this conversation"));
    }
    if (reason == QLatin1String("group")) {
        return tr(QStringLiteral("Não disponível em conversa de grupo"), QStringLiteral("グループ会話では使えません"),
                  QStringLiteral("Not available in group chats"));
    }
    // Two codes share one text, so the user is not told which of them applied.
    if (reason == QLatin1String("protected") || reason == QLatin1String("ceo")) {
        return tr(QStringLiteral("Conversa protegida: a IA não responde aqui"), QStringLiteral("保護された会話：AI はここでは返信しません"),
                  QStringLiteral("Protected conversation: AI doesn't reply here"));
    }
    if (reason == QLatin1String("bot")) {
        return tr(QStringLiteral("Esta conversa já é com um assistente de IA"), QStringLiteral("この会話の相手はすでに AI アシスタントです"),
                  QStringLiteral("This conversation is already with an AI assistant"));
    }
    if (reason == QLatin1String("external")) {
        return tr(QStringLiteral("Não disponível em atendimento externo"), QStringLiteral("外部対応の会話では使えません"),
                  QStringLiteral("Not available in external conversations"));
    }
    if (reason == QLatin1String("role")) {
        return tr(QStringLiteral("Seu cargo não permite este modo"), QStringLiteral("あなたの役割ではこのモードを使えません"),
                  QStringLiteral("Your role doesn't allow this mode"));
    }
    if (reason == QLatin1String("offline")) {
        return tr(QStringLiteral("Sem conexão agora"), QStringLiteral("現在オフラインです"), QStringLiteral("Offline right now"));
    }
    return tr(QStringLiteral("Ainda não liberado no servidor"), QStringLiteral("サーバー側でまだ有効になっていません"),
              QStringLiteral("Not enabled on the server yet"));
}

// Reads one conversation entry from a summary. A mode this client does not know becomes an empty
// string, which means the conversation follows the global mode: {"mode": "auto"} ends up the same
// as having no mode of its own, though the name and time are kept.
ConvReplyMode ConvReplyMode::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    ConvReplyMode c;
    const QString mode = asStr(map.value(QStringLiteral("mode")));
    c.mode = replyModeFromWire(mode) ? mode : QString(QLatin1String(""));
    c.setByName = asStr(map.value(QStringLiteral("set_by_name")), QStringLiteral(""));
    c.setAt = asStr(map.value(QStringLiteral("set_at")), QStringLiteral(""));
    return c;
}

// An available option has nothing to explain, so its reason and message are ignored.
QString ReplyModeOption::reasonText() const { return available ? QString() : replyModeReasonText(reason, message); }

// Creates the instance on demand. After resetForTest() the next call builds a fresh one, so
// references and pointers taken earlier must not be used again.
ReplyModePrefs& ReplyModePrefs::I() {
    auto& p = replyModeInstance();
    // Plain new is needed because the constructor is private and std::make_unique could not call
    // it.
    if (!p) p.reset(new ReplyModePrefs);
    return *p;
}

void ReplyModePrefs::resetForTest() { replyModeInstance().reset(); }

// Stays silent so that a caller can finish its own changes first; apply() emits changed() right
// after calling it.
void ReplyModePrefs::reset() {
    globalMode_ = ReplyMode::Manual;
    conversations_ = {};
    options_ = {};
    supported_ = false;
}

// A null summary clears everything, an empty one is ignored, and any other replaces the global
// mode and the whole conversation map. The replacement is not a merge: a summary without
// "conversations" leaves no conversation with a mode of its own. The cached options stay untouched
// unless the summary is null.
void ReplyModePrefs::apply(const QJsonValue& summary) {
    if (summary.isNull() || summary.isUndefined()) {
        reset();
        emit changed();
        return;
    }
    const QJsonObject map = asMap(summary);
    if (map.isEmpty()) return;
    supported_ = true;
    const auto global = replyModeFromWire(asStr(asMap(map.value(QStringLiteral("global"))).value(QStringLiteral("mode"))));
    // Keeps the rule that the global mode is never Agent, whatever the server sends. A missing,
    // unknown or "agent" value becomes Manual, and only "suggest" or "manual" passes through.
    globalMode_ = !global || *global == ReplyMode::Agent ? ReplyMode::Manual : *global;
    QHash<qint64, ConvReplyMode> next;
    const QJsonObject convs = asMap(map.value(QStringLiteral("conversations")));
    for (auto it = convs.begin(); it != convs.end(); ++it) {
        // JSON object keys are strings, so "42" has to be turned into the number 42. Zero is the
        // fallback for a key that is no number and cannot name a conversation here.
        const qint64 id = asInt(QJsonValue(it.key()), 0);
        if (id == 0 || !it.value().isObject()) continue;
        next.insert(id, ConvReplyMode::fromJson(it.value()));
    }
    // The map is built aside and moved in whole, so listeners of changed() see the finished set,
    // and entries the server no longer lists disappear.
    conversations_ = std::move(next);
    emit changed();
}

// Stores which modes the server allows in one conversation. An empty value keeps what is cached. A
// mode the server left out gets no entry, and option() then reports it as unavailable with
// "server". No signal is sent from here, so the caller must emit changed() afterwards.
void ReplyModePrefs::applyOptions(qint64 conversationId, const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    if (map.isEmpty()) return;
    ReplyModeOptions modes;
    for (ReplyMode m : kModes) {
        const QJsonValue entry = map.value(replyModeWire(m));
        if (!entry.isObject()) continue;
        const QJsonObject o = entry.toObject();
        ReplyModeOption option;
        option.available = asBool(o.value(QStringLiteral("available")));
        option.reason = asStr(o.value(QStringLiteral("reason")));
        option.message = asStr(o.value(QStringLiteral("message")));
        modes.insert(m, option);
    }
    // Only the entry of this conversation is replaced; the options of other conversations stay.
    QHash<qint64, ReplyModeOptions> next = options_;
    next.insert(conversationId, modes);
    options_ = std::move(next);
}

QCoro::Task<void> ReplyModePrefs::reload() {
    const QPointer<ReplyModePrefs> self(this);
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), 0);
        params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("reply_mode"), params);
        // The QPointer lives in the coroutine frame, so it can still be read after the object is
        // gone, whereas touching a member could not be allowed before this test.
        if (!self) co_return;
        if (const auto summary = summaryOf(reply)) apply(*summary);
    } catch (const std::exception& e) {
        qCInfo(lcReplyMode) << "reload failed:" << e.what();
    } catch (...) {
        qCInfo(lcReplyMode) << "reload failed";
    }
}

// Forgets the cached options of the conversation before asking. Until the reply arrives, option()
// therefore reports the server-dependent modes as unavailable instead of repeating an old answer.
QCoro::Task<void> ReplyModePrefs::loadConversation(qint64 conversationId) {
    const QPointer<ReplyModePrefs> self(this);
    if (options_.contains(conversationId)) {
        QHash<qint64, ReplyModeOptions> next = options_;
        next.remove(conversationId);
        options_ = std::move(next);
    }
    emit changed();
    bool unsupported = false;
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("reply_mode"), params, kLoadTimeoutMs);
        if (!self) co_return;
        if (const auto summary = summaryOf(reply)) apply(*summary);
        applyOptions(conversationId, reply.value(QStringLiteral("options")));
        // apply() has already notified, but before the options were stored, so a second signal is
        // needed for listeners to see them.
        emit changed();
        co_return;
    } catch (const ApiException& e) {
        unsupported = isUnsupported(e);
        qCInfo(lcReplyMode) << "loading a conversation's modes failed, status" << e.status();
    } catch (...) {
        qCInfo(lcReplyMode) << "loading a conversation's modes failed";
    }
    // Only a server that does not know the action switches the feature off. After a timeout or
    // another failure supported_ keeps its value, and just this conversation's options are missing
    // until the next load.
    if (!self || !unsupported) co_return;
    supported_ = false;
    // Options of all conversations go, since they came from an action the server no longer
    // answers; the global mode and the conversations' own modes are kept.
    options_ = {};
    emit changed();
}

// Shows the new mode at once and undoes it if saving fails. With Manual in force, choosing Suggest
// shows Suggest immediately, and a failed request brings Manual back. Agent returns none before
// any change or request, so the caller gets no error text for it.
QCoro::Task<std::optional<QString>> ReplyModePrefs::setGlobal(ReplyMode mode) {
    if (mode == ReplyMode::Agent) co_return std::nullopt;
    const QPointer<ReplyModePrefs> self(this);
    const ReplyMode old = globalMode_;
    globalMode_ = mode;
    emit changed();
    // The exception is carried out of the handler so that the undo and the text are produced in
    // ordinary code after it.
    std::exception_ptr failure;
    try {
        ApiParams params;
        params.set(QStringLiteral("scope"), QStringLiteral("global"));
        params.set(QStringLiteral("mode"), replyModeWire(mode));
        params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("reply_mode_set"), params);
        if (!self) co_return std::nullopt;
        // A summary in the reply replaces the optimistic value; without one the optimistic value
        // simply stands.
        if (const auto summary = summaryOf(reply)) apply(*summary);
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // A save that overlapped this one and succeeded keeps its mode.
        if (globalMode_ == mode) globalMode_ = old;
        emit changed();
    }
    // The text is returned even when the object is gone, which works because errorText() is static
    // and needs no instance.
    co_return errorText(failure);
}

// Sets, or with none removes, the mode of one conversation, locally first and then on the server.
// On the wire, none is sent as the mode "global".
QCoro::Task<std::optional<QString>> ReplyModePrefs::setConversation(qint64 conversationId, std::optional<ReplyMode> mode) {
    const QPointer<ReplyModePrefs> self(this);
    const auto previous = conversations_.constFind(conversationId);
    // The old entry is copied here because the iterator would not survive the replacement of
    // conversations_ below.
    const std::optional<ConvReplyMode> before =
        previous != conversations_.constEnd() ? std::optional<ConvReplyMode>(*previous) : std::nullopt;
    // The local entry has no name or time. ConvReplyMode compares all three fields, so an entry
    // from the server with the same mode but a name or time counts as different in the undo check
    // further down.
    const std::optional<ConvReplyMode> mine =
        mode ? std::optional<ConvReplyMode>(ConvReplyMode{replyModeWire(*mode), QStringLiteral(""), QStringLiteral("")}) : std::nullopt;
    QHash<qint64, ConvReplyMode> next = conversations_;
    if (mine) {
        next.insert(conversationId, *mine);
    } else {
        next.remove(conversationId);
    }
    conversations_ = std::move(next);
    emit changed();
    std::exception_ptr failure;
    try {
        ApiParams params;
        params.set(QStringLiteral("scope"), QStringLiteral("conversation"));
        params.set(QStringLiteral("conversation_id"), conversationId);
        params.set(QStringLiteral("mode"), mode ? replyModeWire(*mode) : QStringLiteral("global"));
        params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("reply_mode_set"), params);
        if (!self) co_return std::nullopt;
        if (const auto summary = summaryOf(reply)) apply(*summary);
        // The options follow the summary because a null-free summary leaves them alone, and the
        // signal after them covers both.
        applyOptions(conversationId, reply.value(QStringLiteral("options")));
        emit changed();
        co_return std::nullopt;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Put back this conversation's entry unless something replaced it meanwhile; changes made
        // by other calls stay.
        const auto now = conversations_.constFind(conversationId);
        const std::optional<ConvReplyMode> current =
            now != conversations_.constEnd() ? std::optional<ConvReplyMode>(*now) : std::nullopt;
        // Equality also covers removal. If the conversation had "suggest" and the user chose to
        // follow the global mode, both sides are none here, and "suggest" is put back. If it had
        // no entry and "agent" failed, the "agent" entry is removed again.
        if (current == mine) {
            QHash<qint64, ConvReplyMode> restored = conversations_;
            if (before) restored.insert(conversationId, *before);
            else restored.remove(conversationId);
            conversations_ = std::move(restored);
        }
        emit changed();
    }
    co_return errorText(failure);
}

// Returns a copy, with all fields empty for a conversation that has no mode of its own; a lookup
// never adds an entry.
ConvReplyMode ReplyModePrefs::of(qint64 conversationId) const {
    const auto it = conversations_.constFind(conversationId);
    return it != conversations_.constEnd() ? *it : ConvReplyMode{QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
}

bool ReplyModePrefs::followsGlobal(qint64 conversationId) const { return of(conversationId).mode.isEmpty(); }

// The conversation's own mode wins, otherwise the global one applies. With the global mode at
// Suggest, an own mode "agent" gives Agent and an empty one gives Suggest. Agent can thus only
// come from the conversation itself.
ReplyMode ReplyModePrefs::effective(qint64 conversationId) const {
    return replyModeFromWire(of(conversationId).mode).value_or(globalMode_);
}

// The first matching check decides the code, so the order matters. Manual passes even without a
// conversation, while the other modes need one. For a "site" conversation the user has not joined,
// Suggest passes but Agent gets "external".
QString ReplyModePrefs::localBlock(ReplyMode mode, const Conversation* c) {
    if (mode == ReplyMode::Manual) return {};
    if (!c) return QStringLiteral("permission");
    if (!c->isParticipant() && c->source() != QLatin1String("site")) return QStringLiteral("permission");
    if (otherIsBot(*c)) return QStringLiteral("bot");
    // Everything below restricts Agent only.
    if (mode == ReplyMode::Suggest) return {};
    // Tested before the external cases, so a group that is also a portal conversation reports
    // "group".
    if (c->isGroup() || c->source() == QLatin1String("context")) return QStringLiteral("group");
    if (c->source() == QLatin1String("site")) return QStringLiteral("external");
    if (c->isPortal() || !c->external().isEmpty()) return QStringLiteral("external");
    return {};
}

// Local checks come first and cannot be overridden by the server. Manual needs no server answer.
// The other modes are available only if the cached options say so; with nothing cached the result
// is unavailable with "server", which reasonText() turns into the "Not enabled on the server yet"
// text.
ReplyModeOption ReplyModePrefs::option(ReplyMode mode, const Conversation* c) const {
    const QString block = localBlock(mode, c);
    if (!block.isEmpty()) return ReplyModeOption{false, block, {}};
    if (mode == ReplyMode::Manual) return ReplyModeOption{true, {}, {}};
    if (c) {
        const auto it = options_.constFind(c->id());
        if (it != options_.constEnd() && it->contains(mode)) return it->value(mode);
    }
    return ReplyModeOption{false, QStringLiteral("server"), {}};
}

bool ReplyModePrefs::showSelector(const Conversation* c) {
    if (!c || c->isSelf()) return false;
    return !otherIsBot(*c);
}

// Status 404 is enough by itself. Status 400 counts only if the code or message contains one of
// the words, in any letter case: a code "unknown_action" matches, while "too long" does not and
// remains an ordinary failure.
bool ReplyModePrefs::isUnsupported(const ApiException& e) {
    if (e.status() == 404) return true;
    if (e.status() != 400) return false;
    static const QRegularExpression pattern(QStringLiteral("action|unknown|invalid"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(e.code() + QLatin1Char(' ') + e.message()).hasMatch();
}

// Rethrows the stored exception to get its type back, then takes the first text it finds: the
// server's message, its reason code, the unsupported case, the offline case for status 0. Other
// exceptions, an empty pointer and API errors that fit none of these fall through to the general
// text.
QString ReplyModePrefs::errorText(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        const QString message = asStr(e.body().value(QStringLiteral("message")));
        if (!message.isEmpty()) return message;
        const QString reason = asStr(e.body().value(QStringLiteral("reason")));
        if (!reason.isEmpty()) return replyModeReasonText(reason);
        if (isUnsupported(e)) return replyModeReasonText(QStringLiteral("server"));
        if (e.status() == 0) return replyModeReasonText(QStringLiteral("offline"));
    } catch (...) {
    }
    // The namespace is spelled out because inside a QObject class plain tr would find QObject::tr
    // first.
    return quilta::tr(QStringLiteral("Não deu para salvar. Tente de novo."), QStringLiteral("保存できませんでした。もう一度お試しください。"),
              QStringLiteral("Could not save. Try again."));
}

}  // namespace quilta
