/*
 * Builds the requests of the problem-report pages and awaits them through Api::I(). The query,
 * body and form builders do no network work; the coroutines call them, copy the path and timeouts
 * into locals and return the reply untouched. The view path serves three purposes: a GET reads a
 * report, a JSON POST acts on it and a multipart POST adds a comment. Nothing is caught here, so
 * an exception from a builder or a request reaches the awaiting caller.
 */
#include "api/reports/reports_api.h"

#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"

#include <QtCore/QFile>

namespace quilta {

ApiParams ReportsApi::listQuery(const QString& folder, const QString& q, const QString& ftype, const QString& status,
                                qint64 page) {
    ApiParams p = Api::langQuery();
    p.set(QStringLiteral("folder"), folder);
    // Text of blanks only trims to nothing, so "  " asks for the same list, and the same stored
    // copy, as no search at all. The filters below are tested untrimmed.
    const QString search = q.trimmed();
    if (!search.isEmpty()) p.set(QStringLiteral("q"), search);
    if (!ftype.isEmpty()) p.set(QStringLiteral("ftype"), ftype);
    if (!status.isEmpty()) p.set(QStringLiteral("status"), status);
    p.set(QStringLiteral("page"), QString::number(page));
    return p;
}

ApiParams ReportsApi::viewQuery(qint64 id) {
    ApiParams p = Api::langQuery();
    p.set(QStringLiteral("id"), QString::number(id));
    return p;
}

ApiParams ReportsApi::filesQuery(qint64 id) {
    return ApiParams{{QStringLiteral("kind"), QStringLiteral("report")}, {QStringLiteral("id"), QString::number(id)}};
}

OrderedJsonObject ReportsApi::actBody(qint64 id, const QString& action, const ApiParams& extra) {
    // The id travels as a double, which is exact for whole numbers up to 2^53.
    OrderedJsonObject body{{QStringLiteral("id"), QJsonValue(double(id))}, {QStringLiteral("action"), action}};
    for (const ApiParams::Entry& e : extra.entries()) body.insert(e.first, QJsonValue::fromVariant(e.second));
    return body;
}

MultipartForm ReportsApi::commentForm(qint64 id, const QString& text, const QList<ReportUpload>& files) {
    MultipartForm form;
    form.addField(QStringLiteral("action"), QStringLiteral("comment"));
    form.addField(QStringLiteral("id"), QString::number(id));
    form.addField(QStringLiteral("comment_text"), text);
    form.addField(QStringLiteral("ui_lang"), Api::apiLang());
    for (const ReportUpload& f : files) {
        QFile file(f.first);
        if (!file.open(QIODevice::ReadOnly))
            throw ApiException(0, quilta::tr("Não foi possível ler o arquivo.", "ファイルを読み込めませんでした。",
                                              "Could not read the file."));
        const QByteArray data = file.readAll();
        // readAll() has no failure result: a read that breaks off returns the bytes so far. The
        // error state alone tells a cut-off file from a complete or an empty one.
        if (file.error() != QFileDevice::NoError)
            throw ApiException(0, quilta::tr("Não foi possível ler o arquivo.", "ファイルを読み込めませんでした。",
                                              "Could not read the file."));
        form.addBytes(QStringLiteral("comment_attachments[]"), data, f.second);
    }
    return form;
}

QCoro::Task<QJsonObject> ReportsApi::list(QString folder, QString q, QString ftype, QString status, qint64 page,
                                          std::function<void(const QJsonObject&)> onCached) {
    const ApiParams query = listQuery(folder, q, ftype, status, page);
    const QString path = QString::fromLatin1(kListPath);
    const std::optional<int> receiveMs = kListReceiveMs;
    QJsonObject reply = co_await Api::I().dorvexGetCached(path, std::move(onCached), query, receiveMs);
    co_return reply;
}

QCoro::Task<QJsonObject> ReportsApi::view(qint64 id) {
    const ApiParams query = viewQuery(id);
    const QString path = QString::fromLatin1(kViewPath);
    const std::optional<int> receiveMs = kViewReceiveMs;
    QJsonObject reply = co_await Api::I().dorvexGet(path, query, receiveMs);
    co_return reply;
}

QCoro::Task<QJsonObject> ReportsApi::files(qint64 id) {
    const ApiParams query = filesQuery(id);
    const QString path = QString::fromLatin1(kFilesPath);
    QJsonObject reply = co_await Api::I().dorvexGet(path, query);
    co_return reply;
}

QCoro::Task<QJsonObject> ReportsApi::act(qint64 id, QString action, ApiParams extra) {
    const QString path = QString::fromLatin1(kViewPath);
    DorvexPostOptions options;
    options.json = JsonBody(actBody(id, action, extra));
    // The language goes in the query here, while a comment carries it as a form field.
    options.query = Api::langQuery();
    options.timeoutMs = kActReceiveMs;
    QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return reply;
}

QCoro::Task<QJsonObject> ReportsApi::comment(qint64 id, QString text, QList<ReportUpload> files) {
    // The files are read whole into memory before the request starts, so an unreadable one throws
    // with nothing sent.
    MultipartForm form = commentForm(id, text, files);
    const QString path = QString::fromLatin1(kViewPath);
    QJsonObject reply = co_await Api::I().dorvexMultipart(path, form);
    co_return reply;
}

QString ReportsApi::fileUrl(qint64 id, qint64 index) {
    // Both values are whole numbers and need no escaping: report 12 with index 0 ends in
    // id=12&att=0.
    return AppConfig::dorvex(QStringLiteral("api/mobile/file.php?kind=report&id=") + QString::number(id) + QStringLiteral("&att=") +
                             QString::number(index));
}

}  // namespace quilta
