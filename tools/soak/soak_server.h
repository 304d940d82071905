#pragma once
// The parent's side of the soak: every server on 127.0.0.1 (bootstrap, sync, sending with stored
// bytes, the realtime WebSocket and the event stream), with the faults the soak injects.
#include "support/fake_chat_backend.h"
#include "support/fake_chat_send.h"
#include "support/fake_chat_sync.h"
#include "support/fake_servers.h"

#include <QtCore/QJsonObject>

namespace quilta::soak {

class SoakServer {
public:
    SoakServer();
    bool ok() const { return servers.ok(); }

    // Every listener closed and every open connection cut; `comeBack` listens on the same ports.
    void goDown();
    bool comeBack();
    bool isDown() const { return down_; }
    // Cuts every realtime WebSocket without a close frame.
    void dropSockets();
    // A colleague writes in `conv`: stored (so "open_conversation" has it) and announced with the
    // server's next event number. Returns its id.
    qint64 addPeerMessage(qint64 conv);

    test::FakeServers servers;
    test::FakeChatBackend backend{servers.chat()};
    test::FakeChatSync sync{servers.chat(), 7};
    test::FakeChatSend send{servers.chat()};

private:
    quint16 chatPort_ = 0;
    quint16 realtimePort_ = 0;
    bool down_ = false;
    qint64 nextPeer_ = 0;
    qint64 nextEvent_ = 0;
};

}  // namespace quilta::soak
