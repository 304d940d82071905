// Every inline text of the app has a row in each extra language.
//
// An inline text is a call `tr(pt, ja, en)` (core/text/i18n.h): Portuguese, Japanese and English
// are written at the call, and Filipino, Chinese, Vietnamese and Spanish translate the English
// text through the phrase, mold and override tables of app/l10n. A text without a row silently
// shows English in those languages, so this test reads the app's sources (QUILTA_SOURCE_DIR/app,
// every .cpp and .h), finds the calls - also through small forwarding helpers such as
// `QString t(const char* pt, const char* ja, const char* en) { return tr(...); }` - takes the
// English argument and asks the real look-up, in each extra language, whether it translates it.
//
// - A literal (QStringLiteral, QLatin1String, QString::fromUtf8, u"…"_s, plain "…", adjacent
//   pieces, escapes) is looked up as it is.
// - Literals joined with values built at run time (`QStringLiteral("in ") + n + …`) need a mold
//   row ("in {0} s."): the text is looked up with a sample value in place of each run-time value,
//   or, when a value holds several parts of a mold ("Compressing" + " 2/5"), with the mold's own
//   sample. Both branches of a `?:` are checked.
// - An argument the scanner cannot read, or one with no literal at all, fails the test, unless
//   it is listed in kRunTimeSites below with the reason.
// - A text that keeps its English wording in a language needs a row with the same text in the
//   phrase table (preferred) or an entry in kSameAsEnglish below.
//
// Only the inline triples are in scope: the kits' own keyed tables (e.g. the login kit, which
// keeps English for Chinese, Vietnamese and Spanish) are not tr calls and are not checked here.
//
// The report names every missing row once per language with all the places that use it.
#include "core/text/i18n.h"
#include "core/text/text_catalog.h"
#include "l10n/text_table.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QtTest>

#include <algorithm>
#include <optional>

#ifndef QUILTA_SOURCE_DIR
#error "QUILTA_SOURCE_DIR must name the source tree (see tests/core/text/CMakeLists.txt)"
#endif

using namespace quilta;

namespace {

const QStringList kExtra{"es", "tl", "vi", "zh"};

// Calls whose English text only exists at run time, by file (relative to app/) and the English
// argument as written (white space removed). Each needs a reason; an entry that matches no call
// fails the test, so the list cannot go stale.
struct RunTimeSite {
    const char* file;
    const char* english;
    const char* reason;
};
const QList<RunTimeSite> kRunTimeSites{
    // The scan reasons come from the kReasons table of that file; their rows were added to the
    // phrase tables by hand and are not checked here.
    {"core/media/attachment_scan.cpp", "found->en[0]", "a text of the kReasons table"},
    {"core/media/attachment_scan.cpp", "found->en[1]", "the text after the detail in the kReasons table"},
    // The business calendar's five type groups keep their three texts in the groups table; their
    // rows are in the business phrase tables.
    {"screens/tasks/dorvex_calendar_state.cpp", "group.en", "a text of the calendar's type groups table"},
};

// Texts whose English wording is also right in a language ("*" for all four), when a phrase
// row with the same text is not wanted. Prefer the row.
struct SameAsEnglish {
    const char* lang;
    const char* english;
};
const QList<SameAsEnglish> kSameAsEnglish{};

// ---- Reading C++ ------------------------------------------------------------------------------

struct Token {
    enum Kind { Ident, Str, Chr, Num, Punct } kind = Punct;
    QString text;   // identifier, punctuation or number as written; for Str/Chr the value
    QString raw;    // as written
    QString suffix; // user-defined literal suffix ("_s", "_L1")
    int line = 0;
    bool bad = false;  // a literal the reader could not decode
};

bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

void appendCodePoint(QString& out, QByteArray& bytes, bool wide, uint cp) {
    if (wide) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    else bytes += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8();
}

// Decodes the body of a quoted literal (without quotes). Narrow literals are UTF-8 bytes.
std::optional<QString> decodeBody(const QString& body, bool wide) {
    QString out;
    QByteArray bytes;
    auto flushText = [&](const QString& s) {
        if (wide) out += s;
        else bytes += s.toUtf8();
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) != QLatin1Char('\\')) {
            qsizetype j = body.indexOf(QLatin1Char('\\'), i);
            if (j < 0) j = body.size();
            flushText(body.mid(i, j - i));
            i = j - 1;
            continue;
        }
        if (++i >= body.size()) return std::nullopt;
        const QChar e = body.at(i);
        switch (e.unicode()) {
        case 'n': flushText(QStringLiteral("\n")); break;
        case 't': flushText(QStringLiteral("\t")); break;
        case 'r': flushText(QStringLiteral("\r")); break;
        case 'a': flushText(QStringLiteral("\a")); break;
        case 'b': flushText(QStringLiteral("\b")); break;
        case 'f': flushText(QStringLiteral("\f")); break;
        case 'v': flushText(QStringLiteral("\v")); break;
        case '\\': flushText(QStringLiteral("\\")); break;
        case '"': flushText(QStringLiteral("\"")); break;
        case '\'': flushText(QStringLiteral("'")); break;
        case '?': flushText(QStringLiteral("?")); break;
        case 'x': {
            qsizetype j = i + 1;
            while (j < body.size() && QStringLiteral("0123456789abcdefABCDEF").contains(body.at(j))) ++j;
            if (j == i + 1) return std::nullopt;
            bool ok = false;
            const uint v = body.mid(i + 1, j - i - 1).toUInt(&ok, 16);
            if (!ok) return std::nullopt;
            if (wide) out += QChar(char16_t(v));
            else bytes += char(v & 0xff);
            i = j - 1;
            break;
        }
        case 'u':
        case 'U': {
            const int n = e == QLatin1Char('u') ? 4 : 8;
            bool ok = false;
            const uint cp = body.mid(i + 1, n).toUInt(&ok, 16);
            if (!ok || body.mid(i + 1, n).size() != n) return std::nullopt;
            appendCodePoint(out, bytes, wide, cp);
            i += n;
            break;
        }
        default:
            if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                qsizetype j = i;
                while (j < body.size() && j < i + 3 && body.at(j) >= QLatin1Char('0') && body.at(j) <= QLatin1Char('7')) ++j;
                const uint v = body.mid(i, j - i).toUInt(nullptr, 8);
                if (wide) out += QChar(char16_t(v));
                else bytes += char(v & 0xff);
                i = j - 1;
                break;
            }
            return std::nullopt;
        }
    }
    if (wide) return out;
    return QString::fromUtf8(bytes);
}

// Splits a source into tokens; comments are dropped. Problems (an unterminated literal) are
// added to `problems`.
QList<Token> tokenize(const QString& src, const QString& file, QStringList& problems) {
    QList<Token> tokens;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = src.size();
    auto at = [&](qsizetype k) { return k < n ? src.at(k) : QChar(); };
    while (i < n) {
        const QChar c = src.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('/')) {
            while (i < n && src.at(i) != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = src.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(QStringView(src).mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
            continue;
        }
        // Literals, with an optional encoding prefix and raw marker.
        qsizetype p = i;
        QString prefix;
        if (isIdentStart(c)) {
            qsizetype j = i;
            while (j < n && isIdentChar(src.at(j))) ++j;
            const QString word = src.mid(i, j - i);
            static const QSet<QString> prefixes{"u8", "u", "U", "L", "R", "u8R", "uR", "UR", "LR"};
            if (prefixes.contains(word) && (at(j) == QLatin1Char('"') || (at(j) == QLatin1Char('\'') && !word.endsWith(QLatin1Char('R'))))) {
                prefix = word;
                p = j;
            } else {
                tokens.append({Token::Ident, word, word, {}, line});
                i = j;
                continue;
            }
        }
        const QChar q = at(p);
        if (q == QLatin1Char('"') || q == QLatin1Char('\'')) {
            const int startLine = line;
            const bool wide = prefix.startsWith(QLatin1Char('u')) && !prefix.startsWith(QLatin1String("u8"));
            const bool wideAny = wide || prefix.startsWith(QLatin1Char('U')) || prefix.startsWith(QLatin1Char('L'));
            Token t;
            t.kind = q == QLatin1Char('"') ? Token::Str : Token::Chr;
            t.line = startLine;
            qsizetype j = p + 1;
            std::optional<QString> value;
            if (prefix.endsWith(QLatin1Char('R'))) {
                const qsizetype open = src.indexOf(QLatin1Char('('), j);
                if (open < 0) {
                    problems << QStringLiteral("%1:%2: unterminated raw literal").arg(file).arg(startLine);
                    return tokens;
                }
                const QString delim = QLatin1Char(')') + src.mid(j, open - j) + QLatin1Char('"');
                const qsizetype close = src.indexOf(delim, open + 1);
                if (close < 0) {
                    problems << QStringLiteral("%1:%2: unterminated raw literal").arg(file).arg(startLine);
                    return tokens;
                }
                value = src.mid(open + 1, close - open - 1);
                j = close + delim.size();
            } else {
                while (j < n && src.at(j) != q) {
                    if (src.at(j) == QLatin1Char('\\')) ++j;
                    else if (src.at(j) == QLatin1Char('\n')) break;
                    ++j;
                }
                if (j >= n || src.at(j) != q) {
                    problems << QStringLiteral("%1:%2: unterminated literal").arg(file).arg(startLine);
                    return tokens;
                }
                value = decodeBody(src.mid(p + 1, j - p - 1), wideAny);
                ++j;
            }
            qsizetype k = j;
            while (k < n && isIdentChar(src.at(k))) ++k;
            t.suffix = src.mid(j, k - j);
            t.raw = src.mid(i, k - i);
            line += int(QStringView(t.raw).count(QLatin1Char('\n')));
            t.bad = !value.has_value();
            t.text = value.value_or(QString());
            tokens.append(t);
            i = k;
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            qsizetype j = i + 1;
            while (j < n) {
                const QChar d = src.at(j);
                if (isIdentChar(d) || d == QLatin1Char('.') || d == QLatin1Char('\'')) ++j;
                else if ((d == QLatin1Char('+') || d == QLatin1Char('-')) &&
                         QStringLiteral("eEpP").contains(src.at(j - 1)))
                    ++j;
                else break;
            }
            tokens.append({Token::Num, src.mid(i, j - i), src.mid(i, j - i), {}, line});
            i = j;
            continue;
        }
        if ((c == QLatin1Char(':') && at(i + 1) == QLatin1Char(':')) ||
            (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('>'))) {
            tokens.append({Token::Punct, src.mid(i, 2), src.mid(i, 2), {}, line});
            i += 2;
            continue;
        }
        tokens.append({Token::Punct, QString(c), QString(c), {}, line});
        ++i;
    }
    return tokens;
}

bool isPunct(const Token& t, const char* p) { return t.kind == Token::Punct && t.text == QLatin1String(p); }
bool isIdent(const Token& t, const char* w) { return t.kind == Token::Ident && t.text == QLatin1String(w); }

// The index of the token that closes the bracket opened at `open`, or -1.
qsizetype closing(const QList<Token>& toks, qsizetype open) {
    int depth = 0;
    for (qsizetype i = open; i < toks.size(); ++i) {
        const Token& t = toks.at(i);
        if (t.kind != Token::Punct) continue;
        if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{")) ++depth;
        else if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) {
            if (--depth == 0) return i;
        }
    }
    return -1;
}

// The index of the token that opens the bracket closed at `close`, or -1.
qsizetype opening(const QList<Token>& toks, qsizetype close) {
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        const Token& t = toks.at(i);
        if (t.kind != Token::Punct) continue;
        if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) ++depth;
        else if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{")) {
            if (--depth == 0) return i;
        }
    }
    return -1;
}

using Span = QPair<qsizetype, qsizetype>;  // [first, last) token indexes

// Splits [first, last) at top-level tokens `sep`.
QList<Span> splitTop(const QList<Token>& toks, Span span, const char* sep) {
    QList<Span> parts;
    int depth = 0;
    qsizetype start = span.first;
    for (qsizetype i = span.first; i < span.second; ++i) {
        const Token& t = toks.at(i);
        if (t.kind == Token::Punct) {
            if (t.text == QLatin1String("(") || t.text == QLatin1String("[") || t.text == QLatin1String("{")) ++depth;
            else if (t.text == QLatin1String(")") || t.text == QLatin1String("]") || t.text == QLatin1String("}")) --depth;
            else if (depth == 0 && t.text == QLatin1String(sep)) {
                parts.append({start, i});
                start = i + 1;
            }
        }
    }
    parts.append({start, span.second});
    return parts;
}

QString written(const QList<Token>& toks, Span span) {
    QString out;
    for (qsizetype i = span.first; i < span.second; ++i) out += toks.at(i).raw;
    return out;
}

// One way an English argument can read: literal pieces and holes for run-time values.
struct Piece {
    bool hole = false;
    QString text;
};
using Reading = QList<Piece>;

// The readings of an expression, or none when it cannot be read.
std::optional<QList<Reading>> readExpr(const QList<Token>& toks, Span span);

bool hasLiteral(const QList<Token>& toks, Span span) {
    for (qsizetype i = span.first; i < span.second; ++i)
        if (toks.at(i).kind == Token::Str || toks.at(i).kind == Token::Chr) return true;
    return false;
}

std::optional<QString> readLiterals(const QList<Token>& toks, Span span) {
    if (span.first >= span.second) return std::nullopt;
    QString out;
    static const QSet<QString> suffixes{"", "_s", "_L1", "_qs"};
    for (qsizetype i = span.first; i < span.second; ++i) {
        const Token& t = toks.at(i);
        if (t.kind != Token::Str || t.bad || !suffixes.contains(t.suffix)) return std::nullopt;
        out += t.text;
    }
    return out;
}

std::optional<QList<Reading>> readOperand(const QList<Token>& toks, Span span) {
    if (span.first >= span.second) return std::nullopt;
    if (!hasLiteral(toks, span)) return QList<Reading>{Reading{Piece{true, {}}}};
    if (auto lit = readLiterals(toks, span)) return QList<Reading>{Reading{Piece{false, *lit}}};
    const Token& first = toks.at(span.first);
    // A character literal, alone or in QChar / QLatin1Char.
    auto charOf = [&](Span s) -> std::optional<QString> {
        if (s.second - s.first != 1) return std::nullopt;
        const Token& t = toks.at(s.first);
        if (t.kind != Token::Chr || t.bad || !t.suffix.isEmpty()) return std::nullopt;
        return t.text;
    };
    if (auto ch = charOf(span)) return QList<Reading>{Reading{Piece{false, *ch}}};
    // ( expression )
    if (isPunct(first, "(") && closing(toks, span.first) == span.second - 1)
        return readExpr(toks, {span.first + 1, span.second - 1});
    // Wrapper( literals ): QStringLiteral, QLatin1String, QString::fromUtf8 …
    static const QSet<QString> wrappers{"QStringLiteral", "QLatin1String", "QLatin1StringView", "QStringView",
                                        "QString", "QString::fromUtf8", "QString::fromLatin1", "QLatin1Char",
                                        "QChar", "QByteArrayLiteral"};
    qsizetype k = span.first;
    QString name;
    while (k < span.second && (toks.at(k).kind == Token::Ident || isPunct(toks.at(k), "::"))) name += toks.at(k++).text;
    if (!name.isEmpty() && k < span.second && isPunct(toks.at(k), "(") && closing(toks, k) == span.second - 1 &&
        wrappers.contains(name)) {
        const Span inner{k + 1, span.second - 1};
        if (auto lit = readLiterals(toks, inner)) return QList<Reading>{Reading{Piece{false, *lit}}};
        if (auto ch = charOf(inner)) return QList<Reading>{Reading{Piece{false, *ch}}};
    }
    return std::nullopt;
}

std::optional<QList<Reading>> readExpr(const QList<Token>& toks, Span span) {
    if (span.first >= span.second) return std::nullopt;
    // cond ? a : b - both branches can show.
    const QList<Span> q = splitTop(toks, span, "?");
    if (q.size() > 2) return std::nullopt;
    if (q.size() == 2) {
        const QList<Span> branches = splitTop(toks, q.at(1), ":");
        if (branches.size() != 2) return std::nullopt;
        auto a = readExpr(toks, branches.at(0));
        auto b = readExpr(toks, branches.at(1));
        if (!a || !b) return std::nullopt;
        return *a + *b;
    }
    QList<Reading> readings{Reading{}};
    for (const Span& operand : splitTop(toks, span, "+")) {
        auto part = readOperand(toks, operand);
        if (!part) return std::nullopt;
        QList<Reading> joined;
        for (const Reading& r : readings)
            for (const Reading& s : *part) joined.append(r + s);
        readings = joined;
    }
    return readings;
}

// A call site with its English argument.
struct Site {
    QString file;  // relative to app/
    int line = 0;
    QString english;  // as written, without white space
    QList<Reading> readings;
};

struct Wrapper {
    QString name;
    int englishArg = 0;
    int args = 0;
};

const QSet<QString>& keywords() {
    static const QSet<QString> set{"return", "co_return", "co_yield", "case", "else", "do", "throw", "and", "or",
                                   "not", "emit", "Q_EMIT", "sizeof", "new", "delete", "co_await"};
    return set;
}

// True when the call name at `i` is a plain or quilta:: call of a free function (not a member, a
// declaration or another class's function).
bool isFreeCall(const QList<Token>& toks, qsizetype i) {
    if (i + 1 >= toks.size() || !isPunct(toks.at(i + 1), "(")) return false;
    if (i == 0) return true;
    const Token& prev = toks.at(i - 1);
    if (isPunct(prev, ".") || isPunct(prev, "->")) return false;
    if (isPunct(prev, "::")) {
        if (i < 2 || !isIdent(toks.at(i - 2), "quilta")) return false;
        if (i >= 3 && isPunct(toks.at(i - 3), "::")) return true;  // ::quilta::tr
        if (i < 3) return true;
        const Token& before = toks.at(i - 3);
        return !(before.kind == Token::Ident && !keywords().contains(before.text));
    }
    // "QString tr(…)" declares; "return tr(…)" calls.
    if (prev.kind == Token::Ident && !keywords().contains(prev.text)) return false;
    if (isPunct(prev, "~")) return false;
    return true;
}

QList<Span> argsOf(const QList<Token>& toks, qsizetype nameIndex) {
    const qsizetype open = nameIndex + 1;
    const qsizetype close = closing(toks, open);
    if (close < 0) return {};
    const QList<Span> args = splitTop(toks, {open + 1, close}, ",");
    if (args.size() == 1 && args.first().first == args.first().second) return {};
    return args;
}

// The function around token `at` that has a parameter `param`: its name and the parameter's
// position and count; none when `at` is not directly in a function with that parameter.
std::optional<Wrapper> enclosingWrapper(const QList<Token>& toks, qsizetype at, const QString& param) {
    // The innermost open brace before `at`.
    int depth = 0;
    qsizetype body = -1;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Token& t = toks.at(i);
        if (t.kind != Token::Punct) continue;
        if (t.text == QLatin1String("}")) ++depth;
        else if (t.text == QLatin1String("{")) {
            if (depth == 0) {
                body = i;
                break;
            }
            --depth;
        }
    }
    if (body < 1) return std::nullopt;
    qsizetype k = body - 1;
    static const QSet<QString> trailing{"const", "noexcept", "override", "final", "mutable"};
    while (k >= 0 && toks.at(k).kind == Token::Ident && trailing.contains(toks.at(k).text)) --k;
    if (k < 0 || !isPunct(toks.at(k), ")")) return std::nullopt;
    const qsizetype open = opening(toks, k);
    if (open < 1) return std::nullopt;
    QString name;
    const Token& before = toks.at(open - 1);
    if (before.kind == Token::Ident) {
        name = before.text;
    } else if (isPunct(before, "]")) {  // auto name = [](…) { … }
        const qsizetype cap = opening(toks, open - 1);
        if (cap >= 2 && isPunct(toks.at(cap - 1), "=") && toks.at(cap - 2).kind == Token::Ident) name = toks.at(cap - 2).text;
    }
    if (name.isEmpty()) return std::nullopt;
    const QList<Span> params = splitTop(toks, {open + 1, k}, ",");
    for (int p = 0; p < params.size(); ++p) {
        const Span s = params.at(p);
        for (qsizetype j = s.second - 1; j >= s.first; --j) {
            if (toks.at(j).kind != Token::Ident) continue;
            if (toks.at(j).text == param) return Wrapper{name, p, int(params.size())};
            break;
        }
    }
    return std::nullopt;
}

// A plain forward of a parameter: `en`, `QString::fromUtf8(en)`, `QLatin1String(en)`…
std::optional<QString> forwardedName(const QList<Token>& toks, Span span) {
    if (span.second - span.first == 1 && toks.at(span.first).kind == Token::Ident) return toks.at(span.first).text;
    qsizetype k = span.first;
    QString name;
    while (k < span.second && (toks.at(k).kind == Token::Ident || isPunct(toks.at(k), "::"))) name += toks.at(k++).text;
    static const QSet<QString> conversions{"QString::fromUtf8", "QString::fromLatin1", "QLatin1String", "QString",
                                           "QLatin1StringView", "QStringView"};
    if (conversions.contains(name) && k + 3 == span.second && isPunct(toks.at(k), "(") &&
        toks.at(k + 1).kind == Token::Ident && isPunct(toks.at(k + 2), ")"))
        return toks.at(k + 1).text;
    return std::nullopt;
}

struct Scan {
    QList<Site> sites;
    QStringList problems;      // calls the scanner could not read
    QList<Site> runTime;       // calls with no literal, listed in kRunTimeSites
    int wrappers = 0;
    int throughHelpers = 0;  // sites read at a call of a text helper
};

QString compact(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    return s;
}

bool listedRunTime(const QString& file, const QString& english) {
    for (const RunTimeSite& r : kRunTimeSites)
        if (file == QLatin1String(r.file) && english == compact(QString::fromUtf8(r.english))) return true;
    return false;
}

// Reads one source: the tr calls, and the calls of helpers that forward their English parameter
// to tr - those defined in the same file and the `shared` ones (defined in headers). The helpers
// defined in the file are added to `found` when given.
void scanSource(const QString& file, const QString& text, Scan& scan, const QList<Wrapper>& shared = {},
                QList<Wrapper>* found = nullptr) {
    const QList<Token> toks = tokenize(text, file, scan.problems);
    QList<Wrapper> wrappers;
    auto readSite = [&](qsizetype nameIndex, const Span& arg, const QString& callee) -> bool {
        const int line = arg.first < toks.size() ? toks.at(arg.first).line : toks.at(nameIndex).line;
        const QString english = compact(written(toks, arg));
        auto readings = readExpr(toks, arg);
        if (!readings) {
            scan.problems << QStringLiteral("%1:%2: cannot read the English argument of %3: %4")
                                 .arg(file).arg(line).arg(callee, english);
            return true;
        }
        bool literal = false;
        for (const Reading& r : *readings)
            for (const Piece& p : r) literal = literal || !p.hole;
        Site site{file, line, english, *readings};
        if (literal) {
            scan.sites.append(site);
            return true;
        }
        return false;
    };
    for (qsizetype i = 0; i < toks.size(); ++i) {
        const Token& t = toks.at(i);
        if (t.kind != Token::Ident) continue;
        const bool isTr = t.text == QLatin1String("tr");
        const bool isLookup = t.text == QLatin1String("lookup") && i >= 2 && isPunct(toks.at(i - 1), "::") &&
                              isIdent(toks.at(i - 2), "ExtraTr");
        if (isLookup) {
            if (i + 1 >= toks.size() || !isPunct(toks.at(i + 1), "(")) continue;
            if (i >= 3 && toks.at(i - 3).kind == Token::Ident && !keywords().contains(toks.at(i - 3).text)) continue;
            const QList<Span> args = argsOf(toks, i);
            if (args.size() != 1) continue;  // the declaration
            if (!readSite(i, args.at(0), QStringLiteral("ExtraTr::lookup"))) {
                const QString english = compact(written(toks, args.at(0)));
                if (listedRunTime(file, english)) scan.runTime.append({file, t.line, english, {}});
                else
                    scan.problems << QStringLiteral("%1:%2: ExtraTr::lookup of a text built at run time: %3")
                                         .arg(file).arg(t.line).arg(english);
            }
            continue;
        }
        if (!isTr || !isFreeCall(toks, i)) continue;
        const QList<Span> args = argsOf(toks, i);
        if (args.size() != 3) {
            scan.problems << QStringLiteral("%1:%2: tr call with %3 argument(s); only tr(pt, ja, en) is known")
                                 .arg(file).arg(t.line).arg(args.size());
            continue;
        }
        if (readSite(i, args.at(2), QStringLiteral("tr"))) continue;
        const QString english = compact(written(toks, args.at(2)));
        if (const auto param = forwardedName(toks, args.at(2))) {
            if (const auto w = enclosingWrapper(toks, i, *param)) {
                wrappers.append(*w);
                continue;
            }
        }
        if (listedRunTime(file, english)) scan.runTime.append({file, t.line, english, {}});
        else
            scan.problems << QStringLiteral("%1:%2: tr with an English text built at run time (%3); "
                                            "list it in kRunTimeSites with the reason")
                                 .arg(file).arg(t.line).arg(english);
    }
    scan.wrappers += int(wrappers.size());
    if (found) *found += wrappers;
    const qsizetype localCount = wrappers.size();
    for (const Wrapper& w : shared) {
        const bool local = std::any_of(wrappers.cbegin(), wrappers.cend(), [&](const Wrapper& o) { return o.name == w.name; });
        if (!local) wrappers.append(w);
    }
    for (qsizetype k = 0; k < wrappers.size(); ++k) {
        const Wrapper& w = wrappers.at(k);
        int calls = 0;
        for (qsizetype i = 0; i < toks.size(); ++i) {
            if (toks.at(i).kind != Token::Ident || toks.at(i).text != w.name || !isFreeCall(toks, i)) continue;
            ++calls;
            const QList<Span> args = argsOf(toks, i);
            if (args.size() != w.args) {
                scan.problems << QStringLiteral("%1:%2: call of the text helper %3 with %4 argument(s), expected %5")
                                     .arg(file).arg(toks.at(i).line).arg(w.name).arg(args.size()).arg(w.args);
                continue;
            }
            if (readSite(i, args.at(w.englishArg), w.name)) {
                ++scan.throughHelpers;
                continue;
            }
            const QString english = compact(written(toks, args.at(w.englishArg)));
            const auto forwarded = forwardedName(toks, args.at(w.englishArg));
            if (forwarded && enclosingWrapper(toks, i, *forwarded))
                scan.problems << QStringLiteral("%1:%2: helper %3 forwards to another helper; read it by hand")
                                     .arg(file).arg(toks.at(i).line).arg(w.name);
            else if (listedRunTime(file, english)) scan.runTime.append({file, toks.at(i).line, english, {}});
            else
                scan.problems << QStringLiteral("%1:%2: %3 with an English text built at run time (%4); "
                                                "list it in kRunTimeSites with the reason")
                                     .arg(file).arg(toks.at(i).line).arg(w.name, english);
        }
        // A helper of a .cpp is only followed in its own file.
        if (calls == 0 && k < localCount && !file.endsWith(QLatin1String(".h")))
            scan.problems << QStringLiteral("%1: the text helper %2 passes its English to tr but is not called in this "
                                            "file; calls from other files are not read (define it in a header)")
                                 .arg(file, w.name);
    }
}

Scan scanTree(const QString& root) {
    Scan scan;
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // The look-ups themselves (tr over UTF-8 literals forwards to tr over texts) are no inline texts.
    files.removeAll(QDir(root).filePath(QStringLiteral("core/text/i18n.cpp")));
    files.sort();
    QHash<QString, QString> texts;
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) scan.problems << QStringLiteral("%1: cannot read").arg(path);
        else texts.insert(path, QString::fromUtf8(f.readAll()));
    }
    // Helpers defined in headers can be called from any file.
    QList<Wrapper> shared;
    for (const QString& path : files) {
        if (!path.endsWith(QLatin1String(".h"))) continue;
        Scan ignored;
        scanSource(path, texts.value(path), ignored, {}, &shared);
    }
    for (const QString& path : files)
        if (texts.contains(path)) scanSource(QDir(root).relativeFilePath(path), texts.value(path), scan, shared);
    return scan;
}

// ---- Asking the tables ------------------------------------------------------------------------

QString sampleOf(const Reading& r) {
    QString out;
    for (const Piece& p : r) out += p.hole ? QStringLiteral("7") : p.text;
    return out;
}

// The English text with "{0}", "{1}"… for the run-time values, as a mold row spells it.
QString moldOf(const Reading& r) {
    QString out;
    int n = 0;
    bool lastHole = false;
    for (const Piece& p : r) {
        if (p.hole && lastHole) continue;
        out += p.hole ? QStringLiteral("{%1}").arg(n++) : p.text;
        lastHole = p.hole;
    }
    return out;
}

bool hasHole(const Reading& r) {
    for (const Piece& p : r)
        if (p.hole) return true;
    return false;
}

bool tableHasKey(const l10n::TextTable* table, const QString& key) {
    if (!table) return false;
    const QByteArray k = key.toUtf8();
    for (std::size_t i = 0; i < table->size; ++i)
        if (table->rows[i].key && k == table->rows[i].key) return true;
    return false;
}

// True when a mold row translates the text for some run-time values: a value may itself hold
// several parts of a mold ("Compressing" + " 2/5" is "Compressing {0}/{1}").
bool moldCovers(const l10n::TextTable* table, const Reading& r) {
    if (!table) return false;
    QString pattern;
    for (const Piece& p : r) pattern += p.hole ? QStringLiteral("(.*)") : QRegularExpression::escape(p.text);
    const QRegularExpression reading(QRegularExpression::anchoredPattern(pattern),
                                     QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression placeholder(QStringLiteral("\\{\\d+\\}"));
    for (std::size_t i = 0; i < table->size; ++i) {
        if (!table->rows[i].key || !*table->rows[i].key) continue;
        const QString sample = QString::fromUtf8(table->rows[i].key).replace(placeholder, QStringLiteral("7"));
        if (reading.match(sample).hasMatch() && quilta::tr(QString(), QString(), sample) != sample) return true;
    }
    return false;
}

bool sameAsEnglishListed(const QString& lang, const QString& english) {
    for (const SameAsEnglish& s : kSameAsEnglish)
        if ((QLatin1String(s.lang) == lang || QLatin1String(s.lang) == QLatin1String("*")) &&
            english == QString::fromUtf8(s.english))
            return true;
    return false;
}

// The rows missing for the sites, one line per language and text with every place it is used:
// `es: "Videos" (phrase table) at chat/engine/attachment_upload.cpp:70, …`.
QStringList missingRows(const QList<Site>& sites) {
    const QHash<QString, TextSources> sources = TextCatalog::builtInSources();
    QStringList order;
    QHash<QString, QStringList> places;
    for (const QString& lang : kExtra) {
        AppLang::code().set(lang);
        const TextSources src = sources.value(lang);
        for (const Site& site : sites) {
            QSet<QString> seen;
            for (const Reading& r : site.readings) {
                const bool mold = hasHole(r);
                const QString english = mold ? moldOf(r) : sampleOf(r);
                if (english.trimmed().isEmpty() || seen.contains(english)) continue;
                seen.insert(english);
                const QString probe = sampleOf(r);
                if (quilta::tr(QString(), QString(), probe) != probe) continue;
                if (mold && moldCovers(src.mold, r)) continue;
                // No change: a row that keeps the English wording, or no row at all.
                if (mold ? tableHasKey(src.mold, english)
                         : tableHasKey(src.phrase, english) || tableHasKey(src.overrides, english))
                    continue;
                if (sameAsEnglishListed(lang, english)) continue;
                const QString what = QStringLiteral("%1: \"%2\" (%3 table)")
                                         .arg(lang, english, mold ? QStringLiteral("mold") : QStringLiteral("phrase"));
                if (!places.contains(what)) order << what;
                places[what] << QStringLiteral("%1:%2").arg(site.file).arg(site.line);
            }
        }
    }
    QStringList missing;
    for (const QString& what : order) missing << what + QStringLiteral(" at ") + places.value(what).join(QStringLiteral(", "));
    return missing;
}

QString appRoot() { return QDir(QString::fromUtf8(QUILTA_SOURCE_DIR)).filePath(QStringLiteral("app")); }

}  // namespace

class TestInlineTexts : public QObject {
    Q_OBJECT
    Scan scan_;

private slots:
    void initTestCase() {
        QVERIFY2(QDir(appRoot()).exists(), qPrintable(QStringLiteral("no app sources at %1").arg(appRoot())));
        scan_ = scanTree(appRoot());
    }
    void init() { TextCatalog::resetForTest(); }
    void cleanupTestCase() {
        TextCatalog::resetForTest();
        AppLang::resetForTest();
    }

    // The scanner reads the forms the app's sources use.
    void readsTheLiteralForms() {
        Scan scan;
        const QString src = QStringLiteral(
            "// tr(\"comment\", \"comment\", \"Not a call\")\n"
            "QString tr(const QString& pt, const QString& ja, const QString& en);\n"
            "QString a() { return quilta::tr(QStringLiteral(\"p\"), QStringLiteral(\"j\"),\n"
            "    QStringLiteral(\"Two \" \"pieces\\n\\u00e9\\x41\")); }\n"
            "QString b() { return tr(u\"p\"_s, u\"j\"_s, u\"Wide \\\"quoted\\\"\"_s); }\n"
            "QString c(int n) { return tr(QLatin1String(\"p\"), QLatin1String(\"j\"),\n"
            "    QStringLiteral(\"In \") + QString::number(n) + QStringLiteral(\" s.\")); }\n"
            "QString d(bool x) { return tr(\"p\", \"j\", x ? \"Yes\" : QStringLiteral(\"No…\")); }\n"
            "QString t(const char* pt, const char* ja, const char* en) {\n"
            "    return tr(QString::fromUtf8(pt), QString::fromUtf8(ja), QString::fromUtf8(en)); }\n"
            "QString e() { return t(\"p\", \"j\", R\"(Raw \\n)\"); }\n"
            "QString f() { return other.tr(\"x\"); }\n"
            "QString g() { return TextCatalog::I().tr(pt, ja, en); }\n"
            "QString h() { return ExtraTr::lookup(QStringLiteral(\"Looked up\")); }\n");
        scanSource(QStringLiteral("sample.cpp"), src, scan);
        QVERIFY2(scan.problems.isEmpty(), qPrintable(scan.problems.join('\n')));
        QStringList read;
        for (const Site& s : scan.sites)
            for (const Reading& r : s.readings) read << QStringLiteral("%1 %2").arg(s.line).arg(moldOf(r));
        QCOMPARE(read, (QStringList{"4 Two pieces\néA", "5 Wide \"quoted\"", "7 In {0} s.", "8 Yes", "8 No…",
                                    "14 Looked up", "11 Raw \\n"}));
        QCOMPARE(scan.wrappers, 1);

        // A helper defined in a header is followed into the files that call it.
        QList<Wrapper> shared;
        Scan header;
        scanSource(QStringLiteral("texts.h"),
                   QStringLiteral("inline QString L(const char* pt, const char* ja, const char* en) {\n"
                                  "    return quilta::tr(QString::fromUtf8(pt), QString::fromUtf8(ja), QString::fromUtf8(en));\n"
                                  "}\n"),
                   header, {}, &shared);
        QCOMPARE(shared.size(), 1);
        Scan user;
        scanSource(QStringLiteral("user.cpp"), QStringLiteral("QString a() { return L(\"p\", \"j\", \"Shared helper\"); }\n"),
                   user, shared);
        QVERIFY2(user.problems.isEmpty(), qPrintable(user.problems.join('\n')));
        QCOMPARE(user.sites.size(), 1);
        QCOMPARE(moldOf(user.sites.first().readings.first()), QStringLiteral("Shared helper"));

        Scan bad;
        scanSource(QStringLiteral("bad.cpp"),
                   QStringLiteral("QString a() { QString en = x(); return tr(\"p\", \"j\", en); }\n"
                                  "QString b() { return tr(\"p\", \"j\", QStringLiteral(\"x %1\").arg(2)); }\n"
                                  "QString c() { return tr(\"only one\"); }\n"),
                   bad);
        QCOMPARE(bad.problems.size(), 3);
    }

    // A text without a row is reported; one with a row is not.
    void reportsAMissingRow() {
        Scan scan;
        scanSource(QStringLiteral("sample.cpp"),
                   QStringLiteral("QString a() { return tr(\"p\", \"j\", \"Cancel\"); }\n"
                                  "QString b() { return tr(\"p\", \"j\", \"A text no table has\"); }\n"
                                  "QString c(int n) { return tr(\"p\", \"j\", QStringLiteral(\"Delete \") + "
                                  "QString::number(n) + QStringLiteral(\" messages?\")); }\n"
                                  "QString d(int n) { return tr(\"p\", \"j\", QStringLiteral(\"Lost \") + "
                                  "QString::number(n) + QStringLiteral(\" things\")); }\n"
                                  "QString e() { return tr(\"p\", \"j\", \"Sticker\"); }\n"
                                  "QString f() { return tr(\"p\", \"j\", \"A text no table has\"); }\n"),
                   scan);
        QVERIFY(scan.problems.isEmpty());
        // "Sticker" keeps its English wording through rows with the same text; not missing.
        const QStringList missing = missingRows(scan.sites);
        QCOMPARE(missing.size(), 8);
        QVERIFY(missing.contains(QStringLiteral("zh: \"A text no table has\" (phrase table) at sample.cpp:2, sample.cpp:6")));
        QVERIFY(missing.contains(QStringLiteral("es: \"Lost {0} things\" (mold table) at sample.cpp:4")));
    }

    // Every call of the app is read; a run-time entry that matches nothing is stale.
    void everyCallIsRead() {
        QVERIFY2(scan_.sites.size() > 100, qPrintable(QStringLiteral("only %1 inline texts found under %2")
                                                          .arg(scan_.sites.size())
                                                          .arg(appRoot())));
        qInfo("%d inline text call(s), %d through %d text helper(s), %d run-time call(s) listed",
              int(scan_.sites.size()), scan_.throughHelpers, scan_.wrappers, int(scan_.runTime.size()));
        QStringList problems = scan_.problems;
        for (const RunTimeSite& r : kRunTimeSites) {
            const bool used = std::any_of(scan_.runTime.cbegin(), scan_.runTime.cend(), [&](const Site& s) {
                return s.file == QLatin1String(r.file) && s.english == compact(QString::fromUtf8(r.english));
            });
            if (!used) problems << QStringLiteral("kRunTimeSites: no call %1 in %2").arg(r.english, r.file);
        }
        if (!problems.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 inline text call(s) the check cannot read:\n").arg(problems.size()) +
                             problems.join('\n')));
    }

    // Every inline text has a row in es, tl, vi and zh.
    void everyInlineTextHasARow() {
        const QStringList missing = missingRows(scan_.sites);
        if (!missing.isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 inline text row(s) missing; add them to app/l10n/phrase_table_<lang>.cpp "
                                            "(or mold_table_<lang>.cpp for texts with run-time values):\n")
                                 .arg(missing.size()) +
                             missing.join('\n')));
    }
};
QUILTA_TEST(TestInlineTexts)

#include "test_inline_texts.moc"
