// The call screens offscreen: what the in-call screen shows in each state (a table over the
// derived look), the ringing screen, the buttons, the overlay's call route on the root navigator,
// and pictures of the ringing, calling, connected voice and video screens at two window sizes.
#include "call_peer_pair.h"
#include "call_run.h"
#include "calls/call_controller.h"
#include "calls/call_overlay_host.h"
#include "calls/call_round_button.h"
#include "calls/call_screen_parts.h"
#include "calls/call_session_parts.h"
#include "calls/call_session_screen.h"
#include "calls/call_history.h"
#include "calls/call_video_view.h"
#include "calls/incoming_call_screen.h"
#include "calls/media/call_frame_slot.h"
#include "core/base/fire_and_forget.h"
#include "core/models/conversation.h"
#include "core/text/app_lang.h"
#include "widgets/avatar.h"
#include "widgets/chat_tiles.h"
#include "shell/navigator.h"
#include "support/test_registry.h"
#include "widgets/escape_layers.h"
#include "widgets/gallery.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QtGui/QShortcut>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

using namespace quilta;
using namespace quilta::test;

// Puts hand-made states into a CallController's observable values and reads back what the call
// widgets show, mostly without a server or a media engine. The look, geometry, duration and audio
// route functions are called directly, several of them from tables. Widget tests go through
// CallScreenWorld, whose controller must outlive the screens that refer to it. Both the world's
// clock and the expected times start from this one instant, so a duration is the difference
// between two fixed numbers. The last test alone starts two real engines, to fill the video views.
static const qint64 kNow = 1'700'000'000'000LL;

// A controller that talks to nobody: the screens only read its observable values.
struct CallScreenWorld {
    // Declaration order matters: the facade is built from the desktop object, and the controller
    // gets pointers to the facade and the clock, so each has to exist before the one that uses it.
    ManualClock clock{kNow};
    DesktopCalls desktop{loopbackCallOptions()};
    QuiltaCalls facade{desktop};
    std::unique_ptr<CallController> controller;

    // The manual clock becomes the global one before the controller is built. The request function
    // answers with an empty object at once, so a button that makes the controller send something
    // completes without a network.
    CallScreenWorld() {
        Clock::setForTest(&clock);
        CallController::Env env;
        env.calls = [](const QString&, const ApiParams&) -> QCoro::Task<QJsonObject> { co_return QJsonObject(); };
        env.token = [] { return QString(); };
        env.media = &facade;
        env.clock = &clock;
        controller = std::make_unique<CallController>(std::move(env));
    }
    // The controller goes first, while the clock it points to is still in place. The global clock
    // pointer must then be cleared, because the member it refers to is destroyed right after this
    // body.
    ~CallScreenWorld() {
        controller.reset();
        Clock::setForTest(nullptr);
    }

    // Writes the active call straight into the controller, skipping startCall and its request.
    // Answered and delivered keep their defaults. Calling it again replaces the whole session,
    // which is how a test turns a video call into a voice call under a living screen.
    void placed(bool video, const QString& name = QStringLiteral("Bruno Lima")) {
        ActiveCallSession call;
        call.conversationId = 101;
        call.name = name;
        call.callType = video ? QStringLiteral("video") : QStringLiteral("voice");
        call.startedAt = QDateTime::fromMSecsSinceEpoch(kNow);
        controller->active.set(call);
    }
    // Places the connection in the past instead of moving the clock. For 83 seconds, connectedAt
    // is kNow minus 83,000 ms, which reads as 01:23 in the minutes and seconds format.
    void connectedFor(qint64 seconds, bool reconnecting = false) {
        controller->media.set(CallMediaState{QDateTime::fromMSecsSinceEpoch(kNow - seconds * 1000), reconnecting});
    }
};

namespace {

// Fills just the three fields the look table varies. The times come from the media state and the
// clock argument, so no start time is needed here.
ActiveCallSession callOf(bool video, bool answered, bool delivered) {
    ActiveCallSession c;
    c.callType = video ? QStringLiteral("video") : QStringLiteral("voice");
    c.answered = answered;
    c.delivered = delivered;
    return c;
}

}  // namespace

// QtTest runs a slot once for each row its _data twin adds. Worlds, windows and screens are locals
// of the slots, so what carries over between tests is process-wide state: the language, the
// animation switch and the navigator key.
class CallScreens : public QObject {
    Q_OBJECT
private slots:
    // Expected texts below are the English ones. With animations off, checks that read a palette,
    // an icon or a visibility right after a change need not wait for a transition.
    void initTestCase() {
        AppLang::code().set(QStringLiteral("en"));
        setAnimationsEnabled(false);
    }

    // The rows fix which fact wins the status line: answered beats delivered, a connection time
    // beats answered, and reconnecting beats the running duration. The light palette belongs to a
    // connected call with no picture on screen, so calling, connecting and reconnecting stay dark.
    void sessionLook_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("connectedSecondsAgo");  // -1: not connected
        QTest::addColumn<bool>("reconnecting");
        QTest::addColumn<bool>("remoteVideo");
        QTest::addColumn<bool>("localVideo");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("pictures");  // R remote, F local full, I inset, - none
        QTest::newRow("calling") << false << false << false << -1 << false << false << false << false << "Calling…" << false << "-";
        QTest::newRow("ringing out") << false << false << true << -1 << false << false << false << false << "Ringing…" << false << "-";
        QTest::newRow("connecting") << false << true << true << -1 << false << false << false << false << "Connecting…" << false << "-";
        // 307 seconds is 5 × 60 + 7, hence 05:07.
        QTest::newRow("voice in call") << false << true << true << 307 << false << false << false << false << "05:07" << true << "-";
        QTest::newRow("an hour less a second") << false << true << true << 3599 << false << false << false << false << "59:59" << true << "-";
        // 3600 is the first value with an hours field, and that field is not padded: 1:00:00, not
        // 01:00:00. The row above holds the last value without it.
        QTest::newRow("an hour") << false << true << true << 3600 << false << false << false << false << "1:00:00" << true << "-";
        QTest::newRow("reconnecting") << false << true << true << 10 << true << false << false << false << "Reconnecting…" << false << "-";
        // With no remote picture the own one fills the screen. In the next row the remote picture
        // arrives and the own one shrinks to the inset.
        QTest::newRow("video, own picture only") << true << true << true << 5 << false << false << true << true << "00:05" << false << "F";
        QTest::newRow("video, both pictures") << true << true << true << 5 << false << true << true << true << "00:05" << false << "RI";
        // The engine still reports a local picture here, but the screen's camera flag is off and
        // hides it. Nothing is left to show, so the look falls back to the light palette of a
        // voice call.
        QTest::newRow("video, camera off, no remote") << true << true << true << 5 << false << false << true << false << "00:05" << true << "-";
        QTest::newRow("video, camera off, remote") << true << true << true << 5 << false << true << true << false << "00:05" << false << "R";
        QTest::newRow("video calling, own picture") << true << false << false << -1 << false << false << true << true << "Calling…" << false << "F";
    }
    void sessionLook() {
        QFETCH(bool, video);
        QFETCH(bool, answered);
        QFETCH(bool, delivered);
        QFETCH(int, connectedSecondsAgo);
        QFETCH(bool, reconnecting);
        QFETCH(bool, remoteVideo);
        QFETCH(bool, localVideo);
        QFETCH(bool, camera);
        QFETCH(QString, status);
        QFETCH(bool, light);
        QFETCH(QString, pictures);
        CallEngineState engine;
        engine.video = video;
        engine.remoteVideo = remoteVideo;
        engine.localVideo = localVideo;
        CallMediaState media;
        // A value of -1 leaves the media state at its default, so the reconnecting column has no
        // effect in such a row. Zero would count as connected just now.
        if (connectedSecondsAgo >= 0) media = {QDateTime::fromMSecsSinceEpoch(kNow - connectedSecondsAgo * 1000LL), reconnecting};
        // The time goes in as an argument, so this check needs neither a world nor the global
        // clock.
        const CallSessionLook look = callSessionLook(callOf(video, answered, delivered), engine, media, camera, kNow);
        QCOMPARE(look.statusText, status);
        QCOMPARE(look.lightPalette, light);
        // The letters are always appended in the order R, F, I, so a table entry must be spelled
        // that way: RI matches, IR would not.
        QString shown;
        if (look.remotePicture) shown += "R";
        if (look.localFull) shown += "F";
        if (look.inset) shown += "I";
        QCOMPARE(shown.isEmpty() ? QStringLiteral("-") : shown, pictures);
        // An inset by itself does not count as lying over video. In the table it appears just
        // where the remote picture fills the screen.
        QCOMPARE(look.overVideo, look.remotePicture || look.localFull);
    }

    void videoCoversItsBox_data() {
        QTest::addColumn<QSizeF>("frame");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<QRectF>("target");
        // The larger of the two scales wins. 110/640 is about 0.17 and 160/480 is 1/3, so the
        // frame becomes 213.33 × 160, and centring gives x = (110 - 213.33) / 2 = -51.67.
        QTest::newRow("wide frame, tall box") << QSizeF(640, 480) << QRectF(0, 0, 110, 160) << QRectF(-51.666666666666664, 0, 213.33333333333334, 160);
        QTest::newRow("same shape") << QSizeF(640, 480) << QRectF(10, 10, 320, 240) << QRectF(10, 10, 320, 240);
        // Here the width decides: 800/480 is 1.67 against 600/640 = 0.94. The height grows to
        // 1066.67, and (600 - 1066.67) / 2 puts the top at -233.33.
        QTest::newRow("tall frame, wide box") << QSizeF(480, 640) << QRectF(0, 0, 800, 600) << QRectF(0, -233.33333333333331, 800, 1066.6666666666667);
        // An empty frame has no shape to scale by, so the box itself comes back.
        QTest::newRow("no frame") << QSizeF() << QRectF(0, 0, 50, 50) << QRectF(0, 0, 50, 50);
    }
    void videoCoversItsBox() {
        QFETCH(QSizeF, frame);
        QFETCH(QRectF, box);
        QFETCH(QRectF, target);
        const QRectF got = callCoverRect(frame, box);
        QVERIFY2(qAbs(got.x() - target.x()) < 0.01 && qAbs(got.y() - target.y()) < 0.01 && qAbs(got.width() - target.width()) < 0.01 &&
                     qAbs(got.height() - target.height()) < 0.01,
                 qPrintable(QString("%1,%2 %3x%4").arg(got.x()).arg(got.y()).arg(got.width()).arg(got.height())));
        // The picture may spill over the edges of the box but must not leave a bare strip inside
        // it.
        QVERIFY(got.contains(box) || frame.isEmpty());
    }

    // Over a white picture the veil keeps its own shade in the middle and is darker under the
    // name at the top and under the controls' white labels at the bottom.
    void veilShadesTheEnds() {
        // A white ground makes the shade easy to compute: whatever is missing from 255 was taken
        // by the veil. The palette colour is painted because background filling is switched on.
        QWidget ground;
        ground.resize(400, 720);
        ground.setAutoFillBackground(true);
        QPalette pal = ground.palette();
        pal.setColor(QPalette::Window, Qt::white);
        ground.setPalette(pal);
        // The veil is a child of the ground, so the ground's grab includes it without a window
        // being shown, and the ground deletes it.
        auto* veil = new CallVeil(0.18, &ground);
        veil->setGeometry(ground.rect());
        const QImage shot = ground.grab().toImage();
        const auto grey = [&shot](int y) { return qGray(shot.pixel(200, y)); };
        // An opacity of 0.18 over white leaves 255 × 0.82 = 209 after truncation. The margin of 2
        // allows for rounding in the painting.
        QVERIFY(qAbs(grey(360) - int(255 * 0.82)) <= 2);  // the middle: the veil alone
        // The two ends have different margins: at least 25 levels darker than the middle near the
        // top, and 60 near the bottom, where the shade has to carry the labels.
        QVERIFY2(grey(2) < grey(360) - 25, qPrintable(QString::number(grey(2))));
        QVERIFY2(grey(716) < grey(360) - 60, qPrintable(QString::number(grey(716))));
        QVERIFY(grey(700) < grey(560));  // darker towards the controls
    }

    void audioSheetListsTheRouteAndClosesWithTheCall() {
        CallScreenWorld world;
        QWidget window;
        window.resize(800, 600);
        navigatorKey().attach(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        world.placed(false);
        world.controller->engine.set(CallEngineState{});
        // The task is left running because the sheet stays open until the call ends further down.
        // Waiting for it here would stop the test at this line.
        fireAndForget(showAudioRouteSheet(&window, *world.controller));
        QTRY_VERIFY(Overlay::topmost(&window));
        Overlay* sheet = Overlay::topmost(&window);
        // No route list was put into the controller by hand, so the entry is waited for rather
        // than expected at once. It is found by its object name, which ends in the route's id.
        QTRY_VERIFY(sheet->findChild<QAbstractButton*>("call-audio-route-system"));
        QCOMPARE(sheet->findChild<QAbstractButton*>("call-audio-route-system")->accessibleName(), QStringLiteral("Speaker"));
        // The call ends: the sheet goes.
        world.controller->active.set(std::nullopt);
        QTRY_VERIFY(!Overlay::topmost(&window));
        // The key holds a pointer to a window that is a local of this method, so it is cleared
        // before the window goes.
        navigatorKey().attach(nullptr);
    }

    // The audio sheet closed with Escape: the very next click on End hangs up, or on Microphone
    // mutes (through the window, as a pointer's click is routed). With a window-wide Escape
    // shortcut, as the desktop shell has, Escape still reaches the sheet rather than dying on the
    // way, so the click never lands on a sheet left open.
    void afterEscapeOnTheAudioSheetTheFirstClickActs_data() {
        QTest::addColumn<bool>("windowEscape");
        QTest::addColumn<bool>("end");
        QTest::newRow("End") << false << true;
        QTest::newRow("Microphone") << false << false;
        QTest::newRow("End, window Escape shortcut") << true << true;
        QTest::newRow("Microphone, window Escape shortcut") << true << false;
    }
    void afterEscapeOnTheAudioSheetTheFirstClickActs() {
        QFETCH(bool, windowEscape);
        QFETCH(bool, end);
        // Declared before the window, so the window and the session screen it owns are destroyed
        // first, while the controller they refer to still exists.
        CallScreenWorld world;
        QWidget window;
        window.resize(800, 600);
        navigatorKey().attach(&window);
        int shellEscapes = 0;
        if (windowEscape) {
            // A QShortcut on the window competes with the focused widget for the key. Qt first
            // offers the key to that widget as a ShortcutOverride event, and the shortcut fires if
            // nobody accepts it. The counter shows which of the two happened.
            auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
            connect(escape, &QShortcut::activated, &window, [&window, &shellEscapes] {
                ++shellEscapes;
                EscapeLayers::dispatch(&window);
            });
        }
        world.placed(false);
        world.controller->engine.set(CallEngineState{});
        auto* screen = new CallSessionScreen(*world.controller, &world.desktop, &window);
        screen->setGeometry(window.rect());
        window.show();
        window.activateWindow();
        // Key events go to the focus widget of the active window, so being exposed is not enough
        // for the Escape press below.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The native window exists once the widget has been shown, so it is fetched after that.
        // Clicks sent to it pass through Qt's own search for the target, including popups and
        // mouse grabs. A click sent straight to a button would skip the very routing under test.
        QWindow* handle = window.windowHandle();
        // The native window expects positions in its own coordinates, so a button's centre is
        // mapped from the button to the window.
        const auto centre = [&window](QWidget* w) { return w->mapTo(&window, w->rect().center()); };
        QTest::mouseClick(handle, Qt::LeftButton, {}, centre(screen->audioButton()));
        QTRY_VERIFY(Overlay::topmost(&window));
        // An open sheet is not enough: until the focus is inside it, Escape would go to a widget
        // outside the sheet.
        QTRY_VERIFY(QApplication::focusWidget() && Overlay::topmost(&window)->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(handle, Qt::Key_Escape);
        QTRY_VERIFY(!Overlay::topmost(&window));
        // A popup or a mouse grab left behind would swallow the next click, so both are ruled out
        // before the click is made.
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QWidget::mouseGrabber());
        if (end) {
            QTest::mouseClick(handle, Qt::LeftButton, {}, centre(screen->endButton()));
            QTRY_VERIFY_WITH_TIMEOUT(!world.controller->active.value(), 2000);
        } else {
            // Checked beforehand so that the wait below proves a change made by the click.
            QVERIFY(!world.controller->muted.value());
            QTest::mouseClick(handle, Qt::LeftButton, {}, centre(screen->micButton()));
            QTRY_VERIFY_WITH_TIMEOUT(world.controller->muted.value(), 2000);
            // The call is still there, so the click reached the microphone and not the End button.
            QVERIFY(world.controller->active.value());
        }
        if (windowEscape) QCOMPARE(shellEscapes, 0);  // the sheet took it first
        navigatorKey().attach(nullptr);
    }

    void durationNeverRunsBackwards() {
        QCOMPARE(callDuration(-5), QStringLiteral("00:00"));
        QCOMPARE(callDuration(36000 + 61), QStringLiteral("10:01:01"));
    }

    void theDesktopRouteOnTheAudioButtonAndSheet() {
        const CallAudioRoutes routes = CallAudioRoutes::fromMap(
            {{"routes", QVariantList{QVariantMap{{"id", "system"}, {"type", "speaker"}, {"name", "System"}}}}, {"current", "system"}});
        const CallAudioButtonLook look = callAudioButtonLook(routes);
        QCOMPARE(look.icon, QStringLiteral("volume_up"));
        // There is no earpiece in this list, and the lone speaker route is highlighted.
        QVERIFY(look.highlighted);
        // The spoken label follows the route's type, so the name System does not appear in it. A
        // Bluetooth route shows its own name instead, as Buds does below.
        QCOMPARE(look.semanticLabel, QStringLiteral("Audio output: Speaker"));
        QCOMPARE(callAudioButtonLook(std::nullopt).semanticLabel, QStringLiteral("Audio output: Loading…"));
        QCOMPARE(audioRouteLabel({"e", "earpiece", ""}), QStringLiteral("Phone"));
        QCOMPARE(audioRouteSubtitle({"e", "earpiece", ""}), QStringLiteral("Hold to your ear"));
        QCOMPARE(audioRouteLabel({"b", "bluetooth", "Buds"}), QStringLiteral("Buds"));
        QCOMPARE(audioRouteSubtitle({"b", "bluetooth", "Buds"}), QStringLiteral("Bluetooth"));
        QCOMPARE(audioRouteLabel({"w", "wired", ""}), QStringLiteral("Wired headphones"));
        QCOMPARE(audioRouteSubtitle({"w", "wired", ""}), QString());
        // A type without wording of its own is shown as it came.
        QCOMPARE(audioRouteLabel({"x", "usb", ""}), QStringLiteral("usb"));
        // With an earpiece among the routes, anything but the earpiece is highlighted.
        const CallAudioRoutes phone{{{"earpiece", "earpiece", ""}, {"speaker", "speaker", ""}}, QStringLiteral("earpiece")};
        QVERIFY(!callAudioButtonLook(phone).highlighted);
        QCOMPARE(callAudioButtonLook(phone).icon, QStringLiteral("hearing"));
    }

    void roundButtonTapsOnItsLabelToo() {
        CallRoundButton button("mic", "Microphone", 60, CallPalette::dark());
        button.resize(button.sizeHint());
        int taps = 0;
        connect(&button, &QAbstractButton::clicked, this, [&] { ++taps; });
        // The label lies under the circle, so a point 4 pixels above the lower edge hits the text.
        // Both clicks have to count, which makes the whole widget the target.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() / 2, button.height() - 4));  // on the label
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.width() / 2, 30));                     // on the circle
        QCOMPARE(taps, 2);
        QCOMPARE(button.accessibleName(), QStringLiteral("Microphone"));
        button.setSemanticLabel("Audio output: Speaker");
        QCOMPARE(button.accessibleName(), QStringLiteral("Audio output: Speaker"));
        QCOMPARE(button.targetFill(), CallPalette::dark().buttonFill);
        button.setHighlighted(true);
        QCOMPARE(button.targetFill(), CallPalette::dark().activeFill);
        QCOMPARE(button.iconColor(), CallPalette::dark().activeIcon);
        // The button is still highlighted at this point. A fill colour of its own overrides that
        // state's icon colour and turns the icon white.
        button.setFillColor(kCallDeclineRed);
        QCOMPARE(button.iconColor(), QColor(Qt::white));
    }

    void ringingScreenByState() {
        CallScreenWorld world;
        IncomingCallScreen screen(*world.controller);
        screen.resize(800, 600);
        QVERIFY(!screen.showsCall());
        // The last field is the video flag; it selects the wording, the small icon and the icon on
        // the answer button.
        world.controller->incoming.set(IncomingCall{900, 101, "Aiko Tanaka", "", true});
        QCOMPARE(screen.kindLine()->text(), QStringLiteral("Incoming video call"));
        QCOMPARE(screen.kindLine()->icon(), QStringLiteral("videocam"));
        QCOMPARE(screen.nameText()->text(), QStringLiteral("Aiko Tanaka"));
        QCOMPARE(screen.answerButton()->iconName(), QStringLiteral("videocam"));
        QCOMPARE(screen.answerButton()->label(), QStringLiteral("Answer"));
        QCOMPARE(screen.declineButton()->label(), QStringLiteral("Decline"));
        // A second ring replaces the first in the same screen, which must update both texts and
        // icons in place.
        world.controller->incoming.set(IncomingCall{901, 101, "Aiko Tanaka", "", false});
        QCOMPARE(screen.kindLine()->text(), QStringLiteral("Incoming voice call"));
        QCOMPARE(screen.answerButton()->iconName(), QStringLiteral("call"));
        // A long name takes two lines at most, the second cut.
        screen.nameText()->setText(QString("Maximiliana Bartholomea ").repeated(6));
        const QStringList lines = screen.nameText()->linesFor(300);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        world.controller->incoming.set(std::nullopt);
        QVERIFY(!screen.showsCall());
        // The portrait keeps its size even with no call to show.
        QVERIFY(screen.portrait()->discDiameter() >= 140);
    }

    void sessionScreenControls() {
        CallScreenWorld world;
        world.placed(true);
        CallSessionScreen screen(*world.controller, &world.desktop);
        screen.resize(800, 600);
        QVERIFY(screen.cameraEnabled());
        QCOMPARE(screen.statusLine()->text(), QStringLiteral("Calling…"));
        // This screen is never shown, so isVisible would be false for each child. isHidden tells
        // whether the screen itself has hidden the button.
        QVERIFY(!screen.endButton()->isHidden());
        QVERIFY(!screen.switchButton()->isHidden());
        world.controller->muted.set(true);
        QCOMPARE(screen.micButton()->iconName(), QStringLiteral("mic_off"));
        QVERIFY(screen.micButton()->isHighlighted());
        // Turning the camera off shows the picture of the other person again.
        CallEngineState engine;
        engine.video = true;
        engine.localVideo = true;
        world.controller->engine.set(engine);
        world.connectedFor(3);
        QVERIFY(!screen.avatarShown());
        // The engine value does not change with this click: localVideo stays true and the screen's
        // own camera flag hides the picture. With no remote picture either, the avatar and the
        // light palette come back.
        QTest::mouseClick(screen.cameraButton(), Qt::LeftButton);
        QVERIFY(!screen.cameraEnabled());
        QCOMPARE(screen.cameraButton()->iconName(), QStringLiteral("videocam_off"));
        QVERIFY(screen.avatarShown());
        QCOMPARE(screen.targetPalette(), CallPalette::light());
        // A voice call has no camera buttons.
        world.placed(false, "Chen Wei");
        // The engine value set above still says video. The look goes by the call's type, so the
        // camera buttons disappear all the same.
        QCOMPARE(screen.look()->video, false);
        QVERIFY(screen.cameraButton()->isHidden());
        QVERIFY(screen.switchButton()->isHidden());
        // Reconnecting shows its own line.
        world.connectedFor(30, true);
        QCOMPARE(screen.statusLine()->text(), QStringLiteral("Reconnecting…"));
        QCOMPARE(screen.statusLine()->phase(), CallPhase::reconnecting);
        world.controller->active.set(std::nullopt);
        QVERIFY(!screen.look());
    }

    // One person, one colour: the chat list, the conversation header, the message rows, the
    // call screens and the Calls page pick the same colour for Aiko, and a group keeps its own.
    void onePersonOneColour_data() {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<qint64>("senderId");
        // The conversation and the call record name the same person by id 2, under other_user in
        // one and peer_user_id in the other. The colours match if both ids end up as the seed.
        QTest::newRow("direct chat") << "{\"id\":101,\"type\":\"direct\",\"other_user\":{\"id\":2,\"name\":\"Aiko Tanaka\"}}"
                                     << QJsonObject{{"id", 9}, {"conversation_id", 101}, {"peer_user_id", 2}, {"peer_name", "Aiko Tanaka"}}
                                     << qint64(2);
        // The group's record has no peer id, so its colour must be reached from the group's own
        // data. The sender id 0 skips the message row check, since a group's rows are coloured by
        // person.
        QTest::newRow("group") << "{\"id\":201,\"type\":\"group\",\"name\":\"Product launch\"}"
                               << QJsonObject{{"id", 8}, {"conversation_id", 201}, {"is_group", true}, {"peer_name", "Product launch"}}
                               << qint64(0);
    }
    void onePersonOneColour() {
        QFETCH(QString, conversation);
        QFETCH(QJsonObject, record);
        QFETCH(qint64, senderId);
        const Conversation conv = Conversation::fromJson(QJsonDocument::fromJson(conversation.toUtf8()).object());
        const QColor list = conversationAvatar(conv).color();
        AvatarSpec calls;
        calls.name = CallRecord(record).name();
        calls.seed = CallRecord(record).avatarSeed();
        QCOMPARE(calls.color(), list);
        if (senderId > 0) {
            AvatarSpec row;  // a message row seeds by the sender
            row.name = conv.displayName();
            row.seed = QVariant(senderId);
            QCOMPARE(row.color(), list);
        }
        CallScreenWorld world;
        world.placed(false, conv.displayName());
        // The session is copied, changed and set again, so the seed is in place before the screen
        // is built from it.
        ActiveCallSession call = *world.controller->active.value();
        call.avatarSeed = conv.avatarSeed();
        world.controller->active.set(call);
        CallSessionScreen screen(*world.controller, &world.desktop);
        QCOMPARE(screen.portrait()->personColor(), list);
    }

    // What feeds the own tracks shows on the controls: a missing device's button is off and says
    // so (pressable again once the device appears), and test sources are named on the screen.
    void devicesShowOnTheControls_data() {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("video");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("micLabel");
        QTest::addColumn<bool>("micEnabled");
        QTest::addColumn<QString>("cameraLabel");
        QTest::addColumn<bool>("cameraEnabled");
        QTest::addColumn<QString>("notice");
        QTest::newRow("devices") << "device" << "device" << false << "Microphone" << true << "Camera" << true << "";
        QTest::newRow("no microphone") << "none" << "device" << false << "No microphone found" << false << "Camera" << true << "";
        QTest::newRow("neither") << "none" << "none" << false << "No microphone found" << false << "No camera found" << false << "";
        // Nothing feeds the tracks yet, but a device has turned up. The buttons are enabled again
        // and carry their normal labels, so the user can switch to it.
        QTest::newRow("both appeared") << "none" << "none" << true << "Microphone" << true << "Camera" << true << "";
        QTest::newRow("test sources") << "test" << "test" << false << "Microphone" << true << "Camera" << true
                                      << "Sending a test tone and test picture";
        QTest::newRow("test tone, no camera") << "test" << "none" << false << "Microphone" << true << "No camera found" << false
                                              << "Sending a test tone";
    }
    void devicesShowOnTheControls() {
        QFETCH(QString, audio);
        QFETCH(QString, video);
        QFETCH(bool, found);
        CallScreenWorld world;
        world.placed(true);
        CallSessionScreen screen(*world.controller, &world.desktop);
        screen.resize(800, 600);
        CallEngineState engine;
        engine.video = true;
        engine.localVideo = true;
        // withSources returns the state to store, so the local engine value serves as the base
        // with video and a local picture switched on.
        world.controller->engine.set(engine.withSources(
            {{"audio", audio}, {"video", video}, {"audioFound", found}, {"videoFound", found}}));
        // QTEST compares with the named column of the current row, which saves fetching it into a
        // variable.
        QTEST(screen.micButton()->label(), "micLabel");
        QTEST(screen.micButton()->isEnabled(), "micEnabled");
        QTEST(screen.cameraButton()->label(), "cameraLabel");
        QTEST(screen.cameraButton()->isEnabled(), "cameraEnabled");
        // This goes by the source in use, not by what was found: in the row where both appeared,
        // the camera button is enabled while this one stays disabled.
        QCOMPARE(screen.switchButton()->isEnabled(), video != QLatin1String("none"));
        // A missing device is shown off, and so is its picture.
        if (audio == QLatin1String("none")) {
            // Muted was not set in this test. The crossed icon and the highlight come from the
            // missing source and remain even when a device has been found.
            QCOMPARE(screen.micButton()->iconName(), QStringLiteral("mic_off"));
            QVERIFY(screen.micButton()->isHighlighted());
        }
        if (video == QLatin1String("none")) {
            QCOMPARE(screen.cameraButton()->iconName(), QStringLiteral("videocam_off"));
            // The engine state says there is a local picture, yet without a camera source no
            // preview may be shown.
            QVERIFY(!screen.look()->localPreview);
        }
        QFETCH(QString, notice);
        QCOMPARE(screen.testSourcesNotice()->text(), notice);
        QCOMPARE(screen.testSourcesNotice()->isHidden(), notice.isEmpty());
    }

    void overlayKeepsOneCallRoute() {
        CallScreenWorld world;
        QWidget window;
        window.resize(800, 600);
        auto* nav = new Navigator(&window);
        nav->resize(800, 600);
        navigatorKey().attach(&window);
        navigatorKey().attachNavigator(nav);
        window.show();
        auto* home = new QWidget;
        auto* host = new CallOverlayHost(home, world.controller.get(), &world.desktop);
        nav->setFirst(host, "home");
        // Building the host is what attaches the controller; no call is needed for it.
        QVERIFY(world.controller->attached());
        QCOMPARE(nav->depth(), 1);

        world.controller->incoming.set(IncomingCall{900, 101, "Aiko Tanaka", "", false});
        // The page may be pushed after the value changes rather than within the set call, so the
        // depth is polled. Depth 1 is the home page alone, and 2 adds the call page.
        QTRY_COMPARE(nav->depth(), 2);
        QVERIFY(host->callPage());
        QVERIFY(host->callPage()->incomingScreen() && host->callPage()->incomingScreen()->isVisible());
        // The back action cannot close the call page.
        QVERIFY(!nav->maybePop());
        QCOMPARE(nav->depth(), 2);
        // A call in progress under the ringing one: the ringing screen still wins.
        world.placed(false);
        QVERIFY(host->callPage()->incomingScreen()->isVisible());
        // With the ring gone, the same page turns to the call in progress. The depth stays at 2,
        // so no second page was pushed for it.
        world.controller->incoming.set(std::nullopt);
        QVERIFY(host->callPage()->sessionScreen() && host->callPage()->sessionScreen()->isVisible());
        QCOMPARE(nav->depth(), 2);
        // Removed by someone else: a new one comes with the next change.
        nav->pop();
        QTRY_VERIFY(!host->callPage());
        // The host reacts to changes of the values, so the session is set again with answered true
        // to give it one.
        world.controller->active.set(world.controller->active.value()->withAnswered(true));
        QTRY_COMPARE(nav->depth(), 2);
        world.controller->active.set(std::nullopt);
        QTRY_COMPARE(nav->depth(), 1);
        navigatorKey().attachNavigator(nullptr);
    }

    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void pictures() {
        QFETCH(QSize, size);
        // The size is part of the name, so the two rows do not overwrite each other's pictures.
        const QString suffix = QString("-%1x%2").arg(size.width()).arg(size.height());
        Gallery gallery;
        CallScreenWorld world;
        {
            world.controller->incoming.set(IncomingCall{900, 101, "Aiko Tanaka", "", false});
            IncomingCallScreen ringing(*world.controller);
            ringing.resize(size);
            // The pulse is fixed at half way, so the picture does not depend on the moment it is
            // taken.
            ringing.portrait()->setPulseForTest(0.5);
            ringing.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ringing));
            gallery.save(&ringing, "call-ringing" + suffix);
            world.controller->incoming.set(std::nullopt);
        }
        {
            // Each block owns its screen, so one screen is gone before the next block sets other
            // values. Within this block one screen goes through three states and is saved in each.
            world.placed(false, "Aiko Tanaka");
            CallSessionScreen calling(*world.controller, &world.desktop);
            calling.resize(size);
            calling.show();
            QVERIFY(QTest::qWaitForWindowExposed(&calling));
            gallery.save(&calling, "call-calling" + suffix);
            world.controller->active.set(world.controller->active.value()->withAnswered(true));
            CallEngineState engine;
            world.controller->engine.set(engine);
            world.connectedFor(83);
            world.controller->audioRoutes.set(CallAudioRoutes::fromMap(
                {{"routes", QVariantList{QVariantMap{{"id", "system"}, {"type", "speaker"}, {"name", "System"}}}}, {"current", "system"}}));
            // Brings the screen up to date with the values just set before its picture is taken.
            calling.refresh();
            gallery.save(&calling, "call-connected-voice" + suffix);
            world.connectedFor(120, true);
            gallery.save(&calling, "call-reconnecting" + suffix);
        }
        {
            // A real video call between two engines: their test pictures fill the views.
            CallPeer other(loopbackCallOptions());
            // The hand-made call and engine values are cleared before real engines start on the
            // same desktop object.
            world.controller->active.set(std::nullopt);
            world.controller->engine.set(std::nullopt);
            runCallTask(world.desktop.start({{"isVideo", true}}));
            runCallTask(other.calls->start({{"isVideo", true}}));
            // Both directions are connected before the offer is made. An engine can find
            // candidates as soon as it has a local description, and one announced before the
            // connection exists would be lost.
            QObject::connect(&world.desktop.events(), &CallEventBus::callEvent, other.calls.get(), [&](const QVariantMap& e) {
                if (e.value("type") == QLatin1String("call_ice")) runCallTask(other.calls->remoteIce(e.value("candidate")));
            });
            QObject::connect(&other.calls->events(), &CallEventBus::callEvent, &world.desktop, [&](const QVariantMap& e) {
                if (e.value("type") == QLatin1String("call_ice")) runCallTask(world.desktop.remoteIce(e.value("candidate")));
            });
            runCallTask(other.calls->createOffer());
            QTRY_COMPARE(other.count("call_offer"), 1);
            QString offer;
            // The offer is one of several kinds of recorded events, so it is picked out by its
            // type. The count of 1 above makes the choice unambiguous.
            for (const QVariantMap& e : other.events)
                if (e.value("type") == QLatin1String("call_offer")) offer = e.value("sdp").toString();
            runCallTask(world.desktop.remoteOffer(offer));
            QString answer;
            // The answer takes time to make, and the engine's local description stays empty until
            // it exists. Reading it too early would hand the other peer an empty answer.
            QTRY_VERIFY_WITH_TIMEOUT(world.desktop.engine() && !world.desktop.engine()->localDescription().isEmpty(), 5000);
            answer = world.desktop.engine()->localDescription();
            runCallTask(other.calls->remoteAnswer(answer));
            // Waits for more than three frames in both picture slots, which proves that media is
            // flowing before a screen is built over them. The long limit leaves time for the
            // connection to be set up.
            QTRY_VERIFY_WITH_TIMEOUT(world.desktop.video(false)->pushed() > 3 && world.desktop.video(true)->pushed() > 3, 15000);

            // The screen reads the controller, not the engines, so the state that matches the
            // running call is written by hand.
            world.placed(true, "Aiko Tanaka");
            world.controller->active.set(world.controller->active.value()->withAnswered(true));
            CallEngineState engine;
            engine.video = true;
            engine.localVideo = true;
            engine.remoteVideo = true;
            world.controller->engine.set(engine);
            world.connectedFor(42);
            CallSessionScreen video(*world.controller, &world.desktop);
            video.resize(size);
            video.show();
            QVERIFY(QTest::qWaitForWindowExposed(&video));
            // Both pictures on screen, the inset's own camera too, before the shot.
            QTRY_VERIFY(video.remoteView() && video.remoteView()->framesShown() > 0);
            // The lambda is called on the spot and QTRY_VERIFY repeats the whole expression, so
            // the views are searched afresh on each try. The remote view is skipped, as its frames
            // say nothing about the inset.
            QTRY_VERIFY([&] {
                for (const QuiltaCallVideoView* view : video.findChildren<QuiltaCallVideoView*>())
                    if (view != video.remoteView() && view->isVisible() && view->framesShown() > 0) return true;
                return false;
            }());
            gallery.save(&video, "call-video-inset" + suffix);
            // Both engines are stopped here, while the objects that own them and the connections
            // between them still exist.
            world.desktop.dispose();
            other.calls->dispose();
        }
        // Ringing, calling, connected voice, reconnecting and video make five for one window size.
        // A picture added above has to be counted here too.
        QCOMPARE(gallery.written().size(), 5);
    }
};
QUILTA_TEST(CallScreens)

#include "test_call_screens.moc"
