/*
 * Decides at start-up whether release notes appear, and puts the dialog or the history page on
 * screen. The gate's timer retries until its page is on top and the host agrees, then starts
 * maybeShow(), which asks the controller, awaits show() and records the version as seen. These are
 * coroutines that stay suspended while a window is open, so they hold the controller through a
 * QPointer and test it again after waiting. The host's callbacks and the pointer to the open
 * dialog are shared by the whole process.
 */
#include "kits/release_notes/whats_new_ui.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_dialog.h"
#include "kits/release_notes/whats_new_layer.h"
#include "kits/release_notes/whats_new_look.h"
#include "kits/release_notes/whats_new_pending.h"
#include "kits/release_notes/whats_new_screen.h"

#include <QtCore/QLoggingCategory>
#include <QtWidgets/QVBoxLayout>

#include <exception>

namespace quilta::whatsnew {

namespace {

void wnLogFailure(const QString& what) { qCWarning(lcWhatsNew).noquote() << what; }

QPointer<WhatsNewDialog>& wnOpenDialog() {
    // The QPointer turns null by itself once the dialog is destroyed, so nothing has to clear it
    // on closing.
    static QPointer<WhatsNewDialog> dialog;
    return dialog;
}

}  // namespace

WhatsNewHost& VarenoWhatsNewUi::host() {
    static WhatsNewHost h;
    return h;
}

WhatsNewDialog* VarenoWhatsNewUi::openDialog() { return wnOpenDialog(); }

QCoro::Task<bool> VarenoWhatsNewUi::maybeShow(VarenoWhatsNew* controller, QWidget* context) {
    QPointer<VarenoWhatsNew> c(controller);
    QPointer<QWidget> ctx(context);
    if (!c) co_return false;
    const WhatsNewDecision decision = co_await c->check();
    if (!c) co_return false;
    if (decision.kind == QLatin1String("show")) {
        // Gone from the screen meanwhile: nothing is shown and nothing settled (the next start
        // decides again).
        if (!ctx || !ctx->isVisible()) co_return false;
        co_await show(c, ctx, decision.releases);
        // Settled only after the dialog has closed: if the process ends while it is still open,
        // the version has not been marked here.
        if (c) c->markSeen();
        co_return true;
    }
    if (decision.kind == QLatin1String("same")) co_return false;
    // Reached by each kind other than "show" and "same": the version counts as seen although no
    // dialog appeared.
    c->markSeen();
    co_return false;
}

// The releases are taken by value because the coroutine outlives the caller's expression. The
// language codes are gathered before the list is moved into the dialog, which leaves it unusable
// here.
QCoro::Task<void> VarenoWhatsNewUi::show(VarenoWhatsNew* controller, QWidget* context, QList<WhatsNewRelease> releases) {
    QPointer<VarenoWhatsNew> c(controller);
    if (!c || releases.isEmpty() || !context || !context->window()) co_return;
    // The language: the host's, else the device's when some note is written in it.
    QStringList codes;
    for (const WhatsNewRelease& r : releases)
        for (const WhatsNewItem& item : r.items)
            for (const QString& code : item.text.languages())
                if (!codes.contains(code)) codes << code;
    const QString language = c->resolveLanguage(codes);

    QWidget* window = context->window();
    WhatsNewLayer::Options options;
    options.barrierCloses = false;  // a click outside does not close the dialog
    auto* layer = new WhatsNewLayer(window, options);
    auto* dialog = new WhatsNewDialog(c, std::move(releases), language, layer);
    wnOpenDialog() = dialog;
    layer->setContent(whatsNewThemed(dialog), [dialog](const QSize& size) {
        dialog->applyWindowSize(size);
        return dialog->placeIn(size);
    });

    WhatsNewPending<bool> result;
    QObject::connect(dialog, &WhatsNewDialog::finished, layer, [result, layer](std::optional<bool> flag) {
        // Completed before close(), so the dialog's answer comes ahead of the false that the
        // closed handler below supplies. A dialog that finishes without a flag counts as false.
        result.complete(flag.value_or(false));
        layer->close();
    });
    // Covers a layer that closes without the dialog finishing; otherwise the await below would
    // never resume.
    QObject::connect(layer, &WhatsNewLayer::closed, [result] { result.complete(false); });
    layer->open(dialog->primaryButton());

    const std::optional<bool> dontShow = co_await result;
    // The controller may have gone while the dialog was open, hence the second test.
    if (c && dontShow.value_or(false)) c->setOptedOut(true);
}

QCoro::Task<void> VarenoWhatsNewUi::openHistory(VarenoWhatsNew* controller, QWidget* context) {
    if (!controller) co_return;
    auto* screen = new VarenoWhatsNewScreen(controller);
    WhatsNewThemed* page = whatsNewThemed(screen);
    page->setObjectName(QStringLiteral("whats-new-history-page"));
    // With a host page stack the host shows the page, and this coroutine ends when the push
    // completes. Otherwise the page fills a layer over the window.
    if (const auto& push = host().pushPage) {
        QPointer<WhatsNewThemed> guard(page);
        screen->setOnBack([guard] {
            // popPage is looked up when the user goes back, not when the page is pushed; without
            // one, going back does nothing here.
            if (guard && VarenoWhatsNewUi::host().popPage) VarenoWhatsNewUi::host().popPage(guard);
        });
        co_await push(page, context);
        co_return;
    }
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        // No layer has taken the page over yet, so it is deleted here.
        delete page;
        co_return;
    }
    WhatsNewLayer::Options options;
    options.barrier = Qt::transparent;
    auto* layer = new WhatsNewLayer(window, options);
    layer->setObjectName(QStringLiteral("whats-new-history-layer"));
    QPointer<WhatsNewLayer> guard(layer);
    screen->setOnBack([guard] {
        if (guard) guard->close();
    });
    // The page covers the whole window: a size of 800 by 600 gives the rectangle 0, 0, 800, 600.
    layer->setContent(page, [](const QSize& size) { return QRect(QPoint(0, 0), size); });
    WhatsNewPending<bool> done;
    QObject::connect(layer, &WhatsNewLayer::closed, [done] { done.complete(true); });
    layer->open(screen);
    co_await done;
}

// ---- The start-up gate --------------------------------------------------------------------------

VarenoWhatsNewGate::VarenoWhatsNewGate(VarenoWhatsNew* controller, QWidget* child, std::function<bool()> canShow, int delayMs,
                                       QWidget* parent)
    : QWidget(parent), controller_(controller), child_(child), canShow_(std::move(canShow)), delayMs_(delayMs) {
    setObjectName(QStringLiteral("whats-new-gate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child_) layout->addWidget(child_);
}

// Defined here because unique_ptr needs the complete ClockTimer type, which the header only
// declares.
VarenoWhatsNewGate::~VarenoWhatsNewGate() = default;  // the pending timer goes with it

bool VarenoWhatsNewGate::waiting() const { return timer_ && timer_->isActive(); }

void VarenoWhatsNewGate::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (begun_ || !controller_ || controller_->gateTriggered()) return;
    // Set once and never cleared, so hiding and showing the gate again does not start a second
    // series of attempts.
    begun_ = true;
    QPointer<VarenoWhatsNewGate> self(this);
    timer_ = Clock::I().startTimer(delayMs_, [self] {
        if (self) self->attempt(0);
    });
}

// Attempt n comes about delayMs_ + n * kStepMs after the first show: with the defaults, attempt 0
// at 0.9 s and attempt 30 at 60.9 s. Each attempt starts the next timer itself, so returning
// without one ends the series.
void VarenoWhatsNewGate::attempt(int n) {
    timer_.reset();
    attempts_ = n + 1;
    // Off screen (its window hidden or gone) it stops; hidden under a page pushed over the main
    // screen, it waits as for any page on top, until its removal or the last attempt.
    if (!window()->isVisible() || !controller_ || controller_->gateTriggered()) return;
    const auto& onTop = VarenoWhatsNewUi::host().gateOnTop;
    const bool top = isVisible() && (!onTop || onTop(this));
    // The host is asked only while the gate is on top; an empty canShow_ counts as yes.
    if (top && (!canShow_ || canShow_())) {
        // Set before the signal and the coroutine, so another gate on the same controller stops at
        // its next attempt instead of starting a second check.
        controller_->setGateTriggered(true);
        emit triggered(n);
        fireAndForget(run());
        return;
    }
    if (n >= kLastAttempt) return;
    QPointer<VarenoWhatsNewGate> self(this);
    timer_ = Clock::I().startTimer(kStepMs, [self, n] {
        if (self) self->attempt(n + 1);
    });
}

// Nothing awaits this coroutine, so exceptions end here as log warnings. No member is touched
// after the await, as the gate may be gone by then.
QCoro::Task<void> VarenoWhatsNewGate::run() {
    try {
        co_await VarenoWhatsNewUi::maybeShow(controller_, this);
    } catch (const std::exception& e) {
        wnLogFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        wnLogFailure(QStringLiteral("unknown error"));
    }
}

}  // namespace quilta::whatsnew
