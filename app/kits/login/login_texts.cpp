/*
 * Picks one of the static language tables and reads texts from it by composed keys. An object
 * holds the normalised language code and a pointer to its table, so it keeps its language when the
 * app's changes; call of() again for the new one.
 */
#include "login_texts.h"

#include "core/text/app_lang.h"
#include "login_providers.h"

namespace quilta {

VarenoLoginTexts VarenoLoginTexts::of() { return forLanguage(AppLang::current()); }

VarenoLoginTexts VarenoLoginTexts::forLanguage(const QString& code) {
    const QString c = code.toLower();
    // The whole code must match: "PT" is accepted, while "pt-br" falls through to English.
    if (c == QLatin1String("pt")) return VarenoLoginTexts(QStringLiteral("pt"), &login_l10n::portuguese());
    if (c == QLatin1String("ja") || c == QLatin1String("jp"))
        return VarenoLoginTexts(QStringLiteral("ja"), &login_l10n::japanese());
    if (c == QLatin1String("fil") || c == QLatin1String("tl"))
        return VarenoLoginTexts(QStringLiteral("fil"), &login_l10n::filipino());
    if (c == QLatin1String("zh")) return VarenoLoginTexts(QStringLiteral("zh"), &login_l10n::chinese());
    if (c == QLatin1String("vi")) return VarenoLoginTexts(QStringLiteral("vi"), &login_l10n::vietnamese());
    if (c == QLatin1String("es")) return VarenoLoginTexts(QStringLiteral("es"), &login_l10n::spanish());
    return VarenoLoginTexts(QStringLiteral("en"), &login_l10n::english());
}

QString VarenoLoginTexts::text(const QString& key) const { return table_->value(key); }

QString VarenoLoginTexts::label(VarenoLoginProvider provider) const { return text(providerName(provider)); }

QString VarenoLoginTexts::title(VarenoLoginProvider provider) const {
    return text(providerName(provider) + QStringLiteral("_title"));
}

QString VarenoLoginTexts::error(const QString& code) const {
    // The key is looked up case-sensitively: "expired" finds "err_expired", while an empty code
    // searches for "err_" and gets the general failure text.
    const auto it = table_->constFind(QStringLiteral("err_") + code);
    if (it != table_->constEnd()) return *it;
    return text(QStringLiteral("err_failed"));
}

}  // namespace quilta
