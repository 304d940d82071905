/*
 * Converts the server's loosely typed JSON for quotes, tickets and reports into plain value
 * records, and formats numbers and yen amounts for display. A fixed table ties a kind to its key,
 * path, record member and title. The fromJson methods of pages and details branch on the kind and
 * build on the shared readers in moduleread, which skip or default unusable input where a strict
 * parser would fail. A detail is read in two steps: fromJson fills the record part, then copyWith
 * adds what stands beside it in the reply. Apart from constant tables there is no shared state.
 */
#include "api/modules/module_records.h"

#include "core/base/json.h"
#include "core/text/i18n.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

// One row per kind. The pointers refer to string literals, so they stay valid for the whole run,
// and the accessors read them as Latin-1.
struct ModuleKindInfo {
    ModuleKind kind;
    const char* key;
    const char* path;
    const char* recordKey;
    const char* titleKey;
};

// A new kind needs a row here, an entry in ModuleKinds::all() and a case in the switches of
// ModuleRow::fromJson and ModuleDetail::fromJson; the table alone does not reach those.
const ModuleKindInfo kModuleKindInfos[] = {
    {ModuleKind::quotes, "quotes", "api/mobile/quotes.php", "quote", "module_quotes_title"},
    {ModuleKind::tickets, "tickets", "api/mobile/tickets.php", "ticket", "module_tickets_title"},
    {ModuleKind::reports, "reports", "api/mobile/reports.php", "report", "module_reports_title"},
};

const ModuleKindInfo& kindInfo(ModuleKind kind) {
    for (const ModuleKindInfo& info : kModuleKindInfos)
        if (info.kind == kind) return info;
    // A value without a row falls back to the second row, tickets. This depends on position, so
    // reordering the table changes the fallback.
    return kModuleKindInfos[1];
}

// A text member; empty when missing or when the server wrote "null".
QString textOrEmpty(const QJsonValue& v) {
    // The comparison is exact and nothing is trimmed: "null" becomes empty, while " null" stays as
    // it is.
    const QString t = asStr(v);
    return t == QLatin1String("null") ? QString() : t;
}

// An integer member: a number truncated, a text parsed; none when missing or unreadable.
std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        // Converting a double outside the range of qint64 is undefined behaviour in C++, so values
        // near the limit of about 9.22e18 are refused before the cast.
        if (d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
        return qint64(std::trunc(d));
    }
    if (v.isString()) {
        const QString t = v.toString().trimmed();
        bool ok = false;
        // The integer parse comes first because a double holds whole numbers exactly just up to
        // 2^53; a longer id read as a double could change its last digits. The second parse takes
        // texts such as "12.7", which gives 12, or "1e3", which gives 1000.
        const qint64 i = t.toLongLong(&ok);
        if (ok) return i;
        const double d = t.toDouble(&ok);
        if (ok && std::isfinite(d) && d < 9.2e18 && d > -9.2e18) return qint64(std::trunc(d));
    }
    return std::nullopt;
}

}  // namespace

const QList<ModuleKind>& ModuleKinds::all() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<ModuleKind> kinds{ModuleKind::quotes, ModuleKind::tickets, ModuleKind::reports};
    return kinds;
}

QString ModuleKinds::key(ModuleKind kind) { return QString::fromLatin1(kindInfo(kind).key); }
QString ModuleKinds::path(ModuleKind kind) { return QString::fromLatin1(kindInfo(kind).path); }
QString ModuleKinds::recordKey(ModuleKind kind) { return QString::fromLatin1(kindInfo(kind).recordKey); }
QString ModuleKinds::defaultTitleKey(ModuleKind kind) { return QString::fromLatin1(kindInfo(kind).titleKey); }
QString ModuleKinds::defaultTitle(ModuleKind kind) { return s(defaultTitleKey(kind)); }

std::optional<ModuleKind> ModuleKinds::fromKey(const QString& text) {
    QString k = text.trimmed().toLower();
    // Lower-casing has already happened, so " Screen:Tickets " loses its prefix of 7 characters
    // and matches "tickets". The rest is not trimmed again: "screen: tickets" keeps its inner
    // blank and matches nothing.
    if (k.startsWith(QLatin1String("screen:"))) k = k.mid(7);
    for (const ModuleKindInfo& info : kModuleKindInfos)
        if (k == QLatin1String(info.key)) return info.kind;
    return std::nullopt;
}

QString moduleFieldLabelKey(ModuleFieldKey key) {
    // With no default case, a compiler can warn when a new key lacks a label. The return after the
    // switch covers values outside the enum.
    switch (key) {
    case ModuleFieldKey::code: return QStringLiteral("field_code");
    case ModuleFieldKey::type: return QStringLiteral("field_type");
    case ModuleFieldKey::priority: return QStringLiteral("field_priority");
    case ModuleFieldKey::client: return QStringLiteral("field_client");
    case ModuleFieldKey::responsible: return QStringLiteral("field_responsible");
    case ModuleFieldKey::author: return QStringLiteral("field_author");
    case ModuleFieldKey::department: return QStringLiteral("field_department");
    case ModuleFieldKey::projectRef: return QStringLiteral("field_project_ref");
    case ModuleFieldKey::workOrderRef: return QStringLiteral("field_work_order_ref");
    case ModuleFieldKey::page: return QStringLiteral("field_page");
    case ModuleFieldKey::dueDate: return QStringLiteral("field_due_date");
    case ModuleFieldKey::quoteDate: return QStringLiteral("quote_field_quote_date");
    case ModuleFieldKey::deliveryDate: return QStringLiteral("quote_field_delivery_date");
    case ModuleFieldKey::createdAt: return QStringLiteral("field_created_at");
    case ModuleFieldKey::updatedAt: return QStringLiteral("field_updated_at");
    case ModuleFieldKey::resolvedAt: return QStringLiteral("field_resolved_at");
    case ModuleFieldKey::acceptedAt: return QStringLiteral("field_accepted_at");
    case ModuleFieldKey::contact: return QStringLiteral("field_contact");
    case ModuleFieldKey::margin: return QStringLiteral("field_margin");
    }
    return QStringLiteral("field_code");
}

QString moduleFieldLabel(ModuleFieldKey key) { return s(moduleFieldLabelKey(key)); }

namespace moduleread {

double number(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return 0;
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else {
        bool ok = false;
        d = asStr(v).trimmed().toDouble(&ok);
        if (!ok) return 0;
    }
    // Texts such as "inf" or "nan" parse successfully, so the finite check is needed for them as
    // well; callers can calculate and compare without checking again.
    return std::isfinite(d) ? d : 0;
}

// Gives a record something to show even without a title: a blank "title" with id 42 becomes "#42".
QString titleOr(const QJsonObject& map, const QString& member) {
    const QString t = asStr(map.value(member)).trimmed();
    if (!t.isEmpty()) return t;
    return QStringLiteral("#") + QString::number(asInt(map.value(QStringLiteral("id"))));
}

// Works on length alone and does not check that the text is a date; ten characters or fewer pass
// unchanged.
QString dateCut(const QString& text) { return text.size() > 10 ? text.left(10) : text; }

// Trimming is used just for the test. A kept part goes in with its own blanks, and dropping empty
// parts avoids a dangling separator when, say, a ticket has a code but no client.
QString join(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p;
    return kept.join(QStringLiteral(" · "));
}

void addField(QList<ModuleField>& fields, ModuleFieldKey key, const QJsonValue& raw) {
    const QString t = asStr(raw).trimmed();
    // Unset values may arrive as empty text, "null" or "0", and such a row would tell the reader
    // nothing. The match is exact, so "0.0" or "0%" is kept.
    if (t.isEmpty() || t == QLatin1String("null") || t == QLatin1String("0")) return;
    fields.append(ModuleField{key, t});
}

QList<ModuleTag> tags(const QJsonValue& list) {
    QList<ModuleTag> out;
    if (!list.isArray()) return out;
    for (const QJsonValue& member : list.toArray()) {
        if (!member.isObject()) continue;
        const QString label = textOrEmpty(member.toObject().value(QStringLiteral("label"))).trimmed();
        if (label.isEmpty()) continue;
        // The whole member is passed on because its colours "fg" and "bg" stand beside "label",
        // not in an object of their own. Tags without a label were skipped above, which keeps
        // ModuleTag::label non-empty.
        out.append(ModuleTag{label, ModuleTone::fromJson(member)});
    }
    return out;
}

// No `mine` is passed here, so ownership comes from the comment's own "mine" member. Members that
// are not objects are skipped.
QList<ModuleComment> comments(const QJsonValue& list) {
    QList<ModuleComment> out;
    if (!list.isArray()) return out;
    for (const QJsonValue& member : list.toArray())
        if (member.isObject()) out.append(ModuleComment::fromJson(member.toObject()));
    return out;
}

}  // namespace moduleread

using namespace moduleread;

ModuleTone ModuleTone::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    if (map.isEmpty()) return {};
    return ModuleTone{asStr(map.value(QStringLiteral("fg"))), asStr(map.value(QStringLiteral("bg")))};
}

// The same display slots carry different data by kind: `highlight` is the number of a report, the
// due date of a ticket or the total of a quote. Members that a kind does not fill keep their
// defaults, so `typeLabel` is empty except for quotes.
ModuleRow ModuleRow::fromJson(ModuleKind kind, const QJsonObject& row) {
    const auto str = [&row](const char* name) { return asStr(row.value(QLatin1String(name))); };
    ModuleRow r;
    r.id = asInt(row.value(QStringLiteral("id")));
    r.statusLabel = str("status_label");
    r.statusTone = ModuleTone::fromJson(row.value(QStringLiteral("status_tone")));
    r.tags = moduleread::tags(row.value(QStringLiteral("tags")));
    r.fileCount = asInt(row.value(QStringLiteral("file_count")));
    switch (kind) {
    case ModuleKind::reports:
        r.title = titleOr(row, QStringLiteral("subject"));
        r.subtitle = str("page_title");
        r.highlight = QStringLiteral("#") + QString::number(r.id);
        r.person = str("author");
        r.date = dateCut(str("created_at"));
        break;
    case ModuleKind::tickets:
        r.title = titleOr(row, QStringLiteral("title"));
        r.subtitle = join({str("code"), str("client")});
        r.highlight = dateCut(str("due_date"));
        r.person = str("responsible");
        r.date = dateCut(str("updated_at"));
        break;
    case ModuleKind::quotes: {
        r.title = titleOr(row, QStringLiteral("title"));
        r.subtitle = join({str("client"), str("client_code")});
        r.typeLabel = str("type_label");
        const double total = number(asMap(row.value(QStringLiteral("money"))).value(QStringLiteral("total")));
        // A total that is missing, unreadable, zero or negative leaves the highlight empty, so the
        // row does not show "¥0" for an unpriced quote.
        r.highlight = total > 0 ? formatYen(total) : QString();
        r.person = str("responsible");
        const QString quoteDate = str("quote_date");
        // The creation date stands in when the quote has no date of its own.
        r.date = dateCut(quoteDate.isEmpty() ? str("created_at") : quoteDate);
        break;
    }
    }
    return r;
}

// Reads one page of a list. A reply without an "items" array gives an empty page, not an error.
ModuleListPage ModuleListPage::fromJson(ModuleKind kind, const QJsonObject& reply, qint64 requestedPage) {
    ModuleListPage p;
    const QJsonValue items = reply.value(QStringLiteral("items"));
    if (items.isArray()) {
        for (const QJsonValue& member : items.toArray())
            if (member.isObject()) p.items.append(ModuleRow::fromJson(kind, member.toObject()));
    }
    p.page = asInt(reply.value(QStringLiteral("page")), requestedPage);
    // The items must be read before this line, since their number is the default. It counts kept
    // rows: 20 members with one that is not an object, and no "total", give 19.
    p.total = asInt(reply.value(QStringLiteral("total")), p.items.size());
    p.hasMore = asBool(reply.value(QStringLiteral("has_more")));
    p.canManageAll = asBool(reply.value(QStringLiteral("can_manage_all")));
    p.canCreate = asBool(reply.value(QStringLiteral("can_create")));
    return p;
}

ModuleComment ModuleComment::fromJson(const QJsonObject& map, std::optional<bool> mine) {
    ModuleComment c;
    c.body = asStr(map.value(QStringLiteral("body")));
    c.author = asStr(map.value(QStringLiteral("author")));
    c.createdAt = asStr(map.value(QStringLiteral("created_at")));
    // A value given by the caller wins over the reply, even when it is false; without one the
    // reply's "mine" decides.
    c.mine = mine ? *mine : asBool(map.value(QStringLiteral("mine")));
    return c;
}

// The amounts are taken as the server sent them; nothing here adds them up or checks that they
// agree. A missing amount reads as 0.
QuoteMoney QuoteMoney::fromJson(const QJsonValue& value) {
    const QJsonObject m = asMap(value);
    QuoteMoney q;
    q.material = number(m.value(QStringLiteral("material")));
    q.marginTotal = number(m.value(QStringLiteral("margin_total")));
    q.labor = number(m.value(QStringLiteral("labor")));
    q.additional = number(m.value(QStringLiteral("additional")));
    q.subtotal = number(m.value(QStringLiteral("subtotal")));
    q.taxPercent = number(m.value(QStringLiteral("tax_percent")));
    q.tax = number(m.value(QStringLiteral("tax")));
    q.total = number(m.value(QStringLiteral("total")));
    return q;
}

// `total` is the server's own figure and is not derived from quantity and unit price, so the two
// may differ by rounding or extras.
QuoteItemLine QuoteItemLine::fromJson(const QJsonObject& map) {
    QuoteItemLine l;
    l.name = asStr(map.value(QStringLiteral("name")));
    l.sku = asStr(map.value(QStringLiteral("sku")));
    l.quantity = number(map.value(QStringLiteral("quantity")));
    l.unit = asStr(map.value(QStringLiteral("unit")));
    l.unitPrice = number(map.value(QStringLiteral("unit_price")));
    l.total = number(map.value(QStringLiteral("total")));
    l.minutes = number(map.value(QStringLiteral("minutes")));
    l.dimensions = asStr(map.value(QStringLiteral("dimensions")));
    l.notes = asStr(map.value(QStringLiteral("notes")));
    return l;
}

// Reads what the kinds share, then the part of the one kind. The order of the addField calls is
// the order of the fields on the page, so moving a call moves the row. `comments`, `canEdit` and
// `webUrl` keep their defaults until copyWith fills them.
ModuleDetail ModuleDetail::fromJson(ModuleKind kind, const QJsonObject& record) {
    const auto v = [&record](const char* name) { return record.value(QLatin1String(name)); };
    ModuleDetail d;
    d.id = asInt(v("id"));
    d.status = asStr(v("status"));
    d.statusLabel = asStr(v("status_label"));
    d.statusTone = ModuleTone::fromJson(v("status_tone"));
    d.tags = moduleread::tags(v("tags"));
    d.fileCount = asInt(v("file_count"));
    QList<ModuleField>& f = d.fields;
    switch (kind) {
    case ModuleKind::tickets:
        d.title = titleOr(record, QStringLiteral("title"));
        d.description = asStr(v("description"));
        addField(f, ModuleFieldKey::code, v("code"));
        addField(f, ModuleFieldKey::priority, v("priority_label"));
        addField(f, ModuleFieldKey::client, v("client"));
        addField(f, ModuleFieldKey::responsible, v("responsible"));
        addField(f, ModuleFieldKey::author, v("created_by"));
        addField(f, ModuleFieldKey::department, v("department"));
        addField(f, ModuleFieldKey::projectRef, v("project_ref"));
        addField(f, ModuleFieldKey::workOrderRef, v("work_order_ref"));
        addField(f, ModuleFieldKey::dueDate, v("due_date"));
        addField(f, ModuleFieldKey::createdAt, v("created_at"));
        addField(f, ModuleFieldKey::updatedAt, v("updated_at"));
        break;
    case ModuleKind::reports:
        d.title = titleOr(record, QStringLiteral("subject"));
        d.description = asStr(v("description"));
        addField(f, ModuleFieldKey::type, v("type_label"));
        addField(f, ModuleFieldKey::author, v("author"));
        addField(f, ModuleFieldKey::page, v("page_title"));
        addField(f, ModuleFieldKey::createdAt, v("created_at"));
        addField(f, ModuleFieldKey::updatedAt, v("updated_at"));
        addField(f, ModuleFieldKey::resolvedAt, v("resolved_at"));
        break;
    case ModuleKind::quotes: {
        d.title = titleOr(record, QStringLiteral("title"));
        QStringList texts;
        // Description comes first, then the notes, with a blank line between. A blank text is left
        // out, so no stray separator appears when just one is present.
        for (const QString& t : {asStr(v("description")), asStr(v("notes"))})
            if (!t.trimmed().isEmpty()) texts << t;
        d.description = texts.join(QStringLiteral("\n\n"));
        addField(f, ModuleFieldKey::type, v("type_label"));
        addField(f, ModuleFieldKey::client, v("client"));
        addField(f, ModuleFieldKey::responsible, v("responsible"));
        addField(f, ModuleFieldKey::contact, v("contact_name"));
        addField(f, ModuleFieldKey::quoteDate, v("quote_date"));
        addField(f, ModuleFieldKey::deliveryDate, v("delivery_date"));
        const double margin = number(v("margin_percent"));
        // Goes around addField because the value needs rounding and a percent sign: 12.5 gives
        // "12.5%" and 30 gives "30%". Zero or less adds no field.
        if (margin > 0) f.append(ModuleField{ModuleFieldKey::margin, trimNumber(margin, 1) + QStringLiteral("%")});
        addField(f, ModuleFieldKey::acceptedAt, v("accepted_at"));
        addField(f, ModuleFieldKey::createdAt, v("created_at"));
        addField(f, ModuleFieldKey::updatedAt, v("updated_at"));
        const QJsonValue items = v("items");
        if (items.isArray()) {
            for (const QJsonValue& member : items.toArray())
                if (member.isObject()) d.lines.append(QuoteItemLine::fromJson(member.toObject()));
        }
        // Without a money object the optional stays empty, which lets a page tell "no prices sent"
        // from prices that are all 0.
        if (v("money").isObject()) d.money = QuoteMoney::fromJson(v("money"));
        break;
    }
    }
    return d;
}

// Works on a copy and leaves this record unchanged. The comments are replaced in any case, even by
// an empty list, while an omitted edit right or address keeps its present value.
ModuleDetail ModuleDetail::copyWith(QList<ModuleComment> newComments, std::optional<bool> newCanEdit,
                                    std::optional<QString> newWebUrl) const {
    ModuleDetail d = *this;
    d.comments = std::move(newComments);
    if (newCanEdit) d.canEdit = *newCanEdit;
    if (newWebUrl) d.webUrl = *newWebUrl;
    return d;
}

AttachmentEntry AttachmentEntry::fromJson(const QJsonObject& map, qint64 position) {
    AttachmentEntry e;
    // The server's index wins over the place in the list. An "index" of "3" on the first member
    // gives 3; without a readable one, `position` 0 is used.
    e.index = wholeNumber(map.value(QStringLiteral("index"))).value_or(position);
    e.name = textOrEmpty(map.value(QStringLiteral("name")));
    e.ext = textOrEmpty(map.value(QStringLiteral("ext")));
    e.mime = textOrEmpty(map.value(QStringLiteral("mime")));
    e.group = textOrEmpty(map.value(QStringLiteral("group")));
    const QJsonValue viewer = map.value(QStringLiteral("viewer"));
    e.viewer = textOrEmpty(viewer);
    // Missing or "null": the plain file view. (An empty text stays empty: the viewer decides.)
    if (e.viewer.isEmpty() && (!viewer.isString() || viewer.toString() == QLatin1String("null"))) e.viewer = QStringLiteral("file");
    // A missing or unreadable size becomes 0, the same value that DocumentCache::fetch takes as
    // "not given".
    e.size = wholeNumber(map.value(QStringLiteral("size"))).value_or(0);
    return e;
}

QString formatYen(double amount) {
    if (!std::isfinite(amount)) amount = 0;
    // Whole yen, halves away from zero; beyond what 64 bits hold the amount is capped.
    const double rounded = std::clamp(std::round(amount), -9.0e18, 9.0e18);
    // The locale is fixed so that digit grouping does not follow the system language. The cast is
    // defined because non-finite amounts became 0 and the clamp keeps the rest within 64 bits.
    return QStringLiteral("¥") + QLocale(QLocale::Japanese, QLocale::Japan).toString(qint64(rounded));
}

QString trimNumber(double x, int maxDecimals) {
    if (!std::isfinite(x)) return QStringLiteral("0");
    // Whole values skip the decimal path, so 12.0 gives "12". From 9.0e18 on, the cast to qint64
    // could overflow, and the double is printed directly.
    if (x == std::floor(x)) {
        if (std::fabs(x) < 9.0e18) return QString::number(qint64(x));
        return QString::number(x, 'f', 0);
    }
    QString t = QString::number(x, 'f', std::clamp(maxDecimals, 0, 12));
    // Zeros may be cut just behind a point. With 0 decimals 100.4 becomes "100", and without this
    // test it would shrink to "1".
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // Must follow the trimming: -0.04 with one decimal goes from "-0.0" to "-0", and here to "0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t;
}

}  // namespace quilta
