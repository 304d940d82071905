// The home banners: which show, in which order, with which texts and actions.
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/home/lists/home_banners.h"
#include "support/test_registry.h"

#include <QtCore/QDateTime>
#include <QtTest/QtTest>

using namespace quilta;

// Lets QTest keep BannerInputs in a data column. The macro has to stand outside any namespace,
// hence the full name.
Q_DECLARE_METATYPE(quilta::BannerInputs)

namespace {

// Sets only these two fields; the rest keep their defaults, so other banners appear only when a
// row adds their input.
BannerInputs offline(qint64 outbox) {
    BannerInputs in;
    in.online = false;
    in.outboxCount = outbox;
    return in;
}

QStringList idsOf(const QList<BannerSpec>& banners) {
    QStringList ids;
    for (const BannerSpec& b : banners) ids << b.id;
    return ids;
}

}  // namespace

// Feeds hand-made inputs to decideBanners and checks the returned specs, without creating any
// widget. The first table fixes which banners appear and in what order; the later tests rely on
// that order when they index the result.
class HomeBannersTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, because the expected texts are the English ones.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void decisionOrder_data() {
        QTest::addColumn<BannerInputs>("inputs");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("nothing applies") << BannerInputs{} << QStringList{};
        QTest::newRow("offline with unsent messages") << offline(3) << QStringList{"offline", "outbox"};
        BannerInputs stale;
        // A stale mark with time 0 is still a set mark and must show the banner; staleTexts covers
        // the words it gets.
        stale.syncStale = SyncStale{0};
        QTest::newRow("stale while online") << stale << QStringList{"stale"};
        BannerInputs staleOffline = stale;
        staleOffline.online = false;
        QTest::newRow("stale hidden while offline") << staleOffline << QStringList{"offline"};
        // Copied from stale, so both conditions hold here and the row proves that the unreachable
        // server wins over the stale banner.
        BannerInputs noServer = stale;
        noServer.serverReachable = false;
        QTest::newRow("the server not answering says so, not stale") << noServer << QStringList{"server_offline"};
        // Now three conditions hold at once: no internet, no server and stale data. Only the
        // offline banner may remain.
        BannerInputs noServerOffline = noServer;
        noServerOffline.online = false;
        QTest::newRow("no internet says more") << noServerOffline << QStringList{"offline"};
        BannerInputs upToDate;
        // A desktop update state being present is not enough for a banner; "uptodate" must be
        // filtered out by its state.
        upToDate.desktopUpdate = DesktopUpdateState{"uptodate", "", "", ""};
        QTest::newRow("up to date shows nothing") << upToDate << QStringList{};
        BannerInputs all = offline(1);
        all.desktopUpdate = DesktopUpdateState{"download", "QUILTA 2.0 is available", "Faster lists", "https://x.test/dl"};
        all.offer = QJsonObject{{"channel", "store"}, {"name", "2.0"}, {"far", false}};
        // Stale is set as well but missing from the expected ids, since being offline hides it
        // even when the other banners show.
        all.syncStale = SyncStale{5};
        QTest::newRow("everything at once, in order") << all << QStringList{"desktop_update", "offer", "offline", "outbox"};
        BannerInputs ready;
        ready.desktopUpdate = DesktopUpdateState{"ready", "Restart to update", "", ""};
        QTest::newRow("ready") << ready << QStringList{"desktop_update"};
    }
    void decisionOrder() {
        QFETCH(BannerInputs, inputs);
        QFETCH(QStringList, ids);
        // Comparing whole lists catches a wrong order and an extra banner as well as a missing
        // one.
        QCOMPARE(idsOf(decideBanners(inputs)), ids);
    }

    void offlineAndOutboxTexts() {
        const QList<BannerSpec> b = decideBanners(offline(3));
        QCOMPARE(b[0].title, QStringLiteral("No internet"));
        QCOMPARE(b[0].tone, BannerTone::Warning);
        QCOMPARE(b[0].action, BannerAction::None);
        QVERIFY(b[0].subtitle.startsWith(QStringLiteral("You can keep writing")));
        QCOMPARE(b[1].title, QStringLiteral("3 messages waiting for the network"));
        QCOMPARE(b[1].tone, BannerTone::Info);
        QVERIFY(b[1].subtitle.isEmpty());
        QCOMPARE(b[1].action, BannerAction::RetryOutbox);
        // A count of 1 takes the singular wording, while 3 above takes the plural.
        QCOMPARE(decideBanners(offline(1))[1].title, QStringLiteral("1 message waiting for the network"));
    }

    void serverOfflineTexts() {
        BannerInputs in;
        in.serverReachable = false;
        const BannerSpec b = decideBanners(in).first();
        QCOMPARE(b.title, QStringLiteral("No connection to the server"));
        QVERIFY(b.subtitle.startsWith(QStringLiteral("Trying again.")));
        QCOMPARE(b.tone, BannerTone::Warning);
        QCOMPARE(b.action, BannerAction::ForceRefresh);
    }

    void staleTexts() {
        BannerInputs in;
        // Time 0 means no data was ever loaded, so the subtitle has no date to name. The real time
        // set further down switches it to the dated wording.
        in.syncStale = SyncStale{0};
        BannerSpec b = decideBanners(in).first();
        QCOMPARE(b.title, QStringLiteral("Could not refresh"));
        QCOMPARE(b.subtitle, QStringLiteral("Your data has not loaded yet. Tap to try again."));
        QCOMPARE(b.tone, BannerTone::Problem);
        QCOMPARE(b.action, BannerAction::ForceRefresh);
        // Built in local time, so the expected 09:30 holds in whatever time zone the test runs.
        // The day part comes from dayHeader itself, so its wording is not fixed here.
        const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
        in.syncStale = SyncStale{when.toMSecsSinceEpoch()};
        b = decideBanners(in).first();
        QCOMPARE(b.subtitle, QStringLiteral("You are seeing data from %1 09:30. Tap to try again.").arg(dayHeader(when)));
    }

    void offers_data() {
        QTest::addColumn<QJsonObject>("offer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        // Tone and action travel as int, so the enums need no metatype declaration of their own;
        // the test casts the results the same way.
        QTest::addColumn<int>("tone");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("url");
        // Without a "far" key the offer counts as near: an Info tone and the version name in the
        // title.
        QTest::newRow("store, near") << QJsonObject{{"channel", "store"}, {"name", "2.1"}, {"url", "https://s.test"}}
                                     << "Update available: 2.1" << "Tap to update on the store" << int(BannerTone::Info)
                                     << int(BannerAction::OpenUrl) << "https://s.test";
        // Being far behind changes the title and raises the tone to Problem, and the offer's own
        // notes take the place of the standard subtitle.
        QTest::newRow("store, far, with notes")
            << QJsonObject{{"channel", "store"}, {"name", "3.0"}, {"far", true}, {"notes", "Security fixes"}}
            << "Your version is out of date" << "Security fixes" << int(BannerTone::Problem) << int(BannerAction::OpenUrl)
            << "";
        // The number 1 for "far" counts as true, just like the boolean in the row above. The
        // channel picks the install action and its own subtitle.
        QTest::newRow("package channel keeps its own words")
            << QJsonObject{{"channel", "apk"}, {"name", "2.2"}, {"far", 1}} << "Your version is out of date"
            << "Tap to download and install the new version" << int(BannerTone::Problem)
            << int(BannerAction::InstallPackage) << "";
        // Wrong types must not break the banner: channel 5 is handled as the store, a null name
        // leaves the title ending after the colon, "yes" does not count as far, and notes that are
        // an array give the standard subtitle.
        QTest::newRow("odd types read leniently")
            << QJsonObject{{"channel", 5}, {"name", QJsonValue::Null}, {"far", "yes"}, {"notes", QJsonArray{}}}
            << "Update available: " << "Tap to update on the store" << int(BannerTone::Info) << int(BannerAction::OpenUrl)
            << "";
    }
    void offers() {
        QFETCH(QJsonObject, offer);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(int, tone);
        QFETCH(int, action);
        QFETCH(QString, url);
        BannerInputs in;
        in.offer = offer;
        const QList<BannerSpec> b = decideBanners(in);
        // Checked before the indexing below, since a failed QCOMPARE leaves the function and b[0]
        // needs an entry.
        QCOMPARE(b.size(), 1);
        QCOMPARE(b[0].title, title);
        QCOMPARE(b[0].subtitle, subtitle);
        QCOMPARE(int(b[0].tone), tone);
        QCOMPARE(int(b[0].action), action);
        QCOMPARE(b[0].url, url);
    }

    void desktopUpdateActions() {
        BannerInputs in;
        in.desktopUpdate = DesktopUpdateState{"download", "New version", "notes", "https://dl.test/q.deb"};
        BannerSpec b = decideBanners(in).first();
        QCOMPARE(b.action, BannerAction::OpenUrl);
        QCOMPARE(b.url, QStringLiteral("https://dl.test/q.deb"));
        QCOMPARE(b.subtitle, QStringLiteral("notes"));
        // Only the state changes; the address stays set. "installing" must still offer no action,
        // which shows that the state decides and not the presence of a link.
        in.desktopUpdate->state = "installing";
        QCOMPARE(decideBanners(in).first().action, BannerAction::None);
        in.desktopUpdate->state = "ready";
        QCOMPARE(decideBanners(in).first().action, BannerAction::InstallDesktopUpdate);
    }
};

// The test class with Q_OBJECT is defined in this .cpp file, so the moc output is included after
// it.
QUILTA_TEST(HomeBannersTest)
#include "test_banners.moc"
