// The mail assistant against the fake mail server: the job wait's id as one path segment, its
// time-out text and its end when the page closes; every turn carrying the whole conversation;
// replies read into messages; found mails opening in the reader's inbox; drafts and actions;
// failures; the persona and the disabled page; the keys; the waiting dots; pictures.
#include "core/text/app_lang.h"
#include "demo_mail.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/screens/assistant/assistant_parts.h"
#include "mail/screens/assistant/assistant_screen.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/screens/compose/compose_state.h"
#include "mail/screens/home_screen.h"
#include "mail/widgets/folder_drawer.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/widgets/common.h"
#include "mail/mail_home_env.h"
#include "support/replies_taken.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/gallery.h"
#include "widgets/net_image.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtGui/QInputMethodEvent>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace lettra;
using namespace quilta::test;

namespace {

// Malformed text gives an empty object and no error, so a typo in a fixture shows up as a reply
// without any fields, not as a parse failure.
QJsonObject asstJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Moves the hand-driven clock on from poll to poll until `done`.
bool asstPump(quilta::ManualClock& clock, const std::function<bool()>& done, int limit = 200) {
    // Each round waits in real time, up to 5 s, until the work is done or a timer is due within
    // one poll interval. Waiting for the timer matters: the reply to the previous poll has to come
    // back before the next wait is scheduled. A negative nextDueIn() means nothing is scheduled
    // yet, and a timer further away than kJobPollMs is not jumped to.
    for (int i = 0; i < limit; ++i) {
        if (!waitUntil([&] { return done() || (clock.nextDueIn() >= 0 && clock.nextDueIn() <= MailApi::kJobPollMs); }, 5000)) return false;
        if (done()) return true;
        // Moves exactly to the nearest timer, so one round lets at most one poll interval pass and
        // no poll is skipped. The limit therefore also caps the simulated time: 200 rounds cover
        // at most 200 poll intervals.
        clock.advance(clock.nextDueIn());
    }
    // The last advance may have finished the work, so the condition is asked once more before
    // giving up.
    return done();
}

// One turn straight through the client.
QCoro::Task<void> asstChatOnce(MailApi* api, bool* done, QJsonObject* out) {
    QJsonObject turn;
    turn.insert(QString::fromLatin1("role"), QString::fromLatin1("user"));
    turn.insert(QString::fromLatin1("content"), QString::fromLatin1("hi"));
    QJsonArray turns;
    turns.append(turn);
    // The function suspends here while the caller goes on, so api, done and out must outlive the
    // turn. The reply is stored before the flag is raised: whoever sees done set can read out at
    // once. If the call throws, done stays false and the caller's pump fails.
    const QJsonObject reply = co_await api->chat(turns);
    *out = reply;
    *done = true;
}

// One fake server, signed-in state and window for a single test. The base brings the server and
// the client state; open() builds the page on that state, and say() drives it through the real
// input field, so the checks cover the key handling as well as the conversation.
struct AsstEnv : MailHomeEnv {
    std::unique_ptr<QWidget> window;
    AssistantScreen* page = nullptr;

    // The mailbox and the `me` object are loaded before start(), so the client meets them at
    // sign-in. With signedIn false the server still knows the user, but the client never starts,
    // which is the case of a page without a mailbox user.
    explicit AsstEnv(const QJsonObject& me = asstJson("{\"chatEnabled\": true, \"initials\": \"AN\", \"assistant\": {\"name\": \"Ava\"}}"),
                     bool signedIn = true) {
        loadMailbox(inboxRows(3), me);
        if (signedIn) start();
        // The message bar is one object shared by the whole test program; a toast left by an
        // earlier test would otherwise satisfy or break the toast checks here.
        MailMessageBar::I().resetForTest();
    }
    // The order counts: the page goes first, while its state and the test clock still exist, then
    // the message bar is emptied, so a toast raised during the teardown does not reach the next
    // test. Last the test clock is taken out, which is done even when none was installed.
    ~AsstEnv() {
        window.reset();
        MailMessageBar::I().resetForTest();
        quilta::Clock::setForTest(nullptr);
    }
    // May be called again with another size. The window owns the page through Qt's parent link and
    // `page` only points into it, so after window.reset() that pointer, st() and say() must not be
    // used until open() has run again.
    void open(QSize size = {1280, 800}) {
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* lay = new QVBoxLayout(window.get());
        lay->setContentsMargins(0, 0, 0, 0);
        page = new AssistantScreen(state(), window.get());
        lay->addWidget(page);
        window->show();
        // Delivers the show and layout events now, so that sizes and child widgets are settled
        // before the first check or picture.
        QCoreApplication::processEvents();
    }
    AssistantState& st() { return *page->state(); }
    // Writes `text` and presses Enter; waits for the answer (or failure) unless told not to.
    void say(const QString& text, bool wait = true) {
        // Replaces whatever the field holds, so text typed earlier in a test is lost by calling
        // this.
        page->input()->setPlainText(text);
        QTest::keyClick(page->input(), Qt::Key_Return);
        // Relies on the key press making the state busy before it returns; otherwise the wait
        // would end at once. A turn that answers through a job under a manual clock needs wait =
        // false and asstPump(), since nothing moves the clock here. A failed QVERIFY leaves only
        // this helper: the test is marked failed, but its next lines still run.
        if (wait) QVERIFY(waitUntil([&] { return !st().busy(); }, 8000));
    }
    // Gives the first match in the window's tree, or null. Names such as the draft or action box
    // occur once per message, so tests with several of them use findChildren() and an index.
    template <class T>
    T* part(const QString& name) const { return window->findChild<T*>(name); }
    QString toastText() const { return MailMessageBar::I().current() ? MailMessageBar::I().current()->text : QString(); }
    // False both for a plain notice and for no toast at all, so a test for a plain notice has to
    // check the text too.
    bool toastIsError() const { return MailMessageBar::I().current() && MailMessageBar::I().current()->error; }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. Tests that need a server or a page build their own AsstEnv, so no
// conversation carries over. Language, message bar, clock and theme are global and have to be put
// back by whoever changes them.
class MailAssistantTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row too. The expected texts below are the English ones, so the
    // language is fixed and does not follow the machine's.
    void init() { quilta::AppLang::set(QStringLiteral("en")); }
    void cleanup() { quilta::AppLang::resetForTest(); }

    // The job id reaches the server as one path segment, whatever it holds.
    void jobIdIsOneSegment_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "job-7";
        // Put into the path as it stands, the slash would split the id into two segments, and in
        // the next row the question mark and the hash would cut the path short.
        QTest::newRow("slash") << "a/b";
        QTest::newRow("query and fragment") << "x?y=1#z";
        // The percent sign has to be escaped itself, or the characters after it would be taken for
        // an escape sequence.
        QTest::newRow("percent") << "50%off";
        QTest::newRow("blank and non-Latin") << "ジョブ 1";
    }
    void jobIdIsOneSegment() {
        QFETCH(QString, id);
        AsstEnv env;
        // With the clock driven by hand the poll interval costs no real time; asstPump() steps
        // over it.
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        env.backend.chatJobId = id;
        env.backend.chatJobPolls = 1;
        env.backend.chatReplies = {QJsonObject{{"reply", "done"}}};
        MailApi api(env.state());
        bool done = false;
        QJsonObject reply;
        asstChatOnce(&api, &done, &reply);
        QVERIFY(asstPump(clock, [&] { return done; }));
        QCOMPARE(reply.value("reply").toString(), QStringLiteral("done"));
        // One pending answer makes two requests: the first poll hears that the job is not
        // finished, the second gets the reply. Both must arrive at the server with the id exactly
        // as it was handed out, after decoding.
        QCOMPARE(env.backend.chatJobIds, QStringList({id, id}));
    }

    // An id that no path segment can carry ("." and ".." resolve away) fails without a poll.
    void dotJobIdsRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("dot dot") << "..";
        QTest::newRow("dot") << ".";
    }
    void dotJobIdsRefused() {
        QFETCH(QString, id);
        AsstEnv env;
        env.backend.chatJobId = id;
        // Makes the server answer the turn with a job id and not with the reply itself, so the
        // refusal of the id is really reached.
        env.backend.chatJobPolls = 1;
        env.open();
        env.say("hello");
        QVERIFY(env.backend.chatJobIds.isEmpty());
        // A refused id counts as a failed turn: the user's message is taken out of the
        // conversation again, and its text is back in the field below.
        QCOMPARE(env.st().messages().size(), 0);
        QVERIFY(env.toastIsError());
        QCOMPARE(env.page->input()->toPlainText(), QStringLiteral("hello"));
    }

    // Every turn sends the whole conversation, the new message last; an empty answer too.
    void turnsCarryTheWholeConversation() {
        AsstEnv env;
        // The second reply has no text at all. It still becomes a message with empty content, so
        // that user and assistant turns go on alternating in what is sent next.
        env.backend.chatReplies = {QJsonObject{{"reply", "  First answer \n"}}, QJsonObject{}, QJsonObject{{"reply", "Third"}}};
        env.open();
        env.say("Hello");
        env.say("  Again\n");
        env.say("Once more");
        QCOMPARE(env.backend.chatBodies.size(), 3);
        // The conversation as the third turn must send it. The earlier turns are prefixes of it:
        // one entry for the first, three for the second, all five for the third. Blanks and line
        // breaks at the ends are gone from both the typed texts and the replies.
        const QJsonArray expected = QJsonDocument::fromJson("[\n"
"            {\"role\": \"user\", \"content\": \"Hello\"}, {\"role\": \"assistant\", \"content\": \"First answer\"},\n"
"            {\"role\": \"user\", \"content\": \"Again\"}, {\"role\": \"assistant\", \"content\": \"\"},\n"
"            {\"role\": \"user\", \"content\": \"Once more\"}]").array();
        QCOMPARE(env.backend.chatBodies.at(0).value("messages").toArray(), QJsonArray({expected.at(0)}));
        QCOMPARE(env.backend.chatBodies.at(1).value("messages").toArray(), QJsonArray({expected.at(0), expected.at(1), expected.at(2)}));
        QCOMPARE(env.backend.chatBodies.at(2).value("messages").toArray(), expected);
        // Three questions and three answers; the last answer is in the list although no turn has
        // sent it yet.
        QCOMPARE(env.st().messages().size(), 6);
        QCOMPARE(env.page->input()->toPlainText(), QString());
    }

    // What a reply becomes: text, the mails found, a draft, an action.
    void replies_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("content");
        // The count keeps two cases apart that the page shows differently: -1 for no list in the
        // reply, 0 for a list that is there but empty.
        QTest::addColumn<int>("results");  // -1: none
        QTest::addColumn<QString>("draft");   // "-": none
        QTest::addColumn<QString>("action");  // "-": none
        // Each text is trimmed at its ends only; the line break inside the draft must survive,
        // since the composer turns it into a <br>.
        QTest::newRow("everything") << "{\"reply\": \" Hi \", \"results\": [{\"uid\": 1}], \"draft\": {\"body\": \" Dear A,\\nyes \"}, \"action\": \" spam \"}"
                                    << "Hi" << 1 << "Dear A,\nyes" << "spam";
        QTest::newRow("nothing at all") << "{}" << "" << -1 << "-" << "-";
        QTest::newRow("empty results") << "{\"reply\": \"None\", \"results\": []}" << "None" << 0 << "-" << "-";
        QTest::newRow("results not a list") << "{\"results\": {\"uid\": 1}}" << "" << -1 << "-" << "-";
        // Of the five entries only {"uid": 2} is an object, so one result is left. The number, the
        // string, null and the inner list are dropped without failing the reply.
        QTest::newRow("non-map results dropped") << "{\"results\": [1, \"x\", null, {\"uid\": 2}, []]}" << "" << 1 << "-" << "-";
        QTest::newRow("blank draft") << "{\"draft\": {\"body\": \"  \\n \"}}" << "" << -1 << "-" << "-";
        QTest::newRow("draft not a map") << "{\"draft\": \"text\"}" << "" << -1 << "-" << "-";
        QTest::newRow("blank action") << "{\"action\": \"  \"}" << "" << -1 << "-" << "-";
        // A reply that is not a string is turned into text, 42 becoming "42", while null in the
        // next row gives an empty text and not the word "null".
        QTest::newRow("reply a number") << "{\"reply\": 42, \"action\": \"delete\"}" << "42" << -1 << "-" << "delete";
        QTest::newRow("reply null") << "{\"reply\": null}" << "" << -1 << "-" << "-";
    }
    void replies() {
        QFETCH(QString, reply);
        QFETCH(QString, content);
        QFETCH(int, results);
        QFETCH(QString, draft);
        QFETCH(QString, action);
        // Reading a reply needs no page or server, so the odd shapes are tested on fromReply()
        // directly.
        const AssistantMsg m = AssistantMsg::fromReply(QJsonDocument::fromJson(reply.toUtf8()).object());
        QCOMPARE(m.role, QStringLiteral("assistant"));
        QCOMPARE(m.content, content);
        QCOMPARE(m.results ? int(m.results->size()) : -1, results);
        QCOMPARE(m.draft.value_or(QStringLiteral("-")), draft);
        QCOMPARE(m.action.value_or(QStringLiteral("-")), action);
        QVERIFY(!m.discarded && !m.dismissed);
    }

    // Found mails: a box of entries (or "Nothing found."); each opens in the reader, in INBOX.
    void resultsOpenInTheInbox() {
        AsstEnv env;
        // The first mail names another folder, which must not decide where it opens. The second
        // has a number for its subject, null for the sender and an unreadable date, and must still
        // get its row.
        env.backend.chatReplies = {
            asstJson("{\"reply\": \"Found two\", \"results\": [\n"
"                {\"uid\": 2, \"subject\": \"Subject 2\", \"fromName\": \"Sender 2\", \"date\": \"2026-11-30T11:58:00Z\", \"folder\": \"INBOX.Archive\"},\n"
"                {\"uid\": 3, \"subject\": 17, \"fromName\": null, \"date\": \"not a date\"}]}"),
            asstJson("{\"reply\": \"Nothing\", \"results\": []}"),
            asstJson("{\"reply\": \"No list\"}")};
        env.open();
        env.say("find sender");
        QVERIFY(env.part<QWidget>("lettra-asst-result-0"));
        QVERIFY(env.part<QWidget>("lettra-asst-result-1"));
        QVERIFY(!env.part<QWidget>("lettra-asst-result-2"));
        const QList<QLabel*> dates = env.part<QWidget>("lettra-asst-result-1")->findChildren<QLabel*>("lettra-asst-result-date");
        QCOMPARE(dates.size(), 1);
        // The date label exists but stays empty when the date cannot be read.
        QCOMPARE(dates.first()->text(), QString());
        env.say("find nothing");
        QLabel* none = env.part<QLabel>("lettra-asst-notfound");
        QVERIFY(none);
        QCOMPARE(none->text(), QStringLiteral("Nothing found."));
        env.say("no list");
        // Still one after the third turn: only an empty list says that nothing was found, a reply
        // without a list adds nothing. Likewise there is a single results box, from the first
        // turn, because the empty list shows the label in its place.
        QCOMPARE(env.window->findChildren<QLabel*>("lettra-asst-notfound").size(), 1);
        QCOMPARE(env.window->findChildren<QWidget*>("lettra-asst-results").size(), 1);

        QTest::mouseClick(env.part<QWidget>("lettra-asst-result-0"), Qt::LeftButton);
        ReaderScreen* reader = env.page->reader();
        QVERIFY(reader);
        QVERIFY(!reader->embedded());
        // The entry said INBOX.Archive; both the reader's state and its row say INBOX, and so must
        // the request for the mail's body checked below.
        QCOMPARE(reader->state().folder(), QStringLiteral("INBOX"));
        QCOMPARE(reader->state().row().folder, QStringLiteral("INBOX"));
        QCOMPARE(reader->state().row().uid, qint64(2));
        QVERIFY(waitUntil([&] { return env.mailCalls("message/2").size() == 1; }, 5000));
        QCOMPARE(env.mailCalls("message/2").first().queryValue("folder"), QStringLiteral("INBOX"));
        reader->exit();
        QVERIFY(waitUntil([&] { return env.page->reader() == nullptr; }, 2000));
        // The reader lay over the page, so after it has closed all three questions and their
        // answers are still there.
        QCOMPARE(env.st().messages().size(), 6);
    }

    // A draft: Send only tells to open a mail first, Review opens the composer, Discard leaves a
    // note. An action: its button tells the same, Cancel takes both away.
    void draftsAndActions() {
        AsstEnv env;
        env.backend.chatReplies = {asstJson("{\"reply\": \"A draft\", \"draft\": {\"body\": \"Hi <Ana> & co,\\nsee you\"}}"),
                                   asstJson("{\"reply\": \"Spam?\", \"action\": \"spam\"}"),
                                   asstJson("{\"reply\": \"Delete?\", \"action\": \"delete\"}")};
        env.open();
        env.say("reply");
        env.part<QAbstractButton>("lettra-asst-draft-send")->click();
        QCOMPARE(env.toastText(), QStringLiteral("Open the email you want to reply to"));
        QVERIFY(env.toastIsError());
        QCOMPARE(env.backend.sends(), 0);
        env.part<QAbstractButton>("lettra-asst-draft-review")->click();
        ComposeScreen* composer = env.page->composer();
        QVERIFY(composer);
        // The draft is plain text and the composer takes HTML, so <, > and & arrive escaped and
        // the line break as <br>. The next checks pin the rest: a fresh mail without recipient,
        // subject or attachments, as no mail is open to answer.
        QCOMPARE(composer->state()->params().html.value_or(QString()), QStringLiteral("<div>Hi &lt;Ana&gt; &amp; co,<br>see you</div>"));
        QCOMPARE(composer->state()->params().mode, ComposeMode::fresh);
        QVERIFY(!composer->state()->params().to.has_value() && !composer->state()->params().subject.has_value());
        QVERIFY(composer->state()->params().attachments.isEmpty());
        // Emits the composer's own closing signal without going through its buttons; the page must
        // react by letting go of the composer, which may take a turn of the event loop.
        Q_EMIT composer->closed(false);
        QVERIFY(waitUntil([&] { return env.page->composer() == nullptr; }, 5000));
        QVERIFY(env.part<QWidget>("lettra-asst-draft"));  // the buttons stay after Review
        env.part<QAbstractButton>("lettra-asst-draft-discard")->click();
        QVERIFY(waitUntil([&] { return env.part<QLabel>("lettra-asst-discarded") != nullptr; }, 2000));
        QCOMPARE(env.part<QLabel>("lettra-asst-discarded")->text(), QStringLiteral("Draft discarded."));
        QVERIFY(waitUntil([&] { return env.part<QWidget>("lettra-asst-draft") == nullptr; }, 2000));

        // The action button shows the same text as the draft's Send did, so the old toast has to
        // go or the check further down would pass without a new one.
        MailMessageBar::I().resetForTest();
        env.say("spam");
        env.say("delete");
        const QList<AssistantActionButton*> confirms = env.window->findChildren<AssistantActionButton*>("lettra-asst-action-confirm");
        QCOMPARE(confirms.size(), 2);
        QCOMPARE(confirms.at(0)->text(), QStringLiteral("Move to Spam"));
        QCOMPARE(confirms.at(0)->iconName(), QStringLiteral("alert"));
        QCOMPARE(confirms.at(1)->text(), QStringLiteral("Delete"));
        QCOMPARE(confirms.at(1)->iconName(), QStringLiteral("trash"));
        QVERIFY(confirms.at(0)->danger() && confirms.at(1)->danger());
        confirms.at(1)->click();
        QCOMPARE(env.toastText(), QStringLiteral("Open the email you want to reply to"));
        QVERIFY(env.mailCalls("action").isEmpty());
        env.window->findChildren<QAbstractButton*>("lettra-asst-action-cancel").at(0)->click();
        QVERIFY(waitUntil([&] { return env.window->findChildren<QWidget*>("lettra-asst-action").size() == 1; }, 2000));
        // Messages 0 and 1 are the draft turn, 2 and 3 the spam turn, 4 and 5 the delete turn.
        // Cancelling the first action marks message 3 and must leave message 5, whose box is the
        // one still shown.
        QVERIFY(env.st().messages().at(3).dismissed);
        QVERIFY(!env.st().messages().at(5).dismissed);
    }

    void reviewBody_data() {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QString>("html");
        QTest::newRow("one line") << "Thanks!" << "<div>Thanks!</div>";
        QTest::newRow("two lines") << "Hello Ana,\nsee you" << "<div>Hello Ana,<br>see you</div>";
        // The apostrophe becomes &#39; as well, which QString::toHtmlEscaped() alone would not do.
        QTest::newRow("markup and quotes") << "<b>\"it's\"</b>" << "<div>&lt;b&gt;&quot;it&#39;s&quot;&lt;/b&gt;</div>";
        // Two line breaks in a row give two <br>, so the empty line between the paragraphs is
        // kept.
        QTest::newRow("blank line") << "a\n\nb" << "<div>a<br><br>b</div>";
    }
    void reviewBody() {
        QFETCH(QString, draft);
        QFETCH(QString, html);
        QCOMPARE(AssistantState::reviewBody(draft), html);
    }

    // A failed turn: the message goes, the text comes back to an empty field, the error shows.
    void failures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typedMeanwhile");
        // Empty where the wording is not pinned; such rows only require that some error text is
        // shown.
        QTest::addColumn<QString>("toast");
        QTest::newRow("server error") << "500" << "" << "";
        QTest::newRow("server error, new text kept") << "500" << "Next question" << "";
        QTest::newRow("no connection") << "offline" << "" << "No connection. Check your internet and try again.";
        QTest::newRow("job failed") << "job500" << "" << "";
        QTest::newRow("job never finished") << "timeout" << "" << "The AI took too long to answer. Please try again.";
    }
    void failures() {
        QFETCH(QString, kind);
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, toast);
        AsstEnv env;
        env.backend.chatReplies = {QJsonObject{{"reply", "First"}}};
        env.open();
        // A turn that succeeds comes first, so the test can tell taking back the failed message
        // from clearing the conversation.
        env.say("First question");
        quilta::ManualClock* clock = nullptr;
        if (kind == QLatin1String("500")) env.backend.failChat = 1;
        if (kind == QLatin1String("offline")) env.mailOffline();
        if (kind == QLatin1String("job500") || kind == QLatin1String("timeout")) {
            // Only the job rows need the manual clock. Installed here, it lets the time-out row
            // reach its deadline without waiting for it, while the other rows finish in real time.
            clock = &env.useManualClock(1'700'000'000'000LL);
            // -1 keeps the job pending for ever, so the turn can only end by the client's
            // deadline; 1 lets the client poll before the job fails.
            env.backend.chatJobPolls = kind == QLatin1String("timeout") ? -1 : 1;
            env.backend.failChatJob = kind == QLatin1String("job500") ? 1 : 0;
        }
        env.say("Second question", false);
        QVERIFY(env.st().busy());
        // The question is in the list before any answer: two messages from the first turn plus the
        // new one. The failure must bring it back to two.
        QCOMPARE(env.st().messages().size(), 3);
        if (!typedMeanwhile.isEmpty()) env.page->input()->setPlainText(typedMeanwhile);
        if (clock) QVERIFY(asstPump(*clock, [&] { return !env.st().busy(); }));
        else QVERIFY(waitUntil([&] { return !env.st().busy(); }, 8000));
        QCOMPARE(env.st().messages().size(), 2);
        QCOMPARE(env.st().messages().last().content, QStringLiteral("First"));
        // The failed text returns only to an empty field. In the row with "Next question", typed
        // while the turn was running, the newer text stays and the failed one does not overwrite
        // it.
        QCOMPARE(env.page->input()->toPlainText(), typedMeanwhile.isEmpty() ? QStringLiteral("Second question") : typedMeanwhile);
        QVERIFY(env.page->sendButton()->isEnabled());
        QVERIFY(env.toastIsError());
        if (!toast.isEmpty()) QVERIFY2(env.toastText().startsWith(toast), qPrintable(env.toastText()));
        QVERIFY(!env.toastText().isEmpty());
        if (kind == QLatin1String("timeout")) {
            // The client must have kept polling up to its deadline and not given up early. One
            // poll of slack is allowed: if the deadline were ten intervals long, nine requests
            // would be enough.
            QVERIFY(env.backend.chatJobIds.size() >= int(MailApi::kJobDeadlineMs / MailApi::kJobPollMs) - 1);
            QVERIFY(env.toastText() != L::t("app_offline"));
        }
        if (kind == QLatin1String("offline")) env.mailOnline();
    }

    // Closing the page while a job is pending: no further poll, nothing changes, nothing shows.
    void noPollAfterClose() {
        AsstEnv env;
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        env.backend.chatJobPolls = -1;
        env.open();
        // A QPointer turns null when its object is deleted, which shows below that the state dies
        // with the page.
        QPointer<AssistantState> st = env.page->state();
        RepliesTaken replies(env.servers.mail());
        env.say("Wait for me", false);
        // Stops with the second poll at the server and the job still pending, so the page is
        // closed in the middle of the wait.
        QVERIFY(asstPump(clock, [&] { return env.backend.chatJobIds.size() == 2; }));
        env.page->back();
        delete env.page;
        // A deleted child leaves its parent by itself, so the window will not delete the page
        // twice; only this pointer has to be cleared.
        env.page = nullptr;
        QVERIFY(!st);
        // Each poll's answer taken, the clock moves past the next poll's time.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(replies.waitAll());
            // A negative value means no timer is waiting and there is nothing to step over.
            // Otherwise a whole poll interval passes, enough for a leftover poll to go out and be
            // counted below.
            if (clock.nextDueIn() >= 0) clock.advance(MailApi::kJobPollMs);
        }
        QVERIFY(replies.waitAll());  // a poll the last step started would be out now
        QCOMPARE(env.backend.chatJobIds.size(), 2);
        QVERIFY(!MailMessageBar::I().current());
    }

    // "bugFiled": a plain notice once the reply is in.
    void bugFiledNotice() {
        AsstEnv env;
        // The second reply has the string "yes": only a real boolean true counts as filed, so no
        // notice may follow it.
        env.backend.chatReplies = {asstJson("{\"reply\": \"Reported.\", \"bugFiled\": true}"), asstJson("{\"reply\": \"No.\", \"bugFiled\": \"yes\"}")};
        env.open();
        env.say("The list is broken");
        QCOMPARE(env.st().messages().size(), 2);
        QCOMPARE(env.toastText(), QStringLiteral("🐞 I reported this problem to the team."));
        QVERIFY(!env.toastIsError());
        MailMessageBar::I().resetForTest();
        env.say("again");
        QVERIFY(!MailMessageBar::I().current());
    }

    // The persona's name in the greeting (the hint keeps the product's name); the page without
    // the assistant.
    void persona_data() {
        QTest::addColumn<QString>("me");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << "{\"chatEnabled\": true, \"assistant\": {\"name\": \"Ava\", \"icon\": \"🦉\"}}" << true << "Ava, your assistant" << "Ava";
        // An empty name is treated like a missing persona and falls back to the built-in name.
        QTest::newRow("no name") << "{\"chatEnabled\": true, \"assistant\": {\"name\": \"\"}}" << true << "Ulma, your assistant" << "Ulma";
        QTest::newRow("no persona") << "{\"chatEnabled\": true}" << true << "Ulma, your assistant" << "Ulma";
        // The name comes from the server and must show as literal text in the title, not as bold
        // type.
        QTest::newRow("markup in the name") << "{\"chatEnabled\": true, \"assistant\": {\"name\": \"<b>Bo</b>\"}}" << true
                                            << "<b>Bo</b>, your assistant" << "<b>Bo</b>";
        // Switching the assistant off changes the title but not the name, which the hint in the
        // field still uses.
        QTest::newRow("switched off") << "{\"chatEnabled\": false, \"assistant\": {\"name\": \"Ava\"}}" << true << "OVIK is unavailable right now" << "Ava";
        // The string "true" does not switch the assistant on; only the boolean does.
        QTest::newRow("not a boolean") << "{\"chatEnabled\": \"true\"}" << true << "OVIK is unavailable right now" << "Ulma";
        QTest::newRow("no mailbox user") << "{\"chatEnabled\": true}" << false << "OVIK is unavailable right now" << "Ulma";
    }
    void persona() {
        QFETCH(QString, me);
        QFETCH(bool, signedIn);
        QFETCH(QString, title);
        QFETCH(QString, name);
        AsstEnv env(QJsonDocument::fromJson(me.toUtf8()).object(), signedIn);
        env.open({420, 700});
        auto* empty = qobject_cast<KEmpty*>(env.page->emptyView());
        QVERIFY(empty);
        QCOMPARE(empty->title(), title);
        QCOMPARE(env.st().assistantName(), name);
        // The hint names this mailbox's assistant.
        QCOMPARE(env.page->input()->placeholderText(), QStringLiteral("Talk to %1…").arg(name));
        const bool on = env.st().enabled();
        QCOMPARE(env.page->input()->isEnabled(), on);
        QCOMPARE(env.page->sendButton()->shownOpacity(), on ? 1.0 : 0.5);
        if (on) {
            const QString greet = env.st().greetText();
            QVERIFY(greet.startsWith(QStringLiteral("Hi! I am ") + name + QStringLiteral(" 💬")));
            QVERIFY(!greet.contains(QStringLiteral("OVIK")));
        } else {
            const qsizetype shown = env.st().messages().size();
            // Text can be set from code even though the field is disabled. With something to send
            // in the field, both Enter and the button have to be stopped by the page being off,
            // not by a blank text.
            env.page->input()->setPlainText("Hello");
            QTest::keyClick(env.page->input(), Qt::Key_Return);
            QTest::mouseClick(env.page->sendButton(), Qt::LeftButton);
            // A sent text is in the conversation, and the page busy, before anything goes out.
            QCOMPARE(env.st().messages().size(), shown);
            QVERIFY(!env.st().busy());
            QVERIFY(env.backend.chatBodies.isEmpty());
        }
    }

    // Enter sends; Shift+Enter breaks the line; nothing while an input method composes, while
    // busy, or for a blank text.
    void keys() {
        AsstEnv env;
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        env.open();
        AssistantInput* in = env.page->input();
        in->setFocus();
        in->setPlainText("   \n  ");
        QTest::keyClick(in, Qt::Key_Return);
        QCOMPARE(env.backend.chatBodies.size(), 0);
        // Enter on a blank text neither sends nor clears, so what was typed stays as it was.
        QCOMPARE(in->toPlainText(), QStringLiteral("   \n  "));
        in->clear();
        QTest::keyClicks(in, "one");
        QTest::keyClick(in, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(in, "two");
        QCOMPARE(in->toPlainText(), QStringLiteral("one\ntwo"));
        QCOMPARE(env.backend.chatBodies.size(), 0);
        // An input method composing: Enter belongs to it.
        QInputMethodEvent pre(QStringLiteral("か"), {});
        QCoreApplication::sendEvent(in, &pre);
        QVERIFY(in->composing());
        QTest::keyClick(in, Qt::Key_Return);
        QCOMPARE(env.backend.chatBodies.size(), 0);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("か"));
        QCoreApplication::sendEvent(in, &commit);
        QVERIFY(!in->composing());
        // Keeps the coming turn pending until the clock is moved, which leaves time to check the
        // page while it is busy.
        env.backend.chatJobPolls = 1;
        // The keypad's Enter is a different key code from Return and carries a modifier of its
        // own; it must send all the same, unlike Shift with Enter.
        QTest::keyClick(in, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(waitUntil([&] { return env.backend.chatBodies.size() == 1; }, 5000));
        QCOMPARE(env.backend.chatBodies.at(0).value("messages").toArray().at(0).toObject().value("content").toString(), QStringLiteral("one\ntwoか"));
        QVERIFY(env.st().busy());
        QVERIFY(!env.page->sendButton()->isEnabled());
        QCOMPARE(env.page->sendButton()->shownOpacity(), 0.5);
        // The field can be written in while a turn runs. Enter and the button do nothing then, so
        // "later" stays in it, and it goes out as the second turn once the first is over.
        QTest::keyClicks(in, "later");
        QTest::keyClick(in, Qt::Key_Return);
        QTest::mouseClick(env.page->sendButton(), Qt::LeftButton);
        QCOMPARE(in->toPlainText(), QStringLiteral("later"));
        QVERIFY(asstPump(clock, [&] { return !env.st().busy(); }));
        QCOMPARE(env.backend.chatBodies.size(), 1);
        QCOMPARE(in->toPlainText(), QStringLiteral("later"));
        QTest::keyClick(in, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return env.backend.chatBodies.size() == 2; }, 5000));
    }

    // The dots: each rises over the first 360 ms of its turn, 240 ms after the one before.
    void typingDots_data() {
        // With t running from 0 to 1 over the loop, a rise takes 0.3 and each dot starts 0.2 after
        // the one before, so the loop is 1200 ms. The lift is (t - 0.2 * dot) / 0.3 within the
        // rise and 0 outside it: the third dot at t = 0.5 gives 0.1 / 0.3, a third of the way up.
        QTest::addColumn<int>("dot");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("lift");
        QTest::newRow("first, start") << 0 << 0.0 << 0.0;
        QTest::newRow("first, half way up") << 0 << 0.15 << 0.5;
        QTest::newRow("first, just before the top") << 0 << 0.2999 << 0.9997;
        // The end of the rise is not part of it: at 0.2999 the dot is almost at the top, at 0.3 it
        // is already back down.
        QTest::newRow("first, dropped back") << 0 << 0.3 << 0.0;
        QTest::newRow("second, its start") << 1 << 0.2 << 0.0;
        QTest::newRow("second, half way") << 1 << 0.35 << 0.5;
        QTest::newRow("third, before its turn") << 2 << 0.1 << 0.0;
        QTest::newRow("third, a third up") << 2 << 0.5 << 1.0 / 3.0;
        QTest::newRow("third, loop end") << 2 << 1.0 << 0.0;
    }
    void typingDots() {
        QFETCH(int, dot);
        QFETCH(double, t);
        QFETCH(double, lift);
        QVERIFY2(std::abs(AssistantDots::lift(dot, t) - lift) < 1e-3, qPrintable(QString::number(AssistantDots::lift(dot, t))));
    }

    // The waiting row while a job is pending, gone with the answer; the list then scrolls down.
    void waitingRowAndScroll() {
        AsstEnv env;
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        // Two pending answers and then the reply, so three polls are counted further down.
        env.backend.chatJobPolls = 2;
        env.backend.chatReplies = {asstJson("{\"reply\": \"Done.\"}")};
        env.open({700, 400});
        env.say("Slow one", false);
        QVERIFY(waitUntil([&] { return env.part<QWidget>("lettra-asst-typing") != nullptr; }, 2000));
        QCOMPARE(env.part<QLabel>("lettra-asst-thinking")->text(), QStringLiteral("Ava is thinking…"));
        QVERIFY(env.part<AssistantDots>("lettra-asst-dots")->running());
        QVERIFY(asstPump(clock, [&] { return !env.st().busy(); }));
        QCOMPARE(env.backend.chatJobIds.size(), 3);
        QVERIFY(waitUntil([&] { return env.part<QWidget>("lettra-asst-typing") == nullptr; }, 2000));
        // The animation pointer is set only while the scroll runs and is null again afterwards, so
        // it has to be caught here, soon after the answer.
        QVERIFY(waitUntil([&] { return env.page->scrollAnimation() != nullptr; }, 2000));
        QCOMPARE(env.page->scrollAnimation()->duration(), AssistantScreen::kScrollMs);
        QCOMPARE(env.page->scrollAnimation()->easingCurve().type(), QEasingCurve::BezierSpline);
    }

    // The persona's picture lies over the drawn circle; a picture that fails leaves the circle.
    void personaPicture_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("shown");
        QTest::newRow("loads") << "persona/ok.png" << int(quilta::NetImage::Shown::Picture);
        QTest::newRow("missing") << "persona/missing.png" << int(quilta::NetImage::Shown::Error);
        QTest::newRow("not a picture") << "persona/bad.png" << int(quilta::NetImage::Shown::Error);
    }
    void personaPicture() {
        QFETCH(QString, path);
        QFETCH(int, shown);
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        AsstEnv probe;
        // The picture's address contains the fake server's own, which is known only once the
        // environment exists. That is why `me` is loaded a second time below and not passed to the
        // constructor.
        const QString url = probe.servers.mailUrl().toString() + path;
        probe.servers.mail().on(Route::get(QStringLiteral("persona/ok.png")), Reply::text(png, "image/png"));
        // The content type claims a picture but the bytes cannot be decoded, so this must end as
        // an error just like the path that has no route.
        probe.servers.mail().on(Route::get(QStringLiteral("persona/bad.png")), Reply::text("not a png", "image/png"));
        // The address is given with a blank on either side; the check on pic->url() expects it
        // without them.
        probe.backend.load(QJsonObject{{"me", QJsonObject{{"chatEnabled", true}, {"assistant", QJsonObject{{"name", "Ava"}, {"avatarUrl", QString(QStringLiteral(" ") + url + QStringLiteral(" "))}}}}},
                                       {"accounts", QJsonArray{QJsonObject{{"email", "ana@x.test"}, {"messages", QJsonArray{}}}}}});
        // The client still holds the `me` from sign-in, without a picture, so it has to fetch the
        // new one before the page is built.
        runTask(probe.state().refreshMe());
        probe.open();
        auto* bot = probe.part<AssistantBotAvatar>("lettra-asst-bot");
        QVERIFY(bot && bot->picture());
        auto* pic = qobject_cast<quilta::NetImage*>(bot->picture());
        QVERIFY(pic);
        QCOMPARE(pic->url(), url);
        QVERIFY(waitUntil([&] { return int(pic->shown()) == shown; }, 5000));
    }

    // The mailbox's drawer opens the page over the mailbox; Back takes it away.
    void drawerOpensTheAssistant() {
        // HomeScreen takes no state from here, yet it needs the server and the sign-in this object
        // sets up. Declared first, it is destroyed after the home screen.
        AsstEnv env;
        HomeScreen home;
        home.resize(1280, 800);
        home.show();
        QVERIFY(waitUntil([&] { return home.dockedDrawer() && home.dockedDrawer()->row(QStringLiteral("lettra-nav-assistant")); }, 10000));
        QTest::mouseClick(home.dockedDrawer()->row(QStringLiteral("lettra-nav-assistant")), Qt::LeftButton);
        auto* page = qobject_cast<AssistantScreen*>(home.topPage());
        QVERIFY(page);
        QCOMPARE(home.pageDepth(), 2);
        QTest::mouseClick(page->findChild<QWidget*>(QStringLiteral("lettra-asst-back")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return home.pageDepth() == 1; }, 2000));
    }

    // The demo's scripted assistant over the demo inbox, with its persona.
    void demoAssistant() {
        QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
        AsstEnv env;
        // The constructor has already loaded a small inbox and started the client with it. The
        // demo document replaces that on the server, and newRun() with start() makes the client
        // begin again, so the page shows the demo's persona.
        env.backend.load(doc);
        quilta::devserver::installDemoAssistant(env.backend);
        env.newRun();
        env.start();
        env.open();
        QCOMPARE(qobject_cast<KEmpty*>(env.page->emptyView())->title(), QStringLiteral("Mira, your assistant"));
        QCOMPARE(env.st().personaIcon(), QStringLiteral("🦉"));
        env.say("find aurora");
        const AssistantMsg found = env.st().messages().last();
        QVERIFY(found.results && !found.results->isEmpty());
        // The search must not return strangers: in each mail found the word is in the subject, the
        // snippet or the sender, whatever its case.
        for (const QJsonObject& r : *found.results)
            QVERIFY((r.value("subject").toString() + r.value("snippet").toString() + r.value("fromName").toString()).toLower().contains("aurora"));
        env.say("find zzzqqq");
        QVERIFY(env.st().messages().last().results && env.st().messages().last().results->isEmpty());
        env.say("Please reply to the newest mail");
        QVERIFY(env.st().messages().last().draft);
        env.say("this one is spam");
        QCOMPARE(env.st().messages().last().action.value_or(QString()), QStringLiteral("spam"));
        env.say("I found a bug in the list");
        QCOMPARE(env.toastText(), QStringLiteral("🐞 I reported this problem to the team."));
        // The summary is answered through a job. The clock is put in just before it, and say()
        // must not wait, because only asstPump() moves the time on.
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        env.say("summary please", false);
        QVERIFY(asstPump(clock, [&] { return !env.st().busy(); }));
        QCOMPARE(env.backend.chatJobIds.size(), 4);
        QVERIFY(env.st().messages().last().content.startsWith(QStringLiteral("You have ")));
    }

    // Draws the page in its main states and saves the pictures. The test itself checks that the
    // states are reached and that five pictures are written, not how they look.
    void pictures() {
        Gallery gallery;
        AsstEnv env(asstJson("{\"chatEnabled\": true, \"initials\": \"AN\", \"assistant\": {\"name\": \"Mira\", \"icon\": \"🦉\"}}"));
        env.open({1280, 800});
        gallery.save(env.window.get(), "asst_greeting_1280");
        env.backend.chatReplies = {
            asstJson("{\"reply\": \"Here is what I found for \\\"aurora\\\":\", \"results\": [\n"
"                {\"uid\": 2, \"subject\": \"Berth allocation for vessel Aurora\", \"fromName\": \"Harbour Master\", \"date\": \"2026-11-30T11:58:00Z\"},\n"
"                {\"uid\": 3, \"subject\": \"Re: Aurora pilot form, a rather long subject that should end with an ellipsis somewhere\", \"fromName\": \"Akira Sato\", \"date\": \"2025-01-10T08:00:00Z\"}]}"),
            asstJson("{\"reply\": \"Here is a draft answer to Akira Sato. Review it before sending.\", \"draft\": {\"body\": \"Hello\"}}"),
            asstJson("{\"reply\": \"\\\"Win a cruise\\\" looks like unsolicited mail. Shall I move it to Spam?\", \"action\": \"spam\"}"),
            asstJson("{\"reply\": \"Nothing\"}")};
        env.say("Find aurora");
        env.say("Reply to Akira");
        env.say("Is the cruise mail spam?");
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        // The job never finishes and the clock is never moved, so the turn can neither end nor
        // time out, and the waiting row stays in the conversation pictures.
        env.backend.chatJobPolls = -1;
        env.say("Summarise my inbox", false);
        QVERIFY(waitUntil([&] { return env.part<QWidget>("lettra-asst-typing") != nullptr; }, 2000));
        // The conversation's scroll to its end (animated) has run.
        const auto scrolled = [&env] {
            QScrollBar* bar = env.page->findChild<QScrollArea*>(QStringLiteral("lettra-asst-list"))->verticalScrollBar();
            return !env.page->scrollAnimation() && bar->value() == bar->maximum();
        };
        QCoreApplication::processEvents();
        QVERIFY(waitUntil(scrolled, 5000));
        gallery.save(env.window.get(), "asst_conversation_1280");
        // In the narrow window the texts wrap anew and the list grows, so the picture waits until
        // the list has reached its new end.
        env.window->resize(420, 760);
        QCoreApplication::processEvents();
        QVERIFY(waitUntil(scrolled, 5000));
        gallery.save(env.window.get(), "asst_conversation_420");
        Q_UNUSED(clock);
        env.window->resize(1280, 800);
        env.part<QAbstractButton>("lettra-asst-draft-review")->click();
        QVERIFY(env.page->composer());
        gallery.save(env.window.get(), "asst_review_composer");
        // The window goes before the theme changes, so the dark picture shows a page built under
        // the dark theme and not one restyled halfway.
        env.window.reset();
        extendTheme(true);
        env.open({900, 700});
        gallery.save(env.window.get(), "asst_greeting_dark");
        env.window.reset();
        // The theme is global and would otherwise stay dark for the tests that run after this one.
        extendTheme(false);
        QCOMPARE(gallery.written().size(), 5);
    }
};

// Registers the class with the shared test runner. The moc file is included after it because a
// class with Q_OBJECT that is defined in a .cpp file needs its generated code in the same file.
QUILTA_TEST(MailAssistantTest)
#include "test_mail_assistant.moc"
