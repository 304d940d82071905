#include "kits/lang_picker/vareno_language.h"

#include <array>

namespace quilta::langpicker {

namespace {

struct CatalogueEntry {
    const char* key;
    const char* nativeName;
    const char* shortLabel;
    const char* flagId;
};

constexpr std::array<CatalogueEntry, 9> kLanguageCatalogue{{
    {"jp", "日本語", "JP", "jp"},
    {"pt", "Português", "PT", "br"},
    {"en", "English", "EN", "us"},
    {"tl", "Tagalog", "TL", "ph"},
    {"zh", "简体中文", "中文", "cn"},
    {"vi", "Tiếng Việt", "VI", "vn"},
    {"es", "Español", "ES", "es"},
    {"my", "မြန်မာ", "MY", "mm"},
    {"bn", "বাংলা", "BN", "bd"},
}};

struct LanguageAlias {
    const char* alias;
    const char* key;
};

constexpr std::array<LanguageAlias, 13> kLanguageAliases{{
    {"ja", "jp"}, {"jpn", "jp"},
    {"pt-br", "pt"}, {"pt_br", "pt"}, {"br", "pt"},
    {"en-us", "en"}, {"en_us", "en"},
    {"fil", "tl"}, {"ph", "tl"},
    {"zh-hans", "zh"}, {"zh_cn", "zh"}, {"zh-cn", "zh"},
    {"vn", "vi"},
}};

constexpr std::array<const char*, 7> kDeviceCandidates{"ja", "pt", "en", "fil", "zh", "vi", "es"};

const CatalogueEntry* catalogueEntry(const QString& key) {
    for (const auto& entry : kLanguageCatalogue)
        if (key == QLatin1String(entry.key)) return &entry;
    return nullptr;
}

// The part before the first "-" or "_", or the whole text.
QString primarySubtag(const QString& code) {
    for (qsizetype i = 0; i < code.size(); ++i)
        if (code.at(i) == QLatin1Char('-') || code.at(i) == QLatin1Char('_')) return code.left(i);
    return code;
}

QString deviceNorm(const QString& code) {
    const QString part = primarySubtag(code.toLower());
    if (part == QLatin1String("ja") || part == QLatin1String("jp") || part == QLatin1String("jpn"))
        return QStringLiteral("jp");
    if (part == QLatin1String("fil") || part == QLatin1String("tl") || part == QLatin1String("ph"))
        return QStringLiteral("tl");
    if (part == QLatin1String("br")) return QStringLiteral("pt");
    return part;
}

}  // namespace

VarenoLanguage varenoLanguage(const QString& code) {
    QString key = code.trimmed().toLower();
    for (const auto& alias : kLanguageAliases) {
        if (key == QLatin1String(alias.alias)) {
            key = QString::fromLatin1(alias.key);
            break;
        }
    }
    const CatalogueEntry* entry = catalogueEntry(key);
    if (!entry) entry = catalogueEntry(primarySubtag(code.trimmed().toLower()));
    if (!entry) return {code, code.toUpper(), code.toUpper(), QString()};
    return {code, QString::fromUtf8(entry->nativeName), QString::fromUtf8(entry->shortLabel),
            QString::fromLatin1(entry->flagId)};
}

QList<VarenoLanguage> varenoLanguages(const QStringList& codes) {
    QList<VarenoLanguage> records;
    records.reserve(codes.size());
    for (const QString& code : codes) records.append(varenoLanguage(code));
    return records;
}

QString varenoDeviceLanguage(const QString& code) {
    const QString wanted = deviceNorm(code);
    for (const char* candidate : kDeviceCandidates)
        if (deviceNorm(QString::fromLatin1(candidate)) == wanted) return QString::fromLatin1(candidate);
    return QStringLiteral("en");
}

}  // namespace quilta::langpicker
