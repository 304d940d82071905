#pragma once
// The release-notes document: versions with their notes, each note's text in several languages.
// Shipped, served and stored as JSON of the format "vareno-whats-new/1". Reading is lenient
// (wrong types are skipped, a release without a version or a note without a text is dropped);
// releases come out newest first and a release's notes as new, improved, fixed, each kind in
// document order.
#include "app_export.h"
#include "kits/release_notes/whats_new_json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quilta::whatsnew {

inline constexpr const char* kWhatsNewFormat = "vareno-whats-new/1";

// Lower case, "_" as "-", the part before the first "-", trimmed; "jp" is "ja" and "fil" is "tl".
// pt_BR gives pt, JP gives ja, fil-PH gives tl.
QUILTA_APP_EXPORT QString normalizeLang(const QString& code);

// Negative when `a` is older than `b`, 0 when equal, positive when newer. Build suffixes after
// "+" are ignored; each "."-separated part counts by its digits alone (none: 0), compared as whole
// numbers of any length; missing parts count as 0. So 1.10 > 1.9, 2 == 2.0.0+77, 1.2-beta == 1.2,
// and a part 3rc1 reads as 31.
QUILTA_APP_EXPORT int compareVersions(const QString& a, const QString& b);

// The version up to its first "+".
QUILTA_APP_EXPORT QString versionBase(const QString& version);

enum class WhatsNewType { added = 0, improved = 1, fixed = 2 };

// "new", "improved" or "fixed".
QUILTA_APP_EXPORT QString typeWord(WhatsNewType type);
// "new"/"added"/"novo" → added, "fixed"/"fix"/"corrigido" → fixed, anything else improved
// (compared lower-cased and trimmed).
QUILTA_APP_EXPORT WhatsNewType typeFromWord(const QString& word);

// A text in several languages: language code → text, in the order read.
class QUILTA_APP_EXPORT WhatsNewText {
public:
    using Entry = QPair<QString, QString>;

    WhatsNewText() = default;
    explicit WhatsNewText(QList<Entry> entries) : entries_(std::move(entries)) {}

    // A string: one "ja" entry holding it exactly as written. An object: one entry per member,
    // keyed by its normalised name, valued by its text form trimmed; blank values are skipped and
    // a later member with the same normalised key replaces the earlier value in its place.
    // Anything else: no entry.
    static WhatsNewText fromJson(const WnJson& value);

    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<Entry>& entries() const { return entries_; }
    QStringList languages() const;
    std::optional<QString> value(const QString& code) const;

    // The text for `language`, else the Japanese text, else the first entry's, else "".
    QString resolve(const QString& language) const;

    WnJson toJson() const;

    bool operator==(const WhatsNewText& other) const { return entries_ == other.entries_; }

private:
    QList<Entry> entries_;
};

struct QUILTA_APP_EXPORT WhatsNewItem {
    WhatsNewType type = WhatsNewType::improved;
    WhatsNewText text;                  // never empty once read
    std::optional<WhatsNewText> title;  // none when the member was missing or null
    std::optional<QString> image;       // an address, an "assets/" path or a name under the image base

    // None when the text has no entry.
    static std::optional<WhatsNewItem> fromJson(const WnJson& object);
    WnJson toJson() const;

    bool operator==(const WhatsNewItem& other) const = default;
};

struct QUILTA_APP_EXPORT WhatsNewRelease {
    QString version;              // never empty once read
    std::optional<QString> date;  // as written, expected to begin "YYYY-MM"
    QList<WhatsNewItem> items;    // new, then improved, then fixed

    // None when the version is empty.
    static std::optional<WhatsNewRelease> fromJson(const WnJson& object);
    WnJson toJson() const;

    bool operator==(const WhatsNewRelease& other) const = default;
};

struct QUILTA_APP_EXPORT WhatsNewData {
    QString app;                      // the application the document was written for
    QList<WhatsNewRelease> releases;  // newest first

    // Any decoding failure gives the empty document.
    static WhatsNewData parse(const QString& text);
    // A value that is not an object gives the empty document.
    static WhatsNewData fromJson(const WnJson& value);
    WnJson toJson() const;
    QByteArray toJsonText() const { return toJson().toText(); }

    // `other` laid over this document: its releases with at least one item replace those of the
    // same exact version text or join them; the result is ordered newest first and keeps this
    // document's app unless it is empty.
    WhatsNewData mergedWith(const WhatsNewData& other) const;

    bool operator==(const WhatsNewData& other) const = default;
};

// Newest first by version order; equal versions keep their relative order.
QUILTA_APP_EXPORT void sortNewestFirst(QList<WhatsNewRelease>& releases);

}  // namespace quilta::whatsnew
