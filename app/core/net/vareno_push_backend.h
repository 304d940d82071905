#pragma once
// The backend of the notification-preferences page: it loads the user's preferences document
// (which notices arrive by push and which by e-mail) and saves single changes. The page knows no
// server; each host hands it an implementation over its own server.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT VarenoPushBackend {
public:
    virtual ~VarenoPushBackend() = default;
    // The preferences document; fails when it cannot be loaded.
    virtual QCoro::Task<QJsonObject> prefs() = 0;
    // Stores `changes` ({category key: {channel: bool}}) and answers the whole updated document;
    // fails when the change was not stored. `lang` is the page's language code.
    virtual QCoro::Task<QJsonObject> savePrefs(QJsonObject changes, QString lang) = 0;
};

}  // namespace quilta
