// The list models' row diffs and the list pane over a live engine: realtime moves keep the
// model (no reset), empty and loading states, the shared search text, row heights, and renders.
#include "chat/engine/chat_controller.h"
#include "core/net/api_test_env.h"
#include "core/net/net.h"
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "desktop/desktop_pane.h"
#include "screens/home/lists/lists_fixtures.h"
#include "screens/home/lists/recording_actions.h"
#include "screens/home/lists/compact_filter_bar.h"
#include "screens/home/lists/filter_options.h"
#include "screens/home/lists/home_banners.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_list_models.h"
#include "screens/home/lists/home_list_pane.h"
#include "screens/home/lists/home_lists_hub.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "support/test_registry.h"
#include "widgets/menu_list.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// Counts back from a fixed noon, so results do not depend on the clock: stamp(5) is 11:55, and a
// negative value is later, stamp(-5) being 12:05. The fields run from year to second with leading
// zeros, so comparing the texts also compares the times.
QString stamp(int minutesAgo) {
    return QDateTime(QDate(2026, 3, 10), QTime(12, 0)).addSecs(-60 * minutesAgo).toString("yyyy-MM-dd HH:mm:ss");
}

// A workspace like the demo's: the memo, people, groups, website visitors, newest first.
QList<Conversation> demoWorkspace() {
    // Tests rely on these ids and on the order of the entries. One takes the element at index 3 as
    // a conversation that is not a site chat, and the filter test needs 11 without an assignee
    // beside 12 with one.
    QList<Conversation> list{
        directChat(2, QStringLiteral("Ana Souza"), stamp(1), QJsonObject{{"unread_count", 2}}),
        groupChat(4, QStringLiteral("Production team"), stamp(5)),
        siteChat(11, QStringLiteral("Visitor from Lisbon"), stamp(7), QStringLiteral("open")),
        directChat(3, QStringLiteral("Bruno Lima"), stamp(15)),
        siteChat(12, QStringLiteral("Marta (website)"), stamp(20), QStringLiteral("open"), 9),
        groupChat(5, QStringLiteral("Sales Brazil"), stamp(60)),
        directChat(6, QStringLiteral("Carla Mendes"), stamp(180)),
        directChat(7, QStringLiteral("Daniel Ito"), stamp(600), QJsonObject{{"muted", true}}),
        selfMemo(1, stamp(2000)),
    };
    return list;
}

// Ids start at 100 and each conversation is three minutes older than the one before, so no two
// stamps tie and sorting gives a single possible order with 100 in front.
QList<Conversation> generated(int n) {
    QList<Conversation> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(directChat(100 + i, QStringLiteral("Person %1").arg(i), stamp(i * 3)));
    return list;
}

// Title and time depend on the id alone. The same id therefore yields an equal row in two calls,
// and a diff between two such lists consists of moves, inserts and removals without changed
// content.
QList<HomeConversationRow> rowsFor(const QList<qint64>& ids) {
    QList<HomeConversationRow> rows;
    for (qint64 id : ids) rows.append(HomeConversationRow{directChat(id, QStringLiteral("P%1").arg(id), stamp(int(id))), {}, false, false, false});
    return rows;
}

// The row signals of a model, recorded.
struct Spies {
    // Recording starts with construction. Create it after the first setRows, or the initial
    // inserts are counted too.
    explicit Spies(QAbstractItemModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted), removed(&m, &QAbstractItemModel::rowsRemoved),
          changed(&m, &QAbstractItemModel::dataChanged), reset(&m, &QAbstractItemModel::modelReset),
          moved(&m, &QAbstractItemModel::rowsMoved), layout(&m, &QAbstractItemModel::layoutChanged) {}
    QSignalSpy inserted, removed, changed, reset, moved, layout;
};

// Reports a choice of the pane's first filter group as the panel does (the callback is copied
// first: the owner replaces the groups while it runs).
void choose(HomeListPane& pane, const QString& value) {
    const std::function<void(const QString&)> report = pane.bar()->groups().first().onChanged;
    report(value);
}

// Connectivity the test switches by hand.
class SwitchedConnectivity : public ConnectivitySource {
public:
    // The starting state is online. go() only emits the signal and leaves this answer as it is, so
    // a switch reaches listeners through kindsChanged and not through a second query.
    std::optional<ConnectionKinds> query() override { return ConnectionKinds{ConnectionKind::WiFi}; }
    void go(bool online) { emit kindsChanged(online ? ConnectionKinds{ConnectionKind::WiFi} : ConnectionKinds{ConnectionKind::None}); }
};

// Keeps the order in which the banners are stacked, so the comparisons below also fix which one
// stands above the other.
QStringList bannerIds(const HomeBanners& banners) {
    QStringList ids;
    for (const BannerSpec& b : banners.shown()) ids << b.id;
    return ids;
}

// Pictures go to the directory named in QUILTA_RENDER_DIR, or to the system's temporary directory
// when it is not set.
QString renderPath(const QString& name) {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QDir::tempPath());
    return QDir(dir).filePath(name);
}

}  // namespace

class HomeListModelTest : public QObject {
    Q_OBJECT
private slots:
    // Each row is a list before and after. The result must be the second list without repeats,
    // reached from the first by row signals alone.
    void diffsNeverReset_data() {
        QTest::addColumn<QList<qint64>>("from");
        QTest::addColumn<QList<qint64>>("to");
        QTest::newRow("one moves to the top") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{4, 1, 2, 3, 5};
        QTest::newRow("insert at top") << QList<qint64>{1, 2, 3} << QList<qint64>{9, 1, 2, 3};
        QTest::newRow("removals") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{2, 4};
        // No neighbouring pair keeps its order here, which makes it the hardest case for a diff
        // that looks for rows it can leave in place.
        QTest::newRow("reverse") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{5, 4, 3, 2, 1};
        QTest::newRow("everything new") << QList<qint64>{1, 2} << QList<qint64>{3, 4, 5};
        QTest::newRow("to empty") << QList<qint64>{1, 2} << QList<qint64>{};
        QTest::newRow("from empty") << QList<qint64>{} << QList<qint64>{7, 8};
        // Repeats are dropped, the first place wins: 2, 1, 2 becomes 2, 1. Two rows with one id
        // would leave a lookup by id ambiguous.
        QTest::newRow("repeated id keeps its first row") << QList<qint64>{1} << QList<qint64>{2, 1, 2};
        // The new list has three entries, as many as the model holds, but only two remain once the
        // repeat is gone. Comparing lengths before dropping repeats would miss that a row has to
        // go.
        QTest::newRow("repeated id, as many rows as before") << QList<qint64>{1, 2, 3} << QList<qint64>{2, 1, 2};
        QTest::newRow("one goes to the bottom") << QList<qint64>{1, 2, 3, 4, 5} << QList<qint64>{1, 3, 4, 5, 2};
        QTest::newRow("two swap") << QList<qint64>{1, 2, 3, 4} << QList<qint64>{1, 3, 2, 4};
    }
    void diffsNeverReset() {
        QFETCH(QList<qint64>, from);
        QFETCH(QList<qint64>, to);
        HomeConversationModel model;
        // The tester listens to the model's signals and checks them against its contents at each
        // step. It is attached while the model is empty, so it follows the first fill as well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsFor(from));
        // Created after the first fill, so only the step from one list to the other is held to the
        // rule of no resets.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRows(rowsFor(to));
        QList<qint64> expected;
        // Builds the expected order by keeping the first occurrence of each id, the same rule the
        // model has to follow.
        for (qint64 id : to)
            if (!expected.contains(id)) expected.append(id);
        QCOMPARE(model.ids(), expected);
        QCOMPARE(resets.count(), 0);
    }

    // Mixes removals, inserts and shuffles in one update, which the table above does only in part,
    // and checks that a persistent index follows its row through each of them.
    void randomSequencesKeepPersistentIndexes() {
        HomeConversationModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        // A fixed seed makes a failing round come up again on the next run.
        QRandomGenerator rng(42);
        QList<qint64> ids{1, 2, 3, 4, 5, 6, 7, 8};
        model.setRows(rowsFor(ids));
        for (int round = 0; round < 200; ++round) {
            QList<qint64> next = ids;
            if (!next.isEmpty() && rng.bounded(3) == 0) next.removeAt(rng.bounded(int(next.size())));
            // bounded() excludes its upper limit, so size + 1 allows an insert after the last row
            // and also works on an empty list. The ids 100 to 299 are used once each and cannot
            // meet the starting ids 1 to 8.
            if (rng.bounded(3) == 0) next.insert(rng.bounded(int(next.size()) + 1), 100 + round);
            std::shuffle(next.begin(), next.end(), rng);
            // The value -1 marks an empty list. No row has that id, so the check below takes its
            // second branch, where an index that was never valid passes.
            const qint64 watched = ids.isEmpty() ? -1 : ids.first();
            // Has to be taken before setRows: the model can only update persistent indexes that
            // exist when the rows move.
            const QPersistentModelIndex p(watched < 0 ? QModelIndex() : model.index(0));
            model.setRows(rowsFor(next));
            QCOMPARE(model.ids(), next);
            // A row that stays must still be found through the index wherever the shuffle put it.
            // A removed row must leave the index invalid, not pointing at a neighbour.
            if (next.contains(watched)) QCOMPARE(p.data(HomeIdRole).toLongLong(), watched);
            else QVERIFY(!p.isValid());
            ids = next;
        }
        QCOMPARE(resets.count(), 0);
    }

    void aRowGoingDownIsFewMoves() {
        // Unpinning sends one conversation far down: that is one or two row moves, not one per row
        // it passes.
        QList<qint64> ids;
        for (qint64 i = 1; i <= 500; ++i) ids.append(i);
        HomeConversationModel model;
        model.setRows(rowsFor(ids));
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QList<qint64> next = ids;
        // Takes id 2 from index 1 to index 400. The 399 rows it passes each shift up by one, and a
        // diff that walks from the top could report every one of those as a move.
        next.move(1, 400);
        model.setRows(rowsFor(next));
        QCOMPARE(model.ids(), next);
        // The message carries the number of moves, which a bare QVERIFY would not show.
        QVERIFY2(moves.count() <= 2, qPrintable(QString::number(moves.count())));
        model.setRows(rowsFor(ids));
        QCOMPARE(model.ids(), ids);
        // The spy is not cleared in between, so the limit covers both trips: two moves down and
        // two back up.
        QVERIFY(moves.count() <= 4);
    }

    // Both values are zero-based rows. Moves up and down are both covered, because a diff that
    // handles one direction cheaply may be costly in the other.
    void aNewMessageIsOneMoveAndOneChange_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("far down to the top") << 3000 << 0;
        QTest::newRow("below the pinned rows") << 2500 << 4;
        QTest::newRow("the last to the top") << 4999 << 0;
        QTest::newRow("down, as when unpinned") << 3 << 4000;
    }
    void aNewMessageIsOneMoveAndOneChange() {
        // A new message brings one conversation to another place with a new preview: one row
        // move and one change, nothing inserted, removed or reset.
        QFETCH(int, from);
        QFETCH(int, to);
        // With 5000 rows a diff that touches each row it passes shows up as thousands of signals
        // instead of one.
        QList<qint64> ids;
        for (qint64 i = 1; i <= 5000; ++i) ids.append(i);
        HomeConversationModel model;
        QList<HomeConversationRow> rows = rowsFor(ids);
        model.setRows(rows);
        Spies spy(model);
        // The row is taken out before it is inserted again, so "to" is its index in the finished
        // list: from 3 to 4000 ends in row 4000 exactly.
        HomeConversationRow moved = rows.takeAt(from);
        // Two fields change together and must still come out as a single change of the row.
        moved.conversation = moved.conversation.copyWith({.lastMessagePreview = QStringLiteral("new"), .unreadCount = 1});
        rows.insert(to, moved);
        // Points at the row's old place and is created before the update, so the later check shows
        // that the move carried it along.
        const QPersistentModelIndex watched = model.index(from);
        model.setRows(rows);
        QCOMPARE(spy.moved.count(), 1);
        // layoutChanged counts as well: it would also reorder the rows without a reset, but
        // without telling a view which row went where.
        QCOMPARE(spy.inserted.count() + spy.removed.count() + spy.reset.count() + spy.layout.count(), 0);
        QCOMPARE(spy.changed.count(), 1);
        // The first and last index of the change are both "to". The change is therefore reported
        // at the new place and covers that one row, not the stretch it travelled.
        QCOMPARE(spy.changed.first().at(0).value<QModelIndex>().row(), to);
        QCOMPARE(spy.changed.first().at(1).value<QModelIndex>().row(), to);
        QCOMPARE(watched.row(), to);
        // Compares whole rows and not just ids, so the new preview and unread count must have been
        // stored too.
        QVERIFY(model.rows() == rows);
    }

    void changedRowsOnlyReportChanges() {
        HomeConversationModel model;
        model.setRows(rowsFor({1, 2, 3}));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QList<HomeConversationRow> rows = rowsFor({1, 2, 3});
        // Ids and order stay the same, so the flag can only surface as a change of row 1. The
        // model has to compare row contents and not stop at equal ids.
        rows[1].pinned = true;
        model.setRows(rows);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        model.setRows(rows);
        QCOMPARE(changed.count(), 1);  // the same rows: nothing
    }
};

// Drives real panes over a ChatController and a HomeListsHub. In each test both are declared
// before the panes that refer to them, so the panes are destroyed first; keep that order in new
// tests.
class HomeListPaneTest : public QObject {
    Q_OBJECT
private:
    // Made anew for each test function, so the sign-in of one test does not carry over into the
    // next.
    std::unique_ptr<ApiTestEnv> env_;

private slots:
    // The environment comes first because the sign-in goes through it. User 7 is the id that later
    // appears in the names of stored filters. Animations are off so that states can be checked
    // right after a change without waiting for a transition.
    void init() {
        env_ = std::make_unique<ApiTestEnv>();
        env_->signIn(QStringLiteral("tok"), 7);
        AppLang::code().set(QStringLiteral("en"));
        setAnimationsEnabled(false);
        TextScale::resetForTest();
        DesktopPane::resetForTest();
    }
    // Runs after a failed test too. Text scale and pane selection are process-wide, and a scale of
    // 2.0 left behind would change row heights in later tests.
    void cleanup() {
        TextScale::resetForTest();
        DesktopPane::resetForTest();
        env_.reset();
    }

    void realtimeMessageMovesTheRowWithoutReset() {
        ChatController engine;
        HomeListsHub hub;
        engine.conversations.set(ConversationListStore::sorted(generated(60)));
        HomeListPane pane(HomeTab::chats, engine, nullptr, &hub);
        pane.resize(380, 700);
        // A hidden pane does not keep its rows up to date, as searchTextIsShared shows, so it has
        // to be visible before its model is examined.
        pane.show();
        QAbstractItemModelTester tester(pane.conversationModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        HomeConversationModel* model = pane.conversationModel();
        QCOMPARE(model->rowCount(), 60);
        QCOMPARE(model->ids().first(), qint64(100));

        // The user had picked a row; the view keeps it through the update.
        const QModelIndex picked = model->index(model->rowOf(110));
        // Picks conversation 110, not the one that moves, so the row has to be pushed down by the
        // other to change its place.
        pane.view()->setCurrentIndex(picked);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(model, &QAbstractItemModel::rowsMoved);
        QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);

        // A new message in conversation 140 arrives.
        const Conversation c = *engine.conversation(140);
        // The newest conversation has stamp(0), so stamp(-5) is later than all the others and
        // takes 140 to the top. The id stays the same, which makes this an update of a listed row
        // and not an insert.
        engine.upsertConversation(c.copyWith({.lastMessageAt = stamp(-5), .lastMessagePreview = QStringLiteral("new!"),
                                               .unreadCount = 1}));
        QCOMPARE(model->ids().first(), qint64(140));
        QCOMPARE(model->rowCount(), 60);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), 1);
        QCOMPARE(inserts.count(), 0);
        // The current index is read through the id role, because its row number changes: 110 was
        // in row 10 and is in row 11 once 140 has gone to the top.
        QCOMPARE(pane.view()->currentIndex().data(HomeIdRole).toLongLong(), qint64(110));
        // The hub receives the same order as the model, so whatever reads the listed ids agrees
        // with what the pane shows.
        QCOMPARE(hub.listedIds.value().first(), qint64(140));

        // A new conversation is an insert, still no reset.
        engine.upsertConversation(directChat(999, QStringLiteral("Newcomer"), stamp(-10)));
        // stamp(-10) is later still than the stamp(-5) given to 140, so the newcomer lands above
        // it.
        QCOMPARE(model->ids().first(), qint64(999));
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(resets.count(), 0);
    }

    void pinAndMuteReachTheRows() {
        ChatController engine;
        HomeListsHub hub;
        engine.conversations.set(demoWorkspace());
        HomeListPane pane(HomeTab::chats, engine, nullptr, &hub);
        pane.show();
        QSignalSpy resets(pane.conversationModel(), &QAbstractItemModel::modelReset);
        // The memo comes first although it has the oldest stamp. Groups belong to this tab, while
        // the site chats 11 and 12 are left out.
        QCOMPARE(pane.conversationModel()->ids(), (QList<qint64>{1, 2, 4, 3, 5, 6, 7}));
        engine.ops().togglePinned(6);
        // The pinned 6 climbs over newer conversations but stays below the memo. The others keep
        // their order by time.
        QCOMPARE(pane.conversationModel()->ids(), (QList<qint64>{1, 6, 2, 4, 3, 5, 7}));
        QVERIFY(pane.conversationModel()->index(1).data(HomePinnedRole).toBool());
        QCOMPARE(resets.count(), 0);
    }

    void emptyAndLoadingStates() {
        ChatController engine;
        HomeListsHub hub;
        HomeListPane chats(HomeTab::chats, engine, nullptr, &hub);
        chats.show();
        // An empty list means "loading" only while a sync runs. As soon as it ends, the same empty
        // list reads "empty".
        engine.syncing.set(true);
        QCOMPARE(chats.bodyState(), QStringLiteral("loading"));
        engine.syncing.set(false);
        QCOMPARE(chats.bodyState(), QStringLiteral("empty"));
        QCOMPARE(chats.emptyText(), QStringLiteral("No conversations yet."));
        engine.conversations.set(demoWorkspace());
        QCOMPARE(chats.bodyState(), QStringLiteral("list"));
        // A search without a match uses its own text, so that a filtered list is not mistaken for
        // an account without conversations.
        hub.searchText.set(QStringLiteral("nobody here"));
        QCOMPARE(chats.bodyState(), QStringLiteral("empty"));
        QCOMPARE(chats.emptyText(), QStringLiteral("No results."));
        // The hub is shared with the panes made below. With the search still set, the groups tab
        // would start out filtered and not list 4 and 5.
        hub.searchText.set(QString());

        HomeListPane groups(HomeTab::groups, engine, nullptr, &hub);
        groups.show();
        QCOMPARE(groups.conversationModel()->ids(), (QList<qint64>{4, 5}));
        engine.conversations.set({});
        // The wording depends on the tab: the same empty engine gives a different text in chats,
        // groups and people.
        QCOMPARE(groups.emptyText(), QStringLiteral("No groups."));

        HomeListPane people(HomeTab::people, engine, nullptr, &hub);
        people.show();
        QCOMPARE(people.emptyText(), QStringLiteral("No contacts."));
        hub.setPeopleFilter(QStringLiteral("personal"));
        QCOMPARE(people.emptyText(), QStringLiteral("No personal contacts yet. Tap + to add."));
        // The filter is stored under a key that ends in the user's id, so two users on one machine
        // keep separate choices.
        QCOMPARE(Prefs::I().getString("people_filter_7"), QStringLiteral("personal"));
    }

    void siteFilterAndQueue() {
        ChatController engine;
        HomeListsHub hub;
        engine.conversations.set(demoWorkspace());
        engine.site().externalQueue.set(ExternalQueue({siteItem(21, stamp(2), true), siteItem(22, stamp(1), false)}, 0));
        HomeListPane site(HomeTab::site, engine, nullptr, &hub);
        site.resize(380, 700);
        site.show();
        // No stored choice and items waiting: the pending stage, shown as an active group.
        QCOMPARE(site.lastChats().stage, QStringLiteral("pending"));
        // Both site chats are open, but 12 has an assignee and is therefore no longer pending.
        QCOMPARE(site.conversationModel()->ids(), QList<qint64>{11});
        QCOMPARE(site.queueSection()->items().size(), 2);
        // The stage was selected by default and not by the user, but it narrows the list all the
        // same, so the button counts it as an active group.
        QVERIFY(site.bar()->filtersButton()->activeGroups() == 1);
        QCOMPARE(site.bar()->footer(), QStringLiteral("Visitors who arrive through the website and talk in the website chat"));

        // Choosing "resolved" through the group: stored for this user, empty list, no queue.
        choose(site, QStringLiteral("resolved"));
        QCOMPARE(Prefs::I().getString("site_filter_7"), QStringLiteral("resolved"));
        QCOMPARE(site.bodyState(), QStringLiteral("empty"));
        QCOMPARE(site.emptyText(), QStringLiteral("When a client writes from the website, the ticket shows up here."));
        // The engine still holds both waiting items; it is the chosen stage that keeps the queue
        // section empty.
        QVERIFY(site.queueSection()->items().isEmpty());
        // The button calls for attention while the chosen stage hides items that are waiting.
        QVERIFY(site.bar()->filtersButton()->attention());

        // Without a stage filter the assigned conversation 12 returns, below 11 because it is
        // older.
        choose(site, QStringLiteral("all"));
        QCOMPARE(site.conversationModel()->ids(), (QList<qint64>{11, 12}));
        // With only waiting items in the stage, the queue shows and nothing below it.
        choose(site, QStringLiteral("pending"));
        // Index 3 of the demo list is the direct chat with Bruno, so the site tab has no
        // conversation left. The queue is separate state in the engine and keeps its items through
        // this call.
        engine.conversations.set(demoWorkspace().mid(3, 1));
        // A state of its own: "empty" would put the text for no results under a queue that does
        // have entries.
        QCOMPARE(site.bodyState(), QStringLiteral("queue-only"));
    }

    void searchTextIsShared() {
        ChatController engine;
        HomeListsHub hub;
        engine.conversations.set(demoWorkspace());
        HomeListPane chats(HomeTab::chats, engine, nullptr, &hub);
        HomeListPane groups(HomeTab::groups, engine, nullptr, &hub);
        chats.show();
        // Types into the field and does not set the hub's value, so the path from the widget to
        // the shared text is covered too.
        QTest::keyClicks(chats.bar()->searchField(), QStringLiteral("sales"));
        QCOMPARE(hub.searchText.value(), QStringLiteral("sales"));
        // The lower-case text finds "Sales Brazil", so the match ignores case.
        QCOMPARE(chats.conversationModel()->ids(), QList<qint64>{5});
        // The hidden tab catches up when shown, with the same text in its field.
        QCOMPARE(groups.bar()->searchField()->text(), QStringLiteral("sales"));
        // The field of the hidden pane was already filled, but its rows are worked out when it is
        // shown.
        groups.show();
        QCOMPARE(groups.conversationModel()->ids(), QList<qint64>{5});
        // Holds for the pane shown last as well, since both tabs arrive at the same single match.
        QCOMPARE(hub.listedIds.value(), QList<qint64>{5});
        // The search shortcut selects the whole text.
        chats.focusSearch();
        // With the whole text selected, the next key typed replaces the old search instead of
        // adding to it.
        QCOMPARE(chats.bar()->searchField()->selectedText(), QStringLiteral("sales"));
        QVERIFY(chats.bar()->searchField()->placeholderText() == QStringLiteral("Search conversation…"));
        QVERIFY(groups.bar()->searchField()->placeholderText() == QStringLiteral("Search group…"));
    }

    void selectedRowFollowsThePane() {
        ChatController engine;
        HomeListsHub hub;
        engine.conversations.set(demoWorkspace());
        HomeListPane chats(HomeTab::chats, engine, nullptr, &hub);
        chats.show();
        DesktopPane::I().wide = true;
        // The mark comes from the shared desktop pane state and not from the view: no row is
        // clicked or made current in this test.
        DesktopPane::I().selectedId().set(3);
        HomeConversationModel* m = chats.conversationModel();
        QVERIFY(m->index(m->rowOf(3)).data(HomeSelectedRole).toBool());
        // The second check makes sure that one row is marked and not simply every row.
        QVERIFY(!m->index(m->rowOf(2)).data(HomeSelectedRole).toBool());
    }

    // Heights grow more slowly than the scale, so part of each row is fixed: from 0.9 to 2.0 the
    // text grows about 2.2 times, a chat row from 64 to 102 only about 1.6 times.
    void rowHeightsFollowTextScale_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("chats");
        QTest::addColumn<int>("site");
        QTest::newRow("0.9") << 0.9 << 64 << 84;
        QTest::newRow("2.0") << 2.0 << 102 << 140;
    }
    void rowHeightsFollowTextScale() {
        QFETCH(double, scale);
        QFETCH(int, chats);
        QFETCH(int, site);
        ChatController engine;
        HomeListsHub hub;
        engine.conversations.set(demoWorkspace());
        hub.searchText.set(QString());
        // Stored before the site pane is built, so that the pane starts with the filter "all" and
        // has a row 0 to measure.
        siteFilterSave(QStringLiteral("site"), QStringLiteral("all"));
        HomeListPane chatsPane(HomeTab::chats, engine, nullptr, &hub);
        HomeListPane sitePane(HomeTab::site, engine, nullptr, &hub);
        chatsPane.show();
        sitePane.show();
        // Set after both panes are visible: rows that are already laid out have to take the new
        // height, not only those built later.
        TextScale::value().set(scale);
        // A view may put off its layout until the event loop runs, so the height is polled and not
        // read once.
        QTRY_COMPARE(chatsPane.view()->visualRect(chatsPane.conversationModel()->index(0)).height(), chats);
        QTRY_COMPARE(sitePane.view()->visualRect(sitePane.conversationModel()->index(0)).height(), site);
    }

    void rowClicksOpenThroughTheActions() {
        ChatController engine;
        HomeListsHub hub;
        auto actions = std::make_shared<RecordingActions>();
        hub.setActions(actions);
        engine.conversations.set(demoWorkspace());
        engine.contacts.set({person(31, QStringLiteral("Ana Souza"))});
        HomeListPane chats(HomeTab::chats, engine, nullptr, &hub);
        HomeListPane people(HomeTab::people, engine, nullptr, &hub);
        chats.show();
        people.show();
        // An item view gets its mouse events through the viewport, and visualRect uses the
        // viewport's coordinates. Row 0 is the memo, so row 1 is conversation 2.
        QTest::mouseClick(chats.view()->viewport(), Qt::LeftButton, {},
                          chats.view()->visualRect(chats.conversationModel()->index(1)).center());
        QCOMPARE(actions->calls, QStringList{"open:2"});
        people.activateRow(0);
        // Opening a person first asks for the direct conversation, and that answer arrives
        // asynchronously. The list shows the whole order: the earlier click, the request for 31,
        // then the conversation 77 from the recorder.
        QTRY_COMPARE(actions->calls, (QStringList{"open:2", "direct:31", "open:77"}));
        chats.activateRow(99);  // beyond the rows: nothing
        QCOMPARE(actions->calls.size(), 3);
    }

    void bannersFollowTheirInputs() {
        // Net takes ownership in the next line, while the plain pointer is kept to switch the
        // connection. It is valid only until Net::resetForTest at the end of the test.
        auto* source = new SwitchedConnectivity;
        Net::resetForTest(std::unique_ptr<ConnectivitySource>(source));
        // Comes before the banners are made, so that they start out with a known, online state.
        Net::I().init();
        ChatController engine;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* owned = new HomeBanners(engine, &host);
        layout->addWidget(owned);
        HomeBanners& banners = *owned;
        QStringList opened;
        // Records the address instead of handing it to the system, so running the test opens no
        // browser.
        banners.setUrlOpener([&opened](const QString& url) { opened << url; });
        bool installed = false;
        banners.setDesktopInstall([&installed] { installed = true; });
        host.show();
        QVERIFY(bannerIds(banners).isEmpty());
        // isHidden reflects the widget's own flag. The host is visible here, so the band must have
        // hidden itself.
        QVERIFY(banners.isHidden());  // nothing applies: no space taken

        engine.outboxCount.set(3);
        QCOMPARE(bannerIds(banners), QStringList{"outbox"});
        QVERIFY(!banners.isHidden());
        source->go(false);
        QCOMPARE(bannerIds(banners), (QStringList{"offline", "outbox"}));
        // A stale sync is not announced while the device is offline, since the offline banner
        // already explains it. The state is kept, though, and shows up two lines further on when
        // the connection returns.
        engine.syncStale.set(SyncStale{0});
        QCOMPARE(bannerIds(banners), (QStringList{"offline", "outbox"}));
        source->go(true);
        QCOMPARE(bannerIds(banners), (QStringList{"stale", "outbox"}));

        engine.appUpdateOffer.set(QJsonObject{{"channel", "store"}, {"name", "2.0"}, {"url", "https://store.test/q"}});
        // The offer has gone to the top, above "stale" and "outbox", so the first banner is the
        // one that opens the store address.
        banners.activate(banners.shown().first());
        QCOMPARE(opened, QStringList{"https://store.test/q"});
        banners.setDesktopUpdate(DesktopUpdateState{"ready", "Restart to update", "", ""});
        // The desktop update outranks the store offer, which is still set at this point.
        QCOMPARE(bannerIds(banners).first(), QStringLiteral("desktop_update"));
        banners.activate(banners.shown().first());
        // In the state "ready" a click runs the install callback. The address in this state is
        // empty, so there would be nothing to open.
        QVERIFY(installed);
        Net::resetForTest();
    }

    // A banner is as tall as its text wraps at the list's width: at 300 px (the list beside the
    // side panel) the update offer's title and notes take more lines than at 360, none cut off.
    void bannersWrapAtTheListWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("300") << 300;
        QTest::newRow("360") << 360;
        QTest::newRow("600") << 600;
    }
    void bannersWrapAtTheListWidth() {
        QFETCH(int, width);
        auto* source = new SwitchedConnectivity;
        Net::resetForTest(std::unique_ptr<ConnectivitySource>(source));
        Net::I().init();
        ChatController engine;
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        // Without margins the banners get the full width of the host, which the width check below
        // depends on.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* banners = new HomeBanners(engine, &host);
        layout->addWidget(banners);
        // The stretch gives all spare height to this widget. Without it the layout could share the
        // 700 pixels out and make the banner taller than its text.
        layout->addWidget(new QWidget(&host), 1);  // the list under them
        banners->setDesktopUpdate(DesktopUpdateState{"download", "New version 0.2.0 available — download",
                                                     "Notifications for new messages, with Reply and Mark as read.",
                                                     "https://dl.test/q.deb"});
        host.resize(width, 700);
        host.show();
        // The final geometry exists only after the window has been shown and its layout has run;
        // sizes read earlier could be defaults.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* band = banners->findChild<HomeBanner*>();
        QVERIFY(band);
        QCOMPARE(band->width(), width);
        // Ties the real height to the wrapped text at this very width. A height worked out for a
        // wider band would cut off lines at 300.
        QCOMPARE(band->height(), band->heightForWidth(width));
        // The container adds no space of its own around the single banner.
        QCOMPARE(banners->height(), band->height());
        QVERIFY(banners->grab().save(QDir(qEnvironmentVariable("QUILTA_RENDER_DIR", QDir::tempPath()))
                                         .filePath(QStringLiteral("banner-%1.png").arg(width))));
        Net::resetForTest();
    }

    void headerShowsTheUserAndAssistant() {
        ChatController engine;
        HomeListsHub hub;
        HomeHeader header(engine, hub);
        header.resize(380, 64);
        // isVisible on a child is true only if its parents are shown too, so the checks on the
        // assistant button need a visible header.
        header.show();
        QCOMPARE(header.nameText(), QStringLiteral("Test User"));
        QCOMPARE(header.roleText(), QStringLiteral("DORVEX · QUILTA"));
        QVERIFY(!header.assistantButton()->isVisible());
        // Set after the header was built: the button has to appear when the assistant becomes
        // known, not only when it was known from the start.
        engine.assistantAgent.set(AssistantAgent(55, QStringLiteral("Ada")));
        QVERIFY(header.assistantButton()->isVisible());
        QCOMPARE(header.assistantButton()->toolTip(), QStringLiteral("Ada — AI Assistant"));
        QVERIFY(!header.spinnerShown());
        // The spinner follows the same syncing value that puts an empty list pane into its
        // "loading" state.
        engine.syncing.set(true);
        QVERIFY(header.spinnerShown());
    }

    // The presence menu's "Language" opens the language kit's list under a "Language" heading:
    // flags, the kit's names ("简体中文"), the current language marked; a pick sets the language.
    void languageChoiceUsesTheKitsList() {
        AppLang::code().set(QStringLiteral("en"));
        ChatController engine;
        HomeListsHub hub;
        QWidget window;
        window.resize(900, 700);
        // The header needs a real parent window here, because the menu and the language sheet are
        // looked up below among the children of that window.
        auto* header = new HomeHeader(engine, hub, &window);
        header->setGeometry(0, 0, 380, 64);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        header->openPresenceMenu();
        auto* menu = window.findChild<QWidget*>(QStringLiteral("adaptive-menu"));
        QVERIFY(menu);
        auto* list = menu->findChild<MenuList*>();
        QVERIFY(list);
        // Entry 5 is "lang", as the five presence values take indexes 0 to 4. Adding a presence
        // value would move this click to another entry.
        QTest::mouseClick(list, Qt::LeftButton, {}, list->entryRect(5).center().toPoint());  // "Language"
        QWidget* sheet = nullptr;
        // The sheet opens some time after the click, so the lookup is repeated for up to three
        // seconds. The lambda also stores the widget it finds for the checks that follow.
        QVERIFY(quilta::test::waitUntil([&] { return (sheet = window.findChild<QWidget*>(QStringLiteral("language-sheet"))) != nullptr; }, 3000));
        QCOMPARE(sheet->findChild<QLabel*>(QStringLiteral("language-sheet-title"))->text(), QStringLiteral("Language"));
        auto* langs = sheet->findChild<VarenoLangList*>();
        QVERIFY(langs);
        // The order is the app's own order of languages, passed on to the kit, and not an
        // alphabetical one.
        QCOMPARE(langs->input().codes, (QStringList{"pt", "ja", "en", "tl", "zh", "vi", "es"}));
        QCOMPARE(langs->input().value, QStringLiteral("en"));
        // The kit names each button after its language code, so the test finds it without
        // depending on flags or positions.
        auto* zh = sheet->findChild<QAbstractButton*>(QStringLiteral("vareno-lang-zh"));
        QVERIFY(zh);
        QCOMPARE(zh->accessibleName(), QStringLiteral("简体中文"));
        QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("vareno-lang-ja")), Qt::LeftButton);
        // The language is changed by the pick itself, without a confirming click, though not
        // necessarily within the same event.
        QVERIFY(quilta::test::waitUntil([] { return AppLang::current() == QLatin1String("ja"); }, 3000));
        AppLang::code().set(QStringLiteral("en"));
    }

    void renders() {
        // The list column as the shell lays it out, in a 1280×800 window.
        for (int variant = 0; variant < 2; ++variant) {
            // Each variant gets a new engine and hub, so no pins, filters or search text pass from
            // the first picture to the second.
            ChatController engine;
            HomeListsHub hub;
            // The first variant shows the mixed demo list, the second a list of 5000 rows, to see
            // the layout with far more rows than fit the window.
            engine.conversations.set(variant == 0 ? demoWorkspace() : ConversationListStore::sorted(generated(5000)));
            engine.pinnedIds.set({6});
            engine.outboxCount.set(variant == 0 ? 2 : 0);
            engine.unreadTotal.set(3);
            engine.site().externalQueue.set(ExternalQueue({siteItem(21, stamp(2), true)}, 0));
            QWidget window;
            window.resize(1280, 800);
            auto* row = new QHBoxLayout(&window);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            auto* column = new QWidget(&window);
            // The same width the other tests give a pane, so the pictures show rows at the size
            // that is tested.
            column->setFixedWidth(380);
            auto* col = new QVBoxLayout(column);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            col->addWidget(new HomeHeader(engine, hub, column));
            col->addWidget(new HomeBanners(engine, column));
            auto* pane = new HomeListPane(variant == 0 ? HomeTab::chats : HomeTab::chats, engine, column, &hub);
            // The pane takes the remaining height, while header and banners keep their own.
            col->addWidget(pane, 1);
            row->addWidget(column);
            engine.contacts.set({person(31, QStringLiteral("Ana Souza"), QStringLiteral("ana@demo.test")),
                                 person(32, QStringLiteral("Bruno Lima"), QStringLiteral("bruno@demo.test"))});
            // One accepted and one incoming contact, so that both kinds of personal contact are
            // present when the people pane is drawn in the second variant.
            engine.personalContacts.set({person(33, QStringLiteral("Paulo Ferreira"), {}, QStringLiteral("personal"),
                                               QStringLiteral("accepted")),
                                        person(34, QStringLiteral("Marco Rossi"), {}, QStringLiteral("personal"),
                                               QStringLiteral("incoming"))});
            auto* second = new HomeListPane(variant == 0 ? HomeTab::site : HomeTab::people, engine, &window, &hub);
            second->setFixedWidth(380);
            row->addWidget(second);
            // Takes up the rest of the 1280 pixels, so both columns stay at the left with their
            // fixed widths.
            row->addStretch(1);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCoreApplication::processEvents();
            if (variant == 0) {
                // The filter popover of the Site list, open.
                second->bar()->openPanel();
                // Checked before the grab, as a popover that failed to open would otherwise only
                // be noticed by looking at the picture.
                QVERIFY(second->bar()->panel());
                // Lets pending layout and paint events of the popover run, so that the picture
                // shows it complete.
                QCoreApplication::processEvents();
            }
            const QImage shot = window.grab().toImage();
            QVERIFY(!shot.isNull());
            // The picture is not compared with a reference. The test fails only if it is empty or
            // cannot be written, so judging the look is left to whoever opens it.
            QVERIFY(shot.save(renderPath(variant == 0 ? "home_lists_demo.png" : "home_lists_5000.png")));
        }
    }
};

// The class name given here has to match the Q_OBJECT class, and the .moc include must stay after
// both classes, since the generated code needs their full definitions.
QUILTA_TEST(HomeListModelTest)
QUILTA_TEST(HomeListPaneTest)
#include "test_list_pane.moc"
