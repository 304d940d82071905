// The mailbox screens offscreen: the layout at 999 and 1000 px, the list's cases and footer, the
// list model's keyed changes, the row tile's texts, the drawer's rows, and two pictures to look at.
#include "mail/lettra_embed_screen.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/mail_list_model.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/reader/reader_state.h"
#include "mail/widgets/folder_drawer.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/mail_row_tile.h"
#include "mail/widgets/mail_style.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_home_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

using namespace lettra;
using namespace quilta::test;

namespace {

// The condition joins three flags because the list can be between two loads: one request has
// ended, yet the list still wants a further page to fill its height. After 15 seconds without a
// quiet moment it returns false, so the callers wrap it in QVERIFY.
bool uiSettled(HomeState& s) {
    return waitUntil([&s] { return !s.loading() && !s.loadingMore() && !s.wantsFill(); }, 15000);
}

// An unset variable and an empty one both read as an empty string here, and both fall back to the
// temporary directory. The directory is not created, so a path given in the variable has to exist
// already.
QString uiGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

}  // namespace

// The tests with a mailbox load the backend's data before env.start(), since the first list
// request follows from there. They declare the env ahead of the screen, so the screen is destroyed
// first and does not outlive the state it shows.
class MailHomeUiTest : public QObject {
    Q_OBJECT
private slots:
    // The web engine behind the bodies starts while the mailbox is shown, not when the first
    // mail is opened (where it held the window for a tenth of a second).
    void bodyEngineStartsWithTheMailbox() {
        // The warm state belongs to the process, not to a screen. If another test has already
        // shown a body, the wait below would pass at once and prove nothing, so the test is
        // skipped instead.
        if (MailBodyView::warm()) QSKIP("a body was shown earlier in this process");
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3));
        env.start();
        HomeScreen home;
        home.resize(1200, 700);
        home.show();
        QVERIFY(uiSettled(home.state()));
        // The list being settled does not mean that the engine is up, so the flag is polled for up
        // to ten seconds more.
        QVERIFY(waitUntil([] { return MailBodyView::warm(); }, 10000));
        // No body view may exist at this point: the engine became warm without a mail having been
        // opened.
        QVERIFY(!home.findChild<MailBodyView*>());
    }

    void layoutAtWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("docked");
        // The two rows sit on either side of the limit: 999 px still gives the sliding drawer,
        // 1000 px is the first width with a docked one.
        QTest::newRow("999") << 999 << false;
        QTest::newRow("1000") << 1000 << true;
    }
    void layoutAtWidth() {
        QFETCH(int, width);
        QFETCH(bool, docked);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(5));
        env.start();
        HomeScreen home;
        home.resize(width, 700);
        home.show();
        QVERIFY(uiSettled(home.state()));
        // The flag is compared first because the drawer, the floating button, the menu button and
        // the pane below are all expected to follow it.
        QCOMPARE(home.state().wide(), docked);
        QCOMPARE(home.dockedDrawer() != nullptr, docked);
        // The floating button, the menu button and the pane are looked up by name at both widths
        // and used without a null check, so they have to exist even while hidden. The docked
        // drawer differs: when narrow, its pointer is null.
        QCOMPARE(home.findChild<QWidget*>(QStringLiteral("lettra-compose-fab"))->isVisible(), !docked);
        QCOMPARE(home.findChild<QWidget*>(QStringLiteral("lettra-menu"))->isVisible(), !docked);
        QCOMPARE(home.findChild<QWidget*>(QStringLiteral("lettra-pane"))->isVisible(), docked);
        if (docked) QVERIFY(home.findChild<QWidget*>(QStringLiteral("lettra-pane-placeholder")));
        if (!docked) {
            home.openDrawer();
            QVERIFY(home.slideDrawer());
            QCOMPARE(home.slideDrawer()->width(), FolderDrawer::kSlideWidth);
            // Choosing a folder closes the drawer before the list switches.
            auto* sent = qobject_cast<QAbstractButton*>(home.slideDrawer()->row(QStringLiteral("lettra-folder-INBOX.Sent")));
            // The cast gives null both for a missing row and for a row that is no button. The
            // check stops the test before the click would go through a null pointer.
            QVERIFY(sent);
            sent->click();
            // There is no wait between the click and these checks, so closing the drawer and
            // changing the folder both have to happen within the click itself.
            QVERIFY(!home.slideDrawer());
            QCOMPARE(home.state().folder(), QStringLiteral("INBOX.Sent"));
        }
    }

    void readOnlyHasNoCompose() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(3), QJsonObject{{"readOnlyAccounts", QJsonArray{"ana@x.test"}}});
        env.start();
        // One width on each side of the 1000 px limit, because the layouts have different compose
        // buttons. Both buttons are checked at both widths, so neither layout can bring one back
        // for a read-only account.
        for (int width : {800, 1200}) {
            HomeScreen home;
            home.resize(width, 700);
            home.show();
            QVERIFY(uiSettled(home.state()));
            QVERIFY(!home.findChild<QWidget*>(QStringLiteral("lettra-compose-fab"))->isVisible());
            QVERIFY(!home.findChild<QWidget*>(QStringLiteral("lettra-compose-wide"))->isVisible());
            QVERIFY(home.findChild<QWidget*>(QStringLiteral("lettra-readonly-banner"))->isVisible());
        }
    }

    void listCases_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("listCase");
        QTest::addColumn<QString>("text");
        // The footer text is the number loaded, then the total. With 37 mails nothing is left to
        // fetch, so both numbers agree and the footer is not busy.
        QTest::newRow("all 37 loaded") << 37 << "all" << "INBOX" << "list" << "37 / 37";
        // The filter leaves nothing to show although 50 mails are loaded. The text has to name
        // that 50, the number looked through, not the number of matches, which is zero.
        QTest::newRow("no match in 50") << 50 << "star" << "INBOX" << "filter_none"
                                        << L::t(QStringLiteral("kit_filter_none"), {{QStringLiteral("n"), QStringLiteral("50")}});
        QTest::newRow("empty trash") << 0 << "all" << "INBOX.Trash" << "empty" << L::t(QStringLiteral("empty_none"));
        // An empty Sent names its folder, so the expected text is put together from two translated
        // strings with a space between them. The trash above has one fixed sentence.
        QTest::newRow("empty sent names its folder") << 0 << "all" << "INBOX.Sent" << "empty"
                                                     << L::t(QStringLiteral("empty_tab")) + " " + L::t(QStringLiteral("folder_sent"));
    }
    void listCases() {
        QFETCH(int, rows);
        QFETCH(QString, filter);
        QFETCH(QString, folder);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(rows));
        env.start();
        HomeScreen home;
        home.resize(800, 700);
        home.show();
        QVERIFY(uiSettled(home.state()));
        // The mailbox opens at INBOX by itself, so just the other folders need a switch. The
        // second wait for a settled list below covers the loads that the switch and the filter
        // cause.
        if (folder != QLatin1String("INBOX")) home.state().goFolder(folder, {});
        home.state().setFilter(filter);
        QVERIFY(uiSettled(home.state()));
        QTEST(home.listCase(), "listCase");
        QFETCH(QString, text);
        // The footer text belongs to the case with rows, while the empty cases carry their words
        // in emptyText(). The column "text" therefore holds one or the other, depending on the
        // row.
        if (home.listCase() == QLatin1String("list")) {
            QVERIFY(!home.model().footerBusy());
            QCOMPARE(home.model().footerText(), text);
        } else {
            QCOMPARE(home.emptyText(), text);
        }
    }

    void modelChangesByKey() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(60));
        env.start();
        HomeScreen home;
        home.resize(800, 700);
        home.show();
        QVERIFY(uiSettled(home.state()));
        MailListModel& model = home.model();
        // The first page brings 50 of the 60 mails, each a thread of its own, and the footer takes
        // one more model row: 50 + 1 = 51.
        QCOMPARE(model.rowCount(), 51);
        // The spies are attached after the first page has settled, so its signals are not counted.
        // The reset spy is not cleared later either: it has to stay at zero to the end of the
        // test.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        MailRow fresh;
        fresh.uid = 999;
        fresh.subject = QStringLiteral("New");
        home.state().onNewMail({fresh});
        QCOMPARE(model.lastChange(), QStringLiteral("prepend"));
        QCOMPARE(model.thread(0)->head().uid, 999);
        // The arguments of rowsInserted are the parent, the first row and the last row, so at(1)
        // and at(2) are both 0 for one new row at the top.
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(inserts.last().at(1).toInt(), 0);
        QCOMPARE(inserts.last().at(2).toInt(), 0);
        // The further page goes in after the 51 threads shown. (Other answers, such as the
        // folder counts asked for with the new mail, may pass the list on again unchanged in the
        // same turn of the event loop: the model's last change alone does not tell the append.)
        runTask(home.state().loadMore());
        QCOMPARE(inserts.size(), 2);
        // Before this page the model held 50 threads and the new one on top, so the next free
        // thread row is 51. The remaining 60 - 50 = 10 mails fill rows 51 to 60, and the footer
        // moves down behind them.
        QCOMPARE(inserts.last().at(1).toInt(), 51);
        QCOMPARE(inserts.last().at(2).toInt(), 60);
        QCOMPARE(model.thread(60)->head().uid, 60);
        // The task is kept and not yet run to its end, so the checks that follow see the list
        // before the action has finished. The rows have to leave as soon as act() is called.
        auto task = home.state().act({3, 4}, QStringLiteral("trash"));
        QCOMPARE(model.lastChange(), QStringLiteral("remove"));
        // The two mails stand next to each other, yet the model reports two removals, one for each
        // thread, and not one range of two rows.
        QCOMPARE(removes.size(), 2);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(inserts.size(), 2);
        // The action is finished before the next part, so that its answer cannot pass a list to
        // the model in the middle of the mixed change.
        runTask(std::move(task));
        // New mail on top and a row gone further down, in one change: told as such, no reset.
        MailRow later;
        later.uid = 1000;
        // This is a copy of the list. Editing it leaves the model alone until setThreads()
        // receives it, and the copy then serves as the expected order.
        QList<MailThread> mixed = model.threads();
        const qint64 gone = mixed.at(10).head().uid;
        mixed.removeAt(10);
        mixed.prepend(MailThread::group({later}).first());
        // These two counters start again, so the ones checked below belong to the mixed change
        // alone.
        removes.clear();
        inserts.clear();
        model.setThreads(mixed, home.state().folder());
        QCOMPARE(model.lastChange(), QStringLiteral("mixed"));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removes.size(), 1);
        QCOMPARE(inserts.size(), 1);
        QCOMPARE(model.threads().size(), mixed.size());
        // One removal and one insertion could still have hit the wrong rows. Comparing the head of
        // each thread with the wanted list shows that the signals and the contents agree.
        for (int i = 0; i < mixed.size(); ++i) QCOMPARE(model.thread(i)->head().uid, mixed.at(i).head().uid);
        QCOMPARE(model.rowOf(MailListModel::keyOf(home.state().folder(), mixed.first())), 0);
        // The removed thread was at row 10, and the new one on top would have pushed it to row 11.
        // Row 11 now has to hold the thread that used to follow it.
        QVERIFY(model.thread(11)->head().uid != gone);
    }

    // The mailbox built in one theme and shown after a switch to the other: the list's empty
    // space below its rows takes the new theme's surface.
    void listGroundFollowsTheTheme_data() {
        // The column is the theme switched to. The mailbox is built in the opposite one, which is
        // why the test starts with !dark.
        QTest::addColumn<bool>("dark");
        QTest::newRow("light, then dark") << true;
        QTest::newRow("dark, then light") << false;
    }
    void listGroundFollowsTheTheme() {
        QFETCH(bool, dark);
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), !dark));
        // The theme is shared by the whole process. The guard puts the light one back even when a
        // check returns early, and as it is declared before the env and the page it runs after
        // both are gone.
        const auto back = qScopeGuard([] { lettraThemeState().set(buildLettraTheme(embeddedBrand(), false)); });
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(2));
        env.start();
        QWidget page;
        applyLettraStyle(&page);
        auto* lay = new QVBoxLayout(&page);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* home = new HomeScreen;
        // Adding it to the layout makes the page its parent. The page on the stack then deletes
        // the screen, so it must not be deleted here as well.
        lay->addWidget(home);
        page.resize(1200, 800);
        page.show();
        QVERIFY(uiSettled(home->state()));
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), dark));
        const QImage shot = home->listView()->viewport()->grab().toImage();
        // The sample is taken in the middle, 4 px above the lower edge. Two rows do not reach that
        // far down in a page 800 px high, so the pixel shows the list's ground and no row.
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, shot.height() - 4)), mailColor(lettraTheme().tokens.surface));
        // The band of the inbox tabs and quick filters stands on the mailbox's own ground.
        auto* chip = home->findChild<QWidget*>(QStringLiteral("lettra-filter-all"));
        QVERIFY(chip);
        // The strip starts 6 px above the filter chip and is 4 px high, so it ends before the chip
        // begins. The pixel read in its second line lies 5 px above the chip.
        const QImage band = home->grab(QRect(chip->mapTo(home, QPoint(0, 0)) - QPoint(0, 6), QSize(chip->width(), 4))).toImage();
        QCOMPARE(QColor(band.pixel(band.width() / 2, 1)), mailColor(lettraTheme().tokens.surface));
    }

    void swipeAndMenuActOnTheWholeThread() {
        MailHomeEnv env;
        // The callback edits each generated row. Mails 1 to 3 get the same thread key and become
        // one thread, so six mails make four threads, and the first row stands for three mails.
        env.loadMailbox(MailHomeEnv::inboxRows(6, [](int uid, QJsonObject& row) {
            if (uid <= 3) row.insert(QStringLiteral("threadKey"), QStringLiteral("t"));
        }));
        env.start();
        HomeScreen home;
        home.resize(800, 700);
        home.show();
        QVERIFY(uiSettled(home.state()));
        MailListView* list = home.listView();
        const QRect first = list->visualRect(home.model().index(0));
        // Leftwards past the threshold asks first; cancelling sends nothing.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first.center());
        // The drag is made of two moves, 40 px and then 140 px from the start, so the list sees it
        // grow past the threshold and does not just get a release far away.
        QTest::mouseMove(list->viewport(), first.center() - QPoint(40, 0));
        QTest::mouseMove(list->viewport(), first.center() - QPoint(140, 0));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first.center() - QPoint(140, 0));
        QVERIFY(MailConfirm::current());
        MailConfirm::current()->cancelButton()->click();
        QVERIFY(env.mailCalls(QStringLiteral("action/bulk")).isEmpty());
        // Six mails in four threads, as before the swipe: the row was not taken out ahead of the
        // answer to the question.
        QCOMPARE(home.state().threads().size(), 4);
        // A short drag is no swipe.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first.center());
        // 30 px has to stay below the threshold, while the 140 and 150 px of the other two drags
        // have to lie beyond it. A changed threshold must keep to that range.
        QTest::mouseMove(list->viewport(), first.center() + QPoint(30, 0));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first.center() + QPoint(30, 0));
        QVERIFY(env.mailCalls(QStringLiteral("action/bulk")).isEmpty());
        // Rightwards archives every row of the thread in one request.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseMove(list->viewport(), first.center() + QPoint(40, 0));
        QTest::mouseMove(list->viewport(), first.center() + QPoint(150, 0));
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, first.center() + QPoint(150, 0));
        // The cancelled swipe and the short drag sent nothing, so the first bulk request that
        // turns up is the one of this archive swipe.
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("action/bulk")).size() == 1; }, 10000));
        const QJsonObject body = env.mailCalls(QStringLiteral("action/bulk")).first().json.toObject();
        QCOMPARE(body.value(QStringLiteral("op")).toString(), QStringLiteral("archive"));
        QCOMPARE(body.value(QStringLiteral("uids")).toArray().size(), 3);
    }

    void selectionBarActsOnTheSelectedThreads() {
        MailHomeEnv env;
        // Mails 1 and 4 share a thread though they are not neighbours, so a selection that worked
        // on neighbouring rows or on single mails would show up in the request.
        env.loadMailbox(MailHomeEnv::inboxRows(5, [](int uid, QJsonObject& row) {
            if (uid == 1 || uid == 4) row.insert(QStringLiteral("threadKey"), QStringLiteral("t"));
        }));
        env.start();
        HomeScreen home;
        home.resize(1200, 800);
        home.show();
        QVERIFY(uiSettled(home.state()));
        // Threads are toggled by uid. Mail 1 brings its whole thread along, mail 2 stands alone.
        home.state().toggle(1);
        home.state().toggle(2);
        QVERIFY(home.findChild<QWidget*>(QStringLiteral("lettra-selection-bar"))->isVisible());
        // The count is of threads: 2, although three mails are going to be archived.
        QCOMPARE(home.findChild<QLabel*>(QStringLiteral("lettra-sel-count"))->text(), QStringLiteral("2"));
        qobject_cast<QAbstractButton*>(home.findChild<QWidget*>(QStringLiteral("lettra-sel-archive")))->click();
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("action/bulk")).size() == 1; }, 10000));
        const QJsonObject body = env.mailCalls(QStringLiteral("action/bulk")).first().json.toObject();
        // the selected thread of 1 and 4 goes whole, with 2
        QList<qint64> sent;
        for (const QJsonValue& v : body.value(QStringLiteral("uids")).toArray()) sent.append(v.toInteger());
        // The order counts too. The uids go thread by thread, so 4 comes before 2, right behind
        // the mail it belongs to.
        QCOMPARE(sent, (QList<qint64>{1, 4, 2}));
        // The normal bar is back once the request has gone out, so the action has also ended the
        // selection.
        QVERIFY(home.findChild<QWidget*>(QStringLiteral("lettra-main-bar"))->isVisible());
    }

    // Closing the reader (its leave button, or Back as Escape runs it) leaves the list where it
    // was: a mail far down, on a further page, keeps its row in view, also when the list was
    // reloaded while the mail was open (a sync with new mail on top) and its read state changed.
    void closingTheReaderKeepsTheListWhereItWas_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("reload");
        // Narrow and wide differ in where the reader lives, a page over the list or a pane beside
        // it. Each layout gets four cases, eight in all, and both ways of closing are used with
        // and without a reload.
        for (const int width : {800, 1400}) {
            const char* layout = width < 1000 ? "narrow" : "wide";
            QTest::addRow("%s, leave button", layout) << width << true << QString();
            QTest::addRow("%s, Back", layout) << width << false << QString();
            QTest::addRow("%s, new mail and a sync while reading", layout) << width << true << QStringLiteral("sync");
            QTest::addRow("%s, new mail and Refresh while reading", layout) << width << false << QStringLiteral("refresh");
        }
    }
    void closingTheReaderKeepsTheListWhereItWas() {
        QFETCH(int, width);
        QFETCH(bool, button);
        QFETCH(QString, reload);
        MailHomeEnv env;
        // The mails start unread so that opening one changes its row. Otherwise the test would not
        // show that the changed read state leaves the position alone.
        env.loadMailbox(MailHomeEnv::inboxRows(80, [](int, QJsonObject& row) { row.insert(QStringLiteral("unread"), true); }));
        env.start();
        HomeScreen home;
        home.resize(width, 700);
        home.show();
        QVERIFY(uiSettled(home.state()));
        MailListView* list = home.listView();
        QScrollBar* bar = list->verticalScrollBar();
        // Down to the end: the second page comes in.
        bar->setValue(bar->maximum());
        // The row count is awaited first, because the settled check alone could pass before the
        // request for the second page has begun.
        QVERIFY(waitUntil([&home] { return home.state().rows().size() == 80; }, 10000));
        QVERIFY(uiSettled(home.state()));
        const int row = 64;
        list->scrollTo(home.model().index(row), QAbstractItemView::PositionAtCenter);
        // A position above zero is needed for the test to mean something: a list that jumped back
        // to the top would otherwise look unmoved.
        const int before = bar->value();
        QVERIFY(before > 0);
        const qint64 uid = home.model().thread(row)->head().uid;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(home.model().index(row)).center() + QPoint(40, 0));
        // The lookup is made anew on each call and gives null when no reader is shown. The same
        // lambda can therefore wait for the reader to open and, later, for it to be gone.
        const auto reader = [&home]() -> ReaderScreen* {
            return home.state().wide() ? home.paneReader() : qobject_cast<ReaderScreen*>(home.topPage());
        };
        // The conditions are tested from left to right, so the state is read after the reader
        // exists, and the body view is asked last. A ready body also makes sure that the reader is
        // not closed halfway through opening.
        QVERIFY(waitUntil([&] { return reader() && reader()->state().row().uid == uid && reader()->bodyView() && reader()->bodyView()->isReady(); }, 15000));
        // Read now: the row loses its bold at once.
        QVERIFY(waitUntil([&] { return !home.model().thread(row)->unread(); }, 10000));
        // The number of rows that came in above the opened mail, 0 or 1. The checks after closing
        // add it to each expected row number.
        int shift = 0;
        if (!reload.isEmpty()) {
            // New mail, and the list reloaded behind the reader (as a sync event or Refresh does).
            env.backend.deliver(QStringLiteral("Live one"), QStringLiteral("Bo"), QStringLiteral("bo@x.test"));
            // One of the two flags is true in either case: (true, false) stands for Refresh and
            // (false, true) for a sync.
            runTask(home.state().load(reload == QLatin1String("refresh"), reload == QLatin1String("sync")));
            shift = 1;
        }
        // Taken before the reader closes, so that a reload which starts with the closing can be
        // told from the requests made earlier.
        const int asked = int(env.mailCalls(QStringLiteral("messages")).size());
        if (button) qobject_cast<QAbstractButton*>(reader()->findChild<QWidget*>(QStringLiteral("lettra-reader-leave")))->click();
        else home.goBack();
        QVERIFY(waitUntil([&] { return !reader(); }, 10000));
        // The narrow page reloads the list behind it once it closes; the reload is awaited here.
        if (!home.state().wide()) QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("messages")).size() > asked; }, 10000));
        // One more sync is run to its end at both widths, so the position below is compared after
        // the list has been passed on again and not before a late answer.
        runTask(home.state().load(false, true));
        QVERIFY(uiSettled(home.state()));
        QCOMPARE(home.state().rows().size(), 80 + shift);
        // With a new mail on top, row 64 becomes row 65 and has to hold the same uid. Without one
        // it stays at 64.
        QCOMPARE(home.model().thread(row + shift)->head().uid, uid);
        QVERIFY(!home.model().thread(row + shift)->unread());
        const QRect shown = list->visualRect(home.model().index(row + shift));
        // The whole row has to be visible, not just a part of it. On failure the message gives the
        // row's top edge, which tells on which side it left the view.
        QVERIFY2(list->viewport()->rect().contains(shown), qPrintable(QString::number(shown.top())));
        // Where it was: a new row on top moves the list down by that row.
        QCOMPARE(bar->value(), before + shift * shown.height());
    }

    void rowTileTexts_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("fromName");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qint64>("toCount");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("via");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("shownSubject");
        // A draft is named by its recipient instead of its sender. Three recipients with one shown
        // leave two, hence " +2".
        QTest::newRow("draft to three") << "INBOX.Drafts" << "" << "Plan" << qint64(3) << "to1@x.test" << "" << " +2" << "Plan";
        QTest::newRow("via a service") << "INBOX" << "Ana via Forms" << "Hi" << qint64(1) << "Ana" << "Forms" << "" << "Hi";
        // The name starts with the letters "via" but has no separate word "via", so it must not be
        // split. The empty subject is shown as a dash.
        QTest::newRow("plain name") << "INBOX" << "Viam Costa" << "" << qint64(1) << "Viam Costa" << "" << "" << "—";
    }
    void rowTileTexts() {
        QFETCH(QString, folder);
        // The tile works out its texts from plain fields, so neither a mailbox nor a shown widget
        // is needed here.
        MailRowTile tile;
        tile.folder = folder;
        QFETCH(QString, fromName);
        tile.row.fromName = fromName;
        tile.row.fromAddr = QStringLiteral("from@x.test");
        tile.row.toAddr = QStringLiteral("to1@x.test");
        QFETCH(QString, subject);
        tile.row.subject = subject;
        QFETCH(qint64, toCount);
        tile.row.toCount = toCount;
        const auto [who, via] = tile.correspondent();
        QTEST(who, "who");
        // The service is optional. value_or turns a missing one into an empty string, which is how
        // the data rows write it.
        QTEST(via.value_or(QString()), "via");
        QTEST(tile.moreRecipients(), "more");
        QTEST(tile.subjectText(), "shownSubject");
    }

    void drawerRows() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1), QJsonObject{{"chatEnabled", false}});
        env.start();
        {
            // The block destroys the first drawer before the backend's data is replaced, so the
            // second part looks at a drawer built for the new accounts alone.
            FolderDrawer one(FolderDrawer::Params{});
            // With a single account there is nothing to switch to, so it has no row of its own.
            // The assistant's row is missing because chat is turned off in the loaded data.
            QVERIFY(!one.rowNames().contains(QStringLiteral("lettra-account-ana@x.test")));
            QVERIFY(!one.rowNames().contains(QStringLiteral("lettra-nav-assistant")));
        }
        // A folder two levels down whose colour is not a valid one. It still has to get its row in
        // the drawer.
        QJsonObject tagged{{"path", "INBOX.A.B"}, {"name", "B"}, {"depth", 2}, {"color", "zz"}};
        QJsonObject doc{{"me", QJsonObject{{"chatEnabled", true}, {"readOnlyAccounts", QJsonArray{"bo@x.test"}}}},
                        {"accounts", QJsonArray{QJsonObject{{"email", "ana@x.test"}, {"folders", QJsonArray{tagged}},
                                                            {"messages", MailHomeEnv::inboxRows(1)}},
                                                QJsonObject{{"email", "bo@x.test"}}}}};
        env.backend.load(doc);
        // The state keeps the account data it read at the start. It has to be asked for again
        // after the backend changed, and before the second drawer is built from it.
        runTask(env.state().refreshMe());
        FolderDrawer two(FolderDrawer::Params{});
        QVERIFY(waitUntil([&two] { return two.row(QStringLiteral("lettra-tag-INBOX.A.B")) != nullptr; }, 10000));
        const QStringList names = two.rowNames();
        QVERIFY(names.indexOf(QStringLiteral("lettra-account-ana@x.test")) < names.indexOf(QStringLiteral("lettra-folder-INBOX")));
        QVERIFY(names.contains(QStringLiteral("lettra-account-bo@x.test")));
        QVERIFY(names.contains(QStringLiteral("lettra-nav-assistant")));
        // The quota row comes with an answer of its own, later than the folders, so it is awaited
        // separately.
        QVERIFY(waitUntil([&two] { return two.findChild<QWidget*>(QStringLiteral("lettra-quota")) != nullptr; }, 10000));
    }

    // The checks here make sure that the pictures are complete and written to disk; how they look
    // is left to the eye.
    void lookAtTheMailbox() {
        MailHomeEnv env;
        QFile demo(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        env.backend.load(QJsonDocument::fromJson(demo.readAll()).object());
        env.start();
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            LettraEmbedScreen page(&env.host, {}, QStringLiteral("https://mail.example"));
            page.resize(size);
            page.show();
            QVERIFY(page.home());
            QVERIFY(uiSettled(page.home()->state()));
            // The narrow layout hides the folders, so the drawer is opened to have it in the
            // picture.
            if (size.width() < 1000) page.home()->openDrawer();
            // The picture is taken once a quota row is visible, since the quota arrives after the
            // list. A drawer that does not exist yet counts as not ready and is asked for again.
            QVERIFY(waitUntil([&page, size] {
                FolderDrawer* d = size.width() < 1000 ? page.home()->slideDrawer() : page.home()->dockedDrawer();
                if (!d) return false;
                for (QWidget* quota : d->findChildren<QWidget*>(QStringLiteral("lettra-quota")))
                    if (quota->isVisible()) return true;
                return false;
            }, 10000));
            const QString file = uiGalleryDir() + QStringLiteral("/lettra_home_%1x%2.png").arg(size.width()).arg(size.height());
            // Saving fails when the directory does not exist or cannot be written, and then the
            // test fails too.
            QVERIFY(page.grab().save(file));
        }
    }
};

// The class with Q_OBJECT stands in a .cpp file, so the generated .moc is included after it.
// Without that include its meta-object would be missing at link time.
QUILTA_TEST(MailHomeUiTest)
#include "test_mail_home_ui.moc"
