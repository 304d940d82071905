// The one reader of realtime event fields: top level against "data", aliases in order, values
// that count as missing, numbers, and which look-ups drop surrounding blanks.
#include "chat/engine/event_fields.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// A whole-number look-up as text, "none" when it found none.
QString shown(const std::optional<qint64>& number) { return number ? QString::number(*number) : QStringLiteral("none"); }

// Works on its own copy of the event and accepts any JSON value as "data", so rows can also pass a
// null or a text where an object is expected.
QJsonObject withData(QJsonObject event, const QJsonValue& data) {
    event.insert(QStringLiteral("data"), data);
    return event;
}

}  // namespace

// Checks `EventFields` through tables: each row holds an event and the results expected from
// several look-ups, so differences between the look-ups show up side by side. Events are built
// either with "data" nested inside or with the two objects passed separately.
class EventFieldsTest : public QObject {
    Q_OBJECT
private slots:
    // The conversation id as the dispatch reads it: three aliases, each at the top level first.
    void conversationId_data() {
        QTest::addColumn<QJsonObject>("event");
        // The four expected columns belong to `text`, `wholeNumber`, `trimmedText` and
        // `trimmedWholeNumber`, in that order. "none" stands for an empty optional, which keeps it
        // apart from the number 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<QString>("trimmedNumber");
        const QJsonValue null = QJsonValue::Null;
        QTest::newRow("top level number") << QJsonObject{{"conversation_id", 12}} << "12" << "12" << "12" << "12";
        QTest::newRow("in data") << withData({}, QJsonObject{{"conversation_id", 12}}) << "12" << "12" << "12" << "12";
        QTest::newRow("top level wins for one key")
            << withData({{"conversation_id", 5}}, QJsonObject{{"conversation_id", 9}}) << "5" << "5" << "5" << "5";
        // The alias order outranks the place: `conversation_id` is tried at the top and in "data"
        // before `chat_id` is tried at all, so 9 wins over the 5 on top.
        QTest::newRow("earlier alias in data beats later alias on top")
            << withData({{"chat_id", 5}}, QJsonObject{{"conversation_id", 9}}) << "9" << "9" << "9" << "9";
        QTest::newRow("chat_id text") << QJsonObject{{"chat_id", "12"}} << "12" << "12" << "12" << "12";
        QTest::newRow("room_id in data") << withData({}, QJsonObject{{"room_id", "12"}}) << "12" << "12" << "12" << "12";
        QTest::newRow("null skipped") << QJsonObject{{"conversation_id", null}, {"chat_id", 3}} << "3" << "3" << "3" << "3";
        // The text "null" on top and the empty text in "data" both count as missing, so the search
        // moves on to the next alias and finds 4.
        QTest::newRow("\"null\" skipped")
            << withData({{"conversation_id", "null"}}, QJsonObject{{"conversation_id", ""}, {"chat_id", 4}}) << "4" << "4"
            << "4" << "4";
        QTest::newRow("empty skipped") << QJsonObject{{"conversation_id", ""}, {"room_id", 6}} << "6" << "6" << "6" << "6";
        // Without trimming, three blanks are a value: `text` returns them, and `wholeNumber` stops
        // there with "none" instead of trying `chat_id`. Trimming leaves nothing, so the same
        // event then yields 7.
        QTest::newRow("blanks: kept as sent, dropped when trimmed")
            << QJsonObject{{"conversation_id", "   "}, {"chat_id", 7}} << "   " << "none" << "7" << "7";
        QTest::newRow("\" null \": kept as sent, dropped when trimmed")
            << QJsonObject{{"conversation_id", " null "}, {"chat_id", 7}} << " null " << "none" << "7" << "7";
        // The number look-up tolerates the blanks even without trimming; only the returned text
        // differs.
        QTest::newRow("blanks around a number") << QJsonObject{{"conversation_id", " 12 "}} << " 12 " << "12" << "12" << "12";
        QTest::newRow("zero is a number") << QJsonObject{{"conversation_id", "0"}} << "0" << "0" << "0" << "0";
        QTest::newRow("negative") << QJsonObject{{"chat_id", -3}} << "-3" << "-3" << "-3" << "-3";
        QTest::newRow("whole double") << QJsonObject{{"conversation_id", 12.0}} << "12" << "12" << "12" << "12";
        // A fraction is not rounded or cut to 12; it gives no number, though its text can still be
        // read.
        QTest::newRow("fraction") << QJsonObject{{"conversation_id", 12.5}} << "12.5" << "none" << "12.5" << "none";
        // Twenty digits exceed the largest qint64, 9223372036854775807, and the result is no
        // number rather than a wrapped or capped one.
        QTest::newRow("huge") << QJsonObject{{"conversation_id", "99999999999999999999"}} << "99999999999999999999"
                              << "none" << "99999999999999999999" << "none";
        QTest::newRow("word") << QJsonObject{{"conversation_id", "abc"}} << "abc" << "none" << "abc" << "none";
        // Booleans and lists have a text form, but `true` is not taken for 1, nor is `[1]` for its
        // single element.
        QTest::newRow("boolean") << QJsonObject{{"conversation_id", true}} << "true" << "none" << "true" << "none";
        QTest::newRow("list") << QJsonObject{{"conversation_id", QJsonArray{1}}} << "[1]" << "none" << "[1]" << "none";
        // "data" counts only when it is an object. A text that happens to contain JSON is not
        // parsed, so the id inside it is not found.
        QTest::newRow("data not an object") << withData({}, QStringLiteral("{\"conversation_id\":1}")) << "" << "none"
                                            << "" << "none";
        QTest::newRow("data null") << withData({{"room_id", 8}}, null) << "8" << "8" << "8" << "8";
        QTest::newRow("nothing") << QJsonObject{} << "" << "none" << "" << "none";
    }
    void conversationId() {
        QFETCH(QJsonObject, event);
        QFETCH(QString, text);
        QFETCH(QString, number);
        QFETCH(QString, trimmed);
        QFETCH(QString, trimmedNumber);
        const EventFields fields(event);
        // The order of the keys is their priority, so swapping them would change the outcome of
        // rows that carry more than one alias.
        const EventFields::Keys keys{"conversation_id", "chat_id", "room_id"};
        QCOMPARE(fields.text(keys), text);
        QCOMPARE(shown(fields.wholeNumber(keys)), number);
        QCOMPARE(fields.trimmedText(keys), trimmed);
        QCOMPARE(shown(fields.trimmedWholeNumber(keys)), trimmedNumber);
    }

    // plain(): the top level unless missing or null; dataFirst(): "data" unless its text is empty.
    void singleValues_data() {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QJsonValue>("plain");
        QTest::addColumn<QJsonValue>("dataFirst");
        // Undefined is distinct from null: the last two rows expect undefined when the key exists
        // nowhere and null when it exists with a null value.
        const QJsonValue none(QJsonValue::Undefined);  // the key is nowhere
        QTest::newRow("both") << QJsonObject{{"v", 1}} << QJsonObject{{"v", 2}} << QJsonValue(1) << QJsonValue(2);
        QTest::newRow("top only") << QJsonObject{{"v", 1}} << QJsonObject{} << QJsonValue(1) << QJsonValue(1);
        QTest::newRow("data only") << QJsonObject{} << QJsonObject{{"v", 2}} << QJsonValue(2) << QJsonValue(2);
        QTest::newRow("top null") << QJsonObject{{"v", QJsonValue::Null}} << QJsonObject{{"v", 2}} << QJsonValue(2)
                                  << QJsonValue(2);
        // The two look-ups treat empty text differently: `plain` keeps an empty text found on top,
        // while `dataFirst` passes over one found in "data", as the next row shows.
        QTest::newRow("top empty text stays") << QJsonObject{{"v", ""}} << QJsonObject{{"v", 2}} << QJsonValue("")
                                              << QJsonValue(2);
        QTest::newRow("data empty text gives way") << QJsonObject{{"v", 1}} << QJsonObject{{"v", ""}} << QJsonValue(1)
                                                   << QJsonValue(1);
        QTest::newRow("data null gives way") << QJsonObject{{"v", 1}} << QJsonObject{{"v", QJsonValue::Null}}
                                             << QJsonValue(1) << QJsonValue(1);
        QTest::newRow("data \"null\" gives way") << QJsonObject{{"v", 1}} << QJsonObject{{"v", "null"}} << QJsonValue(1)
                                                 << QJsonValue(1);
        // `dataFirst` does not trim, so a single blank is a value and hides the 1 on top.
        QTest::newRow("data blanks stay") << QJsonObject{{"v", 1}} << QJsonObject{{"v", " "}} << QJsonValue(1)
                                          << QJsonValue(" ");
        // Only emptiness makes "data" give way. False and zero are real values, so false here wins
        // over the true on top.
        QTest::newRow("data false stays") << QJsonObject{{"v", true}} << QJsonObject{{"v", false}} << QJsonValue(true)
                                          << QJsonValue(false);
        QTest::newRow("data zero stays") << QJsonObject{} << QJsonObject{{"v", 0}} << QJsonValue(0) << QJsonValue(0);
        // Objects are returned whole from one place or the other; `{"a":1}` and `{"b":2}` are
        // never merged.
        QTest::newRow("objects") << QJsonObject{{"v", QJsonObject{{"a", 1}}}} << QJsonObject{{"v", QJsonObject{{"b", 2}}}}
                                 << QJsonValue(QJsonObject{{"a", 1}}) << QJsonValue(QJsonObject{{"b", 2}});
        QTest::newRow("nowhere") << QJsonObject{} << QJsonObject{} << none << none;
        QTest::newRow("null everywhere") << QJsonObject{{"v", QJsonValue::Null}} << QJsonObject{{"v", QJsonValue::Null}}
                                         << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
    }
    void singleValues() {
        QFETCH(QJsonObject, event);
        QFETCH(QJsonObject, data);
        QFETCH(QJsonValue, plain);
        QFETCH(QJsonValue, dataFirst);
        // Covers both ways of construction: event and data handed over separately here, and "data"
        // taken out of the event further down. Both must give the same answers for each row.
        const EventFields apart(event, data);
        QCOMPARE(apart.plain("v"), plain);
        QCOMPARE(apart.dataFirst("v"), dataFirst);
        // The same event with its "data" inside reads the same.
        const EventFields inside(withData(event, data));
        QCOMPARE(inside.plain("v"), plain);
        QCOMPARE(inside.dataFirst("v"), dataFirst);
        QCOMPARE(inside.data(), data);
    }

    // A synchronisation hands one object as both the event and its data.
    void oneObjectAsBoth() {
        // The empty `phase` sits in both places. `dataFirst` gives way to the top level, finds the
        // same empty text there and returns it, not undefined. `text` treats it as missing and
        // goes on to `user_id`, which gives "5".
        const QJsonObject phase{{"user_id", 5}, {"phase", ""}};
        const EventFields fields(phase, phase);
        QCOMPARE(fields.dataFirst("user_id"), QJsonValue(5));
        QCOMPARE(fields.dataFirst("phase"), QJsonValue(""));
        QCOMPARE(fields.text({"phase", "user_id"}), QStringLiteral("5"));
    }
};
QUILTA_TEST(EventFieldsTest)

#include "test_event_fields.moc"
