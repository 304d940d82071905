/*
 * Serves an announcements page and its mark-read action from a list of JSON records in memory. A
 * GET takes the next scripted delay and status, filters the records, and hashes the result into a
 * revision that lets a client with the same page get a short "unchanged" reply. A POST edits the
 * record in place, so the next GET of a page showing it has new content and a new revision. One
 * installed object can hand requests on to others, each with its own records and scripts.
 */
#include "support/fake_business_announcements.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace quilta::test {

// The handlers keep pointers to this object, and server_ points at the server, so install the
// object where it will stay: a copy made afterwards is not the one that answers.
void FakeBusinessAnnouncements::install(FakeHttpServer& dorvex) {
    server_ = &dorvex;
    const QString path = QString::fromLatin1(kPath);
    // Chooses the object that answers, afresh for each request. Only the installed object's
    // forRequest is asked; one set on the chosen object has no effect. The chosen object uses its
    // own items, delays, statuses and `marked` list.
    const auto reader = [this](const RecordedRequest& r) {
        FakeBusinessAnnouncements* other = forRequest ? forRequest(r) : nullptr;
        return other ? other : this;
    };
    dorvex.on(Route::get(path), [reader](const RecordedRequest& r) { return reader(r)->pageReply(r); });
    dorvex.on(Route::post(path), [reader](const RecordedRequest& r) { return reader(r)->markReply(r); });
}

// Lists the GETs the server recorded on this path, whichever reader answered them. An object that
// was only returned by forRequest has no server_ and gives an empty list.
QList<RecordedRequest> FakeBusinessAnnouncements::pageRequests() const {
    return server_ ? server_->requests(Route::get(QString::fromLatin1(kPath))) : QList<RecordedRequest>();
}

// The readers count fits the read flag: 3 while unread, 4 once read, the same step from 3 to 4
// that marking it read makes. `viewers` starts empty in both cases.
QJsonObject FakeBusinessAnnouncements::item(qint64 id, const QString& title, const QString& body, bool individual, bool read) {
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("read_by_me"), read},
            {QStringLiteral("individual"), individual},
            {QStringLiteral("scope_label"), individual ? QStringLiteral("Individual") : QStringLiteral("General")},
            {QStringLiteral("status_label"), QStringLiteral("Published")},
            {QStringLiteral("created_at"), QStringLiteral("2026-12-01 09:00")},
            {QStringLiteral("readers"), read ? 4 : 3},
            {QStringLiteral("audience"), 10},
            {QStringLiteral("viewers"), QJsonArray()}};
}

QJsonObject FakeBusinessAnnouncements::standardFilters() {
    const auto option = [](const QString& value, const QString& label) {
        return QJsonObject{{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
    };
    return {{QStringLiteral("read"), QJsonArray{option(QString(), QStringLiteral("All")), option(QStringLiteral("unread"), QStringLiteral("Unread")),
                                                option(QStringLiteral("read"), QStringLiteral("Read"))}},
            {QStringLiteral("scope"), QJsonArray{option(QStringLiteral("general"), QStringLiteral("General")),
                                                 option(QStringLiteral("individual"), QStringLiteral("Individual"))}},
            {QStringLiteral("labels"), QJsonObject{{QStringLiteral("search"), QStringLiteral("Search announcements")}}}};
}

QJsonObject FakeBusinessAnnouncements::page(const Fields& query) const {
    // A "read" parameter that is present but empty differs from a missing one. With defaultRead
    // "unread", a request without it lists unread items only, while "read=" filters nothing and
    // lists both kinds.
    const bool hasRead = std::any_of(query.cbegin(), query.cend(), [](const auto& f) { return f.first == QLatin1String("read"); });
    const QString read = hasRead ? fieldValue(query, QStringLiteral("read")) : defaultRead;
    const QString scope = fieldValue(query, QStringLiteral("scope"));
    const QString q = fieldValue(query, QStringLiteral("q"));
    QJsonArray list;
    // The filters add up, and a value they do not know excludes nothing. On the sample, read=read
    // with scope=general leaves only item 3: item 1 is unread and item 2 is individual.
    for (const QJsonObject& it : items) {
        const bool isRead = it.value(QStringLiteral("read_by_me")).toBool();
        if (read == QLatin1String("unread") && isRead) continue;
        if (read == QLatin1String("read") && !isRead) continue;
        const bool individual = it.value(QStringLiteral("individual")).toBool();
        if (scope == QLatin1String("individual") && !individual) continue;
        if (scope == QLatin1String("general") && individual) continue;
        // The search looks at the stored title and body, HTML markup included, before localize has
        // had a chance to change the page.
        if (!q.isEmpty() && !it.value(QStringLiteral("title")).toString().contains(q, Qt::CaseInsensitive) &&
            !it.value(QStringLiteral("body")).toString().contains(q, Qt::CaseInsensitive))
            continue;
        list.append(it);
    }
    QJsonObject out{{QStringLiteral("ok"), true},
            {QStringLiteral("title"), title},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("web_url"), webUrl},
            {QStringLiteral("read"), read},
            {QStringLiteral("filters"), filters},
            {QStringLiteral("labels"), labels},
            {QStringLiteral("items"), list}};
    // Runs on the finished page and before pageReply hashes it, so a page whose texts change with
    // the language gets a different revision too.
    if (localize) localize(out, fieldValue(query, QStringLiteral("ui_lang")));
    return out;
}

Reply FakeBusinessAnnouncements::pageReply(const RecordedRequest& r) {
    // Both scripts move on by one with each GET, even a failing one, so entries at the same
    // position belong together. Delays {50, 0} with statuses {0, 500} answer the first request
    // after 50 ms and fail the second at once.
    const int delay = pageDelays.isEmpty() ? 0 : pageDelays.takeFirst();
    const int status = pageStatuses.isEmpty() ? 0 : pageStatuses.takeFirst();
    if (status) return Reply::error(status, QStringLiteral("failed"), QStringLiteral("The announcements could not be loaded.")).after(delay);
    QJsonObject reply = page(r.query);
    // Hashed before "_snapshot_revision" is added; with the revision inside the hashed text, an
    // unchanged page could not be recognised by hashing it again. The hash also covers the
    // filtered items and the "read" value, so it stands for this query's page and not for the
    // whole list.
    const QString revision = QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(reply).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1).toHex());
    if (r.header("X-Quilta-Snapshot-Revision") == revision.toLatin1())
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("_snapshot_unchanged"), true}}).after(delay);
    reply.insert(QStringLiteral("_snapshot_revision"), revision);
    return Reply::json(reply).after(delay);
}

Reply FakeBusinessAnnouncements::markReply(const RecordedRequest& r) {
    const QJsonObject body = r.json.toObject();
    const qint64 id = body.value(QStringLiteral("id")).toInteger();
    // Logged before any check, so the list also holds ids of requests that go on to fail. An id
    // that is missing or not a number is logged as 0.
    marked.append(id);
    if (markStatus) return Reply::error(markStatus, QStringLiteral("failed"), QStringLiteral("Could not mark it read.")).after(markDelayMs);
    if (body.value(QStringLiteral("action")).toString() != QLatin1String("mark_read"))
        return Reply::error(400, QStringLiteral("bad_action")).after(markDelayMs);
    for (QJsonObject& it : items) {
        if (it.value(QStringLiteral("id")).toInteger() != id) continue;
        // Marking twice is harmless: the second request gets ok too, but the count and the viewers
        // change only on the first. Item 1 of the sample goes from 3 readers to 4 and stays there.
        if (!it.value(QStringLiteral("read_by_me")).toBool()) {
            it.insert(QStringLiteral("read_by_me"), true);
            it.insert(QStringLiteral("readers"), it.value(QStringLiteral("readers")).toInt() + 1);
            QJsonArray viewers = it.value(QStringLiteral("viewers")).toArray();
            viewers.append(QJsonObject{{QStringLiteral("name"), readerName}, {QStringLiteral("photo"), QString()}});
            it.insert(QStringLiteral("viewers"), viewers);
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}}).after(markDelayMs);
    }
    return Reply::error(404, QStringLiteral("not_found")).after(markDelayMs);
}

// Offers one unread general item with HTML in its body, one read individual item and one read
// general item, so the read and scope filters each have something to keep and something to drop.
FakeBusinessAnnouncements FakeBusinessAnnouncements::sample() {
    FakeBusinessAnnouncements f;
    f.filters = standardFilters();
    f.webUrl = QStringLiteral("https://dorvex.example/announcements");
    f.items = {item(1, QStringLiteral("Office closed on Friday"), QStringLiteral("<p>The office is closed.</p><p>Enjoy the break &amp; rest.</p>"), false, false),
               item(2, QStringLiteral("Your new badge"), QStringLiteral("Pick it up at the desk."), true, true),
               item(3, QStringLiteral("Fire drill"), QStringLiteral("At 10:00 in the lobby."), false, true)};
    return f;
}

}  // namespace quilta::test
