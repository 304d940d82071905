#pragma once
// The state of the business calendar tab, a plain object that tests drive without pixels: the
// view and its anchor, the filters (kept in the preferences), the range and year documents on
// screen, the loading flag and error, and the generation counter that lets only the newest load
// (its kept copy as its live reply) change the page. Today and now always come from dorvexNow,
// the business platform's clock, never from the machine's.
//
//   state.setView(KCalView::Week);   // saves the preferences, then loads unless already held
#include "api/work/calendar_records.h"
#include "app_export.h"
#include "kits/calendar/kcal_input.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <optional>

namespace quilta {

// One of the five fixed groups of calendar types of the filter list.
struct QUILTA_APP_EXPORT CalSourceGroup {
    QString id;
    QString key;  // the server's label key
    const char* pt;
    const char* ja;
    const char* en;
    QStringList types;  // the first is the group's representative type
};

class QUILTA_APP_EXPORT DorvexCalendarState : public QObject {
    Q_OBJECT
public:
    static const QStringList& taskTypes();
    // The task types and "demand": due dates, never with an end nor all day.
    static bool isDeadlineType(const QString& type);
    static const QList<CalSourceGroup>& groups();
    // Every type of the five groups, in group order.
    static QStringList groupTypes();
    // The icon name of the Material font for a server icon name (first keyword that matches).
    static QString faIcon(const QString& name);
    // Preference keys.
    static constexpr const char* kPrefHidden = "cal_hidden_types";
    static constexpr const char* kPrefHideClosed = "cal_hide_closed";
    static constexpr const char* kPrefWorkdays = "cal_workdays";
    static constexpr const char* kPrefView = "cal_view";

    explicit DorvexCalendarState(QObject* parent = nullptr);
    ~DorvexCalendarState() override;

    // ---- state ----
    KCalView view = KCalView::Month;
    bool workdaysOnly = false;
    QDate anchor;
    QDate miniMonth;
    QStringList hiddenTypes;  // a set kept in insertion order
    bool hideClosed = true;
    std::optional<CalendarRange> range;
    std::optional<QJsonObject> yearDoc;
    QString loadedKey;
    bool loading = true;
    std::optional<QString> error;
    int generation = 0;

    QDate today() const;
    // Reads the four preferences (missing or unreadable values keep their defaults).
    void restore();
    // Writes all four preferences in their order; failures are ignored.
    void savePrefs() const;
    // "Y" + year in the year view, else the visible range's first and last day joined by "|".
    QString loadKey() const;
    bool hasData() const { return view == KCalView::Year ? yearDoc.has_value() : range.has_value(); }
    // Loads the visible period (nothing but a rebuild when its data is already held, unless
    // forced). Never fails outwardly.
    QCoro::Task<void> load(bool force = false);
    void reload(bool force = false);

    // ---- what the views get ----
    QString l(const QString& key, const char* pt, const char* ja, const char* en) const;
    KCalItem toK(const CalItem& item) const;
    QList<CalItem> visible() const;
    QList<KCalItem> visibleK() const;
    KCalMarks marks() const;
    QHash<QString, int> yearCounts() const;
    KCalWeekdays openWeekdays() const;
    static const KCalLabels& labels();

    // ---- navigation ----
    void setView(KCalView next);
    void goToday();
    void go(int delta);
    void openDay(const QDate& day);
    void openMonth(const QDate& day);
    void setWorkdaysOnly(bool on);
    void setMiniMonth(const QDate& firstOfMonth);

    // ---- filters (rebuild and save, never load) ----
    QStringList presentTypes() const;  // sorted
    QList<CalSource> taskSources() const;
    QColor colorOf(const QString& type) const;
    QString labelOf(const QString& type) const;
    QString groupLabel(const CalSourceGroup& group) const;
    bool groupOn(const CalSourceGroup& group) const;
    bool typeHidden(const QString& type) const { return hiddenTypes.contains(type); }
    void toggleGroup(const CalSourceGroup& group);
    void toggleType(const QString& type);
    void toggleHideClosed();
    // "All events": nothing hidden and closed items hidden again.
    void showAllEvents();
    // The header link: "Uncheck all" (every group type hidden) or "Select all".
    void toggleAll();

    void dispose() { mounted_ = false; }
    bool mounted() const { return mounted_; }

signals:
    void changed();

private:
    void filterChanged();
    bool mounted_ = true;
};

}  // namespace quilta
