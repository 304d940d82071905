// Context conversations: nothing while signed out, the saved copy shown first only into an empty
// list, errors that keep the list, search and creation with their request fields.
#include "tasks_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

const Route kList = Route::chatAction(QStringLiteral("context_list"));

// Builds an ordinary conversation and adds the context it belongs to. The type and id pair is what
// create() is later called with, so the tests can ask for a context that is already in the list.
QJsonObject ctxConv(qint64 id, const QString& type = QStringLiteral("case"), const QString& ctxId = QStringLiteral("1")) {
    QJsonObject c = convJson(id, "2024-05-01 10:00:00");
    c.insert("source", "context");
    c.insert("context", QJsonObject{{"type", type}, {"id", ctxId}});
    return c;
}

}  // namespace

class ContextTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TasksTestEnv> env_;
    ChatController& e() { return env_->e(); }
    // The five arguments go out as audience, filter, q, scope and sector, in that order. They stay
    // the same in every test, because the saved copy belongs to one set of filters.
    void refresh() { runTask(e().contextStore().refresh("all", "open", "acme", "mine", "sales")); }

private slots:
    void init() { env_ = std::make_unique<TasksTestEnv>(); }
    void cleanup() { env_.reset(); }

    // The refresh has to end before any request is made and must leave loaded false, so an empty
    // list is not taken for an answer from the server.
    void signedOutDoesNothing() {
        refresh();
        QCOMPARE(env_->requests("context_list"), 0);
        QVERIFY(!e().contextStore().loading.value());
        QVERIFY(!e().contextStore().loaded.value());
    }

    void listRequestAndBadItems() {
        env_->signIn(7);
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", QJsonArray{ctxConv(5), 3, QJsonValue::Null, "x", ctxConv(6)}}}));
        refresh();
        QCOMPARE(idsOf(e().contextStore().conversations.value()), (QList<qint64>{5, 6}));
        const RecordedRequest r = env_->chat().requests(kList).first();
        QCOMPARE(r.formValue("q"), QStringLiteral("acme"));
        QCOMPARE(r.formValue("filter"), QStringLiteral("open"));
        QCOMPARE(r.formValue("sector"), QStringLiteral("sales"));
        QCOMPARE(r.formValue("scope"), QStringLiteral("mine"));
        QCOMPARE(r.formValue("audience"), QStringLiteral("all"));
        QCOMPARE(r.formValue("limit"), QStringLiteral("30"));
        QVERIFY(e().contextStore().loaded.value());
        QVERIFY(!e().contextStore().loading.value());
        // A reply whose items are not a list still counts as a success with nothing in it: the two
        // conversations shown before are removed, not kept as they are after a failed request.
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", "not a list"}}));
        refresh();
        QVERIFY(e().contextStore().conversations.value().isEmpty());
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
        // The reply is held back for 300 ms, so a saved copy has time to appear before it. It
        // carries id 8 where the saved copy has 5, which tells the two apart in the recorded
        // changes.
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", QJsonArray{ctxConv(8)}}}).after(300));
        e().contextStore().conversations.set(listShown ? QList<Conversation>{Conversation::fromJson(ctxConv(2))} : QList<Conversation>{});
        e().contextStore().loaded.set(false);
        QList<QList<qint64>> seen;
        // Connected after the list has been set up, so that seen holds just the changes made by
        // the second refresh: 5 and then 8 for an empty list, 8 alone when conversation 2 was
        // already showing.
        connect(&e().contextStore().conversations, &ObservableBase::changed, this,
                [&] { seen << idsOf(e().contextStore().conversations.value()); });
        refresh();
        if (listShown) QCOMPARE(seen, (QList<QList<qint64>>{{8}}));
        else QCOMPARE(seen, (QList<QList<qint64>>{{5}, {8}}));
        QVERIFY(e().contextStore().loaded.value());
    }

    void failureKeepsListUntilNextSuccess() {
        env_->signIn(7);
        env_->business.contextItems = QJsonArray{ctxConv(5)};
        refresh();
        // A failed refresh sets the error text, ends loading and leaves conversation 5 in place.
        // The error stays until the next success, which clears it and replaces the list.
        env_->chat().on(kList, Reply::error(500, "server_error", "Broken"));
        refresh();
        QCOMPARE(idsOf(e().contextStore().conversations.value()), QList<qint64>{5});
        QVERIFY(e().contextStore().error.value().has_value());
        QVERIFY(!e().contextStore().error.value()->isEmpty());
        QVERIFY(!e().contextStore().loading.value());
        env_->chat().on(kList, Reply::json(QJsonObject{{"items", QJsonArray{ctxConv(6)}}}));
        refresh();
        QVERIFY(!e().contextStore().error.value().has_value());
        QCOMPARE(idsOf(e().contextStore().conversations.value()), QList<qint64>{6});
    }

    void searchReturnsObjects() {
        env_->signIn(7);
        env_->chat().on(Route::chatAction("context_search"),
                        Reply::json(QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 1}}, 2, QJsonObject{{"id", 3}}}}}));
        const QList<QJsonObject> found = runTask(e().contextStore().search("acme", "sales"));
        // The bare number between the two objects is dropped, so two of the three items come back.
        QCOMPARE(found.size(), 2);
        const RecordedRequest r = env_->chat().requests(Route::chatAction("context_search")).first();
        QCOMPARE(r.formValue("limit"), QStringLiteral("20"));
        QCOMPARE(r.formValue("sector"), QStringLiteral("sales"));
        env_->chat().on(Route::chatAction("context_search"), Reply::error(500));
        // Unlike refresh(), which keeps its error in the store, search() passes the failure on to
        // its caller, with the HTTP status still readable.
        QCOMPARE(failureOf(e().contextStore().search("acme", "")).status(), 500);
    }

    void createMovesToFrontWithoutDuplicates() {
        env_->signIn(7);
        env_->business.contextItems = QJsonArray{ctxConv(5, "case", "1"), ctxConv(6, "quote", "2")};
        refresh();
        const auto id = runTask(e().contextStore().create("quote", "2", {}));
        QCOMPARE(id, std::optional<qint64>(6));
        // The context "quote" with id 2 already has conversation 6 in the list. Creating it again
        // must move that entry from second place to the front, not add a second one.
        QCOMPARE(idsOf(e().contextStore().conversations.value()), (QList<qint64>{6, 5}));
        const RecordedRequest plain = env_->chat().requests(Route::chatAction("context_create")).last();
        // With no members given, the field is left out of the request altogether instead of being
        // sent empty.
        QVERIFY(plain.formValue("member_user_ids").isNull());
        // Context conversations stay in their own store, so creating one must not put it into the
        // main conversation list.
        QVERIFY(e().conversations.value().isEmpty());
        runTask(e().contextStore().create("task", "9", {11, 12}));
        const RecordedRequest withMembers = env_->chat().requests(Route::chatAction("context_create")).last();
        QVERIFY(withMembers.formValue("member_user_ids").contains("11"));
        // An array where the conversation object belongs gives no id. The result is then an empty
        // optional, not a failure and not an id of 0, so callers have to check it.
        env_->chat().on(Route::chatAction("context_create"), Reply::json(QJsonObject{{"conversation", QJsonArray()}}));
        QCOMPARE(runTask(e().contextStore().create("x", "1", {})), std::optional<qint64>());
    }
};

QUILTA_TEST(ContextTest)
#include "test_context.moc"
