// The child: the real chat engine without widgets, signed in as the demo user, sending texts and
// now and then a file to a few conversations at random intervals. It is killed at any moment and
// started again on the same data folder; the parent decides when.
#include "soak.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/outbox.h"
#include "core/base/fire_and_forget.h"
#include "core/models/chat_user.h"
#include "core/net/net.h"
#include "core/net/realtime.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "platform/connectivity.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>

#include <cstdio>

namespace quilta::soak {
namespace {

// The soak machine is always online; the platform's watcher may not know on a build box.
class AlwaysOnline : public ConnectivitySource {
public:
    std::optional<ConnectionKinds> query() override { return ConnectionKinds{ConnectionKind::Ethernet}; }
};

// Writes one whole line and flushes at once, because a SIGKILL would discard whatever still sat in
// the stdio buffer. The parent splits a line at single spaces, so the words and their order are a
// protocol shared with its collect() and find().
void report(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Sends one message at a time: scheduleNext() arms a timer, sendOne() runs and arms the next timer
// when it has finished. With the drain option none of this starts; drainLoop() works off the
// outbox instead and sends nothing new.
class Child : public QObject {
public:
    // The parent gives each process its own range of numbers, so texts and file names built from
    // seq_ do not repeat after a restart.
    explicit Child(const ChildOptions& options) : options_(options), rng_(options.seed), seq_(options.firstSeq) {}

    QCoro::Task<void> run() {
        // The object may be gone when a co_await resumes, so this guarded pointer is tested before
        // members are touched again.
        QPointer<Child> self(this);
        ChatUser::Fields me;
        me.id = kMeId;
        me.name = QStringLiteral("Demo User");
        me.email = QStringLiteral("demo@quilta.test");
        co_await Session::I().login(qEnvironmentVariable("QUILTA_SOAK_TOKEN"), ChatUser(me));
        if (!self) co_return;
        engine_ = new ChatController(this);
        co_await engine_->start();
        if (!self) co_return;
        connect(&engine_->realtime().state(), &ObservableBase::changed, this,
                [this] { report(QStringLiteral("rt ") + engine_->realtime().state().value()); });
        // The state is also reported once directly, since a change before the connect above would
        // otherwise go unheard by the parent, which waits for "rt connected".
        report(QStringLiteral("rt ") + engine_->realtime().state().value());
        for (qint64 conv : kConversations) {
            connect(&engine_->messagesFor(conv), &ObservableBase::changed, this, [this, conv] { scanPeers(conv); });
        }
        co_await engine_->openConversation(kConversations[0]);
        if (!self) co_return;
        // Picks up peer messages that were in the lists before a change signal came; seenPeers_
        // keeps a repeated scan from reporting an id twice.
        for (qint64 conv : kConversations) scanPeers(conv);
        report(QStringLiteral("ready"));

        if (options_.drain) {
            drainLoop();
            co_return;
        }
        // The size falls between 8,700,000 and 8,999,999 bytes. The timer starts after this upload
        // call returns, so the big file is the first thing sent.
        if (options_.bigFileFirst) co_await sendFile(kConversations[int(rng_.bounded(3))], 8'700'000 + qint64(rng_.bounded(300'000)));
        scheduleNext();
    }

private:
    void scanPeers(qint64 conv) {
        for (const Message& m : engine_->messagesFor(conv).value()) {
            if (m.id() < kPeerMessageBase || seenPeers_.contains(m.id())) continue;
            seenPeers_.insert(m.id());
            report(QStringLiteral("peer %1 %2").arg(conv).arg(m.id()));
        }
    }

    void scheduleNext() {
        // Waits 20 to 299 ms. The timer fires once and has this object as context, so it does not
        // fire after the object is destroyed.
        QTimer::singleShot(int(20 + rng_.bounded(280)), this, [this] { fireAndForget(sendOne()); });
    }

    QCoro::Task<void> sendOne() {
        QPointer<Child> self(this);
        const qint64 conv = kConversations[int(rng_.bounded(3))];
        const int roll = int(rng_.bounded(100));
        // Rolls 0 to 5 send a small file of 1 to 200,000 bytes, 6 sends a big one, and 7 to 99
        // send a text.
        if (roll < 6) {
            co_await sendFile(conv, 1 + qint64(rng_.bounded(200'000)));
        } else if (roll < 7) {
            co_await sendFile(conv, 8'700'000 + qint64(rng_.bounded(300'000)));
        } else {
            const qint64 seq = seq_++;
            const QString body = textBody(seq);
            engine_->sender().sendText(conv, body);
            // sendText has written the row before returning; its client id is on the pending copy.
            QString cid;
            // The body is built from seq, which identifies the copy. If none matches, cid stays
            // empty and the line carries an empty third word, which the parent counts as a message
            // without id.
            for (const Message& m : engine_->messagesFor(conv).value())
                if (m.body() == body) cid = m.clientMsgId();
            report(QStringLiteral("sent %1 %2 %3").arg(conv).arg(cid).arg(seq));
        }
        if (self) scheduleNext();
    }

    QCoro::Task<void> sendFile(qint64 conv, qint64 size) {
        QPointer<Child> self(this);
        const qint64 seq = seq_++;
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(fileName(seq));
        QByteArray data(size, Qt::Uninitialized);
        // Seeded from seq, so the same number yields the same bytes.
        QRandomGenerator fill(quint32(seq) * 2654435761u);
        for (qint64 i = 0; i + 4 <= size; i += 4) {
            const quint32 v = fill.generate();
            std::memcpy(data.data() + i, &v, 4);
        }
        // Fills the one to three bytes left after the four-byte steps: with size 10 the loop above
        // writes 0 to 7 and this one 8 and 9.
        for (qint64 i = size - size % 4; i < size; ++i) data[i] = char(seq & 0x7f);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != size) {
            report(QStringLiteral("error cannot write %1").arg(path));
            co_return;
        }
        file.close();
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex());
        const std::optional<QString> cid = co_await engine_->sender().sendAttachment(conv, path, fileName(seq), fileCaption(seq));
        if (!self) co_return;
        QFile::remove(path);
        if (cid) report(QStringLiteral("file %1 %2 %3 %4 %5").arg(conv).arg(*cid).arg(seq).arg(size).arg(sha));
        else report(QStringLiteral("error file %1 not queued").arg(seq));
    }

    void drainLoop() {
        auto* timer = new QTimer(this);
        timer->setInterval(250);
        connect(timer, &QTimer::timeout, this, [this] {
            // The counter, the stored rows and the running flush must all agree, as a row may
            // still be on its way. "drained" is reported once until the outbox fills again.
            if (engine_->outboxCount.value() == 0 && LocalDb::I().outbox().isEmpty() && !engine_->outbox().isFlushing()) {
                if (!drained_) report(QStringLiteral("drained"));
                drained_ = true;
                return;
            }
            drained_ = false;
            // The user presses "retry" instead of waiting for the engine's own retry timer.
            if (++ticks_ % 4 == 0) engine_->sender().retryNow();
        });
        timer->start();
        engine_->sender().retryNow();
    }

    ChildOptions options_;
    QRandomGenerator rng_;
    qint64 seq_ = 1;
    ChatController* engine_ = nullptr;
    QSet<qint64> seenPeers_;
    bool drained_ = false;
    int ticks_ = 0;
};

// An exception that leaves run() becomes an "error" line, which the parent records as a problem,
// and exit code 3.
QCoro::Task<void> start(Child* child) {
    try {
        co_await child->run();
    } catch (const std::exception& e) {
        report(QStringLiteral("error %1").arg(QString::fromUtf8(e.what())));
        QCoreApplication::exit(3);
    }
}

}  // namespace

int runChild(const ChildOptions& options) {
    // The substitutes go in before the Child exists, because its run() signs in and starts the
    // engine on top of them.
    Net::resetForTest(std::make_unique<AlwaysOnline>());
    Net::I().init();
    SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
    Realtime::setReconnectDelayForTest(options.reconnectDelayMs);
    // Lives on this stack frame until exec() returns, so the raw pointer handed to start() stays
    // valid while the event loop runs.
    Child child(options);
    fireAndForget(start(&child));
    return QCoreApplication::exec();
}

}  // namespace quilta::soak
