#pragma once
// A page stack with named routes: the first route is the base page, pushed pages cover it, and
// popping returns to the page below. The root view owns the application's one navigator
// (reached through navigatorKey()); page areas and the side panel hold their own.
#include "app_export.h"
#include "widgets/overlay.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <optional>

class QStackedLayout;

namespace quilta {

// A page that may refuse to be popped (unsaved input and the like).
class QUILTA_APP_EXPORT PopGuard {
public:
    virtual ~PopGuard();
    virtual bool mayPop() = 0;
};

class QUILTA_APP_EXPORT Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // Sets (or replaces) the base page; the navigator owns it.
    void setFirst(QWidget* page, const QString& name = {});
    // How a pushed page comes and goes: at once, or fading in over the page below and out again.
    enum class Transition { None, Fade };
    static constexpr int kFadeMs = 250;

    // Pushes a page on top; the navigator owns it. The result completes when it is popped (at
    // once, also for a fading page: only the picture of it fades).
    Pending<QVariant> push(QWidget* page, const QString& name = {}, Transition transition = Transition::None);

    bool canPop() const { return routes_.size() > 1; }
    // Pops the top page when it allows it; false when nothing was popped.
    bool maybePop(const QVariant& result = {});
    // Pops the top page whatever it says (never the base page).
    void pop(const QVariant& result = {});
    // Pops every page above the base page.
    void popToFirst();

    int depth() const { return int(routes_.size()); }
    QStringList routeNames() const;
    QWidget* top() const;
    QWidget* first() const;

    // The nearest navigator that holds `widget`.
    static Navigator* of(const QWidget* widget);
    // The application's navigator (the root view's), if any.
    static Navigator* root();

signals:
    void changed();

private:
    struct Route {
        QPointer<QWidget> page;
        QString name;
        Pending<QVariant> result;
        Transition transition = Transition::None;
    };
    void removeAt(int index, const QVariant& result);
    // Lays a picture over the navigator that fades out over kFadeMs.
    void fadeOut(const QPixmap& picture);
    void onPageDestroyed(QObject* page);

    QStackedLayout* stack_;
    QList<Route> routes_;
};

}  // namespace quilta
