#pragma once
// The location share sheet: send the current location once, or share it live for 15 minutes,
// 1 hour or 8 hours; then the permission, the fix, the server's share and (for a live share) this
// device's run, and a sync of the conversation that brings the new message.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

namespace quilta {

// A choice of the sheet: "static", "live-15", "live-60", "live-480".
struct QUILTA_APP_EXPORT LocationShareChoice {
    bool live = false;
    int minutes = 60;
    static LocationShareChoice of(const QString& choice);
};

// The sheet's content; `choose` gets the choice.
QUILTA_APP_EXPORT QWidget* buildLocationShareSheet(const std::function<void(const QString&)>& choose);

// The whole flow; completes when it has ended.
QUILTA_APP_EXPORT QCoro::Task<void> showLocationShareSheet(QWidget* context, qint64 conversationId);
// The flow after the sheet returned `choice` (the permission, fix, start and sync).
QUILTA_APP_EXPORT QCoro::Task<void> shareLocationChoice(QPointer<QWidget> context, qint64 conversationId, QString choice);

}  // namespace quilta
