#pragma once
// Decoders for what an HTTP client sends: query strings, form bodies, multipart bodies and
// header parameters. Lenient where real clients differ, strict enough to notice a broken body.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

namespace quilta::test {

// Ordered name/value pairs; a repeated name keeps every occurrence in the order received.
using Fields = QList<QPair<QString, QString>>;
using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// "a=1&b=x+y&c=%C3%A9": '+' is a space, percent escapes are UTF-8 bytes, a segment without '='
// gives an empty value, empty segments are skipped.
Fields decodeFormUrlEncoded(const QByteArray& data);

// First value of `name` in `fields` (exact case), or a null QString when absent.
QString fieldValue(const Fields& fields, const QString& name);
QStringList fieldValues(const Fields& fields, const QString& name);

// First value of header `name` (case ignored) in `headers`, or an empty array.
QByteArray headerValue(const RawHeaders& headers, const QByteArray& name);
QList<QByteArray> headerValues(const RawHeaders& headers, const QByteArray& name);

// Parses `type/subtype; a=b; c="quoted \" text"`: the lower-cased media type, and the parameters
// with lower-cased names and unquoted values, in order.
struct HeaderParams {
    QByteArray value;
    QList<QPair<QByteArray, QByteArray>> params;
    QByteArray param(const QByteArray& name) const;  // empty when absent
    bool hasParam(const QByteArray& name) const;
};
HeaderParams parseHeaderParams(const QByteArray& header);

struct MultipartPart {
    RawHeaders headers;        // as in the part, in order
    QString name;              // Content-Disposition "name"
    QString fileName;          // "filename" (or the decoded "filename*"); empty when none
    bool hasFileName = false;  // a file part (filename present, even when empty)
    QByteArray contentType;    // the part's Content-Type, empty when not given
    QByteArray data;           // the part's bytes exactly as sent
};

struct MultipartBody {
    bool ok = false;       // a well-formed body with its closing delimiter
    QString error;         // what was wrong when !ok
    QList<MultipartPart> parts;  // the parts read before any error
};

// `contentType` is the whole Content-Type header (the boundary comes from it, quoted or not).
MultipartBody parseMultipart(const QByteArray& body, const QByteArray& contentType);

}  // namespace quilta::test
