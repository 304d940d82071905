// The conversation page with a long demo conversation (the local demo server's history of the
// "Product launch" group): the demo history itself, and the page rendered at 1280x800 to PNG at
// the newest messages and in the middle of the history.
#include "support/test_registry.h"

#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_sync.h"

#include "demo_history.h"
#include "demo_workspace.h"

#include "core/text/app_lang.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "widgets/app_bar.h"
#include "widgets/badges.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using namespace quilta::test;
using quilta::devserver::DemoWorkspace;

namespace {

// Both tests look this id up in the demo workspace, so the demo data must keep a conversation with
// it whose title is "Product launch".
constexpr qint64 kGroup = 201;

// Reads the workspace from the Qt resources and extends the JSON with the demo history before it
// is parsed, so the messages seen by the tests are in the loaded workspace from the start. An
// unopenable resource gives nullopt, which the tests turn into a failure with QVERIFY.
std::optional<DemoWorkspace> demoWorkspace() {
    QFile file(QStringLiteral(":/demo/workspace.json"));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QString error;
    return DemoWorkspace::load(quilta::devserver::withDemoHistory(file.readAll()), &error);
}

// The environment variable wins over the temporary directory. mkpath also creates missing parents
// and accepts a directory that already exists; if it fails, the failure shows up when the image is
// saved.
QString renderDir() {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QDir::tempPath() + QStringLiteral("/quilta-render"));
    QDir().mkpath(dir);
    return dir;
}

// Distinct colours in a sample of the image: a blank or one-colour render has very few.
int colourCount(const QImage& image) {
    QSet<QRgb> seen;
    // Looks at every seventh pixel both ways to stay cheap: at 1280x800 that is 183 columns by 115
    // rows, 21045 samples.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) seen.insert(image.pixel(x, y));
    return int(seen.size());
}

}  // namespace

class ChatRoomRenderTest : public QObject {
    Q_OBJECT

private slots:
    // Set once before the tests run: stopped animations and a fixed typing clock keep the rendered
    // images from depending on the moment of the grab.
    void initTestCase() {
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
        AppLang::code().set(QStringLiteral("en"));
    }

    // The demo history: thousands of messages over several days, in time order, with links,
    // mentions, reactions and tool activity; the server pages through it.
    void demoHistoryIsLongAndVaried() {
        const std::optional<DemoWorkspace> w = demoWorkspace();
        QVERIFY(w);
        const devserver::DemoConversation* group = w->conversation(kGroup);
        QVERIFY(group);
        QVERIFY(group->messages.size() > 3000);
        QSet<QString> days;
        bool links = false, mentions = false, reactions = false;
        for (qsizetype i = 0; i < group->messages.size(); ++i) {
            const devserver::DemoMessage& m = group->messages[i];
            if (i > 0) {
                // Messages may share a time, but ids must strictly grow, because paging uses an id
                // as its boundary.
                QVERIFY(group->messages[i - 1].createdAt <= m.createdAt);
                QVERIFY(group->messages[i - 1].id < m.id);
            }
            // The first ten characters are the date part of the time text, so the set counts
            // distinct days.
            days.insert(m.createdAt.left(10));
            links |= m.body.contains(QLatin1String("https://"));
            mentions |= m.extra.contains(QLatin1String("mentions"));
            reactions |= !m.reactions.isEmpty();
        }
        QVERIFY(days.size() >= 8);
        QVERIFY(links && mentions && reactions);
        bool tools = false;
        for (const devserver::DemoMessage& m : w->conversation(301)->messages) tools |= m.extra.contains(QLatin1String("tool_activity"));
        QVERIFY(tools);
        QVERIFY(!quilta::devserver::demoReactions(*w).isEmpty());

        bool more = false;
        // A boundary id of 0 asks for the newest page.
        const QList<devserver::DemoMessage> newest = w->page(*group, 0, 40, &more);
        QCOMPARE(newest.size(), 40);
        QVERIFY(more);
        const QList<devserver::DemoMessage> older = w->page(*group, newest.first().id, 30, &more);
        QCOMPARE(older.size(), 30);
        // Pages run oldest to newest and must meet without gap or overlap: if the newest page were
        // 961 to 1000, the older one would be 931 to 960, and 960 + 1 = 961.
        QCOMPARE(older.last().id + 1, newest.first().id);
        // the same document gives the same history; something that is no workspace stays as it is
        QCOMPARE(quilta::devserver::withDemoHistory("[1,2]"), QByteArray("[1,2]"));
    }

    void rendersALongConversation() {
        const std::optional<DemoWorkspace> w = demoWorkspace();
        QVERIFY(w);
        const devserver::DemoConversation* group = w->conversation(kGroup);
        // The screen uses the engine, and the fake server sits on the environment's servers, so
        // the order of declaration matters: locals are destroyed in reverse, the screen first and
        // the environment last.
        EngineTestEnv env;
        env.signIn(w->meId());
        FakeChatSync sync(env.api.servers.chat(), w->meId());
        sync.setConversation(w->conversationJson(*group));
        for (const devserver::DemoMessage& m : group->messages) {
            QJsonObject json = w->messageJson(*group, m);
            if (!m.reactions.isEmpty()) json.insert(QStringLiteral("reactions"), m.reactions);
            sync.putMessage(kGroup, json);
        }
        Activity typing;
        typing.userId = 3;
        typing.userName = QStringLiteral("Bruno Costa");
        typing.phase = QStringLiteral("typing");
        // The largest possible expiry keeps the typing notice alive however long the test takes.
        typing.expiresAt = std::numeric_limits<qint64>::max();

        ChatRoomScreen room(kGroup, true, nullptr, &env.e());
        auto* composer = new QWidget;  // stands in for the composer
        composer->setFixedHeight(64);
        composer->setStyleSheet(QStringLiteral("background: white; border-top: 1px solid #E2E8F0;"));
        room.setComposer(composer);
        room.resize(1280, 800);
        room.show();
        QVERIFY(QTest::qWaitForWindowExposed(&room));
        QVERIFY(waitUntil([&] { return sync.count("open_conversation") == 1 && !room.opening(); }, 5000));
        env.e().activity.set({{kGroup, {typing}}});
        // Lets queued updates and layout finish, so that the grab shows the typing state and the
        // settled list.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        QCOMPARE(room.header()->title(), QStringLiteral("Product launch"));
        QVERIFY(room.listView()->isAtBottom());

        const QImage bottom = room.grab().toImage();
        // A grab is measured in device pixels, so a screen with ratio 2 gives 2560x1600.
        QCOMPARE(bottom.size(), QSize(1280, 800) * bottom.devicePixelRatio());
        QVERIFY(bottom.save(renderDir() + QStringLiteral("/chat_room_1280x800.png")));
        QVERIFY(colourCount(bottom) > 40);

        // page back a few times, then look at the middle of what is loaded
        for (int page = 0; page < 3; ++page) {
            // Reaching the top requests one older page. Waiting for the exact count and for
            // loading to end keeps the requests from overlapping, and the event rounds after it
            // let the list take in the page and move off the top, so that the next setValue(0) is
            // a real change.
            room.listView()->verticalScrollBar()->setValue(0);
            QVERIFY(waitUntil([&] { return sync.count("load_older_messages") == page + 1 && !room.loadingOlder(); }, 5000));
            for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        }
        // The opening page of 40 plus three older pages of 30 makes 130 messages.
        QCOMPARE(room.listModel()->input().messages.size(), 40 + 3 * 30);
        QScrollBar* bar = room.listView()->verticalScrollBar();
        // The maximum is read only now because the scroll range grows with each loaded page.
        bar->setValue(bar->maximum() / 2);
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
        const QImage middle = room.grab().toImage();
        QVERIFY(middle.save(renderDir() + QStringLiteral("/chat_room_1280x800_middle.png")));
        QVERIFY(colourCount(middle) > 40);
    }
};

QUILTA_TEST(ChatRoomRenderTest)
#include "test_chat_room_render.moc"
