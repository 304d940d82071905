/*
 * Reads JSON text into WnJson values and writes such values back as compact text. parse() hands
 * the text to a recursive-descent reader that moves one index forward through it and gives up at
 * the first error, so a caller gets the whole document or nothing. Arrays and objects keep their
 * contents in shared, constant lists, with object members in source order and duplicates included.
 * member() settles duplicates at lookup, while toText() walks the value recursively and writes the
 * members as they are stored.
 */
#include "kits/release_notes/whats_new_json.h"

#include "core/base/ordered_json.h"

#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

#include <cmath>

namespace quilta::whatsnew {

namespace {

// One empty list that lives as long as the process, so that elements() can return a reference even
// for a value that holds no array.
const QList<WnJson>& wnNoElements() {
    static const QList<WnJson> none;
    return none;
}

const QList<WnJson::Member>& wnNoMembers() {
    static const QList<WnJson::Member> none;
    return none;
}

// Bounds the recursion, so deeply nested text fails instead of exhausting the stack. The outermost
// value has depth 0: a number inside 256 nested arrays has depth 256 and is read, one inside 257
// arrays is refused.
constexpr int kWnMaxDepth = 256;

// A recursive-descent reader over UTF-16 text.
class WnReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit WnReader(QStringView text) : s_(text) {}

    // The value must take up the whole text apart from white space around it: "1 2" stops after
    // the 1 and is refused, as is empty text.
    std::optional<WnJson> document() {
        skipSpace();
        std::optional<WnJson> v = value(0);
        if (!v) return std::nullopt;
        skipSpace();
        if (i_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    bool atEnd() const { return i_ >= s_.size(); }
    // The zero unit returned at the end matches no JSON syntax, so callers can compare the result
    // without testing for the end first.
    char16_t peek() const { return atEnd() ? u'\0' : s_[i_].unicode(); }

    void skipSpace() {
        while (!atEnd()) {
            const char16_t c = s_[i_].unicode();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') break;
            ++i_;
        }
    }

    // Moves the index on a match alone. What follows the word is not checked here: in "truex" the
    // "x" is left over and refused by the caller.
    bool literal(QStringView word) {
        if (s_.mid(i_).startsWith(word)) {
            i_ += word.size();
            return true;
        }
        return false;
    }

    // Expects white space to be skipped already. Text that starts no other kind of value falls to
    // number(), which refuses it unless it begins with a digit or a minus sign.
    std::optional<WnJson> value(int depth) {
        if (depth > kWnMaxDepth || atEnd()) return std::nullopt;
        switch (peek()) {
        case u'{': return object(depth);
        case u'[': return array(depth);
        case u'"': {
            std::optional<QString> s = string();
            if (!s) return std::nullopt;
            return WnJson::string(*s);
        }
        case u't':
            if (literal(u"true")) return WnJson::boolean(true);
            return std::nullopt;
        case u'f':
            if (literal(u"false")) return WnJson::boolean(false);
            return std::nullopt;
        case u'n':
            if (literal(u"null")) return WnJson::null();
            return std::nullopt;
        default:
            return number();
        }
    }

    std::optional<WnJson> object(int depth) {
        ++i_;  // '{'
        QList<WnJson::Member> members;
        skipSpace();
        // The empty object is handled before the loop because the loop demands a key on each pass.
        // That also refuses a trailing comma: after the comma in {"a":1,} the reader finds "}"
        // where a quote must stand.
        if (peek() == u'}') {
            ++i_;
            return WnJson::object(std::move(members));
        }
        for (;;) {
            skipSpace();
            if (peek() != u'"') return std::nullopt;
            std::optional<QString> key = string();
            if (!key) return std::nullopt;
            skipSpace();
            if (peek() != u':') return std::nullopt;
            ++i_;
            skipSpace();
            std::optional<WnJson> v = value(depth + 1);
            if (!v) return std::nullopt;
            members.append({std::move(*key), std::move(*v)});
            skipSpace();
            if (peek() == u',') {
                ++i_;
                continue;
            }
            if (peek() == u'}') {
                ++i_;
                return WnJson::object(std::move(members));
            }
            return std::nullopt;
        }
    }

    std::optional<WnJson> array(int depth) {
        ++i_;  // '['
        QList<WnJson> elements;
        skipSpace();
        // As in object(), an empty list is accepted only here; after a comma value() must succeed,
        // so [1,] is refused.
        if (peek() == u']') {
            ++i_;
            return WnJson::array(std::move(elements));
        }
        for (;;) {
            skipSpace();
            std::optional<WnJson> v = value(depth + 1);
            if (!v) return std::nullopt;
            elements.append(std::move(*v));
            skipSpace();
            if (peek() == u',') {
                ++i_;
                continue;
            }
            if (peek() == u']') {
                ++i_;
                return WnJson::array(std::move(elements));
            }
            return std::nullopt;
        }
    }

    static int hexDigit(char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    }

    std::optional<QString> string() {
        ++i_;  // '"'
        QString out;
        while (!atEnd()) {
            const char16_t c = s_[i_++].unicode();
            if (c == u'"') return out;
            // Control characters must be written as escapes; a raw line break inside a string
            // fails the whole document.
            if (c < 0x20) return std::nullopt;
            if (c != u'\\') {
                out.append(QChar(c));
                continue;
            }
            if (atEnd()) return std::nullopt;
            const char16_t e = s_[i_++].unicode();
            switch (e) {
            case u'"': out.append(QLatin1Char('"')); break;
            case u'\\': out.append(QLatin1Char('\\')); break;
            case u'/': out.append(QLatin1Char('/')); break;
            case u'b': out.append(QChar(0x08)); break;
            case u'f': out.append(QChar(0x0C)); break;
            case u'n': out.append(QLatin1Char('\n')); break;
            case u'r': out.append(QLatin1Char('\r')); break;
            case u't': out.append(QLatin1Char('\t')); break;
            case u'u': {
                // The index already stands past the "u", so four more units must remain before
                // they are read below.
                if (i_ + 4 > s_.size()) return std::nullopt;
                int code = 0;
                for (int k = 0; k < 4; ++k) {
                    const int d = hexDigit(s_[i_ + k].unicode());
                    if (d < 0) return std::nullopt;
                    // For the digits 00e9 the code runs 0, 0, 14, then 14 * 16 + 9 = 233.
                    code = code * 16 + d;
                }
                i_ += 4;
                // Surrogates are kept as written; a lone one stays a lone UTF-16 unit.
                out.append(QChar(char16_t(code)));
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;  // no closing quote
    }

    // Checks the JSON grammar by hand before converting, so forms such as "+1", ".5" and "1." are
    // refused. After a leading zero no more integer digits are taken: "01" reads as 0 and the
    // leftover "1" makes the caller fail.
    std::optional<WnJson> number() {
        const qsizetype start = i_;
        auto digits = [this] {
            const qsizetype from = i_;
            while (!atEnd() && peek() >= u'0' && peek() <= u'9') ++i_;
            return i_ - from;
        };
        if (peek() == u'-') ++i_;
        if (peek() == u'0') {
            ++i_;
        } else if (digits() == 0) {
            return std::nullopt;
        }
        if (peek() == u'.') {
            ++i_;
            if (digits() == 0) return std::nullopt;
        }
        if (peek() == u'e' || peek() == u'E') {
            ++i_;
            if (peek() == u'+' || peek() == u'-') ++i_;
            if (digits() == 0) return std::nullopt;
        }
        bool ok = false;
        // The C locale reads "." as the decimal point whatever the user's language settings.
        const double v = QLocale::c().toDouble(s_.mid(start, i_ - start), &ok);
        // Out of range reads as an infinity (QLocale reports it as a failure).
        if (!ok && !std::isinf(v)) return std::nullopt;
        return WnJson::number(v);
    }

    QStringView s_;
    qsizetype i_ = 0;
};

void wnAppendText(QByteArray& out, const WnJson& v) {
    switch (v.type()) {
    case WnJson::Type::Undefined:
    case WnJson::Type::Null: out += "null"; break;
    case WnJson::Type::Bool: out += v.toBool() ? "true" : "false"; break;
    case WnJson::Type::Number: {
        const double d = v.toDouble();
        // JSON has no form for infinities or NaN, so a number such as 1e400, read as an infinity,
        // is written back as null.
        out += std::isfinite(d) ? WnJson::numberText(d).toLatin1() : QByteArray("null");
        break;
    }
    case WnJson::Type::String: out += compactJson(QJsonValue(v.toString())); break;
    case WnJson::Type::Array: {
        out += '[';
        bool first = true;
        for (const WnJson& e : v.elements()) {
            if (!first) out += ',';
            first = false;
            wnAppendText(out, e);
        }
        out += ']';
        break;
    }
    case WnJson::Type::Object: {
        out += '{';
        bool first = true;
        for (const WnJson::Member& m : v.members()) {
            if (!first) out += ',';
            first = false;
            out += compactJson(QJsonValue(m.first));
            out += ':';
            wnAppendText(out, m.second);
        }
        out += '}';
        break;
    }
    }
}

}  // namespace

WnJson WnJson::null() {
    WnJson v;
    v.type_ = Type::Null;
    return v;
}

WnJson WnJson::boolean(bool value) {
    WnJson v;
    v.type_ = Type::Bool;
    v.bool_ = value;
    return v;
}

WnJson WnJson::number(double value) {
    WnJson v;
    v.type_ = Type::Number;
    v.number_ = value;
    return v;
}

WnJson WnJson::string(QString value) {
    WnJson v;
    v.type_ = Type::String;
    v.string_ = std::move(value);
    return v;
}

WnJson WnJson::array(QList<WnJson> elements) {
    WnJson v;
    v.type_ = Type::Array;
    // Copies of the value share this list; it is constant, so no copy can change what another
    // sees.
    v.elements_ = std::make_shared<const QList<WnJson>>(std::move(elements));
    return v;
}

WnJson WnJson::object(QList<Member> members) {
    WnJson v;
    v.type_ = Type::Object;
    v.members_ = std::make_shared<const QList<Member>>(std::move(members));
    return v;
}

const QList<WnJson>& WnJson::elements() const { return elements_ ? *elements_ : wnNoElements(); }

const QList<WnJson::Member>& WnJson::members() const { return members_ ? *members_ : wnNoMembers(); }

// Searches from the end so that the last duplicate wins: for {"a":1,"a":2} the member "a" is 2. A
// missing key, or a value that is no object, yields a shared undefined value, so lookups can be
// chained without checks.
const WnJson& WnJson::member(QStringView key) const {
    static const WnJson undefined;
    const QList<Member>& all = members();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->first == key) return it->second;
    return undefined;
}

QString WnJson::numberText(double value) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Also catches negative zero, which loses its sign here.
    if (value == 0) return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude < 1e21 && std::trunc(value) == value) {
        // Below 2^53 whole numbers are exact in a double and fit a qint64, so 3.0 becomes "3".
        // Larger ones can exceed qint64 and are formatted from the double instead.
        if (magnitude < 9007199254740992.0) return QString::number(qint64(value));
        return QString::number(value, 'f', 0);
    }
    // The shortest form uses the fewest digits that read back as the same double, so 0.1 stays
    // "0.1". From 1e-6 up to 1e21 no exponent is used.
    if (magnitude >= 1e-6 && magnitude < 1e21) return QString::number(value, 'f', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'e', QLocale::FloatingPointShortest);
    // "1e-07" → "1e-7"
    text.replace(QStringLiteral("e-0"), QStringLiteral("e-")).replace(QStringLiteral("e+0"), QStringLiteral("e+"));
    return text;
}

// Gives text for strings, numbers and booleans; null, undefined, arrays and objects give none. An
// infinity becomes "Infinity" here, unlike in toText().
std::optional<QString> WnJson::textForm() const {
    switch (type_) {
    case Type::String: return string_;
    case Type::Number: return numberText(number_);
    case Type::Bool: return bool_ ? QStringLiteral("true") : QStringLiteral("false");
    default: return std::nullopt;
    }
}

// The text need only last for this call, since the strings read from it are copied into the
// values.
std::optional<WnJson> WnJson::parse(QStringView text) { return WnReader(text).document(); }

QByteArray WnJson::toText() const {
    QByteArray out;
    wnAppendText(out, *this);
    return out;
}

}  // namespace quilta::whatsnew
