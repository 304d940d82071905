#pragma once
// The language catalogue of the language-picker kit: nine languages with their own names, a
// look-up that turns any language code (aliases, region suffixes, any letter case, unknown
// codes) into a record and never fails, and the rule that maps a device language code to one of
// the seven interface languages. Pure functions over constant tables.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta::langpicker {

struct QUILTA_APP_EXPORT VarenoLanguage {
    QString code;        // exactly as the caller passed it: neither trimmed nor case-folded
    QString nativeName;  // the language's own name
    QString shortLabel;  // upper-case code, or a two-character name for Chinese
    QString flagId;      // lower-case flag id; empty for a language outside the catalogue

    bool operator==(const VarenoLanguage&) const = default;
};

// The record for a code. Japanese is keyed "jp" and Tagalog/Filipino "tl"; aliases ("ja", "pt-br",
// "fil", "zh-cn", "vn" …) are mapped first, then the part before the first "-" or "_" is tried.
// An unknown code gives a record named by the code in upper case, with no flag id.
QUILTA_APP_EXPORT VarenoLanguage varenoLanguage(const QString& code);

// One record per code, in the same order, duplicates kept.
QUILTA_APP_EXPORT QList<VarenoLanguage> varenoLanguages(const QStringList& codes);

// One of "ja", "pt", "en", "fil", "zh", "vi", "es" for a device language code ("ja-JP", "tl",
// "pt-PT", "zh-Hant-TW" …); "en" when none matches. The code is not trimmed.
QUILTA_APP_EXPORT QString varenoDeviceLanguage(const QString& code);

}  // namespace quilta::langpicker

// The kit's widgets and their hosts name the catalogue from the app's namespace.
namespace quilta {
using langpicker::VarenoLanguage;
using langpicker::varenoDeviceLanguage;
using langpicker::varenoLanguage;
using langpicker::varenoLanguages;
}  // namespace quilta
