#pragma once
// The mail module's colour tokens and theme value. Mail widgets read their colours from
// lettraTheme() (the current value) and redraw on lettraThemeChanges().
#include "app_export.h"
#include "core/base/observable.h"
#include "mail/core/brand.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace lettra {

struct QUILTA_APP_EXPORT KTokens {
    quint32 accent = 0, accentWeak = 0, accentInk = 0, accent2 = 0;
    quint32 text = 0, muted = 0, divider = 0, border = 0, background = 0, surface = 0, panel = 0;
    quint32 highlight = 0, onHighlight = 0, ai = 0, aiBg = 0, aiBorder = 0;
    bool dark = false;

    static KTokens light(const Brand& brand);
    static KTokens darkSet(const Brand& brand);
    // Each colour interpolated linearly; `dark` from `other` when t ≥ 0.5 or t is not a number.
    KTokens lerp(const KTokens& other, double t) const;
    bool operator==(const KTokens&) const = default;
};

// Fixed colours of the module's components.
namespace MailColors {
constexpr quint32 kError = 0xFFD93025;
constexpr quint32 kSnackBackground = 0xFF323232;
constexpr quint32 kSnackError = 0xFFC5221F;
constexpr quint32 kSnackAction = 0xFF8AB4F8;
constexpr quint32 kFabForeground = 0xFF001D35;
constexpr quint32 kFabBackground = 0xFFC2E7FF;
}  // namespace MailColors

// What the module's widgets draw with: the tokens and the fonts.
struct QUILTA_APP_EXPORT LettraTheme {
    KTokens tokens;
    QString fontFamily;
    QStringList fontFamilyFallback;
    bool operator==(const LettraTheme&) const = default;
};

QUILTA_APP_EXPORT LettraTheme buildLettraTheme(const Brand& brand, bool dark, const QStringList& fontFamilyFallback = {},
                                               const QString& fontFamily = {});

// The embedded module's brand: the default brand with the fixed blue accent.
QUILTA_APP_EXPORT Brand embeddedBrand();

// The current theme of the module; the host sets it when its own theme changes.
QUILTA_APP_EXPORT quilta::Observable<LettraTheme>& lettraThemeState();
QUILTA_APP_EXPORT const LettraTheme& lettraTheme();
QUILTA_APP_EXPORT void extendTheme(bool dark, const QString& fontFamily = {}, const QStringList& fallback = {});

}  // namespace lettra
