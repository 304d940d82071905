#pragma once
// The application's one light theme as plain data the UI layer reads, and the colour rules of K.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <array>

namespace quilta {

class QUILTA_APP_EXPORT K {
public:
    static constexpr QColor accent{0x0D, 0x6E, 0xFD};        // filled buttons, focus, progress, FAB
    static constexpr QColor accentStrong{0x0A, 0x58, 0xCA};  // text buttons
    static constexpr QColor accentTint{0xEF, 0xF6, 0xFF};    // selected chips
    static constexpr QColor ink{0x1E, 0x29, 0x3B};           // body text, app bar text, message bar
    static constexpr QColor inkSecondary{0x33, 0x41, 0x55};  // outlined buttons, chip labels
    static constexpr QColor inkMuted{0x94, 0xA3, 0xB8};      // input hints
    static constexpr QColor line{0xE2, 0xE8, 0xF0};          // dividers, borders
    static constexpr QColor field{0xF8, 0xFA, 0xFC};         // input fill
    static constexpr QColor surface{0xFF, 0xFF, 0xFF};       // pages, app bar, dialogs, sheets, menus

    // Avatar colours, index 0 to 9.
    static const std::array<QColor, 10>& palette();

    // The colour written in a server's hex text ("#RRGGBB" or "#AARRGGBB", spaces and the first
    // "#" ignored), or `fallback`.
    static QColor tone(const QString& text, const QColor& fallback);
    static QColor tone(const QVariant& text, const QColor& fallback);

    // A palette colour, always the same for the same seed (a number counts as its decimal text,
    // none as "null").
    static QColor colorFor(const QString& seed);
    static QColor colorFor(const QVariant& seed);
    static int colorIndexFor(const QString& seed);

    // The colour of an AI agent's activity phase ("thinking", "searching", "recording", …).
    static QColor phaseColor(const QString& phase);
};

// The colour scheme roles the components read (Material 3 light scheme from the accent seed,
// primary fixed to the accent and surface to white).
struct QUILTA_APP_EXPORT ColorScheme {
    QColor primary = K::accent;
    QColor onPrimary = Qt::white;
    QColor surface = K::surface;
    QColor onSurface{0x1A, 0x1B, 0x20};
    QColor outline = K::line;
};

struct QUILTA_APP_EXPORT Theme {
    ColorScheme scheme;
    QStringList fontFamilyFallback;  // applied to every text style and the app-bar title

    QColor pageBackground = K::surface;
    QColor text = K::ink;  // body and display text

    struct AppBar {
        QColor background = K::surface;
        QColor foreground = K::ink;
        double elevation = 0;
        double scrolledUnderElevation = 0;
        QColor bottomLine = K::line;
        double bottomLineWidth = 1;
        bool centerTitle = false;
        double titleSize = 15;
        int titleWeight = 600;
        QColor titleColor = K::ink;
    } appBar;

    struct Input {
        bool dense = true;
        QColor fill = K::field;
        double radius = 8;
        QColor border = K::line;
        QColor focusedBorder = K::accent;
        double borderWidth = 1;
        QColor hint = K::inkMuted;
        double hintSize = 14;
        bool floatingLabel = true;  // labels float automatically, aligned at the start
    } input;

    struct Button {
        QColor background;
        QColor foreground;
        QColor border;  // invalid: no border
        double borderWidth = 0;
        double textSize = 14;
        int weight = 400;
        double radius = 8;
    };
    Button filledButton{K::accent, Qt::white, QColor(), 0, 14, 600, 8};
    Button outlinedButton{QColor(Qt::transparent), K::inkSecondary, K::line, 1, 14, 500, 8};
    Button textButton{QColor(Qt::transparent), K::accentStrong, QColor(), 0, 14, 500, 8};

    struct Chip {
        QColor background = K::surface;
        QColor selected = K::accentTint;
        QColor border = K::line;
        double borderWidth = 1;
        double radius = 999;
        QColor label = K::inkSecondary;
        double labelSize = 12;
    } chip;

    struct Dialog {
        QColor background = K::surface;
        double radius = 16;
        double minWidth = 280;
        double maxWidth = 560;
    } dialog;

    struct Sheet {
        QColor background = K::surface;
        double topRadius = 16;
    } bottomSheet;

    struct Menu {
        QColor background = K::surface;
        double radius = 12;
        QColor border = K::line;
        double borderWidth = 1;
    } popupMenu;

    struct MessageBar {
        QColor background = K::ink;
        QColor foreground = Qt::white;
        bool floating = true;
    } messageBar;

    QColor progress = K::accent;

    struct Fab {
        QColor background = K::accent;
        QColor foreground = Qt::white;
    } fab;

    struct Divider {
        QColor color = K::line;
        double thickness = 1;
        double space = 1;
    } divider;
};

// The application's theme; the root view builds it on every rebuild.
QUILTA_APP_EXPORT Theme buildTheme(const QStringList& fontFamilyFallback = {});

// The font fallback list the root view passes for a UI language (a list for "zh", else none).
QUILTA_APP_EXPORT QStringList fontFallbackFor(const QString& langCode);

// The theme of the call pages and the purchase-request detail page: page, dialog and sheet
// backgrounds take the scheme's surface; the app bar takes surface and on-surface.
QUILTA_APP_EXPORT Theme callSectionTheme(const Theme& around);

}  // namespace quilta
