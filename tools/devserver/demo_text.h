#pragma once

#include <QtCore/QString>

namespace quilta::devserver {

// Demo texts are written inline as UTF-8 literals.
inline QString S(const char* text) { return QString::fromUtf8(text); }

// The column of a language code in the demo's tables of the seven UI languages, ordered pt, ja,
// en, tl, zh, vi, es ("pt-BR" is Portuguese, the servers' "jp" Japanese, "fil" Tagalog); English
// (2) for any other.
int demoLangColumn(const QString& lang);

}  // namespace quilta::devserver
