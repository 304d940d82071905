/*
 * Builds the centred column that opens a person page: a ringed avatar, a name row and further
 * lines. The constructor lays out the avatar and the name; later calls insert marks into the name
 * row or append lines to the column, so the order of calls is the order on screen.
 */
#include "widgets/person/person_header.h"

#include "widgets/person/person_lines.h"

#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

class RingFrame : public QWidget {
public:
    explicit RingFrame(int edge) { setFixedSize(edge, edge); }
    // The fixed size makes the maximum equal to the edge, so layouts get a valid hint from it.
    QSize sizeHint() const override { return maximumSize(); }
};

}  // namespace

// The frame is returned without a parent, so the caller must give it one; the shadow and the photo
// belong to the frame. A size of 104.7 gives an edge of 104, a photo of 96 and, through the move
// by 4, a ring 4 px wide.
QWidget* ringedAvatar(AvatarSpec look, double size) {
    const int edge = std::max(16, int(std::floor(size)));
    auto* frame = new RingFrame(edge);
    frame->setObjectName(QStringLiteral("profile-avatar-frame"));
    frame->setStyleSheet(QStringLiteral("background: white; border-radius: %1px;").arg(edge / 2));
    auto* shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(15, 23, 42, 40));
    frame->setGraphicsEffect(shadow);
    look.px = edge - 8;
    auto* avatar = new Avatar(look, frame);
    avatar->setObjectName(QStringLiteral("profile-avatar-photo"));
    avatar->move(4, 4);
    return frame;
}

PersonHeader::PersonHeader(QWidget* avatar, QLabel* name, QMargins margins, QWidget* parent) : QWidget(parent), name_(name) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(margins);
    column_->setSpacing(0);
    column_->addWidget(avatar, 0, Qt::AlignHCenter);
    column_->addSpacing(12);
    nameRow_ = new QHBoxLayout;
    nameRow_->setSpacing(8);
    nameRow_->addStretch(1);
    nameRow_->addWidget(name);
    nameRow_->addStretch(1);
    column_->addLayout(nameRow_);
}

// Returns null without a state, so callers must check; an empty string still makes a badge.
PresenceBadge* PersonHeader::addPresence(const std::optional<QString>& state) {
    if (!state) return nullptr;
    auto* badge = new PresenceBadge(*state);
    badge->setObjectName(QStringLiteral("presence-badge"));
    addMark(badge);
    return badge;
}

// Inserts before the closing stretch, which must stay last to keep the row centred: the first mark
// goes to index 2, the next to index 3.
void PersonHeader::addMark(QWidget* mark) { nameRow_->insertWidget(nameRow_->count() - 1, mark, 0, Qt::AlignVCenter); }

void PersonHeader::addLine(QWidget* line, int gap, Qt::Alignment alignment) {
    column_->addSpacing(gap);
    column_->addWidget(line, 0, alignment);
}

}  // namespace quilta
