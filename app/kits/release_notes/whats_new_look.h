#pragma once
// How the kit's views look: colours taken from the host's theme, the type colours and icons,
// fonts under the user's text size, and `whatsNewThemed`, the wrapper every view of the kit is
// shown through.
#include "app_export.h"
#include "core/text/theme.h"
#include "kits/release_notes/whats_new_data.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

namespace quilta::whatsnew {

struct QUILTA_APP_EXPORT WhatsNewLook {
    bool dark = false;
    QColor primary;
    QColor onPrimary;
    QColor surface;
    QColor onSurface;
    QColor muted;                    // secondary text on the surface
    QColor surfaceContainerHighest;  // picture areas, month headings
    QColor outline;
    QColor outlineVariant;           // inactive page dots
    QColor tonal;                    // tonal buttons
    QColor onTonal;
    double buttonRadius = 8;
    QStringList fontFallback;

    static WhatsNewLook fromTheme(const Theme& theme);
};

// The host's theme that the kit follows (default: the application theme as built at start);
// hosts install theirs.
QUILTA_APP_EXPORT void setWhatsNewThemeSource(std::function<Theme()> source);
QUILTA_APP_EXPORT WhatsNewLook whatsNewLook();

// The colour of a type: green for new, the primary colour for improved, orange for fixed
// (lighter tones on a dark theme).
QUILTA_APP_EXPORT QColor whatsNewTypeColor(const WhatsNewLook& look, WhatsNewType type);
// Icon names: a sparkle, a rising trend arrow, a wrench in a circle.
QUILTA_APP_EXPORT QString whatsNewTypeIcon(WhatsNewType type);

// Text at a size in logical pixels and a CSS weight, under the user's text size.
QUILTA_APP_EXPORT QFont whatsNewFont(double px, int weight = 400);
// The named text styles of the kit.
namespace WnType {
inline QFont labelSmall() { return whatsNewFont(11, 500); }
inline QFont labelLarge() { return whatsNewFont(14, 700); }
inline QFont bodySmall() { return whatsNewFont(12, 400); }
inline QFont body() { return whatsNewFont(14, 400); }
inline QFont titleSmall() { return whatsNewFont(14, 700); }
inline QFont titleMedium() { return whatsNewFont(16, 700); }
inline QFont titleLarge() { return whatsNewFont(18, 700); }
}  // namespace WnType

// Draws an icon of the Material Design icon font centred in `box` at `px` pixels.
QUILTA_APP_EXPORT void paintWhatsNewIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color,
                                         double px);

// Animations of the kit's views (tests switch them off and see final states at once).
QUILTA_APP_EXPORT bool whatsNewAnimations();
QUILTA_APP_EXPORT void setWhatsNewAnimations(bool on);

// `child` inside the kit's look: a transparent surface whose buttons are at least 64 × 44.
class QUILTA_APP_EXPORT WhatsNewThemed : public QWidget {
    Q_OBJECT
public:
    explicit WhatsNewThemed(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};
QUILTA_APP_EXPORT WhatsNewThemed* whatsNewThemed(QWidget* child);

// A text block in rich text whose lines are `lineHeight` times the font size apart (1.4: 14 px
// text on 19.6 px lines); `text` is plain (escaped here).
QUILTA_APP_EXPORT QString whatsNewParagraph(const QString& text, double lineHeight, const QFont& font);

}  // namespace quilta::whatsnew
