#pragma once
// One downloadable attachment (address or local path, the name to save it under, its MIME type
// and the server's safety verdict) and the file-name rules used when it lands in a folder of the
// user's choosing.
#include "app_export.h"
#include "core/media/attachment_scan.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

class Message;

struct QUILTA_APP_EXPORT AttachmentRef {
    QString url;       // absolute address or local file path
    QString fileName;  // never empty when built from a message
    QString mime;      // may be empty
    QJsonObject scan;  // the raw safety verdict (empty: none)

    // The message's attachment: a notification photo through the business server's media
    // address, else the attachment address made absolute, else the local path.
    static AttachmentRef fromMessage(const Message& message);
    // `mime`, else the type known for the file name, else "application/octet-stream".
    QString effectiveMime() const;
    std::optional<AttachmentScan> verdict() const { return AttachmentScan::fromJson(scan); }

    bool operator==(const AttachmentRef&) const = default;
};

class QUILTA_APP_EXPORT AttachmentNames {
public:
    static constexpr int kMaxChars = 180;
    static constexpr int kMaxBytes = 240;  // UTF-8 bytes; file systems allow 255
    static constexpr int kMaxExtension = 8;

    // One safe file-name component: path separators, reserved characters, control and
    // direction-changing characters become "_", leading dots go, an empty result is "arquivo";
    // long names are cut keeping a short extension.
    static QString fileSystemName(const QString& name);
    // A path in `directory` where no file exists yet: the name, else "name (1).ext" … "(999)",
    // else the current time in milliseconds in the brackets.
    static QString uniqueTarget(const QString& directory, const QString& name);
    // The file name carried by an address: the last segment of its "path" parameter, else of
    // its path; percent-decoded. "" when there is none.
    static QString nameFromUrl(const QString& address);
    // Whether opening the file would run code: programs, scripts, launcher entries, installer
    // packages and files marked executable. Those are only shown in their folder.
    static bool isLaunchable(const QString& path);
};

}  // namespace quilta
