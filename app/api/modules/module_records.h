#pragma once
// The generic business records of the DORVEX server: quotes, tickets (operational cases) and
// problem reports. The kinds with their server paths, the labelled detail fields, the immutable
// records read leniently from the server's JSON, and the number and money formats that the
// record pages and the quote form share.
#include "app_export.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

enum class ModuleKind { quotes, tickets, reports };

class QUILTA_APP_EXPORT ModuleKinds {
public:
    // In order: quotes, tickets, reports.
    static const QList<ModuleKind>& all();
    // The navigation key ("quotes", "tickets", "reports").
    static QString key(ModuleKind kind);
    // The server path of the list and detail calls ("api/mobile/quotes.php", …).
    static QString path(ModuleKind kind);
    // The singular word naming one record ("quote", "ticket", "report").
    static QString recordKey(ModuleKind kind);
    static QString defaultTitleKey(ModuleKind kind);
    // The kind's title in the UI language.
    static QString defaultTitle(ModuleKind kind);
    // Trims and lower-cases the text, drops one leading "screen:", and names the kind whose key
    // is the rest; none otherwise.
    static std::optional<ModuleKind> fromKey(const QString& text);
};

// One labelled field of a record page, in the order the page lists them.
enum class ModuleFieldKey {
    code, type, priority, client, responsible, author, department, projectRef, workOrderRef, page, dueDate,
    quoteDate, deliveryDate, createdAt, updatedAt, resolvedAt, acceptedAt, contact, margin
};
QUILTA_APP_EXPORT QString moduleFieldLabelKey(ModuleFieldKey key);
QUILTA_APP_EXPORT QString moduleFieldLabel(ModuleFieldKey key);

// A server colour pair (normally "#RRGGBB" texts); both empty for none.
struct QUILTA_APP_EXPORT ModuleTone {
    QString fg;
    QString bg;
    bool isEmpty() const { return fg.isEmpty() && bg.isEmpty(); }
    static ModuleTone fromJson(const QJsonValue& value);
    bool operator==(const ModuleTone&) const = default;
};

struct QUILTA_APP_EXPORT ModuleTag {
    QString label;  // never empty
    ModuleTone tone;
    bool operator==(const ModuleTag&) const = default;
};

struct QUILTA_APP_EXPORT ModuleRow {
    qint64 id = 0;
    QString title, subtitle, statusLabel, typeLabel, highlight, person, date;
    ModuleTone statusTone;
    QList<ModuleTag> tags;
    qint64 fileCount = 0;
    bool operator==(const ModuleRow&) const = default;

    static ModuleRow fromJson(ModuleKind kind, const QJsonObject& row);
};

struct QUILTA_APP_EXPORT ModuleListPage {
    QList<ModuleRow> items;
    qint64 page = 1;
    qint64 total = 0;
    bool hasMore = false;
    bool canManageAll = false;
    bool canCreate = false;

    static ModuleListPage fromJson(ModuleKind kind, const QJsonObject& reply, qint64 requestedPage);
};

struct QUILTA_APP_EXPORT ModuleField {
    ModuleFieldKey key = ModuleFieldKey::code;
    QString value;  // trimmed, never empty
    bool operator==(const ModuleField&) const = default;
};

struct QUILTA_APP_EXPORT ModuleComment {
    QString body, author, createdAt;
    bool mine = false;
    bool operator==(const ModuleComment&) const = default;

    static ModuleComment fromJson(const QJsonObject& map, std::optional<bool> mine = std::nullopt);
};

struct QUILTA_APP_EXPORT QuoteMoney {
    double material = 0, marginTotal = 0, labor = 0, additional = 0, subtotal = 0, taxPercent = 0, tax = 0, total = 0;
    bool operator==(const QuoteMoney&) const = default;

    static QuoteMoney fromJson(const QJsonValue& value);
};

struct QUILTA_APP_EXPORT QuoteItemLine {
    QString name, sku, unit, dimensions, notes;
    double quantity = 0, unitPrice = 0, total = 0, minutes = 0;
    bool operator==(const QuoteItemLine&) const = default;

    static QuoteItemLine fromJson(const QJsonObject& map);
};

struct QUILTA_APP_EXPORT ModuleDetail {
    qint64 id = 0;
    QString title, status, statusLabel, description, webUrl;
    ModuleTone statusTone;
    QList<ModuleTag> tags;
    QList<ModuleField> fields;
    qint64 fileCount = 0;
    QList<ModuleComment> comments;
    bool canEdit = false;
    std::optional<QuoteMoney> money;  // quotes whose record has a money object
    QList<QuoteItemLine> lines;       // quotes only
    bool operator==(const ModuleDetail&) const = default;

    // The record part of a detail reply, read for its kind (comments, edit right and web address
    // come from the reply level: see ModuleApi::fetchDetail).
    static ModuleDetail fromJson(ModuleKind kind, const QJsonObject& record);
    ModuleDetail copyWith(QList<ModuleComment> newComments, std::optional<bool> newCanEdit = std::nullopt,
                          std::optional<QString> newWebUrl = std::nullopt) const;
};

struct QUILTA_APP_EXPORT AttachmentEntry {
    qint64 index = 0;
    QString name, ext, mime, viewer, group;
    qint64 size = 0;
    bool operator==(const AttachmentEntry&) const = default;

    // `position` is the member's place in the reply's list (the index when none is given).
    static AttachmentEntry fromJson(const QJsonObject& map, qint64 position);
};

// The lenient readers the records share, public for the quote form and for tests.
namespace moduleread {
// None -> 0; a number -> itself; anything else -> its text parsed as a double (0 when it is not).
QUILTA_APP_EXPORT double number(const QJsonValue& v);
// The trimmed text of `member`, else "#" and the id.
QUILTA_APP_EXPORT QString titleOr(const QJsonObject& map, const QString& member);
// The first ten characters of a longer text (a date-time becomes its date).
QUILTA_APP_EXPORT QString dateCut(const QString& text);
// The parts whose trimmed text is not empty, joined with " · ".
QUILTA_APP_EXPORT QString join(const QStringList& parts);
// Appends a field unless the trimmed text is empty, "null" or "0".
QUILTA_APP_EXPORT void addField(QList<ModuleField>& fields, ModuleFieldKey key, const QJsonValue& raw);
QUILTA_APP_EXPORT QList<ModuleTag> tags(const QJsonValue& list);
QUILTA_APP_EXPORT QList<ModuleComment> comments(const QJsonValue& list);
}  // namespace moduleread

// "¥" and the amount rounded to whole yen (halves away from zero) with comma groups:
// 1234567.5 -> ¥1,234,568.
QUILTA_APP_EXPORT QString formatYen(double amount);
// An integer without a point (12.0 -> 12); otherwise at most `maxDecimals` decimals without
// trailing zeros or a trailing point (12.5 -> 12.5; 0.04 with one decimal -> 0).
QUILTA_APP_EXPORT QString trimNumber(double x, int maxDecimals = 2);

}  // namespace quilta
