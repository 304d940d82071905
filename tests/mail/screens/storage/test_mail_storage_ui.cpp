// The mailbox's storage on screen, offscreen: the quota banner by level (one request each, no
// space when silent, a tap to the plan page from the mailbox list), the plan page's cases as a
// table, its refresh (the last request decides; F5 only where refreshing is offered), the
// settings' entries to the backup and plan pages, the demo mailbox's plan and backup, and
// pictures of the banner over the list, the plan page and the backup page at a wide and a
// narrow width.
#include "demo_mail.h"
#include "mail/core/theme.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/mail_list_model.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/screens/storage/backup_page.h"
#include "mail/screens/storage/saas_screens.h"
#include "mail/screens/storage/storage_pages.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_files.h"
#include "mail/mail_settings_env.h"
#include "mail/widgets/folder_drawer.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

using namespace lettra;
using namespace quilta::test;

namespace {

// Pictures go to the directory named in QUILTA_GALLERY_DIR. An unset and an empty variable both
// read as empty here, and both fall back to the system's temporary directory.
QString storageGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Pending events are processed first so that the grab shows the latest layout and text. QVERIFY
// returns from this helper alone: a failed save is recorded against the running test, but the
// caller goes on to its next line.
void storageShot(QWidget& w, const QString& name) {
    QCoreApplication::processEvents();
    const QString file = storageGalleryDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    QVERIFY(w.grab().save(file));
    qInfo("picture: %s", qPrintable(file));
}

// Builds the answer to saas/me. Used and limit are fixed at 13.5 and 15 times 1073741824 bytes,
// which is 90 percent, while the rows pass a different pct such as 87. A test can therefore tell
// whether the screen shows the server's percentage or one worked out from the bytes.
QJsonObject storagePlan(const QString& level, const QJsonValue& pct, const QJsonObject& sendLimit = {}, const QString& company = {}) {
    QJsonObject quota{{"level", level}, {"used", 14495514624.0}, {"limit", 16106127360.0}};
    // A null pct leaves the key out of the document instead of sending a JSON null, and an empty
    // company is left out below in the same way. An empty sendLimit is still sent, as an empty
    // object.
    if (!pct.isNull()) quota.insert("pct", pct);
    QJsonObject doc{{"saas", true},
                    {"email", "ana@x.test"},
                    {"plan", QJsonObject{{"label", "Business"}}},
                    {"quota", quota},
                    {"sendLimit", sendLimit}};
    if (!company.isEmpty()) doc.insert("company", company);
    return doc;
}

// perDay is text while the other three are numbers, so the plan page has to read both forms to
// show 200 and 2000 side by side.
const QJsonObject kStorageLimits{{"perHour", 200}, {"perDay", "2000"}, {"usedHour", 14}, {"usedDay", 163}};

// A mailbox with a few inbox rows and the given plan document (none: a mailbox without a plan).
struct StorageUiEnv : MailSettingsEnv {
    // The plan and the status are set on the backend before start(), so the first request already
    // meets them. A status of 0 goes with the rows that expect the document itself; 500 and 503
    // are used for the failures.
    explicit StorageUiEnv(const std::optional<QJsonObject>& plan, int status = 0) {
        backend.saasMe = plan;
        backend.saasStatus = status;
        QJsonArray accounts{QJsonObject{{"email", "ana@x.test"}, {"displayName", "Ana Lima"}, {"messages", inboxRows(6)}}};
        backend.load(QJsonObject{{"accounts", accounts}, {"settings", fullSettings()}});
        start();
    }
};

// Settled means no more than "not loading": a plan and the empty state both end the wait, so
// callers compare bodyState() afterwards. Calling this right after a refresh works because the
// page turns to "loading" at once; otherwise the old state would end the wait too early.
bool planSettled(MailboxPlanScreen& page) {
    return waitUntil([&page] { return page.bodyState() != QLatin1String("loading"); }, 10000);
}

// A missing label and a hidden one both give an empty string, so a table row with "" accepts
// either. Visibility is asked relative to root, so it depends on the widgets between the label and
// root and not on root itself being on screen.
QString storageText(QWidget& root, const char* name) {
    auto* l = root.findChild<QLabel*>(QLatin1String(name));
    return l && l->isVisibleTo(&root) ? l->text() : QString();
}

}  // namespace

// Each test builds its own StorageUiEnv, so the saas/me counts start from zero and can be compared
// as exact totals. The functions ending in _data fill the tables, and Qt Test runs the function of
// the same name once for every row.
class MailPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The banner by level: amber with the percentage, red when full, nothing (and no space)
    // otherwise or on failure; one request per banner.
    void banner_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("text");
        const QString warn87 = L::t(QStringLiteral("saas_level_warn_store"), {{QStringLiteral("pct"), QStringLiteral("87")}});
        const QString full = L::t(QStringLiteral("saas_level_full_store"));
        QTest::newRow("warn") << storagePlan("warn", 87) << 0 << true << "#fff3cd" << warn87;
        QTest::newRow("critical reads as warn") << storagePlan("critical", 87) << 0 << true << "#fff3cd" << warn87;
        QTest::newRow("full") << storagePlan("full", 100) << 0 << true << "#fce8e6" << full;
        QTest::newRow("ok") << storagePlan("ok", 40) << 0 << false << "" << "";
        // The rows from here to "saas as text" carry a full quota that would raise the red banner
        // on a hosted mailbox. Only the boolean true counts as hosted: the text "true" keeps the
        // banner silent just as false does.
        QTest::newRow("not a hosted mailbox") << QJsonObject{{"saas", false}, {"quota", QJsonObject{{"level", "full"}}}} << 0 << false << "" << "";
        QTest::newRow("saas as text") << QJsonObject{{"saas", "true"}, {"quota", QJsonObject{{"level", "full"}}}} << 0 << false << "" << "";
        QTest::newRow("no quota") << QJsonObject{{"saas", true}} << 0 << false << "" << "";
        // The document is the same as in the "full" row, so the status of 500 alone accounts for
        // the missing banner.
        QTest::newRow("failure") << storagePlan("full", 100) << 500 << false << "" << "";
    }
    void banner() {
        QFETCH(QJsonObject, doc);
        QFETCH(int, status);
        QFETCH(bool, shown);
        QFETCH(QString, strip);
        QFETCH(QString, text);
        StorageUiEnv env(doc, status);
        QWidget host;
        auto* col = new QVBoxLayout(&host);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        auto* banner = new SaasQuotaBanner(&host);
        col->addWidget(banner);
        // The stretch takes the rest of the 300 pixels, so the banner keeps its own height instead
        // of being spread over the host.
        col->addStretch();
        host.resize(600, 300);
        RepliesTaken replies(env.servers.mail());
        host.show();
        // Seeing the request is not enough for the silent rows: a banner that is still waiting
        // looks the same as one that decided to stay hidden. Waiting for the replies as well makes
        // the checks below speak about the answer.
        QVERIFY(waitUntil([&] { return env.mailRequests(QStringLiteral("saas/me")) == 1; }, 5000));
        QVERIFY(replies.waitAll());
        QCOMPARE(banner->shown(), shown);
        QCOMPARE(banner->isVisible(), shown);
        QCOMPARE(env.mailRequests(QStringLiteral("saas/me")), 1);
        if (!shown) {
            QVERIFY(banner->text().isEmpty());
            return;
        }
        QCOMPARE(banner->strip().name(), strip);
        QCOMPARE(banner->text(), text);
        QVERIFY(banner->height() > 0);
        QSignalSpy opened(banner, &SaasQuotaBanner::openPlan);
        // The click is sent as a real mouse event to a point 40 pixels from the left edge, half
        // way down, so it tests that the strip itself takes the tap and emits openPlan exactly
        // once.
        QTest::mouseClick(banner, Qt::LeftButton, {}, QPoint(40, banner->height() / 2));
        QCOMPARE(opened.count(), 1);
    }

    // In the mailbox list: above the messages, and a tap opens the plan page, Back closes it.
    void bannerOpensPlanFromTheList() {
        StorageUiEnv env(storagePlan("warn", 87, kStorageLimits, "Harbourline"));
        HomeScreen home;
        home.resize(1280, 800);
        home.show();
        // The list case has to be reached first, because the comparison below needs rows on screen
        // and a list view with its final position.
        QVERIFY(waitUntil([&] { return home.listCase() == QLatin1String("list"); }, 10000));
        auto* banner = home.findChild<SaasQuotaBanner*>();
        QVERIFY(banner);
        QVERIFY(waitUntil([&] { return banner->isVisible(); }, 5000));
        // The banner and the list view may have different parents, so both top edges are mapped to
        // the home screen before they are compared.
        QVERIFY(banner->mapTo(&home, QPoint(0, 0)).y() < home.listView()->mapTo(&home, QPoint(0, 0)).y());
        // The page is looked up straight after the click with no wait, so opening it must happen
        // within the click. Going back is waited for, as the depth may return to 1 a little later.
        banner->click();
        auto* plan = qobject_cast<MailboxPlanScreen*>(home.topPage());
        QVERIFY(plan);
        QVERIFY(planSettled(*plan));
        QCOMPARE(plan->bodyState(), QStringLiteral("plan"));
        plan->findChild<QAbstractButton*>(QStringLiteral("lettra-page-back"))->click();
        QVERIFY(waitUntil([&] { return home.pageDepth() == 1; }, 3000));
        // The banner asked once; the plan page once more.
        QCOMPARE(env.mailRequests(QStringLiteral("saas/me")), 2);
    }

    // The notice and the bar follow different rules. At 87 percent, "warn" and "critical" share
    // the same notice text, but the bar is amber #f9ab00 for the first and red #d93025 for the
    // second.
    void planPage_data() {
        QTest::addColumn<QJsonObject>("doc");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("limits");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("company");
        const QString accent = mailColor(lettraTheme().tokens.accent).name();
        const QString warn = L::t(QStringLiteral("saas_level_warn_store"), {{QStringLiteral("pct"), QStringLiteral("87")}});
        const QString limits = L::t(QStringLiteral("saas_limits_val"), {{QStringLiteral("h"), QStringLiteral("200")}, {QStringLiteral("d"), QStringLiteral("2000")}});
        const QString used = L::t(QStringLiteral("saas_limits_used"), {{QStringLiteral("h"), QStringLiteral("14")}, {QStringLiteral("d"), QStringLiteral("163")}});
        QTest::newRow("warn with limits") << storagePlan("warn", 87, kStorageLimits, "Harbourline") << 0 << "plan" << warn << "#f9ab00" << 0.87
                                          << "13.5 GB / 15 GB (87%)" << limits << used << "Harbourline";
        QTest::newRow("critical") << storagePlan("critical", 87, kStorageLimits, "Harbourline") << 0 << "plan" << warn << "#d93025" << 0.87
                                  << "13.5 GB / 15 GB (87%)" << limits << used << "Harbourline";
        QTest::newRow("full") << storagePlan("full", 100.0) << 0 << "plan" << L::t(QStringLiteral("saas_level_full_store")) << "#d93025" << 1.0
                              << "13.5 GB / 15 GB (100%)" << "" << "" << "";
        // With no pct the bar is empty and the figures say 0%, although 13.5 of 15 GB are used.
        // The percentage is thus taken from the server's field and is not replaced by a division
        // of used by limit.
        QTest::newRow("ok, no pct, empty limits, no company") << storagePlan("ok", QJsonValue()) << 0 << "plan" << "" << accent << 0.0
                                                              << "13.5 GB / 15 GB (0%)" << "" << "" << "";
        QTest::newRow("not hosted") << QJsonObject{{"saas", false}} << 0 << "empty" << "" << "" << 0.0 << "" << "" << "" << "";
        // A failed request ends in the same empty state as a mailbox that is not hosted, and
        // planPage checks the same title for both.
        QTest::newRow("failure") << storagePlan("warn", 87) << 503 << "empty" << "" << "" << 0.0 << "" << "" << "" << "";
    }
    void planPage() {
        QFETCH(QJsonObject, doc);
        QFETCH(int, status);
        QFETCH(QString, state);
        QFETCH(QString, notice);
        QFETCH(QString, bar);
        QFETCH(double, fill);
        QFETCH(QString, figures);
        QFETCH(QString, limits);
        QFETCH(QString, used);
        QFETCH(QString, company);
        StorageUiEnv env(doc, status);
        MailboxPlanScreen page;
        page.resize(760, 800);
        page.show();
        // Checked before any events are processed by the test, so the page has to show its loading
        // state from the start and not after the request has gone out.
        QCOMPARE(page.bodyState(), QStringLiteral("loading"));
        QVERIFY(planSettled(page));
        QCOMPARE(page.bodyState(), state);
        QCOMPARE(page.refreshButton()->isVisible(), state == QLatin1String("plan"));
        if (state == QLatin1String("empty")) {
            auto* empty = page.findChild<KEmpty*>(QStringLiteral("lettra-plan-empty"));
            QVERIFY(empty);
            QCOMPARE(empty->title(), L::t(QStringLiteral("saas_not_saas")));
            return;
        }
        QCOMPARE(storageText(page, "lettra-plan-notice-text"), notice);
        auto* quotaBar = page.findChild<QWidget*>(QStringLiteral("saas_quota_bar"));
        QVERIFY(quotaBar);
        // The bar paints itself, so its colour and fill are read from properties. The fill is the
        // percentage as a share, for example 87 becoming 0.87, and QCOMPARE allows for rounding
        // between doubles.
        QCOMPARE(quotaBar->property("colour").value<QColor>().name(), bar);
        QCOMPARE(quotaBar->property("fill").toDouble(), fill);
        QCOMPARE(storageText(page, "lettra-plan-figures"), figures);
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("lettra-plan-name"))->property("planName").toString(), QStringLiteral("Business"));
        QCOMPARE(storageText(page, "lettra-plan-limits"), limits);
        QCOMPARE(storageText(page, "lettra-plan-limits-used"), used);
        // Rows without a company expect the same sentence with an empty name put in, so the line
        // is compared in every row that shows a plan.
        QCOMPARE(storageText(page, "lettra-plan-admin"), L::t(QStringLiteral("saas_storage_admin"), {{QStringLiteral("company"), company}}));
        QStringList titles;
        for (QLabel* l : page.findChildren<QLabel*>(QStringLiteral("lettra-plan-card-title"))) titles << l->text();
        QCOMPARE(titles.first(), QStringLiteral("ana@x.test"));
        // The first card carries the mailbox address as its title. A second card exists only when
        // the answer has send limits, so an empty sendLimit object leaves one title.
        QCOMPARE(titles.size(), limits.isEmpty() ? 1 : 2);
    }

    // A refresh replaces the request: an older answer that comes later is dropped.
    void refreshReplacesTheRequest() {
        // The first answer is held back for 600 ms so that the second, sent later with no delay,
        // can overtake it.
        StorageUiEnv env(storagePlan("warn", 87));
        env.backend.saasDelayMs = 600;
        MailboxPlanScreen page;
        page.resize(760, 800);
        RepliesTaken replies(env.servers.mail());
        page.show();
        // The first request must have reached the server before the backend is changed. Otherwise
        // it could be answered with the newer document and no delay, and there would be no older
        // answer left to drop.
        QVERIFY(waitUntil([&] { return env.mailRequests(QStringLiteral("saas/me")) == 1; }, 5000));
        QJsonObject newer = storagePlan("full", 100);
        newer.insert("email", "newer@x.test");
        env.backend.saasMe = newer;
        env.backend.saasDelayMs = 0;
        page.refresh();
        QVERIFY(planSettled(page));
        QCOMPARE(page.info().value("email").toString(), QStringLiteral("newer@x.test"));
        // The address is compared twice. The first check shows that the newer answer was taken,
        // and the second, made once the 600 ms answer has also come in, shows that it did not
        // overwrite the page.
        QVERIFY(replies.waitAll());  // the older answer too
        QCOMPARE(page.info().value("email").toString(), QStringLiteral("newer@x.test"));
        QCOMPARE(env.mailRequests(QStringLiteral("saas/me")), 2);
    }

    // F5 refreshes a shown plan (progress ring meanwhile); on the empty state it does nothing.
    void f5Refreshes() {
        StorageUiEnv env(storagePlan("warn", 87));
        MailboxPlanScreen page;
        page.resize(760, 800);
        page.show();
        // The window is made active because a key shortcut in Qt is matched only in an active
        // window.
        page.activateWindow();
        QVERIFY(planSettled(page));
        // The delay keeps the answer away long enough for the loading state to be seen right after
        // the key press.
        env.backend.saasDelayMs = 300;
        QTest::keyClick(&page, Qt::Key_F5);
        QCOMPARE(page.bodyState(), QStringLiteral("loading"));
        QVERIFY(planSettled(page));
        QCOMPARE(env.mailRequests(QStringLiteral("saas/me")), 2);
        env.backend.saasMe = QJsonObject{{"saas", false}};
        // This is the third request: the first came with showing the page and the second with F5.
        // Its answer turns the plan into the empty state, and the count must still be 3 after the
        // last F5.
        page.refreshButton()->click();
        QVERIFY(planSettled(page));
        QCOMPARE(page.bodyState(), QStringLiteral("empty"));
        QTest::keyClick(&page, Qt::Key_F5);
        // A refresh shows its progress at once, as above.
        QCOMPARE(page.bodyState(), QStringLiteral("empty"));
        QCOMPARE(env.mailRequests(QStringLiteral("saas/me")), 3);
    }

    // The settings reach both pages: General → Backup, and the plan page entry.
    void settingsEntries() {
        StorageUiEnv env(storagePlan("warn", 87));
        // The settings screen is built after the storage pages are installed, so that its entries
        // can lead to them.
        StoragePages::install();
        SettingsScreen screen;
        screen.resize(1280, 800);
        screen.show();
        QVERIFY(waitUntil([&] { return screen.bodyState() == QLatin1String("hub"); }, 10000));
        // The tab's page is built once the tab view lays out.
        NavRow* backupRow = nullptr;
        // The rows are searched anew on every try, since the wanted one may not exist during the
        // first ones. It is found by its translated title, and backupRow is set from inside the
        // lambda for the click that follows.
        QVERIFY(waitUntil([&] {
            for (NavRow* r : screen.findChildren<NavRow*>())
                if (r->title() == L::t(QStringLiteral("set_tab_backup"))) backupRow = r;
            return backupRow != nullptr;
        }, 5000));
        backupRow->click();
        QVERIFY(qobject_cast<BackupPage*>(screen.stack()->top()));
        screen.stack()->top()->findChild<QAbstractButton*>(QStringLiteral("lettra-page-back"))->click();
        QVERIFY(waitUntil([&] { return screen.stack()->depth() == 1; }, 3000));
        // The plan page is opened through the settings' own page entry instead of a click on a
        // row. The stack has to be back at depth 1 first, so that the page found on top is the one
        // opened here.
        SettingsPages::open(screen.hub(), SettingsPages::planPage(), screen.ctl());
        auto* plan = qobject_cast<MailboxPlanScreen*>(screen.stack()->top());
        QVERIFY(plan);
        QVERIFY(planSettled(*plan));
        plan->findChild<QAbstractButton*>(QStringLiteral("lettra-page-back"))->click();
        QVERIFY(waitUntil([&] { return screen.stack()->depth() == 1; }, 3000));
    }
};

// These tests check little beyond reaching the right state: their result is the pictures. Each
// waits for its content before the grab, since a picture taken too early would show a loading
// state and still be saved.
class MailStorageLookTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pictures_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 400;
    }
    void pictures() {
        QFETCH(int, width);
        // The width becomes part of every file name, so the wide and the narrow run do not
        // overwrite each other's pictures.
        const QString w = QString::number(width);
        StorageUiEnv env(storagePlan("warn", 87, kStorageLimits, "Harbourline Trading & Logistics"));
        {
            HomeScreen home;
            home.resize(width, 800);
            home.show();
            QVERIFY(waitUntil([&] { return home.listCase() == QLatin1String("list"); }, 10000));
            QVERIFY(waitUntil([&] { return home.findChild<SaasQuotaBanner*>()->isVisible(); }, 5000));
            // The docked drawer's storage gauge comes with its own answer.
            if (home.dockedDrawer()) QVERIFY(waitUntil([&] { return home.dockedDrawer()->findChild<QWidget*>(QStringLiteral("lettra-quota")); }, 5000));
            storageShot(home, QStringLiteral("lettra_storage_banner_") + w);
        }
        {
            MailboxPlanScreen page;
            page.resize(width, 800);
            page.show();
            QVERIFY(planSettled(page));
            storageShot(page, QStringLiteral("lettra_storage_plan_") + w);
        }
        QTemporaryDir downloads;
        // The save dialog is replaced by a function that answers at once with a path in the
        // temporary directory. It holds downloads by reference, so it must not be called after
        // this function has ended.
        MailDesktop::saveDialog() = [&downloads](QWidget*, const QString& name) -> std::optional<QString> { return downloads.filePath(name); };
        // 48234496 bytes are 46 times 1048576, which is the 46.0 MB that the page's figures use.
        env.backend.backupPreview = QJsonObject{{"messages", 196}, {"bytes", 48234496}, {"contacts", 6}, {"events", 12}};
        QList<QPair<QString, QByteArray>> files;
        for (int i = 0; i < 6; ++i) files.append({QStringLiteral("mail/%1.eml").arg(i), QByteArray(20000, 'm')});
        env.backend.backupZip = FakeMailBackend::zipOf(files);
        // Chunks of 8192 bytes with 150 ms between them slow the download down enough for a
        // picture of it half way.
        env.backend.backupChunkBytes = 8192;
        env.backend.backupChunkMs = 150;
        Ctl ctl;
        env.loadCtl(ctl);
        {
            BackupPage page(&ctl);
            page.resize(width, 800);
            page.show();
            QVERIFY(waitUntil([&] { return page.cardCase() == QLatin1String("figures"); }, 10000));
            page.button()->click();
            // More than 20000 bytes means that three chunks have arrived (3 times 8192 is 24576),
            // so the progress in the picture is past its start.
            QVERIFY(waitUntil([&] { return page.state().received() > 20000; }, 10000));
            storageShot(page, QStringLiteral("lettra_storage_backup_") + w);
            // The download is allowed to finish before the page is destroyed and the temporary
            // directory, with the archive in it, is removed.
            QVERIFY(waitUntil([&] { return !page.state().downloading(); }, 15000));
        }
        MailDesktop::resetForTest();
    }
};

// Runs on the demo's own mailbox file and storage setup instead of a document written here, so a
// change to the demo data has to be matched by the texts and figures expected below.
class MailStorageDemoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a person sees in the demo: the storage banner over the list, the plan page with the
    // plan's name and limits, and the backup's estimate and archive saved where chosen.
    void demoMailbox() {
        MailSettingsEnv env;
        QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        env.backend.load(QJsonDocument::fromJson(file.readAll()).object());
        // The storage setup comes after the mailbox is loaded and before the start, so the first
        // requests already find the demo's plan.
        quilta::devserver::installDemoStorage(env.backend);
        env.start();
        HomeScreen home;
        home.resize(1280, 800);
        home.show();
        auto* banner = home.findChild<SaasQuotaBanner*>();
        QVERIFY(banner);
        QVERIFY(waitUntil([&] { return banner->isVisible(); }, 10000));
        QCOMPARE(banner->text(), L::t(QStringLiteral("saas_level_warn_store"), {{QStringLiteral("pct"), QStringLiteral("87")}}));
        banner->click();
        auto* plan = qobject_cast<MailboxPlanScreen*>(home.topPage());
        QVERIFY(plan);
        QVERIFY(planSettled(*plan));
        QCOMPARE(plan->bodyState(), QStringLiteral("plan"));
        QVERIFY(!plan->findChild<QLabel*>(QStringLiteral("lettra-plan-name"))->property("planName").toString().isEmpty());
        QVERIFY(plan->findChild<QLabel*>(QStringLiteral("lettra-plan-limits")));
        // 13.1 of 15 GB is 87.3 percent, which agrees with the 87 in the banner above.
        QCOMPARE(plan->findChild<QLabel*>(QStringLiteral("lettra-plan-figures"))->text(), QStringLiteral("13.1 GB / 15 GB (87%)"));

        QTemporaryDir downloads;
        MailDesktop::saveDialog() = [&downloads](QWidget*, const QString& name) -> std::optional<QString> { return downloads.filePath(name); };
        // These two replace the demo's own pace, so the estimate comes at once and the archive
        // downloads quickly within the test.
        env.backend.backupPreviewDelayMs = 0;
        env.backend.backupChunkMs = 5;
        Ctl ctl;
        env.loadCtl(ctl);
        BackupPage page(&ctl);
        page.show();
        QVERIFY(waitUntil([&] { return page.cardCase() == QLatin1String("figures"); }, 10000));
        // The order is messages, size, contacts and events.
        QCOMPARE(page.figures(), (QStringList{"196", "46.0 MB", "6", "12"}));
        page.button()->click();
        QVERIFY(waitUntil([&] { return !page.state().downloading(); }, 15000));
        QFile zip(page.state().savedPath());
        QCOMPARE(QFileInfo(zip).fileName(), page.archiveName());
        QVERIFY(page.archiveName().startsWith(QStringLiteral("lettra-backup-demo_quilta.test-")));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        const QByteArray bytes = zip.readAll();
        // The saved file must match the served archive byte for byte, so a lost, repeated or
        // reordered chunk fails here. The two checks after it make sure that the archive is a real
        // zip: it starts with a local file header and contains the end record of the central
        // directory.
        QCOMPARE(bytes, env.backend.backupZip);
        QVERIFY(bytes.startsWith("PK\x03\x04"));
        QVERIFY(bytes.contains("PK\x05\x06"));
        MailDesktop::resetForTest();
    }
};

// The test classes are declared in this .cpp with Q_OBJECT, so the generated .moc has to be
// included at the end, after their definitions.
QUILTA_TEST(MailPlanTest)
QUILTA_TEST(MailStorageDemoTest)
QUILTA_TEST(MailStorageLookTest)
#include "test_mail_storage_ui.moc"
