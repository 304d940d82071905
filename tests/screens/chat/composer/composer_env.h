#pragma once
// A world for composer tests: the engine against the stateful fake chat server (sending side and
// mention candidates), a hand-driven clock, a window that shows toasts, and helpers for files.
#include "chat/engine/engine_test_env.h"
#include "screens/chat/composer/attachment_delivery.h"
#include "support/fake_chat_compose.h"
#include "support/fake_chat_send.h"
#include "support/wait_until.h"
#include "widgets/toast.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace quilta::test {

inline constexpr qint64 kConv = 5;
inline constexpr qint64 kOther = 6;

struct ComposerEnv {
    EngineTestEnv engine;
    FakeChatSend send{engine.api.servers.chat()};
    FakeChatCompose compose{engine.api.servers.chat()};
    ManualClock* clock = nullptr;
    QTemporaryDir files;
    QWidget window;

    ComposerEnv() {
        clock = &engine.api.useManualClock(1'700'000'000'000LL);
        engine.signIn();
        engine.backend.setBlock(QStringLiteral("conversations"),
                                QJsonArray{convJson(kConv, "2023-01-01 09:00:00"), convJson(kOther, "2023-02-01 09:00:00")});
        window.resize(720, 520);
        messengerKey().attach(&window);
    }
    ~ComposerEnv() { messengerKey().attach(nullptr); }

    ChatController& e() { return engine.e(); }
    bool start() { return engine.startAndSync(); }
    void setOnline(bool online) {
        engine.connectivity->report(online ? ConnectionKinds{ConnectionKind::WiFi} : ConnectionKinds{ConnectionKind::None});
    }
    // A file of `size` bytes in the temporary directory.
    QString makeFile(const QString& name, int size = 1000, char fill = 'x') {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, fill));
        return path;
    }
    // Runs the event loop, moving the clock on by one delivery poll at each look, until `done`.
    bool settle(const std::function<bool()>& done) {
        return waitUntil(
            [&] {
                clock->advance(AttachmentDelivery::kPollMs);
                return done();
            },
            10000);
    }
    QStringList keys(qint64 conv = kConv) {
        QStringList out;
        for (const Message& m : e().messagesFor(conv).value()) out.append(m.key());
        return out;
    }
    std::optional<Message> byClientId(const QString& cid, qint64 conv = kConv) {
        for (const Message& m : e().messagesFor(conv).value())
            if (m.clientMsgId() == cid) return m;
        return std::nullopt;
    }
};

inline QJsonObject person(qint64 id, const QString& name) { return QJsonObject{{"id", id}, {"name", name}}; }

}  // namespace quilta::test
