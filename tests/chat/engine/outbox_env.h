#pragma once
// A world for outbox tests: the fake servers with the stateful sending side, a signed-in session,
// the local database on a real file, a hand-driven clock, a connectivity source the test switches,
// and the message stores the outbox works on.
#include "chat/engine/message_store.h"
#include "chat/engine/outbox.h"
#include "core/net/api_test_env.h"
#include "core/net/net.h"
#include "support/fake_chat_send.h"
#include "support/wait_until.h"

#include <QtCore/QHash>

#include <algorithm>

namespace quilta::test {

class SwitchableSource : public ConnectivitySource {
public:
    bool online = true;
    std::optional<ConnectionKinds> query() override {
        return online ? ConnectionKinds{ConnectionKind::WiFi} : ConnectionKinds{ConnectionKind::None};
    }
    void set(bool on) {
        online = on;
        emit kindsChanged(*query());
    }
};

// The conversations' message stores the outbox works on, and what the outbox published: its
// count, upload stages and progress, and the entries the server took.
class ListsHost : public QObject {
public:
    MessageStores stores;
    QList<QJsonObject> upserted;  // the conversation records of send answers
    QList<qint64> sentIn;
    int outboxCount = -1;
    QHash<QString, QString> stage;
    QHash<QString, double> progress;
    QList<double> progressSeen;  // every published value, in order

    // Follows what `outbox` publishes.
    void watch(Outbox& outbox) {
        Outbox* o = &outbox;
        outboxCount = outbox.count.value();
        stage = outbox.uploadStage.value();
        progress = outbox.uploadProgress.value();
        connect(&outbox.count, &ObservableBase::changed, this, [this, o] { outboxCount = o->count.value(); });
        connect(&outbox.uploadStage, &ObservableBase::changed, this, [this, o] { stage = o->uploadStage.value(); });
        connect(&outbox.uploadProgress, &ObservableBase::changed, this, [this, o] {
            progress = o->uploadProgress.value();
            for (double v : progress) progressSeen.append(v);
        });
        connect(&outbox, &Outbox::sent, this, [this](qint64 conv, const QString&, const QJsonObject& c) {
            sentIn.append(conv);
            if (!c.isEmpty()) upserted.append(c);
        });
    }

    QList<Message> list(qint64 conv) const {
        const MessageStore* store = stores.find(conv);
        return store ? store->list.value() : QList<Message>();
    }
    std::optional<Message> find(qint64 conv, const QString& cid) const {
        for (const Message& m : list(conv))
            if (m.clientMsgId() == cid) return m;
        return std::nullopt;
    }
    QStringList keys(qint64 conv) const {
        QStringList out;
        for (const Message& m : list(conv)) out.append(m.key());
        return out;
    }
};

struct OutboxEnv {
    ApiTestEnv api;
    SwitchableSource* net = nullptr;
    ManualClock* clock = nullptr;
    std::unique_ptr<FakeChatSend> send;

    OutboxEnv() {
        clock = &api.useManualClock(1'700'000'000'000LL);
        auto source = std::make_unique<SwitchableSource>();
        net = source.get();
        Net::resetForTest(std::move(source));
        Net::I().init();
        send = std::make_unique<FakeChatSend>(api.servers.chat());
        api.signIn(QStringLiteral("tok-outbox"));
    }
    ~OutboxEnv() { Net::resetForTest(); }

    FakeHttpServer& chat() { return api.servers.chat(); }

    static PendingSender me() { return PendingSender{7, QStringLiteral("Test User"), QString()}; }
    // A pending text with this client id and stamp.
    static Message text(qint64 conv, const QString& body, const QString& cid, const QString& stamp) {
        return pendingMessage(conv, body, me(), std::nullopt, cid, stamp);
    }
};

// Runs the event loop until `done` holds (real loopback traffic; never asserts on time).
inline bool settle(const std::function<bool()>& done) { return waitUntil(done, 10000); }

}  // namespace quilta::test
