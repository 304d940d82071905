#pragma once
// The language of the user interface. One per process; every text look-up reads it at the
// moment of the call, and views that listen to `code()` rebuild when it changes.
#include "app_export.h"
#include "core/base/observable.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT AppLang {
public:
    // Current code: "pt", "ja", "en", "tl", "zh", "vi" or "es" (any code set through `set`).
    // Its first value, taken when first read, is the device default.
    static Observable<QString>& code();
    static QString current() { return code().value(); }

    // The code the user chose, or none while the language follows the device.
    static std::optional<QString> chosen();

    // Supported codes in display order: "ja", "pt", "en", "tl", "zh", "vi", "es".
    static const QStringList& supported();
    static bool isSupported(const QString& code);

    // The code for an operating-system language code ("fil" → "tl", unknown → "en").
    static QString fromDevice(const QString& languageCode);
    // The device default, computed now from the operating system's locale.
    static QString deviceDefault();

    // Restores the stored choice ("app_language"); a missing, unsupported or unreadable value
    // leaves the device default in place.
    static void load();
    // Stores and applies a choice; the empty code returns to the device language.
    static void set(const QString& code);
    // The stored choice, or the empty text.
    static QString saved();

    // "pt", "ja" or "en" when the code is one of them, else "en".
    static QString baseCode();
    // True when the code is none of "pt", "ja", "en".
    static bool isExtra();
    // The code sent to the servers: "jp" for "ja", every other code unchanged.
    static QString apiLang();
    // The date-format locale name ("ja", "pt_BR", "fil", "zh_CN", "vi", "es", else "en_US").
    static QString intlLocale();
    // The UI locale (zh-Hans-CN for "zh", "fil" for "tl", else the code alone).
    static QLocale locale();

    // Preference key of the stored choice.
    static QString prefKey() { return QStringLiteral("app_language"); }

    // Tests: replace the operating system's language code (an empty function restores it).
    static void setDeviceLanguageSource(std::function<QString()> source);
    // Tests: back to the device default with no choice and the real device language.
    static void resetForTest();
};

}  // namespace quilta
