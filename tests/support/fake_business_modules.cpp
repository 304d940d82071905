/*
 * Serves list, detail, action, comment and attachment requests from hash tables that a test fills,
 * and separate documents with a chosen download behaviour. Both classes register handlers that
 * read their tables on each request, so entries changed after install() show in the next reply.
 * Report actions and new comments are written back into the same tables, where a later detail
 * request finds them. Records and comments are filed under the plural kind ("tickets/3"), while
 * attachments use the kind named in the request, singular in the sample data ("ticket/3").
 */
#include "support/fake_business_modules.h"

#include <QtCore/QJsonDocument>

namespace quilta::test {

namespace {

// Gives the member name that holds the record in a detail reply. Kinds other than quotes and
// reports fall through to "ticket".
QString recordKeyOf(const QString& kind) {
    if (kind == QLatin1String("quotes")) return QStringLiteral("quote");
    if (kind == QLatin1String("reports")) return QStringLiteral("report");
    return QStringLiteral("ticket");
}

// Turns an id into text so that a JSON number 3, a JSON string "3" and a query value "3" all
// compare equal. A missing id becomes an empty string.
QString idText(const QJsonValue& v) { return v.toVariant().toString(); }

// The search is a case-insensitive substring match: "kanto" finds a record whose client is "Kanto
// Metal". Members a record lacks read as empty text and cannot match, which lets one list of names
// serve all kinds.
bool matchesQuery(const QJsonObject& record, const QString& q) {
    if (q.isEmpty()) return true;
    for (const char* member : {"title", "subject", "code", "client", "description"})
        if (record.value(QLatin1String(member)).toString().contains(q, Qt::CaseInsensitive)) return true;
    return false;
}

// An empty scope and "all" switch the filter off. Otherwise a record without a "_scopes" array
// still passes, while one with an empty array appears only in unfiltered lists.
bool inScope(const QJsonObject& record, const QString& scope) {
    if (scope.isEmpty() || scope == QLatin1String("all")) return true;
    const QJsonValue scopes = record.value(QStringLiteral("_scopes"));
    if (!scopes.isArray()) return true;
    return scopes.toArray().contains(scope);
}

Reply forbiddenReply() {
    return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("forbidden")},
                                   {QStringLiteral("message"), QStringLiteral("Sem acesso a este módulo.")},
                                   {QStringLiteral("message_en"), QStringLiteral("No access to this module.")},
                                   {QStringLiteral("message_jp"), QStringLiteral("このモジュールへのアクセス権がありません。")}},
                       403);
}

}  // namespace

// Only the open-ended form "bytes=N-" is treated as a range. Other forms, such as "bytes=0-499" or
// "bytes=-500", get the whole body with status 200.
Reply rangedReply(const RecordedRequest& r, const QByteArray& data, const QByteArray& contentType, const QByteArray& etag) {
    const QByteArray range = r.header("Range").trimmed();
    const QByteArray ifRange = r.header("If-Range").trimmed();
    const qint64 size = data.size();
    // A non-empty If-Range must equal the etag exactly, quotes included. After the content has
    // changed, a client resuming with its old tag therefore gets the whole new body instead of a
    // tail that does not fit its first part.
    const bool rangeApplies = range.startsWith("bytes=") && range.endsWith("-") && (ifRange.isEmpty() || ifRange == etag);
    if (rangeApplies) {
        bool ok = false;
        // Cuts off the 6 characters of "bytes=" and the final dash: "bytes=100-" has 10
        // characters, so 3 are taken from position 6, giving "100". If nothing numeric remains, ok
        // is false and the whole body is sent.
        const qint64 from = range.mid(6, range.size() - 7).toLongLong(&ok);
        if (ok && from >= size) {
            Reply refused = Reply::text(QByteArray(), "text/plain", 416);
            refused.withHeader("Content-Range", "bytes */" + QByteArray::number(size));
            return refused;
        }
        // For 10 bytes and "bytes=4-" the body is the last 6 bytes and the header reads "bytes
        // 4-9/10"; the end position is inclusive, hence size - 1.
        if (ok && from >= 0) {
            Reply part = Reply::text(data.mid(from), contentType, 206);
            part.withHeader("Content-Range",
                            "bytes " + QByteArray::number(from) + "-" + QByteArray::number(size - 1) + "/" + QByteArray::number(size));
            if (!etag.isEmpty()) part.withHeader("ETag", etag);
            part.withHeader("Accept-Ranges", "bytes");
            return part;
        }
    }
    Reply whole = Reply::text(data, contentType, 200);
    if (!etag.isEmpty()) whole.withHeader("ETag", etag);
    whole.withHeader("Accept-Ranges", "bytes");
    return whole;
}

// The handlers hold a pointer to this object, so call this on the instance that will stay in
// place, not on one that is copied or moved afterwards. A copy has its own tables, and changes to
// it do not reach the installed routes.
void FakeBusinessModules::install(FakeHttpServer& dorvex) {
    for (const QString& kind : {QStringLiteral("quotes"), QStringLiteral("tickets"), QStringLiteral("reports")}) {
        // The kind is captured by value because the handler runs long after the loop variable is
        // gone.
        dorvex.on(Route::get(QStringLiteral("api/mobile/") + kind + QStringLiteral(".php")),
                  [this, kind](const RecordedRequest& r) { return listOrDetail(kind, r); });
    }
    dorvex.on(Route::post(QStringLiteral("api/mobile/reports.php")), [this](const RecordedRequest& r) { return reportAction(r); });
    dorvex.on(Route::post(QStringLiteral("api/mobile/ticket_comment.php")), [this](const RecordedRequest& r) { return ticketComment(r); });
    dorvex.on(Route::get(QStringLiteral("api/mobile/files.php")), [this](const RecordedRequest& r) { return fileList(r); });
    dorvex.on(Route::get(QStringLiteral("api/mobile/file.php")), [this](const RecordedRequest& r) { return fileBody(r); });
}

// One handler serves both forms of the GET: a non-empty id selects the detail reply, and scope,
// search and paging are then ignored. The forbidden check comes first, so a forbidden kind does
// not reveal whether an id exists.
Reply FakeBusinessModules::listOrDetail(const QString& kind, const RecordedRequest& r) {
    if (forbiddenKinds.contains(kind)) return forbiddenReply();
    const QJsonArray all = records.value(kind);
    const QString id = r.queryValue(QStringLiteral("id"));
    if (!id.isEmpty()) {
        for (const QJsonValue& v : all) {
            const QJsonObject record = v.toObject();
            if (idText(record.value(QStringLiteral("id"))) != id) continue;
            const QString key = kind + QLatin1Char('/') + id;
            // Details without a table entry take defaults: no comments, not editable and an empty
            // web address. The value() lookups add no entries to the tables.
            return Reply::json(QJsonObject{{recordKeyOf(kind), record},
                                           {QStringLiteral("comments"), comments.value(key)},
                                           {QStringLiteral("can_edit"), canEdit.value(key, false)},
                                           {QStringLiteral("web_url"), webUrls.value(key)}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("not_found")},
                                       {QStringLiteral("message"), QStringLiteral("Registro não encontrado.")}},
                           404);
    }
    const QString scope = r.queryValue(QStringLiteral("scope"));
    const QString q = r.queryValue(QStringLiteral("q"));
    QJsonArray matching;
    // Filtering comes before paging, so "total" and "has_more" count the matching records and not
    // the stored ones.
    for (const QJsonValue& v : all)
        if (inScope(v.toObject(), scope) && matchesQuery(v.toObject(), q)) matching.append(v);
    // Missing, non-numeric, zero or negative values become 1. A request without per_page therefore
    // gets one row per page.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int perPage = std::max(1, r.queryValue(QStringLiteral("per_page")).toInt());
    QJsonArray items;
    // Pages count from 1. With 45 matches and per_page 20, page 3 starts at index 40 and returns 5
    // rows, and has_more is false since 60 is not below 45. A page past the end gives an empty
    // list, not an error.
    for (qsizetype i = qsizetype(page - 1) * perPage; i < matching.size() && items.size() < perPage; ++i) items.append(matching.at(i));
    return Reply::json(QJsonObject{{QStringLiteral("items"), items},
                                   {QStringLiteral("page"), page},
                                   {QStringLiteral("total"), matching.size()},
                                   {QStringLiteral("has_more"), qsizetype(page) * perPage < matching.size()},
                                   {QStringLiteral("can_manage_all"), canManageAll.value(kind, false)},
                                   {QStringLiteral("can_create"), canCreate.value(kind, false)}});
}

// The report is looked up before the action is judged, so an unknown id answers 404 whatever the
// action, and an unknown action answers 400 only for an existing report.
Reply FakeBusinessModules::reportAction(const RecordedRequest& r) {
    if (forbiddenKinds.contains(QStringLiteral("reports"))) return forbiddenReply();
    const QJsonObject body = r.json.toObject();
    const QString action = body.value(QStringLiteral("action")).toString();
    const QString id = idText(body.value(QStringLiteral("id")));
    // This must be a reference: a copy would take the edit and leave the stored reports unchanged.
    // The subscript also creates an empty list when there is none, and the request then ends in
    // 404.
    QJsonArray& all = records[QStringLiteral("reports")];
    for (qsizetype i = 0; i < all.size(); ++i) {
        QJsonObject record = all.at(i).toObject();
        if (idText(record.value(QStringLiteral("id"))) != id) continue;
        if (action == QLatin1String("confirm_resolution")) {
            record.insert(QStringLiteral("status"), QStringLiteral("resolved"));
            record.insert(QStringLiteral("status_label"), QStringLiteral("Resolved"));
        } else if (action == QLatin1String("reopen_report")) {
            // A reason of only spaces counts as missing. The return comes before the record is
            // written back, so a refused reopening leaves the status as it was.
            if (body.value(QStringLiteral("reason")).toString().trimmed().isEmpty())
                return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("reason_required")},
                                               {QStringLiteral("message"), QStringLiteral("Informe o motivo.")},
                                               {QStringLiteral("message_en"), QStringLiteral("Give a reason.")}},
                                   422);
            record.insert(QStringLiteral("status"), QStringLiteral("reopened"));
            record.insert(QStringLiteral("status_label"), QStringLiteral("Reopened"));
        } else {
            return Reply::error(400, QStringLiteral("unknown_action"));
        }
        // record is a copy of the array element, so without this step the new status and label
        // would be lost.
        all.replace(i, record);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    return Reply::error(404, QStringLiteral("not_found"));
}

Reply FakeBusinessModules::ticketComment(const RecordedRequest& r) {
    const QJsonObject body = r.json.toObject();
    const QString text = body.value(QStringLiteral("body")).toString().trimmed();
    if (text.isEmpty())
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("empty")},
                                       {QStringLiteral("message"), QStringLiteral("Escreva um comentário.")},
                                       {QStringLiteral("message_en"), QStringLiteral("Write a comment.")}},
                           422);
    // The key has to be built as listOrDetail() builds it, plural kind included, for the comment
    // to show in the ticket's detail reply.
    const QString key = QStringLiteral("tickets/") + idText(body.value(QStringLiteral("ticket_id")));
    const QJsonObject comment{{QStringLiteral("body"), text},
                              {QStringLiteral("author"), QStringLiteral("Test User")},
                              {QStringLiteral("created_at"), QStringLiteral("2024-05-02 10:00:00")},
                              {QStringLiteral("mine"), true}};
    // The subscript creates the list for a ticket's first comment. Later ones go at the end, so
    // the order is that of arrival.
    comments[key].append(comment);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("comment"), comment}});
}

// The key is taken from the query as it stands, so "ticket" and "tickets" are different entries.
// An unknown key gives an empty list with a success status, whereas fileBody() answers 404.
Reply FakeBusinessModules::fileList(const RecordedRequest& r) {
    const QString key = r.queryValue(QStringLiteral("kind")) + QLatin1Char('/') + r.queryValue(QStringLiteral("id"));
    return Reply::json(QJsonObject{{QStringLiteral("items"), files.value(key)}});
}

Reply FakeBusinessModules::fileBody(const RecordedRequest& r) {
    const QString key = r.queryValue(QStringLiteral("kind")) + QLatin1Char('/') + r.queryValue(QStringLiteral("id")) + QLatin1Char('/') +
                        r.queryValue(QStringLiteral("att"));
    const auto it = fileBodies.constFind(key);
    if (it == fileBodies.constEnd()) return Reply::error(404, QStringLiteral("not_found"));
    // The tag is derived from the bytes, so it stays the same between requests while the body does
    // and no tag has to be stored. The quotes belong to the value that If-Range is compared with.
    const QByteArray etag = "\"" + QByteArray::number(qHash(it->first), 16) + "\"";
    return rangedReply(r, it->first, it->second, etag);
}

// The entries depend on one another through their ids, so changing an id means changing the
// matching keys for comments, flags and files. Ticket 4 has no such entries and exercises the
// defaults of a detail reply.
FakeBusinessModules FakeBusinessModules::sample() {
    FakeBusinessModules m;
    const auto tone = [](const char* fg, const char* bg) {
        return QJsonObject{{QStringLiteral("fg"), QLatin1String(fg)}, {QStringLiteral("bg"), QLatin1String(bg)}};
    };
    // The scopes make filters tell the tickets apart: "open" returns only ticket 3, "mine" returns
    // both.
    m.records[QStringLiteral("tickets")] = QJsonArray{
        QJsonObject{{"id", 3}, {"title", "Press line 2 stops at start-up"}, {"code", "OP-0003"}, {"client", "Kanto Metal"},
                    {"status", "open"}, {"status_label", "Open"}, {"status_tone", tone("#B45309", "#FEF3C7")},
                    {"priority_label", "High"}, {"responsible", "Aiko Sato"}, {"created_by", "Test User"},
                    {"department", "Maintenance"}, {"work_order_ref", "0"}, {"due_date", "2024-05-10"},
                    {"created_at", "2024-05-01 09:00:00"}, {"updated_at", "2024-05-02 08:30:00"},
                    {"description", "The line stops about a minute after start-up."}, {"file_count", 2},
                    {"tags", QJsonArray{QJsonObject{{"label", "urgent"}, {"fg", "#B91C1C"}, {"bg", "#FEE2E2"}}}},
                    {"_scopes", QJsonArray{"open", "mine"}}},
        QJsonObject{{"id", 4}, {"title", "Replace conveyor belt"}, {"code", "OP-0004"}, {"client", "Tohoku Foods"},
                    {"status", "done"}, {"status_label", "Done"}, {"responsible", "Ken Ito"},
                    {"updated_at", "2024-04-20 17:00:00"}, {"_scopes", QJsonArray{"mine"}}},
    };
    m.comments[QStringLiteral("tickets/3")] = QJsonArray{QJsonObject{
        {"body", "Checked the sensor; waiting for the part."}, {"author", "Aiko Sato"}, {"created_at", "2024-05-01 14:30:59"}, {"mine", false}}};
    m.canEdit[QStringLiteral("tickets/3")] = true;
    m.webUrls[QStringLiteral("tickets/3")] = QStringLiteral("https://dorvex.example/tickets/3");
    m.files[QStringLiteral("ticket/3")] = QJsonArray{
        QJsonObject{{"index", 0}, {"name", "manual.pdf"}, {"ext", "pdf"}, {"mime", "application/pdf"}, {"viewer", "pdf"}, {"size", 11}, {"group", "Docs"}},
        QJsonObject{{"index", 1}, {"name", "photo.png"}, {"ext", "png"}, {"mime", "image/png"}, {"viewer", "image"}, {"size", 8}},
    };
    // The body lengths, 11 and 8 bytes, must equal the "size" values listed above, and the last
    // part of each key must equal the "index".
    m.fileBodies[QStringLiteral("ticket/3/0")] = {QByteArray("%PDF-1.4\n%%"), QByteArray("application/pdf")};
    m.fileBodies[QStringLiteral("ticket/3/1")] = {QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("image/png")};
    // The amounts agree: 12.5 percent of 120000 is 15000, 120000 + 15000 + 30000 gives 165000, and
    // 10 percent tax adds 16500 for 181500. Change them together.
    m.records[QStringLiteral("quotes")] = QJsonArray{
        QJsonObject{{"id", 11}, {"title", "Stainless tank 500 L"}, {"client", "Kanto Metal"}, {"client_code", "C-101"},
                    {"type_label", "Manufacture"}, {"status", "sent"}, {"status_label", "Sent"}, {"responsible", "Ken Ito"},
                    {"contact_name", "Mr. Mori"}, {"quote_date", "2024-05-03"}, {"margin_percent", 12.5},
                    {"money", QJsonObject{{"material", 120000}, {"margin_total", 15000}, {"labor", 30000}, {"additional", 0},
                                          {"subtotal", 165000}, {"tax_percent", 10}, {"tax", 16500}, {"total", 181500}}},
                    {"items", QJsonArray{QJsonObject{{"name", "Tank body"}, {"sku", "TK-500"}, {"quantity", 1}, {"unit", "pc"},
                                                     {"unit_price", 120000}, {"total", 120000}, {"dimensions", "800 × 1200"}},
                                         QJsonObject{{"name", "Welding"}, {"minutes", 240}, {"total", 30000}}}},
                    {"_scopes", QJsonArray{"not_ordered", "awaiting_reply"}}},
    };
    m.canCreate[QStringLiteral("quotes")] = true;
    m.records[QStringLiteral("reports")] = QJsonArray{
        QJsonObject{{"id", 21}, {"subject", "Login page slow"}, {"page_title", "Sign-in"}, {"status", "awaiting_confirmation"},
                    {"status_label", "Awaiting confirmation"}, {"author", "Test User"}, {"type_label", "Bug"},
                    {"created_at", "2024-04-28 11:00:00"}, {"_scopes", QJsonArray{"mine", "awaiting"}}},
        QJsonObject{{"id", 22}, {"subject", "Typo in invoice"}, {"page_title", "Invoices"}, {"status", "corrected"},
                    {"status_label", "Corrected"}, {"author", "Test User"}, {"created_at", "2024-04-20 10:00:00"},
                    {"_scopes", QJsonArray{"mine"}}},
    };
    return m;
}

void FakeDocumentHost::install(FakeHttpServer& host) {
    host.on(Route::get(QStringLiteral("docs/*")), [this](const RecordedRequest& r) { return answer(r); });
}

Reply FakeDocumentHost::answer(const RecordedRequest& r) {
    // Takes everything from the third slash-separated part on, so "/docs/a/b.pdf" looks up
    // "a/b.pdf" and names may contain slashes.
    const QString name = r.path.section(QLatin1Char('/'), 2);
    const auto it = documents.constFind(name);
    if (it == documents.constEnd()) return Reply::error(404, QStringLiteral("not_found"));
    const Document& doc = *it;
    const bool ranged = r.hasHeader("Range");
    switch (doc.mode) {
    case Mode::normal: return rangedReply(r, doc.data, doc.contentType, doc.etag);
    case Mode::ignoreRange: return Reply::text(doc.data, doc.contentType, 200);
    // The status claims a partial reply, but the body and Content-Range start at byte 0 whatever
    // offset was asked for. A client that appends without checking the header ends up with a
    // corrupt file.
    case Mode::wrongOffset: {
        if (!ranged) return Reply::text(doc.data, doc.contentType, 200);
        Reply part = Reply::text(doc.data, doc.contentType, 206);
        part.withHeader("Content-Range", "bytes 0-" + QByteArray::number(doc.data.size() - 1) + "/" + QByteArray::number(doc.data.size()));
        return part;
    }
    case Mode::rangeRefused:
        if (ranged) return Reply::text(QByteArray(), "text/plain", 416);
        return Reply::text(doc.data, doc.contentType, 200);
    case Mode::shortBody: {
        Reply half = rangedReply(r, doc.data, doc.contentType, doc.etag);
        // Half is measured on the body of this reply, not on the document: "bytes=600-" of 1000
        // bytes leaves 400, cut after 200. Ranges still work here, so each resumed request gets
        // further.
        half.truncatedAfter(int(half.body.size() / 2));
        return half;
    }
    case Mode::noLength: {
        Reply chunked = Reply::stream(doc.contentType);
        chunked.withStatus(200);
        // The last slice may be shorter: 150000 bytes go out as 65536, 65536 and 18928. An empty
        // document sends no chunk, only the end of the stream.
        for (qsizetype at = 0; at < doc.data.size(); at += 65536) chunked.chunk(doc.data.mid(at, 65536));
        chunked.finished();
        return chunked;
    }
    case Mode::redirect: return Reply::redirect(doc.redirectTo, 302);
    case Mode::unauthorized: return Reply::error(401, QStringLiteral("unauthorized"));
    }
    // Each enumerator returns above, so this is reached only by a mode value outside the enum.
    return Reply::error(500);
}

}  // namespace quilta::test
