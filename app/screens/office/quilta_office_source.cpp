#include "screens/office/quilta_office_source.h"

#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "platform/prefs.h"

namespace quilta {

namespace {

ApiParams officeQuery(const QString& call, const QString& lang) {
    ApiParams q;
    q.set(QStringLiteral("call"), call);
    q.set(QStringLiteral("screen_lang"), lang);
    return q;
}

QString officePath() { return QString::fromLatin1(QuiltaOfficeSource::kPath); }
QString officePrefKey(const QString& key) { return QString::fromLatin1(QuiltaOfficeSource::kPrefPrefix) + key; }

}  // namespace

QCoro::Task<QJsonObject> QuiltaOfficeSource::get(QString call, QString lang, QMap<QString, QString> query) {
    ApiParams params = officeQuery(call, lang);
    for (auto it = query.begin(); it != query.end(); ++it) params.set(it.key(), it.value());
    const QString path = officePath();
    bool forbidden = false;
    QJsonObject answer;
    try {
        answer = co_await Api::I().dorvexGet(path, params);
    } catch (const ApiException& e) {
        if (e.status() != 403) throw;
        forbidden = true;
    }
    if (forbidden) throw OfficeForbidden();
    co_return answer;
}

QCoro::Task<QJsonObject> QuiltaOfficeSource::post(QString call, QString lang, QJsonObject body) {
    DorvexPostOptions options{.json = JsonBody(body), .query = officeQuery(call, lang)};
    const QString path = officePath();
    const QJsonObject answer = co_await Api::I().dorvexPost(path, options);
    co_return answer;
}

QCoro::Task<QJsonObject> QuiltaOfficeSource::postOrdered(QString call, QString lang, OrderedJsonObject body) {
    DorvexPostOptions options{.json = JsonBody(body), .query = officeQuery(call, lang)};
    const QString path = officePath();
    const QJsonObject answer = co_await Api::I().dorvexPost(path, options);
    co_return answer;
}

QCoro::Task<std::optional<QString>> QuiltaOfficeSource::prefGet(QString key) {
    const QString name = officePrefKey(key);
    if (!Prefs::I().contains(name)) co_return std::nullopt;
    co_return Prefs::I().getString(name);
}

QCoro::Task<void> QuiltaOfficeSource::prefSet(QString key, QString value) {
    Prefs::I().setString(officePrefKey(key), value);
    co_return;
}

}  // namespace quilta
