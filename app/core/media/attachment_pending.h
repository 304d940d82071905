#pragma once
// A local file chosen for sending (or fetched for viewing), as the composer holds it.
#include "app_export.h"

#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT PendingAttachment {
    QString path;
    QString name;            // the trimmed given name, else the last path segment
    qint64 sizeBytes = 0;    // the file length when the record was made
    bool temporary = false;  // a copy owned by the application, deleted when removed from a batch

    // The record of an existing file; none when it does not exist.
    static std::optional<PendingAttachment> fromPath(const QString& path, const QString& name = {});
    // The type known for the name, else for the path, else "application/octet-stream".
    QString mime() const;
    // An image type other than SVG.
    bool isImage() const;

    bool operator==(const PendingAttachment&) const = default;
};

}  // namespace quilta
