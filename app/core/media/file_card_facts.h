#pragma once
// What a file card shows, worked out from the message's attachment alone: the name to show, the
// extension, whether a PDF thumbnail may be fetched, the kind of file with its icon and colour,
// and the meta line ("PDF · 1.2 MB"). Also the address of the server's 160-px preview of a media
// file, for the blurred placeholder of media that is not downloaded yet.
#include "app_export.h"
#include "core/media/attachment_scan.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace quilta {

// The eight kinds of file a card tells apart, in the order they are tested.
enum class FileCardKind { Pdf, Spreadsheet, Document, Presentation, Archive, Video, Audio, Other };

struct FileCardIcon {
    FileCardKind kind = FileCardKind::Other;
    QString icon;  // icon name (see widgets/icons.h)
    QColor color;
};

// Largest file that still gets a PDF thumbnail (20 MiB).
inline constexpr qint64 kCardPreviewMaxBytes = 20971520;
// Longest extension a card shows.
inline constexpr int kCardExtMaxChars = 5;

// `name`, or "file" in the UI language when it is empty.
QUILTA_APP_EXPORT QString cardFileName(const QString& name);
// The lower-case text after the last "." of `name`, or of `url` without its query when there is
// no name. Empty when there is no ".", nothing after it, more than five characters after it, or
// a "/" after it (a dot in the host or a folder name is no extension).
QUILTA_APP_EXPORT QString cardExt(const QString& name, const QString& url);
// `ext` is "pdf" or `mime` is exactly "application/pdf".
QUILTA_APP_EXPORT bool cardIsPdf(const QString& ext, const QString& mime);
// A PDF thumbnail may be fetched: previews on, no "danger" verdict, a PDF, an address, and at
// most 20 MiB (a size of zero or less passes).
QUILTA_APP_EXPORT bool cardPreviewable(bool previews, const std::optional<AttachmentScan>& scan, bool isPdf,
                                       const QString& url, qint64 sizeBytes);
// The first matching row of the kind table.
QUILTA_APP_EXPORT FileCardIcon cardTypeIcon(bool isPdf, const QString& ext, const QString& mime);
// The extension in capitals and, for a size above zero, its `formatBytes`, joined by " · ".
QUILTA_APP_EXPORT QString cardMetaLine(const QString& ext, qint64 sizeBytes);

// All of the above for one attachment.
struct QUILTA_APP_EXPORT FileCardFacts {
    QString fileName;
    QString ext;
    bool isPdf = false;
    bool previewable = false;
    FileCardIcon icon;
    QString meta;

    static FileCardFacts of(const QString& url, const QString& name, const QString& mime, qint64 sizeBytes,
                            const std::optional<AttachmentScan>& scan, bool previews);
};

// The address of the server's 160-px rendition of a media address: the first "preview=<n>"
// parameter set to 160; else, for a chat media address, "preview=160" appended; else "".
QUILTA_APP_EXPORT QString tinyPreviewUrl(const QString& url);

}  // namespace quilta
