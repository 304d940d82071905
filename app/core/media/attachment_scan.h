#pragma once
// The chat server's safety-scan verdict on an attachment (the "scan" map of a message's
// attachment), read afresh at each use, and its texts.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT ScanReason {
    QString code;
    QString detail;
    QString where;
    bool operator==(const ScanReason&) const = default;
};

struct QUILTA_APP_EXPORT ScanEntry {
    bool encrypted = false;
    QString name;
    bool operator==(const ScanEntry&) const = default;
};

class QUILTA_APP_EXPORT AttachmentScan {
public:
    // None unless the value is a map whose "status" is exactly "safe", "warn" or "danger".
    static std::optional<AttachmentScan> fromJson(const QJsonValue& value);

    const QString& status() const { return status_; }
    const QString& engine() const { return engine_; }
    const QList<ScanReason>& reasons() const { return reasons_; }
    const QList<ScanEntry>& entries() const { return entries_; }
    bool isSafe() const { return status_ == QLatin1String("safe"); }
    bool isDanger() const { return status_ == QLatin1String("danger"); }
    // "warn" or "danger": the user confirms before the file is opened or saved.
    bool needsConfirmation() const { return !isSafe(); }

    // For a "danger" verdict and an http(s) address: the address with "ack=1" added ("&" after
    // an existing query, else "?"). Every other case: the address unchanged.
    QString ackUrl(const QString& url) const;
    // The chip's tooltip.
    QString tooltip() const;

    bool operator==(const AttachmentScan&) const = default;

private:
    QString status_;
    QString engine_;
    QList<ScanReason> reasons_;
    QList<ScanEntry> entries_;
};

// "Verified", "Possibly dangerous" or "Can’t verify".
QUILTA_APP_EXPORT QString scanLabel(const QString& status);
// One sentence for a finding, in the UI language.
QUILTA_APP_EXPORT QString scanReasonText(const ScanReason& reason);

}  // namespace quilta
