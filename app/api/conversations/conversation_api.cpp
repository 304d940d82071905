/*
 * Turns typed calls into actions on the chat server and picks the useful part out of each JSON
 * answer. The helpers at the top build the parameters or the multipart form. A method keeps them
 * in a named local, awaits the shared Api instance and then unpacks the answer. Where requireOk is
 * applied, a refused answer raises before its fields are read; elsewhere the caller gets the
 * answer, or a value taken from it, without that check. Nothing is kept between calls.
 */
#include "api/conversations/conversation_api.h"

#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"

namespace quilta {

namespace {

// Requests are built outside the coroutines, so that no temporary sits in a co_await expression.
ApiParams conversationIdParams(qint64 conversationId) {
    ApiParams params;
    params.set(QStringLiteral("conversation_id"), conversationId);
    return params;
}

ApiParams messageLangParams(qint64 messageId) {
    ApiParams params;
    params.set(QStringLiteral("message_id"), messageId);
    params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
    return params;
}

// The switch travels as the number 1 or 0, so the same action both sets and clears a mark of the
// given kind.
ApiParams messageMarkParams(qint64 messageId, const QString& kind, bool enabled) {
    ApiParams params;
    params.set(QStringLiteral("message_id"), messageId);
    params.set(QStringLiteral("kind"), kind);
    params.set(QStringLiteral("enabled"), enabled ? 1 : 0);
    params.set(QStringLiteral("ui_lang"), AppLang::apiLang());
    return params;
}

// The action name is also written as a form field, besides being passed to chatMultipart, so the
// two spellings have to stay the same.
MultipartForm groupPhotoForm(const QString& filePath) {
    MultipartForm form;
    form.addField(QStringLiteral("action"), QStringLiteral("upload_group_photo"));
    // Section -1 is the text after the last slash: "/home/a/cat.png" is sent as "cat.png", and a
    // path without a slash is sent whole.
    form.addFile(QStringLiteral("file"), filePath, filePath.section(QLatin1Char('/'), -1));
    return form;
}

ApiParams contextParams(const QString& contextType, qint64 contextId) {
    return ApiParams{{QStringLiteral("context_type"), contextType}, {QStringLiteral("context_id"), contextId}};
}

GroupPhoto groupPhotoOf(const QJsonObject& reply) {
    GroupPhoto out;
    out.ref = asStr(reply.value(QStringLiteral("group_photo")));
    out.url = asStr(reply.value(QStringLiteral("group_photo_url")));
    return out;
}

}  // namespace

QCoro::Task<QJsonObject> ConversationApi::userProfile(qint64 userId) {
    ApiParams params;
    params.set(QString::fromLatin1("user_id"), userId);
    const QString action = QString::fromLatin1("user_profile");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    // requireOk runs first, so a refusal raises instead of looking like a person without a record.
    co_return asMap(requireOk(reply).value(QString::fromLatin1("user")));
}

QCoro::Task<QJsonObject> ConversationApi::mentionCandidates(qint64 conversationId) {
    const ApiParams params = conversationIdParams(conversationId);
    const QString action = QString::fromLatin1("mention_candidates");
    co_return co_await Api::I().chat(action, params);
}

QCoro::Task<QJsonObject> ConversationApi::messageReads(qint64 messageId) {
    const ApiParams params = messageLangParams(messageId);
    const QString action = QString::fromLatin1("message_reads");
    co_return co_await Api::I().chat(action, params);
}

QCoro::Task<QJsonObject> ConversationApi::messageActionState(qint64 messageId, int timeoutMs) {
    const ApiParams params = messageLangParams(messageId);
    const QString action = QString::fromLatin1("message_action_state");
    // The time-out goes in as a named optional because it is the optional third argument of chat;
    // the other actions leave it out.
    const std::optional<int> timeout = timeoutMs;
    co_return co_await Api::I().chat(action, params, timeout);
}

QCoro::Task<bool> ConversationApi::setMessageMark(qint64 messageId, QString kind, bool enabled) {
    const ApiParams params = messageMarkParams(messageId, kind, enabled);
    const QString action = QString::fromLatin1("message_mark_set");
    const QJsonObject answer = co_await Api::I().chat(action, params);
    // Whatever kind was set, the result is the "pinned" state the server reports, not an echo of
    // `enabled`.
    co_return asBool(answer.value(QString::fromLatin1("pinned")));
}

QCoro::Task<GroupPhoto> ConversationApi::uploadGroupPhoto(QString filePath) {
    // Not const, unlike the parameters elsewhere, because the form is moved into the call; don't
    // read it after that.
    MultipartForm form = groupPhotoForm(filePath);
    const QString action = QString::fromLatin1("upload_group_photo");
    const QJsonObject answer = co_await Api::I().chatMultipart(action, std::move(form));
    co_return groupPhotoOf(requireOk(answer));
}

QCoro::Task<QString> ConversationApi::groupInviteLink(qint64 conversationId) {
    const ApiParams params = conversationIdParams(conversationId);
    const QString action = QString::fromLatin1("group_invite_link");
    const QJsonObject answer = co_await Api::I().chat(action, params);
    co_return asStr(requireOk(answer).value(QString::fromLatin1("invite_url")));
}

QCoro::Task<QJsonObject> ConversationApi::sharedMedia(qint64 conversationId) {
    const ApiParams params = conversationIdParams(conversationId);
    const QString action = QString::fromLatin1("conversation_media");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    co_return requireOk(reply);
}

QCoro::Task<QJsonObject> ConversationApi::sharedLinks(qint64 conversationId, int limit) {
    // Starts from the shared conversation parameters and adds the limit, which is kLinksLimit (60)
    // unless the caller gives another.
    ApiParams params = conversationIdParams(conversationId);
    params.set(QString::fromLatin1("limit"), limit);
    const QString action = QString::fromLatin1("conversation_links");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    co_return requireOk(reply);
}

QCoro::Task<std::optional<qint64>> ConversationApi::resolveContext(QString contextType, qint64 contextId) {
    const ApiParams params = contextParams(contextType, contextId);
    const QString action = QString::fromLatin1("context_resolve");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    const QJsonObject joined = asMap(reply.value(QString::fromLatin1("conversation")));
    // An answer without a conversation is a normal outcome here and gives nullopt, so callers must
    // test the result before using the id.
    if (joined.isEmpty()) co_return std::nullopt;
    co_return asInt(joined.value(QString::fromLatin1("id")));
}

}  // namespace quilta
