#pragma once
// Attachments: which ones can be previewed, and the server's safety verdict of each. A verdict
// is asked once per signed-in owner, mailbox, folder, uid and part: tiles, previews and
// downloads of the same attachment share one request. A reply without a verdict reads as the
// unknown verdict (kept); a failed request reads as it too and is asked again next time.
#include "app_export.h"
#include "mail/core/models.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

namespace lettra {

class ApiError;

struct QUILTA_APP_EXPORT AttachmentScanReason {
    QString code, detail, where;
    bool operator==(const AttachmentScanReason&) const = default;
};

struct QUILTA_APP_EXPORT AttachmentScanEntry {
    bool encrypted = false;
    QString name;
    qint64 size = 0;
    bool operator==(const AttachmentScanEntry&) const = default;
};

struct QUILTA_APP_EXPORT AttachmentScan {
    QString status = QStringLiteral("warn");
    QString engine;
    QList<AttachmentScanReason> reasons;
    QList<AttachmentScanEntry> entries;
    int entryCount = 0;

    static AttachmentScan fromJson(const QJsonObject& j);
    // "warn" with the single reason "scan_error": no verdict could be had.
    static AttachmentScan unknown();
    bool isSafe() const { return status == QLatin1String("safe"); }
    bool isDanger() const { return status == QLatin1String("danger"); }
    // Every status other than "safe" asks before a preview or download (an unknown status word
    // asked nothing before: a verdict nobody can read is not a safe one).
    bool needsConfirm() const { return !isSafe(); }
    bool operator==(const AttachmentScan&) const = default;
};

// "image", "pdf", "office" or "" (no preview). The server's hint wins.
QUILTA_APP_EXPORT QString attachmentPreviewKind(const MailAttachment& attachment);

// The user text of one reason: "scanr_<code>" with "{d}" filled, empty brackets dropped, and
// " — <scan_in>: <where>" when the reason says where.
QUILTA_APP_EXPORT QString scanReasonText(const AttachmentScanReason& reason);

// The verdict of one attachment (never fails).
QUILTA_APP_EXPORT QCoro::Task<AttachmentScan> scanAttachment(qint64 uid, QString folder, MailAttachment attachment);
// The scan key: folder "|" uid "|" part.
QUILTA_APP_EXPORT QString attachmentScanKey(qint64 uid, const QString& folder, const MailAttachment& attachment);
// Forgets every verdict (also done by itself when the owner or the mailbox changes).
QUILTA_APP_EXPORT void clearAttachmentScans();

// The text of a failed document preview, by the error's HTTP status (none: not an ApiError).
QUILTA_APP_EXPORT QString previewErrorText(const ApiError* error);
// The preview file's name: the attachment's last path part with every character other than
// letters, digits, "_", blanks, ".", "-", "(", ")", "[", "]" as "_", blank as "anexo_<uid>",
// direction marks dropped, always ending in ".pdf".
QUILTA_APP_EXPORT QString previewFileName(qint64 uid, const QString& filename);

}  // namespace lettra
