/*
 * Fetches and marks announcements through Api, and holds the text rules that turn an
 * announcement's JSON into what is shown. The detail functions build on each other: annInitialLang
 * picks a language, annShownTranslation finds its entry, and annShownTitle and annShownBlocks read
 * from that entry or fall back to the item itself. HTML goes through annPlain, which shares one
 * set of compiled patterns and one memo of results between its callers.
 */
#include "api/announcements/announcements_api.h"

#include "core/base/json.h"
#include "core/base/ordered_json.h"
#include "core/net/api.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace quilta {

// An unset `read` and an empty one differ: the first adds no key, the second adds "read" with
// empty text. With read = "", scope = "" and search text "  hi " the query is ui_lang, read
// (empty) and q = "hi".
ApiParams AnnouncementsApi::query(const std::optional<QString>& read, const QString& scope, const QString& searchText) {
    ApiParams q{{QStringLiteral("ui_lang"), Api::apiLang()}};
    if (read) q.set(QStringLiteral("read"), *read);
    if (!scope.isEmpty()) q.set(QStringLiteral("scope"), scope);
    const QString trimmed = searchText.trimmed();
    if (!trimmed.isEmpty()) q.set(QStringLiteral("q"), trimmed);
    return q;
}

QCoro::Task<QJsonObject> AnnouncementsApi::page(std::optional<QString> read, QString scope, QString searchText,
                                                std::function<void(const QJsonObject&)> onCached) {
    const QString path = QString::fromLatin1(kPath);
    const ApiParams params = query(read, scope, searchText);
    // The search text is already trimmed in the parameters, so "hi" and " hi " make the same
    // query.
    QJsonObject reply = co_await Api::I().dorvexGetCached(path, std::move(onCached), params);
    co_return reply;
}

QCoro::Task<void> AnnouncementsApi::markRead(qint64 id) {
    DorvexPostOptions options;
    options.json = JsonBody(OrderedJsonObject{{QStringLiteral("action"), QStringLiteral("mark_read")},
                                              {QStringLiteral("id"), QJsonValue(id)}});
    options.query = Api::langQuery();
    const QString path = QString::fromLatin1(kPath);
    // The content of the reply is not needed; a failure shows as the exception that leaves this
    // await.
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    Q_UNUSED(reply);
}

namespace {

struct AnnPlainPatterns {
    QRegularExpression br{QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption};
    QRegularExpression paraEnd{QStringLiteral("</p>"), QRegularExpression::CaseInsensitiveOption};
    QRegularExpression tag{QStringLiteral("<[^>]+>")};
    QRegularExpression manyBreaks{QStringLiteral("\\n{3,}")};
    QRegularExpression space{QStringLiteral("\\s+")};
    // "in_progress" matches and is hidden; "active" has no underscore and "In progress" has a
    // capital and a blank, so both are shown.
    QRegularExpression rawKey{QStringLiteral("^[a-z]+(_[a-z]+)+$")};
};

// Built on the first call and kept, so the expressions are not constructed again for each text.
const AnnPlainPatterns& annPatterns() {
    static const AnnPlainPatterns patterns;
    return patterns;
}

// The order matters. Breaks are replaced before the tag pattern runs, as it would delete <br> and
// </p> without a trace. Entities come after the tags, so "&lt;b&gt;" ends as the visible text
// "<b>" instead of being removed as a tag.
QString annPlainUncached(const QString& html) {
    const AnnPlainPatterns& p = annPatterns();
    QString t = html;
    t.replace(p.br, QStringLiteral("\n"));
    t.replace(p.paraEnd, QStringLiteral("\n"));
    t.remove(p.tag);
    t.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Runs after both break replacements, so it sees their sum: "a</p><br><br>b" has three breaks
    // here and keeps two.
    t.replace(p.manyBreaks, QStringLiteral("\n\n"));
    return t.trimmed();
}

}  // namespace

QString annPlain(const QString& html) {
    // Bodies repeat across repaints and reloads; keep a bounded set of results.
    static QHash<QString, QString> memo;
    // The memo has no lock, so annPlain, and with it annPreview and annShownBlocks, must be called
    // from one thread.
    const auto it = memo.constFind(html);
    if (it != memo.constEnd()) return *it;
    // There is no eviction by age: with 512 bodies kept, the next new one empties the memo and
    // becomes its only entry.
    if (memo.size() >= 512) memo.clear();
    const QString plain = annPlainUncached(html);
    memo.insert(html, plain);
    return plain;
}

// Works on its own copy, so the memo keeps the text with its line breaks.
QString annPreview(const QString& html) {
    QString t = annPlain(html);
    t.replace(annPatterns().space, QStringLiteral(" "));
    return t;
}

bool annStatusShown(const QString& label) {
    if (label.isEmpty()) return false;
    return !annPatterns().rawKey.match(label).hasMatch();
}

QString annSeenBySummary(const QString& label, qint64 readers, qint64 audience) {
    if (label.isEmpty()) return QStringLiteral("%1/%2").arg(readers).arg(audience);
    QString out = label;
    // Replaced as plain text because QString::arg would take "%1" and leave "$d" behind. "%1$d of
    // %2$d" with 3 and 10 gives "3 of 10"; an empty label gives "3/10".
    out.replace(QStringLiteral("%1$d"), QString::number(readers));
    out.replace(QStringLiteral("%2$d"), QString::number(audience));
    return out;
}

QString annText(const QJsonValue& value) { return asStr(value); }

QList<QJsonObject> annTranslations(const QJsonObject& item) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : asList(item.value(QStringLiteral("translations"))))
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The content language is used only when a translation has it: with content "pt" and translations
// "en" and "ja" the result is "en". Without translations it is empty.
QString annInitialLang(const QJsonObject& item) {
    const QList<QJsonObject> langs = annTranslations(item);
    if (langs.isEmpty()) return {};
    const QString content = asStr(item.value(QStringLiteral("content_language")));
    for (const QJsonObject& t : langs)
        if (asStr(t.value(QStringLiteral("lang"))) == content) return content;
    return asStr(langs.first().value(QStringLiteral("lang")));
}

// With two entries for one language the first wins.
std::optional<QJsonObject> annShownTranslation(const QJsonObject& item, const QString& lang) {
    for (const QJsonObject& t : annTranslations(item))
        if (asStr(t.value(QStringLiteral("lang"))) == lang) return t;
    return std::nullopt;
}

// A translation with an empty title falls back to the item's own title.
QString annShownTitle(const QJsonObject& item, const QString& lang) {
    if (const std::optional<QJsonObject> t = annShownTranslation(item, lang)) {
        const QString title = asStr(t->value(QStringLiteral("title")));
        if (!title.isEmpty()) return title;
    }
    return asStr(item.value(QStringLiteral("title")));
}

namespace {

QList<QJsonObject> annObjectsOf(const QJsonValue& list) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : asList(list))
        if (v.isObject()) out.append(v.toObject());
    return out;
}

}  // namespace

// A found translation decides alone: when it has no blocks the result is empty, and the item's own
// are not consulted. Without one, the item's blocks are used, and if that list is missing or
// empty, the body becomes a single text block.
QList<QJsonObject> annShownBlocks(const QJsonObject& item, const QString& lang) {
    if (const std::optional<QJsonObject> t = annShownTranslation(item, lang)) return annObjectsOf(t->value(QStringLiteral("blocks")));
    const QJsonValue own = item.value(QStringLiteral("blocks"));
    if (own.isArray() && !own.toArray().isEmpty()) return annObjectsOf(own);
    return {QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                        {QStringLiteral("text"), annPlain(asStr(item.value(QStringLiteral("body"))))}}};
}

// The host test refuses relative paths and addresses with only a scheme. Trimming applies to this
// test alone, so a caller that opens the address must trim it too.
bool annOpenableUrl(const QString& address) {
    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace quilta
