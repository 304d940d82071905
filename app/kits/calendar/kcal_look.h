#pragma once
// Pieces every calendar view shares so a day and an item look the same everywhere: the day
// colours, the one-line item painter, the hover tooltip and the scroll model of a month cell.
#include "app_export.h"
#include "kits/calendar/kcal_labels.h"
#include "kits/calendar/kcal_model.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <functional>
#include <optional>

class QPainter;

namespace quilta {

using KCalMarks = QHash<QString, KCalDayMark>;  // by kcalKey
using KCalWeekdays = QSet<int>;                 // 0 = Sunday … 6 = Saturday

// The mark of a day, or null.
QUILTA_APP_EXPORT const KCalDayMark* kcalMarkOf(const KCalMarks& marks, const QDate& day);
// Background of a day: holidays and closed weekends; none for working days.
QUILTA_APP_EXPORT std::optional<QColor> kcalDayBg(const QDate& day, const KCalDayMark* mark,
                                                  const KCalWeekdays& openWeekdays);
// Colour of a day's number and weekday name.
QUILTA_APP_EXPORT QColor kcalDayColor(const QDate& day, const KCalDayMark* mark, const KCalWeekdays& openWeekdays);

// Tooltip of an item: the title, and the subtitle on a second line when there is one. Plain text.
QUILTA_APP_EXPORT QString kcalTooltipText(const KCalItem& item);
// The same, escaped for the tooltip, which would otherwise read markup in titles.
QUILTA_APP_EXPORT QString kcalTooltipMarkup(const QString& plain);

// One item line in a month cell or the all-day strip, painted into a slot of its row height.
struct QUILTA_APP_EXPORT KCalItemLine {
    enum class Form { Chip, Bar, Icon, Timed };
    const KCalItem& item;
    const KCalLabels& labels;
    bool past = false;
    bool compact = false;

    Form form() const;
    // The slot: 15 + 1 px for the chip, 19 + 1 px otherwise.
    static double slotHeight(bool compact) { return compact ? 16 : 20; }
    void paint(QPainter& p, const QRectF& slot) const;
};

// Shows a tooltip after the pointer has rested on the same target for a while.
class QUILTA_APP_EXPORT KCalHoverTip : public QObject {
    Q_OBJECT
public:
    explicit KCalHoverTip(QWidget* owner, int delayMs);
    // The pointer is over a target (an identity and its plain text); an empty key hides.
    void hover(const QString& key, const QString& plain, const QPoint& globalPos);
    void leave() { hover(QString(), QString(), QPoint()); }
    QString pendingText() const { return text_; }

private:
    QWidget* owner_;
    QTimer timer_;
    QString key_;
    QString text_;
    QPoint pos_;
};

// Scroll state of the item lines of one month cell. Owned by the view that paints the cell; the
// fade flag flips only when the overflow changes, so scrolling repaints the cell alone.
class QUILTA_APP_EXPORT KCalCellScroll {
public:
    // Lays out: the visible height and the height of the lines (2 px are added below them).
    // Answers whether the fade flag flipped.
    bool setExtent(double viewport, double lines);
    // Scrolls by dy, clamped to the ends. Answers whether the offset changed.
    bool scrollBy(double dy);
    double offset() const { return offset_; }
    double maxOffset() const;
    bool fade() const { return fade_; }
    // Recomputes the fade flag: more lies below unless the offset is within 2 px of the end.
    // Answers whether it flipped.
    bool check();
    // Paints the lines (drawn by `content` in cell coordinates shifted by the offset) inside
    // `rect`, with the 6 px scroll bar and, while more lies below, the bottom fade.
    void paint(QPainter& p, const QRectF& rect, const std::function<void(QPainter&)>& content) const;

private:
    double viewport_ = 0;
    double content_ = 0;
    double offset_ = 0;
    bool fade_ = false;
};

}  // namespace quilta
