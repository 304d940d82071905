// Turning a conversation's messages into list rows: day separators, block starts, readers and
// sender lines, the activity and loading rows, and the local day of server times.
#include "chat_test_util.h"
#include "support/test_registry.h"

#include "core/base/json.h"
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/chat/message_list_items.h"

#include <QtTest/QtTest>

#include <ctime>

using namespace quilta;
using quilta::test::msg;

namespace {

// Builds the smallest conversation each test type needs. "none" gives no conversation at all,
// while "self" falls through every condition and carries just an id and a type. "site" is marked
// twice, in its type and in its source.
std::optional<Conversation> conversationOfType(const QString& type) {
    if (type == QLatin1String("none")) return std::nullopt;
    QJsonObject o{{QStringLiteral("id"), 1}, {QStringLiteral("type"), type}};
    if (type == QLatin1String("direct")) o.insert(QStringLiteral("other_user"), QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("Ana")}});
    if (type == QLatin1String("group")) o.insert(QStringLiteral("name"), QStringLiteral("Team"));
    if (type == QLatin1String("site")) o.insert(QStringLiteral("source"), QStringLiteral("site"));
    return Conversation::fromJson(o);
}

// "sender|time" per message; ids count from 1; sender 1 is the user.
QList<Message> messagesOf(const QStringList& messageLines) {
    QList<Message> out;
    for (int i = 0; i < messageLines.size(); ++i) {
        // split keeps empty parts, so "2|" gives sender 2 with an empty time. That is how the
        // tables below write a message without a time.
        const QStringList parts = messageLines[i].split(QLatin1Char('|'));
        const qint64 sender = parts.value(0).toLongLong();
        // The id is the list position plus one, so M3 in an expected string is the third line. The
        // last argument marks the message as the user's own when the sender is 1.
        out.append(msg(i + 1, sender, parts.value(1), sender == 1));
    }
    return out;
}

// D for a day separator; M<id> then ^ block start, s sender line, r readers.
QString describe(const QList<MessageListRow>& rows) {
    QStringList out;
    for (const MessageListRow& r : rows) {
        switch (r.kind) {
        case MessageListRow::Kind::Day: out << QStringLiteral("D"); break;
        case MessageListRow::Kind::Loading: out << QStringLiteral("L"); break;
        case MessageListRow::Kind::Activity: out << QStringLiteral("A"); break;
        case MessageListRow::Kind::Message:
            // Marks have a fixed order, so a row with all three reads M2^sr. An unset mark is
            // replaced by an empty string, which keeps the row to one word between spaces.
            out << QStringLiteral("M%1%2%3%4")
                       .arg(r.message.id())
                       .arg(r.blockStart ? QStringLiteral("^") : QString())
                       .arg(r.showSender ? QStringLiteral("s") : QString())
                       .arg(r.showReads ? QStringLiteral("r") : QString());
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

// The first three times lie within nine minutes of one day. kDay2 falls on the date the test clock
// is fixed to, which is what makes its label "Today".
const QString kDay1 = QStringLiteral("2025-03-03T10:00:00Z");
const QString kDay1b = QStringLiteral("2025-03-03T10:05:00Z");
const QString kDay1c = QStringLiteral("2025-03-03T10:09:00Z");
const QString kDay2 = QStringLiteral("2025-03-05T10:00:00Z");

}  // namespace

// The time zone, the language and the clock are process-wide, so they are set once here for all
// slots. Slots that need another zone switch TZ themselves and go back to UTC for the ones after
// them.
class AssemblyTest : public QObject {
    Q_OBJECT
    QByteArray oldTz_;

private slots:
    void initTestCase() {
        // qgetenv returns an empty array both for an unset and for an empty variable, so
        // cleanupTestCase treats the two alike and removes TZ.
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "UTC");
        // Changing the environment is not enough: tzset makes the C library read TZ again, so that
        // local-time conversions use the new zone.
        tzset();
        AppLang::code().set(QStringLiteral("en"));
        // Day labels depend on the current date. With the clock held at noon on 5 March 2025 the
        // expected labels stay the same on whichever day the tests run.
        FormatClock::set([] { return QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC); });
    }
    void cleanupTestCase() {
        FormatClock::reset();
        if (oldTz_.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", oldTz_);
        tzset();
    }

    void rows_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("messageLines");
        QTest::addColumn<QString>("expected");
        // M3 and M4 have the same time, so the change of sender alone opens the block at M4.
        // Messages that carry on a block get no mark, and no readers show because none of these is
        // the user's.
        QTest::newRow("group: three of one person then another")
            << "group" << QStringList{"2|" + kDay1, "2|" + kDay1b, "2|" + kDay1c, "3|" + kDay1c} << "D M1^s M2 M3 M4^s";
        QTest::newRow("direct: others' run then own")
            << "direct" << QStringList{"2|" + kDay1, "2|" + kDay1b, "1|" + kDay1c} << "D M1^s M2 M3^r";
        // The separator cuts the block, so M2 opens a new one although the sender is the same.
        // Readers look past the separator: the message after M1 is again the user's, so M1 is not
        // the last of its run.
        QTest::newRow("own on two days: both open blocks, only the last shows readers")
            << "direct" << QStringList{"1|" + kDay1, "1|" + kDay2} << "D M1^ D M2^r";
        // A message without a time has an empty day key. It still gets a separator as the first
        // row, and the later change from the empty key to 2025-03-03 brings a second one.
        QTest::newRow("empty time and a full time are different days")
            << "direct" << QStringList{"2|", "2|" + kDay1} << "D M1^s D M2^s";
        QTest::newRow("two empty times are the same day")
            << "direct" << QStringList{"2|", "2|"} << "D M1^s M2";
        // In a group the user's own block has a sender line too, unlike in the direct rows above.
        // The sender line goes to the first message of the run and the readers to the last, so M1
        // and M2 share them out.
        QTest::newRow("group: own run shows readers on its last")
            << "group" << QStringList{"1|" + kDay1, "1|" + kDay1b, "2|" + kDay1c} << "D M1^s M2r M3^s";
        QTest::newRow("self memo: no readers, no sender line")
            << "self" << QStringList{"1|" + kDay1, "1|" + kDay1b} << "D M1^ M2";
        // Without a conversation the rows take the fuller form: the single own message opens its
        // block, names its sender and shows readers.
        QTest::newRow("unknown conversation: sender line on own blocks")
            << "none" << QStringList{"1|" + kDay1} << "D M1^sr";
        QTest::newRow("visitor chat: sender line on own blocks")
            << "site" << QStringList{"2|" + kDay1, "1|" + kDay1b} << "D M1^s M2^sr";
        // M1 is followed by another sender, which ends the user's run, so it shows readers.
        // Compare the two-day row above, where the next message is the user's own and M1 shows
        // none.
        QTest::newRow("readers follow the next sender, not the day")
            << "direct" << QStringList{"1|" + kDay1, "2|" + kDay2} << "D M1^r D M2^s";
        // No messages means no rows, not even a separator, and joining an empty list gives the
        // empty string.
        QTest::newRow("empty list") << "direct" << QStringList{} << "";
    }
    void rows() {
        QFETCH(QString, type);
        QFETCH(QStringList, messageLines);
        QFETCH(QString, expected);
        MessageListInput in;
        in.messages = messagesOf(messageLines);
        in.conversation = conversationOfType(type);
        QCOMPARE(describe(assembleRows(in)), expected);
    }

    void dayLabelsAndKeys() {
        MessageListInput in;
        in.messages = messagesOf({"2|" + kDay1, "2|" + kDay2, "2|" + kDay2});
        const QList<MessageListRow> rows = assembleRows(in);
        // The rows are separator, M1, separator, M2, M3, so the second separator is at index 2.
        // The two messages of 5 March share it.
        QCOMPARE(rows[0].dayLabel, QStringLiteral("March 3"));
        QCOMPARE(rows[2].dayLabel, QStringLiteral("Today"));
        QCOMPARE(rows[0].key, QStringLiteral("day:2025-03-03"));
        QCOMPARE(rows[1].key, QStringLiteral("m:1"));
        // keys are unique even when days repeat out of order or messages share a key
        in.messages = {msg(1, 2, kDay2), msg(2, 2, kDay1), msg(3, 2, kDay2), msg(3, 2, kDay2)};
        // The days run 5, 3, 5, 5 March and id 3 comes twice, which gives seven rows: three
        // separators and four messages. A set drops repeated keys, so equal sizes show that the
        // second separator of 5 March and the second message 3 got keys of their own.
        QSet<QString> keys;
        for (const MessageListRow& r : assembleRows(in)) keys.insert(r.key);
        QCOMPARE(keys.size(), assembleRows(in).size());
    }

    void dayKeyIsTheLocalDay_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("expected");
        // zone-less server times are Japan time
        QTest::newRow("Tokyo evening is the same day in Tokyo") << QByteArray("Asia/Tokyo") << "2025-03-01 23:30:00" << "2025-03-01";
        // 08:00 in Japan is 23:00 UTC on 28 February, and three hours less in São Paulo makes it
        // 20:00 on that same day.
        QTest::newRow("Tokyo morning is the previous day in Sao Paulo") << QByteArray("America/Sao_Paulo") << "2025-03-01 08:00:00" << "2025-02-28";
        QTest::newRow("explicit offset") << QByteArray("America/Sao_Paulo") << "2025-03-01T01:00:00+00:00" << "2025-02-28";
        // 20:00 UTC plus nine hours is 05:00 on 2 March, so the key is a day later than the date
        // in the text.
        QTest::newRow("UTC late evening is the next day in Tokyo") << QByteArray("Asia/Tokyo") << "2025-03-01T20:00:00Z" << "2025-03-02";
        // A text that cannot be read as a time still groups messages by its first ten characters.
        // Below ten characters the key is empty, as in the next row, so such a message counts as
        // the same day as one with no time.
        QTest::newRow("unreadable keeps the raw prefix") << QByteArray("UTC") << "sometime-soon" << "sometime-s";
        QTest::newRow("short unreadable") << QByteArray("UTC") << "soon" << "";
        QTest::newRow("empty") << QByteArray("UTC") << "" << "";
    }
    void dayKeyIsTheLocalDay() {
        QFETCH(QByteArray, tz);
        QFETCH(QString, createdAt);
        QFETCH(QString, expected);
        // The zone must be in place before messageDayKey runs, since the same text gives different
        // days in different zones.
        qputenv("TZ", tz);
        tzset();
        QCOMPARE(messageDayKey(createdAt), expected);
        qputenv("TZ", "UTC");
        tzset();
    }

    void usualFormsReadAsTheGeneralReader_data() {
        QTest::addColumn<QByteArray>("tz");
        const QList<QByteArray> zones{"UTC", "Asia/Tokyo", "America/Sao_Paulo", "Europe/Berlin", "America/New_York",
                                      "Australia/Lord_Howe", "Pacific/Apia"};
        for (const QByteArray& tz : zones) QTest::newRow(tz.constData()) << tz;
    }
    void usualFormsReadAsTheGeneralReader() {
        // The usual server forms are read without the general reader; every form, usual or not,
        // gives the local day of the instant the general reader finds.
        QFETCH(QByteArray, tz);
        qputenv("TZ", tz);
        tzset();
        // Many of these lie close to midnight or to a clock change, where a wrong offset shows up
        // as a wrong day. For example, 01:30 on 30 March in Japan is 16:30 UTC on the 29th: still
        // the 29th in Berlin, but 03:30 on the 30th on Lord Howe.
        const QStringList texts{
            "2025-03-30 01:30:00", "2025-03-29 23:59:59", "2025-03-30T00:00:00", "2025-03-30T01:30:00Z",
            "2025-03-30T01:30:00.5Z", "2025-03-29T23:59:59.999+09:00", "2025-03-30T00:00:00-03:00",
            "2025-03-30T00:30:00.123456", "2025-10-26 02:30:00", "2025-10-25T22:59:59Z", "2024-02-29 23:00:00",
            "2011-12-29T10:00:00Z", "2011-12-30T12:00:00+14:00", "2025-04-05T15:30:00Z", "2025-04-06T02:00:00+11:00",
            // other forms, left to the general reader
            "2025-03-30", "2025-03-30T01:30Z", " 2025-03-30 01:30:00", "2025-13-01 00:00:00", "2025-02-30 10:00:00",
            "2025-03-30T01:30:00z", "2025-03-30T01:30:00+0900", "2025-03-30 01:30:00 ", "1711760000"};
        QStringList wrong;
        for (const QString& text : texts) {
            const std::optional<QDateTime> ts = parseTs(QJsonValue(text));
            // When parseTs finds no valid time, the expected key follows the fallback that
            // dayKeyIsTheLocalDay fixes: the first ten characters, or nothing for a shorter text.
            const QString expected = ts && ts->isValid() ? ts->toLocalTime().date().toString(Qt::ISODate)
                                                         : (text.size() < 10 ? QString() : text.left(10));
            // Differences are collected rather than checked on the spot, so one run names all the
            // failing texts of a zone.
            if (messageDayKey(text) != expected) wrong << text + QStringLiteral(" → ") + messageDayKey(text);
        }
        // The zone goes back to UTC before the check, because a failing QVERIFY2 leaves the slot
        // at once and would skip anything after it.
        qputenv("TZ", "UTC");
        tzset();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void separatorsFollowClockChanges_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("start");
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << "2025-03-29T18:00:00Z";
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << "2025-10-25T18:00:00Z";
        QTest::newRow("Lord Howe, half an hour") << QByteArray("Australia/Lord_Howe") << "2025-04-04T10:00:00Z";
        // Here the clock jumps from midnight to 01:00 on 4 November 2018, so that local day has no
        // 00:00 at all.
        QTest::newRow("Sao Paulo, change at midnight") << QByteArray("America/Sao_Paulo") << "2018-11-03T20:00:00Z";
        // Apia went from 29 to 31 December 2011, about 34 hours after this start, so the
        // separators must pass over the 30th.
        QTest::newRow("Apia, a day left out") << QByteArray("Pacific/Apia") << "2011-12-29T00:00:00Z";
    }
    void separatorsFollowClockChanges() {
        // Messages every 17 minutes for three days around a change of the clock: each one sits
        // under the separator of its own local day.
        QFETCH(QByteArray, tz);
        QFETCH(QString, start);
        qputenv("TZ", tz);
        tzset();
        const QDateTime from = QDateTime::fromString(start, Qt::ISODate);
        MessageListInput in;
        // 4320 minutes divided by 17 gives 254 messages. Seventeen does not divide an hour, so
        // their minutes drift and they fall at varying distances from midnight.
        for (int i = 0; i < 3 * 24 * 60 / 17; ++i) {
            // Both texts name the instant i times 17 minutes after the start. One message in three
            // is written in UTC; the others are moved nine hours on and written without a zone,
            // which reads back as Japan time. In the Berlin spring row the second message, 18:17
            // UTC on the 29th, becomes 03:17 on the 30th.
            const QString at = i % 3 == 0 ? from.addSecs(i * 17 * 60).toUTC().toString(Qt::ISODate)
                                          : from.addSecs(i * 17 * 60 + 9 * 3600).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            in.messages.append(msg(i + 1, 2, at));
        }
        const QList<MessageListRow> rows = assembleRows(in);
        QStringList wrong;
        QString day;
        for (const MessageListRow& r : rows) {
            // Cutting off the four characters of "day:" leaves the date. The messages run forward
            // in time, so no day returns and no key needs a suffix that would spoil the
            // comparison.
            if (r.kind == MessageListRow::Kind::Day) day = r.key.mid(4);
            if (r.kind != MessageListRow::Kind::Message) continue;
            const QString expected = parseTs(QJsonValue(r.message.createdAt()))->toLocalTime().date().toString(Qt::ISODate);
            if (day != expected) wrong << r.message.createdAt() + QStringLiteral(" under ") + day;
        }
        qputenv("TZ", "UTC");
        tzset();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void separatorsFollowTheReadersDay() {
        // Three zone-less (Japan time) messages of 1 March: in São Paulo the first two fall on
        // 28 February, so there are two separators, not one.
        qputenv("TZ", "America/Sao_Paulo");
        tzset();
        MessageListInput in;
        // In São Paulo, twelve hours behind Japan, these are 20:00 and 22:00 on 28 February and
        // 01:00 on 1 March.
        in.messages = messagesOf({"2|2025-03-01 08:00:00", "2|2025-03-01 10:00:00", "2|2025-03-01 13:00:00"});
        const QString shape = describe(assembleRows(in));
        qputenv("TZ", "UTC");
        tzset();
        QCOMPARE(shape, QStringLiteral("D M1^s M2 D M3^s"));
    }

    void activityAndLoadingRows() {
        MessageListInput in;
        in.messages = messagesOf({"2|" + kDay1});
        in.loadingOlder = true;
        Activity typing;
        typing.userId = 5;
        typing.userName = QStringLiteral("Bo");
        typing.phase = QStringLiteral("typing");
        in.activity = {typing};
        QList<MessageListRow> rows = assembleRows(in);
        // The loading row stands above the first separator and the activity row below the last
        // message, so neither comes between messages.
        QCOMPARE(describe(rows), QStringLiteral("L D M1^s A"));
        QCOMPARE(rows.first().key, QStringLiteral("loading-older"));
        QCOMPARE(rows.last().key, QStringLiteral("activity"));
        Activity draft = typing;
        // Text is the only difference from the typing activity, and it changes the row's key from
        // "activity" to "agent-draft". Code that follows rows by key therefore sees another row.
        draft.text = QStringLiteral("Partial answer");
        in.activity = {draft};
        QCOMPARE(assembleRows(in).last().key, QStringLiteral("agent-draft"));
    }

    void finishedDraftGoesWhenItsMessageArrives_data() {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<qint64>("newestSender");
        QTest::addColumn<int>("shown");
        QTest::newRow("finished, final message arrived") << true << qint64(5) << 0;
        QTest::newRow("finished, newest from someone else") << true << qint64(2) << 1;
        // The newest message is from the same user here too, but an unfinished draft stays. Both
        // conditions, finished and newest from its own sender, are needed to hide it.
        QTest::newRow("still streaming, own message newest") << false << qint64(5) << 1;
    }
    void finishedDraftGoesWhenItsMessageArrives() {
        QFETCH(bool, finished);
        QFETCH(qint64, newestSender);
        QFETCH(int, shown);
        Activity a;
        a.userId = 5;
        a.text = QStringLiteral("done");
        a.finished = finished;
        QCOMPARE(visibleActivity({a}, {msg(1, 2, kDay1), msg(2, newestSender, kDay1b)}).size(), shown);
        // With no messages there is nothing that could have replaced the draft, so it stays
        // whether finished or not.
        QCOMPARE(visibleActivity({a}, {}).size(), 1);
    }

    void swipeAndSelection() {
        // A message still being sent has id 0 and is known by its client id alone.
        MessageFields pending = quilta::test::fieldsOf(0, 1, kDay1, true);
        pending.clientMsgId = QStringLiteral("c1");
        pending.sendState = QStringLiteral("pending");
        MessageFields note = quilta::test::fieldsOf(7, 2, kDay1);
        note.displayKind = QStringLiteral("internal_note");
        MessageFields notice = quilta::test::fieldsOf(8, 2, kDay1);
        notice.source = QStringLiteral("notification_task");
        QVERIFY(!canSwipeToReply(Message(pending)));
        QVERIFY(!canSwipeToReply(Message(note)));
        QVERIFY(!canSwipeToReply(Message(notice)));
        QVERIFY(canSwipeToReply(msg(9, 2, kDay1)));

        MessageListInput in;
        in.messages = {Message(pending), msg(9, 2, kDay1)};
        // One selected id puts the other message row into selecting mode as well, while selected
        // stays with message 9. Row 0 is the day separator, so the messages are rows 1 and 2.
        in.selected = {9};
        const QList<MessageListRow> rows = assembleRows(in);
        QVERIFY(rows[1].selecting && !rows[1].selected);
        QVERIFY(rows[2].selecting && rows[2].selected);
        // The key comes from the client id, with the prefix "c:" in place of "m:".
        QCOMPARE(rows[1].key, QStringLiteral("c:c1"));
    }

    void searchMarksOnlyTheCurrentMatch() {
        MessageListInput in;
        in.messages = messagesOf({"2|" + kDay1, "2|" + kDay1b});
        in.searching = true;
        // The spaces around the text are not part of the search: the highlight below is "hel".
        in.searchText = QStringLiteral("  hel ");
        in.currentMatchId = 2;
        const QList<MessageListRow> rows = assembleRows(in);
        QVERIFY(!rows[1].isSearchHit);
        QVERIFY(rows[2].isSearchHit);
        QCOMPARE(rows[2].highlight, QStringLiteral("hel"));
        // The search text and the match id stay set, yet neither has any effect once searching is
        // off.
        in.searching = false;
        QVERIFY(!assembleRows(in)[2].isSearchHit);
        QCOMPARE(assembleRows(in)[2].highlight, QString());
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so the generated .moc must be included
// after it.
QUILTA_TEST(AssemblyTest)
#include "test_message_list_items.moc"
