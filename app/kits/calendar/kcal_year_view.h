#pragma once
// The year view: twelve small months whose day circles are tinted by the host's item counts, with
// a legend; taps open a day or a month. One painted widget with its own vertical scrolling.
#include "app_export.h"
#include "kits/calendar/kcal_input.h"

#include <QtWidgets/QWidget>

namespace quilta {

class TapTracker;

struct QUILTA_APP_EXPORT KCalYearLayout {
    bool compact = false;
    int perRow = 1;
    double monthWidth = 0;
    double gap = 26;
    double rowGap = 18;
    double cell = 28;
};
QUILTA_APP_EXPORT KCalYearLayout kcalYearLayout(double width);
// Bucket of a day's count: 0 none, 1 one, 2 two or three, 3 four and more; and its fill.
QUILTA_APP_EXPORT int kcalCountBucket(int count);
QUILTA_APP_EXPORT std::optional<QColor> kcalBucketFill(int count);
// Week rows of a month in the year view (4 to 6).
QUILTA_APP_EXPORT int kcalYearMonthRows(int year, int month);
// Tooltip lines of a day in the year view, plain text; empty when there is nothing to say.
QUILTA_APP_EXPORT QString kcalYearDayTip(const KCalDayMark* mark, int count, const KCalLabels& labels);

class QUILTA_APP_EXPORT KCalYearView : public QWidget {
    Q_OBJECT
public:
    explicit KCalYearView(KCalInput input, QWidget* parent = nullptr);

    struct Hit {
        enum Kind { None, MonthTitle, Day } kind = None;
        QDate day;
    };
    Hit hitTest(const QPointF& pos) const;
    QRectF monthRect(int month) const;  // 1 … 12, widget coordinates
    QRectF dayRect(const QDate& day) const;
    int monthTotal(int month) const;
    double contentHeight() const;

    QSize sizeHint() const override { return {900, 640}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    bool event(QEvent*) override;

private:
    double monthHeight(int month) const;
    void ensureLayout() const;
    void relayout();
    QList<int> columns() const;

    KCalInput in_;
    int year_;
    KCalYearLayout geo_;
    QList<QRectF> months_;  // 12, content coordinates
    double legendTop_ = 0;
    int laidOutWidth_ = -1;
    double offset_ = 0;
    TapTracker* taps_;
    KCalHoverTip* tip_;
    QPointF pressPos_;
};

}  // namespace quilta
