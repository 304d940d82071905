// The drawer's data and switch, the recent searches and scheduled sends, and the module's entry
// points: one start per run, the sign-out wipe, the retry and the one token set.
#include "mail/core/cache.h"
#include "mail/core/theme.h"
#include "mail/lettra_embed_screen.h"
#include "mail/lettra_kit.h"
#include "mail/whats_new.h"
#include "mail/screens/mail_loaders.h"
#include "mail/widgets/common.h"
#include "mail/widgets/drawer_state.h"
#include "mail/mail_home_env.h"
#include "platform/prefs.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

// The drawer and loader objects are made per test, but the message bar, the image cache, the theme
// and the release notes are shared by the whole process. Tests that touch these compare with an
// earlier value or put them back at the end.
class MailDrawerTest : public QObject {
    Q_OBJECT
private slots:
    void quotaColours_data() {
        QTest::addColumn<QJsonObject>("quota");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("share");
        QTest::addColumn<bool>("unlimited");
        const quint32 accent = 0xFF0D6EFD;
        QTest::newRow("800 of 1000") << QJsonObject{{"used", 800}, {"limit", 1000}} << accent << 0.8 << false;
        // Exactly 95 percent is still amber and 951 of 1000 is already red, so red begins strictly
        // above 0.95. Amber begins somewhere above 0.8, which keeps the accent, and has begun by
        // 0.9.
        QTest::newRow("950 of 1000") << QJsonObject{{"used", 950}, {"limit", 1000}} << QuotaFigures::kAmber << 0.95 << false;
        QTest::newRow("951 of 1000") << QJsonObject{{"used", 951}, {"limit", 1000}} << QuotaFigures::kRed << 0.951 << false;
        // 5000 of 1000 would be a share of 5, which is cut to 1.0 so that the gauge cannot be more
        // than full.
        QTest::newRow("over the limit") << QJsonObject{{"used", 5000}, {"limit", 1000}} << QuotaFigures::kRed << 1.0 << false;
        // A limit of 0, a missing limit and a limit of the wrong type all mean unlimited, with a
        // share of 0 and the accent colour. No division by the limit takes place in effect. The
        // unlimited flag also wins over a limit of 1000 that is present.
        QTest::newRow("limit 0") << QJsonObject{{"used", 951}, {"limit", 0}} << accent << 0.0 << true;
        QTest::newRow("unlimited") << QJsonObject{{"used", 951}, {"limit", 1000}, {"unlimited", true}} << accent << 0.0 << true;
        QTest::newRow("no limit") << QJsonObject{{"used", 10}} << accent << 0.0 << true;
        QTest::newRow("texts") << QJsonObject{{"used", "900"}, {"limit", "1000"}} << QuotaFigures::kAmber << 0.9 << false;
        QTest::newRow("wrong types") << QJsonObject{{"used", QJsonArray{}}, {"limit", QJsonObject{}}} << accent << 0.0 << true;
    }
    void quotaColours() {
        QFETCH(QJsonObject, quota);
        const QuotaFigures q = QuotaFigures::from(quota);
        QTEST(q.colour(0xFF0D6EFD), "colour");
        QFETCH(double, share);
        // The share is a quotient of doubles, so it is compared within a small tolerance instead
        // of exactly.
        QVERIFY(qAbs(q.share - share) < 1e-9);
        QTEST(q.unlimited, "unlimited");
        // The separator stands between used and limit, so an unlimited mailbox must show its usage
        // without it.
        QCOMPARE(q.text().contains(QStringLiteral(" / ")), !q.unlimited);
    }

    void loadShowsQuotaEvenWhenFoldersFail() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        // The failing route is set after the start, so the error meets the drawer's own load and
        // not the opening of the mailbox.
        env.servers.mail().on(Route::get(QStringLiteral("api/mobile/v1/folders")), Reply::error(500, QStringLiteral("boom")));
        DrawerState drawer(env.state(), {});
        runTask(drawer.load());
        QVERIFY(drawer.tags().isEmpty());
        QVERIFY(drawer.quota());
        // 16106127360 does not fit in 32 bits, so the limit is read and compared as a 64-bit
        // integer.
        QCOMPARE(drawer.quota()->value(QStringLiteral("limit")).toInteger(), 16106127360LL);
    }

    // The hooks write into one list, so the test checks both that each is called and in which
    // order. The exact comparison at the end also shows that the two ignored taps called none of
    // them.
    void switchSequence() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2), {}, {QStringLiteral("bo@x.test")});
        env.start();
        QStringList steps;
        DrawerState::Hooks hooks;
        hooks.closeDrawer = [&steps] { steps << QStringLiteral("close"); };
        hooks.onPick = [&steps](const QString& path, const QString& label) { steps << QStringLiteral("pick ") + path + QLatin1Char(' ') + label; };
        hooks.onChanged = [&steps] { steps << QStringLiteral("changed"); };
        DrawerState drawer(env.state(), hooks);
        QVERIFY(drawer.accountRowsShown());
        // The requests made by the start are cleared, so the paths compared below belong to the
        // switch alone.
        env.servers.mail().clearRequests();
        // The active address as exact text asks nothing.
        runTask(drawer.switchTo(QStringLiteral("ana@x.test")));
        QVERIFY(env.mailPaths().isEmpty());
        // The task is kept and not yet run to its end. The switch has already begun when the call
        // returns, which is why switching() is true on the next line and a second tap can be tried
        // in between.
        auto first = drawer.switchTo(QStringLiteral("bo@x.test"));
        QVERIFY(drawer.switching());
        // A tap while the switch runs does nothing.
        runTask(drawer.switchTo(QStringLiteral("ana@x.test")));
        runTask(std::move(first));
        QVERIFY(!drawer.switching());
        QCOMPARE(env.mailCalls(QStringLiteral("accounts/switch")).size(), 1);
        QCOMPARE(env.mailPaths(), (QStringList{"accounts/switch", "me", "folders", "quota"}));
        QCOMPARE(steps, (QStringList{"close", "pick INBOX " + L::t(QStringLiteral("folder_inbox")), "changed"}));
        QCOMPARE(env.state().me()->activeAccount, QStringLiteral("bo@x.test"));
    }

    void failedSwitchShowsItsText() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2), {}, {QStringLiteral("bo@x.test")});
        env.start();
        int picks = 0;
        DrawerState::Hooks hooks;
        // The other two hooks stay unset, so the drawer also has to cope with hooks that nobody
        // supplied.
        hooks.onPick = [&picks](const QString&, const QString&) { ++picks; };
        DrawerState drawer(env.state(), hooks);
        runTask(drawer.switchTo(QStringLiteral("nobody@x.test")));
        QCOMPARE(picks, 0);
        QVERIFY(!drawer.switching());
        // The failure is shown in the shared message bar, marked as an error, while the active
        // account stays what it was.
        QVERIFY(MailMessageBar::I().current() && MailMessageBar::I().current()->error);
        QCOMPARE(env.state().me()->activeAccount, QStringLiteral("ana@x.test"));
    }

    void recentSearches_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("loaded");
        // A null text stands for a preference that was never written, and recentSearches tests
        // isNull() to skip the write. An empty stored text would be a different case.
        QTest::newRow("absent") << QString() << QStringList{};
        // Loading drops empty entries and turns a number into text, so 42 comes back as "42". Text
        // that cannot be parsed and JSON that is not a list both give an empty list.
        QTest::newRow("empty text, word and number") << R"(["", "invoice", 42])" << QStringList{"invoice", "42"};
        QTest::newRow("not JSON") << "[\"invoice\"" << QStringList{};
        QTest::newRow("not a list") << R"({"a": 1})" << QStringList{};
    }
    void recentSearches() {
        QFETCH(QString, stored);
        MailHomeEnv env;
        if (!stored.isNull()) quilta::Prefs::I().setString(AppState::prefKey(QLatin1String(RecentSearches::kPrefKey)), stored);
        QTEST(RecentSearches::load(), "loaded");
    }

    void rememberingASearch_data() {
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("newest first") << QStringList{"a", "b"} << " c " << QStringList{"c", "a", "b"};
        // The entry is matched without regard to case and the new spelling replaces the old one:
        // "Invoice" disappears and "INVOICE" stands first.
        QTest::newRow("same ignoring case moves up") << QStringList{"a", "Invoice", "b"} << "INVOICE" << QStringList{"INVOICE", "a", "b"};
        // With "7" put in front there are seven entries, and the oldest one, "6", falls off the
        // end.
        QTest::newRow("at most six") << QStringList{"1", "2", "3", "4", "5", "6"} << "7" << QStringList{"7", "1", "2", "3", "4", "5"};
        // An empty query adds nothing, but the list is still tidied: the blank entry goes, and "A"
        // is dropped as a repeat of the "a" before it.
        QTest::newRow("empty query keeps the list") << QStringList{"a", " ", "A"} << "  " << QStringList{"a"};
    }
    void rememberingASearch() {
        QFETCH(QStringList, current);
        QFETCH(QString, query);
        // remember() works on the list it is given and returns a new one; keeping it is the
        // separate step store(). The list read back must be the same, so the tidied form survives
        // a save and a load unchanged.
        const QStringList after = RecentSearches::remember(current, query);
        QTEST(after, "after");
        MailHomeEnv env;
        RecentSearches::store(after);
        QCOMPARE(RecentSearches::load(), after);
    }

    void scheduledKeepsOldListWhileReloading() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        env.servers.mail().on(Route::get(QStringLiteral("api/mobile/v1/scheduled")),
                              Reply::json(QJsonObject{{"scheduled", QJsonArray{QJsonObject{{"id", "s1"}, {"subject", "Hi"}}}}}));
        ScheduledLoader loader(env.state());
        // Before the first answer there is no list at all, which is different from an empty one.
        QVERIFY(!loader.items());
        runTask(loader.load());
        QCOMPARE(loader.items()->size(), 1);
        env.servers.mail().on(Route::get(QStringLiteral("api/mobile/v1/scheduled")), Reply::error(500, QStringLiteral("down")));
        runTask(loader.load());
        QVERIFY(loader.error());
        // Looked at while the third load is still under way: the old error is cleared as soon as
        // the load begins, and the one item from the first load is still there. The route keeps
        // failing, so this item cannot come from a new answer.
        auto again = loader.load();
        QVERIFY(!loader.error());
        QCOMPARE(loader.items()->size(), 1);
        // The task is run to its end so that it does not outlive the loader it works on.
        runTask(std::move(again));
    }

    void startsOncePerRun() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2));
        // Both starts are begun before either is waited for, so the second one meets a start in
        // progress, and the third call meets a finished one. All three must share a single
        // exchange.
        auto a = LettraKit::start(&env.host);
        auto b = LettraKit::start(&env.host);
        runTask(std::move(a));
        runTask(std::move(b));
        runTask(LettraKit::start(&env.host));
        QCOMPARE(env.backend.exchanges(), 1);
        QVERIFY(env.state().isRunning());
        // A second page opened in the same run shows the mailbox at once.
        LettraEmbedScreen page(&env.host, {}, QStringLiteral("https://mail.example"));
        QCOMPARE(page.stateName(), QStringLiteral("running"));
        QVERIFY(page.home());
    }

    // The stored token has to go even though this run has no host and no session. The device id is
    // kept across the sign-out, and the server is not told, since the count of logout requests
    // stays 0.
    void signOutWipesWithoutOpening() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2));
        env.start();
        QVERIFY(!env.mailSecrets->entries().value(AppState::k(QStringLiteral("token"))).isEmpty());
        const QString deviceId = env.mailSecrets->entries().value(AppState::k(QStringLiteral("device_id")));
        // A new run in which the mailbox is never opened.
        env.newRun();
        QVERIFY(!env.state().hasHost());
        runTask(LettraKit::signOut());
        QVERIFY(env.mailSecrets->entries().value(AppState::k(QStringLiteral("token"))).isEmpty());
        QVERIFY(env.mailSecrets->entries().value(AppState::k(QStringLiteral("owner"))).isEmpty());
        QCOMPARE(env.mailSecrets->entries().value(AppState::k(QStringLiteral("device_id"))), deviceId);
        QCOMPARE(env.mailRequests(QStringLiteral("auth/logout")), 0);
    }

    void signOutTellsTheServerWhenSignedIn() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2));
        env.start();
        runTask(LettraKit::signOut());
        QCOMPARE(env.mailRequests(QStringLiteral("auth/logout")), 1);
        QVERIFY(!env.state().isRunning());
        QVERIFY(env.mailSecrets->entries().value(AppState::k(QStringLiteral("token"))).isEmpty());
        // The next opening starts afresh.
        runTask(LettraKit::start(&env.host));
        // One exchange belongs to the first start and one to the start after the sign-out, so the
        // total of 2 shows that no old session was reused.
        QCOMPARE(env.backend.exchanges(), 2);
    }

    // The text in the refused ticket is what the person reads, so it is compared as it was sent.
    // Removing the override brings back the backend's normal reply, and the same page then reaches
    // "running" without being built again.
    void failedStartThenRetry() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2));
        env.backend.ticketReplyOverride = QJsonObject{{"ok", false}, {"message", "Mail is resting"}};
        LettraEmbedScreen page(&env.host, {}, QStringLiteral("https://mail.example"));
        QCOMPARE(page.stateName(), QStringLiteral("starting"));
        QVERIFY(waitUntil([&page] { return page.stateName() == QLatin1String("failed"); }, 10000));
        auto* why = page.findChild<QLabel*>(QStringLiteral("lettra-embed-why"));
        QVERIFY(why);
        QCOMPARE(why->text(), QStringLiteral("Mail is resting"));
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("lettra-embed-back")));
        env.backend.ticketReplyOverride.reset();
        page.retry();
        // Checked with no wait, so retry() must leave the failed state at once and not when the
        // next answer arrives.
        QCOMPARE(page.stateName(), QStringLiteral("starting"));
        QVERIFY(waitUntil([&page] { return page.stateName() == QLatin1String("running"); }, 10000));
        QVERIFY(!page.retrying());
    }

    void oneTokenSet() {
        const LettraTheme once = LettraKit::extendTheme(false, QStringLiteral("Noto Sans"));
        const LettraTheme twice = LettraKit::extendTheme(false, QStringLiteral("Noto Sans"));
        QCOMPARE(once, twice);
        // extendTheme() also installs what it returns, so lettraTheme() gives the same set.
        // Applying it twice must not shift the colours.
        QCOMPARE(lettraTheme(), twice);
        QCOMPARE(twice.tokens.accent, 0xFF0D6EFDu);
        QCOMPARE(twice.tokens.accentWeak, 0xFFEFF6FFu);
        QCOMPARE(twice.tokens.accentInk, 0xFF0A58CAu);
        QVERIFY(!twice.tokens.dark);
        QVERIFY(LettraKit::extendTheme(true).tokens.dark);
        QCOMPARE(lettraTheme().tokens.accent, 0xFF0D6EFDu);
        // The dark call above changed the set that the whole process uses, so the light one is put
        // back for the tests that follow.
        LettraKit::extendTheme(false);
    }

    void releaseNotesOfTheModule() {
        MailHomeEnv env;
        // The release notes are one object per process. They are reset before the checks so that
        // no earlier test shows through, and again at the end because the language was changed to
        // pt here.
        resetWhatsNewForTest();
        quilta::whatsnew::VarenoWhatsNew& notes = whatsNew();
        QCOMPARE(&notes, &whatsNew());
        QCOMPARE(notes.app(), QStringLiteral("lettra"));
        QCOMPARE(notes.feedUrl().path(), QStringLiteral("/api/whats_new"));
        QCOMPARE(notes.maxReleases(), 3);
        QCOMPARE(notes.timeoutMs(), 4000);
        QCOMPARE(notes.seenKey(), QStringLiteral("vareno_whats_new.lettra.seen"));
        env.state().setLanguage(QStringLiteral("pt"));
        QCOMPARE(notes.resolveLanguage(), QStringLiteral("pt"));
        resetWhatsNewForTest();
    }

    // A photo whose fetch failed (a server error, no network) is asked again a little later,
    // not left as initials for the session; a "no photo" answer is kept.
    void failedAvatarIsAskedAgain_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("again");
        QTest::newRow("server error") << 500 << true;
        QTest::newRow("no photo") << 404 << false;
    }
    void failedAvatarIsAskedAgain() {
        QFETCH(int, status);
        QFETCH(bool, again);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        QImage png(4, 4, QImage::Format_ARGB32);
        png.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        png.save(&buf, "PNG");
        env.backend.avatarPng = bytes;
        env.start();
        // With a clock moved by hand the retry time can be passed without waiting, and no retry
        // can come due by itself during the repaints.
        quilta::ManualClock& clock = env.useManualClock(1'800'000'000'000LL);
        // The error is given for one request only; a later one reaches the backend and gets the
        // red picture.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/avatar/by-email")), Reply::error(status, QStringLiteral("x")));
        AuthImageCache& cache = AuthImageCache::I();
        const QString path = QStringLiteral("avatar/by-email");
        const MailQuery q{{QStringLiteral("email"), QStringLiteral("cy@x.test")}};
        // The cache and its counters are shared by the process, so the test compares with the
        // count found here instead of with zero.
        const int failuresBefore = cache.failures();
        // The result of get() has three forms: no value while nothing is known, a null image for
        // "no photo", and the picture itself. This first call finds nothing and sets off the
        // fetch.
        QVERIFY(!cache.get(path, q));
        // The answer is in: a failure (nothing kept) or "no photo" (kept as none).
        QVERIFY(waitUntil([&] { return cache.failures() > failuresBefore || cache.get(path, q).has_value(); }, 10000));
        QCOMPARE(cache.failures() > failuresBefore, again);
        const int fetchesAfterFirst = cache.fetches();
        // Repaints within the short time do not hammer the server.
        for (int i = 0; i < 5; ++i) cache.get(path, q);
        QCOMPARE(env.mailCalls(path).size(), 1);
        // One millisecond past the retry time, so the result does not depend on whether the limit
        // itself counts as passed.
        clock.advance(AuthImageCache::kRetryMs + 1);
        cache.get(path, q);
        if (again) {
            QVERIFY(waitUntil([&] { return cache.get(path, q).has_value() && !cache.get(path, q)->isNull(); }, 10000));
            QCOMPARE(cache.get(path, q)->width(), 4);
            QCOMPARE(env.mailCalls(path).size(), 2);
        } else {
            QCOMPARE(cache.fetches(), fetchesAfterFirst);
            QCOMPARE(env.mailCalls(path).size(), 1);
            QVERIFY(cache.get(path, q).has_value());
            QVERIFY(cache.get(path, q)->isNull());
        }
        // Both rows ask for the same address. Signing out empties the cache, so the second row
        // does not find what the first one left.
        runTask(LettraKit::signOut());
    }

    void avatarPhotosAreCachedAndDropped() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        QImage png(4, 4, QImage::Format_ARGB32);
        png.fill(Qt::red);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        png.save(&buf, "PNG");
        env.backend.avatarPng = bytes;
        env.start();
        AuthImageCache& cache = AuthImageCache::I();
        const MailQuery q{{QStringLiteral("email"), QStringLiteral("bo@x.test")}};
        QVERIFY(!cache.get(QStringLiteral("avatar/by-email"), q));
        QVERIFY(waitUntil([&] { return cache.get(QStringLiteral("avatar/by-email"), q).has_value(); }, 10000));
        QCOMPARE(cache.get(QStringLiteral("avatar/by-email"), q)->width(), 4);
        for (int i = 0; i < 20; ++i) cache.get(QStringLiteral("avatar/by-email"), q);  // repaints
        QCOMPARE(env.backend.avatarRequests(), 1);
        runTask(LettraKit::signOut());
        // Photos belong to the signed-in mailbox, so none may be left for the next person after
        // the sign-out.
        QCOMPARE(cache.size(), 0);
    }
};

QUILTA_TEST(MailDrawerTest)
#include "test_mail_drawer.moc"
