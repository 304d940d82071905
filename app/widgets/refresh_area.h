#pragma once
// RefreshArea: a vertically scrolling page body that reloads when the user pulls past its top,
// the desktop form of pull-to-refresh. Scrolling up by wheel or touchpad while the content is at
// its top pulls (a round indicator grows under the top edge); a pull of kPullDistance starts the
// refresh. F5 inside the area refreshes too. The indicator spins until the refresh has ended;
// one refresh runs at a time. The area can always be pulled, also when its content is shorter
// than the area.
//
//   auto* area = new RefreshArea(page);
//   area->setContent(column);
//   area->setOnRefresh([this] { return load(); });
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QShortcut;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class RefreshIndicator;

class QUILTA_APP_EXPORT RefreshArea : public QWidget {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<void>()>;
    // The pull (in pixels of scrolling) that starts a refresh.
    static constexpr double kPullDistance = 72;
    // A pull that stops for this long springs back.
    static constexpr int kSettleMs = 350;

    explicit RefreshArea(QWidget* parent = nullptr);
    ~RefreshArea() override;

    // The content, shown at the area's width and scrolled vertically; the area owns it. With
    // `keepScroll` a new content (a page redrawn from its state) keeps the scroll position.
    void setContent(QWidget* content, bool keepScroll = false);
    QWidget* content() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // What a refresh runs; the indicator spins until its task has ended (a failure is reported as
    // an escaped error: the task should catch its own).
    void setOnRefresh(Refresh refresh);

    // Starts a refresh unless one runs (what a full pull and F5 do).
    void refresh();
    bool isRefreshing() const { return refreshing_; }
    // The current pull, 0 … 1 of kPullDistance.
    double pullFraction() const;
    // Feeds a scroll-up of `dy` pixels at the top, as a wheel or touchpad does (dy < 0 releases).
    void pullBy(double dy);

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> run();
    void placeIndicator();
    bool atTop() const;

    QScrollArea* scroll_;
    RefreshIndicator* indicator_;
    Refresh onRefresh_;
    double pull_ = 0;
    bool refreshing_ = false;
    QTimer settle_;
};

// F5 anywhere inside `on` runs `refresh` (the desktop's refresh key for a page that reloads).
QUILTA_APP_EXPORT QShortcut* addRefreshKey(QWidget* on, std::function<void()> refresh);

}  // namespace quilta
