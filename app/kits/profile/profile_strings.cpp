/*
 * Looks up the kit's texts in one static table with a row per key and a column per language. A
 * language code is reduced to one of four codes, which selects the column, while a hash built on
 * first use finds the row. t() joins both steps, falls back to other texts and fills in
 * placeholders.
 */
#include "kits/profile/profile_strings.h"

#include "kits/profile/profile_strings_table.h"

#include <QtCore/QHash>

namespace quilta {

namespace {

// Expects a code that normalize() has already reduced; anything else, even "fil", lands in column
// 0, Japanese.
int profileLangColumn(const QString& language) {
    if (language == QLatin1String("pt")) return 1;
    if (language == QLatin1String("en")) return 2;
    if (language == QLatin1String("tl")) return 3;
    return 0;
}

const char16_t* profileCell(const ProfileTextRow& row, int column) {
    switch (column) {
    case 1: return row.pt;
    case 2: return row.en;
    case 3: return row.tl;
    default: return row.ja;
    }
}

// Built once, on the first lookup. The stored number is the row's position in kProfileTextRows, so
// it may index that array directly.
const QHash<QString, int>& profileRowIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < kProfileTextRowCount; ++i) h.insert(QString::fromLatin1(kProfileTextRows[i].key), i);
        return h;
    }();
    return index;
}

}  // namespace

// The code has to match as a whole after trimming and lowering: " FIL " gives "tl", but "en-US"
// gives "ja".
QString ProfileStrings::normalize(const QString& languageCode) {
    const QString code = languageCode.trimmed().toLower();
    if (code == QLatin1String("fil") || code == QLatin1String("tl")) return QStringLiteral("tl");
    if (code == QLatin1String("jp")) return QStringLiteral("ja");
    if (languages().contains(code)) return code;
    return QStringLiteral("ja");
}

ProfileStrings ProfileStrings::of(const QString& languageCode) { return ProfileStrings(normalize(languageCode)); }

const QStringList& ProfileStrings::languages() {
    static const QStringList list{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("tl")};
    return list;
}

// A null or empty cell counts as no entry, so its key is left out.
QStringList ProfileStrings::keys(const QString& language) {
    QStringList out;
    const int column = profileLangColumn(language);
    for (int i = 0; i < kProfileTextRowCount; ++i) {
        const char16_t* cell = profileCell(kProfileTextRows[i], column);
        if (cell && *cell) out.append(QString::fromLatin1(kProfileTextRows[i].key));
    }
    return out;
}

QString ProfileStrings::raw(const QString& language, const QString& key) {
    const auto it = profileRowIndex().constFind(key);
    if (it == profileRowIndex().constEnd()) return {};
    const char16_t* cell = profileCell(kProfileTextRows[*it], profileLangColumn(language));
    return cell ? QString::fromUtf16(cell) : QString();
}

// An empty cell triggers the fallback just like a missing row. The pair ("n", "3") turns "{n}"
// into "3"; a placeholder without a pair stays in the text.
QString ProfileStrings::t(const QString& key, const QList<QPair<QString, QString>>& values) const {
    QString text = raw(language_, key);
    if (text.isEmpty()) text = raw(QStringLiteral("ja"), key);
    if (text.isEmpty()) text = key;
    for (const auto& [name, value] : values) text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

}  // namespace quilta
