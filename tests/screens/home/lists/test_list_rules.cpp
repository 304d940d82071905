// Membership, search and order of the Chats, Site, Groups and People lists; row heights.
#include "core/text/app_lang.h"
#include "screens/home/lists/lists_fixtures.h"
#include "screens/home/lists/home_list_rules.h"
#include "support/test_registry.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Newest activity first, as the engine keeps them.
QList<Conversation> workspace() {
    // The memo is last here and has the oldest time, so a result that starts with 1 can only come
    // from the memo rule, not from input order. Ids 5 (site) and 7 (source "context", with no time
    // at all) are there to be left out of Chats.
    return {directChat(3, QStringLiteral("Bob"), QStringLiteral("2026-03-06 09:00:00")),
            directChat(2, QStringLiteral("Alice"), QStringLiteral("2026-03-05 09:00:00")),
            groupChat(4, QStringLiteral("Team"), QStringLiteral("2026-03-04 09:00:00")),
            siteChat(5, QStringLiteral("Web visitor"), QStringLiteral("2026-03-03 09:00:00"), QString()),
            directChat(6, QStringLiteral("Carol"), QStringLiteral("2026-03-01 09:00:00")),
            Conversation::fromJson(QJsonObject{{"id", 7}, {"source", "context"}, {"name", "Supplier"}}),
            selfMemo(1, QStringLiteral("2026-01-01 10:00:00"))};
}

// One conversation for each stage: 11 is open without the trailing 9 and counts as pending, 12 is
// open with it and counts as active, 13 is resolved and 14 archived. The direct chat 2 must not
// turn up in site mode.
QList<Conversation> siteWorkspace() {
    return {siteChat(11, QStringLiteral("Waiting Wanda"), QStringLiteral("2026-03-09 08:00:00"), QStringLiteral("open")),
            siteChat(12, QStringLiteral("Handled Hugo"), QStringLiteral("2026-03-08 08:00:00"), QStringLiteral("open"), 9),
            siteChat(13, QStringLiteral("Closed Clara"), QStringLiteral("2026-03-07 08:00:00"), QStringLiteral("resolved"), 9),
            siteChat(14, QStringLiteral("Archived Arno"), QStringLiteral("2026-03-06 08:00:00"), QStringLiteral("archived"), 9),
            directChat(2, QStringLiteral("Alice"), QStringLiteral("2026-03-05 09:00:00"))};
}

// Only 21 and 22 should survive the rules. 22 is newer and comes first in the input, but 21 has
// the flag set, so the expected order 21, 22 shows that the flag outranks time.
ExternalQueue siteQueue() {
    return ExternalQueue({siteItem(22, QStringLiteral("2026-03-09 10:00:00"), false),
                          siteItem(21, QStringLiteral("2026-03-02 10:00:00"), true),
                          siteItem(23, QStringLiteral("2026-03-10 10:00:00"), true, true),  // already taking part
                          siteItem(11, QStringLiteral("2026-03-10 10:00:00"), true),        // listed as a conversation
                          siteItem(24, QStringLiteral("2026-03-10 10:00:00"), true, false, QStringLiteral("supplier_portal"))},
                         0);
}

// Keeps the order of the items, so a comparison against the result checks sorting as well as
// membership.
QList<qint64> queueIds(const QList<ExternalQueueItem>& items) {
    QList<qint64> out;
    for (const ExternalQueueItem& i : items) out.append(i.conversationId());
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot with a partner of the same name ending in _data
// runs once per row of that table, and QFETCH reads the columns by name and type, so both must
// agree with the addColumn calls.
class HomeListRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so no row depends on a
    // language set earlier. The search for the memo by the word "notes" relies on English.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void chatsOrderAndMembership_data() {
        QTest::addColumn<QList<qint64>>("pinned");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("memo first, then newest; groups listed, site and context not")
            << QList<qint64>{} << QString() << QList<qint64>{1, 3, 2, 4, 6};
        // The pins are given as 6, 4 but come out as 4, 6, because 4 is from March 4 and 6 from
        // March 1. The order in which pins are supplied plays no part.
        QTest::newRow("pinned before the rest, by time among themselves")
            << QList<qint64>{6, 4} << QString() << QList<qint64>{1, 4, 6, 3, 2};
        QTest::newRow("memo stays first when others are pinned")
            << QList<qint64>{2} << QString() << QList<qint64>{1, 2, 3, 4, 6};
        QTest::newRow("pinning the memo changes nothing") << QList<qint64>{1} << QString() << QList<qint64>{1, 3, 2, 4, 6};
        QTest::newRow("name, trimmed and any case") << QList<qint64>{} << QStringLiteral("  ALI ") << QList<qint64>{2};
        QTest::newRow("group by name") << QList<qint64>{} << QStringLiteral("team") << QList<qint64>{4};
        QTest::newRow("memo by its badge word") << QList<qint64>{} << QStringLiteral("notes") << QList<qint64>{1};
        // The direct chat fixture builds its preview as "hello from" plus the name, so the full
        // phrase singles out Bob although Alice and Carol have similar previews.
        QTest::newRow("preview line") << QList<qint64>{} << QStringLiteral("hello from bob") << QList<qint64>{3};
        QTest::newRow("site conversation never in Chats") << QList<qint64>{} << QStringLiteral("web visitor")
                                                          << QList<qint64>{};
        QTest::newRow("nothing matches") << QList<qint64>{} << QStringLiteral("zzz") << QList<qint64>{};
    }
    void chatsOrderAndMembership() {
        QFETCH(QList<qint64>, pinned);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, expected);
        ChatsListInput in;
        in.conversations = workspace();
        in.pinnedIds = QSet<qint64>(pinned.begin(), pinned.end());
        in.search = search;
        const ChatsListResult r = buildChatsList(in);
        QCOMPARE(r.ids(), expected);
        QVERIFY(r.queue.isEmpty());
    }

    // The fixed seed gives the same 200 lists on every run, so a failing round can be repeated.
    void chatsOrderEqualsAFullSortOfAnyInput() {
        // The order is checked part by part and sorted only where the input is out of time
        // order: any input, with ties, pins and memos, comes out as a full stable sort puts it.
        QRandomGenerator rng(93);
        for (int round = 0; round < 200; ++round) {
            QList<Conversation> list;
            // The upper bound is exclusive, so a list has 1 to 39 rows.
            const int n = int(rng.bounded(1, 40));
            QSet<qint64> pinned;
            for (int i = 0; i < n; ++i) {
                // few distinct times, so that ties are common; runs in time order more often than not
                const int minute = round % 2 ? int(rng.bounded(8)) : n - i + int(rng.bounded(3));
                // Times are compared as strings, so the minute is padded to two digits: "09" sorts
                // before "10", while a bare "9" would sort after it. Odd rounds draw 0 to 7 in no
                // order. Even rounds fall by one per row with 0 to 2 added, so neighbours may tie
                // or swap, and the largest value is 39 + 2 = 41, still a valid minute.
                const QString at = QStringLiteral("2026-03-01 10:%1:00").arg(minute, 2, 10, QLatin1Char('0'));
                // Ids rise with input position and are unique, so among rows with equal times the
                // ids show whether input order was kept.
                const qint64 id = 10 + i;
                // About one row in twelve is a memo, so a list may hold several or none. The rules
                // must therefore also order memos among themselves.
                list.append(rng.bounded(12) == 0 ? selfMemo(id, at)
                            : rng.bounded(5) == 0 ? groupChat(id, QStringLiteral("G%1").arg(id), at)
                                                  : directChat(id, QStringLiteral("P%1").arg(id), at));
                if (rng.bounded(4) == 0) pinned.insert(id);
            }
            // The reference result. The sort has to be stable, since rows that tie on all three
            // keys are expected in input order.
            QList<Conversation> expected = list;
            // Memo beats pin and pin beats time. Pins also count between two memos, because the
            // pin test is reached whenever both rows are of the same kind.
            std::stable_sort(expected.begin(), expected.end(), [&pinned](const Conversation& a, const Conversation& b) {
                if (a.isSelf() != b.isSelf()) return a.isSelf();
                const bool pa = pinned.contains(a.id()), pb = pinned.contains(b.id());
                if (pa != pb) return pa;
                return a.lastMessageAt() > b.lastMessageAt();
            });
            QList<qint64> expectedIds;
            for (const Conversation& c : expected) expectedIds.append(c.id());
            ChatsListInput in;
            in.conversations = list;
            in.pinnedIds = pinned;
            QCOMPARE(buildChatsList(in).ids(), expectedIds);
        }
    }

    void siteStageQueueAndCounts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QList<qint64>>("rows");
        QTest::addColumn<QList<qint64>>("queue");
        // With no stored choice the stage follows from the data: conversation 11 and queue items
        // 21 and 22 are waiting, so pending is chosen. Queue items are returned apart from the
        // conversation rows.
        QTest::newRow("no choice with pending items: pending")
            << QString() << QString() << "pending" << QList<qint64>{11} << QList<qint64>{21, 22};
        QTest::newRow("stored all: everything, engine order")
            << "all" << QString() << "all" << QList<qint64>{11, 12, 13, 14} << QList<qint64>{21, 22};
        // Waiting queue items belong to the pending stage, so they appear under pending and all
        // but under no other stage.
        QTest::newRow("stored active") << "active" << QString() << "active" << QList<qint64>{12} << QList<qint64>{};
        QTest::newRow("resolved: queue items of other stages hidden")
            << "resolved" << QString() << "resolved" << QList<qint64>{13} << QList<qint64>{};
        QTest::newRow("archived") << "archived" << QString() << "archived" << QList<qint64>{14} << QList<qint64>{};
        QTest::newRow("unknown stored value: the default rule")
            << "bogus" << QString() << "pending" << QList<qint64>{11} << QList<qint64>{21, 22};
        // The stage all would show 21 and 22, so their absence here is due to the search alone.
        QTest::newRow("searching hides the queue") << "all" << QStringLiteral("hugo") << "all" << QList<qint64>{12}
                                                   << QList<qint64>{};
    }
    void siteStageQueueAndCounts() {
        QFETCH(QString, stored);
        QFETCH(QString, search);
        QFETCH(QString, stage);
        QFETCH(QList<qint64>, rows);
        QFETCH(QList<qint64>, queue);
        ChatsListInput in;
        in.conversations = siteWorkspace();
        in.queue = siteQueue();
        in.siteMode = true;
        in.storedStage = stored;
        in.search = search;
        const ChatsListResult r = buildChatsList(in);
        QCOMPARE(r.stage, stage);
        QCOMPARE(r.ids(), rows);
        QCOMPARE(queueIds(r.queue), queue);
        // The counts cover the kept conversations and the waiting items, whatever the search.
        QCOMPARE(r.counts.value("pending"), 3);
        QCOMPARE(r.counts.value("active"), 1);
        QCOMPARE(r.counts.value("resolved"), 1);
        QCOMPARE(r.counts.value("archived"), 1);
        // Four site conversations plus two waiting items give 4 + 2 = 6, and pending is 11, 21 and
        // 22. Id 11 is both a conversation and a queue item and is counted once.
        QCOMPARE(r.counts.value("all"), 6);
    }

    void siteWithoutPendingDefaultsToActive() {
        ChatsListInput in;
        // Dropping the first entry removes 11, the one pending conversation, and the queue is left
        // unset. With nothing waiting, the default stage falls to active, which holds only 12.
        in.conversations = siteWorkspace().mid(1);
        in.siteMode = true;
        const ChatsListResult r = buildChatsList(in);
        QCOMPARE(r.stage, QStringLiteral("active"));
        QCOMPARE(r.ids(), QList<qint64>{12});
    }

    void previewCacheFollowsTheText() {
        PreviewCache cache;
        Conversation c = directChat(2, QStringLiteral("Alice"), QStringLiteral("t"));
        QCOMPARE(cache.preview(c), QStringLiteral("hello from Alice"));
        QVERIFY(conversationMatches(c, QStringLiteral("hello"), &cache));
        // Same conversation, new text. A cache that looked only at the id would go on returning
        // the old preview, and the search for "hello" below would still match.
        c = c.copyWith({.lastMessagePreview = QStringLiteral("see you tomorrow")});
        QCOMPARE(cache.preview(c), QStringLiteral("see you tomorrow"));
        QVERIFY(!conversationMatches(c, QStringLiteral("hello"), &cache));
        // The new text replaced the old entry instead of adding a second one, so the cache does
        // not grow with each message.
        QCOMPARE(cache.size(), 1);
        ChatsListInput in;
        in.conversations = workspace();
        in.search = QStringLiteral("hello from bob");
        // The input holds a plain pointer, so the cache must outlive the call. It already has an
        // entry for id 2 with a text that differs from the one in this workspace.
        in.previews = &cache;
        QCOMPARE(buildChatsList(in).ids(), QList<qint64>{3});
    }

    void waitingItemsRules() {
        // Pending first, then the newest; participants, listed conversations and portal threads out.
        QCOMPARE(queueIds(waitingSiteItems(siteQueue(), {11})), (QList<qint64>{21, 22}));
        // The second argument holds the ids already listed as conversations. Adding 21 to it
        // removes that item and leaves 22.
        QCOMPARE(queueIds(waitingSiteItems(siteQueue(), {11, 21})), (QList<qint64>{22}));
        QVERIFY(waitingSiteItems(std::nullopt, {}).isEmpty());
        // Items of odd shape read leniently and do not crash the rules.
        const ExternalQueue odd({ExternalQueueItem(QJsonObject{{"kind", "site"}, {"pending", "yes"}}),
                                 ExternalQueueItem(QJsonObject{{"kind", QJsonValue::Null}}),
                                 ExternalQueueItem(QJsonObject{{"kind", "site"}, {"last_message_at", 12}})},
                                0);
        // The item whose kind is null is dropped. The two of kind "site" stay despite a text where
        // a flag belongs and a number where a time belongs, and they are not merged although
        // neither carries a conversation id.
        QCOMPARE(waitingSiteItems(odd, {}).size(), 2);
    }

    void groupsList_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("expected");
        // Team comes before Design, so the rows are not sorted by name. 4 is in both sources and
        // appears once; 9 exists only as a conversation and follows the listed groups.
        QTest::newRow("groups first, then other group conversations") << QString() << QList<qint64>{4, 8, 9};
        QTest::newRow("group known only to the group list") << QStringLiteral("des") << QList<qint64>{8};
        QTest::newRow("group with a conversation") << QStringLiteral("TEAM") << QList<qint64>{4};
        QTest::newRow("group conversation outside the group list") << QStringLiteral("ops") << QList<qint64>{9};
        QTest::newRow("none") << QStringLiteral("alice") << QList<qint64>{};
    }
    void groupsList() {
        QFETCH(QString, search);
        QFETCH(QList<qint64>, expected);
        // Team gives its id as "conversation_id" and Design as "id"; both forms must lead to the
        // row's id. Neither item has a time, so the time checked for row 4 below can only come
        // from the conversation.
        const QList<GroupItem> groups{GroupItem(QJsonObject{{"conversation_id", 4}, {"name", "Team"}}),
                                      GroupItem(QJsonObject{{"id", 8}, {"name", "Design"}})};
        QList<Conversation> convs = workspace();
        convs.append(groupChat(9, QStringLiteral("Ops"), QStringLiteral("2026-02-01 00:00:00")));
        const QList<Conversation> rows = buildGroupsList(groups, convs, search);
        QCOMPARE(idsOf(rows), expected);
        // A group the engine knows comes as the engine's conversation.
        for (const Conversation& c : rows)
            if (c.id() == 4) QCOMPARE(c.lastMessageAt(), QStringLiteral("2026-03-04 09:00:00"));
    }

    void groupConversationIsInChatsAndGroups() {
        ChatsListInput in;
        in.conversations = workspace();
        QVERIFY(buildChatsList(in).ids().contains(4));
        // The group list is empty here, so the conversation alone is enough to put the group in
        // Groups.
        QVERIFY(idsOf(buildGroupsList({}, workspace(), {})).contains(4));
    }

    void peopleList_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("all: directory and accepted contacts once, by name")
            << "all" << QString() << QList<qint64>{1, 2, 3};
        QTest::newRow("company") << "company" << QString() << QList<qint64>{1, 2};
        QTest::newRow("personal: accepted only") << "personal" << QString() << QList<qint64>{2, 3};
        QTest::newRow("unknown filter acts as all") << "other" << QString() << QList<qint64>{1, 2, 3};
        // The "@" rules out a match on the name Carla, so only the e-mail address can produce this
        // row.
        QTest::newRow("by e-mail") << "all" << QStringLiteral("carla@") << QList<qint64>{3};
        QTest::newRow("by name any case") << "company" << QStringLiteral("BRU") << QList<qint64>{2};
    }
    void peopleList() {
        QFETCH(QString, filter);
        QFETCH(QString, search);
        QFETCH(QList<qint64>, expected);
        // Given in reverse name order, so the expected 1, 2 proves sorting. Bruno is also an
        // accepted personal contact: he is listed once under all, yet found under both company and
        // personal.
        const QList<ChatUser> directory{person(2, QStringLiteral("Bruno"), QStringLiteral("bruno@x.test")),
                                        person(1, QStringLiteral("Ana"), QStringLiteral("ana@x.test"))};
        const QList<ChatUser> personal{
            person(2, QStringLiteral("Bruno"), {}, QStringLiteral("personal"), QStringLiteral("accepted")),
            person(3, QStringLiteral("Carla"), QStringLiteral("carla@y.test"), QStringLiteral("personal"),
                   QStringLiteral("accepted")),
            person(4, QStringLiteral("Dan"), {}, QStringLiteral("personal"), QStringLiteral("incoming")),
            person(5, QStringLiteral("Eve"), {}, QStringLiteral("personal"), QStringLiteral("incoming"))};
        const PeopleListResult r = buildPeopleList(directory, personal, filter, search);
        QCOMPARE(idsOf(r.rows), expected);
        // Dan and Eve are counted whatever the filter or search, although they never appear among
        // the rows.
        QCOMPARE(r.incoming, 2);
    }

    void rowHeights_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("chats");
        QTest::addColumn<double>("site");
        QTest::newRow("0.9 keeps the base") << 0.9 << 64.0 << 84.0;
        QTest::newRow("1.0") << 1.0 << 64.0 << 84.0;
        // Above scale 1 a row grows by 38 (Chats) or 56 (Site) per unit of scale: at 1.3 Chats
        // gets 64 + 11.4 = 75.4. Below 1 the base height holds.
        QTest::newRow("1.3") << 1.3 << 64.0 + 38 * 0.3 << 84.0 + 56 * 0.3;
        QTest::newRow("2.0") << 2.0 << 102.0 << 140.0;
        // The added height stops at 200 for both lists: 64 + 200 and 84 + 200. Uncapped, Chats
        // would reach 64 + 38 * 49 = 1926.
        QTest::newRow("huge is capped") << 50.0 << 264.0 << 284.0;
    }
    void rowHeights() {
        QFETCH(double, scale);
        QFETCH(double, chats);
        QFETCH(double, site);
        // QCOMPARE compares doubles with a small relative tolerance, so rounding in the scale
        // arithmetic does not fail the row.
        QCOMPARE(chatsRowHeight(scale), chats);
        QCOMPARE(siteRowHeight(scale), site);
    }
};

// The moc include that follows has to stay: a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in the same unit, after the class.
QUILTA_TEST(HomeListRulesTest)
#include "test_list_rules.moc"
