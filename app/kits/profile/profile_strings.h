#pragma once
// The profile kit's own texts: one table per language ("ja", "pt", "en", "tl"), the same 104 keys
// in each. The language is picked from the host's code: lower case, "fil"/"tl" as Filipino, "jp"
// as Japanese, any code without a table as Japanese. A key missing from the language's table
// reads the Japanese text, then the key itself. "{n}" (a count) and "{d}" (a date) are
// placeholders.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

class QUILTA_APP_EXPORT ProfileStrings {
public:
    static ProfileStrings of(const QString& languageCode);
    static QString normalize(const QString& languageCode);
    const QString& language() const { return language_; }

    QString t(const QString& key, const QList<QPair<QString, QString>>& values = {}) const;
    QString field(const QString& key) const { return t(QStringLiteral("f_") + key); }
    QString side(const QString& side) const { return t(QStringLiteral("side_") + side); }
    QString status(const QString& wire) const { return t(QStringLiteral("st_") + wire); }
    QString doc(const QString& type) const { return t(QStringLiteral("d_") + type); }
    QString photo(const QString& kind) const { return t(QStringLiteral("ph_") + kind); }

    static const QStringList& languages();
    // The keys of a language's table, in table order.
    static QStringList keys(const QString& language);
    // The raw entry of a table, empty when it has none.
    static QString raw(const QString& language, const QString& key);

private:
    explicit ProfileStrings(QString language) : language_(std::move(language)) {}
    QString language_;
};

}  // namespace quilta
