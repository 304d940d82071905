// The page of one case or quote: case and ticket only together, the tab keys of each mode, web
// tabs and their addresses, the product files, the centred column; renders.
#include "screens/vudizu/vudizu_case_screen.h"
#include "widgets/business/gy_pieces.h"
#include "support/test_registry.h"
#include "screens/vudizu/vudizu_test_env.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"

#include <QtCore/QDir>
#include <QtWidgets/QTabBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// Opens VudizuCaseScreen in a window, in case mode or, when a quote row is passed, in quote mode,
// and reads back its tabs, errors and file lists. The window tests prepare the fake's data or
// queue a failure, show the page through vcShow, wait for its load to end, then look. Tab indexes
// depend on the tab list of the case at hand, so they do not carry over to another. vcRender saves
// pictures to QUILTA_RENDER_DIR, or to a temp folder when that is unset; their content is not
// compared.
void vcRender(QWidget* w, const QString& name) {
    QCoreApplication::processEvents();
    const QByteArray env = qgetenv("QUILTA_RENDER_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("quilta-renders")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The window is really shown because the tests read isVisible(), which is false for a child of a
// hidden window. Returns the page so that callers can create and keep it in one line.
VudizuCaseScreen* vcShow(VudizuTestEnv& env, VudizuCaseScreen* page, int width = 1100) {
    env.nav->setFirst(page);
    env.window->resize(width, 760);
    env.window->show();
    return page;
}

}  // namespace

class VudizuCaseTest : public QObject {
    Q_OBJECT
private slots:
    // The column "first" is the tab that opens: the first native one, or the first of the list
    // when none is native. A null "tabs" value sets no list for the case, and the defaults of the
    // mode apply.
    void tabKeys_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("quote");
        QTest::addColumn<QJsonValue>("tabs");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("first");
        QTest::newRow("case defaults") << qint64(2) << false << QJsonValue() << QStringList{"board", "quote", "basic", QString(kGyProductsTab), "purchase", "receiving", "money", "quotedoc", "delivbill"} << "board";
        QTest::newRow("quote defaults") << qint64(2) << true << QJsonValue() << QStringList{"basic", QString(kGyProductsTab), "money", "quotedoc"} << "basic";
        // The entry with the empty key is dropped, so three entries give two tabs; neither is
        // native, so the first one opens.
        QTest::newRow("web only") << qint64(2) << false << QJsonValue(QJsonArray{QJsonObject{{"key", "purchase"}}, QJsonObject{{"key", ""}}, QJsonObject{{"key", "tooling"}}})
                                  << QStringList{"purchase", "tooling"} << "purchase";
        // In a case money is a web tab, so the page opens products although it comes second.
        QTest::newRow("first native later") << qint64(2) << false << QJsonValue(QJsonArray{QJsonObject{{"key", "money"}}, QJsonObject{{"key", QString(kGyProductsTab)}}})
                                            << QStringList{"money", QString(kGyProductsTab)} << QString(kGyProductsTab);
        // The same key is native in quote mode, so money wins over the web tab in front of it.
        QTest::newRow("money native in a quote") << qint64(2) << true << QJsonValue(QJsonArray{QJsonObject{{"key", "quote"}}, QJsonObject{{"key", "money"}}})
                                                 << QStringList{"quote", "money"} << "money";
    }
    void tabKeys() {
        QFETCH(qint64, id);
        QFETCH(bool, quote);
        QFETCH(QJsonValue, tabs);
        QFETCH(QStringList, keys);
        QFETCH(QString, first);
        VudizuTestEnv env;
        if (tabs.isArray()) env.vudizu.caseTabs.insert(id, tabs.toArray());
        // Passing a quote row is what puts the page in quote mode; nullopt keeps it in case mode.
        const std::optional<QJsonObject> quoteRow = quote ? std::optional<QJsonObject>(QJsonObject{{"id", id}}) : std::nullopt;
        auto* page = vcShow(env, new VudizuCaseScreen(id, std::nullopt, quoteRow));
        QVERIFY(waitUntil([&] { return page->caseData().has_value(); }, 5000));
        QCOMPARE(page->tabKeys(), keys);
        QCOMPARE(page->currentTab(), first);
        QCOMPARE(page->tabBar()->count(), keys.size());
        QCOMPARE(page->isNative(QStringLiteral("money")), quote);
        QVERIFY(!page->isNative(QStringLiteral("quote")));
    }

    void tabAddresses() {
        VudizuTestEnv env;
        auto* page = vcShow(env, new VudizuCaseScreen(1));
        QVERIFY(waitUntil([&] { return page->caseData().has_value(); }, 5000));
        // An empty address of the tab's own is kept; it is not replaced by the case's edit
        // address, which quotedoc gets.
        QCOMPARE(page->tabUrl(QStringLiteral("purchase")), QString());  // its own, empty
        QCOMPARE(page->tabUrl(QStringLiteral("delivbill")), QStringLiteral("https://dorvex.example/cases/1/delivbill"));
        QCOMPARE(page->tabUrl(QStringLiteral("quotedoc")), QStringLiteral("https://dorvex.example/cases/1/edit"));
        // Index 3 fits case 1, whose list has no quote tab before it; in the case defaults
        // purchase sits at 4.
        page->tabBar()->setCurrentIndex(3);  // purchase
        QCoreApplication::processEvents();
        const QList<KButton*> buttons = page->findChildren<KButton*>(QStringLiteral("web-tab-button"));
        bool sawDisabled = false;
        // Other tabs may hold buttons of the same name, so a disabled one counts just when it is
        // visible.
        for (KButton* b : buttons)
            if (b->isVisible() && !b->isEnabled()) sawDisabled = true;
        QVERIFY(sawDisabled);
    }

    void caseAndTicketOnlyTogether_data() {
        QTest::addColumn<bool>("failCase");
        QTest::newRow("ticket fails") << false;
        QTest::newRow("case fails") << true;
    }
    void caseAndTicketOnlyTogether() {
        QFETCH(bool, failCase);
        VudizuTestEnv env;
        // once() spoils a single request; the other one succeeds, and its data must still not be
        // shown.
        env.dorvex().once(failCase ? kCaseRoute : kTicketRoute, Reply::error(500, QStringLiteral("x"), QStringLiteral("Broken")));
        auto* page = vcShow(env, new VudizuCaseScreen(1, QJsonObject{{"case_no", "C-2401"}, {"title", "Bracket 1"}}));
        // Waits for the end of loading, since caseData() stays empty here.
        QVERIFY(waitUntil([&] { return !page->loading(); }, 5000));
        QVERIFY(page->error());
        QVERIFY(!page->caseData());
        QVERIFY(!page->tabBar()->isVisible());
        // The title comes from the row handed to the constructor, so it is there although the load
        // failed.
        QCOMPARE(page->titleText(), QStringLiteral("C-2401  Bracket 1"));
        QCOMPARE(env.dorvex().requestCount(kCaseRoute), 1);
        QCOMPARE(env.dorvex().requestCount(kTicketRoute), 1);
        // A failed refresh with tabs on screen shows the error page too.
        runTask(page->load());
        // An undisturbed load brings the tabs back, so their absence below is due to the failed
        // refresh.
        QVERIFY(page->tabBar()->isVisible());
        env.dorvex().once(kTicketRoute, Reply::error(500, QStringLiteral("x"), QStringLiteral("Broken")));
        runTask(page->load());
        QVERIFY(page->error());
        QVERIFY(!page->tabBar()->isVisible());
    }

    void productFiles() {
        VudizuTestEnv env;
        env.modules.files.insert(QStringLiteral("ticket/101"), QJsonArray{QJsonObject{{"name", "bracket-left.pdf"}, {"ext", "pdf"}, {"size", 48213}}});
        // An empty answer is still an answer: 102 gets an entry too, which is why the wait below
        // expects two.
        env.modules.files.insert(QStringLiteral("ticket/102"), QJsonArray{});
        auto* page = vcShow(env, new VudizuCaseScreen(1, QJsonObject{{"id", 1}, {"state_label", "Making"}, {"state_color", "#D97706"},
                                                                     {"section_label", "Sec. 2"}, {"due", "2027/02/10"}, {"overdue", true},
                                                                     {"responsible", "Sato"}}));
        QVERIFY(waitUntil([&] { return page->productFiles().size() == 2; }, 5000));
        const Route files = Route::get(QStringLiteral("api/mobile/files.php"));
        QCOMPARE(env.dorvex().requestCount(files), 2);  // product 103 has no files: no request
        QCOMPARE(page->productFiles().value(101).size(), 1);
        vcRender(env.window.get(), QStringLiteral("vudizu_case_board"));
        page->tabBar()->setCurrentIndex(2);  // products
        QCoreApplication::processEvents();
        // Waits for the file rows so that they are in the picture.
        QVERIFY(waitUntil([&] { return !page->findChildren<QWidget*>(QStringLiteral("case-file-row")).isEmpty(); }, 3000));
        vcRender(env.window.get(), QStringLiteral("vudizu_case_products"));
        page->tabBar()->setCurrentIndex(1);  // basic
        QCoreApplication::processEvents();
        vcRender(env.window.get(), QStringLiteral("vudizu_case_basic"));
        page->tabBar()->setCurrentIndex(3);  // purchase (web)
        QCoreApplication::processEvents();
        vcRender(env.window.get(), QStringLiteral("vudizu_case_web_tab"));
    }

    void quoteMode() {
        VudizuTestEnv env;
        const QJsonObject row{{"id", 505}, {"case_no", "Q-805"}, {"title", "Flange set 5"}, {"status_label", "Sent"}, {"status_color", "#2563EB"},
                              {"amount", "¥114,250"}, {"margin", "¥21,000"}, {"margin_rate", "18%"}, {"margin_color", "#16A34A"},
                              {"blocked", "Waiting for section review"}, {"client", "Aoba Foods"}, {"client_no", "CL103"}};
        auto* page = vcShow(env, new VudizuCaseScreen(505, std::nullopt, row, QJsonObject{{"client", "Client"}}), 800);
        QVERIFY(waitUntil([&] { return page->caseData().has_value(); }, 5000));
        QCOMPARE(page->currentTab(), QStringLiteral("basic"));
        vcRender(env.window.get(), QStringLiteral("vudizu_quote_basic"));
        // Index 2 is money in the quote defaults: basic, products, money, quotedoc.
        page->tabBar()->setCurrentIndex(2);
        QCoreApplication::processEvents();
        vcRender(env.window.get(), QStringLiteral("vudizu_quote_money"));
    }

    void centredColumn_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        // Above 980 the space beside a column 940 wide is halved: (1280 - 940) / 2 = 170, and 981
        // gives 20.5, cut to 20. At 980 the margin is a fixed 12, where halving would give 20.
        QTest::newRow("981") << 981 << 20;
        QTest::newRow("980") << 980 << 12;
        QTest::newRow("1280") << 1280 << 170;
    }
    void centredColumn() {
        QFETCH(int, width);
        QFETCH(int, side);
        QCOMPARE(VudizuCaseScreen::sideMargin(width), side);
    }
};

QUILTA_TEST(VudizuCaseTest)
#include "test_vudizu_case.moc"
