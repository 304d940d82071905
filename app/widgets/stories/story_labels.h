#pragma once
// How stories are labelled and drawn: the time label of a story, the label of an audience, the
// time left, the text style and name of each story font, and the gradients of text stories.
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QLinearGradient>

#include <optional>

namespace quilta {

// "Today at 09:05", "Yesterday at 23:59", "3/14 at 08:00"; empty without a time. `now` is the
// process clock when not given.
QUILTA_APP_EXPORT QString storyTimeLabel(const std::optional<QDateTime>& time,
                                         const std::optional<QDateTime>& now = std::nullopt);
// "My contacts", "My contacts except 3", "Only 1 person", "Only 2 people".
QUILTA_APP_EXPORT QString storyAudienceLabel(const QString& audience, qint64 count);
// "in 2 h", "in 59 min"; a time already past gives "in 1 min".
QUILTA_APP_EXPORT QString whenUntil(const QDateTime& time, const std::optional<QDateTime>& now = std::nullopt);

struct QUILTA_APP_EXPORT StoryTextStyle {
    QFont font;
    QColor color = Qt::white;
    double lineHeight = 1.3;
};
QUILTA_APP_EXPORT StoryTextStyle storyTextStyle(const QString& font, double size, const QColor& color = Qt::white);
QUILTA_APP_EXPORT QString storyFontLabel(const QString& font);
// The fonts in the composer's order.
QUILTA_APP_EXPORT QStringList storyFonts();

struct QUILTA_APP_EXPORT StoryGradient {
    QColor from;
    QColor to;
    bool operator==(const StoryGradient&) const = default;
};
QUILTA_APP_EXPORT StoryGradient storyGradient(const QString& bg);
// The backgrounds in their order.
QUILTA_APP_EXPORT QStringList storyBackgrounds();
// The gradient from the top-left to the bottom-right corner of `rect`.
QUILTA_APP_EXPORT QLinearGradient storyGradientBrush(const QString& bg, const QRectF& rect);

}  // namespace quilta
