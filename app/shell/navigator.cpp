/*
 * Keeps a list of routes in step with a stacked layout; the last route is the page on view. Pages
 * enter through setFirst() and push(), and each way out completes the route's pending result, so a
 * caller waiting on push() is released even if the page is replaced, deleted from outside or torn
 * down with the navigator. Fades never delay this: a picture of the page fades while the real
 * change happens at once.
 */
#include "shell/navigator.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedLayout>

namespace quilta {

namespace {

// A still picture over the navigator's pages whose opacity runs down to nothing, then goes away.
class NavFadePicture : public QWidget {
public:
    NavFadePicture(const QPixmap& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
        setObjectName(QStringLiteral("navigator-fade"));
        // Clicks pass through to the page beneath, which is usable while the picture fades. The
        // run is linear: 125 ms into the 250, opacity is 0.5.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* run = new QVariantAnimation(this);
        run->setDuration(Navigator::kFadeMs);
        run->setStartValue(1.0);
        run->setEndValue(0.0);
        connect(run, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            opacity_ = v.toReal();
            update();
        });
        connect(run, &QVariantAnimation::finished, this, &QObject::deleteLater);
        run->start();
    }
    qreal opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity_);
        p.drawPixmap(rect(), picture_);
    }

private:
    QPixmap picture_;
    qreal opacity_ = 1.0;
};

}  // namespace

PopGuard::~PopGuard() = default;

Navigator::Navigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    for (Route& r : routes_) {
        // The pages are child widgets, deleted by the base destructor after routes_ is gone; their
        // destroyed signal must not reach onPageDestroyed() then.
        if (r.page) disconnect(r.page, nullptr, this, nullptr);
        r.result.complete(std::nullopt);
    }
}

void Navigator::setFirst(QWidget* page, const QString& name) {
    if (!page) return;
    if (!routes_.isEmpty()) {
        Route old = routes_.takeFirst();
        // The same page may be set again, for instance under another name, and must survive that.
        if (old.page && old.page != page) {
            disconnect(old.page, nullptr, this, nullptr);
            stack_->removeWidget(old.page);
            old.page->hide();
            old.page->deleteLater();
        }
        old.result.complete(std::nullopt);
    }
    routes_.prepend(Route{page, name, {}});
    stack_->insertWidget(0, page);
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    // Pages pushed earlier stay on top: replacing the base under two pushed pages changes nothing
    // on view.
    stack_->setCurrentWidget(top());
    emit changed();
}

Pending<QVariant> Navigator::push(QWidget* page, const QString& name, Transition transition) {
    Pending<QVariant> result;
    if (!page) {
        result.complete(std::nullopt);
        return result;
    }
    // The page below, as it looks now, fades away over the new one: the new page fades in.
    if (transition == Transition::Fade && isVisible())
        if (QWidget* below = top()) fadeOut(below->grab());
    routes_.append(Route{page, name, result, transition});
    stack_->addWidget(page);
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    stack_->setCurrentWidget(page);
    page->setFocus(Qt::OtherFocusReason);
    emit changed();
    return result;
}

bool Navigator::maybePop(const QVariant& result) {
    if (!canPop()) return false;
    // PopGuard is no QObject, hence dynamic_cast. A page that does not implement it is popped
    // without being asked.
    if (auto* guard = dynamic_cast<PopGuard*>(routes_.last().page.data()); guard && !guard->mayPop()) return false;
    pop(result);
    return true;
}

void Navigator::pop(const QVariant& result) {
    if (!canPop()) return;
    removeAt(int(routes_.size()) - 1, result);
    emit changed();
}

// Removes from the top down without asking any PopGuard, and emits changed() once: from depth 4,
// three removals and one signal.
void Navigator::popToFirst() {
    if (!canPop()) return;
    while (routes_.size() > 1) removeAt(int(routes_.size()) - 1, {});
    emit changed();
}

void Navigator::fadeOut(const QPixmap& picture) {
    if (picture.isNull()) return;
    auto* cover = new NavFadePicture(picture, this);
    cover->setGeometry(rect());
    cover->show();
    cover->raise();
}

void Navigator::removeAt(int index, const QVariant& result) {
    Route r = routes_.takeAt(index);
    // The route is already out of the list, so index equals the new size only if it was the top
    // one: of three routes, index 2 leaves size 2.
    if (r.page && r.transition == Transition::Fade && isVisible() && index == routes_.size())
        fadeOut(r.page->grab());
    if (r.page) {
        disconnect(r.page, nullptr, this, nullptr);
        stack_->removeWidget(r.page);
        r.page->hide();
        // Deferred because the pop may come from a handler of the page itself, such as its back
        // button.
        r.page->deleteLater();
    }
    if (QWidget* t = top()) stack_->setCurrentWidget(t);
    // Comes after the page below is current, so whoever was waiting finds the stack updated. An
    // invalid QVariant becomes nullopt, while a valid one holding false is still passed on as a
    // value.
    r.result.complete(result.isValid() ? std::optional<QVariant>(result) : std::nullopt);
}

void Navigator::onPageDestroyed(QObject* page) {
    for (int i = 0; i < routes_.size(); ++i) {
        // QPointer is cleared before destroyed is emitted, so the dead page's route normally shows
        // up as null rather than by address.
        if (routes_[i].page == nullptr || routes_[i].page.data() == page) {
            Route r = routes_.takeAt(i);
            r.result.complete(std::nullopt);
            if (QWidget* t = top()) stack_->setCurrentWidget(t);
            emit changed();
            return;
        }
    }
}

QStringList Navigator::routeNames() const {
    QStringList names;
    for (const Route& r : routes_) names << r.name;
    return names;
}

QWidget* Navigator::top() const { return routes_.isEmpty() ? nullptr : routes_.last().page.data(); }
QWidget* Navigator::first() const { return routes_.isEmpty() ? nullptr : routes_.first().page.data(); }

Navigator* Navigator::of(const QWidget* widget) {
    // Starts at the parent, so a navigator passed in gets the one around it, not itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w)) return nav;
    }
    return nullptr;
}

Navigator* Navigator::root() { return qobject_cast<Navigator*>(navigatorKey().navigatorWidget()); }

}  // namespace quilta
