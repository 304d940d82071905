#pragma once
// The display operations of the release-notes kit and the start-up gate.
//
// - `VarenoWhatsNewUi::maybeShow` asks the controller for its decision, shows the dialog when
//   notes are due and settles the seen version (not for "same", and not when the context left
//   the screen before the dialog could open).
// - `VarenoWhatsNewGate` wraps the host's main screen: 900 ms after it comes on screen, and then
//   every 2 s up to attempt 30, it runs `maybeShow` as soon as its page is the top-most one and
//   the host says a dialog may appear now; once per process.
// - `VarenoWhatsNewUi::openHistory` shows the history of every version as a page.
//
// The host tells the kit about its page stack through `VarenoWhatsNewUi::host()`; without it the
// gate counts as on top and the history opens as a layer over the window.
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace quilta {
class ClockTimer;
}

namespace quilta::whatsnew {

class VarenoWhatsNew;
class WhatsNewDialog;

struct QUILTA_APP_EXPORT WhatsNewHost {
    // True when the gate's page is the top-most page of the host's page stack.
    std::function<bool(QWidget* gate)> gateOnTop;
    // Pushes a full page; completes when the page is gone.
    std::function<QCoro::Task<void>(QWidget* page, QWidget* context)> pushPage;
    // Leaves a page pushed by `pushPage` (its back button).
    std::function<void(QWidget* page)> popPage;
};

class QUILTA_APP_EXPORT VarenoWhatsNewUi {
public:
    static WhatsNewHost& host();

    // True when the dialog was shown.
    static QCoro::Task<bool> maybeShow(VarenoWhatsNew* controller, QWidget* context);
    // Shows the dialog over the context's window; completes when it is closed. A true result
    // (the "Don't show again" box ticked) turns the notes after updates off.
    static QCoro::Task<void> show(VarenoWhatsNew* controller, QWidget* context, QList<WhatsNewRelease> releases);
    // Opens the history screen; completes when it is closed.
    static QCoro::Task<void> openHistory(VarenoWhatsNew* controller, QWidget* context);

    // The dialog open now, if any.
    static WhatsNewDialog* openDialog();
};

class QUILTA_APP_EXPORT VarenoWhatsNewGate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepMs = 2000;
    static constexpr int kLastAttempt = 30;

    VarenoWhatsNewGate(VarenoWhatsNew* controller, QWidget* child, std::function<bool()> canShow, int delayMs = 900,
                       QWidget* parent = nullptr);
    ~VarenoWhatsNewGate() override;

    QWidget* child() const { return child_; }
    // Attempts made so far; whether a timer is pending.
    int attempts() const { return attempts_; }
    bool waiting() const;

signals:
    // Attempt `n` found the moment right and started the check.
    void triggered(int n);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void attempt(int n);
    QCoro::Task<void> run();

    QPointer<VarenoWhatsNew> controller_;
    QWidget* child_;
    std::function<bool()> canShow_;
    int delayMs_;
    bool begun_ = false;
    int attempts_ = 0;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace quilta::whatsnew
