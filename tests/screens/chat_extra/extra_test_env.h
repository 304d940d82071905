#pragma once
// One test's world for the group editor, the contact picker and the information page: the engine
// world (fake chat server with the stateful backend, the operation actions, the group and shared
// content actions and the people's profiles), signed in as user 7 with a started engine, English
// texts, the person page installed, and a window with a navigator that hosts the pages, their
// dialogs and message bars.
#include "core/text/app_lang.h"
#include "chat/engine/engine_test_env.h"
#include "screens/chat_extra/chat_info_screen.h"
#include "screens/chat_extra/group_photo.h"
#include "screens/people/people_install.h"
#include "screens/people/user_detail_screen.h"
#include "support/fake_chat_groups.h"
#include "support/fake_chat_ops.h"
#include "support/fake_chat_settings.h"
#include "support/page_test_env.h"
#include "widgets/media/share_service.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct ExtraTestEnv : PageTestBasics, TestWindow {
    EngineTestEnv world;
    FakeChatOps ops{world.api.servers.chat()};
    FakeChatGroups groups{world.api.servers.chat()};
    FakeChatSettings settings;

    ExtraTestEnv() : PageTestBasics({.englishDevice = false, .catchUrls = false, .testPaths = false}), TestWindow({.pushHost = true}) {
        UserDetailScreen::resetForTest();
        ChatInfoScreen::resetForTest();
        GroupPhotoPicker::resetForTest();
        installPeoplePages();
        settings.install(world.api.servers.chat());
    }

    ~ExtraTestEnv() {
        closeWindow();
        UserDetailScreen::resetForTest();
        ChatInfoScreen::resetForTest();
        GroupPhotoPicker::resetForTest();
        ShareService::resetForTest();
    }

    ChatController& engine() { return world.e(); }
    FakeHttpServer& chat() { return world.api.servers.chat(); }
    int count(const QString& action) { return int(chat().requests(Route::chatAction(action)).size()); }
    RecordedRequest last(const QString& action) {
        const QList<RecordedRequest> all = chat().requests(Route::chatAction(action));
        return all.isEmpty() ? RecordedRequest() : all.last();
    }

    // Signs in as user 7 (optionally a guest) and starts the engine with these conversations and
    // contacts; requests so far forgotten.
    bool start(const QJsonArray& conversations = {}, const QJsonArray& contacts = {}, bool guest = false) {
        world.backend.setCurrentUser(QJsonObject{{"id", 7}, {"name", "Test User"}, {"presence", "online"}, {"is_guest", guest}});
        world.signIn(7);
        world.backend.setBlock(QStringLiteral("conversations"), conversations);
        if (!contacts.isEmpty()) world.backend.setBlock(QStringLiteral("contacts"), contacts);
        if (!world.startAndSync()) return false;
        chat().clearRequests();
        return true;
    }

    // Shows a base page and pushes `page` over it (so that closing it pops).
    template <typename Page>
    Page* pushOver(Page* page, QSize size = QSize(1280, 800)) {
        auto* base = new QWidget;
        nav->setFirst(base, QStringLiteral("base"));
        window->resize(size);
        window->show();
        nav->push(page, QStringLiteral("pushed"));
        settle();
        return page;
    }
};

// A conversation record of the backend.
inline QJsonObject groupConv(qint64 id, const QString& name, bool participant = true) {
    return QJsonObject{{"id", id}, {"type", "group"}, {"name", name}, {"is_participant", participant},
                       {"group", QJsonObject{{"id", id}, {"name", name}}}, {"last_message_at", "2024-05-03 09:00:00"}};
}
inline QJsonObject directConv(qint64 id, const QJsonObject& other) {
    return QJsonObject{{"id", id}, {"type", "direct"}, {"other_user", other}, {"name", other.value("name")},
                       {"last_message_at", "2024-05-02 09:00:00"}};
}

}  // namespace quilta::test
