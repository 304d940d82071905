// The list model follows its inputs by row key: new messages are inserted where they belong,
// older pages above, a changed message reports one dataChanged, and the rows always equal a
// fresh assembly of the inputs.
#include "support/test_registry.h"
#include "chat_test_util.h"

#include "screens/chat/message_list_model.h"

#include <QtCore/QRandomGenerator>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

using namespace quilta;
using quilta::test::longConversation;
using quilta::test::msg;

namespace {

// Reduces rows to their identity and order. Comparisons through it do not notice a changed
// content; tests that care about content compare the rows themselves.
QStringList keysOf(const QList<MessageListRow>& rows) {
    QStringList out;
    for (const MessageListRow& r : rows) out << r.key;
    return out;
}

// Records what the model emits from the moment it is built, so tests create it after the starting
// messages are set. Otherwise the first fill would be counted too.
struct Spies {
    explicit Spies(MessageListModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted), removed(&m, &QAbstractItemModel::rowsRemoved),
          changed(&m, &QAbstractItemModel::dataChanged), reset(&m, &QAbstractItemModel::modelReset),
          moved(&m, &QAbstractItemModel::rowsMoved), layout(&m, &QAbstractItemModel::layoutChanged) {}
    // Lets one test check several updates in turn, with the counts starting at zero for each.
    void clear() {
        inserted.clear();
        removed.clear();
        changed.clear();
        reset.clear();
        moved.clear();
        layout.clear();
    }
    QSignalSpy inserted, removed, changed, reset, moved, layout;
};

}  // namespace

// Each test hands the model a complete new input and looks at two things: which signals came out,
// and whether the rows match assembleRows on the same input. The signals matter on their own,
// since a view keeps its place and its measured rows only if the model reports small changes
// rather than a reset.
class ModelTest : public QObject {
    Q_OBJECT
private slots:
    void openingIsOneInsertion() {
        MessageListModel model;
        // The tester listens to the model's signals and checks that they agree with its row counts
        // and indexes. In QtTest mode a breach becomes a failure of the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Spies spy(model);
        const QList<Message> list = longConversation(300);
        model.setMessages(list);
        QCOMPARE(spy.inserted.size(), 1);
        // The arguments of rowsInserted are parent, first and last, so positions 1 and 2 are the
        // range. It covers the whole model, separators included.
        QCOMPARE(spy.inserted.first().at(1).toInt(), 0);
        QCOMPARE(spy.inserted.first().at(2).toInt(), model.rowCount() - 1);
        QCOMPARE(spy.reset.size() + spy.removed.size() + spy.changed.size(), 0);
        QCOMPARE(keysOf(model.rows()), keysOf(assembleRows(model.input())));
        // the same when a loading row stands there already
        MessageListModel loading;
        // The loading row takes row 0 and must stay there, so the messages are inserted from row 1
        // instead of replacing it.
        loading.setLoadingOlder(true);
        Spies spy2(loading);
        loading.setMessages(list);
        QCOMPARE(spy2.inserted.size(), 1);
        QCOMPARE(spy2.inserted.first().at(1).toInt(), 1);
        QCOMPARE(keysOf(loading.rows()), keysOf(assembleRows(loading.input())));
    }

    void appendInsertsAtTheBottom() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Message> list = longConversation(50);
        model.setMessages(list);
        Spies spy(model);
        const int before = model.rowCount();
        list.append(msg(1000, 2, QStringLiteral("2025-01-02T09:00:00Z"), false, QStringLiteral("new")));
        model.setMessages(list);
        QCOMPARE(spy.reset.size(), 0);
        QCOMPARE(spy.removed.size(), 0);
        QCOMPARE(spy.inserted.size(), 1);
        // The old row count is the index of the first new row. First and last being equal also
        // shows that no separator came along: the message belongs to the day the list already ends
        // with.
        QCOMPARE(spy.inserted.first().at(1).toInt(), before);
        QCOMPARE(spy.inserted.first().at(2).toInt(), before);
        QCOMPARE(model.row(before).key, QStringLiteral("m:1000"));
    }

    void appendOnANewDayInsertsSeparatorAndMessageTogether() {
        MessageListModel model;
        QList<Message> list = longConversation(10);
        model.setMessages(list);
        Spies spy(model);
        const int before = model.rowCount();
        // The new day needs a separator above the message. Both come in one signal as rows before
        // and before + 1, so a view never sees a separator standing without its message.
        list.append(msg(1000, 2, QStringLiteral("2025-02-01T09:00:00Z")));
        model.setMessages(list);
        QCOMPARE(spy.inserted.size(), 1);
        QCOMPARE(spy.inserted.first().at(1).toInt(), before);
        QCOMPARE(spy.inserted.first().at(2).toInt(), before + 1);
        QCOMPARE(model.row(before).kind, MessageListRow::Kind::Day);
    }

    void olderPageGoesAbove() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<Message> all = longConversation(120);
        // Shows the newer sixty of 120 messages; the full list set later adds the older sixty.
        model.setMessages(all.mid(60));
        // Row 0 is the day separator, so row 1 is the first message.
        const QString firstShown = model.row(1).key;
        Spies spy(model);
        model.setMessages(all);
        QCOMPARE(spy.reset.size(), 0);
        QCOMPARE(spy.removed.size(), 0);
        QVERIFY(!spy.inserted.isEmpty());
        // The number of insertions is left open. What counts is that each range ends above the
        // message that was first before, looked up at its new place.
        for (const QList<QVariant>& args : spy.inserted) QVERIFY(args.at(2).toInt() < model.indexOfKey(firstShown));
        QCOMPARE(keysOf(model.rows()), keysOf(assembleRows(model.input())));
    }

    void oneStateChangeIsOneDataChanged() {
        MessageListModel model;
        QList<Message> list = longConversation(30);
        MessageFields pending = quilta::test::fieldsOf(0, 1, QStringLiteral("2025-01-01T08:30:00Z"), true);
        // The client id gives the row its key, "c:abc". It does not change when sending fails,
        // which lets the model see the same row with new content rather than one row removed and
        // another inserted.
        pending.clientMsgId = QStringLiteral("abc");
        pending.sendState = QStringLiteral("pending");
        list.append(Message(pending));
        model.setMessages(list);
        Spies spy(model);
        list.last() = list.last().copyWith({.sendState = QStringLiteral("failed"), .lastSendError = QStringLiteral("No network")});
        model.setMessages(list);
        QCOMPARE(spy.inserted.size() + spy.removed.size() + spy.reset.size() + spy.moved.size() + spy.layout.size(), 0);
        QCOMPARE(spy.changed.size(), 1);
        const int row = model.indexOfKey(QStringLiteral("c:abc"));
        // The first two arguments of dataChanged are the top left and bottom right index. Both on
        // the same row means that only this row is reported.
        QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), row);
        QCOMPARE(spy.changed.first().at(1).toModelIndex().row(), row);
        QVERIFY(model.row(row).message.isFailed());
    }

    void sameInputChangesNothing() {
        MessageListModel model;
        const QList<Message> list = longConversation(40);
        model.setMessages(list);
        Spies spy(model);
        model.setMessages(list);
        // An empty activity and no loading are what a new model already has, so these calls are
        // repeats just like the second setMessages.
        model.setActivity({});
        model.setLoadingOlder(false);
        QCOMPARE(spy.inserted.size() + spy.removed.size() + spy.changed.size() + spy.reset.size(), 0);
    }

    void rowsAlwaysEqualAFreshAssembly() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The fixed seed gives the same sixty steps in each run, so a failure can be repeated.
        QRandomGenerator rng(1234);
        QList<Message> all = longConversation(200);
        // Starts in the middle of the conversation, with older messages left for the steps that
        // load a page.
        QList<Message> shown = all.mid(100, 40);
        for (int step = 0; step < 60; ++step) {
            // Values 0 to 5 choose the step. A deletion or reorder whose condition fails runs on
            // to the last branch, so a list of three or fewer gets a reaction instead of a swap,
            // and an empty one stays as it is.
            const int op = int(rng.bounded(6));
            if (op == 0 && !shown.isEmpty()) {
                shown.removeAt(int(rng.bounded(quint32(shown.size()))));                 // a deletion
            } else if (op == 1) {
                // indexOf gives -1 when the first message is not in the conversation in this form,
                // and the page then starts at 0. Near the beginning the page can overlap what is
                // shown: from position 10 it takes 0 to 14, so 10 to 14 appear twice and their
                // keys need suffixes.
                const int at = all.indexOf(shown.isEmpty() ? all.first() : shown.first());
                shown = all.mid(qMax(0, at - 15), 15) + shown;                          // an older page
            } else if (op == 2) {
                // The step number keeps the ids apart, from 5000 up to 5059.
                shown.append(msg(5000 + step, step % 3, QStringLiteral("2025-06-01T10:00:00Z")));  // a new one
            } else if (op == 3 && shown.size() > 3) {
                // Swapping the second and the second last message breaks the order of time, so a
                // day may come back further down.
                shown.swapItemsAt(1, shown.size() - 2);                                  // an odd reorder
            } else if (op == 4) {
                Activity a;
                a.userId = 9;
                a.phase = QStringLiteral("typing");
                model.setActivity(rng.bounded(2) ? QList<Activity>{a} : QList<Activity>{});
                model.setLoadingOlder(rng.bounded(2));
            } else if (!shown.isEmpty()) {
                const int i = int(rng.bounded(quint32(shown.size())));
                // The step number serves as the reaction count, so a message picked again in a
                // later step does change.
                shown[i] = shown[i].copyWith({.reactions = QList<Reaction>{Reaction{QStringLiteral("🎉"), step, false, {}}}});
            }
            model.setMessages(shown);
            // Compares whole rows, not just keys, so a stale block start or readers mark left by
            // an earlier update is found as well.
            QCOMPARE(model.rows(), assembleRows(model.input()));
        }
        Spies spy(model);
        model.setMessages({});
        // Without messages only the end rows can remain: none, the loading row or the activity row
        // alone, or both. Which of them apply depends on the last random step that set them.
        QCOMPARE(model.rowCount(), model.input().activity.isEmpty() ? (model.input().loadingOlder ? 1 : 0) : (model.input().loadingOlder ? 2 : 1));
        QCOMPARE(spy.reset.size(), 0);
    }

    // In a long conversation a new message, a changed one, a deleted one and an older page are
    // applied around the change only; every time the rows equal a fresh assembly.
    void changesAreAppliedAroundTheChange() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<Message> all = longConversation(10000);
        // Holds back the thirty oldest messages, which come in later as the older page.
        QList<Message> list = all.mid(30);
        model.setMessages(list);
        // The first fill has no earlier rows to build on and counts as a full assembly. The
        // updates after it must be patches.
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Full);
        Spies spy(model);

        // Reusing the time of the last message keeps the new one on the same day, so exactly one
        // row is added, at the very end.
        list.append(msg(20001, 2, list.last().createdAt(), false, QStringLiteral("new")));
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        QCOMPARE(spy.inserted.size(), 1);
        QCOMPARE(spy.inserted.first().at(1).toInt(), model.rowCount() - 1);
        QCOMPARE(spy.reset.size() + spy.removed.size() + spy.layout.size(), 0);
        QCOMPARE(model.rows(), assembleRows(model.input()));

        spy.clear();
        list[5000] = list[5000].copyWith({.reactions = QList<Reaction>{Reaction{QStringLiteral("👍"), 1, true, {}}}});
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        QCOMPARE(spy.inserted.size() + spy.removed.size() + spy.reset.size(), 0);
        QCOMPARE(spy.changed.size(), 1);
        // Position 5000 in the list is not row 5000, because separators lie in between. The row is
        // therefore looked up by key.
        QCOMPARE(spy.changed.first().at(0).toModelIndex().row(), model.indexOfKey(list[5000].key()));
        QCOMPARE(model.rows(), assembleRows(model.input()));

        spy.clear();
        list.removeAt(7000);
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        QCOMPARE(spy.removed.size(), 1);
        QCOMPARE(model.rows(), assembleRows(model.input()));

        spy.clear();
        list = all.mid(0, 30) + list;
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        QCOMPARE(spy.reset.size(), 0);
        QCOMPARE(model.rows(), assembleRows(model.input()));

        // the loading row and the activity row come and go at the ends
        spy.clear();
        model.setLoadingOlder(true);
        Activity a;
        a.userId = 2;
        a.phase = QStringLiteral("typing");
        model.setActivity({a});
        // The two rows stand at opposite ends and come from separate calls, hence two insertions.
        QCOMPARE(spy.inserted.size(), 2);
        QCOMPARE(model.rows(), assembleRows(model.input()));
        model.setLoadingOlder(false);
        model.setActivity({});
        QCOMPARE(model.rows(), assembleRows(model.input()));
    }

    // Keys that need a suffix (two local messages sharing a key, a day that comes back after
    // another one) are handled by a full assembly; once they are gone, patches resume.
    void sharedKeysFallBackToAFullAssembly() {
        MessageListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Message> list = longConversation(50);
        model.setMessages(list);
        MessageFields local = quilta::test::fieldsOf(0, 1, QStringLiteral("2025-03-01T08:30:00Z"), true);
        local.clientMsgId = QStringLiteral("same");
        list.append(Message(local));
        model.setMessages(list);
        // The first local message has a key nobody else uses, so a patch is enough, although its
        // new day brings a separator as well.
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        list.append(Message(local));
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Full);
        QCOMPARE(model.rows(), assembleRows(model.input()));
        // The first of the two keeps the plain key and the later one gets "#2".
        QCOMPARE(model.row(model.rowCount() - 1).key, QStringLiteral("c:same#2"));
        // This message has a key of its own, but the two that share one are still in the list, so
        // the update is again a full assembly.
        list.append(msg(900, 2, QStringLiteral("2025-03-01T09:00:00Z")));
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Full);
        QCOMPARE(model.rows(), assembleRows(model.input()));
        // Removes message 900 and the second local copy, leaving one message with the key
        // "c:same".
        list.removeLast();
        list.removeLast();
        model.setMessages(list);
        QCOMPARE(model.rows(), assembleRows(model.input()));
        // an earlier day again after a later one: its second separator needs a suffix
        list.append(msg(901, 2, QStringLiteral("2025-01-01T23:00:00Z")));
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Full);
        QCOMPARE(model.rows(), assembleRows(model.input()));
        list.removeLast();
        // Takes the returning day out in an update of its own, so the next append starts from rows
        // without suffixes and can be a patch.
        model.setMessages(list);
        list.append(msg(902, 2, QStringLiteral("2025-03-02T09:00:00Z")));
        model.setMessages(list);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        QCOMPARE(model.rows(), assembleRows(model.input()));
    }

    void emptyStates() {
        MessageListModel model;
        QCOMPARE(model.emptyState(), MessageListModel::EmptyState::NoMessages);
        model.setSyncing(true);
        QCOMPARE(model.emptyState(), MessageListModel::EmptyState::Syncing);
        model.setConversation(Conversation::fromJson(QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("type"), QStringLiteral("self")}}));
        // Syncing takes precedence over the kind of conversation; the self memo state shows only
        // after syncing ends.
        QCOMPARE(model.emptyState(), MessageListModel::EmptyState::Syncing);
        // Created after the conversation is set, so it counts just the change from Syncing to
        // SelfMemo.
        QSignalSpy spy(&model, &MessageListModel::emptyStateChanged);
        model.setSyncing(false);
        QCOMPARE(model.emptyState(), MessageListModel::EmptyState::SelfMemo);
        QCOMPARE(spy.size(), 1);
        // A single message is enough to end the empty state, even though the conversation is still
        // a self memo.
        model.setMessages({msg(1, 1, QStringLiteral("2025-01-01T08:00:00Z"), true)});
        QCOMPARE(model.emptyState(), MessageListModel::EmptyState::None);
    }

    void rolesAnswer() {
        MessageListModel model;
        model.setMessages({msg(7, 2, QStringLiteral("2025-01-01T08:00:00Z"), false, QStringLiteral("body text"))});
        // Row 0 is the day separator, so the message is at row 1.
        const QModelIndex m = model.index(1);
        QCOMPARE(m.data(MessageListModel::RowKeyRole).toString(), QStringLiteral("m:7"));
        QCOMPARE(m.data(MessageListModel::MessageIdRole).toLongLong(), 7);
        QCOMPARE(m.data(Qt::DisplayRole).toString(), QStringLiteral("body text"));
        QVERIFY(m.data(MessageListModel::BlockStartRole).toBool());
        // The model has two rows, so index(5) is an invalid index, and its data is an invalid
        // QVariant rather than an error.
        QVERIFY(!model.index(5).data(MessageListModel::RowKeyRole).isValid());
        QCOMPARE(model.index(0).data(MessageListModel::RowKindRole).toInt(), int(MessageListRow::Kind::Day));
    }
};

QUILTA_TEST(ModelTest)
#include "test_message_list_model.moc"
