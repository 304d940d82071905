#pragma once
// The server's limits on one message and the split of a long text into parts that each fit.
// Lengths are counted in Unicode code points, so an emoji outside the basic plane counts once.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The two limits the workspace bootstrap sends ("message_limits"). Process-wide; kept across
// sign-outs, changed only by `apply`.
class QUILTA_APP_EXPORT MessageLimits {
public:
    // Until a bootstrap carries the block.
    static constexpr int kDefaultMaxChars = 4000;
    static constexpr int kDefaultMaxParts = 10;
    // Smallest values a bootstrap may set; smaller ones are ignored.
    static constexpr int kMinMaxChars = 500;
    static constexpr int kMinMaxParts = 1;

    // The most code points of one message part.
    static int maxChars();
    // The most parts the composer lets one text become.
    static int maxParts();

    // Applies a "message_limits" block {"max_chars", "max_parts"}; a non-map changes nothing,
    // a value below its minimum (or one that does not read as an integer) keeps the current one.
    static void apply(const QJsonValue& block);

    static void resetForTest();
};

// Number of Unicode code points (a valid surrogate pair counts once, a lone surrogate once).
QUILTA_APP_EXPORT int charCount(const QString& text);

// How many messages the text would become: 0 for a blank text, 1 within the limit, else the
// number of parts `splitMessageBody` gives for the trimmed text.
QUILTA_APP_EXPORT int messagePartCount(const QString& text);

// Cuts a text longer than `MessageLimits::maxChars()` into parts at natural boundaries
// (paragraphs, lines, sentence ends, spaces, Japanese punctuation). Never empty: a text that
// yields no part comes back whole as the only part.
QUILTA_APP_EXPORT QStringList splitMessageBody(const QString& text);

// Client message id of part `partNumber` (one-based) of a split text whose first part has the
// id `baseId`: baseId + "-p" + the number padded to two digits ("flt-…-p01").
QUILTA_APP_EXPORT QString messagePartClientId(const QString& baseId, int partNumber);

// Client message ids for a text split into `partCount` parts: the plain id for a single part,
// else one "-pNN" id per part.
QUILTA_APP_EXPORT QStringList messagePartClientIds(const QString& baseId, int partCount);

}  // namespace quilta
