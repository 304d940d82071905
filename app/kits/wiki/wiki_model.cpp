/*
 * Turns the wiki's JSON into plain records and holds the pure functions that filter, search and
 * key them. Each fromJson() reads its fields through the small helpers at the top, which replace a
 * value of the wrong kind by an empty or unset one, so reading never fails as a whole. WikiIndex
 * and WikiTopic build on the card and block readers. localSearch() first filters with matches(),
 * then compares query and cards after both went through wikiFold(). Nothing here keeps state
 * between calls.
 */
#include "kits/wiki/wiki_model.h"

#include "core/base/stable_hash.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrl>

#include <algorithm>

namespace quilta {

namespace {

// Null or missing gives the empty text; any other value its text form.
QString wikiText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers are printed as integers, since the plain double form keeps six digits and
        // would turn 1234567 into 1.23457e+06.
        if (d == double(qint64(d))) return QString::number(qint64(d));
        return QString::number(d);
    }
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default: return QString();
    }
}

// Stricter than wikiText: a number or a bool counts as absent. An empty string still counts as
// present, so callers that care must test for it.
std::optional<QString> wikiOptText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    return std::nullopt;
}

QStringList wikiStrings(const QJsonValue& v) {
    QStringList out;
    if (!v.isArray()) return out;
    // Entries are converted, not filtered: [1, null] gives "1" and an empty text.
    for (const QJsonValue& item : v.toArray()) out.append(wikiText(item));
    return out;
}

// T needs a static fromJson() that takes a QJsonObject. The order of the list is kept.
template <class T>
QList<T> wikiObjects(const QJsonValue& v) {
    QList<T> out;
    if (!v.isArray()) return out;
    for (const QJsonValue& item : v.toArray())
        if (item.isObject()) out.append(T::fromJson(item.toObject()));
    return out;
}

std::optional<int> wikiInt(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // A number with a fraction is refused, not rounded: 3.0 gives 3, 2.5 gives no value.
    if (d != double(int(d))) return std::nullopt;
    return int(d);
}

}  // namespace

WikiFacet WikiFacet::fromJson(const QJsonObject& o) {
    return WikiFacet{wikiText(o.value(QStringLiteral("id"))), wikiOptText(o.value(QStringLiteral("label")))};
}

WikiTopicCard WikiTopicCard::fromJson(const QJsonObject& o) {
    WikiTopicCard c;
    c.slug = wikiText(o.value(QStringLiteral("slug")));
    c.title = wikiText(o.value(QStringLiteral("title")));
    c.summary = wikiText(o.value(QStringLiteral("summary")));
    c.tab = wikiText(o.value(QStringLiteral("tab")));
    if (c.tab.isEmpty()) c.tab = QStringLiteral("screens");
    c.screen = wikiText(o.value(QStringLiteral("screen")));
    c.topic = wikiText(o.value(QStringLiteral("topic")));
    c.roles = wikiStrings(o.value(QStringLiteral("roles")));
    c.platforms = wikiStrings(o.value(QStringLiteral("platforms")));
    const QJsonValue thumb = o.value(QStringLiteral("thumb"));
    // An address that wikiSecureAddress() refuses is dropped here, so a card read from JSON never
    // carries one.
    if (thumb.isString() && wikiSecureAddress(thumb.toString())) c.thumb = thumb.toString();
    c.snippet = wikiOptText(o.value(QStringLiteral("snippet")));
    c.updatedAt = wikiText(o.value(QStringLiteral("updated_at")));
    return c;
}

bool WikiTopicCard::matches(const QString& platform, const QString& role, const std::optional<QString>& tab,
                            const QString& screenFilter) const {
    if (tab && !tab->isEmpty() && *tab != this->tab) return false;
    // The screen filter is compared with the card's topic, which holds the screen id; the card's
    // screen field is text for searching.
    if (!screenFilter.isEmpty() && screenFilter != topic) return false;
    // A card that lists roles needs the asked one among them: with only "admin" listed, "operator"
    // fails, while an empty role passes. Platforms work the same way.
    if (!role.isEmpty() && !roles.isEmpty() && !roles.contains(role)) return false;
    if (!platform.isEmpty() && !platforms.isEmpty() && !platforms.contains(platform)) return false;
    return true;
}

QString WikiTopicCard::blurb() const { return snippet && !snippet->isEmpty() ? *snippet : summary; }

WikiBlock WikiBlock::fromJson(const QJsonObject& o) {
    WikiBlock b;
    b.t = wikiText(o.value(QStringLiteral("t")));
    b.text = wikiText(o.value(QStringLiteral("text")));
    // A missing or fractional level becomes 2, whereas n stays unset so that callers can tell it
    // was not given.
    b.l = wikiInt(o.value(QStringLiteral("l"))).value_or(2);
    b.n = wikiInt(o.value(QStringLiteral("n")));
    b.src = wikiOptText(o.value(QStringLiteral("src")));
    return b;
}

WikiTopic WikiTopic::fromJson(const QJsonObject& o) {
    // The card's fields and "blocks" lie side by side in the same object, so it is read twice.
    return WikiTopic{WikiTopicCard::fromJson(o), wikiObjects<WikiBlock>(o.value(QStringLiteral("blocks")))};
}

QStringList WikiTopic::images() const {
    QStringList out;
    for (const WikiBlock& b : blocks)
        if (b.t == QLatin1String("img") && b.src) out.append(*b.src);
    return out;
}

WikiNewsRelease WikiNewsRelease::fromJson(const QJsonObject& o) {
    WikiNewsRelease r;
    r.version = wikiText(o.value(QStringLiteral("version")));
    r.date = wikiText(o.value(QStringLiteral("date")));
    const QJsonValue items = o.value(QStringLiteral("items"));
    if (items.isArray()) {
        for (const QJsonValue& item : items.toArray()) {
            if (!item.isObject()) continue;
            const QJsonObject io = item.toObject();
            r.items.append(WikiNewsItem{wikiText(io.value(QStringLiteral("type"))), wikiText(io.value(QStringLiteral("text"))),
                                        wikiOptText(io.value(QStringLiteral("image")))});
        }
    }
    return r;
}

WikiIndex WikiIndex::fromJson(const QJsonObject& o) {
    WikiIndex index;
    index.topics = wikiObjects<WikiTopicCard>(o.value(QStringLiteral("topics")));
    index.news = wikiObjects<WikiNewsRelease>(o.value(QStringLiteral("news")));
    // A missing "facets" gives an empty object, which leaves the three lists read from it empty.
    const QJsonObject facets = o.value(QStringLiteral("facets")).toObject();
    index.screens = wikiObjects<WikiFacet>(facets.value(QStringLiteral("screens")));
    index.roles = wikiStrings(facets.value(QStringLiteral("roles")));
    index.platforms = wikiStrings(facets.value(QStringLiteral("platforms")));
    // Only a JSON true sets the flag; 1 or the text "true" does not.
    index.langFallback = o.value(QStringLiteral("lang_fallback")) == QJsonValue(true);
    return index;
}

int WikiIndex::countFor(const QString& tab) const {
    if (tab == QLatin1String("news")) return int(news.size());
    return int(std::count_if(topics.cbegin(), topics.cend(), [&tab](const WikiTopicCard& c) { return c.tab == tab; }));
}

bool wikiSecureAddress(const QString& address) {
    // The scheme is compared case-sensitively, so an address written with "HTTPS" is refused.
    if (address.startsWith(QLatin1String("https://"))) return true;
    if (!address.startsWith(QLatin1String("http://"))) return false;
    // The loopback interface counts as secure: nothing leaves the machine.
    const QUrl url(address);
    const QString host = url.host().toLower();
    // The whole host must match, so a longer name that merely begins with "localhost" fails, while
    // a port makes no difference. QUrl gives an IPv6 host without its brackets.
    return url.isValid() && (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"));
}

QString normalizeLang(const std::optional<QString>& text) {
    QString code = text.value_or(QString()).toLower();
    code.replace(QLatin1Char('_'), QLatin1Char('-'));
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    if (dash >= 0) code.truncate(dash);
    // Trimming and the two aliases come after the cut, so that regional forms are caught too:
    // "fil_PH" becomes "fil-ph", then "fil", then "tl".
    code = code.trimmed();
    if (code == QLatin1String("jp")) return QStringLiteral("ja");
    if (code == QLatin1String("fil")) return QStringLiteral("tl");
    return code;
}

QString wikiFold(const QString& text) {
    // The two strings are parallel: the letter at one position in the first becomes the letter at
    // the same position in the second. Add to both together, one UTF-16 unit per letter, lower
    // case only.
    static const QString from = QString::fromUtf8("áàâãäāéêèēíîīóôõöōúüūçñ");
    static const QString to = QStringLiteral("aaaaaaeeeeiiiooooouuucn");
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char32_t cp = lower.at(i).unicode();
        // Joins a surrogate pair into one code point and skips its second half, so characters
        // beyond 16 bits come through whole.
        if (QChar::isHighSurrogate(cp) && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            ++i;
        }
        // Shifts by fixed distances: full-width "a" U+FF41 becomes U+0061, and katakana U+30AB
        // becomes hiragana U+304B. The long vowel mark U+30FC lies outside the range and stays.
        if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFEE0;
        else if (cp == 0x3000) cp = 0x20;
        else if (cp >= 0x30A1 && cp <= 0x30F6) cp -= 0x60;
        cp = QChar::toLower(cp);
        const QString mapped = QString::fromUcs4(&cp, 1);
        if (mapped.size() == 1) {
            const qsizetype at = from.indexOf(mapped.at(0));
            if (at >= 0) {
                out.append(to.at(at));
                continue;
            }
        }
        out.append(mapped);
    }
    return out.simplified();
}

QList<WikiTopicCard> localSearch(const QList<WikiTopicCard>& cards, const QString& query, const QString& platform,
                                 const QString& role, const QString& screen) {
    const QStringList terms = wikiFold(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A query of nothing but spaces finds nothing, rather than every card.
    if (terms.isEmpty()) return {};
    QList<QPair<int, qsizetype>> scored;
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const WikiTopicCard& card = cards.at(i);
        // No tab is passed, so the search covers all tabs.
        if (!card.matches(platform, role, std::nullopt, screen)) continue;
        const QString title = wikiFold(card.title);
        const QString rest = wikiFold(card.summary + QLatin1Char(' ') + card.screen);
        int score = 0;
        bool all = true;
        for (const QString& term : terms) {
            // Terms match as parts of words, and each scores once, the title first: one term in
            // the title and another in the summary make 13, both in the title 20.
            if (title.contains(term)) score += 10;
            else if (rest.contains(term)) score += 3;
            else {
                all = false;
                break;
            }
        }
        if (all) scored.append({score, i});
    }
    // Stable, so cards with equal scores keep the order they came in.
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<WikiTopicCard> out;
    out.reserve(scored.size());
    for (const auto& s : scored) out.append(cards.at(s.second));
    return out;
}

QString wikiHash(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // FNV-1a, and beside it a variant with another start and a constant added at each step.
    const quint32 a = fnv1a32(QByteArrayView(bytes));
    quint32 b = 0x050C5D1Fu;
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. The sum
    // wraps at 32 bits by design of unsigned arithmetic.
    for (const char c : bytes) b = (b ^ quint8(c)) * 16777619u + 0x9E37u;
    // Each half is padded to eight digits, so 0x1f is written 0000001f and the length never
    // varies. Changing either hash changes the key of every text.
    return QStringLiteral("%1%2").arg(a, 8, 16, QLatin1Char('0')).arg(b, 8, 16, QLatin1Char('0'));
}

}  // namespace quilta
