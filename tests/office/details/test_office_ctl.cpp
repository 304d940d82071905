// The work-queue controls of a task: buttons by state, view-only cases, the request and confirm
// bodies on the wire, the code dialog, messages and errors, and a whole exchange against the fake
// office endpoint (request, code, confirm; wrong, reused and expired codes refused).
#include "office/office_controls_util.h"
#include "office/details/office_details_hooks.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace {

// Cuts the prefix by its length: "office-ctl-pause" becomes "pause". The names come out in the
// order of the child widgets, so comparing the lists checks the order of the buttons as well as
// which ones exist.
QStringList ctlButtons(QWidget* section) {
    QStringList out;
    for (QPushButton* b : section->findChildren<QPushButton*>()) out << b->objectName().mid(QStringLiteral("office-ctl-").size());
    return out;
}

// A null name leaves the key out of the task, while an empty but non-null string would be kept as
// a name. viewOnly relies on this for its task without a name.
QJsonObject ctlTask(const QString& name, const QString& state) {
    QJsonObject t{{"key", "t-1"}, {"state", state}};
    if (!name.isNull()) t.insert("name", name);
    return t;
}

}  // namespace

class OfficeCtlTest : public QObject {
    Q_OBJECT
private slots:
    // View and slots are offered in every row. The queue actions need "queue", and "paused" has
    // resume in their place. "quota" stands for a state the controls have no special case for: it
    // gets the same two buttons as "running", but not the running note.
    void buttonsByState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("runningNote");
        QTest::newRow("queue") << "queue" << QStringList{"view", "priority", "skip", "pause", "defer", "slots"} << false;
        QTest::newRow("paused") << "paused" << QStringList{"view", "resume", "slots"} << false;
        QTest::newRow("running") << "running" << QStringList{"view", "slots"} << true;
        QTest::newRow("other") << "quota" << QStringList{"view", "slots"} << false;
    }
    void buttonsByState() {
        QFETCH(QString, state);
        QFETCH(QStringList, buttons);
        QFETCH(bool, runningNote);
        OfficeControlsEnv env;
        // No parent is passed, so the unique_ptr is the section's only owner.
        std::unique_ptr<QWidget> section(officeCtlSection(env.ctlEnv(), ctlTask("Export", state)));
        QCOMPARE(ctlButtons(section.get()), buttons);
        QCOMPARE(section->findChild<QPushButton*>("office-ctl-slots")->text(), QStringLiteral("Slots (1–6)"));
        QCOMPARE(section->findChild<QLabel*>("office-ctl-running") != nullptr, runningNote);
        QVERIFY(section->findChild<QLabel*>("office-ctl-note"));
        // ctlEnv() without an argument describes a dry run, hence the suffix. The states in
        // viewOnly carry no "dry", and the title there is plain "Controls".
        QCOMPARE(section->findChild<QLabel*>("office-ctl-title")->text(), QStringLiteral("Controls · DRY"));
    }

    // Each row takes away one condition for the buttons: "can" must be the JSON value true (the
    // text "true" is not enough), the task must have a name, and there must be a source to send
    // through.
    void viewOnly_data() {
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("source");
        QTest::newRow("can as text") << QJsonObject{{"can", "true"}} << "Export" << true;
        QTest::newRow("can false") << QJsonObject{{"can", false}} << "Export" << true;
        QTest::newRow("no control state") << QJsonObject{} << "Export" << true;
        QTest::newRow("task without name") << QJsonObject{{"can", true}} << QString() << true;
        QTest::newRow("no data source") << QJsonObject{{"can", true}} << "Export" << false;
    }
    void viewOnly() {
        QFETCH(QJsonObject, state);
        QFETCH(QString, name);
        QFETCH(bool, source);
        OfficeControlsEnv env;
        OfficeCtlEnv e = env.ctlEnv(state);
        // Only this copy of the shared pointer is cleared; env keeps its own source.
        if (!source) e.source.reset();
        std::unique_ptr<QWidget> section(officeCtlSection(e, ctlTask(name, "queue")));
        QVERIFY(section->findChildren<QPushButton*>().isEmpty());
        // A key without a text in the test's copy is shown as the key itself, which is why key
        // names turn up as expected texts in several tests here.
        QCOMPARE(section->findChild<QLabel*>("office-ctl-viewonly")->text(), QStringLiteral("👁 ov3_ctl_viewonly"));
        QCOMPARE(section->findChild<QLabel*>("office-ctl-title")->text(), QStringLiteral("Controls"));
    }

    // What goes over the wire for each button: "arg" only for defer (30) and slots.
    void requestBodies_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("arg");  // -1: the button's own argument
        QTest::addColumn<QByteArray>("body");
        // The bodies are compared byte for byte, so the order op, action, task, arg counts too. A
        // QJsonObject would sort its keys and put "action" first; the requests are built as
        // ordered objects instead.
        QTest::newRow("view") << "view" << -1 << QByteArray("{\"op\":\"request\",\"action\":\"view\",\"task\":\"Export\"}");
        QTest::newRow("priority") << "priority" << -1 << QByteArray("{\"op\":\"request\",\"action\":\"priority\",\"task\":\"Export\"}");
        QTest::newRow("skip") << "skip" << -1 << QByteArray("{\"op\":\"request\",\"action\":\"skip\",\"task\":\"Export\"}");
        QTest::newRow("pause") << "pause" << -1 << QByteArray("{\"op\":\"request\",\"action\":\"pause\",\"task\":\"Export\"}");
        QTest::newRow("resume") << "resume" << -1 << QByteArray("{\"op\":\"request\",\"action\":\"resume\",\"task\":\"Export\"}");
        QTest::newRow("defer") << "defer" << -1 << QByteArray("{\"op\":\"request\",\"action\":\"defer\",\"task\":\"Export\",\"arg\":30}");
        // Slots concern the whole system and not one task, so the task goes out as an empty
        // string, but the key stays in the body.
        QTest::newRow("slots") << "slots" << 4 << QByteArray("{\"op\":\"request\",\"action\":\"slots\",\"task\":\"\",\"arg\":4}");
    }
    void requestBodies() {
        QFETCH(QString, action);
        QFETCH(int, arg);
        QFETCH(QByteArray, body);
        OfficeControlsEnv env;
        // The server refuses, so the exchange ends with its message.
        env.office.handlers.insert("ctl", [](const RecordedRequest&) { return Reply::json(QJsonObject{{"ok", false}, {"error", "state"}, {"state", "running"}}); });
        // The table can't leave an int empty, so -1 means none given and argumentFor decides: 30
        // for defer, no argument for the others. Slots must bring its own number, because without
        // one the request opens the picker, as slotsPicker shows.
        const std::optional<int> a = arg >= 0 ? std::optional<int>(arg) : officectl::argumentFor(action);
        // Waiting for the whole exchange works here only because a refused request opens no code
        // dialog; with an accepted one nobody would answer the dialog.
        runTask(officeCtlRequest(env.ctlEnv(), action, action == u"slots" ? QString() : QStringLiteral("Export"), a));
        QCOMPARE(env.posts("ctl").size(), 1);
        QCOMPARE(env.posts("ctl").first().body, body);
        // The second word comes from the "state" field of the server's refusal, not from the
        // task's state as the client knows it.
        QCOMPARE(env.bar(), QStringLiteral("state running"));
    }

    // Only a code of exactly six characters is split, three and three. Any other length comes back
    // unchanged, and the characters are not checked, so letters are split like digits.
    void codeShown_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("six") << "123456" << "123 456";
        QTest::newRow("five") << "12345" << "12345";
        QTest::newRow("seven") << "1234567" << "1234567";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("letters") << "ab12cd" << "ab1 2cd";
    }
    void codeShown() {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QCOMPARE(officectl::codeShown(code), shown);
    }

    // An answer without an error code reads as "http", and a code with no text of its own shows
    // its key, as "busy" does. The flag of failureAnswer tells whether the confirm failed: "403
    // forbidden" becomes "forbidden" for a request but "http" for a confirm.
    void errorTexts_data() {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("range") << QJsonObject{{"error", "range"}, {"min", 1}, {"max", 6}} << "from 1 to 6";
        QTest::newRow("state") << QJsonObject{{"error", "state"}, {"state", "paused"}} << "state paused";
        QTest::newRow("no code") << QJsonObject{{"ok", false}} << "http";
        QTest::newRow("unknown code") << QJsonObject{{"error", "busy"}} << "ov3_ctl_err_busy";
        QTest::newRow("refused request") << officectl::failureAnswer("403 forbidden", false) << "forbidden";
        QTest::newRow("refused confirm") << officectl::failureAnswer("403 forbidden", true) << "http";
        QTest::newRow("other failure") << officectl::failureAnswer("timeout", false) << "http";
    }
    void errorTexts() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, text);
        OfficeControlsEnv env;
        QCOMPARE(officectl::errText(env.ctlEnv(), answer), text);
    }

    // Request, the code shown in two groups, typed back, confirmed: a dry run in the demo.
    void fullExchangeDryRun() {
        OfficeControlsEnv env;
        env.ctl.makeCode = [] { return QStringLiteral("123456"); };
        std::unique_ptr<QWidget> section(officeCtlSection(env.ctlEnv(), ctlTask("Export", "queue"), env.view));
        section->show();
        section->findChild<QPushButton*>("office-ctl-priority")->click();
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        QCOMPARE(env.find<QLabel>("office-ctl-code")->text(), QStringLiteral("123 456"));
        QCOMPARE(env.find<QLabel>("office-ctl-question")->text(), QStringLiteral("Prioritise / Export"));
        QVERIFY(env.find<QLabel>("office-ctl-dry"));
        auto* field = env.find<QLineEdit>("office-ctl-field");
        // Six digits and one blank: the field must have room for the code typed just as the dialog
        // shows it, "123 456".
        QCOMPARE(field->maxLength(), 7);
        QVERIFY(field->text().isEmpty());  // never pre-filled
        QTest::keyClicks(field, "123456");
        env.find<QPushButton>("office-ctl-confirm")->click();
        // The server notes the confirmation before its answer reaches the client, so the message
        // needs a wait of its own.
        QVERIFY(waitUntil([&] { return env.ctl.confirmed.size() == 1; }, 5000));
        QVERIFY(waitUntil([] { return OfficeControlsEnv::bar() == u"dry done"; }, 5000));
        // The confirm names neither action nor task. The id ties it to the request, which is how
        // the server can still record "priority" below.
        QCOMPARE(env.posts("ctl").last().body, QByteArray("{\"op\":\"confirm\",\"id\":\"rq-1\",\"code\":\"123456\"}"));
        QCOMPARE(env.ctl.confirmed.first().action, QStringLiteral("priority"));
        env.grabShot(QStringLiteral("office-ctl-done"));
    }

    void wrongReusedAndExpiredCodes() {
        OfficeControlsEnv env;
        // The server and the control state below both leave the dry run, so the dialog must show
        // no dry note and success reads "queued" and not "dry done".
        env.ctl.dry = false;
        env.ctl.makeCode = [] { return QStringLiteral("654321"); };
        OfficeCtlEnv e = env.ctlEnv({{"can", true}});
        // A wrong code (typed with a blank, as the dialog shows codes) is refused; the blank is not sent.
        fireAndForget(officeCtlRequest(e, "pause", "Export", std::nullopt));
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        QVERIFY(!env.find<QLabel>("office-ctl-dry"));
        // The right code is 654321, so only the last digit is wrong and the blank can't be the
        // reason for the refusal.
        QTest::keyClicks(env.find<QLineEdit>("office-ctl-field"), "654 320");
        env.find<QPushButton>("office-ctl-confirm")->click();
        QVERIFY(waitUntil([] { return OfficeControlsEnv::bar() == u"wrong code"; }, 5000));
        QCOMPARE(env.posts("ctl").last().json.toObject().value("code").toString(), QStringLiteral("654320"));
        // The right code, typed exactly as shown ("654 321"), is taken once…
        QVERIFY(waitUntil([&] { return !env.find("office-ctl-confirm-dialog"); }, 5000));
        // The wait above matters: both dialogs have the same name, so while the first one is still
        // there, waitFor would find it and the code would be typed into the wrong dialog.
        fireAndForget(officeCtlRequest(e, "pause", "Export", std::nullopt));
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        QTest::keyClicks(env.find<QLineEdit>("office-ctl-field"), officectl::codeShown("654321"));
        env.find<QPushButton>("office-ctl-confirm")->click();
        // "queued" differs from the "wrong code" left by the first exchange, so this wait can't
        // end on the old message.
        QVERIFY(waitUntil([] { return OfficeControlsEnv::bar() == u"queued"; }, 5000));
        QCOMPARE(env.posts("ctl").last().json.toObject().value("code").toString(), QStringLiteral("654321"));
        // …and never again.
        const QJsonObject again = runTask(env.source->postOrdered("ctl", "en", officectl::confirmBody(env.ctl.lastId, "654321")));
        // This confirm goes straight to the endpoint with the id and code that were just accepted.
        // A used id counts as "unknown", not as a wrong code.
        QCOMPARE(again.value("error").toString(), QStringLiteral("unknown"));
        // An expired pair is refused.
        qint64 now = 1000;
        // The clock is replaced before the request, so that asking and confirming are timed by the
        // same one. It reads the local variable by reference, and raising that variable moves the
        // time on without waiting.
        env.ctl.nowMs = [&now] { return now; };
        const QJsonObject asked = runTask(env.source->postOrdered("ctl", "en", officectl::requestBody("skip", "Export", std::nullopt)));
        // One millisecond past the lifetime: asked at 1000, confirmed at 1001 + ttlMs. The id and
        // code are the right ones, so age is the only reason left to refuse.
        now += env.ctl.ttlMs + 1;
        const QJsonObject late = runTask(env.source->postOrdered("ctl", "en", officectl::confirmBody(asked.value("id"), asked.value("code").toString())));
        QCOMPARE(late.value("error").toString(), QStringLiteral("expired"));
    }

    void closingWithoutConfirmingSendsNothing() {
        OfficeControlsEnv env;
        fireAndForget(officeCtlRequest(env.ctlEnv(), "skip", "Export", std::nullopt));
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        // Something is typed so that cancelling has a code to throw away; an empty field would
        // prove less.
        QTest::keyClicks(env.find<QLineEdit>("office-ctl-field"), "000000");
        // Set up before the click, so that a confirm sent by the closing dialog would be in before
        // the posts are counted. Counting at once could miss one still on its way.
        RepliesTaken replies(env.servers.dorvex());
        env.find<QPushButton>("office-ctl-cancel")->click();
        QVERIFY(waitUntil([&] { return !env.find("office-ctl-confirm-dialog"); }, 5000));
        QVERIFY(replies.waitAll());
        QCOMPARE(env.posts("ctl").size(), 1);  // the request only
        QVERIFY(env.ctl.confirmed.isEmpty());
    }

    void slotsPicker() {
        // Slots without a number asks for one first, and the request goes out only after a choice;
        // from there it runs through the same code dialog as the other actions.
        OfficeControlsEnv env;
        // Closed without a choice: nothing is sent.
        fireAndForget(officeCtlRequest(env.ctlEnv(), "slots", QString(), std::nullopt));
        QVERIFY(env.waitFor("office-ctl-slots-picker"));
        RepliesTaken replies(env.servers.dorvex());
        QTest::keyClick(env.find("office-ctl-slots-picker"), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !env.find("office-ctl-slots-picker"); }, 5000));
        QVERIFY(replies.waitAll());
        QCOMPARE(env.posts("ctl").size(), 0);
        // Four chosen: the question names the slots and the system.
        fireAndForget(officeCtlRequest(env.ctlEnv(), "slots", QString(), std::nullopt));
        QVERIFY(env.waitFor("office-ctl-slots-picker"));
        env.grabShot(QStringLiteral("office-ctl-slots"));
        env.find<QPushButton>("office-ctl-slot-4")->click();
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        // The empty task name is shown as the system, and the chosen number follows the action's
        // label.
        QCOMPARE(env.find<QLabel>("office-ctl-question")->text(), QStringLiteral("Slots → 4 / system"));
        // The first post is the one with the choice, because the picker closed with Escape sent
        // nothing.
        QCOMPARE(env.posts("ctl").first().json.toObject().value("arg").toInt(), 4);
        env.grabShot(QStringLiteral("office-ctl-confirm"));
    }

    void viewDialog_data() {
        QTest::addColumn<QJsonArray>("lines");
        QTest::addColumn<QString>("text");
        // Lines need not be text: the number 3 is shown as "3", and the entries are joined with
        // line breaks. An empty list gets a text of its own and not an empty dialog.
        QTest::newRow("lines") << QJsonArray{"task: Export", 3} << "task: Export\n3";
        QTest::newRow("empty") << QJsonArray{} << "ov3_ctl_view_empty";
    }
    void viewDialog() {
        QFETCH(QJsonArray, lines);
        QFETCH(QString, text);
        OfficeControlsEnv env;
        env.office.handlers.insert("ctl", [lines](const RecordedRequest&) { return Reply::json(QJsonObject{{"ok", true}, {"lines", lines}}); });
        // View changes nothing, so its answer brings lines and no code, and the exchange ends in
        // this dialog without a confirm.
        fireAndForget(officeCtlRequest(env.ctlEnv(), "view", "Export", std::nullopt));
        QVERIFY(env.waitFor("office-ctl-view-dialog"));
        QCOMPARE(env.find<QLabel>("office-ctl-lines")->text(), text);
        QCOMPARE(env.find<QLabel>("office-dialog-title")->text(), QStringLiteral("ov3_ctl_view · Export"));
        env.find<QPushButton>("office-ctl-close")->click();
        QVERIFY(waitUntil([&] { return !env.find("office-ctl-view-dialog"); }, 5000));
    }

    void refusedAndFailedCalls() {
        OfficeControlsEnv env;
        env.ctl.can = false;  // the server refuses with 403 whatever the client offers
        runTask(officeCtlRequest(env.ctlEnv(), "skip", "Export", std::nullopt));
        QCOMPARE(env.bar(), QStringLiteral("forbidden"));
        env.office.failStatus.insert("ctl", 500);
        runTask(officeCtlRequest(env.ctlEnv(), "skip", "Export", std::nullopt));
        QCOMPARE(env.bar(), QStringLiteral("http"));
        // A confirm refused with 403 is a plain "http" failure.
        env.office.failStatus.clear();
        env.ctl.can = true;
        fireAndForget(officeCtlRequest(env.ctlEnv(), "skip", "Export", std::nullopt));
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        // Set only once the dialog is open, so that the request has passed and the 403 meets the
        // confirm alone. Set earlier, it would refuse the request and no dialog would come.
        env.office.failStatus.insert("ctl", 403);
        // The right code, so that the status is the only cause of the failure.
        QTest::keyClicks(env.find<QLineEdit>("office-ctl-field"), env.ctl.lastCode);
        env.find<QPushButton>("office-ctl-confirm")->click();
        QVERIFY(waitUntil([] { return OfficeControlsEnv::bar() == u"http"; }, 5000));
    }

    // The view gone while the request runs: the exchange ends without a word.
    void viewClosedMidExchange() {
        OfficeControlsEnv env;
        // Holds the answer back long enough for the view to be deleted while the request is still
        // out.
        env.office.delayMs.insert("ctl", 300);
        bool ended = false;
        // The lambda captures nothing and takes what it needs as parameters: these are copied into
        // the coroutine's frame, while captures would die with the temporary lambda at the end of
        // this statement. The two strings are named locals for a like reason, as they last until
        // the request has ended.
        fireAndForget([](OfficeCtlEnv e, bool* done) -> QCoro::Task<void> {
            const QString action = QString::fromLatin1("skip");
            const QString task = QString::fromLatin1("Export");
            QCoro::Task<void> run = officeCtlRequest(e, action, task, std::nullopt);
            co_await std::move(run);
            *done = true;
        }(env.ctlEnv(), &ended));
        delete env.view;
        // The exchange must still come to its end; a coroutine left hanging on the deleted view
        // would fail here.
        QVERIFY(waitUntil([&] { return ended; }, 5000));
        QVERIFY(!env.find("office-ctl-confirm-dialog"));
        QVERIFY(env.bar().isEmpty());
    }

    // The details dialog reaches the section through its seam, with the view's control state.
    void seamBuildsTheSection() {
        OfficeControlsEnv env;
        installOfficeCtlSection();
        QVERIFY(OfficeDetailsHooks::controlSection());
        OfficeView::Options o = env.options();
        o.autoBoot = false;
        OfficeView view(env.source, "en", PavoHost{}, true, o);
        // The section is built from the state held by the view's loader, not from env.ctlEnv(), so
        // it has to be set before the hook is called.
        view.loader().setQueueControls(QJsonObject{{"can", true}, {"dry", false}});
        // The hook takes the view, the task and a parent. With no parent the unique_ptr owns the
        // section, and being declared after the view it is destroyed before it.
        std::unique_ptr<QWidget> section(OfficeDetailsHooks::controlSection()(&view, ctlTask("Export", "paused"), nullptr));
        QCOMPARE(ctlButtons(section.get()), (QStringList{"view", "resume", "slots"}));
        // The bare key shows that this view has no text for the title, and the missing suffix that
        // "dry" is false.
        QCOMPARE(section->findChild<QLabel*>("office-ctl-title")->text(), QStringLiteral("ov3_ctl_title"));
    }
};

QUILTA_TEST(OfficeCtlTest)
#include "test_office_ctl.moc"
