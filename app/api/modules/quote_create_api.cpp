// The quote form's calls of ModuleApi.
#include "api/modules/module_api.h"

#include "core/base/json.h"
#include "core/net/api.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// The filled lines, each text trimmed, keys in the order the server documents.
QList<OrderedJsonObject> quoteItemsJson(const QList<QuoteDraftItem>& items) {
    QList<OrderedJsonObject> out;
    for (const QuoteDraftItem& item : items) {
        // Unnamed lines are dropped and the rest keep their form order, so a sent position can
        // differ from the form's row: with the second of three rows unnamed, the third row goes
        // out at index 1.
        if (!item.filled()) continue;
        // Quantity, price and minutes travel as the typed text, not as JSON numbers, so reading
        // them is left to the server. "notes" is a fixed empty string and does not look at the
        // line's own field.
        out.append(OrderedJsonObject{{QStringLiteral("name"), item.name.trimmed()},
                               {QStringLiteral("quantity"), item.quantity.trimmed()},
                               {QStringLiteral("unit"), item.unit.trimmed()},
                               {QStringLiteral("unit_price"), item.unitPrice.trimmed()},
                               {QStringLiteral("minutes"), item.minutes.trimmed()},
                               {QStringLiteral("notes"), QString()}});
    }
    return out;
}

// Applies the same filled() test as quoteItemsJson, so the count equals the length of the "items"
// array that is sent; the two have to change together.
qint64 filledCount(const QList<QuoteDraftItem>& items) {
    qint64 n = 0;
    for (const QuoteDraftItem& item : items)
        if (item.filled()) ++n;
    return n;
}

}  // namespace

QCoro::Task<QuoteFormDefaults> ModuleApi::fetchQuoteForm() {
    ApiParams query{{QString::fromLatin1("action"), QString::fromLatin1("form")}};
    query.set(QString::fromLatin1("ui_lang"), Api::apiLang());
    const QString path = QString::fromLatin1(kQuoteCreatePath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return QuoteFormDefaults::fromJson(reply);
}

ApiParams ModuleApi::quoteClientsQuery(const QString& query) {
    ApiParams p{{QStringLiteral("action"), QStringLiteral("clients")}};
    const QString q = query.trimmed();
    // A blank search sends no "q" key at all, rather than an empty one.
    if (!q.isEmpty()) p.set(QStringLiteral("q"), q);
    return p;
}

QCoro::Task<QList<QuoteClient>> ModuleApi::searchQuoteClients(QString query) {
    const ApiParams params = quoteClientsQuery(query);
    const QString path = QString::fromLatin1(kQuoteCreatePath);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, params);
    QList<QuoteClient> out;
    for (const QJsonValue& v : asList(reply.value(QString::fromLatin1("items"))))
        if (v.isObject()) out.append(QuoteClient::fromJson(v.toObject()));
    co_return out;
}

// Common body of the preview and the create action, so both send margin, rate and lines in the
// same form.
OrderedJsonObject ModuleApi::quotePayload(const QString& action, const QString& margin, const QString& hourRate,
                                          const QList<QuoteDraftItem>& items) {
    OrderedJsonObject body{{QStringLiteral("action"), action},
                           {QStringLiteral("ui_lang"), Api::apiLang()},
                           {QStringLiteral("margin_percent"), margin.trimmed()},
                           {QStringLiteral("hour_rate"), hourRate.trimmed()}};
    body.insert(QStringLiteral("items"), quoteItemsJson(items));
    return body;
}

OrderedJsonObject ModuleApi::createPayload(const QuoteCreateFields& f) {
    OrderedJsonObject body = quotePayload(QStringLiteral("create"), f.margin, f.hourRate, f.items);
    body.insert(QStringLiteral("title"), f.title.trimmed());
    body.insert(QStringLiteral("notes"), f.notes.trimmed());
    body.insert(QStringLiteral("delivery_date"), f.deliveryDate.trimmed());
    // Exactly one of the two client keys is sent, and a registered id wins: id 7 with the name
    // "Ana" sends client_id 7 and drops the name, while id 0 sends client_name, even when it is
    // empty.
    if (f.clientId >= 1)
        body.insert(QStringLiteral("client_id"), f.clientId);
    else
        body.insert(QStringLiteral("client_name"), f.clientName.trimmed());
    return body;
}

// The hour rate comes before the margin here, while quotePayload takes the margin first. Both are
// QString, so a swapped pair would still compile.
QCoro::Task<QuoteMoney> ModuleApi::previewQuote(QString hourRate, QList<QuoteDraftItem> items, QString margin) {
    const OrderedJsonObject body = quotePayload(QString::fromLatin1("preview"), margin, hourRate, items);
    DorvexPostOptions options;
    options.json = JsonBody(body);
    const QString path = QString::fromLatin1(kQuoteCreatePath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    const QJsonValue pricing = reply.value(QString::fromLatin1("pricing"));
    // A preview without a price has nothing to show, so it is raised as an ApiException made here,
    // with the reply attached, instead of returning zero amounts.
    if (!pricing.isObject())
        throw ApiException(500, QString::fromUtf8("resposta sem \"pricing\""), reply);
    co_return QuoteMoney::fromJson(pricing);
}

QCoro::Task<QuoteCreated> ModuleApi::createQuote(QuoteCreateFields fields) {
    const OrderedJsonObject body = createPayload(fields);
    DorvexPostOptions options;
    options.json = JsonBody(body);
    options.timeoutMs = kQuoteCreateReceiveMs;
    const QString path = QString::fromLatin1(kQuoteCreatePath);
    // Stands in for "item_count" when the reply has none.
    const qint64 sent = filledCount(fields.items);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return QuoteCreated::fromJson(reply, sent);
}

}  // namespace quilta
