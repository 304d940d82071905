// The client profile sheet and the transfer, group, task and e-mail sheets against the fake chat
// server: what they show, what they send, their toasts, and answers after dismissal.
#include "site_flow_env.h"
#include "support/test_registry.h"
#include "widgets/widget_test_util.h"

#include "chat/engine/translation_store.h"
#include "screens/site_flow/site_profile_sheet.h"
#include "screens/site_flow/site_flow_rules.h"
#include "screens/site_flow/site_sheets.h"
#include "core/base/clock.h"
#include "kits/calendar/kcal_picker.h"
#include "widgets/controls.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Builds the answer that setProfile hands to the fake server. The permissions object stays empty,
// so a test states whether the lead may be edited through can_edit in its lead part.
QJsonObject profileAnswer(const QJsonObject& profile, const QJsonObject& lead, const QJsonArray& history = {}) {
    return QJsonObject{{"permissions", QJsonObject{}}, {"profile", profile}, {"lead", lead}, {"history", history}};
}

// Fills the profile except for assigned_user_name, which is two spaces: the expected parts hold no
// row for it, so blank text must count as missing. The two kinds are separate inputs: crm_kind
// "client" leads to pill:Client, while external_kind "supplier" in the origin makes the Origin row
// read "Supplier portal".
QJsonObject fullProfile() {
    return QJsonObject{{"name", "Ana Lima"}, {"company", "Lima Ltda"}, {"email", "ana@lima.test"}, {"phone", "+55 11 5555"},
                       {"locale", "ja"}, {"thread_id", 1030}, {"department_name", "Sales"}, {"assigned_user_name", "  "},
                       {"device", "Firefox"}, {"created_at", "2024-05-01 10:00"}, {"message_count", 4},
                       {"first_message", "Hello"}, {"crm_kind", "client"},
                       {"origin", QJsonObject{{"external_kind", "supplier"}, {"page_url", "https://x.test/p"}}}};
}

// A converted id of 0 stands for not converted. The lead-only row passes 0 and an empty url, and
// its expected parts hold neither row:Converted nor dorvex; the full row passes 12, keeps the
// default url and expects both.
QJsonObject preRegistration(const QString& status, qint64 converted = 0, const QString& url = "https://d.test/l/1") {
    return QJsonObject{{"name", "Ana"}, {"company_name", "Lima Ltda"}, {"status", status},
                       {"converted_client_id", converted}, {"url", url}};
}

}  // namespace

// The tests share one fixture, w_, and follow one order: set the server's answers, refusals and
// delays first, then build the sheet, because sheets ask the server as soon as they exist. Results
// are read from the sheet's accessors, from the recorded requests and from w_->notices, the list
// of toasts.
class SiteSheetsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SiteFlowEnv> w_;
    // Dereferences w_, so it is usable only between init() and cleanup().
    ChatController& e() { return w_->e(); }
    // Dereferences the optional unchecked: the id must be one the engine holds, which after init()
    // means 30 or 31. It returns a copy, so the sheet's conversation does not depend on the engine
    // keeping its own.
    Conversation conv(qint64 id) { return *e().conversation(id); }

    // Both out pointers may be null when a test does not care. The callbacks keep the raw
    // pointers, so the list and the counter must outlive the sheet; callers declare them before
    // it.
    std::unique_ptr<SiteProfileSheet> profileSheet(bool leadOnly, QList<qint64>* opened = nullptr, int* closed = nullptr) {
        auto sheet = std::make_unique<SiteProfileSheet>(
            conv(30), leadOnly, [opened](qint64 id) { if (opened) *opened << id; },
            [closed](const QVariant&) { if (closed) ++*closed; }, nullptr, &e());
        return sheet;
    }

private slots:
    // Qt Test runs this before each data row as well as each test, so a refusal, delay or language
    // from the environment's setup starts afresh. Visitor 31 is already assigned to user 7,
    // visitor 30 to nobody.
    void init() {
        stillWorld();
        w_ = std::make_unique<SiteFlowEnv>();
        QVERIFY(w_->start(QJsonArray{visitorJson(30, "open"), visitorJson(31, "open", 7)}));
    }
    // Runs after the test function has returned, so sheets held in its local variables are
    // destroyed before the engine they point to.
    void cleanup() { w_.reset(); }

    // ---- profile ----

    void profileStates_data() {
        // The parts column is the complete list in display order. QStringList comparison is exact,
        // so a part that is extra, missing or moved fails the row.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("leadOnly");
        QTest::addColumn<QStringList>("parts");
        // With just a name, rows such as E-mail or Phone have no value and must not appear. Origin
        // is the exception: it has a fallback text and is expected even here.
        const QJsonObject bare{{"name", "Ana"}};
        QTest::newRow("lead unavailable, blank rows left out")
            << profileAnswer(bare, QJsonObject{{"available", false}}) << false
            << QStringList{"header", "row:Origin", "lead", "lead:unavailable"};
        // Differs from the row above in the lead part alone: available but without a
        // pre_registration, which must give lead:none instead of lead:unavailable.
        QTest::newRow("no lead yet")
            << profileAnswer(bare, QJsonObject{{"available", true}, {"can_edit", true}}) << false
            << QStringList{"header", "row:Origin", "lead", "lead:none"};
        // The history array mixes three cases: id "15" as text is read as the number 15, id "0"
        // still gets a row, and the plain string "junk" is dropped. Hence history:15 and history:0
        // at the end, and no third entry.
        QTest::newRow("full profile, lead with chips and history")
            << profileAnswer(fullProfile(),
                             QJsonObject{{"available", true}, {"can_edit", true},
                                         {"ai_lead", QJsonObject{{"summary", "Wants 40"}}},
                                         {"pre_registration", preRegistration("approved", 12)}},
                             QJsonArray{QJsonObject{{"name", "Old"}, {"match", "email"}, {"conversation_id", "15"}},
                                        QJsonObject{{"name", "Older"}, {"conversation_id", "0"}}, QJsonValue("junk")})
            << false
            << QStringList{"header", "pill:Client", "row:E-mail", "row:Phone", "row:Language", "row:Origin", "row:Page",
                           "row:Department", "row:Device", "row:Started", "row:Messages", "first_message", "lead",
                           "ai_summary", "lead:existing", "row:Lead", "row:Status", "row:Converted", "chips", "dorvex",
                           "history:15", "history:0"};
        // The answer still carries a full profile and a history entry, yet no contact rows and no
        // history may show. With can_edit false the status appears as a row but the chips are left
        // out.
        QTest::newRow("lead only: header and lead")
            << profileAnswer(fullProfile(), QJsonObject{{"available", true}, {"can_edit", false},
                                                        {"pre_registration", preRegistration("new", 0, "")}},
                             QJsonArray{QJsonObject{{"name", "Old"}, {"conversation_id", 15}}})
            << true << QStringList{"header", "pill:Client", "lead", "lead:existing", "row:Lead", "row:Status"};
    }
    // Runs one answer through the sheet and compares the complete list of parts, then checks texts
    // for the rows where the wording depends on the data.
    void profileStates() {
        QFETCH(QJsonObject, answer);
        QFETCH(bool, leadOnly);
        QFETCH(QStringList, parts);
        w_->site.setProfile(30, answer);
        auto sheet = profileSheet(leadOnly);
        // Nothing has run the event loop since the sheet was built, so the answer cannot have been
        // handled yet and the loading state must be visible.
        QVERIFY(sheet->loading());
        QVERIFY(waitUntil([&] { return !sheet->loading(); }, 5000));
        QCOMPARE(sheet->shownParts(), parts);
        QCOMPARE(w_->site.uiLang("website_profile"), QString("en"));
        // Both parts occur together only in the full profile row: the two bare rows have Origin
        // without E-mail, and the lead-only row has neither.
        if (parts.contains("row:Origin") && parts.contains("row:E-mail")) {
            QCOMPARE(sheet->rowValue("Origin"), QString("Supplier portal"));
            // Compared through langName, so this checks that the code "ja" is turned into a
            // language name without fixing how that name is spelt.
            QCOMPARE(sheet->rowValue("Language"), langName("ja"));
            QCOMPARE(sheet->rowValue("Status"), QString("Approved"));
            QCOMPARE(sheet->selectedChip(), QString("approved"));
        }
        // This answer has no origin at all, so the text comes from the fallback.
        if (parts == QStringList{"header", "row:Origin", "lead", "lead:unavailable"})
            QCOMPARE(sheet->rowValue("Origin"), QString("Website chat"));
    }

    void unknownLeadStatusSelectsNoChip() {
        // "on_hold" has no chip of its own. The Status row then shows the raw server value, and
        // the chips are still offered so that a known status can be chosen, with none of them
        // marked.
        w_->site.setProfile(30, profileAnswer({}, QJsonObject{{"available", true}, {"can_edit", true},
                                                              {"pre_registration", preRegistration("on_hold")}}));
        auto sheet = profileSheet(true);
        QVERIFY(waitUntil([&] { return !sheet->loading(); }, 5000));
        QCOMPARE(sheet->rowValue("Status"), QString("on_hold"));
        QVERIFY(sheet->shownParts().contains("chips"));
        QCOMPARE(sheet->selectedChip(), QString());
    }

    void profileFailureShowsTheServerText() {
        // A refusal must end the loading state too, otherwise the wait below times out. The parts
        // are then exactly "error": no header or lead section is drawn around the server's text.
        w_->site.refuse("website_profile", 422, "This client is gone.");
        auto sheet = profileSheet(false);
        QVERIFY(waitUntil([&] { return !sheet->loading(); }, 5000));
        QCOMPARE(sheet->error(), QString("This client is gone."));
        QCOMPARE(sheet->shownParts(), QStringList{"error"});
    }

    // Id 0 means the history entry has no conversation, so the call must neither close the sheet
    // nor report an id. Id 15 closes it once and is handed on, although the engine was started
    // with 30 and 31 only.
    void historyRowOpensItsConversation() {
        QList<qint64> opened;
        int closed = 0;
        auto sheet = profileSheet(false, &opened, &closed);
        sheet->openHistory(0);
        QCOMPARE(closed, 0);
        sheet->openHistory(15);
        QCOMPARE(closed, 1);
        QCOMPARE(opened, QList<qint64>{15});
    }

    // The whole row of another conversation opens it, its second line too (the hand cursor shows
    // over all of it), and Return on the row; a row without a conversation opens nothing.
    void historyRowOpensFromAnywhereOnIt() {
        // The preview gives row 15 its second line, which is the label clicked below. Entry 0 has
        // no preview and no conversation.
        w_->site.setProfile(30, profileAnswer({{"name", "Ana"}}, QJsonObject{{"available", false}},
                                              QJsonArray{QJsonObject{{"name", "Old"}, {"match", "email"}, {"conversation_id", "15"},
                                                                     {"preview", "Where is my order?"}},
                                                         QJsonObject{{"name", "Older"}, {"conversation_id", "0"}}}));
        QList<qint64> opened;
        int closed = 0;
        auto sheet = profileSheet(false, &opened, &closed);
        // The sheet needs a size and must be shown, so that the rows are laid out and the centre
        // points used for the clicks are real ones.
        sheet->resize(520, 700);
        sheet->show();
        QVERIFY(waitUntil([&] { return !sheet->loading(); }, 5000));
        QWidget* row = sheet->findChild<QWidget*>(QStringLiteral("site-history-15"));
        QVERIFY(row);
        // The click goes to the second label, not to the row widget, so it counts only if the
        // label passes it on to the row.
        const QList<QLabel*> lines = row->findChildren<QLabel*>();
        QCOMPARE(lines.size(), 2);
        QTest::mouseClick(lines.last(), Qt::LeftButton, {}, lines.last()->rect().center());
        QCOMPARE(opened, QList<qint64>{15});
        QCOMPARE(closed, 1);
        // The close callback merely counts, so the sheet is still alive after the click and the
        // same row can be tried from the keyboard. The second 15 in the list comes from this key
        // press.
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(opened, (QList<qint64>{15, 15}));
        // The row is there and can be clicked, but the list must stay at the two entries made by
        // row 15.
        QWidget* none = sheet->findChild<QWidget*>(QStringLiteral("site-history-0"));
        QVERIFY(none);
        QTest::mouseClick(none, Qt::LeftButton, {}, none->rect().center());
        QCOMPARE(opened.size(), 2);
    }

    // An empty refusal means that the server accepts the request. For a refusal the expected toast
    // is the server's own text, unchanged.
    void leadOperations_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("toast");
        QTest::newRow("created") << false << "" << "Lead created in Sales.";
        QTest::newRow("already existed") << true << "" << "Lead already existed — linked to the conversation.";
        QTest::newRow("refused") << false << "No sales rights." << "No sales rights.";
    }
    // Creates a lead and, where that works, changes its status through the same website_lead
    // action, checking the request, the toast and the redrawn sheet after each step.
    void leadOperations() {
        QFETCH(bool, exists);
        QFETCH(QString, refusal);
        QFETCH(QString, toast);
        w_->site.setProfile(30, profileAnswer({}, QJsonObject{{"available", true}, {"can_edit", true}}));
        w_->site.setLeadExists(exists);
        if (!refusal.isEmpty()) w_->site.refuse("website_lead", 403, refusal);
        auto sheet = profileSheet(true);
        QVERIFY(waitUntil([&] { return !sheet->loading(); }, 5000));
        // Holding the answer back for 100 ms keeps the operation in flight while busy() is read.
        w_->site.delay("website_lead", 100);
        // The operation starts within the call itself: busy() is already true before the task has
        // been waited for.
        auto task = sheet->runLead("create");
        QVERIFY(sheet->busy());
        QVERIFY(settle(task));
        QVERIFY(!sheet->busy());
        QCOMPARE(w_->notices, QStringList{toast});
        QCOMPARE(w_->sent("website_lead").first().formValue("op"), QString("create"));
        // isNull() tells a field that was left out from one sent empty. Creating a lead must not
        // send a status at all.
        QVERIFY(w_->sent("website_lead").first().formValue("status").isNull());
        // A lead that already existed ends in the same view as a new one; after a refusal the
        // sheet keeps showing that there is none.
        QCOMPARE(sheet->shownParts().contains("lead:existing"), refusal.isEmpty());
        // The status step needs a lead, and the refused row never got one.
        if (!refusal.isEmpty()) return;
        w_->notices.clear();
        // This is the second website_lead request, so it is read with last(). The chip must move
        // to "archived" without the sheet being opened again.
        auto status = sheet->runLead("status", "archived");
        QVERIFY(settle(status));
        QCOMPARE(w_->sent("website_lead").last().formValue("status"), QString("archived"));
        QCOMPARE(w_->notices, QStringList{"Lead status updated."});
        QCOMPARE(sheet->selectedChip(), QString("archived"));
    }

    // ---- transfer ----

    void transferWithoutDepartmentsOffersPersonsOnly() {
        // The refusal has to be in place before the sheet is built, because the constructor
        // already leads to the departments request.
        w_->site.refuse("website_departments", 500, "down");
        SiteTransferSheet sheet(conv(30), {}, nullptr, &e());
        // This wait ends when the request reaches the server, not when its answer has been
        // handled; pump() gives the sheet the chance to take in the refusal.
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("website_departments"), 1));
        pump();
        QVERIFY(sheet.departments().isEmpty());
        // With no departments to choose from, the switch is ignored and the sheet stays on
        // persons.
        sheet.setDepartmentMode(true);
        QVERIFY(!sheet.departmentMode());
        QStringList names;
        for (const ChatUser& u : sheet.listed()) names << u.name();
        QCOMPARE(names, (QStringList{"Ana", "Carla", "bruno"}));  // no user, bot or guest
        // The search ignores case: "CAR" must leave one of the three names, Carla.
        sheet.setSearch("CAR");
        QCOMPARE(sheet.listed().size(), 1);
    }

    // The QVariant column carries three states: invalid leaves the field out of the answer, true
    // and false send it. Only an explicit false may remove the conversation; a missing field
    // counts as still taking part.
    void transferTargets_data() {
        QTest::addColumn<bool>("toDepartment");
        QTest::addColumn<QVariant>("stillParticipant");  // invalid: left out
        QTest::addColumn<bool>("kept");
        QTest::newRow("person, field missing") << false << QVariant() << true;
        QTest::newRow("person, still taking part") << false << QVariant(true) << true;
        QTest::newRow("department that leaves the user out") << true << QVariant(false) << false;
    }
    void transferTargets() {
        QFETCH(bool, toDepartment);
        QFETCH(QVariant, stillParticipant);
        QFETCH(bool, kept);
        // Two departments are sent, but the one with id 0 is not usable and must be dropped, so
        // one remains.
        w_->site.setDepartments(QJsonArray{QJsonObject{{"id", 4}, {"name", "Sales"}}, QJsonObject{{"id", 0}, {"name", "x"}}});
        // An invalid QVariant would turn into false through toBool(), which is the opposite of a
        // missing field, so validity is tested first and mapped to nullopt.
        w_->site.setStillParticipant(stillParticipant.isValid() ? std::optional<bool>(stillParticipant.toBool()) : std::nullopt);
        // Stays invalid until the close callback runs. It is declared before the sheet because the
        // callback holds a reference to it.
        QVariant closedWith;
        SiteTransferSheet sheet(conv(30), [&](const QVariant& v) { closedWith = v; }, nullptr, &e());
        QVERIFY(waitUntil([&] { return !sheet.departments().isEmpty(); }, 5000));
        QCOMPARE(sheet.departments().size(), 1);
        QVERIFY(!sheet.canSend());
        sheet.choosePerson(4);
        sheet.noteField()->setPlainText("  call after 5  ");
        if (toDepartment) {
            // canSend() looks at the choice of the current mode: person 4 is chosen, yet the
            // button is off until a department is chosen as well.
            sheet.setDepartmentMode(true);
            QVERIFY(!sheet.canSend());
            sheet.chooseDepartment(4);
            QCOMPARE(sheet.chosenPerson(), std::optional<qint64>(4));  // kept, but not sent
        }
        auto task = sheet.send();
        QVERIFY(settle(task));
        const RecordedRequest r = w_->sent("website_handoff").first();
        QCOMPARE(r.formValue("conversation_id"), QString("30"));
        QCOMPARE(r.formValue("note"), QString("call after 5"));
        // Exactly one of the two targets is sent. Person and department both have id 4 here, so it
        // is the field name, not the value, that shows which one was used.
        QCOMPARE(r.formValue("target_user_id").isNull(), toDepartment);
        QCOMPARE(r.formValue("department_id").isNull(), !toDepartment);
        QCOMPARE(w_->notices, QStringList{"Conversation transferred."});
        QCOMPARE(closedWith, QVariant(true));
        // Whether the conversation stays follows from the answer's field, not from the kind of
        // target.
        QCOMPARE(e().conversation(30).has_value(), kept);
    }

    // After a refusal the user must be able to try again: the sheet stays open, is no longer busy,
    // and keeps the chosen person and the note.
    void transferFailureKeepsTheSheet() {
        w_->site.refuse("website_handoff", 409, "Already transferred.");
        QVariant closedWith;
        SiteTransferSheet sheet(conv(30), [&](const QVariant& v) { closedWith = v; }, nullptr, &e());
        sheet.choosePerson(3);
        sheet.noteField()->setPlainText("keep me");
        auto task = sheet.send();
        QVERIFY(settle(task));
        QCOMPARE(w_->notices, QStringList{"Already transferred."});
        // A still invalid QVariant proves that the close callback did not run.
        QVERIFY(!closedWith.isValid());
        QVERIFY(!sheet.busy());
        QVERIFY(sheet.canSend());
        QCOMPARE(sheet.noteField()->toPlainText(), QString("keep me"));
    }

    // The answer comes after the sheet is gone: the toast and the local removal still happen.
    void transferAnswerAfterDismissal() {
        // An explicit false makes the local removal observable; with true or no field the
        // conversation would stay in any case.
        w_->site.setStillParticipant(false);
        w_->site.delay("website_handoff", 200);
        // Held by a raw pointer because the test deletes it halfway. The callback fails the test
        // if it is called at all.
        auto* sheet = new SiteTransferSheet(conv(30), [](const QVariant&) { QFAIL("a dismissed sheet closes nothing"); },
                                            nullptr, &e());
        sheet->choosePerson(3);
        auto task = sheet->send();
        // Places the deletion between request and answer: the server has the transfer, and its 200
        // ms delay keeps the answer back.
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("website_handoff"), 1));
        delete sheet;
        // The task outlives the sheet, so what runs after the answer must work through the engine
        // and not through the deleted sheet.
        QVERIFY(settle(task));
        QCOMPARE(w_->notices, QStringList{"Conversation transferred."});
        QVERIFY(!e().conversation(30).has_value());
    }

    // ---- group ----

    void groupCountAndValidation() {
        qint64 closedWith = -1;
        SiteGroupSheet sheet(conv(30), [&](const QVariant& v) { closedWith = v.toLongLong(); }, nullptr, &e());
        QCOMPARE(sheet.nameField()->placeholderText(), QString("💬 Visitor 30"));
        // Sending with nobody chosen still returns a task that settles, but it stops at the toast
        // before any request is made.
        auto none = sheet.send();
        QVERIFY(settle(none));
        QCOMPARE(w_->notices, QStringList{"Pick at least one person."});
        QCOMPARE(w_->count("website_create_group"), 0);
        QCOMPARE(sheet.buttonText(), QString("Create"));
        // Toggling 8, 3, 4 gives a count of 3. Toggling 3 again removes it, and the third toggle
        // adds it at the end, so the order becomes 8, 4, 3, as the request below expects.
        sheet.toggle(8);
        sheet.toggle(3);
        sheet.toggle(4);
        QCOMPARE(sheet.buttonText(), QString("Create (3)"));
        sheet.toggle(3);
        QCOMPARE(sheet.buttonText(), QString("Create (2)"));
        sheet.toggle(3);
        sheet.nameField()->setText("  Ana's order ");
        // Drops the toast of the empty attempt, since the later comparison covers the complete
        // list.
        w_->notices.clear();
        auto task = sheet.send();
        QVERIFY(settle(task));
        const RecordedRequest r = w_->sent("website_create_group").first();
        QCOMPARE(r.formValue("member_user_ids"), QString("[8,4,3]"));  // the order of choosing, as a JSON array
        QCOMPARE(r.formValue("group_name"), QString("Ana's order"));
        QVERIFY(r.formValue("note").isNull());
        QCOMPARE(w_->notices, QStringList{"Group created."});
        // The sheet closes with the id of the group the server has just made, which lets the
        // caller open it.
        QCOMPARE(closedWith, w_->site.groups().first());
    }

    // ---- task ----

    void taskRequests_data() {
        // An invalid QDate means that no due date is set, and assignee 0 that the box is left as
        // it was.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<qint64>("assignee");  // 0: "Me"
        QTest::addColumn<bool>("sent");
        QTest::newRow("blank title sends nothing") << "   " << QDate() << qint64(0) << false;
        QTest::newRow("me, no date") << " Call back " << QDate() << qint64(0) << true;
        QTest::newRow("colleague and date") << "Call back" << QDate(2026, 3, 5) << qint64(8) << true;
    }
    void taskRequests() {
        QFETCH(QString, title);
        QFETCH(QDate, due);
        QFETCH(qint64, assignee);
        QFETCH(bool, sent);
        bool closed = false;
        SiteTaskSheet sheet(conv(30), [&](const QVariant&) { closed = true; }, nullptr, &e());
        // The title is filled in from the conversation's name before the user types; setText()
        // below replaces it.
        QCOMPARE(sheet.titleField()->text(), QString("Get back to website client: Visitor 30"));
        QCOMPARE(sheet.dueButtonText(), QString("Due"));
        QVERIFY(idsOf(sheet.assignees()).contains(7));  // the assignee list holds the user
        QVERIFY(!idsOf(sheet.assignees()).contains(5));
        sheet.titleField()->setText(title);
        if (due.isValid()) sheet.setDue(due);
        if (assignee > 0) {
            // findData() looks the entry up by user id, not by label. If the id were not in the
            // list it would return -1 and the assignee comparison below would fail.
            auto* box = sheet.findChild<QComboBox*>(QStringLiteral("site-task-assignee"));
            QVERIFY(box);
            box->setCurrentIndex(box->findData(assignee));
            QCOMPARE(sheet.assignee(), std::optional<qint64>(assignee));
        }
        auto task = sheet.send();
        QVERIFY(settle(task));
        // A blank title is refused silently: no request, no toast, and the sheet stays open.
        QCOMPARE(w_->count("website_create_task"), sent ? 1 : 0);
        QCOMPARE(closed, sent);
        if (!sent) {
            QVERIFY(w_->notices.isEmpty());
            return;
        }
        const RecordedRequest r = w_->sent("website_create_task").first();
        QCOMPARE(r.formValue("title"), title.trimmed());
        // A null and an empty QString compare equal, so without a date this accepts both a field
        // that was left out and one sent empty. The same holds for the assignee on the next line.
        QCOMPARE(r.formValue("due_at"), due.isValid() ? QString("2026-03-05") : QString());
        QCOMPARE(r.formValue("assigned_user_id"), assignee > 0 ? QString::number(assignee) : QString());
        QCOMPARE(w_->notices, QStringList{QString("Task #%1 created.").arg(w_->site.tasks().first())});
        if (due.isValid()) QCOMPARE(sheet.dueButtonText(), QString("2026-03-05"));
    }

    // The due date's picker is the calendar kit's: titled "Due", the mini month from tomorrow,
    // days before yesterday not taken; OK sets the button, Cancel keeps the earlier choice.
    void taskDuePicker() {
        SiteTaskSheet sheet(conv(30), [](const QVariant&) {}, nullptr, &e());
        sheet.resize(520, 420);
        sheet.show();
        // The expected days are worked out from the app's clock and the same rule functions the
        // feature has, so the test does not depend on the day it runs.
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs());
        const QDate tomorrow = siteDueInitial(now, std::nullopt);
        const QDate later = tomorrow.addDays(3);
        QString title;
        QDate shownFirst;
        bool picked = false;
        // The timer must be set before the click: the button opens a modal dialog, and click()
        // returns only once that is closed. The dialog's own event loop fires the timer and so
        // runs this code. Without a dialog it returns early, and the checks after the click fail.
        QTimer::singleShot(0, &sheet, [&] {
            auto* dialog = qobject_cast<KCalPickerDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* heading = dialog->findChild<QLabel*>(QStringLiteral("kcal-picker-title"));
            title = heading ? heading->text() : QString();
            shownFirst = dialog->chosenDate();
            dialog->tapDay(siteDueMinimum(now).addDays(-5));  // before the range: not taken
            dialog->tapDay(later);
            QCoreApplication::processEvents();
            const QString dir = QDir::temp().filePath(QStringLiteral("quilta-look-siteflow"));
            QDir().mkpath(dir);
            QVERIFY(dialog->grab().save(QDir(dir).filePath(QStringLiteral("site-task-due-picker.png"))));
            // Read while the dialog is still open; the click on OK that follows ends the modal
            // loop and lets the outer click() return.
            picked = dialog->chosenDate() == later;
            dialog->okButton()->click();
        });
        sheet.dueButton()->click();
        QCOMPARE(shownFirst, tomorrow);
        QVERIFY(picked);
        QCOMPARE(sheet.dueButtonText(), siteDueText(later));
        // A single-shot timer fires once, so the second opening needs its own. This one cancels,
        // and the button must keep the day chosen before.
        QTimer::singleShot(0, &sheet, [] {
            if (auto* dialog = qobject_cast<KCalPickerDialog*>(QApplication::activeModalWidget())) dialog->reject();
        });
        sheet.dueButton()->click();
        QCOMPARE(sheet.dueButtonText(), siteDueText(later));
        QCOMPARE(title, QStringLiteral("Due"));
    }

    // ---- e-mail ----

    void emailRequests_data() {
        // "ana@lima" counts as invalid because its domain has no dot. The second address has
        // spaces around it that must be trimmed in the request and in the toast.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("latest");
        QTest::addColumn<QString>("mode");  // empty: nothing sent
        QTest::newRow("invalid") << "ana@lima" << false << "";
        QTest::newRow("whole conversation") << "  ana@lima.test " << false << "full";
        QTest::newRow("latest 10 only") << "ana@lima.test" << true << "summary";
    }
    void emailRequests() {
        QFETCH(QString, address);
        QFETCH(bool, latest);
        QFETCH(QString, mode);
        SiteEmailSheet sheet(conv(30), {}, nullptr, &e());
        sheet.addressField()->setText(address);
        sheet.setLatestOnly(latest);
        sheet.messageField()->setPlainText(" see below ");
        auto task = sheet.send();
        QVERIFY(settle(task));
        // The address is checked before sending: the toast appears and the server sees no request.
        if (mode.isEmpty()) {
            QCOMPARE(w_->notices, QStringList{"Invalid e-mail."});
            QCOMPARE(w_->count("website_email_transcript"), 0);
            return;
        }
        const RecordedRequest r = w_->sent("website_email_transcript").first();
        QCOMPARE(r.formValue("email"), QString("ana@lima.test"));
        QCOMPARE(r.formValue("mode"), mode);
        QCOMPARE(r.formValue("note"), QString("see below"));
        QCOMPARE(w_->notices, QStringList{"Sent to ana@lima.test."});
    }

    // The language is set before the sheet exists, because the departments request goes out on
    // construction and carries the language of that moment.
    void uiLanguageIsSent() {
        AppLang::set(QStringLiteral("ja"));
        SiteTransferSheet sheet(conv(30), {}, nullptr, &e());
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("website_departments"), 1));
        QCOMPARE(w_->site.uiLang("website_departments"), QString("ja"));
    }
};

// Registers the class with the test registry. The moc file has to be included below because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
QUILTA_TEST(SiteSheetsTest)
#include "test_site_sheets.moc"
