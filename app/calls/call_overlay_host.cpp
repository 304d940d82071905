/*
 * Shows and removes the full-screen call page as the controller's call state changes.
 * CallOverlayHost decides whether a page exists: a change queues one sync, which pushes a page on
 * the root navigator or takes it away. CallPage decides what that page shows, listening to the
 * same observables and switching between the ringing and in-call screens. The two work
 * independently, so a page that is fading out can briefly have no call to show.
 */
#include "calls/call_overlay_host.h"

#include "calls/call_controller.h"
#include "calls/call_round_button.h"
#include "calls/call_session_screen.h"
#include "calls/incoming_call_screen.h"
#include "widgets/ui_style.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Fades `page` from one opacity to another, then runs `done` (the effect is removed at the end,
// so the page draws plainly afterwards).
void callFade(QWidget* page, double from, double to, int ms, std::function<void()> done) {
    // With animations off, done runs before callFade returns, so callers must be ready for the
    // page to be gone by then.
    if (!animationsEnabled()) {
        if (done) done();
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(from);
    page->setGraphicsEffect(effect);
    auto* anim = new QPropertyAnimation(effect, "opacity", page);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    // With the page as context object, done is not run if the page is deleted during the fade.
    QObject::connect(anim, &QPropertyAnimation::finished, page, [page, done = std::move(done)] {
        page->setGraphicsEffect(nullptr);
        if (done) done();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace

CallPage::CallPage(CallController& controller, DesktopCalls* calls, QWidget* parent)
    : QWidget(parent), controller_(controller), calls_(calls) {
    setObjectName(QStringLiteral("call-page"));
    for (ObservableBase* o : std::initializer_list<ObservableBase*>{&controller_.incoming, &controller_.active, &controller_.outcome})
        connect(o, &ObservableBase::changed, this, &CallPage::refresh);
    refresh();
}

IncomingCallScreen* CallPage::incomingScreen() const { return incoming_; }

CallSessionScreen* CallPage::sessionScreen() const { return session_; }

void CallPage::refresh() {
    const bool ringing = controller_.incoming.value().has_value();
    const std::optional<ActiveCallSession>& call = controller_.active.value();
    if (ringing) {
        if (!incoming_) {
            incoming_ = new IncomingCallScreen(controller_, this);
            incoming_->setGeometry(rect());
        }
        incoming_->show();
        incoming_->raise();
        // Hidden, not deleted: when a second call rings during a running one, the in-call screen
        // returns with its state once the ringing ends.
        if (session_) session_->hide();
        return;
    }
    if (incoming_) incoming_->hide();
    if (!call) {
        if (session_) session_->hide();
        return;  // an empty dark page until the route goes
    }
    // A screen per call: the camera choice belongs to the call it was made for.
    if (session_ && session_->property("callStartedAt").toDateTime() != call->startedAt) delete session_.data();
    if (!session_) {
        session_ = new CallSessionScreen(controller_, calls_, this);
        // Marks which call the screen was built for. Copies such as withAnswered() keep startedAt,
        // so answering a call keeps its screen, while a new call gets a new one.
        session_->setProperty("callStartedAt", call->startedAt);
        session_->setGeometry(rect());
    }
    session_->show();
    session_->raise();
}

void CallPage::resizeEvent(QResizeEvent*) {
    if (incoming_) incoming_->setGeometry(rect());
    if (session_) session_->setGeometry(rect());
}

void CallPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kCallPageColor);
}

CallOverlayHost::CallOverlayHost(QWidget* page, CallController* controller, DesktopCalls* calls, QWidget* parent)
    : QWidget(parent), page_(page), controller_(controller ? *controller : CallController::I()), calls_(calls) {
    setObjectName(QStringLiteral("call-overlay-host"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (page_) layout->addWidget(page_);
    controller_.attach();
    for (ObservableBase* o : std::initializer_list<ObservableBase*>{&controller_.incoming, &controller_.active, &controller_.outcome})
        connect(o, &ObservableBase::changed, this, &CallOverlayHost::scheduleSync);
    // After the first frame: a call that started before the shell was shown appears then.
    scheduleSync();
}

// The call page sits on the navigator, not inside this widget, so it has to be removed explicitly.
CallOverlayHost::~CallOverlayHost() { removeRoute(false); }

void CallOverlayHost::scheduleSync() {
    // Several changes in one event-loop turn share a single sync. When a ringing call is answered,
    // incoming may empty and active fill in the same turn; the sync then sees a call throughout
    // and keeps the page.
    if (syncQueued_) return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct sync() in the meantime has cleared the flag, and the queued one then does
        // nothing.
        if (syncQueued_) sync();
    });
}

void CallOverlayHost::sync() {
    syncQueued_ = false;
    Navigator* nav = Navigator::root();
    if (!nav) return;
    const bool hasCall = controller_.incoming.value().has_value() || controller_.active.value().has_value();
    if (hasCall && !route_) {
        auto* page = new CallPage(controller_, calls_);
        route_ = page;
        navigator_ = nav;
        nav->push(page, QStringLiteral("call"));
        callFade(page, 0, 1, kFadeInMs, {});
    } else if (!hasCall && route_) {
        removeRoute(true);
    }
}

void CallOverlayHost::removeRoute(bool animated) {
    QPointer<CallPage> page = route_;
    // Cleared before the fade so that a call arriving during it gets a page of its own from
    // sync().
    route_ = nullptr;
    if (!page) return;
    QPointer<Navigator> nav = navigator_;
    // Captures guarded pointers and not the host, since the fade may outlast the host, the page or
    // the navigator.
    const auto remove = [page, nav] {
        if (!page) return;
        // Popping is right only while this page is on top. If a new call's page was pushed during
        // the fade, pop() would take that one, so the old page is deleted directly.
        if (nav && nav->top() == page) nav->pop();
        else delete page.data();  // the navigator forgets a page that goes
    };
    if (animated) callFade(page, 1, 0, kFadeOutMs, remove);
    else remove();
}

}  // namespace quilta
