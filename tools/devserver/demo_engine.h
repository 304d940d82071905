#pragma once
// Demo data the chat engine reads beside the workspace lists: the queue of website visitors and
// waiting supplier and client portal threads (polled every 45 s) and the user's automatic media download rules, with the actions that read and change
// them.
#include "support/fake_http_server.h"

#include <QtCore/QJsonObject>

#include <optional>

namespace quilta::devserver {

class DemoEngine {
public:
    DemoEngine();

    // Adds the blocks of the bootstrap reply that the workspace itself does not hold.
    void addBootstrapBlocks(QJsonObject& reply) const;
    // The answer to one of the engine's actions, or none for any other action.
    std::optional<quilta::test::Reply> answer(const QString& action, const quilta::test::RecordedRequest& r);
    // The conversation id of a waiting portal thread (0 when `threadId` names none); the thread
    // then counts as joined by the demo user.
    qint64 joinPortalThread(qint64 threadId);
    // A waiting website visitor's queue item, marked joined by the demo user (empty when
    // `threadId` names none).
    QJsonObject joinSiteThread(qint64 threadId);

private:
    QJsonObject mediaSummary() const;

    QJsonObject queue_;
    QJsonObject mediaGlobal_;
    QJsonObject mediaConversations_;
};

}  // namespace quilta::devserver
