// The business calendar requests of WorkApi.
#include "api/work/work_api.h"

#include "core/net/api.h"

namespace quilta {

// Both the kept reply and the awaited one are wrapped in a CalendarRange, so onCached and the
// caller get the same type. The from and to texts are sent as given.
QCoro::Task<CalendarRange> WorkApi::calendar(QString from, QString to, std::function<void(const CalendarRange&)> onCached) {
    ApiParams query;
    query.set(QStringLiteral("action"), QStringLiteral("calendar"));
    query.set(QStringLiteral("from"), from);
    query.set(QStringLiteral("to"), to);
    query.set(QStringLiteral("ui_lang"), Api::apiLang());
    std::function<void(const QJsonObject&)> cached;
    // The wrapper is set only for a real callback: otherwise it would count as non-empty and throw
    // std::bad_function_call when called.
    if (onCached) cached = [onCached](const QJsonObject& kept) { onCached(CalendarRange(kept)); };
    const QString path = QString::fromLatin1(kPath);
    const QJsonObject reply = co_await Api::I().dorvexGetCached(path, cached, query);
    co_return CalendarRange(reply);
}

// Unlike calendar(), hands plain JSON to both the callback and the caller, and passes a timeout of
// its own.
QCoro::Task<QJsonObject> WorkApi::calendarYear(int year, std::function<void(const QJsonObject&)> onCached) {
    ApiParams query;
    query.set(QStringLiteral("action"), QStringLiteral("calendar_year"));
    query.set(QStringLiteral("year"), QString::number(year));
    query.set(QStringLiteral("ui_lang"), Api::apiLang());
    const QString path = QString::fromLatin1(kPath);
    const std::optional<int> timeout = kYearTimeoutMs;
    const QJsonObject reply = co_await Api::I().dorvexGetCached(path, onCached, query, timeout);
    co_return reply;
}

}  // namespace quilta
