/*
 * Turns raw HTTP bytes into fields, header parameters and multipart parts. The public functions
 * share no state: each works on its arguments and returns a new value, and a broken multipart body
 * is reported in the result's `error`. `parseMultipart` draws on most of the rest: it takes the
 * boundary from the parsed content type, walks the body from one delimiter to the next, and reads
 * each part's name and file name with the same header helpers. Form decoding is a separate path
 * built on `percentDecode`.
 */
#include "support/http_parsing.h"

#include <QtCore/QStringList>

namespace quilta::test {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form rules: '+' is a space, "%XY" is a byte; an escape that is not two hex digits stays as
// written (as the usual server-side decoders do).
QString percentDecode(const QByteArray& part) {
    // Bytes are gathered first and read as UTF-8 only at the end, because one character can span
    // several escapes: "%C3%A9" is two bytes but one letter.
    QByteArray out;
    out.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part.at(i);
        if (c == '+') {
            out.append(' ');
        } else if (c == '%' && i + 2 < part.size() && hexValue(part.at(i + 1)) >= 0 &&
                   hexValue(part.at(i + 2)) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, 'A'. The extra step of 2 plus the loop's own passes all
            // three characters.
            out.append(char(hexValue(part.at(i + 1)) * 16 + hexValue(part.at(i + 2))));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Position of the next delimiter line "--boundary" at or after `from`: it must start the body
// (when `from` is 0) or follow a line feed, and be followed by "--", blanks or a line break (or
// the end of the body). -1 when there is none.
qsizetype findDelimiter(const QByteArray& body, const QByteArray& dash, qsizetype from,
                        qsizetype lineStart) {
    qsizetype at = from;
    while (true) {
        const qsizetype idx = body.indexOf(dash, at);
        if (idx < 0) return -1;
        // With boundary "ab", a line "--abc" is no delimiter, since 'c' follows the match.
        // `lineStart` counts as a line start without a look at the byte before it, which at 0 does
        // not exist.
        const bool startsLine = idx == lineStart || (idx > 0 && body.at(idx - 1) == '\n');
        const qsizetype after = idx + dash.size();
        bool endsWell = true;
        if (after < body.size()) {
            const char c = body.at(after);
            if (c == '-') endsWell = after + 1 < body.size() && body.at(after + 1) == '-';
            else endsWell = c == '\r' || c == '\n' || isBlank(c);
        }
        if (startsLine && endsWell) return idx;
        at = idx + 1;
    }
}

// Reads one line ending in CRLF or LF starting at `pos`; moves `pos` past it. False at the end
// of the body without a line break.
bool readLine(const QByteArray& body, qsizetype& pos, QByteArray& line) {
    const qsizetype nl = body.indexOf('\n', pos);
    if (nl < 0) return false;
    qsizetype end = nl;
    // For a bare CRLF this leaves `end` equal to `pos`, so the line comes out empty. `end > pos`
    // keeps the check from reading a byte of the previous line.
    if (end > pos && body.at(end - 1) == '\r') --end;
    line = body.mid(pos, end - pos);
    pos = nl + 1;
    return true;
}

QString decodeExtValue(const QByteArray& value) {
    // RFC 5987: charset'language'percent-encoded
    const qsizetype first = value.indexOf('\'');
    // "UTF-8''a%20b" has its quotes at 5 and 6, so the bytes start at 7 and give "a b". Without
    // two quotes the whole value is taken as it stands, escapes included.
    const qsizetype second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second < 0) return QString::fromUtf8(value);
    const QByteArray charset = value.left(first).toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    if (charset == "iso-8859-1") return QString::fromLatin1(bytes);
    return QString::fromUtf8(bytes);
}

}  // namespace

Fields decodeFormUrlEncoded(const QByteArray& data) {
    Fields out;
    for (const QByteArray& segment : data.split('&')) {
        if (segment.isEmpty()) continue;
        // Splitting comes before decoding, so an escaped '&' or '=' stays data. Only the first '='
        // separates: "a=b=c" gives "a" and "b=c".
        const qsizetype eq = segment.indexOf('=');
        if (eq < 0) {
            out.append({percentDecode(segment), QString()});
        } else {
            out.append({percentDecode(segment.left(eq)), percentDecode(segment.mid(eq + 1))});
        }
    }
    return out;
}

// A field sent without '=' is stored with a null value; it is returned here as empty but not null,
// so null means only that the name is absent.
QString fieldValue(const Fields& fields, const QString& name) {
    for (const auto& f : fields)
        if (f.first == name) return f.second.isNull() ? QStringLiteral("") : f.second;
    return QString();
}

QStringList fieldValues(const Fields& fields, const QString& name) {
    QStringList out;
    for (const auto& f : fields)
        if (f.first == name) out.append(f.second);
    return out;
}

QByteArray headerValue(const RawHeaders& headers, const QByteArray& name) {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

QList<QByteArray> headerValues(const RawHeaders& headers, const QByteArray& name) {
    QList<QByteArray> out;
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) out.append(h.second);
    return out;
}

// The comparison is exact and `parseHeaderParams` stores names in lower case, so ask in lower
// case. The first of repeated names wins.
QByteArray HeaderParams::param(const QByteArray& name) const {
    for (const auto& p : params)
        if (p.first == name) return p.second;
    return {};
}

// Tells a parameter with an empty value from a missing one, which `param` cannot; filename=""
// still marks a file part.
bool HeaderParams::hasParam(const QByteArray& name) const {
    for (const auto& p : params)
        if (p.first == name) return true;
    return false;
}

HeaderParams parseHeaderParams(const QByteArray& header) {
    HeaderParams out;
    const qsizetype n = header.size();
    qsizetype i = header.indexOf(';');
    if (i < 0) i = n;
    out.value = header.left(i).trimmed().toLower();
    while (i < n) {
        // At the top of each round `i` is on a ';'. After a trailing ';' nothing is left, the name
        // stays empty and no parameter is added.
        ++i;  // past ';'
        while (i < n && isBlank(header.at(i))) ++i;
        const qsizetype nameStart = i;
        while (i < n && header.at(i) != '=' && header.at(i) != ';') ++i;
        const QByteArray name = header.mid(nameStart, i - nameStart).trimmed().toLower();
        QByteArray value;
        if (i < n && header.at(i) == '=') {
            ++i;
            while (i < n && isBlank(header.at(i))) ++i;
            if (i < n && header.at(i) == '"') {
                ++i;
                while (i < n && header.at(i) != '"') {
                    // The backslash is dropped and the next byte taken literally, so an escaped
                    // quote does not end the value. A ';' inside the quotes is kept too.
                    if (header.at(i) == '\\' && i + 1 < n) ++i;
                    value.append(header.at(i));
                    ++i;
                }
                // An unclosed quote runs to the end of the header. Anything between the closing
                // quote and the next ';' is ignored.
                if (i < n) ++i;  // closing quote
                while (i < n && header.at(i) != ';') ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && header.at(i) != ';') ++i;
                value = header.mid(valueStart, i - valueStart).trimmed();
            }
        }
        if (!name.isEmpty()) out.params.append({name, value});
    }
    return out;
}

MultipartBody parseMultipart(const QByteArray& body, const QByteArray& contentType) {
    MultipartBody out;
    const HeaderParams type = parseHeaderParams(contentType);
    if (!type.value.startsWith("multipart/")) {
        out.error = QStringLiteral("not a multipart content type");
        return out;
    }
    const QByteArray boundary = type.param("boundary");
    if (boundary.isEmpty() || boundary.size() > 200) {
        out.error = QStringLiteral("missing or bad boundary");
        return out;
    }
    const QByteArray dash = "--" + boundary;

    // Text before the first delimiter is skipped as a preamble.
    qsizetype delim = findDelimiter(body, dash, 0, 0);
    if (delim < 0) {
        out.error = QStringLiteral("no delimiter");
        return out;
    }
    while (true) {
        qsizetype pos = delim + dash.size();
        // Checked before the line break is required, since the closing delimiter may be the last
        // thing in the body.
        if (body.mid(pos, 2) == "--") {
            out.ok = true;  // closing delimiter; whatever follows is the epilogue
            return out;
        }
        while (pos < body.size() && isBlank(body.at(pos))) ++pos;
        if (body.mid(pos, 2) == "\r\n") pos += 2;
        else if (body.mid(pos, 1) == "\n") pos += 1;
        else {
            // Reached when other text follows the blanks, or when the body ends right after the
            // delimiter.
            out.error = QStringLiteral("bad delimiter line");
            return out;
        }

        MultipartPart part;
        QByteArray line;
        bool headersDone = false;
        while (readLine(body, pos, line)) {
            if (line.isEmpty()) { headersDone = true; break; }
            const qsizetype colon = line.indexOf(':');
            // Rejects a line with no colon (-1) as well as one with an empty name (0).
            if (colon <= 0) {
                out.error = QStringLiteral("bad part header");
                return out;
            }
            part.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        if (!headersDone) {
            out.error = QStringLiteral("truncated part headers");
            return out;
        }
        const qsizetype dataStart = pos;
        // Passing `dataStart` as the line start lets a delimiter directly after the blank line end
        // an empty part.
        const qsizetype next = findDelimiter(body, dash, dataStart, dataStart);
        if (next < 0) {
            out.error = QStringLiteral("missing closing delimiter");
            return out;
        }
        qsizetype dataEnd = next;
        if (next > dataStart) {
            // If "hi" CRLF starts at 100, the delimiter is at 104 and `dataEnd` goes to 103, then
            // 102, leaving "hi". Just one line break is removed, so earlier ones stay in the data.
            dataEnd = next - 1;  // the line feed before the delimiter belongs to it
            if (dataEnd > dataStart && body.at(dataEnd - 1) == '\r') --dataEnd;
        }
        part.data = body.mid(dataStart, dataEnd - dataStart);

        const HeaderParams disposition = parseHeaderParams(headerValue(part.headers, "Content-Disposition"));
        part.name = QString::fromUtf8(disposition.param("name"));
        // The extended form wins over a plain "filename", whichever comes first in the header.
        if (disposition.hasParam("filename*")) {
            part.hasFileName = true;
            part.fileName = decodeExtValue(disposition.param("filename*"));
        } else if (disposition.hasParam("filename")) {
            part.hasFileName = true;
            part.fileName = QString::fromUtf8(disposition.param("filename"));
        }
        part.contentType = headerValue(part.headers, "Content-Type");
        out.parts.append(part);
        // The delimiter that ended this part either opens the next one or closes the body.
        delim = next;
    }
}

}  // namespace quilta::test
