// The engine's sending against the local demo server: a sticker, a file large enough to go in
// chunks and a text all come back as the server's copies, and a send that repeats a client id
// the server already holds gets that copy instead of a second message.
#include "chat/engine/chat_controller.h"
#include "chat/engine/outbox.h"
#include "core/base/clock.h"
#include "core/net/app_config.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

#include <algorithm>

using namespace quilta;
using namespace quilta::test;
using quilta::devserver::DemoServer;

namespace {

constexpr qint64 kDemoSendConv = 101;  // the demo user's direct conversation with Aiko

}  // namespace

class TestDemoSend : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;
    DemoServer* server_ = nullptr;
    ChatController* engine_ = nullptr;

    int requests(const QString& action) {
        return server_->servers().chat().requestCount(Route::chatAction(action));
    }
    QList<Message> withClientId(const QString& cid) const {
        QList<Message> out;
        for (const Message& m : engine_->messagesFor(kDemoSendConv).value())
            if (m.clientMsgId() == cid) out.append(m);
        return out;
    }
    bool settled() const { return LocalDb::I().outbox().isEmpty() && !engine_->outbox().isFlushing(); }
    // The server's copy of `body` is listed and no look at the conversation is under way. A look
    // asked for before the text went out can answer after the copy came in and leave it out of
    // the list until the next look (the one the text's own "message_created" starts).
    bool listedQuietly(const QString& body) const {
        if (engine_->isSyncing(kDemoSendConv)) return false;
        const QList<Message>& list = engine_->messagesFor(kDemoSendConv).value();
        return std::any_of(list.cbegin(), list.cend(), [&body](const Message& m) { return m.body() == body && m.id() > 0; });
    }

private slots:
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        server_ = env_->server.get();
        engine_ = env_->engine.get();
    }
    void cleanup() { env_.reset(); }

    void stickerFileAndTextComeBackAsServerCopies() {
        runTask(engine_->start());
        QVERIFY(waitUntil([this] { return !engine_->syncing.value(); }, 5000));
        engine_->messageStore(kDemoSendConv).load();

        MediaItem sticker;
        sticker.id = QStringLiteral("s-ok");  // one of the demo's packs: the server knows its picture
        sticker.kind = QStringLiteral("sticker");
        sticker.url = QStringLiteral("/assets/chat-media/s-ok.png");
        engine_->sender().sendMedia(kDemoSendConv, sticker);

        // Above the single-request size: begin, chunks of the demo's size, finish.
        const qint64 size = 9 * 1024 * 1024 + 17;
        const QString path = env_->dir.filePath("deck.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        file.close();
        const std::optional<QString> fileId =
            runTask(engine_->sender().sendAttachment(kDemoSendConv, path, QStringLiteral("deck.pdf")));
        QVERIFY(fileId.has_value());
        engine_->sender().sendText(kDemoSendConv, QStringLiteral("Slides attached"));
        QVERIFY(waitUntil([this] { return settled() && listedQuietly(QStringLiteral("Slides attached")); }, 20000));

        QCOMPARE(requests("send_media"), 1);
        QCOMPARE(requests("upload_begin"), 1);
        QCOMPARE(requests("upload_chunk"), 3);
        QCOMPARE(requests("upload_finish"), 1);
        QCOMPARE(requests("send_attachment"), 0);
        QCOMPARE(engine_->outboxCount.value(), 0);
        for (const Message& m : engine_->messagesFor(kDemoSendConv).value()) {
            QVERIFY2(!m.inOutbox(), qPrintable(m.key()));
            QVERIFY(m.id() > 0);
        }
        const QList<Message> files = withClientId(*fileId);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().attachmentName(), QString("deck.pdf"));
        QCOMPARE(files.first().attachmentSizeBytes(), size);

        // The answer to the text was lost, say: the same client id goes again and the demo
        // answers with the copy it holds.
        const QList<Message> before = engine_->messagesFor(kDemoSendConv).value();
        const auto found = std::find_if(before.cbegin(), before.cend(),
                                        [](const Message& m) { return m.body() == QLatin1String("Slides attached"); });
        QVERIFY(found != before.cend());
        const Message text = *found;
        QVERIFY(!text.clientMsgId().isEmpty());
        const int sends = requests("send_message");
        engine_->outbox().enqueue(pendingMessage(kDemoSendConv, text.body(), PendingSender{engine_->me().id(), {}, {}},
                                                 std::nullopt, text.clientMsgId(), outboxStamp(Clock::I().nowMs())));
        runTask(engine_->sender().flush());
        QVERIFY(waitUntil([this] { return settled(); }, 10000));
        QCOMPARE(requests("send_message"), sends + 1);
        const QList<Message> again = withClientId(text.clientMsgId());
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().id(), text.id());
        QCOMPARE(engine_->messagesFor(kDemoSendConv).value().size(), before.size());
        runTask(engine_->stop());
    }

    // A file sent to the demo comes back in byte ranges, as from a real file host: a player seeks
    // in a sent video by asking for the part it needs (with whole files only, a click on the
    // video's bar could not move it).
    void sentFileComesBackInRanges() {
        runTask(engine_->start());
        QVERIFY(waitUntil([this] { return !engine_->syncing.value(); }, 5000));
        engine_->messageStore(kDemoSendConv).load();
        QByteArray bytes(4000, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 253);
        const QString path = env_->dir.filePath("walk.webm");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const std::optional<QString> id = runTask(engine_->sender().sendAttachment(kDemoSendConv, path, QStringLiteral("walk.webm")));
        QVERIFY(id.has_value());
        QVERIFY(waitUntil([&] { return settled() && withClientId(*id).size() == 1 && withClientId(*id).first().id() > 0; }, 20000));
        const QUrl address(AppConfig::absChat(withClientId(*id).first().attachmentUrl()));
        QVERIFY(address.isValid());

        QNetworkAccessManager nam;
        auto get = [&nam, &address](const QByteArray& range) {
            QNetworkRequest request(address);
            if (!range.isEmpty()) request.setRawHeader("Range", range);
            QNetworkReply* reply = nam.get(request);
            waitUntil([reply] { return reply->isFinished(); }, 10000);
            reply->deleteLater();
            return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
        };
        const auto whole = get({});
        QCOMPARE(whole.first, 200);
        QCOMPARE(whole.second, bytes);
        const auto part = get("bytes=1000-1499");
        QCOMPARE(part.first, 206);
        QCOMPARE(part.second, bytes.mid(1000, 500));
        const auto tail = get("bytes=3900-");
        QCOMPARE(tail.first, 206);
        QCOMPARE(tail.second, bytes.mid(3900));
        runTask(engine_->stop());
    }
};

QUILTA_TEST(TestDemoSend)
#include "test_demo_send.moc"
