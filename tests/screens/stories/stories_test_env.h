#pragma once
// A clean world for the stories: the fake servers with the story actions and media host, a
// signed-in user 7, English texts, a private cache folder, a fresh store and status pane, and a
// window with a navigator and a message bar.
#include "api/stories/stories_store.h"
#include "api/stories/story_media_cache.h"
#include "api/stories/story_outbox.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "screens/stories/status_tab.h"
#include "support/fake_chat_stories.h"
#include "support/page_test_env.h"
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

struct StoriesTestEnv : PageTestBasics, TestWindow {
    ApiTestEnv api;
    FakeChatStories stories;
    QStringList toasts;

    StoriesTestEnv() : PageTestBasics({.catchUrls = false, .freshRoutes = false}), TestWindow({.dialogHost = false}) {
        StoriesStore::resetForTest();
        StoryMediaCache::resetForTest();
        StatusPane::resetForTest();
        // a cache folder of this test's own: test programs run side by side
        StoryMediaCache::setBaseForTest(api.dir.filePath(QStringLiteral("cache")));
        StoryMediaCache::wipeRootForTest();
        // unsent stories too
        StoryOutbox::setBaseForTest(api.dir.filePath(QStringLiteral("data")));
        stories.install(api.servers.chat());
        api.signIn(QStringLiteral("story-token"), 7);
        QObject::connect(&StoriesStore::I(), &StoriesStore::toastRequested, [this](const QString& t) { toasts << t; });
    }

    ~StoriesTestEnv() {
        closeWindow();
        StoriesStore::resetForTest();
        StoryMediaCache::wipeRootForTest();
        StoryMediaCache::setBaseForTest({});
        StoryMediaCache::resetForTest();
        StoryOutbox::setBaseForTest({});
        StatusPane::resetForTest();
    }

    FakeHttpServer& chat() { return api.servers.chat(); }
    int count(const QString& action) { return chat().requestCount(Route::chatAction(action)); }

    // The current message bar's text, empty when none.
    static QString barText() { return toastText(); }

    static QString isoAgo(qint64 secs) { return QDateTime::currentDateTimeUtc().addSecs(-secs).toString(Qt::ISODate); }
};

}  // namespace quilta::test
