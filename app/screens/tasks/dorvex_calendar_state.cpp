/*
 * Holds what the calendar screen shows: the view, the anchor day, the loaded documents and the
 * filters. Navigation sets view or anchor and calls reload(); load() then requests the range or
 * year they name and stores the answer in range or yearDoc. Filter methods touch only hiddenTypes
 * and hideClosed, since visible() and yearCounts() filter data already in memory. Both ways emit
 * changed, on which listeners read the values again. restore() belongs before the first reload(),
 * as the stored view decides what is loaded.
 */
#include "screens/tasks/dorvex_calendar_state.h"

#include "api/work/work_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "platform/prefs.h"
#include "widgets/icons.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

#include <algorithm>
#include <limits>

namespace quilta {

namespace {

QDateTime dcsMidnight(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

KCalDayMark dcsMark(const QJsonObject& m) {
    KCalDayMark mark;
    mark.name = asStr(m.value(QLatin1String("name")));
    mark.isHoliday = asBool(m.value(QLatin1String("is_holiday")), true);
    mark.color = QColor::fromRgba(hexColor(asStr(m.value(QLatin1String("color"))), 0xFFDC2626));
    return mark;
}

// One icon per name (the views tint it in the item's accent).
QIcon dcsIcon(const QString& name) {
    static QHash<QString, QIcon> made;
    auto it = made.constFind(name);
    if (it == made.constEnd()) it = made.insert(name, makeIcon(name, 14, QColor(Qt::black)));
    return *it;
}

}  // namespace

const QStringList& DorvexCalendarState::taskTypes() {
    static const QStringList types{QStringLiteral("task"),        QStringLiteral("task_bug"),
                                   QStringLiteral("task_board"),  QStringLiteral("task_maintenance"),
                                   QStringLiteral("task_idea"),   QStringLiteral("task_suggestion"),
                                   QStringLiteral("task_translation")};
    return types;
}

// Demands and the task types are points in time: toK() drops their end and never marks them
// all-day. The type called "deadline" is not among them.
bool DorvexCalendarState::isDeadlineType(const QString& type) {
    return type == QLatin1String("demand") || taskTypes().contains(type);
}

const QList<CalSourceGroup>& DorvexCalendarState::groups() {
    static const QList<CalSourceGroup> all{
        {QStringLiteral("events"), QStringLiteral("calendar_tab_events"), "Eventos", "イベント", "Events",
         {QStringLiteral("event"), QStringLiteral("external"), QStringLiteral("deadline"), QStringLiteral("absence")}},
        {QStringLiteral("meeting"), QStringLiteral("meetings_title"), "Reuniões", "会議", "Meetings", {QStringLiteral("meeting")}},
        {QStringLiteral("visit"), QStringLiteral("calendar_event_type_visit"), "Visita", "訪問", "Visit", {QStringLiteral("visit")}},
        {QStringLiteral("tasks"), QStringLiteral("calendar_filter_tasks"), "Mostrar tarefas", "タスクを表示", "Show tasks", taskTypes()},
        {QStringLiteral("demand"), QStringLiteral("calendar_filter_demands"), "Mostrar demandas", "案件を表示", "Show demands",
         {QStringLiteral("demand")}},
    };
    return all;
}

// The set that toggleAll() hides, free of duplicates. A type outside the groups is not in it and
// so stays visible.
QStringList DorvexCalendarState::groupTypes() {
    QStringList out;
    for (const CalSourceGroup& g : groups())
        for (const QString& t : g.types)
            if (!out.contains(t)) out.append(t);
    return out;
}

// Takes the first rule with a word inside the lower-cased name, so rule order decides when several
// fit. "fa-list-check" gives "checklist"; a name with no known word gives "event".
QString DorvexCalendarState::faIcon(const QString& name) {
    struct Rule {
        const char* words[2];
        const char* icon;
    };
    static const Rule rules[] = {
        {{"bug", nullptr}, "bug_report"},         {{"lightbulb", nullptr}, "lightbulb"},
        {{"diagram", "project"}, "account_tree"}, {{"handshake", nullptr}, "handshake"},
        {{"route", nullptr}, "route"},            {{"umbrella", nullptr}, "umbrella"},
        {{"wrench", "tools"}, "build"},           {{"language", nullptr}, "translate"},
        {{"list", "check"}, "checklist"},
    };
    const QString lower = name.toLower();
    for (const Rule& r : rules)
        for (const char* w : r.words)
            if (w && lower.contains(QLatin1String(w))) return QString::fromLatin1(r.icon);
    return QStringLiteral("event");
}

DorvexCalendarState::DorvexCalendarState(QObject* parent) : QObject(parent) {
    anchor = today();
    miniMonth = anchor;
}

// QPointers to this object are cleared only later, in ~QObject; the flag already makes current()
// false in between.
DorvexCalendarState::~DorvexCalendarState() { mounted_ = false; }

QDate DorvexCalendarState::today() const { return dorvexNow().date(); }

// Reads the four saved settings without a signal or a load. Repeated hidden types are dropped, and
// a view name that matches none of the five leaves Month in place.
void DorvexCalendarState::restore() {
    Prefs& p = Prefs::I();
    QStringList hidden;
    for (const QString& t : p.getStringList(QString::fromLatin1(kPrefHidden)))
        if (!hidden.contains(t)) hidden.append(t);
    hiddenTypes = hidden;
    hideClosed = p.getBool(QString::fromLatin1(kPrefHideClosed), true);
    workdaysOnly = p.getBool(QString::fromLatin1(kPrefWorkdays), false);
    const QString stored = p.getString(QString::fromLatin1(kPrefView), QStringLiteral("month"));
    view = KCalView::Month;
    for (KCalView v : {KCalView::Day, KCalView::Week, KCalView::Month, KCalView::List, KCalView::Year})
        if (kcalViewName(v) == stored) {
            view = v;
            break;
        }
}

void DorvexCalendarState::savePrefs() const {
    Prefs& p = Prefs::I();
    p.setStringList(QString::fromLatin1(kPrefHidden), hiddenTypes);
    p.setBool(QString::fromLatin1(kPrefHideClosed), hideClosed);
    p.setBool(QString::fromLatin1(kPrefWorkdays), workdaysOnly);
    p.setString(QString::fromLatin1(kPrefView), kcalViewName(view));
}

// Names the data that view and anchor need: "Y2025" for a year, else the visible range's start and
// end joined by "|". Two views with the same visible range share a key, so switching between them
// needs no new request once it is loaded.
QString DorvexCalendarState::loadKey() const {
    if (view == KCalView::Year) return QStringLiteral("Y") + QString::number(anchor.year());
    const KCalRange r = kcalVisibleRange(view, anchor);
    return kcalKey(r.start) + QLatin1Char('|') + kcalKey(r.end);
}

void DorvexCalendarState::reload(bool force) { fireAndForget(load(force)); }

QCoro::Task<void> DorvexCalendarState::load(bool force) {
    // The task can outlive this object, so after each wait the code asks current() before it
    // touches a member.
    QPointer<DorvexCalendarState> self(this);
    const QString key = loadKey();
    // The data is already here, but view or anchor may have changed, so listeners are still told.
    if (!force && key == loadedKey && hasData()) {
        emit changed();
        co_return;
    }
    // Each new request takes the next number; an older one then fails current() and drops its
    // answer.
    const int gen = ++generation;
    loading = true;
    error.reset();
    emit changed();
    const auto current = [self, gen] { return self && self->mounted_ && self->generation == gen; };
    const bool yearView = view == KCalView::Year;
    const QDate at = anchor;
    try {
        if (yearView) {
            // A kept copy fills the page only while yearDoc is empty. It leaves loadedKey alone,
            // so the key counts as loaded only with the live answer.
            const std::function<void(const QJsonObject&)> onCached = [self, current](const QJsonObject& kept) {
                if (!current() || self->yearDoc) return;
                self->yearDoc = kept;
                self->loading = false;
                emit self->changed();
            };
            const int year = at.year();
            QJsonObject doc = co_await WorkApi::calendarYear(year, onCached);
            if (!current()) co_return;
            if (!range) {
                // Sources, labels, rights and open weekdays come with a range: the anchor's month.
                const QDate first(at.year(), at.month(), 1);
                const QString from = kcalKey(first);
                // The last day is found by stepping back from the next month's first: for February
                // that is 1 March less a day, so 28 or 29.
                const QString to = kcalKey(first.addMonths(1).addDays(-1));
                const std::function<void(const CalendarRange&)> noCopy;
                CalendarRange month = co_await WorkApi::calendar(from, to, noCopy);
                if (!current()) co_return;
                range = std::move(month);
            }
            yearDoc = std::move(doc);
        } else {
            const KCalRange r = kcalVisibleRange(view, at);
            const QString from = kcalKey(r.start);
            const QString to = kcalKey(r.end);
            const std::function<void(const CalendarRange&)> onCached = [self, current](const CalendarRange& kept) {
                if (!current() || self->range) return;
                self->range = kept;
                self->loading = false;
                emit self->changed();
            };
            CalendarRange live = co_await WorkApi::calendar(from, to, onCached);
            if (!current()) co_return;
            range = std::move(live);
        }
        // Set on success only, so a failed load of a new key is requested again next time.
        loadedKey = key;
        loading = false;
        emit changed();
    } catch (const ApiException& e) {
        if (!current()) co_return;
        // A refused login or right drops the data held so far; after other errors it stays, next
        // to the message.
        if (e.status() == 401 || e.status() == 403) {
            range.reset();
            yearDoc.reset();
        }
        error = e.message();
        loading = false;
        emit changed();
    } catch (const std::exception& e) {
        if (!current()) co_return;
        error = QString::fromUtf8(e.what());
        loading = false;
        emit changed();
    }
}

QString DorvexCalendarState::l(const QString& key, const char* pt, const char* ja, const char* en) const {
    // The prefix is needed, as a plain tr would find QObject::tr. Once a range is loaded, its own
    // label for the key wins over this built-in text.
    const QString fallback = quilta::tr(pt, ja, en);
    return range ? range->l(key, fallback) : fallback;
}

KCalItem DorvexCalendarState::toK(const CalItem& item) const {
    KCalItem k;
    const QString type = item.type();
    const bool deadline = isDeadlineType(type);
    k.id = asStr(item.raw().value(QLatin1String("id")));
    k.title = item.title();
    // Without a start the item goes to midnight of its dateKey, or of the anchor if that does not
    // parse.
    if (const std::optional<QDateTime> s = item.start()) {
        k.start = *s;
    } else {
        const QDate day = QDate::fromString(item.dateKey(), QStringLiteral("yyyy-MM-dd"));
        k.start = dcsMidnight(day.isValid() ? day : anchor);
    }
    if (!deadline) k.end = item.end();
    const bool allDay = item.allDay();
    k.allDay = !deadline && allDay;
    // 23:59 is read as "no set time": such an item is not timed, while one at 10:00 is, if it has
    // a time and is not all-day.
    const QTime t = k.start.time();
    // A deadline with a time keeps it: the list shows "10:00", not "All day", and the week puts it
    // at 10:00 in the hour grid.
    k.timed = item.hasTime() && !allDay && !(t.hour() == 23 && t.minute() == 59);
    k.deadline = deadline;
    k.accent = QColor::fromRgba(item.accent());
    k.icon = dcsIcon(faIcon(asStr(item.raw().value(QLatin1String("icon")))));
    k.closed = item.closed();
    // The assignee takes the place of the item's own subtitle, and blank parts are left out:
    // "Visit" with no assignee and the subtitle "Room 2" gives "Visit · Room 2".
    QStringList parts;
    const QString assigned = asStr(item.raw().value(QLatin1String("assignedUserName")));
    for (const QString& part : {item.typeLabel(), assigned.isEmpty() ? item.subtitle() : assigned})
        if (!part.trimmed().isEmpty()) parts.append(part);
    k.subtitle = parts.join(QStringLiteral(" · "));
    k.payload = QVariant::fromValue(item);
    return k;
}

QList<CalItem> DorvexCalendarState::visible() const {
    QList<CalItem> out;
    if (!range) return out;
    for (const CalItem& e : range->events()) {
        if (!hiddenTypes.isEmpty() && hiddenTypes.contains(e.type())) continue;
        if (hideClosed && e.closed()) continue;
        out.append(e);
    }
    return out;
}

QList<KCalItem> DorvexCalendarState::visibleK() const {
    QList<KCalItem> out;
    const QList<CalItem> items = visible();
    out.reserve(items.size());
    for (const CalItem& e : items) out.append(toK(e));
    return out;
}

// The range goes in last, so for a day present in both documents its mark replaces the year's.
KCalMarks DorvexCalendarState::marks() const {
    KCalMarks out;
    if (yearDoc) {
        const QJsonObject h = asMap(yearDoc->value(QLatin1String("holidays")));
        for (auto it = h.begin(); it != h.end(); ++it) out.insert(it.key(), dcsMark(asMap(it.value())));
    }
    if (range) {
        const QJsonObject h = asMap(range->raw().value(QLatin1String("holidays")));
        for (auto it = h.begin(); it != h.end(); ++it) out.insert(it.key(), dcsMark(asMap(it.value())));
    }
    return out;
}

// Each type holds a pair: the first number counts in any case, the second only if closed items are
// shown. A day with event [3, 2] and task [1, 4] gives 4 with hideClosed and 10 without; with task
// hidden as well, 3 and 5. Days that sum to 0 are left out.
QHash<QString, int> DorvexCalendarState::yearCounts() const {
    QHash<QString, int> out;
    if (!yearDoc) return out;
    const QJsonObject counts = asMap(yearDoc->value(QLatin1String("counts")));
    for (auto day = counts.begin(); day != counts.end(); ++day) {
        const QJsonObject byType = asMap(day.value());
        qint64 sum = 0;
        for (auto t = byType.begin(); t != byType.end(); ++t) {
            if (hiddenTypes.contains(t.key())) continue;
            const QJsonArray pair = t.value().isArray() ? t.value().toArray() : QJsonArray();
            sum += pair.isEmpty() ? 0 : asInt(pair.at(0));
            if (!hideClosed) sum += pair.size() < 2 ? 0 : asInt(pair.at(1));
        }
        if (sum > 0) out.insert(day.key(), int(std::min<qint64>(sum, std::numeric_limits<int>::max())));
    }
    return out;
}

KCalWeekdays DorvexCalendarState::openWeekdays() const {
    if (range) return range->openWeekdays();
    return {1, 2, 3, 4, 5};
}

const KCalLabels& DorvexCalendarState::labels() {
    if (AppLang::current() == QLatin1String("tl")) return KCalLabels::of(QStringLiteral("tl"));
    return KCalLabels::of(AppLang::baseCode());
}

// Keeps the anchor. load() emits changed whether or not it needs a request, so no emit is needed
// here.
void DorvexCalendarState::setView(KCalView next) {
    view = next;
    savePrefs();
    reload();
}

void DorvexCalendarState::goToday() {
    anchor = today();
    miniMonth = anchor;
    reload();
}

void DorvexCalendarState::go(int delta) {
    switch (view) {
    case KCalView::Month:
    case KCalView::List:
        // Starts from day 1, as addMonths shortens late days: 31 January plus one month is 28 or
        // 29 February, and later steps would keep that day.
        anchor = QDate(anchor.year(), anchor.month(), 1).addMonths(delta);
        break;
    case KCalView::Week:
        anchor = anchor.addDays(7 * delta);
        break;
    case KCalView::Day:
        anchor = anchor.addDays(delta);
        break;
    case KCalView::Year:
        // Day 1 again: 29 February does not exist in most years and would give an invalid date.
        anchor = QDate(anchor.year() + delta, anchor.month(), 1);
        break;
    }
    miniMonth = anchor;
    reload();
}

void DorvexCalendarState::openDay(const QDate& day) {
    anchor = day;
    miniMonth = day;
    view = KCalView::Day;
    savePrefs();
    reload();
}

void DorvexCalendarState::openMonth(const QDate& day) {
    anchor = QDate(day.year(), day.month(), 1);
    miniMonth = anchor;
    view = KCalView::Month;
    savePrefs();
    reload();
}

void DorvexCalendarState::setWorkdaysOnly(bool on) {
    workdaysOnly = on;
    savePrefs();
    emit changed();
}

// Turns the mini month alone; the anchor and the main view stay, and nothing is saved.
void DorvexCalendarState::setMiniMonth(const QDate& firstOfMonth) {
    miniMonth = firstOfMonth;
    emit changed();
}

QStringList DorvexCalendarState::presentTypes() const {
    QStringList out;
    if (range)
        for (const CalItem& e : range->events()) {
            const QString t = e.type();
            if (!out.contains(t)) out.append(t);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// A task source needs at least one item in the range; plain "task" is exempt and shows whenever
// the range lists it.
QList<CalSource> DorvexCalendarState::taskSources() const {
    QList<CalSource> out;
    if (!range) return out;
    const QStringList present = presentTypes();
    for (const CalSource& s : range->sources()) {
        const QString t = s.type();
        if (taskTypes().contains(t) && (present.contains(t) || t == QLatin1String("task"))) out.append(s);
    }
    return out;
}

QColor DorvexCalendarState::colorOf(const QString& type) const {
    if (range)
        for (const CalSource& s : range->sources())
            if (s.type() == type) return QColor::fromRgba(s.accent());
    return QColor::fromRgba(0xFF94A3B8);
}

QString DorvexCalendarState::labelOf(const QString& type) const {
    if (range)
        for (const CalSource& s : range->sources())
            if (s.type() == type) return s.label();
    return type;
}

QString DorvexCalendarState::groupLabel(const CalSourceGroup& group) const { return l(group.key, group.pt, group.ja, group.en); }

// One visible type is enough: the tasks group with six of its seven types hidden still counts as
// on, so toggleGroup() hides the last one, and the next call shows all seven.
bool DorvexCalendarState::groupOn(const CalSourceGroup& group) const {
    for (const QString& t : group.types)
        if (!hiddenTypes.contains(t)) return true;
    return false;
}

// No reload, as the range holds the hidden items too. Listeners run first, then the settings are
// saved.
void DorvexCalendarState::filterChanged() {
    emit changed();
    savePrefs();
}

void DorvexCalendarState::toggleGroup(const CalSourceGroup& group) {
    if (groupOn(group)) {
        for (const QString& t : group.types)
            if (!hiddenTypes.contains(t)) hiddenTypes.append(t);
    } else {
        for (const QString& t : group.types) hiddenTypes.removeAll(t);
    }
    filterChanged();
}

void DorvexCalendarState::toggleType(const QString& type) {
    if (hiddenTypes.contains(type)) hiddenTypes.removeAll(type);
    else hiddenTypes.append(type);
    filterChanged();
}

void DorvexCalendarState::toggleHideClosed() {
    hideClosed = !hideClosed;
    filterChanged();
}

// Goes back to the defaults that restore() uses when nothing is stored, so closed items stay
// hidden even here.
void DorvexCalendarState::showAllEvents() {
    hiddenTypes.clear();
    hideClosed = true;
    filterChanged();
}

// One hidden type is enough to clear the list; the group types are hidden only from an empty one.
// hideClosed is left as it is.
void DorvexCalendarState::toggleAll() {
    if (hiddenTypes.isEmpty()) hiddenTypes = groupTypes();
    else hiddenTypes.clear();
    filterChanged();
}

}  // namespace quilta
