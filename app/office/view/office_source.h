#pragma once
// What the office view gets from the page that hosts it: a data source through which every
// server call and stored preference passes, and a host record (base address, open chat, back).
// The view never builds an HTTP request itself.
#include "core/base/ordered_json.h"

#include <QCoro/QCoroTask>

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta::office {

// The office endpoint of the business server, reached through the host. Every call carries
// "call" and "screen_lang"; failures are thrown (a GET refused with HTTP 403 fails with an
// error whose text is "403 forbidden").
class OfficeSource {
public:
    virtual ~OfficeSource() = default;
    virtual QCoro::Task<QJsonObject> get(QString call, QString lang, QMap<QString, QString> query = {}) = 0;
    virtual QCoro::Task<QJsonObject> post(QString call, QString lang, QJsonObject body) = 0;
    // A POST whose body keys go out in the order written (the plain form sorts them).
    virtual QCoro::Task<QJsonObject> postOrdered(QString call, QString lang, OrderedJsonObject body) {
        return post(std::move(call), std::move(lang), body.toJsonObject());
    }
    virtual QCoro::Task<std::optional<QString>> prefGet(QString key) = 0;
    virtual QCoro::Task<void> prefSet(QString key, QString value) = 0;
};

// The host record: read only by the view.
struct PavoHost {
    QString baseUrl;                          // business server, no trailing "/"
    std::function<void(qint64)> openChat;     // direct chat with a user id
    std::function<void()> onBack;             // empty when the page cannot be left
};

// The text of a failure thrown by a data source (std::exception::what, else "error").
QString officeErrorText(std::exception_ptr error);

}  // namespace quilta::office
