// The release-notes controller: the display decision, priming, the language, picture references,
// and loading (built-in document, stored feed answer, feed) against a fake business server.
#include "core/base/clock.h"
#include "support/fake_whats_new.h"
#include "support/wait_until.h"
#include "support/test_registry.h"
#include "whats_new_test_env.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::whatsnew;

namespace {

// "version=tag" of each release, newest first (the tag is the first word of its first note).
QString sourcesOf(const WhatsNewData& d) {
    // A release without notes would break items.first(), so the load tests that call this give
    // each release one note.
    QStringList out;
    for (const WhatsNewRelease& r : d.releases)
        out << r.version + QLatin1Char('=') + r.items.first().text.resolve(QStringLiteral("en")).section(QLatin1Char(' '), 0, 0);
    return out.join(QLatin1Char(','));
}

// An empty list gives an empty string, which is what the rows with nothing to show expect.
QString versionsOf(const QList<WhatsNewRelease>& releases) {
    QStringList out;
    for (const WhatsNewRelease& r : releases) out << r.version;
    return out.join(QLatin1Char(','));
}

}  // namespace

// Each test builds its own WhatsNewEnv, writes the built-in document if it needs one, and then
// makes the controller with an installed version and, for the feed tests, an address. Stored
// values are set after make because their key names come from the controller, but before check,
// prime or load, which read them. The slots ending in _data supply the rows of the test with the
// same name.
class WhatsNewControllerTest : public QObject {
    Q_OBJECT

private slots:
    // In the releases column each entry is a version and its number of notes, so 1.3.0:0 is a
    // release without notes. The seen column uses "-" for a missing value, which keeps it apart
    // from an empty string.
    void decision_data() {
        QTest::addColumn<QString>("seen");  // "-": none
        QTest::addColumn<bool>("otherKeys");
        QTest::addColumn<bool>("optedOut");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("releases");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        // 1.5.0 is newer than the installed 1.4.0 in the rows using this list, so it must not turn
        // up among the shown releases.
        const QString five = "1.5.0:1,1.4.0:1,1.3.0:1,1.2.0:1,1.1.0:1";
        QTest::newRow("same build") << "1.4.0+9" << true << false << "1.4.0+9" << five << "same" << "";
        // The comparison of builds comes before the opt-out, so the answer is "same" and not
        // "opted_out".
        QTest::newRow("same even when opted out") << "1.4.0+9" << true << true << "1.4.0+9" << five << "same" << "";
        QTest::newRow("first install") << "-" << false << false << "1.4.0+9" << five << "first_install" << "";
        QTest::newRow("opted out") << "1.0.0+1" << true << true << "1.4.0+9" << five << "opted_out" << "";
        // The build numbers differ, so this is not "same", but no release lies above 2.1.0 and up
        // to 2.1.0, which leaves nothing to show.
        QTest::newRow("another build") << "2.1.0+40" << true << false << "2.1.0+41" << "2.1.0:1,2.0.0:1" << "no_content" << "";
        // Candidates are above the seen 1.0.0 and at most the installed 1.4.0: 1.4.0, 1.3.0, 1.2.0
        // and 1.1.0. The limit of three then drops 1.1.0.
        QTest::newRow("update shows three newest") << "1.0.0+1" << true << false << "1.4.0+9" << five << "show" << "1.4.0,1.3.0,1.2.0";
        // Releases without notes are removed before the limit of three is applied, so 1.1.0 moves
        // up into the place 1.3.0 would have taken.
        QTest::newRow("empty release skipped") << "1.0.0+1" << true << false << "1.4.0+9" << "1.5.0:1,1.4.0:1,1.3.0:0,1.2.0:1,1.1.0:1"
                                               << "show" << "1.4.0,1.2.0,1.1.0";
        // With no seen value there is no lower bound for the range. Other stored keys show that
        // the application ran before, so the notes of the installed version alone are offered.
        QTest::newRow("no kit before: installed only") << "-" << true << false << "1.4.0+9" << five << "show" << "1.4.0";
        QTest::newRow("no kit before, no notes") << "-" << true << false << "1.4.0+9" << "1.5.0:1,1.4.0:0,1.3.0:1" << "no_content" << "";
        // Nothing can be both above the seen 1.5.0 and at most the installed 1.4.0.
        QTest::newRow("downgrade") << "1.5.0+3" << true << false << "1.4.0+9" << five << "no_content" << "";
        QTest::newRow("one newer version") << "1.3.0+2" << true << false << "1.4.0+9" << five << "show" << "1.4.0";
    }
    void decision() {
        QFETCH(QString, seen);
        QFETCH(bool, otherKeys);
        QFETCH(bool, optedOut);
        QFETCH(QString, installed);
        QFETCH(QString, releases);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        WhatsNewEnv env;
        env.writeAsset(whatsNewDoc(releases));
        VarenoWhatsNew& c = env.make(installed);
        if (seen != "-") Prefs::I().setString(c.seenKey(), seen);
        // A key from outside the kit is what separates an older installation from a first install
        // when no seen value exists.
        if (otherKeys) Prefs::I().setString("text_scale", "1");
        if (optedOut) c.setOptedOut(true);

        // check is a coroutine; waitFor runs the event loop until it finishes and hands back the
        // decision.
        const WhatsNewDecision d = QCoro::waitFor(c.check());
        QCOMPARE(d.kind, kind);
        QCOMPARE(versionsOf(d.releases), shown);
        // The check settles nothing.
        QCOMPARE(Prefs::I().getString(c.seenKey(), "-"), seen);
        // Opted out (or same, first install): decided without reading the document.
        if (kind != "show" && kind != "no_content") QVERIFY(!c.document());
    }

    // The after column holds the seen value once prime has run, again with "-" for none.
    void prime_data() {
        QTest::addColumn<QString>("seen");  // "-": none
        QTest::addColumn<bool>("otherKeys");
        QTest::addColumn<QString>("after");
        QTest::newRow("new installation") << "-" << false << "2.0.0+5";
        // Prime leaves the value missing here, so a later check can still offer the notes of the
        // installed version, as in the decision row without a kit before.
        QTest::newRow("ran before without the kit") << "-" << true << "-";
        QTest::newRow("seen kept") << "1.0.0+1" << false << "1.0.0+1";
        QTest::newRow("seen kept with other keys") << "1.0.0+1" << true << "1.0.0+1";
    }
    void prime() {
        QFETCH(QString, seen);
        QFETCH(bool, otherKeys);
        QFETCH(QString, after);
        WhatsNewEnv env;
        VarenoWhatsNew& c = env.make("2.0.0+5");
        if (seen != "-") Prefs::I().setString(c.seenKey(), seen);
        // The kit's own keys do not count as the application's.
        c.setOptedOut(false);
        // This must be stored before prime runs, because prime decides from the keys it finds at
        // that moment.
        if (otherKeys) Prefs::I().setString("app_language", "pt");
        c.prime();
        QCOMPARE(Prefs::I().getString(c.seenKey(), "-"), after);
        // A new installation then decides "same", although the application stores its keys.
        Prefs::I().setString("app_language", "pt");
        // The tag is a plain char pointer, so it is compared with a QByteArray to match the text
        // and not the address. The seen value written by prime equals the installed build 2.0.0+5,
        // hence "same".
        if (QTest::currentDataTag() == QByteArray("new installation")) QCOMPARE(QCoro::waitFor(c.check()).kind, QString("same"));
    }

    void language_data() {
        QTest::addColumn<QString>("host");  // "-": none
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("language");
        QTest::newRow("host pt-BR") << "pt-BR" << "en_US" << QStringList() << "pt";
        // The host's choice is returned even though fr is not among the languages known by
        // default; the device language is not consulted.
        QTest::newRow("host without a table still wins") << "fr" << "en_US" << QStringList() << "fr";
        // French is not offered here, so the result is Japanese, while the next row names fr as an
        // extra language and gets it.
        QTest::newRow("host empty, device French") << "" << "fr_FR" << QStringList() << "ja";
        QTest::newRow("device French among extra") << "-" << "fr_FR" << QStringList{"fr"} << "fr";
        QTest::newRow("device Filipino") << "-" << "fil_PH" << QStringList() << "tl";
        QTest::newRow("device Spanish") << "-" << "es_MX" << QStringList() << "es";
        QTest::newRow("device unknown") << "-" << "C" << QStringList() << "ja";
    }
    void language() {
        QFETCH(QString, host);
        QFETCH(QString, device);
        QFETCH(QStringList, extra);
        QFETCH(QString, language);
        WhatsNewEnv env;
        // The source is set through a static function and may be kept beyond this row, so the
        // lambda holds its own copy of device.
        VarenoWhatsNew::setDeviceLanguageSource([device] { return device; });
        // No host language (nullopt) and an empty host language are different inputs, and both
        // have rows.
        VarenoWhatsNew& c = env.make("1.0.0+1", QUrl(), host == "-" ? std::nullopt : std::optional<QString>(host));
        QCOMPARE(c.resolveLanguage(extra), language);
    }

    // A bare file name is placed under assets/whats_new/, while web addresses and paths that
    // already start with assets/ come back unchanged.
    void imageRef_data() {
        QTest::addColumn<QString>("image");  // "-": none
        QTest::addColumn<QString>("ref");
        QTest::newRow("name") << "shot.png" << "assets/whats_new/shot.png";
        QTest::newRow("https") << "https://cdn.test/a.png" << "https://cdn.test/a.png";
        QTest::newRow("http") << "http://cdn.test/a.png" << "http://cdn.test/a.png";
        QTest::newRow("asset") << "assets/other/b.png" << "assets/other/b.png";
        QTest::newRow("none") << "-" << "-";
    }
    void imageRef() {
        QFETCH(QString, image);
        QFETCH(QString, ref);
        WhatsNewEnv env;
        VarenoWhatsNew& c = env.make("1.0.0+1");
        WhatsNewItem item;
        // Without this the optional stays unset, and imageRef must then return no value, shown as
        // "-".
        if (image != "-") item.image = image;
        QCOMPARE(c.imageRef(item).value_or("-"), ref);
    }

    void loadOrder_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("asset");
        QTest::addColumn<QByteArray>("stored");  // empty: none
        QTest::addColumn<QString>("sources");
        QTest::addColumn<QString>("storedAfter");  // "feed", "same" or "none"
        using M = FakeWhatsNewFeed::Mode;
        // The stored copy overlaps the built-in document at 2.0 and the feed at 3.0, so the tag
        // left on each version tells which source won.
        const QByteArray stored = whatsNewDoc("3.0:1:stored,2.0:1:stored");
        // Traced by version: the stored 2.0 replaces the built-in one, the feed's 3.0 replaces the
        // stored one, 4.0 comes from the feed alone and 1.0 from the built-in document alone.
        QTest::newRow("feed over stored over built-in") << int(M::Document) << true << stored
                                                        << "4.0=feed,3.0=feed,2.0=stored,1.0=asset" << "feed";
        QTest::newRow("built-in missing") << int(M::Document) << false << stored << "4.0=feed,3.0=feed,2.0=stored" << "feed";
        QTest::newRow("nothing stored yet") << int(M::Document) << true << QByteArray() << "4.0=feed,3.0=feed,2.0=asset,1.0=asset"
                                            << "feed";
        // A truncated stored copy adds nothing to the result and does not stop the feed, whose
        // answer then overwrites it.
        QTest::newRow("bad stored copy") << int(M::Document) << true << QByteArray("{\"releases\":[{") << "4.0=feed,3.0=feed,2.0=asset,1.0=asset"
                                         << "feed";
        // In this row and the next two the feed brings no usable document, so the stored copy must
        // stay both in the result and in the preferences.
        QTest::newRow("304") << int(M::NotModified) << true << stored << "3.0=stored,2.0=stored,1.0=asset" << "same";
        QTest::newRow("empty releases") << int(M::EmptyReleases) << true << stored << "3.0=stored,2.0=stored,1.0=asset" << "same";
        QTest::newRow("bad UTF-8") << int(M::BadUtf8) << true << stored << "3.0=stored,2.0=stored,1.0=asset" << "same";
        QTest::newRow("server error") << int(M::ServerError) << true << QByteArray() << "2.0=asset,1.0=asset" << "none";
    }
    void loadOrder() {
        QFETCH(int, mode);
        QFETCH(bool, asset);
        QFETCH(QByteArray, stored);
        QFETCH(QString, sources);
        QFETCH(QString, storedAfter);
        WhatsNewEnv env;
        FakeHttpServer dorvex;
        QVERIFY(dorvex.listen());
        FakeWhatsNewFeed feed;
        feed.mode = FakeWhatsNewFeed::Mode(mode);
        feed.document = whatsNewDoc("4.0:1:feed,3.0:1:feed");
        feed.install(dorvex);
        if (asset) env.writeAsset(whatsNewDoc("2.0:1:asset,1.0:1:asset"));
        else {
            // Once per reading: the first load and the refresh below.
            for (int i = 0; i < 2; ++i)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^sem .*whats_new.json \\(.*\\) — rode o build pelo release.sh$"));
        }
        VarenoWhatsNew& c = env.make("5.0.0+1", dorvex.url("api/whats_new"));
        // The stored answer has to be in place before the first load, since the result is then
        // held and a later change would not show.
        if (!stored.isEmpty()) Prefs::I().setString(c.serverCacheKey(), QString::fromUtf8(stored));

        const WhatsNewData d = QCoro::waitFor(c.load());
        QCOMPARE(sourcesOf(d), sources);
        QCOMPARE(dorvex.requestCount(FakeWhatsNewFeed::feedRoute()), 1);
        const QString after = Prefs::I().getString(c.serverCacheKey(), "none");
        // The answer is stored as the exact text the server sent, not the merged document.
        if (storedAfter == "feed") QCOMPARE(after, QString::fromUtf8(feed.document));
        else if (storedAfter == "same") QCOMPARE(after, QString::fromUtf8(stored));
        else QCOMPARE(after, QString("none"));

        // Held for the process: no second request until a refresh.
        QCOMPARE(sourcesOf(QCoro::waitFor(c.load())), sources);
        QCOMPARE(dorvex.requestCount(FakeWhatsNewFeed::feedRoute()), 1);
        // Passing true asks the feed again in every mode, including the ones where the first
        // request failed.
        QCoro::waitFor(c.load(true));
        QCOMPARE(dorvex.requestCount(FakeWhatsNewFeed::feedRoute()), 2);
    }

    void feedRequest() {
        WhatsNewEnv env;
        FakeHttpServer dorvex;
        QVERIFY(dorvex.listen());
        FakeWhatsNewFeed feed;
        feed.document = whatsNewDoc("1.4.0:1");
        feed.install(dorvex);
        env.writeAsset(whatsNewDoc("1.0.0:1"));
        // The first answer tries to leave a session cookie behind.
        dorvex.once(FakeWhatsNewFeed::feedRoute(), Reply::text(feed.document, "application/json")
                                                       .withHeader("Set-Cookie", "VARENOSESSID=secret; Path=/")
                                                       .withHeader("WWW-Authenticate", "Basic realm=\"x\""));
        // The configured address brings its own query, with a conflicting app value; neither part
        // may survive in the request.
        QUrl address = dorvex.url("api/whats_new");
        address.setQuery("stale=1&app=other");
        VarenoWhatsNew& c = env.make("1.4.0+9", address);
        QCoro::waitFor(c.load());
        // The second request is the one that could send back a cookie from the first answer, so a
        // single load would prove nothing about cookies.
        QCoro::waitFor(c.load(true));
        const QList<RecordedRequest> sent = dorvex.requests(FakeWhatsNewFeed::feedRoute());
        QCOMPARE(sent.size(), 2);
        for (const RecordedRequest& r : sent) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.path, QString("/api/whats_new"));
            // The whole query is compared, so order counts too. The version is sent without its
            // build: 1.4.0+9 becomes 1.4.0.
            QCOMPARE(r.rawQuery, QByteArray("app=quilta&version=1.4.0&history=1"));
            QVERIFY2(!r.hasHeader("Cookie"), r.header("Cookie").constData());
            QVERIFY(!r.hasHeader("Authorization"));
        }
    }

    void hangingFeed() {
        WhatsNewEnv env;
        ManualClock clock;
        // The timeout follows this clock, so the test can pass the limit without really waiting
        // for it.
        Clock::setForTest(&clock);
        FakeHttpServer dorvex;
        QVERIFY(dorvex.listen());
        FakeWhatsNewFeed feed;
        feed.mode = FakeWhatsNewFeed::Mode::Hang;
        feed.install(dorvex);
        env.writeAsset(whatsNewDoc("1.0:1:asset"));
        VarenoWhatsNew& c = env.make("1.0.0+1", dorvex.url("api/whats_new"));
        Prefs::I().setString(c.serverCacheKey(), QString::fromUtf8(whatsNewDoc("0.9:1:stored")));

        // A QCoro task starts running when it is called, so the request goes out while the test
        // keeps control.
        QCoro::Task<WhatsNewData> load = c.load();
        // The clock may move only after the request has arrived; otherwise the advance would count
        // towards an earlier step.
        QVERIFY(dorvex.waitForRequests(FakeWhatsNewFeed::feedRoute(), 1));
        QVERIFY(!load.isReady());
        // Each step has 4 s: the request is out, the headers never come.
        clock.advance(3999);
        // Pending events are handled first, so that a timeout firing too early would be noticed by
        // the next check.
        QCoreApplication::processEvents();
        QVERIFY(!load.isReady());
        // 3999 and 4000 make 7999 ms, well past the 4000 ms limit of the step.
        clock.advance(4000);
        const WhatsNewData d = QCoro::waitFor(std::move(load));
        // A feed that hangs costs only its own releases: the built-in and stored documents are
        // still merged.
        QCOMPARE(sourcesOf(d), QString("1.0=asset,0.9=stored"));
        QVERIFY(waitUntilClosed(dorvex));
    }

private:
    // The server learns of the closed connection a little later, through the event loop, so the
    // count is polled for up to 5 seconds and not read once.
    static bool waitUntilClosed(FakeHttpServer& server) {
        return waitUntil([&server] { return server.openConnectionCount() == 0; }, 5000);
    }
};

QUILTA_TEST(WhatsNewControllerTest)
#include "test_whats_new_controller.moc"
