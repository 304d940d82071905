#pragma once
// The world of the workflow's widget tests: the engine against the fake chat server with the
// operation and website-tool actions, a small directory, English texts, and the workflow's
// notices recorded.
#include "core/text/app_lang.h"
#include "chat/engine/engine_test_env.h"
#include "screens/site_flow/site_flow_common.h"
#include "support/fake_chat_ops.h"
#include "support/fake_chat_site_flow.h"

#include <QtTest/QSignalSpy>

namespace quilta::test {

struct SiteFlowEnv {
    EngineTestEnv env;
    FakeChatOps ops{env.api.servers.chat()};
    FakeSiteFlow site{env.api.servers.chat()};
    QStringList notices;
    QMetaObject::Connection listening;

    SiteFlowEnv() {
        AppLang::set(QStringLiteral("en"));
        listening = QObject::connect(&SiteFlowNotices::I(), &SiteFlowNotices::said,
                                     [this](const QString& text) { notices << text; });
    }
    ~SiteFlowEnv() { QObject::disconnect(listening); }

    ChatController& e() { return env.e(); }
    FakeHttpServer& chat() { return env.api.servers.chat(); }
    QList<RecordedRequest> sent(const QString& action) { return chat().requests(Route::chatAction(action)); }
    int count(const QString& action) { return int(sent(action).size()); }

    // Signs in as user 7 with a directory of colleagues, a bot and a guest, and these conversations.
    bool start(const QJsonArray& conversations) {
        env.signIn(7);
        env.backend.setBlock(QStringLiteral("contacts"),
                             QJsonArray{QJsonObject{{"id", 7}, {"name", "Me Myself"}},
                                        QJsonObject{{"id", 3}, {"name", "bruno"}},
                                        QJsonObject{{"id", 4}, {"name", "Ana"}},
                                        QJsonObject{{"id", 5}, {"name", "Helper Bot"}, {"is_bot", true}},
                                        QJsonObject{{"id", 6}, {"name", "Guest"}, {"is_guest", true}},
                                        QJsonObject{{"id", 8}, {"name", "Carla"}}});
        env.backend.setBlock(QStringLiteral("conversations"), conversations);
        if (!env.startAndSync()) return false;
        chat().clearRequests();
        notices.clear();
        return true;
    }
};

// A website-visitor conversation.
inline QJsonObject visitorJson(qint64 id, const QString& status, qint64 assignee = 0) {
    QJsonObject c{{"id", id}, {"type", "direct"}, {"source", "site"}, {"name", QStringLiteral("Visitor %1").arg(id)},
                  {"site_status", status}, {"thread_id", id + 1000}, {"last_message_at", "2024-05-01 10:00:00"}};
    if (assignee > 0) c.insert("assigned_user_id", assignee);
    return c;
}

}  // namespace quilta::test
