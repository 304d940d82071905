#pragma once
// The wiki kit's records, read leniently from the wiki interface's JSON (a missing or null text
// is the empty text, a list field that is not a list is empty, list items that are not objects
// are skipped), and the kit's pure helpers: the language rule, the text folding, the filter test,
// the local search and the cache key hash.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quilta {

// A value with the flag telling whether it is a stored copy (or a local search result) served
// instead of a fresh answer.
template <class T>
struct WikiLoad {
    T value;
    bool stale = false;
};

struct QUILTA_APP_EXPORT WikiFacet {
    QString id;
    std::optional<QString> label;
    static WikiFacet fromJson(const QJsonObject& o);
};

struct QUILTA_APP_EXPORT WikiTopicCard {
    QString slug;
    QString title;
    QString summary;
    QString tab;     // "start", "screens", "faq", "problems" or any text; "screens" when empty
    QString screen;  // searched with the summary
    QString topic;   // the screen id the topic belongs to
    QStringList roles;
    QStringList platforms;
    std::optional<QString> thumb;    // https only (loopback http too)
    std::optional<QString> snippet;
    QString updatedAt;

    static WikiTopicCard fromJson(const QJsonObject& o);
    // Passes the filters (an empty filter passes everything; cards without roles or platforms
    // pass every role or platform).
    bool matches(const QString& platform, const QString& role, const std::optional<QString>& tab, const QString& screen) const;
    // The snippet when present and not empty, else the summary.
    QString blurb() const;
};

struct QUILTA_APP_EXPORT WikiBlock {
    QString t;  // "h", "li", "note", "img"; anything else is a paragraph
    QString text;
    int l = 2;
    std::optional<int> n;
    std::optional<QString> src;
    static WikiBlock fromJson(const QJsonObject& o);
};

struct QUILTA_APP_EXPORT WikiTopic {
    WikiTopicCard card;
    QList<WikiBlock> blocks;
    static WikiTopic fromJson(const QJsonObject& o);
    // The sources of the image blocks, in order.
    QStringList images() const;
};

struct QUILTA_APP_EXPORT WikiNewsItem {
    QString type;
    QString text;
    std::optional<QString> image;
};

struct QUILTA_APP_EXPORT WikiNewsRelease {
    QString version;
    QString date;
    QList<WikiNewsItem> items;
    static WikiNewsRelease fromJson(const QJsonObject& o);
};

struct QUILTA_APP_EXPORT WikiIndex {
    QList<WikiTopicCard> topics;
    QList<WikiNewsRelease> news;
    QList<WikiFacet> screens;
    QStringList roles;
    QStringList platforms;
    bool langFallback = false;

    static WikiIndex fromJson(const QJsonObject& o);
    // Releases for "news", else the topics of that tab.
    int countFor(const QString& tab) const;
    bool isEmpty() const { return topics.isEmpty() && news.isEmpty(); }
};

// An address the kit fetches pictures from: https, or http on the loopback interface (where the
// demo and test servers live).
QUILTA_APP_EXPORT bool wikiSecureAddress(const QString& address);
// Lower case, "_" as "-", the part before the first "-", trimmed; "jp" → "ja", "fil" → "tl".
QUILTA_APP_EXPORT QString normalizeLang(const std::optional<QString>& text);
// Lower case, full-width forms to ASCII, ideographic space to space, katakana to hiragana, the
// common Latin accents dropped, white space runs as one space, trimmed.
QUILTA_APP_EXPORT QString wikiFold(const QString& text);
// Cards that hold every folded term (title 10, summary and screen 3), best first.
QUILTA_APP_EXPORT QList<WikiTopicCard> localSearch(const QList<WikiTopicCard>& cards, const QString& query, const QString& platform,
                                                   const QString& role, const QString& screen);
// Two 32-bit FNV-style hashes of the UTF-8 bytes as 16 lower-case hex digits.
QUILTA_APP_EXPORT QString wikiHash(const QString& text);

}  // namespace quilta
