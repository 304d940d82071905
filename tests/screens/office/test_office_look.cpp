// The office page as people see it: pictures at two window sizes, by day and by night, the whole
// office and a room; and the living demo office of the demo server, whose people move between
// frames. Pictures go to $QUILTA_RENDER_DIR (default /tmp/quilta-render).
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"
#include "office/office_view_util.h"
#include "core/text/app_lang.h"
#include "screens/office/office_screen.h"
#include "shell/routes.h"
#include "support/demo_server_env.h"
#include "support/test_registry.h"

#include <QtGui/QScreen>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace {

QString renderDir() {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-render"));
    QDir().mkpath(dir);
    return dir;
}

// Distinct colours of a picture (sampled), to tell a painted office from a flat background.
int colourCount(const QImage& img) {
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7) seen.insert(img.pixel(x, y));
    return int(seen.size());
}

std::map<const OActor*, QPointF> positions(const OSim& sim) {
    std::map<const OActor*, QPointF> out;
    for (const OActorP& a : sim.actors)
        if (a->visible) out[a.get()] = QPointF(a->x, a->y);
    return out;
}

int moved(const std::map<const OActor*, QPointF>& before, const OSim& sim) {
    int n = 0;
    for (const OActorP& a : sim.actors) {
        const auto it = before.find(a.get());
        if (it != before.end() && a->visible && (it->second - QPointF(a->x, a->y)).manhattanLength() > 0.5) ++n;
    }
    return n;
}

}  // namespace

class OfficeLookTest : public QObject {
    Q_OBJECT
private slots:
    void pictures_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("utcHour");
        QTest::addColumn<bool>("room");
        for (const QSize s : {QSize(1280, 800), QSize(800, 600)})
            for (const int h : {3, 14})
                for (const bool room : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("%1x%2-%3-%4").arg(s.width()).arg(s.height())
                                                 .arg(h == 3 ? "day" : "night", room ? "room" : "fit")))
                        << s << h << room;
    }
    void pictures() {
        QFETCH(QSize, size);
        QFETCH(int, utcHour);
        QFETCH(bool, room);
        OfficeViewEnv env(demoLayout());
        env.office.answers.insert(QStringLiteral("live"), simDoc("office_live_first.json"));
        QJsonObject world = simDoc("office_world_doc.json");
        if (utcHour == 14) world.insert("weather", QJsonObject{{"scene", QJsonObject{{"rain", 0.5}, {"cloud", 0.9}}}});
        env.office.answers.insert(QStringLiteral("world"), world);
        env.office.answers.insert(QStringLiteral("v3"), simDoc("office_v3_first.json"));
        env.now = QDateTime(QDate(2024, 5, 1), QTime(utcHour, 0), QTimeZone::utc());
        // The same office every run, so pictures can be compared across a change.
        env.seed = 7;
        auto view = env.makeView();
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        const QImage loading = view->grab().toImage();
        QVERIFY(env.booted(*view, 120000));
        QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
        if (room) {
            ORoom* hub = view->scene().world()->roomOf(QStringLiteral("hub"));
            QVERIFY(hub);
            view->scene().lookAt((hub->x + hub->w / 2.0) * 16, (hub->y + hub->h / 2.0) * 16, std::max(1.4, view->scene().roomZoom()));
        }
        env.frames(60);
        QCoreApplication::processEvents();
        const QImage shot = view->grab().toImage();
        const QString name = QStringLiteral("office-%1x%2-%3-%4.png")
                                 .arg(size.width()).arg(size.height()).arg(utcHour == 3 ? "day" : "night", room ? "room" : "fit");
        shot.save(renderDir() + u'/' + name);
        if (!room && utcHour == 3 && size.width() == 1280) loading.save(renderDir() + QStringLiteral("/office-loading.png"));
        QVERIFY(colourCount(shot) > 40);
        QVERIFY(view->lastBuildMs() >= 0);
        if (utcHour != 3 || room) return;
        // A selected colleague with its card, the marker and a few feed lines.
        OActorP pick;
        for (const OActorP& a : view->scene().sim()->actors)
            if (a->visible && a->kind == u"agent") pick = a;
        QVERIFY(pick);
        view->scene().select(pick, 1);
        view->scene().addFeedLine(QStringLiteral("Aoi started a report"), QStringLiteral("#57b8ff"));
        view->scene().addFeedLine(QStringLiteral("A sale of 12,000 ¥"), QStringLiteral("#ffd166"));
        env.frames(120);
        QCoreApplication::processEvents();
        const QImage card = view->grab().toImage();
        card.save(renderDir() + QStringLiteral("/office-%1x%2-card.png").arg(size.width()).arg(size.height()));
        QVERIFY(view->scene().card().shown);
    }

    // A frame tick repaints only what changed on the window (characters, screens, tags), and the
    // window then shows exactly what a whole repaint gives.
    void windowKeepsTheFrameBetweenPartialRepaints_data() {
        QTest::addColumn<int>("utcHour");
        QTest::addColumn<bool>("room");
        QTest::newRow("day, whole building") << 3 << false;
        QTest::newRow("night, a room close up") << 14 << true;
    }
    void windowKeepsTheFrameBetweenPartialRepaints() {
        QFETCH(int, utcHour);
        QFETCH(bool, room);
        OfficeViewEnv env(demoLayout());
        env.office.answers.insert(QStringLiteral("live"), simDoc("office_live_first.json"));
        env.office.answers.insert(QStringLiteral("world"), simDoc("office_world_doc.json"));
        env.office.answers.insert(QStringLiteral("v3"), simDoc("office_v3_first.json"));
        env.now = QDateTime(QDate(2024, 5, 1), QTime(utcHour, 0), QTimeZone::utc());
        auto view = env.makeView();
        view->resize(960, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(env.booted(*view, 120000));
        if (room) {
            ORoom* hub = view->scene().world()->roomOf(QStringLiteral("hub"));
            QVERIFY(hub);
            view->scene().lookAt((hub->x + hub->w / 2.0) * 16, (hub->y + hub->h / 2.0) * 16, 1.6);
        }
        env.frames(10);
        QCoreApplication::processEvents();
        const QRect area(QPoint(0, 0), view->size());
        qint64 asked = 0;
        for (int i = 0; i < 24; ++i) {
            // A few frames with the camera panning (drawn straight on the window, the painter's
            // view moving with it or drawn whole, whichever has been quicker), then at rest.
            if (i >= 6 && i < 12) {
                view->scene().lookAt(view->scene().camX() + 5, view->scene().camY() - 3, view->scene().zoom());
            }
            env.frames(1);
            for (const QRect& r : view->presented()) asked += qint64(r.width()) * r.height();
            QCoreApplication::processEvents();
            const QImage window = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(window.copy(area), whole);
        }
        // The painter's view moved with the camera on at least the first pan frame.
        QVERIFY(view->scene().frameImages().kept.shiftFrames > 0);
        // Most of the window is left as it is from one frame to the next (the frames moving or
        // just stopped are whole).
        QVERIFY2(asked < 8 * qint64(area.width()) * area.height() + 16 * qint64(area.width()) * area.height() / 4,
                 qPrintable(QString::number(asked)));
    }

    // The demo server's office, opened as the office page: it boots, its people move between
    // frames, and frames stop while the page is not active.
    void livingDemoOffice() {
        ApiTestEnv env;
        DemoServerEnv server;
        QVERIFY2(server.start(), qPrintable(server.error));
        installOfficeScreen();
        {
            std::unique_ptr<QWidget> page(Routes::build(QStringLiteral("office"), PageArgs{}));
            auto* screen = qobject_cast<OfficeScreen*>(page.get());
            QVERIFY(screen);
            page->resize(1280, 800);
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            OfficeView* view = screen->view();
            QVERIFY(view);
            QCOMPARE(screen->viewKey(), QStringLiteral("office-") + AppLang::apiLang());
            QVERIFY(waitUntil([view] { return !view->loader().booting() && view->scene().sim() && !view->scene().atlas().empty(); }, 120000));
            QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
            QVERIFY(view->scene().sim()->actors.size() > 10);
            QVERIFY(waitUntil([view] { return view->frameClock().t > 1.0; }, 20000));
            const auto before = positions(*view->scene().sim());
            QVERIFY(waitUntil([&] { return moved(before, *view->scene().sim()) > 0; }, 20000));
            page->grab().save(renderDir() + QStringLiteral("/office-demo.png"));
            view->setActive(false);
            const double t = view->frameClock().t;
            // Nothing can move the clock on: its ticker is stopped, and the events queued meanwhile run.
            QVERIFY(!view->frameClock().tickerRunning());
            QCoreApplication::processEvents();
            QCOMPARE(view->frameClock().t, t);
            // Frames also stop while the window is minimised, and start again when it shows.
            view->setActive(true);
            QVERIFY(view->frameClock().tickerRunning());
            page->showMinimized();
            QVERIFY(waitUntil([&] { return !view->frameClock().tickerRunning(); }, 5000));
            page->showNormal();
            QVERIFY(waitUntil([&] { return view->frameClock().tickerRunning(); }, 5000));
            // Hidden with its window (closed to the tray): no frames until shown again.
            page->hide();
            QVERIFY(!view->frameClock().tickerRunning());
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            QVERIFY(view->frameClock().tickerRunning());
        }
        Routes::resetForTest();
    }
};

QUILTA_TEST(OfficeLookTest)
#include "test_office_look.moc"
