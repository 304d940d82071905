// The call-history records, the folding of runs, the missed-calls badge (on a hand-driven clock,
// against the fake chat server) and the new-call picker's candidates.
#include "calls/call_history.h"
#include "calls/call_picker_rules.h"
#include "calls/screens/call_history_look.h"
#include "widgets/ui_style.h"
#include "core/net/api_test_env.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/text/app_lang.h"
#include "support/fake_call_history.h"
#include "support/test_json.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

namespace quilta::test {

namespace {

QJsonObject historyJson(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

CallRecord historyRecord(const char* text) { return CallRecord(historyJson(text)); }

ChatUser historyUser(const QJsonObject& map) { return ChatUser::fromJson(map); }

}  // namespace

class TestCallHistory : public QObject {
    Q_OBJECT
private slots:
    void recordGetters_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("missed");
        QTest::addColumn<bool>("canCall");
        QTest::newRow("missed flag, incoming") << R"j({"missed":true,"disposition":"incoming","conversation_id":5})j" << true << true;
        QTest::newRow("missed disposition") << R"j({"disposition":"missed","conversation_id":5})j" << true << true;
        QTest::newRow("can_call false wins") << R"j({"can_call":false,"conversation_id":5})j" << false << false;
        QTest::newRow("can_call true wins over phone") << R"j({"can_call":true,"source":"phone"})j" << false << true;
        QTest::newRow("group") << R"j({"is_group":true,"conversation_id":5})j" << false << false;
        QTest::newRow("phone") << R"j({"source":"phone","conversation_id":5})j" << false << false;
        QTest::newRow("no conversation") << R"j({"conversation_id":0})j" << false << false;
        QTest::newRow("text id and flags") << R"j({"conversation_id":"7","is_group":"false","missed":"1"})j" << true << true;
        QTest::newRow("wrong types") << R"j({"conversation_id":[1],"missed":{},"disposition":3})j" << false << false;
    }
    void recordGetters() {
        QFETCH(QString, json);
        QFETCH(bool, missed);
        QFETCH(bool, canCall);
        const CallRecord r(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(r.missed(), missed);
        QCOMPARE(r.canCall(), canCall);
    }

    void recordKeepsItsMap() {
        const QJsonObject map = historyJson(R"j({"id":9,"peer_name":"Ana","extra":{"x":1},"started_at":"2026-01-02T03:04:05Z"})j");
        const CallRecord r(map);
        QCOMPARE(r.map(), map);
        QCOMPARE(r.id(), 9);
        QCOMPARE(r.name(), QStringLiteral("Ana"));
        QCOMPARE(r.with(QStringLiteral("conversation_id"), 3).conversationId(), 3);
        QCOMPARE(r.conversationId(), 0);
    }

    void grouping_data() {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("empty") << "[]" << QList<int>{};
        QTest::newRow("A A B A") << R"j([{"conversation_id":1,"peer_user_id":2},{"conversation_id":1,"peer_user_id":2},
                                       {"conversation_id":3,"peer_user_id":4},{"conversation_id":1,"peer_user_id":2}])j"
                                 << QList<int>{2, 1, 1};
        QTest::newRow("same conversation, other source")
            << R"j([{"conversation_id":1,"source":"phone"},{"conversation_id":1},{"conversation_id":1,"source":""}])j"
            << QList<int>{1, 2};
        QTest::newRow("missing numbers read as 0") << R"j([{"source":"phone"},{"conversation_id":0,"peer_user_id":"0","source":"phone"}])j"
                                                   << QList<int>{2};
        QTest::newRow("direction and mode play no part")
            << R"j([{"conversation_id":1,"disposition":"missed","mode":"video"},{"conversation_id":1,"disposition":"outgoing"}])j"
            << QList<int>{2};
    }
    void grouping() {
        QFETCH(QString, items);
        QFETCH(QList<int>, sizes);
        QList<CallRecord> records;
        for (const QJsonValue& v : QJsonDocument::fromJson(items.toUtf8()).array()) records.append(CallRecord(v.toObject()));
        const QList<QList<CallRecord>> groups = groupConsecutiveCalls(records);
        QList<int> got;
        for (const auto& g : groups) got.append(int(g.size()));
        QCOMPARE(got, sizes);
    }

    void canStartCall_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("can");
        QTest::newRow("absent") << "{}" << true;
        QTest::newRow("false") << R"j({"can_start_call":false})j" << false;
        QTest::newRow("true") << R"j({"can_start_call":true})j" << true;
        QTest::newRow("null reads false") << R"j({"can_start_call":null})j" << false;
    }
    void canStartCall() {
        QFETCH(QString, reply);
        QFETCH(bool, can);
        QCOMPARE(callHistoryCanStartCall(QJsonDocument::fromJson(reply.toUtf8()).object()), can);
    }

    void listItemsAndMerge() {
        const QJsonObject reply = historyJson(R"j({"items":[{"id":3},7,"x",{"id":2},{"id":3,"peer_name":"later"}]})j");
        QList<CallRecord> into{historyRecord(R"j({"id":2,"peer_name":"first"})j")};
        mergeCallRecords(into, callRecordsOf(reply));
        QCOMPARE(into.size(), 2);
        QCOMPARE(into[0].name(), QStringLiteral("first"));
        QCOMPARE(into[1].id(), 3);
        QCOMPARE(into[1].name(), QString());
        QVERIFY(callRecordsOf(historyJson(R"j({"items":{"id":1}})j")).isEmpty());
    }

    void lookTexts_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("line");
        QTest::newRow("0") << qint64(0) << QStringLiteral("Duration: 0:00");
        QTest::newRow("125") << qint64(125) << QStringLiteral("Duration: 2:05");
        QTest::newRow("3600 stays in minutes") << qint64(3600) << QStringLiteral("Duration: 60:00");
    }
    void lookTexts() {
        QFETCH(qint64, seconds);
        QFETCH(QString, line);
        AppLang::set(QStringLiteral("en"));
        QCOMPARE(callDurationLine(seconds), line);
        QCOMPARE(callDateText(QStringLiteral("not a date")), QStringLiteral("not a date"));
        QCOMPARE(callDispositionLabel(historyRecord(R"j({"disposition":"forwarded"})j")), QStringLiteral("forwarded"));
        QCOMPARE(callDispositionLabel(historyRecord(R"j({"disposition":"declined"})j")), QStringLiteral("Declined"));
        const QString date = callDateText(QStringLiteral("2026-03-04T05:06:00Z"));
        QCOMPARE(date, QDateTime(QDate(2026, 3, 4), QTime(5, 6), Qt::UTC).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    }

    // The arrow follows "direction"; the disposition only picks the colour (red when missed).
    void directionIcon_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("red");
        QTest::newRow("declined, placed by us") << R"j({"direction":"outgoing","disposition":"declined"})j" << "call_made" << false;
        QTest::newRow("declined by us") << R"j({"direction":"incoming","disposition":"declined"})j" << "call_received" << false;
        QTest::newRow("outgoing") << R"j({"direction":"outgoing","disposition":"outgoing"})j" << "call_made" << false;
        QTest::newRow("missed") << R"j({"direction":"incoming","disposition":"missed"})j" << "call_missed" << true;
        QTest::newRow("not answered by them") << R"j({"direction":"outgoing","missed":true})j" << "call_missed_outgoing" << true;
        QTest::newRow("no direction: outgoing disposition") << R"j({"disposition":"outgoing"})j" << "call_made" << false;
        QTest::newRow("no direction: incoming") << R"j({"disposition":"incoming"})j" << "call_received" << false;
        QTest::newRow("odd direction") << R"j({"direction":7,"disposition":"missed"})j" << "call_missed" << true;
    }
    void directionIcon() {
        QFETCH(QString, record);
        QFETCH(QString, icon);
        QFETCH(bool, red);
        const CallRecord r = historyRecord(record.toUtf8().constData());
        QCOMPARE(callDirectionIcon(r), icon);
        QCOMPARE(callAccent(r) == QColor(Tone::danger), red);
    }

    // ---- The badge ----

    void badgeCountsAndKeepsOnFailure() {
        ApiTestEnv env;
        ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        FakeCallHistory history;
        history.add(historyJson(R"j({"disposition":"missed","conversation_id":1})j"));
        history.add(historyJson(R"j({"missed":true,"conversation_id":1})j"));
        history.install(env.servers.chat());
        CallHistoryBadge::resetForTest();
        CallHistoryBadge& badge = CallHistoryBadge::I();
        const Route route = Route::get(QString::fromLatin1(FakeCallHistory::kPath));

        // Signed out: the count is 0 and nothing is sent.
        badge.count.set(7);
        badge.refresh();
        QCOMPARE(badge.count.value(), 0);
        QCOMPARE(env.servers.chat().requestCount(route), 0);

        env.signIn(QStringLiteral("tok-a"));
        badge.start();
        QVERIFY(waitUntil([&] { return !badge.isBusy(); }, 5000));
        QCOMPARE(badge.count.value(), 2);
        const RecordedRequest first = env.servers.chat().requests(route).constFirst();
        QCOMPARE(first.queryValue(QStringLiteral("action")), QStringLiteral("list"));
        QCOMPARE(first.queryValue(QStringLiteral("limit")), QStringLiteral("1"));

        // The 30-s tick asks again; a failure keeps the count.
        history.failNext(QStringLiteral("list"), Reply::error(500, QStringLiteral("boom")));
        clock.advance(CallHistoryBadge::kPeriodMs);
        QVERIFY(env.servers.chat().waitForRequests(route, 2));
        QVERIFY(waitUntil([&] { return !badge.isBusy(); }, 5000));
        QCOMPARE(badge.count.value(), 2);

        // One request in flight: a second refresh sends nothing.
        history.setDelay(QStringLiteral("list"), 200);
        badge.refresh();
        badge.refresh();
        QVERIFY(waitUntil([&] { return !badge.isBusy(); }, 5000));
        QCOMPARE(env.servers.chat().requestCount(route), 3);

        badge.stop();
        clock.advance(CallHistoryBadge::kPeriodMs * 3);
        QCOMPARE(env.servers.chat().requestCount(route), 3);
        QCOMPARE(badge.count.value(), 2);
    }

    void badgeDropsReplyUnderAnotherToken() {
        ApiTestEnv env;
        FakeCallHistory history;
        history.add(historyJson(R"j({"disposition":"missed","conversation_id":1})j"));
        history.install(env.servers.chat());
        CallHistoryBadge::resetForTest();
        CallHistoryBadge& badge = CallHistoryBadge::I();
        env.signIn(QStringLiteral("tok-a"));
        badge.refresh();  // token change: count 0, then the request
        QVERIFY(waitUntil([&] { return !badge.isBusy(); }, 5000));
        QCOMPARE(badge.count.value(), 1);

        history.add(historyJson(R"j({"disposition":"missed","conversation_id":1})j"));
        history.setDelay(QStringLiteral("list"), 300);
        badge.refresh();
        QVERIFY(badge.isBusy());
        env.signIn(QStringLiteral("tok-b"), 8);
        QVERIFY(waitUntil([&] { return !badge.isBusy(); }, 5000));
        QCOMPARE(badge.count.value(), 1);  // the reply for tok-a was dropped
        history.setDelay(QStringLiteral("list"), 0);
        badge.refresh();
        QCOMPARE(badge.count.value(), 0);  // another token: back to 0 before anything else
        QVERIFY(waitUntil([&] { return !badge.isBusy(); }, 5000));
        QCOMPARE(badge.count.value(), 2);
    }

    // ---- The picker's candidates ----

    void pickerCandidates() {
        const QList<ChatUser> contacts{
            historyUser(historyJson(R"j({"id":2,"name":"Aiko","conversation_id":101})j")),
            historyUser(historyJson(R"j({"id":3,"name":"Bot","is_bot":true})j")),
            historyUser(historyJson(R"j({"id":4,"name":"Relay","is_phone_relay":true})j")),
            historyUser(historyJson(R"j({"id":5,"name":"Agent","is_agent":true})j")),
            historyUser(historyJson(R"j({"id":6,"name":"Not an agent","is_agent":true,"is_ai_agent":false})j")),
            historyUser(historyJson(R"j({"id":7,"name":"Call Test","is_bot":true,"is_call_test":true})j")),
            historyUser(historyJson(R"j({"id":8,"name":"Dana"})j")),
        };
        // Dana is a personal contact; Emil's request and Farah's are still open, so neither can
        // be called yet (not even through a conversation with them).
        const QList<ChatUser> personal{
            historyUser(historyJson(R"j({"id":8,"name":"Dana (personal)","contact_status":"accepted"})j")),
            historyUser(historyJson(R"j({"id":9,"name":"Emil","contact_status":"outgoing"})j")),
            historyUser(historyJson(R"j({"id":10,"name":"Farah","contact_status":"incoming","conversation_id":105})j")),
        };
        const QList<Conversation> conversations{
            Conversation::fromJson(historyJson(R"j({"id":101,"type":"direct","other_user":{"id":2,"name":"Aiko T."}})j")),
            Conversation::fromJson(historyJson(R"j({"id":102,"type":"direct","other_user":{"id":3,"name":"Bot","is_bot":true}})j")),
            Conversation::fromJson(historyJson(R"j({"id":103,"type":"self","is_self":true})j")),
            Conversation::fromJson(historyJson(R"j({"id":104,"type":"direct","source":"site","other_user":{"id":20,"name":"Visitor"}})j")),
            Conversation::fromJson(historyJson(R"j({"id":105,"type":"direct","other_user":{"id":10,"name":"Farah"}})j")),
            Conversation::fromJson(historyJson(R"j({"id":201,"type":"group","is_group":true,"group_name":"Launch"})j")),
        };
        const QList<GroupItem> groups{GroupItem(historyJson(R"j({"conversation_id":201,"name":"Launch (group list)"})j")),
                                      GroupItem(historyJson(R"j({"id":-202,"name":"Support"})j"))};
        const QList<CallPickerCandidate> got = callPickerCandidates(contacts, personal, conversations, groups);
        QStringList keys;
        for (const CallPickerCandidate& c : got) keys << c.key + QLatin1Char('=') + c.entry.name();
        QCOMPARE(keys, (QStringList{QStringLiteral("user:2=Aiko T."), QStringLiteral("user:6=Not an agent"),
                                    QStringLiteral("user:7=Call Test"), QStringLiteral("user:8=Dana (personal)"),
                                    QStringLiteral("group:201=Launch"), QStringLiteral("group:202=Support")}));
        const CallRecord aiko = got[0].entry;
        QCOMPARE(aiko.conversationId(), 101);
        QCOMPARE(aiko.peerId(), 2);
        QCOMPARE(aiko.source(), QStringLiteral("quilta"));
        QCOMPARE(got[3].entry.conversationId(), 0);
        QVERIFY(got[5].entry.isGroup());
        QCOMPARE(got[5].entry.conversationId(), 202);

        const CallPickerIndex index(got);
        QStringList names;
        for (const CallRecord& r : index.filter(QStringLiteral("A"))) names << r.name();
        QCOMPARE(names, (QStringList{QStringLiteral("Aiko T."), QStringLiteral("Call Test"), QStringLiteral("Dana (personal)"),
                                     QStringLiteral("Launch"), QStringLiteral("Not an agent")}));
        QCOMPARE(index.filter(QStringLiteral(" t")).size(), 2);  // "Aiko T." and "Call Test": not trimmed
        QCOMPARE(index.filter(QString()).size(), got.size());
    }
};

}  // namespace quilta::test

using quilta::test::TestCallHistory;
QUILTA_TEST(TestCallHistory)
#include "test_call_history.moc"
