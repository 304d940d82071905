/*
 * Checks how ChatMerge orders messages, merges a page from the server into the held list, applies
 * a set of pinned ids and decides whether two lists look the same. cmpMsg is the base: each merge
 * result must be strictly ascending by it. The helpers server, pending, callLog and range build
 * the input, and keys turns a list into text such as "m:1 c:flt-a", so a row can state its result
 * in one string. The last test joins the steps by merging a re-sent page and passing the result to
 * sameList.
 */
#include "chat/engine/message_merge.h"
#include "support/test_registry.h"
#include "sync_test_util.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::synctest;

// Lets QtTest store messages in data columns. The macro has to stand outside any namespace and
// before the first use of the type as a column.
Q_DECLARE_METATYPE(quilta::Message)

class MessageOrderTest : public QObject {
    Q_OBJECT
private slots:
    void cmpMsg_data() {
        QTest::addColumn<Message>("a");
        QTest::addColumn<Message>("b");
        QTest::addColumn<int>("sign");
        // The ids run against the times here, 9 before 2, to show that time decides first and the
        // id only breaks a tie.
        QTest::newRow("earlier time first") << server(9, 1) << server(2, 2) << -1;
        QTest::newRow("later time last") << server(2, 3) << server(9, 2) << 1;
        QTest::newRow("same time: smaller id") << server(3, 5) << server(4, 5) << -1;
        QTest::newRow("same time: larger id") << server(4, 5) << server(3, 5) << 1;
        // At equal times a message with a server id goes before one that has only a client id.
        QTest::newRow("same time: server before local") << server(4, 5) << pending(QStringLiteral("flt-a"), 5) << -1;
        QTest::newRow("same time: local after server") << pending(QStringLiteral("flt-a"), 5) << server(4, 5) << 1;
        // Neither message has a server id, so the client ids settle the tie and the order does not
        // depend on which was added first.
        QTest::newRow("same time: locals by client id") << pending(QStringLiteral("flt-a"), 5) << pending(QStringLiteral("flt-b"), 5) << -1;
        // Time still comes before the rule that puts server messages first.
        QTest::newRow("local earlier than server") << pending(QStringLiteral("flt-z"), 4) << server(1, 5) << -1;
        QTest::newRow("equal") << server(4, 5) << server(4, 5) << 0;
        // By number alone -3 would sort before 1. The expected sign is 1 because an id below zero
        // is treated as local and so goes after the server message.
        QTest::newRow("negative id counts as local") << callLog(-3, 5) << server(1, 5) << 1;
    }
    void cmpMsg() {
        QFETCH(Message, a);
        QFETCH(Message, b);
        QFETCH(int, sign);
        const int r = ChatMerge::cmpMsg(a, b);
        // Reduces the result to -1, 0 or 1, as only the sign matters. A result of -7 gives 0 - 1 =
        // -1.
        QCOMPARE((r > 0) - (r < 0), sign);
        const int back = ChatMerge::cmpMsg(b, a);
        // Sorting relies on this: a comparison that gave the same sign both ways round would leave
        // the order undefined.
        QCOMPARE((back > 0) - (back < 0), -sign);  // antisymmetric
    }

    // The timestamps are compared as text, so an unpadded or empty time sorts as its text does.
    void cmpMsgIsTextOrder() {
        MessageFields f;
        f.id = 1;
        f.createdAt = QString();
        const Message empty(f);
        QVERIFY(ChatMerge::cmpMsg(empty, server(2, 0)) < 0);
    }
};
QUILTA_TEST(MessageOrderTest)

class MessageMergeTest : public QObject {
    Q_OBJECT
private slots:
    void merge_data() {
        QTest::addColumn<QList<Message>>("current");
        QTest::addColumn<QList<Message>>("incoming");
        QTest::addColumn<bool>("replaceWindow");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<QString>("expected");

        const QString none;
        QTest::newRow("empty into empty") << QList<Message>{} << QList<Message>{} << false << none << QString();
        QTest::newRow("page appended and sorted")
            << QList<Message>{server(1, 1), server(3, 3)} << QList<Message>{server(4, 4), server(2, 2)} << false << none
            << "m:1 m:2 m:3 m:4";
        // The keys hold ids and not bodies, so this row checks that one entry remains. Which body
        // survives is checked in incomingCopyWins.
        QTest::newRow("duplicate in current replaced once")
            << QList<Message>{server(1, 1), server(2, 2)} << QList<Message>{server(2, 2, {}, QStringLiteral("edited"))}
            << false << none << "m:1 m:2";
        QTest::newRow("duplicate inside the page: last copy wins")
            << QList<Message>{} << QList<Message>{server(7, 7), server(7, 7, {}, QStringLiteral("x"))} << false << none << "m:7";
        // Loading history adds 31 to 60 below the held 61 to 90. Nothing held is missing from the
        // page in a way that counts, as it is not a window.
        QTest::newRow("older page keeps newer messages")
            << range(61, 90) << range(31, 60) << false << none << keys(range(31, 90));
        // The page covers 101 to 140 without 120. A window is the full truth for its span, so the
        // held 120 is dropped, while 61 to 100 are older than its oldest message and stay.
        QTest::newRow("window with a gap drops the missing message")
            << range(61, 140) << range(101, 140, {120}) << true << none << keys(range(61, 140, {120}));
        // A window also speaks for everything after it: 9 and 10 are newer than its newest
        // message, 8, and go, while 1 to 4 lie before it and stay.
        QTest::newRow("window drops messages newer than the page's newest")
            << range(1, 10) << range(5, 8) << true << none << keys(range(1, 8));
        // Same messages as in the gap row but without the window flag, so the absence of 120
        // proves nothing and it stays.
        QTest::newRow("not a window keeps the gap message")
            << range(61, 140) << range(101, 140, {120}) << false << none << keys(range(61, 140));
        // An empty window has no oldest message to limit it, so both server messages go. The
        // pending message and the call line are local and stay; the latter has no client id and is
        // listed by its id of 0.
        QTest::newRow("empty window keeps only local lines")
            << QList<Message>{server(1, 1), pending(QStringLiteral("flt-p"), 2), callLog(0, 3), server(4, 4)}
            << QList<Message>{} << true << none << "c:flt-p m:0";
        // The shared client id marks both as the same message. The merged one takes the server's
        // time, 6 instead of 5.
        QTest::newRow("server copy with the client id replaces the pending one")
            << QList<Message>{server(1, 1), pending(QStringLiteral("flt-a"), 5)}
            << QList<Message>{server(2, 6, QStringLiteral("flt-a"))} << false << none << "m:1 m:2";
        // Without a shared client id nothing links the two, so both are shown, with the pending
        // one first by its earlier time.
        QTest::newRow("server copy without client id: pending stays")
            << QList<Message>{server(1, 1), pending(QStringLiteral("flt-a"), 5)} << QList<Message>{server(2, 6)} << false
            << none << "m:1 c:flt-a m:2";
        // Covers a finished send whose server copy lacks the client id: the caller names the id,
        // and the pending line leaves although nothing in the page points to it.
        QTest::newRow("completed client id leaves")
            << QList<Message>{server(1, 1), pending(QStringLiteral("flt-a"), 5)} << QList<Message>{server(2, 6)} << false
            << "flt-a" << "m:1 m:2";
        // A failed message is still waiting for the user, so a page without it must not remove it.
        QTest::newRow("failed outbox message stays")
            << QList<Message>{pending(QStringLiteral("flt-f"), 5, QStringLiteral("failed"))} << QList<Message>{server(2, 6)}
            << false << none << "c:flt-f m:2";
        // The state "sent" means the line is no longer waiting, so it leaves even though the page
        // has no copy with its client id.
        QTest::newRow("local message no longer in the outbox leaves")
            << QList<Message>{pending(QStringLiteral("flt-s"), 5, QStringLiteral("sent"))} << QList<Message>{server(2, 6)}
            << false << none << "m:2";
        QTest::newRow("pending call log with client id stays")
            << QList<Message>{callLog(0, 3, QStringLiteral("call-1"))} << QList<Message>{server(2, 6)} << false << none
            << "c:call-1 m:2";
        // These lines have no client id and are told apart by their ids, -4 and 0. Neither id is
        // in the page, so both stay and sort by time before message 2.
        QTest::newRow("local call log line stays unless the page has its id")
            << QList<Message>{callLog(-4, 3), callLog(0, 4)} << QList<Message>{server(2, 6)} << false << none << "m:-4 m:0 m:2";
        QTest::newRow("same time: server before pending, pendings by client id")
            << QList<Message>{pending(QStringLiteral("flt-b"), 5), pending(QStringLiteral("flt-a"), 5)}
            << QList<Message>{server(9, 5)} << false << none << "m:9 c:flt-a c:flt-b";
        // The pending message lies inside the time span of a window that does not list it. The
        // rule for missing messages applies to server messages, so it stays.
        QTest::newRow("pending between server messages by time")
            << QList<Message>{pending(QStringLiteral("flt-a"), 5)} << QList<Message>{server(1, 4), server(2, 6)} << true << none
            << "m:1 c:flt-a m:2";
    }
    void merge() {
        QFETCH(QList<Message>, current);
        QFETCH(QList<Message>, incoming);
        QFETCH(bool, replaceWindow);
        QFETCH(QString, completed);
        QFETCH(QString, expected);
        ChatMerge::MergeOptions options;
        options.replaceWindow = replaceWindow;
        options.completedClientId = completed;
        const QList<Message> next = ChatMerge::mergeMessages(current, incoming, options);
        QCOMPARE(keys(next), expected);
        // Strictly less than zero checks two things at once: the order, and that no message is
        // there twice, since equal messages would compare as 0.
        for (qsizetype i = 1; i < next.size(); ++i) QVERIFY(ChatMerge::cmpMsg(next[i - 1], next[i]) < 0);
    }

    // The newest copy of a message wins: an edited body from the server replaces the held one.
    void incomingCopyWins() {
        // Id and time are the same in both copies, so the body is the only thing that shows which
        // one was kept.
        const QList<Message> next = ChatMerge::mergeMessages({server(1, 1, {}, QStringLiteral("old"))},
                                                             {server(1, 1, {}, QStringLiteral("new"))}, {});
        QCOMPARE(next.size(), 1);
        QCOMPARE(next[0].body(), QStringLiteral("new"));
    }

    void pinnedFlag_data() {
        QTest::addColumn<bool>("heldPinned");
        QTest::addColumn<bool>("incomingPinned");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("pinSet");  // -1: no set known; 0: set without the id; 1: set with it
        QTest::addColumn<bool>("expected");
        QTest::newRow("set says pinned") << false << false << false << 1 << true;
        QTest::newRow("set says not pinned") << true << true << false << 0 << false;
        // Without a known set the held flag wins over the incoming one. This row and the next swap
        // the two flags to show that neither true nor false is preferred.
        QTest::newRow("no set: held flag kept") << true << false << false << -1 << true;
        QTest::newRow("no set: incoming flag ignored") << false << true << false << -1 << false;
        // Deletion outranks everything else: both flags and the set say pinned, and the result is
        // still not pinned.
        QTest::newRow("deleted never pinned") << true << true << true << 1 << false;
    }
    void pinnedFlag() {
        QFETCH(bool, heldPinned);
        QFETCH(bool, incomingPinned);
        QFETCH(bool, deleted);
        QFETCH(int, pinSet);
        QFETCH(bool, expected);
        MessageFields f = server(3, 3).fields();
        f.isPinned = heldPinned;
        // Built before isDeleted is changed, so the deletion arrives with the incoming copy while
        // the held one is still intact.
        const Message held(f);
        f.isPinned = incomingPinned;
        f.isDeleted = deleted;
        const Message incoming(f);
        QSet<qint64> set;
        if (pinSet == 1) set.insert(3);
        ChatMerge::MergeOptions options;
        // A null pointer means the pins are not known; a pointer to an empty set means that
        // nothing is pinned. The options only point to the set, so it has to live until the merge
        // is done.
        if (pinSet >= 0) options.pinnedIds = &set;
        const QList<Message> next = ChatMerge::mergeMessages({held}, {incoming}, options);
        QCOMPARE(next.size(), 1);
        QCOMPARE(next[0].isPinned(), expected);
    }

    void pinnedSetApplied() {
        // Message 2 is deleted but listed in the pinned set below, so it can show that deletion
        // wins here as it does in a merge.
        MessageFields f = server(2, 2).fields();
        f.isDeleted = true;
        const QList<Message> list{server(1, 1), Message(f), server(3, 3)};
        const auto next = ChatMerge::applyPinnedSet(list, {2, 3});
        QVERIFY(next.has_value());
        QCOMPARE(next->at(0).isPinned(), false);
        QCOMPARE(next->at(1).isPinned(), false);  // a pin on a deleted message does not show
        QCOMPARE(next->at(2).isPinned(), true);
        // An empty result means that no flag had to change. Deleted message 2 is in the set and
        // yet unpinned; if that counted as a difference, every call would report a change.
        QVERIFY(!ChatMerge::applyPinnedSet(*next, {2, 3}).has_value());
    }
};
QUILTA_TEST(MessageMergeTest)

// What counts as a visible change of a list.
class SameListTest : public QObject {
    Q_OBJECT
private slots:
    // Each number selects a case in sameList below. Numbers under 10 are changes that must be
    // ignored, and those from 10 on must be noticed.
    void sameList_data() {
        QTest::addColumn<bool>("same");
        QTest::addColumn<int>("change");
        // Fields that do not show: a re-sync that changes only these publishes nothing.
        QTest::newRow("sender name") << true << 0;
        // A changed time alone does not count, as the lists are compared position by position. It
        // matters once it moves a message to another place.
        QTest::newRow("timestamp text") << true << 1;
        QTest::newRow("read receipts") << true << 2;
        QTest::newRow("media processing block") << true << 3;
        QTest::newRow("location") << true << 4;
        QTest::newRow("reply block") << true << 5;
        QTest::newRow("reaction user ids") << true << 6;
        QTest::newRow("ai runtime values, same count") << true << 7;
        // Fields that do.
        QTest::newRow("body") << false << 10;
        QTest::newRow("deleted") << false << 11;
        QTest::newRow("delete_all_until") << false << 12;
        QTest::newRow("send state") << false << 13;
        QTest::newRow("read count") << false << 14;
        QTest::newRow("pinned") << false << 15;
        QTest::newRow("attachment url") << false << 16;
        QTest::newRow("thumbnail url") << false << 17;
        QTest::newRow("local path") << false << 18;
        QTest::newRow("tool activity") << false << 19;
        // Runtime data is compared by its number of entries: adding "route" makes two out of one
        // and shows, while changing the model from a to b keeps one and does not.
        QTest::newRow("ai runtime entries") << false << 20;
        QTest::newRow("reaction count") << false << 21;
        QTest::newRow("reaction mine") << false << 22;
        QTest::newRow("reaction emoji") << false << 23;
        QTest::newRow("pretranslation") << false << 24;
        // The id changes from 4 to 5, so the second place holds a different message even though
        // all its other fields are equal.
        QTest::newRow("key") << false << 25;
        QTest::newRow("number of reactions") << false << 26;
    }
    void sameList() {
        QFETCH(bool, same);
        QFETCH(int, change);
        // Starts with one reaction and one runtime entry, because several cases change
        // reactions[0] or compare the number of entries and need something to begin with.
        MessageFields f = server(4, 4).fields();
        f.reactions = {Reaction{QStringLiteral("👍"), 2, false, {1, 2}}};
        f.aiRuntime = QJsonObject{{QStringLiteral("model"), QStringLiteral("a")}};
        const Message base(f);
        // A new row in the table needs a case here too. Without one, changed would equal base and
        // the row would compare two equal lists.
        switch (change) {
        case 0: f.senderName = QStringLiteral("Other"); break;
        case 1: f.createdAt = at(5); break;
        case 2: f.reads = {ReadReceipt{9, QStringLiteral("R"), {}, at(6)}}; break;
        case 3: f.attachmentMedia = QJsonObject{{QStringLiteral("status"), QStringLiteral("ready")}}; break;
        case 4: f.location = QJsonObject{{QStringLiteral("lat"), 1}}; break;
        case 5: f.replyTo = QJsonObject{{QStringLiteral("id"), 1}}; break;
        // Who reacted is ignored; count, own mark and emoji, changed in cases 21 to 23, are what
        // the list shows.
        case 6: f.reactions[0].userIds = {3}; break;
        case 7: f.aiRuntime = QJsonObject{{QStringLiteral("model"), QStringLiteral("b")}}; break;
        case 10: f.body = QStringLiteral("changed"); break;
        case 11: f.isDeleted = true; break;
        case 12: f.deleteAllUntil = 99; break;
        case 13: f.sendState = QStringLiteral("failed"); break;
        case 14: f.readCount = 3; break;
        case 15: f.isPinned = true; break;
        case 16: f.attachmentUrl = QStringLiteral("a.png"); break;
        case 17: f.attachmentThumbnailUrl = QStringLiteral("t.png"); break;
        case 18: f.localPath = QStringLiteral("/tmp/x"); break;
        case 19: f.toolActivityRaw = QJsonValue(QStringLiteral("search")); break;
        case 20: f.aiRuntime.insert(QStringLiteral("route"), QStringLiteral("r")); break;
        case 21: f.reactions[0].count = 3; break;
        case 22: f.reactions[0].mine = true; break;
        case 23: f.reactions[0].emoji = QStringLiteral("🎉"); break;
        case 24: f.pretranslation = QJsonObject{{QStringLiteral("en"), QStringLiteral("hi")}}; break;
        case 25: f.id = 5; break;
        case 26: f.reactions.append(Reaction{QStringLiteral("🎉"), 1, false, {}}); break;
        }
        const Message changed(f);
        // An equal message comes first in both lists, so the difference is found only by looking
        // past the first entry.
        QCOMPARE(ChatMerge::sameList({server(1, 1), base}, {server(1, 1), changed}), same);
    }

    void lengthAndOrderMatter() {
        QVERIFY(!ChatMerge::sameList({server(1, 1)}, {server(1, 1), server(2, 2)}));
        // The same two messages in another order count as a change, since the comparison goes by
        // position.
        QVERIFY(!ChatMerge::sameList({server(1, 1), server(2, 2)}, {server(2, 2), server(1, 1)}));
        QVERIFY(ChatMerge::sameList({}, {}));
    }

    // A window re-sent with only ignored differences merges into a list that sameList accepts.
    void resyncWithIgnoredChangesIsSame() {
        const QList<Message> held = range(1, 40);
        QList<Message> again;
        for (const Message& m : held) {
            // Changes name and read receipts but neither id nor time, so every message keeps its
            // key and its place.
            MessageFields f = m.fields();
            f.senderName = QStringLiteral("Renamed");
            f.reads = {ReadReceipt{2, QStringLiteral("B"), {}, at(50)}};
            again << Message(f);
        }
        ChatMerge::MergeOptions window;
        // As a window the page covers all 40 held messages, so each is replaced by its renamed
        // copy and none is dropped. The merged list has new contents in ignored fields, and
        // sameList must still accept it, or every re-sync would look like a change.
        window.replaceWindow = true;
        const QList<Message> next = ChatMerge::mergeMessages(held, again, window);
        QVERIFY(ChatMerge::sameList(held, next));
    }
};
QUILTA_TEST(SameListTest)

#include "test_message_merge.moc"
