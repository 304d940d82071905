// The stories of the local demo server, as scripts/run shows them: colleagues with text, photo and
// video stories (some unseen), the demo user's own story with its viewers, and an upload that goes
// from "processing" to "ready".
#include "api/stories/stories_api.h"
#include "api/stories/stories_store.h"
#include "api/stories/story_media_cache.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

class StoriesDemoServerTest : public QObject {
    Q_OBJECT
private slots:
    void demoStories() {
        QStandardPaths::setTestModeEnabled(true);
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        StoriesStore::resetForTest();
        StoryMediaCache::resetForTest();
        QTemporaryDir cache;  // this run's own: test programs run side by side
        StoryMediaCache::setBaseForTest(cache.path());
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        QVERIFY(store.enabled());
        QCOMPARE(store.others().size(), 4);
        QVERIFY(!store.unseenAuthors().isEmpty());
        QVERIFY(!store.viewed().isEmpty());
        QStringList kinds;
        StoryItemPtr photo;
        for (const StoryAuthorPtr& a : store.others())
            for (const StoryItemPtr& s : a->stories) {
                kinds << s->kind();
                if (s->kind() == "image" && !photo) photo = s;
            }
        QVERIFY(kinds.contains("text"));
        QVERIFY(kinds.contains("image"));
        QVERIFY(kinds.contains("video"));
        QVERIFY(photo->thumbBytes().has_value());
        const std::optional<QString> file = runTask(StoryMediaCache::get(photo->id(), photo->mediaUrl()));
        QVERIFY(file);
        QVERIFY(!QImage(*file).isNull());
        // My own story and who saw it.
        const StoryAuthorPtr me = store.me();
        QVERIFY(me);
        const QList<QJsonObject> viewers = runTask(StoriesApi::viewers(me->stories.first()->id()));
        QCOMPARE(viewers.size(), 3);
        // An upload: processing first, ready a few seconds later through the poll.
        const QString path = env.dir.filePath("up.jpg");
        QImage img(64, 64, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QVERIFY(img.save(path));
        StoryDraft d;
        d.kind = "image";
        d.file = path;
        d.fileName = "up.jpg";
        store.enqueue({d});
        QVERIFY(waitUntil([&store] { return !store.pumping() && store.pollScheduled(); }, 10000));
        QVERIFY(waitUntil([&store] {
            for (const StoryItemPtr& s : store.me()->stories)
                if (s->kind() == "image" && s->status() == "ready") return true;
            return false;
        }, 15000));
        runTask(StoryMediaCache::clearAll());
        StoryMediaCache::setBaseForTest({});
        StoriesStore::resetForTest();
    }

    // A story for "Only 2 people" keeps its audience's size in the demo's records and feed.
    void demoKeepsTheAudienceSize() {
        QStandardPaths::setTestModeEnabled(true);
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        StoriesStore::resetForTest();
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        runTask(store.setAudience(QStringLiteral("only"), {2, 3}));
        StoryDraft d;
        d.kind = "text";
        d.text = "Only for two";
        d.bg = "#1565C0";
        store.enqueue({d});
        QVERIFY(waitUntil([&store] { return !store.pumping() && store.queue().isEmpty(); }, 10000));
        // A fresh store reads the feed as a restart would.
        StoriesStore::resetForTest();
        runTask(StoriesStore::I().refresh());
        StoryItemPtr mine;
        for (const StoryItemPtr& s : StoriesStore::I().me()->stories)
            if (s->text() == QLatin1String("Only for two")) mine = s;
        QVERIFY(mine);
        QCOMPARE(mine->audience(), QStringLiteral("only"));
        QCOMPARE(mine->audienceCount(), 2);
        StoriesStore::resetForTest();
    }
};

QUILTA_TEST(StoriesDemoServerTest)
#include "test_stories_demo_server.moc"
