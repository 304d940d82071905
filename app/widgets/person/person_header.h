#pragma once
// The head of a page about a person or a conversation (contact info, the person page, the
// profile): the avatar centred, 12 px below it the name centred with the presence badge and any
// marks after it, then the lines added below.
#include "app_export.h"
#include "widgets/avatar.h"

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quilta {

class PresenceBadge;

// The photo in a white ring with a soft shadow, `size` px across, the photo 8 px smaller; its size
// is its hint, so badges and layouts place it. The photo is the child "profile-avatar-photo".
QUILTA_APP_EXPORT QWidget* ringedAvatar(AvatarSpec look, double size = 104);

class QUILTA_APP_EXPORT PersonHeader : public QWidget {
    Q_OBJECT
public:
    // Takes `avatar` and `name` (the header shows them as they are).
    PersonHeader(QWidget* avatar, QLabel* name, QMargins margins, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return name_; }
    // The presence badge after the name ("presence-badge"); none without a state.
    PresenceBadge* addPresence(const std::optional<QString>& state);
    // A mark after the name and badge, centred on the name's line.
    void addMark(QWidget* mark);
    // A line below what the header holds, `gap` px under it: the header's width, or as wide as
    // it needs with an alignment.
    void addLine(QWidget* line, int gap, Qt::Alignment alignment = {});

private:
    QVBoxLayout* column_;
    QHBoxLayout* nameRow_;
    QLabel* name_;
};

}  // namespace quilta
