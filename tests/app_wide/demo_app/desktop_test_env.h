#pragma once
// A clean desktop world for one test: the client world of the core tests, plus fresh window,
// pane, engine link and routes, a hand-driven clock, English texts, no motion.
#include "core/net/api_test_env.h"
#include "core/net/app_messenger.h"
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "desktop/desktop_pane.h"
#include "desktop/desktop_startup.h"
#include "desktop/desktop_window.h"
#include "desktop/engine_link.h"
#include "shell/navigator.h"
#include "shell/quilta_app.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "support/wait_until.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <functional>
#include <memory>

namespace quilta::test {

struct DesktopTestEnv {
    ApiTestEnv api;
    ManualClock* clock = nullptr;
    QList<QPair<int, QString>> badges;
    int quits = 0;
    QList<QRect> screens{QRect(0, 0, 1440, 900)};
    bool tray = false;

    DesktopTestEnv() {
        clock = &api.useManualClock(1'700'000'000'000LL);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        TextScale::resetForTest();
        resetWindow();
        DesktopStartup::resetForTest();
        DesktopPane::resetForTest();
        EngineLink::resetForTest();
        Routes::resetForTest();
        RetainedStack::setTooltipHooks([] { return false; }, [] {});
        QuiltaApp::factories() = {};
        AppTextScale::setSystemScale(1.0);
        messengerKey().setDisplayMs(60000);
    }

    ~DesktopTestEnv() {
        QuiltaApp::factories() = {};
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        navigatorKey().attach(nullptr);
        navigatorKey().attachNavigator(nullptr);
        DesktopWindow::resetForTest();
        DesktopPane::resetForTest();
        EngineLink::resetForTest();
        Routes::resetForTest();
        setAppMessenger(nullptr);
        AppLang::resetForTest();
        TextScale::resetForTest();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void resetWindow() {
        DesktopWindow::Env env;
        env.screens = [this] { return screens; };
        env.trayAvailable = [this] { return tray; };
        env.badge = [this](int count, const QString& label) { badges << qMakePair(count, label); };
        env.quitApp = [this] { ++quits; };
        DesktopWindow::resetForTest(env);
    }
};

inline void pumpEvents(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The requests the app's client has started and not yet handed back (Api::requestStarted,
// Api::replyTaken), from when this is made. A shot of the app waits until none is out, so what
// the screen asked for is on it.
class RequestsOut {
public:
    RequestsOut() {
        started_ = QObject::connect(&Api::I(), &Api::requestStarted, [this](const QUrl&) { ++out_; });
        taken_ = QObject::connect(&Api::I(), &Api::replyTaken, [this](const QUrl&) {
            if (out_ > 0) --out_;
        });
    }
    ~RequestsOut() {
        QObject::disconnect(started_);
        QObject::disconnect(taken_);
    }
    RequestsOut(const RequestsOut&) = delete;
    RequestsOut& operator=(const RequestsOut&) = delete;

    // Until none is out; then what the replies posted runs too.
    bool waitNone() {
        const bool none = waitUntil([this] { return out_ == 0; }, kGiveUpFloorMs);
        pumpEvents();
        return none;
    }

private:
    int out_ = 0;
    QMetaObject::Connection started_;
    QMetaObject::Connection taken_;
};

// Runs the event loop until `done` holds or `ms` pass; whether it holds.
inline bool spin(const std::function<bool()>& done, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    const int limit = scaledWaitMs(ms);  // a give-up limit only: never below waitUntil's
    while (!done() && t.elapsed() < limit) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace quilta::test
