#pragma once
// The wiki kit's own texts: 36 keys in Japanese, Portuguese, English, Filipino, Chinese,
// Vietnamese and Spanish. A language without a table reads Japanese; a key missing everywhere
// reads as the key itself. "{q}", "{n}", "{d}" and "{v}" are placeholders.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

class QUILTA_APP_EXPORT WikiStrings {
public:
    // The code after normalizeLang when the kit has its table, else "ja".
    explicit WikiStrings(const QString& language);
    const QString& language() const { return language_; }

    QString t(const QString& key, const QList<QPair<QString, QString>>& values = {}) const;
    // The text of "tab_" + id.
    QString tab(const QString& id) const { return t(QStringLiteral("tab_") + id); }

    // "ja", "pt", "en", "tl", "zh", "vi", "es".
    static const QStringList& languages();
    static QStringList keys(const QString& language);

private:
    QString language_;
};

}  // namespace quilta
