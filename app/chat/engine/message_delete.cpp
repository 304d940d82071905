/*
 * Decides which messages can be deleted, and recognises and translates the text that stands in for
 * a deleted one. The policy is process-wide: apply takes the server's settings and clock, and the
 * permission checks read them, with defaults until then.
 */
#include "chat/engine/message_delete.h"

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/models/message.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonObject>

#include <algorithm>
#include <limits>
#include <optional>

namespace quilta {
namespace {

bool g_forEveryone = MessageDeletePolicy::kDefaultForEveryone;
int g_forEveryoneMinutes = MessageDeletePolicy::kDefaultForEveryoneMinutes;
qint64 g_serverOffsetSeconds = 0;

// An integer as the server may write it (a number truncated, a text parsed), or none.
std::optional<qint64> readInt(const QJsonValue& v) {
    // Read with two fallbacks to tell a real 0 from an unreadable value: 0 gives 0 and 0, "abc"
    // gives 0 and 1.
    const qint64 a = asInt(v, 0);
    if (a != asInt(v, 1)) return std::nullopt;  // the fallback showed through: nothing readable
    return a;
}

}  // namespace

bool MessageDeletePolicy::forEveryone() { return g_forEveryone; }
int MessageDeletePolicy::forEveryoneMinutes() { return g_forEveryoneMinutes; }
qint64 MessageDeletePolicy::serverOffsetSeconds() { return g_serverOffsetSeconds; }

// Each setting is updated on its own, so a block that lacks one leaves its last value in force.
void MessageDeletePolicy::apply(const QJsonValue& block) {
    if (!block.isObject()) return;
    const QJsonObject map = block.toObject();

    const auto everyone = map.constFind(QStringLiteral("for_everyone"));
    if (everyone != map.constEnd()) {
        const QJsonValue v = *everyone;
        // Only true, 1 and "1" switch this on. Any other value that is present, including null or
        // the text "true", switches it off.
        g_forEveryone = (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0) ||
                        (v.isString() && v.toString() == QLatin1String("1"));
    }

    if (const auto minutes = readInt(map.value(QStringLiteral("for_everyone_minutes")))) {
        // Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping to a
        // negative number.
        g_forEveryoneMinutes = int(std::clamp<qint64>(*minutes, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    const qint64 serverTime = readInt(map.value(QStringLiteral("server_time"))).value_or(0);
    // With server time 1000 and local time 940 the offset is 60, so at local 950 serverNow gives
    // 1010. It is negative when the device clock runs ahead.
    if (serverTime > 0) g_serverOffsetSeconds = serverTime - Clock::I().nowSeconds();
}

qint64 MessageDeletePolicy::serverNow() { return Clock::I().nowSeconds() + g_serverOffsetSeconds; }

// Already deleted messages pass this check, unlike the one for everyone.
bool MessageDeletePolicy::canDelete(const Message& message) { return message.id() >= 1 && !message.isCallLog(); }

// The deadline comes from the message, not from the minutes setting, and is exclusive: with a
// limit of 1000, 999 passes and 1000 does not.
bool MessageDeletePolicy::canDeleteForEveryone(const Message& message) {
    return g_forEveryone && message.isMine() && message.id() >= 1 && !message.isDeleted() &&
           serverNow() < message.deleteAllUntil();
}

void MessageDeletePolicy::resetForTest() {
    g_forEveryone = kDefaultForEveryone;
    g_forEveryoneMinutes = kDefaultForEveryoneMinutes;
    g_serverOffsetSeconds = 0;
}

const QStringList& deletedPlaceholderTexts() {
    static const QStringList texts{
        QStringLiteral("🚫 Mensagem apagada · メッセージは削除されました · Message deleted"),
        QStringLiteral("🚫 Esta mensagem foi apagada"),
        QStringLiteral("🚫 このメッセージは削除されました"),
        QStringLiteral("🚫 This message was deleted"),
        QStringLiteral("🚫 Binura ang mensaheng ito"),
        QStringLiteral("🚫 此消息已被删除"),
        QStringLiteral("🚫 Tin nhắn này đã bị xóa"),
        QStringLiteral("🚫 Se eliminó este mensaje"),
    };
    return texts;
}

// The whole trimmed text must match, so a message that merely quotes a placeholder is not taken
// for one.
bool isDeletedPlaceholder(const QString& text) { return deletedPlaceholderTexts().contains(text.trimmed()); }

QString deletedPlaceholderText() {
    return QStringLiteral("🚫 ") + tr(QStringLiteral("Esta mensagem foi apagada"), QStringLiteral("このメッセージは削除されました"),
                                      QStringLiteral("This message was deleted"));
}

// The list covers several languages, so a preview stored in one is shown in the current interface
// language; other text passes unchanged.
QString localizeDeletedPreview(const QString& text) { return isDeletedPlaceholder(text) ? deletedPlaceholderText() : text; }

}  // namespace quilta
