/*
 * Shows the host's main window for real and checks that closing it only hides it, and that showing
 * it keeps its size.
 */
#include "main_window.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void closingHidesAndKeepsProcess() {
        QApplication::setQuitOnLastWindowClosed(false);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        window.close();
        QVERIFY(window.isHidden());
        // Gives a quit queued by the close the chance to run, so the spy would count it.
        QCoreApplication::processEvents();
        QCOMPARE(quit.count(), 0);
        window.reopen();
        QVERIFY(window.isVisible());
    }
    void keepsItsFrame() {
        MainWindow window;
        const QSize before = window.size();
        // A tiny minimum on the inner view must not pull the window's size down.
        window.renderView()->setMinimumSize(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), before);
    }
};
QUILTA_TEST(TestMainWindow)

#include "test_main_window.moc"
