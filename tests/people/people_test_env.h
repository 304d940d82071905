#pragma once
// One test's world for the person page: the engine world (fake chat server with the stateful
// backend, the operation actions and the people's profiles), signed in as user 7 with a started
// engine, English texts, and a window with a navigator that hosts the page, its dialogs and its
// message bars.
#include "core/text/app_lang.h"
#include "engine/engine_test_env.h"
#include "screens/people/user_detail_screen.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_chat_ops.h"
#include "support/fake_chat_settings.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct PeopleTestEnv {
    EngineTestEnv world;
    FakeChatOps ops{world.api.servers.chat()};
    FakeChatSettings settings;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    PeopleTestEnv() {
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        Routes::resetForTest();
        UserDetailScreen::resetForTest();
        settings.install(world.api.servers.chat());
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        messengerKey().attach(window.get());
        messengerKey().setDisplayMs(60000);
        navigatorKey().attach(window.get());
        navigatorKey().attachNavigator(nav);
    }

    ~PeopleTestEnv() {
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        navigatorKey().attach(nullptr);
        navigatorKey().attachNavigator(nullptr);
        window.reset();
        UserDetailScreen::resetForTest();
        Routes::resetForTest();
        AppLang::resetForTest();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

    // Shows `page` as the navigator's base page in a window of `size`.
    template <typename Page>
    Page* show(Page* page, QSize size = QSize(1280, 800)) {
        nav->setFirst(page, QStringLiteral("page"));
        window->resize(size);
        window->show();
        settle();
        return page;
    }

    static void settle(int rounds = 4) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    template <typename T>
    T* find(const QString& key) {
        for (T* w : window->findChildren<T*>(key))
            if (w->isVisibleTo(window.get())) return w;
        return nullptr;
    }
};

}  // namespace quilta::test
