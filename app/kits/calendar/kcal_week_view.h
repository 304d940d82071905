#pragma once
// The week and day views: day heads, a strip for all-day, deadline, untimed and multi-day items,
// and a scrolling hour grid with timed items as blocks. One painted widget; the grid's scroll
// position survives setInput() (the host's rebuilds) and never moves by itself.
#include "app_export.h"
#include "kits/calendar/kcal_input.h"
#include "kits/calendar/kcal_week_layout.h"

#include <QtWidgets/QWidget>

namespace quilta {

class TapTracker;

class QUILTA_APP_EXPORT KCalWeekView : public QWidget {
    Q_OBJECT
public:
    // `days` are the columns; without onOpenDay the day heads do nothing (the day view).
    KCalWeekView(KCalInput input, QList<QDate> days, QWidget* parent = nullptr);
    void setInput(KCalInput input, QList<QDate> days);

    struct Hit {
        enum Kind { None, DayHead, StripLine, Block, Column } kind = None;
        QDate day;
        const KCalItem* item = nullptr;  // the host's item
    };
    Hit hitTest(const QPointF& pos) const;

    const KCalHourRange& hours() const { return hours_; }
    const QList<QDate>& days() const { return days_; }
    double stripHeight() const;
    static constexpr double kGutter = 64;
    static constexpr double kHead = 70;
    double gridTop() const { return kHead + stripHeight(); }
    double gridOffset() const { return gridOffset_; }
    void setGridOffset(double y);
    // The block of a host item in the grid, in widget coordinates (empty when not in the grid).
    QRectF blockRect(const QString& id) const;
    QRectF columnRect(const QDate& day) const;

    QSize sizeHint() const override { return {900, 640}; }
    QSize minimumSizeHint() const override { return {240, 200}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    struct Day {
        QDate date;
        QList<KCalItem> grid;       // sorted
        QList<int> gridSource;      // index into in_.items of each grid item
        QList<KCalItem> strip;      // sorted display copies
        QList<int> stripSource;     // index into in_.items of each strip line
        KCalDayBlocks blocks;
    };
    void rebuild();
    double columnWidth() const;
    void paintHead(QPainter& p, int c);
    void paintColumn(QPainter& p, int c, double top);

    KCalInput in_;
    QList<QDate> days_;
    QList<Day> cols_;
    KCalHourRange hours_;
    int stripRows_ = 0;
    double gridOffset_ = 0;
    double stripOffset_ = 0;
    TapTracker* taps_;
    KCalHoverTip* tip_;
    QPointF pressPos_;
};

}  // namespace quilta
