#pragma once
// The engine world of the operation tests: the engine test world with the chat server's
// operation actions, English texts, and a started engine with a small workspace.
#include "core/text/app_lang.h"
#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_ops.h"
#include "support/wait_until.h"

#include <QtTest/QSignalSpy>

namespace quilta::test {

struct OpsTestEnv {
    EngineTestEnv env;
    FakeChatOps ops{env.api.servers.chat()};

    OpsTestEnv() { AppLang::set(QStringLiteral("en")); }

    ChatController& e() { return env.e(); }
    FakeHttpServer& chat() { return env.api.servers.chat(); }
    QList<RecordedRequest> sent(const QString& action) { return chat().requests(Route::chatAction(action)); }
    int count(const QString& action) { return int(sent(action).size()); }

    // Signs in as user 7 and starts with these conversations; the requests so far are forgotten.
    bool start(const QJsonArray& conversations) {
        env.signIn(7);
        env.backend.setBlock(QStringLiteral("conversations"), conversations);
        if (!env.startAndSync()) return false;
        // The warm-up after the bootstrap opens the newest conversations through the open path;
        // a test's own changes come after it.
        if (!waitUntil([this] { return !e().warmup().running(); }, 5000)) return false;
        chat().clearRequests();
        return true;
    }
};

// A website-visitor conversation.
inline QJsonObject siteJson(qint64 id, const QString& status, qint64 assignee = 0) {
    QJsonObject c{{"id", id}, {"type", "direct"}, {"source", "site"}, {"name", QStringLiteral("Visitor %1").arg(id)},
                  {"site_status", status}, {"thread_id", id + 1000}, {"last_message_at", "2024-05-01 10:00:00"}};
    if (assignee > 0) {
        c.insert("assigned_user_id", assignee);
        c.insert("assigned_user_name", QStringLiteral("Agent %1").arg(assignee));
    }
    return c;
}

inline QStringList toastTexts(const QSignalSpy& spy) {
    QStringList out;
    for (const QList<QVariant>& args : spy) out << args.first().toString();
    return out;
}

}  // namespace quilta::test
