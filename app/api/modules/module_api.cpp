/*
 * Sends requests about quotes, tickets and reports to the business server and turns the JSON
 * replies into typed records. Small helpers build the query or the JSON body, the coroutines hand
 * it to Api and suspend until the reply comes, and separate readers that do no networking convert
 * that reply. ModuleKinds supplies the path and the member name for a kind. Nothing is kept
 * between calls, and an exception from Api or from a reader passes through co_await to the caller.
 */
#include "api/modules/module_api.h"

#include "core/base/json.h"
#include "core/base/ordered_json.h"
#include "core/net/api.h"
#include "core/net/app_config.h"

namespace quilta {

namespace {

// Returns the exception and leaves the throw to the caller. The 500 is set here, after a request
// that did return a reply; that reply travels along in the exception.
ApiException missingMember(const QString& member, const QJsonObject& reply) {
    return ApiException(500, QStringLiteral("resposta sem \"") + member + QStringLiteral("\""), reply);
}

ApiParams detailQuery(qint64 id) {
    return ApiParams{{QStringLiteral("ui_lang"), Api::apiLang()}, {QStringLiteral("id"), QString::number(id)}};
}

ApiParams filesQuery(ModuleKind kind, qint64 id) {
    return ApiParams{{QStringLiteral("kind"), ModuleKinds::recordKey(kind)}, {QStringLiteral("id"), QString::number(id)}};
}

// The text goes into the body as given, unlike the reason in reportActionOptions, which is
// trimmed.
DorvexPostOptions commentOptions(qint64 ticketId, const QString& text) {
    const OrderedJsonObject body{{QStringLiteral("ticket_id"), ticketId}, {QStringLiteral("body"), text}};
    DorvexPostOptions options;
    options.json = JsonBody(body);
    return options;
}

DorvexPostOptions reportActionOptions(qint64 reportId, const QString& reason, bool reopen) {
    OrderedJsonObject body{
        {QStringLiteral("action"), reopen ? QStringLiteral("reopen_report") : QStringLiteral("confirm_resolution")},
        {QStringLiteral("id"), reportId}};
    // A reason passed with a confirmation is dropped. When reopening, the member is sent even if
    // trimming leaves it empty.
    if (reopen) body.insert(QStringLiteral("reason"), reason.trimmed());
    DorvexPostOptions options;
    options.json = JsonBody(body);
    options.timeoutMs = ModuleApi::kReportActionReceiveMs;
    return options;
}

ModuleComment commentFromReply(const QJsonObject& reply) {
    const QJsonValue comment = reply.value(QStringLiteral("comment"));
    if (!comment.isObject()) throw missingMember(QStringLiteral("comment"), reply);
    // The `true` overrides whatever "mine" the reply holds, because the user has just written this
    // comment.
    return ModuleComment::fromJson(comment.toObject(), true);
}

}  // namespace

ApiParams ModuleApi::listQuery(qint64 page, const QString& query, const QString& scope) {
    ApiParams p{{QStringLiteral("ui_lang"), Api::apiLang()},
                {QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("per_page"), QString::number(kPerPage)}};
    // The scope is tested as it stands but the query after trimming, so a query of blanks adds no
    // "q".
    if (!scope.isEmpty()) p.set(QStringLiteral("scope"), scope);
    const QString q = query.trimmed();
    if (!q.isEmpty()) p.set(QStringLiteral("q"), q);
    return p;
}

QCoro::Task<ModuleListPage> ModuleApi::fetchList(ModuleKind kind, qint64 page, QString query, QString scope) {
    const QString path = ModuleKinds::path(kind);
    const ApiParams params = listQuery(page, query, scope);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, params);
    co_return ModuleListPage::fromJson(kind, reply, page);
}

QCoro::Task<QJsonObject> ModuleApi::fetchListReply(ModuleKind kind, qint64 page, QString query, QString scope) {
    const QString path = ModuleKinds::path(kind);
    const ApiParams params = listQuery(page, query, scope);
    QJsonObject reply = co_await Api::I().dorvexGet(path, params);
    // The typed page serves just to settle the three numbers below; the items in the reply stay
    // raw JSON. "total_pages" is a moving limit, not a real count: page 3 with "has_more" gives 4,
    // and without it 3.
    const ModuleListPage typed = ModuleListPage::fromJson(kind, reply, page);
    reply.insert(QStringLiteral("page"), typed.page);
    reply.insert(QStringLiteral("total"), typed.total);
    reply.insert(QStringLiteral("total_pages"), typed.hasMore ? typed.page + 1 : typed.page);
    co_return reply;
}

ModuleDetail ModuleApi::detailFromReply(ModuleKind kind, const QJsonObject& reply) {
    const QString key = ModuleKinds::recordKey(kind);
    const QJsonValue record = reply.value(key);
    if (!record.isObject()) throw missingMember(key, reply);
    const ModuleDetail base = ModuleDetail::fromJson(kind, record.toObject());
    // Comments, edit right and address stand beside the record in the reply, so they are merged in
    // after the record is read.
    return base.copyWith(moduleread::comments(reply.value(QStringLiteral("comments"))),
                         asBool(reply.value(QStringLiteral("can_edit"))), asStr(reply.value(QStringLiteral("web_url"))));
}

QCoro::Task<ModuleDetail> ModuleApi::fetchDetail(ModuleKind kind, qint64 id) {
    const QString path = ModuleKinds::path(kind);
    const ApiParams params = detailQuery(id);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, params);
    co_return detailFromReply(kind, reply);
}

QList<AttachmentEntry> ModuleApi::filesFromReply(const QJsonObject& reply) {
    QList<AttachmentEntry> out;
    const QJsonValue items = reply.value(QStringLiteral("items"));
    if (!items.isArray()) return out;
    const QJsonArray list = items.toArray();
    // `i` counts skipped members too, so a fallback index still matches the place in the server's
    // list: object, number, object gives 0 and 2.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).isObject()) out.append(AttachmentEntry::fromJson(list.at(i).toObject(), i));
    return out;
}

QCoro::Task<QList<AttachmentEntry>> ModuleApi::fetchFiles(ModuleKind kind, qint64 id) {
    const QString path = QString::fromLatin1(kFilesPath);
    const ApiParams params = filesQuery(kind, id);
    const QJsonObject reply = co_await Api::I().dorvexGet(path, params);
    co_return filesFromReply(reply);
}

// Values are joined without escaping, which works because the record keys are plain words from a
// fixed table and the rest are integers.
QString ModuleApi::attachmentUrl(ModuleKind kind, qint64 id, qint64 index) {
    return AppConfig::dorvex(QString::fromLatin1(kFilePath) + QStringLiteral("?kind=") + ModuleKinds::recordKey(kind)
                             + QStringLiteral("&id=") + QString::number(id) + QStringLiteral("&att=")
                             + QString::number(index));
}

QCoro::Task<ModuleComment> ModuleApi::postTicketComment(qint64 ticketId, QString text) {
    const QString path = QString::fromLatin1(kTicketCommentPath);
    const DorvexPostOptions options = commentOptions(ticketId, text);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    co_return commentFromReply(reply);
}

// Both actions post to the reports path and differ by the body's "action". The reply is ignored:
// finishing without an exception is the success signal.
QCoro::Task<void> ModuleApi::confirmReport(qint64 reportId, QString reason, bool reopen) {
    const QString path = ModuleKinds::path(ModuleKind::reports);
    const DorvexPostOptions options = reportActionOptions(reportId, reason, reopen);
    co_await Api::I().dorvexPost(path, options);
}

}  // namespace quilta
