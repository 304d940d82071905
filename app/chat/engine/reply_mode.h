#pragma once
// How much the AI engine OVIK takes part in the user's replies: not at all, by proposing replies,
// or by answering on its own in one conversation. The server keeps one global mode per user and
// an optional mode per conversation and says, per conversation, which modes may be chosen.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace quilta {

class ApiException;
class Conversation;

enum class ReplyMode { Manual = 0, Suggest = 1, Agent = 2 };

// "manual", "suggest", "agent".
QUILTA_APP_EXPORT QString replyModeWire(ReplyMode mode);
QUILTA_APP_EXPORT std::optional<ReplyMode> replyModeFromWire(const QString& wire);
QUILTA_APP_EXPORT QString replyModeLabel(ReplyMode mode);
QUILTA_APP_EXPORT QString replyModeDescription(ReplyMode mode);
// The user-facing explanation of a reason code; a message that is not blank wins (trimmed).
QUILTA_APP_EXPORT QString replyModeReasonText(const QString& reason, const QString& message = {});

// A conversation's own mode; an empty `mode` follows the global one.
struct QUILTA_APP_EXPORT ConvReplyMode {
    QString mode;
    QString setByName;
    QString setAt;

    static ConvReplyMode fromJson(const QJsonValue& value);
    bool operator==(const ConvReplyMode&) const = default;
};

// Whether one mode may be chosen in one conversation.
struct QUILTA_APP_EXPORT ReplyModeOption {
    bool available = false;
    QString reason;
    QString message;

    QString reasonText() const;
    bool operator==(const ReplyModeOption&) const = default;
};

using ReplyModeOptions = QMap<ReplyMode, ReplyModeOption>;

class QUILTA_APP_EXPORT ReplyModePrefs : public QObject {
    Q_OBJECT
public:
    static constexpr int kLoadTimeoutMs = 8000;

    static ReplyModePrefs& I();
    static void resetForTest();

    // Never `Agent`.
    ReplyMode globalMode() const { return globalMode_; }
    const QHash<qint64, ConvReplyMode>& conversations() const { return conversations_; }
    const QHash<qint64, ReplyModeOptions>& options() const { return options_; }
    // The server knows reply modes (a non-empty summary arrived since the last reset).
    bool supported() const { return supported_; }

    // Applies a summary {"global": {"mode"}, "conversations": {id: {"mode", "set_by_name",
    // "set_at"}}}. Null resets and notifies; an empty (or non-map) summary changes nothing.
    void apply(const QJsonValue& summary);
    // Back to the initial state, without notifying.
    void reset();
    // Reads the summary again; failures are ignored.
    QCoro::Task<void> reload();
    // Reads the summary and the options of one conversation (the mode picker, each time it
    // opens). A server that does not know the action turns reply modes off.
    QCoro::Task<void> loadConversation(qint64 conversationId);
    // Optimistic; `Agent` is refused silently. Returns none on success, else the text to show.
    QCoro::Task<std::optional<QString>> setGlobal(ReplyMode mode);
    // Optimistic; none makes the conversation follow the global mode. Returns none on success,
    // else the text to show.
    QCoro::Task<std::optional<QString>> setConversation(qint64 conversationId, std::optional<ReplyMode> mode);

    ConvReplyMode of(qint64 conversationId) const;
    bool followsGlobal(qint64 conversationId) const;
    ReplyMode effective(qint64 conversationId) const;
    ReplyModeOption option(ReplyMode mode, const Conversation* conversation) const;

    // The reason code that blocks a mode without asking the server, or "".
    static QString localBlock(ReplyMode mode, const Conversation* conversation);
    // Whether the composer shows the mode button at all.
    static bool showSelector(const Conversation* conversation);
    // The server does not know the reply-mode actions.
    static bool isUnsupported(const ApiException& e);
    // The text for a failed save.
    static QString errorText(const std::exception_ptr& failure);

signals:
    void changed();

private:
    ReplyModePrefs() = default;
    void applyOptions(qint64 conversationId, const QJsonValue& value);

    ReplyMode globalMode_ = ReplyMode::Manual;
    QHash<qint64, ConvReplyMode> conversations_;
    QHash<qint64, ReplyModeOptions> options_;
    bool supported_ = false;
};

}  // namespace quilta
