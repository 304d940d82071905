// The history of release notes: which releases are listed, the header, month headings, growth by
// 12 (button and end of the list), the switch, offline lists, the page it opens as, the picture
// viewer, and pictures of them for people to look at.
#include "kits/release_notes/whats_new_controls.h"
#include "kits/release_notes/whats_new_image.h"
#include "kits/release_notes/whats_new_layer.h"
#include "kits/release_notes/whats_new_screen.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "whats_new_ui_env.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::whatsnew;

namespace {

// `count` releases 1.0.<count> … 1.0.1, newest first, two a month back from December 2026.
QString manyReleases(int count) {
    QStringList parts;
    for (int i = count; i >= 1; --i) {
        // Integer halving puts two neighbouring releases in the same month: with count 30,
        // releases 30 and 29 get 0 months back, 28 and 27 get 1, and release 1 gets 14, which is
        // October 2025.
        const int monthsBack = (count - i) / 2;
        // The minus sign binds before the remainder, so an odd distance from the newest gives -1 *
        // 9 and an even one 0. Days therefore alternate between the 20th and the 11th, which keeps
        // the list newest first inside a month and never crosses into another one.
        const QDate d = QDate(2026, 12, 20).addMonths(-monthsBack).addDays(-(count - i) % 2 * 9);
        // The number after the colon cycles through 1, 2 and 3 and is never 0, because a release
        // given 0 is left out of the history, as listedUpToInstalled shows.
        parts << QStringLiteral("1.0.%1@%2:%3").arg(i).arg(d.toString(Qt::ISODate)).arg(1 + i % 3);
    }
    return parts.join(',');
}

// Sets up one history screen against a loopback feed. Members are destroyed in reverse order, so
// the window goes before the server it loads from and before env, which holds the controller that
// the screen points to. The screen pointer does not own its widget: the layout makes the screen a
// child of window.content.
struct HistoryFixture {
    WhatsNewEnv env;
    FakeHttpServer server;
    FakeWhatsNewFeed feed;
    WhatsNewWindow window;
    VarenoWhatsNewScreen* screen = nullptr;

    // The feed can be installed only once the server is listening, and qFatal ends the whole run
    // if it is not. The animation switch lies outside the fixture, so it affects whatever runs
    // while the fixture lives.
    explicit HistoryFixture(const QSize& size = QSize(800, 600)) : window(size) {
        if (!server.listen()) qFatal("no loopback server");
        feed.install(server);
        setWhatsNewAnimations(false);
    }
    // Turns animations back on whatever the setting was before, so two fixtures should not
    // overlap: the first one destroyed would switch them on for the other.
    ~HistoryFixture() { setWhatsNewAnimations(true); }

    // Opens the screen for `installed` with the built-in document `asset` and waits for it.
    VarenoWhatsNewScreen& open(const QString& installed, const QByteArray& asset, bool feedOnline = false) {
        // A null array leaves the built-in document alone, while an empty but non-null one is
        // still written. The document is in place before the controller and the screen are made.
        if (!asset.isNull()) env.writeAsset(asset);
        VarenoWhatsNew& c = env.make(installed, feedOnline ? server.url("api/whats_new") : QUrl());
        screen = new VarenoWhatsNewScreen(&c, window.content);
        // QWidget keeps the first layout it is given and refuses a second, so call open() once per
        // fixture.
        window.content->setLayout(new QVBoxLayout);
        window.content->layout()->setContentsMargins(0, 0, 0, 0);
        window.content->layout()->addWidget(screen);
        // The spy can only be attached after construction, so it misses a load that finished
        // inside the constructor. That is why isLoading() is asked first; waiting regardless would
        // run into the timeout.
        QSignalSpy loaded(screen, &VarenoWhatsNewScreen::loaded);
        // A load that never finishes only logs a warning here, and the comparisons in the calling
        // test are left to fail on what the screen shows.
        if (screen->isLoading() && !waitForSignals(loaded, 0)) qWarning("the history did not load");
        QCoreApplication::processEvents();
        return *screen;
    }
};

// The host's page stack in the page test: records the page pushed.
QPointer<QWidget> g_wnPushed;
// Completes as soon as it is called, without waiting for the page to close. The QPointer it fills
// turns null by itself once the page is deleted.
QCoro::Task<void> wnPushForTest(QWidget* page, QWidget*) {
    g_wnPushed = page;
    co_return;
}

// Scrolls to the end of the list once its length is laid out (it grows after the frame).
void scrollToEnd(VarenoWhatsNewScreen& s) {
    // A scroll area's maximum is the height of its body less that of its viewport. With a body
    // hint of 2000 and a viewport of 500, the wait ends once the maximum is at least 1499.
    QScrollBar* sb = s.list()->verticalScrollBar();
    QWidget* body = s.list()->widget();
    // At most a short settling time: the bound is not always reached exactly (the list's own margins), and
    // the growth itself is waited for as an event afterwards.
    QTest::qWaitFor([sb, body, &s] { return sb->maximum() >= body->sizeHint().height() - s.list()->viewport()->height() - 1; }, 5000);
    // Runs even when the wait gave up, going as far down as the list reaches by then.
    sb->setValue(sb->maximum());
}

}  // namespace

// The class holds no state: each slot builds its own fixture or environment on the stack, so tests
// can be added or reordered. What outlives a slot is the animation switch and the host's page
// functions, and both are put back by the code that changes them.
class WhatsNewHistoryTest : public QObject {
    Q_OBJECT

private slots:
    // The feed document must be set before open(), which starts the loading. Of its four releases,
    // 2.1.0 is newer than the installed 2.0.0 and 1.8.0 is given 0 notes, so two remain; 1.0.0
    // comes from the built-in document and makes three. The build number after the plus sign does
    // not reach the header.
    void listedUpToInstalled() {
        HistoryFixture f;
        f.feed.document = whatsNewDoc("2.1.0:1,2.0.0:2,1.9.0:1,1.8.0:0");
        VarenoWhatsNewScreen& s = f.open("2.0.0+12", whatsNewDoc("1.0.0:1"), true);
        QCOMPARE(s.headerText(), QString("You're on version 2.0.0"));
        QCOMPARE(s.countText(), QString("3 versions"));
        QCOMPARE(s.releaseTitles(), QStringList({"Version 2.0.0", "Version 1.9.0", "Version 1.0.0"}));
        QVERIFY(!s.moreShown());
        // The feed was asked again on opening.
        QCOMPARE(f.server.requestCount(FakeWhatsNewFeed::feedRoute()), 1);
    }

    // 2.1.0 is above the installed version, which leaves one release, and for one the count text
    // is empty instead of "1 versions".
    void oneListedHasNoCount() {
        HistoryFixture f;
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc("2.1.0:1,2.0.0:1"));
        QCOMPARE(s.countText(), QString());
        QCOMPARE(s.releaseTitles(), QStringList({"Version 2.0.0"}));
    }

    // Entries without an @ date come last here and share one "No date" heading, just as the two
    // July releases share theirs.
    void monthHeadings() {
        HistoryFixture f;
        VarenoWhatsNewScreen& s = f.open("3.0.0+1", whatsNewDoc("2.0@2024-07-20:1,1.9@2024-07-02:1,1.8@2024-06-30:1,1.7:1,1.6:1"));
        QCOMPARE(s.headingTexts(), QStringList({"July 2024", "June 2024", "No date"}));
        // The state gives one entry per listed release, empty where the release falls under the
        // heading above it. Index 1 (1.9, also July) and index 4 (1.6, also undated) are therefore
        // empty.
        const QList<std::optional<QString>> h = s.state().headings(s.strings());
        QCOMPARE(h.size(), 5);
        QVERIFY(h.at(0) && h.at(2) && h.at(3));
        QVERIFY(!h.at(1) && !h.at(4));
    }

    // Thirty releases show as 12, then 24, then 30: the last step adds the 6 that remain, not a
    // full 12. The button counts what is still hidden, 30 - 12 = 18 and then 30 - 24 = 6.
    void growsByTwelve() {
        HistoryFixture f;
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc(manyReleases(30)));
        QCOMPARE(s.state().listed().size(), 30);
        QCOMPARE(s.state().shownCount(), 12);
        QCOMPARE(s.releaseTitles().size(), 12);
        QVERIFY(s.moreShown());
        QCOMPARE(s.moreButton()->text(), QString("Show more (18 versions)"));

        // Attached before the first scroll so that growth cannot slip by unseen. The same spy
        // serves both rounds, which is why the second wait passes 1 for the growth already
        // recorded.
        QSignalSpy grew(&s, &VarenoWhatsNewScreen::grew);
        scrollToEnd(s);
        QVERIFY(waitForSignals(grew, 0));
        QCOMPARE(s.state().shownCount(), 24);
        QCOMPARE(s.releaseTitles().size(), 24);
        QCOMPARE(s.moreButton()->text(), QString("Show more (6 versions)"));
        scrollToEnd(s);
        QVERIFY(waitForSignals(grew, 1));
        QCOMPARE(s.state().shownCount(), 30);
        QCOMPARE(s.releaseTitles().size(), 30);
        QCOMPARE(s.releaseTitles().last(), QString("Version 1.0.1"));
        QVERIFY(!s.moreShown());
        // Headings carry on across the growth: one per month, never repeated.
        const QStringList headings = s.headingTexts();
        // A set drops duplicates, so equal sizes prove that no heading appears twice, even where a
        // month is split between two steps of growth.
        QCOMPARE(QSet<QString>(headings.begin(), headings.end()).size(), headings.size());
        // Thirty releases at two a month make 15 months, December 2026 back to October 2025.
        QCOMPARE(headings.size(), 15);
    }

    // The click grows the list before mouseClick returns, so no wait is needed. With 14 releases
    // the second step stops at 14 and the button goes away.
    void moreButtonGrows() {
        HistoryFixture f;
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc(manyReleases(14)));
        QCOMPARE(s.state().shownCount(), 12);
        QTest::mouseClick(s.moreButton(), Qt::LeftButton);
        QCOMPARE(s.state().shownCount(), 14);
        QVERIFY(!s.moreShown());
    }

    // Works on the history state directly, with no screen. The first 12 of 14 releases are 1.0.14
    // down to 1.0.3, so the picture of 1.0.1 joins the list only after grow().
    void prefetchesShownHttpsPictures() {
        WhatsNewHistory h;
        h.document = WhatsNewData::parse(QString::fromUtf8(whatsNewDoc(
            manyReleases(14), {{"1.0.14", "https://cdn.test/a.png"}, {"1.0.13", "http://cdn.test/b.png"}, {"1.0.1", "https://cdn.test/z.png"},
                               {"1.0.12", "c.png"}})));
        h.versionBase = "2.0.0";
        WhatsNewEnv env;
        VarenoWhatsNew& c = env.make("2.0.0+1");
        const QStringList first = h.prefetchList(c);
        QVERIFY(first.contains("https://cdn.test/a.png"));
        QVERIFY(!first.contains("https://cdn.test/z.png"));  // not shown yet
        QVERIFY(!first.contains("http://cdn.test/b.png"));
        // Joining the list lets the check catch the relative name inside a longer address too, not
        // just as an entry of its own.
        QVERIFY(!first.join(' ').contains("c.png"));
        QVERIFY(h.grow());
        QVERIFY(h.prefetchList(c).contains("https://cdn.test/z.png"));
        // grow() returns false once all 14 are shown, so callers can tell that nothing changed.
        QVERIFY(!h.grow());
    }

    // The switch is the inverse of the stored value: on means not opted out. Both directions are
    // clicked, and the controller is checked along with the switch after each.
    void switchStoresOptOut() {
        HistoryFixture f;
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc("2.0.0:1"));
        VarenoWhatsNew& c = *f.env.controller;
        QVERIFY(s.optOutSwitch()->isOn());
        QTest::mouseClick(s.optOutSwitch(), Qt::LeftButton);
        QVERIFY(c.optedOut());
        QVERIFY(!s.optOutSwitch()->isOn());
        QTest::mouseClick(s.optOutSwitch(), Qt::LeftButton);
        QVERIFY(!c.optedOut());
        QVERIFY(s.optOutSwitch()->isOn());
    }

    // The choice is stored through a controller for 1.0.0, then open() makes another one for 2.0.0
    // in the same environment. The switch must be off from the start, so the opt-out survives a
    // change of controller and version.
    void switchShowsStoredOptOut() {
        HistoryFixture f;
        f.env.make("1.0.0+1").setOptedOut(true);
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc("2.0.0:1"));
        QVERIFY(!s.optOutSwitch()->isOn());
    }

    void offlineListsTheBuiltInNotes() {
        HistoryFixture f;
        // Closed before open(), while feedOnline stays true: the controller still has a feed
        // address, so this covers a request that fails and not a feed that was never set.
        f.server.close();  // the feed cannot be reached
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc("2.0.0:2,1.5.0:1"), true);
        QCOMPARE(s.releaseTitles(), QStringList({"Version 2.0.0", "Version 1.5.0"}));
        QCOMPARE(s.emptyText(), QString());
    }

    // The header does not depend on the notes: it still names the installed version when the list
    // is empty.
    void nothingRecorded() {
        HistoryFixture f;
        VarenoWhatsNewScreen& s = f.open("2.0.0+1", whatsNewDoc(""));
        QCOMPARE(s.emptyText(), QString("Nothing recorded yet."));
        QVERIFY(s.releaseTitles().isEmpty());
        QCOMPARE(s.headerText(), QString("You're on version 2.0.0"));
    }

    // Covers both ways of opening. The task means something different in each: with the layer it
    // stays pending until the page is closed, with the host's stack it finishes when the push
    // does, while the page is still open.
    void opensAsPageAndCloses() {
        WhatsNewEnv env;
        env.writeAsset(whatsNewDoc("1.0.0:1"));
        VarenoWhatsNew& c = env.make("1.0.0+1");
        WhatsNewWindow w(QSize(800, 600));
        // Without a page stack from the host: a layer over the window, closed by its back button.
        QCoro::Task<void> open = VarenoWhatsNewUi::openHistory(&c, w.content);
        // A QCoro task runs at once up to its first suspension, so the layer and its screen can be
        // looked up without waiting.
        auto* screen = w.window.findChild<VarenoWhatsNewScreen*>();
        QVERIFY(screen);
        QVERIFY(!open.isReady());
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QCoro::waitFor(std::move(open));

        // With the host's page stack: pushed there, and its back button pops it.
        bool popped = false;
        VarenoWhatsNewUi::host().pushPage = wnPushForTest;
        // The lambda keeps a reference to the local variable, so it must not stay in the shared
        // host object after this test.
        VarenoWhatsNewUi::host().popPage = [&popped](QWidget* page) { popped = page == g_wnPushed; };
        QCoro::waitFor(VarenoWhatsNewUi::openHistory(&c, w.content));
        QWidget* pushed = g_wnPushed;
        QVERIFY(pushed);
        auto* pushedScreen = pushed->findChild<VarenoWhatsNewScreen*>();
        QVERIFY(pushedScreen);
        pushedScreen->back();
        QVERIFY(popped);
        delete pushed;
        VarenoWhatsNewUi::host() = {};
    }

    void pictureViewer() {
        HistoryFixture f(QSize(1280, 800));
        f.feed.pictures.insert("shot.png", whatsNewIllustration(QColor(0x1E, 0x7E, 0x34)));
        const QString url = FakeWhatsNewFeed::pictureUrl(f.server, "shot.png");
        QCoro::Task<void> viewer = openWhatsNewPicture(f.window.content, url, WhatsNewType::added, "Close", "Offline");
        auto* layer = f.window.window.findChild<WhatsNewLayer*>("whats-new-viewer-layer");
        QVERIFY(layer);
        auto* image = layer->findChild<WhatsNewImage*>();
        QVERIFY(waitUntil([image] { return image->state() == WhatsNewImage::State::Picture; }, 5000));
        // Taken once the picture has arrived, so that it is the size before any zoom; the check
        // after the wheel turns multiplies it by four.
        const QSize before = image->size();
        // The wheel zooms up to four times.
        QWidget* view = layer->findChild<QWidget*>("whats-new-viewer");
        // Twenty events of 240 are 40 wheel notches of 120 each, meant to run well past the limit
        // so that the cap itself is measured.
        for (int i = 0; i < 20; ++i) {
            QWheelEvent wheel(QPointF(640, 400), view->mapToGlobal(QPointF(640, 400)), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view, &wheel);
        }
        // Allows 8 pixels for rounding: a picture 500 wide before zooming may end between 1992 and
        // 2008.
        QVERIFY(std::abs(image->width() - before.width() * 4) <= 8);
        // Escape closes it.
        QTest::keyClick(view, Qt::Key_Escape);
        QCoro::waitFor(std::move(viewer));
        // The task can finish before the layer object is deleted, so a layer that is still there
        // but closing counts as closed.
        QVERIFY(!f.window.window.findChild<WhatsNewLayer*>("whats-new-viewer-layer") ||
                f.window.window.findChild<WhatsNewLayer*>("whats-new-viewer-layer")->isClosing());

        // A click anywhere closes it too.
        QCoro::Task<void> again = openWhatsNewPicture(f.window.content, url, WhatsNewType::added, "Close", "Offline");
        QWidget* view2 = nullptr;
        // The first layer may still exist under the same name, so a plain findChild could return
        // the one that is closing.
        for (auto* l : f.window.window.findChildren<WhatsNewLayer*>("whats-new-viewer-layer"))
            if (!l->isClosing()) view2 = l->findChild<QWidget*>("whats-new-viewer");
        QVERIFY(view2);
        QTest::mouseClick(view2, Qt::LeftButton, {}, QPoint(100, 100));
        QCoro::waitFor(std::move(again));
    }

    // A note's thumbnail shows the whole picture: a wide shot keeps its red left and blue right
    // edges inside the narrow tile (cropping to fill would keep only its middle).
    void thumbnailsShowTheWholePicture() {
        HistoryFixture f;
        // Twice as wide as high: filling a square tile, for instance, would keep columns 150 to
        // 449 and lose both coloured ends.
        const QImage wide = edgeStripedPicture(600, 300, 80);
        QByteArray png;
        // PNG is lossless, so the stripe colours reach the thumbnail unchanged by encoding and the
        // colour limits below can be tight.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        f.feed.pictures.insert("wide.png", png);
        const QString url = FakeWhatsNewFeed::pictureUrl(f.server, "wide.png");
        VarenoWhatsNewScreen& s = f.open(
            "2.0.0", dq(QString("{'releases':[{'version':'2.0.0','items':[{'type':'new','text':{'en':'Wide'},'image':'%1'}]}]}").arg(url).toUtf8()));
        auto* thumb = s.findChild<WhatsNewImage*>("whats-new-thumb");
        QVERIFY(thumb);
        QVERIFY(waitUntil([thumb] { return thumb->state() == WhatsNewImage::State::Picture; }, 5000));
        const QImage shot = thumb->grab().toImage();
        shot.save(QDir::temp().filePath("quilta-whats-new-thumb.png"));
        // One matching pixel is enough. The limits of 200 and 60 leave room for colours blended a
        // little by scaling, while a mixture of red and blue in equal parts passes neither test.
        const auto has = [&shot](auto pred) {
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (pred(shot.pixelColor(x, y))) return true;
            return false;
        };
        QVERIFY(has([](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }));
        QVERIFY(has([](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }));
    }

    // Produces pictures at two window sizes, with a new fixture for each so that no screen or
    // layer carries over. There are no comparisons of the pictures; it fails only if images do not
    // settle in time.
    void looks() {
        WhatsNewShots shots;
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            HistoryFixture f(size);
            f.feed.pictures.insert("a.png", whatsNewIllustration(QColor(0x0D, 0x6E, 0xFD)));
            f.feed.pictures.insert("b.png", whatsNewIllustration(QColor(0xB3, 0x5C, 0x00), 600, 900));
            const QString a = FakeWhatsNewFeed::pictureUrl(f.server, "a.png");
            const QString b = FakeWhatsNewFeed::pictureUrl(f.server, "b.png");
            // This name is never added to the feed, so its thumbnail shows how a picture that
            // cannot load looks.
            const QString gone = FakeWhatsNewFeed::pictureUrl(f.server, "gone.png");
            // The three addresses are passed to one arg() call, which fills all places in a single
            // pass; chained calls would also replace a percent sign and digit found inside an
            // address already inserted.
            const QByteArray doc = dq(QString(
                "{'releases':["
                "{'version':'2.5.0','date':'2026-12-01','items':[{'type':'new','text':{'en':'Not installed yet.'}}]},"
                "{'version':'2.4.0','date':'2026-11-20','items':["
                "{'type':'new','title':{'en':'Voice notes'},'text':{'en':'Hold the microphone to record; release to send.'},'image':'%1'},"
                "{'type':'improved','title':{'en':'Faster start'},'text':{'en':'The chat list appears right away, even with hundreds of "
                "conversations and a slow connection.'}},"
                "{'type':'fixed','text':{'en':'Pictures that could not load now say so.'},'image':'%3'}]},"
                "{'version':'2.3.0','date':'2026-11-02','items':[{'type':'new','title':{'en':'Pinned messages'},"
                "'text':{'en':'Pin what matters to the top of a chat.'},'image':'%2'}]},"
                "{'version':'2.2.0','date':'2026-10-12','items':[{'type':'fixed','text':{'en':'Unread counts stay right after reconnecting.'}}]},"
                "{'version':'2.1.0','items':[{'type':'improved','text':{'en':'Search finds contacts by e-mail.'}}]}]}")
                .arg(a, b, gone).toUtf8());
            VarenoWhatsNewScreen& s = f.open("2.4.0+7", doc);
            // Waits for any state but Busy, because the missing picture never reaches Picture and
            // would use up the full wait.
            for (auto* thumb : s.findChildren<WhatsNewImage*>())
                QVERIFY(waitUntil([thumb] { return thumb->state() != WhatsNewImage::State::Busy; }, 5000));
            shots.save(&f.window.window, QStringLiteral("history-%1x%2").arg(size.width()).arg(size.height()));

            QCoro::Task<void> viewer = openWhatsNewPicture(f.window.content, a, WhatsNewType::added, "Close", "Offline");
            auto* layer = f.window.window.findChild<WhatsNewLayer*>("whats-new-viewer-layer");
            auto* image = layer->findChild<WhatsNewImage*>();
            QVERIFY(waitUntil([image] { return image->state() == WhatsNewImage::State::Picture; }, 5000));
            shots.save(&f.window.window, QStringLiteral("viewer-%1x%2").arg(size.width()).arg(size.height()));
            // Closed and awaited inside the loop, so the viewer's task is finished before the
            // fixture with its window and server is destroyed.
            layer->close();
            QCoro::waitFor(std::move(viewer));
        }
    }
};

// The moc output has to be included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QUILTA_TEST(WhatsNewHistoryTest)
#include "test_whats_new_history.moc"
