#pragma once
// Helpers of the component tests: a still, English, unscaled world; a shown window; awaiting a
// layer's result without hanging the test.
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "support/wait_until.h"
#include "widgets/badges.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QCoroTask>

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <memory>

namespace quilta::test {

// No motion, English texts, text scale 1.0, a fixed typing clock.
inline void stillWorld() {
    setAnimationsEnabled(false);
    setTypingClockOverride(0.3);
    TextScale::resetForTest();
    AppLang::code().set(QStringLiteral("en"));
}

// A shown top-level window of the given size, white like the app's pages.
inline std::unique_ptr<QWidget> makeWindow(int width, int height) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("test-window"));
    window->resize(width, height);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    QCoreApplication::processEvents();
    return window;
}

// Runs the event loop until the task completes (false after `timeoutMs`).
template <class T>
bool settle(QCoro::Task<T>& task, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!task.isReady() && timer.elapsed() < scaledWaitMs(timeoutMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return task.isReady();
}

template <class T>
T resultOf(QCoro::Task<T>& task) {
    return QCoro::waitFor(task);
}

inline void pump() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The open layer of a window, found by object name.
template <class T = QWidget>
T* layer(QWidget* window, const QString& name) {
    for (T* w : window->findChildren<T*>(name, Qt::FindDirectChildrenOnly)) {
        if (auto* o = qobject_cast<Overlay*>(w); o && o->isClosing()) continue;
        if (w->isVisible()) return w;
    }
    return nullptr;
}

}  // namespace quilta::test
