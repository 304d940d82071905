/*
 * Holds the UI language code in one observable and derives the API code, base code and locales
 * from it at the moment of each call. The code starts as the device default; loading replaces it
 * with a supported stored choice, and setting stores and applies a new one or returns to the
 * device language. Storage errors are caught, so the language in memory still changes when a write
 * fails.
 */
#include "core/text/app_lang.h"

#include "core/text/pref_access.h"

#include <QtCore/QLoggingCategory>

namespace quilta {

Q_LOGGING_CATEGORY(lcLang, "quilta-lang")

namespace {

struct LangState {
    std::optional<QString> chosen;
    std::function<QString()> deviceSource;
};

LangState& state() {
    static LangState s;
    return s;
}

QString systemLanguageCode() {
    // QLocale already maps deprecated codes ("iw" → "he", "tl" → "fil") to their current form.
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage) return QStringLiteral("en");
    return QLocale::languageToCode(system.language());
}

}  // namespace

// The default is computed once, on first use. A device source installed later shows here only
// after set with an empty code or resetForTest.
Observable<QString>& AppLang::code() {
    static Observable<QString> value(deviceDefault());
    return value;
}

std::optional<QString> AppLang::chosen() { return state().chosen; }

const QStringList& AppLang::supported() {
    static const QStringList codes{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"),
                                   QStringLiteral("tl"), QStringLiteral("zh"), QStringLiteral("vi"),
                                   QStringLiteral("es")};
    return codes;
}

bool AppLang::isSupported(const QString& c) { return supported().contains(c); }

// Both codes for Filipino meet in "tl", the one the supported list uses. "FIL" gives "tl", "PT"
// gives "pt" and "de" gives "en".
QString AppLang::fromDevice(const QString& languageCode) {
    const QString c = languageCode.toLower();
    if (c == QLatin1String("fil") || c == QLatin1String("tl")) return QStringLiteral("tl");
    if (isSupported(c)) return c;
    return QStringLiteral("en");
}

QString AppLang::deviceDefault() {
    const auto& source = state().deviceSource;
    return fromDevice(source ? source() : systemLanguageCode());
}

void AppLang::load() {
    QString stored;
    try {
        stored = PrefAccess::I().get(prefKey()).toString();
    } catch (...) {
        qCWarning(lcLang) << "could not read the stored UI language";
        return;
    }
    if (stored.isEmpty() || !isSupported(stored)) return;
    // Set before the observable, so a listener that asks for chosen() already gets the new choice.
    state().chosen = stored;
    code().set(stored);
}

// Unlike load, this applies a code without checking that it is supported; load would ignore such a
// code at the next start.
void AppLang::set(const QString& next) {
    if (!next.isEmpty()) {
        try {
            PrefAccess::I().set(prefKey(), next);
        } catch (...) {
            qCWarning(lcLang) << "could not store the UI language";
        }
        // Reached after a failed write too: the choice then holds for this process only.
        state().chosen = next;
        code().set(next);
        return;
    }
    try {
        PrefAccess::I().remove(prefKey());
    } catch (...) {
        qCWarning(lcLang) << "could not remove the stored UI language";
    }
    state().chosen.reset();
    code().set(deviceDefault());
}

// Reads the storage, not the state in memory, so after a failed write it can differ from chosen().
QString AppLang::saved() {
    try {
        return PrefAccess::I().get(prefKey()).toString();
    } catch (...) {
        return {};
    }
}

QString AppLang::baseCode() {
    const QString c = current();
    if (c == QLatin1String("pt") || c == QLatin1String("ja") || c == QLatin1String("en")) return c;
    return QStringLiteral("en");
}

bool AppLang::isExtra() {
    const QString c = current();
    return c != QLatin1String("pt") && c != QLatin1String("ja") && c != QLatin1String("en");
}

QString AppLang::apiLang() {
    const QString c = current();
    return c == QLatin1String("ja") ? QStringLiteral("jp") : c;
}

QString AppLang::intlLocale() {
    const QString c = current();
    if (c == QLatin1String("ja")) return QStringLiteral("ja");
    if (c == QLatin1String("pt")) return QStringLiteral("pt_BR");
    if (c == QLatin1String("tl")) return QStringLiteral("fil");
    if (c == QLatin1String("zh")) return QStringLiteral("zh_CN");
    if (c == QLatin1String("vi")) return QStringLiteral("vi");
    if (c == QLatin1String("es")) return QStringLiteral("es");
    return QStringLiteral("en_US");
}

QLocale AppLang::locale() {
    const QString c = current();
    // Script and territory are spelled out so that the locale is Simplified Chinese.
    if (c == QLatin1String("zh")) return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    if (c == QLatin1String("tl")) return QLocale(QStringLiteral("fil"));
    return QLocale(c);
}

void AppLang::setDeviceLanguageSource(std::function<QString()> source) { state().deviceSource = std::move(source); }

void AppLang::resetForTest() {
    // The state goes first because deviceDefault() reads the source kept in it. The stored
    // preference is not touched.
    state() = LangState{};
    code().set(deviceDefault());
}

}  // namespace quilta
