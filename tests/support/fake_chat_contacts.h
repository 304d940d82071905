#pragma once
// The chat server's personal-contact actions ("contacts_"), in memory and stateful: the own
// handle, link and code, people findable by ID, requests both ways, accepted contacts, codes
// that resolve to people (or 404), blocks, report reasons and reports. Every contacts request
// is recorded with its form fields in the order sent.
//
// - "contacts_add" by user id sends a request (status "pending"), or accepts one the person
//   sent (status "accepted"); by code it adds the person at once and answers a conversation id.
// - "contacts_accept" answers a conversation id from `conversationFor` (else 700 + the user id).
// - `failWith(action, status, message)` fails every request of an action (status 0 clears it).
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeChatContacts {
public:
    struct Person {
        qint64 id = 0;
        QString name;
        QString avatarUrl;
        QString companyName;
        QString handle;
        bool findable = true;  // found by "contacts_search"
    };
    struct Call {
        QString action;
        Fields fields;  // the form without "action" and "client_state", in order
    };

    // The own account.
    qint64 myId = 7;
    QString myCompany = QStringLiteral("Vareno");
    QString myHandle = QStringLiteral("me.test");
    QString myCode = QStringLiteral("MYCODE1234");
    bool eligible = true;
    bool allowIdSearch = true;
    // When set, "me" is sent as this object instead.
    std::optional<QJsonObject> meOverride;
    QString linkBase = QStringLiteral("https://chat.example/workspace/add.php?c=");

    QHash<qint64, Person> people;
    QHash<qint64, QString> status;  // user id -> "incoming", "outgoing", "accepted"
    QList<qint64> order;            // the order of personal entries
    QList<qint64> blocked;
    QHash<QString, qint64> codes;   // contact code -> user id
    QJsonArray reasons{QJsonObject{{QStringLiteral("key"), QStringLiteral("spam")}, {QStringLiteral("label"), QStringLiteral("Spam")}},
                       QJsonObject{{QStringLiteral("key"), QStringLiteral("harassment")},
                                   {QStringLiteral("label"), QStringLiteral("Harassment")}},
                       QJsonObject{{QStringLiteral("key"), QStringLiteral("other")}, {QStringLiteral("label"), QStringLiteral("Other")}}};
    int replyDelayMs = 0;  // every contacts answer waits this long
    std::function<qint64(qint64 userId)> conversationFor;

    QList<Call> calls;
    QList<Fields> reports;
    QStringList invitations;

    void install(FakeHttpServer& chat);
    void failWith(const QString& action, int status, const QString& message = QStringLiteral("Something went wrong."));

    void addPerson(const Person& person, const QString& relation = {});
    void setRelation(qint64 userId, const QString& relation);  // "" removes it
    QString relationOf(qint64 userId) const;  // for search and codes: accepted, outgoing, company or ""
    QString linkUrl() const { return linkBase + myCode; }
    // The personal entries as "contacts_list" and the bootstrap send them.
    QJsonArray personalJson() const;
    QList<Call> callsOf(const QString& action) const;
    // The field names of a call in order.
    static QStringList names(const Call& call);

    static FakeChatContacts sample();

private:
    Reply answer(const QString& action, const RecordedRequest& r);
    Reply answerNow(const QString& action, const RecordedRequest& r);
    QJsonObject personJson(const Person& p) const;
    qint64 conversationOf(qint64 userId);
    QHash<QString, QPair<int, QString>> failures_;
    int nextCode_ = 1;
};

}  // namespace quilta::test
