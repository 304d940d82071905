// Media catalogue and link previews: request fields and page limits, the search debounce on a
// hand-driven clock, late replies dropped, paging, favourites undone on refusal, one preview
// request per address.
#include "tasks_test_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

const Route kCatalog = Route::chatAction(QStringLiteral("media_catalog"));
const Route kPreview = Route::chatAction(QStringLiteral("link_preview"));

QJsonArray itemsOf(const QString& prefix, int count, const QString& category = {}) {
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{"id", QStringLiteral("%1%2").arg(prefix).arg(i)}, {"alt", QString(prefix + " cat")}, {"category", category}});
    return out;
}

// Reduces a list to its ids in list order, so one comparison checks membership, order and
// duplicates together.
QStringList ids(const QList<MediaItem>& items) {
    QStringList out;
    for (const MediaItem& m : items) out << m.id;
    return out;
}

}  // namespace

// Runs MediaCatalogStore against a test server rebuilt for each test, so request counts start from
// zero. The usual order is to set up a reply, call the store, wait for the request to arrive, wait
// for loading to end, then compare what was sent with what the store now holds.
class CatalogTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TasksTestEnv> env_;
    ChatController& e() { return env_->e(); }
    // Passes at once when loading is already false, so the tests first wait for the request to
    // reach the server and then call this. It gives up after 5 s and returns the failure to
    // QVERIFY.
    bool idle() { return waitUntil([this] { return !e().mediaCatalogStore().catalog.value().loading; }, 5000); }

private slots:
    void init() {
        env_ = std::make_unique<TasksTestEnv>();
        env_->signIn(7);
    }
    // The old environment goes here, before init() builds the next one. Without this the
    // assignment in init() would construct the new environment while the old one was still alive.
    void cleanup() { env_.reset(); }

    void requestFields_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("sentKind");
        QTest::addColumn<QString>("sentCategory");
        QTest::addColumn<QString>("sentLimit");
        // The fallback kind brings its own rules along: "photo" is sent as emoji with the emoji
        // limit of 50, and "smileys" is dropped just as in the next row.
        QTest::newRow("unknown kind loads emoji") << "photo" << "smileys" << "" << "emoji" << "" << "50";
        QTest::newRow("emoji never sends a category") << "emoji" << "smileys" << "" << "emoji" << "" << "50";
        QTest::newRow("gif with category") << "gif" << "cats" << "" << "gif" << "cats" << "24";
        QTest::newRow("sticker") << "sticker" << "" << "" << "sticker" << "" << "24";
        // Three spaces count as an empty search. The category shows the difference: a real search
        // is sent with an empty category, while this row must still send "cats".
        QTest::newRow("spaces are no query") << "gif" << "cats" << "   " << "gif" << "cats" << "24";
    }
    void requestFields() {
        QFETCH(QString, kind);
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(QString, sentKind);
        QFETCH(QString, sentCategory);
        QFETCH(QString, sentLimit);
        e().mediaCatalogStore().load(kind, {.append = false, .category = category, .query = query});
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        const RecordedRequest r = env_->chat().requests(kCatalog).first();
        QCOMPARE(r.formValue("kind"), sentKind);
        QCOMPARE(r.formValue("category"), sentCategory);
        QCOMPARE(r.formValue("limit"), sentLimit);
        // A load without append starts from the first page, which is sent as cursor "0" and not
        // left out.
        QCOMPARE(r.formValue("cursor"), QStringLiteral("0"));
        QCOMPARE(r.formValue("q"), QString(""));
        // The language must be present, but its value is not fixed here.
        QVERIFY(!r.formValue("media_lang").isEmpty());
        QVERIFY(idle());
    }

    void searchIsDebouncedAndCut() {
        // The manual clock has to be in place before the first load, since the delay under test is
        // timed on it.
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        env_->business.catalog["gif"] = itemsOf("g", 3, "cats");
        const QString longQuery = QString(80, QLatin1Char('c'));
        for (const QString& q : {QStringLiteral("c"), QStringLiteral("ca"), longQuery}) {
            // The three searches are made at 0, 100 and 200 ms, and the loop leaves the clock at
            // 300 ms. The last query is 80 characters long, which also tests the cut.
            e().mediaCatalogStore().load("gif", {.append = false, .category = QStringLiteral("cats"), .query = q});
            clock.advance(100);
        }
        // Lets work already queued in the event loop run first. Otherwise the zero below could
        // merely mean that a request had not gone out yet.
        QCoreApplication::processEvents();
        QCOMPARE(env_->chat().requestCount(kCatalog), 0);
        // The last search is already 100 ms old, so a full delay on top is enough to make it due.
        clock.advance(MediaCatalogStore::kSearchDelayMs);
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        QVERIFY(idle());
        // Checked again once loading has ended: three loads gave one request, so the later queries
        // replaced the earlier ones instead of queueing behind them.
        QCOMPARE(env_->chat().requestCount(kCatalog), 1);
        const RecordedRequest r = env_->chat().requests(kCatalog).first();
        // The 80 characters typed are cut to the first 50 before sending.
        QCOMPARE(r.formValue("q"), QString(50, QLatin1Char('c')));
        QCOMPARE(r.formValue("category"), QString(""));  // a search covers every category
        // Sending an empty category does not change the selection: the store still holds "cats".
        QCOMPARE(e().mediaCatalogStore().catalog.value().category, QStringLiteral("cats"));
    }

    void lateSearchReplyIsDropped() {
        ManualClock& clock = env_->api.useManualClock(1'700'000'000'000);
        // Created before the first load so that both replies of this test are covered by
        // waitAll().
        RepliesTaken replies(env_->chat());
        // Holds back the answer to the first request by 300 ms, so that the category load below
        // can overtake it. The second request is answered from the business catalogue.
        env_->chat().once(kCatalog, Reply::json(QJsonObject{{"items", itemsOf("late", 2)}}).after(300));
        e().mediaCatalogStore().load("gif", {.append = false, .category = std::nullopt, .query = QStringLiteral("cat")});
        clock.advance(MediaCatalogStore::kSearchDelayMs);
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        env_->business.catalog["gif"] = itemsOf("f", 2, "funny");
        // An empty query skips the search delay: this request arrives without the clock being
        // advanced again.
        e().mediaCatalogStore().load("gif", {.append = false, .category = QStringLiteral("funny"), .query = QString()});
        QVERIFY(env_->chat().waitForRequests(kCatalog, 2));
        QVERIFY(waitUntil([this] { return env_->chat().requestCount() >= 2 && !e().mediaCatalogStore().catalog.value().loading; }, 5000));
        // Every reply has been taken, the late one included.
        QVERIFY(replies.waitAll());
        // Had the late reply been applied, late0 and late1 would show up here. The check means
        // something only after the wait above, because before it the late reply might still be on
        // its way.
        QCOMPARE(ids(e().mediaCatalogStore().catalog.value().items), (QStringList{"f0", "f1"}));
    }

    void pagingAddsNewItemsOnce() {
        // The first page mixes good and bad input. The cursor comes as the text "2" and is stored
        // as a number. Of the three categories, the one with an empty id and the bare 4 are
        // dropped, which leaves one.
        env_->chat().once(kCatalog, Reply::json(QJsonObject{{"items", itemsOf("s", 2)}, {"next_cursor", "2"}, {"has_more", true},
                                                            {"categories", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"id", ""}}, 4}},
                                                            {"credits_url", "https://credits"}}));
        e().mediaCatalogStore().load("sticker");
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        QVERIFY(idle());
        QCOMPARE(e().mediaCatalogStore().catalog.value().cursor, std::optional<qint64>(2));
        QCOMPARE(e().mediaCatalogStore().categories.value().size(), 1);
        QCOMPARE(e().mediaCatalogStore().creditsUrl, QStringLiteral("https://credits"));
        // The second page overlaps the first: s0 and s1 are already held, s2 is new, and the entry
        // with an empty id must be skipped. The list therefore grows from two items to three, not
        // to six.
        QJsonArray second = itemsOf("s", 3);
        second.append(QJsonObject{{"id", ""}});
        env_->chat().once(kCatalog, Reply::json(QJsonObject{{"items", second}, {"categories", QJsonArray()}}));
        e().mediaCatalogStore().load("sticker", {.append = true, .category = std::nullopt, .query = QString()});
        QVERIFY(env_->chat().waitForRequests(kCatalog, 2));
        QVERIFY(idle());
        QCOMPARE(env_->chat().requests(kCatalog).last().formValue("cursor"), QStringLiteral("2"));
        QCOMPARE(ids(e().mediaCatalogStore().catalog.value().items), (QStringList{"s0", "s1", "s2"}));
        QCOMPARE(e().mediaCatalogStore().categories.value().size(), 1);  // an empty list does not replace it
        // No next cursor: nothing more is asked for.
        RepliesTaken replies(env_->chat());
        // The second reply carried no next_cursor, so this append must end without a request and
        // the count stays at 2.
        e().mediaCatalogStore().load("sticker", {.append = true, .category = std::nullopt, .query = QString()});
        QVERIFY(replies.waitAll());
        QCOMPARE(env_->chat().requestCount(kCatalog), 2);
    }

    void failedLoadKeepsItemsAndFlagsError() {
        // Thirty items are more than one sticker page of 24, so a next page exists and the append
        // below really sends a request.
        env_->business.catalog["sticker"] = itemsOf("s", 30);
        e().mediaCatalogStore().load("sticker");
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        QVERIFY(idle());
        // The reply is bad twice over: status 500, and a JSON body that breaks off in the middle.
        env_->chat().on(kCatalog, Reply::text("{\"items\": [", "application/json", 500));
        e().mediaCatalogStore().load("sticker", {.append = true, .category = std::nullopt, .query = QString()});
        QVERIFY(env_->chat().waitForRequests(kCatalog, 2));
        QVERIFY(waitUntil([this] { return e().mediaCatalogStore().catalog.value().error; }, 5000));
        // The 24 items of the first page survive the failed append, so the user keeps what was
        // already loaded.
        QCOMPARE(e().mediaCatalogStore().catalog.value().items.size(), 24);
        QVERIFY(!e().mediaCatalogStore().catalog.value().loading);
    }

    void unfavouriteInFavouritesComesBackOnRefusal() {
        QJsonArray favs;
        for (int i = 0; i < 3; ++i)
            favs.append(QJsonObject{{"id", QStringLiteral("f%1").arg(i)}, {"favorite", true}, {"category", "x"}});
        env_->business.catalog["gif"] = favs;
        e().mediaCatalogStore().load("gif", {.append = false, .category = QStringLiteral("favorites"), .query = QString()});
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        QVERIFY(idle());
        QCOMPARE(e().mediaCatalogStore().catalog.value().items.size(), 3);
        env_->business.refuseFavorite = true;
        // A copy, because toggling takes the item out of the list while the task is still running.
        const MediaItem item = e().mediaCatalogStore().catalog.value().items.at(1);
        QList<QStringList> seen;
        // Connected after the load has finished, so the list records just the changes made by the
        // toggle. The final state alone would not show that the item had left in between.
        connect(&e().mediaCatalogStore().catalog, &ObservableBase::changed, this, [&] { seen << ids(e().mediaCatalogStore().catalog.value().items); });
        runTask(e().mediaCatalogStore().toggleFavorite(item));
        // Within favourites the item disappears at once, before the server has answered. On
        // refusal it returns at the front and not in its old middle place: f0 f1 f2 becomes f0 f2,
        // then f1 f0 f2.
        QCOMPARE(seen, (QList<QStringList>{{"f0", "f2"}, {"f1", "f0", "f2"}}));
        QVERIFY(e().mediaCatalogStore().catalog.value().items.first().favorite);
        const RecordedRequest r = env_->chat().requests(Route::chatAction("media_favorite")).first();
        QCOMPARE(r.formValue("media_id"), QStringLiteral("f1"));
        // The request names the wanted state, not the current one: the item was a favourite, so
        // "0" is sent.
        QCOMPARE(r.formValue("favorite"), QStringLiteral("0"));
    }

    // Outside the favourites category a toggle flips the flag in place and the item stays in the
    // list, so the size is 2 at the end.
    void favouriteElsewhereFlipsAndUndoes() {
        env_->business.catalog["gif"] = itemsOf("g", 2);
        e().mediaCatalogStore().load("gif");
        QVERIFY(env_->chat().waitForRequests(kCatalog, 1));
        QVERIFY(idle());
        const MediaItem item = e().mediaCatalogStore().catalog.value().items.first();
        runTask(e().mediaCatalogStore().toggleFavorite(item));
        QVERIFY(e().mediaCatalogStore().catalog.value().items.first().favorite);
        env_->chat().on(Route::chatAction("media_favorite"), Reply::error(500));
        // The item is read again from the store. The copy taken earlier still says "not a
        // favourite", so passing it would not ask for the flag to be removed.
        runTask(e().mediaCatalogStore().toggleFavorite(e().mediaCatalogStore().catalog.value().items.first()));
        QVERIFY(e().mediaCatalogStore().catalog.value().items.first().favorite);  // refusal put the flag back
        QCOMPARE(e().mediaCatalogStore().catalog.value().items.size(), 2);
    }

    void eachPreviewAddressOnce() {
        env_->business.previews["https://a.example/x"] = QJsonObject{{"title", "A"}, {"site_name", "Site"}};
        // Goes to whichever preview request arrives first, so the failing address has to be
        // requested before the others.
        env_->chat().once(kPreview, Reply::error(500));  // the first address fails
        RepliesTaken replies(env_->chat());
        e().mediaCatalogStore().requestLinkPreview(QStringLiteral("https://fail.example/"));
        // Surrounding spaces are trimmed before the address is compared or stored, so this call
        // and the next one count as the same address.
        e().mediaCatalogStore().requestLinkPreview(QStringLiteral("  https://a.example/x "));
        e().mediaCatalogStore().requestLinkPreview(QStringLiteral("https://a.example/x"));
        e().mediaCatalogStore().requestLinkPreview(QStringLiteral("   "));
        // The five calls run back to back, so this repeat comes before the test has waited for any
        // reply. Two requests remain: one for the failing address and one for the good one; the
        // blank address sends nothing.
        e().mediaCatalogStore().requestLinkPreview(QStringLiteral("https://fail.example/"));
        QVERIFY(waitUntil([this] { return e().mediaCatalogStore().linkPreviews.value().contains("https://a.example/x"); }, 5000));
        QVERIFY(replies.waitAll());
        QCOMPARE(env_->chat().requestCount(kPreview), 2);
        const LinkPreview p = e().mediaCatalogStore().linkPreviews.value().value("https://a.example/x");
        QCOMPARE(p.url, QStringLiteral("https://a.example/x"));
        QCOMPARE(p.title, QStringLiteral("A"));
        QCOMPARE(p.siteName, QStringLiteral("Site"));
        // A failed preview leaves no empty entry behind in the map.
        QVERIFY(!e().mediaCatalogStore().linkPreviews.value().contains("https://fail.example/"));
    }
};

QUILTA_TEST(CatalogTest)
#include "test_catalog.moc"
