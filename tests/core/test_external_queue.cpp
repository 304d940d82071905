/*
 * Checks reading an external queue from JSON, the loose conversion in its item getters, and the
 * choice of a bucket for each item. ExternalQueue::fromJson gives an optional, which is empty when
 * the input is not a usable map. The bucket rules are tested twice: first on the free function
 * siteFlowBucket with plain values, then through ExternalQueueItem::flowBucket, which has to
 * derive those values from the JSON. The last tests collect the waiting ids, then write a queue
 * out and read it back.
 */
#include "core/models/external_queue.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

using namespace quilta::test;

class TestExternalQueue : public QObject {
    Q_OBJECT
private slots:
    void noQueue_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("none") << QJsonValue();
        QTest::newRow("empty map") << Jq("{}");
        QTest::newRow("list") << Jq("[{'kind':'site'}]");
        QTest::newRow("text") << Jq("\"queue\"");
        QTest::newRow("number") << Jq("3");
        // Text cut off in the middle doesn't parse, so the null document yields an empty object
        // and the case ends like the empty map above.
        QTest::newRow("truncated") << QJsonValue(QJsonDocument::fromJson("{'items':[{'kind':").object());
    }
    void noQueue() {
        QFETCH(QJsonValue, value);
        QVERIFY(!ExternalQueue::fromJson(value));
    }

    void readsItemsInOrderSkippingNonMaps() {
        const auto q = ExternalQueue::fromJson(
            Jq("{'items':['text',7,{'name':'B'},null,[1],{'name':'A'}],'pending_extra':'4'}"));
        QVERIFY(q);
        QCOMPARE(q->items().size(), 2);
        // B before A shows that list order is kept rather than sorted, and that the dropped text,
        // number, null and list leave no gaps: index 2 of the input becomes 0 and index 5 becomes
        // 1.
        QCOMPARE(q->items()[0].name(), QStringLiteral("B"));
        QCOMPARE(q->items()[1].name(), QStringLiteral("A"));
        QCOMPARE(q->pendingExtra(), 4);
    }

    void onlyPendingExtra() {
        const auto q = ExternalQueue::fromJson(Jq("{'pending_extra':3}"));
        QVERIFY(q);
        QVERIFY(q->items().isEmpty());
        QCOMPARE(q->pendingExtra(), 3);
    }

    void itemsNotAList() {
        // Both keys are there but hold the wrong type. The result is still a queue, with no items
        // and a count of 0, unlike the empty map, which gives none.
        const auto q = ExternalQueue::fromJson(Jq("{'items':{'0':{'kind':'site'}},'pending_extra':[1]}"));
        QVERIFY(q);
        QVERIFY(q->items().isEmpty());
        QCOMPARE(q->pendingExtra(), 0);
    }

    void itemGetters() {
        // The types are mixed: '12' is read as 12, 1 and 'true' as true, 0 as false, and 2.7 is
        // cut to 2, not rounded to 3. The empty site_status makes siteStatus() fall back to
        // status, giving open.
        const ExternalQueueItem item(Jq("{"
"            'kind':'portal','pending':'1','assigned_user_id':'12','site_status':'','status':'open',"
"            'is_participant':1,'last_message_at':'2024-05-01 10:00:00','thread_id':'88','badge':2.7,"
"            'conversation_id':-1,'name':'Visitor 7','company':'ACME','preview':'hello',"
"            'assigned_user_name':'Rui','context_code':'D-1','context_title':'Demand','context_sector':'legal',"
"            'has_messages':'true','has_group':0,'unread_count':'3'}").toObject());
        QCOMPARE(item.kind(), QStringLiteral("portal"));
        QVERIFY(!item.isSite());
        QVERIFY(item.pending());
        QCOMPARE(item.assignedUserId(), 12);
        QCOMPARE(item.siteStatus(), QStringLiteral("open"));
        QVERIFY(item.isParticipant());
        QCOMPARE(item.lastMessageAt(), QStringLiteral("2024-05-01 10:00:00"));
        QCOMPARE(item.threadId(), 88);
        QCOMPARE(item.badge(), 2);
        QCOMPARE(item.conversationId(), -1);
        QCOMPARE(item.name(), QStringLiteral("Visitor 7"));
        QCOMPARE(item.company(), QStringLiteral("ACME"));
        QCOMPARE(item.preview(), QStringLiteral("hello"));
        QCOMPARE(item.assignedUserName(), QStringLiteral("Rui"));
        QCOMPARE(item.contextCode(), QStringLiteral("D-1"));
        QCOMPARE(item.contextTitle(), QStringLiteral("Demand"));
        QCOMPARE(item.contextSector(), QStringLiteral("legal"));
        QVERIFY(item.hasMessages());
        QVERIFY(!item.hasGroup());
        QCOMPARE(item.unreadCount(), 3);
    }

    void itemOfJunk() {
        QJsonObject m;
        for (const char* k : {"kind", "pending", "assigned_user_id", "site_status", "status", "is_participant",
                              "last_message_at", "thread_id", "badge", "conversation_id", "unread_count"})
            m.insert(QLatin1String(k), QJsonArray{QJsonObject{{"x", QJsonValue()}}});
        const ExternalQueueItem item(m);
        QCOMPARE(item.assignedUserId(), 0);
        QVERIFY(!item.pending());
        QCOMPARE(item.threadId(), 0);
        QCOMPARE(item.flowBucket(), QStringLiteral("active"));  // a portal thread ("kind" is not "site")
        const ExternalQueueItem empty;
        QCOMPARE(empty.kind(), QString());
        QCOMPARE(empty.flowBucket(), QStringLiteral("active"));  // no kind: a portal thread, not waiting
    }

    // The rows fix the order of the checks. Status comes first, in any letter case: resolved or
    // closed gives resolved, archived gives archived. Otherwise a portal thread goes by the
    // pending flag alone and a site thread by the assignee alone, where a value above 0 means
    // active. So an empty status with assignee 5 and pending set is active for a site but pending
    // for a portal.
    void siteFlowBucket_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("assignee");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("site resolved any assignee") << "Resolved" << qint64(0) << false << false << "resolved";
        QTest::newRow("site closed") << "CLOSED" << qint64(5) << true << false << "resolved";
        QTest::newRow("archived") << "Archived" << qint64(5) << false << false << "archived";
        QTest::newRow("portal archived") << "archived" << qint64(0) << true << true << "archived";
        QTest::newRow("site unassigned") << "" << qint64(0) << false << false << "pending";
        QTest::newRow("site negative assignee") << "open" << qint64(-3) << true << false << "pending";
        QTest::newRow("site assigned") << "" << qint64(5) << false << false << "active";
        QTest::newRow("site pending flag ignored") << "" << qint64(5) << true << false << "active";
        QTest::newRow("portal pending") << "" << qint64(5) << true << true << "pending";
        QTest::newRow("portal not pending") << "" << qint64(0) << false << true << "active";
        // The status is compared without trimming, so " closed " is an unknown status and the
        // later checks decide.
        QTest::newRow("closed with spaces not recognised") << " closed " << qint64(0) << false << false << "pending";
        QTest::newRow("closed with spaces portal") << " closed " << qint64(0) << false << true << "active";
        QTest::newRow("unknown status") << "waiting" << qint64(1) << false << false << "active";
    }
    void siteFlowBucket() {
        QFETCH(QString, status);
        QFETCH(qint64, assignee);
        QFETCH(bool, pending);
        QFETCH(bool, portal);
        QFETCH(QString, bucket);
        // Qualified because the test slot has the same name and would hide the free function
        // inside this class.
        QCOMPARE(quilta::siteFlowBucket(status, assignee, pending, portal), bucket);
    }

    void itemFlowBucket_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("bucket");
        QTest::newRow("visitor resolved") << QByteArray("{'kind':'site','status':'Resolved','assigned_user_id':0}")
                                          << "resolved";
        QTest::newRow("visitor assignee text 0") << QByteArray("{'kind':'site','assigned_user_id':'0'}") << "pending";
        QTest::newRow("visitor assignee 5") << QByteArray("{'kind':'site','assigned_user_id':5}") << "active";
        QTest::newRow("portal pending") << QByteArray("{'kind':'portal','pending':true,'assigned_user_id':5}")
                                        << "pending";
        QTest::newRow("portal answered") << QByteArray("{'kind':'portal','pending':false}") << "active";
        QTest::newRow("missing kind is portal") << QByteArray("{'pending':1}") << "pending";
        QTest::newRow("empty site_status uses status")
            << QByteArray("{'kind':'site','site_status':'','status':'archived'}") << "archived";
        // A non-empty site_status hides status, so archived is not seen; with no assignee the id
        // is 0 and the thread is pending.
        QTest::newRow("site_status wins") << QByteArray("{'kind':'site','site_status':'open','status':'archived'}")
                                          << "pending";
        QTest::newRow("closed with spaces") << QByteArray("{'kind':'site','status':' closed ','assigned_user_id':2}")
                                            << "active";
    }
    void itemFlowBucket() {
        QFETCH(QByteArray, item);
        QFETCH(QString, bucket);
        QCOMPARE(ExternalQueueItem(Jq(item).toObject()).flowBucket(), bucket);
    }

    void waitingPortalIds() {
        const auto q = ExternalQueue::fromJson(Jq("{'items':["
"            {'kind':'portal','pending':true,'conversation_id':10},"
"            {'kind':'portal','pending':false,'conversation_id':11},"
"            {'kind':'site','pending':true,'conversation_id':12},"
"            {'kind':'whatsapp','pending':'1','conversation_id':'13'}]}"));
        QVERIFY(q);
        // 10 and 13 are left: 11 is not pending, 12 is a site thread, and whatsapp counts as a
        // portal because only the kind site is set apart. The id '13' is text in the JSON and
        // still comes out as a number.
        QCOMPARE(q->waitingPortalIds(), (QSet<qint64>{10, 13}));
    }

    void toJsonReadsBack() {
        const auto q = ExternalQueue::fromJson(
            Jq("{'items':[{'kind':'site','name':'V','extra':{'a':1}},5,{'kind':'portal'}],'pending_extra':2,'x':1}"));
        QVERIFY(q);
        const OrderedJsonObject j = q->toJson();
        // The unknown top-level key x and the non-map entry 5 are not written out, whereas an
        // item's own unknown key, extra, survives in its raw object.
        QCOMPARE(j.keys(), (QStringList{"items", "pending_extra"}));
        const auto back = ExternalQueue::fromJson(QJsonDocument::fromJson(j.toJsonText()).object());
        QVERIFY(back);
        QCOMPARE(*back, *q);
        QCOMPARE(back->items()[0].raw().value("extra").toObject().value("a").toInt(), 1);
    }
};
QUILTA_TEST(TestExternalQueue)

#include "test_external_queue.moc"
