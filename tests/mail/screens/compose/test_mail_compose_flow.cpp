// The composer's data side against the fake mail server on a hand-driven clock: defaults of
// replies and forwards, the draft autosave and its uid, file limits, Send with Undo, delivery,
// a refused send, scheduling and the contact offer.
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/compose_state.h"
#include "mail/screens/compose/schedule_dialog.h"
#include "mail/screens/compose/send_job.h"
#include "mail/screens/home_state.h"
#include "mail/core/mail_api.h"
#include "mail/mail_home_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace lettra;
using quilta::test::MailHomeEnv;
using quilta::test::RecordedRequest;
using quilta::test::waitUntil;

namespace {

// The fields are awkward on purpose. The subject stacks two prefixes with uneven spacing, and the
// recipients hold the sender, a padded mixed-case address and its lower-case duplicate, so the
// reply defaults have to trim, fold case and drop repeats to give the values in defaults_data.
MailMessage composeTestMessage() {
    MailMessage m;
    m.uid = 9;
    m.subject = QStringLiteral("RE:Fwd:  hello");
    m.fromName = QStringLiteral("Bea Lima");
    m.fromAddr = QStringLiteral("bea@x.test");
    m.allRecipients = {QStringLiteral("ana@x.test"), QStringLiteral(" Caio@X.test "), QStringLiteral("bea@x.test"), QStringLiteral("caio@x.test"),
                       QStringLiteral("dora@x.test")};
    m.text = QStringLiteral("line 1\nline 2");
    return m;
}

// Fixture for the tests that need a server and a mailbox. It redirects the composer's static hooks
// to itself, so only one may be alive at a time, and a test declares it before its ComposeState
// objects so that they are destroyed first.
struct ComposeEnv : MailHomeEnv {
    quilta::ManualClock* clock = nullptr;
    // Collects the parameters of each composer that Undo or "open again" asks for; no page is
    // really opened, so a test can inspect them or build a ComposeState from them.
    QList<ComposeParams> opened;
    explicit ComposeEnv(const QJsonObject& me = {}) {
        loadMailbox(inboxRows(1), me);
        start();
        // The clock starts on Monday 14 December 2026 at 09:00 local time and from then on moves
        // only through advance(), which lets the tests check both sides of a timer to the
        // millisecond.
        clock = &useManualClock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toMSecsSinceEpoch());
        ComposeState::opener() = [this](const ComposeParams& p) { opened.append(p); };
        ComposeState::messageBarAvailable() = true;
    }
    // Undoes the global state for the next test. The opener has to go because its lambda captures
    // this fixture, and send jobs outlive their composer, so leftover ones are deleted here,
    // before the test clock is taken away.
    ~ComposeEnv() {
        ComposeState::opener() = {};
        for (SendJob* j : SendJob::running()) delete j;
        MailMessageBar::I().resetForTest();
        quilta::Clock::setForTest(nullptr);
    }
    // Gives an empty string when no message is showing, so comparing with QString() asserts that
    // the bar is silent.
    QString barText() const {
        const auto& b = MailMessageBar::I().current();
        return b ? b->text : QString();
    }
};

}  // namespace

// The slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. Tests with a server build their own ComposeEnv, so they share no mailbox, clock or bar
// message. Q_OBJECT in a .cpp file is why the generated .moc is included at the end.
class MailComposeFlowTest : public QObject {
    Q_OBJECT
private slots:
    void defaults_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::newRow("reply") << int(ComposeMode::reply) << "" << "ana@x.test" << "Bea Lima <bea@x.test>" << "" << "Re: hello";
        // The sender's name is not put on another address.
        QTest::newRow("reply to replyTo") << int(ComposeMode::reply) << "Desk@X.test" << "ana@x.test" << "desk@x.test" << ""
                                          << "Re: hello";
        QTest::newRow("replyTo is the sender") << int(ComposeMode::reply) << "BEA@x.test" << "ana@x.test" << "Bea Lima <bea@x.test>" << ""
                                               << "Re: hello";
        // From the five recipients, ana is dropped as the own address and bea because she is
        // already in To. The two spellings of Caio collapse into one lower-case entry, which
        // leaves caio and dora.
        QTest::newRow("reply all") << int(ComposeMode::replyAll) << "" << "ana@x.test" << "Bea Lima <bea@x.test>"
                                   << "caio@x.test, dora@x.test" << "Re: hello";
        // Here the own address is also the sender's, so there is nobody to put in To. It stays
        // empty and the other recipients, now including ana, all go to Cc.
        QTest::newRow("reply all by the sender") << int(ComposeMode::replyAll) << "" << "bea@x.test" << ""
                                                 << "ana@x.test, caio@x.test, dora@x.test" << "Re: hello";
        QTest::newRow("forward") << int(ComposeMode::forward) << "" << "ana@x.test" << "" << "" << "Fwd: hello";
        QTest::newRow("new") << int(ComposeMode::fresh) << "" << "ana@x.test" << "" << "" << "";
    }
    void defaults() {
        QFETCH(int, mode);
        QFETCH(QString, replyTo);
        QFETCH(QString, own);
        MailMessage m = composeTestMessage();
        m.replyTo = replyTo;
        const auto md = ComposeMode(mode);
        // QTEST reads the expected value from the named column itself, which is why to, cc and
        // subject have no QFETCH above.
        QTEST(ComposeState::defaultTo(m, md, own), "to");
        QTEST(ComposeState::defaultCc(m, md, own), "cc");
        QTEST(ComposeState::defaultSubject(m, md), "subject");
    }

    // The localised prefixes "enc:" and "Res:" are stripped like Re and Fwd, in any case and
    // however many are stacked, before the single new one is added: "RE: Fwd: Res: x" becomes "Re:
    // x".
    void forwardSubjectPrefixes() {
        MailMessage m;
        m.subject = QStringLiteral("enc: x");
        QCOMPARE(ComposeState::defaultSubject(m, ComposeMode::forward), QStringLiteral("Fwd: x"));
        m.subject = QStringLiteral("RE: Fwd: Res: x");
        QCOMPARE(ComposeState::defaultSubject(m, ComposeMode::reply), QStringLiteral("Re: x"));
    }

    // Filling the fields while opening must not count as an edit; otherwise merely looking at a
    // forward would leave a draft behind. The plain-text original is quoted twice over, as HTML
    // with its line break turned into <br> and as text at the end of the body.
    void openingNeverSavesAndForwardQuotes() {
        ComposeEnv env;
        ComposeParams p;
        p.message = composeTestMessage();
        p.mode = ComposeMode::forward;
        ComposeState st(env.state(), p);
        QVERIFY(!st.draftTimerActive());
        QVERIFY(st.quoteText().contains(QStringLiteral("line 2")));
        QVERIFY(st.quoteHtml().contains(QStringLiteral("<br>")));
        QVERIFY(st.bodyText().endsWith(QStringLiteral("line 1\nline 2")));
        QCOMPARE(st.subject(), QStringLiteral("Fwd: hello"));
    }

    void autosaveTimingAndUidReuse() {
        ComposeEnv env;
        ComposeState st(env.state(), {});
        st.body().setValue(QStringLiteral("Hi"), 2, 2);
        // One millisecond short of the 3 s delay, so nothing may have been sent yet.
        env.clock->advance(2999);
        QCOMPARE(env.backend.draftSaves(), 0);
        st.setSubject(QStringLiteral("Plan"));  // restarts the 3 s
        // By now 5998 ms have passed since the body was edited but only 2999 ms since the subject
        // was. A timer that was not restarted would have saved already; the next single
        // millisecond completes the 3 s.
        env.clock->advance(2999);
        QCOMPARE(env.backend.draftSaves(), 0);
        env.clock->advance(1);
        // The clock only fires the timer. The request still has to reach the server and come back,
        // so the test waits for the composer's own count, which it checks together with the uid
        // from the reply.
        QVERIFY(waitUntil([&] { return st.draftSaves() == 1; }, 5000));
        QVERIFY(st.draftUid().has_value());
        QCOMPARE(st.draftStatus(), L::t(QStringLiteral("app_cp_draft_saved")));
        // The "saved" note is temporary: 1.5 s after the save the status is empty again.
        env.clock->advance(1500);
        QCOMPARE(st.draftStatus(), QString());
        // Formatting alone never saves.
        st.body().setSelection(0, 2);
        st.body().toggle(1);
        QVERIFY(!st.draftTimerActive());
        // Text still being typed counts as a change and is stored as it stands, though "bo" is not
        // a complete address. This save also carries the formatting that did not trigger one by
        // itself.
        st.to().setInput(QStringLiteral("bo"));
        env.clock->advance(3000);
        QVERIFY(waitUntil([&] { return st.draftSaves() == 2; }, 5000));
        const QList<RecordedRequest> saves = env.mailCalls(QStringLiteral("draft"));
        QCOMPARE(saves.size(), 2);
        // The first save has no uid to send. The second names the one it got back, so the server
        // replaces that draft and the folder still holds one mail instead of two.
        QVERIFY(!saves.first().json.toObject().contains(QStringLiteral("draftUid")));
        QCOMPARE(saves.last().json.toObject().value(QStringLiteral("draftUid")).toInteger(), *st.draftUid());
        QCOMPARE(saves.last().json.toObject().value(QStringLiteral("to")).toString(), QStringLiteral("bo"));
        QCOMPARE(saves.last().json.toObject().value(QStringLiteral("bodyHtml")).toString(), QStringLiteral("<b>Hi</b>"));
        QCOMPARE(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size(), 1);
    }

    // Two saves that overlap: the second waits and carries the uid the first got back.
    void overlappingSavesShareOneDraft() {
        ComposeEnv env;
        // Slows the server's answer so that the first save is still under way when the second is
        // started; without the delay the two might not overlap.
        env.backend.draftDelayMs = 200;
        ComposeState st(env.state(), {});
        st.setSubject(QStringLiteral("One"));
        // composeSpawn starts the task without waiting for its end, so both saves are pending
        // before the event loop gets to run.
        composeSpawn(st.saveDraftNow());
        composeSpawn(st.saveDraftNow());
        QVERIFY(waitUntil([&] { return st.draftSaves() == 2; }, 5000));
        const QList<RecordedRequest> saves = env.mailCalls(QStringLiteral("draft"));
        QCOMPARE(saves.size(), 2);
        QCOMPARE(saves.last().json.toObject().value(QStringLiteral("draftUid")).toInteger(), *st.draftUid());
        // Had the second save gone out without waiting, it would have carried no uid and left a
        // second draft here.
        QCOMPARE(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size(), 1);
    }

    void minimiseSaysKeptOnlyWhenStored() {
        ComposeEnv env;
        {
            // An untouched composer still finishes, but it stores nothing and therefore must not
            // claim that a draft was kept.
            ComposeState empty(env.state(), {});
            QSignalSpy done(&empty, &ComposeState::finished);
            composeSpawn(empty.minimize());
            QVERIFY(waitUntil([&] { return done.size() == 1; }, 5000));
            QCOMPARE(env.barText(), QString());
            QCOMPARE(env.backend.draftSaves(), 0);
        }
        ComposeState st(env.state(), {});
        st.setSubject(QStringLiteral("Kept"));
        QSignalSpy done(&st, &ComposeState::finished);
        composeSpawn(st.minimize());
        QVERIFY(waitUntil([&] { return done.size() == 1; }, 5000));
        // The signal's argument is false when the page is left by minimising and true after a send
        // or a schedule, as the tests of those check.
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(env.barText(), L::t(QStringLiteral("app_cp_draft_kept")));
    }

    // Closing or minimising with attachments keeps a draft without them. Minimising says so
    // afterwards; closing said it in its question before (nothing more once closed).
    void draftWithFilesSaysTheyAreNotKept_data() {
        QTest::addColumn<bool>("minimise");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("said");
        QTest::newRow("close, a file") << false << true << QString();
        QTest::newRow("close, no file") << false << false << QString();
        QTest::newRow("minimise, a file") << true << true << ComposeState::draftWithoutFilesText();
        QTest::newRow("minimise, no file") << true << false << L::t(QStringLiteral("app_cp_draft_kept"));
    }
    void draftWithFilesSaysTheyAreNotKept() {
        QFETCH(bool, minimise);
        QFETCH(bool, withFile);
        QFETCH(QString, said);
        ComposeEnv env;
        ComposeState st(env.state(), {});
        st.setSubject(QStringLiteral("Plan"));
        // The size is passed in by the caller, so the attachment is accepted although this test
        // writes no plan.pdf to disk.
        if (withFile) QVERIFY(st.addAttachment(QStringLiteral("plan.pdf"), 10, env.dir.filePath(QStringLiteral("plan.pdf"))));
        QSignalSpy done(&st, &ComposeState::finished);
        composeSpawn(minimise ? st.minimize() : st.close());
        QVERIFY(waitUntil([&] { return done.size() == 1; }, 5000));
        // A draft is stored in all four cases; only what the bar says afterwards differs.
        QCOMPARE(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size(), 1);
        QCOMPARE(env.barText(), said);
    }

    // A draft sent or scheduled leaves the Drafts list at once and on the server (by its uid).
    void sentDraftLeavesDrafts_data() {
        QTest::addColumn<bool>("schedule");
        QTest::newRow("send") << false;
        QTest::newRow("schedule") << true;
    }
    void sentDraftLeavesDrafts() {
        QFETCH(bool, schedule);
        ComposeEnv env;
        MailApi api(env.state());
        OutgoingMail kept;
        kept.to = QStringLiteral("bo@x.test");
        kept.subject = QStringLiteral("Berth plan");
        // The draft is stored straight through the API, without a composer, so that it already
        // exists on the server with a known uid when the list is loaded.
        const std::optional<qint64> uid = quilta::test::runTask(api.saveDraft(kept));
        QVERIFY(uid);
        HomeState home(env.state());
        home.goFolder(QStringLiteral("INBOX.Drafts"), {});
        const auto listed = [&home, &uid] {
            for (const MailRow& r : home.rows())
                if (r.uid == *uid) return true;
            return false;
        };
        QVERIFY(waitUntil([&] { return !home.loading() && listed(); }, 5000));
        // Counted only once the list has finished loading and shows the draft. An equal count at
        // the end then proves that the row was removed locally and not by fetching the folder
        // again.
        const int loads = env.mailCalls(QStringLiteral("messages")).size();

        // Stands for opening the stored draft again: the uid travels in the parameters, and that
        // is what links the later send or schedule to the row in the list.
        ComposeParams reopened;
        reopened.to = kept.to;
        reopened.subject = kept.subject;
        reopened.draftUid = uid;
        ComposeState st(env.state(), reopened);
        if (schedule) {
            quilta::test::runTask(st.scheduleAt(QDateTime::currentDateTime().addDays(1)));
            // The uid takes a different form on each route: a JSON number in the schedule request
            // here, a text field of the form in the send request below.
            QCOMPARE(env.backend.scheduledRequests.last().value(QStringLiteral("draftUid")).toInteger(), *uid);
        } else {
            QVERIFY(st.send());
            env.clock->advance(6000);
            QVERIFY(waitUntil([&] { return env.backend.sends() == 1; }, 5000));
            QCOMPARE(env.mailCalls(QStringLiteral("send")).first().formValue(QStringLiteral("draftUid")), QString::number(*uid));
        }
        QVERIFY(waitUntil([&] { return !listed(); }, 5000));
        QCOMPARE(home.total(), qint64(0));
        QVERIFY(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).isEmpty());
        // Without a reload of the list.
        QCOMPARE(env.mailCalls(QStringLiteral("messages")).size(), loads);
    }

    void fileLimits() {
        ComposeEnv env;
        ComposeState st(env.state(), {});
        // The limit is inclusive: 26214400 bytes, which is 25 × 1024 × 1024, still passes, and one
        // byte more is refused with the file's name in front of the reason.
        QVERIFY(st.addAttachment(QStringLiteral("exact.bin"), 26214400, QStringLiteral("/tmp/exact.bin")));
        QVERIFY(!st.addAttachment(QStringLiteral("big.bin"), 26214401, QStringLiteral("/tmp/big.bin")));
        QVERIFY(env.barText().startsWith(QStringLiteral("big.bin · ")));
        QVERIFY(env.barText().endsWith(L::t(QStringLiteral("cp_file_too_large"))));
        QList<ComposeAttachment> many;
        for (int i = 0; i < 12; ++i) many.append({QStringLiteral("f%1").arg(i), 10, QStringLiteral("/tmp/f%1").arg(i)});
        // With one file already attached, only 9 of these 12 fit under the limit of 10, and the
        // return value is the number taken. The first file alone is at the size limit, so that
        // limit holds for each file and not for their sum.
        QCOMPARE(st.addAttachments(many), 9);
        QCOMPARE(st.attachments().size(), 10);
        QCOMPARE(env.barText(), L::t(QStringLiteral("cp_file_count_limit")));
        // Attachments alone count as content, since neither subject, recipient nor body was filled
        // in.
        QVERIFY(!st.essentiallyEmpty());
    }

    void undoReopensTheSameMail() {
        ComposeEnv env;
        QFile file(env.dir.filePath(QStringLiteral("plan.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plan");
        file.close();
        ComposeParams p;
        p.message = composeTestMessage();
        p.mode = ComposeMode::replyAll;
        // The quoted original travels apart from the new text in html, so that Undo can restore
        // both without merging them.
        p.quotedHtml = QStringLiteral("<blockquote>old</blockquote>");
        p.html = QStringLiteral("<b>new</b> text");
        p.draftUid = 77;
        p.attachments = {{QStringLiteral("plan.txt"), 4, file.fileName()}};
        ComposeState st(env.state(), p);
        st.bcc().setInput(QStringLiteral("hid@x.test"));
        QSignalSpy done(&st, &ComposeState::finished);
        QVERIFY(st.send());
        // The page closes at once with true, although nothing has been sent yet; from here on the
        // mail belongs to the SendJob.
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(env.barText(), L::t(QStringLiteral("kit_sending_undo"), {{QStringLiteral("n"), QStringLiteral("5")}}));
        // The half second between the 5 s shown and the 6 s waited leaves room for a late press,
        // so the action must still work here.
        env.clock->advance(5500);  // after the shown 5 s, still inside the 6 s
        MailMessageBar::I().takeAction();
        QCOMPARE(env.opened.size(), 1);
        const ComposeParams& again = env.opened.first();
        QCOMPARE(*again.to, QStringLiteral("Bea Lima <bea@x.test>"));
        QCOMPARE(*again.cc, QStringLiteral("caio@x.test, dora@x.test"));
        QCOMPARE(*again.bcc, QStringLiteral("hid@x.test"));
        QCOMPARE(*again.html, QStringLiteral("<b>new</b> text"));
        QCOMPARE(*again.quotedHtml, QStringLiteral("<blockquote>old</blockquote>"));
        QCOMPARE(again.attachments, p.attachments);
        // Keeping the uid means that a later save from the reopened composer updates the same
        // draft and does not add another.
        QCOMPARE(*again.draftUid, 77);
        QCOMPARE(env.barText(), L::t(QStringLiteral("kit_send_undone")));
        env.clock->advance(10000);
        // An undone job never starts its delivery, whatever the clock does.
        for (SendJob* j : SendJob::running()) QVERIFY(!j->delivering());
        QCOMPARE(env.backend.sends(), 0);
        // The reopened composer shows the same content.
        ComposeState reopened(env.state(), again);
        // The Cc and Bcc fields must be visible when they come back filled; hidden, they would let
        // a mail go to recipients the writer cannot see.
        QVERIFY(reopened.showCc() && reopened.showBcc());
        QCOMPARE(reopened.body().text(), QStringLiteral("new text"));
        QCOMPARE(reopened.quoteText().trimmed(), QStringLiteral("old"));
    }

    void deliveryAfterSixSeconds() {
        ComposeEnv env;
        // Makes the server report that no copy was stored in Sent, which adds the second message
        // checked further down.
        env.backend.savedToSent = false;
        QFile file(env.dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello file");
        file.close();
        // Created on the heap so that it can be destroyed before the delay is over, as happens
        // when the page closes. The job must hold everything it needs and not refer back to the
        // composer.
        ComposeState* st = new ComposeState(env.state(), {});
        st->to().setInput(QStringLiteral("Bo <bo@x.test>"));
        st->setSubject(QStringLiteral("S"));
        st->body().setValue(QStringLiteral("Body"), 4, 4);
        st->addAttachment(QStringLiteral("a.txt"), 10, file.fileName());
        QVERIFY(st->send());
        delete st;  // the page is gone; the job lives on
        env.clock->advance(5999);
        // Delivery starts at once when its timer fires: a job still waiting has sent nothing.
        QCOMPARE(SendJob::running().size(), 1);
        QVERIFY(!SendJob::running().first()->delivering());
        QCOMPARE(env.backend.sends(), 0);
        env.clock->advance(1);
        QVERIFY(waitUntil([&] { return env.backend.sends() == 1; }, 5000));
        QVERIFY(waitUntil([&] { return env.barText() == L::t(QStringLiteral("toast_sent")); }, 5000));
        const RecordedRequest sent = env.mailCalls(QStringLiteral("send")).first();
        QStringList order;
        for (const auto& part : sent.parts) order << part.name;
        // Empty fields are left out: there is no part for Cc, Bcc or a draft uid. The file comes
        // last, with its content read from disk.
        QCOMPARE(order, (QStringList{"to", "subject", "body", "bodyHtml", "files"}));
        QCOMPARE(sent.parts.last().fileName, QStringLiteral("a.txt"));
        QCOMPARE(sent.parts.last().data, QByteArray("hello file"));
        QCOMPARE(sent.formValue(QStringLiteral("to")), QStringLiteral("Bo <bo@x.test>"));
        // Bar messages follow one another at 3 s each: sent, then not stored in Sent, then the
        // contact offer.
        env.clock->advance(3000);
        QCOMPARE(env.barText(), L::t(QStringLiteral("toast_sent_nosave")));
        // Then the offer to add the new recipient, queued behind it.
        const QString offer = L::t(QStringLiteral("toast_add_contact_pre")) + QStringLiteral("Bo ") + L::t(QStringLiteral("toast_add_contact_q"));
        // The offer arrives in its own time, so the test waits until it is queued before moving
        // the clock; otherwise the bar could run empty first.
        QVERIFY(waitUntil([&] { return MailMessageBar::I().queued() == 1; }, 5000));
        env.clock->advance(3000);
        QCOMPARE(env.barText(), offer);
    }

    void refusedSendOffersToOpenAgain_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("reason");
        // The server answers with a fixed word, and the reader gets the same text that the
        // composer's own file limits use, appended to the general failure text.
        QTest::newRow("count") << "attachment_count_limit" << L::t(QStringLiteral("cp_file_count_limit"));
        QTest::newRow("size") << "attachment_too_large" << L::t(QStringLiteral("cp_file_too_large"));
    }
    void refusedSendOffersToOpenAgain() {
        QFETCH(QString, word);
        QFETCH(QString, reason);
        ComposeEnv env;
        env.backend.refuseSendWith = word;
        ComposeState st(env.state(), {});
        st.to().setInput(QStringLiteral("bo@x.test"));
        st.setSubject(QStringLiteral("Again"));
        QVERIFY(st.send());
        env.clock->advance(6000);
        const QString expected = L::t(QStringLiteral("toast_send_fail")) + reason;
        QVERIFY(waitUntil([&] { return env.barText() == expected; }, 5000));
        QCOMPARE(MailMessageBar::I().current()->actionLabel, L::t(QStringLiteral("kit_open_again")));
        // A failed send must not vanish unseen, because this message is the way back to the mail;
        // a full minute later it is still there.
        env.clock->advance(60000);
        QCOMPARE(env.barText(), expected);  // stays until taken
        MailMessageBar::I().takeAction();
        QCOMPARE(env.opened.size(), 1);
        QCOMPARE(*env.opened.first().subject, QStringLiteral("Again"));
        QCOMPARE(*env.opened.first().to, QStringLiteral("bo@x.test"));
    }

    void sendKeepsThePageOnBadInput_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("no recipient") << "" << L::t(QStringLiteral("cp_need_to"));
        QTest::newRow("not an address") << "bob" << L::t(QStringLiteral("app_cp_invalid_addr"), {{QStringLiteral("a"), QStringLiteral("bob")}});
        // One bad entry stops the whole send, even beside a valid one. The valid address is taken
        // out of the input and only "bob" is left to correct.
        QTest::newRow("left beside a valid one") << "ok@x.test, bob" << L::t(QStringLiteral("app_cp_invalid_addr"), {{QStringLiteral("a"), QStringLiteral("bob")}});
    }
    void sendKeepsThePageOnBadInput() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        ComposeEnv env;
        ComposeState st(env.state(), {});
        st.to().setInput(typed);
        QSignalSpy done(&st, &ComposeState::finished);
        QVERIFY(!st.send());
        // A refused send must neither close the page nor leave a job behind, or the mail could go
        // out while it is still being edited.
        QCOMPARE(done.size(), 0);
        QCOMPARE(env.barText(), text);
        QVERIFY(SendJob::running().isEmpty());
        if (!typed.isEmpty()) QCOMPARE(st.to().input(), QStringLiteral("bob"));
    }

    void readOnlyMailboxRefuses() {
        ComposeEnv env(QJsonObject{{QStringLiteral("readOnlyAccounts"), QJsonArray{QStringLiteral("ana@x.test")}}});
        QVERIFY(env.state().me()->isReadOnly());
        ComposeState st(env.state(), {});
        st.to().setInput(QStringLiteral("bo@x.test"));
        st.setSubject(QStringLiteral("x"));
        // In a writable mailbox setting the subject starts the autosave timer; here it must not,
        // since a draft could not be stored either.
        QVERIFY(!st.draftTimerActive());
        QVERIFY(!st.send());
        QCOMPARE(env.barText(), L::t(QStringLiteral("app_readonly_hint")));
        QVERIFY(!st.readyToSchedule());
    }

    void scheduleRequest() {
        ComposeEnv env;
        ComposeState st(env.state(), {});
        st.to().setInput(QStringLiteral("bo@x.test"));
        st.setSubject(QStringLiteral("Later"));
        st.addAttachment(QStringLiteral("x.txt"), 3, QStringLiteral("/tmp/x.txt"));
        QVERIFY(st.readyToSchedule());
        QSignalSpy done(&st, &ComposeState::finished);
        // Sent as fireAt in milliseconds since the epoch, so the local time chosen here reaches
        // the server as an absolute moment.
        const QDateTime when = QDateTime(QDate(2026, 12, 24), QTime(18, 5));
        composeSpawn(st.scheduleAt(when));
        QVERIFY(waitUntil([&] { return done.size() == 1; }, 5000));
        QCOMPARE(done.first().first().toBool(), true);
        QCOMPARE(env.backend.scheduledRequests.size(), 1);
        const QJsonObject body = env.backend.scheduledRequests.first();
        QCOMPARE(body.value(QStringLiteral("fireAt")).toInteger(), when.toMSecsSinceEpoch());
        QCOMPARE(body.value(QStringLiteral("to")).toString(), QStringLiteral("bo@x.test"));
        // A scheduled mail goes without its attachments, and the request does not mention them.
        QVERIFY(!body.contains(QStringLiteral("files")));
        QCOMPARE(env.barText(), L::t(QStringLiteral("app_sch_ok"), {{QStringLiteral("when"), fmtWhen(when)}}));
    }

    void scheduleMoments_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("tomorrow");
        QTest::addColumn<QDateTime>("monday");
        // On a Monday the Monday choice means the one a week later, the 21st, and never the same
        // day.
        QTest::newRow("monday") << QDateTime(QDate(2026, 12, 14), QTime(9, 0)) << QDateTime(QDate(2026, 12, 15), QTime(8, 0))
                                << QDateTime(QDate(2026, 12, 21), QTime(8, 0));
        // On a Sunday both choices fall on the same moment, Monday the 21st at 08:00.
        QTest::newRow("sunday") << QDateTime(QDate(2026, 12, 20), QTime(22, 0)) << QDateTime(QDate(2026, 12, 21), QTime(8, 0))
                                << QDateTime(QDate(2026, 12, 21), QTime(8, 0));
        // A Thursday: tomorrow crosses into the new year, and the next Monday is 4 January.
        QTest::newRow("month end") << QDateTime(QDate(2026, 12, 31), QTime(23, 30)) << QDateTime(QDate(2027, 1, 1), QTime(8, 0))
                                   << QDateTime(QDate(2027, 1, 4), QTime(8, 0));
    }
    void scheduleMoments() {
        QFETCH(QDateTime, now);
        const ScheduleMoments m = ScheduleMoments::at(now);
        QTEST(m.tomorrow8, "tomorrow");
        QTEST(m.monday8, "monday");
        QCOMPARE(m.inOneHour, now.addSecs(3600));
        // The latest moment allowed is 365 days ahead: 365 × 86400 = 31536000 seconds.
        QCOMPARE(m.last, now.addSecs(31536000));
    }

    // Confirming needs the moment 30 s ahead at the press; the dialog stays open otherwise.
    void scheduleDialogThirtySecondRule() {
        ComposeEnv env;
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(env.clock->nowMs()).toLocalTime();
        // The outer optional tells whether the callback has run at all, the inner one is the value
        // it was given. After a refused confirm the outer one must still be empty.
        std::optional<std::optional<QDateTime>> answer;
        ScheduleDialog* dlg = showScheduleDialog(nullptr, now.addSecs(3600), QStringLiteral("Schedule"), QStringLiteral("t"),
                                                 L::t(QStringLiteral("app_sch_no_att")),
                                                 [&answer](std::optional<QDateTime> w) { answer = w; });
        QCOMPARE(dlg->warningText(), L::t(QStringLiteral("app_sch_no_att")));
        dlg->takeQuick(0);
        // Advances 3571 s of the 3600 s, which leaves the chosen moment 29 s ahead, one second too
        // few. The check uses the time of the press and not the time at which the dialog was
        // opened.
        env.clock->advance(3600'000 - 29'000);  // the moment is now 29 s ahead
        QVERIFY(!dlg->tryConfirm());
        QCOMPARE(env.barText(), L::t(QStringLiteral("sch_future")));
        QVERIFY(!answer);
        // A date without a time changes nothing, so the earlier choice stays as it was.
        dlg->takePicked(now.date().addDays(2), std::nullopt);  // time picker cancelled
        QCOMPARE(dlg->chosen(), now.addSecs(3600));
        // The seconds of a picked time are dropped: 07:45:33 becomes 07:45:00.
        dlg->takePicked(now.date().addDays(2), QTime(7, 45, 33));
        QCOMPARE(dlg->chosen(), QDateTime(now.date().addDays(2), QTime(7, 45, 0)));
        QVERIFY(dlg->tryConfirm());
        QVERIFY(answer && *answer);
        QCOMPARE(**answer, QDateTime(now.date().addDays(2), QTime(7, 45, 0)));
    }

    void contactOffer() {
        ComposeEnv env;
        env.backend.contacts = {QJsonObject{{QStringLiteral("email"), QStringLiteral("saved@x.test")}, {QStringLiteral("name"), QStringLiteral("Sa")}, {QStringLiteral("saved"), true}},
                                QJsonObject{{QStringLiteral("email"), QStringLiteral("diz@x.test")}, {QStringLiteral("name"), QStringLiteral("Diz Ivuvu")}, {QStringLiteral("saved"), false}}};
        // The first recipient is the own address and the second is already saved, found despite
        // its capital letter. The third is known to the server but not saved, so it is the one
        // offered, under the name the server has for it.
        const QList<Recipient> rs{{QStringLiteral("ana@x.test"), {}, false}, {QStringLiteral("Saved@x.test"), {}, false},
                                  {QStringLiteral("diz@x.test"), {}, false}, {QStringLiteral("new@x.test"), {}, false}};
        composeSpawn(ComposeState::offerAddContacts(env.state(), rs));
        const QString text = L::t(QStringLiteral("toast_add_contact_pre")) + QStringLiteral("Diz Ivuvu ") + L::t(QStringLiteral("toast_add_contact_q"));
        QVERIFY(waitUntil([&] { return env.barText() == text; }, 5000));
        env.clock->advance(9000);
        QCOMPARE(env.barText(), text);  // persistent
        MailMessageBar::I().takeAction();
        QVERIFY(waitUntil([&] { return env.barText() == L::t(QStringLiteral("toast_contact_added")); }, 5000));
        const QJsonObject saved = env.mailCalls(QStringLiteral("contacts/save")).first().json.toObject();
        QCOMPARE(saved.value(QStringLiteral("email")).toString(), QStringLiteral("diz@x.test"));
        QCOMPARE(saved.value(QStringLiteral("name")).toString(), QStringLiteral("Diz Ivuvu"));
    }

    void draftOpensWithItsFields() {
        ComposeEnv env;
        ComposeState st(env.state(), {});
        // The comma in the name is the point here: if the stored recipient list were split at
        // every comma, this one person would come back as two entries.
        st.to().add(Recipient{QStringLiteral("ana2@x.test"), QStringLiteral("Silva, Ana"), false});
        st.setSubject(QStringLiteral("Draft one"));
        st.body().setHtml(QStringLiteral("<i>kept</i>"));
        QVERIFY(QCoro::waitFor(st.saveDraftNow()));
        MailRow row;
        row.uid = *st.draftUid();
        row.subject = QStringLiteral("Draft one");
        const ComposeParams p = QCoro::waitFor(ComposeState::draftParams(env.state(), row));
        QCOMPARE(*p.subject, QStringLiteral("Draft one"));
        QCOMPARE(*p.draftUid, row.uid);
        ComposeState again(env.state(), p);
        QCOMPARE(again.to().recipients().size(), 1);
        QCOMPARE(again.to().recipients().first().name, QStringLiteral("Silva, Ana"));
        QCOMPARE(again.body().toHtml(), QStringLiteral("<i>kept</i>"));
        // For a uid the server does not have, the parameters fall back on the list row: the
        // subject is still filled in, while the recipients stay unset.
        row.uid = 123456;
        const ComposeParams missing = QCoro::waitFor(ComposeState::draftParams(env.state(), row));
        QCOMPARE(*missing.subject, QStringLiteral("Draft one"));
        QVERIFY(!missing.to);
    }
};

QUILTA_TEST(MailComposeFlowTest)
#include "test_mail_compose_flow.moc"
