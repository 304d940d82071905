/*
 * Turns the address, name and MIME type that come with an attachment into one value that the
 * viewer can switch on. `resolve` works in a fixed order, since each step reads what earlier ones
 * stored: address, name, extension, MIME type, then kind. `lastSegment` returns text that is still
 * percent-encoded, so `safeDecode` runs before `extOf` or the display name uses it. The functions
 * keep no state between calls, and unusable input gives an empty or unchanged string instead of an
 * error. `kindLabel` and `shortReason` stand apart from that path and only produce text for the
 * user.
 */
#include "screens/viewer/attachment_target.h"

#include "core/media/attachment_files.h"
#include "core/models/person_info.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"

#include <QtCore/QMimeDatabase>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace quilta {

namespace {

// Gives 0 to 15 for a hex digit in either case ('E' gives 14) and -1 for anything else, which
// `safeDecode` takes as a broken escape.
int viewerHexValue(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}

QString viewerMimeByName(const QString& name) {
    if (name.isEmpty()) return {};
    const QMimeDatabase db;
    // Matches by extension alone, so no file is opened and the name need not exist on disk.
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // The database answers an unknown extension with its default type; turning that into "" lets
    // `resolve` go on to its next fallback.
    return type.isValid() && !type.isDefault() ? type.name() : QString();
}

// A path on this machine: "file://", an absolute path, a drive path or a network share.
bool viewerIsLocalPath(const QString& text) {
    if (text.startsWith(QLatin1String("file://")) || text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1String("\\\\")))
        return true;
    // The length test comes first so that at(2) is in range. "C:\a" and "C:/a" match, while "C:"
    // and "a:b" do not.
    return text.size() >= 3 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':') &&
           (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

}  // namespace

AttachmentTarget AttachmentTarget::resolve(const QString& url, const QString& name, const QString& mime) {
    AttachmentTarget t;
    const QString trimmed = url.trimmed();
    t.local = viewerIsLocalPath(trimmed);
    t.url = t.local ? trimmed : absAttachmentUrl(trimmed);
    const QString given = name.trimmed();
    t.name = safeDecode(given.isEmpty() ? lastSegment(t.url) : given);
    if (t.name.isEmpty()) t.name = QStringLiteral("anexo");
    t.ext = extOf(t.name);
    // A given name without an extension still gets one from the address: "Report" with an address
    // ending in "scan.pdf" yields "pdf".
    if (t.ext.isEmpty()) t.ext = extOf(safeDecode(lastSegment(t.url)));
    t.mime = mime.trimmed();
    if (t.mime.isEmpty()) t.mime = viewerMimeByName(t.name);
    // Helps when the name has no known extension but the address had one: "pdf" is looked up as
    // "x.pdf", because the lookup needs a file name.
    if (t.mime.isEmpty() && !t.ext.isEmpty()) t.mime = viewerMimeByName(QStringLiteral("x.") + t.ext);
    if (t.mime.isEmpty()) t.mime = QStringLiteral("application/octet-stream");
    t.kind = detect(t.ext, t.mime);
    return t;
}

QString AttachmentTarget::lastSegment(const QString& text) {
    const QUrl address(text.trimmed());
    if (text.trimmed().isEmpty() || !address.isValid()) return {};
    const QUrlQuery query(address);
    const QString path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyEncoded);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole value; "docs/7/a.png" gives
    // "a.png".
    if (!path.isEmpty()) return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList segments = address.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.last();
}

QString AttachmentTarget::extOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == name.size() - 1) return {};
    const QString ext = name.mid(dot + 1).toLower();
    return ext.size() > 6 ? QString() : ext;
}

QString AttachmentTarget::safeDecode(const QString& text) {
    if (!text.contains(QLatin1Char('%'))) return text;
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // An escape needs two more bytes, so "100%" or "a%4" returns the input untouched, not a
        // half-decoded text.
        if (i + 2 >= utf8.size()) return text;
        const int hi = viewerHexValue(QLatin1Char(utf8.at(i + 1)));
        const int lo = viewerHexValue(QLatin1Char(utf8.at(i + 2)));
        if (hi < 0 || lo < 0) return text;
        // The bytes are collected first and read as UTF-8 together, since one character may span
        // several escapes: "%E5%8B%95" becomes E5 8B 95, a single character.
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to a QString, so it must come before hasError() is
    // asked.
    const QString decoded = decoder.decode(bytes);
    return decoder.hasError() ? text : decoded;
}

AttachmentKind AttachmentTarget::detect(const QString& ext, const QString& mime) {
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"),  QStringLiteral("heic"), QStringLiteral("heif")};
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
                                    QStringLiteral("3gp"), QStringLiteral("mkv"), QStringLiteral("avi")};
    static const QStringList sounds{QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("aac"),  QStringLiteral("wav"),
                                    QStringLiteral("ogg"), QStringLiteral("oga"),  QStringLiteral("opus"), QStringLiteral("flac"),
                                    QStringLiteral("amr"), QStringLiteral("weba")};
    // The extension is compared in lower case, as `extOf` delivers it. Being tested first, "png"
    // stays a picture even with "application/octet-stream".
    if (pictures.contains(ext)) return AttachmentKind::image;
    if (mime.startsWith(QLatin1String("image/"))) return AttachmentKind::image;
    if (ext == QLatin1String("pdf")) return AttachmentKind::pdf;
    if (mime == QLatin1String("application/pdf")) return AttachmentKind::pdf;
    if (videos.contains(ext)) return AttachmentKind::video;
    if (mime.startsWith(QLatin1String("video/"))) return AttachmentKind::video;
    if (sounds.contains(ext) || mime.startsWith(QLatin1String("audio/"))) return AttachmentKind::audio;
    return AttachmentKind::file;
}

QString AttachmentTarget::kindLabel(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::image: return s(QStringLiteral("attachment_kind_image"));
    case AttachmentKind::pdf: return s(QStringLiteral("attachment_kind_pdf"));
    case AttachmentKind::video: return quilta::tr("Vídeo", "動画", "Video");
    case AttachmentKind::audio: return quilta::tr("Áudio", "音声", "Audio");
    case AttachmentKind::file: break;
    }
    return s(QStringLiteral("attachment_kind_file"));
}

QString AttachmentTarget::shortReason(const QString& error) {
    QString line = error.section(QLatin1Char('\n'), 0, 0);
    static const QRegularExpression renderer(QStringLiteral("PdfRendererException: ([^,]+)"));
    const QRegularExpressionMatch match = renderer.match(line);
    if (match.hasMatch()) {
        line = match.captured(1);
    } else {
        const qsizetype at = line.indexOf(QLatin1String("Exception: "));
        // 11 is the length of "Exception: ", so "Exception: timeout" becomes "timeout".
        if (at >= 0) line.remove(at, 11);
    }
    line = line.trimmed();
    if (line.size() <= 120) return line;
    return line.left(120) + QChar(0x2026);
}

}  // namespace quilta
