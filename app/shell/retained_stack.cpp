/*
 * Keeps visited pages alive under their keys and shows one at a time, so that switching back finds
 * a page as it was left. Every change of builders, drop set, active key or enclosing scope ends in
 * refresh(), which removes, builds and switches the layers. Each layer is a scope whose active
 * flag also takes in the scope around the stack, so nested pages go inactive with the outer one.
 * RetainedRefresh listens to the nearest scope and reloads its page periodically while that is
 * active.
 */
#include "shell/retained_stack.h"

#include "core/base/clock.h"

#include <QtCore/QEvent>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

struct TooltipHooks {
    std::function<bool()> isOpen = [] { return QToolTip::isVisible(); };
    std::function<void()> hideAll = [] { QToolTip::hideText(); };
};

TooltipHooks& tooltips() {
    static TooltipHooks h;
    return h;
}

}  // namespace

RetainedPageScope::RetainedPageScope(QWidget* page, bool active, QWidget* parent)
    : QWidget(parent), active_(active), page_(page) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (page) layout->addWidget(page);
}

void RetainedPageScope::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged(active);
}

RetainedPageScope* RetainedPageScope::nearest(const QWidget* context) {
    for (QWidget* w = context ? const_cast<QWidget*>(context) : nullptr; w; w = w->parentWidget()) {
        if (auto* scope = qobject_cast<RetainedPageScope*>(w)) return scope;
    }
    return nullptr;
}

bool RetainedPageScope::isActive(const QWidget* context) {
    const RetainedPageScope* scope = nearest(context);
    // Outside any scope a widget counts as active. Asking the nearest scope is enough, because
    // refresh() has already folded the outer scopes into its flag.
    return scope ? scope->active() : true;
}

void RetainedStack::setTooltipHooks(std::function<bool()> isOpen, std::function<void()> hideAll) {
    TooltipHooks& h = tooltips();
    // Back to the Qt defaults first, so an empty argument restores the default instead of leaving
    // an earlier hook.
    h = TooltipHooks{};
    if (isOpen) h.isOpen = std::move(isOpen);
    if (hideAll) h.hideAll = std::move(hideAll);
}

RetainedStack::RetainedStack(QWidget* parent) : QWidget(parent) {
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    empty_ = new QWidget(this);
    stack_->addWidget(empty_);
}

RetainedStack::~RetainedStack() = default;

bool RetainedStack::event(QEvent* e) {
    // Moved under another page: the enclosing scope may have changed.
    if (e->type() == QEvent::ParentChange) refresh();
    return QWidget::event(e);
}

void RetainedStack::setDrop(QSet<QString> drop) {
    drop_ = std::move(drop);
    refresh();
}

void RetainedStack::setPages(QHash<QString, Builder> pages) {
    pages_ = std::move(pages);
    refresh();
}

void RetainedStack::setActive(const QString& key) {
    if (key == active_) return;
    const QString previous = active_;
    active_ = key;
    // Has to be read before hideAll(), after which the answer would be lost. Only if a tooltip was
    // open is the page being left remembered, for kLeavingMs.
    const bool tooltipOpen = tooltips().isOpen();
    tooltips().hideAll();
    if (tooltipOpen) {
        leaving_ = previous;
        QPointer<RetainedStack> self(this);
        leavingTimer_ = Clock::I().startTimer(kLeavingMs, [self] {
            if (!self) return;
            self->leaving_.clear();
            self->refresh();
        });
    }
    refresh();
}

QWidget* RetainedStack::pageFor(const QString& key) const {
    RetainedPageScope* layer = layers_.value(key);
    return layer ? layer->page() : nullptr;
}

void RetainedStack::watchEnclosingScope() {
    RetainedPageScope* outer = RetainedPageScope::nearest(parentWidget());
    // refresh() comes here each time; without this test every pass would add another connection to
    // the same scope.
    if (outer == outer_) return;
    if (outer_) disconnect(outer_, nullptr, this, nullptr);
    outer_ = outer;
    if (outer_) connect(outer_, &RetainedPageScope::activeChanged, this, [this] { refresh(); });
}

void RetainedStack::refresh() {
    watchEnclosingScope();
    // Pages without a builder, and hidden pages that are to be dropped, go with all their state.
    for (auto it = visited_.begin(); it != visited_.end();) {
        const QString key = *it;
        // With keys a and b, b active and both in the drop set, a is removed while b stays until
        // it is no longer active.
        if (!pages_.contains(key) || (key != active_ && drop_.contains(key))) {
            // take() forgets the layer at once, so a page that returns under the same key is built
            // anew even if the old widget still awaits deletion.
            if (RetainedPageScope* layer = layers_.take(key)) {
                stack_->removeWidget(layer);
                layer->hide();
                layer->deleteLater();
            }
            it = visited_.erase(it);
        } else {
            ++it;
        }
    }
    const bool stackActive = RetainedPageScope::isActive(this);
    // A builder runs only on the first showing of its page; after that the existing layer is
    // reused.
    if (pages_.contains(active_) && !visited_.contains(active_)) {
        visited_ << active_;
        QWidget* page = pages_.value(active_)();
        auto* layer = new RetainedPageScope(page, stackActive, this);
        layer->setObjectName(QStringLiteral("retained-") + active_);
        layers_.insert(active_, layer);
        stack_->addWidget(layer);
    }
    // Relies on visited_ and layers_ holding the same keys: a visited key without a layer would be
    // a null dereference.
    for (const QString& key : std::as_const(visited_)) layers_.value(key)->setActive(stackActive && key == active_);
    RetainedPageScope* current = layers_.value(active_);
    stack_->setCurrentWidget(current ? static_cast<QWidget*>(current) : empty_);
    emit layersChanged();
}

RetainedRefresh::RetainedRefresh(QWidget* page, std::function<void()> refreshRetained)
    : QObject(page), page_(page), refresh_(std::move(refreshRetained)) {
    if (page) page->installEventFilter(this);
    dependenciesChanged();
}

RetainedRefresh::~RetainedRefresh() = default;

bool RetainedRefresh::timerRunning() const { return timer_ && timer_->isActive(); }

bool RetainedRefresh::eventFilter(QObject* watched, QEvent* event) {
    // A page is often put into its scope only after construction, so a new parent means looking
    // for the scope again.
    if (watched == page_ && event->type() == QEvent::ParentChange) dependenciesChanged();
    return false;
}

void RetainedRefresh::reconnect() {
    RetainedPageScope* scope = RetainedPageScope::nearest(page_);
    if (scope == scope_) return;
    disconnect(scopeConnection_);
    scope_ = scope;
    if (scope_) scopeConnection_ = connect(scope_, &RetainedPageScope::activeChanged, this, [this] { dependenciesChanged(); });
}

void RetainedRefresh::dependenciesChanged() {
    reconnect();
    const bool active = RetainedPageScope::isActive(page_);
    // initialised_ lets the first call through even if the state equals the starting value of
    // lastActive_.
    if (initialised_ && active == lastActive_) return;
    const bool wasInitialised = initialised_;
    initialised_ = true;
    lastActive_ = active;
    timer_.reset();
    if (!active) return;
    // The first activation only starts the timer; the immediate reload is for pages that come
    // back.
    if (wasInitialised) {
        // Coming back on screen: reload once the page has been drawn.
        QPointer<RetainedRefresh> self(this);
        // The queued call runs later, when the page may be hidden again or gone, hence the
        // repeated tests.
        QMetaObject::invokeMethod(this, [self] {
            if (self && self->page_ && RetainedPageScope::isActive(self->page_) && self->refresh_) self->refresh_();
        }, Qt::QueuedConnection);
    }
    arm();
}

void RetainedRefresh::arm() {
    QPointer<RetainedRefresh> self(this);
    timer_ = Clock::I().startTimer(kPeriodMs, [self] {
        if (self) self->tick();
    });
}

void RetainedRefresh::tick() {
    // Returning without arm() ends the chain of ticks; dependenciesChanged() starts it again when
    // the page comes back.
    if (!page_ || !RetainedPageScope::isActive(page_)) return;
    // Armed before the reload, so the period runs from tick to tick and not from the end of
    // refresh_().
    arm();
    if (refresh_) refresh_();
}

}  // namespace quilta
