// The task board against the local demo server, as scripts/run shows it: the default board with
// its people, buckets and rules, completing a task that the chat engine's list then reads as
// done, a comment kept on a numeric task, and the server's stamps in Japan time.
#include "api/work/calendar_records.h"
#include "api/work/tasks_api.h"
#include "api/work/work_api.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <ctime>

using namespace quilta;
using namespace quilta::test;

class TaskBoardDemoServerTest : public QObject {
    Q_OBJECT
private slots:
    void board() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        WorkApi::resetForTest();
        const TasksBoard board = runTask(WorkApi::tasks(WorkApi::defaultBoardParams()));
        QCOMPARE(board.people().size(), 6);
        QVERIFY(board.tasks().size() >= 8);
        QSet<QString> buckets;
        for (const WorkTask& t : board.tasks()) buckets << t.bucket();
        QVERIFY(buckets.contains("overdue") && buckets.contains("today"));
        QCOMPARE(runTask(WorkApi::recurring()).rules.size(), 2);
        const WorkParams team{{"tab", "team"}, {"period", "all"}, {"view", "list"}, {"status", "all"}, {"archive", "all"}};
        QCOMPARE(runTask(WorkApi::tasks(team)).tasks().size(), 25);

        DorvexPostOptions options;
        options.form = ApiParams{{"action", "update_status"}, {"id", "102"}, {"task_id", "102"}, {"status", "done"}};
        runTask(Api::I().dorvexPost(QStringLiteral("api/tasks.php"), options));
        const QJsonObject one = runTask(Api::I().dorvexGet(QStringLiteral("api/tasks.php"), ApiParams{{"id", "102"}}));
        QCOMPARE(one.value("task").toObject().value("status").toString(), QString("done"));

        QVERIFY(runTask(TasksApi::postComment(102, QStringLiteral("Sent the quote"))) > 0);
        const TaskComments comments = runTask(TasksApi::fetchComments(102));
        QCOMPARE(comments.comments.last().body, QString("Sent the quote"));
        QVERIFY(comments.comments.last().mine);
    }

    // The figures over the board follow its filters, "Completed" too: a search that matches no
    // task leaves every figure at 0.
    void kpisFollowTheSearch() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        WorkApi::resetForTest();
        const TasksBoard all = runTask(WorkApi::tasks(WorkApi::defaultBoardParams()));
        QVERIFY(all.kpi("done_month") > 0);
        WorkParams none;
        for (const auto& [key, value] : WorkApi::defaultBoardParams())
            if (key != QLatin1String("q")) none.append({key, value});
        none.append({QStringLiteral("q"), QStringLiteral("zz-no-such-task")});
        const TasksBoard nothing = runTask(WorkApi::tasks(none));
        QCOMPARE(nothing.kpi(QStringLiteral("total")), 0);
        QCOMPARE(nothing.kpi(QStringLiteral("overdue")), 0);
        QCOMPARE(nothing.kpi(QStringLiteral("today")), 0);
        QCOMPARE(nothing.kpi(QStringLiteral("next7")), 0);
        QCOMPARE(nothing.kpi(QStringLiteral("done_month")), 0);
    }

    // The board's own words come in the app's language (without them the view switcher would
    // read the Portuguese fallback in every language).
    void boardWordsFollowTheAppsLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("list");
        QTest::newRow("en") << "en" << "List";
        QTest::newRow("ja") << "ja" << "一覧";
        QTest::newRow("pt") << "pt" << "Lista";
        QTest::newRow("vi") << "vi" << "Danh sách";
    }
    void boardWordsFollowTheAppsLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, list);
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        WorkApi::resetForTest();
        AppLang::set(lang);
        const TasksBoard board = runTask(WorkApi::tasks(WorkApi::defaultBoardParams()));
        AppLang::set(QString());
        QCOMPARE(board.l(QStringLiteral("view_list"), QStringLiteral("?")), list);
    }

    // The calendar's kinds of entry (the sidebar's sources, an entry's kind) come in the app's
    // language too.
    void calendarKindsFollowTheAppsLanguage() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const QDate today = QDate::currentDate();
        const QString from = today.addDays(-40).toString(Qt::ISODate), to = today.addDays(40).toString(Qt::ISODate);
        for (const auto& [lang, meetings] : {std::pair{QStringLiteral("en"), QStringLiteral("Meetings")},
                                            std::pair{QStringLiteral("ja"), QStringLiteral("会議")},
                                            std::pair{QStringLiteral("pt"), QStringLiteral("Reuniões")}}) {
            WorkApi::resetForTest();
            AppLang::set(lang);
            const CalendarRange range = runTask(WorkApi::calendar(from, to));
            AppLang::set(QString());
            QStringList labels;
            for (const CalSource& s : range.sources()) labels << s.label();
            QVERIFY2(labels.contains(meetings), qPrintable(lang + QStringLiteral(": ") + labels.join(", ")));
            bool kindShown = false;
            for (const CalItem& item : range.events()) kindShown = kindShown || (item.type() == u"meeting" && item.typeLabel() == meetings);
            QVERIFY2(kindShown, qPrintable(lang));
        }
    }

    // A task's calendar entry names the task's assignee as the board shows it (it named "Ana
    // Lima" for Demo User's tasks).
    void calendarNamesTheTasksAssignee() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        WorkApi::resetForTest();
        const WorkParams team{{"tab", "team"}, {"period", "all"}, {"view", "list"}, {"status", "all"}, {"archive", "all"}};
        QHash<qint64, QString> assignee;
        const TasksBoard board = runTask(WorkApi::tasks(team));
        for (const WorkTask& t : board.tasks()) assignee.insert(t.id(), t.assignedName());
        const QDate today = QDate::currentDate();
        const CalendarRange range =
            runTask(WorkApi::calendar(today.addDays(-40).toString(Qt::ISODate), today.addDays(40).toString(Qt::ISODate)));
        int tasks = 0;
        for (const CalItem& item : range.events()) {
            const qint64 id = item.raw().value("sourceId").toVariant().toLongLong();
            if (item.raw().value("source").toString() != QLatin1String("task") || !assignee.contains(id)) continue;
            ++tasks;
            QCOMPARE(item.raw().value("assignedUserName").toString(), assignee.value(id));
        }
        QVERIFY(tasks > 0);
    }

    // The demo server stamps comments and updates in Japan time, as the real server does (zone-
    // less texts that the app reads as Japan wall-clock time), whatever the machine's zone.
    void stampsAreJapanTime() {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        {
            DemoEngineEnv env;
            QVERIFY2(env.start(), qPrintable(env.error));
            QVERIFY(runTask(TasksApi::postComment(102, QStringLiteral("Checked the stock"))) > 0);
            const TaskComments comments = runTask(TasksApi::fetchComments(102));
            const std::optional<QDateTime> stamped = dorvexWall(comments.comments.last().createdAt);
            QVERIFY(stamped);
            QVERIFY2(qAbs(stamped->secsTo(dorvexNow())) < 120, qPrintable(comments.comments.last().createdAt));
            DorvexPostOptions options;
            options.form = ApiParams{{"action", "update_status"}, {"id", "102"}, {"task_id", "102"}, {"status", "doing"}};
            runTask(Api::I().dorvexPost(QStringLiteral("api/tasks.php"), options));
            const QJsonObject one = runTask(Api::I().dorvexGet(QStringLiteral("api/tasks.php"), ApiParams{{"id", "102"}}));
            const std::optional<QDateTime> updated = dorvexWall(one.value("task").toObject().value("updated_at").toString());
            QVERIFY(updated);
            QVERIFY(qAbs(updated->secsTo(dorvexNow())) < 120);
        }
        if (oldTz.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", oldTz);
        tzset();
    }
};

QUILTA_TEST(TaskBoardDemoServerTest)
#include "test_taskboard_demo_server.moc"
