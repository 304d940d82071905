/*
 * Answers four per-message chat actions through one handler, which checks scripted drops and
 * failures before it looks at the action. Pins and stars live in sets that the mark action changes
 * and the state action reads, so a later state request shows an earlier mark. A held translation
 * is answered with an open stream, which the server's streamOpened signal brings back here to wait
 * in a queue until releaseTranslations() writes its answer.
 */
#include "support/fake_chat_message_actions.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::test {

namespace {

// Missing text and text that is no number both give 0, so such a request is handled as message 0.
qint64 requestNumber(const RecordedRequest& r, const QString& name) {
    bool ok = false;
    const qint64 v = r.value(name).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

}  // namespace

const QStringList& FakeChatMessageActions::actions() {
    static const QStringList list{QStringLiteral("message_action_state"), QStringLiteral("message_mark_set"),
                                  QStringLiteral("message_reads"), QStringLiteral("translate_message")};
    return list;
}

// The handlers capture this object, so it has to exist for as long as the server may receive these
// actions.
FakeChatMessageActions::FakeChatMessageActions(FakeHttpServer& server, QObject* parent) : QObject(parent) {
    for (const QString& action : actions())
        server.on(Route::chatAction(action), [this](const RecordedRequest& r) { return answer(r); });
    // answer() returns only a Reply, so the stream itself can be had only from this signal. The
    // server may open streams for other actions, hence the check.
    connect(&server, &FakeHttpServer::streamOpened, this, [this](HttpStream* stream) {
        if (stream->request().action() == QLatin1String("translate_message")) held_.append(stream);
    });
}

void FakeChatMessageActions::setPinned(qint64 id, bool pinned) {
    if (pinned) pinned_.insert(id);
    else pinned_.remove(id);
}

void FakeChatMessageActions::setStarred(qint64 id, bool starred) {
    if (starred) starred_.insert(id);
    else starred_.remove(id);
}

void FakeChatMessageActions::setTranslation(qint64 id, const QString& target, const QString& text, const QString& sourceLang) {
    // The key must be built just as translationOf() builds it, for example "12:en". A second text
    // for the same pair replaces the first.
    translations_.insert(QStringLiteral("%1:%2").arg(id).arg(target),
                         QJsonObject{{"translated_text", text}, {"source_lang", sourceLang}});
}

void FakeChatMessageActions::setSameLanguage(qint64 id, bool same) {
    if (same) same_.insert(id);
    else same_.remove(id);
}

void FakeChatMessageActions::fail(const QString& action, int status, const QString& code, const QString& message) {
    failures_.insert(action, Failure{status, code, message});
}

void FakeChatMessageActions::drop(const QString& action, bool on) {
    if (on) dropped_.insert(action);
    else dropped_.remove(action);
}

int FakeChatMessageActions::heldTranslations() const {
    int n = 0;
    // A stream that was deleted or closed while waiting stays in the queue but is not counted.
    for (const auto& s : held_) n += (s && s->isOpen()) ? 1 : 0;
    return n;
}

int FakeChatMessageActions::releaseTranslations(int count) {
    int n = 0;
    while (!held_.isEmpty() && (count < 0 || n < count)) {
        QPointer<HttpStream> s = held_.takeFirst();
        // Dead streams are discarded without using up the count: with three queued and the first
        // closed, releasing 1 answers the second and leaves the third.
        if (!s || !s->isOpen()) continue;
        // The text is looked up at release, so a translation set while the request was waiting is
        // still used.
        s->write(QJsonDocument(translationOf(s->request())).toJson(QJsonDocument::Compact));
        s->end();
        ++n;
    }
    return n;
}

QJsonObject FakeChatMessageActions::stateOf(qint64 id) const {
    QJsonObject out{{"ok", true},
                    {"can_pin", true},
                    {"can_forward", true},
                    {"pinned", pinned_.contains(id)},
                    {"starred", starred_.contains(id)}};
    const QJsonObject extra = states_.value(id);
    // Inserted last, so a scripted flag wins over the defaults and even over the pinned and
    // starred sets.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) out.insert(it.key(), it.value());
    return out;
}

QJsonObject FakeChatMessageActions::translationOf(const RecordedRequest& r) const {
    const qint64 id = requestNumber(r, QStringLiteral("message_id"));
    const QString target = r.value(QStringLiteral("target_lang"));
    // Checked first, so it hides a text set for the same message. The source language is then the
    // requested target.
    if (same_.contains(id)) return QJsonObject{{"ok", true}, {"same_language", true}, {"source_lang", target}};
    QJsonObject t = translations_.value(QStringLiteral("%1:%2").arg(id).arg(target));
    if (t.isEmpty()) t = QJsonObject{{"translated_text", QStringLiteral("[%1] message %2").arg(target).arg(id)}, {"source_lang", "pt"}};
    t.insert(QStringLiteral("ok"), true);
    t.insert(QStringLiteral("same_language"), false);
    return t;
}

Reply FakeChatMessageActions::answer(const RecordedRequest& r) {
    const QString action = r.action();
    // A drop wins over a failure set for the same action, and both come before any change of
    // state.
    if (dropped_.contains(action)) return Reply::drop();
    if (failures_.contains(action)) {
        const Failure f = failures_.value(action);
        return Reply::json(QJsonObject{{"error", f.code}, {"message", f.message}}, f.status);
    }
    const qint64 id = requestNumber(r, QStringLiteral("message_id"));
    if (action == QLatin1String("message_action_state")) {
        if (hangState_) return Reply::hang();
        return Reply::json(stateOf(id));
    }
    if (action == QLatin1String("message_mark_set")) {
        const QString kind = r.value(QStringLiteral("kind"));
        // Only the number 1 switches a mark on. A missing value or the word "true" switches it
        // off.
        const bool enabled = requestNumber(r, QStringLiteral("enabled")) == 1;
        if (kind == QLatin1String("pin")) {
            setPinned(id, enabled);
            // Runs after the set was updated, so isPinned() already gives the new value. It also
            // runs when the pin was already in that state.
            if (onPinChanged) onPinChanged(id, enabled);
        } else if (kind == QLatin1String("star")) {
            setStarred(id, enabled);
        } else {
            return Reply::json(QJsonObject{{"error", "invalid_kind"}, {"message", "unknown kind"}}, 422);
        }
        return Reply::json(QJsonObject{{"ok", true}, {"pinned", pinned_.contains(id)}, {"starred", starred_.contains(id)}});
    }
    if (action == QLatin1String("message_reads")) {
        // A scripted answer is sent exactly as given, without an added "ok".
        if (reads_.contains(id)) return Reply::json(reads_.value(id));
        return Reply::json(QJsonObject{{"ok", true}, {"conversation_type", "direct"}, {"read_by", QJsonArray()},
                                       {"unread", QJsonArray()}});
    }
    // translate_message
    if (hold_) return Reply::stream("application/json");
    // Reached only while translations are not held, so the delay never applies to held ones.
    Reply reply = Reply::json(translationOf(r));
    if (translateDelayMs_ > 0) reply.after(translateDelayMs_);
    return reply;
}

}  // namespace quilta::test
