/*
 * Converts the mail server's brand object into texts and opaque colours and back again. Reading
 * checks the type of each known key first and only then fills a Brand, so a bad object never
 * yields a half-filled one. The weak and ink shades are mixed from the accent when the server
 * leaves them out, and withAccent() repeats that derivation for a colour chosen elsewhere.
 */
#include "mail/core/brand.h"

#include "core/base/ordered_json.h"
#include "mail/core/models.h"

#include <algorithm>
#include <cmath>

namespace lettra {

quint32 Brand::hex(const QString& text, quint32 fallback) {
    QString t = text;
    t.remove(QLatin1Char('#'));
    t = t.trimmed();
    // A key missing from the server's object arrives here as an empty text and so ends in the
    // fallback.
    if (t.isEmpty()) return fallback;
    if (t.size() == 3) {
        QString doubled;
        for (const QChar c : t) doubled += QString(2, c);
        t = doubled;
    }
    if (t.size() != 6) return fallback;
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok) return fallback;
    return 0xFF000000u | (v & 0xFFFFFFu);
}

quint32 Brand::mix(quint32 a, quint32 b, double t) {
    // Looks only at the lowest byte of each argument, so the callers below shift the wanted
    // channel down and need no mask.
    auto channel = [t](quint32 x, quint32 y) -> quint32 {
        const double ax = double(x & 0xFF) / 255.0;
        const double by = double(y & 0xFF) / 255.0;
        // With x = 0x14 (20), y = 0xFF and t = 0.88 this is 20 + 235 · 0.88 = 226.8, rounded to
        // 227 (0xE3).
        const double v = std::round(255.0 * ax + 255.0 * (by - ax) * t);  // std::round: halves away from zero
        // The clamp comes before the cast because a t outside 0 to 1 can give a negative value,
        // and converting that to an unsigned integer is undefined.
        return quint32(std::clamp(v, 0.0, 255.0));
    };
    return 0xFF000000u | (channel(a >> 16, b >> 16) << 16) | (channel(a >> 8, b >> 8) << 8) | channel(a, b);
}

QString Brand::s(quint32 colour) {
    return QLatin1Char('#') + QStringLiteral("%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

Brand Brand::fromJson(const QJsonObject& map) {
    static const char* const keys[] = {"appName", "name", "nameAccent", "company", "tagline",
                                       "logo", "accent", "accentWeak", "accentInk", "accent2"};
    // Null counts as missing and passes; a number, boolean, array or object throws.
    for (const char* key : keys) {
        const QJsonValue v = map.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            throw MailTypeError(QStringLiteral("brand %1 is not a text").arg(QLatin1String(key)));
    }
    auto str = [&map](const char* key) { return map.value(QLatin1String(key)).toString(); };
    Brand b;
    const Brand d;
    b.accent = hex(str("accent"), 0xFF142A44);
    const QString weak = str("accentWeak"), ink = str("accentInk"), second = str("accent2");
    const quint32 weakDefault = mix(b.accent, 0xFFFFFFFF, 0.88);
    const quint32 inkDefault = mix(b.accent, 0xFF000000, 0.1);
    // A text that hex() cannot read gets the same derived shade as an empty one.
    b.accentWeak = weak.isEmpty() ? weakDefault : hex(weak, weakDefault);
    b.accentInk = ink.isEmpty() ? inkDefault : hex(ink, inkDefault);
    b.accent2 = second.isEmpty() ? b.accent : hex(second, b.accent);
    auto textOr = [&map](const char* key, const QString& fallback) {
        const QJsonValue v = map.value(QLatin1String(key));
        return v.isString() ? v.toString() : fallback;
    };
    b.appName = textOr("appName", d.appName);
    b.name = textOr("name", d.name);
    b.nameAccent = textOr("nameAccent", d.nameAccent);
    b.company = textOr("company", d.company);
    // A server that sends no tagline gets an empty one, unlike the other texts, which fall back to
    // the default brand.
    b.tagline = textOr("tagline", QString());
    b.logo = textOr("logo", d.logo);
    return b;
}

QByteArray Brand::toJsonText() const {
    // QJsonObject sorts its keys, so the fixed key order needs the ordered object here.
    const quilta::OrderedJsonObject o{
        {QStringLiteral("appName"), appName},   {QStringLiteral("name"), name},
        {QStringLiteral("nameAccent"), nameAccent}, {QStringLiteral("company"), company},
        {QStringLiteral("tagline"), tagline},   {QStringLiteral("logo"), logo},
        {QStringLiteral("accent"), s(accent)},  {QStringLiteral("accentWeak"), s(accentWeak)},
        {QStringLiteral("accentInk"), s(accentInk)}, {QStringLiteral("accent2"), s(accent2)},
    };
    return o.toJsonText();
}

QJsonObject Brand::toJson() const {
    return QJsonObject{{QStringLiteral("appName"), appName},   {QStringLiteral("name"), name},
                       {QStringLiteral("nameAccent"), nameAccent}, {QStringLiteral("company"), company},
                       {QStringLiteral("tagline"), tagline},   {QStringLiteral("logo"), logo},
                       {QStringLiteral("accent"), s(accent)},  {QStringLiteral("accentWeak"), s(accentWeak)},
                       {QStringLiteral("accentInk"), s(accentInk)}, {QStringLiteral("accent2"), s(accent2)}};
}

// Names, tagline and logo stay. The shares 0.88 and 0.1 match those in fromJson(); change them
// together, or the same accent gives different shades by route.
Brand Brand::withAccent(quint32 c) const {
    Brand b = *this;
    b.accent = 0xFF000000u | c;
    b.accentWeak = mix(c, 0xFFFFFFFF, 0.88);
    b.accentInk = mix(c, 0xFF000000, 0.1);
    b.accent2 = 0xFF000000u | c;
    return b;
}

}  // namespace lettra
