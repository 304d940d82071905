// Personal contacts and announcements against the local demo server, as scripts/run shows
// them: the requests both ways, a blocked person, people found by ID, the demo code, accepting
// a request (the People tab's list follows), and the announcements page with mark-read.
#include "api/announcements/announcements_api.h"
#include "api/contacts/contacts_api.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Runs the real API calls and engine against a local demo server started by DemoEngineEnv, so the
// expected counts, names and ids are those of its demo data. One test walks from the contacts list
// through search and code to accepting 8803, then refreshes the engine and opens the new
// conversation. The other reads a page of announcements, marks one as read and asks again for the
// unread ones.
int withStatus(const QJsonArray& people, const QString& status) {
    int n = 0;
    for (const QJsonValue& v : people)
        if (v.toObject().value("contact_status").toString() == status) ++n;
    return n;
}

}  // namespace

class ContactsDemoServerTest : public QObject {
    Q_OBJECT
private slots:
    void contacts() {
        DemoEngineEnv env;
        // When the server does not start, the test stops here and prints env.error instead of
        // failing later on empty replies.
        QVERIFY2(env.start(), qPrintable(env.error));
        const QJsonObject list = runTask(contactsCall(QStringLiteral("contacts_list")));
        const ContactsMe me = ContactsMe::fromJson(list.value("me").toObject());
        QCOMPARE(me.handle, QStringLiteral("demo.user"));
        QVERIFY(me.showsOwnLink());
        // The end of the link is compared, as its beginning depends on where the demo server runs.
        QVERIFY(me.linkUrl.endsWith(QStringLiteral("/workspace/add.php?c=DEMOUSER2026")));
        const QJsonArray people = list.value("personal_contacts").toArray();
        QCOMPARE(withStatus(people, QStringLiteral("incoming")), 2);
        QCOMPARE(withStatus(people, QStringLiteral("outgoing")), 1);
        QCOMPARE(list.value("blocked").toArray().size(), 1);

        const QJsonObject found = runTask(contactsCall(QStringLiteral("contacts_search"), {{"handle", QStringLiteral("@rika.ito")}}));
        QCOMPARE(found.value("user").toObject().value("name").toString(), QStringLiteral("Rika Ito"));
        const QJsonObject resolved = runTask(contactsCall(QStringLiteral("contacts_resolve_code"), {{"code", QStringLiteral("RIKA2026DEMO")}}));
        QCOMPARE(resolved.value("user").toObject().value("name").toString(), QStringLiteral("Rika Ito"));

        const QJsonObject accepted = runTask(contactsCall(QStringLiteral("contacts_accept"), {{"user_id", qint64(8803)}}));
        const qint64 conversation = accepted.value("conversation_id").toInteger();
        QVERIFY(conversation > 0);
        // The accept went straight to the API, past the engine, so its list is refreshed before it
        // is read.
        runTask(env.engine->refreshPersonalContacts());
        bool marcoAccepted = false;
        for (const ChatUser& u : env.engine->personalContacts.value())
            if (u.id() == 8803 && u.contactStatus() == QLatin1String("accepted")) marcoAccepted = true;
        QVERIFY(marcoAccepted);
        // The new direct conversation opens like any other.
        const QJsonObject opened =
            runTask(Api::I().chat(QStringLiteral("open_conversation"), {{"conversation_id", conversation}, {"limit", 40}}));
        QCOMPARE(opened.value("conversation").toObject().value("id").toInteger(), conversation);
    }

    void announcements() {
        DemoEngineEnv env;
        QVERIFY2(env.start(), qPrintable(env.error));
        const ApiParams query = AnnouncementsApi::query(std::nullopt, QString(), QString());
        const QJsonObject page = runTask(Api::I().dorvexGet(QString::fromLatin1(AnnouncementsApi::kPath), query));
        const QJsonArray items = page.value("items").toArray();
        QCOMPARE(items.size(), 20);
        int unread = 0;
        qint64 firstUnread = 0;
        for (const QJsonValue& v : items) {
            // A missing read_by_me reads as false, so such an item counts as unread.
            if (v.toObject().value("read_by_me").toBool()) continue;
            ++unread;
            // 0 stands for none found yet, so the id kept is that of the first unread item.
            if (!firstUnread) firstUnread = v.toObject().value("id").toInteger();
        }
        // Both kinds must be present: without an unread item there is nothing to mark, and a page
        // with 20 unread could not show that the unread filter leaves anything out.
        QVERIFY(unread > 0 && unread < 20);
        runTask(AnnouncementsApi::markRead(firstUnread));
        const ApiParams unreadOnly = AnnouncementsApi::query(QStringLiteral("unread"), QString(), QString());
        const QJsonObject after = runTask(Api::I().dorvexGet(QString::fromLatin1(AnnouncementsApi::kPath), unreadOnly));
        // Holds as long as the unread announcements all fit on the first page: with 5 unread
        // there, 4 are left after one is marked.
        QCOMPARE(after.value("items").toArray().size(), unread - 1);
    }
};

QUILTA_TEST(ContactsDemoServerTest)
#include "test_contacts_demo_server.moc"
