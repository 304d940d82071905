#pragma once
// Records of the business calendar ("api/mobile/quilta_work.php" action=calendar) and the
// business platform's clock. The platform keeps its times as wall-clock readings in Japan time
// (UTC+9 all year); these readers never convert them into the machine's zone, and "today" comes
// from dorvexNow, never from the machine's own date.
#include "api/work/work_records.h"
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QRgb>

#include <optional>

namespace quilta {

// The current business date-time: the injectable clock's instant in UTC plus 9 hours, as a
// zone-less reading (year … second; milliseconds dropped).
QUILTA_APP_EXPORT QDateTime dorvexNow();
// A server date-time text read from its start ("yyyy-MM-dd[T ]HH:mm[:ss]" after trimming;
// whatever follows is ignored) as a zone-less reading; out-of-range fields carry over. None when
// the text does not start with that form.
QUILTA_APP_EXPORT std::optional<QDateTime> dorvexWall(const QString& text);

// One kind of calendar entry the sidebar lists.
class QUILTA_APP_EXPORT CalSource {
public:
    CalSource() = default;
    explicit CalSource(QJsonObject raw) : raw_(std::move(raw)) {}
    const QJsonObject& raw() const { return raw_; }
    QString type() const;
    QString label() const;
    QRgb accent() const;  // 0xFF64748B when unreadable
    bool operator==(const CalSource& o) const { return raw_ == o.raw_; }

private:
    QJsonObject raw_;
};

// One entry of the calendar.
class QUILTA_APP_EXPORT CalItem {
public:
    CalItem() = default;
    explicit CalItem(QJsonObject raw) : raw_(std::move(raw)) {}
    const QJsonObject& raw() const { return raw_; }

    QString id() const;
    QString title() const;
    QString subtitle() const;
    QString description() const;
    // "calendarType", else "type", else "event".
    QString type() const;
    QString typeLabel() const;
    QString source() const;
    qint64 sourceId() const;
    QString dateKey() const;
    QString assignedName() const;
    bool closed() const;
    QRgb accent() const;  // 0xFF1D4ED8 when unreadable
    // A non-empty "timeLabel".
    bool hasTime() const;
    // "time" is exactly "00:00 - 23:59" after trimming.
    bool allDay() const;
    std::optional<QDateTime> start() const;
    std::optional<QDateTime> end() const;
    // "view_url" when present and not null, else "site_url".
    QString webUrl() const;
    QString location() const;
    QString statusLabel() const;
    QRgb statusFg() const;  // 0xFF475569
    QRgb statusBg() const;  // 0x1F475569
    QRgb surface() const;   // 0x1F1D4ED8

    bool operator==(const CalItem& o) const { return raw_ == o.raw_; }

private:
    QJsonObject raw_;
};

// The reply of the action "calendar"; its lists are decoded once.
class QUILTA_APP_EXPORT CalendarRange {
public:
    CalendarRange() = default;
    explicit CalendarRange(QJsonObject raw);

    const QJsonObject& raw() const { return raw_; }
    const QList<CalItem>& events() const { return events_; }
    const QList<CalSource>& sources() const { return sources_; }
    const QHash<QString, QString>& labels() const { return labels_; }

    // The server's label of the key when non-empty, else `fallback`.
    QString l(const QString& key, const QString& fallback) const;
    bool canCreate() const;
    QString webUrl() const;
    // 0 = Sunday … 6 = Saturday; Monday to Friday when the reply gives none in range.
    QSet<int> openWeekdays() const;
    // Day key (as sent) → that day's mark map.
    QHash<QString, QJsonObject> holidays() const;

    bool operator==(const CalendarRange& o) const { return raw_ == o.raw_; }

private:
    QJsonObject raw_;
    QList<CalItem> events_;
    QList<CalSource> sources_;
    QHash<QString, QString> labels_;
};

}  // namespace quilta

Q_DECLARE_METATYPE(quilta::CalItem)
