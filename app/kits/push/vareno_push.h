#pragma once
// The push kit's device side and texts. `VarenoPush` reports and requests the device's
// notification permission; on the desktop there is no push, so the status is always none and a
// request changes nothing. `VarenoPushTexts` holds the kit's page texts in Japanese, Portuguese,
// Filipino and English (every other language reads English).
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

// A device notification status: none (no push on this device) or one of these.
namespace push_status {
inline const QString authorized = QStringLiteral("authorized");
inline const QString provisional = QStringLiteral("provisional");
inline const QString denied = QStringLiteral("denied");
inline const QString notDetermined = QStringLiteral("not_determined");
}  // namespace push_status

using PushStatus = std::optional<QString>;
using PushStatusQuery = std::function<QCoro::Task<PushStatus>()>;
using PushPermissionRequest = std::function<QCoro::Task<void>()>;

class QUILTA_APP_EXPORT VarenoPush {
public:
    static VarenoPush& instance();
    // The device's authorisation, or none where push is not available (always none here).
    QCoro::Task<PushStatus> permissionStatus();
    // Asks the platform to allow push notifications (nothing to ask here).
    QCoro::Task<void> requestPermission();
};

class QUILTA_APP_EXPORT VarenoPushTexts {
public:
    // "ja" for codes starting with "ja" and for "jp", "pt" for "pt…", "fil" for "fil…" and "tl",
    // else "en".
    static VarenoPushTexts of(const QString& lang);
    const QString& code() const { return code_; }
    // The language sent with saves: Filipino goes as "en".
    QString saveLang() const { return code_ == QLatin1String("fil") ? QStringLiteral("en") : code_; }

    QString title() const;
    QString loadError() const;
    QString retry() const;
    QString saveError() const;
    QString deviceTitle() const;
    QString deviceOn() const;
    QString deviceOff() const;
    QString deviceUnavailable() const;
    QString enable() const;

private:
    explicit VarenoPushTexts(QString code) : code_(std::move(code)) {}
    QString pick(const char* en, const char* pt, const char* ja, const char* fil) const;
    QString code_;
};

}  // namespace quilta
