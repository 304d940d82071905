// The contacts actions on the wire (fields in order, flags as "1"/"0", integers in decimal,
// "ui_lang" always last), the reading of "me" (eligibility and the own link), the invite texts
// that add and those that send nothing, and the found row's offers.
#include "screens/contacts/contacts_test_env.h"
#include "api/contacts/contacts_api.h"
#include "screens/contacts/contacts_state.h"
#include "support/test_registry.h"

using namespace quilta;
using namespace quilta::test;

namespace {

// Checks how contact actions become request fields and how server data is read back, using small
// tables of cases. A WireRow pairs the parameters given to contactsCall with the field names and
// values the fake server should record; names and values are separate lists compared by position.
// The remaining tests call ContactsMe::fromJson, ContactsController::addByLink, relationOffer and
// foundPersonSubtitle directly, without building a page.
struct WireRow {
    const char* name;
    const char* action;
    ApiParams fields;
    QStringList names;
    QStringList values;
};

// The list is a function-local static, built on the first call and kept until the program ends, so
// the row names and the references taken from it stay valid through the test run. In the row with
// a given ui_lang, xx is first in the parameters, yet the request ends with ui_lang set to en: the
// caller's value is replaced as well as moved.
const QList<WireRow>& wireRows() {
    static const QList<WireRow> rows{
        {"list", "contacts_list", {}, {"ui_lang"}, {"en"}},
        {"search keeps @", "contacts_search", {{"handle", QStringLiteral("@kenji.m")}}, {"handle", "ui_lang"}, {"@kenji.m", "en"}},
        {"add by id", "contacts_add", {{"user_id", qint64(8805)}, {"source", QStringLiteral("id")}},
         {"user_id", "source", "ui_lang"}, {"8805", "id", "en"}},
        {"add by link", "contacts_add", {{"code", QStringLiteral("KENJICODE01")}, {"source", QStringLiteral("link")}},
         {"code", "source", "ui_lang"}, {"KENJICODE01", "link", "en"}},
        {"switch on", "contacts_set_profile", {{"allow_id_search", true}}, {"allow_id_search", "ui_lang"}, {"1", "en"}},
        {"switch off", "contacts_set_profile", {{"allow_id_search", false}}, {"allow_id_search", "ui_lang"}, {"0", "en"}},
        {"handle untrimmed", "contacts_set_profile", {{"handle", QStringLiteral(" new.id ")}}, {"handle", "ui_lang"}, {" new.id ", "en"}},
        {"given ui_lang moves last", "contacts_remove", {{"ui_lang", QStringLiteral("xx")}, {"user_id", qint64(8801)}},
         {"user_id", "ui_lang"}, {"8801", "en"}},
        {"report", "contacts_report",
         {{"user_id", qint64(8801)}, {"reason", QStringLiteral("spam")}, {"note", QStringLiteral("  ")}, {"conversation_id", qint64(0)},
          {"message_id", qint64(55)}, {"block", true}},
         {"user_id", "reason", "note", "conversation_id", "message_id", "block", "ui_lang"},
         {"8801", "spam", "  ", "0", "55", "1", "en"}},
    };
    return rows;
}

}  // namespace

class ContactsApiTest : public QObject {
    Q_OBJECT
private slots:
    void wireFields_data() {
        QTest::addColumn<int>("row");
        // The index goes through the test table instead of the row itself, so WireRow needs no
        // support from Qt's test data.
        for (int i = 0; i < wireRows().size(); ++i) QTest::newRow(wireRows().at(i).name) << i;
    }
    void wireFields() {
        QFETCH(int, row);
        ContactsTestEnv env;
        const WireRow& w = wireRows().at(row);
        // An action the fake refuses throws ApiException; it is swallowed so the recorded request
        // can still be checked. Other exceptions are not caught here.
        try {
            runTask(contactsCall(QString::fromLatin1(w.action), w.fields));
        } catch (const ApiException&) {
            // Only the request matters here.
        }
        // One call in all shows that neither setting up the environment nor contactsCall sends
        // another action along.
        QCOMPARE(env.contacts.calls.size(), 1);
        const FakeChatContacts::Call& call = env.contacts.calls.first();
        QCOMPARE(call.action, QString::fromLatin1(w.action));
        QCOMPARE(FakeChatContacts::names(call), w.names);
        QStringList values;
        for (const auto& f : call.fields) values << f.second;
        QCOMPARE(values, w.values);
    }

    void japaneseIsSentAsJp() {
        ContactsTestEnv env;
        AppLang::code().set(QStringLiteral("ja"));
        runTask(contactsCall(QStringLiteral("contacts_list")));
        // The app's code is ja but the wire value is jp, so the language cannot be copied into the
        // field as it is.
        QCOMPARE(env.contacts.calls.first().fields.last(), (QPair<QString, QString>{"ui_lang", "jp"}));
    }

    void eligibility_data() {
        QTest::addColumn<QJsonObject>("me");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<bool>("ownLink");
        const QString link = QStringLiteral("https://chat.example/workspace/add.php?c=ABCDEFGH");
        // An empty object counts as eligible, while the next row, with fields but no eligible,
        // does not, even though its link is there.
        QTest::newRow("empty me: eligible, no link") << QJsonObject() << true << false;
        QTest::newRow("without eligible") << QJsonObject{{"handle", "me"}, {"link_url", link}} << false << false;
        QTest::newRow("eligible true") << QJsonObject{{"eligible", true}, {"link_url", link}} << true << true;
        QTest::newRow("eligible 1 as text") << QJsonObject{{"eligible", "1"}, {"link_url", link}} << true << true;
        QTest::newRow("eligible false") << QJsonObject{{"eligible", false}, {"link_url", link}} << false << false;
        QTest::newRow("eligible without link") << QJsonObject{{"eligible", true}, {"link_url", QJsonValue::Null}} << true << false;
        // The text null is treated like a real JSON null, so it is not shown as a link.
        QTest::newRow("eligible, link text null") << QJsonObject{{"eligible", true}, {"link_url", "null"}} << true << false;
    }
    void eligibility() {
        QFETCH(QJsonObject, me);
        QFETCH(bool, eligible);
        QFETCH(bool, ownLink);
        const ContactsMe m = ContactsMe::fromJson(me);
        QCOMPARE(m.eligible, eligible);
        QCOMPARE(m.showsOwnLink(), ownLink);
    }

    void inviteTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");  // empty: nothing is sent
        QTest::newRow("app link") << "quilta://add?c=KENJICODE01" << "KENJICODE01";
        QTest::newRow("web link") << " https://chat.example/workspace/add.php?c=KENJICODE01 " << "KENJICODE01";
        // The c parameter is found behind another one, and its three characters pass: the lower
        // limit of 8 applies to bare codes, not to links.
        QTest::newRow("http link") << "http://chat.example/workspace/add.php?x=1&c=abc" << "abc";
        // Dash and underscore belong to the allowed characters, a dot does not. Bare codes of 8
        // and 32 characters are sent, those of 7 and 33 are refused.
        QTest::newRow("bare 8") << "abcd_-12" << "abcd_-12";
        QTest::newRow("bare 32") << QString(32, QLatin1Char('k')) << QString(32, QLatin1Char('k'));
        QTest::newRow("bare 7") << "abcdefg" << "";
        QTest::newRow("bare 33") << QString(33, QLatin1Char('k')) << "";
        QTest::newRow("bad character") << "abcd.efgh" << "";
        QTest::newRow("link with empty c") << "https://chat.example/workspace/add.php?c=" << "";
        QTest::newRow("blank") << "   " << "";
    }
    void inviteTexts() {
        QFETCH(QString, text);
        QFETCH(QString, code);
        ContactsTestEnv env;
        ContactsController controller;
        // The controller reaches the engine through this hook, which is connected by hand here as
        // there is no page.
        controller.refreshPersonal = [] { return ChatController::I().refreshPersonalContacts(); };
        runTask(controller.addByLink(text));
        const QList<FakeChatContacts::Call> adds = env.contacts.callsOf(QStringLiteral("contacts_add"));
        if (code.isEmpty()) {
            // A refused text stops in the controller: no contacts_add goes out, and the notice is
            // marked as a failure.
            QCOMPARE(adds.size(), 0);
            QCOMPARE(controller.state().notice.value_or(QString()), QStringLiteral("Invalid invite link."));
            QVERIFY(!controller.state().noticeOk);
            return;
        }
        QCOMPARE(adds.size(), 1);
        QCOMPARE(fieldValue(adds.first().fields, QStringLiteral("code")), code);
        // Bare codes are sent with source link too, like the links themselves.
        QCOMPARE(fieldValue(adds.first().fields, QStringLiteral("source")), QStringLiteral("link"));
    }

    void foundOffers_data() {
        QTest::addColumn<QString>("relation");
        QTest::addColumn<int>("offer");
        QTest::newRow("accepted") << "accepted" << int(RelationOffer::AlreadyContact);
        QTest::newRow("company") << "company" << int(RelationOffer::SameCompany);
        QTest::newRow("outgoing") << "outgoing" << int(RelationOffer::Waiting);
        // An incoming request still offers Add, the same as no relation; an outgoing one offers
        // Waiting.
        QTest::newRow("incoming") << "incoming" << int(RelationOffer::Add);
        QTest::newRow("empty") << "" << int(RelationOffer::Add);
    }
    void foundOffers() {
        QFETCH(QString, relation);
        QFETCH(int, offer);
        QCOMPARE(int(relationOffer(relation)), offer);
    }

    void foundSubtitle_data() {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("both") << QJsonObject{{"company_name", "Mori"}, {"handle", "kenji"}} << "Mori · @kenji";
        QTest::newRow("no handle") << QJsonObject{{"company_name", "Mori"}, {"handle", ""}} << "Mori";
        QTest::newRow("no company") << QJsonObject{{"handle", "kenji"}} << "@kenji";
        // Neither the separator nor a lone @ is left when both parts are missing; a null handle
        // counts as missing, as the empty one does above.
        QTest::newRow("nothing") << QJsonObject{{"handle", QJsonValue::Null}} << "";
    }
    void foundSubtitle() {
        QFETCH(QJsonObject, user);
        QFETCH(QString, subtitle);
        QCOMPARE(foundPersonSubtitle(user), subtitle);
    }
};
QUILTA_TEST(ContactsApiTest)

#include "test_contacts_api.moc"
