#pragma once
// CallOverlayHost: wraps the home shell's page and keeps one full-screen call page on the root
// navigator while a call rings or runs: the ringing screen while a call rings, else the in-call
// screen. The page fades in (180 ms) and out (150 ms) and refuses the back action; the call
// ends only by its buttons or the controller.
#include "app_export.h"
#include "shell/navigator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace quilta {

class CallController;
class DesktopCalls;
class IncomingCallScreen;
class CallSessionScreen;

// The content of the call route: the screen of the current call state.
class QUILTA_APP_EXPORT CallPage : public QWidget, public PopGuard {
    Q_OBJECT
public:
    explicit CallPage(CallController& controller, DesktopCalls* calls = nullptr, QWidget* parent = nullptr);
    bool mayPop() override { return false; }

    IncomingCallScreen* incomingScreen() const;
    CallSessionScreen* sessionScreen() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    CallController& controller_;
    DesktopCalls* calls_;
    QPointer<IncomingCallScreen> incoming_;
    QPointer<CallSessionScreen> session_;
};

class QUILTA_APP_EXPORT CallOverlayHost : public QWidget {
    Q_OBJECT
public:
    // Attaches `controller` (CallController::I() when none).
    explicit CallOverlayHost(QWidget* page, CallController* controller = nullptr, DesktopCalls* calls = nullptr,
                             QWidget* parent = nullptr);
    ~CallOverlayHost() override;

    QWidget* page() const { return page_; }
    // The call route's page while one is pushed.
    CallPage* callPage() const { return route_; }
    static constexpr int kFadeInMs = 180;
    static constexpr int kFadeOutMs = 150;

    // Brings the call route in line with the call state now (it also happens on its own, once
    // per event-loop turn after a change).
    void sync();

private:
    void scheduleSync();
    void removeRoute(bool animated);

    QWidget* page_;
    CallController& controller_;
    DesktopCalls* calls_;
    QPointer<CallPage> route_;
    QPointer<Navigator> navigator_;
    bool syncQueued_ = false;
};

}  // namespace quilta
