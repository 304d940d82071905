// The "What's new" dialog (layout by window size, paging, the don't-show result), the decision
// and settling of `maybeShow`, and the start-up gate's attempts on a hand-driven clock.
#include "core/base/clock.h"
#include "kits/release_notes/whats_new_controls.h"
#include "kits/release_notes/whats_new_dialog.h"
#include "kits/release_notes/whats_new_image.h"
#include "support/test_registry.h"
#include "whats_new_ui_env.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::whatsnew;

namespace {

// Keeps only the release list of the parsed document, so the tests can hand releases straight to
// the dialog or to `show` without going through the asset and the decision in `maybeShow`.
QList<WhatsNewRelease> releasesOf(const QByteArray& doc) { return WhatsNewData::parse(QString::fromUtf8(doc)).releases; }

// A document as a person would read it: titles, texts in three languages, pictures on `server`.
QByteArray richDoc(const FakeHttpServer& server) {
    const QString pic = FakeWhatsNewFeed::pictureUrl(server, "shot.png");
    const QString missing = FakeWhatsNewFeed::pictureUrl(server, "gone.png");
    // Both addresses go into one `arg` call, which replaces the markers in a single pass: `%1` is
    // filled in both places it occurs, and a percent sign inside the first address cannot be taken
    // for a marker.
    return dq(QString(
                  "{'releases':[{'version':'2.4.0','date':'2026-11-20','items':["
                  "{'type':'new','title':{'en':'Voice notes','ja':'ボイスメッセージ'},'text':{'en':'Hold the microphone to record; release to "
                  "send. Slide left to cancel.','ja':'マイクを押したまま録音し、離すと送信します。'},'image':'%1'},"
                  "{'type':'improved','title':{'en':'Faster start'},'text':{'en':'The chat list appears right away, even with hundreds of "
                  "conversations.'}},"
                  "{'type':'fixed','text':{'en':'Pictures that could not load now show what they are about.'},'image':'%2'}]},"
                  "{'version':'2.3.0','date':'2026-10-02','items':[{'type':'new','title':{'en':'Pinned messages'},'text':{'en':'Pin "
                  "what matters to the top of a chat.'},'image':'%1'}]}]}")
                  .arg(pic, missing)
                  .toUtf8());
}

// The shared setting of the tests: an environment, a loopback server with the picture feed on it,
// and a controller for version 2.4.0+7. `controller` comes from `env.make` and is not deleted
// here. As the first local in a test, the fixture is destroyed after the window and the dialog
// that use it.
struct DialogFixture {
    WhatsNewEnv env;
    FakeHttpServer server;
    FakeWhatsNewFeed feed;
    VarenoWhatsNew* controller;
    DialogFixture() {
        // `qFatal` ends the whole run, because a failed check inside a constructor would only
        // leave the constructor and let the test go on without a server.
        if (!server.listen()) qFatal("no loopback server");
        // Only "shot.png" gets a picture. "gone.png", which `richDoc` also names, is left out, and
        // that is what brings page 2 of that document to the offline state.
        feed.pictures.insert("shot.png", whatsNewIllustration(QColor(0x0D, 0x6E, 0xFD)));
        feed.install(server);
        controller = &env.make("2.4.0+7");
        // The animation switch is global, not part of the fixture. With it off, the tests can
        // check the page and the texts directly after a click; the destructor turns it on again
        // even when a check returns early.
        setWhatsNewAnimations(false);
    }
    ~DialogFixture() { setWhatsNewAnimations(true); }
};

}  // namespace

// Qt Test runs each private slot as a test, apart from the `_data` slots, which supply rows for
// the slot of the same name, and `cleanup`. A test with rows runs once for each row and builds its
// fixture anew, so no row sees the fixture of another.
class WhatsNewDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row. It drops the hooks a test has put into
    // the host; the one in `gateWaitsWhileCovered` refers to a local variable and must not outlive
    // that test.
    void cleanup() { VarenoWhatsNewUi::host() = {}; }

    // Wide needs both a ratio above 1.3 and a low window: 1000x700 has ratio 1.43 but is too high,
    // while 650x500 is low enough but exactly 1.3 and stays narrow. The narrow pager heights agree
    // with 56 percent of the window height held between 260 and 520: 700 gives 392, 400 would give
    // 224 and becomes 260, and 1100 would give 616 and becomes 520.
    void layoutByWindow_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("pager");
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("marginV");
        QTest::newRow("1000x500") << QSize(1000, 500) << true << 326 << 820 << 12;
        QTest::newRow("1000x700") << QSize(1000, 700) << false << 392 << 520 << 24;
        QTest::newRow("500x400") << QSize(500, 400) << false << 260 << 520 << 24;
        QTest::newRow("1300x540 held at 360") << QSize(1300, 540) << true << 360 << 820 << 12;
        QTest::newRow("800x250 held at 120") << QSize(800, 250) << true << 120 << 820 << 12;
        QTest::newRow("1280x800") << QSize(1280, 800) << false << 448 << 520 << 24;
        QTest::newRow("800x600") << QSize(800, 600) << false << 336 << 520 << 24;
        QTest::newRow("tall window held at 520") << QSize(1200, 1100) << false << 520 << 520 << 24;
        QTest::newRow("not wide enough") << QSize(700, 540) << false << 302 << 520 << 24;
        QTest::newRow("exactly 1.3") << QSize(650, 500) << false << 280 << 520 << 24;
    }
    // Checks the computed layout first, then a real dialog placed in the same window, since the
    // texts and buttons need room that the pure calculation does not account for.
    void layoutByWindow() {
        QFETCH(QSize, window);
        QFETCH(bool, wide);
        QFETCH(int, pager);
        QFETCH(int, maxWidth);
        QFETCH(int, marginV);
        const WhatsNewDialogLayout l = WhatsNewDialogLayout::forWindow(window);
        QCOMPARE(l.wide, wide);
        QCOMPARE(l.pagerHeight, pager);
        QCOMPARE(l.maxWidth, maxWidth);
        QCOMPARE(l.marginV, marginV);
        QCOMPARE(l.marginH, 18);

        // The dialog placed in that window keeps its distances.
        DialogFixture f;
        WhatsNewWindow w(window);
        WhatsNewDialog dialog(f.controller, releasesOf(whatsNewDoc("1.0:2")), "en", w.content);
        dialog.applyWindowSize(window);
        const QRect r = dialog.placeIn(window);
        QVERIFY(r.width() <= maxWidth);
        QVERIFY(r.left() >= 18 && r.right() < window.width() - 17);
        QVERIFY(r.top() >= marginV);
        QCOMPARE(dialog.dialogLayout().wide, wide);
        // Nothing overlaps: in a window too low for the pager, the pager gives up height.
        QVERIFY(dialog.pagerHeight() <= pager);
        // A pager at 120 or less is left out of this check, since 120 is the lowest height the
        // rows expect and the remaining parts may then need more than the window offers. From a
        // window height of 600 on, the next check demands the full calculated height, so there the
        // pager may not shrink at all.
        if (dialog.pagerHeight() > 120) QVERIFY(dialog.layout()->totalMinimumSize().height() <= r.height());
        if (window.height() >= 600) QCOMPARE(dialog.pagerHeight(), pager);
    }

    // The document "2.0.0:3" yields one release with three pages. With a single release the title
    // already names the version, so the page's own version label stays empty. The walk goes
    // forward to the last page and one step back, to see the main button change to "Got it" and
    // return to "Next".
    void pagesOfOneRelease() {
        DialogFixture f;
        WhatsNewWindow w(QSize(800, 600));
        WhatsNewDialog d(f.controller, releasesOf(whatsNewDoc("2.0.0:3")), "en", w.content);
        QCOMPARE(d.pageCount(), 3);
        QVERIFY(d.dotsShown());
        QCOMPARE(d.counterText(), QString("1 of 3"));
        QCOMPARE(d.titleText(), QString("What's new in version 2.0.0"));
        QVERIFY(!d.backShown());
        QCOMPARE(d.primaryText(), QString("Next"));
        QCOMPARE(d.versionLabel(0), QString());

        QTest::mouseClick(d.primaryButton(), Qt::LeftButton);
        QCOMPARE(d.currentIndex(), 1);
        QVERIFY(d.backShown());
        QCOMPARE(d.counterText(), QString("2 of 3"));
        QCOMPARE(d.titleText(), QString("What's new in version 2.0.0"));
        QTest::mouseClick(d.primaryButton(), Qt::LeftButton);
        QCOMPARE(d.currentIndex(), 2);
        QCOMPARE(d.primaryText(), QString("Got it"));
        QTest::mouseClick(d.backButton(), Qt::LeftButton);
        QCOMPARE(d.currentIndex(), 1);
        QCOMPARE(d.primaryText(), QString("Next"));
    }

    // With more than one release, each page carries a version label and the title follows the
    // release of the current page. Pages run on across releases, so one step from the only page of
    // 2.0.0 leads to 1.9.0, which is also the last page.
    void pagesOfTwoReleases() {
        DialogFixture f;
        WhatsNewWindow w(QSize(800, 600));
        WhatsNewDialog d(f.controller, releasesOf(whatsNewDoc("2.0.0:1,1.9.0:1")), "en", w.content);
        QCOMPARE(d.pageCount(), 2);
        QCOMPARE(d.titleText(), QString("What's new in version 2.0.0"));
        QCOMPARE(d.versionLabel(0), QString("Version 2.0.0"));
        QCOMPARE(d.versionLabel(1), QString("Version 1.9.0"));
        d.next();
        QCOMPARE(d.titleText(), QString("What's new in version 1.9.0"));
        QCOMPARE(d.primaryText(), QString("Got it"));
    }

    // A single page is first and last at once: it has no dots and no back button, and the main
    // button starts with its closing text, here in Japanese because the dialog is built with "ja".
    void singlePage() {
        DialogFixture f;
        WhatsNewWindow w(QSize(800, 600));
        WhatsNewDialog d(f.controller, releasesOf(whatsNewDoc("2.0.0:1")), "ja", w.content);
        QVERIFY(!d.dotsShown());
        QVERIFY(!d.backShown());
        QCOMPARE(d.primaryText(), QString("わかりました"));
        d.next();  // nothing beyond the last page
        QCOMPARE(d.currentIndex(), 0);
    }

    void result_data() {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("leave");  // "close", "got_it", "escape"
        QTest::addColumn<bool>("optedOut");
        QTest::newRow("ticked, close button") << true << "close" << true;
        QTest::newRow("ticked, got it") << true << "got_it" << true;
        QTest::newRow("unticked, got it") << false << "got_it" << false;
        QTest::newRow("unticked, close button") << false << "close" << false;
        // Escape leaves without taking over the tick, so the same ticked box that opts out through
        // the close button has no effect here.
        QTest::newRow("ticked, Escape") << true << "escape" << false;
    }
    // Follows one dialog from `show` to the stored result. The opt-out is read from the controller
    // only after the task has finished.
    void result() {
        QFETCH(bool, tick);
        QFETCH(QString, leave);
        QFETCH(bool, optedOut);
        DialogFixture f;
        WhatsNewWindow w(QSize(800, 600));
        // The coroutine runs at once up to its first suspension, so the dialog can already be
        // fetched on the next line. The task must be kept: it is what tells later that `show` has
        // ended.
        QCoro::Task<void> shown = VarenoWhatsNewUi::show(f.controller, w.content, releasesOf(whatsNewDoc("2.0.0:2")));
        WhatsNewDialog* d = VarenoWhatsNewUi::openDialog();
        QVERIFY(d);
        // "Next" has the keyboard focus from the start.
        QCOMPARE(w.window.focusWidget(), static_cast<QWidget*>(d->primaryButton()));
        if (tick) QTest::mouseClick(d->dontShowBox(), Qt::LeftButton, {}, QPoint(200, 10));  // anywhere in the area
        QCOMPARE(d->dontShow(), tick);
        if (leave == "close") {
            QTest::mouseClick(d->closeButton(), Qt::LeftButton);
        } else if (leave == "got_it") {
            // The document has two pages, so the main button reads "Next" at first. This step
            // brings up the last page, where the click that follows means "Got it".
            d->next();
            QTest::mouseClick(d->primaryButton(), Qt::LeftButton);
        } else {
            QTest::keyClick(d->primaryButton(), Qt::Key_Escape);
        }
        // Runs the event loop until `show` has finished. The task can only be moved, not copied,
        // and is not used again afterwards.
        QCoro::waitFor(std::move(shown));
        QVERIFY(!VarenoWhatsNewUi::openDialog());
        QCOMPARE(f.controller->optedOut(), optedOut);
    }

    // The dialog closes only by a deliberate act: a click beside it changes nothing, and the main
    // button still ends it.
    void outsideClickKeepsTheDialog() {
        DialogFixture f;
        WhatsNewWindow w(QSize(800, 600));
        QCoro::Task<void> shown = VarenoWhatsNewUi::show(f.controller, w.content, releasesOf(whatsNewDoc("2.0.0:1")));
        QVERIFY(VarenoWhatsNewUi::openDialog());
        QWidget* layer = VarenoWhatsNewUi::openDialog()->window()->findChild<QWidget*>("whats-new-layer");
        QVERIFY(layer);
        // In an 800x600 window the dialog keeps at least 18 pixels at the side and 24 at the top,
        // so the point (4, 4) lies beside it, on the layer.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(4, 4));
        // The task not being ready shows that `show` itself is still waiting, not merely that a
        // dialog is still registered.
        QVERIFY(!shown.isReady());
        QVERIFY(VarenoWhatsNewUi::openDialog());
        QTest::mouseClick(VarenoWhatsNewUi::openDialog()->primaryButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(shown));
    }

    // Settling means writing the running version under the seen key. This happens after a dialog,
    // but also when the user has opted out or there is nothing to tell; only a context that has
    // left the screen keeps the old value, so the release notes remain unseen. In the "no content"
    // row, 2.4.0+3 and 2.4.0+7 differ in the build number alone, so no release in the document is
    // newer, yet the new build is recorded.
    void maybeShowSettles_data() {
        QTest::addColumn<QString>("seen");  // "-": none
        QTest::addColumn<bool>("optedOut");
        QTest::addColumn<bool>("hidden");  // the context leaves the screen before the dialog
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("seenAfter");
        QTest::newRow("show, then settled") << "1.0.0+1" << false << false << true << "2.4.0+7";
        QTest::newRow("same: nothing written") << "2.4.0+7" << false << false << false << "2.4.0+7";
        QTest::newRow("opted out: settled") << "1.0.0+1" << true << false << false << "2.4.0+7";
        QTest::newRow("no content: settled") << "2.4.0+3" << false << false << false << "2.4.0+7";
        QTest::newRow("context gone: nothing settled") << "1.0.0+1" << false << true << false << "1.0.0+1";
    }
    void maybeShowSettles() {
        QFETCH(QString, seen);
        QFETCH(bool, optedOut);
        QFETCH(bool, hidden);
        QFETCH(bool, shown);
        QFETCH(QString, seenAfter);
        DialogFixture f;
        f.env.writeAsset(whatsNewDoc("2.4.0:2,2.3.0:1"));
        Prefs::I().setString("text_scale", "1");
        if (seen != "-") Prefs::I().setString(f.controller->seenKey(), seen);
        f.controller->setOptedOut(optedOut);
        WhatsNewWindow w(QSize(800, 600));
        // Hidden before `maybeShow` starts, so no dialog may come up and the task has to end with
        // false.
        if (hidden) w.content->hide();
        QCoro::Task<bool> task = VarenoWhatsNewUi::maybeShow(f.controller, w.content);
        if (shown) {
            // Unlike `show`, `maybeShow` may need the event loop before its dialog appears, so the
            // test waits up to five seconds of real time.
            QVERIFY(waitUntil([] { return VarenoWhatsNewUi::openDialog() != nullptr; }, 5000));
            // Settled only after the dialog has closed.
            QCOMPARE(Prefs::I().getString(f.controller->seenKey()), seen);
            QTest::mouseClick(VarenoWhatsNewUi::openDialog()->closeButton(), Qt::LeftButton);
        }
        QCOMPARE(QCoro::waitFor(std::move(task)), shown);
        // The fallback "-" makes a key that was never written differ from an empty stored value.
        QCOMPARE(Prefs::I().getString(f.controller->seenKey(), "-"), seenAfter);
    }

    // Attempts come 900 ms after the gate is shown and then every 2000 ms. `attempts()` counts
    // those made, while the signal carries the index from 0: attempts 0 to 3 meet the call, and
    // the fifth, at 8900 ms, triggers with 4.
    void gateWaitsForTheCallToEnd() {
        DialogFixture f;
        f.env.writeAsset(whatsNewDoc("2.4.0:1"));
        Prefs::I().setString("text_scale", "1");
        Prefs::I().setString(f.controller->seenKey(), "2.3.0+1");
        ManualClock clock;
        // Set before the gate is built and shown, so that its waiting runs on this clock and moves
        // only with `advance`.
        Clock::setForTest(&clock);
        bool inCall = true;
        WhatsNewWindow w(QSize(800, 600));
        // The condition captures `inCall` by reference and is asked anew at each attempt, so
        // ending the call takes effect at the next attempt and not at once: 1999 ms later nothing
        // has happened yet.
        auto* gate = new VarenoWhatsNewGate(f.controller, new QWidget, [&inCall] { return !inCall; }, 900, w.content);
        QSignalSpy triggered(gate, &VarenoWhatsNewGate::triggered);
        gate->show();
        QVERIFY(gate->waiting());
        clock.advance(899);
        QCOMPARE(gate->attempts(), 0);
        clock.advance(1);
        QCOMPARE(gate->attempts(), 1);  // attempt 0: a call is in progress
        clock.advance(3 * 2000);
        QCOMPARE(gate->attempts(), 4);
        QVERIFY(triggered.isEmpty());
        inCall = false;
        clock.advance(1999);
        QVERIFY(triggered.isEmpty());
        clock.advance(1);
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().toInt(), 4);
        QVERIFY(f.controller->gateTriggered());
        QVERIFY(!gate->waiting());
        // From the trigger on, the work depends on the event loop and no longer only on the manual
        // clock, hence the waiting in real time.
        QVERIFY(waitUntil([] { return VarenoWhatsNewUi::openDialog() != nullptr; }, 5000));
        QTest::mouseClick(VarenoWhatsNewUi::openDialog()->primaryButton(), Qt::LeftButton);
        // The key is fetched once and copied into the lambda, which then compares the stored
        // version until the closed dialog has been settled.
        const QString seenKey = f.controller->seenKey();
        QVERIFY(waitUntil([seenKey] { return Prefs::I().getString(seenKey) == "2.4.0+7"; }, 5000));
    }

    // With a condition that is never met, attempt 29 falls at 900 + 29 * 2000 = 58900 ms, which
    // makes 30 attempts with the gate still waiting. Attempt 30 at 60900 ms is the 31st and ends
    // the waiting. Giving up does not mark the controller as triggered.
    void gateGivesUpAfterAttempt30() {
        DialogFixture f;
        ManualClock clock;
        Clock::setForTest(&clock);
        WhatsNewWindow w(QSize(800, 600));
        auto* gate = new VarenoWhatsNewGate(f.controller, new QWidget, [] { return false; }, 900, w.content);
        gate->show();
        clock.advance(900 + 29 * 2000);
        QCOMPARE(gate->attempts(), 30);
        QVERIFY(gate->waiting());
        clock.advance(2000);  // attempt 30, 60.9 s after coming on screen: the last
        QCOMPARE(gate->attempts(), 31);
        QVERIFY(!gate->waiting());
        clock.advance(60000);
        QCOMPARE(gate->attempts(), 31);
        QVERIFY(!f.controller->gateTriggered());
    }

    // Here the gate's own condition holds all the time and the host's `gateOnTop` hook alone holds
    // it back. A covered gate tries again like one kept waiting by a call: attempts at 900 and
    // 2900 ms fail, and the one at 4900 ms triggers.
    void gateWaitsWhileCovered() {
        DialogFixture f;
        ManualClock clock;
        Clock::setForTest(&clock);
        bool covered = true;
        VarenoWhatsNewUi::host().gateOnTop = [&covered](QWidget*) { return !covered; };
        WhatsNewWindow w(QSize(800, 600));
        auto* gate = new VarenoWhatsNewGate(f.controller, new QWidget, [] { return true; }, 900, w.content);
        QSignalSpy triggered(gate, &VarenoWhatsNewGate::triggered);
        gate->show();
        clock.advance(900 + 2000);
        QVERIFY(triggered.isEmpty());
        covered = false;
        clock.advance(2000);
        QCOMPARE(triggered.size(), 1);
    }

    // The mark that a gate has triggered is kept in the controller, so it survives the deletion of
    // the first gate. The second gate does not even begin to wait when shown, and 5000 ms, enough
    // for three attempts, bring none.
    void gateOncePerProcess() {
        DialogFixture f;
        ManualClock clock;
        Clock::setForTest(&clock);
        WhatsNewWindow w(QSize(800, 600));
        auto* first = new VarenoWhatsNewGate(f.controller, new QWidget, [] { return true; }, 900, w.content);
        first->show();
        clock.advance(900);
        QVERIFY(f.controller->gateTriggered());
        delete first;
        // A gate built again later (another sign-in) starts nothing.
        auto* again = new VarenoWhatsNewGate(f.controller, new QWidget, [] { return true; }, 900, w.content);
        again->show();
        QVERIFY(!again->waiting());
        clock.advance(5000);
        QCOMPARE(again->attempts(), 0);
    }

    // Being off screen is not treated like a call or a cover: the attempt at 900 ms is counted,
    // but it ends the waiting instead of planning another. Since nothing was triggered, a further
    // gate on the same controller can still start.
    void gateStopsOffScreen() {
        DialogFixture f;
        ManualClock clock;
        Clock::setForTest(&clock);
        WhatsNewWindow w(QSize(800, 600));
        auto* gate = new VarenoWhatsNewGate(f.controller, new QWidget, [] { return true; }, 900, w.content);
        gate->show();
        w.window.hide();
        clock.advance(900);
        QCOMPARE(gate->attempts(), 1);
        QVERIFY(!gate->waiting());
        QVERIFY(!f.controller->gateTriggered());
        // Removing a waiting gate cancels its timer.
        w.window.show();
        auto* other = new VarenoWhatsNewGate(f.controller, new QWidget, [] { return false; }, 900, w.content);
        other->show();
        QVERIFY(other->waiting());
        // Compared as a difference, so the check does not depend on how many other timers the
        // clock holds.
        const int pending = clock.pendingTimers();
        delete other;
        QCOMPARE(clock.pendingTimers(), pending - 1);
    }

    // Saves pictures of the dialog in several window sizes and then checks the image states. The
    // test only demands that each saved file is not empty; whether the dialog looks right is left
    // to a person.
    void looks() {
        DialogFixture f;
        WhatsNewShots shots;
        const QList<WhatsNewRelease> rich = releasesOf(richDoc(f.server));
        struct Shot {
            QSize size;
            QList<WhatsNewRelease> releases;
            int page;
            const char* name;
        };
        // The page numbers count from 0 across releases, so 3 is the only item of 2.3.0.
        // `rich.mid(1)` drops the newest release and leaves that one page.
        const QList<Shot> list{
            {QSize(1280, 800), rich, 0, "dialog-1280x800-page1"},
            {QSize(1280, 800), rich, 2, "dialog-1280x800-page3-offline-picture"},
            {QSize(800, 600), rich, 1, "dialog-800x600-page2-no-picture"},
            {QSize(800, 600), rich.mid(1), 0, "dialog-800x600-single-page"},
            {QSize(1000, 500), rich, 0, "dialog-1000x500-wide"},
            {QSize(1000, 500), rich, 3, "dialog-1000x500-wide-last"},
            {QSize(500, 400), rich, 0, "dialog-500x400-small"},
        };
        for (const Shot& s : list) {
            WhatsNewWindow w(s.size);
            QCoro::Task<void> shown = VarenoWhatsNewUi::show(f.controller, w.content, s.releases);
            WhatsNewDialog* d = VarenoWhatsNewUi::openDialog();
            QVERIFY(d);
            // Goes to the page without animation, so the picture is not taken halfway through a
            // change of page.
            d->goTo(s.page, false);
            WhatsNewImage* image = d->pageImage(s.page);
            QVERIFY(image);
            // Waits for the end of loading, whatever its outcome, since pages with a picture,
            // without one and with a missing one all pass through here.
            QVERIFY(waitUntil([image] { return image->state() != WhatsNewImage::State::Busy; }, 5000));
            const QString path = shots.save(&w.window, QString::fromLatin1(s.name));
            QVERIFY(QFileInfo(path).size() > 0);
            QTest::keyClick(d->primaryButton(), Qt::Key_Escape);
            // The task has to finish inside the loop, before the window it works in is destroyed
            // at the end of this round.
            QCoro::waitFor(std::move(shown));
        }
        // The offline page shows its label, the picture page its picture.
        WhatsNewWindow w(QSize(800, 600));
        QCoro::Task<void> shown = VarenoWhatsNewUi::show(f.controller, w.content, rich);
        WhatsNewDialog* d = VarenoWhatsNewUi::openDialog();
        QVERIFY(waitUntil([d] { return d->pageImage(0)->state() == WhatsNewImage::State::Picture; }, 5000));
        // The dialog is still on page 0 here, so the pictures of other pages must be loaded
        // without turning to them. A page without a picture address shows the placeholder and
        // never counts as offline.
        QVERIFY(waitUntil([d] { return d->pageImage(2)->state() == WhatsNewImage::State::Offline; }, 5000));
        QCOMPARE(d->pageImage(1)->state(), WhatsNewImage::State::Placeholder);
        QTest::keyClick(d->primaryButton(), Qt::Key_Escape);
        QCoro::waitFor(std::move(shown));
    }
};

// Registers the class with the test program. The include after it is needed because a class with
// `Q_OBJECT` is defined in this source file, so its generated code has to be compiled here too.
QUILTA_TEST(WhatsNewDialogTest)
#include "test_whats_new_dialog.moc"
