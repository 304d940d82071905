#pragma once
// One test's world for the person page: the engine world (fake chat server with the stateful
// backend, the operation actions and the people's profiles), signed in as user 7 with a started
// engine, English texts, and a window with a navigator that hosts the page, its dialogs and its
// message bars.
#include "core/text/app_lang.h"
#include "chat/engine/engine_test_env.h"
#include "screens/people/user_detail_screen.h"
#include "support/fake_chat_ops.h"
#include "support/fake_chat_settings.h"
#include "support/page_test_env.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct PeopleTestEnv : PageTestBasics, TestWindow {
    EngineTestEnv world;
    FakeChatOps ops{world.api.servers.chat()};
    FakeChatSettings settings;

    PeopleTestEnv() : PageTestBasics({.englishDevice = false, .catchUrls = false, .testPaths = false}), TestWindow({.pushHost = true}) {
        UserDetailScreen::resetForTest();
        settings.install(world.api.servers.chat());
    }

    ~PeopleTestEnv() {
        closeWindow();
        UserDetailScreen::resetForTest();
    }

    ChatController& engine() { return world.e(); }
    FakeHttpServer& chat() { return world.api.servers.chat(); }
    int count(const QString& action) { return int(chat().requests(Route::chatAction(action)).size()); }

    // Signs in as user 7 and starts the engine with no conversations; requests so far forgotten.
    bool start() {
        world.signIn(7);
        world.backend.setBlock(QStringLiteral("conversations"), QJsonArray{});
        if (!world.startAndSync()) return false;
        chat().clearRequests();
        return true;
    }
};

}  // namespace quilta::test
