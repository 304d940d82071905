#pragma once
// The chat server's group editor and shared-content actions: "group_members" (per group, with
// owners, admins, guests and addable contacts), "save_group" (new ids, the last fields sent),
// "upload_group_photo" (records the file), "group_invite_link", "conversation_media" and
// "conversation_links", "leave_group" and "delete_group". Each can be scripted to refuse with a
// status and an error code, or to answer "ok": false. Install it after FakeChatOps: its routes
// win over the plain ones there.
//
//   FakeChatGroups groups(servers.chat());
//   groups.setGroup(40, FakeChatGroups::sampleGroup());
//   groups.refuse("save_group", 422, "group_name_required");
//   groups.answerNotOk("conversation_media", "media off");
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>

namespace quilta::test {

class FakeChatGroups : public QObject {
    Q_OBJECT
public:
    explicit FakeChatGroups(FakeHttpServer& server, QObject* parent = nullptr);

    static const QStringList& actions();
    // A group of 5 members (7 the owner and creator, 8 an admin by "admin_user_ids", 9 an admin
    // by flag, 10 a guest, 11 plain), addable contacts 12 and 8 again, and entries with bad ids.
    // "can_manage" true.
    static QJsonObject sampleGroup();

    // The "group_members" answer of a group (default: an empty member list, "can_manage" true).
    void setGroup(qint64 conversationId, const QJsonObject& answer) { groups_.insert(conversationId, answer); }
    // The items of "conversation_media" and "conversation_links" for a conversation.
    void setMedia(qint64 conversationId, const QJsonArray& items) { media_.insert(conversationId, items); }
    void setLinks(qint64 conversationId, const QJsonArray& items) { links_.insert(conversationId, items); }
    void setInviteUrl(const QString& url) { inviteUrl_ = url; }
    void setPhotoAnswer(const QJsonObject& answer) { photoAnswer_ = answer; }

    // `action` answers `status` with {"error": code, "message": code} until cleared.
    void refuse(const QString& action, int status, const QString& code = QString());
    // `action` answers HTTP 200 {"ok": false, "error": message}.
    void answerNotOk(const QString& action, const QString& message);
    // `action` closes the connection without an answer (no connection for the client).
    void drop(const QString& action) { dropped_.insert(action); }
    void clear(const QString& action);

    const QList<qint64>& createdGroups() const { return created_; }

private:
    Reply answer(const RecordedRequest& r);

    QHash<qint64, QJsonObject> groups_;
    QHash<qint64, QJsonArray> media_;
    QHash<qint64, QJsonArray> links_;
    QString inviteUrl_ = QStringLiteral("https://chat.example.test/join/abc123");
    QJsonObject photoAnswer_;
    QHash<QString, QPair<int, QString>> refusals_;
    QHash<QString, QString> notOk_;
    QSet<QString> dropped_;
    QList<qint64> created_;
};

}  // namespace quilta::test
