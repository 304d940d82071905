/*
 * Answers a test HTTP server's report list, report view, report actions and purchase board from
 * JSON rows held in memory. Keys that start with an underscore are working data: they drive
 * filters, counts and detail views, and are stripped from the rows a list sends. Reads build their
 * reply afresh from the rows, while a post changes a copy of one row and stores it back, so the
 * next read shows the effect. Report files go another way: install copies them once into the
 * tables of the other fake. So fill the files first, then call install on the object where it will
 * stay.
 */
#include "support/fake_business_reports.h"

#include "support/fake_business_modules.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>

namespace quilta::test {

namespace {

// Reads a field as text whatever its JSON type: the number 500 gives "500" and a missing key gives
// an empty string. The purchase search relies on this to compare a numeric id with typed text.
QString frStr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toString(); }

// One folder of the report list. The order of the table below is the order in which listPage sends
// the folders.
struct FrFolder {
    // Matched against the entries of a row's "_folders", so a key changed here must change in
    // sample and in post as well.
    const char* key;
    const char* label;
    const char* icon;
};
const FrFolder kFrFolders[] = {
    {"sent", "Sent", "fa-paper-plane"},     {"received", "Received", "fa-inbox"}, {"pending", "Pending", "fa-clock"},
    {"working", "Working", "fa-gear"},      {"done", "Done", "fa-circle-check"},
};

// One report status. The table below feeds the filter options, the status options of each sample
// report and the status changes in post, so all three agree on label and colour.
struct FrStatus {
    // The internal name, kept in a row as "_status". Rows send label and colour to the client, but
    // filters and actions compare this value.
    const char* value;
    const char* label;
    const char* color;
};
// sample picks entries with i % 5, so adding or removing a status means changing that divisor too.
// Reordering changes which sample report gets which status.
const FrStatus kFrStatuses[] = {
    {"open", "Open", "#2563EB"},         {"in_progress", "In progress", "#D97706"}, {"awaiting", "Awaiting confirmation", "#F97316"},
    {"resolved", "Resolved", "#16A34A"}, {"reopened", "Reopened", "#DC2626"},
};

struct FrType {
    const char* value;
    const char* label;
};
// sample picks entries with i % 4, so the divisor there must follow the size of this table.
const FrType kFrTypes[] = {{"bug", "Bug"}, {"translation", "Translation"}, {"idea", "Idea"}, {"suggestion", "Suggestion"}};

// An empty search matches every row. Subject and excerpt match on any part, the id only as a
// whole: "12" finds report 12 by number but not report 112. In the sample data it also finds
// report 13, whose subject ends in "(12)".
bool frMatches(const QJsonObject& row, const QString& q) {
    if (q.isEmpty()) return true;
    return frStr(row, "subject").contains(q, Qt::CaseInsensitive) || frStr(row, "excerpt").contains(q, Qt::CaseInsensitive) ||
           QString::number(row.value(QStringLiteral("id")).toInteger()) == q;
}

// Fingerprints a reply as the hex SHA-1 of its compact JSON. QJsonObject keeps its keys sorted, so
// equal content gives equal bytes whatever the order of insertion.
QString frRevision(const QJsonObject& reply) {
    return QString::fromLatin1(QCryptographicHash::hash(QJsonDocument(reply).toJson(QJsonDocument::Compact), QCryptographicHash::Sha1).toHex());
}

// Copies a row without its underscore keys, so that working data such as "_folders" or "_case"
// stays out of replies. Both the report list and the purchases use it.
QJsonObject frListRow(const QJsonObject& row) {
    QJsonObject out;
    for (auto it = row.begin(); it != row.end(); ++it)
        if (!it.key().startsWith(QLatin1Char('_'))) out.insert(it.key(), it.value());
    return out;
}

}  // namespace

// Searches from the start and returns the first match, so with duplicate ids the later rows can't
// be reached. Returns -1 when there is no match, which callers must check before indexing.
int FakeBusinessReports::indexOf(qint64 id) const {
    for (int i = 0; i < reports.size(); ++i)
        if (reports.at(i).toObject().value(QStringLiteral("id")).toInteger() == id) return i;
    return -1;
}

// Hands out a copy: changing it leaves the stored report as it was. An unknown id gives an empty
// object, which view turns into a 404.
QJsonObject FakeBusinessReports::reportById(qint64 id) const {
    const int i = indexOf(id);
    return i < 0 ? QJsonObject() : reports.at(i).toObject();
}

// The handlers capture this object by address, so it must outlive the server's use of them and
// must not be moved or copied elsewhere afterwards. Take the result of sample into its final
// variable first, then install. Reports and purchases are read at each request, so later changes
// to them show up.
void FakeBusinessReports::install(FakeHttpServer& dorvex, FakeBusinessModules& modules) {
    const QString base = QStringLiteral("api/mobile/dorvex/v1/");
    dorvex.on(Route::get(base + QStringLiteral("reports_page.php")), [this](const RecordedRequest& r) { return listPage(r); });
    dorvex.on(Route::get(base + QStringLiteral("report_view_page.php")), [this](const RecordedRequest& r) { return view(r); });
    dorvex.on(Route::post(base + QStringLiteral("report_view_page.php")), [this](const RecordedRequest& r) { return post(r); });
    dorvex.on(Route::get(QStringLiteral("api/mobile/v1/my_purchases.php")), [this](const RecordedRequest& r) { return purchasesReply(r); });
    // Files are copied here, once. Entries added to the files member after this call don't reach
    // the other fake's tables.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        QJsonArray list;
        for (const File& f : it.value()) {
            list.append(f.meta);
            // The body is stored under report id and file index, so file 2 of report 7 has the key
            // "report/7/2". Indexes must differ within a report, or the later body replaces the
            // earlier one.
            modules.fileBodies[QStringLiteral("report/%1/%2").arg(it.key()).arg(f.meta.value(QStringLiteral("index")).toInt())] = {
                f.data, f.contentType};
        }
        // The list of a report's files has the same key without the index, here "report/7".
        modules.files[QStringLiteral("report/%1").arg(it.key())] = list;
    }
}

// Makes one pass over the reports to count folders and collect the rows that pass every filter,
// then cuts out the requested page. A folder that no row names gives an empty list, not an error.
Reply FakeBusinessReports::listPage(const RecordedRequest& r) const {
    const QString folder = r.queryValue(QStringLiteral("folder"));
    const QString q = r.queryValue(QStringLiteral("q"));
    const QString ftype = r.queryValue(QStringLiteral("ftype"));
    const QString status = r.queryValue(QStringLiteral("status"));
    // A missing or unreadable page number converts to 0 and is raised to 1, as are negative
    // numbers.
    const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
    QHash<QString, int> counts;
    QJsonArray rows;
    for (const QJsonValue& v : reports) {
        const QJsonObject row = v.toObject();
        const QJsonArray in = row.value(QStringLiteral("_folders")).toArray();
        // Counting comes before any filter, so the folder counts stay the same while the user
        // searches. A report counts in each of its folders: the 25 sample reports give sent 13,
        // received 12, pending 5, working 10 and done 5.
        for (const QJsonValue& f : in) counts[f.toString()] += 1;
        if (!in.contains(folder)) continue;
        if (!ftype.isEmpty() && frStr(row, "type") != ftype) continue;
        if (!status.isEmpty() && frStr(row, "_status") != status) continue;
        if (!frMatches(row, q)) continue;
        rows.append(frListRow(row));
    }
    QJsonArray folders;
    // Goes through the table and not the counts, so a folder without reports is still sent, with
    // count 0.
    for (const FrFolder& f : kFrFolders)
        folders.append(QJsonObject{{"key", f.key}, {"label", f.label}, {"count", counts.value(QLatin1String(f.key))}, {"icon", f.icon}});
    QJsonArray types{QJsonObject{{"value", ""}, {"label", "All types"}}};
    for (const FrType& t : kFrTypes) types.append(QJsonObject{{"value", t.value}, {"label", t.label}});
    QJsonArray statuses{QJsonObject{{"value", ""}, {"label", "All statuses"}}};
    for (const FrStatus& s : kFrStatuses) statuses.append(QJsonObject{{"value", s.value}, {"label", s.label}});
    const int total = int(rows.size());
    // Rounds up, with at least one page even for an empty list: 13 rows at 10 a page give (13 + 9)
    // / 10 = 2. perPage must be at least 1, since it is the divisor.
    const int pages = qMax(1, (total + perPage - 1) / perPage);
    QJsonArray items;
    // For page 2 of 13 rows, i runs from 10 to 12. A page past the end starts beyond the total, so
    // the loop doesn't run and the items are empty.
    for (int i = (page - 1) * perPage; i < qMin(total, page * perPage); ++i) items.append(rows.at(i));
    QJsonObject reply{{"title", "Reports"},
                      {"intro", "Problems, ideas and suggestions"},
                      {"web_url", webUrl},
                      {"labels", listLabels},
                      {"folders_hint", "Reports you send or handle show here."},
                      {"folders", folders},
                      {"filters", QJsonObject{{"labels", QJsonObject{{"search", "Search"}, {"search_placeholder", "Subject or number"},
                                                                     {"type", "Type"}, {"status", "Status"}, {"clear", "Clear"}}},
                                              {"types", types},
                                              {"statuses", statuses}}},
                      {"page", page},
                      {"total_pages", pages},
                      {"total", total},
                      {"items", items}};
    // Computed before the revision is put into the reply, since the hash can't cover itself. It
    // covers page, filters' results and folder counts, so a status change in another folder can
    // alter it too. A new comment doesn't, because the timeline isn't part of a list row.
    const QString revision = frRevision(reply);
    // The client already holds this exact reply, so it gets a short answer without the rows.
    if (r.header("X-Quilta-Snapshot-Revision") == revision.toLatin1())
        return Reply::json(QJsonObject{{"ok", true}, {"_snapshot_unchanged", true}});
    reply.insert(QStringLiteral("_snapshot_revision"), revision);
    return Reply::json(reply);
}

// Builds the "report" object from the list fields and sends capabilities, actions, timeline and
// linked tasks beside it, taken straight from the underscore keys.
Reply FakeBusinessReports::view(const RecordedRequest& r) const {
    const qint64 id = r.intValue(QStringLiteral("id"));
    const QJsonObject row = reportById(id);
    if (row.isEmpty()) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Report not found."));
    QJsonObject report{{"subject", row.value(QStringLiteral("subject"))},
                       {"view_label", QStringLiteral("Report #%1").arg(id)},
                       {"status_label", row.value(QStringLiteral("status_label"))},
                       {"status_color", row.value(QStringLiteral("status_color"))},
                       {"type", row.value(QStringLiteral("type"))},
                       {"type_label", row.value(QStringLiteral("type_label"))},
                       {"description", row.value(QStringLiteral("excerpt"))}};
    const QJsonObject extra = row.value(QStringLiteral("_report")).toObject();
    // Extras are inserted last, so a key in "_report" replaces the list value of the same name. A
    // "description" there, for example, takes the place of the excerpt.
    for (auto it = extra.begin(); it != extra.end(); ++it) report.insert(it.key(), it.value());
    return Reply::json(QJsonObject{{"report", report},
                                   {"can", row.value(QStringLiteral("_can"))},
                                   {"labels", labels},
                                   {"actions", row.value(QStringLiteral("_actions"))},
                                   {"timeline", row.value(QStringLiteral("_timeline"))},
                                   {"linked_tasks", row.value(QStringLiteral("_linked"))},
                                   {"web_url", QString(webUrl + QStringLiteral("/") + QString::number(id))}});
}

// Handles two kinds of body: a multipart form adds a comment, and anything else is read as a JSON
// action. Both work on a copy of the row and store it at the end, so a refused request leaves the
// report unchanged.
Reply FakeBusinessReports::post(const RecordedRequest& r) {
    if (r.multipartOk) {
        // Recorded before the checks, so tests also see the comments that are refused.
        comments.append(r);
        const qint64 id = r.formValue(QStringLiteral("id")).toLongLong();
        const int i = indexOf(id);
        if (i < 0 || r.formValue(QStringLiteral("action")) != QLatin1String("comment")) return Reply::error(400, QStringLiteral("bad_request"));
        QJsonObject row = reports.at(i).toObject();
        QJsonArray timeline = row.value(QStringLiteral("_timeline")).toArray();
        QJsonArray attachments;
        // The timeline keeps just the name and size of each attachment. The bytes stay available
        // in the recorded request.
        for (const RecordedFile& f : r.files)
            attachments.append(QJsonObject{{"name", f.fileName}, {"url", ""}, {"pdf_url", ""}, {"is_image", false},
                                           {"size", QStringLiteral("%1 B").arg(f.data.size())}});
        // Timelines run from newest to oldest, so a new entry goes in front.
        timeline.prepend(QJsonObject{{"kind", "comment"}, {"at", "now"}, {"text", r.formValue(QStringLiteral("comment_text"))},
                                     {"is_mine", true}, {"user_name", userName}, {"attachments", attachments}});
        row.insert(QStringLiteral("_timeline"), timeline);
        // QJsonArray::at gives a copy, so without this assignment the comment would be lost.
        reports[i] = row;
        return Reply::json(QJsonObject{{"ok", true}, {"message", "Comment saved."}});
    }
    const QJsonObject body = r.json.toObject();
    // Recorded before the checks, as with comments: an unknown id or action still appears in this
    // list.
    actions.append(body);
    // The id must be a JSON number. One sent as text reads as 0.
    const qint64 id = body.value(QStringLiteral("id")).toInteger();
    const int i = indexOf(id);
    if (i < 0) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Report not found."));
    QJsonObject row = reports.at(i).toObject();
    QJsonObject rep = row.value(QStringLiteral("_report")).toObject();
    QJsonObject can = row.value(QStringLiteral("_can")).toObject();
    const QString action = body.value(QStringLiteral("action")).toString();
    // Changes the local copies of row, "_report" and "_can" through references. Nothing reaches
    // the stored report until the three are put back together at the end of post.
    const auto setStatus = [&](const QString& value) {
        for (const FrStatus& s : kFrStatuses) {
            if (value != QLatin1String(s.value)) continue;
            row.insert(QStringLiteral("_status"), s.value);
            row.insert(QStringLiteral("status_label"), s.label);
            row.insert(QStringLiteral("status_color"), s.color);
            // The folders and what may be done follow the new status, as on the real server.
            QJsonArray folders;
            // Sent and received tell which side the report is on and survive a status change; the
            // work folders are dropped and chosen again. A report in sent and working that becomes
            // awaiting ends up in sent and pending, and a reopened one keeps just sent or
            // received.
            for (const QJsonValue& f : row.value(QStringLiteral("_folders")).toArray())
                if (f.toString() == QLatin1String("received") || f.toString() == QLatin1String("sent")) folders.append(f);
            if (value == QLatin1String("awaiting")) folders.append(QStringLiteral("pending"));
            if (value == QLatin1String("in_progress") || value == QLatin1String("open")) folders.append(QStringLiteral("working"));
            if (value == QLatin1String("resolved")) folders.append(QStringLiteral("done"));
            row.insert(QStringLiteral("_folders"), folders);
            const bool awaiting = value == QLatin1String("awaiting");
            row.insert(QStringLiteral("can_confirm"), awaiting && can.value(QStringLiteral("confirm")).toBool());
            // A resolved report has nothing left to confirm or reopen, so the flags that the view
            // sends must be cleared along with the status.
            if (value == QLatin1String("resolved")) {
                rep.insert(QStringLiteral("is_awaiting"), false);
                rep.insert(QStringLiteral("is_completed"), true);
                can.insert(QStringLiteral("confirm"), false);
                can.insert(QStringLiteral("reopen"), false);
                can.insert(QStringLiteral("confirm_on_behalf"), false);
            }
            QJsonArray timeline = row.value(QStringLiteral("_timeline")).toArray();
            timeline.prepend(QJsonObject{{"kind", "status"}, {"at", "now"}, {"status_label", s.label}, {"status_color", s.color},
                                         {"actor", userName}});
            row.insert(QStringLiteral("_timeline"), timeline);
            QJsonArray opts = row.value(QStringLiteral("_actions")).toArray();
            for (int k = 0; k < opts.size(); ++k) {
                QJsonObject o = opts.at(k).toObject();
                // Marks the option of the new status as current and clears the mark on the others,
                // so the view shows one current option.
                o.insert(QStringLiteral("current"), o.value(QStringLiteral("status")).toString() == value);
                opts[k] = o;
            }
            row.insert(QStringLiteral("_actions"), opts);
        }
    };
    QString message;
    if (action == QLatin1String("status")) {
        const QString value = body.value(QStringLiteral("status")).toString();
        // The minutes are read from a JSON string: "45" is stored as the number 45, and text that
        // isn't a number as 0. Without the key, the earlier value stays.
        if (body.contains(QStringLiteral("resolution_minutes")))
            rep.insert(QStringLiteral("resolution_minutes"), body.value(QStringLiteral("resolution_minutes")).toString().toInt());
        setStatus(value);
        message = QStringLiteral("Status changed.");
    } else if (action == QLatin1String("confirm")) {
        setStatus(QStringLiteral("resolved"));
        rep.insert(QStringLiteral("is_awaiting"), false);
        rep.insert(QStringLiteral("is_completed"), true);
        can.insert(QStringLiteral("confirm"), false);
        can.insert(QStringLiteral("reopen"), false);
        can.insert(QStringLiteral("confirm_on_behalf"), false);
        message = QStringLiteral("Thanks for confirming.");
    } else if (action == QLatin1String("reopen")) {
        // Checked before anything changes. A reason made up of spaces counts as missing, because
        // it is trimmed first.
        if (body.value(QStringLiteral("reopen_reason")).toString().trimmed().isEmpty())
            return Reply::error(422, QStringLiteral("reason_required"), QStringLiteral("A reason is required."));
        setStatus(QStringLiteral("reopened"));
        // A report without a count starts from 0, so its first reopening stores 1.
        rep.insert(QStringLiteral("reopen_count"), rep.value(QStringLiteral("reopen_count")).toInt() + 1);
        rep.insert(QStringLiteral("is_awaiting"), false);
        can.insert(QStringLiteral("confirm"), false);
        can.insert(QStringLiteral("reopen"), false);
    } else {
        return Reply::error(400, QStringLiteral("bad_action"), QStringLiteral("Unknown action."));
    }
    // Puts the edited parts back into the row before the row is stored. Either step left out would
    // lose changes, since these objects are copies.
    row.insert(QStringLiteral("_report"), rep);
    row.insert(QStringLiteral("_can"), can);
    reports[i] = row;
    QJsonObject reply{{"ok", true}};
    if (!message.isEmpty()) reply.insert(QStringLiteral("message"), message);
    return Reply::json(reply);
}

// Serves two shapes from one route: with an id, a single purchase with its details, and otherwise
// a page of the board with stages and cases.
Reply FakeBusinessReports::purchasesReply(const RecordedRequest& r) const {
    const QString tab = r.queryValue(QStringLiteral("tab"));
    if (r.query.size() > 0 && !r.queryValue(QStringLiteral("id")).isEmpty()) {
        const qint64 id = r.intValue(QStringLiteral("id"));
        for (const QJsonValue& v : purchases) {
            const QJsonObject row = v.toObject();
            if (row.value(QStringLiteral("id")).toInteger() != id) continue;
            QJsonObject item = frListRow(row);
            const QJsonObject extra = row.value(QStringLiteral("_item")).toObject();
            // Detail extras from "_item" are laid over the list fields, and win where both have
            // the same key.
            for (auto it = extra.begin(); it != extra.end(); ++it) item.insert(it.key(), it.value());
            return Reply::json(QJsonObject{{"item", item}, {"labels", purchaseLabels}});
        }
        // An unknown id is answered with an empty item and not with an error status, so clients
        // must check the item itself.
        return Reply::json(QJsonObject{{"item", QJsonObject()}, {"labels", purchaseLabels}});
    }
    // Sent in place of the board, without pagination, stages or cases, so a client must test this
    // flag before it reads those.
    if (requiresBadge) return Reply::json(QJsonObject{{"requires_badge", true}, {"items", QJsonArray()}});
    const QString q = r.queryValue(QStringLiteral("q"));
    const QString stage = r.queryValue(QStringLiteral("stage"));
    const QString kase = r.queryValue(QStringLiteral("case"));
    const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
    QHash<QString, int> counts;
    QJsonArray rows;
    QJsonArray cases;
    QSet<qint64> seenCases;
    for (const QJsonValue& v : purchases) {
        const QJsonObject row = v.toObject();
        // The "team" tab takes in every purchase, including the rows marked "mine". Any other tab
        // shows the rows whose "_tab" equals it.
        if (frStr(row, "_tab") != tab && !(tab == QLatin1String("team"))) continue;
        const qint64 caseId = row.value(QStringLiteral("_case")).toInteger();
        // Cases are gathered before search, case and stage are applied, so the choice of cases
        // stays complete for the tab while filters are on. Each case is listed once, with the
        // label of the first row that has it; 0 means no case.
        if (caseId > 0 && !seenCases.contains(caseId)) {
            seenCases.insert(caseId);
            cases.append(QJsonObject{{"id", caseId}, {"label", row.value(QStringLiteral("case_label"))}});
        }
        if (!q.isEmpty() && !frStr(row, "title").contains(q, Qt::CaseInsensitive) && frStr(row, "id") != q) continue;
        // The word "none" asks for purchases without a case, and any other text must equal the
        // case number.
        if (kase == QLatin1String("none") && caseId > 0) continue;
        if (!kase.isEmpty() && kase != QLatin1String("none") && QString::number(caseId) != kase) continue;
        // Counted after search and case but before the stage filter, so each stage shows how many
        // rows choosing it would give. Moved below the next line, the counts of the other stages
        // would drop to 0 once a stage is chosen.
        counts[frStr(row, "_stage")] += 1;
        if (!stage.isEmpty() && frStr(row, "_stage") != stage) continue;
        rows.append(frListRow(row));
    }
    QJsonArray stages;
    // The label is the key with its first letter in upper case: "ordered" becomes "Ordered".
    for (const char* key : {"requested", "approved", "ordered", "received", "rejected"})
        stages.append(QJsonObject{{"key", key}, {"label", QString::fromLatin1(key).replace(0, 1, QString::fromLatin1(key).left(1).toUpper())},
                                  {"count", counts.value(QLatin1String(key))}});
    const int total = int(rows.size());
    // Same rounding as in the report list. The 30 sample purchases have 23 on the "mine" tab,
    // which makes 3 pages of 10 with 3 rows on the last. purchasesPerPage must be at least 1.
    const int pages = qMax(1, (total + purchasesPerPage - 1) / purchasesPerPage);
    QJsonArray items;
    for (int i = (page - 1) * purchasesPerPage; i < qMin(total, page * purchasesPerPage); ++i) items.append(rows.at(i));
    return Reply::json(QJsonObject{{"items", items},
                                   {"pagination", QJsonObject{{"page", page}, {"pages", pages}, {"total", total}, {"has_more", page < pages}}},
                                   {"labels", purchaseLabels},
                                   {"stages", stages},
                                   {"cases", cases},
                                   {"capabilities", QJsonObject{{"team", teamAllowed}}},
                                   {"requires_badge", false}});
}

namespace {

// The steps a purchase went through up to its stage (0 requested … 3 received, 4 rejected): the
// request, then the decision and what followed it.
QJsonArray frPurchaseTimeline(int stage, const char* requester, const char* decider) {
    // Steps run from oldest to newest, the other way round from report timelines.
    QJsonArray steps{QJsonObject{{"label", "Requested"}, {"at", "2024-05-01 09:00"}, {"by", requester}, {"note", ""}}};
    // Rejection must be handled first and return: 4 would also pass the three tests below and add
    // approval, order and receipt.
    if (stage == 4) {
        steps.append(QJsonObject{{"label", "Rejected"}, {"at", "2024-05-02 11:00"}, {"by", decider}, {"note", "Over budget"}});
        return steps;
    }
    // The tests build on each other: stage 2 passes this one and the next, giving Requested,
    // Approved, Ordered.
    if (stage >= 1) steps.append(QJsonObject{{"label", "Approved"}, {"at", "2024-05-02 11:00"}, {"by", decider}, {"note", "OK"}});
    if (stage >= 2) steps.append(QJsonObject{{"label", "Ordered"}, {"at", "2024-05-03 10:00"}, {"by", decider}, {"note", ""}});
    if (stage >= 3) steps.append(QJsonObject{{"label", "Received"}, {"at", "2024-05-08 15:00"}, {"by", requester}, {"note", ""}});
    return steps;
}

}  // namespace

// Derives every value from the row number, so the same arguments give the same data on each run
// and tests can rely on single rows. Nothing is installed here; the caller does that with the
// returned object.
FakeBusinessReports FakeBusinessReports::sample(int count, int purchaseCount, const QString& otherBase) {
    FakeBusinessReports f;
    const char* subjects[] = {"Login button does nothing", "Wrong translation on invoice", "Add dark mode", "Slow report export",
                              "Typo on the home page",     "Camera upload fails",          "Idea: weekly digest", "Crash when sharing"};
    const char* people[] = {"Aiko Sato", "Ken Ito", "Yui Tanaka", "Ren Kobayashi"};
    for (int i = 0; i < count; ++i) {
        const qint64 id = i + 1;
        // Status repeats every 5 rows and type every 4, so the first 20 reports hold each pairing
        // once. Row i = 2 is report 3, awaiting confirmation.
        const FrStatus& st = kFrStatuses[i % 5];
        const FrType& ty = kFrTypes[i % 4];
        // Must place reports by the same rules as the status change in post, or a report would
        // land in different folders depending on how it got its status.
        QJsonArray folders{i % 2 ? "received" : "sent"};
        if (QLatin1String(st.value) == QLatin1String("awaiting")) folders.append("pending");
        if (QLatin1String(st.value) == QLatin1String("in_progress") || QLatin1String(st.value) == QLatin1String("open")) folders.append("working");
        if (QLatin1String(st.value) == QLatin1String("resolved")) folders.append("done");
        QJsonArray actions;
        // Each report carries its own copy of the options, because the current mark differs from
        // report to report.
        for (const FrStatus& s : kFrStatuses)
            actions.append(QJsonObject{{"status", s.value}, {"label", s.label}, {"color", s.color},
                                       {"current", QLatin1String(s.value) == QLatin1String(st.value)},
                                       {"disabled", QLatin1String(s.value) == QLatin1String("reopened")},
                                       {"needs_minutes", QLatin1String(s.value) == QLatin1String("resolved")}});
        // Newest entry first, as post expects when it adds to the front. The comment text holds
        // HTML line breaks and an escaped ampersand, so a client is tested on markup too.
        QJsonArray timeline{QJsonObject{{"kind", "status"}, {"at", "2024-05-02 10:00"}, {"status_label", st.label}, {"status_color", st.color},
                                        {"actor", people[(i + 1) % 4]}},
                            QJsonObject{{"kind", "comment"}, {"at", "2024-05-01 09:30"},
                                        {"text", "I can reproduce it.<br>Steps &amp; screenshot attached.<br/>Thanks"},
                                        {"is_mine", i % 3 == 0}, {"user_name", people[i % 4]}, {"attachments", QJsonArray()}}};
        // Subjects repeat after 8 rows and then get the row number to stay distinct: i = 8 gives
        // "Login button does nothing (8)".
        f.reports.append(QJsonObject{
            {"id", id},
            {"subject", QString(QString::fromLatin1(subjects[i % 8]) + (i >= 8 ? QStringLiteral(" (%1)").arg(i) : QString()))},
            {"status_label", st.label}, {"status_color", st.color}, {"_status", st.value},
            {"type", ty.value}, {"type_label", ty.label},
            {"excerpt", "Seen on the web app"}, {"origin", i % 2 ? "Web" : "App"},
            {"date", QStringLiteral("2024-05-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"final_name", QLatin1String(st.value) == QLatin1String("resolved") ? people[i % 4] : ""},
            {"final_photo", ""},
            {"can_confirm", QLatin1String(st.value) == QLatin1String("awaiting")},
            {"_folders", folders},
            {"_report", QJsonObject{{"reporter", QJsonObject{{"name", people[i % 4]}, {"photo", ""}, {"role", "Staff"}}},
                                    {"created_at", "2024-05-01 09:00"}, {"updated_at", "2024-05-02 10:00"},
                                    {"open_age", QStringLiteral("%1 d").arg(i + 1)},
                                    {"is_awaiting", QLatin1String(st.value) == QLatin1String("awaiting")},
                                    {"awaiting_notice", "The fix is live. Please check it."},
                                    {"context_label", "Web app"}, {"page_title", "Home"}, {"page_url", "https://app.example/home"},
                                    {"incident", QJsonObject{{"department", "Sales"}, {"sector", "Office 2"}, {"date", "2024-05-01"},
                                                             {"reason", "It blocks the daily report."}, {"objective", "Send reports again"},
                                                             {"solution", "Fix the button handler"}}}}},
            {"_can", QJsonObject{{"comment", true}, {"manage", true}, {"status_locked", false},
                                 {"confirm", QLatin1String(st.value) == QLatin1String("awaiting")},
                                 {"confirm_on_behalf", false},
                                 {"reopen", QLatin1String(st.value) == QLatin1String("awaiting")}}},
            {"_actions", actions},
            {"_timeline", timeline},
            {"_linked", i % 4 == 0 ? QJsonArray{QJsonObject{{"title", "Fix it"}, {"status_label", "Open"}, {"assignee", "Ken Ito"}, {"due", "05-20"}}}
                                   : QJsonArray()}});
    }
    if (!f.reports.isEmpty()) {
        // Report 2 holds a conversation with an image, a video and a PDF on another host.
        QJsonObject two = f.reports.size() > 1 ? f.reports.at(1).toObject() : QJsonObject();
        // Empty when just one report was asked for, in which case there is no second report to
        // extend.
        if (!two.isEmpty()) {
            QJsonArray timeline = two.value(QStringLiteral("_timeline")).toArray();
            // Added at the end because it is older than the two entries already there. The base is
            // joined directly to "docs/", so it must end with a slash. The document also has a PDF
            // address, unlike the image and the video.
            timeline.append(QJsonObject{
                {"kind", "comment"}, {"at", "2024-04-30 08:00"}, {"text", "Screen recording &amp; photo"}, {"is_mine", false},
                {"user_name", "Yui Tanaka"},
                {"attachments", QJsonArray{QJsonObject{{"name", "photo.png"}, {"url", QString(otherBase + QLatin1String("docs/photo.png"))}, {"pdf_url", ""}, {"is_image", true}, {"size", "2 KB"}},
                                           QJsonObject{{"name", "recording.webm"}, {"url", QString(otherBase + QLatin1String("docs/recording.webm"))}, {"pdf_url", ""}, {"is_image", false}, {"size", "20 KB"}},
                                           QJsonObject{{"name", "notes.docx"}, {"url", QString(otherBase + QLatin1String("docs/notes.docx"))}, {"pdf_url", QString(otherBase + QLatin1String("docs/notes.pdf"))}, {"is_image", false}, {"size", "9 KB"}}}}});
            two.insert(QStringLiteral("_timeline"), timeline);
            f.reports[1] = two;
        }
    }
    const char* items[] = {"Safety gloves", "Printer toner", "Cable ties", "Drill bits", "Label tape", "Office chair"};
    // Names and colours are parallel tables, and their order must match the stage numbers that
    // frPurchaseTimeline takes.
    const char* stages[] = {"requested", "approved", "ordered", "received", "rejected"};
    const char* colors[] = {"#64748B", "#2563EB", "#D97706", "#16A34A", "#DC2626"};
    for (int i = 0; i < purchaseCount; ++i) {
        const qint64 id = 500 + i;
        const int s = i % 5;
        // Every third purchase has no case and the rest are spread over cases 10 to 13: i = 3
        // gives 0, i = 5 gives 11.
        const qint64 caseId = i % 3 == 0 ? 0 : 10 + i % 4;
        // The stage number s decides which details are filled in, so they fit together: an
        // expected date for ordered goods (2), a place and a withdrawal for received ones (3), a
        // reason for rejected ones (4).
        f.purchases.append(QJsonObject{
            {"id", id}, {"title", items[i % 6]}, {"photo", ""},
            {"stage_label", QString::fromLatin1(stages[s]).replace(0, 1, QString::fromLatin1(stages[s]).left(1).toUpper())},
            {"stage_color", colors[s]}, {"quantity", QString::number(1 + i % 7)}, {"unit", "pcs"}, {"requester", people[i % 4]},
            {"case_label", caseId ? QStringLiteral("Case %1").arg(caseId) : QString()},
            {"expected_at", s == 2 ? QStringLiteral("2024-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')) : QString()},
            {"_tab", i % 4 == 3 ? "team" : "mine"}, {"_stage", stages[s]}, {"_case", caseId},
            {"_item", QJsonObject{{"created_at", "2024-05-01"}, {"supplier", i % 2 ? "Monotaro" : ""}, {"where", s == 3 ? "Warehouse A" : ""},
                                  {"decided_by", s >= 1 ? people[(i + 2) % 4] : ""}, {"reason", s == 4 ? "Over budget" : ""},
                                  {"notes", "Needed for line 2."},
                                  {"timeline", frPurchaseTimeline(s, people[i % 4], people[(i + 2) % 4])},
                                  {"withdrawals", s == 3 ? QJsonArray{QJsonObject{{"performed_by_name", "Test User"}, {"quantity", "2"}, {"unit", "pcs"}, {"last_at", "2024-05-10"}}}
                                                         : QJsonArray()}}}});
    }
    return f;
}

}  // namespace quilta::test
