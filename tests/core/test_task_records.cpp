/*
 * Checks how loosely shaped JSON becomes tasks and calendar events: aliases are tried in a fixed
 * order, ids are built when absent, and values are converted. toJson then writes one fixed set of
 * keys, and fromJson must read that form back as an equal record, with one exception for events.
 * Input of the wrong shape gives a record with defaults instead of an error.
 */
#include "core/models/task_records.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

using namespace quilta::test;

namespace {
using OptId = std::optional<qint64>;
}  // namespace

class TestTaskRecords : public QObject {
    Q_OBJECT
private slots:
    void normalizeStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("expected");
        // Case is ignored, so COMPLETED and Resolved match as well.
        for (const char* s : {"done", "completed", "COMPLETED", "complete", "concluida", "concluded", "closed", "Resolved", "finished"})
            QTest::newRow(s) << s << "DONE";
        for (const char* s : {"doing", "in_progress", "In Progress", "ongoing", "andamento", "progress", "inprogress"})
            QTest::newRow(s) << s << "DOING";
        for (const char* s : {"todo", "open", "", " done", "in-progress"}) QTest::newRow(s[0] ? s : "empty") << s << "TODO";
        // Accents are not folded: only the spelling without the accent counts as done.
        QTest::newRow("accented") << QString("Concluída") << "TODO";
    }
    void normalizeStatus() {
        QFETCH(QString, status);
        QFETCH(QString, expected);
        QCOMPARE(TaskItem::normalizeStatus(status), expected);
    }

    void task() {
        const TaskItem t = TaskItem::fromJson(J(R"({"name": "Call supplier", "task_id": 88, "state": "In Progress"})"));
        QCOMPARE(t.id, "88");
        QCOMPARE(t.title, "Call supplier");
        QCOMPARE(t.status, "DOING");
        // With no id the record gets "task-", the index, a dash and the title. The same record
        // read with another index therefore gets another id.
        QCOMPARE(TaskItem::fromJson(J(R"({"title": "Call supplier"})"), 3).id, "task-3-Call supplier");
        QCOMPARE(TaskItem::fromJson(J("{}"), 3).id, "task-3-");
        // An empty id and a null task_id both count as absent, so the fallback applies, and the
        // missing title leaves a trailing dash.
        QCOMPARE(TaskItem::fromJson(J(R"({"id": "", "task_id": null})"), 1).id, "task-1-");
        // Empty texts and JSON null are passed over.
        QCOMPARE(TaskItem::fromJson(J(R"({"status": "", "statusKey": "done"})")).status, "DONE");
        QCOMPARE(TaskItem::fromJson(J(R"({"status": null, "status_key": null, "column": "doing"})")).status, "DOING");
        QCOMPARE(TaskItem::fromJson(J("{}")).status, "TODO");
    }

    void taskAliases_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");  // toJson text
        QTest::newRow("second keys") << QByteArray(R"({"task": "T", "details": "D", "dueAt": "2024-05-02", "view_url": "/v",
            "priority_key": "high", "itemKind": "bug", "assigned_user_id": "12", "assigned_user_name": "Ana", "created_by_user_id": 4,
            "start_at": "2024-05-01", "updated_at": "2024-05-03", "task_id": "t1"})")
            << QByteArray(R"({"id":"t1","title":"T","description":"D","status":"TODO","due_date":"2024-05-02","site_url":"/v","priority":"high","kind":"bug","assigned_user_id":12,"assigned_user_name":"Ana","created_by_user_id":4,"start_at":"2024-05-01","updated_at":"2024-05-03"})");
        // Id texts are trimmed and may be hexadecimal or negative: " 0x1A " gives 1 * 16 + 10 = 26
        // and "-3" gives -3. The numeric priority 2 turns into the text "2".
        QTest::newRow("last keys") << QByteArray(R"({"subject": "S", "subtitle": "sub", "deadline": "d", "link": "/l", "priority": 2,
            "calendarType": "meeting", "owner_user_id": " 0x1A ", "owner_name": "Bo", "author_id": "-3"})")
            << QByteArray(R"({"id":"task-0-S","title":"S","description":"sub","status":"TODO","due_date":"d","site_url":"/l","priority":"2","kind":"meeting","assigned_user_id":26,"assigned_user_name":"Bo","created_by_user_id":-3,"start_at":"","updated_at":""})");
        // "12.0" and "abc" are not integer literals and give null. created_by holds a usable 5 but
        // is not consulted, because the createdByUserId before it is present, even though
        // unreadable.
        QTest::newRow("ids not literals") << QByteArray(R"({"assignedUserId": "12.0", "createdByUserId": "abc", "created_by": 5})")
            << QByteArray(R"({"id":"task-0-","title":"","description":"","status":"TODO","due_date":"","site_url":"","priority":"","kind":"","assigned_user_id":null,"assigned_user_name":"","created_by_user_id":null,"start_at":"","updated_at":""})");
        // Both aliases of a pair are given with different values, so the output shows which one
        // has precedence.
        QTest::newRow("camel first") << QByteArray(R"({"id": 1, "title": "a", "name": "b", "description": "c", "body": "d", "status": "done",
            "due_date": "x", "deadline": "y", "site_url": "s", "url": "u", "priorityKey": "p1", "priority": "p2", "category": "c1", "kind": "k",
            "assignedUserId": 7, "owner_user_id": 8, "assignedUserName": "n1", "owner_name": "n2", "createdByUserId": 9, "created_by": 10,
            "startAt": "s1", "start_at": "s2", "updatedAt": "u1", "updated_at": "u2"})")
            << QByteArray(R"({"id":"1","title":"a","description":"c","status":"DONE","due_date":"x","site_url":"s","priority":"p1","kind":"c1","assigned_user_id":7,"assigned_user_name":"n1","created_by_user_id":9,"start_at":"s1","updated_at":"u1"})");
    }
    void taskAliases() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        const TaskItem t = TaskItem::fromJson(J(json));
        QCOMPARE(t.toJson().toJsonText(), expected);
        // The index 5 must have no effect, since the built id was written out: "task-0-S" stays
        // and does not become "task-5-S".
        QCOMPARE(TaskItem::fromJson(t.toJsonObject(), 5), t);  // the cache form reads back equal
    }

    void event() {
        const CalendarEvent e = CalendarEvent::fromJson(J(R"({"title": "Standup", "startAt": "2024-05-01T09:30:00", "endAt": "2024-05-01T10:45:00"})"), 2);
        QCOMPARE(e.id, "event-2-Standup");
        QCOMPARE(e.dateKey, "2024-05-01");
        QCOMPARE(e.endTime, "10:45");
        // A startAt without a date part cannot supply the day, so the date key is used.
        QCOMPARE(CalendarEvent::fromJson(J(R"({"startAt": "09:30", "date": "2024-05-02"})")).dateKey, "2024-05-02");
        // An explicit dateKey beats the day taken from startAt, while the empty one in the next
        // check is passed over.
        QCOMPARE(CalendarEvent::fromJson(J(R"({"dateKey": "2024-05-09", "startAt": "2024-05-01T09:30"})")).dateKey, "2024-05-09");
        QCOMPARE(CalendarEvent::fromJson(J(R"({"dateKey": "", "startAt": "", "event_date": "2024-05-03"})")).dateKey, "2024-05-03");
        QCOMPARE(CalendarEvent::fromJson(J(R"({"startAt": "2024-05-01"})")).dateKey, "2024-05-01");
        QCOMPARE(CalendarEvent::fromJson(J(R"({"endAt": "10:45"})")).endTime, "10:45");
        // Only a T marks a combined date and time. With a space between them the text is kept
        // whole.
        QCOMPARE(CalendarEvent::fromJson(J(R"({"endAt": "2024-05-01 10:45:00"})")).endTime, "2024-05-01 10:45:00");
        // Once a T is found, the five characters from position 11 are taken without checking that
        // they form a time. For "2024-05-01T10:45:00" that is "10:45"; here it is "aaaTx".
        QCOMPARE(CalendarEvent::fromJson(J(R"({"end_time": "aaaaaaaaaaaaaaTx"})")).endTime, "aaaTx");
        QCOMPARE(CalendarEvent::fromJson(J(R"({"endTimeLabel": "11:00", "endAt": "2024-05-01T10:45:00"})")).endTime, "11:00");
        // With no description of its own, an event shows its location there too.
        const CalendarEvent room = CalendarEvent::fromJson(J(R"({"location": "Room 2"})"));
        QCOMPARE(room.description, "Room 2");
        QCOMPARE(room.location, "Room 2");
    }

    void eventSharedKeys() {
        // One key may feed several fields: subtitle fills both the description and the assigned
        // name, and owner_user_id both the assigned and the creating user. The empty timeLabel is
        // passed over in favour of event_time.
        const CalendarEvent e = CalendarEvent::fromJson(J(R"({"subtitle": "Ana", "owner_user_id": "4", "place": "Hall", "type": "meeting",
            "timeLabel": "", "event_time": "09:00", "event_id": "e1", "name": "N", "view_url": "/v"})"));
        QCOMPARE(e.id, "e1");
        QCOMPARE(e.title, "N");
        QCOMPARE(e.description, "Ana");
        QCOMPARE(e.assignedUserName, "Ana");
        QCOMPARE(e.assignedUserId, OptId(4));
        QCOMPARE(e.createdByUserId, OptId(4));
        QCOMPARE(e.location, "Hall");
        QCOMPARE(e.typeLabel, "meeting");
        QCOMPARE(e.time, "09:00");
        QCOMPARE(e.siteUrl, "/v");
    }

    // The first key present with a non-null value decides, even when it is false or an empty text,
    // unlike the text fields, where empty values are passed over. 1 and "true" count as true,
    // "yes" does not.
    void eventIsMine_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QByteArray("{}") << false;
        QTest::newRow("camel") << QByteArray(R"({"isMine": 1})") << true;
        QTest::newRow("null passes") << QByteArray(R"({"isMine": null, "related_to_me": "true"})") << true;
        QTest::newRow("present false wins") << QByteArray(R"({"is_mine": false, "mine": true})") << false;
        QTest::newRow("empty text is present") << QByteArray(R"({"isMine": "", "mine": true})") << false;
        QTest::newRow("junk") << QByteArray(R"({"mine": "yes"})") << false;
    }
    void eventIsMine() {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(CalendarEvent::fromJson(J(json)).isMine, expected);
    }

    void eventRoundTrip() {
        const CalendarEvent e = CalendarEvent::fromJson(J(R"({"id": 5, "title": "T", "details": "D", "startAt": "2024-05-01T09:30:00",
            "time": "09:30", "link": "/l", "mine": 1, "assigned_user_id": 2, "owner_name": "Bo", "end_time": "2024-05-01T10:00:00",
            "local": "Hall", "type_label": "Meet", "created_by": "3"})"));
        // Pins the names and the order of the written keys, including the mix of camel case and
        // underscores.
        QCOMPARE(e.toJson().keys(), (QStringList{"id", "title", "description", "dateKey", "time", "site_url", "is_mine", "assigned_user_id",
                                                 "assigned_user_name", "end_time", "location", "typeLabel", "created_by_user_id"}));
        QCOMPARE(CalendarEvent::fromJson(e.toJsonObject()), e);
        CalendarEvent noIds = e;
        noIds.assignedUserId.reset();
        noIds.createdByUserId.reset();
        // An absent id is written as an explicit null instead of being left out, and reads back as
        // no value.
        QVERIFY(noIds.toJson().value("assigned_user_id").isNull());
        QCOMPARE(CalendarEvent::fromJson(noIds.toJsonObject()), noIds);
        // The one exception: an empty description reads back as the location.
        CalendarEvent located = e;
        // An empty text counts as absent, so reading falls through to the location, "Hall".
        located.description.clear();
        QCOMPARE(CalendarEvent::fromJson(located.toJsonObject()).description, "Hall");
    }

    void badInput() {
        // Wrong top-level types, and an object whose title is a map, whose id is a list and whose
        // status is a number beyond the range of a double.
        const QList<QJsonValue> values = {J("null"), J("[1]"), J("\"x\""), J("3"), J("{\"title\": {\"a\": 1}, \"id\": [], \"status\": 1e400}")};
        for (const QJsonValue& v : values) {
            const TaskItem t = TaskItem::fromJson(v, -1);
            QCOMPARE(TaskItem::fromJson(t.toJsonObject()), t);
            const CalendarEvent e = CalendarEvent::fromJson(v, -1);
            QVERIFY(!e.id.isEmpty());
        }
        // The index -1 goes into the id as it is, hence the two dashes before the 1.
        QCOMPARE(TaskItem::fromJson(J("null"), -1).id, "task--1-");
        // A value too large for qint64 gives no id and is not clamped. The smallest qint64 in the
        // next check still fits.
        QCOMPARE(TaskItem::fromJson(J(R"({"assigned_user_id": "99999999999999999999"})")).assignedUserId, std::nullopt);
        QCOMPARE(TaskItem::fromJson(J(R"({"assigned_user_id": "-9223372036854775808"})")).assignedUserId, OptId(std::numeric_limits<qint64>::min()));
        // A boolean is not taken as the number 1 for an id.
        QCOMPARE(TaskItem::fromJson(J(R"({"assigned_user_id": true})")).assignedUserId, std::nullopt);
    }
};
QUILTA_TEST(TestTaskRecords)

#include "test_task_records.moc"
