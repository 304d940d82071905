#pragma once
// The calendar toolbar: Today, previous and next, the period title, the view switcher, the
// workdays-only toggle and room for the host's own controls. Stateless: the host rebuilds it on
// every change; every tap goes back through a callback. One painted widget; the host's leading
// and trailing controls are placed as children.
#include "app_export.h"
#include "kits/calendar/kcal_labels.h"
#include "kits/calendar/kcal_model.h"

#include <QtWidgets/QWidget>

#include <array>
#include <functional>

namespace quilta {

class TapTracker;

struct KCalToolbarInput {
    KCalView view = KCalView::Month;
    QDate anchor;
    const KCalLabels* labels = &KCalLabels::jaSet();
    std::function<void(KCalView)> onView;
    std::function<void()> onToday;
    std::function<void()> onPrev;
    std::function<void()> onNext;
    bool workdaysOnly = false;
    std::function<void(bool)> onWorkdaysOnly;
    QList<QWidget*> leading;
    QList<QWidget*> trailing;
};

// Where everything of a toolbar of a given width lies (before sideways scrolling).
struct QUILTA_APP_EXPORT KCalToolbarLayout {
    bool oneRow = true;
    double height = 44;
    double titlePx = 16;
    QString title;
    QList<QRectF> leading;
    QRectF today, prev, next, titleRect;
    std::array<QRectF, 5> segments;
    QRectF toggle;
    QList<QRectF> trailing;
    double navWidth = 0;   // natural width of the navigation group
    double toolsWidth = 0; // natural width of switcher, toggle and trailing controls
};
// The period title of a view (the week from its Sunday, the list as its month).
QUILTA_APP_EXPORT QString kcalToolbarTitle(KCalView view, const QDate& anchor, const KCalLabels& labels);
// Title size by width: 15 px up to 640, 16 px up to 1440, 18 px above.
QUILTA_APP_EXPORT double kcalToolbarTitlePx(double width);
QUILTA_APP_EXPORT KCalToolbarLayout kcalToolbarLayout(double width, const KCalToolbarInput& in);

class QUILTA_APP_EXPORT KCalToolbar : public QWidget {
    Q_OBJECT
public:
    explicit KCalToolbar(KCalToolbarInput input, QWidget* parent = nullptr);
    const KCalToolbarLayout& layoutNow() const;
    // Sideways offsets of the navigation group and of the tools row (two-row form).
    double navOffset() const { return navOffset_; }
    double toolsOffset() const { return toolsOffset_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {200, 44}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool event(QEvent*) override;

private:
    enum class Target { None, Today, Prev, Next, Segment, Toggle };
    Target targetAt(const QPointF& pos, int* segment) const;
    QPointF shiftOf(bool navRow) const;
    void place();
    void ensureLayout() const;

    KCalToolbarInput in_;
    KCalToolbarLayout layout_;
    int laidOutWidth_ = -1;
    double navOffset_ = 0;
    double toolsOffset_ = 0;
    TapTracker* taps_;
    QPointF pressPos_;
};

}  // namespace quilta
