#pragma once
// The list view: the anchor's month as an agenda, one row per day that has items. One painted
// widget with its own vertical scrolling.
#include "app_export.h"
#include "kits/calendar/kcal_input.h"

#include <QtWidgets/QWidget>

namespace quilta {

class TapTracker;

struct QUILTA_APP_EXPORT KCalListRow {
    QDate day;
    QList<KCalItem> items;  // sorted
};
// The rows of the anchor's month: every covered day inside the month, weekends left out with
// workdays only.
QUILTA_APP_EXPORT QList<KCalListRow> kcalListRows(const QList<KCalItem>& items, const QDate& anchor,
                                                  bool workdaysOnly);
// Whether the time column shows the all-day label instead of a clock time.
QUILTA_APP_EXPORT bool kcalListShowsAllDay(const KCalItem& item);

class QUILTA_APP_EXPORT KCalListView : public QWidget {
    Q_OBJECT
public:
    explicit KCalListView(KCalInput input, QWidget* parent = nullptr);

    struct Hit {
        enum Kind { None, Day, Item } kind = None;
        QDate day;
        const KCalItem* item = nullptr;
    };
    Hit hitTest(const QPointF& pos) const;
    const QList<KCalListRow>& rows() const { return rows_; }
    bool compact() const { return width() < 560; }
    QRectF rowRect(const QDate& day) const;
    double contentHeight() const;

    QSize sizeHint() const override { return {900, 640}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    struct Placed {
        double top = 0, height = 0;
        QList<double> lineTops;  // per item, relative to the row, plus the end
    };
    void ensureLayout() const;
    void relayout();
    double itemHeight(const KCalItem& item, double titleWidth) const;

    KCalInput in_;
    QList<KCalListRow> rows_;
    QList<Placed> placed_;
    int laidOutWidth_ = -1;
    double offset_ = 0;
    TapTracker* taps_;
    QPointF pressPos_;
};

}  // namespace quilta
