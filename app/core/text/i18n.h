#pragma once
// The built-in text look-ups. Each reads the UI language (AppLang::code) at the moment of the
// call, so a change of language takes effect at the next call. None fails: a missing text falls
// back step by step, ending with the key (or the English text) itself.
#include "app_export.h"
#include "core/text/app_lang.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace quilta {

// Named values for `w`, replaced in this order.
using NamedValues = QList<QPair<QString, QVariant>>;

// An inline Portuguese/Japanese/English triple; extra languages translate the English text.
QUILTA_APP_EXPORT QString tr(const QString& pt, const QString& ja, const QString& en);
// The same with UTF-8 literals.
QUILTA_APP_EXPORT QString tr(const char* pt, const char* ja, const char* en);

// A keyed text with positional "%1$s"-style arguments.
QUILTA_APP_EXPORT QString s(const QString& key, const QVariantList& args = {});

// A keyed text with "{name}" placeholders, e.g. w("composer_count", {{"n", 3}, {"max", 500}}).
QUILTA_APP_EXPORT QString w(const QString& key, const NamedValues& values = {});

// The number of messages waiting in the outbox ("outbox_pending"), in the right plural form.
QUILTA_APP_EXPORT QString plural(qint64 count);

// Fills "%s", "%1$d", "%.2f", "%%"… with the arguments. An empty list only turns "%%" into "%";
// a reference beyond the list and a lone "%" stay as they are. "d" and "x" give plain decimals.
QUILTA_APP_EXPORT QString fillPrintfArgs(const QString& text, const QVariantList& args);

// The text form of a value as the look-ups put it into a text (none gives the empty text).
QUILTA_APP_EXPORT QString textForm(const QVariant& value);

// Translation of English texts into the current extra language.
class QUILTA_APP_EXPORT ExtraTr {
public:
    static QString lookup(const QString& english);
    // Entries memoised for a language (for tests and diagnostics).
    static int memoSize(const QString& code);
    // The memo of one language is emptied when it holds more than this many entries.
    static constexpr int kMemoLimit = 4000;
};

}  // namespace quilta
