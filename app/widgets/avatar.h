#pragma once
// Avatar: a person's or conversation's photo, or their initials on a stable colour, in a circle,
// with an optional presence dot.
#include "app_export.h"
#include "widgets/image_cache.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace quilta {

enum class AvatarSize { xs, sm, md, lg, xl };

struct AvatarMetrics {
    int diameter;
    double initialsPx;
    int dot;  // presence dot before its 4 px allowance
};
QUILTA_APP_EXPORT AvatarMetrics avatarMetrics(AvatarSize size);

// Presence colour: "online" green, "away" amber, "busy" red, anything else grey.
QUILTA_APP_EXPORT QColor presenceColor(const QString& presence);

struct QUILTA_APP_EXPORT AvatarSpec {
    QString avatarUrl;
    QString name;
    QVariant seed;  // invalid: the name picks the colour
    AvatarSize size = AvatarSize::md;
    std::optional<QString> presence;
    std::optional<double> px;  // overrides the diameter of `size`

    // The effective diameter: `px` when given, else the diameter of `size`.
    double dim() const;
    // Initials size: the table's value, or 0.34 × diameter when `px` is given.
    double initialsPx() const;
    // Presence dot diameter: the table's dot of `size` plus 4 (also when `px` is given).
    double dotDiameter() const;
    QColor color() const;
    QString initialsText() const;
    bool operator==(const AvatarSpec&) const = default;
};

// The presence dot's rectangle for an avatar square at the origin: it reaches 1 px beyond the
// right and bottom edges.
QUILTA_APP_EXPORT QRectF avatarDotRect(const AvatarSpec& look);

// Draws the avatar with its square's top-left at `topLeft`. `photo` is the picture of
// `avatarUrl` as the image cache answers it (ignored when the address is empty).
QUILTA_APP_EXPORT void paintAvatar(QPainter& painter, const QPointF& topLeft, const AvatarSpec& look,
                                   const ImageCache::Result& photo);
// The picture of the avatar's address at its diameter (starts loading when needed).
QUILTA_APP_EXPORT ImageCache::Result avatarPhoto(const AvatarSpec& look, double devicePixelRatio);

// The widget is one pixel larger than the diameter, room for the presence dot's overhang.
class QUILTA_APP_EXPORT Avatar : public QWidget {
    Q_OBJECT
public:
    explicit Avatar(AvatarSpec look = {}, QWidget* parent = nullptr);

    void setSpec(const AvatarSpec& look);
    const AvatarSpec& look() const { return spec_; }
    double dim() const { return spec_.dim(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AvatarSpec spec_;
    QString key_;
};

}  // namespace quilta
