// The company notice and the permission questions as the user sees them: dialogs on wide windows,
// bottom sheets below 600 px, the answers of each button, and the flow through the installed
// prompts. Renders PNGs (QUILTA_GALLERY_DIR keeps them).
#include "core/location/connection_location.h"
#include "core/location/location_prompts.h"
#include "core/location/precise_location.h"
#include "core/location/fake_location_platform.h"
#include "platform/prefs.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/gallery.h"
#include "widgets/location/location_dialogs.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/widget_test_util.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Finds the open layer with this name, or null. An overlay that is closing can still be a child of
// the window for a while, so it is passed over; otherwise a test could click a button of a dialog
// already answered.
QWidget* locLayer(QWidget* window, const QString& name) {
    for (QWidget* w : window->findChildren<QWidget*>(name))
        if (auto* o = qobject_cast<Overlay*>(w); o && !o->isClosing()) return w;
    return nullptr;
}

// Accepts a null root and answers null, so a lookup can be passed straight in.
QAbstractButton* locButton(QWidget* root, const QString& name) { return root ? root->findChild<QAbstractButton*>(name) : nullptr; }

}  // namespace

// The tests start a dialog or permission task without waiting for it, find the layer in the
// window, press a button and then check the task's result. Platform, prompts, navigator window and
// preferences are shared by the whole process, so init and cleanup reset them around each test and
// each data row. In the flow tests the fake platform and the prompts are installed before the
// location is asked for.
class LocationDialogsTest : public QObject {
    Q_OBJECT
    Gallery gallery_;
    // Holds the preferences file and is removed with the test object. The tests share one path in
    // it, so a value written by one can still be there for the next.
    QTemporaryDir dir_;

private slots:
    void init() {
        stillWorld();
        Prefs::resetForTest(dir_.filePath("prefs.ini"));
    }
    void cleanup() {
        LocationPrompts::resetForTest();
        LocationPlatform::resetForTest();
        // The window belongs to the test function and is gone by now, so the navigator must not
        // keep pointing at it.
        navigatorKey().attach(nullptr);
        Prefs::resetForTest();
    }

    void noticeShowsThePolicyAndCompletesOnGotIt_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("dialog at 1280") << 1280 << false;
        QTest::newRow("sheet at 480") << 480 << true;
    }
    void noticeShowsThePolicyAndCompletesOnGotIt() {
        QFETCH(int, width);
        QFETCH(bool, sheet);
        auto window = makeWindow(width, 800);
        // 20 and 90 come back in the text below as "every 20 min" and "after 90 days". The notice
        // is looked up right after the start, so it has to open without first waiting for
        // anything.
        auto task = startVoid(showConnectionLocationNotice(window.get(), 20, 90));
        QWidget* notice = locLayer(window.get(), QStringLiteral("notice-layer"));
        QVERIFY(notice);
        // Both forms use the same layer name, so it is the type that tells a sheet from a dialog.
        QCOMPARE(qobject_cast<BottomSheet*>(notice) != nullptr, sheet);
        QStringList texts;
        for (auto* label : notice->findChildren<TextBlock*>()) texts.append(label->text());
        // Joined into one text, so a phrase may stand in any block of the notice.
        const QString all = texts.join('\n');
        QVERIFY(all.contains("Connection location"));
        QVERIFY(all.contains("QUILTA for Linux"));
        QVERIFY(all.contains("every 20 min"));
        QVERIFY(all.contains("after 90 days"));
        QVERIFY(all.contains("GeoClue, the Linux location service"));
        // The wording belongs to the system the app runs on; text meant for another one must not
        // slip in.
        QVERIFY(!all.contains("macOS"));
        gallery_.save(window.get(), sheet ? "location_notice_sheet_480" : "location_notice_dialog_1280");
        locButton(notice, "loc-notice-ok")->click();
        QVERIFY(waitUntilDone(task));
    }

    void askAnswers_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("dialog, continue") << 1280 << "ok" << true;
        QTest::newRow("dialog, not now") << 1280 << "later" << false;
        QTest::newRow("dialog, escape") << 1280 << "escape" << false;
        QTest::newRow("sheet, continue") << 480 << "ok" << true;
        QTest::newRow("sheet, not now") << 480 << "later" << false;
    }
    void askAnswers() {
        QFETCH(int, width);
        QFETCH(QString, how);
        QFETCH(bool, answer);
        auto window = makeWindow(width, 800);
        auto asked = startTask(askLocation(window.get(), "Why location?", LocationAccess::why(LocationPurpose::live), "Continue",
                                           "my_location"));
        QWidget* layer = locLayer(window.get(), "loc-ask");
        QVERIFY(layer);
        QCOMPARE(qobject_cast<BottomSheet*>(layer) != nullptr, width < 600);
        if (how == "ok") {
            gallery_.save(window.get(), width < 600 ? "location_why_sheet_480" : "location_why_dialog_1280");
            locButton(layer, "loc-ask-ok")->click();
        } else if (how == "later") {
            locButton(layer, "loc-ask-later")->click();
        } else {
            QTest::keyClick(layer, Qt::Key_Escape);
        }
        QVERIFY(waitUntil([&] { return asked->done; }, 3000));
        // The value is optional, so this tells a real "no" from a task that gave no answer: Escape
        // and "not now" both have to give false, not an empty value.
        QCOMPARE(asked->value, std::optional<bool>(answer));
    }

    // The permission flow through the installed prompts: the explanation, then the system.
    void ensureAsksThroughTheAppsDialogs() {
        auto platform = std::make_shared<FakeLocationPlatform>();
        // Without the permission, ensure has to go the whole way: the app's explanation first,
        // then the system's request.
        platform->permission = LocationPermission::denied;
        LocationPlatform::install(platform);
        installLocationPrompts();
        auto window = makeWindow(1280, 800);
        // A plain child stands in for the asking screen; the question still has to appear in the
        // window around it.
        auto* screen = new QWidget(window.get());
        screen->show();
        auto ensured = startTask(LocationAccess::ensure(screen, LocationPurpose::share));
        QVERIFY(waitUntil([&] { return locLayer(window.get(), "loc-ask") != nullptr; }, 3000));
        locButton(locLayer(window.get(), "loc-ask"), "loc-ask-ok")->click();
        QVERIFY(waitUntil([&] { return ensured->done; }, 3000));
        QCOMPARE(ensured->value, std::optional<bool>(true));
        // One "Continue" leads to exactly one system request, and the next check shows that the
        // explanation is remembered for this purpose, "share".
        QCOMPARE(platform->permissionRequests, 1);
        QVERIFY(Prefs::I().getBool("quilta_location_explained:share"));
    }

    // While the system's location service takes its time over the first request after
    // "Continue", a lasting note says the app is waiting; it goes when the answer comes.
    void waitingForTheSystemIsShown() {
        auto platform = std::make_shared<FakeLocationPlatform>();
        platform->permission = LocationPermission::denied;
        // With a gate in place the fake's request stays open until the test settles it, which
        // gives time to look at the waiting note.
        platform->requestGate = OneShot<bool>();
        LocationPlatform::install(platform);
        installLocationPrompts();
        auto window = makeWindow(1280, 800);
        auto* screen = new QWidget(window.get());
        screen->show();
        // The explanation is skipped once it is marked as seen, and the preferences file is shared
        // between tests, so the mark is removed to make the question appear.
        Prefs::I().remove(LocationAccess::explainedKey(LocationPurpose::live));
        auto ensured = startTask(LocationAccess::ensure(screen, LocationPurpose::live));
        QVERIFY(waitUntil([&] { return locLayer(window.get(), "loc-ask") != nullptr; }, 3000));
        // While the app's own question is open, nobody is waiting for the system yet, so there
        // must be no note.
        QVERIFY(!window->findChild<QWidget*>(QStringLiteral("location-waiting")));
        locButton(locLayer(window.get(), "loc-ask"), "loc-ask-ok")->click();
        QVERIFY(waitUntil([&] { return platform->permissionRequests == 1; }, 3000));
        QWidget* waiting = window->findChild<QWidget*>(QStringLiteral("location-waiting"));
        QVERIFY(waiting);
        QVERIFY(waiting->isVisible());
        QCOMPARE(waiting->findChild<QLabel*>(QStringLiteral("location-waiting-text"))->text(),
                 QStringLiteral("Waiting for the system's location service…"));
        // The note alone isn't enough: the task also has to stay open until the system has
        // answered.
        QVERIFY(!ensured->done);
        gallery_.save(window.get(), "location_waiting_1280");
        platform->requestGate->settle(true);
        QVERIFY(waitUntil([&] { return ensured->done; }, 3000));
        QCOMPARE(ensured->value, std::optional<bool>(true));
        QVERIFY(waitUntil([&] { return !window->findChild<QWidget*>(QStringLiteral("location-waiting")); }, 3000));
    }

    // The notice has no asking screen and takes no window argument, so it depends on the
    // navigator's window. It can't be shown until one is attached, even with the prompts
    // installed.
    void noticeWaitsForTheNavigatorWindow() {
        installLocationPrompts();
        QVERIFY(!LocationPrompts::I().canShowNotice());
        auto window = makeWindow(1280, 800);
        navigatorKey().attach(window.get());
        QVERIFY(LocationPrompts::I().canShowNotice());
        auto shown = startVoid(LocationPrompts::I().showConnectionNotice(15, 30));
        QWidget* notice = locLayer(window.get(), "notice-layer");
        QVERIFY(notice);
        locButton(notice, "loc-notice-ok")->click();
        QVERIFY(waitUntilDone(shown));
    }

private:
    static std::shared_ptr<Running<bool>> startVoid(QCoro::Task<void>&& task) { return startTask(asBool(std::move(task))); }
    // Gives a void task a result, so it can run through the same startTask as the questions and be
    // watched by its done flag. The task is taken by value, which keeps it alive in this coroutine
    // for as long as it is awaited.
    static QCoro::Task<bool> asBool(QCoro::Task<void> task) {
        co_await std::move(task);
        co_return true;
    }
    static bool waitUntilDone(const std::shared_ptr<Running<bool>>& r) {
        return waitUntil([&] { return r->done; }, 3000);
    }
};

QUILTA_TEST(LocationDialogsTest)
#include "test_location_dialogs.moc"
