// The safety bar (which buttons for whom, remove and block with their confirmations, a failed
// remove leaving the host page open) and the report sheet (server or built-in reasons, the
// direct conversation looked up, the block flag, the note limit, a failed send).
#include "screens/contacts/contacts_test_env.h"
#include "core/base/fire_and_forget.h"
#include "screens/contacts/contact_safety.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/controls.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>

using namespace quilta;
using namespace quilta::test;

namespace {

// Tests the buttons and calls of ContactSafetyBar, and the report sheet opened by showReportSheet.
// answering() takes the place of the confirmation dialog: it records the question and gives a
// fixed answer, so the remove and block coroutines run through without a click. The sheet tests
// start showReportSheet with fireAndForget, fetch the sheet from the window with openSheet(),
// operate its widgets and read the fields the fake server received. Conversations built by
// conversationJson() feed the look-up of a direct chat, both directly and through ChatController's
// shared list.
SafetyConfirm answering(bool yes, QStringList* asked) {
    return [yes, asked](QString question) -> QCoro::Task<bool> {
        asked->append(question);
        // The answer is passed to the inner coroutine as a parameter, because parameters are
        // copied into the coroutine's frame. A capture would live in the lambda object, a
        // temporary that is gone after this statement, while the task may still have to run. The
        // outer lambda is a plain function, so the question is recorded at the call, before the
        // task is awaited.
        return [](bool y) -> QCoro::Task<bool> { co_return y; }(yes);
    };
}

Conversation conversationJson(qint64 id, const QJsonObject& extra) {
    QJsonObject o{{"id", id}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return Conversation::fromJson(QJsonValue(o));
}

ReportSheetContent* openSheet(ContactsTestEnv& env) {
    ReportSheetContent* sheet = nullptr;
    // The predicate assigns sheet on each try, so the pointer that ended the wait is the one
    // returned; after 5 s without a sheet it is nullptr, which the callers check first.
    waitUntil([&] { return (sheet = env.window->findChild<ReportSheetContent*>(QStringLiteral("report-sheet"))) != nullptr; }, 5000);
    return sheet;
}

}  // namespace

class ContactSafetyTest : public QObject {
    Q_OBJECT
private slots:
    void buttonsByRelation_data() {
        QTest::addColumn<bool>("personal");
        QTest::newRow("personal contact") << true;
        QTest::newRow("anyone else") << false;
    }
    void buttonsByRelation() {
        QFETCH(bool, personal);
        ContactSafetyBar bar({8801, QStringLiteral("Paulo"), personal, 0, {}, {}});
        QCOMPARE(bool(bar.findChild<QWidget*>(QStringLiteral("safety-remove"))), personal);
        QCOMPARE(bool(bar.findChild<QWidget*>(QStringLiteral("safety-block"))), personal);
        QVERIFY(bar.findChild<QWidget*>(QStringLiteral("safety-report")));
    }

    void removeAndBlock_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("failStatus");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("toast");
        QTest::newRow("remove") << "remove" << "contacts_remove" << true << 0 << true << "";
        QTest::newRow("remove declined") << "remove" << "contacts_remove" << false << 0 << false << "";
        QTest::newRow("remove fails: host page stays") << "remove" << "contacts_remove" << true << 500 << false << "Something went wrong.";
        // Blocking confirms success with a toast, while a successful remove shows none; the failed
        // rows expect the general message for both.
        QTest::newRow("block") << "block" << "contacts_block" << true << 0 << true << "Blocked.";
        QTest::newRow("block fails") << "block" << "contacts_block" << true << 500 << false << "Something went wrong.";
    }
    void removeAndBlock() {
        QFETCH(QString, button);
        QFETCH(QString, action);
        QFETCH(bool, confirm);
        QFETCH(int, failStatus);
        QFETCH(bool, changed);
        QFETCH(QString, toast);
        ContactsTestEnv env;
        env.show(new QWidget());
        if (failStatus) env.contacts.failWith(action, failStatus);
        QStringList asked;
        int changes = 0;
        auto* bar = new ContactSafetyBar({8801, QStringLiteral("Paulo"), true, 0, answering(confirm, &asked), [&] { ++changes; }},
                                         env.window.get());
        // The tasks are run directly rather than by a click, so the call, the callback and the
        // toast can be checked as soon as runTask returns.
        runTask(button == QLatin1String("remove") ? bar->removeContact() : bar->blockPerson());
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.first().startsWith(button == QLatin1String("remove") ? QStringLiteral("Remove from") : QStringLiteral("Block this")));
        // A declined question stops before the server is asked; a 500 still counts as one call,
        // because the request did go out.
        QCOMPARE(env.callCount(action), confirm ? 1 : 0);
        QCOMPARE(changes, changed ? 1 : 0);
        QCOMPARE(ContactsTestEnv::toastText(), toast);
        if (confirm && !failStatus) {
            QCOMPARE(FakeChatContacts::names(env.contacts.callsOf(action).first()), (QStringList{"user_id", "ui_lang"}));
            // The engine's personal contacts were refreshed after the change.
            QCOMPARE(env.callCount(QStringLiteral("contacts_list")), 1);
        }
    }

    void reasons_data() {
        QTest::addColumn<QJsonArray>("reasons");
        QTest::addColumn<int>("failStatus");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("from the server") << FakeChatContacts().reasons << 0 << QStringList{"spam", "harassment", "other"};
        QTest::newRow("empty list") << QJsonArray() << 0 << QStringList{"spam", "other"};
        // The word spam here is a bare string, not an object, so it is passed over; the spam in
        // the expected keys comes from the built-in list.
        QTest::newRow("no objects") << QJsonArray{1, "spam", QJsonValue::Null} << 0 << QStringList{"spam", "other"};
        // The fake holds its three reasons here too, but with a 500 they do not arrive and the two
        // built-in ones are used.
        QTest::newRow("failure") << FakeChatContacts().reasons << 500 << QStringList{"spam", "other"};
    }
    void reasons() {
        QFETCH(QJsonArray, reasons);
        QFETCH(int, failStatus);
        QFETCH(QStringList, keys);
        ContactsTestEnv env;
        env.contacts.reasons = reasons;
        if (failStatus) env.contacts.failWith(QStringLiteral("contacts_report_reasons"), failStatus);
        const QList<ReportReason> got = runTask(loadReportReasons());
        QStringList gotKeys;
        for (const ReportReason& r : got) gotKeys << r.first;
        QCOMPARE(gotKeys, keys);
        // Two keys mark the rows that fall back on the built-in list; the server's list has three.
        if (keys.size() == 2) QCOMPARE(got.at(1).second, QStringLiteral("Other"));
    }

    void directConversationLookUp_data() {
        QTest::addColumn<int>("found");
        QTest::newRow("skips groups, visitor and context chats") << 40;
    }
    void directConversationLookUp() {
        const QJsonObject paulo{{"id", 8801}, {"name", "Paulo"}};
        const QList<Conversation> list{
            conversationJson(10, {{"type", "group"}, {"is_group", true}, {"other_user", paulo}}),
            conversationJson(20, {{"type", "direct"}, {"source", "site"}, {"other_user", paulo}}),
            conversationJson(30, {{"type", "direct"}, {"source", "context"}, {"other_user", paulo}}),
            conversationJson(35, {{"type", "direct"}, {"other_user", QJsonObject{{"id", 9}}}}),
            conversationJson(40, {{"type", "direct"}, {"other_user", paulo}}),
            conversationJson(50, {{"type", "direct"}, {"other_user", paulo}}),
        };
        // 10 is a group, 20 and 30 have a source of site and context, and 35 is with person 9.
        // Both 40 and 50 fit, and the first in list order wins.
        QCOMPARE(directConversationWith(list, 8801), qint64(40));
        QCOMPARE(directConversationWith(list, 4242), qint64(0));
    }

    void sheetSendsTheReport_data() {
        QTest::addColumn<bool>("personal");
        QTest::addColumn<qint64>("conversationId");
        QTest::addColumn<qint64>("messageId");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QString>("conversationSent");
        QTest::addColumn<QString>("block");
        // Conversation 0 makes the sheet look up the direct chat with 8801, which finds 40; the
        // box starts ticked, so block goes out as 1.
        QTest::newRow("personal, from the person page") << true << qint64(0) << qint64(0) << false << "40" << "1";
        QTest::newRow("personal, unticked") << true << qint64(0) << qint64(0) << true << "40" << "0";
        // A given conversation is sent as it is: 77 is not in the controller's list. There is no
        // block box for someone who is not a contact, so block is 0.
        QTest::newRow("stranger's message") << false << qint64(77) << qint64(555) << false << "77" << "0";
    }
    void sheetSendsTheReport() {
        QFETCH(bool, personal);
        QFETCH(qint64, conversationId);
        QFETCH(qint64, messageId);
        QFETCH(bool, untick);
        QFETCH(QString, conversationSent);
        QFETCH(QString, block);
        ContactsTestEnv env;
        // The look-up reads this shared list, so it is filled before the sheet opens.
        ChatController::I().conversations.set(
            {conversationJson(40, {{"type", "direct"}, {"other_user", QJsonObject{{"id", 8801}, {"name", "Paulo"}}}})});
        auto* host = env.show(new QWidget());
        int blockedRuns = 0;
        fireAndForget(showReportSheet(host, conversationId, personal, 8801, QStringLiteral("Paulo"), messageId, [&] { ++blockedRuns; }));
        ReportSheetContent* sheet = openSheet(env);
        QVERIFY(sheet);
        QCOMPARE(sheet->reason(), QStringLiteral("spam"));
        QCOMPARE(bool(sheet->blockBox()), personal);
        if (personal) QVERIFY(sheet->blockBox()->isChecked());
        if (untick) sheet->blockBox()->setChecked(false);
        sheet->setReason(QStringLiteral("harassment"));
        // Three spaces must arrive unchanged below: the note is sent without trimming.
        sheet->note()->setPlainText(QStringLiteral("   "));
        if (QTest::currentDataTag() == QByteArray("personal, from the person page"))
            ContactsTestEnv::savePicture(env.window.get(), QStringLiteral("report_sheet_1280"));
        sheet->sendButton()->click();
        QVERIFY(waitUntil([&] { return !env.contacts.reports.isEmpty(); }, 5000));
        const Fields sent = env.contacts.reports.first();
        QStringList names;
        for (const auto& f : sent) names << f.first;
        QCOMPARE(names, (QStringList{"user_id", "reason", "note", "conversation_id", "message_id", "block", "ui_lang"}));
        QCOMPARE(fieldValue(sent, QStringLiteral("reason")), QStringLiteral("harassment"));
        QCOMPARE(fieldValue(sent, QStringLiteral("note")), QStringLiteral("   "));
        QCOMPARE(fieldValue(sent, QStringLiteral("conversation_id")), conversationSent);
        QCOMPARE(fieldValue(sent, QStringLiteral("message_id")), QString::number(messageId));
        QCOMPARE(fieldValue(sent, QStringLiteral("block")), block);
        // Looked up by name again, because the sheet pointer may dangle once the sheet has closed.
        QVERIFY(waitUntil([&] { return !env.window->findChild<ReportSheetContent*>(QStringLiteral("report-sheet")); }, 5000));
        QCOMPARE(ContactsTestEnv::toastText(), QStringLiteral("Thanks, we will look into it."));
        // The callback may run after the sheet has gone, so a block is waited for; without one the
        // count must still be 0.
        if (block == QLatin1String("1")) QVERIFY(waitUntil([&] { return blockedRuns == 1; }, 5000));
        else QCOMPARE(blockedRuns, 0);
    }

    void noteStopsAt2000AndAFailureKeepsTheSheet() {
        ContactsTestEnv env;
        env.contacts.failWith(QStringLiteral("contacts_report"), 500, QStringLiteral("Could not send."));
        auto* host = env.show(new QWidget(), QSize(800, 600));
        fireAndForget(showReportSheet(host, 5, false, 8805, QStringLiteral("Kenji")));
        ReportSheetContent* sheet = openSheet(env);
        QVERIFY(sheet);
        QVERIFY(!sheet->blockBox());
        sheet->note()->setPlainText(QString(2100, QLatin1Char('n')));
        // Of the 2100 characters set, those past kNoteMax are dropped, also when the text is set
        // by code and not typed.
        QCOMPARE(sheet->note()->toPlainText().size(), ReportSheetContent::kNoteMax);
        sheet->sendButton()->click();
        // The click disables the button before control returns, which keeps a second click from
        // sending the report twice; its coming back on is the sign that the failure has been
        // handled.
        QVERIFY(!sheet->sendButton()->isEnabled());
        QVERIFY(waitUntil([&] { return sheet->sendButton()->isEnabled(); }, 5000));
        QCOMPARE(ContactsTestEnv::toastText(), QStringLiteral("Could not send."));
        QVERIFY(env.window->findChild<ReportSheetContent*>(QStringLiteral("report-sheet")));
        QCOMPARE(sheet->note()->toPlainText().size(), ReportSheetContent::kNoteMax);
    }

    void aClosedHostShowsNoSheet() {
        ContactsTestEnv env;
        RepliesTaken replies(env.chat());
        // The delay leaves time to delete the host while the reasons are still on their way.
        env.contacts.replyDelayMs = 100;
        auto* host = new QWidget(env.window.get());
        env.show(new QWidget());
        fireAndForget(showReportSheet(host, 0, false, 8805, QStringLiteral("Kenji")));
        QVERIFY(env.waitCalls(QStringLiteral("contacts_report_reasons"), 1));
        delete host;
        // Without this wait the check below could pass simply because the reply had not come yet.
        QVERIFY(replies.waitAll());
        QVERIFY(!env.window->findChild<ReportSheetContent*>(QStringLiteral("report-sheet")));
    }
};
QUILTA_TEST(ContactSafetyTest)

#include "test_contact_safety.moc"
