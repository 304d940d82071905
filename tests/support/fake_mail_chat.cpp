// The mail server's assistant: "chat" with the whole conversation, answered at once or through a
// job that "chat/job/<id>" polls.
#include "support/fake_mail_backend.h"

#include <QtCore/QUrl>

namespace quilta::test {

// A POST either gets its reply at once or parks it under a job id, with the number of pending
// polls kept in chatJobsLeft_ and the reply in chatJobResults_ under the same key.
std::optional<Reply> FakeMailBackend::chatRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    if (!isGet && path == QLatin1String("chat")) {
        const QJsonObject body = r.json.toObject();
        // Recorded before the failure check, so failed attempts show up in chatBodies too.
        chatBodies.append(body);
        if (failChat > 0) {
            --failChat;
            return Reply::error(chatFailStatus, QStringLiteral("chat_failed"));
        }
        QJsonObject reply;
        // Queued replies go first, then the responder, then a plain "ok".
        if (!chatReplies.isEmpty()) reply = chatReplies.takeFirst();
        else if (chatResponder) reply = chatResponder(body.value(QStringLiteral("messages")).toArray());
        else reply = QJsonObject{{QStringLiteral("reply"), QStringLiteral("ok")}};
        int polls = chatJobPolls;
        // A reply can set its own poll count; the key is removed so that it never reaches the
        // client.
        if (reply.contains(QStringLiteral("_jobPolls"))) {
            polls = reply.value(QStringLiteral("_jobPolls")).toInt();
            reply.remove(QStringLiteral("_jobPolls"));
        }
        if (polls == 0) return Reply::json(reply);
        ++chatJobs_;
        const QString job = chatJobId ? *chatJobId : chatJobPrefix + QString::number(chatJobs_);
        chatJobsLeft_.insert(job, polls);
        chatJobResults_.insert(job, reply);
        return Reply::json(QJsonObject{{QStringLiteral("jobId"), job}});
    }
    if (!isGet || !path.startsWith(QLatin1String("chat/job/"))) return std::nullopt;
    // The id as sent: everything after "chat/job/" in the raw target, one segment.
    QByteArray raw = r.target;
    // The query goes first, so a slash inside it can't fail the single-segment check below.
    const qsizetype query = raw.indexOf('?');
    if (query >= 0) raw.truncate(query);
    const qsizetype at = raw.indexOf("/chat/job/");
    const QByteArray segment = at >= 0 ? raw.mid(at + 10) : QByteArray();
    // Checked before decoding: "a%2Fb" passes and becomes the id "a/b", while a literal "a/b" gets
    // 404.
    if (segment.isEmpty() || segment.contains('/')) return Reply::error(404, QStringLiteral("not_found"));
    const QString job = QUrl::fromPercentEncoding(segment);
    chatJobIds.append(job);
    if (!chatJobsLeft_.contains(job)) return Reply::error(404, QStringLiteral("not_found"));
    if (failChatJob > 0) {
        --failChatJob;
        return Reply::error(chatFailStatus, QStringLiteral("chat_failed"));
    }
    // A reference, so the countdown is stored. With 2, two polls answer pending and the third gets
    // the result; a negative count stays pending forever.
    int& left = chatJobsLeft_[job];
    if (left != 0) {
        if (left > 0) --left;
        return Reply::json(QJsonObject{{QStringLiteral("pending"), true}});
    }
    return Reply::json(chatJobResults_.value(job));
}

}  // namespace quilta::test
