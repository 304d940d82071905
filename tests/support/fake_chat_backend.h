#pragma once
// A small stateful chat server for engine tests: handlers on a FakeHttpServer for the chat actions
// that read or change a little workspace held here. Blocks listed as cached carry a revision made
// from their content, so the bootstrap's cache protocol behaves like the real server's. Later
// features add their actions here.
#include "support/fake_http_server.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace quilta::test {

class FakeChatBackend : public QObject {
    Q_OBJECT
public:
    explicit FakeChatBackend(FakeHttpServer& chat, QObject* parent = nullptr);

    // Bootstrap blocks (any key, e.g. "conversations", "quilta_caps", "realtime"), sent in key order.
    void setBlock(const QString& key, const QJsonValue& value);
    void removeBlock(const QString& key);
    QJsonValue block(const QString& key) const { return blocks_.value(key); }
    // Blocks that carry a revision and may be left out as unchanged (default: conversations,
    // contacts, personal_contacts, agents, groups).
    void setCachedKeys(const QStringList& keys) { cachedKeys_ = keys; }
    // The revision of a block's content.
    static QString revisionOf(const QJsonValue& value);

    void setCurrentUser(const QJsonObject& user) { currentUser_ = user; }
    const QJsonObject& currentUser() const { return currentUser_; }
    // The "external_queue" action's reply.
    void setQueue(const QJsonObject& queue) { queue_ = queue; }
    // Every bootstrap answer waits this long (keeps a refresh in flight).
    void setBootstrapDelayMs(int ms) { bootstrapDelayMs_ = ms; }
    // Every presence answer waits this long.
    void setPresenceDelayMs(int ms) { presenceDelayMs_ = ms; }

    // The "known_revisions" of the last bootstrap request, decoded.
    QJsonObject lastKnownRevisions() const { return lastKnown_; }

private:
    Reply bootstrap(const RecordedRequest& r);
    Reply presence(const RecordedRequest& r);

    QJsonObject blocks_;
    QStringList cachedKeys_;
    QJsonObject currentUser_;
    QJsonObject queue_;
    QJsonObject lastKnown_;
    int bootstrapDelayMs_ = 0;
    int presenceDelayMs_ = 0;
};

}  // namespace quilta::test
