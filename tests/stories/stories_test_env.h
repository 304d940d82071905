#pragma once
// A clean world for the stories: the fake servers with the story actions and media host, a
// signed-in user 7, English texts, a private cache folder, a fresh store and status pane, and a
// window with a navigator and a message bar.
#include "api/stories/stories_store.h"
#include "api/stories/story_media_cache.h"
#include "core/api_test_env.h"
#include "core/text/app_lang.h"
#include "shell/navigator.h"
#include "screens/stories/status_tab.h"
#include "support/fake_chat_stories.h"
#include "support/wait_until.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct StoriesTestEnv {
    ApiTestEnv api;
    FakeChatStories stories;
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QStringList toasts;

    StoriesTestEnv() {
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        StoriesStore::resetForTest();
        StoryMediaCache::resetForTest();
        StatusPane::resetForTest();
        // a cache folder of this test's own: test programs run side by side
        StoryMediaCache::setBaseForTest(api.dir.filePath(QStringLiteral("cache")));
        StoryMediaCache::wipeRootForTest();
        stories.install(api.servers.chat());
        api.signIn(QStringLiteral("story-token"), 7);
        QObject::connect(&StoriesStore::I(), &StoriesStore::toastRequested, [this](const QString& t) { toasts << t; });
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        messengerKey().attach(window.get());
        messengerKey().setDisplayMs(60000);
    }

    ~StoriesTestEnv() {
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        window.reset();
        StoriesStore::resetForTest();
        StoryMediaCache::wipeRootForTest();
        StoryMediaCache::setBaseForTest({});
        StoryMediaCache::resetForTest();
        StatusPane::resetForTest();
        AppLang::setDeviceLanguageSource({});
        AppLang::resetForTest();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeHttpServer& chat() { return api.servers.chat(); }
    int count(const QString& action) { return chat().requestCount(Route::chatAction(action)); }

    // The current message bar's text, empty when none.
    static QString barText() {
        QWidget* bar = messengerKey().currentBar();
        return bar ? bar->accessibleName() : QString();
    }

    static QString isoAgo(qint64 secs) { return QDateTime::currentDateTimeUtc().addSecs(-secs).toString(Qt::ISODate); }
};

}  // namespace quilta::test
