#pragma once
// The month view: six weeks of day cells, multi-day items as bars packed into lanes per week,
// other items as lines in their start day's cell. One painted widget lays out, paints and
// hit-tests the whole grid.
#include "app_export.h"
#include "kits/calendar/kcal_input.h"
#include "kits/calendar/kcal_month_layout.h"

#include <QtWidgets/QWidget>

namespace quilta {

class TapTracker;

class QUILTA_APP_EXPORT KCalMonthView : public QWidget {
    Q_OBJECT
public:
    explicit KCalMonthView(KCalInput input, QWidget* parent = nullptr);

    // What lies under a point of the widget.
    struct Hit {
        enum Kind { None, DayLabel, Bar, Line, Cell } kind = None;
        QDate day;
        const KCalItem* item = nullptr;
    };
    Hit hitTest(const QPointF& pos) const;

    const KCalMonthGeometry& geometryNow() const { ensureLayout(); return geo_; }
    // Week bars of row r (0 … 5) and the lanes every cell of it reserves.
    const KCalWeekBars& weekBars(int row) const { return weeks_[row]; }
    int reservedLanes(int row) const;
    // Where a day's cell lies, in widget coordinates (empty when not shown).
    QRectF cellRect(const QDate& day) const;
    // The scroll of a cell's lines (for hosts' tests and the benchmark).
    const KCalCellScroll& cellScroll(const QDate& day) const;
    double gridOffset() const { return gridOffset_; }
    // How often the view regrouped its items (once per construction).
    int rebuilds() const { return rebuilds_; }

    QSize sizeHint() const override { return {900, 640}; }
    QSize minimumSizeHint() const override { return {280, 200}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    void regroup();
    void relayout();
    void ensureLayout() const;
    int cellIndex(const QPointF& pos) const;  // -1 outside the grid
    QDate dayAt(int row, int col) const;
    QRectF cellRectAt(int row, int col) const;
    QRectF linesRect(int row, int col) const;
    QRectF labelRect(int row, int col) const;
    void paintCell(QPainter& p, int row, int col);
    void paintBars(QPainter& p, int row);

    KCalInput in_;
    QList<int> columns_;
    QDate gridStart_;
    QHash<QString, QList<KCalItem>> dayLists_;
    QList<KCalItem> multi_;
    KCalWeekBars weeks_[6];
    QList<KCalCellScroll> scrolls_;  // 42, by row * 7 + column
    KCalMonthGeometry geo_;
    QSize laidOut_;
    double gridOffset_ = 0;
    int rebuilds_ = 0;
    TapTracker* taps_;
    QPointF pressPos_;
    KCalHoverTip* tip_;
};

}  // namespace quilta
