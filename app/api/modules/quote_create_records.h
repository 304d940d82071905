#pragma once
// The records of the in-app quote form: one draft line kept as typed texts, the form's rules as
// the server sends them, a registered client found by the search and the server's answer to a
// creation. Amounts are never computed here: the server prices every draft.
#include "api/modules/module_records.h"
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT QuoteDraftItem {
    QString name;
    QString quantity = QStringLiteral("1");
    QString unit = QStringLiteral("un");
    QString unitPrice;
    QString minutes;
    QString notes;  // always empty: the form has no note per line

    // A line counts only when its trimmed name is not empty.
    bool filled() const { return !name.trimmed().isEmpty(); }
    QuoteDraftItem copyWith(std::optional<QString> newName = {}, std::optional<QString> newQuantity = {},
                            std::optional<QString> newUnit = {}, std::optional<QString> newUnitPrice = {},
                            std::optional<QString> newMinutes = {}) const;
    // The five typed fields are equal (the note is not compared).
    bool sameFields(const QuoteDraftItem& other) const;
    bool operator==(const QuoteDraftItem&) const = default;
};

struct QUILTA_APP_EXPORT QuoteRuleRate {
    double hourRate = 0;
    bool operator==(const QuoteRuleRate&) const = default;
};

struct QUILTA_APP_EXPORT QuoteFormDefaults {
    QString version;
    double marginPercent = 0;
    QList<QuoteRuleRate> hourRates;
    double laborHourRate = 0;
    bool mayOverride = false;
    QStringList units;
    bool operator==(const QuoteFormDefaults&) const = default;

    static QuoteFormDefaults fromJson(const QJsonObject& reply);
};

struct QUILTA_APP_EXPORT QuoteClient {
    qint64 id = 0;
    QString name, code, contact;
    bool operator==(const QuoteClient&) const = default;

    static QuoteClient fromJson(const QJsonObject& map);
    // code and contact, the non-empty ones joined by " · ".
    QString detailLine() const;
};

struct QUILTA_APP_EXPORT QuoteCreated {
    qint64 id = 0;
    QString title;
    qint64 itemCount = 0;
    QuoteMoney pricing;
    QString webUrl;
    bool operator==(const QuoteCreated&) const = default;

    // "item_count" missing gives `sentItems`.
    static QuoteCreated fromJson(const QJsonObject& reply, qint64 sentItems);
};

// The fields of a creation besides the priced payload.
struct QUILTA_APP_EXPORT QuoteCreateFields {
    qint64 clientId = 0;  // 0: no registered client; the name is sent instead
    QString clientName;
    QString deliveryDate;
    QString hourRate;
    QList<QuoteDraftItem> items;
    QString margin;
    QString notes;
    QString title;
};

}  // namespace quilta
