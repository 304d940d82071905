// The reader's data side against the fake mail server: the message and its conversation, the
// composer's arguments, actions that take a card away, a slow card overtaken by another, the
// translation cache, the language guess and the references sent to the AI.
#include "mail/core/notifications.h"
#include "mail/screens/home_state.h"
#include "mail/screens/reader/reader_state.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_home_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

// `count` mails of one conversation ("Plan", then "Re: Plan"); uid 1 is the newest.
QJsonArray readerThread(int count, const MailHomeEnv::Shape& shape = {}) {
    // Subjects and bodies are filled in before `shape` runs, so a caller's shape can override
    // them. With count 3, uid 3 is the oldest and gets "Plan", while uids 2 and 1 get "Re: Plan".
    return MailHomeEnv::inboxRows(count, [&shape, count](int uid, QJsonObject& row) {
        row.insert(QStringLiteral("subject"), uid == count ? QStringLiteral("Plan") : QStringLiteral("Re: Plan"));
        row.insert(QStringLiteral("html"), QStringLiteral("<p>body %1</p>").arg(uid));
        row.insert(QStringLiteral("text"), QStringLiteral("body %1").arg(uid));
        if (shape) shape(uid, row);
    });
}

// Finds the row by its uid, not by its position. An unknown uid gives a default MailRow instead of
// a failure, so a wrong number in a test only shows up in later checks.
MailRow readerRow(const QJsonArray& rows, int uid) {
    for (const QJsonValue& v : rows)
        if (v.toObject().value(QStringLiteral("uid")).toInt() == uid) return MailRow::fromJson(v.toObject());
    return {};
}

// Asks for a message as well as the end of loading, so a load that ends with nothing does not
// count. Gives false after 10 seconds, which is why callers wrap it in QVERIFY.
bool readerLoaded(ReaderState& s) {
    return waitUntil([&s] { return !s.loading() && s.msg(); }, 10000);
}

// Reads the requests recorded by the fake server again on each call, so it can be polled inside
// waitUntil. Callers use first(), so they must first know that an action was sent.
QList<QJsonObject> readerActions(MailHomeEnv& env) {
    QList<QJsonObject> out;
    for (const RecordedRequest& r : env.mailCalls(QStringLiteral("action"))) out.append(r.json.toObject());
    return out;
}

}  // namespace

// Qt Test runs the private slots as tests, once per row of the matching `_data` slot. Tests that
// need a mailbox call loadMailbox() before start(), and declare their ReaderState after the
// MailHomeEnv so that it is destroyed before the environment it refers to.
class MailReaderTest : public QObject {
    Q_OBJECT
private slots:
    // A new-mail alert goes once its mail is read, however it was read: its own "Mark as read"
    // (which marks it on the server), the reader opening it, the list marking it. An alert of
    // another mailbox than the one signed in is left alone and asks nothing.
    void alertGoesOnceTheMailIsRead_data() {
        // The plain string literals streamed into the rows below are stored as QString by Qt Test,
        // so they match these columns.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("mailbox");
        QTest::addColumn<bool>("gone");
        QTest::newRow("alert's mark as read") << "alert" << "ana@x.test" << true;
        QTest::newRow("opened in the reader") << "reader" << "ana@x.test" << true;
        QTest::newRow("marked read in the list") << "list" << "ana@x.test" << true;
        // Only the "alert" branch reads the mailbox column. In the reader and list rows its value
        // has no effect.
        QTest::newRow("alert of another mailbox") << "alert" << "bo@x.test" << false;
    }
    void alertGoesOnceTheMailIsRead() {
        QFETCH(QString, how);
        QFETCH(QString, mailbox);
        QFETCH(bool, gone);
        MailHomeEnv env;
        // Both mails are unread, but only uid 2 gets an alert, so the checks on uid 2 also prove
        // that the right mail was picked.
        const QJsonArray rows = readerThread(2, [](int, QJsonObject& row) { row.insert(QStringLiteral("unread"), true); });
        env.loadMailbox(rows);
        env.start();
        QList<MailAlert> shown, closed;
        Notifications::setAlertSink([&shown](const MailAlert& a) {
            shown.append(a);
            return true;
        });
        Notifications::setAlertCloser([&closed](const MailAlert& a) { closed.append(a); });
        // The sink and the closer hold references to the local lists. The guard is declared after
        // the lists and so runs before they are destroyed, even when a failing QCOMPARE returns
        // early.
        const auto unhook = qScopeGuard([] {
            Notifications::setAlertSink({});
            Notifications::setAlertCloser({});
        });
        Notifications& n = Notifications::instance();
        // Alerts are switched on before show(). The two checks that follow establish the starting
        // point: one alert passed to the sink, and the same one still listed as shown.
        runTask(n.setEnabled(true));
        runTask(n.show(readerRow(rows, 2)));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(n.shownAlerts().size(), 1);
        int syncs = 0;
        n.onSync = [&syncs] { ++syncs; };
        // onSync captures the local counter by reference, and the Notifications instance outlives
        // this test, so the callback has to be emptied on every way out.
        const auto noSync = qScopeGuard([&n] { n.onSync = {}; });
        // Drops what start() and show() may have sent, so that the action count further down
        // covers only the marking itself.
        env.servers.mail().clearRequests();
        if (how == QLatin1String("alert")) {
            QCOMPARE(runTask(n.markRead(shown.first().tapPayload(), mailbox)), gone);
        } else if (how == QLatin1String("reader")) {
            // Nothing but load() is called here, so opening the mail must be enough to take the
            // alert away. The checks after the branches do not wait, so the alert has to be closed
            // by the time the message is available.
            ReaderState s(env.state(), readerRow(rows, 2), QStringLiteral("INBOX"));
            ReaderState::spawn(s.load());
            QVERIFY(readerLoaded(s));
        } else {
            HomeState home(env.state());
            runTask(home.act({2}, QStringLiteral("read")));
        }
        QCOMPARE(closed.size(), gone ? 1 : 0);
        QCOMPARE(n.shownAlerts().isEmpty(), gone);
        if (gone) QCOMPARE(closed.first().uid, qint64(2));
        // Only this route has its request checked. For the other mailbox the whole expectation is
        // zero actions. For the own mailbox it is one "read" for uid 2, one sync call, and a row
        // on the server that is no longer unread.
        if (how == QLatin1String("alert")) {
            const QList<QJsonObject> acts = readerActions(env);
            QCOMPARE(acts.size(), gone ? 1 : 0);
            if (gone) {
                QCOMPARE(acts.first().value(QStringLiteral("op")).toString(), QStringLiteral("read"));
                QCOMPARE(acts.first().value(QStringLiteral("uid")).toInt(), 2);
                QCOMPARE(syncs, 1);
                QVERIFY(!env.backend.rowOf(2).value(QStringLiteral("unread")).toBool());
            }
        }
    }

    // Qt Test calls this before every test and every data row. The translation cache is static and
    // outlives each ReaderState, so entries left by an earlier test would upset the counts in
    // cachedTranslationMakesNoRequest.
    void init() { ReaderState::clearTranslations(); }

    void loadsMessageThenConversation() {
        MailHomeEnv env;
        const QJsonArray rows = readerThread(3);
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        // Before load() is called the state already reports loading, and the conversation holds
        // just the row it was built from.
        QVERIFY(s.loading());
        QCOMPARE(s.conv().size(), 1);
        ReaderState::spawn(s.load());
        QVERIFY(readerLoaded(s));
        // Needs its own wait, because the message can be there while the conversation still has
        // only its first card.
        QVERIFY(waitUntil([&s] { return s.conv().size() == 3; }, 10000));
        // The answer comes newest first and is shown oldest first.
        QCOMPARE(s.conv().first().uid, 3);
        QCOMPARE(s.conv().last().uid, 1);
        // A card's key is the folder and the uid joined by "::". The same key finds the body in
        // bodies().
        QCOMPARE(*s.openKey(), QStringLiteral("INBOX::1"));
        QCOMPARE(s.msg()->uid, 1);
        QVERIFY(s.bodies().contains(QStringLiteral("INBOX::1")));
    }

    void composeArguments_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("expectedSubject");
        const QStringList none;
        // Both prefixes are stripped before the new one is added, so "Fw: RE: Hello" becomes "Re:
        // Hello". The sender's address comes out in lower case.
        QTest::newRow("reply") << "reply" << "Fw: RE: Hello" << "A@x.test" << "" << none << "a@x.test" << "" << "Re: Hello";
        QTest::newRow("reply goes to reply-to") << "reply" << "Hello" << "a@x.test" << "Ops@x.test" << none << "ops@x.test" << "" << "Re: Hello";
        QTest::newRow("reply all") << "replyAll" << "Hello" << "a@x.test" << "" << QStringList{"a@x.test", "ana@x.test", "C@x.test"}
                                   << "a@x.test" << "c@x.test" << "Re: Hello";
        // When the mail is one's own, To stays empty and everyone else goes to Cc. Own address and
        // duplicates are matched without regard to case and the empty entry is dropped, so five
        // entries shrink to b and c.
        QTest::newRow("reply all on own mail") << "replyAll" << "Hello" << "ana@x.test" << ""
                                               << QStringList{"B@x.test", "b@x.test", "ANA@x.test", "", "c@x.test"} << ""
                                               << "b@x.test, c@x.test" << "Re: Hello";
        // A forward fills in no addresses, even though the mail has a sender and a recipient.
        QTest::newRow("forward") << "forward" << "Fw: RE: Hello" << "a@x.test" << "" << QStringList{"c@x.test"} << "" << ""
                                 << "Fwd: Hello";
        QTest::newRow("empty subject") << "reply" << "" << "a@x.test" << "" << none << "a@x.test" << "" << "Re: ";
        // "Res :" counts as a prefix too, despite the space before the colon, so all three
        // prefixes are removed and "x" is left.
        QTest::newRow("several prefixes") << "reply" << "RE: Fwd: Res : x" << "a@x.test" << "" << none << "a@x.test" << "" << "Re: x";
    }
    void composeArguments() {
        QFETCH(QString, mode);
        QFETCH(QString, subject);
        QFETCH(QString, from);
        QFETCH(QString, replyTo);
        QFETCH(QStringList, all);
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, expectedSubject);
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [&](int, QJsonObject& row) {
            row.insert(QStringLiteral("subject"), subject);
            row.insert(QStringLiteral("fromAddr"), from);
            row.insert(QStringLiteral("replyTo"), replyTo);
            row.insert(QStringLiteral("allRecipients"), QJsonArray::fromStringList(all));
            row.insert(QStringLiteral("html"), QStringLiteral("<p>hi</p><script>alert(1)</script>"));
        });
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        QVERIFY(!s.compose(ComposeMode::reply));  // nothing before the mail is there
        ReaderState::spawn(s.load());
        QVERIFY(readerLoaded(s));
        // Any mode text other than "reply" and "replyAll" ends up as forward, so a misspelt row
        // would silently test forwarding.
        const ComposeMode m = mode == QLatin1String("reply")      ? ComposeMode::reply
                              : mode == QLatin1String("replyAll") ? ComposeMode::replyAll
                                                                  : ComposeMode::forward;
        // The typed text is plain text. Its markup is escaped and its newline becomes a <br>, so
        // "<b>" stays visible as characters in the composer's HTML.
        const std::optional<ComposeRequest> c = s.compose(m, QStringLiteral("Line 1\n<b>2</b>"));
        QVERIFY(c);
        QCOMPARE(c->to, to);
        QCOMPARE(c->cc, cc);
        QCOMPARE(c->subject, expectedSubject);
        QCOMPARE(c->mode, m);
        QCOMPARE(c->message->uid, 1);
        QCOMPARE(c->html, QStringLiteral("Line 1<br>&lt;b&gt;2&lt;/b&gt;"));
        // The quote is built from the cleaned body.
        QVERIFY(c->quotedHtml.startsWith(QStringLiteral("<blockquote style=\"border-left:3px solid #e3e5e8;margin:0 0 0 2px;padding-left:12px;"
                                                        "color:#5f6368\"><div style=\"margin-bottom:8px\">")));
        QVERIFY(c->quotedHtml.contains(QStringLiteral("<p>hi</p>")));
        QVERIFY(!c->quotedHtml.contains(QStringLiteral("script")));
        QVERIFY(c->quotedHtml.endsWith(QStringLiteral("</blockquote>")));
    }

    // quoted() is static and needs no mailbox. This mail has no html, so the quote must fall back
    // to the text, escaped and with its newlines turned into breaks. The sender's name is escaped
    // too.
    void plainMailQuotedWithBreaks() {
        MailMessage m;
        m.fromName = QStringLiteral("A <b>");
        m.fromAddr = QStringLiteral("a@x.test");
        m.subject = QStringLiteral("S");
        m.to = QStringLiteral("b@x.test");
        m.text = QStringLiteral("one\ntwo <3");
        const QString q = ReaderState::quoted(m);
        QVERIFY(q.contains(QStringLiteral("A &lt;b&gt; &lt;a@x.test&gt; · ")));
        QVERIFY(q.contains(QStringLiteral("</div><br>one<br>two &lt;3</blockquote>")));
    }

    void trashOneOfThreeKeepsReader() {
        MailHomeEnv env;
        const QJsonArray rows = readerThread(3);
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        QSignalSpy exits(&s, &ReaderState::exitRequested);
        ReaderState::spawn(s.load());
        // Waits for all three cards, not just the message. With one card loaded, trash() would
        // meet the case of trashOnlyMailLeaves and ask to exit.
        QVERIFY(waitUntil([&s] { return s.conv().size() == 3 && s.msg(); }, 10000));
        QCOMPARE(s.trashPromptKey(), QStringLiteral("dlg_del_one"));
        ReaderState::spawn(s.trash());
        // The conversation shrinks and the next mail has to load, so both are awaited. Uid 1 was
        // trashed, which leaves 3 and 2, and uid 3 is the first card.
        QVERIFY(waitUntil([&s] { return s.conv().size() == 2 && s.msg(); }, 10000));
        QCOMPARE(exits.count(), 0);
        QCOMPARE(readerActions(env).size(), 1);
        QCOMPARE(readerActions(env).first().value(QStringLiteral("op")).toString(), QStringLiteral("trash"));
        QCOMPARE(readerActions(env).first().value(QStringLiteral("uid")).toInt(), 1);
        // The first remaining card is open and its mail is current.
        QCOMPARE(s.msg()->uid, s.conv().first().uid);
        QCOMPARE(MailMessageBar::I().current()->text, L::t(QStringLiteral("toast_to_trash")));
    }

    void trashOnlyMailLeaves_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("inbox") << "INBOX" << "dlg_del_one";
        QTest::newRow("trash asks about deleting for good") << "INBOX.Trash" << "dlg_del_one_perm";
    }
    void trashOnlyMailLeaves() {
        QFETCH(QString, folder);
        QFETCH(QString, prompt);
        MailHomeEnv env;
        // The folder goes into the server's row as well as into the reader, so that both agree on
        // where the mail is.
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [&folder](int, QJsonObject& row) { row.insert(QStringLiteral("folder"), folder); });
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), folder);
        QSignalSpy exits(&s, &ReaderState::exitRequested);
        ReaderState::spawn(s.load());
        QVERIFY(readerLoaded(s));
        QCOMPARE(s.trashPromptKey(), prompt);
        ReaderState::spawn(s.trash());
        // With its only card gone the reader asks to be closed, once, and passes true with the
        // signal.
        QVERIFY(waitUntil([&exits] { return exits.count() == 1; }, 10000));
        QCOMPARE(exits.first().first().toBool(), true);
        // The operation is "trash" even when the mail is already in INBOX.Trash. Only the prompt
        // and the folder in the request differ between the two rows.
        QCOMPARE(readerActions(env).first().value(QStringLiteral("op")).toString(), QStringLiteral("trash"));
        QCOMPARE(readerActions(env).first().value(QStringLiteral("folder")).toString(), folder);
    }

    void failedActionChangesNothing() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        QSignalSpy exits(&s, &ReaderState::exitRequested);
        ReaderState::spawn(s.load());
        QVERIFY(readerLoaded(s));
        // Set after loading, so that the single failure falls on the archive action.
        env.backend.failNextActions(1);
        ReaderState::spawn(s.archive());
        // A failed action neither exits nor removes a card, so the message bar is what shows that
        // it has finished. Only then do the checks for no exit and an unchanged message mean
        // anything.
        QVERIFY(waitUntil([] { return MailMessageBar::I().current().has_value(); }, 10000));
        QVERIFY(MailMessageBar::I().current()->error);
        QVERIFY(MailMessageBar::I().current()->text.startsWith(L::t(QStringLiteral("fail_prefix"))));
        QCOMPARE(exits.count(), 0);
        QVERIFY(s.msg());
    }

    void slowCardOvertaken() {
        MailHomeEnv env;
        const QJsonArray rows = readerThread(3);
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        ReaderState::spawn(s.load());
        QVERIFY(waitUntil([&s] { return s.conv().size() == 3 && s.msg(); }, 10000));
        // Delays only the answer for uid 3 by 600 ms, which lets the card opened second finish
        // first.
        env.backend.messageDelayMs.insert(3, 600);
        // Created before the two cards are opened, because waitAll() further down has to cover
        // their replies.
        RepliesTaken replies(env.servers.mail());
        ReaderState::spawn(s.openCard(readerRow(rows, 3)));  // A: slow
        ReaderState::spawn(s.openCard(readerRow(rows, 2)));  // B: fast
        QVERIFY(waitUntil([&s] { return s.msg() && s.msg()->uid == 2; }, 10000));
        // A's answer arrives later and is dropped.
        QVERIFY(waitUntil([&env] { return env.mailCalls(QStringLiteral("message/3")).size() == 1; }, 10000));
        // Without this wait the checks could run while the slow answer is still on its way, and
        // would pass without ever testing that it is dropped.
        QVERIFY(replies.waitAll());
        QCOMPARE(s.msg()->uid, 2);
        QCOMPARE(*s.openKey(), QStringLiteral("INBOX::2"));
        QVERIFY(!s.loadingKey());
        // Starring shows which mail actions now apply to. The request must carry uid 2, the card
        // that won, and not uid 3.
        ReaderState::spawn(s.star());
        QVERIFY(waitUntil([&env] { return readerActions(env).size() == 1; }, 10000));
        QCOMPARE(readerActions(env).first().value(QStringLiteral("uid")).toInt(), 2);
        QVERIFY(waitUntil([&s] { return s.isStarred(); }, 10000));
    }

    void moveAsksFoldersOnce() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        ReaderState::spawn(s.load());
        QVERIFY(readerLoaded(s));
        // Starting or loading may already have asked for the folders, so the test counts from
        // here. Two calls of moveFolders() may add only one request, so the second has to reuse
        // the first answer.
        const int before = env.mailCalls(QStringLiteral("folders")).size();
        runTask(s.moveFolders());
        runTask(s.moveFolders());
        QCOMPARE(env.mailCalls(QStringLiteral("folders")).size(), before + 1);
        QSignalSpy exits(&s, &ReaderState::exitRequested);
        ReaderState::spawn(s.move(QStringLiteral("INBOX.Projects")));
        // Moving the only mail away closes the reader, just as trashing it does. The target folder
        // is then checked both in the request and in the server's own state.
        QVERIFY(waitUntil([&exits] { return exits.count() == 1; }, 10000));
        QCOMPARE(readerActions(env).first().value(QStringLiteral("dest")).toString(), QStringLiteral("INBOX.Projects"));
        QCOMPARE(env.backend.folderOf(1), QStringLiteral("INBOX.Projects"));
    }

    void cachedTranslationMakesNoRequest() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [](int, QJsonObject& row) {
            // Made-up words, much like the "nothing known" row of guessLanguage. The test expects
            // such a mail to be translated without being asked.
            row.insert(QStringLiteral("text"), QStringLiteral("Zzzz qqqq wwww xxxx yyyy vvvv uuuu"));
        });
        env.loadMailbox(rows, QJsonObject{{QStringLiteral("aiEnabled"), true}, {QStringLiteral("autoTranslate"), true}});
        env.start();
        {
            // The block destroys this reader before the next one is made, so only the static cache
            // can carry the translation over.
            ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
            ReaderState::spawn(s.load());
            QVERIFY(waitUntil([&s] { return s.aiOpen() && !s.aiBusy(); }, 10000));
            QVERIFY(s.aiAuto());
            // The fake AI's answer starts with the target language in brackets, which shows that
            // the text came from a translation into that language.
            QVERIFY(s.aiText().startsWith(QStringLiteral("[") + s.target() + QStringLiteral("]")));
        }
        QCOMPARE(env.backend.aiRequests(), 1);
        QCOMPARE(ReaderState::cachedTranslations(), 1);
        {
            ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
            ReaderState::spawn(s.load());
            // Waits only for the panel to open and then checks at once that it is not busy,
            // because a cached text is shown without a working phase. The request count must still
            // be 1 afterwards.
            QVERIFY(waitUntil([&s] { return s.aiOpen(); }, 10000));
            QVERIFY(s.aiAuto());
            QVERIFY(!s.aiBusy());
            QVERIFY(!s.aiText().isEmpty());
        }
        QCOMPARE(env.backend.aiRequests(), 1);
        // Another signed-in owner does not see it.
        env.host.ownerId = QStringLiteral("8");
        {
            ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
            ReaderState::spawn(s.load());
            QVERIFY(waitUntil([&s] { return s.aiOpen() && !s.aiBusy(); }, 10000));
        }
        // The mail and the target are unchanged, and only the owner is new. The second request
        // shows that the cache tells owners apart.
        QCOMPARE(env.backend.aiRequests(), 2);
    }

    void guessLanguage_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lang");
        QTest::newRow("pt with comma and accent") << "" << "bom dia, segue anexo o relatório" << "pt";
        QTest::newRow("english") << "Hello" << "Please see the attached file and send your regards" << "en";
        QTest::newRow("japanese") << "" << "お世話になっております。よろしくお願いします。" << "jp";
        // Makes exactly 200 characters, 198 plus 2. Ideographs making up 1% of the text are not
        // enough for "jp".
        QTest::newRow("two ideographs in 200 chars") << "" << QString(198, QLatin1Char('x')) + QStringLiteral("漢字") << "";
        QTest::newRow("nothing known") << "" << "zzz qqq" << "";
        // The leading "x" takes the place of the first word, which is not counted. That leaves one
        // known word for each of two languages, and one hit is too few to decide.
        QTest::newRow("tie of one each") << "" << "x the mga" << "";
        // Same layout with two hits on each side. Two are enough, and the tie goes to "en".
        QTest::newRow("two against two") << "" << "x the and mga ang" << "en";
        // The text follows the subject after a line break, and the word right behind that break is
        // not matched. "the" is lost, "and" is a single hit, and so the result is empty.
        QTest::newRow("first word after the line break") << "" << "the and" << "";
        QTest::newRow("empty") << "" << "   " << "";
    }
    void guessLanguage() {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(QString, lang);
        MailMessage m;
        m.subject = subject;
        m.text = text;
        QCOMPARE(ReaderState::guessLang(m), lang);
    }

    void twentyMailsSendTwelveReferences() {
        MailHomeEnv env;
        const QJsonArray rows = readerThread(20);
        env.loadMailbox(rows);
        env.start();
        ReaderState s(env.state(), readerRow(rows, 1), QStringLiteral("INBOX"));
        ReaderState::spawn(s.load());
        QVERIFY(waitUntil([&s] { return s.conv().size() == 20 && s.msg(); }, 10000));
        // The cards run from uid 20 (oldest) to uid 1. Walked from the end they give 1 to 20, and
        // the last twelve of that walk are 9 to 20. The open mail, uid 1, is therefore not among
        // the references.
        const QJsonArray refs = s.refs();
        QCOMPARE(refs.size(), 12);
        // From the last card to the first, the last twelve of them.
        QCOMPARE(refs.last().toObject().value(QStringLiteral("uid")).toInt(), 20);
        QCOMPARE(refs.first().toObject().value(QStringLiteral("uid")).toInt(), 9);
        // The text is a block of header lines, an empty line and then the plain body. Uid 1 is not
        // the oldest mail, so its subject is "Re: Plan".
        const QString thread = ReaderState::threadText(*s.msg());
        QVERIFY(thread.startsWith(QStringLiteral("Assunto: Re: Plan\nDe: Sender 1 <s1@example.test>\nPara: ")));
        QVERIFY(thread.contains(QStringLiteral("\nData: 2026-11-30T")));
        QVERIFY(thread.endsWith(QStringLiteral("\n\nbody 1")));
    }

    void recipientsLine_data() {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("shown");
        // The limit is 44 characters of address text. At 45 the line keeps the first 44 and adds
        // an ellipsis, so the cut line is again 45 characters long.
        QTest::newRow("44 whole") << QString(44, QLatin1Char('a')) << QString(44, QLatin1Char('a'));
        QTest::newRow("45 cut") << QString(45, QLatin1Char('a')) << QString(44, QLatin1Char('a')) + QStringLiteral("…");
        QTest::newRow("empty is me") << "" << "ana@x.test";
    }
    void recipientsLine() {
        QFETCH(QString, to);
        QFETCH(QString, shown);
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        // Nothing is loaded and the row is empty, because recipientsLine() works on the message
        // passed to it. The started environment is still needed, since an empty To shows the
        // signed-in address.
        ReaderState s(env.state(), MailRow{}, QStringLiteral("INBOX"));
        MailMessage m;
        m.to = to;
        QCOMPARE(s.recipientsLine(m), shown);
    }
};

// Registers the class with the test runner. The .moc include after it is required because a
// Q_OBJECT class is defined in a .cpp file.
QUILTA_TEST(MailReaderTest)
#include "test_mail_reader.moc"
