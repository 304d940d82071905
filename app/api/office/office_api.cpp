/*
 * Sends the office endpoint's calls through the shared Api, with the call name and screen language
 * in the query for GET and POST alike. Each method builds its request afresh and returns the
 * reply's object as it came.
 */
#include "api/office/office_api.h"

#include "core/net/api.h"

namespace quilta {

namespace {

ApiParams officeCallQuery(const QString& call, const QString& lang) {
    ApiParams q;
    q.set(QStringLiteral("call"), call);
    q.set(QStringLiteral("screen_lang"), lang);
    return q;
}

}  // namespace

QCoro::Task<QJsonObject> OfficeApi::get(QString call, QString lang, QMap<QString, QString> query) {
    ApiParams params = officeCallQuery(call, lang);
    // Runs after the two standard entries are set, so an extra entry can replace them.
    for (auto it = query.begin(); it != query.end(); ++it) params.set(it.key(), it.value());
    const QString path = QString::fromLatin1(kPath);
    co_return co_await Api::I().dorvexGet(path, params);
}

// QJsonObject keeps its keys sorted by name, so a body whose key order matters has to go through
// postOrdered.
QCoro::Task<QJsonObject> OfficeApi::post(QString call, QString lang, QJsonObject body) {
    const DorvexPostOptions options{.json = JsonBody(body), .query = officeCallQuery(call, lang)};
    const QString path = QString::fromLatin1(kPath);
    co_return co_await Api::I().dorvexPost(path, options);
}

QCoro::Task<QJsonObject> OfficeApi::postOrdered(QString call, QString lang, OrderedJsonObject body) {
    const DorvexPostOptions options{.json = JsonBody(body), .query = officeCallQuery(call, lang)};
    const QString path = QString::fromLatin1(kPath);
    co_return co_await Api::I().dorvexPost(path, options);
}

}  // namespace quilta
