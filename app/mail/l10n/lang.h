#pragma once
// The mail module's language rules: its seven codes, the normalisation of any language text to one
// of them, the device's language and the code sent to the DORVEX notification server.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace lettra {

class QUILTA_APP_EXPORT KLang {
public:
    // The supported codes, in this order: "ja", "pt", "en", "fil", "zh", "vi", "es".
    static const QStringList& supported();
    static bool isSupported(const QString& code);

    // One of the supported codes for a language text, or none: lower-cased; "tl" or "fil…" →
    // "fil"; "jp" or "ja…" → "ja"; "pt…" → "pt"; "zh…" → "zh"; otherwise the part before the
    // first "-" or "_" when that is a supported code ("es-MX" → "es"). Empty, "de" … → none.
    static std::optional<QString> normalize(const QString& text);

    // The device's language as one of the supported codes ("en" when none matches), through the
    // language-picker kit's device rule.
    static QString device();

    // The language of the DORVEX notification-preference endpoint: "ja", "pt" and "en" stay,
    // every other code gives "en".
    static QString saasCode(const QString& code);

    // Tests: replace the operating system's language code (an empty function restores it).
    static void setDeviceLanguageSource(std::function<QString()> source);
};

}  // namespace lettra
