// The update checker against a fake update feed on loopback: version comparison, the installed
// version, which addresses may be offered, the state each feed gives for automatic and manual
// checks, the timers on a hand-driven clock, and overlapping checks.
#include "core/net/api_test_env.h"
#include "core/base/app_info.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "desktop/desktop_updater.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QJsonArray>

using namespace quilta;
using namespace quilta::test;

namespace {

using State = std::optional<QJsonObject>;

// The state put in place before a check. Version 0.1.5 and the address ending in /old occur in no
// feed of these tests, so an offer that was kept can't be mistaken for one freshly published.
const QJsonObject kEarlierOffer{{"state", "download"}, {"version", "0.1.5"}, {"notes", ""}, {"url", "https://127.0.0.1/old"}};

// Notes exist in English, Portuguese and Japanese only. Tests that need the fallback to English
// pick a language outside these three, such as vi or es.
QJsonObject feedWith(const QString& version, qint64 build, const QJsonObject& platforms) {
    return QJsonObject{{"version", version},
                       {"build", build},
                       {"notes", QJsonObject{{"en", "Faster lists"}, {"pt", "Listas mais rápidas"}, {"ja", "リストが速くなりました"}}},
                       {"platforms", platforms}};
}

// Keyed by platformKey() and not by a fixed string, so the entry is the one the updater looks up
// on the machine running the test.
QJsonObject linuxAt(const QString& url) { return QJsonObject{{desktop_update::platformKey(), QJsonObject{{"url", url}}}}; }

// Sets the global installed version for the lifetime of the object. The destructor restores the
// built-in values, not those found on construction, so guards can't be nested: the inner one would
// end the outer one's effect.
struct InstalledGuard {
    InstalledGuard(const QString& version, const QString& build) {
        appVersionText = version;
        appBuildNumber = build;
    }
    ~InstalledGuard() {
        appVersionText = builtVersionText();
        appBuildNumber = builtBuildNumber();
    }
};

}  // namespace

// Tests the rules as plain function calls with no feed involved. Only texts() touches shared
// state, the UI language.
class DesktopUpdaterRulesTest : public QObject {
    Q_OBJECT
private slots:
    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<qint64>("buildA");
        QTest::addColumn<QString>("b");
        QTest::addColumn<qint64>("buildB");
        QTest::addColumn<int>("result");
        // Parts compare as numbers: 10 is above 9, whereas a text comparison would put "1.10.0"
        // first. The lower build, 1 against 5, has no say once the versions differ.
        QTest::newRow("1.10.0 after 1.9.9") << "1.10.0" << qint64(1) << "1.9.9" << qint64(5) << 1;
        // A missing part counts as 0, so 2.0 equals 2.0.0, and with equal builds the result is 0.
        // The next row changes only the build, which then decides.
        QTest::newRow("2.0.0 build 7 equals 2.0 build 7") << "2.0.0" << qint64(7) << "2.0" << qint64(7) << 0;
        QTest::newRow("2.0.0 build 8 after 2.0 build 7") << "2.0.0" << qint64(8) << "2.0" << qint64(7) << 1;
        // Only 1.2.3 is compared, which leaves a tie, and build 9 against 2 gives 1. If the fourth
        // part counted, 1 against 9 would give -1.
        QTest::newRow("fourth part ignored") << "1.2.3.1" << qint64(9) << "1.2.3.9" << qint64(2) << 1;
        // Build 99 against 0 can't make up for the lower version.
        QTest::newRow("older") << "0.9.12" << qint64(99) << "1.0" << qint64(0) << -1;
        // "v1.2.3-beta" is reduced to 1.2.3, so a pre-release suffix does not rank below the plain
        // version.
        QTest::newRow("letters dropped") << "v1.2.3-beta" << qint64(0) << "1.2.3" << qint64(0) << 0;
        QTest::newRow("empty parts") << "1..3" << qint64(0) << "1.0.3" << qint64(0) << 0;
        // An empty version acts as 0.0.0 and is older than 0.0.1.
        QTest::newRow("empty version") << "" << qint64(0) << "0.0.1" << qint64(0) << -1;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(qint64, buildA);
        QFETCH(QString, b);
        QFETCH(qint64, buildB);
        QFETCH(int, result);
        QCOMPARE(desktop_update::compareVersions(a, buildA, b, buildB), result);
        // Swapping the two sides must flip the sign, and 0 must stay 0. This covers the opposite
        // case of every row without listing it.
        QCOMPARE(desktop_update::compareVersions(b, buildB, a, buildA), -result);
    }

    void installed_data() {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QString>("buildText");
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::newRow("plain") << "0.1.0" << "12" << "0.1.0" << qint64(12);
        // A build text of "0" counts as not given, so the number after the + is used.
        QTest::newRow("build after +") << "1.2.3+45" << "0" << "1.2.3" << qint64(45);
        // A build number other than zero takes precedence: 7 is kept and the 45 in the text is
        // ignored, though it is still cut from the version.
        QTest::newRow("build number wins") << "1.2.3+45" << "7" << "1.2.3" << qint64(7);
        // The version ends at the first + and the build starts after the last one: "1.2+3+9" gives
        // 1.2 and 9, and the 3 is dropped.
        QTest::newRow("last + counts") << "1.2+3+9" << "" << "1.2" << qint64(9);
        // Text after the + that is no number gives build 0, and the version is cut at the + all
        // the same.
        QTest::newRow("not a number after +") << "1.2.3+abc" << "0" << "1.2.3" << qint64(0);
        QTest::newRow("build not a number") << "2.0" << "x" << "2.0" << qint64(0);
    }
    void installed() {
        QFETCH(QString, versionText);
        QFETCH(QString, buildText);
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QCOMPARE(desktop_update::installedFrom(versionText, buildText), (desktop_update::InstalledVersion{version, build}));
    }

    void addressAllowed_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("allowed");
        // Two feeds serve as reference: a public one over https, and a local one over http on
        // loopback, where the rules about the scheme are looser.
        const QString feed = QStringLiteral("https://updates.vareno.example/quilta/linux/latest.json");
        const QString local = QStringLiteral("http://127.0.0.1:8085/latest.json");
        QTest::newRow("https, feed host") << "https://updates.vareno.example/q/0.2.0.html" << feed << true;
        QTest::newRow("host case ignored") << "https://Updates.Vareno.Example/q" << feed << true;
        // The right host is not enough; off loopback the address must also use https.
        QTest::newRow("http, feed host") << "http://updates.vareno.example/q" << feed << false;
        QTest::newRow("another host") << "https://downloads.example.com/q" << feed << false;
        // The feed's host is only the beginning of this one. The comparison must cover the entire
        // host name, since a prefix test would accept it.
        QTest::newRow("look-alike host") << "https://updates.vareno.example.evil.test/q" << feed << false;
        QTest::newRow("other scheme") << "ftp://updates.vareno.example/q" << feed << false;
        // A relative address has neither scheme nor host. It is refused, not resolved against the
        // feed.
        QTest::newRow("relative") << "/q/0.2.0.html" << feed << false;
        QTest::newRow("loopback feed, http same host") << "http://127.0.0.1:8085/releases/0.2.0.html" << local << true;
        // The port is not compared: 9000 is accepted for a feed on 8085.
        QTest::newRow("loopback feed, other port") << "http://127.0.0.1:9000/r" << local << true;
        QTest::newRow("loopback feed, https same host") << "https://127.0.0.1/r" << local << true;
        QTest::newRow("loopback feed, another name") << "http://localhost:8085/r" << local << false;
        QTest::newRow("loopback feed, outside host") << "http://example.com/r" << local << false;
        // Plain http is tolerated because the feed's host is loopback, not because the feed itself
        // uses http.
        QTest::newRow("http feed off loopback") << "http://updates.vareno.example/q" << "http://updates.vareno.example/latest.json" << false;
    }
    void addressAllowed() {
        QFETCH(QString, address);
        QFETCH(QString, feed);
        QFETCH(bool, allowed);
        QCOMPARE(desktop_update::addressAllowed(QUrl(address), QUrl(feed)), allowed);
    }

    void texts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("status");
        // The state objects carry only the fields the texts need; notes and url are left out
        // because neither text shows them.
        const QJsonObject download{{"state", "download"}, {"version", "0.2.0"}};
        const QJsonObject ready{{"state", "ready"}, {"version", "0.2.0"}};
        QTest::newRow("en download") << "en" << download << "New version 0.2.0 available — download"
                                     << "New version 0.2.0 available — download";
        QTest::newRow("pt download") << "pt" << download << "Nova versão 0.2.0 disponível — baixar"
                                     << "Nova versão 0.2.0 disponível — baixar";
        QTest::newRow("ja download") << "ja" << download << "新しいバージョン 0.2.0 があります（ダウンロード）"
                                     << "新しいバージョン 0.2.0 があります（ダウンロード）";
        QTest::newRow("es download") << "es" << download << "Nueva versión 0.2.0 disponible — descargar"
                                     << "Nueva versión 0.2.0 disponible — descargar";
        QTest::newRow("en ready") << "en" << ready << "QUILTA 0.2.0 is ready — restart to update"
                                  << "QUILTA 0.2.0 is ready — restart to update";
        QTest::newRow("en installing") << "en" << QJsonObject{{"state", "installing"}} << "Updating QUILTA…"
                                       << "Updating QUILTA…";
        // "uptodate" and "error" give a status text but an empty banner: they answer a user who
        // asked and offer nothing to act on.
        QTest::newRow("en uptodate") << "en" << QJsonObject{{"state", "uptodate"}, {"version", "0.1.0"}} << ""
                                     << "You are on the latest version.";
        // The error's message, "HTTP 500", does not appear in the status text, which stays
        // general.
        QTest::newRow("ja error") << "ja" << QJsonObject{{"state", "error"}, {"message", "HTTP 500"}} << ""
                                  << "今は確認できませんでした。";
    }
    void texts() {
        QFETCH(QString, lang);
        QFETCH(QJsonObject, state);
        QFETCH(QString, banner);
        QFETCH(QString, status);
        // The language is shared by all tests. It is reset on entry as well as at the end, because
        // a failed QCOMPARE returns early and would skip the last reset.
        AppLang::resetForTest();
        AppLang::code().set(lang);
        QCOMPARE(DesktopUpdater::bannerText(state), banner);
        QCOMPARE(DesktopUpdater::statusText(state), status);
        // No state at all must give an empty banner, which is the case before the first check and
        // after one that found nothing newer.
        QCOMPARE(DesktopUpdater::bannerText(std::nullopt), QString());
        AppLang::resetForTest();
    }
};
QUILTA_TEST(DesktopUpdaterRulesTest)

class DesktopUpdaterCheckTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestEnv> env_;
    // Held by pointer so that its lifetime follows init() and cleanup(), giving each test the same
    // installed version.
    std::unique_ptr<InstalledGuard> installed_;

    // Looks the server up on each call, because init() builds a new environment, and with it a new
    // feed, for every test row.
    FakeHttpServer& feed() { return env_->servers.updates(); }
    DesktopUpdater& updater() { return DesktopUpdater::I(); }

private slots:
    void init() {
        env_ = std::make_unique<ApiTestEnv>();
        // The reference point for the feeds below: 0.1.0 build 4 is newer, 0.1.0 build 3 is the
        // same, and 0.0.9 build 50 is older.
        installed_ = std::make_unique<InstalledGuard>(QStringLiteral("0.1.0"), QStringLiteral("3"));
        AppLang::resetForTest();
        // Portuguese is the language the tests start from, which explains the Portuguese notes and
        // messages they expect.
        AppLang::code().set(QStringLiteral("pt"));
        DesktopUpdater::resetForTest();
    }
    // Takes things down in the reverse order of init(): the updater is reset first, while the fake
    // servers it talks to still exist.
    void cleanup() {
        DesktopUpdater::resetForTest();
        AppLang::resetForTest();
        installed_.reset();
        env_.reset();
    }

    void outcome_data() {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QByteArray>("reply");  // "drop": the connection is cut
        QTest::addColumn<int>("status");
        // "none" means the earlier offer is cleared and the state is empty; "unchanged" means the
        // earlier offer is still there.
        QTest::addColumn<QString>("expected");  // download | uptodate | error | none | unchanged
        QTest::addColumn<QString>("url");
        // The feed's base address is not known here: Qt Test calls the data function before
        // init(), so there is no server yet. outcome() puts the real address in place of %FEED%.
        const QString same = QStringLiteral("%FEED%releases/0.2.0.html");
        // One feed reply with both expectations side by side, since the same reply leads to
        // different states for an automatic and a manual check.
        struct Row {
            const char* name;
            QByteArray reply;
            int status;
            const char* automatic;
            const char* manual;
            QString url;
        };
        const auto doc = [](const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
        // Three groups of outcome. A newer version with a permitted address is offered either way.
        // A valid reply with nothing newer clears the state for an automatic check and reports
        // "uptodate" for a manual one. A failed fetch, broken JSON or a refused address leaves the
        // earlier offer for an automatic check and shows "error" for a manual one. An empty body
        // and a JSON list count as nothing newer, not as errors.
        const QList<Row> rows{
            {"https on the feed's host", doc(feedWith("0.2.0", 1, linuxAt("https://127.0.0.1/quilta_0.2.0_amd64.deb"))), 200,
             "download", "download", "https://127.0.0.1/quilta_0.2.0_amd64.deb"},
            {"http on the loopback feed's host", doc(feedWith("0.2.0", 1, linuxAt(same))), 200, "download", "download", same},
            {"same version, higher build", doc(feedWith("0.1.0", 4, linuxAt(same))), 200, "download", "download", same},
            {"another host", doc(feedWith("0.2.0", 1, linuxAt("https://downloads.example.com/q.deb"))), 200, "unchanged",
             "error", {}},
            {"another name for loopback", doc(feedWith("0.2.0", 1, linuxAt("http://localhost/q.deb"))), 200, "unchanged",
             "error", {}},
            {"no Linux entry", doc(feedWith("0.2.0", 1, QJsonObject{{"darwin-universal", QJsonObject{{"url", "https://127.0.0.1/q.dmg"}}}})),
             200, "none", "uptodate", {}},
            {"same version and build", doc(feedWith("0.1.0", 3, linuxAt(same))), 200, "none", "uptodate", {}},
            {"older", doc(feedWith("0.0.9", 50, linuxAt(same))), 200, "none", "uptodate", {}},
            {"no version", doc(QJsonObject{{"platforms", linuxAt(same)}}), 200, "none", "uptodate", {}},
            {"empty body", QByteArray(), 200, "none", "uptodate", {}},
            {"a list", QByteArrayLiteral("[1,2]"), 200, "none", "uptodate", {}},
            {"bad JSON", QByteArrayLiteral("{\"version\": \"0.2.0\","), 200, "unchanged", "error", {}},
            {"HTTP 404 with a JSON body", QByteArrayLiteral("{\"error\":\"not_found\"}"), 404, "unchanged", "error", {}},
            {"connection cut", QByteArrayLiteral("drop"), 0, "unchanged", "error", {}},
        };
        // Each entry becomes two test rows, one automatic and one manual, named after the entry so
        // that a failure shows which kind of check it was.
        for (const Row& r : rows) {
            QTest::addRow("automatic, %s", r.name) << false << r.reply << r.status << QString::fromLatin1(r.automatic) << r.url;
            QTest::addRow("manual, %s", r.name) << true << r.reply << r.status << QString::fromLatin1(r.manual) << r.url;
        }
    }
    void outcome() {
        QFETCH(bool, manual);
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(QString, url);
        const QString feedBase = feed().baseUrl().toString();
        // The placeholder is replaced in the reply and in the expected address alike, so both name
        // the same server.
        reply.replace("%FEED%", feedBase.toUtf8());
        url.replace(QStringLiteral("%FEED%"), feedBase);
        if (reply == "drop") feed().on(Route::get("latest.json"), Reply::drop());
        else feed().on(Route::get("latest.json"), Reply::text(reply, "application/json", status));
        // An earlier offer is set before the check; starting from an empty state, "none" and
        // "unchanged" would look the same.
        updater().state().set(kEarlierOffer);

        runTask(updater().check(manual));
        // At least one request, not exactly one: the number is left open here, and the headers are
        // checked on the first.
        QCOMPARE(feed().requestCount(Route::get("latest.json")) >= 1, true);
        const RecordedRequest sent = feed().requests(Route::get("latest.json")).first();
        QCOMPARE(sent.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(sent.header("User-Agent"), Api::userAgent().toUtf8());
        // The feed must not receive the session's token, so the request has to go out without this
        // header.
        QVERIFY(!sent.hasHeader("Authorization"));
        // The running flag must be cleared after failures too. Left set, it would make later
        // checks return at once.
        QVERIFY(!updater().checking());

        const State state = updater().state().value();
        if (expected == QLatin1String("unchanged")) {
            QCOMPARE(state, State(kEarlierOffer));
        } else if (expected == QLatin1String("none")) {
            QCOMPARE(state, State());
        } else if (expected == QLatin1String("uptodate")) {
            // The version reported is the installed one, not the feed's: the "older" row announces
            // 0.0.9 and still expects 0.1.0.
            QCOMPARE(state, State(QJsonObject{{"state", "uptodate"}, {"version", "0.1.0"}}));
        } else if (expected == QLatin1String("error")) {
            // Checked before the state is dereferenced. The message only has to be non-empty,
            // because its wording depends on the kind of failure.
            QVERIFY(state);
            QCOMPARE(state->value("state").toString(), QStringLiteral("error"));
            QVERIFY(!state->value("message").toString().isEmpty());
        } else {
            // Read from the reply because the offered version varies: the row with the higher
            // build offers 0.1.0, the installed version, and the others 0.2.0.
            const QString version = QJsonDocument::fromJson(reply).object().value("version").toString();
            QCOMPARE(state, State(QJsonObject{{"state", "download"}, {"version", version},
                                              {"notes", "Listas mais rápidas"}, {"url", url}}));
        }
    }

    // Uses a manual check, since an automatic one would drop the error without a word. The
    // comparison covers the whole state, so the refused address must not appear in it as a url.
    void aForeignAddressIsNamedInTheError() {
        feed().on(Route::get("latest.json"), Reply::json(feedWith("0.2.0", 1, linuxAt("https://evil.test/q.deb"))));
        runTask(updater().check(true));
        QCOMPARE(updater().state().value(),
                 State(QJsonObject{{"state", "error"}, {"message", "URL de atualização fora do domínio permitido"}}));
    }

    // Notes in the UI language, else English, else none.
    void notesFollowTheLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("notes");
        QTest::newRow("ja") << "ja" << "リストが速くなりました";
        QTest::newRow("vi: English") << "vi" << "Faster lists";
    }
    void notesFollowTheLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, notes);
        // Replaces the Portuguese set by init() before the check, so the notes are chosen for the
        // row's language from the start.
        AppLang::code().set(lang);
        feed().on(Route::get("latest.json"), Reply::json(feedWith("0.2.0", 1, linuxAt("https://127.0.0.1/q"))));
        runTask(updater().check(false));
        // Ends the test here if nothing was published; the lines below dereference the state.
        QVERIFY(updater().state().value());
        QCOMPARE(updater().state().value()->value("notes").toString(), notes);

        // A change of language re-reads the offer's notes at once, without another check; the
        // rest of the offer stays.
        const QJsonObject before = *updater().state().value();
        // Counted before the language changes, so that the final comparison can show that no
        // further request was sent.
        const int requests = feed().requestCount(Route::get("latest.json"));
        AppLang::code().set(QStringLiteral("pt"));
        // Read right after the change with no wait, so the notes have to be updated within set()
        // itself.
        QCOMPARE(updater().state().value()->value("notes").toString(), QStringLiteral("Listas mais rápidas"));
        // The feed has no Spanish notes. Going from Portuguese to English shows that all languages
        // of the feed are kept with the offer and not just the text last displayed.
        AppLang::code().set(QStringLiteral("es"));
        QCOMPARE(updater().state().value()->value("notes").toString(), QStringLiteral("Faster lists"));
        // Built from the offer as it was, with the notes alone replaced, so a changed version,
        // address or state would fail the comparison.
        QJsonObject expected = before;
        expected.insert(QStringLiteral("notes"), QStringLiteral("Faster lists"));
        QCOMPARE(*updater().state().value(), expected);
        QCOMPARE(feed().requestCount(Route::get("latest.json")), requests);
    }

    // 20 s after start, then every four hours; a second start adds no second periodic timer.
    void checksOnTheClock() {
        // Installed before start(), so that the updater's timers are set on this clock and time
        // passes only through advance().
        ManualClock& clock = env_->useManualClock(1'700'000'000'000LL);
        feed().on(Route::get("latest.json"), Reply::json(feedWith("0.2.0", 1, linuxAt("https://127.0.0.1/q"))));
        const auto requests = [this] { return feed().requestCount(Route::get("latest.json")); };
        updater().start();
        updater().start();
        // Stops one millisecond short of the first check, so the next advance(1) pins the moment
        // exactly.
        clock.advance(DesktopUpdater::kFirstCheckMs - 1);
        QCOMPARE(requests(), 0);
        clock.advance(1);
        // Waits for the count and for the end of the check: the server counts the request before
        // the updater has processed the reply, and the state is read next.
        QVERIFY(waitUntil([&] { return requests() == 1 && !updater().checking(); }, 5000));
        QCOMPARE(updater().state().value()->value("state").toString(), QStringLiteral("download"));
        // The period runs from start(), not from the first check. 20 s have passed, so 14,400,000
        // - 20,000 - 1 = 14,379,999 ms more stop one millisecond before the four hours are up.
        clock.advance(DesktopUpdater::kPeriodMs - DesktopUpdater::kFirstCheckMs - 1);
        QCOMPARE(requests(), 1);
        clock.advance(1);
        QVERIFY(waitUntil([&] { return requests() == 2 && !updater().checking(); }, 5000));
        clock.advance(DesktopUpdater::kPeriodMs);
        QVERIFY(waitUntil([&] { return requests() == 3 && !updater().checking(); }, 5000));
        // The next check waits a whole period, and nothing else can send meanwhile: a check starts
        // only from the clock's timers, and that one is the only timer left.
        QCOMPARE(clock.nextDueIn(), qint64(DesktopUpdater::kPeriodMs));
        // One timer in all: the first check's timer is used up, and the second start() left no
        // periodic timer of its own.
        QCOMPARE(clock.pendingTimers(), 1);
        QVERIFY(!updater().checking());
        QCOMPARE(requests(), 3);
    }

    // A manual check while another runs returns at once without publishing; "check now" waits
    // for the running one and then checks itself.
    void overlappingChecksSendOneRequest() {
        // The reply is held back for 300 ms so that the first check is still running when the
        // second is made. The feed matches the installed version, so neither check can produce an
        // offer.
        feed().on(Route::get("latest.json"), Reply::json(feedWith("0.1.0", 3, linuxAt("https://127.0.0.1/q"))).after(300));
        const auto requests = [this] { return feed().requestCount(Route::get("latest.json")); };
        updater().state().set(kEarlierOffer);
        int published = 0;
        // Connected after the earlier offer was set, so that this assignment is not counted.
        connect(&updater().state(), &ObservableBase::changed, this, [&published] { ++published; });
        fireAndForget(updater().check(false));
        // The check marks itself as running before it first waits, so the flag is already set when
        // fireAndForget() returns.
        QVERIFY(updater().checking());
        runTask(updater().check(true));
        // Neither check has published so far: the manual one gave way, and the automatic one is
        // still waiting for its reply.
        QCOMPARE(published, 0);
        QVERIFY(updater().checking());
        QVERIFY(waitUntil([&] { return !updater().checking(); }, 5000));
        QCOMPARE(requests(), 1);
        QCOMPARE(updater().state().value(), State());  // the automatic check found nothing newer

        // Starts another automatic check so that checkNow() meets one in progress. Had it simply
        // called check(), that call would have returned without a request and left the user with
        // no answer.
        fireAndForget(updater().check(false));
        const QString told = runTask(updater().checkNow());
        // One request from the first part, one from the automatic check just started, and one that
        // checkNow() sends itself.
        QCOMPARE(requests(), 3);
        QCOMPARE(told, QStringLiteral("Você está na versão mais recente."));
        // The manual outcome is the one that remains: the automatic check ended with an empty
        // state, then checkNow() published "uptodate".
        QCOMPARE(updater().state().value(), State(QJsonObject{{"state", "uptodate"}, {"version", "0.1.0"}}));
    }
};
QUILTA_TEST(DesktopUpdaterCheckTest)

#include "test_desktop_updater.moc"
