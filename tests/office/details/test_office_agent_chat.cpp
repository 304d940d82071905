// The conversation panel of agents and tasks against the fake office endpoint: which form the
// server speaks, threads, the poll cadence with its back-off, the newest 80 messages, sticking to
// the end, nonces, proposals, receipts and limits.
#include "office/office_controls_util.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace quilta::test::office {

// Runs the conversation panel against a fake endpoint and a clock that the tests move by hand, so
// poll intervals are read from the clock instead of being waited for. A test first prepares
// messages, rights and failures, then calls open() and loaded(1), and after that looks at widgets
// and recorded requests. poll() moves on by one timer and waits for the answer. The version given
// to the constructor decides whether the panel reads from "talk" or from "chat", which is why the
// helpers count both.
struct ChatRig : OfficeControlsEnv {
    ManualClock& clock = useManualClock(1'700'000'000'000LL);
    // Null until open() has run. loaded() allows for that, poll() and cards() do not. It is not
    // reset when the panel closes, so a test must not use it after that.
    OfficeAgentChat* chat = nullptr;

    // The version is a QJsonValue so that a test can pass a number, a text or nothing. Undefined
    // leaves talk_version out of the answer altogether.
    explicit ChatRig(const QJsonValue& talkVersion = 2) {
        QJsonObject access{{"allowed", true}, {"copy", QJsonObject{{"ov3_chat_unavailable", "unavailable"}, {"ov3_chat_pending", "pending"},
                                                                   {"ov3_chat_received", "received"}}}};
        if (!talkVersion.isUndefined()) access.insert("talk_version", talkVersion);
        office.answers.insert("access", access);
    }
    // Returns before the first answer is in; call loaded(1) before reading cards or the footer.
    OfficeAgentChat* open(const QJsonObject& target = {{"thread", "agent:7"}, {"title", "Aoi"}}) {
        chat = openOfficeAgentConversation(view, QJsonObject{{"close", "Close it"}}, "en", source, target);
        return chat;
    }
    // The first load (or the next one) has landed.
    bool loaded(int gets) {
        // The number is a total since the rig was made and includes POSTs, not a count of new
        // requests. Asking for loading() alone would not do, because it says nothing about whether
        // a request has gone out yet.
        return waitUntil([&] { return office.calls("talk").size() + office.calls("chat").size() >= gets && chat && !chat->loading(); }, 5000);
    }
    // Sends go to the same call name as polls, so only GETs are counted here.
    int gets(const QString& call) const {
        int n = 0;
        for (const RecordedRequest& r : office.calls(call)) n += r.method == "GET";
        return n;
    }
    // Lets the clock reach the next poll and the answer land.
    void poll() {
        // Counted before the clock moves, because the request may go out during advance().
        const int before = gets("talk") + gets("chat");
        // Jumps just as far as the next timer: 4 s when idle, 0.5 s during a turn.
        clock.advance(clock.nextDueIn());
        QVERIFY(waitUntil([&] { return gets("talk") + gets("chat") > before && !chat->loading(); }, 5000));
    }
    QList<QWidget*> cards() const {
        QList<QWidget*> out;
        // Cards are recognised by a property, not by class. Tests take first() as the oldest
        // message and last() as the newest, so the list has to come in display order.
        for (QWidget* w : chat->findChildren<QWidget*>())
            if (w->property("officeChatMessage").toBool()) out << w;
        return out;
    }
};

}  // namespace quilta::test::office

class OfficeAgentChatTest : public QObject {
    Q_OBJECT
private slots:
    // Only the number 2 selects the newer form. The text "2" and a missing version both fall back
    // to "chat".
    void formByTalkVersion_data() {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<QString>("call");
        QTest::newRow("2") << QJsonValue(2) << "talk";
        QTest::newRow("1") << QJsonValue(1) << "chat";
        QTest::newRow("text 2") << QJsonValue("2") << "chat";
        QTest::newRow("none") << QJsonValue(QJsonValue::Undefined) << "chat";
    }
    void formByTalkVersion() {
        QFETCH(QJsonValue, version);
        QFETCH(QString, call);
        ChatRig rig(version);
        rig.talk.addMessage("agent:7", "agent", "Hello", QJsonObject{{"status", "open"}, {"can_note", true}});
        // The target carries a thread and a key, so the same one serves both forms.
        rig.open({{"thread", "agent:7"}, {"key", "t-9"}, {"title", "Aoi"}});
        QVERIFY(rig.loaded(1));
        QCOMPARE(rig.gets(call), 1);
        QCOMPARE(rig.office.callCount("access"), 1);
        // Proposals are answered on "talk" in both forms.
        runTask(rig.chat->answerProposal(1, "dismiss"));
        QCOMPARE(rig.posts("talk").size(), 1);
        // Compared byte for byte, so the order of the fields counts. A QJsonObject keeps its keys
        // sorted and would write lang, message_id, op; the body must keep op first.
        QCOMPARE(rig.posts("talk").first().body, QByteArray("{\"op\":\"dismiss\",\"message_id\":1,\"lang\":\"en\"}"));
    }

    // A thread in the target wins over its key. Without one the thread is built from the key, so
    // the number 42 becomes "task:42".
    void threadOfTarget_data() {
        QTest::addColumn<QJsonObject>("target");
        QTest::addColumn<QString>("thread");
        QTest::newRow("agent") << QJsonObject{{"thread", "agent:7"}, {"title", "Aoi"}} << "agent:7";
        QTest::newRow("task with thread") << QJsonObject{{"thread", "th-3"}, {"key", 42}} << "th-3";
        QTest::newRow("task without thread") << QJsonObject{{"key", 42}, {"title", "Export"}} << "task:42";
    }
    void threadOfTarget() {
        QFETCH(QJsonObject, target);
        QFETCH(QString, thread);
        ChatRig rig;
        rig.open(target);
        QVERIFY(rig.loaded(1));
        QCOMPARE(rig.office.calls("talk").first().queryValue("thread"), thread);
    }

    // Selecting agent 7 in the office opens its conversation on the thread "agent:7".
    void selectingAnAgentOpensItsThread() {
        // The panel has to open through the selection here, so open() is not used and rig.chat
        // stays null. That rules out loaded(), which waits for a panel; the test counts requests
        // and finds the panel in the window instead.
        ChatRig rig;
        OfficeView::Options o = rig.options();
        o.autoBoot = false;
        auto* view = new OfficeView(rig.source, "en", PavoHost{}, true, o, rig.window.get());
        wireOfficeDialogs(view);
        view->scene().applyWorldDoc(QJsonObject{{"city", QJsonObject{{"enabled", true}, {"copy", QJsonObject{}}}}});
        auto agent = std::make_shared<OActor>(QStringLiteral("agent"), 7, QJsonObject{});
        agent->name = QStringLiteral("Aoi");
        view->scene().select(agent, 0);
        QVERIFY(waitUntil([&] { return rig.office.calls("talk").size() == 1; }, 5000));
        QCOMPARE(rig.office.calls("talk").first().queryValue("thread"), QStringLiteral("agent:7"));
        auto* chat = rig.window->findChild<OfficeAgentChat*>();
        QVERIFY(chat);
        QCOMPARE(chat->findChild<QLabel*>("office-chat-title")->text(), QStringLiteral("Aoi"));
        // Deleted while the rig is still alive, since the view was given the rig's source and
        // window.
        delete view;
    }

    // 4 s when idle, 0.5 s while a turn runs, none while paused or closed.
    void pollCadence() {
        ChatRig rig;
        // Each state of the turn lasts two polls, so thinking and writing take four together, the
        // number of rounds in the loop below.
        rig.talk.pollsPerStep = 2;
        rig.open();
        QVERIFY(rig.loaded(1));
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kIdlePollMs);
        rig.chat->setInputText("How long is the queue?");
        runTask(rig.chat->send());
        QVERIFY(rig.chat->turnActive());
        QVERIFY(!rig.chat->findChild<QToolButton*>("office-chat-send")->isEnabled());
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kTurnPollMs);
        QCOMPARE(rig.chat->findChild<QLabel*>("office-chat-turn")->text(), QStringLiteral("st_thinking"));
        // thinking → writing → done, each after two polls.
        for (int i = 0; i < 4; ++i) {
            rig.poll();
            // A failed QVERIFY in poll() returns from poll() alone. Without this check the loop
            // would carry on after a failure.
            if (QTest::currentTestFailed()) return;
        }
        QVERIFY(!rig.chat->turnActive());
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kIdlePollMs);
        QVERIFY(rig.chat->findChild<QToolButton*>("office-chat-send")->isEnabled());
        // The question and the answer.
        QCOMPARE(rig.cards().size(), 2);
        // Paused: no timer; back: one load at once.
        rig.chat->setPaused(true);
        QCOMPARE(rig.clock.pendingTimers(), 0);
        // Taken before the panel resumes, as its load may start at once.
        const int before = rig.gets("talk");
        rig.chat->setPaused(false);
        QVERIFY(waitUntil([&] { return rig.gets("talk") == before + 1 && !rig.chat->loading(); }, 5000));
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kIdlePollMs);
        // Closed: no more polls.
        rig.chat->findChild<QToolButton*>("office-chat-close")->click();
        // The panel need not be gone as soon as click() returns, so the test waits until the
        // window no longer has one. rig.chat is not touched from here on.
        QVERIFY(waitUntil([&] { return rig.window->findChild<OfficeAgentChat*>() == nullptr; }, 5000));
        QCOMPARE(rig.clock.pendingTimers(), 0);
    }

    // Enter sends what is typed, as in the conversation composer; Shift+Enter starts a new line.
    void enterSendsShiftEnterBreaksTheLine() {
        ChatRig rig;
        rig.open();
        QVERIFY(rig.loaded(1));
        auto* input = rig.chat->findChild<QPlainTextEdit*>();
        QVERIFY(input);
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral("Two"));
        QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(input, QStringLiteral("lines"));
        QCOMPARE(rig.chat->inputText(), QStringLiteral("Two\nlines"));
        // Polls read from "talk" too, so only POSTs show that something was sent.
        const auto posts = [&rig] {
            int n = 0;
            for (const RecordedRequest& r : rig.office.calls("talk")) n += r.method == "POST";
            return n;
        };
        // Shift+Enter must have added a line without sending the first one.
        QCOMPARE(posts(), 0);
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return posts() == 1; }, 5000));
        // The field may empty later than the request is recorded, hence a second wait.
        QVERIFY(waitUntil([&] { return rig.chat->inputText().isEmpty(); }, 5000));
    }

    // A refused access is asked again at each load, but after three failures in a row only every 30 s.
    void refusedAccessBacksOff() {
        ChatRig rig;
        rig.office.failStatus.insert("access", 403);
        rig.open();
        // loaded() would time out here: with access refused no "talk" or "chat" request follows,
        // so the test counts access calls.
        QVERIFY(waitUntil([&] { return rig.office.callCount("access") == 1 && !rig.chat->loading(); }, 5000));
        // No texts came with a refused access: the key itself.
        QCOMPARE(rig.chat->error(), QStringLiteral("unavailable"));
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kIdlePollMs);
        // The first load already failed once. Rounds 2 and 3 bring the count to three, which is
        // where the interval changes from 4 s to 30 s.
        for (int n = 2; n <= 3; ++n) {
            rig.clock.advance(rig.clock.nextDueIn());
            QVERIFY(waitUntil([&] { return rig.office.callCount("access") == n && !rig.chat->loading(); }, 5000));
        }
        QCOMPARE(rig.chat->failuresInARow(), 3);
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kBackoffPollMs);
        rig.office.failStatus.clear();
        rig.clock.advance(rig.clock.nextDueIn());
        // One GET in all shows that the three refused loads never asked for the thread. This
        // single success also clears the error and brings back the idle interval.
        QVERIFY(waitUntil([&] { return rig.gets("talk") == 1 && !rig.chat->loading(); }, 5000));
        QVERIFY(rig.chat->error().isEmpty());
        QCOMPARE(rig.clock.nextDueIn(), OfficeAgentChat::kIdlePollMs);
    }

    void newestEightyMessages() {
        ChatRig rig;
        for (int i = 1; i <= 100; ++i) rig.talk.addMessage("agent:7", i % 2 ? "agent" : "user", QStringLiteral("m%1").arg(i));
        rig.open();
        QVERIFY(rig.loaded(1));
        const QList<QWidget*> cards = rig.cards();
        QCOMPARE(cards.size(), 80);
        // Ids run from 1 to 100 and the last 80 stay, so the oldest card is 100 - 80 + 1 = 21.
        QCOMPARE(cards.first()->property("messageId").toInt(), 21);
        QCOMPARE(cards.last()->property("messageId").toInt(), 100);
    }

    // Within 80 px of the end a poll jumps to the end; further up the list stays where it is.
    void sticksToTheEnd() {
        ChatRig rig;
        for (int i = 1; i <= 40; ++i) rig.talk.addMessage("agent:7", "agent", QStringLiteral("message %1 with a few words").arg(i));
        rig.open();
        QVERIFY(rig.loaded(1));
        QScrollBar* bar = rig.chat->scroller()->verticalScrollBar();
        // The first load must end at the bottom. The range has to exceed 200 so that the position
        // 200 px above the end, used below, exists.
        QVERIFY(waitUntil([&] { return bar->maximum() > 200 && bar->value() == bar->maximum(); }, 5000));
        // So far the message is only on the fake server; the panel gets it with poll(), after the
        // list has been scrolled up.
        rig.talk.addMessage("agent:7", "agent", "news");
        bar->setValue(bar->maximum() - 200);
        const int up = bar->value();
        rig.poll();
        // A jump to the end would come at the next turn of the event loop: a turn asked for after it has run.
        bool turned = false;
        QTimer::singleShot(0, rig.chat, [&turned] { turned = true; });
        QVERIFY(waitUntil([&turned] { return turned; }, 5000));
        QCOMPARE(bar->value(), up);
        // The maximum is read again because the new card may have changed it. 60 px is within the
        // 80 px limit, so this time the poll must follow to the end.
        bar->setValue(bar->maximum() - 60);
        rig.talk.addMessage("agent:7", "agent", "more news");
        rig.poll();
        QVERIFY(waitUntil([&] { return bar->value() == bar->maximum(); }, 5000));
        rig.grabShot(QStringLiteral("office-agent-panel"));
    }

    // A failed send keeps the text and its nonce; an edit makes a new one.
    void nonceReuseAndRenewal() {
        ChatRig rig;
        rig.open();
        QVERIFY(rig.loaded(1));
        // The outer spaces show two rules at once: a failed send leaves the field as typed, while
        // the text in the request is trimmed.
        rig.chat->setInputText("  Pause the export  ");
        // Set after the first load, so that the send is what fails.
        rig.office.failStatus.insert("talk", 500);
        runTask(rig.chat->send());
        QCOMPARE(rig.chat->error(), QStringLiteral("unavailable"));
        QCOMPARE(rig.chat->inputText(), QStringLiteral("  Pause the export  "));
        const QString first = rig.chat->nonce();
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(first).hasMatch());
        rig.office.failStatus.clear();
        runTask(rig.chat->send());
        const QList<RecordedRequest> sent = rig.posts("talk");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).json.toObject().value("nonce").toString(), first);
        // The same nonce on both attempts lets a server tell a retry from a second message with
        // the same text.
        QCOMPARE(sent.at(1).json.toObject().value("nonce").toString(), first);
        QCOMPARE(sent.at(1).body, QByteArray("{\"op\":\"talk\",\"thread\":\"agent:7\",\"lang\":\"en\",\"text\":\"Pause the export\",\"nonce\":\"") +
                                      first.toLatin1() + "\"}");
        QVERIFY(rig.chat->inputText().isEmpty());
        // Success clears the nonce along with the text, so the next message cannot go out under
        // the old one.
        QVERIFY(rig.chat->nonce().isEmpty());
        // Failed again, then edited: a fresh nonce.
        rig.clock.advance(10000);
        rig.chat->setInputText("Skip it");
        rig.office.failStatus.insert("talk", 500);
        runTask(rig.chat->send());
        const QString failed = rig.chat->nonce();
        QTest::keyClicks(rig.chat->input(), "!");
        // The nonce goes at the edit itself, not at the next send: the changed text is a different
        // message.
        QVERIFY(rig.chat->nonce().isEmpty());
        rig.office.failStatus.clear();
        runTask(rig.chat->send());
        const QString renewed = rig.posts("talk").last().json.toObject().value("nonce").toString();
        QVERIFY(renewed != failed && renewed != first);
        // Four posts went out and two of them failed, so the thread must hold two messages.
        QCOMPARE(rig.talk.threads.value("agent:7").messages.size(), 2);
    }

    // The names are listed in the order the card shows them. The test presses the first one:
    // accept where the user may delegate, otherwise dismiss.
    void proposalButtons_data() {
        QTest::addColumn<bool>("delegate");
        QTest::addColumn<bool>("canNote");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("note") << true << true << QStringList{"office-chat-accept", "office-chat-new-task", "office-chat-dismiss"};
        QTest::newRow("task") << true << false << QStringList{"office-chat-accept", "office-chat-dismiss"};
        QTest::newRow("no right to delegate") << false << true << QStringList{"office-chat-dismiss"};
    }
    void proposalButtons() {
        QFETCH(bool, delegate);
        QFETCH(bool, canNote);
        QFETCH(QStringList, buttons);
        ChatRig rig;
        rig.talk.canDelegate = delegate;
        rig.talk.addMessage("agent:7", "agent", "Shall I note it?", QJsonObject{{"status", "open"}, {"can_note", canNote}});
        rig.open();
        QVERIFY(rig.loaded(1));
        QStringList names;
        for (QPushButton* b : rig.cards().first()->findChildren<QPushButton*>()) names << b->objectName();
        QCOMPARE(names, buttons);
        rig.cards().first()->findChild<QPushButton*>(buttons.first())->click();
        QVERIFY(waitUntil([&] { return rig.posts("talk").size() == 1 && !rig.chat->sending(); }, 5000));
        // Accepting sends mode "note" when the proposal can be noted and "task" when it cannot.
        // Dismissing sends no mode.
        const QByteArray expected = !delegate ? QByteArray("{\"op\":\"dismiss\",\"message_id\":1,\"lang\":\"en\"}")
                                    : canNote ? QByteArray("{\"op\":\"confirm\",\"message_id\":1,\"mode\":\"note\",\"lang\":\"en\"}")
                                              : QByteArray("{\"op\":\"confirm\",\"message_id\":1,\"mode\":\"task\",\"lang\":\"en\"}");
        QCOMPARE(rig.posts("talk").first().body, expected);
        // The card is looked up again instead of being kept from before the click, as the answer
        // may have rebuilt the list.
        QVERIFY(rig.cards().first()->findChildren<QPushButton*>().isEmpty());  // answered
    }

    // Earlier form: a note gets a receipt whose status follows the server.
    void noteReceipt() {
        ChatRig rig(1);
        rig.open({{"key", "t-9"}, {"title", "Export"}, {"progress", "Writing the CSV"}});
        QVERIFY(rig.loaded(1));
        QCOMPARE(rig.chat->inputLimit(), OfficeAgentChat::kChatLimit);
        rig.chat->setInputText("Use commas");
        runTask(rig.chat->send());
        // The first 33 bytes end at the quote that opens the language; the rest of the body is not
        // checked here.
        QCOMPARE(rig.posts("chat").first().body.left(33), QByteArray("{\"op\":\"note\",\"key\":\"t-9\",\"lang\":\""));
        QCOMPARE(rig.chat->receipt(), QStringLiteral("rc-1"));
        // The receipt from the reply goes back as a query value on the next read, which is how the
        // panel learns its status. That read has already happened when send() is done, and still
        // says pending; one poll later it says received.
        QCOMPARE(rig.office.calls("chat").last().queryValue("receipt"), QStringLiteral("rc-1"));
        QCOMPARE(rig.chat->findChild<QLabel*>("office-chat-receipt")->text(), QStringLiteral("pending"));
        rig.poll();
        QCOMPARE(rig.chat->findChild<QLabel*>("office-chat-receipt")->text(), QStringLiteral("received"));
    }

    // In the talk form canTalk alone decides whether the field is shown; if refused, the note is
    // "host" when the user may delegate and "permission" when not. The chat form ignores canTalk
    // and needs both the right and the bridge: a missing bridge gives "host", a missing right
    // "permission".
    void footerStates_data() {
        QTest::addColumn<QJsonValue>("version");
        QTest::addColumn<bool>("canTalk");
        QTest::addColumn<bool>("delegate");
        QTest::addColumn<bool>("bridge");
        QTest::addColumn<QString>("note");  // empty: the field is shown
        QTest::newRow("talk") << QJsonValue(2) << true << false << false << "";
        QTest::newRow("talk refused, delegation exists") << QJsonValue(2) << false << true << true << "host";
        QTest::newRow("talk refused") << QJsonValue(2) << false << false << true << "permission";
        QTest::newRow("chat with bridge") << QJsonValue(1) << false << true << true << "";
        QTest::newRow("chat bridge down") << QJsonValue(1) << true << true << false << "host";
        QTest::newRow("chat no right") << QJsonValue(1) << true << false << true << "permission";
    }
    void footerStates() {
        QFETCH(QJsonValue, version);
        QFETCH(bool, canTalk);
        QFETCH(bool, delegate);
        QFETCH(bool, bridge);
        QFETCH(QString, note);
        ChatRig rig(version);
        rig.talk.canTalk = canTalk;
        rig.talk.canDelegate = delegate;
        rig.talk.bridgeAvailable = bridge;
        rig.open({{"thread", "agent:7"}, {"key", "t-9"}});
        QVERIFY(rig.loaded(1));
        auto* input = rig.chat->findChild<QPlainTextEdit*>("office-chat-input");
        // isVisible() is true only if the parents are shown as well, so this depends on the rig's
        // window being on screen.
        QCOMPARE(input->isVisible(), note.isEmpty());
        if (!note.isEmpty()) {
            QCOMPARE(rig.chat->findChild<QLabel*>("office-chat-note")->text(), note);
            return;
        }
        // Longer texts are cut at the form's limit.
        rig.chat->setInputText(QString(7000, u'x'));
        QCOMPARE(rig.chat->inputText().size(), version == QJsonValue(2) ? 4000 : 6000);
    }

    // The panel is 430 px wide at 1280; a window narrower than that is filled completely, so 400
    // gives 400.
    void panelWidth_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280 << 430;
        QTest::newRow("narrow") << 400 << 400;
    }
    void panelWidth() {
        QFETCH(int, window);
        QFETCH(int, width);
        ChatRig rig;
        rig.window->resize(window, 800);
        rig.open();
        QVERIFY(rig.loaded(1));
        QVERIFY(waitUntil([&] { return rig.chat->width() == width; }, 5000));
        // The panel sits at the right edge: x is 1280 - 430 = 850 in the wide window and 0 in the
        // narrow one.
        QCOMPARE(rig.chat->mapTo(rig.window.get(), QPoint(0, 0)).x(), window - width);
        auto* layer = rig.window->findChild<Overlay*>("office-agent-layer");
        // The name comes from the "close" text that open() passes in.
        QCOMPARE(layer->accessibleName(), QStringLiteral("Close it"));
    }
};

QUILTA_TEST(OfficeAgentChatTest)
#include "test_office_agent_chat.moc"
