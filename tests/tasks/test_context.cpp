// Context conversations: nothing while signed out, the saved copy shown first only into an empty
// list, errors that keep the list, search and creation with their request fields.
#include "tasks_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The same route value scripts the replies and looks up the recorded requests.
const Route kList = Route::chatAction(QStringLiteral("context_list"));

// Adds the context fields on top of a plain conversation. The defaults tie each conversation to
// case 1; the creation test passes other values so that its two conversations belong to different
// objects.
QJsonObject ctxConv(qint64 id, const QString& type = QStringLiteral("case"), const QString& ctxId = QStringLiteral("1")) {
    QJsonObject c = convJson(id, "2024-05-01 10:00:00");
    c.insert("source", "context");
    c.insert("context", QJsonObject{{"type", type}, {"id", ctxId}});
    return c;
}

}  // namespace

// init() builds a new environment before each test and cleanup() drops it, so sign-in, scripted
// replies and saved copies start afresh. A test that needs a user has to sign in itself.
class ContextTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TasksTestEnv> env_;
    ChatController& e() { return env_->e(); }
    // The arguments go out as audience, filter, q, scope and sector, in that order. They stay the
    // same on every call because the saved copy belongs to one set of filters. runTask waits for
    // the end, so checks after refresh() see the final state.
    void refresh() { runTask(e().refreshContext("all", "open", "acme", "mine", "sales")); }

private slots:
    void init() { env_ = std::make_unique<TasksTestEnv>(); }
    void cleanup() { env_.reset(); }

    // No signIn() here. contextLoaded has to stay false, which keeps "never asked" apart from
    // "asked and got an empty list".
    void signedOutDoesNothing() {
        refresh();
        QCOMPARE(env_->requests("context_list"), 0);
        QVERIFY(!e().contextLoading.value());
        QVERIFY(!e().contextLoaded.value());
    }

    void listRequestAndBadItems() {
        env_->signIn(7);
        // The number, the null and the string between the two objects are dropped one by one; 5
        // and 6 survive in their order.
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", QJsonArray{ctxConv(5), 3, QJsonValue::Null, "x", ctxConv(6)}}}));
        refresh();
        QCOMPARE(idsOf(e().contextConversations.value()), (QList<qint64>{5, 6}));
        const RecordedRequest r = env_->chat().requests(kList).first();
        QCOMPARE(r.formValue("q"), QStringLiteral("acme"));
        QCOMPARE(r.formValue("filter"), QStringLiteral("open"));
        QCOMPARE(r.formValue("sector"), QStringLiteral("sales"));
        QCOMPARE(r.formValue("scope"), QStringLiteral("mine"));
        QCOMPARE(r.formValue("audience"), QStringLiteral("all"));
        QCOMPARE(r.formValue("limit"), QStringLiteral("30"));
        QVERIFY(e().contextLoaded.value());
        QVERIFY(!e().contextLoading.value());
        // A value that is not an array reads as an empty list, so 5 and 6 from the first reply
        // disappear.
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", "not a list"}}));
        refresh();
        QVERIFY(e().contextConversations.value().isEmpty());
    }

    void savedCopyFirstOnlyIntoAnEmptyList_data() {
        QTest::addColumn<bool>("listShown");
        QTest::newRow("empty list shows the saved copy") << false;
        QTest::newRow("shown list is not replaced") << true;
    }
    void savedCopyFirstOnlyIntoAnEmptyList() {
        QFETCH(bool, listShown);
        env_->signIn(7);
        env_->business.contextItems = QJsonArray{ctxConv(5)};
        refresh();  // saves the reply for these filters
        // The 300 ms delay leaves time for the saved copy to appear before the server's list does.
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", QJsonArray{ctxConv(8)}}}).after(300));
        // The first refresh left 5 in the list, so the starting point is set again here. This
        // comes before the connect below, which keeps the change out of `seen`.
        e().contextConversations.set(listShown ? QList<Conversation>{Conversation::fromJson(ctxConv(2))} : QList<Conversation>{});
        e().contextLoaded.set(false);
        QList<QList<qint64>> seen;
        // Records the ids at every change, so the order is checked as well as the end result: 5
        // then 8 from an empty list, but 8 alone when 2 was already shown.
        connect(&e().contextConversations, &ObservableBase::changed, this,
                [&] { seen << idsOf(e().contextConversations.value()); });
        refresh();
        if (listShown) QCOMPARE(seen, (QList<QList<qint64>>{{8}}));
        else QCOMPARE(seen, (QList<QList<qint64>>{{5}, {8}}));
        QVERIFY(e().contextLoaded.value());
    }

    void failureKeepsListUntilNextSuccess() {
        env_->signIn(7);
        env_->business.contextItems = QJsonArray{ctxConv(5)};
        refresh();
        // The scripted error now answers instead of the stateful fake; conversation 5 from the
        // first refresh must outlive it.
        env_->chat().on(kList, Reply::error(500, "server_error", "Broken"));
        refresh();
        QCOMPARE(idsOf(e().contextConversations.value()), QList<qint64>{5});
        QVERIFY(e().contextError.value().has_value());
        QVERIFY(!e().contextError.value()->isEmpty());
        QVERIFY(!e().contextLoading.value());
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", QJsonArray{ctxConv(6)}}}));
        refresh();
        // A success has to clear the old error as well as replace the list.
        QVERIFY(!e().contextError.value().has_value());
        QCOMPARE(idsOf(e().contextConversations.value()), QList<qint64>{6});
    }

    void searchReturnsObjects() {
        env_->signIn(7);
        // The bare 2 is skipped, which leaves the objects with ids 1 and 3.
        env_->chat().on(Route::chatAction("context_search"),
                        Reply::json(QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 1}}, 2, QJsonObject{{"id", 3}}}}}));
        const QList<QJsonObject> found = runTask(e().contextSearch("acme", "sales"));
        QCOMPARE(found.size(), 2);
        const RecordedRequest r = env_->chat().requests(Route::chatAction("context_search")).first();
        QCOMPARE(r.formValue("limit"), QStringLiteral("20"));
        QCOMPARE(r.formValue("sector"), QStringLiteral("sales"));
        env_->chat().on(Route::chatAction("context_search"), Reply::error(500));
        // A failed search reaches its caller as an exception with the HTTP status, while a failed
        // refresh is stored in contextError.
        QCOMPARE(failureOf(e().contextSearch("acme", "")).status(), 500);
    }

    void createMovesToFrontWithoutDuplicates() {
        env_->signIn(7);
        // Conversation 6 already belongs to quote 2, the object that contextCreate asks for below.
        // The list must go from 5, 6 to 6, 5 and not to 6, 5, 6.
        env_->business.contextItems = QJsonArray{ctxConv(5, "case", "1"), ctxConv(6, "quote", "2")};
        refresh();
        const auto id = runTask(e().contextCreate("quote", "2"));
        QCOMPARE(id, std::optional<qint64>(6));
        QCOMPARE(idsOf(e().contextConversations.value()), (QList<qint64>{6, 5}));
        const RecordedRequest plain = env_->chat().requests(Route::chatAction("context_create")).last();
        // With no members given, the field must read as null, which is stricter than empty.
        QVERIFY(plain.formValue("member_user_ids").isNull());
        // The created conversation goes into the context list and must not leak into the ordinary
        // one.
        QVERIFY(e().conversations.value().isEmpty());
        runTask(e().contextCreate("task", "9", {11, 12}));
        const RecordedRequest withMembers = env_->chat().requests(Route::chatAction("context_create")).last();
        QVERIFY(withMembers.formValue("member_user_ids").contains("11"));
        // An array where the conversation object belongs gives no id at all, rather than an id of
        // 0.
        env_->chat().on(Route::chatAction("context_create"), Reply::json(QJsonObject{{"conversation", QJsonArray()}}));
        QCOMPARE(runTask(e().contextCreate("x", "1")), std::optional<qint64>());
    }
};

QUILTA_TEST(ContextTest)
#include "test_context.moc"
