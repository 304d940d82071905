// The composer widget against the engine and the fake chat server: drafts that survive switching
// conversations, the keys, mentions, pasting, and sending a text and a file end to end. Renders
// its states to PNG files for a look.
#include "chat/engine/message_parts.h"
#include "chat/engine/reply_mode.h"
#include "widgets/compose/reply_mode_controls.h"
#include "composer_env.h"
#include "core/text/app_lang.h"
#include "core/media/clipboard_attachments.h"
#include "screens/chat/composer/attach_preview.h"
#include "screens/chat/composer/attachment_host.h"
#include "screens/chat/composer/composer.h"
#include "screens/chat/composer/composer_count.h"
#include "screens/chat/composer/composer_field.h"
#include "support/test_registry.h"
#include "widgets/overlay.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// Puts one composer at the bottom of the environment's window, with a stretch above taking the
// remaining height. The window is the composer's parent, so the environment must outlive the
// Screen; a test may still delete the composer itself, as the draft test does. A widget holds one
// layout, so there is one Screen for each environment.
struct Screen {
    ComposerEnv& env;
    Composer* composer;
    explicit Screen(ComposerEnv& e) : env(e) {
        auto* layout = new QVBoxLayout(&env.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        composer = new Composer(env.e(), &env.window);
        layout->addWidget(composer);
        env.window.show();
    }
    ComposerField* field() const { return composer->field(); }
    // Sends real key events one character at a time, so "@", blanks and letters pass through the
    // field's own key handling. insertText() on the composer is used where a long text should go
    // in at one stroke.
    void type(const QString& text) { QTest::keyClicks(field(), text); }
    void enter(Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(field(), Qt::Key_Return, mods); }
    // Null while no preview exists under the window. The sheet appears some time after the action
    // that asks for it, so tests poll this with waitUntil before touching the result.
    AttachPreviewDialog* preview() const { return env.window.findChild<AttachPreviewDialog*>(); }
};

// The body of the first message of kConv still in the outbox, or an empty string if there is none.
// It gives a stable answer only while offline, since a delivered message leaves the outbox.
QString pendingBody(ComposerEnv& env) {
    for (const Message& m : env.e().messagesFor(kConv).value())
        if (m.inOutbox()) return m.body();
    return QString();
}

// A folder beside the test program. mkpath also succeeds when the folder is already there, so each
// test can call this.
QString shotDir() {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/composer_shots");
    QDir().mkpath(dir);
    return dir;
}

}  // namespace

// Qt Test runs the private slots as tests and feeds each from the slot of the same name with
// _data. The helpers at the end are in a plain private section, which keeps them from being run as
// tests.
class TestComposerWidget : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and each data row. The clipboard hooks and the limits are shared by the
    // whole process, and some hooks capture a test's local variables by reference, so they must
    // not reach the next test. ReplyModePrefs and the composer's picker hooks are not covered:
    // tests that set them put them back themselves.
    void cleanup() {
        ClipboardAttachments::resetForTest();
        MessageLimits::resetForTest();
    }

    // What is typed stays the conversation's draft in the engine: switching conversations, and
    // even a new composer, brings it back. Blank text is kept but never sent.
    void draftsSurviveSwitching() {
        ComposerEnv env;
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        s.type("draft for five");
        s.composer->setConversation(kOther);
        QCOMPARE(s.composer->text(), QString());
        QCOMPARE(env.e().textDrafts.value(kConv), QString("draft for five"));
        s.type("   ");
        // Enter on blanks neither sends nor breaks the line: the draft checked below is still
        // exactly the three spaces.
        s.enter();
        QCOMPARE(env.e().outboxCount.value(), 0);
        QCOMPARE(env.e().textDrafts.value(kOther), QString("   "));
        s.composer->setConversation(kConv);
        QCOMPARE(s.composer->text(), QString("draft for five"));
        // With the first composer gone, only the engine can hand the drafts to the next one. That
        // one is a local declared after env, so it is destroyed before the engine it was built on.
        delete s.composer;
        Composer again(env.e());
        again.setConversation(kOther);
        QCOMPARE(again.text(), QString("   "));
        again.setConversation(kConv);
        QCOMPARE(again.text(), QString("draft for five"));
    }

    void keys_data() {
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Enter") << int(Qt::NoModifier) << false << true;
        QTest::newRow("Ctrl+Enter") << int(Qt::ControlModifier) << false << true;
        QTest::newRow("Shift+Enter") << int(Qt::ShiftModifier) << false << false;
        QTest::newRow("Enter while composing") << int(Qt::NoModifier) << true << false;
    }
    void keys() {
        QFETCH(int, mods);
        QFETCH(bool, composing);
        QFETCH(bool, sends);
        ComposerEnv env;
        QVERIFY(env.start());
        env.setOnline(false);  // the text stays pending where the test can read it
        Screen s(env);
        s.composer->setConversation(kConv);
        s.type("hello");
        if (composing) {
            // Preedit text without a commit string leaves the field in the middle of a
            // composition. sendEvent delivers at once, so the state can be checked on the next
            // line.
            QInputMethodEvent preedit(QStringLiteral("にほ"), {});
            QCoreApplication::sendEvent(s.field(), &preedit);
            QVERIFY(s.field()->isComposing());
        }
        s.enter(Qt::KeyboardModifiers(mods));
        QCOMPARE(env.e().outboxCount.value(), sends ? 1 : 0);
        if (sends) {
            QCOMPARE(pendingBody(env), QString("hello"));
            QCOMPARE(s.composer->text(), QString());
            // The entry must be gone, not just empty: contains() would still be true for an empty
            // string.
            QVERIFY(!env.e().textDrafts.contains(kConv));
        } else if (!composing) {
            // Only the Shift+Enter row gets here: nothing is sent and the key adds a line break
            // after "hello". The composing row checks just that the outbox stays empty.
            QCOMPARE(s.composer->text(), QString("hello\n"));
        }
    }

    // Candidates load once when "@" starts a query and are filtered locally; Enter inserts the
    // first, and the sent text carries the mentioned user's id once.
    void mentions() {
        ComposerEnv env;
        // Id 50 is in both lists but must be offered once, so the test waits for three candidates,
        // not four.
        env.compose.setCandidates(kConv, QJsonArray{person(8, "Ana Lima"), person(9, "Bruno"), person(50, "Lima Bot")},
                                  QJsonArray{person(50, "Lima Bot")});
        QVERIFY(env.start());
        env.setOnline(false);
        Screen s(env);
        s.composer->setConversation(kConv);
        s.type("hi @");
        QVERIFY(waitUntil([&] { return s.composer->candidates().size() == 3; }, 5000));
        QCOMPARE(env.compose.requests(), 1);
        QVERIFY(s.composer->findChild<QWidget*>("mention-list")->isVisible());
        s.type("li");
        QCOMPARE(s.composer->candidates().size(), 2);  // Ana Lima, then the agent
        // "li" matches inside a name and without regard to case, which drops Bruno. Ana Lima stays
        // ahead of Lima Bot although only the latter begins with the query, so Enter picks id 8.
        QCOMPARE(s.composer->candidates().first().id(), qint64(8));
        QCOMPARE(env.compose.requests(), 1);
        s.enter();
        QCOMPARE(s.composer->text(), QString("hi @Ana Lima "));
        // Three characters for "hi ", nine for "@Ana Lima" and one for the added space make 13,
        // the end of the text, where typing goes on.
        QCOMPARE(s.field()->textCursor().position(), 13);
        QVERIFY(!s.composer->mentionQuery());
        s.type("and @Ana Lima again");
        // The second "@" starts a new query and so a second load. Waiting for it shows that a name
        // typed out by hand went through the query too, before Enter is pressed.
        QVERIFY(waitUntil([&] { return env.compose.requests() == 2; }, 5000));
        s.enter();  // the query ended with the space: this sends
        QCOMPARE(env.e().outboxCount.value(), 1);
        for (const Message& m : env.e().messagesFor(kConv).value())
            if (m.inOutbox()) QCOMPARE(m.mentions(), QJsonArray{8});
        // Sending also clears the tokens, so the next message does not inherit this one's
        // mentions.
        QVERIFY(s.composer->mentionTokens().isEmpty());
    }

    void mentionFailureSays() {
        ComposerEnv env;
        env.compose.refuse(500);
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        // The spy must listen before "@" is typed, or it could miss the signal that the failed
        // load raises.
        QSignalSpy said(s.composer, &Composer::said);
        s.type("@");
        QVERIFY(waitUntil([&] { return !said.isEmpty(); }, 5000));
        QCOMPARE(said.first().first().toString(), QString("Could not load mentions for this conversation."));
        QVERIFY(messengerKey().currentBar());
        QVERIFY(s.composer->candidates().isEmpty());
    }

    // A text beyond the parts limit is refused by Enter; the counter says why.
    void tooLongIsNotSent() {
        ComposerEnv env;
        MessageLimits::apply(QJsonObject{{"max_chars", 500}, {"max_parts", 1}});
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        // 300 + 2 + 300 makes 602 characters, more than the single part of 500 allowed above can
        // hold.
        s.composer->insertText(QString(300, 'a') + ". " + QString(300, 'b'));
        s.enter();
        QCOMPARE(env.e().outboxCount.value(), 0);
        QCOMPARE(int(s.composer->counter()->line().tone), int(ComposerCountLine::Tone::TooLong));
        QVERIFY(s.composer->counter()->isVisible());
    }

    // Pasting files opens the preview with the text as caption; cancelling keeps the text. With
    // text on the clipboard the text is pasted.
    void paste() {
        ComposerEnv env;
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        const QString file = env.makeFile("notes.txt");
        // The hook takes the place of reading files from the real clipboard. It holds the path by
        // value and stays in place until it is replaced below.
        ClipboardAttachments::readFiles() = [file] { return QStringList{file}; };
        s.type("see this");
        QTest::keyClick(s.field(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return s.preview() != nullptr; }, 5000));
        QCOMPARE(s.preview()->items().size(), 1);
        QCOMPARE(s.preview()->captionField()->toPlainText(), QString("see this"));
        QTest::keyClick(s.preview()->captionField(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !s.composer->previewOpen(); }, 5000));
        QCOMPARE(s.composer->text(), QString("see this"));

        // Second half: no files, but text. The leading blank in the clipboard text makes the
        // joined result "see this pasted", which shows that the paste adds to the text kept after
        // the cancel.
        ClipboardAttachments::readFiles() = [] { return QStringList(); };
        ClipboardAttachments::hasText() = [] { return true; };
        QGuiApplication::clipboard()->setText(QStringLiteral(" pasted"));
        QTest::keyClick(s.field(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return s.composer->text() == QLatin1String("see this pasted"); }, 5000));
        // The pasting state has to end with the paste and not stay set after the text has arrived.
        QVERIFY(!s.composer->isPasting());
    }

    // Shift+Insert and the middle button paste through the same paste as Ctrl+V: files on the
    // clipboard (the selection for the middle button) open the preview instead of doing nothing.
    void everyPasteTakesTheOnePaste_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Shift+Insert") << "shift-insert";
        QTest::newRow("middle button") << "middle";
        QTest::newRow("editor paste") << "editor";
    }
    void everyPasteTakesTheOnePaste() {
        QFETCH(QString, how);
        ComposerEnv env;
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        const QString file = env.makeFile("photo.png");
        // Each read of the files notes the clipboard mode it was made for. Comparing with a list
        // of one entry checks two things: the right clipboard was read, and it was read once.
        QList<QClipboard::Mode> modes;
        ClipboardAttachments::readFiles() = [file, &modes] {
            modes << ClipboardAttachments::readMode();
            return QStringList{file};
        };
        if (how == QLatin1String("shift-insert")) {
            QTest::keyClick(s.field(), Qt::Key_Insert, Qt::ShiftModifier);
        } else if (how == QLatin1String("middle")) {
            // In a scrolling text field the mouse events belong to the viewport, so the click goes
            // there and not to the field.
            QTest::mouseClick(s.field()->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
        } else {
            // Real text lies on the clipboard in this row. The composer's text must still be empty
            // afterwards, so the files win and the text is not inserted beside them.
            QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
            s.field()->paste();
        }
        QVERIFY(waitUntil([&] { return s.preview() != nullptr; }, 5000));
        QCOMPARE(s.preview()->items().size(), 1);
        QCOMPARE(modes, QList<QClipboard::Mode>{how == QLatin1String("middle") ? QClipboard::Selection : QClipboard::Clipboard});
        QCOMPARE(s.composer->text(), QString());
        // Closing the sheet and waiting for it lets the composer finish while env and the list the
        // hook writes to still exist.
        s.preview()->cancel();
        QVERIFY(waitUntil([&] { return !s.composer->previewOpen(); }, 5000));
    }

    // From top to bottom: the translation strip, the agent banner or the reply suggestions, then
    // the reply chip just above the input row. The reply-mode button follows the other buttons'
    // box: 40 px from a 480-px window, 36 px below.
    void partsStackInOrder_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("box");
        QTest::newRow("agent, wide") << "agent" << 720 << 40;
        QTest::newRow("suggest, narrow") << "suggest" << 460 << 36;
    }
    void partsStackInOrder() {
        QFETCH(QString, mode);
        QFETCH(int, width);
        QFETCH(int, box);
        ComposerEnv env;
        QVERIFY(env.start());
        // The reply mode is shared by the whole process and cleanup() leaves it alone, so it is
        // reset at the end of the test.
        ReplyModePrefs::I().apply(QJsonObject{{"global", QJsonObject{{"mode", mode}}}});
        env.window.resize(width, 520);
        Screen s(env);
        s.composer->setConversation(kConv);
        // The reply chip needs a message to quote: the last one of the conversation, or one built
        // here when the list is empty.
        env.e().replyDrafts.insert(kConv, env.e().messagesFor(kConv).value().isEmpty()
                                              ? Message::fromJson(QJsonObject{{"id", 1}, {"conversation_id", kConv}, {"body", "hi"}})
                                              : env.e().messagesFor(kConv).value().last());
        s.composer->focusField();
        auto* column = s.composer->findChild<QWidget*>(QStringLiteral("composer-input-row"))->parentWidget();
        // Order is read from the positions in this layout and not from pixels, so a part that is
        // hidden in the current mode can be compared too.
        auto* layout = qobject_cast<QVBoxLayout*>(column->layout());
        QVERIFY(layout);
        // Looks among direct children only, so a widget of the same name deeper inside a part
        // cannot be taken for the part itself. A widget the layout does not hold gives -1.
        auto at = [&](const char* name) { return layout->indexOf(column->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly)); };
        // The place right above the chip goes to the banner in agent mode and to the suggestions
        // in suggest mode. In both modes the banner must come after the strip and before the chip.
        const int middle = at(mode == QLatin1String("agent") ? "agent-mode-banner" : "reply-suggestions");
        QVERIFY(middle >= 0);
        QVERIFY(at("auto-send-strip") < at("agent-mode-banner"));
        QVERIFY(at("auto-send-strip") < middle);
        QCOMPARE(at("reply-chip"), middle + 1);
        QVERIFY(at("agent-mode-banner") < at("reply-chip"));
        QCOMPARE(at("composer-input-row"), at("reply-chip") + 1);
        QVERIFY(s.composer->findChild<QWidget*>("reply-chip")->isVisible());
        // Lets the pending layout events run, since the heights compared below depend on the final
        // width.
        QCoreApplication::processEvents();
        QCOMPARE(s.composer->replyModeButton()->height(), box);
        QCOMPARE(s.composer->findChild<QWidget*>("attach-button")->height(), box);
        ReplyModePrefs::resetForTest();
    }

    // In a wide window the composer may still be narrow (a conversation beside the side panel):
    // the reply-mode button then drops its label and the text field keeps a usable width.
    void theFieldKeepsItsWidthInANarrowComposer_data() {
        QTest::addColumn<int>("composerWidth");
        QTest::addColumn<bool>("label");
        // The least width leaves everything beside the field 220 px at 420, 219 px at 599 and 340
        // px at 900, where the button also shows its label.
        QTest::addColumn<int>("leastField");
        QTest::newRow("beside the side panel") << 420 << false << 200;
        QTest::newRow("just below the label's room") << 599 << false << 380;
        QTest::newRow("a whole chat pane") << 900 << true << 560;
    }
    void theFieldKeepsItsWidthInANarrowComposer() {
        QFETCH(int, composerWidth);
        QFETCH(bool, label);
        QFETCH(int, leastField);
        ComposerEnv env;
        QVERIFY(env.start());
        ReplyModePrefs::I().apply(QJsonObject{{"global", QJsonObject{{"mode", "suggest"}}}});
        // The window is wide in every row, so a rule that looked at the window's width would show
        // the label each time. Only the composer's own width differs between the rows.
        env.window.resize(1400, 520);
        // Screen would stretch the composer over the whole window, so this test lays it out
        // itself: a fixed width, pushed to the right by the stretch.
        auto* row = new QHBoxLayout(&env.window);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        auto* composer = new Composer(env.e(), &env.window);
        composer->setFixedWidth(composerWidth);
        row->addWidget(composer, 0, Qt::AlignBottom);
        env.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&env.window));
        composer->setConversation(kConv);
        QCoreApplication::processEvents();
        QVERIFY(composer->replyModeButton()->isVisible());
        QCOMPARE(composer->replyModeButton()->showsLabel(), label);
        // What is measured is the box around the field, its parent widget, and a failure prints
        // the width found.
        auto* box = composer->field()->parentWidget();
        QVERIFY2(box->width() >= leastField, qPrintable(QString::number(box->width())));
        // The width is part of the name, so each row keeps its own picture, such as
        // narrow-composer-420.png.
        QVERIFY(composer->grab().save(shotDir() + QStringLiteral("/narrow-composer-%1.png").arg(composerWidth)));
        ReplyModePrefs::resetForTest();
    }

    // Choosing "gallery" and cancelling the picker does nothing; picking three files opens one
    // preview with three items; a failing picker says so.
    void attachMenu() {
        ComposerEnv env;
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        QStringList offered;
        // The outer function is no coroutine: it notes the offered ids and returns the task of an
        // inner one. The inner lambda captures nothing, which matters because captures live in the
        // lambda object and not in the coroutine, and this object is gone once the statement ends.
        Composer::chooseAttachKind() = [&offered](Composer*, QStringList ids) -> QCoro::Task<std::optional<QString>> {
            offered = ids;
            return []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("gallery"); }();
        };
        // Captured by reference, so filling the list later changes what the same hook returns.
        // While it is empty it stands for a cancelled picker.
        QStringList picked;
        Composer::pickFiles() = [&picked](QWidget*, const QString&) { return picked; };
        runTask(s.composer->attach());
        QCOMPARE(offered, (QStringList{"gallery", "file", "audio", "location"}));
        QVERIFY(!s.preview());
        picked = {env.makeFile("a.png"), env.makeFile("b.png"), env.makeFile("c.pdf")};
        // Started without waiting, unlike the first call: this time a preview opens, and the test
        // itself has to look at it and cancel it.
        fireAndForgetAttach(s.composer);
        QVERIFY(waitUntil([&] { return s.preview() != nullptr; }, 5000));
        QCOMPARE(s.preview()->items().size(), 3);
        s.preview()->cancel();
        QVERIFY(waitUntil([&] { return !s.composer->previewOpen(); }, 5000));
        // The return type must be written out, because a body that only throws would be deduced as
        // void and not fit the hook.
        Composer::pickFiles() = [](QWidget*, const QString&) -> QStringList { throw std::runtime_error("no portal"); };
        QSignalSpy said(s.composer, &Composer::said);
        runTask(s.composer->attach());
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), QString("Could not open: no portal"));
        // Both hooks are shared and refer to local variables of this test, so they are emptied
        // before those go out of scope.
        Composer::pickFiles() = nullptr;
        Composer::chooseAttachKind() = nullptr;
    }

    // End to end: a text and a file typed and sent through the widget reach the fake server,
    // and the server's copies replace the pending ones in the engine's list.
    void sendsTextAndFile() {
        ComposerEnv env;
        QVERIFY(env.start());
        Screen s(env);
        s.composer->setConversation(kConv);
        s.type("hello server");
        s.enter();
        // Waits for both ends: the server has stored the message and the outbox is empty again.
        // Only then must the list carry the server's id, as in "m:" followed by that number.
        QVERIFY(env.settle([&] { return env.send.stored().size() == 1 && env.e().outboxCount.value() == 0; }));
        QCOMPARE(env.send.stored().first().body, QString("hello server"));
        QVERIFY(env.keys().contains(QStringLiteral("m:%1").arg(env.send.stored().first().id)));

        // Typed before the file is attached, so that the composer's text becomes the caption of
        // the sheet.
        s.type("file caption");
        const QString path = env.makeFile("report.txt", 3000);
        runTaskLater(s.composer, {*PendingAttachment::fromPath(path)});
        QVERIFY(waitUntil([&] { return s.preview() != nullptr; }, 5000));
        QTest::mouseClick(s.preview()->findChild<QWidget*>("attach-send"), Qt::LeftButton);
        // The sheet closes only after the delivery, so the second message is expected on the
        // server as soon as the wait ends.
        QVERIFY(env.settle([&] { return !s.composer->previewOpen(); }));
        QCOMPARE(env.send.stored().size(), 2);
        const auto& stored = env.send.stored().at(1);
        QCOMPARE(stored.fileName, QString("report.txt"));
        QCOMPARE(stored.body, QString("file caption"));
        // The client id ties the stored file to the engine's entry, and that entry must now go by
        // the server's id. The loop below then rules out a pending copy left beside it.
        QCOMPARE(env.byClientId(stored.clientMsgId)->key(), QStringLiteral("m:%1").arg(stored.id));
        for (const QString& k : env.keys()) QVERIFY2(k.startsWith("m:"), qPrintable(k));
        QCOMPARE(s.composer->text(), QString());  // the caption went with the file
    }

    // The composer's states drawn to PNG files (empty, text, long text with the counter, a
    // preview with progress, a failed preview).
    void render() {
        ComposerEnv env;
        MessageLimits::apply(QJsonObject{{"max_chars", 1000}, {"max_parts", 3}});
        QVERIFY(env.start());
        env.window.resize(640, 640);
        Screen s(env);
        s.composer->setConversation(kConv);
        const QString dir = shotDir();
        // Runs pending events first so that the picture shows the finished layout. QVERIFY leaves
        // only this lambda, so a failed save is recorded and the test goes on to the next picture.
        auto shot = [&](const QString& name) {
            QCoreApplication::processEvents();
            QVERIFY(env.window.grab().save(dir + "/" + name + ".png"));
        };
        shot("composer_empty");
        s.type("Good morning, the report is attached below.");
        shot("composer_text");
        // 43 characters, a blank and 1200 more make 1244: past one part of 1000 but below the
        // three allowed, so the counter has something to show for a text that can still be sent.
        s.composer->insertText(QString(" ") + QString(1200, 'a'));
        shot("composer_long");
        // A preview whose delivery reports progress and then fails.
        s.composer->setConversation(kOther);
        // Built directly and not through the composer, so that the test supplies the delivery and
        // decides when it moves on.
        auto* dialog = new AttachPreviewDialog(
            {*PendingAttachment::fromPath(env.makeFile("notes.txt", 400, 'n')),
             *PendingAttachment::fromPath(env.makeFile("budget.pdf", 90000))},
            "For the meeting", [](auto) {}, &progressThenFail, [] {});
        auto* layer = new OverlayLayer(&env.window, dialog);
        dialog->setCurrent(1);
        shot("preview_items");
        dialog->send();
        QVERIFY(waitUntil([&] { return dialog->progress().has_value(); }, 5000));
        shot("preview_progress");
        // The delivery has been standing at the gate since it reported 0.4, which kept the
        // progress picture steady. Opening the gate lets it go on to its exception, and that
        // becomes the sheet's error.
        gate().complete(true);
        QVERIFY(waitUntil([&] { return !dialog->error().isEmpty(); }, 5000));
        shot("preview_failed");
        delete layer;
    }

    // A file over the size limit is marked as soon as it joins the sheet, the limit is said once
    // (also with two such files), and Send waits until it is removed; pictures, which are made
    // smaller before sending, are not held to it.
    void previewMarksAFileOverTheLimitWhenAdded() {
        ComposerEnv env;
        // The limit's text is compared word for word below, so the language has to be fixed.
        AppLang::code().set(QStringLiteral("en"));
        // The counter outlives a test, so it starts from zero here.
        sends() = 0;
        auto* dialog = new AttachPreviewDialog(QList<PendingAttachment>{*PendingAttachment::fromPath(env.makeFile("notes.txt", 400, 'n'))},
                                               QString(), [](auto) {}, &countSend, [] {});
        auto* layer = new OverlayLayer(&env.window, dialog);
        auto* send = dialog->findChild<QAbstractButton*>(QStringLiteral("attach-send"));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("attach-error"));
        QVERIFY(send && error);
        QVERIFY(send->isEnabled());
        // 10,485,761 bytes, one more than 10 MB counted in units of 1024.
        const int big = 10 * 1024 * 1024 + 1;
        // The new files join after notes.txt at 0: archive.zip is 1, dump.bin 2 and photo.png 3.
        // The thumbs checked below are numbered the same way.
        dialog->addItems({*PendingAttachment::fromPath(env.makeFile("archive.zip", big)),
                          *PendingAttachment::fromPath(env.makeFile("dump.bin", big)),
                          *PendingAttachment::fromPath(env.makeFile("photo.png", big))});
        QCoreApplication::processEvents();
        const QString limit = QStringLiteral("File too large. Files can be up to 10 MB.");
        QCOMPARE(dialog->limitError(), limit);
        QCOMPARE(error->text(), limit);
        // isHidden() tells the label's own state. isVisible() would also need a shown window, and
        // this test does not show one.
        QVERIFY(!error->isHidden());
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("attach-thumb-0"))->property("tooLarge").toBool(), false);
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("attach-thumb-1"))->property("tooLarge").toBool(), true);
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("attach-thumb-2"))->property("tooLarge").toBool(), true);
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("attach-thumb-3"))->property("tooLarge").toBool(), false);
        QVERIFY(!send->isEnabled());
        env.window.resize(640, 640);
        dialog->setCurrent(1);
        QVERIFY(env.window.grab().save(shotDir() + QStringLiteral("/preview_too_large.png")));
        // Called directly, past the disabled button: send() itself must refuse while a file is too
        // large.
        dialog->send();
        QCoreApplication::processEvents();
        QVERIFY(!dialog->isSending());
        QCOMPARE(sends(), 0);
        // the two files go: the rest can be sent
        dialog->remove(2);
        // The higher index went first. Removing 1 before 2 would move dump.bin down to 1, and
        // index 2 would then be photo.png.
        dialog->remove(1);
        QCoreApplication::processEvents();
        QVERIFY(dialog->limitError().isEmpty());
        QVERIFY(error->isHidden());
        QVERIFY(send->isEnabled());
        dialog->send();
        QVERIFY(waitUntil([] { return sends() == 1; }, 5000));
        delete layer;
    }

private:
    // A static counter, because countSend is passed as a plain function and has no object to keep
    // a count in.
    static int& sends() {
        static int n = 0;
        return n;
    }
    static QCoro::Task<void> countSend(AttachPreviewResult, AttachmentDelivery::StatusFn, AttachmentDelivery::CancelledFn) {
        ++sends();
        co_return;
    }
    // One gate for the whole process, used by render() alone. Another test waiting on it would
    // share its state.
    static Pending<bool>& gate() {
        static Pending<bool> g;
        return g;
    }
    // Reports one step and then stops at the gate, so the sheet stays in its progress state for as
    // long as the test needs. The exception after it takes the path of a refused upload.
    static QCoro::Task<void> progressThenFail(AttachPreviewResult, AttachmentDelivery::StatusFn status,
                                              AttachmentDelivery::CancelledFn) {
        status(QStringLiteral("Uploading 2/2"), 0.4);
        co_await gate();
        throw DeliveryError("Exception: The server refused the file.");
    }
    static void fireAndForgetAttach(Composer* composer) { startTask(composer->attach()); }
    static void runTaskLater(Composer* composer, QList<PendingAttachment> files) {
        startTask(composer->attachFiles(std::move(files)));
    }
    // Runs a task without waiting for its end. The task is moved into a parameter taken by value,
    // which lives in the wrapping coroutine until that finishes; a captured reference would point
    // to a task that is gone after this statement. QCoro starts a coroutine at once, so it has
    // already run to its first suspension when this returns.
    static void startTask(QCoro::Task<void>&& task) {
        [](QCoro::Task<void> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(task));
    }
};

QUILTA_TEST(TestComposerWidget)
#include "test_composer_widget.moc"
