#pragma once
// The login kit's own texts in the app's seven languages. Any other language reads the English
// table.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QString>

namespace quilta {

enum class VarenoLoginProvider;

class QUILTA_APP_EXPORT VarenoLoginTexts {
public:
    // The table of the current UI language.
    static VarenoLoginTexts of();
    // "pt" Portuguese, "ja"/"jp" Japanese, "fil"/"tl" Filipino, "zh" Chinese, "vi" Vietnamese,
    // "es" Spanish, anything else English (case ignored).
    static VarenoLoginTexts forLanguage(const QString& code);

    // "en", "pt", "ja", "fil", "zh", "vi" or "es".
    const QString& language() const { return language_; }

    QString label(VarenoLoginProvider provider) const;
    QString title(VarenoLoginProvider provider) const;
    QString orText() const { return text(QStringLiteral("or")); }
    QString soon() const { return text(QStringLiteral("soon")); }
    QString soonTitle() const { return text(QStringLiteral("soon_title")); }
    QString forgot() const { return text(QStringLiteral("forgot")); }
    // The text under "err_" + code, or the "err_failed" text when there is none.
    QString error(const QString& code) const;

    // The text under `key`; empty when the table has none.
    QString text(const QString& key) const;

private:
    VarenoLoginTexts(QString language, const QHash<QString, QString>* table) : language_(std::move(language)), table_(table) {}
    QString language_;
    const QHash<QString, QString>* table_;
};

namespace login_l10n {
QUILTA_APP_EXPORT const QHash<QString, QString>& english();
QUILTA_APP_EXPORT const QHash<QString, QString>& portuguese();
QUILTA_APP_EXPORT const QHash<QString, QString>& japanese();
QUILTA_APP_EXPORT const QHash<QString, QString>& filipino();
QUILTA_APP_EXPORT const QHash<QString, QString>& chinese();
QUILTA_APP_EXPORT const QHash<QString, QString>& vietnamese();
QUILTA_APP_EXPORT const QHash<QString, QString>& spanish();
}  // namespace login_l10n

}  // namespace quilta
