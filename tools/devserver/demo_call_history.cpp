/*
 * Turns calls into the JSON records a call history holds, fills a history with a week of sample
 * calls, and saves and restores one. A finished call arrives as a DemoCallEnd and becomes a record
 * whose disposition follows from its flags; the samples are written with their disposition given.
 * Both kinds share the same time format and nearly the same keys. A saved state is the list of
 * records with the seen mark, and restoring replaces what the history held.
 */
#include "demo_call_history.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>

namespace quilta::devserver {

namespace {

// UTC in ISO form and whole seconds, so 1500 ms gives "1970-01-01T00:00:01Z".
QString demoCallAt(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

}  // namespace

QJsonObject demoCallRecord(const DemoCallEnd& call) {
    QString disposition;
    // The order decides: declined comes before missed, and only an incoming call can be missed. A
    // call the user placed that nobody took is "outgoing" with a duration of 0; the same call
    // coming in is "missed".
    if (call.declined) disposition = QStringLiteral("declined");
    else if (!call.answered && !call.outgoing) disposition = QStringLiteral("missed");
    else disposition = call.outgoing ? QStringLiteral("outgoing") : QStringLiteral("incoming");
    return QJsonObject{{QStringLiteral("conversation_id"), call.conversationId},
                       {QStringLiteral("peer_user_id"), call.peerId},
                       {QStringLiteral("peer_name"), call.peerName},
                       {QStringLiteral("peer_avatar"), QString()},
                       {QStringLiteral("is_group"), false},
                       {QStringLiteral("source"), QStringLiteral("quilta")},
                       {QStringLiteral("direction"), call.outgoing ? QStringLiteral("outgoing") : QStringLiteral("incoming")},
                       {QStringLiteral("disposition"), disposition},
                       {QStringLiteral("mode"), call.video ? QStringLiteral("video") : QStringLiteral("audio")},
                       {QStringLiteral("started_at"), demoCallAt(call.startedMs)},
                       {QStringLiteral("duration_seconds"), call.answered ? call.talkSeconds : 0},
                       {QStringLiteral("missed"), disposition == QLatin1String("missed")},
                       {QStringLiteral("can_call"), call.conversationId > 0}};
}

// Expects an empty history: the seen mark set at the end is the number 8, which fits the rows
// below only if their ids run from 1 to 12. The missed calls after it are then 9, 10 and 12.
void seedDemoCallHistory(quilta::test::FakeCallHistory& history, qint64 nowMs) {
    constexpr qint64 kMin = 60'000;
    constexpr qint64 kHour = 60 * kMin;
    constexpr qint64 kDay = 24 * kHour;
    // `ago` is in milliseconds before nowMs and `seconds` is the talk time. Conversation 0 marks a
    // call over the company phone, which has no conversation to call back in, and a peer of 0
    // means there is no single colleague.
    struct Seed {
        qint64 ago;
        qint64 conversation;
        qint64 peer;
        const char* name;
        const char* disposition;
        bool video;
        qint64 seconds;
    };
    // Oldest first, so the ids rise with time.
    const Seed seeds[] = {
        {6 * kDay + 3 * kHour, 103, 4, "Chen Wei", "incoming", false, 192},
        {5 * kDay + 1 * kHour, 201, 0, "Product launch", "incoming", true, 1540},
        {4 * kDay + 6 * kHour, 102, 3, "Bruno Costa", "declined", false, 0},
        {3 * kDay + 2 * kHour, 0, 0, "Reception (+55 11 4000-1234)", "incoming", false, 65},
        {2 * kDay + 5 * kHour, 101, 2, "Aiko Tanaka", "outgoing", false, 125},
        {2 * kDay + 4 * kHour, 101, 2, "Aiko Tanaka", "incoming", true, 870},
        {1 * kDay + 2 * kHour, 103, 4, "Chen Wei", "missed", false, 0},
        {20 * kHour, 102, 3, "Bruno Costa", "outgoing", false, 48},
        {5 * kHour, 101, 2, "Aiko Tanaka", "missed", false, 0},
        {3 * kHour, 101, 2, "Aiko Tanaka", "missed", true, 0},
        {2 * kHour, 101, 2, "Aiko Tanaka", "outgoing", true, 441},
        {30 * kMin, 103, 4, "Chen Wei", "missed", false, 0},
    };
    for (const Seed& s : seeds) {
        const bool phone = s.conversation == 0;
        // The group is recognised by its conversation id, so another group among the seeds would
        // need its id added here.
        const bool group = s.conversation == 201;
        const QString disposition = QString::fromLatin1(s.disposition);
        QJsonObject r{{QStringLiteral("conversation_id"), s.conversation},
                      {QStringLiteral("peer_user_id"), s.peer},
                      {QStringLiteral("peer_name"), QString::fromUtf8(s.name)},
                      {QStringLiteral("peer_avatar"), QString()},
                      {QStringLiteral("is_group"), group},
                      {QStringLiteral("source"), phone ? QStringLiteral("phone") : QStringLiteral("quilta")},
                      {QStringLiteral("disposition"), disposition},
                      {QStringLiteral("mode"), s.video ? QStringLiteral("video") : QStringLiteral("audio")},
                      {QStringLiteral("started_at"), demoCallAt(nowMs - s.ago)},
                      {QStringLiteral("duration_seconds"), s.seconds},
                      {QStringLiteral("missed"), disposition == QLatin1String("missed")}};
        // As the calls server does: whether a call can be started from the entry.
        r.insert(QStringLiteral("can_call"), !phone);
        history.add(r);
    }
    // Everything up to Bruno's call of yesterday evening has been seen: three missed calls wait.
    history.act(QStringLiteral("seen"), {{QStringLiteral("through_id"), 8}});
}

// The counterpart of restoreDemoCallHistory: the two key names must stay the same in both.
QJsonObject demoCallHistoryState(const quilta::test::FakeCallHistory& history) {
    QJsonArray records;
    for (const QJsonObject& record : history.records()) records.append(record);
    return QJsonObject{{QStringLiteral("records"), records}, {QStringLiteral("seen_through"), history.seenThrough()}};
}

void restoreDemoCallHistory(quilta::test::FakeCallHistory& history, const QJsonObject& state) {
    // Checked before clear(), so a document without a list of records does not wipe the history.
    // An empty list passes and does empty it.
    if (!state.value(QStringLiteral("records")).isArray()) return;
    history.clear();
    for (const QJsonValue& record : state.value(QStringLiteral("records")).toArray())
        if (record.isObject()) history.add(record.toObject());
    // The mark is set through the same "seen" action the seeding uses, once the records are in
    // place. A missing mark reads as 0.
    history.act(QStringLiteral("seen"), QJsonObject{{QStringLiteral("through_id"), state.value(QStringLiteral("seen_through")).toInteger()}});
}

}  // namespace quilta::devserver
