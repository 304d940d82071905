/*
 * Collects text and file parts in call order and turns them into a Qt form body only in build(),
 * so a path given to addFile is opened there and not earlier. isFile decides whether a part gets a
 * file name and content type; a non-empty filePath decides whether its body is streamed or taken
 * from memory. build() leaves the collected parts unchanged, so it can be called again for a
 * second body.
 */
#include "core/net/multipart_form.h"

#include "core/net/api_exception.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtNetwork/QHttpMultiPart>

namespace quilta {

namespace {

// A field name inside a quoted Content-Disposition parameter: quotes and line breaks escaped
// the way browsers do.
QByteArray quoted(const QString& s) {
    QByteArray out = s.toUtf8();
    out.replace('\\', "\\\\").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

// The plain `filename` for servers that read only it: printable ASCII, every other character
// "_", and the quote and backslash in the browsers' escaped form.
QByteArray asciiFileName(const QString& name) {
    QByteArray out;
    out.reserve(name.size());
    // Goes by code points, not UTF-16 units, so a character outside the basic plane, such as an
    // emoji, gives one "_" and not two.
    for (const char32_t c : name.toUcs4()) {
        if (c == '"') out += "%22";
        else if (c == '\\') out += "%5C";
        else if (c >= 0x20 && c < 0x7f) out += char(c);
        else out += '_';
    }
    return '"' + out + '"';
}

// RFC 5987 extended value: the exact name as UTF-8, percent-encoded.
QByteArray extFileName(const QString& name) {
    // Besides letters and digits only the listed marks stay as they are. The apostrophe is encoded
    // because it separates the fields of this form: "a b.txt" gives UTF-8''a%20b.txt.
    return "UTF-8''" + name.toUtf8().toPercentEncoding("!#$&-.^_`|~");
}

}  // namespace

QString MultipartForm::singleLineName(const QString& name) {
    QString out = name;
    // Pairs go first, so a CR LF becomes one space; the loop below would make two of it.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    return out;
}

MultipartForm& MultipartForm::addField(const QString& name, const QString& value) {
    Part p;
    p.name = name;
    p.value = value.toUtf8();
    parts_.append(p);
    return *this;
}

MultipartForm& MultipartForm::addBytes(const QString& name, const QByteArray& data, const QString& fileName,
                                       const QByteArray& contentType) {
    Part p;
    p.name = name;
    p.value = data;
    p.fileName = fileName;
    p.contentType = contentType;
    p.isFile = true;
    parts_.append(p);
    return *this;
}

MultipartForm& MultipartForm::addFile(const QString& name, const QString& filePath, const QString& fileName,
                                      const QByteArray& contentType) {
    Part p;
    p.name = name;
    p.filePath = filePath;
    p.fileName = fileName.isEmpty() ? QFileInfo(filePath).fileName() : fileName;
    p.contentType = contentType;
    p.isFile = true;
    parts_.append(p);
    return *this;
}

QHttpMultiPart* MultipartForm::build(QObject* parent) const {
    // Owned here until the end, so a throw for an unreadable file also frees the body and the
    // files already opened.
    auto multi = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const Part& p : parts_) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=" + quoted(p.name);
        if (p.isFile) {
            const QString name = singleLineName(p.fileName);
            disposition += "; filename=" + asciiFileName(name) + "; filename*=" + extFileName(name);
            part.setRawHeader("Content-Type", p.contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : p.contentType);
        }
        part.setRawHeader("Content-Disposition", disposition);
        if (!p.filePath.isEmpty()) {
            // setBodyDevice does not take ownership, so the file is made a child of the body and
            // stays open as long as the body lives.
            auto* file = new QFile(p.filePath, multi.get());
            if (!file->open(QIODevice::ReadOnly))
                throw ApiException(0, QStringLiteral("The file %1 could not be read").arg(QFileInfo(p.filePath).fileName()));
            part.setBodyDevice(file);
        } else {
            part.setBody(p.value);
        }
        multi->append(part);
    }
    multi->setParent(parent);
    return multi.release();
}

}  // namespace quilta
