// The office page in a real X11 window under a window manager without a compositor: another
// window laid over the whole of it stops the frames (nothing of the office can be seen), and
// they start again once it goes. The offscreen platform has no windows over others, so the test
// starts an X server (Xvfb) and openbox and runs its second half there, in a child process.
#include "office/office_view_util.h"
#include "screens/office/office_screen.h"
#include "shell/routes.h"
#include "support/test_registry.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>

#include <sys/resource.h>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace {

constexpr const char* kCoverChild = "QUILTA_OFFICE_COVER_CHILD";

// Seconds of processor time this process has used.
double coverCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The processor's share this process takes over `ms` of waiting (per cent of one core).
double coverCpuShare(int ms) {
    const double before = coverCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    // A share of time: this one is measured over a stretch of wall time, no event stands for it.
    QTest::qWait(ms);
    return 100.0 * (coverCpuSeconds() - before) / (double(wall.nsecsElapsed()) / 1e9);
}

// Stops a started helper program.
void coverStop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(3000)) p.kill();
    p.waitForFinished(3000);
}

}  // namespace

class OfficeCoverTest : public QObject {
    Q_OBJECT
private slots:
    void coveredWindowStopsFrames() {
        if (qEnvironmentVariableIsSet(kCoverChild)) return underAnotherWindow();
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || wm.isEmpty()) QSKIP("needs Xvfb and openbox (scripts/setup installs them)");
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted(10000));
        QVERIFY(waitUntil([&] { return server.canReadLine() || server.state() == QProcess::NotRunning; }, 20000));
        const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
        QVERIFY2(display.size() > 1, "the X server told no display");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        QProcess manager;
        manager.setProcessEnvironment(env);
        manager.start(wm, {});
        QVERIFY(manager.waitForStarted(10000));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QString::fromLatin1(kCoverChild), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--class"), QStringLiteral("OfficeCoverTest"), QStringLiteral("coveredWindowStopsFrames")});
        QVERIFY(child.waitForStarted(10000));
        const bool ended = child.waitForFinished(240000);
        const QByteArray out = child.readAll();
        coverStop(child);
        coverStop(manager);
        coverStop(server);
        QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("PASS   : OfficeCoverTest::coveredWindowStopsFrames()"), out.constData());
        qInfo().noquote() << QString::fromUtf8(out).split(u'\n').filter(QStringLiteral("processor")).join(u'\n');
    }

private:
    // In the child, on the X server: the office page in a window, then a window over all of it.
    void underAnotherWindow() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        OfficeViewEnv env;
        installOfficeScreen();
        {
            std::unique_ptr<QWidget> page(Routes::build(QStringLiteral("office"), PageArgs{}));
            auto* screen = qobject_cast<OfficeScreen*>(page.get());
            QVERIFY(screen);
            page->resize(800, 600);
            page->move(100, 100);
            page->show();
            QVERIFY(QTest::qWaitForWindowExposed(page.get()));
            OfficeView* view = screen->view();
            QVERIFY(view);
            QVERIFY(waitUntil([view] { return !view->loader().booting() && view->scene().shown(); }, 120000));
            QVERIFY2(view->loader().loading().error.isEmpty(), qPrintable(view->loader().loading().error));
            QVERIFY(waitUntil([view] { return view->frameClock().tickerRunning() && view->frameClock().t > 0.5; }, 20000));
            const double shown = coverCpuShare(2000);

            // A window over a part of it: the office goes on.
            QWidget part;
            part.setWindowTitle(QStringLiteral("part"));
            part.setGeometry(page->x() + 50, page->y() + 50, 200, 150);
            part.show();
            QVERIFY(QTest::qWaitForWindowExposed(&part));
            const double partlyCovered = view->frameClock().t;
            QVERIFY(waitUntil([view, partlyCovered] { return view->frameClock().t > partlyCovered; }, 5000));
            QVERIFY(view->frameClock().tickerRunning());
            part.hide();

            // A window over all of it: no frames, and the clock of the office stands still.
            QWidget cover;
            cover.setWindowTitle(QStringLiteral("cover"));
            const QRect frame = page->frameGeometry();
            cover.setGeometry(frame.adjusted(-40, -40, 40, 40));
            cover.show();
            cover.raise();
            QVERIFY(QTest::qWaitForWindowExposed(&cover));
            QVERIFY(waitUntil([view] { return !view->frameClock().tickerRunning(); }, 10000));
            const double t = view->frameClock().t;
            const double covered = coverCpuShare(2000);
            QCOMPARE(view->frameClock().t, t);
            qInfo().noquote() << QStringLiteral("processor while shown %1 %, covered %2 %")
                                     .arg(shown, 0, 'f', 1).arg(covered, 0, 'f', 1);

            // The cover goes: frames again.
            cover.hide();
            QVERIFY(waitUntil([view] { return view->frameClock().tickerRunning(); }, 10000));
            QVERIFY(waitUntil([view, t] { return view->frameClock().t > t; }, 10000));
        }
        Routes::resetForTest();
    }
};

QUILTA_TEST(OfficeCoverTest)
#include "test_office_cover.moc"
