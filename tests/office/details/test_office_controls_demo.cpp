// The demo server's office controls and agents, as a person tries them in the demo: the queue
// actions run as a dry run after the server's code is typed back, and the demo agent answers in
// the office's conversation panel. The office page wires both onto its view.
#include "office/details/office_details_hooks.h"
#include "office/office_controls_util.h"
#include "screens/office/office_screen.h"
#include "demo_office_talk.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include <QtCore/QTimeZone>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace quilta::test::office {

// The demo server on loopback with the application pointed at it, and a window for the dialogs.
struct DemoControlsEnv : ApiTestEnv {
    DemoServerEnv server;
    std::shared_ptr<QuiltaOfficeSource> source = std::make_shared<QuiltaOfficeSource>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* view = nullptr;

    DemoControlsEnv() {
        if (!server.start()) qFatal("%s", qPrintable(server.error));
        window->resize(1280, 800);
        view = new QWidget(window.get());
        view->resize(1280, 800);
        window->show();
        navigatorKey().attach(window.get());
        messengerKey().attach(window.get());
    }
    ~DemoControlsEnv() {
        navigatorKey().attach(nullptr);
        messengerKey().attach(nullptr);
        window.reset();
    }
};

}  // namespace quilta::test::office

class OfficeControlsDemoTest : public QObject {
    Q_OBJECT
private slots:
    void dryRunQueueAction() {
        DemoControlsEnv env;
        const QJsonObject state = runTask(env.source->get("ctl", "en"));
        QCOMPARE(state.value("can"), QJsonValue(true));
        QCOMPARE(state.value("dry"), QJsonValue(true));
        // Every queue task carries a name to act on.
        const QJsonObject v3 = runTask(env.source->get("v3", "en"));
        QJsonObject queued;
        for (const QJsonValue& t : v3.value("vps").toObject().value("tasks").toArray())
            if (t.toObject().value("state").toString() == u"queue" && queued.isEmpty()) queued = t.toObject();
        QVERIFY(queued.value("name").isString());
        const QJsonObject access = runTask(env.source->get("access", "en"));
        const QJsonObject copy = access.value("copy").toObject();
        OfficeCtlEnv e;
        e.source = env.source;
        e.lang = "en";
        e.ctl = state;
        e.tr = [copy](const QString& key, const QMap<QString, QString>& params) { return copyText(copy, key, params); };
        e.view = env.view;
        std::unique_ptr<QWidget> section(officeCtlSection(e, queued, env.view));
        section->show();
        section->findChild<QPushButton*>("office-ctl-pause")->click();
        QVERIFY(waitUntil([&] { return env.window->findChild<QWidget*>("office-ctl-confirm-dialog"); }, 10000));
        QVERIFY(env.window->findChild<QLabel*>("office-ctl-dry"));
        const QString code = env.window->findChild<QLabel*>("office-ctl-code")->text().remove(u' ');
        QCOMPARE(code.size(), 6);
        QTest::keyClicks(env.window->findChild<QLineEdit*>("office-ctl-field"), code);
        env.window->findChild<QPushButton*>("office-ctl-confirm")->click();
        QVERIFY(waitUntil([&] { return OfficeControlsEnv::bar() == copy.value("ov3_ctl_done_dry").toString(); }, 10000));
    }

    // The demo server takes the code as it is shown ("123 456") or without the blank; a wrong
    // code is still refused.
    void codeMatchesWithOrWithoutTheBlank_data() {
        QTest::addColumn<bool>("withBlank");
        QTest::newRow("as shown") << true;
        QTest::newRow("digits only") << false;
    }
    void codeMatchesWithOrWithoutTheBlank() {
        QFETCH(bool, withBlank);
        DemoControlsEnv env;
        const QJsonObject v3 = runTask(env.source->get("v3", "en"));
        QString task;
        for (const QJsonValue& t : v3.value("vps").toObject().value("tasks").toArray())
            if (t.toObject().value("state").toString() == u"queue" && task.isEmpty()) task = t.toObject().value("name").toString();
        QVERIFY(!task.isEmpty());
        const auto ask = [&] { return runTask(env.source->postOrdered("ctl", "en", officectl::requestBody("pause", task, std::nullopt))); };
        const auto confirm = [&](const QJsonValue& id, const QString& code) {
            OrderedJsonObject body;
            body.insert(QStringLiteral("op"), QStringLiteral("confirm"));
            body.insert(QStringLiteral("id"), id);
            body.insert(QStringLiteral("code"), code);
            return runTask(env.source->postOrdered("ctl", "en", body));
        };
        const QJsonObject wrongAsked = ask();
        const QString wrongCode = wrongAsked.value("code").toString();
        QCOMPARE(wrongCode.size(), 6);
        const QString other = QString::number((wrongCode.toInt() + 1) % 1000000).rightJustified(6, u'0');
        QCOMPARE(confirm(wrongAsked.value("id"), officectl::codeShown(other)).value("error").toString(), QStringLiteral("code"));
        const QJsonObject asked = ask();
        const QString code = asked.value("code").toString();
        const QJsonObject done = confirm(asked.value("id"), withBlank ? officectl::codeShown(code) : code);
        QCOMPARE(done.value("ok"), QJsonValue(true));
        QCOMPARE(done.value("state").toString(), QStringLiteral("dry_run"));
    }

    void demoAgentAnswers() {
        DemoControlsEnv env;
        OfficeAgentChat* chat = openOfficeAgentConversation(env.view, QJsonObject{}, "en", env.source,
                                                            QJsonObject{{"thread", "agent:9001"}, {"title", "OVIK"}});
        QVERIFY(chat);
        QVERIFY(waitUntil([&] { return chat->talks() && !chat->shownMessages().isEmpty(); }, 10000));
        QVERIFY(chat->mayWrite());
        chat->setInputText("How long is the queue?");
        runTask(chat->send());
        QVERIFY(chat->turnActive());
        // The demo agent thinks, writes and answers within a few seconds (polls every 0.5 s).
        QVERIFY(waitUntil([&] { return !chat->turnActive() && chat->shownMessages().size() == 3; }, 20000));
        QVERIFY(chat->shownMessages().last().toObject().value("text").toString().contains("How long is the queue?"));
    }

    // The demo agent greets by the hour in Japan (it said "Good morning!" late at night) and
    // answers with the number of tasks waiting in the queue, as the bar counts them (it always
    // said 3).
    void demoAgentGreetsByTheHourAndCountsTheQueue_data() {
        QTest::addColumn<int>("utcHour");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("07:00 in Japan") << 22 << "Good morning!";
        QTest::newRow("14:00 in Japan") << 5 << "Good afternoon!";
        QTest::newRow("22:38 in Japan") << 13 << "Good evening!";
    }
    void demoAgentGreetsByTheHourAndCountsTheQueue() {
        QFETCH(int, utcHour);
        QFETCH(QString, greeting);
        const QDateTime at(QDate(2026, 12, 19), QTime(utcHour, 38), QTimeZone::utc());
        QVERIFY(devserver::demoAgentGreeting(at).startsWith(greeting));
        QVERIFY(devserver::demoAgentReply("Queue?", "en", 2).contains("There are 2 jobs in the queue"));
        QVERIFY(devserver::demoAgentReply("Queue?", "en", 1).contains("There is 1 job in the queue"));
        QVERIFY(devserver::demoAgentReply("Queue?", "en", 0).contains("no jobs in the queue"));
        QVERIFY(devserver::demoAgentReply("Queue?", "jp", 2).contains("2 件"));
        QVERIFY(devserver::demoAgentReply("Queue?", "pt", 2).contains("Há 2 trabalhos"));
    }

    // OVIK greets by the hour at which the person first opens the conversation: made when the
    // demo server started in the morning, it still said "Good morning!" at 22:38.
    void demoAgentGreetsWhenTheConversationOpens() {
        QDateTime now(QDate(2026, 12, 19), QTime(22, 0), QTimeZone::utc());  // 07:00 in Japan
        FakeOfficeServer office;
        devserver::installOfficeTalk(office, [&] { return now; });
        now = QDateTime(QDate(2026, 12, 20), QTime(13, 38), QTimeZone::utc());  // 22:38 in Japan
        RecordedRequest open;
        open.method = "GET";
        open.query = {{QStringLiteral("thread"), QStringLiteral("agent:9001")}};
        const auto read = [&] {
            return QJsonDocument::fromJson(office.handlers.value("talk")(open).body).object().value("messages").toArray();
        };
        QJsonArray messages = read();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.at(0).toObject().value("text").toString().startsWith("Good evening!"),
                 qPrintable(messages.at(0).toObject().value("text").toString()));
        // Opened again the next morning, the conversation keeps its one greeting.
        now = now.addSecs(10 * 3600);
        messages = read();
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.at(0).toObject().value("text").toString().startsWith("Good evening!"));
    }

    // OVIK's "There are N jobs in the queue" is the bar's "Queue N": both count the tasks of the
    // work queue the office was last sent whose state is "queue" (it counted names, so two
    // waiting tasks of one name made one job).
    void demoAgentCountsTheQueueAsTheBar() {
        FakeOfficeServer office;
        const auto task = [](const char* key, const char* name, const char* state) {
            return QJsonObject{{"key", key}, {"name", name}, {"state", state}};
        };
        const QJsonArray tasks{task("t1", "Invoice export", "queue"), task("t2", "Invoice export", "queue"),
                               task("t3", "Login page", "running"), task("t4", "Misc report", "queue")};
        office.handlers.insert("v3", [tasks](const RecordedRequest&) {
            return Reply::json(QJsonObject{{"vps", QJsonObject{{"available", true}, {"tasks", tasks}}}});
        });
        devserver::installOfficeTalk(office);
        RecordedRequest poll;
        poll.method = "GET";
        office.handlers.value("v3")(poll);
        RecordedRequest ask;
        ask.method = "POST";
        ask.json = QJsonObject{{"op", "talk"}, {"thread", "agent:9001"}, {"text", "How long is the queue?"}, {"lang", "en"}, {"nonce", "n1"}};
        office.handlers.value("talk")(ask);
        RecordedRequest read;
        read.method = "GET";
        read.query = {{QStringLiteral("thread"), QStringLiteral("agent:9001")}};
        QString answer;
        for (int i = 0; i < 20 && answer.isEmpty(); ++i) {
            const QJsonArray messages = QJsonDocument::fromJson(office.handlers.value("talk")(read).body).object().value("messages").toArray();
            const QJsonObject last = messages.last().toObject();
            if (last.value("role").toString() == u"agent" && last.value("text").toString().contains("queue")) answer = last.value("text").toString();
        }
        QVERIFY2(answer.contains("There are 3 jobs in the queue"), qPrintable(answer));
    }

    // The office page puts the panel on its view's conversation hook and the controls in the
    // details dialog's seam.
    void officePageWiresTheDialogs() {
        DemoControlsEnv env;
        OfficeScreen screen;
        screen.resize(800, 600);
        screen.show();
        QVERIFY(screen.view());
        QVERIFY(screen.view()->scene().opensConversations());
        QVERIFY(bool(OfficeDetailsHooks::controlSection()));
    }
};

QUILTA_TEST(OfficeControlsDemoTest)
#include "test_office_controls_demo.moc"
