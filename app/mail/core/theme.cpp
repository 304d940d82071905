/*
 * Builds light and dark colour sets from a brand, blends two sets, and holds the one theme value
 * the module draws with. That value starts as the light embedded theme; extendTheme replaces it
 * whole through the observable. Colours are 32-bit numbers with alpha in the top byte.
 */
#include "mail/core/theme.h"

#include <algorithm>
#include <cmath>

namespace lettra {

// The brand gives only the four accents. A colour added to KTokens must be set here and in
// darkSet, or it stays 0, which is fully transparent.
KTokens KTokens::light(const Brand& b) {
    KTokens t;
    t.accent = b.accent, t.accentWeak = b.accentWeak, t.accentInk = b.accentInk, t.accent2 = b.accent2;
    t.text = 0xFF202124, t.muted = 0xFF5F6368, t.divider = 0xFFEDEEF0, t.border = 0xFFE3E5E8;
    t.background = 0xFFFFFFFF, t.surface = 0xFFFFFFFF, t.panel = 0xFFF6F8FC;
    t.highlight = 0xFFC7D2FE, t.onHighlight = 0xFF1E3A8A;
    t.ai = 0xFF7C3AED, t.aiBg = 0xFFFAF5FF, t.aiBorder = 0xFFE9D5FF;
    t.dark = false;
    return t;
}

KTokens KTokens::darkSet(const Brand& b) {
    KTokens t;
    t.accent = b.accent, t.accentWeak = b.accentWeak, t.accentInk = b.accentInk, t.accent2 = b.accent2;
    t.text = 0xFFE8EAED, t.muted = 0xFF9AA0A6, t.divider = 0xFF2A2B2E, t.border = 0xFF3C4043;
    t.background = 0xFF1B1C1E, t.surface = 0xFF242528, t.panel = 0xFF2A2B2E;
    t.highlight = 0xFF3B4A6B, t.onHighlight = 0xFFC7D2FE;
    t.ai = 0xFFC084FC, t.aiBg = 0xFF2A2438, t.aiBorder = 0xFF4B3B6B;
    t.dark = true;
    return t;
}

namespace {
quint32 mailLerpColour(quint32 a, quint32 b, double t) {
    auto ch = [t](quint32 x, quint32 y) {
        // From 0x00 to 0xFF at t = 0.5 gives 127.5, rounded to 128. The clamp matters for t
        // outside 0 to 1, where a result beyond one byte would spill into the neighbouring
        // channel.
        const double v = double(x & 0xFF) + (double(y & 0xFF) - double(x & 0xFF)) * t;
        return quint32(std::clamp(std::lround(v), 0L, 255L));
    };
    return (ch(a >> 24, b >> 24) << 24) | (ch(a >> 16, b >> 16) << 16) | (ch(a >> 8, b >> 8) << 8) | ch(a, b);
}
}  // namespace

KTokens KTokens::lerp(const KTokens& o, double t) const {
    // Every colour member must be listed; one left out would come back as 0 in the blended set.
    KTokens r;
    quint32 KTokens::*fields[] = {&KTokens::accent, &KTokens::accentWeak, &KTokens::accentInk, &KTokens::accent2,
                                  &KTokens::text, &KTokens::muted, &KTokens::divider, &KTokens::border,
                                  &KTokens::background, &KTokens::surface, &KTokens::panel, &KTokens::highlight,
                                  &KTokens::onHighlight, &KTokens::ai, &KTokens::aiBg, &KTokens::aiBorder};
    const double tt = std::isnan(t) ? 1.0 : t;
    for (auto f : fields) r.*f = mailLerpColour(this->*f, o.*f, tt);
    r.dark = (std::isnan(t) || t >= 0.5) ? o.dark : dark;
    return r;
}

LettraTheme buildLettraTheme(const Brand& brand, bool dark, const QStringList& fallback, const QString& family) {
    return LettraTheme{dark ? KTokens::darkSet(brand) : KTokens::light(brand), family, fallback};
}

// Replaces all four colours that the token sets read, so the default brand does not affect the
// tokens.
Brand embeddedBrand() {
    Brand b = Brand::defaults();
    b.accent = 0xFF0D6EFD;
    b.accent2 = 0xFF0D6EFD;
    b.accentWeak = 0xFFEFF6FF;
    b.accentInk = 0xFF0A58CA;
    return b;
}

// Allocated once and never deleted, so it stays valid for code that runs during static
// destruction.
quilta::Observable<LettraTheme>& lettraThemeState() {
    static auto* state = [] {
        auto* s = new quilta::Observable<LettraTheme>();
        s->set(buildLettraTheme(embeddedBrand(), false));
        return s;
    }();
    return *state;
}

const LettraTheme& lettraTheme() { return lettraThemeState().value(); }

// Fonts left out are reset to empty, not kept from the previous theme. Note that buildLettraTheme
// takes the fallback list before the family.
void extendTheme(bool dark, const QString& fontFamily, const QStringList& fallback) {
    lettraThemeState().set(buildLettraTheme(embeddedBrand(), dark, fallback, fontFamily));
}

}  // namespace lettra
