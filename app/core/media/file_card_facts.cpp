/*
 * Derives a file card's contents by passing the result of one small function to the next:
 * `FileCardFacts::of` finds the extension first, then whether the file is a PDF, and from these
 * the preview permission, the icon and the meta line. The functions keep no state and fetch
 * nothing. `tinyPreviewUrl` stands apart and only rewrites an address.
 */
#include "core/media/file_card_facts.h"

#include "core/text/format.h"
#include "l10n/seven_texts.h"

#include <QtCore/QRegularExpression>

namespace quilta {

namespace {

const SevenTextRow kFileCardTexts[] = {
    {"file", {"arquivo", "ファイル", "file", "file", "文件", "tệp", "archivo"}},
};

bool cardExtIn(const QString& ext, std::initializer_list<const char*> list) {
    for (const char* e : list)
        if (ext == QLatin1String(e)) return true;
    return false;
}

}  // namespace

QString cardFileName(const QString& name) {
    return name.isEmpty() ? sevenText(kFileCardTexts, QStringLiteral("file")) : name;
}

QString cardExt(const QString& name, const QString& url) {
    // The query is cut off first so that a dot inside it cannot pass for the extension:
    // "a/report.PDF?v=1.2" gives "pdf". A name that is present but has no extension does not fall
    // back to the address.
    const QString source = name.isEmpty() ? url.section(QLatin1Char('?'), 0, 0) : name;
    const int dot = source.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == source.size() - 1) return {};
    const QString ext = source.mid(dot + 1);
    // The slash test catches a dot that belongs to an earlier part of a path, as in "v1.2/abc",
    // where the text after the last dot is "2/abc".
    if (ext.size() > kCardExtMaxChars || ext.contains(QLatin1Char('/'))) return {};
    return ext.toLower();
}

bool cardIsPdf(const QString& ext, const QString& mime) {
    return ext == QLatin1String("pdf") || mime == QLatin1String("application/pdf");
}

bool cardPreviewable(bool previews, const std::optional<AttachmentScan>& scan, bool isPdf, const QString& url,
                     qint64 sizeBytes) {
    // A missing scan result does not block the preview; only a danger verdict does.
    const bool danger = scan && scan->isDanger();
    return previews && !danger && isPdf && !url.isEmpty() && sizeBytes <= kCardPreviewMaxBytes;
}

// The extension is tested before the MIME type, so "csv" sent as "audio/mpeg" is still a
// spreadsheet. The comparison is case-sensitive and relies on `cardExt` having lowered `ext`.
FileCardIcon cardTypeIcon(bool isPdf, const QString& ext, const QString& mime) {
    if (isPdf) return {FileCardKind::Pdf, QStringLiteral("picture_as_pdf"), QColor(0xEF, 0x44, 0x44)};
    if (cardExtIn(ext, {"xls", "xlsx", "csv", "ods"}))
        return {FileCardKind::Spreadsheet, QStringLiteral("table_chart"), QColor(0x05, 0x96, 0x69)};
    if (cardExtIn(ext, {"doc", "docx", "odt", "rtf", "txt", "md", "pages"}))
        return {FileCardKind::Document, QStringLiteral("description"), QColor(0x0D, 0x6E, 0xFD)};
    if (cardExtIn(ext, {"ppt", "pptx", "odp", "key"}))
        return {FileCardKind::Presentation, QStringLiteral("slideshow"), QColor(0xF5, 0x9E, 0x0B)};
    if (cardExtIn(ext, {"zip", "rar", "7z", "gz", "tar", "lzh"}))
        return {FileCardKind::Archive, QStringLiteral("archive"), QColor(0xB4, 0x53, 0x09)};
    if (mime.startsWith(QLatin1String("video/")))
        return {FileCardKind::Video, QStringLiteral("movie"), QColor(0x7C, 0x3A, 0xED)};
    if (mime.startsWith(QLatin1String("audio/")))
        return {FileCardKind::Audio, QStringLiteral("audiotrack"), QColor(0x08, 0x91, 0xB2)};
    return {FileCardKind::Other, QStringLiteral("insert_drive_file"), QColor(0x64, 0x74, 0x8B)};
}

QString cardMetaLine(const QString& ext, qint64 sizeBytes) {
    QStringList parts;
    if (!ext.isEmpty()) parts.append(ext.toUpper());
    if (sizeBytes > 0) parts.append(formatBytes(sizeBytes));
    return parts.join(QStringLiteral(" · "));
}

FileCardFacts FileCardFacts::of(const QString& url, const QString& name, const QString& mime, qint64 sizeBytes,
                                const std::optional<AttachmentScan>& scan, bool previews) {
    FileCardFacts f;
    f.fileName = cardFileName(name);
    f.ext = cardExt(name, url);
    f.isPdf = cardIsPdf(f.ext, mime);
    f.previewable = cardPreviewable(previews, scan, f.isPdf, url, sizeBytes);
    f.icon = cardTypeIcon(f.isPdf, f.ext, mime);
    f.meta = cardMetaLine(f.ext, sizeBytes);
    return f;
}

QString tinyPreviewUrl(const QString& url) {
    if (url.isEmpty()) return {};
    // The separator is part of the match, so a parameter whose name merely ends in "preview" is
    // left alone. It is captured to be put back: "x?preview=640&v=2" becomes "x?preview=160&v=2".
    static const QRegularExpression previewParam(QStringLiteral("([?&])preview=\\d+"));
    const QRegularExpressionMatch m = previewParam.match(url);
    if (m.hasMatch()) {
        QString out = url;
        out.replace(m.capturedStart(), m.capturedLength(), m.captured(1) + QStringLiteral("preview=160"));
        return out;
    }
    if (url.contains(QLatin1String("chat_media"))) {
        const QChar joiner = url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        return url + joiner + QStringLiteral("preview=160");
    }
    return {};
}

}  // namespace quilta
