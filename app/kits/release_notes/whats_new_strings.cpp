/*
 * Looks texts up in two hashes picked at construction, the chosen language's and the Japanese one,
 * and fills in named placeholders. The type and month lookups only choose a key and then go
 * through t(), so they share its fallbacks.
 */
#include "kits/release_notes/whats_new_strings.h"

#include <QtCore/QRegularExpression>

namespace quilta::whatsnew {

const QStringList& WhatsNewStrings::languages() {
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"), QStringLiteral("tl"),
                                   QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
    return codes;
}

QStringList WhatsNewStrings::keys(const QString& language) {
    // Takes the exact code, without normalizeLang; an unknown one gives an empty list. Sorted
    // because QHash keeps no fixed order.
    QStringList out = whatsNewTables().value(language).keys();
    out.sort();
    return out;
}

WhatsNewStrings::WhatsNewStrings(const QString& language) {
    const auto& tables = whatsNewTables();
    const QString code = normalizeLang(language);
    language_ = tables.contains(code) ? code : QStringLiteral("ja");
    // Both pointers lead into the hash whatsNewTables() returns by reference, so it must stay
    // alive and unchanged.
    table_ = &*tables.constFind(language_);
    fallback_ = &*tables.constFind(QStringLiteral("ja"));
}

QString WhatsNewStrings::t(const QString& key, const WhatsNewParams& params) const {
    QString text;
    if (auto it = table_->constFind(key); it != table_->constEnd()) text = *it;
    else if (auto ja = fallback_->constFind(key); ja != fallback_->constEnd()) text = *ja;
    else text = key;
    // One pass per parameter: a value that itself contains a later parameter's "{name}" gets that
    // filled in too.
    for (const auto& [name, value] : params) text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    return text;
}

QString WhatsNewStrings::type(WhatsNewType type) const {
    switch (type) {
    case WhatsNewType::added: return t(QStringLiteral("new"));
    case WhatsNewType::fixed: return t(QStringLiteral("fixed"));
    case WhatsNewType::improved: break;
    }
    return t(QStringLiteral("improved"));
}

QString WhatsNewStrings::month(const std::optional<QString>& date) const {
    // ASCII digits only.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{4})-([0-9]{2})"));
    const QRegularExpressionMatch m = pattern.match(date.value_or(QString()));
    if (!m.hasMatch()) return t(QStringLiteral("older"));
    const int month = m.captured(2).toInt();
    const QStringList names = t(QStringLiteral("months")).split(QLatin1Char('|'));
    // "2024-03-15" gives month 3 and names.at(2), while "2024-00" and "2024-13" end here. The size
    // check keeps the index inside a shorter list.
    if (month < 1 || month > 12 || month > names.size()) return t(QStringLiteral("older"));
    return t(QStringLiteral("month_fmt"), {{QStringLiteral("y"), m.captured(1)}, {QStringLiteral("m"), names.at(month - 1)}});
}

}  // namespace quilta::whatsnew
