#pragma once
// Shared drawing helpers of the list rows (not part of the library's interface).
#include "screens/chat/message_bubble.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QPainterPath>

namespace quilta::rowparts {

inline constexpr QColor kOwnFill{0x0D, 0x6E, 0xFD};
inline constexpr QColor kOtherBorder{0xE2, 0xE8, 0xF0};
inline constexpr QColor kOtherText{0x1E, 0x29, 0x3B};
inline constexpr QColor kOtherLink{0x0A, 0x58, 0xCA};
inline constexpr QColor kMuted{0x94, 0xA3, 0xB8};
inline constexpr QColor kFailed{0xF8, 0x71, 0x71};
inline constexpr QColor kSearchHit{0xFB, 0xBF, 0x24};
inline constexpr QColor kRed{0xDC, 0x26, 0x26};
inline constexpr QColor kReadBlue{0x0A, 0x58, 0xCA};

// A rectangle with its own radius per corner.
QPainterPath cornerPath(const QRectF& r, double tl, double tr, double br, double bl);
// The bubble outline: 16 px corners except 6 px at the bottom corner of the sender's side.
QPainterPath bubblePath(const QRectF& r, bool own);

std::shared_ptr<const MessageRowLayout> buildMessageRow(const MessageListRow& row, double width,
                                                        const RowViewState& state, double dpr);
std::shared_ptr<const MessageRowLayout> buildActivityRow(const MessageListRow& row, double width, double dpr);

}  // namespace quilta::rowparts
