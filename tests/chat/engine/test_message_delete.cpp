/*
 * Feeds server policy blocks to MessageDeletePolicy::apply and checks what the policy then
 * answers, along with the translation of deleted-message placeholder texts. The flag, the window
 * in minutes and the server clock offset are process-wide values that one apply call sets and
 * later calls read or overwrite. Clock and language are global too, so init puts all of them into
 * a known state before every test and data row. Many tests call apply twice, first with a known
 * value and then with the one under test, to tell a stored value from an ignored one.
 */
#include "chat/engine/message_delete.h"
#include "core/base/clock.h"
#include "core/models/message.h"
#include "core/text/i18n.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// The defaults give an own, undeleted message. The until argument is in seconds of server time,
// the unit that serverNow returns.
Message msg(qint64 id, const QString& source = {}, bool mine = true, bool deleted = false, qint64 until = 0) {
    MessageFields f;
    f.id = id;
    f.source = source;
    f.isMine = mine;
    f.isDeleted = deleted;
    f.deleteAllUntil = until;
    return Message(f);
}

// The extra 500 ms shows how the local time is cut to seconds. With server_time at kLocalS + 60
// the offset must be exactly 60; rounding the local time up would give 59.
constexpr qint64 kLocalMs = 1'700'000'000'500LL;  // 0.5 s past a whole second
constexpr qint64 kLocalS = 1'700'000'000LL;

}  // namespace

class MessageDeletePolicyTest : public QObject {
    Q_OBJECT
    ManualClock clock_{kLocalMs};
private slots:
    // QtTest runs this before each test and each data row, on the same object. The clock has to be
    // set again because serverNowRunsAhead moves it, and the policy reset brings the offset back
    // to 0, which nonMapBlocksChangeNothing relies on.
    void init() {
        Clock::setForTest(&clock_);
        clock_.setNow(kLocalMs);
        MessageDeletePolicy::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }
    // Clock holds a pointer to the member clock_, so it is cleared here before the test object can
    // go away.
    void cleanup() { Clock::setForTest(nullptr); }

    void forEveryoneFlag_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("text 1") << QJsonValue("1") << true;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("2") << QJsonValue(2) << false;
        QTest::newRow("yes") << QJsonValue("yes") << false;
        QTest::newRow("text true") << QJsonValue("true") << false;
        QTest::newRow("text 1 padded") << QJsonValue(" 1") << false;
        // A null that is present counts as a value and switches the flag off, unlike a missing
        // key, which leaves it alone.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("list") << QJsonValue(QJsonArray{1}) << false;
    }
    // Any present value decides; only the listed forms of "yes" enable it.
    void forEveryoneFlag() {
        QFETCH(QJsonValue, value);
        QFETCH(bool, expected);
        // Starts from the opposite value, so a row cannot pass because its value was ignored. For
        // "null" the flag is first true and must then become false.
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", !expected}});
        QCOMPARE(MessageDeletePolicy::forEveryone(), !expected);
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", value}});
        QCOMPARE(MessageDeletePolicy::forEveryone(), expected);
    }

    void missingKeysKeepValues() {
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", true}, {"for_everyone_minutes", 15}, {"server_time", kLocalS + 60}});
        // The second block is a valid map without a known key, so all three values must survive
        // it. The offset of 60 is kLocalS + 60 minus the local kLocalS.
        MessageDeletePolicy::apply(QJsonObject{{"other", 1}});
        QCOMPARE(MessageDeletePolicy::forEveryone(), true);
        QCOMPARE(MessageDeletePolicy::forEveryoneMinutes(), 15);
        QCOMPARE(MessageDeletePolicy::serverOffsetSeconds(), 60);
    }

    void nonMapBlocksChangeNothing_data() {
        QTest::addColumn<QJsonValue>("block");
        QTest::newRow("null") << QJsonValue();
        // A list is not unwrapped even when it holds a valid policy map, and the JSON text in the
        // next row is not parsed.
        QTest::newRow("list") << QJsonValue(QJsonArray{QJsonObject{{"for_everyone", true}}});
        QTest::newRow("text") << QJsonValue("{\"for_everyone\":1}");
        QTest::newRow("number") << QJsonValue(1);
    }
    void nonMapBlocksChangeNothing() {
        QFETCH(QJsonValue, block);
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", true}, {"for_everyone_minutes", 30}});
        MessageDeletePolicy::apply(block);
        QCOMPARE(MessageDeletePolicy::forEveryone(), true);
        QCOMPARE(MessageDeletePolicy::forEveryoneMinutes(), 30);
        // Neither block brought a server_time, so the offset is still the 0 left by the reset.
        QCOMPARE(MessageDeletePolicy::serverOffsetSeconds(), 0);
    }

    void windowMinutes_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("number") << QJsonValue(15) << 15;
        // Fractions are cut, not rounded: 15.9 gives 15.
        QTest::newRow("fraction") << QJsonValue(15.9) << 15;
        QTest::newRow("text") << QJsonValue("45") << 45;
        // Zero is a real value for the window and replaces the 99, whereas a server_time of zero
        // is ignored.
        QTest::newRow("zero") << QJsonValue(0) << 0;
        QTest::newRow("words keep") << QJsonValue("soon") << 99;
        QTest::newRow("null keeps") << QJsonValue(QJsonValue::Null) << 99;
        // Here true is not read as the number 1, although the for_everyone flag accepts both.
        QTest::newRow("bool keeps") << QJsonValue(true) << 99;
        // 1e30 does not fit in an int, and converting such a double directly is undefined in C++,
        // so the value has to be limited first.
        QTest::newRow("huge clamps") << QJsonValue(1e30) << std::numeric_limits<int>::max();
    }
    void windowMinutes() {
        QFETCH(QJsonValue, value);
        QFETCH(int, expected);
        // 99 is the marker: a row that expects 99 says the second value was ignored.
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone_minutes", 99}});
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone_minutes", value}});
        QCOMPARE(MessageDeletePolicy::forEveryoneMinutes(), expected);
    }

    // The offset is whole seconds against the local clock truncated to a second.
    void serverClock_data() {
        QTest::addColumn<QJsonValue>("serverTime");
        QTest::addColumn<qint64>("offset");
        // The qint64 casts are needed because a row value must have exactly the type of its
        // column, and a plain int would not match.
        QTest::newRow("ahead") << QJsonValue(kLocalS + 60) << qint64(60);
        QTest::newRow("behind") << QJsonValue(kLocalS - 3600) << qint64(-3600);
        QTest::newRow("text") << QJsonValue(QString::number(kLocalS + 5)) << qint64(5);
        QTest::newRow("fraction") << QJsonValue(double(kLocalS) + 7.9) << qint64(7);
        // Zero and negative numbers are not accepted as a time, so the offset of 11 set first in
        // serverClock stays.
        QTest::newRow("zero keeps") << QJsonValue(0) << qint64(11);
        QTest::newRow("negative keeps") << QJsonValue(-5) << qint64(11);
        QTest::newRow("words keep") << QJsonValue("now") << qint64(11);
    }
    void serverClock() {
        QFETCH(QJsonValue, serverTime);
        QFETCH(qint64, offset);
        MessageDeletePolicy::apply(QJsonObject{{"server_time", kLocalS + 11}});
        MessageDeletePolicy::apply(QJsonObject{{"server_time", serverTime}});
        QCOMPARE(MessageDeletePolicy::serverOffsetSeconds(), offset);
    }

    void serverNowRunsAhead() {
        MessageDeletePolicy::apply(QJsonObject{{"server_time", kLocalS + 60}});
        QCOMPARE(MessageDeletePolicy::serverNow(), kLocalS + 60);
        // The offset is fixed when the block is applied and then added to the running local clock.
        // 10'000 ms are 10 s, so 60 becomes 70.
        clock_.advance(10'000);
        QCOMPARE(MessageDeletePolicy::serverNow(), kLocalS + 70);
    }

    void canDelete_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("expected");
        QTest::newRow("server message") << qint64(5) << "" << true;
        QTest::newRow("pending") << qint64(0) << "" << false;
        QTest::newRow("negative id") << qint64(-1) << "" << false;
        QTest::newRow("call log") << qint64(5) << "call" << false;
        // Comparing the source with "call" alone would not be enough, as longer call sources must
        // be refused too.
        QTest::newRow("call-like source") << qint64(5) << "call_missed" << false;
        QTest::newRow("other source") << qint64(5) << "ai" << true;
    }
    void canDelete() {
        QFETCH(qint64, id);
        QFETCH(QString, source);
        QFETCH(bool, expected);
        QCOMPARE(MessageDeletePolicy::canDelete(msg(id, source)), expected);
    }

    void deleteForEveryoneNeedsWindow() {
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", true}, {"server_time", kLocalS + 100}});
        // Server time runs 100 s ahead of the local clock here. In the second check until equals
        // server time but is still later than local time, so a test against the local clock would
        // wrongly find the window open.
        const qint64 now = kLocalS + 100;
        QVERIFY(MessageDeletePolicy::canDeleteForEveryone(msg(5, {}, true, false, now + 1)));
        QVERIFY(!MessageDeletePolicy::canDeleteForEveryone(msg(5, {}, true, false, now)));      // window just closed
        // This and the next two checks leave 99 s in the window and spoil one other condition
        // each, so that condition alone must cause the refusal.
        QVERIFY(!MessageDeletePolicy::canDeleteForEveryone(msg(5, {}, false, false, now + 99)));  // not own
        QVERIFY(!MessageDeletePolicy::canDeleteForEveryone(msg(0, {}, true, false, now + 99)));   // no server id
        QVERIFY(!MessageDeletePolicy::canDeleteForEveryone(msg(5, {}, true, true, now + 99)));    // already deleted
        // This block has no server_time, so the offset of 100 remains and the window is still
        // open; only the flag forbids the deletion.
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", false}});
        QVERIFY(!MessageDeletePolicy::canDeleteForEveryone(msg(5, {}, true, false, now + 99)));
    }

    void deletedPreview_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Surrounding white space is ignored for the comparison, yet text that does not match
        // comes back with its spaces, as "  hello  " shows below.
        QTest::newRow("en placeholder in ja") << "ja" << "  🚫 This message was deleted \n" << "🚫 このメッセージは削除されました";
        // The three languages joined by dots form one known placeholder and are replaced as a
        // whole by a single sentence.
        QTest::newRow("combined placeholder in pt") << "pt" << "🚫 Mensagem apagada · メッセージは削除されました · Message deleted"
                                                    << "🚫 Esta mensagem foi apagada";
        QTest::newRow("zh placeholder in en") << "en" << "🚫 此消息已被删除" << "🚫 This message was deleted";
        QTest::newRow("es placeholder in en") << "en" << "🚫 Se eliminó este mensaje" << "🚫 This message was deleted";
        QTest::newRow("other text untouched") << "ja" << "  hello  " << "  hello  ";
        QTest::newRow("without the sign") << "ja" << "This message was deleted" << "This message was deleted";
        // The whole text must match. One added character makes it an ordinary message that is left
        // as written.
        QTest::newRow("inner change") << "en" << "🚫 This message was deleted!" << "🚫 This message was deleted!";
        QTest::newRow("empty") << "en" << "" << "";
    }
    void deletedPreview() {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        AppLang::code().set(lang);
        QCOMPARE(localizeDeletedPreview(text), expected);
    }

    void everyPlaceholderIsRecognised() {
        // The fixed count makes this test fail when a placeholder text is added or dropped, until
        // the number is changed along with it.
        QCOMPARE(deletedPlaceholderTexts().size(), 8);
        for (const QString& t : deletedPlaceholderTexts()) QVERIFY(isDeletedPlaceholder(t));
    }
};

QUILTA_TEST(MessageDeletePolicyTest)
#include "test_message_delete.moc"
