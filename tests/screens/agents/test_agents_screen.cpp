// The AI agents page over a live engine and the fake chat server: rows from the engine's lists
// and the search, the master-detail layout from 760 px (759 pushes a page), the selection kept
// across a narrowing, opening an agent's conversation through "open_conversation", the back
// arrow and F5; and renders at 1280x800 and 800x600 to look at.
#include "core/text/app_lang.h"
#include "desktop/desktop_pane.h"
#include "chat/engine/engine_test_env.h"
#include "screens/agents/agents_screen.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_chat_ops.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/app_bar.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

QJsonObject agentJson(qint64 id, const QString& name, const QString& specialty, const QJsonObject& flags = {}) {
    QJsonObject o{{"id", id}, {"name", name}, {"is_ai_agent", true}, {"is_bot", true}, {"agent_specialty", specialty}};
    for (auto it = flags.begin(); it != flags.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

QJsonObject directJson(qint64 id, const QJsonObject& other, const QString& at, const QString& preview) {
    return QJsonObject{{"id", id}, {"type", "direct"}, {"last_message_at", at}, {"last_message_preview", preview},
                       {"other_user", other}};
}

QString agentsShot(const QString& name) {
    QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("quilta-agents-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

// A conversation page stand-in that records how it was asked for.
struct BuiltRoom {
    qint64 id;
    bool embedded;
};

}  // namespace

class AgentsScreenTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    std::unique_ptr<FakeChatOps> ops_;
    QList<BuiltRoom> built_;
    Navigator* nav_ = nullptr;
    AgentsScreen* screen_ = nullptr;

    // The engine's lists as the bootstrap would set them.
    void seed() {
        const QJsonObject helper = agentJson(9, "Quilta Assistant", "Answers questions about the workspace");
        env_->e().agents.set({ChatUser::fromJson(helper), ChatUser::fromJson(agentJson(10, "Quote Drafter", "Drafts quotes")),
                              ChatUser::fromJson(agentJson(11, "Legacy Router", "", {{"is_ai_agent", false}, {"is_agent", true}})),
                              ChatUser::fromJson(agentJson(12, "Call Test", "", {{"is_call_test", true}}))});
        env_->e().contacts.set({ChatUser::fromJson(QJsonObject{{"id", 2}, {"name", "Aiko Tanaka"}}),
                                ChatUser::fromJson(QJsonObject{{"id", 13}, {"name", "Phone Relay"}, {"is_phone_relay", true}})});
        env_->e().conversations.set({Conversation::fromJson(directJson(301, helper, "2024-05-02 10:00:00", "I can summarise the launch plan.")),
                                     Conversation::fromJson(directJson(101, QJsonObject{{"id", 2}, {"name", "Aiko Tanaka"}},
                                                                       "2024-05-03 10:00:00", "Hello"))});
    }

    AgentsScreen& build(int width, int height = 600) {
        nav_ = new Navigator();
        screen_ = new AgentsScreen(env_->e());
        nav_->setFirst(screen_, QStringLiteral("agents"));
        nav_->resize(width, height);
        nav_->show();
        QCoreApplication::processEvents();
        return *screen_;
    }

    AgentRowWidget* row(const QString& key) {
        for (AgentRowWidget* w : screen_->rowWidgets())
            if (w->objectName() == key) return w;
        return nullptr;
    }

private slots:
    void initTestCase() { AppLang::set(QStringLiteral("en")); }
    void init() {
        env_ = std::make_unique<EngineTestEnv>();
        ops_ = std::make_unique<FakeChatOps>(env_->api.servers.chat());
        env_->signIn(7);
        built_.clear();
        Routes::setPageBuilder(QStringLiteral("chat_room"), [this](const PageArgs& args) -> QWidget* {
            built_.append({args.id, args.embedded});
            return new QLabel(QStringLiteral("conversation %1").arg(args.id));
        });
        DesktopPane::resetForTest();
        seed();
    }
    void cleanup() {
        delete nav_;
        nav_ = nullptr;
        screen_ = nullptr;
        Routes::resetForTest();
        DesktopPane::resetForTest();
        ops_.reset();
        env_.reset();
    }

    // The conversation with the assistant, then the agents without one; the rest never shows.
    void rowsFromTheEngine() {
        AgentsScreen& s = build(900);
        QStringList keys;
        for (AgentRowWidget* w : s.rowWidgets()) keys << w->objectName();
        QCOMPARE(keys, (QStringList{"agent-row-9", "agent-row-10"}));
        QCOMPARE(row("agent-row-9")->subtitle(), QString("I can summarise the launch plan."));
        QCOMPARE(row("agent-row-10")->subtitle(), QString("Drafts quotes"));
        QCOMPARE(s.searchField()->objectName(), QString("agents-search"));
        QCOMPARE(s.bar()->title(), QString("AI agents"));
        QTest::keyClicks(s.searchField(), "  LAUNCH ");
        QCOMPARE(s.query(), QString("launch"));
        QCOMPARE(s.rowWidgets().size(), 1);
        s.searchField()->setText("nobody");
        QVERIFY(s.rowWidgets().isEmpty());
        QVERIFY(s.noResults());
        QCOMPARE(static_cast<QLabel*>(s.noResults())->text(), QString("No results"));
    }

    // With nothing chosen the right side says what to do: choose an agent, or, when the workspace
    // has none yet, that there are none and who adds them. It follows the engine's lists, not the
    // search; the list keeps its no-results line.
    void emptyDetailSaysWhatToDo_data() {
        QTest::addColumn<bool>("agents");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::newRow("agents") << true << QString() << "Choose an agent";
        QTest::newRow("agents, none found") << true << "nobody" << "Choose an agent";
        QTest::newRow("no agents") << false << QString() << "No AI agents yet";
    }
    void emptyDetailSaysWhatToDo() {
        QFETCH(bool, agents);
        QFETCH(QString, query);
        QFETCH(QString, title);
        if (!agents) {
            env_->e().agents.set({});
            env_->e().conversations.set({});
        }
        AgentsScreen& s = build(1000);
        s.searchField()->setText(query);
        QWidget* empty = s.detailPlaceholder();
        QVERIFY(empty->isVisible());
        auto* block = empty->findChild<StatusBlock*>();
        QVERIFY(block);
        QCOMPARE(block->title(), title);
        QVERIFY(!block->message().isEmpty());
        QCOMPARE(s.noResults() != nullptr, !agents || !query.isEmpty());
        if (!agents) QVERIFY(nav_->grab().save(agentsShot(QStringLiteral("agents-1000x600-none"))));
        // the first agent arriving turns "none yet" into "choose"
        if (!agents) {
            env_->e().agents.set({ChatUser::fromJson(agentJson(10, "Quote Drafter", "Drafts quotes"))});
            QCoreApplication::processEvents();
            QCOMPARE(empty->findChild<StatusBlock*>()->title(), QString("Choose an agent"));
        }
    }

    // 759 px: a tap pushes the conversation page (with its own back button); 760 px: it opens on
    // the right, embedded, a fresh page per choice.
    void masterDetailThreshold_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("759 pushes") << 759 << false;
        QTest::newRow("760 shows on the right") << 760 << true;
    }
    void masterDetailThreshold() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        AgentsScreen& s = build(width);
        QCOMPARE(s.isWide(), wide);
        emit row("agent-row-9")->tapped();
        QCoreApplication::processEvents();
        QCOMPARE(built_.size(), 1);
        QCOMPARE(built_.first().id, 301);
        QCOMPARE(built_.first().embedded, wide);
        QCOMPARE(nav_->depth(), wide ? 1 : 2);
        if (!wide) {
            QCOMPARE(nav_->routeNames().last(), QString("chat_room/301"));
            QVERIFY(!s.room());
            QCOMPARE(s.listColumn()->width(), width);
            QVERIFY(s.findChild<QWidget*>("agents-detail")->isHidden());
            return;
        }
        QCOMPARE(s.selectedId(), std::optional<qint64>(301));
        QVERIFY(s.room());
        QCOMPARE(s.room()->objectName(), QString("agent-room-301"));
        QVERIFY(row("agent-row-9")->highlighted());
        QCOMPARE(s.listColumn()->width(), AgentsScreen::kListWidth);
    }

    // Escape closes the conversation shown beside the list before anything else (the page stays);
    // with none shown it is not the page's.
    void escapeClosesTheRoomFirst() {
        AgentsScreen& s = build(1000);
        emit row("agent-row-9")->tapped();
        QCoreApplication::processEvents();
        QVERIFY(s.room());
        QVERIFY(EscapeLayers::dispatch(s.window()));
        QVERIFY(!s.selectedId());
        QVERIFY(!s.room());
        QVERIFY(!row("agent-row-9")->highlighted());
        QCOMPARE(nav_->depth(), 1);
        QVERIFY(!EscapeLayers::dispatch(s.window()));
    }

    // The choice survives a narrowing and shows again when the page widens.
    void selectionKeptWhenNarrowed() {
        AgentsScreen& s = build(1000);
        emit row("agent-row-9")->tapped();
        QCoreApplication::processEvents();
        QPointer<QWidget> room = s.room();
        nav_->resize(700, 600);
        QCoreApplication::processEvents();
        QVERIFY(!s.isWide());
        QCOMPARE(s.selectedId(), std::optional<qint64>(301));
        QVERIFY(!row("agent-row-9")->highlighted());
        nav_->resize(1000, 600);
        QCoreApplication::processEvents();
        QVERIFY(s.isWide());
        QVERIFY(s.room());
        QCOMPARE(s.room()->objectName(), QString("agent-room-301"));
        QVERIFY(s.room()->isVisibleTo(&s));
        QCOMPARE(built_.size(), 1);
    }

    // An agent without a conversation: "open_conversation" with its id, then the new
    // conversation shows.
    void agentOpensItsConversation_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1000;
        QTest::newRow("narrow") << 700;
    }
    void agentOpensItsConversation() {
        QFETCH(int, width);
        AgentsScreen& s = build(width);
        emit row("agent-row-10")->tapped();
        QVERIFY(waitUntil([&] { return !built_.isEmpty(); }, 5000));
        const RecordedRequest r =
            env_->api.servers.chat().requests(Route::chatAction(QStringLiteral("open_conversation"))).last();
        QCOMPARE(r.formValue("user_id"), QString("10"));
        QCOMPARE(r.formValue("target_user_id"), QString("10"));
        QCOMPARE(built_.first().id, 510);
        if (width >= AgentsScreen::kWideFrom) QCOMPARE(s.room()->objectName(), QString("agent-room-510"));
        else QCOMPARE(nav_->depth(), 2);
    }

    // A failed opening leaves the page as it was (the engine says why).
    void failedOpeningDoesNothing() {
        ops_->refuse("open_conversation", 500, "down");
        AgentsScreen& s = build(1000);
        runTask(s.openAgent(env_->e().agents.value().at(1)));
        QVERIFY(built_.isEmpty());
        QVERIFY(!s.selectedId());
    }

    // The back arrow only while the home shell is narrow; it closes the page.
    void backArrow() {
        DesktopPane::I().wide = false;
        AgentsScreen& s = build(900);
        QCOMPARE(s.bar()->leadingKind(), BarLeading::Given);
        IconBtn* back = s.findChild<IconBtn*>("agents-back");
        QVERIFY(back);
        QCOMPARE(back->toolTip(), QString("Back"));
        DesktopPane::I().openPage("screen:ai", new QWidget());
        back->click();
        QVERIFY(!DesktopPane::I().page().value());
        DesktopPane::I().wide = true;
        nav_->resize(901, 600);
        QCoreApplication::processEvents();
        QVERIFY(s.bar()->leadingKind() != BarLeading::Given);
    }

    // F5 refreshes the workspace, forced.
    void refreshKey() {
        AgentsScreen& s = build(900);
        const int before = env_->requests("bootstrap");
        QTest::keyClick(&s, Qt::Key_F5);
        QVERIFY(env_->api.servers.chat().waitForRequests(Route::chatAction(QStringLiteral("bootstrap")), before + 1, 5000));
    }

    void renders_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("name");
        QTest::newRow("1280x800 with a conversation") << QSize(1280, 800) << true << "agents-1280x800";
        QTest::newRow("1280x800 nothing chosen") << QSize(1280, 800) << false << "agents-1280x800-empty";
        QTest::newRow("800x600") << QSize(800, 600) << true << "agents-800x600";
        QTest::newRow("narrow 600x600") << QSize(600, 600) << false << "agents-600x600";
    }
    void renders() {
        QFETCH(QSize, size);
        QFETCH(bool, select);
        QFETCH(QString, name);
        DesktopPane::I().wide = size.width() >= 820;
        Routes::setPageBuilder(QStringLiteral("chat_room"), [](const PageArgs& args) -> QWidget* {
            auto* page = new QLabel(QStringLiteral("Conversation %1 (embedded)").arg(args.id));
            page->setAlignment(Qt::AlignCenter);
            page->setStyleSheet(QStringLiteral("background: #F8FAFC; color: #64748B;"));
            return page;
        });
        build(size.width(), size.height());
        if (select) emit row("agent-row-9")->tapped();
        QCoreApplication::processEvents();
        QVERIFY(nav_->grab().save(agentsShot(name)));
    }
};

QUILTA_TEST(AgentsScreenTest)
#include "test_agents_screen.moc"
