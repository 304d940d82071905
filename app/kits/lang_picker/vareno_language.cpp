/*
 * Turns language codes into display records and picks the interface language for a device code,
 * using constant tables and no changing state. varenoLanguage trims and lower-cases the code, maps
 * it through the alias table and searches the catalogue, then retries with the part before the
 * first separator and ends with a record made from the code itself. varenoDeviceLanguage takes
 * another path: it reduces the device code and each candidate to one common form and compares
 * those, without the alias table or the catalogue.
 */
#include "kits/lang_picker/vareno_language.h"

#include <QtCore/QHash>

namespace quilta {

namespace {

// nativeName and shortLabel hold UTF-8 and are decoded as such; key is compared as Latin-1 against
// lower-cased input, so it must stay lower-case ASCII.
struct LangCatalogueEntry {
    const char* key;
    const char* nativeName;
    const char* shortLabel;
    const char* flagId;
};

// The flag id is separate from the key because the two can differ: "pt" carries "br" and "en"
// carries "us".
constexpr LangCatalogueEntry kLangCatalogue[] = {
    {"jp", "日本語", "JP", "jp"},
    {"pt", "Português", "PT", "br"},
    {"en", "English", "EN", "us"},
    {"tl", "Tagalog", "TL", "ph"},
    {"zh", "简体中文", "中文", "cn"},
    {"vi", "Tiếng Việt", "VI", "vn"},
    {"es", "Español", "ES", "es"},
    {"my", "မြန်မာ", "MY", "mm"},
    {"bn", "বাংলা", "BN", "bd"},
};

const LangCatalogueEntry* langCatalogueFind(const QString& key) {
    for (const LangCatalogueEntry& e : kLangCatalogue)
        if (key == QLatin1String(e.key)) return &e;
    return nullptr;
}

const QHash<QString, QString>& langAliases() {
    // Keys must be lower case, since the look-up text is already folded, and values must be
    // catalogue keys, since aliases are followed for one step only.
    static const QHash<QString, QString> aliases{
        {QStringLiteral("ja"), QStringLiteral("jp")},      {QStringLiteral("jpn"), QStringLiteral("jp")},
        {QStringLiteral("pt-br"), QStringLiteral("pt")},   {QStringLiteral("pt_br"), QStringLiteral("pt")},
        {QStringLiteral("br"), QStringLiteral("pt")},      {QStringLiteral("en-us"), QStringLiteral("en")},
        {QStringLiteral("en_us"), QStringLiteral("en")},   {QStringLiteral("fil"), QStringLiteral("tl")},
        {QStringLiteral("ph"), QStringLiteral("tl")},      {QStringLiteral("zh-hans"), QStringLiteral("zh")},
        {QStringLiteral("zh_cn"), QStringLiteral("zh")},   {QStringLiteral("zh-cn"), QStringLiteral("zh")},
        {QStringLiteral("vn"), QStringLiteral("vi")},
    };
    return aliases;
}

// The part before the first "-" or "_" (the whole text without either).
QString langPrimaryPart(const QString& s) {
    const qsizetype dash = s.indexOf(QLatin1Char('-'));
    const qsizetype under = s.indexOf(QLatin1Char('_'));
    qsizetype cut = -1;
    // With both separators the earlier one cuts: "zh_hans-cn" has them at 2 and 7, giving "zh".
    // With one, max() picks it over the other's -1.
    if (dash >= 0 && under >= 0) cut = std::min(dash, under);
    else cut = std::max(dash, under);
    return cut >= 0 ? s.left(cut) : s;
}

QString langDeviceNorm(const QString& s) {
    const QString part = langPrimaryPart(s.toLower());
    if (part == QLatin1String("ja") || part == QLatin1String("jp") || part == QLatin1String("jpn")) return QStringLiteral("jp");
    if (part == QLatin1String("fil") || part == QLatin1String("tl") || part == QLatin1String("ph")) return QStringLiteral("tl");
    if (part == QLatin1String("br")) return QStringLiteral("pt");
    return part;
}

}  // namespace

VarenoLanguage varenoLanguage(const QString& code) {
    QString k = code.trimmed().toLower();
    // The second argument keeps k unchanged when it has no alias: "pt-br" becomes "pt", while
    // "es-mx" stays as it is.
    k = langAliases().value(k, k);
    const LangCatalogueEntry* entry = langCatalogueFind(k);
    // Regions without an alias land here: "es-MX" is not found whole, so "es" is tried.
    if (!entry) entry = langCatalogueFind(langPrimaryPart(code.trimmed().toLower()));
    if (entry)
        return VarenoLanguage{code, QString::fromUtf8(entry->nativeName), QString::fromUtf8(entry->shortLabel),
                              QString::fromLatin1(entry->flagId)};
    return VarenoLanguage{code, code.toUpper(), code.toUpper(), QString()};
}

QList<VarenoLanguage> varenoLanguages(const QStringList& codes) {
    QList<VarenoLanguage> out;
    out.reserve(codes.size());
    for (const QString& c : codes) out.append(varenoLanguage(c));
    return out;
}

QString varenoDeviceLanguage(const QString& code) {
    static const QStringList candidates{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("fil"),
                                        QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    const QString wanted = langDeviceNorm(code);
    // The match returns the candidate's own spelling, not the common form: "tl-PH" reduces to
    // "tl", as "fil" does, and the result is "fil".
    for (const QString& c : candidates)
        if (langDeviceNorm(c) == wanted) return c;
    return QStringLiteral("en");
}

}  // namespace quilta
