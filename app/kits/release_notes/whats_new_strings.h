#pragma once
// The release-notes kit's own interface texts, apart from the host application's: seven complete
// tables ("ja", "pt", "en", "tl", "zh", "vi", "es") with the same keys; Japanese is the fallback
// for a language without a table and for a key a table lacks.
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quilta::whatsnew {

using WhatsNewParams = QList<QPair<QString, QString>>;

class QUILTA_APP_EXPORT WhatsNewStrings {
public:
    // The table of `language` after normalizeLang when the kit has one, else Japanese.
    explicit WhatsNewStrings(const QString& language);

    // The table in use.
    const QString& language() const { return language_; }

    // The key's text (from the table in use, else the Japanese one, else the key itself) with
    // every "{name}" of `params` replaced, in the order given.
    QString t(const QString& key, const WhatsNewParams& params = {}) const;
    // "new", "improved" or "fixed" of the type.
    QString type(WhatsNewType type) const;
    // The heading of the month a date ("YYYY-MM…") falls in; the "older" text for none, another
    // form or a month outside 1 to 12.
    QString month(const std::optional<QString>& date) const;

    // The seven languages, Japanese first.
    static const QStringList& languages();
    // The keys of a table (tests compare the tables).
    static QStringList keys(const QString& language);

private:
    QString language_;
    const QHash<QString, QString>* table_;
    const QHash<QString, QString>* fallback_;
};

// The built-in tables, by language (l10n/whats_new_tables.cpp).
const QHash<QString, QHash<QString, QString>>& whatsNewTables();

}  // namespace quilta::whatsnew
