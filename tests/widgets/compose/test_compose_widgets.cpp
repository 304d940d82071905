// The composer helpers as widgets against the engine and the fake chat server: the reply-mode
// button, picker sheet and banner, the suggestions bar, the translation panel, and the composer
// sending a translation or the original. Renders the states to PNG files for a look.
#include "screens/chat/fake_voice_backend.h"
#include "compose_env.h"
#include "core/base/fire_and_forget.h"
#include "core/compose/auto_send_controller.h"
#include "screens/chat/composer/composer.h"
#include "screens/chat/composer/composer_field.h"
#include "screens/chat/voice/composer_voice.h"
#include "support/test_registry.h"
#include "widgets/compose/auto_send_strip.h"
#include "widgets/compose/compose_parts.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/compose/conversation_translation.h"
#include "widgets/compose/reply_mode_controls.h"
#include "widgets/compose/reply_suggestions_bar.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// The id of the group conversation that startWith adds; it has to differ from kConv and kOther,
// because modes and suggestions are looked up by conversation id.
constexpr qint64 kGroup = 8;

// Puts a real composer at the bottom of the environment's window. The window owns the composer
// through Qt's parent link, so it outlives this struct and goes with the window. The struct keeps
// a reference to the environment, so declare it after the ComposeEnv, and make one per
// environment, since a widget takes one layout.
struct ComposeScreen {
    ComposeEnv& env;
    Composer* composer;
    explicit ComposeScreen(ComposeEnv& e, int width = 720) : env(e) {
        env.window.resize(width, 600);
        auto* layout = new QVBoxLayout(&env.window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height, so the composer keeps its own height at the bottom
        // edge.
        layout->addStretch(1);
        composer = new Composer(env.e(), &env.window);
        layout->addWidget(composer);
        env.window.show();
    }
    // Sends real key events instead of setting the text, so the field's handlers run as they do
    // for a typing user.
    void type(const QString& text) { QTest::keyClicks(composer->field(), text); }
    void enter() { QTest::keyClick(composer->field(), Qt::Key_Return); }
    template <class T = QWidget>
    T* find(const QString& name) const { return env.window.findChild<T*>(name); }
};

// Fills the fake backend's conversation list before the engine starts, so the start already finds
// two plain conversations and one group. Tests set modes, messages and translation settings after
// this call; wrap it in QVERIFY, as nothing later makes sense if the start failed.
bool startWith(ComposeEnv& env) {
    QJsonObject group = convJson(kGroup, "2023-03-01 09:00:00");
    group.insert("type", "group");
    env.engine.backend.setBlock("conversations", QJsonArray{convJson(kConv, "2023-01-01 09:00:00"),
                                                            convJson(kOther, "2023-02-01 09:00:00"), group});
    return env.start();
}

QString composeShotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/compose_shots");
    QDir().mkpath(dir);
    return dir;
}

// Pending events run first, so that a layout or repaint still in the queue is done before the
// widget is grabbed. The picture is for people to look at; no test compares it.
void composeShot(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    w->grab().save(composeShotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Finds a row of the open sheet by its mode id, or answers null when there is no sheet or no such
// row. Call it again after waiting instead of keeping the pointer, because a rebuild replaces the
// rows.
ComposeTapRow* sheetRow(ComposeEnv& env, const QString& id) {
    auto* sheet = env.window.findChild<ReplyModeSheet*>();
    if (!sheet) return nullptr;
    // The sheet rebuilds into a fresh body; the newest rows come last.
    const QList<ComposeTapRow*> rows = sheet->findChildren<ComposeTapRow*>(QStringLiteral("reply-mode-") + id);
    return rows.isEmpty() ? nullptr : rows.last();
}

}  // namespace

// Each test builds its own ComposeEnv, sets up the fake servers' answers, drives the widgets by
// clicks and keys, and then checks both what is shown and which requests were made. The request
// counts matter as much as the visible state: they show that the cache was used, or that a
// disabled row sent nothing. Answers arrive through the event loop, so results are polled with
// waitUntil; a check without a wait states that the change has to be immediate.
class TestComposeWidgets : public QObject {
    Q_OBJECT
private slots:
    // With animations on, a picture or a visibility check right after a change could catch a
    // transition halfway.
    void initTestCase() { setAnimationsEnabled(false); }
    // Qt Test runs this after each test function, also after a failed QVERIFY has left the
    // function early. Both hooks are reached through static functions and so are shared between
    // tests; a fake left behind would leak into the next one.
    void cleanup() {
        ReplySuggestionsBar::fetch() = [](qint64 c, qint64 m) { return ReplySuggestions::fetch(c, m); };
        VoiceRecorderController::backendFactory() = {};
    }

    // The label and chevron show from 720 px wide; "suggest" and "agent" get a tinted background.
    void modeButtonFollowsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("label");
        QTest::newRow("700") << 700 << false;
        // The limit itself, so the test also fails if "at least 720" turns into "more than 720".
        QTest::newRow("720") << 720 << true;
    }
    void modeButtonFollowsWidth() {
        QFETCH(int, width);
        QFETCH(bool, label);
        ComposeEnv env;
        env.setReplyMode("suggest");
        // The window gets the width, not the button: the button decides by the space around it.
        env.window.resize(width, 300);
        auto* button = new ReplyModeButton(&env.e(), kConv, 36, &env.window);
        env.window.show();
        QCOMPARE(button->showsLabel(), label);
        // 36 is the size passed to the constructor. Without a label the hint stays within it, and
        // with one it has to grow beyond it.
        QCOMPARE(button->sizeHint().width() > 36, label);
        QCOMPARE(button->mode(), ReplyMode::Suggest);
        QCOMPARE(button->toolTip(), ComposeTexts::replyModeTip(replyModeLabel(ReplyMode::Suggest)));
        // The button is in no layout, so it needs its size set by hand before the picture is
        // taken.
        button->resize(button->sizeHint());
        composeShot(button, QStringLiteral("mode_button_%1").arg(width));
    }

    // Narrow window: the sheet opens at once, fills in when the server's answer arrives, and
    // "Follow the default" removes the conversation's own mode.
    void sheetChoosesGlobal() {
        ComposeEnv env;
        env.allowModes();
        env.settings.replyModeSetByName = QStringLiteral("Ana");
        QVERIFY(startWith(env));
        // The default is "manual", while key "5", which is kConv, has its own mode "agent". The
        // two differ on purpose: once the own mode is removed, the effective mode has to change
        // from Agent to Manual, which the last check sees.
        env.setReplyMode("manual", QJsonObject{{"5", QJsonObject{{"mode", "agent"}, {"set_by_name", "Ana"}}}});
        env.window.resize(500, 700);
        env.window.show();
        // The picker's task lasts until the user has chosen, so the test lets it run and plays the
        // user itself; waiting for it here would never end.
        fireAndForget(showReplyModePicker(&env.window, kConv, &env.e()));
        // The row exists before it can be used: it becomes enabled with the server's answer. A
        // click before that would be ignored.
        QVERIFY(waitUntil([&] { return sheetRow(env, "agent") && sheetRow(env, "agent")->isEnabled(); }, 5000));
        QVERIFY(sheetRow(env, "agent")->property("selected").toBool());
        QVERIFY(!sheetRow(env, "global")->property("selected").toBool());
        QVERIFY(env.window.findChild<QLabel*>("reply-mode-set-by"));
        composeShot(&env.window, QStringLiteral("picker_sheet_500"));
        sheetRow(env, "global")->click();
        // Waits for the request and for the local state, since the request being counted doesn't
        // yet mean that its answer has been applied.
        QVERIFY(waitUntil([&] { return env.count("reply_mode_set") == 1 && ReplyModePrefs::I().followsGlobal(kConv); }, 5000));
        // Following the default is sent as a mode value of its own, "global", not as an empty
        // field.
        QCOMPARE(env.engine.api.servers.chat().requests(Route::chatAction("reply_mode_set")).last().value("mode"), QString("global"));
        QVERIFY(waitUntil([&] { return !env.window.findChild<ReplyModeSheet*>(); }, 5000));
        QCOMPARE(ReplyModePrefs::I().effective(kConv), ReplyMode::Manual);
    }

    // Wide window: the anchored menu waits for the server's answer, then lists the modes.
    void pickerMenuLook() {
        ComposeEnv env;
        env.allowModes();
        QVERIFY(startWith(env));
        ComposeScreen s(env, 1280);
        env.window.resize(1280, 800);
        s.composer->setConversation(kConv);
        // Opening the conversation may already have read the modes, so the picker's own read is
        // counted from here.
        const int reads = env.count("reply_mode");
        fireAndForget(showReplyModePicker(s.composer->replyModeButton(), kConv, &env.e()));
        QVERIFY(waitUntil([&] { return Overlay::topmost(&env.window) != nullptr; }, 5000));
        QCOMPARE(env.count("reply_mode"), reads + 1);  // the conversation's modes, before the menu
        composeShot(&env.window, QStringLiteral("picker_menu_1280"));
        // Escape closes the menu without a choice, so nothing may be saved, as the last check
        // confirms.
        QTest::keyClick(Overlay::topmost(&env.window), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return Overlay::topmost(&env.window) == nullptr; }, 5000));
        QCOMPARE(env.count("reply_mode_set"), 0);
    }

    // A group shows "AI agent" disabled with its reason; a failed save rolls back and explains
    // itself in a small sheet with "OK".
    void groupAndFailedSave() {
        ComposeEnv env;
        // The answer depends on the conversation: for id 8 "agent" is unavailable with the reason
        // code "group", for other ids all three modes are available.
        env.settings.replyModeOptions = [](qint64 id) {
            const QJsonObject yes{{"available", true}};
            return QJsonObject{{"manual", yes}, {"suggest", yes},
                               {"agent", id == kGroup ? QJsonObject{{"available", false}, {"reason", "group"}} : yes}};
        };
        QVERIFY(startWith(env));
        env.window.resize(500, 700);
        env.window.show();
        fireAndForget(showReplyModePicker(&env.window, kGroup, &env.e()));
        QVERIFY(waitUntil([&] { return sheetRow(env, "suggest") && sheetRow(env, "suggest")->isEnabled(); }, 5000));
        ComposeTapRow* agent = sheetRow(env, "agent");
        QVERIFY(!agent->isEnabled());
        // Compares with the text function, so the test checks that the reason code reaches the row
        // and is turned into words, whatever the wording is.
        QCOMPARE(agent->findChild<QLabel*>("subtitle")->text(), replyModeReasonText("group"));
        agent->click();  // nothing: disabled
        // Gives a wrongly started request the chance to go out; without this the count could be
        // zero just because it was read too early.
        QCoreApplication::processEvents();
        QCOMPARE(env.count("reply_mode_set"), 0);

        env.settings.failWith("reply_mode_set", 500, QStringLiteral("Modes are locked"));
        sheetRow(env, "suggest")->click();
        QVERIFY(waitUntil([&] { return env.window.findChild<QLabel*>("reply-mode-error") != nullptr; }, 5000));
        // The server's own message is shown word for word, not a general text.
        QCOMPARE(env.window.findChild<QLabel*>("reply-mode-error")->text(), QString("Modes are locked"));
        // The group had no mode of its own before, so rolling back means that it follows the
        // default again, not that it has "manual" set.
        QVERIFY(ReplyModePrefs::I().followsGlobal(kGroup));
        QTest::mouseClick(env.window.findChild<QWidget*>("reply-mode-error-ok"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !env.window.findChild<QLabel*>("reply-mode-error"); }, 5000));
    }

    // The composer shows the button while the conversation may have a mode, the banner in
    // "agent", and "Take over" switches to "manual" (a failure shows as a toast).
    void bannerTakesOver() {
        ComposeEnv env;
        env.allowModes();
        QVERIFY(startWith(env));
        ComposeScreen s(env, 1280);
        s.composer->setConversation(kConv);
        QVERIFY(s.composer->replyModeButton()->isVisibleTo(&env.window));
        QVERIFY(!s.composer->agentBanner()->isVisibleTo(&env.window));
        // Changes the mode while the composer is already open. The banner is checked on the next
        // line without a wait, so the composer has to react to the change itself, not just when a
        // conversation is opened.
        env.setReplyMode("manual", QJsonObject{{"5", QJsonObject{{"mode", "agent"}}}});
        QVERIFY(s.composer->agentBanner()->isVisibleTo(&env.window));
        composeShot(&env.window, QStringLiteral("composer_agent_1280"));

        env.settings.failWith("reply_mode_set", 500, QStringLiteral("Try later"));
        QTest::mouseClick(s.find("agent-mode-takeover"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return messengerKey().currentBar() != nullptr; }, 5000));
        // By the time the toast shows, the mode has to be "agent" again; otherwise the banner
        // would be gone while the server still has the agent answering.
        QCOMPARE(ReplyModePrefs::I().effective(kConv), ReplyMode::Agent);
        QVERIFY(s.composer->agentBanner()->isVisibleTo(&env.window));

        // Status 0 takes the failure away, so the same button now succeeds.
        env.settings.failWith("reply_mode_set", 0);
        QTest::mouseClick(s.find("agent-mode-takeover"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !s.composer->agentBanner()->isVisibleTo(&env.window); }, 5000));
        QCOMPARE(ReplyModePrefs::I().effective(kConv), ReplyMode::Manual);
        // The default is "manual" too, so the effective mode alone would also be Manual if the own
        // mode had just been removed. This check proves that "manual" was stored for the
        // conversation itself.
        QVERIFY(!ReplyModePrefs::I().followsGlobal(kConv));
    }

    // Suggestions for the newest unanswered message: a chip fills the composer, the cache
    // answers a return to the conversation, a refresh while loading does nothing, and a new
    // incoming message asks again.
    void suggestionsBar() {
        ComposeEnv env;
        QVERIFY(startWith(env));
        env.setReplyMode("suggest");
        // "o" marks the user's own message and "t" one from the other side. Message 2 is the
        // newest and comes from the other side, so it is the one to answer.
        env.setMessages(kConv, {{1, "o"}, {2, "t"}});
        ComposeScreen s(env, 600);
        s.composer->setConversation(kConv);
        QVERIFY(s.composer->suggestionsBar());
        QVERIFY(waitUntil([&] { return s.composer->suggestionsBar()->suggestions().size() == 3; }, 5000));
        QCOMPARE(env.assist.count("reply_suggestions"), 1);
        const RecordedRequest r = env.engine.api.servers.chat().requests(Route::chatAction("reply_suggestions")).last();
        QCOMPARE(r.value("message_id"), QString("2"));
        QCOMPARE(r.value("conversation_id"), QString::number(kConv));
        QCOMPARE(r.value("n"), QString("3"));
        QCoreApplication::processEvents();
        composeShot(&env.window, QStringLiteral("composer_suggestions_600"));
        // The number in the name counts from zero: "reply-suggestion-1" is the second chip and
        // matches at(1) below.
        auto* chip = s.find<QAbstractButton>("reply-suggestion-1");
        QVERIFY(chip);
        chip->click();
        QCOMPARE(s.composer->text(), s.composer->suggestionsBar()->suggestions().at(1));

        // Back again: the cached suggestions show without a request.
        s.composer->setConversation(kOther);
        s.composer->setConversation(kConv);
        // The bar is asked for anew on each poll, as changing the conversation may replace it or
        // leave none for a moment.
        QVERIFY(waitUntil([&] { return s.composer->suggestionsBar() && s.composer->suggestionsBar()->targetId() == 2; }, 5000));
        QVERIFY(!s.composer->suggestionsBar()->isLoading());
        QCOMPARE(s.composer->suggestionsBar()->suggestions().size(), 3);
        QCOMPARE(env.assist.count("reply_suggestions"), 1);

        // Refresh forces a request; a second tap while it runs does nothing.
        env.assist.delayMs["reply_suggestions"] = 300;
        // The pointer can be kept from here on, because the test doesn't change the conversation
        // again.
        ReplySuggestionsBar* bar = s.composer->suggestionsBar();
        bar->refresh();
        // The 300 ms delay holds the answer back long enough to see the loading state and to tap a
        // second time during it.
        QVERIFY(bar->isLoading());
        // The old suggestions go at once, so the user can't tap one that is about to be replaced.
        QVERIFY(bar->suggestions().isEmpty());
        bar->refresh();
        QVERIFY(waitUntil([&] { return !bar->isLoading(); }, 5000));
        // One request from opening and one from the first refresh make 2; a second tap that got
        // through would make 3.
        QCOMPARE(env.assist.count("reply_suggestions"), 2);

        // A new message from the other side; the user's own reply hides the bar.
        env.assist.delayMs["reply_suggestions"] = 0;
        env.setMessages(kConv, {{1, "o"}, {2, "t"}, {3, "t"}});
        QVERIFY(waitUntil([&] { return bar->targetId() == 3 && !bar->isLoading(); }, 5000));
        QCOMPARE(env.assist.count("reply_suggestions"), 3);
        // Now the newest message is the user's own, so there is nothing to answer. The target
        // falls back to 0, which means none, and the bar hides without waiting for a server.
        env.setMessages(kConv, {{1, "o"}, {2, "t"}, {3, "t"}, {4, "o"}});
        QCOMPARE(bar->targetId(), qint64(0));
        QVERIFY(!bar->isVisibleTo(&env.window));
    }

    // While a voice note is being recorded (and listened to before sending) the bar makes way
    // for the recording bar; it comes back with the same suggestions when the note is gone.
    void suggestionsMakeWayForRecording() {
        ComposeEnv env;
        QVERIFY(startWith(env));
        env.setReplyMode("suggest");
        env.setMessages(kConv, {{1, "o"}, {2, "t"}});
        // Set before the composer is built, so the recorder gets the fake whenever it asks for its
        // backend, and no microphone is needed.
        VoiceRecorderController::backendFactory() = [] { return static_cast<VoiceRecorderBackend*>(new FakeVoiceBackend); };
        ComposeScreen s(env, 600);
        s.composer->setConversation(kConv);
        ReplySuggestionsBar* bar = s.composer->suggestionsBar();
        QVERIFY(bar);
        QVERIFY(waitUntil([&] { return bar->suggestions().size() == 3; }, 5000));
        QVERIFY(bar->isVisibleTo(&env.window));

        VoiceRecorderController* rec = s.composer->voice()->recorder();
        // runTask finishes the task before going on, so the stage can be checked on the next line
        // without polling.
        runTask(rec->start(true));  // locked: the recording bar replaces the input row
        QVERIFY(rec->recording());
        QVERIFY(bar->recording());
        QVERIFY(!bar->isVisibleTo(&env.window));
        composeShot(&env.window, QStringLiteral("composer_suggestions_recording_600"));
        // Recording has stopped here but the note still exists, so the bar has to stay hidden;
        // following the recording state alone would bring it back too early.
        runTask(rec->stopToPreview());
        QCOMPARE(rec->stage(), VoiceStage::preview);
        QVERIFY(!bar->isVisibleTo(&env.window));
        runTask(rec->cancel());
        QCOMPARE(rec->stage(), VoiceStage::idle);
        QVERIFY(bar->isVisibleTo(&env.window));
        QCOMPARE(bar->suggestions().size(), 3);
        // Hiding keeps the suggestions in the bar; the count of 1 shows that they weren't fetched
        // again on return.
        QCOMPARE(env.assist.count("reply_suggestions"), 1);
        VoiceRecorderController::backendFactory() = {};
    }

    // A failed fetch shows the app's own fixed text, and the failure isn't remembered as an
    // answer: once the server works again, a refresh brings the three suggestions.
    void suggestionsFailure() {
        ComposeEnv env;
        QVERIFY(startWith(env));
        env.setReplyMode("suggest");
        env.setMessages(kConv, {{2, "t"}});
        // Has to be set before the conversation opens, because opening it sends the request.
        env.assist.failWith("reply_suggestions", 500);
        ComposeScreen s(env, 600);
        s.composer->setConversation(kConv);
        QVERIFY(waitUntil([&] { return !s.composer->suggestionsBar()->error().isEmpty(); }, 5000));
        QCOMPARE(s.composer->suggestionsBar()->error(), ComposeTexts::suggestionsUnavailable());
        env.assist.failWith("reply_suggestions", 0);
        s.composer->suggestionsBar()->refresh();
        QVERIFY(waitUntil([&] { return s.composer->suggestionsBar()->suggestions().size() == 3; }, 5000));
    }

    // The panel saves only what changed; switching "Translate what I send" on stores the
    // suggested language; a failed save toasts and falls back while the panel stays.
    void translationPanel() {
        ComposeEnv env;
        QVERIFY(startWith(env));
        env.window.resize(1280, 800);
        env.window.show();
        fireAndForget(showConversationTranslation(&env.window, kConv, "pt"));
        QVERIFY(waitUntil([&] { return env.window.findChild<ConvTranslationSheet*>() != nullptr; }, 5000));
        // Takes the last match, as sheetRow does, since the panel rebuilds after a change and
        // older rows may still be around. It reads from the open panel, so use it only while the
        // panel is there.
        const auto row = [&](const QString& name) {
            ComposeTapRow* found = nullptr;
            for (auto* r : env.window.findChild<ConvTranslationSheet*>()->findChildren<ComposeTapRow*>(name)) found = r;
            return found;
        };
        row("conv-tr-send-auto")->click();
        QVERIFY(waitUntil([&] { return env.count("translation_prefs_set") == 1; }, 5000));
        RecordedRequest r = env.engine.api.servers.chat().requests(Route::chatAction("translation_prefs_set")).last();
        QCOMPARE(r.value("send_auto"), QString("1"));
        // No language was stored yet, so turning the switch on also sends the suggested "pt";
        // sending without a language would leave nothing to translate into.
        QCOMPARE(r.value("send_lang"), QString("pt"));
        // A null value means that the field wasn't in the request at all, unlike an empty one, so
        // untouched settings can't be overwritten.
        QVERIFY(r.value("auto").isNull());
        QVERIFY(r.value("target_lang").isNull());
        QVERIFY(waitUntil([&] { return TranslationPrefs::I().of(kConv).sendLang == "pt"; }, 5000));
        QVERIFY(waitUntil([&] { return env.window.findChild<QAbstractButton*>("conv-tr-send-pt") != nullptr; }, 5000));
        composeShot(&env.window, QStringLiteral("translation_panel_1280"));

        row("conv-tr-send-auto")->click();
        QVERIFY(waitUntil([&] { return env.count("translation_prefs_set") == 2; }, 5000));
        r = env.engine.api.servers.chat().requests(Route::chatAction("translation_prefs_set")).last();
        QCOMPARE(r.value("send_auto"), QString("0"));
        // Switching off changes the switch alone; the language isn't sent.
        QVERIFY(r.value("send_lang").isNull());

        env.settings.failWith("translation_prefs_set", 500, QStringLiteral("Saving is off"));
        QVERIFY(waitUntil([&] { return row("conv-tr-auto-always") != nullptr; }, 5000));
        row("conv-tr-auto-always")->click();
        // The choice applies before the server has answered, and the failed save below then puts
        // the earlier value, "global", back.
        QCOMPARE(TranslationPrefs::I().of(kConv).autoMode, QString("always"));  // at once
        QVERIFY(waitUntil([&] { return messengerKey().currentBar() != nullptr; }, 5000));
        QVERIFY(waitUntil([&] { return TranslationPrefs::I().of(kConv).autoMode == "global"; }, 5000));
        QVERIFY(env.window.findChild<ConvTranslationSheet*>());
        env.window.resize(600, 800);
        composeShot(&env.window, QStringLiteral("translation_panel_600"));
    }

    // End to end: with sending in Portuguese on, Enter sends the translation; "Send original"
    // sends the text as typed.
    void composerSendsTranslation() {
        ComposeEnv env;
        QVERIFY(startWith(env));
        env.setTranslation(kConv, QJsonObject{{"send_auto", true}, {"send_lang", "pt"}});
        ComposeScreen s(env, 1280);
        s.composer->setConversation(kConv);
        QVERIFY(s.composer->sendAutoOn());
        QCOMPARE(s.composer->sendLang(), QString("pt"));

        s.type("see you tomorrow");
        s.enter();  // before the pause ends: asks at once
        QVERIFY(env.settle([&] { return env.send.stored().size() == 1; }));
        // The "[PT] " in front comes from the fake translator, so its presence in the stored
        // message tells a translation from the typed text.
        QCOMPARE(env.send.stored().first().body, QString("[PT] see you tomorrow"));
        // Typing and Enter together led to a single request; a second one would mean that the
        // pending automatic request wasn't dropped.
        QCOMPARE(env.assist.count("translate_text"), 1);
        QCOMPARE(s.composer->text(), QString());

        s.type("call me later");
        // Moves the test's clock past the typing pause, so the translation is asked for without
        // Enter and without really waiting.
        env.clock->advance(600);
        QVERIFY(waitUntil([&] { return s.composer->autoSend()->value().phase == "done"; }, 5000));
        QVERIFY(s.composer->autoSendStrip()->isVisibleTo(&env.window));
        composeShot(&env.window, QStringLiteral("composer_translation_1280"));
        QTest::mouseClick(s.find("auto-send-original"), Qt::LeftButton);
        QVERIFY(env.settle([&] { return env.send.stored().size() == 2; }));
        // The translation was ready, yet the text goes out without "[PT] ", and the count stays at
        // 2 since sending the original asks for nothing.
        QCOMPARE(env.send.stored().at(1).body, QString("call me later"));
        QCOMPARE(env.assist.count("translate_text"), 2);

        // A failed translation sends nothing and keeps the text; "Retry" asks again.
        env.assist.failWith("translate_text", 500);
        s.type("are you there");
        s.enter();
        QVERIFY(waitUntil([&] { return s.composer->autoSend()->value().phase == "error"; }, 5000));
        QCOMPARE(s.composer->text(), QString("are you there"));
        QVERIFY(s.find("auto-send-retry"));
        env.assist.failWith("translate_text", 0);
        QTest::mouseClick(s.find("auto-send-retry"), Qt::LeftButton);
        // After "Retry" the translation is ready but not sent; it takes another Enter to send it.
        QVERIFY(waitUntil([&] { return s.composer->autoSend()->value().phase == "done"; }, 5000));
        s.enter();
        QVERIFY(env.settle([&] { return env.send.stored().size() == 3; }));
        // This is the third stored message, index 2, so the failed attempt stored nothing in
        // between.
        QCOMPARE(env.send.stored().at(2).body, QString("[PT] are you there"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated moc code has to be included here,
// after the class.
QUILTA_TEST(TestComposeWidgets)
#include "test_compose_widgets.moc"
