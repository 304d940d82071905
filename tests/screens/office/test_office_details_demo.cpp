// The details dialog on the office page against the demo server: a second tap's hook opens it
// over the living office, as a dialog on a wide window and as a sheet on a narrow one, and an
// account other than the demo user's gets the team view without personal data.
#include "office/details/office_details.h"
#include "office/office_view_util.h"
#include "screens/office/office_screen.h"
#include "shell/routes.h"
#include "support/demo_server_env.h"
#include "support/overlay_waits.h"
#include "support/test_registry.h"
#include "widgets/overlay.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

class OfficeDetailsDemoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detailsOverTheDemoOffice();
};

void OfficeDetailsDemoTest::detailsOverTheDemoOffice() {
    ApiTestEnv env;
    DemoServerEnv server;
    QVERIFY2(server.start(), qPrintable(server.error));
    installOfficeScreen();
    const QString dir = QDir::temp().filePath(QStringLiteral("quilta-office-details"));
    QDir().mkpath(dir);
    {
        std::unique_ptr<QWidget> page(Routes::build(QStringLiteral("office"), PageArgs{}));
        auto* screen = qobject_cast<OfficeScreen*>(page.get());
        QVERIFY(screen);
        page->resize(1280, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        OfficeView* view = screen->view();
        QVERIFY(view);
        const OfficeScene& scene = view->scene();
        QVERIFY(scene.opensDetails());
        QVERIFY(waitUntil([view, &scene] { return !view->loader().booting() && scene.shown() && scene.layer() && scene.layer()->loaded; }, 120000));
        // Not the demo user: the team view, without task titles or sales.
        QCOMPARE(scene.layer()->view, QStringLiteral("team"));
        QVERIFY(!QJsonDocument(scene.layer()->vps).toJson().contains("Kanri Cloud login page"));
        QVERIFY(!scene.layer()->fronts.contains(QStringLiteral("sales")));

        for (const QSize size : {QSize(1280, 800), QSize(700, 800)}) {
            page->resize(size);
            QVERIFY(waitUntil([&] { return page->size() == size; }, 2000));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            ORoom* hub = scene.world()->roomOf(QStringLiteral("hub"));
            QVERIFY(hub);
            view->scene().openDetailsOf(nullptr, hub, 0);
            Overlay* layer = Overlay::topmost(page->window());
            QVERIFY(layer);
            OfficeDetailsBody* body = officeDetailsBodyOf(layer);
            QVERIFY(body);
            QCOMPARE(layer->objectName(), size.width() >= 720 ? QStringLiteral("office-details-dialog") : QStringLiteral("office-details-sheet"));
            QCOMPARE(body->tabIds(), QStringList({"summary", "now", "today", "details"}));
            body->pick(QStringLiteral("now"));
            // Task rows carry team names and no requester lines.
            const QString now = body->shownTexts().join(u'\n');
            QVERIFY2(!now.contains(QStringLiteral("Requested by")), qPrintable(now));
            QVERIFY(waitFadedIn(page->window()));
            QVERIFY(page->grab().save(QDir(dir).filePath(QStringLiteral("demo-hub-%1.png").arg(size.width()))));
            layer->close();
            QTRY_VERIFY(!Overlay::topmost(page->window()));
        }
    }
    Routes::resetForTest();
}

QUILTA_TEST(OfficeDetailsDemoTest)
#include "test_office_details_demo.moc"
