// The story viewer on the hand-driven clock (order, timings, failures, the video cap, closing),
// its actions (report, delete, discard, reply keys), the status list's sections and subtitles,
// and renders to look at.
#include "screens/stories/status_tab.h"
#include "screens/stories/story_viewer.h"
#include "screens/stories/stories_test_env.h"
#include "support/test_registry.h"
#include "widgets/chat_tiles.h"
#include "widgets/stories/story_ring.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#ifndef QUILTA_MEDIA_FIXTURES
#error "QUILTA_MEDIA_FIXTURES must name the folder of the demo clips"
#endif

using namespace quilta;
using namespace quilta::test;

namespace {

// Gives a path such as renders/stories/viewer-text-1280x800.png under the working directory. The
// folder is made first because saving an image does not create missing folders, and a failed save
// fails the QVERIFY around it. mkpath succeeds when the folder already exists.
QString storiesRenderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/stories"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Starts from a text story with empty texts and writes the kind and the address over it.
// QJsonObject::insert replaces a key that is already there, so whatever kind textStory gave is
// lost.
QJsonObject mediaStory(qint64 id, qint64 uid, const QString& kind, const QString& url, bool seen = false) {
    QJsonObject s = FakeChatStories::textStory(id, uid, QString(), QString(), QString(), StoriesTestEnv::isoAgo(600), seen);
    s.insert("kind", kind);
    s.insert("media_url", url);
    return s;
}

// Paints a one-colour picture with a white word in the middle and returns it as PNG. PNG is
// lossless, so a test can look for the fill colour on the screen, as long as it looks away from
// the centre where the word is.
QByteArray pngBytes(const QColor& colour, QSize size = QSize(360, 640)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Noto Sans"), 28));
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Photo"));
    // Painting is finished before the image is encoded, so the saved bytes hold the complete
    // drawing.
    p.end();
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix from which it could be guessed.
    img.save(&b, "PNG");
    return out;
}

}  // namespace

// Each slot builds its own StoriesTestEnv, but the store is reached through the shared
// StoriesStore::I(). What the fake server answers is therefore set before refresh(), and the
// viewer is made after it from viewerOrder().
class StoryScreensTest : public QObject {
    Q_OBJECT

private:
    // Three colleagues with text stories: Ana (all seen), Ben (second unseen), Cy (unseen).
    static void threeAuthors(StoriesTestEnv& env) {
        // A higher id gives a smaller age: story 5 is made with isoAgo(995) and story 1 with
        // isoAgo(999). Newest first is thus the same as highest id first, which puts Cy before
        // Ben.
        const auto t = [](qint64 id, qint64 uid, bool seen) {
            return FakeChatStories::textStory(id, uid, QStringLiteral("Story %1").arg(id), "ocean", "", StoriesTestEnv::isoAgo(1000 - id), seen);
        };
        // Ben mixes a seen and an unseen story so that a test can tell "start at the first unseen"
        // from "start at the first". Cy has a single story, so one step forward from it leaves the
        // author.
        env.stories.authors = {FakeChatStories::author(3, "Ana", {t(1, 3, true), t(2, 3, true)}),
                               FakeChatStories::author(4, "Ben", {t(3, 4, true), t(4, 4, false)}),
                               FakeChatStories::author(5, "Cy", {t(5, 5, false)})};
    }

    // What the viewer reported through its two callbacks. They write here through a raw pointer,
    // so this object must be alive whenever they run; it does not own the viewer.
    struct Shown {
        StoryViewerScreen* viewer = nullptr;
        bool closedCalled = false;
        QList<qint64> authorsSeen;
    };

    // An embedded viewer over `authors` at `index`, shown in the window.
    static std::unique_ptr<Shown> embed(StoriesTestEnv& env, QList<StoryAuthorPtr> authors, int index, QSize size = QSize(900, 700)) {
        // Allocated on the heap so that its address stays the same when the unique_ptr is
        // returned. The callbacks below keep that address.
        auto shown = std::make_unique<Shown>();
        Shown* s = shown.get();
        auto* viewer = new StoryViewerScreen(
            authors, index, true, [s] { s->closedCalled = true; }, [s](qint64 uid) { s->authorsSeen << uid; });
        env.nav->setFirst(viewer, "viewer");
        env.window->resize(size);
        env.window->show();
        s->viewer = viewer;
        // Delivers the pending show, resize and layout events, so that the caller meets a viewer
        // that is laid out.
        QCoreApplication::processEvents();
        return shown;
    }

    // Gives an empty string when there is no current story, so that a comparison fails with a
    // message and the test does not crash on a null pointer.
    static QString currentText(StoryViewerScreen* v) { return v->current() ? v->current()->text() : QString(); }

private slots:
    void walksAuthorsInOrderOnTheClock() {
        StoriesTestEnv env;
        // Time for the viewer now moves only through clock.advance(), so a story of 6000 ms needs
        // no real waiting. It is set up before the refresh and the viewer, so both work on it from
        // the start.
        ManualClock& clock = env.api.useManualClock(1'800'000'000'000LL);
        threeAuthors(env);
        runTask(StoriesStore::I().refresh());
        QList<StoryAuthorPtr> order = StoriesStore::I().viewerOrder();  // Cy, Ben (unseen, newest first), Ana
        QStringList names;
        for (const auto& a : order) names << a->name;
        QCOMPARE(names, (QStringList{"Cy", "Ben", "Ana"}));
        // Index 1 is Ben. Cy, at index 0, is skipped and is not shown in this test, which the
        // check of authorsSeen at the end relies on.
        auto shown = embed(env, order, 1);
        StoryViewerScreen* v = shown->viewer;
        // Waits in real time for events to be handled; the manual clock stands still meanwhile, so
        // the story's 6000 ms are still whole when the steps below begin.
        QVERIFY(waitUntil([v] { return v->running(); }, 2000));
        QCOMPARE(currentText(v), QStringLiteral("Story 4"));  // Ben's first unseen
        QVERIFY(v->current()->seen);  // marked the moment it showed
        QCOMPARE(v->durationMs(), 6000);
        // One millisecond short of the 6000 must change nothing, and the next single millisecond
        // must move on. Together the two steps pin the limit exactly.
        clock.advance(5999);
        QCOMPARE(currentText(v), QStringLiteral("Story 4"));
        clock.advance(1);
        QCOMPARE(currentText(v), QStringLiteral("Story 1"));  // Ana, all seen: her first story
        // Going back over an author's border lands on that author's first story, Story 3, and not
        // on Story 4, where Ben was opened because it was his first unseen.
        v->prev();
        QCOMPARE(currentText(v), QStringLiteral("Story 3"));  // the previous author's first story
        // Two steps from Story 3: first Story 4, by now seen, then over the border to Ana's Story
        // 1.
        v->next();
        v->next();
        QCOMPARE(currentText(v), QStringLiteral("Story 1"));
        v->next();
        QCOMPARE(currentText(v), QStringLiteral("Story 2"));
        QVERIFY(!shown->closedCalled);
        // Story 2 has no follower and Ana is the last author, so running out its time calls the
        // close callback. The check just before shows that nothing had closed the viewer earlier.
        clock.advance(6000);  // the end of the last story of the last author
        QVERIFY(shown->closedCalled);
        // The callback receives a user id. This 4 is Ben, although the story he opened with has
        // the number 4 too.
        QCOMPARE(shown->authorsSeen.first(), 4);
    }

    void prevAtTheVeryStartRestarts() {
        StoriesTestEnv env;
        ManualClock& clock = env.api.useManualClock(1'800'000'000'000LL);
        threeAuthors(env);
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->running(); }, 2000));
        // Half of the 6000 ms gives a progress of about 0.5; comparing with 0.4 leaves room, while
        // still proving that the progress had moved before prev() sets it back.
        clock.advance(3000);
        QVERIFY(v->progress() > 0.4);
        // There is neither an earlier story nor an earlier author, so prev() starts Story 5 again.
        // The progress is exactly 0.0 because the manual clock does not move between this call and
        // the check.
        v->prev();
        QCOMPARE(currentText(v), QStringLiteral("Story 5"));
        QCOMPARE(v->progress(), 0.0);
    }

    void keysAndPause() {
        StoriesTestEnv env;
        ManualClock& clock = env.api.useManualClock(1'800'000'000'000LL);
        threeAuthors(env);
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->running(); }, 2000));
        QTest::keyClick(v, Qt::Key_Space);
        QVERIFY(v->paused());
        // Ten times the length of a story. Had the pause not held, the viewer would have left
        // Story 5 long before.
        clock.advance(60000);
        QCOMPARE(currentText(v), QStringLiteral("Story 5"));
        QTest::keyClick(v, Qt::Key_Space);
        QVERIFY(!v->paused());
        // Story 5 is Cy's only one, so the key goes on to Ben and opens him at his first unseen
        // story.
        QTest::keyClick(v, Qt::Key_Right);
        QCOMPARE(currentText(v), QStringLiteral("Story 4"));
        // Typing a reply: the keys stay in the field and playback stays paused.
        v->replyField()->setFocus();
        // The focus arrives through the event loop, so it is awaited; the pause that comes with it
        // can be checked only afterwards.
        QVERIFY(waitUntil([v] { return v->replyField()->hasFocus(); }, 2000));
        QVERIFY(v->paused());
        // If these keys reached the viewer, Space would switch the pause off and Right would move
        // on to Story 1.
        QTest::keyClick(v->replyField(), Qt::Key_Space);
        QTest::keyClick(v->replyField(), Qt::Key_Right);
        QCOMPARE(currentText(v), QStringLiteral("Story 4"));
        v->resume();  // ignored while the field has the focus
        QVERIFY(v->paused());
        // The first Escape goes to the reply field and ends the pause that typing caused. The
        // second is sent to the viewer itself and closes it.
        QTest::keyClick(v->replyField(), Qt::Key_Escape);
        QVERIFY(waitUntil([v] { return !v->paused(); }, 2000));
        QTest::keyClick(v, Qt::Key_Escape);
        QVERIFY(shown->closedCalled);
    }

    void replySendsAndBlankSendsNothing() {
        StoriesTestEnv env;
        threeAuthors(env);
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        // Three spaces are an empty reply once trimmed, so sendReply() must end without the server
        // receiving anything.
        v->replyField()->setText("   ");
        runTask(v->sendReply());
        QVERIFY(env.stories.replies.isEmpty());
        // The spaces around the text are removed before sending: " Nice! " arrives as "Nice!". A
        // reply that was sent also empties the field.
        v->replyField()->setText(" Nice! ");
        runTask(v->sendReply());
        QCOMPARE(env.stories.replies.size(), 1);
        QCOMPARE(env.stories.replies.first().second, QStringLiteral("Nice!"));
        QVERIFY(v->replyField()->text().isEmpty());
        // The viewer was opened at index 0 of the viewer order, which is Cy, so his name stands in
        // the message.
        QCOMPARE(StoriesTestEnv::barText(), QStringLiteral("Reply sent to Cy in the chat."));
    }

    // The column advanceFirst is the time that must pass on the manual clock before loading ends.
    // Only the stalled row needs it: a served image and a 404 finish by themselves. Both kinds of
    // failure are shown for 4000 ms, a picture that loaded for 6000 ms.
    void imageTimingsAndFailures_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("advanceFirst");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<qint64>("duration");
        QTest::newRow("served") << int(FakeChatStories::MediaMode::Serve) << qint64(0) << false << qint64(6000);
        QTest::newRow("404") << int(FakeChatStories::MediaMode::NotFound) << qint64(0) << true << qint64(4000);
        QTest::newRow("no answer in 40 s") << int(FakeChatStories::MediaMode::Stall) << qint64(40000) << true << qint64(4000);
    }
    void imageTimingsAndFailures() {
        QFETCH(int, mode);
        StoriesTestEnv env;
        ManualClock& clock = env.api.useManualClock(1'800'000'000'000LL);
        env.stories.addMedia("p1.png", pngBytes(QColor(0x33, 0x66, 0x99)), FakeChatStories::MediaMode(mode));
        // The text story comes second for the same author, so seeing "after" proves that the
        // image's time ran out and that the viewer went on, even when the image had failed.
        env.stories.authors = {FakeChatStories::author(3, "Ana", {mediaStory(60, 3, "image", env.stories.mediaUrl("p1.png")),
                                                                  FakeChatStories::textStory(61, 3, "after", "", "", StoriesTestEnv::isoAgo(5))})};
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        // The clock may be moved only once the story has begun to load, otherwise the 40000 ms
        // would pass before anything was waiting for them. A served image may already be running
        // by then, so either state will do.
        QVERIFY(waitUntil([v] { return v->loading() || v->running(); }, 3000));
        QFETCH(qint64, advanceFirst);
        if (advanceFirst) clock.advance(advanceFirst);
        QVERIFY(waitUntil([v] { return v->running(); }, 5000));
        // QTEST compares with the value of the named column in the current data row, so this one
        // line covers both the served and the failed rows.
        QTEST(v->loadFailed(), "failed");
        QTEST(v->durationMs(), "duration");
        QFETCH(qint64, duration);
        // Exactly the expected duration is enough to reach the next story. A failed image
        // therefore also runs on the clock and does not hold the viewer up.
        clock.advance(duration);
        QCOMPARE(currentText(v), QStringLiteral("after"));
    }

    void videoPlaysAndIsCapped() {
        StoriesTestEnv env;
        const QString clip = QStringLiteral(QUILTA_MEDIA_FIXTURES) + QStringLiteral("/demo-clip.webm");
        // Without the clip there is nothing to play, so the test is reported as skipped and not as
        // failed.
        if (!QFileInfo::exists(clip)) QSKIP("the demo clips were not written");
        // The cap of 1 s comes to the store with the feed, so it must be in the answer before
        // refresh(). The story claims 3000 ms, which is longer, so the cap decides.
        env.stories.feed.insert("limits", QJsonObject{{"max_video_s", 1}});
        QFile f(clip);
        QVERIFY(f.open(QIODevice::ReadOnly));
        env.stories.addMedia("v.webm", f.readAll());
        QJsonObject s = mediaStory(70, 3, "video", env.stories.mediaUrl("v.webm"));
        s.insert("duration_ms", 3000);
        env.stories.authors = {FakeChatStories::author(3, "Ana", {s})};
        runTask(StoriesStore::I().refresh());
        QCOMPARE(StoriesStore::I().maxVideoS(), 1);
        // From the cache, as after a prefetch.
        QVERIFY(runTask(StoryMediaCache::get(70, env.stories.mediaUrl("v.webm"))).has_value());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->video() != nullptr; }, 3000));
        // Ends on a failure too, so that a clip that cannot be played is reported by the next
        // check at once and not after 20 s.
        QVERIFY(waitUntil([v] { return v->running() || v->loadFailed(); }, 20000));
        QVERIFY(!v->loadFailed());
        QVERIFY(waitUntil([v] { return v->video() && v->video()->duration() > 0; }, 10000));
        // The smaller of the two wins: 3000 ms from the story against 1 s * 1000 = 1000 ms from
        // the cap.
        QCOMPARE(v->durationMs(), 1000);
        // running() does not promise a decoded picture, so the render waits for a frame.
        QVERIFY(waitUntil([v] { return v->hasVideoFrame(); }, 10000));
        QVERIFY(env.window->grab().save(storiesRenderPath("viewer-video-900x700")));
        // No manual clock is used here, so the second passes in real time. The clip is the only
        // story, and its capped end closes the viewer.
        QVERIFY(waitUntil([&shown] { return shown->closedCalled; }, 10000));
    }

    void readyVideoWithoutAddressFailsWithoutProgress() {
        StoriesTestEnv env;
        // The address is not one that media can be fetched from. The viewer must mark the story as
        // failed without making a player for it.
        env.stories.authors = {FakeChatStories::author(3, "Ana", {mediaStory(71, 3, "video", "javascript:void(0)")})};
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->loadFailed(); }, 3000));
        // Unlike an image that failed to load, which runs for 4000 ms, this story does not start
        // its time at all.
        QVERIFY(!v->running());
        QVERIFY(v->video() == nullptr);
    }

    // A video the player cannot start shows the server's still over the blurred thumbnail.
    void videoPosterShowsUntilThePlayerHasAFrame() {
        StoriesTestEnv env;
        env.stories.addMedia("poster.png", pngBytes(QColor(0xC0, 0x20, 0x20)));
        QJsonObject s = mediaStory(72, 3, "video", "javascript:void(0)");
        // The still has a proper address while the video has none, so the two are handled apart:
        // the video fails and the still must appear all the same.
        s.insert("poster_url", env.stories.mediaUrl("poster.png"));
        env.stories.authors = {FakeChatStories::author(3, "Ana", {s})};
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->loadFailed(); }, 3000));
        // The word "Photo" stands in the middle of the picture in white. A point 120 px below the
        // centre misses it and meets the plain fill.
        const QPoint probe(v->width() / 2, v->height() / 2 + 120);
        // The still may arrive after the failure was noted, so the viewer is grabbed again until
        // it shows. The fill is red 192, green 32, blue 32; the limits of 150 and 90 leave room
        // for small changes from scaling and drawing.
        QVERIFY(waitUntil([v, probe] {
            const QColor c = v->grab().toImage().pixelColor(probe);
            return c.red() > 150 && c.green() < 90 && c.blue() < 90;
        }, 10000));
    }

    void reportingTheLastStoryMovesOn() {
        StoriesTestEnv env;
        threeAuthors(env);
        runTask(StoriesStore::I().refresh());
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);  // Cy has one story
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->current() != nullptr && v->running(); }, 2000));
        // Answers for the sheet on which the user picks a reason, so report() can run to its end
        // without input. The answer is static and is taken away after the call, otherwise it would
        // reach later reports too.
        StoryViewerScreen::setReportChooserForTest([] { return std::optional<QString>(QStringLiteral("Other reason")); });
        runTask(v->report());
        StoryViewerScreen::setReportChooserForTest({});
        QCOMPARE(env.stories.reports.size(), 1);
        QCOMPARE(env.stories.reports.first(), (QPair<qint64, QString>(5, "Other reason")));
        // The reported story is gone and Cy has no other, so the viewer goes on to the next
        // author.
        QCOMPARE(v->currentAuthor()->name, QStringLiteral("Ben"));
        QCOMPARE(StoriesTestEnv::barText(), env.stories.reportMessage);
        // Cy has nothing left to show: the status list has no row for him (no initials without
        // a time under VIEWED).
        {
            StatusListPane list(false);
            QVERIFY(!list.rows().contains(QStringLiteral("Cy")));
        }
        // A dismissed sheet resumes the same story.
        StoryViewerScreen::setReportChooserForTest([] { return std::optional<QString>(); });
        // The chooser now returns an empty optional, as when the sheet is dismissed. Nothing may
        // be sent, so the number of reports stays at 1, and the pause made for the sheet must be
        // lifted again.
        const QString before = currentText(v);
        runTask(v->report());
        StoryViewerScreen::setReportChooserForTest({});
        QCOMPARE(currentText(v), before);
        QVERIFY(!v->paused());
        QCOMPARE(env.stories.reports.size(), 1);
    }

    void deletingMyLastStoryCloses() {
        StoriesTestEnv env;
        threeAuthors(env);
        QJsonObject mine = FakeChatStories::textStory(80, 7, "mine", "sun", "bold", StoriesTestEnv::isoAgo(30), true);
        mine.insert("mine", true);
        // The 60 s on top of three hours keep the time left above three hours while the test runs.
        mine.insert("expires_at", QDateTime::currentDateTimeUtc().addSecs(3 * 3600 + 60).toString(Qt::ISODate));
        env.stories.authors.prepend(FakeChatStories::author(7, "Test User", {mine}, true));
        runTask(StoriesStore::I().refresh());
        // My own entry is first in the viewer order, so index 0 opens it; the check of
        // currentAuthor()->mine below confirms it.
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(waitUntil([v] { return v->running(); }, 2000));
        QVERIFY(v->currentAuthor()->mine);
        StoryViewerScreen::setConfirmForTest([] { return true; });
        runTask(v->deleteCurrent());
        StoryViewerScreen::setConfirmForTest({});
        QCOMPARE(env.stories.deleted, QList<qint64>{80});
        // The store still holds the three colleagues, yet the viewer closes after my last story is
        // deleted. Reporting behaves differently: it moves on to the next author.
        QVERIFY(shown->closedCalled);
        QVERIFY(StoriesStore::I().me() == nullptr);
    }

    void discardingAFailedUploadSendsNothing() {
        StoriesTestEnv env;
        // The server refuses the upload, which leaves the draft in the queue marked as failed.
        env.stories.failWith("story_create", 500);
        StoryDraft d;
        d.kind = "image";
        d.text = "caption";
        const QString path = env.api.dir.filePath("photo.png");
        QVERIFY(QImage(QSize(40, 40), QImage::Format_RGB32).save(path));
        d.file = path;
        d.fileName = "photo.jpg";
        d.localCopy = true;
        StoriesStore::I().enqueue({d});
        QVERIFY(waitUntil([] { return !StoriesStore::I().pumping(); }, 10000));
        // No refresh() is made here. The failed upload itself appears in the viewer order, so it
        // can be opened and discarded like a story.
        auto shown = embed(env, StoriesStore::I().viewerOrder(), 0);
        StoryViewerScreen* v = shown->viewer;
        QVERIFY(v->current() && v->current()->failed);
        env.window->resize(800, 600);
        QCoreApplication::processEvents();
        QVERIFY(env.window->grab().save(storiesRenderPath("viewer-failed-800x600")));
        // Counted after the upload attempt, so that only requests made by the discard could change
        // the number. A story that was never created needs no delete on the server.
        const int before = env.chat().requestCount();
        runTask(v->deleteCurrent());
        QCOMPARE(env.chat().requestCount(), before);
        QVERIFY(StoriesStore::I().queue().isEmpty());
        QVERIFY(shown->closedCalled);
    }

    void statusListSections() {
        StoriesTestEnv env;
        // The same pane lives through the whole test, so each check after a refresh() also proves
        // that the pane follows the store without being built again.
        StatusListPane list(false);
        QCOMPARE(list.rows(), QStringList());  // before the first answer: my tile and the footer only
        QCOMPARE(list.mySubtitle(), QStringLiteral("Click to add a status update"));
        // An answer with no authors differs from no answer yet: only the first brings the sentence
        // that nobody posted.
        env.stories.authors.clear();
        runTask(StoriesStore::I().refresh());
        QCOMPARE(list.rows(), QStringList{"Nobody on the team posted in the last 24 h."});
        const auto t = [](qint64 id, qint64 uid, bool seen) {
            return FakeChatStories::textStory(id, uid, "x", "", "", StoriesTestEnv::isoAgo(100 + id), seen);
        };
        // The number after a name is the count of stories and is left out for a single one: Ana
        // has one and stays "Ana", Ben has three and becomes "Ben 3".
        env.stories.authors = {FakeChatStories::author(3, "Ana", {t(1, 3, true)}),
                               FakeChatStories::author(4, "Ben", {t(2, 4, true), t(3, 4, true), t(4, 4, true)})};
        runTask(StoriesStore::I().refresh());
        QCOMPARE(list.rows(), (QStringList{"VIEWED", "Ana", "Ben 3"}));
        // Cy's story is the oldest of all, made with isoAgo(105), and he still comes first. Unseen
        // stories have their own section above the viewed ones, whatever their age.
        env.stories.authors.append(FakeChatStories::author(5, "Cy", {t(5, 5, false)}));
        runTask(StoriesStore::I().refresh());
        QCOMPARE(list.rows(), (QStringList{"RECENT", "Cy", "VIEWED", "Ana", "Ben 3"}));
    }

    void myTileSubtitles() {
        StoriesTestEnv env;
        // The upload gets no answer, so both drafts stay in the queue and the test can set their
        // state by hand.
        env.chat().on(Route::chatAction("story_create"), Reply::hang());
        StatusListPane list(false);
        StoryDraft a;
        a.text = "a";
        StoryDraft b;
        b.text = "b";
        StoriesStore::I().enqueue({a, b});
        QCOMPARE(list.mySubtitle(), QStringLiteral("Sending…"));
        // The percentage is the mean over the queue: (0.3 + 0.7) / 2 = 0.5, shown as 50%. With no
        // progress at all, as just before, no number is shown.
        StoriesStore::I().queue().at(0)->progress = 0.3;
        StoriesStore::I().queue().at(1)->progress = 0.7;
        // The fields above were written directly, so the pane is told through notify() before its
        // subtitle is read.
        StoriesStore::I().notify();
        QCOMPARE(list.mySubtitle(), QStringLiteral("Sending… 50%"));
        StoriesStore::I().queue().at(0)->failed = true;
        StoriesStore::I().queue().at(1)->failed = true;
        StoriesStore::I().notify();
        QCOMPARE(list.mySubtitle(), QStringLiteral("Not sent · tap to see"));
    }

    void wideListOpensTheEmbeddedViewer() {
        StoriesTestEnv env;
        threeAuthors(env);
        runTask(StoriesStore::I().refresh());
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // The list and the pane beside it get no pointer to each other here. Choosing an author
        // reaches the pane all the same, and the choice can be read from
        // StatusPane::I().selectedUserId.
        auto* list = new StatusListPane(true, row);
        list->setFixedWidth(360);
        auto* pane = new StatusDesktopPane(row);
        layout->addWidget(list);
        layout->addWidget(pane, 1);
        env.nav->setFirst(row, "status");
        env.window->resize(1280, 800);
        env.window->show();
        QVERIFY(pane->viewer() == nullptr);
        list->openAuthor(4);
        QVERIFY(pane->viewer() != nullptr);
        QCOMPARE(pane->viewer()->objectName(), QStringLiteral("status-viewer-1"));
        QCOMPARE(StatusPane::I().selectedUserId.value(), std::optional<qint64>(4));
        QVERIFY(waitUntil([pane] { return pane->viewer() && pane->viewer()->running(); }, 3000));
        QVERIFY(env.window->grab().save(storiesRenderPath("status-wide-1280x800")));
        // Choosing the same author again builds a new viewer, which the number at the end of the
        // object name shows by going from 1 to 2.
        list->openAuthor(4);
        QCOMPARE(pane->viewer()->objectName(), QStringLiteral("status-viewer-2"));
        // Closing an embedded viewer also clears the selection, so the list does not keep an
        // author marked whose stories are no longer open.
        pane->viewer()->close();
        QVERIFY(pane->viewer() == nullptr);
        QCOMPARE(StatusPane::I().selectedUserId.value(), std::nullopt);
        QVERIFY(env.window->grab().save(storiesRenderPath("status-placeholder-1280x800")));
    }

    void renders() {
        StoriesTestEnv env;
        env.stories.addMedia("p2.png", pngBytes(QColor(0x0F, 0x76, 0x6E)));
        QJsonObject photo = mediaStory(90, 4, "image", env.stories.mediaUrl("p2.png"));
        photo.insert("text", "Lunch with the sales team");
        env.stories.authors = {FakeChatStories::author(3, "Ana Souza", {FakeChatStories::textStory(91, 3, "Shipping the new release today!",
                                                                                                "sunset", "serif", StoriesTestEnv::isoAgo(600))}),
                               FakeChatStories::author(4, "Ben Ito", {photo})};
        runTask(StoriesStore::I().refresh());
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            auto shown = embed(env, StoriesStore::I().viewerOrder(), 0, size);
            StoryViewerScreen* v = shown->viewer;
            QVERIFY(waitUntil([v] { return v->running(); }, 3000));
            QVERIFY(env.window->grab().save(storiesRenderPath("viewer-text-" + tag)));
            v->next();
            // running() is also true for an image that failed to load, so the render waits for the
            // image file as well.
            QVERIFY(waitUntil([v] { return v->running() && !v->imageFile().isEmpty(); }, 5000));
            QVERIFY(env.window->grab().save(storiesRenderPath("viewer-photo-" + tag)));
            StatusListPane* list = new StatusListPane(false);
            env.nav->setFirst(list, "list");
            QCoreApplication::processEvents();
            QVERIFY(env.window->grab().save(storiesRenderPath("status-narrow-" + tag)));
        }
        // Rows of the conversation list: one-to-one chats whose person has stories get the ring
        // (Ana and Ben seen in the viewer above, Cy's new story unseen); Dee has none.
        env.stories.authors.append(FakeChatStories::author(
            5, "Cy Mori", {FakeChatStories::textStory(92, 5, "New!", "ocean", "", StoriesTestEnv::isoAgo(60), false)}));
        runTask(StoriesStore::I().refresh());
        auto* rows = new QWidget;
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        const QList<std::pair<qint64, QString>> people{{3, "Ana Souza"}, {4, "Ben Ito"}, {5, "Cy Mori"}, {6, "Dee Park"}};
        // The conversation ids are 500 + uid, so that a mix-up of conversation and user would show
        // in the check of storyUserId. Dee gets her user id there too; she lacks only stories, and
        // so a ring.
        for (const auto& [uid, name] : people) {
            ConversationTileData data;
            data.conversation = Conversation::fromJson(QJsonObject{
                {"id", 500 + uid}, {"type", "direct"}, {"title", name},
                {"other_user", QJsonObject{{"id", uid}, {"name", name}}}});
            data.preview = QStringLiteral("See you at the meeting");
            auto* tile = new ConversationTile(data);
            QCOMPARE(tile->model().storyUserId, uid);
            column->addWidget(tile);
        }
        // The stretch takes the spare height, so the tiles stay together at the top.
        column->addStretch();
        env.nav->setFirst(rows, "rows");
        env.window->resize(420, 300);
        QCoreApplication::processEvents();
        QVERIFY(env.window->grab().save(storiesRenderPath("chat-list-rings")));
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its generated moc code must be
// included below; without it the test does not link.
QUILTA_TEST(StoryScreensTest)
#include "test_story_screens.moc"
