#pragma once
// The chat server's website-visitor tools: the client profile ("website_profile", with lead and
// history), the sales lead ("website_lead"), the client mark ("website_mark_kind"), the
// departments, the hand-off to a colleague or department, the team group, the task and the
// e-mailed transcript. Each action records its "ui_lang"; each can be refused with a server
// "message" or delayed. Register it after FakeChatOps: its "website_profile" wins.
//
//   FakeSiteFlow site(servers.chat());
//   site.setProfile(30, {{"profile", …}, {"lead", …}});
//   site.setDepartments({{{"id", 4}, {"name", "Sales"}}});
//   site.setStillParticipant(false);            // "website_handoff" answers it
//   site.refuse("website_create_task", 422, "no rights");
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <optional>

namespace quilta::test {

class FakeSiteFlow : public QObject {
    Q_OBJECT
public:
    explicit FakeSiteFlow(FakeHttpServer& server, QObject* parent = nullptr);

    static const QStringList& actions();

    // The "website_profile" answer of a conversation (default: an empty profile without lead).
    void setProfile(qint64 conversationId, const QJsonObject& answer) { profiles_.insert(conversationId, answer); }
    QJsonObject profile(qint64 conversationId) const { return profiles_.value(conversationId); }
    void setDepartments(const QJsonArray& departments) { departments_ = departments; }
    // "still_participant" of the hand-off answer; none: the field is left out.
    void setStillParticipant(std::optional<bool> value) { stillParticipant_ = value; }
    // "website_lead" with op "create" answers "existing" true.
    void setLeadExists(bool exists) { leadExists_ = exists; }

    void refuse(const QString& action, int status, const QString& message) { refusals_.insert(action, {status, message}); }
    void clearRefusals() { refusals_.clear(); }
    void delay(const QString& action, int ms) { delays_.insert(action, ms); }

    // The "ui_lang" of the last request of an action (null before any).
    QString uiLang(const QString& action) const { return uiLangs_.value(action); }
    // The ids the fake gave to created groups and tasks, in order.
    const QList<qint64>& groups() const { return groups_; }
    const QList<qint64>& tasks() const { return tasks_; }

private:
    Reply answer(const RecordedRequest& r);
    Reply answerAction(const RecordedRequest& r, const QString& action, qint64 conversationId);

    QHash<qint64, QJsonObject> profiles_;
    QJsonArray departments_;
    std::optional<bool> stillParticipant_;
    bool leadExists_ = false;
    QHash<QString, QPair<int, QString>> refusals_;
    QHash<QString, int> delays_;
    QHash<QString, QString> uiLangs_;
    QList<qint64> groups_;
    QList<qint64> tasks_;
};

}  // namespace quilta::test
