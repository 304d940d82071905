#pragma once
// The action menu of one message: what the server allows for it ("message_action_state"), the
// entries in their fixed order, the menu with its reaction bar, and exporting the attachment
// (save as, share, open with another application).
#include "app_export.h"
#include "core/models/message.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QWidget;

namespace quilta {

class ChatController;

struct QUILTA_APP_EXPORT MessageActionState {
    bool canPin = false;
    bool canForward = false;
    bool pinned = false;
    bool starred = false;
    bool ok = false;  // only an answer whose "ok" is exactly true; starring is offered only then

    static MessageActionState fromJson(const QJsonObject& answer);
    bool operator==(const MessageActionState&) const = default;
};

// Has a server id and is not deleted.
QUILTA_APP_EXPORT bool isLiveMessage(const Message& message);

// The six emoji of the reaction bar, in order.
QUILTA_APP_EXPORT const QStringList& reactionBarEmoji();

// The entries for a message, in the menu's order (the reaction bar is not among them).
QUILTA_APP_EXPORT QList<MenuEntry> messageContextEntries(const Message& message, const MessageActionState& state,
                                                         bool canWrite, bool isSelfMemo);

// One wait for the action state: the first of the answer and the deadline fills `result`.
class QUILTA_APP_EXPORT ActionStateRace : public QObject {
    Q_OBJECT
public:
    explicit ActionStateRace(QObject* parent = nullptr);
    void finish(const MessageActionState& state);
    std::optional<MessageActionState> result;
signals:
    void finished();
};

// Asks the server what may be done with a live message; the empty state for any other message
// and for any failure, and when no answer came within 8 s (measured on the process clock).
inline constexpr int kActionStateTimeoutMs = 8000;
QUILTA_APP_EXPORT QCoro::Task<MessageActionState> loadMessageActionState(Message message);

// The menu's title and subtitle: "Your message" or the sender; the body or the attachment name.
QUILTA_APP_EXPORT std::pair<QString, QString> messageMenuTitles(const Message& message);

// Opens the menu at the last pointer press and answers the chosen id (none when dismissed, or
// when the context went away meanwhile) with the state the menu was built from.
QUILTA_APP_EXPORT QCoro::Task<std::pair<std::optional<QString>, MessageActionState>> showMessageContextMenu(
    QWidget* context, Message message, bool canWrite, ChatController* engine = nullptr);

// The reaction bar shown on top of the menu; `choose` gets "react:" + the emoji.
QUILTA_APP_EXPORT QWidget* makeReactionBar(const std::function<void(const QString&)>& choose);

// Saves, shares or opens the attachment of a message (or shares its text when it has none).
// Never throws: failures end in a message bar.
QUILTA_APP_EXPORT QCoro::Task<void> exportMessage(QWidget* context, Message message, QString action);

// What the report sheet of the contacts is handed for one message.
struct QUILTA_APP_EXPORT ReportRequest {
    qint64 conversationId = 0;
    bool isPersonalContact = false;
    qint64 userId = 0;
    QString name;
    qint64 messageId = 0;
};

// Services of other parts that the menu offers when they exist.
struct QUILTA_APP_EXPORT MessageActionServices {
    using ReportSheet = std::function<QCoro::Task<void>(QWidget* context, ReportRequest request)>;
    // The contacts' report sheet; while unset the menu has no "report" entry.
    static ReportSheet& reportSheet();
    static void resetForTest();
};

// The texts of the menu that other parts use as well.
struct QUILTA_APP_EXPORT MessageActionTexts {
    static QString actionFailed();
    static QString copied();
    static QString updated();
    static QString exportFailed();
};

}  // namespace quilta
