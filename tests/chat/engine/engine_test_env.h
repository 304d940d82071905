#pragma once
// A clean world for one engine test: the fake servers with a stateful chat backend, preferences and
// "quilta.db" in a temporary directory, connectivity from a hand-fed source, the engine's
// neighbouring services reset, and a fresh ChatController.
#include "chat/engine/chat_controller.h"
#include "core/location/connection_location.h"
#include "core/location/live_shares.h"
#include "chat/engine/message_delete.h"
#include "chat/engine/message_parts.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/net/api_test_env.h"
#include "core/media/media_auto_download.h"
#include "core/net/net.h"
#include "core/net/realtime.h"
#include "core/text/i18n.h"
#include "support/fake_chat_backend.h"
#include "support/wait_until.h"

#include <QtCore/QJsonArray>

#include <memory>

namespace quilta::test {

// Stands in for the platform's connectivity: answers with `kinds` and reports changes on demand.
class FakeConnectivity : public ConnectivitySource {
public:
    ConnectionKinds kinds{ConnectionKind::WiFi};
    std::optional<ConnectionKinds> query() override { return kinds; }
    void report(const ConnectionKinds& next) {
        kinds = next;
        emit kindsChanged(next);
    }
};

inline void resetEngineNeighbours() {
    TranslationPrefs::resetForTest();
    ReplyModePrefs::resetForTest();
    MediaAutoDownload::resetForTest();
    MessageLimits::resetForTest();
    MessageDeletePolicy::resetForTest();
    ConnectionLocation::resetForTest();
    LiveShareService::resetForTest();
    LocationStore::resetForTest();
}

struct EngineTestEnv {
    ApiTestEnv api;
    FakeChatBackend backend{api.servers.chat()};
    FakeConnectivity* connectivity = nullptr;  // owned by Net
    std::unique_ptr<ChatController> engine;

    EngineTestEnv() {
        auto source = std::make_unique<FakeConnectivity>();
        connectivity = source.get();
        Net::resetForTest(std::move(source));
        Net::I().init();
        resetEngineNeighbours();
        engine = std::make_unique<ChatController>();
    }
    ~EngineTestEnv() {
        engine.reset();
        resetEngineNeighbours();
        Net::resetForTest();
    }

    ChatController& e() { return *engine; }
    // Signs in as user 7 with the backend's current user set to match.
    void signIn(qint64 userId = 7) {
        api.signIn(QStringLiteral("tok"), userId);
        if (backend.currentUser().isEmpty())
            backend.setCurrentUser(QJsonObject{{"id", userId}, {"name", "Test User"}, {"presence", "online"}});
    }
    // Starts the engine and waits until its first bootstrap pass has ended.
    bool startAndSync() {
        runTask(engine->start());
        return waitUntil([this] { return !engine->syncing.value(); }, 5000) &&
               api.servers.chat().requestCount(Route::chatAction(QStringLiteral("bootstrap"))) > 0;
    }
    int requests(const QString& action) const {
        return const_cast<FakeServers&>(api.servers).chat().requestCount(Route::chatAction(action));
    }
};

// A conversation object as the server sends it.
inline QJsonObject convJson(qint64 id, const QString& lastAt, qint64 unread = 0, qint64 otherUserId = 0) {
    QJsonObject c{{"id", id}, {"type", "direct"}, {"name", QStringLiteral("Conversation %1").arg(id)},
                  {"last_message_at", lastAt}, {"unread_count", unread}};
    if (otherUserId > 0)
        c.insert("other_user", QJsonObject{{"id", otherUserId}, {"name", QStringLiteral("User %1").arg(otherUserId)},
                                           {"presence", "offline"}});
    return c;
}

inline QJsonObject userJson(qint64 id, const QString& presence = QStringLiteral("offline")) {
    return QJsonObject{{"id", id}, {"name", QStringLiteral("User %1").arg(id)}, {"presence", presence}};
}

// The ids of a list of records (conversations, users, messages), in order.
template <typename Record>
QList<qint64> idsOf(const QList<Record>& list) {
    QList<qint64> out;
    for (const Record& r : list) out << r.id();
    return out;
}

// first, first + 1, …, last.
inline QList<qint64> span(qint64 first, qint64 last) {
    QList<qint64> out;
    for (qint64 id = first; id <= last; ++id) out << id;
    return out;
}

}  // namespace quilta::test
