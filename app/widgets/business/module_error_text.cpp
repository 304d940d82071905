/*
 * Reads a stored exception by rethrowing it inside a try block and catching it by type, so nothing
 * thrown there leaves these functions.
 */
#include "widgets/business/module_error_text.h"

#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "widgets/toast.h"

namespace quilta {

QString moduleErrorText(std::exception_ptr error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        // Status 0 skips the reply body and goes on to the common text.
        if (e.status() != 0) {
            const QString base = AppLang::baseCode();
            const QString key = base == QLatin1String("ja")   ? QStringLiteral("message_jp")
                                : base == QLatin1String("en") ? QStringLiteral("message_en")
                                                              : QStringLiteral("message");
            QString text = asStr(e.body().value(key));
            // In Japanese, a blank "message_jp" falls back to "message" here.
            if (text.trimmed().isEmpty()) text = asStr(e.body().value(QStringLiteral("message")));
            text = text.trimmed();
            if (!text.isEmpty()) return text;
        }
    } catch (...) {
    }
    // Reached by status 0, by other exception types and by replies whose messages are all blank.
    return apiErrorText(error);
}

int apiStatusOf(std::exception_ptr error) {
    // -1 stays distinct from the 0 an ApiException can hold.
    if (!error) return -1;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.status();
    } catch (...) {
    }
    return -1;
}

bool isForbiddenError(std::exception_ptr error) { return apiStatusOf(error) == 403; }
bool isUnauthorizedError(std::exception_ptr error) { return apiStatusOf(error) == 401; }

}  // namespace quilta
