#pragma once
// Stateful fakes for the business tasks and calendar (business server: "api/tasks.php",
// "api/calendar.php") and for the chat actions of context conversations, the media catalogue
// and link previews. Tests script the state; the demo server seeds it with demo data.
#include "support/fake_http_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <optional>

namespace quilta::test {

class FakeBusinessTasks {
public:
    // Tasks and events as the business server sends them.
    QJsonArray tasks;
    QJsonArray events;
    // Days ("date" of a new event) whose creation fails with HTTP 500.
    QSet<QString> failingDays;
    // Status changes answer HTTP 500.
    bool failStatusChange = false;

    // Context conversations ("items" of "context_list") and business items ("context_search").
    // "context_create" for a demand whose conversation already has messages ("has_messages" true)
    // answers 409 {"error": "context_already_exists"}; for one whose conversation has none it
    // answers that conversation; otherwise it adds a new one (without messages, with the members
    // asked for) at the head of contextItems. "context_resolve" joins the user to the demand's
    // conversation ("is_participant" becomes true) and answers it; an unknown demand answers 404.
    QJsonArray contextItems;
    QJsonArray contextSearchItems;
    // A waiting portal thread for the "external_queue" reply: kind "supplier_portal" or
    // "client_portal", with messages, not joined, "pending", "badge" and "context_sector".
    static QJsonObject portalQueueItem(qint64 conversationId, const QString& kind, const QString& sector,
                                       bool pending, qint64 badge, const QString& name);
    // Catalogue entries per kind (each with "id"); paged by "cursor" and "limit". Category
    // "favorites" lists the entries marked "favorite", "recent" those whose ids are in `recent`
    // (newest first), any other category the entries with that "category".
    QHash<QString, QJsonArray> catalog;
    QStringList recent;
    // Every "media_catalog" request answers this HTTP status (0: answers normally).
    int failCatalogStatus = 0;
    QJsonArray categories;
    QString creditsUrl;
    // "media_favorite" answers {"ok": false}.
    bool refuseFavorite = false;
    // Link previews per address; an unknown address answers {"preview": null}.
    QHash<QString, QJsonObject> previews;

    // Routes on the business server.
    void installBusiness(FakeHttpServer& dorvex);
    // Routes on the chat server for the chat actions below.
    void installChat(FakeHttpServer& chat);
    // The answer to one chat action, or none when the action is not one of these.
    std::optional<Reply> answerChat(const RecordedRequest& r);

private:
    Reply tasksRequest(const RecordedRequest& r);
    Reply calendarRequest(const RecordedRequest& r);
    Reply catalogPage(const RecordedRequest& r) const;
};

}  // namespace quilta::test
