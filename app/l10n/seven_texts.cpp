/*
 * Looks up a key in a small table and picks the text for the current UI language. The language
 * code becomes a column number, and missing texts fall back first to English, then to the key.
 */
#include "l10n/seven_texts.h"

#include "core/text/app_lang.h"

namespace quilta {

namespace {

// The order of kCodes has to match the order of SevenTextRow::text, so "zh" gives column 4. An
// unknown code gives 2, the English column.
int languageColumn(const QString& code) {
    static const char* const kCodes[] = {"pt", "ja", "en", "tl", "zh", "vi", "es"};
    for (int i = 0; i < 7; ++i)
        if (code == QLatin1String(kCodes[i])) return i;
    return 2;
}

}  // namespace

QString sevenText(std::span<const SevenTextRow> rows, const QString& key) {
    const int column = languageColumn(AppLang::current());
    for (const SevenTextRow& row : rows) {
        if (key != QLatin1String(row.key)) continue;
        const char* text = row.text[column];
        return QString::fromUtf8(text && *text ? text : row.text[2]);
    }
    return key;
}

QStringList sevenTextKeys(std::span<const SevenTextRow> rows) {
    QStringList keys;
    for (const SevenTextRow& row : rows) keys.append(QString::fromLatin1(row.key));
    return keys;
}

}  // namespace quilta
