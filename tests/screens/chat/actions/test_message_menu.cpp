// The message action menu: which entries a message gets (by kind, server state, whether the user
// may write and whether it is the self memo), how the server's answer is read, and that a failed
// or silent "message_action_state" gives the empty state (no pin, star or forward).
#include "support/test_registry.h"

#include "widgets/media/media_test_env.h"

#include "actions_test_util.h"
#include "core/net/api_test_env.h"
#include "support/fake_chat_message_actions.h"
#include "support/wait_until.h"

#include "chat/engine/message_delete.h"
#include "core/base/clock.h"
#include "core/text/app_lang.h"
#include "screens/chat/actions/message_context_menu.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/share_service.h"

#include <QtTest/QtTest>

#include <qcoro/qcorotask.h>

using namespace quilta;
using namespace quilta::test;

namespace {

// Keeps the order of the entries, so a table row fails on two swapped entries as well as on a
// missing or extra one.
QStringList entryIds(const QList<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out.append(e.id);
    return out;
}

// ok, canPin and canForward go together here, as in an answer that allows everything. A
// default-constructed MessageActionState is the opposite: the empty state that the menu gets when
// nothing could be loaded.
MessageActionState fullState(bool pinned = false, bool starred = false) {
    MessageActionState s;
    s.canPin = s.canForward = s.ok = true;
    s.pinned = pinned;
    s.starred = starred;
    return s;
}

// Filled by hand because it needs a client id and a send state; no server id is set, which is the
// case the retry and discard entries exist for.
Message failedMessage() {
    MessageFields f;
    f.conversationId = 5;
    f.senderId = 7;
    f.isMine = true;
    f.body = QStringLiteral("lost");
    f.clientMsgId = QStringLiteral("c1");
    f.sendState = QStringLiteral("failed");
    return Message(f);
}

// The message comes in by value, so the coroutine keeps its own copy while it is suspended. The
// two pointers are not copied that way: the caller's variables must outlive the task. done is
// written last, so whoever sees it true can read the result.
QCoro::Task<void> loadStateInto(Message message, MessageActionState* out, bool* done) {
    *out = co_await loadMessageActionState(message);
    *done = true;
}

}  // namespace

// Needed for the test table column of this type, and it has to stand at global scope, before the
// first use.
Q_DECLARE_METATYPE(quilta::MessageActionState)

class MessageMenuTest : public QObject {
    Q_OBJECT
private slots:
    // The language is process-wide, and the label checks below compare English texts. QtTest calls
    // init before every row, so a language left by another test cannot leak in.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // The ids column is the complete menu in display order. A new menu entry therefore means
    // touching each row whose kind of message should get it.
    void entriesByKindAndState_data() {
        QTest::addColumn<Message>("message");
        QTest::addColumn<MessageActionState>("state");
        QTest::addColumn<bool>("canWrite");
        QTest::addColumn<bool>("selfMemo");
        QTest::addColumn<QStringList>("ids");
        // The row that uses this passes an empty body, so it has nothing to copy or translate, and
        // those two entries drop out while the file entries come in.
        const QJsonObject file{{"attachment_url", "/files/q.pdf"}, {"attachment_name", "Quote 2024.pdf"}};
        QTest::newRow("text from someone else, full state")
            << actionMsg(10, false, "hello") << fullState() << true << false
            << QStringList{"info", "reply", "copy", "forward", "pin", "star", "select", "share", "translate", "delete", "report"};
        // Two things differ from the row above. The empty state takes away forward, pin and star,
        // and the message being one's own takes away report.
        QTest::newRow("own text, no server state: no pin, star or forward")
            << actionMsg(11, true, "hi") << MessageActionState{} << true << false
            << QStringList{"info", "reply", "copy", "select", "share", "translate", "delete"};
        // canWrite = false costs the menu reply alone; report stays, because it depends on who
        // sent the message and not on the right to write.
        QTest::newRow("read only conversation: no reply")
            << actionMsg(12, false, "hello") << MessageActionState{} << false << false
            << QStringList{"info", "copy", "select", "share", "translate", "delete", "report"};
        // Both toggles are on here, yet the ids are still "pin" and "star": the state changes the
        // labels, not the ids, so code that handles a click must look at the state to know the
        // direction.
        QTest::newRow("self memo: no info")
            << actionMsg(13, true, "note") << fullState(true, true) << true << true
            << QStringList{"reply", "copy", "forward", "pin", "star", "select", "share", "translate", "delete"};
        QTest::newRow("a file offers save, share and open with")
            << actionMsg(14, false, "", file) << fullState() << true << false
            << QStringList{"info", "reply", "forward", "pin", "star", "select", "save", "share", "openWith", "delete", "report"};
        QTest::newRow("a GIF offers no export")
            << actionMsg(15, false, "", {{"attachment_url", "/g.gif"}, {"media_type", "gif"}}) << MessageActionState{} << true
            << false << QStringList{"info", "reply", "select", "delete", "report"};
        // A separate short menu, not the usual one with entries removed: even delete, select and
        // reply are absent although canWrite is true.
        QTest::newRow("failed, not on the server: retry, discard, copy")
            << failedMessage() << MessageActionState{} << true
            << false << QStringList{"retry", "discard", "copy"};
        // The body still holds "gone", so it is the deleted flag, not a missing text, that removes
        // copy, share and translate. Reply, info and report go too.
        QTest::newRow("deleted: neither copy nor export")
            << actionMsg(16, false, "gone", {{"deleted", true}}) << MessageActionState{} << true << false
            << QStringList{"select", "delete"};
        // The source field decides this, not the sender: the same text from a person would also
        // offer translate and report.
        QTest::newRow("notification: no translate, no report")
            << actionMsg(17, false, "Task done", {{"source", "notification_task"}}) << MessageActionState{} << true << false
            << QStringList{"info", "reply", "copy", "select", "share", "delete"};
        // The body is plain text that can be copied and shared; the media type alone takes
        // translate away.
        QTest::newRow("location: no translate")
            << actionMsg(18, false, "Rua A", {{"media_type", "location"}}) << MessageActionState{} << true << false
            << QStringList{"info", "reply", "copy", "select", "share", "delete", "report"};
    }
    void entriesByKindAndState() {
        QFETCH(Message, message);
        QFETCH(MessageActionState, state);
        QFETCH(bool, canWrite);
        QFETCH(bool, selfMemo);
        QFETCH(QStringList, ids);
        // Everything the menu depends on is passed in as an argument, so this table needs neither
        // a server nor a signed-in user.
        QCOMPARE(entryIds(messageContextEntries(message, state, canWrite, selfMemo)), ids);
    }

    // Labels follow the state; delete is red with a line above; discard is red.
    void labelsFollowTheState() {
        const QList<MenuEntry> pinned = messageContextEntries(actionMsg(10, false, "x"), fullState(true, true), true, false);
        // An id that is not in the menu gives a default entry, whose label does not match, so a
        // missing entry shows up as a failed comparison instead of a crash.
        auto find = [](const QList<MenuEntry>& es, const QString& id) {
            for (const MenuEntry& e : es)
                if (e.id == id) return e;
            return MenuEntry{};
        };
        QCOMPARE(find(pinned, "pin").label, QString("Unpin message"));
        QCOMPARE(find(pinned, "star").label, QString("Unstar"));
        const QList<MenuEntry> plain = messageContextEntries(actionMsg(10, false, "x"), fullState(), true, false);
        QCOMPARE(find(plain, "pin").label, QString("Pin message"));
        QCOMPARE(find(plain, "star").label, QString("Star"));
        QVERIFY(find(plain, "delete").danger && find(plain, "delete").divider);
        QVERIFY(find(plain, "report").danger);
    }

    void stateIsReadLeniently_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<MessageActionState>("state");
        MessageActionState all = fullState(true, true);
        QTest::newRow("all true") << QJsonObject{{"ok", true}, {"can_pin", true}, {"can_forward", true}, {"pinned", true},
                                                 {"starred", true}}
                                  << all;
        // ok and starred are left at their defaults on purpose: the row below sends 1 for ok and 0
        // for starred, and both must come out false.
        MessageActionState lenient;
        lenient.canPin = lenient.canForward = lenient.pinned = true;
        // Traced: can_pin 1, can_forward "true" and pinned "1" all read as true, starred 0 reads
        // as false, and ok 1 stays false because that field accepts nothing but a JSON true.
        QTest::newRow("numbers and texts count, ok only as true")
            << QJsonObject{{"ok", 1}, {"can_pin", 1}, {"can_forward", "true"}, {"pinned", "1"}, {"starred", 0}} << lenient;
        // Missing keys read as false, so an empty answer equals the empty state and needs no
        // special handling by the caller.
        QTest::newRow("nothing") << QJsonObject{} << MessageActionState{};
    }
    void stateIsReadLeniently() {
        QFETCH(QJsonObject, answer);
        QFETCH(MessageActionState, state);
        QCOMPARE(MessageActionState::fromJson(answer), state);
    }

    void reactionBarHasSixEmoji() {
        QCOMPARE(reactionBarEmoji().size(), 6);
        // The heart is two code points: U+2764 and the variation selector U+FE0F, which asks for
        // the coloured emoji form. Dropping the second one would make a different string, even if
        // it looks alike in some fonts.
        QCOMPARE(reactionBarEmoji().at(1), QString::fromUtf8("\u2764\uFE0F"));
    }
};

// "message_action_state" against the fake server: the answer, an error, a hang past 8 s.
class ActionStateLoadTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestEnv> env_;
    // Built on the chat server inside env_, so it is declared after it: members are destroyed in
    // reverse order, and this one has to go first.
    std::unique_ptr<FakeChatMessageActions> acts_;

private slots:
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<ApiTestEnv>();
        env_->signIn(QStringLiteral("tok"), 7);
        acts_ = std::make_unique<FakeChatMessageActions>(env_->servers.chat());
    }
    // Takes things down in the reverse order of init. The process clock is put back before env_
    // goes, since the manual clock was obtained from env_.
    void cleanup() {
        acts_.reset();
        Clock::setForTest(nullptr);
        env_.reset();
    }

    void asksWithIdAndLanguage() {
        acts_->setPinned(40, true);
        const MessageActionState s = runTask(loadMessageActionState(actionMsg(40, false, "x")));
        QVERIFY(s.ok && s.pinned && s.canPin && s.canForward && !s.starred);
        const QList<RecordedRequest> sent = env_->servers.chat().requests(Route::chatAction("message_action_state"));
        QCOMPARE(sent.size(), 1);
        // The recorded request gives its values as text, so the numeric id 40 is compared as "40".
        QCOMPARE(sent.first().value("message_id"), QString("40"));
        QCOMPARE(sent.first().value("ui_lang"), AppLang::apiLang());
    }

    // Id 0 and the deleted flag each stop the question. The request count is the real proof: a
    // request that was sent and failed would give the same empty state.
    void noQuestionForMessagesNotOnTheServer() {
        QCOMPARE(runTask(loadMessageActionState(actionMsg(0, true, "x"))), MessageActionState{});
        QCOMPARE(runTask(loadMessageActionState(actionMsg(41, true, "x", {{"deleted", true}}))), MessageActionState{});
        QCOMPARE(env_->servers.chat().requestCount(Route::chatAction("message_action_state")), 0);
    }

    void failureGivesTheEmptyState_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("forbidden") << 403;
        // 0 is no HTTP status but a marker of this table: the test body turns it into a dropped
        // connection, where no answer arrives at all.
        QTest::newRow("dropped") << 0;
    }
    void failureGivesTheEmptyState() {
        QFETCH(int, status);
        if (status == 0) acts_->drop("message_action_state");
        else acts_->fail("message_action_state", status, "nope");
        QCOMPARE(runTask(loadMessageActionState(actionMsg(42, false, "x"))), MessageActionState{});
    }

    // A server that never answers: after 8 s on the process clock the menu gets the empty state.
    void silentServerEndsAfterEightSeconds() {
        // Must be set before the task is created: a QCoro task starts running at once, and the
        // request could otherwise be answered.
        acts_->setHangState(true);
        ManualClock& clock = env_->useManualClock(1'700'000'000'000LL);
        bool done = false;
        // Starts as the full state, so the empty state at the end can only have been written by
        // the load itself.
        MessageActionState got = fullState();
        QCoro::Task<void> task = loadStateInto(actionMsg(43, false, "x"), &got, &done);
        // The clock may move only once the request is out; moving it earlier would not test a
        // server that stays silent.
        QVERIFY(env_->servers.chat().waitForRequests(Route::chatAction("message_action_state"), 1));
        // 7999 ms is one short of the limit and the next step makes it 8000. Events are processed
        // in between so that a timeout firing too early would get its chance to set done; without
        // that, the check could pass for the wrong reason.
        clock.advance(7999);
        QCoreApplication::processEvents();
        QVERIFY(!done);
        clock.advance(1);
        // The coroutine may need the event loop to resume, hence a wait instead of an immediate
        // check. The 2000 is the limit of that wait and has nothing to do with the 8 s.
        QVERIFY(waitUntil([&] { return done; }, 2000));
        QCOMPARE(got, MessageActionState{});
    }
};

// Exporting: a message without attachment shares its text through the share service, whatever
// the action; the service can be replaced.
class ExportMessageTest : public QObject {
    Q_OBJECT
    static QList<ShareItem>& shared() {
        // The handler below is a static function without an object, so its results go into a
        // static list. That list outlives a single test, which is why init clears it.
        static QList<ShareItem> items;
        return items;
    }
    // Takes the item by value, so the coroutine owns it. Nothing is awaited; the co_return is what
    // makes this a coroutine with the type the service expects.
    static QCoro::Task<void> recordShare(QWidget*, ShareItem item) {
        shared().append(item);
        co_return;
    }

private slots:
    void init() {
        shared().clear();
        ShareService::handler() = &recordShare;
    }
    // The handler is process-wide, so the recorder has to be taken out again or later tests would
    // share into this list.
    void cleanup() { ShareService::resetForTest(); }

    void textIsSharedWithoutAFile_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("share") << "share";
        QTest::newRow("save") << "save";
        QTest::newRow("open with") << "openWith";
    }
    void textIsSharedWithoutAFile() {
        QFETCH(QString, action);
        QWidget host;
        runTask(exportMessage(&host, actionMsg(50, false, "line one\nline two"), action));
        QCOMPARE(shared().size(), 1);
        // The line break must survive: the body is handed over as it is, not as a one-line
        // preview.
        QCOMPARE(shared().first().text, QString("line one\nline two"));
        QVERIFY(shared().first().files.isEmpty());
    }

    // An attachment is fetched from the server first: "share" hands the downloaded file over,
    // "save" writes it where the save dialog says.
    void attachmentIsFetchedThenExported_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("share") << "share";
        QTest::newRow("save") << "save";
    }
    void attachmentIsFetchedThenExported() {
        QFETCH(QString, action);
        MediaTestEnv env;
        env.signInForMedia();
        QTemporaryDir target;
        const QByteArray bytes = "%PDF-1.4 quote for order 12";
        env.media.addFile("quote.pdf", bytes, "application/pdf");
        // The hooks set below are process-wide, so the row starts from the defaults.
        AttachmentDownload::resetForTest();
        const QString savedTo = target.filePath("chosen.pdf");
        // the save dialog writes the bytes it is handed where the person chose
        AttachmentDownload::saveDialog() = [savedTo](const SaveRequest& request) {
            QFile out(savedTo);
            // A failed open and a short write, say 20 of the 27 bytes, both give an empty optional
            // instead of a URL. On success the QFile is closed when it leaves the scope, so the
            // bytes are on disk when the test reads them.
            if (!out.open(QIODevice::WriteOnly) || out.write(request.bytes) != request.bytes.size()) return std::optional<QUrl>();
            return std::optional<QUrl>(QUrl::fromLocalFile(savedTo));
        };
        // Holds target by reference, so this hook must not be called after the function ends; the
        // reset on the last line removes it.
        AttachmentDownload::downloadsDir() = [&target] { return std::optional<QString>(target.path()); };
        // Reports success without opening anything, so no outside program starts during the test.
        AttachmentDownload::openUrl() = [](const QUrl&) { return true; };
        const Message m = actionMsg(51, false, "the quote",
                                    {{"attachment_url", env.media.plainUrl("quote.pdf")}, {"attachment_name", "quote.pdf"},
                                     {"attachment_mime", "application/pdf"}});
        QWidget host;
        runTask(exportMessage(&host, m, action));
        if (action == "share") {
            QCOMPARE(shared().size(), 1);
            QCOMPARE(shared().first().text, QString("the quote"));
            QCOMPARE(shared().first().files.size(), 1);
            QCOMPARE(readAllOf(shared().first().files.first()), bytes);
        } else {
            // Saving must not also pass through the share service; the two ways of exporting
            // exclude each other.
            QVERIFY(shared().isEmpty());
            QCOMPARE(readAllOf(savedTo), bytes);
        }
        // Either action costs exactly one fetch: the bytes that were downloaded are the ones
        // shared or saved.
        QCOMPARE(env.media.fileRequests("quote.pdf"), 1);
        AttachmentDownload::resetForTest();
    }

    // The choice follows the content. A text that is nothing but a link gives copy-link, and a
    // file adds copy-file and show-in-folder. In the second item the link sits inside a sentence,
    // so the whole counts as text and gives copy-text alone.
    void shareMenuEntries() {
        QStringList ids;
        for (const MenuEntry& e : ShareService::entriesFor(ShareItem{"https://example.com/a", {"/tmp/x.pdf"}, {}})) ids << e.id;
        QCOMPARE(ids, (QStringList{"copy-link", "copy-file", "show-in-folder"}));
        ids.clear();
        for (const MenuEntry& e : ShareService::entriesFor(ShareItem{"see https://example.com", {}, {}})) ids << e.id;
        QCOMPARE(ids, QStringList{"copy-text"});
    }
};

// The classes carry Q_OBJECT inside a .cpp file, so the generated moc code has to be included
// here, after their full definitions.
QUILTA_TEST(MessageMenuTest)
QUILTA_TEST(ExportMessageTest)
QUILTA_TEST(ActionStateLoadTest)
#include "test_message_menu.moc"
