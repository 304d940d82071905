#include "office/art/office_color.h"

#include "office/art/office_errors.h"

#include "core/base/stable_hash.h"

#include <cmath>
#include <optional>
#include <unordered_map>

namespace quilta::office {
namespace {

int hexDigitValue(char16_t u) {
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

quint32 parseHashColor(QStringView whole, QStringView digits) {
    // Three digits stand for six: "#abc" is "#aabbcc".
    char16_t doubled[6];
    if (digits.size() == 3) {
        for (int i = 0; i < 3; ++i) doubled[2 * i] = doubled[2 * i + 1] = digits[i].unicode();
        digits = QStringView(doubled, 6);
    }
    // More than eight digits would not fit the word: a format error like any other bad digit.
    if (digits.isEmpty() || digits.size() > 8)
        throw OFormatError(QStringLiteral("colour text needs 1 to 8 hexadecimal digits: ") + whole.toString());
    quint32 v = 0;
    for (QChar c : digits) {
        const int d = hexDigitValue(c.unicode());
        if (d < 0) throw OFormatError(QStringLiteral("not a hexadecimal colour: ") + whole.toString());
        v = (v << 4) | quint32(d);
    }
    return v | 0xFF000000u;
}

// The bracketed part of the first "rgb(…)" or "rgba(…)" in the text, if any.
std::optional<QStringView> findRgbForm(QStringView s) {
    for (qsizetype i = 0; i + 3 < s.size(); ++i) {
        if (s[i] != u'r' || s[i + 1] != u'g' || s[i + 2] != u'b') continue;
        qsizetype j = i + 3;
        if (j < s.size() && s[j] == u'a') ++j;
        if (j >= s.size() || s[j] != u'(') continue;
        const qsizetype close = s.indexOf(u')', j + 1);
        if (close < 0) return std::nullopt;  // no ")" after this one, so none after any later one either
        return s.mid(j + 1, close - j - 1);
    }
    return std::nullopt;
}

quint32 parseRgbColor(QStringView whole, QStringView inner) {
    double v[4] = {0, 0, 0, 1};
    int count = 0;
    for (QStringView piece : inner.tokenize(u',')) {
        bool ok = false;
        const double d = piece.trimmed().toDouble(&ok);
        if (!ok) throw OFormatError(QStringLiteral("not a number in colour text: ") + whole.toString());
        if (count < 4) v[count] = d;
        ++count;
    }
    if (count < 3) throw OFormatError(QStringLiteral("colour text needs three numbers: ") + whole.toString());
    return quint32(_cl(v[3] * 255)) << 24 | quint32(_cl(v[0])) << 16 | quint32(_cl(v[1])) << 8 | quint32(_cl(v[2]));
}

struct ColorKeyHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const { return ahash(s); }
    size_t operator()(QLatin1StringView s) const { return ahash(s); }
    size_t operator()(const QString& s) const { return ahash(QStringView(s)); }
};

bool sameColorKey(QStringView a, QLatin1StringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].unicode() != uchar(b[i].toLatin1())) return false;
    return true;
}

struct ColorKeyEq {
    using is_transparent = void;
    bool operator()(const QString& a, const QString& b) const { return a == b; }
    bool operator()(QStringView a, const QString& b) const { return a == QStringView(b); }
    bool operator()(const QString& a, QStringView b) const { return QStringView(a) == b; }
    bool operator()(QLatin1StringView a, const QString& b) const { return sameColorKey(b, a); }
    bool operator()(const QString& a, QLatin1StringView b) const { return sameColorKey(a, b); }
};

using ColorCache = std::unordered_map<QString, quint32, ColorKeyHash, ColorKeyEq>;

ColorCache& colorCache() {
    thread_local ColorCache cache;
    return cache;
}

template <class View>
quint32 cachedColor(View text) {
    ColorCache& cache = colorCache();
    const auto it = cache.find(text);
    if (it != cache.end()) return it->second;
    const QString key = text.toString();
    const quint32 word = pxColor(key);  // throws before anything is stored
    if (cache.size() >= size_t(kColorCacheLimit)) cache.clear();
    cache.emplace(key, word);
    return word;
}

const char kHexDigits[] = "0123456789abcdef";

}  // namespace

quint32 pxColor(QStringView text) {
    const QStringView s = text.trimmed();
    if (s.startsWith(u'#')) return parseHashColor(s, s.mid(1));
    const std::optional<QStringView> inner = findRgbForm(s);
    if (!inner) return 0xFF999999u;
    return parseRgbColor(s, *inner);
}

quint32 _c(QStringView text) { return cachedColor(text); }
quint32 _c(QLatin1StringView text) { return cachedColor(text); }
int colorCacheSize() { return int(colorCache().size()); }

void dropColorCache() { ColorCache().swap(colorCache()); }

int _cl(double v) {
    if (std::isnan(v)) return 0;
    if (v < 0) return 0;
    if (v > 255) return 255;
    return int(std::round(v));
}

std::array<int, 3> _rgb(QStringView text) {
    const quint32 c = _c(text);
    return {int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255)};
}

QString _hex(double r, double g, double b) {
    const int ch[3] = {_cl(r), _cl(g), _cl(b)};
    QChar out[7];
    out[0] = u'#';
    for (int i = 0; i < 3; ++i) {
        out[1 + 2 * i] = QLatin1Char(kHexDigits[ch[i] >> 4]);
        out[2 + 2 * i] = QLatin1Char(kHexDigits[ch[i] & 15]);
    }
    return QString(out, 7);
}

QString shade(QStringView text, double x) {
    const auto [r, g, b] = _rgb(text);
    if (x >= 0) return _hex(r + (255 - r) * x, g + (255 - g) * x, b + (255 - b) * x);
    return _hex(r * (1 + x), g * (1 + x), b * (1 + x) * (1 + 0.1 * x));
}

QString mix(QStringView a, QStringView b, double t) {
    const auto [ra, ga, ba] = _rgb(a);
    const auto [rb, gb, bb] = _rgb(b);
    return _hex(ra + (rb - ra) * t, ga + (gb - ga) * t, ba + (bb - ba) * t);
}

// Latin-1 bytes are their own UTF-16 units, so both forms of one text hash alike (the colour
// cache looks texts up in either form).
quint32 ahash(QStringView text) { return fnv1a32(text); }

quint32 ahash(QLatin1StringView text) { return fnv1a32(text); }

quint32 ahash(qint64 number) {
    // The decimal text of the number, written from the end.
    char buf[24];
    int at = int(sizeof buf);
    quint64 m = number < 0 ? quint64(0) - quint64(number) : quint64(number);
    do {
        buf[--at] = char('0' + m % 10);
        m /= 10;
    } while (m);
    if (number < 0) buf[--at] = '-';
    return fnv1a32(QByteArrayView(buf + at, qsizetype(sizeof buf) - at));
}

}  // namespace quilta::office
