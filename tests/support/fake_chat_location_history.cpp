// The fake chat server's history, team and delete answers (see fake_chat_location.h).
#include "support/fake_chat_location.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>

#include <algorithm>

namespace quilta::test {

namespace {

// Text that carries no offset is read as local time, while a trailing Z means UTC, so the same
// digits can give two different moments. Filtering, sorting and day names all rest on this value.
qint64 fakeHistMs(const QJsonObject& record) {
    return QDateTime::fromString(record.value(QStringLiteral("created_at")).toString(), Qt::ISODate).toMSecsSinceEpoch();
}

// The day is the local calendar day of the machine running the test: 2024-05-03T23:30:00Z falls on
// 2024-05-04 at UTC+9.
QString fakeHistDate(const QJsonObject& record) {
    return QDateTime::fromMSecsSinceEpoch(fakeHistMs(record)).toLocalTime().date().toString(Qt::ISODate);
}

// "today" compares local calendar dates, while the other periods are rolling windows counted back
// from nowMs. Text other than "today" and "30d", the empty string included, means 7 days.
bool fakeHistInPeriod(const QJsonObject& record, const QString& period, qint64 nowMs) {
    const qint64 at = fakeHistMs(record);
    if (period == QLatin1String("today"))
        return QDateTime::fromMSecsSinceEpoch(at).toLocalTime().date() == QDateTime::fromMSecsSinceEpoch(nowMs).toLocalTime().date();
    const qint64 days = period == QLatin1String("30d") ? 30 : 7;
    // The limit is inclusive, so a record exactly 604800000 ms old still belongs to the 7 days. A
    // record later than nowMs gives a negative age and passes too.
    return nowMs - at <= days * 86400000LL;
}

// Counts records per value of key. The separate list keeps the order of first appearance, which a
// QHash would not: mac, win, mac gives mac 2, then win 1. Records without the key are counted
// under an empty id.
QJsonArray fakeHistFacets(const QList<QJsonObject>& records, const QString& key) {
    QStringList order;
    QHash<QString, int> counts;
    for (const QJsonObject& r : records) {
        const QString id = r.value(key).toString();
        if (!counts.contains(id)) order << id;
        ++counts[id];
    }
    QJsonArray out;
    for (const QString& id : order) out.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("count"), counts.value(id)}});
    return out;
}

// The group's place and country in the request's language: the Japanese forms for "jp" (the place
// for "zh" too), where the record has them.
QJsonValue fakeHistNamed(const QJsonObject& record, const QString& key, bool japanese) {
    // An empty "_ja" text counts as absent, so the plain field is used then.
    const QJsonValue own = record.value(key + QStringLiteral("_ja"));
    return japanese && !own.toString().isEmpty() ? own : record.value(key);
}

// Needs at least one record, newest first: "to" is taken from the first and "from" from the last.
// Place, country and coordinates come from the newest record alone.
QJsonObject fakeHistGroup(const QList<QJsonObject>& records, const QString& uiLang) {
    const QJsonObject& first = records.first();
    const bool ja = uiLang == QLatin1String("jp") || uiLang == QLatin1String("ja");
    // Only "lat" decides this, and "lng" is then copied along with it.
    const bool ipOnly = !first.contains(QStringLiteral("lat"));
    QJsonArray items;
    QJsonArray platforms;
    QSet<QString> seen;
    for (const QJsonObject& r : records) {
        items.append(QJsonObject{{QStringLiteral("created_at"), r.value(QStringLiteral("created_at"))},
                                 {QStringLiteral("os"), r.value(QStringLiteral("os"))},
                                 {QStringLiteral("app"), r.value(QStringLiteral("app"))},
                                 {QStringLiteral("policy"), r.value(QStringLiteral("policy"))}});
        const QString os = r.value(QStringLiteral("os")).toString();
        if (!seen.contains(os)) {
            seen.insert(os);
            platforms.append(os);
        }
    }
    QJsonObject group{{QStringLiteral("key"), first.value(QStringLiteral("place_key"))},
                      {QStringLiteral("count"), int(records.size())},
                      {QStringLiteral("from"), records.last().value(QStringLiteral("created_at"))},
                      {QStringLiteral("to"), first.value(QStringLiteral("created_at"))},
                      {QStringLiteral("place"), fakeHistNamed(first, QStringLiteral("place"), ja || uiLang == QLatin1String("zh"))},
                      {QStringLiteral("country_code"), first.value(QStringLiteral("country_code"))},
                      {QStringLiteral("country_name"), fakeHistNamed(first, QStringLiteral("country_name"), ja)},
                      {QStringLiteral("ip_only"), ipOnly},
                      {QStringLiteral("platforms"), platforms},
                      {QStringLiteral("items"), items}};
    if (!ipOnly) {
        group.insert(QStringLiteral("lat"), first.value(QStringLiteral("lat")));
        group.insert(QStringLiteral("lng"), first.value(QStringLiteral("lng")));
    }
    return group;
}

}  // namespace

// Filters by period, then by app and platform, cuts one page of records and only then groups it by
// day and place. A day that crosses a page border therefore appears on both pages, each time with
// the count of that page's part.
Reply FakeChatLocation::historyDays(const Who& who, const RecordedRequest& r) {
    ++historyRequests_;
    // A null user_id selects the caller's own history. Text that is no number reads as user 0.
    const qint64 uid = r.value(QStringLiteral("user_id")).isNull() ? who.id : r.value(QStringLiteral("user_id")).toLongLong();
    const QString period = r.value(QStringLiteral("period"));
    const QString platform = r.value(QStringLiteral("platform"));
    const QString app = r.value(QStringLiteral("app"));
    const QString uiLang = r.value(QStringLiteral("ui_lang"));
    QList<QJsonObject> all = history.value(uid);
    // Sorts a copy, so the scripted history keeps its order. Records with equal times stay in the
    // order they were scripted.
    std::stable_sort(all.begin(), all.end(), [](const QJsonObject& a, const QJsonObject& b) { return fakeHistMs(a) > fakeHistMs(b); });
    QList<QJsonObject> inPeriod;
    for (const QJsonObject& rec : all)
        if (fakeHistInPeriod(rec, period, now())) inPeriod << rec;
    // Each facet list ignores its own filter, so the other choices stay visible. With win/A, mac/A
    // and win/B and platform "win", the platforms are win 2 and mac 1, the apps A 1 and B 1, and
    // two records are shown.
    QList<QJsonObject> byApp, byPlatform, shown;
    for (const QJsonObject& rec : inPeriod) {
        const bool appOk = app.isEmpty() || rec.value(QStringLiteral("app")).toString() == app;
        const bool platformOk = platform.isEmpty() || rec.value(QStringLiteral("os")).toString() == platform;
        if (appOk) byApp << rec;
        if (platformOk) byPlatform << rec;
        if (appOk && platformOk) shown << rec;
    }
    // A missing or negative offset starts at 0. The page holds at least one record, so following
    // "next" always moves forward.
    const int offset = qMax(0, r.value(QStringLiteral("offset")).toInt());
    const int size = qMax(1, historyPageSize);
    const QList<QJsonObject> page = shown.mid(offset, size);
    QJsonArray days;
    QString date;
    QJsonArray groups;
    int dayCount = 0;
    QList<QJsonObject> run;
    // The check for an empty run matters because fakeHistGroup reads the first and last record,
    // and closeDay also calls this before any record was added.
    const auto closeRun = [&] {
        if (!run.isEmpty()) groups.append(fakeHistGroup(run, uiLang));
        run.clear();
    };
    // The open run has to be closed first, or the day would lose its last group. The empty date
    // before the first record adds no day.
    const auto closeDay = [&] {
        closeRun();
        if (!date.isEmpty())
            days.append(QJsonObject{{QStringLiteral("date"), date}, {QStringLiteral("count"), dayCount}, {QStringLiteral("groups"), groups}});
        groups = QJsonArray();
        dayCount = 0;
    };
    for (const QJsonObject& rec : page) {
        const QString d = fakeHistDate(rec);
        if (d != date) {
            closeDay();
            date = d;
        }
        // Only neighbours share a group: places A, A, B, A give three groups. A change of day has
        // already emptied the run, so a group never spans two days.
        if (!run.isEmpty() && run.first().value(QStringLiteral("place_key")) != rec.value(QStringLiteral("place_key"))) closeRun();
        run << rec;
        ++dayCount;
    }
    // No later record closes the last day, so it is closed here. An empty page adds nothing.
    closeDay();
    // The facets cover the whole period rather than this page, and the retention is the caller's
    // even when another user's history is shown.
    QJsonObject reply{{QStringLiteral("ok"), true},
                      {QStringLiteral("days"), days},
                      {QStringLiteral("facets"), QJsonObject{{QStringLiteral("platforms"), fakeHistFacets(byApp, QStringLiteral("os"))},
                                                             {QStringLiteral("apps"), fakeHistFacets(byPlatform, QStringLiteral("app"))}}},
                      {QStringLiteral("retention_days"), prefsFor(who.id).value(QStringLiteral("retention_days"))}};
    // With 45 records and a page size of 20, offset 20 gives "next" 40, and offset 40 gives none.
    if (offset + size < shown.size()) reply.insert(QStringLiteral("next"), QJsonObject{{QStringLiteral("offset"), offset + size}});
    return Reply::json(reply);
}

// A teamItems callback replaces the whole list. Without it, only users whose prefs hold "last" are
// listed. The interval and retention are the caller's own in both cases.
Reply FakeChatLocation::team(const Who& who) {
    QJsonArray items;
    if (teamItems) {
        items = teamItems();
    } else {
        for (auto it = prefs_.constBegin(); it != prefs_.constEnd(); ++it)
            if (it->contains(QStringLiteral("last")))
                items.append(QJsonObject{{QStringLiteral("user_id"), it.key()},
                                         {QStringLiteral("enabled"), it->value(QStringLiteral("enabled"))},
                                         {QStringLiteral("last"), it->value(QStringLiteral("last"))}});
    }
    const QJsonObject& prefs = prefsFor(who.id);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                   {QStringLiteral("items"), items},
                                   {QStringLiteral("interval_min"), prefs.value(QStringLiteral("interval_min"))},
                                   {QStringLiteral("retention_days"), prefs.value(QStringLiteral("retention_days"))}});
}

Reply FakeChatLocation::deleteHistory(const Who& who) {
    QJsonObject& prefs = prefsFor(who.id);
    // Counted before the removal, which would leave 0 to report.
    const int count = int(history.value(who.id).size());
    history.remove(who.id);
    prefs.remove(QStringLiteral("last"));
    // The reply is built on a copy, so "ok" and "deleted" stay out of the kept prefs, while the
    // removal of "last" above does change them.
    QJsonObject out = prefs;
    out.insert(QStringLiteral("ok"), true);
    if (deleteReportsCount) out.insert(QStringLiteral("deleted"), count);
    return Reply::json(out);
}

}  // namespace quilta::test
