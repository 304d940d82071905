/*
 * Plays the business server's pages for cases, quotes and tickets and the form that creates a
 * quote. The read handlers filter the JSON rows held by the object and add the counts and labels
 * of the page around them. A creation is checked, priced by the same function as a preview, and
 * put at the head of the quote list, where the next quotes page finds it. A builder fills an
 * object with demo data computed from row numbers, so the same counts give the same data each
 * time. Call install on the object that will stay in place, because the routes hold its address.
 */
#include "support/fake_business_vudizu.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>

#include <cmath>
#include <iterator>

namespace quilta::test {

namespace {

// Goes through QVariant so that numbers come out as text too; toString on the JSON value itself
// would give an empty string for them. A missing key gives an empty string.
QString vzStr(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toVariant().toString(); }

// Serves both case rows and quote rows. A key that a row lacks reads as empty and so cannot match
// a non-empty search.
bool vzMatches(const QJsonObject& row, const QString& q) {
    if (q.isEmpty()) return true;
    for (const char* key : {"case_no", "title", "client", "end_user", "responsible", "product_no"})
        if (vzStr(row, key).contains(q, Qt::CaseInsensitive)) return true;
    return false;
}

// Accepts what a form may send: a JSON number, or typed text with a decimal comma or point, so
// "12,5" reads as 12.5.
double vzNumber(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    QString t = v.toString().trimmed();
    // Commas are taken as decimal signs, not as thousands separators: "1,234.5" turns into
    // "1.234.5", cannot be read and counts as 0.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? d : 0;
}

QString vzYen(double amount) {
    // Rounds to whole yen, halves away from zero, and groups the digits: 11637.5 becomes
    // "¥11,638".
    return QStringLiteral("¥") + QLocale(QLocale::Japanese).toString(qint64(std::llround(amount)));
}

// One stage of a case. The key links a row's "_stage" to its entry in the flow, while label, color
// and icon are copied into the rows for display.
struct VzStage {
    const char* key;
    const char* label;
    const char* color;
    const char* icon;
    bool pipeline;
};

// The order matters twice: it is the order of the flow sent to the client, and sample deals the
// stages out to the cases in this order. Moving an entry changes which stage each sample case has.
const VzStage kVzStages[] = {
    {"todo", "To do", "#64748B", "fa-inbox", true},
    {"purchasing", "Purchasing", "#7C3AED", "fa-cart-shopping", true},
    {"receiving", "Receiving", "#0EA5E9", "fa-ramp-loading", true},
    {"making", "Making", "#D97706", "fa-gear", true},
    {"delivery", "Delivery", "#2563EB", "fa-truck", true},
    {"billing", "Billing", "#DB2777", "fa-file-invoice-dollar", true},
    {"done", "Done", "#16A34A", "fa-circle-check", false},
    {"on_hold", "On hold", "#94A3B8", "fa-pen", false},
};

}  // namespace

// The quote form's address is registered once for GET and once for POST, since reading the form
// and sending it go to different handlers. It also lies outside the common base path of the other
// pages.
void FakeBusinessVudizu::install(FakeHttpServer& dorvex) {
    const QString base = QStringLiteral("api/mobile/dorvex/v1/");
    dorvex.on(Route::get(base + QStringLiteral("cases_page.php")), [this](const RecordedRequest& r) { return casesPage(r); });
    dorvex.on(Route::get(base + QStringLiteral("quotes_page.php")), [this](const RecordedRequest& r) { return quotesPage(r); });
    dorvex.on(Route::get(base + QStringLiteral("vudizu_case.php")), [this](const RecordedRequest& r) { return caseInfo(r); });
    dorvex.on(Route::get(base + QStringLiteral("tickets.php")), [this](const RecordedRequest& r) { return ticket(r); });
    dorvex.on(Route::get(QStringLiteral("api/mobile/quote_create.php")), [this](const RecordedRequest& r) { return quoteGet(r); });
    dorvex.on(Route::post(QStringLiteral("api/mobile/quote_create.php")), [this](const RecordedRequest& r) { return quotePost(r); });
}

// Works in two passes. The first applies search, section and the internal switch; the second
// counts the stages and then applies the stage filter, and only its result is paged.
Reply FakeBusinessVudizu::casesPage(const RecordedRequest& r) const {
    const QString q = r.queryValue(QStringLiteral("q"));
    const QString fstate = r.queryValue(QStringLiteral("fstate"));
    const QString section = r.queryValue(QStringLiteral("section"));
    const bool internal = r.queryValue(QStringLiteral("show_internal")) == QLatin1String("1");
    // A missing, unreadable or negative page is treated as page 1, so the start index below cannot
    // be negative.
    const int page = qMax(1, r.queryValue(QStringLiteral("page")).toInt());
    QJsonArray base;  // search, section and internal applied; the stage counts come from these
    for (const QJsonValue& v : cases) {
        const QJsonObject row = v.toObject();
        // Internal rows are left out before anything is counted, so they do not show up in the
        // totals either unless show_internal is "1".
        if (!internal && row.value(QStringLiteral("_internal")).toBool()) continue;
        if (!section.isEmpty() && vzStr(row, "_section") != section) continue;
        if (!vzMatches(row, q)) continue;
        base.append(row);
    }
    QHash<QString, int> counts;
    QJsonArray matching;
    int overdue = 0;
    for (const QJsonValue& v : base) {
        const QJsonObject row = v.toObject();
        counts[vzStr(row, "_stage")] += 1;
        if (!fstate.isEmpty() && vzStr(row, "_stage") != fstate) continue;
        if (row.value(QStringLiteral("overdue")).toBool()) ++overdue;
        matching.append(row);
    }
    const int total = int(matching.size());
    // Division rounded up: 41 rows at 20 per page give (41 + 19) / 20 = 3 pages. No rows still
    // count as one page. perPage must be above zero.
    const int totalPages = qMax(1, (total + perPage - 1) / perPage);
    QJsonArray items;
    // The last page stops at the total, so page 3 of those 41 rows holds just the row at index 40.
    // A page past the end starts beyond the total and is empty.
    for (int i = (page - 1) * perPage; i < qMin(total, page * perPage); ++i) items.append(matching.at(i));
    QJsonArray flowOut;
    for (const QJsonValue& v : flow) {
        QJsonObject stage = v.toObject();
        // The count is added to a copy, so the stored flow stays without counts. A stage that no
        // row has gets 0, the default of the hash lookup.
        stage.insert(QStringLiteral("count"), counts.value(vzStr(stage, "key")));
        flowOut.append(stage);
    }
    // These figures follow the chosen stage as well, because they come from the second pass. The
    // value for the month is just the total capped at 7 and is not worked out from due dates.
    QJsonArray kpis{
        QJsonObject{{"key", "open"}, {"label", "Open"}, {"value", total}, {"tone", "indigo"}},
        QJsonObject{{"key", "overdue"}, {"label", "Overdue"}, {"value", overdue}, {"tone", "red"}},
        QJsonObject{{"key", "month"}, {"label", "Due this month"}, {"value", qMin(total, 7)}, {"tone", "blue"}},
    };
    // The entry for all sections is put in front here, so the stored sections should hold only the
    // real ones.
    QJsonArray sectionsOut{QJsonObject{{"value", "all"}, {"label", "All sections"}, {"color", "#64748B"}}};
    for (const QJsonValue& v : sections) sectionsOut.append(v);
    // "total" counts the rows after the stage filter and drives the paging, while "flow_total"
    // counts them before it and belongs to the "All" entry of the flow.
    return Reply::json(QJsonObject{
        {"page", page},
        {"total_pages", totalPages},
        {"total", total},
        {"items", items},
        {"labels", QJsonObject{{"search", "Case no., name, client…"}, {"internal", "Show internal cases"},
                               {"empty", "No cases match."}, {"col_state", "Status"}, {"client", "Client"},
                               {"end_user", "End user"}, {"due", "Due"}}},
        {"web_url", "https://dorvex.example/cases"},
        {"kpis", kpis},
        {"all_label", "All"},
        {"flow_total", int(base.size())},
        {"flow", flowOut},
        {"sections", sectionsOut},
    });
}

// Sends every matching quote at once, without pages. Search is the only filter applied here, so
// the rows of all statuses are in the reply next to their counts.
Reply FakeBusinessVudizu::quotesPage(const RecordedRequest& r) const {
    const QString q = r.queryValue(QStringLiteral("q"));
    QJsonArray items;
    QHash<QString, int> counts;
    for (const QJsonValue& v : quotes) {
        const QJsonObject row = v.toObject();
        if (!vzMatches(row, q)) continue;
        counts[vzStr(row, "status")] += 1;
        items.append(row);
    }
    QJsonArray statuses;
    // Fixes which statuses are listed and in what order. A quote with a status outside this table
    // is still sent among the items but is counted in no entry.
    const char* const defs[][4] = {{"draft", "Draft", "#64748B", "fa-pen"},
                                   {"review", "In review", "#7C3AED", "fa-user-check"},
                                   {"sent", "Sent", "#2563EB", "fa-paper-plane"},
                                   {"won", "Won", "#16A34A", "fa-circle-check"}};
    for (const auto& d : defs)
        statuses.append(QJsonObject{{"key", d[0]}, {"label", d[1]}, {"count", counts.value(QLatin1String(d[0]))},
                                    {"color", d[2]}, {"icon", d[3]}});
    return Reply::json(QJsonObject{
        {"items", items},
        {"statuses", statuses},
        {"labels", QJsonObject{{"new", "New quote"}, {"search", "Search quotes"}, {"all", "All"}, {"empty", "No quotes."},
                               {"draft", "Draft"}, {"client", "Client"}, {"end_user", "End user"}, {"due", "Due"},
                               {"amount", "Amount"}, {"margin", "Margin"}, {"subtotal", "Subtotal"},
                               {"created", "Created"}, {"responsible", "Responsible"}, {"unit", "Unit price"},
                               {"qty", "Qty"}}},
        {"new_url", newUrl},
        {"can_edit", canEdit},
    });
}

Reply FakeBusinessVudizu::caseInfo(const RecordedRequest& r) const {
    const qint64 id = r.queryValue(QStringLiteral("id")).toLongLong();
    QJsonObject row;
    // The loop does not stop at a match, so the last case with this id is used.
    for (const QJsonValue& v : cases)
        if (v.toObject().value(QStringLiteral("id")).toInteger() == id) row = v.toObject();
    // Quotes are looked up through the same address and come second, so a quote replaces a case
    // with the same id. Sample quotes start at 501, which keeps them apart from the cases up to
    // 500 cases.
    for (const QJsonValue& v : quotes)
        if (v.toObject().value(QStringLiteral("id")).toInteger() == id) row = v.toObject();
    // A row that was never assigned is empty, which is how an unknown id is noticed.
    if (row.isEmpty()) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Case not found."));
    QJsonObject out{{"case_no", row.value(QStringLiteral("case_no"))},
                    {"title", row.value(QStringLiteral("title"))},
                    {"web_url", QStringLiteral("https://dorvex.example/cases/%1/edit").arg(id)}};
    // The key is left out entirely when no tabs are set for the case, which a client can tell from
    // an empty list.
    if (caseTabs.contains(id)) out.insert(QStringLiteral("tabs"), caseTabs.value(id));
    QJsonArray products = caseProducts.value(id);
    // Tests for the key and not for an empty list, so a case can be given no products on purpose.
    // Without an entry one product is made up from the row: case 7 gets product 71, numbered "01".
    if (!caseProducts.contains(id))
        products.append(QJsonObject{{"id", id * 10 + 1}, {"product_no", "01"}, {"title", vzStr(row, "title")},
                                    {"state_label", vzStr(row, "state_label")}, {"state_color", vzStr(row, "state_color")},
                                    {"qty", "1"}, {"due", vzStr(row, "due")}, {"file_count", 0},
                                    {"web_url", QStringLiteral("https://dorvex.example/products/%1").arg(id * 10 + 1)}});
    out.insert(QStringLiteral("products"), products);
    return Reply::json(out);
}

Reply FakeBusinessVudizu::ticket(const RecordedRequest& r) const {
    const qint64 id = r.queryValue(QStringLiteral("id")).toLongLong();
    // A ticket set for the id is sent as it is. Any other id, even one that no case has, gets the
    // small default ticket below with the id as its order number, so this never answers 404.
    if (tickets.contains(id)) return Reply::json(QJsonObject{{"ticket", tickets.value(id)}});
    return Reply::json(QJsonObject{
        {"ticket", QJsonObject{{"description", "Made to order."},
                               {"comments", QJsonArray{}},
                               {"sections", QJsonArray{QJsonObject{
                                                {"key", "ident"},
                                                {"rows", QJsonArray{QJsonObject{{"key", "order_no"}, {"value", QString::number(id)}}}}}}}}}});
}

Reply FakeBusinessVudizu::quoteGet(const RecordedRequest& r) const {
    const QString action = r.queryValue(QStringLiteral("action"));
    // The form's defaults are sent unchanged; quotePost does not compare a sent quote with them.
    if (action == QLatin1String("form")) return Reply::json(quoteForm);
    if (action == QLatin1String("clients")) {
        const QString q = r.queryValue(QStringLiteral("q"));
        QJsonArray items;
        for (const QJsonValue& v : quoteClients) {
            const QJsonObject c = v.toObject();
            // Either the name or the code may contain the search text, in any letter case, and an
            // empty search lists all clients.
            if (q.isEmpty() || vzStr(c, "name").contains(q, Qt::CaseInsensitive) || vzStr(c, "code").contains(q, Qt::CaseInsensitive))
                items.append(c);
        }
        return Reply::json(QJsonObject{{"items", items}});
    }
    return Reply::error(400, QStringLiteral("bad_action"));
}

// Prices a quote from the request body alone. With a margin of 25, an hour rate of 4200 and one
// item of 10 pieces at 300 taking 30 minutes, material is 3000, margin 750 and labor 2100, so the
// subtotal is 5850, the tax 585 and the total 6435.
QJsonObject FakeBusinessVudizu::priceOf(const QJsonObject& body) {
    const double margin = vzNumber(body.value(QStringLiteral("margin_percent")));
    const double rate = vzNumber(body.value(QStringLiteral("hour_rate")));
    double material = 0, labor = 0;
    for (const QJsonValue& v : body.value(QStringLiteral("items")).toArray()) {
        const QJsonObject item = v.toObject();
        material += vzNumber(item.value(QStringLiteral("quantity"))) * vzNumber(item.value(QStringLiteral("unit_price")));
        // The minutes count once for the whole item and are not multiplied by its quantity.
        labor += vzNumber(item.value(QStringLiteral("minutes"))) / 60.0 * rate;
    }
    // The margin is taken on the material only, never on labor. It has to be computed before the
    // subtotal, which contains it.
    const double marginTotal = std::round(material * margin / 100.0);
    // Rounded once after all items are summed, so small remainders of single items add up first:
    // three items of 0.4 give 1, not 0.
    labor = std::round(labor);
    const double subtotal = material + marginTotal + labor;
    // The factor must agree with the "tax_percent" sent below, since the two are written
    // separately.
    const double tax = std::round(subtotal * 0.10);
    return QJsonObject{{"material", material}, {"margin_total", marginTotal}, {"labor", labor}, {"additional", 0},
                       {"subtotal", subtotal}, {"tax_percent", 10}, {"tax", tax}, {"total", subtotal + tax}};
}

// Handles preview and create. All checks come before the first change, so a refused request uses
// up no id and leaves no row behind.
Reply FakeBusinessVudizu::quotePost(const RecordedRequest& r) {
    const QJsonObject body = r.json.toObject();
    const QString action = body.value(QStringLiteral("action")).toString();
    // Comes before the action is looked at, so a request without items answers 422 even when its
    // action is unknown.
    if (body.value(QStringLiteral("items")).toArray().isEmpty())
        return Reply::error(422, QStringLiteral("items_required"), QStringLiteral("Add at least one item."));
    // A preview ends here: it needs no title and stores nothing.
    if (action == QLatin1String("preview")) return Reply::json(QJsonObject{{"pricing", priceOf(body)}});
    if (action != QLatin1String("create")) return Reply::error(400, QStringLiteral("bad_action"));
    if (body.value(QStringLiteral("title")).toString().trimmed().isEmpty())
        return Reply::error(422, QStringLiteral("title_required"), QStringLiteral("Give the quote a title."));
    // Keeps the body exactly as received, before any trimming, so a test can compare it with what
    // the client sent.
    createdQuotes.append(body);
    const qint64 id = nextQuoteId++;
    // The new quote joins the quotes list at the top, as a draft.
    QString client = body.value(QStringLiteral("client_name")).toString().trimmed();
    // A client chosen by id takes its name from the client list and overrides a typed name; an
    // unknown id keeps the typed one. The test for the key is needed because a missing id would
    // read as 0 and could match a client whose id is 0. The id may be sent as a number or as text.
    for (const QJsonValue& v : quoteClients)
        if (body.contains(QStringLiteral("client_id")) && v.toObject().value(QStringLiteral("id")).toInteger() ==
                                                               body.value(QStringLiteral("client_id")).toVariant().toLongLong())
            client = vzStr(v.toObject(), "name");
    const QJsonObject pricing = priceOf(body);
    // Takes the date at nine hours ahead of UTC, whatever the time zone of the machine: 16:00 UTC
    // on 31 January already gives 1 February.
    const QDate today = QDateTime::currentDateTimeUtc().addSecs(9 * 3600).date();
    // Uses the same keys as the sample quotes, so quotesPage can search and count it like them.
    // The delivery date changes its separators to fit the other rows: "2027-02-10" becomes
    // "2027/02/10". Amounts are stored as finished yen text, not as numbers.
    const QJsonObject row{
        {"id", id},
        {"case_no", QStringLiteral("Q-%1").arg(id)},
        {"title", body.value(QStringLiteral("title")).toString().trimmed()},
        {"status", "draft"},
        {"status_label", "Draft"},
        {"status_color", "#64748B"},
        {"status_icon", "fa-file-lines"},
        {"client", client},
        {"responsible", createdBy},
        {"created", today.toString(QStringLiteral("yyyy/MM/dd"))},
        {"due", body.value(QStringLiteral("delivery_date")).toString().trimmed().replace(QLatin1Char('-'), QLatin1Char('/'))},
        {"amount", vzYen(pricing.value(QStringLiteral("total")).toDouble())},
        {"subtotal", vzYen(pricing.value(QStringLiteral("subtotal")).toDouble())},
        {"margin", vzYen(pricing.value(QStringLiteral("margin_total")).toDouble())},
        {"margin_color", "#16A34A"},
    };
    quotes.prepend(row);
    // The hook is optional and runs after the row is in the list and before the reply is built, so
    // it already sees the new quote in place.
    if (onCreated) onCreated(row, body, pricing);
    return Reply::json(QJsonObject{{"ok", true},
                                   {"id", id},
                                   {"title", body.value(QStringLiteral("title"))},
                                   {"item_count", body.value(QStringLiteral("items")).toArray().size()},
                                   {"pricing", pricing},
                                   {"web_url", QStringLiteral("https://dorvex.example/quotes/%1").arg(id)}});
}

// Builds the demo data from the loop index without chance or clock, so a test can work out the
// content of any row. The object is returned by value and has no routes yet; the caller installs
// it where it will stay.
FakeBusinessVudizu FakeBusinessVudizu::sample(int caseCount, int quoteCount) {
    FakeBusinessVudizu f;
    // Every stage goes into the flow, also those no case is in; the counts are added by casesPage
    // for each request.
    for (const VzStage& s : kVzStages)
        f.flow.append(QJsonObject{{"key", s.key}, {"label", s.label}, {"color", s.color}, {"icon", s.icon}, {"pipeline", s.pipeline}});
    // The values must equal the "_section" text given to the cases below, otherwise the section
    // filter finds nothing.
    f.sections = QJsonArray{QJsonObject{{"value", "ka2"}, {"label", "Section 2"}, {"color", "#0EA5E9"}},
                            QJsonObject{{"value", "ka3"}, {"label", "Section 3"}, {"color", "#F59E0B"}}};
    const char* const clients[] = {"Hokuto Metal", "Sakura Devices", "Minato Robotics", "Aoba Foods", "Kanda Optics"};
    const char* const people[] = {"Sato", "Suzuki", "Takahashi", "Tanaka", "Ito"};
    const char* const items[] = {"Bracket", "Shaft", "Housing", "Jig", "Flange", "Cover plate", "Spacer", "Gear"};
    // Taken from the table, so an added stage is dealt out without a change here.
    const int stageCount = int(std::size(kVzStages));
    for (int i = 1; i <= caseCount; ++i) {
        const VzStage& s = kVzStages[(i - 1) % stageCount];
        const bool ka2 = i % 3 != 0;
        const bool overdue = i % 7 == 0;
        // The keys with an underscore feed the filters of casesPage. The remainders create rows
        // with gaps: case 11 has no case number but the code "K11", case 9 has no due date and
        // case 10 is internal. Case 21 is overdue and gets "2026/4/22", with no leading zero. Case
        // 63 falls under both rules, so it is overdue without a due date.
        f.cases.append(QJsonObject{
            {"id", i},
            {"case_no", i % 11 == 0 ? QString() : QStringLiteral("C-%1").arg(2400 + i)},
            {"code", i % 11 == 0 ? QStringLiteral("K%1").arg(i) : QString()},
            {"product_no", i % 4 == 0 ? QString() : QStringLiteral("%1").arg(i % 3 + 1, 2, 10, QLatin1Char('0'))},
            {"title", QStringLiteral("%1 %2").arg(QLatin1String(items[i % 8])).arg(i)},
            {"client", QLatin1String(clients[i % 5])},
            {"client_no", QStringLiteral("CL%1").arg(100 + i % 5)},
            {"end_user", i % 2 ? QStringLiteral("Factory %1").arg(i % 4 + 1) : QString()},
            {"responsible", QLatin1String(people[i % 5])},
            {"state_label", QLatin1String(s.label)},
            {"state_color", QLatin1String(s.color)},
            {"state_icon", QLatin1String(s.icon)},
            {"section_label", ka2 ? QStringLiteral("Sec. 2") : QStringLiteral("Sec. 3")},
            {"section_color", ka2 ? QStringLiteral("#0EA5E9") : QStringLiteral("#F59E0B")},
            // An overdue case was due before today (in the first months of 2026); the others are due in 2027.
            {"due", i % 9 == 0 ? QString()
                    : overdue  ? QStringLiteral("2026/%1/%2").arg(i % 6 + 1).arg(i % 27 + 1)
                               : QStringLiteral("2027/%1/%2").arg(i % 12 + 1).arg(i % 27 + 1)},
            {"overdue", overdue},
            {"_stage", QLatin1String(s.key)},
            {"_section", ka2 ? QStringLiteral("ka2") : QStringLiteral("ka3")},
            {"_internal", i % 10 == 0},
        });
    }
    // The index is the remainder by four, so quote 1 is in review and quote 4 is the first draft.
    // The tests for a remainder of 1 below mean "review" and depend on this order.
    const char* const statusDefs[][3] = {{"draft", "Draft", "#64748B"}, {"review", "In review", "#7C3AED"},
                                         {"sent", "Sent", "#2563EB"}, {"won", "Won", "#16A34A"}};
    for (int i = 1; i <= quoteCount; ++i) {
        const auto& st = statusDefs[i % 4];
        const double amount = 48000.0 + i * 13250.0;
        // Spreads the rates over 12 to 36: quote 1 has 19 and quote 4 has 15. Rates under 18 are
        // shown in the other color.
        const int rate = 12 + (i * 7) % 25;
        // Covers the forms a client must cope with. Quote 7 has neither margin nor rate, while
        // quote 5 has a margin without a rate. Only quotes in review carry a "review" object, and
        // its "ka3" is the boolean true for quote 1 but the text "1" for quote 5; the others have
        // null there.
        f.quotes.append(QJsonObject{
            {"id", 500 + i},
            {"case_no", QStringLiteral("Q-%1").arg(800 + i)},
            {"title", QStringLiteral("%1 set %2").arg(QLatin1String(items[i % 8])).arg(i)},
            {"status", QLatin1String(st[0])},
            {"status_label", QLatin1String(st[1])},
            {"status_color", QLatin1String(st[2])},
            {"status_bg", i % 5 == 0 ? QStringLiteral("#F1F5F9") : QString()},
            {"status_icon", i % 4 == 1 ? QStringLiteral("fa-user-check") : QStringLiteral("fa-file-lines")},
            {"client", QLatin1String(clients[i % 5])},
            {"client_no", QStringLiteral("CL%1").arg(100 + i % 5)},
            {"end_user", i % 3 ? QStringLiteral("Factory %1").arg(i % 4 + 1) : QString()},
            {"end_user_no", i % 3 ? QStringLiteral("EU%1").arg(i % 4 + 1) : QString()},
            {"responsible", QLatin1String(people[i % 5])},
            {"created", QStringLiteral("2026/11/%1").arg(i % 28 + 1)},
            {"due", i % 6 == 0 ? QString() : QStringLiteral("2027/01/%1").arg(i % 28 + 1)},
            {"amount", vzYen(amount)},
            {"subtotal", vzYen(amount / 1.1)},
            {"unit", vzYen(amount / (i % 4 + 1))},
            {"qty", QString::number(i % 4 + 1)},
            {"margin", i % 7 == 0 ? QString() : vzYen(amount * rate / 100.0)},
            {"margin_rate", i % 7 == 0 || i % 5 == 0 ? QString() : QStringLiteral("%1%").arg(rate)},
            {"margin_color", rate < 18 ? QStringLiteral("#DC2626") : QStringLiteral("#16A34A")},
            {"blocked", i % 4 == 1 ? QStringLiteral("Waiting for section review") : QString()},
            {"review", i % 4 == 1 ? QJsonValue(QJsonObject{{"ka2", true}, {"ka3", i % 8 == 1 ? QJsonValue(true) : QJsonValue("1")}})
                                  : QJsonValue()},
            {"draft_kept", i % 3 == 0},
        });
    }
    // Case 1: three products, two of them with files; tabs from the server (one without address).
    f.caseProducts.insert(1, QJsonArray{
        QJsonObject{{"id", 101}, {"product_no", "01"}, {"title", "Bracket, left"}, {"state_label", "Making"},
                    {"state_color", "#D97706"}, {"qty", "40"}, {"due", "2027/02/10"}, {"file_count", 2},
                    {"web_url", "https://dorvex.example/products/101"}},
        QJsonObject{{"id", 102}, {"product_no", "02"}, {"title", "Bracket, right"}, {"state_label", "Purchasing"},
                    {"state_color", "#7C3AED"}, {"qty", "40"}, {"due", "2027/02/10"}, {"file_count", 1},
                    {"web_url", "https://dorvex.example/products/102"}},
        QJsonObject{{"id", 103}, {"product_no", "03"}, {"title", "Mounting screws"}, {"state_label", "To do"},
                    {"state_color", "#64748B"}, {"qty", "160"}, {"due", "2027/02/01"}, {"file_count", 0},
                    {"web_url", ""}},
    });
    // Only case 1 gets tabs, so the other cases show the reply without that key. caseInfo finds
    // the row first, so these entries are reachable only if at least one case was made.
    f.caseTabs.insert(1, QJsonArray{
        QJsonObject{{"key", "board"}, {"web_url", "https://dorvex.example/cases/1/board"}},
        QJsonObject{{"key", "basic"}, {"web_url", "https://dorvex.example/cases/1/basic"}},
        QJsonObject{{"key", "spec"}, {"web_url", "https://dorvex.example/cases/1/products"}},
        QJsonObject{{"key", "purchase"}, {"web_url", ""}},
        QJsonObject{{"key", "money"}, {"web_url", "https://dorvex.example/cases/1/money"}},
        QJsonObject{{"key", "delivbill"}, {"web_url", "https://dorvex.example/cases/1/delivbill"}},
    });
    // The description keeps its outer spaces and its line break, and the "wo" row has a null
    // value, so a client has to trim and to handle null itself. The order number "C-2401" is the
    // case number that the loop above gives case 1.
    f.tickets.insert(1, QJsonObject{
        {"description", "  Forty brackets in two hands, zinc plated.\nDrawings rev. C apply.  "},
        {"comments", QJsonArray{QJsonObject{{"author", "Sato"}, {"created_at", "2026/12/01 10:20"},
                                            {"body", "Material ordered, arrives on the 8th."}},
                                QJsonObject{{"author", "Tanaka"}, {"created_at", "2026/12/03 16:05"},
                                            {"body", "Plating slot booked for week 51."}}}},
        {"sections", QJsonArray{
                         QJsonObject{{"key", "client"}, {"rows", QJsonArray{QJsonObject{{"key", "client"}, {"value", "Hokuto Metal"}},
                                                                            QJsonObject{{"key", "end_user"}, {"value", "Factory 2"}}}}},
                         QJsonObject{{"key", "ident"}, {"rows", QJsonArray{QJsonObject{{"key", "order_no"}, {"value", "C-2401"}},
                                                                           QJsonObject{{"key", "po"}, {"value", "PO-77812"}},
                                                                           QJsonObject{{"key", "wo"}, {"value", QJsonValue()}}}}},
                         QJsonObject{{"key", "dates"}, {"rows", QJsonArray{QJsonObject{{"key", "due_date"}, {"value", "2027/02/10"}},
                                                                           QJsonObject{{"key", "created_at"}, {"value", "2026/11/20"}}}}},
                     }},
    });
    // Default values for filling in the form. priceOf does not read them: it uses the margin and
    // hour rate in the request, so a change here does not alter any calculated price.
    f.quoteForm = QJsonObject{
        {"rule", QJsonObject{{"version", "2026.2"}, {"margin_percent", 25.0},
                             {"hour_rates", QJsonArray{QJsonObject{{"hour_rate", 4200}}, QJsonObject{{"hour_rate", 6800}}}}}},
        {"labor", QJsonObject{{"hour_rate", 4200}, {"may_override", true}}},
        {"units", QJsonArray{"un", "pc", "set", "kg", "m", ""}},
    };
    // Nine clients are made from five names: 300 is "Hokuto Metal" and 305 is "Hokuto Metal West",
    // so a search by name can find two. The trim removes the space left behind when there is no
    // suffix. Clients with an even index have no contact.
    for (int i = 0; i < 9; ++i)
        f.quoteClients.append(QJsonObject{{"id", 300 + i},
                                          {"name", QStringLiteral("%1 %2").arg(QLatin1String(clients[i % 5])).arg(QString::fromLatin1(i / 5 ? "West" : "")).trimmed()},
                                          {"code", QStringLiteral("CL%1").arg(300 + i)},
                                          {"contact", i % 2 ? QStringLiteral("Mr. %1").arg(QLatin1String(people[i % 5])) : QString()}});
    return f;
}

}  // namespace quilta::test
