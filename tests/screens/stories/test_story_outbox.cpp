// Unsent stories outlive the run: a queued story is kept on disk with a copy of its photo before
// its upload; the next start sends what waited or failed without an answer, exactly once; one
// that failed for want of an answer shows its failure until the server answers again and is then
// sent by itself; a refusal stays failed across runs until it is retried or discarded. Against
// the fake chat server; a run's end is the store dropped without any goodbye.
#include "api/stories/story_outbox.h"
#include "core/base/fire_and_forget.h"
#include "screens/stories/stories_test_env.h"
#include "support/test_files.h"
#include "support/test_registry.h"

using namespace quilta;
using namespace quilta::test;

namespace {

// A real small photo: the server looks at what it gets.
QByteArray planJpeg() {
    static const QByteArray bytes = smallJpeg();
    return bytes;
}

// What "story_create" got, by field.
QString createdField(const FakeChatStories::Created& c, const QString& key) {
    for (const auto& [k, v] : c.fields)
        if (k == key) return v;
    return {};
}

}  // namespace

class StoryOutboxTest : public QObject {
    Q_OBJECT

private:
    // A photo story of a file that lives only as long as this run's temporary folder.
    static StoryDraft photoDraft(StoriesTestEnv& env) {
        const QString path = env.api.dir.filePath(QStringLiteral("picked.jpg"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(planJpeg());
        StoryDraft d;
        d.kind = QStringLiteral("image");
        d.file = path;
        d.fileName = QStringLiteral("plan.jpg");
        d.text = QStringLiteral("The plan");
        d.localCopy = true;
        return d;
    }

    // The process ends: the store and its queue are gone, the picked file with them.
    static void endRun(StoriesTestEnv& env) {
        StoriesStore::resetForTest();
        QFile::remove(env.api.dir.filePath(QStringLiteral("picked.jpg")));
    }

    static void waitIdle() {
        QVERIFY(waitUntil([] { return !StoriesStore::I().pumping() && !StoriesStore::I().refreshing(); }, 10000));
    }

private slots:
    void keptBeforeTheUploadAndGoneOnTheAnswer() {
        StoriesTestEnv env;
        env.stories.createDelayMs = 200;
        StoriesStore::I().enqueue({photoDraft(env)});
        const QList<StoryOutboxEntry> kept = StoryOutbox::entries();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().draft.text, QStringLiteral("The plan"));
        QVERIFY(kept.first().draft.file != env.api.dir.filePath(QStringLiteral("picked.jpg")));
        QFile copy(kept.first().draft.file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), planJpeg());
        waitIdle();
        QCOMPARE(env.stories.created.size(), 1);
        QVERIFY(StoryOutbox::entries().isEmpty());
    }

    void killedWhileTheServerIsDownIsPostedOnceAfterTheRestart_data() {
        QTest::addColumn<int>("down");
        // 0: the connection drops without an answer; else the gateway's status.
        QTest::newRow("no answer") << 0;
        QTest::newRow("unavailable") << 503;
    }
    void killedWhileTheServerIsDownIsPostedOnceAfterTheRestart() {
        QFETCH(int, down);
        StoriesTestEnv env;
        if (down == 0) env.chat().on(Route::chatAction("story_create"), Reply::drop());
        else env.stories.failWith(QStringLiteral("story_create"), down);
        StoriesStore::I().enqueue({photoDraft(env)});
        waitIdle();
        QCOMPARE(StoriesStore::I().queue().size(), 1);
        QVERIFY(StoriesStore::I().queue().first()->failed);
        QCOMPARE(StoryOutbox::entries().size(), 1);
        endRun(env);

        // Started again with the server back.
        env.stories.failWith(QStringLiteral("story_create"), 0);
        env.stories.install(env.chat());
        StoriesStore::I().start();
        QVERIFY(waitUntil([&env] { return env.stories.created.size() == 1; }, 10000));
        waitIdle();
        const FakeChatStories::Created& posted = env.stories.created.first();
        QCOMPARE(createdField(posted, QStringLiteral("text")), QStringLiteral("The plan"));
        QCOMPARE(posted.fileName, QStringLiteral("plan.jpg"));
        QCOMPARE(posted.fileData, planJpeg());
        QVERIFY(StoryOutbox::entries().isEmpty());
        // Another start posts nothing again.
        endRun(env);
        StoriesStore::I().start();
        waitIdle();
        QCOMPARE(env.stories.created.size(), 1);
    }

    void cutOffUploadIsSettledByTheFeed_data() {
        QTest::addColumn<bool>("serverHasIt");
        QTest::newRow("the server took it") << true;
        QTest::newRow("it never arrived") << false;
    }
    void cutOffUploadIsSettledByTheFeed() {
        QFETCH(bool, serverHasIt);
        StoriesTestEnv env;
        // The upload is under way when the run ends.
        env.chat().on(Route::chatAction("story_create"), Reply::hang());
        StoriesStore::I().enqueue({photoDraft(env)});
        QVERIFY(env.chat().waitForRequests(Route::chatAction("story_create"), 1, 10000));
        endRun(env);
        env.stories.install(env.chat());
        if (serverHasIt) {
            QJsonObject story = FakeChatStories::textStory(41, 7, QStringLiteral("The plan"), {}, {}, StoriesTestEnv::isoAgo(1));
            story.insert(QStringLiteral("kind"), QStringLiteral("image"));
            env.stories.authors = {FakeChatStories::author(7, QStringLiteral("Test User"), {story}, true)};
        }
        StoriesStore::I().start();
        waitIdle();
        if (serverHasIt) {
            // Not posted twice: the feed's copy is the story.
            QCOMPARE(env.stories.created.size(), 0);
            QVERIFY(StoriesStore::I().queue().isEmpty());
            QCOMPARE(StoriesStore::I().me()->stories.size(), 1);
            QCOMPARE(StoriesStore::I().me()->stories.first()->id(), 41);
        } else {
            QVERIFY(waitUntil([&env] { return env.stories.created.size() == 1; }, 10000));
            QCOMPARE(env.stories.created.first().fileData, planJpeg());
        }
        waitIdle();
        QVERIFY(StoryOutbox::entries().isEmpty());
    }

    void failureShownUntilTheServerAnswersAgain() {
        StoriesTestEnv env;
        env.stories.failWith(QStringLiteral("story_create"), 503);
        env.stories.failWith(QStringLiteral("stories_feed"), 503);
        StoriesStore& store = StoriesStore::I();
        store.enqueue({photoDraft(env)});
        waitIdle();
        QCOMPARE(store.queue().size(), 1);
        const StoryItemPtr item = store.queue().first();
        QVERIFY(item->failed);
        // The server is still away: it stays failed, nothing goes.
        fireAndForget(store.refresh());
        waitIdle();
        QVERIFY(item->failed);
        QCOMPARE(env.stories.created.size(), 0);
        // It answers again: the story goes by itself.
        env.stories.failWith(QStringLiteral("story_create"), 0);
        env.stories.failWith(QStringLiteral("stories_feed"), 0);
        fireAndForget(store.refresh());
        QVERIFY(waitUntil([&env] { return env.stories.created.size() == 1; }, 10000));
        waitIdle();
        QVERIFY(!item->failed);
        QVERIFY(StoryOutbox::entries().isEmpty());
    }

    void refusedStoryStaysFailedAcrossRunsUntilDiscarded() {
        StoriesTestEnv env;
        env.stories.failWith(QStringLiteral("story_create"), 400, QStringLiteral("too_big"));
        StoriesStore::I().enqueue({photoDraft(env)});
        waitIdle();
        QCOMPARE(StoriesStore::I().queue().size(), 1);
        const QString error = StoriesStore::I().queue().first()->error;
        endRun(env);
        env.stories.failWith(QStringLiteral("story_create"), 0);
        StoriesStore::I().start();
        waitIdle();
        // Back in the queue as failed, with its error; the server's answer does not resend it.
        QCOMPARE(StoriesStore::I().queue().size(), 1);
        const StoryItemPtr item = StoriesStore::I().queue().first();
        QVERIFY(item->failed);
        QCOMPARE(item->error, error);
        QCOMPARE(StoriesStore::I().me()->stories.size(), 1);
        QCOMPARE(env.stories.created.size(), 0);
        StoriesStore::I().discard(item);
        QVERIFY(StoryOutbox::entries().isEmpty());
    }

    void signOutForgetsUnsentStories() {
        StoriesTestEnv env;
        env.stories.failWith(QStringLiteral("story_create"), 503);
        StoriesStore::I().enqueue({photoDraft(env)});
        waitIdle();
        QCOMPARE(StoryOutbox::entries().size(), 1);
        StoriesStore::I().clear();
        QVERIFY(StoryOutbox::entries().isEmpty());
    }
};

QUILTA_TEST(StoryOutboxTest)
#include "test_story_outbox.moc"
