#pragma once
// The language catalogue of the language picker kit: the languages the maker's products show,
// each with its own name and its flag; a lookup that turns any code the products use (aliases,
// region suffixes, any case, unknown codes) into a record and never fails; and the rule that maps
// a device language to one of the seven UI languages. Pure functions over constant tables.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

struct QUILTA_APP_EXPORT VarenoLanguage {
    QString code;        // exactly as the caller passed it
    QString nativeName;  // the language's own name
    QString shortLabel;  // a short badge text ("JP", "中文")
    QString flagId;      // lower-case flag id; empty for a language outside the catalogue

    bool operator==(const VarenoLanguage&) const = default;
};

// Trimmed, lower case, aliases resolved ("ja" → "jp", "pt-br" → "pt", "fil" → "tl" …), then the
// catalogue; else the part before the first "-" or "_" looked up in the catalogue directly; else
// a record named by the code in upper case, without a flag.
QUILTA_APP_EXPORT VarenoLanguage varenoLanguage(const QString& code);
// One record per code, in order, repeats kept.
QUILTA_APP_EXPORT QList<VarenoLanguage> varenoLanguages(const QStringList& codes);
// The UI language for a device language code: the first of "ja", "pt", "en", "fil", "zh", "vi",
// "es" with the same primary part (lower case, "jp"/"jpn" as "ja", "tl"/"ph" as "fil", "br" as
// "pt"), else "en". Not trimmed.
QUILTA_APP_EXPORT QString varenoDeviceLanguage(const QString& code);

}  // namespace quilta
