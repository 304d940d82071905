/*
 * Passes the office view's calls to OfficeApi unchanged and keeps its settings in Prefs under
 * prefixed names. Only get() alters an error: a 403 leaves it as OfficeForbidden, while other
 * exceptions, and those of both post calls, reach the awaiting caller as thrown.
 */
#include "screens/office/quilta_office_source.h"

#include "api/office/office_api.h"
#include "core/net/api_exception.h"
#include "platform/prefs.h"

namespace quilta {

namespace {

QString officePrefKey(const QString& key) { return QString::fromLatin1(QuiltaOfficeSource::kPrefPrefix) + key; }

}  // namespace

QCoro::Task<QJsonObject> QuiltaOfficeSource::get(QString call, QString lang, QMap<QString, QString> query) {
    bool forbidden = false;
    QJsonObject answer;
    try {
        answer = co_await OfficeApi::get(call, lang, query);
    } catch (const ApiException& e) {
        if (e.status() != 403) throw;
        forbidden = true;
    }
    // Thrown after the handler has ended, so the ApiException is already finished with when
    // OfficeForbidden leaves the coroutine.
    if (forbidden) throw OfficeForbidden();
    co_return answer;
}

QCoro::Task<QJsonObject> QuiltaOfficeSource::post(QString call, QString lang, QJsonObject body) {
    co_return co_await OfficeApi::post(call, lang, body);
}

QCoro::Task<QJsonObject> QuiltaOfficeSource::postOrdered(QString call, QString lang, OrderedJsonObject body) {
    co_return co_await OfficeApi::postOrdered(call, lang, body);
}

QCoro::Task<std::optional<QString>> QuiltaOfficeSource::prefGet(QString key) {
    const QString name = officePrefKey(key);
    // Tells a setting that was never stored (nullopt) from one stored as an empty string.
    if (!Prefs::I().contains(name)) co_return std::nullopt;
    co_return Prefs::I().getString(name);
}

QCoro::Task<void> QuiltaOfficeSource::prefSet(QString key, QString value) {
    Prefs::I().setString(officePrefKey(key), value);
    co_return;
}

}  // namespace quilta
