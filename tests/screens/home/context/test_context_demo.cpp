// What a person does in scripts/run, against the demo server in-process: filter the Suppliers tab,
// open a supplier conversation (also one that must be joined first) and a waiting portal thread,
// start a new supplier conversation for a searched demand with colleagues, and open or start a
// conversation with an AI agent from the agents page.
#include "core/text/app_lang.h"
#include "screens/agents/agents_screen.h"
#include "screens/home/context/context_creator.h"
#include "screens/home/context/context_row.h"
#include "screens/home/context/context_tab.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Reads the tab's filtered view, not the store, and sorts the ids, so comparisons hold whatever
// order the rows are shown in.
QList<qint64> rowIds(const ContextTab& tab) {
    QList<qint64> out;
    for (const Conversation& c : tab.view().listed) out << c.id();
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the view's own order, unlike rowIds, so the expected lists check the order of the queue as
// well.
QList<qint64> waitingIds(const ContextTab& tab) {
    QList<qint64> out;
    for (const ExternalQueueItem& i : tab.view().waiting) out << i.conversationId();
    return out;
}

// Whether the demo user may open the conversation now.
bool opens(qint64 id) {
    // Asks the server itself instead of the engine's state. A reply without a conversation gives
    // id 0 and so false, and any ApiException counts as a refusal.
    const ApiParams params{{QStringLiteral("conversation_id"), id}, {QStringLiteral("limit"), 40}};
    try {
        const QJsonObject reply = runTask(Api::I().chat(QStringLiteral("open_conversation"), params));
        return reply.value(QStringLiteral("conversation")).toObject().value(QStringLiteral("id")).toInteger() == id;
    } catch (const ApiException&) {
        return false;
    }
}

}  // namespace

// Every test gets its own DemoEngineEnv, so a conversation joined or created in one does not count
// in the next.
class ContextDemoTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;

private slots:
    void initTestCase() { AppLang::set(QStringLiteral("en")); }
    void init() {
        env_ = std::make_unique<DemoEngineEnv>();
        // A failed start returns here, before the engine is used.
        QVERIFY2(env_->start(), qPrintable(env_->error));
        runTask(env_->engine->start());
        // The list is checked along with syncing, so the wait cannot end at a moment when no sync
        // is running but nothing has arrived yet.
        QVERIFY(waitUntil([this] { return !env_->engine->syncing.value() && !env_->engine->conversations.value().isEmpty(); }, 5000));
    }
    void cleanup() {
        // The engine stops while the environment that holds it still exists. Routes are reset
        // because the page builder in agentsPage captures a local list by reference, which is gone
        // once that test returns.
        runTask(env_->engine->stop());
        Routes::resetForTest();
        env_.reset();
    }

    void suppliersTab() {
        ChatController& engine = *env_->engine;
        QStringList opened;
        ContextTab::Callbacks callbacks;
        callbacks.onOpen = [&opened](qint64 id) { opened << QString::number(id); };
        // Declared before the creator further down, which lives on the stack but has this window
        // as parent. Locals die in reverse order, so the creator detaches first; the other way
        // round the window would delete a stack object.
        QWidget window;
        window.resize(1000, 760);
        auto* tab = new ContextTab(engine, callbacks, &window);
        // The window has no layout, so the tab is sized by hand.
        tab->resize(400, 760);
        window.show();
        QVERIFY(waitUntil([&] { return engine.contextStore().loaded.value() && !engine.contextStore().loading.value(); }, 5000));
        // Mine, active: no conversation without messages, none the user is not part of, none closed.
        QCOMPARE(rowIds(*tab), (QList<qint64>{7101, 7102, 7103, 7104}));
        QCOMPARE(waitingIds(*tab), (QList<qint64>{7201, 7202}));
        QCOMPARE(tab->rowFor(7103)->participants()->moreText(), QString("+3"));
        QCOMPARE(tab->rowFor(7103)->participants()->avatarCount(), 5);

        tab->setFilter("sector", "quotes");
        // Waiting for the exact ids, not for loading to end, keeps the four rows of the previous
        // filter from passing.
        QVERIFY(waitUntil([&] { return rowIds(*tab) == QList<qint64>{7102}; }, 5000));
        QCOMPARE(waitingIds(*tab), (QList<qint64>{7202}));
        // Filters add up, so each one goes back to its default before the next is tried.
        tab->setFilter("sector", "all");
        tab->setFilter("filter", "closed");
        QVERIFY(waitUntil([&] { return rowIds(*tab) == QList<qint64>{7107}; }, 5000));
        QVERIFY(waitingIds(*tab).isEmpty());
        tab->setFilter("filter", "active");
        tab->setFilter("audience", "external");
        QVERIFY(waitUntil([&] { return rowIds(*tab) == QList<qint64>{7104}; }, 5000));
        // The test sets no stage; this is what the view reports with the external audience.
        QCOMPARE(tab->view().stage, QString("pending"));
        tab->setFilter("audience", "all");

        // One the user must join first.
        tab->setFilter("scope", "all");
        QVERIFY(waitUntil([&] { return rowIds(*tab).contains(7106); }, 5000));
        // Refused before the tap and allowed after it, which shows that the tap joined the user on
        // the server before onOpen ran.
        QVERIFY(!opens(7106));
        emit tab->rowFor(7106)->tapped();
        QVERIFY(waitUntil([&] { return opened.contains("7106"); }, 5000));
        QVERIFY(opens(7106));

        // A waiting portal thread is joined and opened.
        const ExternalQueueItem portal = tab->view().waiting.first();
        // With the sector back at all, the first waiting item is 7201 again.
        const std::optional<qint64> joined = runTask(engine.site().openExternal(portal));
        QCOMPARE(joined, std::optional<qint64>(7201));
        QVERIFY(opens(7201));

        // A new supplier conversation for a searched demand, with colleagues.
        ContextCreator creator(engine, "all", &window);
        creator.setQuery("seal");
        QVERIFY(waitUntil([&] { return !creator.searching() && creator.results().size() == 1; }, 5000));
        creator.chooseResult(0);
        creator.toggleMember(2);
        std::optional<qint64> created;
        creator.setOnCreated([&created](qint64 id) { created = id; });
        creator.create();
        QVERIFY(waitUntil([&] { return created.has_value(); }, 5000));
        QVERIFY(opens(*created));
        // The store puts the new conversation first even though the tab leaves it out.
        QCOMPARE(engine.contextStore().conversations.value().first().id(), *created);
        // Without messages it is not listed yet.
        QVERIFY(!tab->view().listed.isEmpty());
        // The check above keeps this loop from passing on an empty list without testing anything.
        for (const Conversation& c : tab->view().listed) QVERIFY(c.id() != *created);

        // A demand that already has a conversation.
        creator.setQuery("conveyor");
        // The search for "seal" also left exactly one result, so the size alone would be true at
        // once; the code proves that the new results are in.
        QVERIFY(waitUntil([&] {
            return !creator.searching() && creator.results().size() == 1 &&
                   creator.results().first().value("code").toString() == "OS-2041";
        }, 5000));
        creator.chooseResult(0);
        creator.create();
        QVERIFY(waitUntil([&] { return creator.error().has_value(); }, 5000));
        QCOMPARE(*creator.error(), QString("This demand already has a supplier conversation."));
    }

    void agentsPage() {
        QList<qint64> rooms;
        // Stands in for the chat room page and records which conversation each navigation asked
        // for.
        Routes::setPageBuilder(QStringLiteral("chat_room"), [&rooms](const PageArgs& args) -> QWidget* {
            rooms << args.id;
            return new QWidget();
        });
        Navigator nav;
        auto* screen = new AgentsScreen(*env_->engine);
        nav.setFirst(screen);
        nav.resize(1000, 700);
        nav.show();
        QStringList keys;
        for (AgentRowWidget* w : screen->rowWidgets()) keys << w->objectName();
        QCOMPARE(keys, (QStringList{"agent-row-9", "agent-row-10"}));
        emit screen->rowWidgets().first()->tapped();
        // No wait here: the first agent already has conversation 301, so the tap navigates at
        // once. The second has to get a conversation from the server first, hence the wait below.
        QCOMPARE(rooms, QList<qint64>{301});
        emit screen->rowWidgets().last()->tapped();
        QVERIFY(waitUntil([&] { return rooms.size() == 2; }, 5000));
        QVERIFY(opens(rooms.last()));
        QCOMPARE(screen->room()->objectName(), QStringLiteral("agent-room-%1").arg(rooms.last()));
        // The new conversation now stands for the agent.
        runTask(env_->engine->refreshWorkspace(true));
        // Still two rows: the conversation replaces the agent's entry instead of adding a third.
        QVERIFY(waitUntil([&] { return screen->rowWidgets().size() == 2 &&
                                       screen->rowWidgets().last()->row().kind == AgentListRow::Kind::Conversation; },
                          5000));
    }
};

QUILTA_TEST(ContextDemoTest)
#include "test_context_demo.moc"
