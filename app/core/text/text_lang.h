#pragma once
// Tells, without a server call, in which language a short chat text is written: "" (too little
// text), "ja", "mixed" (Japanese and Latin script in similar amounts), "pt", "en" or "latin"
// (Latin script that is neither clearly Portuguese nor English).
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

struct QUILTA_APP_EXPORT TextLangInfo {
    QString lang;
    bool operator==(const TextLangInfo&) const = default;
};

QUILTA_APP_EXPORT TextLangInfo detectTextLangInfo(const QString& text);
QUILTA_APP_EXPORT QString detectTextLang(const QString& text);

// The text with code, web and e-mail addresses, mentions, paths and file names replaced by
// single spaces.
QUILTA_APP_EXPORT QString stripNonProse(const QString& text);

// Whether a text is worth translating automatically into `target` (as the chat server sends it;
// "jp" is read as "ja").
QUILTA_APP_EXPORT bool worthAutoTranslate(const QString& text, const QString& target);

}  // namespace quilta
