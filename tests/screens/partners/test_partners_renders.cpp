// Renders of the directory to look at: the grid, the compact table, the customers, a company and
// the new-card form at 1280x800 and 800x600, written as PNG files under the build folder.
#include "screens/partners/partners_test_env.h"
#include "screens/partners/partner_create_screen.h"
#include "screens/partners/partners_screen.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>

using namespace quilta;
using namespace quilta::test;

namespace {

// Mixes the cases a layout has to cope with: empty titles, missing kana, favorites, drafts and
// private cards. With i from 0 to 17, drafts fall on 3, 10 and 17 and private cards on 1, 5, 9, 13
// and 17, so card 217 is both.
void seedLook(FakeCardServer& f) {
    const QStringList titles{"Sales lead", "CTO", "", "Buyer", "Engineer", ""};
    for (int i = 0; i < 18; ++i) {
        QJsonObject extra{{"title", titles.at(i % titles.size())}, {"category", i % 2 ? "Supplier" : "Customer"},
                          {"favorite", i % 5 == 0}, {"name_kana", i % 3 == 0 ? "かな" : ""}};
        if (i % 7 == 3) extra.insert("status", "draft"), extra.insert("is_owner", true);
        if (i % 4 == 1) extra.insert("visibility_state", "private");
        f.cards.append(FakeCardServer::card(200 + i, QStringLiteral("Person %1").arg(i), QStringLiteral("Company %1").arg(i % 4), extra));
    }
}

// The folder hangs off the current directory, so the place depends on where the test is started.
// mkpath also succeeds when the folder already exists.
QString renderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/partners"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

}  // namespace

// Nothing is compared with a stored picture: a run passes once the views load and the files are
// written. One window walks through the views in turn, and a failed step ends that size's run,
// leaving the later pictures unwritten.
class PartnersRenderTest : public QObject {
    Q_OBJECT
private slots:
    void renders_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("800x600") << QSize(800, 600);
    }
    void renders() {
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        PartnersTestEnv env;
        // The cards must be in place before the screen is shown and loads its first page.
        seedLook(env.cards);
        auto* screen = env.show(new PartnersScreen(), size);
        PartnersController& c = screen->controller();
        // Both conditions matter, since loading may also be false before the first load has begun;
        // the counts show that data arrived.
        QVERIFY(waitUntil([&] { return !c.state().loading && !c.state().counts.isEmpty(); }, 5000));
        PartnersTestEnv::settle(10);
        QVERIFY(env.window->grab().save(renderPath("grid-" + tag)));
        c.setView("list");
        PartnersTestEnv::settle(10);
        QVERIFY(env.window->grab().save(renderPath("list-" + tag)));
        c.showCustomers();
        QVERIFY(waitUntil([&] { return !c.state().loading; }, 5000));
        PartnersTestEnv::settle(10);
        QVERIFY(env.window->grab().save(renderPath("customers-" + tag)));
        // This company comes from the environment's own cards; seedLook only adds Company 0 to
        // Company 3.
        c.openCompany("Acme Corp");
        QVERIFY(waitUntil([&] { return !c.state().loading && c.state().companyData; }, 5000));
        PartnersTestEnv::settle(10);
        QVERIFY(env.window->grab().save(renderPath("company-" + tag)));
        auto* form = new PartnerCreateScreen();
        env.nav->push(form);
        form->setFieldText("company_name", "Orbit Labs");
        PartnersTestEnv::settle(10);
        QVERIFY(env.window->grab().save(renderPath("new-card-" + tag)));
    }
};

QUILTA_TEST(PartnersRenderTest)
#include "test_partners_renders.moc"
