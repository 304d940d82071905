#pragma once
// What the attachment viewer shows, worked out once when it opens: the address (local paths
// stay, others are made absolute against the chat server), the display name, the extension, the
// MIME type and the kind of body (picture, PDF, video, sound or plain file). The name taken from
// an address is for display only; files on disk are named through AttachmentNames.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

enum class AttachmentKind { image, pdf, video, audio, file };

struct QUILTA_APP_EXPORT AttachmentTarget {
    QString url;
    QString name;
    QString ext;   // lower case without the dot; may be empty
    QString mime;
    AttachmentKind kind = AttachmentKind::file;
    bool local = false;

    bool operator==(const AttachmentTarget&) const = default;

    // `url` trimmed (made absolute unless a local path); `name` trimmed, else the address's last
    // segment, percent-decoded, else "anexo"; the extension of the name, else of the address;
    // `mime` when given, else looked up by the name, else by the extension, else
    // "application/octet-stream"; the kind by `detect`.
    static AttachmentTarget resolve(const QString& url, const QString& name, const QString& mime);

    // The last part of the "path" query parameter when the address has a non-empty one, else the
    // last non-empty segment of the address's path (still percent-encoded); "" when the text is
    // no address.
    static QString lastSegment(const QString& text);
    // The lower-case text after the last "." of a name; "" without one, when the name ends with
    // it, or when longer than 6 characters.
    static QString extOf(const QString& name);
    // Percent-decoding; a text that is not valid percent-encoding (or not UTF-8 once decoded)
    // comes back unchanged.
    static QString safeDecode(const QString& text);
    // The kind by extension and MIME type, first rule that holds: picture extensions, "image/",
    // "pdf", "application/pdf", video extensions, "video/", sound extensions or "audio/", else a
    // plain file.
    static AttachmentKind detect(const QString& ext, const QString& mime);
    // "Image", "PDF document", "Video", "Audio" or "Attachment" in the UI language.
    static QString kindLabel(AttachmentKind kind);
    // The reason of a PDF failure for the user: its first line, the part after
    // "PdfRendererException: " up to a comma, else without its first "Exception: "; trimmed and
    // cut to 120 characters followed by "…".
    static QString shortReason(const QString& error);
};

}  // namespace quilta
