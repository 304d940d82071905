/*
 * Drives a real MainWindow through closing, reopening, the quit shortcut and sizing. Each test
 * builds its own window, so no window state passes from one to the next. Where exposure matters,
 * the test waits for it before reading a size or sending a key.
 */
#include "main_window.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void closingHidesAndKeepsProcess() {
        // Qt's default is to quit once the last visible window has closed, so the flag is cleared
        // before close().
        QApplication::setQuitOnLastWindowClosed(false);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy quit(qApp, &QCoreApplication::aboutToQuit);
        window.close();
        QVERIFY(window.isHidden());
        // Work that close() queued runs here, before the quit count is read.
        QCoreApplication::processEvents();
        QCOMPARE(quit.count(), 0);
        window.reopen();
        QVERIFY(window.isVisible());
    }
    void quitShortcut() {
        MainWindow window;
        QAction* quit = window.quitAction();
        QVERIFY(quit);
        QVERIFY(window.actions().contains(quit));
        QCOMPARE(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QSignalSpy requested(&window, &MainWindow::quitRequested);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A shortcut with window context fires only in the active window, so activation comes
        // before the key press.
        window.activateWindow();
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(requested.count(), 1);
    }
    void reopenShowsAMinimizedWindow() {
        MainWindow window;
        window.showMinimized();
        window.reopen();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
    }
    void keepsItsFrameWhenTheViewAsksForMore() {
        MainWindow window;
        // The size is taken before the view asks for 400 by 300 more than the window has.
        const QSize before = window.size();
        window.renderView()->setMinimumSize(before.width() + 400, before.height() + 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), before);
    }
    void keepsItsFrame() {
        MainWindow window;
        const QSize before = window.size();
        window.renderView()->setMinimumSize(10, 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), before);
    }
};
QUILTA_TEST(TestMainWindow)

#include "test_main_window.moc"
