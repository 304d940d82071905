/*
 * Writes the call console lines and turns exceptions and maps into text for them.
 */
#include "calls/call_log.h"

#include "calls/media/call_engine_types.h"
#include "core/net/api_exception.h"
#include "widgets/toast.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>

namespace quilta {

Q_LOGGING_CATEGORY(lcCall, "quilta-call")

// The category is the line's "quilta-call: " tag (Qt's message pattern writes it first).
void callLog(const QString& text) { qCInfo(lcCall).noquote() << text; }

QString callErrorLogText(std::exception_ptr error) {
    try {
        // Rethrowing is the way to reach the type behind the pointer, so error must not be null.
        // The first matching handler wins, which is why the general std::exception handler follows
        // the specific ones. An ApiException with status 404 and message "Not found" gives
        // "ApiException(404, Not found)".
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return QStringLiteral("ApiException(") + QString::number(e.status()) + QStringLiteral(", ") + e.message() +
               QLatin1Char(')');
    } catch (const CallEngineError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString callApiErrorText(std::exception_ptr error) { return apiErrorText(error); }

QString callJsonText(const QVariantMap& map) {
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

}  // namespace quilta
