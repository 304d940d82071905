#pragma once
// Pages that stay alive while hidden. A RetainedStack keeps every visited page (except those it
// is told to drop when hidden) and tells each, through its RetainedPageScope, whether it is the
// one on screen. RetainedRefresh reloads a page when it comes back on screen and every 60 s
// while it stays there, never while hidden.
#include "app_export.h"
#include "core/base/clock.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class QStackedLayout;

namespace quilta {


// The marker around one page of a stack.
class QUILTA_APP_EXPORT RetainedPageScope : public QWidget {
    Q_OBJECT
public:
    RetainedPageScope(QWidget* page, bool active, QWidget* parent = nullptr);
    bool active() const { return active_; }
    void setActive(bool active);
    QWidget* page() const { return page_; }

    // The flag of the nearest enclosing scope; true outside any stack.
    static bool isActive(const QWidget* context);
    static RetainedPageScope* nearest(const QWidget* context);

signals:
    void activeChanged(bool active);

private:
    bool active_;
    QPointer<QWidget> page_;
};

class QUILTA_APP_EXPORT RetainedStack : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;
    static constexpr int kLeavingMs = 300;

    explicit RetainedStack(QWidget* parent = nullptr);
    ~RetainedStack() override;

    void setDrop(QSet<QString> drop);
    void setPages(QHash<QString, Builder> pages);
    void setActive(const QString& key);
    QString active() const { return active_; }

    const QStringList& visited() const { return visited_; }
    QWidget* pageFor(const QString& key) const;
    QString leaving() const { return leaving_; }
    // Whether a page's animations may run: the active page and the one leaving.
    bool tickersOn(const QString& key) const { return key == active_ || (!leaving_.isEmpty() && key == leaving_); }

    // Tooltips of the window: whether one is open, and closing them all (tests give their own).
    static void setTooltipHooks(std::function<bool()> isOpen, std::function<void()> hideAll);

signals:
    void layersChanged();

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void watchEnclosingScope();

    QSet<QString> drop_;
    QHash<QString, Builder> pages_;
    QString active_;
    QStringList visited_;
    QHash<QString, RetainedPageScope*> layers_;
    QString leaving_;
    std::unique_ptr<ClockTimer> leavingTimer_;
    QStackedLayout* stack_;
    QWidget* empty_;
    QPointer<RetainedPageScope> outer_;
    bool watching_ = false;
};

// Reloads a page when it is shown again and every 60 s while it is on screen. Created with the
// page (as its child); calls `refreshRetained` only while the page exists and is active.
class QUILTA_APP_EXPORT RetainedRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 60'000;

    RetainedRefresh(QWidget* page, std::function<void()> refreshRetained);
    ~RetainedRefresh() override;

    // Works the active flag out again (also runs when the page moves under another scope).
    void dependenciesChanged();
    bool initialised() const { return initialised_; }
    bool lastActive() const { return lastActive_; }
    bool timerRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm();
    void tick();
    void reconnect();

    QPointer<QWidget> page_;
    std::function<void()> refresh_;
    bool initialised_ = false;
    bool lastActive_ = false;
    std::unique_ptr<ClockTimer> timer_;
    QPointer<RetainedPageScope> scope_;
    QMetaObject::Connection scopeConnection_;
};

}  // namespace quilta
