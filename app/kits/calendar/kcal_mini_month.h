#pragma once
// The mini month: a navigator of one month with arrows to the neighbouring months, a chip that
// asks for the year, today, the selected day or week, and taps that hand back a day. Stateless:
// the host rebuilds it with the month to show. One painted widget.
#include "app_export.h"
#include "kits/calendar/kcal_labels.h"
#include "kits/calendar/kcal_look.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace quilta {

class TapTracker;

struct KCalMiniMonthInput {
    QDate month;  // any day of the month shown
    QDate today;
    std::optional<QDate> selectedDay;
    std::optional<QDate> weekStart;  // the Sunday of the selected week
    const KCalLabels* labels = &KCalLabels::jaSet();
    KCalMarks marks;
    KCalWeekdays openWeekdays{1, 2, 3, 4, 5};
    std::function<void(const QDate&)> onDay;
    std::function<void(const QDate&)> onMonth;  // day 1 of the month asked for
    std::function<void()> onYear;
};

// Day 1 of the month `delta` months from the month of `month` (across years).
QUILTA_APP_EXPORT QDate kcalNeighbourMonth(const QDate& month, int delta);
// The title line, and the smaller English second line under a Japanese title (else empty).
QUILTA_APP_EXPORT std::pair<QString, QString> kcalMiniMonthTitle(const QDate& month, const KCalLabels& labels);

class QUILTA_APP_EXPORT KCalMiniMonth : public QWidget {
    Q_OBJECT
public:
    explicit KCalMiniMonth(KCalMiniMonthInput input, QWidget* parent = nullptr);

    struct Hit {
        enum Kind { None, Prev, Next, Year, Day } kind = None;
        QDate day;
    };
    Hit hitTest(const QPointF& pos) const;
    QRectF dayRect(const QDate& day) const;  // the 26 px circle
    QRectF prevRect() const;
    QRectF nextRect() const;
    QRectF yearRect() const;
    // Where the title goes, and the title as drawn there: in 14 px, smaller (down to 10 px) when
    // the column is narrow, cut with "…" only when even that does not fit.
    QRectF titleRect() const;
    struct ShownTitle {
        QString text;
        double px = 14;
    };
    ShownTitle shownTitle() const;

    QSize sizeHint() const override { return {260, int(headerHeight() + 20 + 6 * 27 + 6)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    double headerHeight() const { return in_.labels->ja() ? 46 : 36; }
    QDate gridStart() const;

    KCalMiniMonthInput in_;
    TapTracker* taps_;
    QPointF pressPos_;
};

}  // namespace quilta
