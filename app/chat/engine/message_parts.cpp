#include "chat/engine/message_parts.h"

#include "core/base/json.h"

#include <QtCore/QJsonObject>

#include <algorithm>
#include <limits>
#include <vector>

namespace quilta {
namespace {

int g_maxChars = MessageLimits::kDefaultMaxChars;
int g_maxParts = MessageLimits::kDefaultMaxParts;

// An integer as the server may write it (number truncated, text parsed); 0 when unreadable.
qint64 intOrZero(const QJsonValue& v) { return asInt(v, 0); }

int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// UTF-16 offsets of every code point start, plus the end of the text as the last entry.
std::vector<qsizetype> codePointStarts(const QString& text) {
    std::vector<qsizetype> starts;
    starts.reserve(size_t(text.size()) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        starts.push_back(i);
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            i += 2;
        } else {
            i += 1;
        }
    }
    starts.push_back(n);
    return starts;
}

// Where a long text may be cut, best first. Each separator stays with the piece before it.
const QStringList& separators() {
    static const QStringList list{
        QStringLiteral("\n\n"), QStringLiteral("\n"), QStringLiteral("\u3002"), QStringLiteral(". "),
        QStringLiteral("! "),   QStringLiteral("? "), QStringLiteral("\uFF01"), QStringLiteral("\uFF1F"),
        QStringLiteral(" "),    QStringLiteral("\u3001"), QStringLiteral("\u3000"),
    };
    return list;
}

bool isTrailingBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\0' || u == u'\x0B';
}

QString chopTrailingBlanks(QString s) {
    qsizetype end = s.size();
    while (end > 0 && isTrailingBlank(s.at(end - 1))) --end;
    s.truncate(end);
    return s;
}

}  // namespace

int MessageLimits::maxChars() { return g_maxChars; }
int MessageLimits::maxParts() { return g_maxParts; }

void MessageLimits::apply(const QJsonValue& block) {
    if (!block.isObject()) return;
    const QJsonObject map = block.toObject();
    const qint64 chars = intOrZero(map.value(QStringLiteral("max_chars")));
    const qint64 parts = intOrZero(map.value(QStringLiteral("max_parts")));
    if (chars >= kMinMaxChars) g_maxChars = clampToInt(chars);
    if (parts >= kMinMaxParts) g_maxParts = clampToInt(parts);
}

void MessageLimits::resetForTest() {
    g_maxChars = kDefaultMaxChars;
    g_maxParts = kDefaultMaxParts;
}

int charCount(const QString& text) {
    int count = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ++i;
        ++count;
    }
    return count;
}

int messagePartCount(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    if (charCount(trimmed) <= MessageLimits::maxChars()) return 1;
    return int(splitMessageBody(trimmed).size());
}

QStringList splitMessageBody(const QString& text) {
    const qsizetype maxCp = std::max(1, MessageLimits::maxChars());
    const qsizetype half = maxCp / 2;
    const std::vector<qsizetype> starts = codePointStarts(text);
    const qsizetype total = qsizetype(starts.size()) - 1;

    // The code point index of a UTF-16 offset that starts a code point.
    const auto cpIndex = [&starts](qsizetype offset) {
        return qsizetype(std::lower_bound(starts.begin(), starts.end(), offset) - starts.begin());
    };

    QStringList parts;
    qsizetype cur = 0;  // code point where the rest of the text begins
    while (total - cur > maxCp) {
        const qsizetype windowBegin = starts[size_t(cur)];
        const qsizetype windowEnd = starts[size_t(cur + maxCp)];
        const QStringView window = QStringView(text).mid(windowBegin, windowEnd - windowBegin);

        qsizetype cut = maxCp;  // a hard cut unless a separator lies in the second half
        for (const QString& sep : separators()) {
            // The search starts where the separator still ends inside the window: without an
            // explicit start, Qt 6.4's lastIndexOf of a one-character needle in a view also
            // matches one position past the view's end (the next character of the text).
            const qsizetype lastStart = window.size() - sep.size();
            if (lastStart < 0) continue;
            const qsizetype at = window.lastIndexOf(sep, lastStart);
            if (at < 0 || at + sep.size() > window.size()) continue;
            // Separators are all in the basic plane, so one UTF-16 unit is one code point.
            const qsizetype candidate = cpIndex(windowBegin + at) - cur + sep.size();
            if (candidate >= half) {
                cut = candidate;
                break;
            }
        }

        const qsizetype pieceEnd = starts[size_t(cur + cut)];
        const QString piece = chopTrailingBlanks(text.mid(windowBegin, pieceEnd - windowBegin));
        if (!piece.isEmpty()) parts.append(piece);

        cur += cut;
        while (cur < total && text.at(starts[size_t(cur)]) == QLatin1Char('\n')) ++cur;
    }

    const QString rest = text.mid(starts[size_t(cur)]);
    if (!rest.trimmed().isEmpty()) parts.append(rest);
    if (parts.isEmpty()) parts.append(text);
    return parts;
}

QString messagePartClientId(const QString& baseId, int partNumber) {
    return baseId + QStringLiteral("-p") + QStringLiteral("%1").arg(partNumber, 2, 10, QLatin1Char('0'));
}

QStringList messagePartClientIds(const QString& baseId, int partCount) {
    if (partCount <= 1) return {baseId};
    QStringList ids;
    ids.reserve(partCount);
    for (int i = 1; i <= partCount; ++i) ids.append(messagePartClientId(baseId, i));
    return ids;
}

}  // namespace quilta
