#pragma once
// The business server revoked the organisation access of a token (HTTP 403 with error
// "ios_organization_required"). Reported as a synchronous broadcast; nothing on this desktop
// build listens to it yet.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT IosAccessRevocation : public QObject {
    Q_OBJECT
public:
    static IosAccessRevocation& I();
    // Emits `revoked` at once, on the caller's stack. Never fails.
    static void report(const QString& token);

signals:
    void revoked(const QString& token);

private:
    IosAccessRevocation() = default;
};

}  // namespace quilta
