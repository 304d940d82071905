#pragma once
// A world for outbox tests: the fake servers with the stateful sending side, a signed-in session,
// the local database on a real file, a hand-driven clock, a connectivity source the test switches,
// and a small stand-in for the chat engine's conversation lists.
#include "chat/engine/message_merge.h"
#include "chat/engine/outbox.h"
#include "core/api_test_env.h"
#include "core/net/net.h"
#include "support/fake_chat_send.h"
#include "support/wait_until.h"

#include <QtCore/QHash>
#include <QtCore/QMap>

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

// The engine's lists, reduced to what the outbox uses. A list reaches the database at once on
// every change except an append (the engine persists appends a moment later; the outbox must not
// depend on it).
class ListsHost : public OutboxHost {
public:
    QHash<qint64, QList<Message>> lists;
    QSet<qint64> loaded;
    QList<QJsonObject> upserted;
    QList<qint64> sentIn;
    int outboxCount = -1;
    QMap<QString, QString> stage;
    QMap<QString, double> progress;
    QList<double> progressSeen;  // every published value, in order

    void appendLocal(const Message& m) override {
        loaded.insert(m.conversationId());
        lists[m.conversationId()].append(m);
    }
    QList<Message> loadedOutboxEntries() const override {
        QList<Message> out;
        for (const auto& list : lists)
            for (const Message& m : list)
                if (m.inOutbox()) out.append(m);
        return out;
    }
    QCoro::Task<void> ensureLoaded(qint64 conv) override {
        if (!loaded.contains(conv)) {
            loaded.insert(conv);
            QList<Message> list;
            for (const MessageRow& row : LocalDb::I().messages(conv)) list.append(Message::decode(row.json, conv));
            lists[conv] = list;
        }
        co_return;
    }
    void replaceLocal(qint64 conv, const QString& cid, const std::function<Message(const Message&)>& change) override {
        QList<Message>& list = lists[conv];
        for (Message& m : list)
            if (m.clientMsgId() == cid && m.id() < 1) m = change(m);
        persist(conv);
    }
    void applyServerCopies(qint64 conv, const QString& cid, const QList<Message>& copies) override {
        QList<Message>& list = lists[conv];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&cid](const Message& m) { return m.clientMsgId() == cid && m.id() < 1; }),
                   list.end());
        ChatMerge::MergeOptions options;
        options.completedClientId = cid;
        list = ChatMerge::mergeMessages(list, copies, options);
        persist(conv);
    }
    void removeLocal(qint64 conv, const QString& key) override {
        QList<Message>& list = lists[conv];
        list.erase(std::remove_if(list.begin(), list.end(), [&key](const Message& m) { return m.key() == key; }), list.end());
        persist(conv);
    }
    void upsertConversation(const QJsonObject& c) override { upserted.append(c); }
    void afterSent(qint64 conv) override { sentIn.append(conv); }
    void setOutboxCount(int n) override { outboxCount = n; }
    void setUploadStage(const QMap<QString, QString>& s) override { stage = s; }
    void setUploadProgress(const QMap<QString, double>& p) override {
        progress = p;
        for (double v : p) progressSeen.append(v);
    }

    void persist(qint64 conv) {
        QList<MessageRow> rows;
        for (const Message& m : lists[conv]) rows.append(messageRowOf(m));
        std::stable_sort(rows.begin(), rows.end(), [](const MessageRow& a, const MessageRow& b) { return a.ts < b.ts; });
        LocalDb::I().replaceMessages(conv, rows);
    }
    const Message* find(qint64 conv, const QString& cid) const {
        for (const Message& m : lists.value(conv))
            if (m.clientMsgId() == cid) return &lists[conv][lists[conv].indexOf(m)];
        return nullptr;
    }
    QStringList keys(qint64 conv) const {
        QStringList out;
        for (const Message& m : lists.value(conv)) out.append(m.key());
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
