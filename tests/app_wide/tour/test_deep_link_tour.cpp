// Links of the application's scheme reaching the running application (as the host hands over a
// later launch's link): the assembled app signed in to the demo server, one link per row, each
// doing on screen what it names — the add-by-code page, the direct conversation with a colleague
// (found, or started on the server when there is none) — or nothing at all.
#include "app_wide/tour/tour_world.h"

#include "core/text/app_lang.h"
#include "desktop/desktop_pane.h"
#include "screens/contacts/add_by_code_screen.h"
#include "support/test_registry.h"

using namespace quilta;
using namespace quilta::test;

namespace {

// What a link can open: a page on the application's navigator, or a conversation in the pane.
struct Opened {
    int rootDepth = 0;
    std::optional<qint64> conversation;
    bool operator==(const Opened&) const = default;
};

// The other member of a direct conversation the engine holds, 0 when none.
qint64 directPeerOf(qint64 conversationId) {
    for (const Conversation& c : ChatController::I().conversations.value())
        if (c.id() == conversationId && !c.isGroup() && c.otherUser()) return c.otherUser()->id();
    return 0;
}

}  // namespace

class DeepLinkTourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TourWorld> world_;
    TourWorld& w() { return *world_; }

    Opened opened() const { return {world_->rootDepth(), DesktopPane::I().selectedId().value()}; }

private slots:
    void initTestCase() {
        AppLang::code().set(QStringLiteral("en"));
        world_ = std::make_unique<TourWorld>();
        QVERIFY2(w().ok(), "the demo server did not start");
        w().resize(1280, 800);
        QVERIFY(w().signIn());
    }
    void cleanupTestCase() {
        world_.reset();
        AppLang::code().set(QStringLiteral("en"));
    }
    void init() {
        // Every row starts on the home screen with no conversation shown.
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        if (Navigator* root = Navigator::root()) root->popToFirst();
        DesktopPane::I().selectedId().set(std::nullopt);
    }

    void eachLinkKind_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opens");   // "add", "direct" or "nothing"
        QTest::addColumn<qint64>("peer");     // for "direct": the colleague
        QTest::addColumn<qint64>("existing"); // for "direct": the conversation already held, 0 to start one
        QTest::newRow("add with a code") << "quilta://add?c=AB12CD34" << "add" << qint64(0) << qint64(0);
        QTest::newRow("add without a code") << "quilta://add" << "nothing" << qint64(0) << qint64(0);
        QTest::newRow("add with an empty code") << "quilta://add?c=" << "nothing" << qint64(0) << qint64(0);
        QTest::newRow("office, a colleague with a chat") << "quilta://office?peer=2" << "direct" << qint64(2) << qint64(101);
        QTest::newRow("office, a colleague without one") << "quilta://office?peer=5" << "direct" << qint64(5) << qint64(0);
        QTest::newRow("office, no peer") << "quilta://office" << "nothing" << qint64(0) << qint64(0);
        QTest::newRow("office, peer 0") << "quilta://office?peer=0" << "nothing" << qint64(0) << qint64(0);
        QTest::newRow("office, peer not a number") << "quilta://office?peer=abc" << "nothing" << qint64(0) << qint64(0);
        QTest::newRow("office, negative peer") << "quilta://office?peer=-3" << "nothing" << qint64(0) << qint64(0);
        QTest::newRow("another host") << "quilta://calendar?day=3" << "nothing" << qint64(0) << qint64(0);
    }
    void eachLinkKind() {
        QFETCH(QString, link);
        QFETCH(QString, opens);
        QFETCH(qint64, peer);
        QFETCH(qint64, existing);
        const Opened before = opened();
        QVERIFY(!before.conversation);
        if (existing > 0) QCOMPARE(directPeerOf(existing), peer);

        DeepLinks::I().accept(QUrl(link));
        // The shell on screen takes the link at once.
        QVERIFY(waitFor([] { return !DeepLinks::I().link().value(); }, 3000));

        if (opens == QLatin1String("add")) {
            QVERIFY(waitFor([this, before] { return w().rootDepth() == before.rootDepth + 1; }));
            auto* page = w().window()->findChild<AddByCodeScreen*>();
            QVERIFY(page);
            QVERIFY(page->isVisible());
            QVERIFY(!DesktopPane::I().selectedId().value());
        } else if (opens == QLatin1String("direct")) {
            QVERIFY2(waitFor([] { return DesktopPane::I().selectedId().value().has_value(); }),
                     qPrintable(link + QStringLiteral(" opened no conversation")));
            const qint64 shown = *DesktopPane::I().selectedId().value();
            if (existing > 0) QCOMPARE(shown, existing);
            QCOMPARE(directPeerOf(shown), peer);
            QCOMPARE(w().rootDepth(), before.rootDepth);
            // The pane shows the conversation.
            QVERIFY(waitFor([this] { return TourWorld::hasContent(w().window()); }));
        } else {
            // The shell decides these when it takes the link; nothing is asked of the server.
            QCoreApplication::processEvents();
            QCOMPARE(opened(), before);
        }
    }
};
QUILTA_TEST(DeepLinkTourTest)

#include "test_deep_link_tour.moc"
