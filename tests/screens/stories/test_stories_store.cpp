// The stories store against the fake chat server: feed parsing, derived views, seen marks, the
// send queue (batch, keys, one upload at a time, toasts, retried order, failures), the processing
// poll on the hand-driven clock, removal and the audience.
#include "api/stories/stories_api.h"
#include "core/base/fire_and_forget.h"
#include "screens/stories/stories_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

using namespace quilta;
using namespace quilta::test;

// Drives the process-wide stories store through whole request cycles and checks what it then
// exposes and what reached the fake server. Each test builds its own StoriesTestEnv first, because
// the constructor and destructor reset the shared store, so nothing queued or loaded leaks into
// the next test. The usual path is to script the fake's feed or its next reply, call refresh or
// enqueue, wait until the store is idle, then compare. Waiting matters: uploads and polls finish
// on the event loop, after the call that started them has returned. The poll tests also replace
// the clock, which must happen before the refresh that schedules the first poll.
class StoriesStoreTest : public QObject {
    Q_OBJECT

private:
    // Text that is not a JSON object gives an empty object instead of an error, so a typo in a
    // data row shows up as a feed or answer with no fields.
    static QJsonObject parsed(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

    // Drafts differ only in their text, which is how the tests tell uploads apart. Background and
    // font are filled in, so both fields are expected in the request.
    static StoryDraft textDraft(const QString& text) {
        StoryDraft d;
        d.kind = QStringLiteral("text");
        d.text = text;
        d.bg = QStringLiteral("ocean");
        d.font = QStringLiteral("serif");
        return d;
    }

private slots:
    // Qt Test runs feedParsing once per row. Rows that expect "except" and {9} have no "audience"
    // in their feed: those values are left from the first refresh in feedParsing.
    void feedParsing_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("push");
        QTest::addColumn<int>("textMax");
        QTest::addColumn<int>("maxVideoS");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("authors");
        // Ids are read leniently: "5" becomes 5, 7.9 is cut to 7, and null and -3 are dropped. Of
        // the three authors entries only the object counts, hence 1.
        QTest::newRow("full") << QByteArray(R"({"enabled":true,"push_enabled":false,"limits":{"max_video_s":30,"text_max":500},
            "audience":"only","audience_ids":["5",7.9,null,-3],"authors":[{"user_id":3,"stories":[{"id":1}]},5,"x"]})")
                              << true << false << 500 << 30 << "only" << QList<qint64>{5, 7} << 1;
        // The text "1" counts as true, a missing push flag as on. With no usable limits the store
        // falls back to 700 characters and 15 seconds.
        QTest::newRow("limits without text_max reset it") << QByteArray(R"({"enabled":"1","limits":{"max_video_s":"abc"}})")
                                                          << true << true << 700 << 15 << "except" << QList<qint64>{9} << 0;
        // An unknown audience becomes "all" and replaces the saved "except". The ids must be an
        // array, so the text "1,2" gives none, and an object in place of the authors list gives no
        // authors.
        QTest::newRow("push null reads as on, odd audience as all")
            << QByteArray(R"({"enabled":0,"push_enabled":null,"audience":"friends","audience_ids":"1,2","authors":{}})") << false << true
            << 700 << 15 << "all" << QList<qint64>{} << 0;
        // An array is not a truthy "enabled" value, and limits given as an array are treated like
        // missing ones.
        QTest::newRow("wrong types everywhere") << QByteArray(R"({"enabled":[],"limits":[1],"authors":null})") << false << true << 700
                                                << 15 << "except" << QList<qint64>{9} << 0;
    }
    // Refreshes twice: first with a known audience, then with the row's feed, so a row can show
    // whether the saved choice was kept or replaced.
    void feedParsing() {
        QFETCH(QByteArray, feed);
        StoriesTestEnv env;
        StoriesStore& store = StoriesStore::I();
        // A saved choice that a feed without "audience" keeps.
        env.stories.feed = QJsonObject{{"audience", "except"}, {"audience_ids", QJsonArray{9}}};
        runTask(store.refresh());
        QCOMPARE(store.audience(), QStringLiteral("except"));
        const QJsonObject answer = parsed(feed);
        env.stories.feed = answer;
        env.stories.authors.clear();
        // toObject turns entries such as 5 and "x" into empty objects, so the fake's list cannot
        // carry the wrong types. The one-time reply below sends the row's JSON unchanged, and that
        // is what the parser gets to see.
        for (const QJsonValue& a : answer.value("authors").toArray()) env.stories.authors.append(a.toObject());
        env.chat().once(Route::chatAction("stories_feed"), Reply::json(answer));
        runTask(store.refresh());
        QVERIFY(store.loaded());
        QTEST(store.enabled(), "enabled");
        QTEST(store.pushEnabled(), "push");
        QTEST(store.textMax(), "textMax");
        QTEST(store.maxVideoS(), "maxVideoS");
        QTEST(store.audience(), "audience");
        QTEST(store.audienceIds(), "ids");
        // QTEST needs the same type as the column, which is int, while size() returns a wider
        // type.
        QTEST(int(store.authors().size()), "authors");
    }

    // A failed request still ends the loading state, so a screen does not wait forever, but it
    // emits no change because there is nothing new to show.
    void failedFeedKeepsTheFeedAndMarksLoaded() {
        StoriesTestEnv env;
        env.stories.authors = {FakeChatStories::author(3, "Ana", {FakeChatStories::textStory(1, 3, "hi", "ocean", "", StoriesTestEnv::isoAgo(60))})};
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        QCOMPARE(store.authors().size(), 1);
        // The reset separates the good refresh from the failing one, so loaded() below is the
        // result of the failure. The later lines ask for the store again instead of using the
        // reference taken before the reset.
        StoriesStore::resetForTest();
        env.stories.failWith("stories_feed", 500);
        int notified = 0;
        connect(&StoriesStore::I(), &StoriesStore::changed, this, [&notified] { ++notified; });
        runTask(StoriesStore::I().refresh());
        QVERIFY(StoriesStore::I().loaded());
        QCOMPARE(notified, 0);
    }

    void secondRefreshWhileRunningSendsNothing() {
        StoriesTestEnv env;
        // The 200 ms delay keeps the first refresh in flight while the second is called.
        env.chat().once(Route::chatAction("stories_feed"), Reply::json(QJsonObject{{"enabled", true}}).after(200));
        StoriesStore& store = StoriesStore::I();
        fireAndForget(store.refresh());
        runTask(store.refresh());
        // The second refresh may return before the first has its answer, so the test waits for the
        // load itself before counting requests.
        QVERIFY(waitUntil([&store] { return store.loaded(); }, 5000));
        QCOMPARE(env.count("stories_feed"), 1);
    }

    void derivedViewsAndOrder() {
        StoriesTestEnv env;
        const auto story = [](qint64 id, qint64 uid, qint64 ago, bool seen) {
            return FakeChatStories::textStory(id, uid, "t", "", "", StoriesTestEnv::isoAgo(ago), seen);
        };
        // The server's order differs from the expected one, so the store has to do the sorting.
        env.stories.authors = {FakeChatStories::author(7, "Me", {story(1, 7, 50, true)}, true),
                               FakeChatStories::author(3, "Old unseen", {story(2, 3, 5000, false)}),
                               FakeChatStories::author(4, "All seen", {story(3, 4, 10, true), story(4, 4, 20, true)}),
                               FakeChatStories::author(5, "New unseen", {story(5, 5, 100, true), story(6, 5, 30, false)})};
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        QStringList order;
        for (const StoryAuthorPtr& a : store.viewerOrder()) order << a->name;
        // The user comes first, then authors with something unseen by their newest story (30 s ago
        // before 5000 s ago), then the fully seen ones. "All seen" is last although its story is
        // the newest of all at 10 s.
        QCOMPARE(order, (QStringList{"Me", "New unseen", "Old unseen", "All seen"}));
        QCOMPARE(store.unseenAuthors().size(), 2);
        QVERIFY(store.authorOf(7) == nullptr);  // never the user's own
        QCOMPARE(store.authorOf(4)->name, QStringLiteral("All seen"));
        QVERIFY(store.authorOf(99) == nullptr);
    }

    // Four calls, one request: the repeat, the user's own story and the story with id 0 are all
    // dropped before sending.
    void markSeenSendsOnceAndOnlyForOthers() {
        StoriesTestEnv env;
        env.stories.authors = {FakeChatStories::author(3, "Ana", {FakeChatStories::textStory(11, 3, "a", "", "", StoriesTestEnv::isoAgo(9))}),
                               FakeChatStories::author(7, "Me", {FakeChatStories::textStory(12, 7, "b", "", "", StoriesTestEnv::isoAgo(9))}, true)};
        // QJsonObject hands out copies, so the array and the story are taken out, changed and put
        // back level by level. Without the inserts the "mine" flag would be lost.
        QJsonArray mine = env.stories.authors[1].value("stories").toArray();
        QJsonObject s = mine.at(0).toObject();
        s.insert("mine", true);
        mine.replace(0, s);
        env.stories.authors[1].insert("stories", mine);
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        const StoryItemPtr other = store.authorOf(3)->stories.first();
        runTask(store.markSeen(other));
        runTask(store.markSeen(other));
        runTask(store.markSeen(store.me()->stories.first()));
        runTask(store.markSeen(std::make_shared<StoryItem>(QJsonObject{{"id", 0}})));
        QVERIFY(other->seen);
        QCOMPARE(env.stories.viewed, QList<qint64>{11});
    }

    // One batch with a mixed result: the first story fails, the second is sent.
    void queueBatchKeysAndToasts() {
        StoriesTestEnv env;
        StoriesStore& store = StoriesStore::I();
        // Only the next create request gets this error. Uploads run in queue order, so it hits
        // "first".
        env.chat().once(Route::chatAction("story_create"), Reply::error(500, "boom", "The server is busy."));
        store.enqueue({textDraft("first"), textDraft("second")});
        QCOMPARE(store.queue().size(), 2);
        QCOMPARE(store.queue().at(0)->localKey, QStringLiteral("l1"));
        QCOMPARE(store.queue().at(1)->localKey, QStringLiteral("l2"));
        // Stories enqueued together share one creation time; the local key is what tells them
        // apart.
        QCOMPARE(store.queue().at(0)->record().value("created_at"), store.queue().at(1)->record().value("created_at"));
        // With nothing of mine on the server, my entry is built from the signed-in user.
        QCOMPARE(store.me()->userId, 7);
        QCOMPARE(store.me()->stories.size(), 2);
        // The test never calls refresh, so loaded() turning true shows that the store fetched the
        // feed by itself.
        QVERIFY(waitUntil([&store] { return !store.pumping() && !store.refreshing() && store.loaded(); }, 10000));
        QCOMPARE(env.stories.created.size(), 1);  // the first failed before it was recorded
        QCOMPARE(env.toasts, QStringList{"Some updates were not sent. Open \"My status\" to try again."});
        // The failed story stays in the queue, with the server's message as its error, so that it
        // can be retried or discarded.
        const StoryItemPtr failed = store.queue().first();
        QVERIFY(failed->failed);
        QCOMPARE(failed->error, QStringLiteral("The server is busy."));
    }

    void createFieldsInOrder_data() {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QStringList>("order");
        // No "audience_ids" here, although the test passes {4, 5} for both rows: ids go out only
        // with an audience that uses them.
        QTest::newRow("text to all") << false << "all" << QStringList{"action", "text", "bg", "font", "ui_lang", "audience"};
        QTest::newRow("photo to some") << true << "only"
                                       << QStringList{"action", "text", "bg", "font", "thumb", "hd", "ui_lang", "audience", "audience_ids",
                                                      "duration_ms", "file"};
    }
    // Compares the exact order of the form fields, with the file last, so adding or moving a field
    // in the request means changing the rows too.
    void createFieldsInOrder() {
        QFETCH(bool, withFile);
        QFETCH(QString, audience);
        StoriesTestEnv env;
        StoriesStore& store = StoriesStore::I();
        runTask(store.setAudience(audience, {4, 5}));
        StoryDraft d = textDraft("caption");
        if (withFile) {
            // Both the path and the display name contain quotes and line breaks. The name that
            // arrives starts with "my ", so it comes from fileName and not from the path.
            const QString path = env.api.dir.filePath("a\"b\r\nc.jpg");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("JPEGDATA");
            f.close();
            d.kind = "image";
            d.file = path;
            d.fileName = "my \"holiday\"\r\n.jpg";
            d.thumb = "data:image/jpeg;base64,AAAA";
            d.hd = true;
            d.durationMs = 1200;
        }
        store.enqueue({d});
        QVERIFY(waitUntil([&env] { return env.stories.created.size() == 1; }, 10000));
        const FakeChatStories::Created c = env.stories.created.first();
        QFETCH(QStringList, order);
        QCOMPARE(c.order, order);
        if (withFile) {
            QCOMPARE(c.fileData, QByteArray("JPEGDATA"));
            // A line break inside the name would split the header line that carries it, so neither
            // half of "\r\n" may get through.
            QVERIFY(!c.fileName.contains('\n'));
            QVERIFY(!c.fileName.contains('\r'));
            QVERIFY(c.fileName.startsWith("my "));
            // Stays false when the field is missing altogether, so that case fails as well as a
            // wrong value. The ids travel as one text joined with commas.
            bool idsSeen = false;
            for (const auto& [k, v] : c.fields)
                if (k == "audience_ids") idsSeen = v == "4,5";
            QVERIFY(idsSeen);
        }
    }

    // A server that leaves "audience_count" out of its records: the own story still says how
    // many people it went to (the number sent), also after the feed refreshes.
    void audienceCountFallsBackToWhatWasSent_data() {
        QTest::addColumn<bool>("serverKeepsIt");
        QTest::newRow("server leaves it out") << false;
        QTest::newRow("server keeps it") << true;
    }
    void audienceCountFallsBackToWhatWasSent() {
        QFETCH(bool, serverKeepsIt);
        StoriesTestEnv env;
        env.stories.keepAudienceCount = serverKeepsIt;
        env.stories.authors = {FakeChatStories::author(7, "Me", {}, true)};
        StoriesStore& store = StoriesStore::I();
        runTask(store.setAudience(QStringLiteral("only"), {4, 5}));
        store.enqueue({textDraft("two of you")});
        // An empty queue means that the sent story has moved from the queue to the user's own
        // entry.
        QVERIFY(waitUntil([&store] { return !store.pumping() && store.queue().isEmpty(); }, 10000));
        QVERIFY(store.me());
        QCOMPARE(store.me()->stories.size(), 1);
        QCOMPARE(store.me()->stories.first()->audienceCount(), 2);
        runTask(store.refresh());
        QCOMPARE(store.me()->stories.first()->audienceCount(), 2);
        // The count has to be in the record itself, also in the row where the fake's feed leaves
        // it out, so the store must have put it back after the refresh.
        QCOMPARE(store.me()->stories.first()->record().contains("audience_count"), true);
    }

    // An upload counts as sent only when the answer holds a story with a usable id.
    void answersDecideSuccess_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // An id sent as text is accepted: "123" is read as 123.
        QTest::newRow("id as text") << QByteArray(R"({"story":{"id":"123","status":"ready","kind":"text"}})") << true << QString();
        QTest::newRow("no story") << QByteArray(R"({"message":"Limit reached"})") << false << QStringLiteral("Limit reached");
        QTest::newRow("no story, no message") << QByteArray(R"({"ok":false})") << false << QString();
        // Id 0 is no id, so this is a failure. The message is the word "null", which is treated as
        // no message, so the error stays empty.
        QTest::newRow("id zero") << QByteArray(R"({"story":{"id":0},"message":"null"})") << false << QString();
    }
    void answersDecideSuccess() {
        QFETCH(QByteArray, answer);
        StoriesTestEnv env;
        env.stories.createAnswer = parsed(answer);
        StoriesStore& store = StoriesStore::I();
        store.enqueue({textDraft("x")});
        // Taken before the upload runs, because a sent story leaves the queue. The shared pointer
        // keeps it alive for the checks below.
        const StoryItemPtr item = store.queue().first();
        QVERIFY(waitUntil([&store] { return !store.pumping(); }, 10000));
        QTEST(!item->failed, "ok");
        QTEST(item->error, "error");
        if (!item->failed) {
            QCOMPARE(item->id(), 123);
            QCOMPARE(item->progress, 1.0);
        }
    }

    // A fails and stays at the front of the queue. B starts since A is still marked failed; retry
    // then makes A eligible again while B uploads. When B is done, A is the first one waiting,
    // ahead of C, which gives B, A, C.
    void retriedItemKeepsItsPlace() {
        StoriesTestEnv env;
        StoriesStore& store = StoriesStore::I();
        env.chat().once(Route::chatAction("story_create"), Reply::error(500, "boom"));
        store.enqueue({textDraft("A")});
        QVERIFY(waitUntil([&store] { return !store.pumping(); }, 10000));
        const StoryItemPtr a = store.queue().first();
        QVERIFY(a->failed);
        // Each upload takes a while, so that C waits in the queue while A is retried.
        env.stories.createDelayMs = 300;
        store.enqueue({textDraft("B"), textDraft("C")});
        store.retry(a);
        QVERIFY(waitUntil([&env] { return env.stories.created.size() == 3; }, 10000));
        QStringList texts;
        for (const auto& c : env.stories.created)
            for (const auto& [k, v] : c.fields)
                if (k == "text") texts << v;
        QCOMPARE(texts, (QStringList{"B", "A", "C"}));
    }

    // Discarding is purely local. The user's entry existed only because of the queued story, so it
    // disappears with it.
    void discardSendsNothing() {
        StoriesTestEnv env;
        StoriesStore& store = StoriesStore::I();
        env.chat().once(Route::chatAction("story_create"), Reply::error(500, "boom"));
        store.enqueue({textDraft("A")});
        QVERIFY(waitUntil([&store] { return !store.pumping(); }, 10000));
        const int before = env.chat().requestCount();
        store.discard(store.queue().first());
        QVERIFY(store.queue().isEmpty());
        QVERIFY(store.me() == nullptr);
        QCOMPARE(env.chat().requestCount(), before);
    }

    // The fake fails every create here, so nothing is sent and the wording differs from the toast
    // for a partly sent batch.
    void onlyFailuresToast() {
        StoriesTestEnv env;
        env.stories.failWith("story_create", 500);
        StoriesStore::I().enqueue({textDraft("A")});
        QVERIFY(waitUntil([] { return !StoriesStore::I().pumping(); }, 10000));
        QCOMPARE(env.toasts, QStringList{"Could not send the status. Open \"My status\" to try again."});
    }

    void pollScheduleOnTheClock() {
        StoriesTestEnv env;
        // Set before the refresh, so that the first poll is scheduled on this clock and moves only
        // with advance().
        ManualClock& clock = env.api.useManualClock(1'800'000'000'000LL);
        QJsonObject s = FakeChatStories::textStory(40, 7, "", "", "", StoriesTestEnv::isoAgo(5));
        s.insert("kind", "image");
        s.insert("status", "processing");
        s.insert("thumb", "data:image/jpeg;base64,AAAA");
        env.stories.authors = {FakeChatStories::author(7, "Me", {s}, true)};
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        QVERIFY(store.pollScheduled());
        QCOMPARE(clock.nextDueIn(), 1500);
        // Fast polls for 60 s, then slow ones, none after 360 s.
        QList<qint64> gaps;
        // The 40 fast gaps of 1500 ms reach 60 s, where the gap becomes 5000 ms. Another 60 gaps
        // reach 360 s; the limit is not passed yet at that moment, so one more poll is set and
        // runs at 365 s. That makes 61 slow gaps and 101 in total.
        while (store.pollScheduled()) {
            const qint64 due = clock.nextDueIn();
            gaps << due;
            const int before = env.count("story_status");
            clock.advance(due);
            // Waits for the answer to be handled as well as for the request, because the next poll
            // is scheduled only then and the loop reads its due time at once.
            QVERIFY(waitUntil([&] { return env.count("story_status") == before + 1 && !store.polling(); }, 5000));
        }
        QCOMPARE(gaps.count(1500), 40);
        QCOMPARE(gaps.count(5000), 61);
        QCOMPARE(gaps.size(), 101);
        // Running out of time does not clear the start time. It goes only when no story is
        // processing any more, as the refresh below shows.
        QVERIFY(store.pollStartMs().has_value());
        // Done on the server: the 120-s refresh still picks the final status up.
        env.stories.setStatus(40, "ready");
        runTask(store.refresh());
        QCOMPARE(store.me()->stories.first()->status(), QStringLiteral("ready"));
        QVERIFY(!store.pollScheduled());
        QVERIFY(!store.pollStartMs());
    }

    void pollKeepsTheThumbAndNotifiesOnChange() {
        StoriesTestEnv env;
        ManualClock& clock = env.api.useManualClock(1'800'000'000'000LL);
        QJsonObject s = FakeChatStories::textStory(41, 7, "", "", "", StoriesTestEnv::isoAgo(5));
        s.insert("kind", "image");
        s.insert("status", "processing");
        s.insert("thumb", "data:image/jpeg;base64,AAAA");
        env.stories.authors = {FakeChatStories::author(7, "Me", {s}, true)};
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        QJsonObject done = s;
        done.insert("status", "ready");
        // The word "null" stands for a missing thumb here; taking it over would replace a good
        // preview with nothing.
        done.insert("thumb", "null");
        env.chat().once(Route::chatAction("story_status"), Reply::json(QJsonObject{{"stories", QJsonArray{done}}}));
        int notified = 0;
        // Connected after the refresh, so that only the change made by the poll is counted.
        connect(&store, &StoriesStore::changed, this, [&notified] { ++notified; });
        clock.advance(1500);
        QVERIFY(waitUntil([&] { return notified > 0; }, 5000));
        const StoryItemPtr item = store.me()->stories.first();
        QCOMPARE(item->status(), QStringLiteral("ready"));
        QCOMPARE(item->thumb(), QStringLiteral("data:image/jpeg;base64,AAAA"));
        // The only processing story is ready, so nothing is left to poll for.
        QVERIFY(!store.pollScheduled());
    }

    // Removing the user's last story removes the whole entry, so the viewer order then starts with
    // the other authors.
    void removeMineLeavesOthers() {
        StoriesTestEnv env;
        env.stories.authors = {FakeChatStories::author(7, "Me", {FakeChatStories::textStory(1, 7, "m", "", "", StoriesTestEnv::isoAgo(9))}, true),
                               FakeChatStories::author(3, "Ana", {FakeChatStories::textStory(2, 3, "a", "", "", StoriesTestEnv::isoAgo(9))})};
        StoriesStore& store = StoriesStore::I();
        runTask(store.refresh());
        store.removeMine(1);
        QVERIFY(store.me() == nullptr);
        QCOMPARE(store.viewerOrder().first()->name, QStringLiteral("Ana"));
    }

    void clearForgetsTheAudience() {
        StoriesTestEnv env;
        StoriesStore& store = StoriesStore::I();
        runTask(store.setAudience("only", {4}));
        QCOMPARE(env.stories.prefsSaved.last().value("audience_ids").toString(), QStringLiteral("4"));
        // With "all" the ids passed in are ignored and an empty text is saved.
        runTask(store.setAudience("all", {4}));
        QCOMPARE(env.stories.prefsSaved.last().value("audience_ids").toString(), QString());
        // Back to a choice with ids, so that clear() has something to forget.
        runTask(store.setAudience("only", {4}));
        store.clear();
        QCOMPARE(store.audience(), QStringLiteral("all"));
        QVERIFY(store.audienceIds().isEmpty());
        QVERIFY(!store.loaded());
        QVERIFY(!store.enabled());
    }

    // The flag is expected on the wire as the word "false", and the result comes from savePush
    // itself without a feed refresh.
    void savePushTakesTheAnswer() {
        StoriesTestEnv env;
        QCOMPARE(runTask(StoriesApi::savePush(false)), false);
        QCOMPARE(StoriesStore::I().pushEnabled(), false);
        QCOMPARE(env.stories.prefsSaved.last().value("push_enabled").toString(), QStringLiteral("false"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the .moc file must be included after it; the test
// slots are found through the code in it.
QUILTA_TEST(StoriesStoreTest)
#include "test_stories_store.moc"
