// The wiki client against the fake wiki server: stored answers with ETag and 304, stale copies
// on 500 and on a stalled server, a stored value that is not JSON, the 120-answer store, the
// prefetch (80 topics yes, 81 no, stale never), search and its local fallback, and pictures
// (address rule, a zero-length file, a stalled body, a refused one).
#include "kits/wiki/wiki_test_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// QCoro::waitFor keeps the event loop turning until the task ends, so replies and timers still
// arrive while the test stands on this line. The task is taken by rvalue because it is handed
// over, not copied.
template <typename T>
T wikiRun(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

}  // namespace

// Each case builds its own WikiTestEnv, sets up the fake wiki, then drives the client through
// wikiRun. Order matters inside a case: the switches for failures and stalls take effect on the
// next request, so a stored copy has to be fetched before they are set.
class WikiClientTest : public QObject {
    Q_OBJECT
private slots:
    // The first request has nothing stored and so carries no ETag. The second must send one, and
    // must still return all three topics as fresh, although a 304 brings no body: the value then
    // comes from the stored copy.
    void requestAndStoredCopy() {
        WikiTestEnv env(600, 0);
        env.fill(3);
        const auto first = wikiRun(env.client->index());
        QVERIFY(first);
        QVERIFY(!first->stale);
        QCOMPARE(first->value.topics.size(), 3);
        const RecordedRequest sent = env.server.requests().first();
        QCOMPARE(sent.queryValue(QStringLiteral("product")), QStringLiteral("quilta"));
        QCOMPARE(sent.queryValue(QStringLiteral("ui_lang")), QStringLiteral("en"));
        // Pins the order of the parameters, not just their values: product, then ui_lang, then
        // action. The 29 bytes end inside the word action, 14 for the product pair, 10 for the
        // language pair, two ampersands and "act".
        QCOMPARE(sent.rawQuery.left(29), QByteArray("product=quilta&ui_lang=en&act"));
        QCOMPARE(sent.header("accept"), QByteArray("application/json"));
        QVERIFY(sent.header("authorization").isEmpty());
        QVERIFY(sent.header("if-none-match").isEmpty());
        QVERIFY(sent.header("cookie").isEmpty());
        QCOMPARE(env.client->storedKeys().size(), 1);

        // Without this, first() below would return the request checked above, which has no
        // If-None-Match.
        env.server.clearRequests();
        const auto second = wikiRun(env.client->index());
        QVERIFY(second);
        QVERIFY(!second->stale);
        QVERIFY(!env.server.requests().first().header("if-none-match").isEmpty());
        QCOMPARE(second->value.topics.size(), 3);
    }

    void failureWithAndWithoutStoredCopy_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("stall");
        QTest::newRow("500, stored") << true << false;
        QTest::newRow("500, none stored") << false << false;
        QTest::newRow("stalled, stored") << true << true;
        QTest::newRow("stalled, none stored") << false << true;
    }
    // The result depends on the stored copy and not on the kind of failure. With a copy, both a
    // 500 and a stall give the two topics marked stale; without one, both give no value at all.
    void failureWithAndWithoutStoredCopy() {
        QFETCH(bool, stored);
        QFETCH(bool, stall);
        WikiTestEnv env(300, 0);
        env.fill(2);
        if (stored) QVERIFY(wikiRun(env.client->index()));
        if (stall) env.wiki.stall = true;
        else env.wiki.failWith = 500;
        const auto load = wikiRun(env.client->index());
        QCOMPARE(load.has_value(), stored);
        if (stored) {
            QVERIFY(load->stale);
            QCOMPARE(load->value.topics.size(), 2);
        }
    }

    void badStoredValueIsDropped() {
        WikiTestEnv env;
        env.fill(1);
        // The key is built from the same address that index() asks for, so the broken text lands
        // exactly where the client will look for its stored copy.
        const QString key = env.client->storeKeyFor(env.client->requestAddress({{QStringLiteral("action"), QStringLiteral("index")}}));
        Prefs::I().setString(key, QStringLiteral("{not json"));
        const auto load = wikiRun(env.client->index());
        QVERIFY(load);
        // An entry that cannot be read has no body to fall back on, so its request must go out
        // unconditionally. A 304 here would leave nothing to show.
        QVERIFY(env.server.requests().first().header("if-none-match").isEmpty());
        // Replaced by the fresh answer.
        QVERIFY(Prefs::I().getString(key).startsWith(QLatin1Char('{')));
        // The planted text starts with a brace as well, so it is the etag name that shows the
        // entry was written anew.
        QVERIFY(Prefs::I().getString(key).contains(QLatin1String("etag")));
    }

    // Fills the store to its limit by hand, old0 first, then lets one index request add an entry.
    // One over the limit means that one entry goes, the oldest.
    void storeHoldsAtMost120() {
        WikiTestEnv env(600, 0);
        env.fill(1);
        QStringList keys;
        for (int i = 0; i < VarenoWiki::kMaxStored; ++i) {
            const QString key = env.client->prefix() + QStringLiteral(".c.old") + QString::number(i);
            Prefs::I().setString(key, QStringLiteral("{\"etag\":\"\",\"body\":{}}"));
            keys.append(key);
        }
        // The entries alone are not enough: this list is what storedKeys() reports, and its order
        // decides which entry goes first.
        Prefs::I().setStringList(env.client->prefix() + QStringLiteral(".keys"), keys);
        QVERIFY(wikiRun(env.client->index()));
        QStringList now = env.client->storedKeys();
        QCOMPARE(now.size(), VarenoWiki::kMaxStored);
        QVERIFY(!now.contains(keys.first()));
        // The value has to go along with its key. A value left behind would no longer be in the
        // list, so no later eviction would find it.
        QVERIFY(!Prefs::I().contains(keys.first()));
        QVERIFY(Prefs::I().contains(keys.at(1)));
        // Storing the same answer again moves it to the end and evicts nothing.
        env.wiki.etags = false;
        // The index key is already in the list, so the size stays at the limit and old1 survives.
        // Counting this write as a new entry would push old1 out.
        QVERIFY(wikiRun(env.client->index()));
        now = env.client->storedKeys();
        QCOMPARE(now.size(), VarenoWiki::kMaxStored);
        QVERIFY(now.contains(keys.at(1)));
        QCOMPARE(now.last(), env.client->storeKeyFor(env.client->requestAddress({{QStringLiteral("action"), QStringLiteral("index")}})));
    }

    void prefetch_data() {
        QTest::addColumn<int>("topics");
        QTest::addColumn<bool>("runs");
        // The two rows sit on either side of the limit: 80 topics are all fetched, 81 fetch none,
        // rather than the first 80.
        QTest::newRow("80 topics") << 80 << true;
        QTest::newRow("81 topics") << 81 << false;
    }
    void prefetch() {
        QFETCH(int, topics);
        QFETCH(bool, runs);
        WikiTestEnv env;
        env.fill(topics);
        // The spy has to exist before index() is called, because the prefetch starts as the index
        // comes and its signal would otherwise be missed.
        QSignalSpy done(env.client.get(), &VarenoWiki::prefetchFinished);
        QVERIFY(wikiRun(env.client->index()));
        if (runs) {
            QVERIFY(waitForSignals(done, 0));
            QCOMPARE(env.count(QStringLiteral("topic")), topics);
            // One entry for each topic and one for the index: 80 topics leave 81 keys, which fits
            // the store without evicting.
            QCOMPARE(env.client->storedKeys().size(), topics + 1);
        } else {
            // A prefetch starts as the index comes, or not at all.
            QVERIFY(!env.client->prefetching());
            QCOMPARE(env.count(QStringLiteral("topic")), 0);
        }
        QVERIFY(!env.client->prefetching());
    }

    void staleIndexStartsNoPrefetch() {
        WikiTestEnv env;
        env.fill(2);
        QSignalSpy done(env.client.get(), &VarenoWiki::prefetchFinished);
        QVERIFY(wikiRun(env.client->index()));
        // The prefetch of the fresh index must be over before the requests are cleared, or its
        // late topic requests would be counted against the stale one.
        QVERIFY(waitForSignals(done, 0));
        env.server.clearRequests();
        env.wiki.failWith = 500;
        const auto stale = wikiRun(env.client->index());
        QVERIFY(stale && stale->stale);
        QVERIFY(!env.client->prefetching());  // a prefetch starts as the index comes, or not at all
        QCOMPARE(env.count(QStringLiteral("topic")), 0);
    }

    void searchAndLocalFallback() {
        WikiTestEnv env(600, 0);
        env.fill(3);
        env.wiki.topics.clear();
        // A text of blanks is answered without the network: the list is empty, not stale, and no
        // search request reaches the server.
        const auto empty = wikiRun(env.client->search(QStringLiteral("   "), std::nullopt, {}, {}, {}));
        QVERIFY(empty.value.isEmpty());
        QVERIFY(!empty.stale);
        QCOMPARE(env.count(QStringLiteral("search")), 0);

        const auto index = wikiRun(env.client->index());
        // The arguments after the index are platform, role and topic, as the checks below show.
        // The text is trimmed before it is sent, and the empty role is left out of the address
        // altogether, hence isNull().
        const auto online = wikiRun(env.client->search(QStringLiteral(" topic 1 "), index->value, QStringLiteral("desktop"), {}, QStringLiteral("chats")));
        QVERIFY(!online.stale);
        const RecordedRequest sent = env.server.requests(Route::get(QString::fromLatin1(FakeWiki::kPath))).last();
        QCOMPARE(sent.queryValue(QStringLiteral("q")), QStringLiteral("topic 1"));
        QCOMPARE(sent.queryValue(QStringLiteral("topic")), QStringLiteral("chats"));
        QCOMPARE(sent.queryValue(QStringLiteral("platform")), QStringLiteral("desktop"));
        QVERIFY(sent.queryValue(QStringLiteral("role")).isNull());

        env.wiki.failWith = 500;
        // With the server failing, the index passed in is searched instead and the answer is
        // marked stale. Only the card t2 holds both words.
        const auto offline = wikiRun(env.client->search(QStringLiteral("topic 2"), index->value, {}, {}, {}));
        QVERIFY(offline.stale);
        QCOMPARE(offline.value.size(), 1);
        QCOMPARE(offline.value.first().slug, QStringLiteral("t2"));
        // Search answers are not stored.
        QCOMPARE(env.client->storedKeys().size(), 1);
    }

    void imageRules() {
        WikiTestEnv env(300, 0);
        env.wiki.images.insert(QStringLiteral("a.png"), WikiTestEnv::png());
        const QString url = FakeWiki::imageUrl(env.server, QStringLiteral("a.png"));
        // Not https (and not loopback): never fetched.
        QVERIFY(!wikiRun(env.client->imageFile(QStringLiteral("http://example.com/a.png"))));
        // A loopback host does not help an address whose scheme is not http or https.
        QVERIFY(!wikiRun(env.client->imageFile(QStringLiteral("ftp://127.0.0.1/a.png"))));
        QCOMPARE(FakeWiki::countImages(env.server), 0);
        // Fetched once, then read from the folder.
        const auto file = wikiRun(env.client->imageFile(url));
        QVERIFY(file);
        QCOMPARE(QFileInfo(*file).size(), WikiTestEnv::png().size());
        // The file is named by the hash of its address, so the second call finds it without any
        // other record.
        QCOMPARE(QFileInfo(*file).fileName(), wikiHash(url));
        QVERIFY(wikiRun(env.client->imageFile(url)));
        QCOMPARE(FakeWiki::countImages(env.server), 1);
        // Group and others get no read permission on the folder.
        QCOMPARE(QFileInfo(VarenoWiki::imageFolder()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // A zero-length file left behind is fetched again.
        QFile(*file).resize(0);
        // That the file exists is not enough to use it, its size counts too: the request count
        // rises to 2 and the full picture is back.
        QVERIFY(wikiRun(env.client->imageFile(url)));
        QCOMPARE(FakeWiki::countImages(env.server), 2);
        QCOMPARE(QFileInfo(*file).size(), WikiTestEnv::png().size());
    }

    void stalledOrRefusedPictureLeavesNoFile_data() {
        QTest::addColumn<bool>("stall");
        QTest::newRow("body stalls") << true;
        QTest::newRow("404") << false;
    }
    void stalledOrRefusedPictureLeavesNoFile() {
        QFETCH(bool, stall);
        WikiTestEnv env(300, 80);
        env.wiki.images.insert(QStringLiteral("b.png"), WikiTestEnv::png(400, 400));
        env.wiki.stallImages = stall;
        env.wiki.failImages = !stall;
        const QString url = FakeWiki::imageUrl(env.server, QStringLiteral("b.png"));
        QVERIFY(!wikiRun(env.client->imageFile(url)));
        QVERIFY(!QFileInfo::exists(VarenoWiki::imagePathFor(url)));
        // Looks at the whole folder, so a partly written file under some other name would show up
        // too.
        QVERIFY(QDir(VarenoWiki::imageFolder()).entryList(QDir::Files).isEmpty());
    }

    // A prefetch whose picture stalls still ends and clears its flag.
    void prefetchEndsWhenAPictureStalls() {
        WikiTestEnv env(300, 80);
        env.fill(1);
        env.wiki.images.insert(QStringLiteral("c.png"), WikiTestEnv::png(400, 400));
        env.wiki.stallImages = true;
        QJsonObject topic = env.wiki.topics.value(QStringLiteral("t0"));
        topic.insert(QStringLiteral("blocks"), QJsonArray{QJsonObject{{QStringLiteral("t"), QStringLiteral("img")},
                                                                      {QStringLiteral("src"), FakeWiki::imageUrl(env.server, QStringLiteral("c.png"))}}});
        // The topic taken out of the map above is a copy, so the added picture block counts only
        // once it is put back.
        env.wiki.topics.insert(QStringLiteral("t0"), topic);
        QSignalSpy done(env.client.get(), &VarenoWiki::prefetchFinished);
        QVERIFY(wikiRun(env.client->index()));
        // The flag is already set when index() returns. The stalled picture keeps the prefetch
        // from ending before this check.
        QVERIFY(env.client->prefetching());
        QVERIFY(waitForSignals(done, 0));
        QVERIFY(!env.client->prefetching());
        QCOMPARE(FakeWiki::countImages(env.server), 1);
    }
};

QUILTA_TEST(WikiClientTest)

#include "test_wiki_client.moc"
