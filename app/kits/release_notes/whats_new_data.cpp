/*
 * Reads, orders, merges and writes the release-notes document. Reading goes down from document to
 * release to item to text; a level that lacks its required part returns nothing and its parent
 * leaves it out, so one bad entry does not spoil the rest. The toJson() methods walk the same
 * levels back. Versions are ordered by compareVersions() but matched by exact text in
 * mergedWith(), so two spellings of one version can stand side by side. Everything is held as
 * plain values with no shared state, and the sorted order is set up while reading or merging, so
 * code that edits the lists directly has to sort again.
 */
#include "kits/release_notes/whats_new_data.h"

#include <QtCore/QHash>

#include <algorithm>

namespace quilta::whatsnew {

namespace {

// The digits of one version part with leading zeros removed ("" for none, which is 0).
QString wnVersionDigits(QStringView part) {
    QString digits;
    // Only ASCII digits count; letters, signs and digits of other scripts are dropped.
    for (QChar c : part)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    // "010" becomes "10", while "0", "000" and "beta" all become "", which is why a part without
    // digits equals zero.
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == QLatin1Char('0')) ++zeros;
    return digits.mid(zeros);
}

// Whole numbers of any length written without leading zeros: longer is larger, then by digit.
int wnCompareDigits(const QString& a, const QString& b) {
    // Comparing lengths first puts "10" above "9", and since no number is ever built, a long part
    // cannot overflow. This relies on wnVersionDigits() having removed leading zeros: "09" would
    // otherwise beat "9".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // At equal length the text order of digits is also their numeric order.
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

QString normalizeLang(const QString& code) {
    QString s = code.toLower();
    // Has to come before the search for the dash, or "pt_BR" would keep its region.
    s.replace(QLatin1Char('_'), QLatin1Char('-'));
    const qsizetype dash = s.indexOf(QLatin1Char('-'));
    if (dash >= 0) s.truncate(dash);
    // Trimming after the cut also removes a space left before the dash, and lets the two alias
    // checks below compare clean codes.
    s = s.trimmed();
    if (s == QLatin1String("jp")) return QStringLiteral("ja");
    if (s == QLatin1String("fil")) return QStringLiteral("tl");
    return s;
}

QString versionBase(const QString& version) {
    const qsizetype plus = version.indexOf(QLatin1Char('+'));
    return plus >= 0 ? version.left(plus) : version;
}

int compareVersions(const QString& a, const QString& b) {
    // The views in x and y point into these strings, so both must be named locals that outlive the
    // loop; splitting a temporary would leave the views dangling.
    const QString baseA = versionBase(a);
    const QString baseB = versionBase(b);
    const QList<QStringView> x = QStringView(baseA).split(QLatin1Char('.'));
    const QList<QStringView> y = QStringView(baseB).split(QLatin1Char('.'));
    // Runs to the longer list, the shorter one being filled with "". For 1.4 against 1.4.1 the
    // first two parts tie, then "" is shorter than "1" and the result is -1.
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString dx = i < x.size() ? wnVersionDigits(x.at(i)) : QString();
        const QString dy = i < y.size() ? wnVersionDigits(y.at(i)) : QString();
        if (const int c = wnCompareDigits(dx, dy)) return c;
    }
    return 0;
}

QString typeWord(WhatsNewType type) {
    switch (type) {
    case WhatsNewType::added: return QStringLiteral("new");
    case WhatsNewType::fixed: return QStringLiteral("fixed");
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case WhatsNewType::improved: break;
    }
    return QStringLiteral("improved");
}

WhatsNewType typeFromWord(const QString& word) {
    const QString w = word.toLower().trimmed();
    if (w == QLatin1String("new") || w == QLatin1String("added") || w == QLatin1String("novo")) return WhatsNewType::added;
    if (w == QLatin1String("fixed") || w == QLatin1String("fix") || w == QLatin1String("corrigido")) return WhatsNewType::fixed;
    // Unknown and empty words end here, so a note with an odd type is kept as an improvement
    // rather than lost.
    return WhatsNewType::improved;
}

// ---- WhatsNewText -------------------------------------------------------------------------------

WhatsNewText WhatsNewText::fromJson(const WnJson& value) {
    QList<Entry> entries;
    if (value.isString()) {
        // Not trimmed, and even an empty string makes an entry; isEmpty() counts entries, not
        // characters.
        entries.append({QStringLiteral("ja"), value.toString()});
    } else if (value.isObject()) {
        for (const WnJson::Member& m : value.members()) {
            const std::optional<QString> form = m.second.textForm();
            if (!form) continue;
            const QString text = form->trimmed();
            // Tested before the key lookup, so a blank later value cannot wipe out an earlier good
            // one.
            if (text.isEmpty()) continue;
            const QString key = normalizeLang(m.first);
            auto it = std::find_if(entries.begin(), entries.end(), [&key](const Entry& e) { return e.first == key; });
            // The members "pt": "A", "en": "B", "pt_BR": "C" give pt "C" followed by en "B": the
            // value is replaced but the place is kept, which matters because resolve() can fall
            // back to the first entry.
            if (it != entries.end()) it->second = text;
            else entries.append({key, text});
        }
    }
    return WhatsNewText(std::move(entries));
}

QStringList WhatsNewText::languages() const {
    QStringList out;
    for (const Entry& e : entries_) out << e.first;
    return out;
}

std::optional<QString> WhatsNewText::value(const QString& code) const {
    // The code is compared as given, so callers pass it already normalised, as resolve() does.
    for (const Entry& e : entries_)
        if (e.first == code) return e.second;
    return std::nullopt;
}

QString WhatsNewText::resolve(const QString& language) const {
    // Presence decides, not content: an entry that holds an empty text still ends the search.
    if (std::optional<QString> v = value(normalizeLang(language))) return *v;
    if (std::optional<QString> ja = value(QStringLiteral("ja"))) return *ja;
    return entries_.isEmpty() ? QString() : entries_.first().second;
}

WnJson WhatsNewText::toJson() const {
    QList<WnJson::Member> members;
    for (const Entry& e : entries_) members.append({e.first, WnJson::string(e.second)});
    // Always an object, so a text read from a plain string "Hi" is written back as {"ja": "Hi"}.
    return WnJson::object(std::move(members));
}

// ---- WhatsNewItem -------------------------------------------------------------------------------

std::optional<WhatsNewItem> WhatsNewItem::fromJson(const WnJson& object) {
    if (!object.isObject()) return std::nullopt;
    WhatsNewItem item;
    item.text = WhatsNewText::fromJson(object.member(u"text"));
    // An item without any text is refused here, before its other members are read.
    if (item.text.isEmpty()) return std::nullopt;
    item.type = typeFromWord(object.member(u"type").textForm().value_or(QString()));
    const WnJson& title = object.member(u"title");
    // A title of an unusable kind, such as a number, is set but has no entries, which differs from
    // no title: toJson() then writes an empty object for it.
    if (!title.isUndefined() && !title.isNull()) item.title = WhatsNewText::fromJson(title);
    const QString image = object.member(u"image").textForm().value_or(QString()).trimmed();
    if (!image.isEmpty()) item.image = image;
    return item;
}

WnJson WhatsNewItem::toJson() const {
    QList<WnJson::Member> m;
    // Writes the canonical word, so a type read as "novo" comes out as "new".
    m.append({QStringLiteral("type"), WnJson::string(typeWord(type))});
    if (title) m.append({QStringLiteral("title"), title->toJson()});
    m.append({QStringLiteral("text"), text.toJson()});
    if (image) m.append({QStringLiteral("image"), WnJson::string(*image)});
    return WnJson::object(std::move(m));
}

// ---- WhatsNewRelease ----------------------------------------------------------------------------

std::optional<WhatsNewRelease> WhatsNewRelease::fromJson(const WnJson& object) {
    if (!object.isObject()) return std::nullopt;
    WhatsNewRelease release;
    // The trimmed text is what mergedWith() later uses as its key, so outer spaces do not make a
    // different version.
    release.version = object.member(u"version").textForm().value_or(QString()).trimmed();
    if (release.version.isEmpty()) return std::nullopt;
    const QString date = object.member(u"date").textForm().value_or(QString()).trimmed();
    if (!date.isEmpty()) release.date = date;
    const WnJson& items = object.member(u"items");
    // A missing or unsuitable list leaves the release in place with no items.
    if (items.isArray()) {
        for (const WnJson& e : items.elements())
            if (std::optional<WhatsNewItem> item = WhatsNewItem::fromJson(e)) release.items.append(std::move(*item));
    }
    // Sorts by the enum's numbers, so renumbering WhatsNewType would reorder the notes. Fixed A,
    // new B, fixed C, improved D become B, D, A, C; stability keeps A before C.
    std::stable_sort(release.items.begin(), release.items.end(),
                     [](const WhatsNewItem& a, const WhatsNewItem& b) { return int(a.type) < int(b.type); });
    return release;
}

WnJson WhatsNewRelease::toJson() const {
    QList<WnJson::Member> m;
    m.append({QStringLiteral("version"), WnJson::string(version)});
    if (date) m.append({QStringLiteral("date"), WnJson::string(*date)});
    QList<WnJson> list;
    for (const WhatsNewItem& item : items) list.append(item.toJson());
    m.append({QStringLiteral("items"), WnJson::array(std::move(list))});
    return WnJson::object(std::move(m));
}

// ---- WhatsNewData -------------------------------------------------------------------------------

void sortNewestFirst(QList<WhatsNewRelease>& releases) {
    std::stable_sort(releases.begin(), releases.end(), [](const WhatsNewRelease& a, const WhatsNewRelease& b) {
        // Strictly greater, so equal versions compare false both ways, as the sort requires, and
        // 1.2 and 1.2.0 keep their given order.
        return compareVersions(a.version, b.version) > 0;
    });
}

WhatsNewData WhatsNewData::parse(const QString& text) {
    const std::optional<WnJson> json = WnJson::parse(text);
    // Unreadable text and a valid document without releases both yield no releases, so the caller
    // cannot tell them apart by that list.
    return json ? fromJson(*json) : WhatsNewData();
}

WhatsNewData WhatsNewData::fromJson(const WnJson& value) {
    WhatsNewData data;
    if (!value.isObject()) return data;
    data.app = value.member(u"app").textForm().value_or(QString());
    const WnJson& releases = value.member(u"releases");
    if (releases.isArray()) {
        for (const WnJson& e : releases.elements())
            if (std::optional<WhatsNewRelease> r = WhatsNewRelease::fromJson(e)) data.releases.append(std::move(*r));
    }
    sortNewestFirst(data.releases);
    return data;
}

WnJson WhatsNewData::toJson() const {
    QList<WnJson> list;
    for (const WhatsNewRelease& r : releases) list.append(r.toJson());
    return WnJson::object({{QStringLiteral("format"), WnJson::string(QString::fromLatin1(kWhatsNewFormat))},
                           {QStringLiteral("app"), WnJson::string(app)},
                           {QStringLiteral("releases"), WnJson::array(std::move(list))}});
}

WhatsNewData WhatsNewData::mergedWith(const WhatsNewData& other) const {
    if (other.releases.isEmpty()) return *this;
    // Index by exact version text, keeping the order of first appearance.
    QList<WhatsNewRelease> merged;
    // Maps a version text to its index in merged. The indexes hold while the list only grows and
    // are useless after the sort below.
    QHash<QString, qsizetype> at;
    for (const WhatsNewRelease& r : releases) {
        if (auto it = at.constFind(r.version); it != at.constEnd()) {
            // If this document repeats a version, the last copy wins in the place of the first.
            merged[*it] = r;
        } else {
            at.insert(r.version, merged.size());
            merged.append(r);
        }
    }
    for (const WhatsNewRelease& r : other.releases) {
        // An empty release in other neither erases existing notes nor adds a bare version.
        if (r.items.isEmpty()) continue;
        if (auto it = at.constFind(r.version); it != at.constEnd()) {
            // Replaces the release whole; items are not combined. Laying 1.3 and 1.2 over 1.2 and
            // 1.1 gives 1.3, the other document's 1.2, then 1.1.
            merged[*it] = r;
        } else {
            at.insert(r.version, merged.size());
            merged.append(r);
        }
    }
    sortNewestFirst(merged);
    WhatsNewData out;
    out.app = app.isEmpty() ? other.app : app;
    out.releases = std::move(merged);
    return out;
}

}  // namespace quilta::whatsnew
