#pragma once
// List rows of the messages that are not bubbles: notification cards, internal notes and the
// automatic lines sent to website visitors; and the card of a legacy file lost in migration.
#include "screens/chat/message_bubble.h"

#include <memory>

class QPainter;

namespace quilta::rowparts {

std::shared_ptr<const MessageRowLayout> buildNotificationRow(const MessageListRow& row, double width,
                                                             const RowViewState& state, double dpr);
std::shared_ptr<const MessageRowLayout> buildNoteRow(const MessageListRow& row, double width, const RowViewState& state);
std::shared_ptr<const MessageRowLayout> buildAutoRow(const MessageListRow& row, double width);

}  // namespace quilta::rowparts

namespace quilta {

// The card standing in for a file lost when the history was migrated (260 px wide).
struct QUILTA_APP_EXPORT LegacyCardLook {
    static constexpr double kWidth = 260;
    static constexpr double kHeight = 126;
    QString name;      // "name", else "label"
    QString kindText;  // "Photo", "Audio" or "File"
    QString icon;
    QString time;
    bool own = false;
    static LegacyCardLook of(const Message& message);
    void paint(QPainter& painter, const QPointF& origin) const;
};

}  // namespace quilta
