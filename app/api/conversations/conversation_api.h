#pragma once
// The chat server's actions on people, conversations and messages that screens ask directly
// (the engine keeps its own): a person's profile, the mention candidates of a conversation, who
// read a message and what it may do, message marks, a group's photo and invitation, shared media
// and links, and joining a conversation through its business context. Stateless; every failure
// is an ApiException, also an answer whose "ok" is not true where the action has one.
//
//   const QJsonObject user = co_await ConversationApi::userProfile(id);
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// A group photo the server kept: the reference sent back on save and its address.
struct QUILTA_APP_EXPORT GroupPhoto {
    QString ref;
    QString url;
};

class QUILTA_APP_EXPORT ConversationApi {
public:
    static constexpr int kLinksLimit = 60;

    ConversationApi() = delete;

    // "user_profile" {user_id}: the "user" record (empty when the answer has none).
    static QCoro::Task<QJsonObject> userProfile(qint64 userId);
    // "mention_candidates" {conversation_id}: the answer with "agents" and the people.
    static QCoro::Task<QJsonObject> mentionCandidates(qint64 conversationId);
    // "message_reads" {message_id, ui_lang}: who read the message and when.
    static QCoro::Task<QJsonObject> messageReads(qint64 messageId);
    // "message_action_state" {message_id, ui_lang}, with its own receive time-out.
    static QCoro::Task<QJsonObject> messageActionState(qint64 messageId, int timeoutMs);
    // "message_mark_set" {message_id, kind, enabled 1/0, ui_lang}: whether the message is pinned
    // afterwards (the answer's "pinned").
    static QCoro::Task<bool> setMessageMark(qint64 messageId, QString kind, bool enabled);
    // Multipart "upload_group_photo" with the file under "file" (named by its last path part).
    static QCoro::Task<GroupPhoto> uploadGroupPhoto(QString filePath);
    // "group_invite_link" {conversation_id}: the invitation address.
    static QCoro::Task<QString> groupInviteLink(qint64 conversationId);
    // "conversation_media" {conversation_id} and "conversation_links" {conversation_id, limit}.
    static QCoro::Task<QJsonObject> sharedMedia(qint64 conversationId);
    static QCoro::Task<QJsonObject> sharedLinks(qint64 conversationId, int limit = kLinksLimit);
    // "context_resolve" {context_type, context_id}: the conversation joined, when the answer names
    // one.
    static QCoro::Task<std::optional<qint64>> resolveContext(QString contextType, qint64 contextId);
};

}  // namespace quilta
