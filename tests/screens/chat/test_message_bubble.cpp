// One message's bubble: its width, delivery state, error line, readers, footer placement, tool
// activity panel, and layouts of every kind of message (including broken ones) at any width.
#include "chat_test_util.h"
#include "support/test_registry.h"

#include "core/text/app_lang.h"
#include "screens/chat/message_bubble.h"
#include "screens/chat/message_list_view.h"
#include "screens/chat/tool_activity_panel.h"
#include "widgets/badges.h"
#include "widgets/ui_style.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <cmath>

using namespace quilta;
using quilta::test::fieldsOf;
using quilta::test::msg;

namespace {

// One valid timestamp for every message whose time is not under test. everyKindLaysOutAtEveryWidth
// swaps in an unparsable and a null one on purpose.
const QString kAt = QStringLiteral("2025-03-03T10:00:00Z");

// Builds by hand the row that MessageRowLayout::build takes, so a layout can be tested without a
// model or a view. The defaults switch block start and sender on and reads off. Fields not set
// here, such as selecting, keep the defaults of MessageListRow, and a test that needs another
// value sets it on the returned row.
MessageListRow rowOf(const Message& m, bool blockStart = true, bool showReads = false, bool showSender = true) {
    MessageListRow r;
    r.kind = MessageListRow::Kind::Message;
    r.key = m.key();
    r.message = m;
    r.blockStart = blockStart;
    r.showReads = showReads;
    r.showSender = showSender;
    return r;
}

// Makes one entry for the "items" list that ToolActivity::fromJson reads. The value of status is
// passed through unchecked, so a test can also send one that the panel has no icon of its own for.
QJsonObject toolItem(const QString& label, const QString& name, const QString& status, const QString& summary = {}) {
    QJsonObject o;
    // The test is isNull, not isEmpty, because the two mean different JSON. A null QString()
    // leaves the key out, while "" writes the key with an empty value. toolActivityRows relies on
    // this to tell an empty label from an absent one.
    if (!label.isNull()) o.insert(QStringLiteral("label"), label);
    if (!name.isNull()) o.insert(QStringLiteral("name"), name);
    if (!status.isNull()) o.insert(QStringLiteral("status"), status);
    if (!summary.isNull()) o.insert(QStringLiteral("summary"), summary);
    return o;
}

}  // namespace

class BubbleTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // QtTest calls initTestCase once, before the first test. Animations are switched off and
        // the typing clock is held at one value so that what is painted does not vary with time.
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
        // The expected texts below, such as "3 tools" or "No connection to the server", are the
        // English ones, and the role labels are looked up under "en". Another language left over
        // in this shared setting would fail those rows.
        AppLang::code().set(QStringLiteral("en"));
    }

    // The expected widths follow one rule: 78% of the available width below 600, 68% from 600 up,
    // and the result kept between 160 and 820. For 150 the share would be 117, so the floor of 160
    // applies, even though the bubble is then wider than the space given. Zero and negative widths
    // end at the same floor.
    void maxWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("expected");
        QTest::newRow("narrow floor") << 150.0 << 160.0;
        QTest::newRow("zero") << 0.0 << 160.0;
        QTest::newRow("negative") << -40.0 << 160.0;
        QTest::newRow("phone") << 500.0 << 390.0;
        // 599 × 0.78 = 467.22 but 600 × 0.68 = 408, so widening the view by one pixel makes the
        // bubble about 59 narrower. The two rows pin that the jump sits exactly at 600 and that
        // 600 belongs to the wider layout.
        QTest::newRow("just below the breakpoint") << 599.0 << 467.22;
        QTest::newRow("at the breakpoint the width drops") << 600.0 << 408.0;
        QTest::newRow("desktop") << 1000.0 << 680.0;
        // 1206 × 0.68 = 820.08, which is just past the cap, so this is the first whole width at
        // which the limit of 820 takes effect.
        QTest::newRow("ceiling reached") << 1206.0 << 820.0;
        QTest::newRow("very wide") << 5000.0 << 820.0;
    }
    void maxWidth() {
        QFETCH(double, width);
        QFETCH(double, expected);
        // Products such as 599 × 0.78 are not exact in binary floating point, so the comparison
        // allows a tiny difference. The message prints the width actually computed, which QVERIFY
        // alone would not show.
        QVERIFY2(std::abs(bubbleMaxWidth(width) - expected) < 1e-9, qPrintable(QString::number(bubbleMaxWidth(width))));
    }

    // At most five readers are shown and the rest become a "+n" text: 7 readers give 5 and "+2", 6
    // give 5 and "+1". With five or fewer that text is empty. The strip needs both an own message
    // and showReads; if either is missing it stays empty, and so does the "+n" text, even with 7
    // readers.
    void readers_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<bool>("showReads");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("more");
        QTest::newRow("seven readers") << true << true << 7 << 5 << "+2";
        QTest::newRow("exactly five") << true << true << 5 << 5 << "";
        QTest::newRow("six") << true << true << 6 << 5 << "+1";
        QTest::newRow("none") << true << true << 0 << 0 << "";
        QTest::newRow("not the last of the run") << true << false << 7 << 0 << "";
        QTest::newRow("someone else's message") << false << true << 7 << 0 << "";
    }
    void readers() {
        QFETCH(bool, mine);
        QFETCH(bool, showReads);
        QFETCH(int, count);
        QFETCH(int, shown);
        QFETCH(QString, more);
        MessageFields f = fieldsOf(1, mine ? 1 : 2, kAt, mine);
        f.reads = quilta::test::readers(count);
        const ReadersStrip strip = readersStrip(Message(f), showReads);
        QCOMPARE(strip.shown.size(), shown);
        QCOMPARE(strip.moreText(), more);
        // The first entry shown must be user 100, so the strip cuts the list at its end and does
        // not drop readers from the front. The guard is needed because first() on an empty list is
        // invalid.
        if (shown > 0) QCOMPARE(strip.shown.first().userId, qint64(100));
    }

    // Only a failed message shows its error, and only if the text is fit for a reader. Technical
    // texts ("HTTP 502", "SocketException: reset") are hidden, known network failures are replaced
    // by a full sentence, and other reasons pass through unchanged.
    void sendError_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain reason") << "failed" << "File too large" << "File too large";
        QTest::newRow("HTTP status text") << "failed" << "HTTP 502" << "";
        QTest::newRow("exception text") << "failed" << "SocketException: reset" << "";
        // This row and the next pin that the filter for technical text is case-sensitive.
        // "SocketException" is hidden, yet an ordinary sentence containing "exception" is shown,
        // and so is "http gone".
        QTest::newRow("lower-case exception is shown") << "failed" << "an exception happened" << "an exception happened";
        QTest::newRow("http in lower case is shown") << "failed" << "http gone" << "http gone";
        QTest::newRow("refused in words") << "failed" << "Connection refused" << "No connection to the server. Trying again…";
        QTest::newRow("timed out in words") << "failed" << "Receiving timed out" << "The server took too long to answer. Trying again…";
        QTest::newRow("empty") << "failed" << "" << "";
        QTest::newRow("pending keeps its error hidden") << "pending" << "File too large" << "";
    }
    void sendError() {
        QFETCH(QString, state);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        MessageFields f = fieldsOf(0, 1, kAt, true);
        f.clientMsgId = QStringLiteral("c1");
        f.sendState = state;
        f.lastSendError = error;
        QCOMPARE(visibleSendError(Message(f)), shown);
    }

    // The state comes from three inputs in a fixed order of precedence. A message from someone
    // else has no state, whatever its other fields say. For an own one, pending and failed come
    // from the send state, and the read count matters only after that. The column is an int, so
    // the enum values are cast here and the result is cast again in the comparison.
    void delivery_data() {
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("readCount");
        QTest::addColumn<int>("expected");
        QTest::newRow("pending") << true << "pending" << 0 << int(DeliveryState::Pending);
        // The read count of 3 is deliberate: a failed send must stay Failed and not turn into
        // Read.
        QTest::newRow("failed") << true << "failed" << 3 << int(DeliveryState::Failed);
        QTest::newRow("sent") << true << "sent" << 0 << int(DeliveryState::Sent);
        QTest::newRow("read") << true << "sent" << 1 << int(DeliveryState::Read);
        QTest::newRow("unknown state counts as sent") << true << "weird" << 0 << int(DeliveryState::Sent);
        QTest::newRow("others have none") << false << "pending" << 4 << int(DeliveryState::None);
    }
    void delivery() {
        QFETCH(bool, mine);
        QFETCH(QString, state);
        QFETCH(int, readCount);
        QFETCH(int, expected);
        MessageFields f = fieldsOf(5, mine ? 1 : 2, kAt, mine);
        f.sendState = state;
        f.readCount = readCount;
        QCOMPARE(int(deliveryState(Message(f))), expected);
    }

    // The two flags are independent. A plain text has its time inside the bubble and no outer
    // footer, a picture with an address or a location has neither, and an own pending text or an
    // AI reply with run facts has both.
    void footerPlacement_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("outer");
        QTest::newRow("text") << "text" << true << false;
        QTest::newRow("picture with address") << "picture" << false << false;
        QTest::newRow("picture without address") << "picture-missing" << true << false;
        QTest::newRow("location") << "location" << false << false;
        QTest::newRow("own pending text") << "pending" << true << true;
        QTest::newRow("AI reply with run facts") << "ai" << true << true;
    }
    void footerPlacement() {
        QFETCH(QString, kind);
        QFETCH(bool, inside);
        QFETCH(bool, outer);
        MessageFields f = fieldsOf(5, 2, kAt);
        if (kind.startsWith(QLatin1String("picture"))) {
            f.attachmentKind = QStringLiteral("image");
            f.attachmentMime = QStringLiteral("image/jpeg");
            f.attachmentName = QStringLiteral("p.jpg");
            // The two picture rows differ in this address alone. Without it there is no image to
            // show, and the expected placement becomes that of a text bubble: inside is true.
            if (kind == QLatin1String("picture")) f.attachmentUrl = QStringLiteral("https://a.test/p.jpg");
        } else if (kind == QLatin1String("location")) {
            f.mediaType = QStringLiteral("location");
            f.location = QJsonObject{{QStringLiteral("lat"), 1.5}, {QStringLiteral("lng"), 2.5}};
        } else if (kind == QLatin1String("pending")) {
            // The fields are replaced as a whole, since the ones made above belong to another
            // sender. Everything specific to the pending case therefore has to be set after this
            // line.
            f = fieldsOf(0, 1, kAt, true);
            f.clientMsgId = QStringLiteral("c9");
            f.sendState = QStringLiteral("pending");
        } else if (kind == QLatin1String("ai")) {
            f.aiRuntime = QJsonObject{{QStringLiteral("model"), QStringLiteral("M")}, {QStringLiteral("duration_ms"), 3400}};
        }
        const Message m(f);
        QCOMPARE(metaInside(m), inside);
        QCOMPARE(hasOuterFooter(m), outer);
    }

    // Walks one message through the fallbacks. The avatar takes the initials of the external
    // sender, or the sender's name if they are empty. The role takes role_labels first, then
    // displayLabels, and is empty once displayKind is no longer "external".
    void externalSender() {
        MessageFields f = fieldsOf(5, 2, kAt);
        f.senderName = QStringLiteral("Carla Dias");
        f.displayKind = QStringLiteral("external");
        f.externalSender = QJsonObject{{QStringLiteral("initials"), QStringLiteral("CD")},
                                       {QStringLiteral("role_labels"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Client")}}}};
        QCOMPARE(bubbleAvatarName(Message(f)), QStringLiteral("CD"));
        QCOMPARE(bubbleExternalRole(Message(f)), QStringLiteral("Client"));
        // Replacing the whole object also removes role_labels, so this one step forces both
        // fallbacks: "CD" gives way to "Carla Dias", and "Client" to "Partner".
        f.externalSender = QJsonObject{{QStringLiteral("initials"), QStringLiteral("")}};
        f.displayLabels = QJsonObject{{QStringLiteral("en"), QStringLiteral("Partner")}};
        QCOMPARE(bubbleAvatarName(Message(f)), QStringLiteral("Carla Dias"));
        QCOMPARE(bubbleExternalRole(Message(f)), QStringLiteral("Partner"));
        // displayLabels still holds "Partner" here, which shows that the kind alone can suppress
        // the role.
        f.displayKind = QString();
        QCOMPARE(bubbleExternalRole(Message(f)), QString());
    }

    // A panel exists only if the value is an object whose "items" is a list with at least one
    // object in it. Every other shape gives nullopt, and a count without items does not help. "-"
    // stands for that result in the header column.
    void toolActivityValues_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("header");  // "-" for no panel
        QTest::addColumn<int>("rows");
        const QJsonArray three{toolItem("A", "a", "completed"), toolItem("B", "b", "running"), toolItem("C", "c", "failed")};
        QTest::newRow("absent") << QJsonValue() << "-" << 0;
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << "-" << 0;
        QTest::newRow("no items") << QJsonValue(QJsonObject{{"count", 2}}) << "-" << 0;
        QTest::newRow("items not a list") << QJsonValue(QJsonObject{{"items", "x"}}) << "-" << 0;
        QTest::newRow("items without objects") << QJsonValue(QJsonObject{{"items", QJsonArray{1, "a", QJsonValue()}}}) << "-" << 0;
        QTest::newRow("a list instead of an object") << QJsonValue(three) << "-" << 0;
        // The header uses the count that was sent if it is above zero, and otherwise the number of
        // items. The rows always follow the items, so a count of 1 with three items reads "1 tool"
        // above 3 rows. A count sent as the string "9" is accepted as a number.
        QTest::newRow("count 0 counts the items") << QJsonValue(QJsonObject{{"count", 0}, {"items", three}}) << "3 tools" << 3;
        QTest::newRow("count 1 with three items") << QJsonValue(QJsonObject{{"count", 1}, {"items", three}}) << "1 tool" << 3;
        QTest::newRow("server count above the items") << QJsonValue(QJsonObject{{"count", "9"}, {"items", three}}) << "9 tools" << 3;
    }
    void toolActivityValues() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, header);
        QFETCH(int, rows);
        const std::optional<ToolActivity> a = ToolActivity::fromJson(value);
        QCOMPARE(a ? toolActivityHeaderText(*a) : QStringLiteral("-"), header);
        if (!a) return;
        // The second argument is the expanded state. A collapsed panel lists no rows but keeps its
        // header, and expanding it must add height.
        QCOMPARE(toolActivityPanelGeometry(*a, true).rows.size(), rows);
        QCOMPARE(toolActivityPanelGeometry(*a, false).rows.size(), 0);
        QVERIFY(toolActivityPanelGeometry(*a, true).height > toolActivityPanelGeometry(*a, false).height);
    }

    // The text is the label, then the name, then the word "tool", and an empty string counts as
    // missing. The tooltip repeats that text and adds the summary after a dash only when there is
    // one. Unknown statuses such as "queued" get the icon of a completed call.
    void toolActivityRows_data() {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statusIcon");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("label wins") << toolItem("Search files", "fs.search", "completed", "3 found") << "Search files" << "check_circle" << "Search files — 3 found";
        QTest::newRow("empty label shows the name") << toolItem("", "fs.search", "running") << "fs.search" << "autorenew" << "fs.search";
        QTest::newRow("neither shows tool") << toolItem(QString(), QString(), "failed", "boom") << "tool" << "cancel" << "tool — boom";
        QTest::newRow("other status is completed") << toolItem("X", "x", "queued") << "X" << "check_circle" << "X";
    }
    void toolActivityRows() {
        QFETCH(QJsonObject, item);
        QFETCH(QString, text);
        QFETCH(QString, statusIcon);
        QFETCH(QString, tooltip);
        const auto a = ToolActivity::fromJson(QJsonObject{{"items", QJsonArray{item}}});
        QVERIFY(a);
        const ToolActivityRowLook look = toolActivityRowLook(a->items.first());
        QCOMPARE(look.text, text);
        QCOMPARE(look.statusIcon, statusIcon);
        QCOMPARE(look.tooltip, tooltip);
    }

    // Drags add up and the offset is clamped to 0–72 after each one. Releasing replies only if the
    // offset is strictly above 56, so exactly 56 does nothing.
    void swipeThresholds_data() {
        QTest::addColumn<QList<double>>("drags");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("replies");
        QTest::newRow("60 px replies") << QList<double>{30, 30} << 60.0 << true;
        QTest::newRow("50 px does not") << QList<double>{50} << 50.0 << false;
        QTest::newRow("exactly 56 does not") << QList<double>{56} << 56.0 << false;
        QTest::newRow("stops at 72") << QList<double>{50, 50, 50} << 72.0 << true;
        QTest::newRow("left does nothing") << QList<double>{-40} << 0.0 << false;
        // Clamping at every step matters here: 100 is cut to 72, and 72 − 40 = 32. Clamping only
        // the sum, 100 − 40 = 60, would have triggered a reply.
        QTest::newRow("back and forth") << QList<double>{100, -40} << 32.0 << false;
    }
    void swipeThresholds() {
        QFETCH(QList<double>, drags);
        QFETCH(double, offset);
        QFETCH(bool, replies);
        SwipeToReply s;
        for (double d : drags) s.drag(d);
        QCOMPARE(s.offset, offset);
        // release() gives the answer and also resets the offset, so the offset must be compared
        // before this call. The line after it checks that the next swipe starts from zero.
        QCOMPARE(s.release(), replies);
        QCOMPARE(s.offset, 0.0);
    }

    // Heights depend on the font, so the test uses bounds and differences where it can. A one-line
    // bubble below 48 has no room for a separate time line, and a second text line must add more
    // than 10.
    void textOnlyBubbleSharesItsLastLineWithTheTime() {
        const auto own = MessageRowLayout::build(rowOf(msg(1, 1, kAt, true, QStringLiteral("hi"))), 800);
        const auto two = MessageRowLayout::build(rowOf(msg(1, 1, kAt, true, QStringLiteral("hi\nthere"))), 800);
        QVERIFY2(own->bubbleRect().height() < 48, qPrintable(QString::number(own->bubbleRect().height())));
        QVERIFY(two->bubbleRect().height() > own->bubbleRect().height() + 10);
        // own bubbles sit at the right edge, others after the avatar slot
        QCOMPARE(own->bubbleRect().right(), 800.0);
        const auto other = MessageRowLayout::build(rowOf(msg(2, 2, kAt, false, QStringLiteral("hi"))), 800);
        QCOMPARE(other->bubbleRect().left(), 36.0);
        // a message with nothing in it is just wide enough for its time
        const auto empty = MessageRowLayout::build(rowOf(msg(3, 1, kAt, true, QString())), 800);
        QCOMPARE(empty->bubbleRect().width(), 50.0 + 24);
        // bubbles never pass the maximum width
        const auto longText = MessageRowLayout::build(rowOf(msg(4, 2, kAt, false, QString(3000, QLatin1Char('w')))), 1000);
        // 3000 letters without a space offer no word break, so this also checks that a long word
        // is split and does not widen the bubble. The half pixel allows for rounding.
        QVERIFY(longText->bubbleRect().width() <= bubbleMaxWidth(1000) + 0.5);
    }

    // A failed own message with a link, an error and two reactions has several clickable areas at
    // once. The test does not fix where they are; it scans the row and requires each one to be
    // reachable somewhere.
    void hitsOfReactionsRetryAndLinks() {
        MessageFields f = fieldsOf(0, 1, kAt, true, QStringLiteral("see https://a.test/x"));
        f.clientMsgId = QStringLiteral("c2");
        f.sendState = QStringLiteral("failed");
        f.lastSendError = QStringLiteral("Too large");
        f.reactions = {Reaction{QStringLiteral("👍"), 3, true, {}}, Reaction{QStringLiteral("🎉"), 1, false, {}}};
        const auto layout = MessageRowLayout::build(rowOf(Message(f)), 700);
        QImage img(700, int(layout->height()), QImage::Format_ARGB32_Premultiplied);
        QSet<QString> emojis;
        bool retry = false, link = false, body = false;
        // Steps of 2 by 3 pixels keep the scan short and still land several times in any area big
        // enough to click. The image serves only for its height here, and nothing is painted into
        // it.
        for (int y = 0; y < img.height(); y += 2) {
            for (int x = 0; x < 700; x += 3) {
                const RowHit h = layout->hitTest(QPointF(x, y));
                if (h.kind == RowHit::Kind::Reaction) emojis.insert(h.value);
                retry |= h.kind == RowHit::Kind::Retry;
                link |= h.kind == RowHit::Kind::Link && h.value == QLatin1String("https://a.test/x");
                body |= h.kind == RowHit::Kind::Body;
            }
        }
        QCOMPARE(emojis, (QSet<QString>{QStringLiteral("👍"), QStringLiteral("🎉")}));
        QVERIFY(retry);
        QVERIFY(link);
        QVERIFY(body);
        QCOMPARE(reactionChipText(f.reactions.first()), QStringLiteral("👍 3"));
    }

    // A robustness test: it checks no exact sizes, only that building, painting and hit testing
    // get through and that the height is finite and above zero. The 12 messages are combined with
    // 5 widths and both panel states, which makes 120 layouts.
    void everyKindLaysOutAtEveryWidth() {
        QList<Message> all;
        MessageFields f = fieldsOf(1, 2, kAt);
        all << Message(f);
        // f is reused and changed between appends, so every field not reassigned carries over.
        // This message is the first one again with a huge body, and the auto_to_client message
        // below repeats the internal note in the same way.
        f.body = QString(20000, QLatin1Char('x'));
        all << Message(f);
        f = fieldsOf(2, 2, QStringLiteral("garbage"), false, QString());
        f.isDeleted = true;
        all << Message(f);
        f = fieldsOf(3, 2, QString(), false, QStringLiteral("note"));
        f.displayKind = QStringLiteral("internal_note");
        all << Message(f);
        f.displayKind = QStringLiteral("auto_to_client");
        all << Message(f);
        f = fieldsOf(4, 2, kAt, false, QString());
        f.source = QStringLiteral("notification_task");
        // The body is a number where a text is expected. The reply quote further down does the
        // same with a null sender name and a list as its body.
        f.notification = QJsonObject{{QStringLiteral("title"), QStringLiteral("Task due")}, {QStringLiteral("body"), 12}};
        all << Message(f);
        for (const QString& kind : {QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("file")}) {
            f = fieldsOf(5, 1, kAt, true, QString());
            f.attachmentKind = kind;
            f.attachmentUrl = QStringLiteral("https://a.test/f");
            f.attachmentName = QStringLiteral("file-with-a-very-long-name-that-needs-cutting.bin");
            f.attachmentSizeBytes = 123456789;
            f.replyTo = QJsonObject{{QStringLiteral("sender_name"), QJsonValue()}, {QStringLiteral("body"), QJsonArray{}}};
            all << Message(f);
        }
        f = fieldsOf(6, 2, kAt, false, QStringLiteral("# Hi\n- a\n![p](https://a.test/p.png)"));
        f.toolActivityRaw = QJsonObject{{"items", QJsonArray{toolItem("A", "a", "running")}}};
        f.aiRuntime = QJsonObject{{QStringLiteral("model"), QString(500, QLatin1Char('m'))}, {QStringLiteral("duration_ms"), 65000}};
        f.reactions = {};
        // The letters repeat after 26, so reactions 0 and 26 are both "A", and the first has a
        // count of 0. Duplicates, a zero count and many wrapped lines of chips are covered
        // together.
        for (int i = 0; i < 40; ++i) f.reactions.append(Reaction{QString(QChar(0x41 + i % 26)), i, i % 2 == 0, {}});
        all << Message(f);
        f = fieldsOf(7, 1, kAt, true);
        f.reads = quilta::test::readers(30);
        all << Message(f);

        // Drawing outside the small image is clipped, so it can serve for any layout size. What is
        // painted is not compared.
        QImage img(10, 10, QImage::Format_ARGB32_Premultiplied);
        for (const Message& m : all) {
            for (double width : {1.0, 120.0, 375.0, 800.0, 1400.0}) {
                for (bool expanded : {false, true}) {
                    MessageListRow row = rowOf(m, true, true, true);
                    row.selecting = width > 500;
                    RowViewState state;
                    state.toolExpanded = expanded;
                    const auto layout = MessageRowLayout::build(row, width, state);
                    QVERIFY(std::isfinite(layout->height()));
                    QVERIFY(layout->height() > 0);
                    // The painter must be gone before the next round, because an image accepts
                    // only one active painter. Its scope inside the innermost loop ensures that.
                    QPainter p(&img);
                    layout->paint(p);
                    (void)layout->hitTest(QPointF(width / 2, 10));
                }
            }
        }
    }
};

QUILTA_TEST(BubbleTest)
#include "test_message_bubble.moc"
