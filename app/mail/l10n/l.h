#pragma once
// The mail module's texts. Every visible text of the module is looked up by key in the module's
// own tables (mail_tables.h), in the language QUILTA's interface uses:
//
//   L::t("rd_pos", {{"a", "3"}, {"n", "12"}})   →  "3 of 12"
//
// Screens re-read their texts when `L::changes()` fires.
#include "app_export.h"
#include "core/base/observable.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>

#include <utility>

namespace lettra {

// Placeholder values by name, applied in this order.
using TextValues = QList<std::pair<QString, QString>>;

class QUILTA_APP_EXPORT L {
public:
    // The key's text in the module's language (`code()`) with every "{name}" of `values`
    // replaced, each replacement working on the result of the previous one. Search order: the
    // main, application, free-account, extra-language and kit tables in that language, then the
    // main, application, free-account and kit tables in English, then the key itself. A
    // placeholder that is not passed stays as written; a missing key is shown as the key and
    // nothing is logged. Pass keys as QStringLiteral (or u"…"_s) where a call runs often: a
    // look-up then allocates nothing but a replaced result.
    static QString t(const QString& key, const TextValues& values = {});

    // The same in a given code as it is (no normalisation): a code no table has a column for
    // reads the English columns.
    static QString textIn(const QString& code, const QString& key, const TextValues& values = {});

    // The module's language: QUILTA's UI language through `KLang::normalize` ("tl" → "fil"), or
    // "en" when the module does not support it. Always one of `KLang::supported()`.
    static QString code();

    // The locale for the module's dates: QUILTA's UI locale, or US English when the module does
    // not support QUILTA's language.
    static QLocale locale();

    // Fires when QUILTA's UI language changes; screens then read their texts again.
    static quilta::ObservableBase& changes();

    // Display names by code, in the order of the supported codes: "ja" → "日本語",
    // "pt" → "Português (BR)", "en" → "English", "fil" → "Filipino", "zh" → "简体中文",
    // "vi" → "Tiếng Việt", "es" → "Español".
    static const QList<std::pair<QString, QString>>& names();
    // The display name of a code, or the empty text for an unsupported one.
    static QString name(const QString& code);
};

}  // namespace lettra
