/*
 * Builds the quote form's records from the server's JSON and provides the copy, comparison and
 * display helpers of its draft lines and clients. The fromJson readers do not reject a reply: they
 * pick each key through the shared JSON helpers, and the rule's margin and rates pass through
 * quoteLenientNumber, which takes numbers and numeric text alike. Nothing here keeps state between
 * calls.
 */
#include "api/modules/quote_create_records.h"

#include "core/base/json.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// A number as is, a text parsed as a decimal, anything else 0.
double quoteLenientNumber(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // The flag has to be checked because a number too large for a double comes back as
        // infinity with ok false.
        return ok ? d : 0;
    }
    return 0;
}

}  // namespace

// An absent argument keeps the current text, while an empty string is a value and clears the
// field. The notes are not carried over, so the copy starts with empty ones.
QuoteDraftItem QuoteDraftItem::copyWith(std::optional<QString> newName, std::optional<QString> newQuantity,
                                        std::optional<QString> newUnit, std::optional<QString> newUnitPrice,
                                        std::optional<QString> newMinutes) const {
    QuoteDraftItem out;
    out.name = newName.value_or(name);
    out.quantity = newQuantity.value_or(quantity);
    out.unit = newUnit.value_or(unit);
    out.unitPrice = newUnitPrice.value_or(unitPrice);
    out.minutes = newMinutes.value_or(minutes);
    return out;
}

bool QuoteDraftItem::sameFields(const QuoteDraftItem& o) const {
    return name == o.name && quantity == o.quantity && unit == o.unit && unitPrice == o.unitPrice && minutes == o.minutes;
}

QuoteFormDefaults QuoteFormDefaults::fromJson(const QJsonObject& reply) {
    const QJsonObject rule = asMap(reply.value(QStringLiteral("rule")));
    const QJsonObject labor = asMap(reply.value(QStringLiteral("labor")));
    QuoteFormDefaults d;
    d.version = asStr(rule.value(QStringLiteral("version")));
    d.marginPercent = quoteLenientNumber(rule.value(QStringLiteral("margin_percent")));
    for (const QJsonValue& v : asList(rule.value(QStringLiteral("hour_rates")))) {
        // Skipping here keeps a stray text or null from becoming a rate of 0; an object without a
        // usable "hour_rate" still adds one.
        if (!v.isObject()) continue;
        d.hourRates.append(QuoteRuleRate{quoteLenientNumber(v.toObject().value(QStringLiteral("hour_rate")))});
    }
    d.laborHourRate = quoteLenientNumber(labor.value(QStringLiteral("hour_rate")));
    d.mayOverride = asBool(labor.value(QStringLiteral("may_override")));
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("units")))) {
        const QString unit = asStr(v);
        if (!unit.isEmpty()) d.units.append(unit);
    }
    return d;
}

QuoteClient QuoteClient::fromJson(const QJsonObject& map) {
    QuoteClient c;
    c.id = asInt(map.value(QStringLiteral("id")));
    c.name = asStr(map.value(QStringLiteral("name")));
    c.code = asStr(map.value(QStringLiteral("code")));
    c.contact = asStr(map.value(QStringLiteral("contact")));
    return c;
}

QString QuoteClient::detailLine() const {
    QStringList parts;
    if (!code.isEmpty()) parts << code;
    if (!contact.isEmpty()) parts << contact;
    // Joining the collected parts leaves no stray separator: code "C12" without a contact gives
    // just "C12".
    return parts.join(QStringLiteral(" · "));
}

QuoteCreated QuoteCreated::fromJson(const QJsonObject& reply, qint64 sentItems) {
    QuoteCreated c;
    c.id = asInt(reply.value(QStringLiteral("id")));
    c.title = asStr(reply.value(QStringLiteral("title")));
    c.itemCount = asInt(reply.value(QStringLiteral("item_count")), sentItems);
    c.pricing = QuoteMoney::fromJson(asMap(reply.value(QStringLiteral("pricing"))));
    c.webUrl = asStr(reply.value(QStringLiteral("web_url")));
    return c;
}

}  // namespace quilta
