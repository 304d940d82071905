#pragma once
// A clean client world for one test: the fake servers on loopback with the application pointed at
// them, a fresh Api, Session and expiry bus, secrets in memory, preferences and the local database
// in a temporary directory.
#include "core/base/app_info.h"
#include "core/base/clock.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/error_report.h"
#include "core/net/server_reach.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "core/store/offline_snapshots.h"
#include "platform/prefs.h"
#include "platform/secure_store.h"
#include "support/fake_servers.h"
#include "support/run_task.h"

#include <QCoro/QCoroTask>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace quilta::test {

struct ApiTestEnv {
    QTemporaryDir dir;
    FakeServers servers;
    MemorySecureStoreBackend* secrets = nullptr;  // owned by SecureStore
    std::unique_ptr<ManualClock> manual;

    // Puts the process on a hand-driven clock for the rest of the test.
    ManualClock& useManualClock(qint64 startMs) {
        manual = std::make_unique<ManualClock>(startMs);
        Clock::setForTest(manual.get());
        return *manual;
    }

    ApiTestEnv() {
        servers.applyEnvironment();
        AppConfig::resetForTest();
        Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
        LocalDb::resetForTest(dir.filePath(QStringLiteral("quilta.db")));
        auto backend = std::make_unique<MemorySecureStoreBackend>();
        secrets = backend.get();
        SecureStore::resetForTest(std::move(backend));
        OfflineSnapshots::resetForTest();
        Session::resetForTest();
        SessionExpiryBus::resetForTest();
        ErrorReport::resetForTest();
        ServerReach::resetForTest();
        Api::resetForTest();
    }

    ~ApiTestEnv() {
        Clock::setForTest(nullptr);
        Api::resetForTest();
        ServerReach::resetForTest();
        Session::resetForTest();
        SessionExpiryBus::resetForTest();
        ErrorReport::resetForTest();
        OfflineSnapshots::resetForTest();
        SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
        LocalDb::resetForTest();
        Prefs::resetForTest();
        servers.restoreEnvironment();
        AppConfig::resetForTest();
    }

    // Signs in with `token` as user `userId`.
    void signIn(const QString& token, qint64 userId = 7) {
        ChatUser::Fields f;
        f.id = userId;
        f.name = QStringLiteral("Test User");
        runTask(Session::I().login(token, ChatUser(f)));
    }
};

// Runs a request to its end; the ApiException when it fails (status -1 when it succeeded).
template <typename Task>
ApiException failureOf(Task&& task) {
    try {
        runTask(std::forward<Task>(task));
    } catch (const ApiException& e) {
        return e;
    }
    return ApiException(-1, QStringLiteral("no failure"));
}

// The keys of a flat JSON object in the order written (QJsonObject would sort them).
inline QStringList jsonKeysInOrder(const QByteArray& text) {
    QStringList keys = QJsonDocument::fromJson(text).object().keys();
    auto at = [&text](const QString& k) { return text.indexOf(QByteArray("\"" + k.toUtf8() + "\":")); };
    std::sort(keys.begin(), keys.end(), [&at](const QString& a, const QString& b) { return at(a) < at(b); });
    return keys;
}

}  // namespace quilta::test
