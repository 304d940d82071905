/*
 * Serves one action from a table keyed by conversation id, counting each request before deciding
 * whether to refuse it.
 */
#include "support/fake_chat_compose.h"

#include <QtCore/QJsonObject>

namespace quilta::test {

FakeChatCompose::FakeChatCompose(FakeHttpServer& server, QObject* parent) : QObject(parent) {
    server.on(Route::chatAction(QStringLiteral("mention_candidates")),
              [this](const RecordedRequest& r) { return answer(r); });
}

void FakeChatCompose::setCandidates(qint64 conversationId, const QJsonArray& people, const QJsonArray& agents) {
    candidates_.insert(conversationId, {people, agents});
}

Reply FakeChatCompose::answer(const RecordedRequest& r) {
    ++requests_;
    // A refusal returns here, so it is counted but not delayed.
    if (refuseStatus_ != 0) return Reply::error(refuseStatus_, QStringLiteral("refused"), QStringLiteral("refused"));
    bool ok = false;
    const qint64 conversationId = r.value(QStringLiteral("conversation_id")).trimmed().toLongLong(&ok);
    // An id that does not parse is looked up as 0. Without an entry, value() gives a pair of empty
    // arrays, so the reply still has both keys.
    const auto found = candidates_.value(ok ? conversationId : 0);
    Reply reply = Reply::json(QJsonObject{{"ok", true}, {"people", found.first}, {"agents", found.second}});
    return delayMs_ > 0 ? reply.after(delayMs_) : reply;
}

}  // namespace quilta::test
