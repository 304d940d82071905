/*
 * Builds the record of a local file and derives its type from extensions alone; mime() does not
 * open the file, so isImage() trusts the name too.
 */
#include "core/media/attachment_pending.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>

namespace quilta {

std::optional<PendingAttachment> PendingAttachment::fromPath(const QString& path, const QString& name) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) return std::nullopt;
    PendingAttachment p;
    p.path = path;
    p.name = name.trimmed().isEmpty() ? info.fileName() : name.trimmed();
    p.sizeBytes = info.size();
    return p;
}

QString PendingAttachment::mime() const {
    const QMimeDatabase db;
    // The given name goes first: "a.pdf" stored at "x.png" is application/pdf. A name without a
    // known extension falls through to the path.
    for (const QString& candidate : {name, path}) {
        const QMimeType type = db.mimeTypeForFile(candidate, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault()) return type.name();
    }
    return QStringLiteral("application/octet-stream");
}

bool PendingAttachment::isImage() const {
    const QString m = mime();
    return m.startsWith(QLatin1String("image/")) && !m.contains(QLatin1String("svg"));
}

}  // namespace quilta
