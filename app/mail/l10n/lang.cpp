/*
 * Turns loose language texts into the mail module's seven codes. Normalising tests aliases and
 * prefixes first, then compares the part before a separator with the supported list. The device
 * look-up takes a code from a replaceable source, or from the system locale when none is set, and
 * hands it to the language-picker kit.
 */
#include "mail/l10n/lang.h"

#include "kits/lang_picker/vareno_language.h"

#include <QtCore/QLocale>

namespace lettra {

namespace {

std::function<QString()>& mailDeviceSource() {
    static std::function<QString()> source;
    return source;
}

// The system locale's language code as Qt canonicalises it ("iw" reads as "he", "tl" as "fil").
QString mailSystemLanguageCode() {
    // QLocale::C and AnyLanguage name no human language, so English stands in for them.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage) return QStringLiteral("en");
    return QLocale::languageToCode(system.language());
}

}  // namespace

const QStringList& KLang::supported() {
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"),
                                   QStringLiteral("fil"), QStringLiteral("zh"), QStringLiteral("vi"),
                                   QStringLiteral("es")};
    return codes;
}

bool KLang::isSupported(const QString& code) { return supported().contains(code); }

std::optional<QString> KLang::normalize(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QString lower = text.toLower();
    // The aliases "tl" and "jp" match only as the whole text, while the prefixes also take region
    // forms such as "fil-PH" or "ja_JP".
    if (lower == QLatin1String("tl") || lower.startsWith(QLatin1String("fil"))) return QStringLiteral("fil");
    if (lower == QLatin1String("jp") || lower.startsWith(QLatin1String("ja"))) return QStringLiteral("ja");
    if (lower.startsWith(QLatin1String("pt"))) return QStringLiteral("pt");
    if (lower.startsWith(QLatin1String("zh"))) return QStringLiteral("zh");
    // Without a separator the cut stays at the full length and the whole text is compared; "en_US"
    // is cut at 2 and gives "en".
    qsizetype cut = lower.size();
    for (qsizetype i = 0; i < lower.size(); ++i) {
        if (lower.at(i) == QLatin1Char('-') || lower.at(i) == QLatin1Char('_')) {
            cut = i;
            break;
        }
    }
    const QString primary = lower.left(cut);
    if (isSupported(primary)) return primary;
    return std::nullopt;
}

QString KLang::device() {
    const auto& source = mailDeviceSource();
    return quilta::langpicker::varenoDeviceLanguage(source ? source() : mailSystemLanguageCode());
}

QString KLang::saasCode(const QString& code) {
    if (code == QLatin1String("ja") || code == QLatin1String("pt") || code == QLatin1String("en")) return code;
    return QStringLiteral("en");
}

void KLang::setDeviceLanguageSource(std::function<QString()> source) { mailDeviceSource() = std::move(source); }

}  // namespace lettra
