/*
 * Sets up the fake servers with one set of conversations, takes them off the network and brings
 * them back, and plays the colleagues who write. The constructor must run while both listeners are
 * up, because it records the ports that a later return has to reuse. Going down and coming back
 * share one flag, so repeating either call does nothing. A colleague's message goes through the
 * sync store and then out as a realtime event.
 */
#include "soak_server.h"

#include "soak.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QJsonArray>

namespace quilta::soak {

using test::Reply;
using test::Route;

namespace {

// The text is wall time nine hours ahead of UTC and carries no zone: 18:00 UTC reads as 03:00 on
// the next day.
QString serverNow() {
    return QDateTime::currentDateTimeUtc().addSecs(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject conversationJson(qint64 id) {
    // The peer's id follows from the conversation's id by the same sum as in `addPeerMessage`, so
    // a message's sender matches `other_user` here.
    const qint64 peer = kPeerUserBase + id;
    return QJsonObject{{"id", id},
                       {"type", "direct"},
                       {"name", QStringLiteral("Colleague %1").arg(peer)},
                       {"last_message_at", serverNow()},
                       {"unread_count", 0},
                       {"other_user", QJsonObject{{"id", peer}, {"name", QStringLiteral("Colleague %1").arg(peer)},
                                                  {"presence", "online"}}}};
}

}  // namespace

SoakServer::SoakServer() {
    servers.setLogging(false);
    servers.setRecordLimit(64);  // chunks are large; keep only the latest requests
    chatPort_ = servers.chatUrl().port();
    realtimePort_ = quint16(servers.realtimeUrl().port());
    QJsonArray conversations;
    for (qint64 id : kConversations) {
        conversations.append(conversationJson(id));
        sync.setConversation(conversationJson(id));
    }
    backend.setCurrentUser(QJsonObject{{"id", kMeId}, {"name", "Demo User"}, {"presence", "online"}});
    backend.setBlock(QStringLiteral("conversations"), conversations);
    backend.setBlock(QStringLiteral("realtime"), servers.realtimeBlock(QStringLiteral("rt-soak"), 7 * 24 * 3600));
    // Small chunks, so that a large file gives many moments between two chunks.
    send.setChunkSize(262144);
    send.setMediaPolicy(524288000);
    // A line that starts with a colon is a comment in an event stream, so this first chunk
    // delivers no event to the client.
    servers.chat().on(Route::get(QStringLiteral("modules/chat/stream")),
                      Reply::stream(QByteArrayLiteral("text/event-stream")).chunk(QByteArrayLiteral(": connected\n\n")));
}

void SoakServer::goDown() {
    if (down_) return;
    down_ = true;
    // Listeners close before connections are cut; otherwise a client that reconnects at once could
    // get in again.
    servers.chat().close();
    servers.chat().dropAllConnections();
    servers.realtime().close();
    dropSockets();
}

bool SoakServer::comeBack() {
    if (!down_) return true;
    // While the server was down another program's connection may have taken its port for a
    // moment (a client's local port is any free one): it is tried again for a while.
    QElapsedTimer waited;
    waited.start();
    // Each listener is tracked on its own, so one that already has its port is not asked to listen
    // again while the other retries.
    bool chat = servers.chat().isListening(), realtime = servers.realtime().isListening();
    for (;;) {
        if (!chat) chat = servers.chat().listen(chatPort_);
        if (!realtime) realtime = servers.realtime().listen(realtimePort_);
        if ((chat && realtime) || waited.elapsed() > 10000) break;
        // Events keep running during the wait, so handlers on this thread can fire before
        // `comeBack` returns.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    // One listener alone still counts as down, and a later call tries only the missing one.
    down_ = !(chat && realtime);
    return !down_;
}

void SoakServer::dropSockets() {
    for (const auto& c : servers.realtime().connections())
        if (c.open) servers.realtime().dropClient(c.id);
}

qint64 SoakServer::addPeerMessage(qint64 conv) {
    const qint64 id = kPeerMessageBase + ++nextPeer_;
    const qint64 peer = kPeerUserBase + conv;
    // Stored before it is announced, so a client that fetches on the event finds the message.
    sync.putMessage(conv, QJsonObject{{"id", id},
                                      {"conversation_id", conv},
                                      {"sender_id", peer},
                                      {"sender_name", QStringLiteral("Colleague %1").arg(peer)},
                                      {"body", QStringLiteral("colleague %1").arg(id)},
                                      {"created_at", serverNow()}});
    servers.pushRealtimeEvent(QJsonObject{{"type", "message_created"},
                                          {"event_id", ++nextEvent_},
                                          {"conversation_id", conv},
                                          {"message_id", id},
                                          {"sender_id", peer}});
    return id;
}

}  // namespace quilta::soak
