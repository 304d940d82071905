/*
 * Feeds JSON to the chat user record and checks what comes out, what is written back and what is
 * derived from it. Most inputs go through two readers, fromJson on Qt's JSON values and fromFast
 * on simdjson's parse, and both must give equal fields. Further tests cover what the fast reader
 * relies on: shared label maps and words, texts laid out in one block, the UTF-8 conversion and
 * the key table. The interface language is global state, so it is set before each test of the user
 * and reset after it. A small second class checks when JSON yields an assistant agent.
 */
#include "core/base/ordered_json.h"
#include "core/models/chat_user.h"
#include "core/models/fast_texts.h"
#include "core/text/i18n.h"
#include "support/fast_json_test.h"
#include "support/field_table.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

#include <limits>
#include <string>
#include <vector>

using namespace quilta;

using namespace quilta::test;

namespace {

// An unset optional becomes an invalid QVariant, which differs from QVariant(false), so the tables
// can tell a missing flag from one that was sent as false.
QVariant opt(const std::optional<bool>& v) { return v ? QVariant(*v) : QVariant(); }

// A field of the record by its name, for the tables below.
QVariant field(const ChatUser& u, const QString& name) {
    // The names are those of the accessors, not of the JSON keys: the row for 'handle' asks for
    // "contactHandle".
    const QHash<QString, std::function<QVariant(const ChatUser&)>> get{
        {"id", [](const ChatUser& u) { return QVariant(u.id()); }},
        {"name", [](const ChatUser& u) { return QVariant(u.name()); }},
        {"email", [](const ChatUser& u) { return QVariant(u.email()); }},
        {"avatarUrl", [](const ChatUser& u) { return QVariant(u.avatarUrl()); }},
        {"role", [](const ChatUser& u) { return QVariant(u.role()); }},
        {"presence", [](const ChatUser& u) { return QVariant(u.presence()); }},
        {"manualPresence", [](const ChatUser& u) { return QVariant(u.manualPresence()); }},
        {"isBot", [](const ChatUser& u) { return QVariant(u.isBot()); }},
        {"isCallTest", [](const ChatUser& u) { return QVariant(u.isCallTest()); }},
        {"isAgent", [](const ChatUser& u) { return QVariant(u.isAgent()); }},
        {"isAiAgent", [](const ChatUser& u) { return opt(u.isAiAgent()); }},
        {"isPhoneRelay", [](const ChatUser& u) { return QVariant(u.isPhoneRelay()); }},
        {"isGuest", [](const ChatUser& u) { return QVariant(u.isGuest()); }},
        {"roleLabels", [](const ChatUser& u) {
             // Copied into a QVariantMap so that it compares directly with the maps written in the
             // table.
             QVariantMap m;
             for (auto it = u.roleLabels().begin(); it != u.roleLabels().end(); ++it) m.insert(it.key(), it.value());
             return QVariant(m);
         }},
        {"departmentName", [](const ChatUser& u) { return QVariant(u.departmentName()); }},
        {"phone", [](const ChatUser& u) { return QVariant(u.phone()); }},
        {"agentIcon", [](const ChatUser& u) { return QVariant(u.agentIcon()); }},
        {"agentSpecialty", [](const ChatUser& u) { return QVariant(u.agentSpecialty()); }},
        {"lastSeenAt", [](const ChatUser& u) { return QVariant(u.lastSeenAt()); }},
        {"conversationId", [](const ChatUser& u) { return QVariant(u.conversationId()); }},
        {"contactScope", [](const ChatUser& u) { return QVariant(u.contactScope()); }},
        {"contactStatus", [](const ChatUser& u) { return QVariant(u.contactStatus()); }},
        {"contactHandle", [](const ChatUser& u) { return QVariant(u.contactHandle()); }},
        {"companyName", [](const ChatUser& u) { return QVariant(u.companyName()); }},
    };
    // A name that is not in the map yields an empty std::function, and calling that throws, so a
    // mistyped field name in a row cannot pass unnoticed.
    return get.value(name)(u);
}

// A user with each field of the record present, in deliberately mixed forms: flags as numbers,
// texts and booleans, an id as text, and a key the record does not know. Jq takes the single
// quotes in place of escaped double ones.
const QByteArray kFullUser = "{"
"  'id': 9, 'name': 'Ana Souza', 'email': 'ana@example.com', 'avatar_url': '/a/9.jpg', 'role': 'ADMIN',"
"  'presence': 'away', 'manual_status': 'Online', 'is_bot': 0, 'is_call_test': 1, 'is_agent': 'true',"
"  'is_ai_agent': false, 'is_phone_relay': true, 'is_guest': '0',"
"  'role_labels': {'jp': '管理者', 'en': 'Admin', 'pt': 'Administradora'},"
"  'department_name': 'Sales', 'phone': '+55 11 5555', 'agent_icon': 'robot', 'agent_specialty': 'billing',"
"  'last_seen_at': '2024-05-01 09:00:00', 'conversation_id': '321', 'contact_scope': 'personal',"
"  'contact_status': 'accepted', 'handle': 'ana', 'company_name': 'ACME', 'unknown': [1, 2]"
"}";

}  // namespace

class TestChatUser : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() and cleanup() around each test function and each data row, so a language
    // set in one row cannot reach the next.
    void init() { AppLang::code().set(QStringLiteral("en")); }
    void cleanup() { AppLang::resetForTest(); }

    // Each row gives a JSON text, the name of a field and the value it must have. Where several
    // keys can fill one field, the rows also fix which of them wins.
    void reads_data() {
        fieldTableColumns();
        const auto row = &fieldRow;
        row("id from user_id text", "{'user_id':'17','full_name':'Rui'}", "id", qint64(17));
        row("name from full_name", "{'user_id':'17','full_name':'Rui'}", "name", "Rui");
        row("null id counts as absent", "{'id':null,'user_id':17}", "id", qint64(17));
        // Only null or a missing key passes the search on to the next name. The text 'abc' is
        // present, so it is used and reads as 0, and user_id is not looked at.
        row("unreadable id does not fall through", "{'id':'abc','user_id':17}", "id", qint64(0));
        row("id from a real number", "{'id':4.9}", "id", qint64(4));
        // The double is far beyond qint64, and a plain cast of it would be undefined, so the
        // largest value is expected.
        row("huge id clamps", "{'id':1e300}", "id", std::numeric_limits<qint64>::max());
        // Texts with a 0x prefix are read as hexadecimal: 1 * 16 + 10 = 26.
        row("hex id", "{'id':'0x1A'}", "id", qint64(26));
        row("name from display_name", "{'name':null,'full_name':null,'display_name':'D'}", "name", "D");
        // An empty text is a value as well, so full_name does not replace it.
        row("empty name is kept", "{'name':'','full_name':'F'}", "name", "");
        row("name not trimmed", "{'name':'  x '}", "name", "  x ");
        // The text 'null' reads as empty yet still counts as present, so the name is not taken
        // from full_name.
        row("name the text null", "{'name':'null','full_name':'F'}", "name", "");
        row("numeric name", "{'name':12}", "name", "12");
        row("avatar alias", "{'avatar':'/b.png'}", "avatarUrl", "/b.png");
        row("avatarUrl alias", "{'avatar_url':null,'avatarUrl':'/c.png'}", "avatarUrl", "/c.png");
        row("presence from status", "{'status':'busy'}", "presence", "busy");
        row("presence kept as sent", "{'presence':' Online '}", "presence", " Online ");
        // A manual status is trimmed and compared without regard to case, and online becomes
        // available. The plain presence above is kept exactly as sent.
        row("manual status online", "{'manual_status':' Online '}", "manualPresence", "available");
        // Unlike the name, an empty manual status does pass on to the next key; OFFLINE then
        // becomes invisible.
        row("empty manual status falls to manual_presence", "{'manual_status':'','manual_presence':'OFFLINE'}",
            "manualPresence", "invisible");
        row("null manual status", "{'manual_status':null,'manual_presence':'online'}", "manualPresence", "available");
        row("manual busy", "{'manual_presence':'busy'}", "manualPresence", "busy");
        row("manual number", "{'manual_status':5}", "manualPresence", "5");
        // Either sign is enough: the role makes the user a bot even when the flag says false.
        row("role bot beats is_bot false", "{'role':'bot','is_bot':false}", "isBot", true);
        row("role BOT with spaces is not a bot", "{'role':'bot '}", "isBot", false);
        row("is_bot text 1", "{'is_bot':'1'}", "isBot", true);
        row("is_call_test", "{'is_call_test':'true'}", "isCallTest", true);
        // A number other than 0 counts as true, as the 1.5 for the phone relay does below.
        row("is_agent 2", "{'is_agent':2}", "isAgent", true);
        // This flag has three states. Missing and null leave it unset, while 0 or an unknown word
        // sets it to false.
        row("ai agent missing", "{}", "isAiAgent", QVariant());
        row("ai agent null", "{'is_ai_agent':null}", "isAiAgent", QVariant());
        row("ai agent 0", "{'is_ai_agent':0}", "isAiAgent", false);
        row("ai agent text", "{'is_ai_agent':'TRUE'}", "isAiAgent", true);
        row("ai agent unknown word", "{'is_ai_agent':'yes'}", "isAiAgent", false);
        // Among texts only 1 and true, in either case, switch a flag on; 'yes' is simply another
        // word.
        row("guest yes is false", "{'is_guest':'yes'}", "isGuest", false);
        row("phone relay", "{'is_phone_relay':1.5}", "isPhoneRelay", true);
        // Labels are turned into texts one by one, and a null label stays in the map as an empty
        // text instead of being dropped.
        row("role labels coerced", "{'role_labels':{'en':5,'pt':null,'ja':true}}", "roleLabels",
            QVariantMap{{"en", "5"}, {"pt", ""}, {"ja", "true"}});
        row("role labels not a map", "{'role_labels':['a']}", "roleLabels", QVariantMap());
        row("last seen alias", "{'presence_updated_at':'2024-01-01'}", "lastSeenAt", "2024-01-01");
        row("conversation id text", "{'conversation_id':' 44 '}", "conversationId", qint64(44));
        row("conversation id junk", "{'conversation_id':{'a':1}}", "conversationId", qint64(0));
        row("handle alias", "{'handle':'ana'}", "contactHandle", "ana");
        row("contact_handle first", "{'contact_handle':'c','handle':'h'}", "contactHandle", "c");
        // A list where a text is expected is kept as its JSON text.
        row("email list", "{'email':[1]}", "email", "[1]");
        row("department", "{'department_name':'Ops'}", "departmentName", "Ops");
        row("phone number", "{'phone':5511}", "phone", "5511");
        row("agent icon", "{'agent_icon':'bot'}", "agentIcon", "bot");
        row("agent specialty", "{'agent_specialty':'tax'}", "agentSpecialty", "tax");
        row("contact scope", "{'contact_scope':'personal'}", "contactScope", "personal");
        row("contact status", "{'contact_status':'pending'}", "contactStatus", "pending");
        row("company", "{'company_name':'ACME'}", "companyName", "ACME");
        row("role", "{'role':'MEMBER'}", "role", "MEMBER");
        row("role Bot in mixed case is a bot", "{'role':'Bot'}", "isBot", true);
        // The wide letters look like BOT but are other code points, so ignoring case must not make
        // them equal.
        row("role BOT in wide letters is not a bot", "{'role':'\uff22\uff2f\uff34'}", "isBot", false);
        row("is_agent text True", "{'is_agent':'True'}", "isAgent", true);
        row("is_agent text FALSE", "{'is_agent':'FALSE'}", "isAgent", false);
        row("is_agent text TRUE in wide letters", "{'is_agent':'\uff34\uff32\uff35\uff25'}", "isAgent", false);
        row("is_agent text 1 with a space", "{'is_agent':' 1'}", "isAgent", false);
        row("is_ai_agent empty text", "{'is_ai_agent':''}", "isAiAgent", false);
        // Mixes escaped and plain letters. The two escapes at the end of the name are a surrogate
        // pair and must come out as one character outside the basic plane.
        row("texts in other scripts", "{'name':'Jo\\u00e3o \\u5c71\\u7530 \\ud83d\\ude00','email':'\u00e9@x.pt'}", "name",
            QString::fromUtf8("Jo\u00e3o \u5c71\u7530 \xF0\x9F\x98\x80"));
        // U+FEFF is dropped by Qt only at the start of a text; inside one it has to survive both
        // readers.
        row("a text with a mark inside", "{'phone':'1\\ufeff2','email':'x'}", "phone", QString::fromUtf16(u"1\ufeff2"));
        // Empty texts take their place among filled ones, which would show up a fast reader that
        // gives a field the text of its neighbour.
        row("empty texts beside texts", "{'name':'','email':'e','phone':'','avatar':'a','handle':'null'}", "avatarUrl", "a");
    }
    void reads() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const ChatUser u = ChatUser::fromJson(Jq(json));
        // The local variable hides the helper function of the same name, hence the leading colons.
        QCOMPARE(::field(u, field), expected);
        // Straight from simdjson's parse of the same text: the same record.
        const ChatUser fast = ChatUser::fromFast(Fq(json));
        QCOMPARE(::field(fast, field), expected);
        // Compares the whole record, so a difference between the readers shows even in a field the
        // row does not ask about.
        QCOMPARE(fast.fields(), u.fields());
    }

    void emptyUserAndBadInput_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("none") << QJsonValue();
        QTest::newRow("list") << Jq("[1,2]");
        QTest::newRow("text") << Jq("\"user\"");
        QTest::newRow("number") << Jq("5");
        QTest::newRow("empty map") << Jq("{}");
        // Qt refuses the cut-off text and returns a null document, whose object() is empty. No
        // part of the user, not even the id 5, gets through.
        QTest::newRow("truncated") << QJsonValue(QJsonDocument::fromJson("{\"id\": 5, \"name\": \"A").object());
        QTest::newRow("all nulls") << Jq("{'id':null,'name':null,'email':null,'role_labels':null,'is_bot':null}");
    }
    void emptyUserAndBadInput() {
        QFETCH(QJsonValue, value);
        const ChatUser u = ChatUser::fromJson(value);
        // Bad input yields the default record, not an error, so a caller that must tell the two
        // apart has to check the JSON itself.
        QCOMPARE(u.fields(), ChatUser::Fields{});
        QCOMPARE(u, ChatUser());
        QCOMPARE(u.presenceState(), std::nullopt);
    }

    void wrongTypesEverywhereNeverCrash() {
        // Every modelled key holding each kind of junk.
        const QStringList keys{"id", "user_id", "name", "full_name", "display_name", "email", "avatar_url", "avatar",
                               "avatarUrl", "role", "presence", "status", "manual_status", "manual_presence", "is_bot",
                               "is_call_test", "is_agent", "is_ai_agent", "is_phone_relay", "is_guest", "role_labels",
                               "department_name", "phone", "agent_icon", "agent_specialty", "last_seen_at",
                               "presence_updated_at", "conversation_id", "contact_scope", "contact_status",
                               "contact_handle", "handle", "company_name"};
        QJsonValue deep = QJsonArray{1};
        // Wraps the value 200 objects deep, to try the code that turns a nested value into text.
        for (int i = 0; i < 200; ++i) deep = QJsonObject{{"n", deep}};
        // Covers each JSON kind plus the edges: numbers near the ends of double, the largest
        // qint64, an empty text and a text that holds a zero character.
        const QList<QJsonValue> junk{QJsonValue(), Jq("[]"), Jq("{}"), Jq("1e308"), Jq("-1e308"), Jq("\"\""),
                                     Jq("\"\\u0000\""), Jq("true"), deep, Jq("9223372036854775807")};
        for (const QJsonValue& v : junk) {
            QJsonObject m;
            // The same junk goes under all keys at once, so it also meets the lookups that choose
            // between several names.
            for (const QString& k : keys) m.insert(k, v);
            const ChatUser u = ChatUser::fromJson(m);
            QVERIFY(ChatUser::fromFast(Fq(QJsonDocument(m).toJson(QJsonDocument::Compact))).fields() == u.fields());
            // Goes through JSON text and not only through objects, as a stored user would, so the
            // escaping is tested as well.
            const ChatUser back = ChatUser::fromJson(QJsonDocument::fromJson(u.toJson().toJsonText()).object());
            ChatUser::Fields expected = u.fields();
            // The last-seen time is read but never written, so it is the one field that may differ
            // after the round trip.
            expected.lastSeenAt.clear();
            QVERIFY2(back.fields() == expected, compactJson(v).left(80).constData());
        }
    }

    void toJsonKeyOrder() {
        const ChatUser u = ChatUser::fromJson(Jq(kFullUser));
        // The output is ordered, so the positions are compared too. The input's 'handle' leaves as
        // contact_handle, its manual status as manual_presence, and the unknown key is gone.
        QCOMPARE(u.toJson().keys(),
                 (QStringList{"id", "name", "email", "avatar_url", "role", "presence", "manual_presence", "is_bot",
                              "is_call_test", "is_agent", "is_ai_agent", "is_phone_relay", "is_guest", "role_labels",
                              "department_name", "phone", "agent_icon", "agent_specialty", "conversation_id",
                              "contact_scope", "contact_status", "contact_handle", "company_name"}));
        QCOMPARE(u.toJson().value("manual_presence").toString(), QStringLiteral("available"));
        QCOMPARE(u.toJson().value("conversation_id").toInteger(), 321);
    }

    void toJsonLeavesOutUnsetOptionalKeys() {
        const ChatUser u = ChatUser::fromJson(Jq("{'id':3,'name':'B','last_seen_at':'x','is_guest':true}"));
        // The whole text is compared. False flags are not treated alike: is_bot is written as
        // false, while is_agent, false here too, is left out. The last-seen time is given and
        // still does not appear.
        QCOMPARE(u.toJson().toJsonText(),
                 dq("{'id':3,'name':'B','email':'','avatar_url':'','role':'','presence':'',"
                            "'manual_presence':'','is_bot':false,'is_guest':true,'role_labels':{},"
                            "'department_name':'','phone':'','agent_icon':'','agent_specialty':'',"
                            "'conversation_id':0}"));
        // is_ai_agent false is a value, not absence.
        QVERIFY(ChatUser::fromJson(Jq("{'is_ai_agent':0}")).toJson().contains("is_ai_agent"));
        QCOMPARE(ChatUser::fromJson(Jq("{'is_ai_agent':0}")).toJson().value("is_ai_agent"), QJsonValue(false));
    }

    void roundTripLosesOnlyLastSeen() {
        const ChatUser u = ChatUser::fromJson(Jq(kFullUser));
        QCOMPARE(u.lastSeenAt(), QStringLiteral("2024-05-01 09:00:00"));
        const ChatUser back = ChatUser::fromJson(QJsonDocument::fromJson(u.toJson().toJsonText()).object());
        ChatUser::Fields expected = u.fields();
        expected.lastSeenAt.clear();
        QCOMPARE(back.fields(), expected);
        // The stored form is a fixed point.
        QCOMPARE(back.toJson(), u.toJson());
    }

    void copyWith() {
        const ChatUser u = ChatUser::fromJson(Jq("{'id':1,'name':'A','presence':'online','manual_status':'busy'}"));
        QCOMPARE(u.presenceState(), QStringLiteral("online"));
        // Only the members named in the braces are replaced. The word is kept as given, and the
        // state is derived from it: Ausente counts as away.
        const ChatUser away = u.copyWith({.presence = QStringLiteral("Ausente")});
        QCOMPARE(away.presence(), QStringLiteral("Ausente"));
        QCOMPARE(away.presenceState(), QStringLiteral("away"));
        QCOMPARE(away.manualPresence(), QStringLiteral("busy"));
        QCOMPARE(u.presence(), QStringLiteral("online"));  // the original is untouched
        const ChatUser manual = u.copyWith({.manualPresence = QStringLiteral("invisible")});
        QCOMPARE(manual.manualPresence(), QStringLiteral("invisible"));
        QCOMPARE(manual.presence(), QStringLiteral("online"));
        QCOMPARE(u.copyWith({}), u);
        // An empty text given on purpose clears the presence, which is not the same as leaving the
        // member out, as in the line above.
        QCOMPARE(u.copyWith({.presence = QString()}).presenceState(), std::nullopt);
    }

    void presenceState_data() {
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QVariant>("state");
        // An empty presence means that no state is known. A word that is there but not recognised
        // gives "offline".
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("online") << "online" << QVariant("online");
        QTest::newRow("Available") << "Available" << QVariant("online");
        QTest::newRow("AWAY") << "AWAY" << QVariant("away");
        QTest::newRow("Ausente") << "Ausente" << QVariant("away");
        QTest::newRow("busy") << "busy" << QVariant("busy");
        // The word is compared without trimming, so one leading space is enough to turn busy into
        // offline.
        QTest::newRow("untrimmed busy") << " busy" << QVariant("offline");
        QTest::newRow("dnd code") << "dnd" << QVariant("offline");
        QTest::newRow("offline") << "offline" << QVariant("offline");
        QTest::newRow("BUSY") << "BUSY" << QVariant("busy");
        QTest::newRow("online in wide letters") << QString::fromUtf16(u"\uff4f\uff4e\uff4c\uff49\uff4e\uff45")
                                                << QVariant("offline");
        QTest::newRow("ausente with a dotted I") << QString::fromUtf16(u"AUSENTE\u0130") << QVariant("offline");
    }
    void presenceState() {
        QFETCH(QString, presence);
        QFETCH(QVariant, state);
        const auto s = ChatUser::fromJson(QJsonObject{{"presence", presence}}).presenceState();
        QCOMPARE(s ? QVariant(*s) : QVariant(), state);
    }

    void clientManualPresence_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("online") << Jq("\" ONLINE \"") << "available";
        QTest::newRow("offline") << Jq("\"Offline\"") << "invisible";
        // Words other than online and offline pass through, but in lower case.
        QTest::newRow("away") << Jq("\"Away\"") << "away";
        QTest::newRow("none") << QJsonValue() << "";
        QTest::newRow("text null") << Jq("\"null\"") << "";
        QTest::newRow("number") << Jq("3") << "3";
        QTest::newRow("bool") << Jq("true") << "true";
    }
    // Takes the raw JSON value, so the conversion to text is part of what is tested: 3 becomes
    // "3", while null and the text "null" both become empty.
    void clientManualPresence() {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        QCOMPARE(ChatUser::clientManualPresence(value), expected);
    }

    void roleLabel_data() {
        QTest::addColumn<QByteArray>("labels");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("expected");
        // Japanese labels are looked up under 'jp', not under the language code, so the 'ja' entry
        // is passed over and English is used.
        QTest::newRow("ja reads jp only") << QByteArray("{'ja':'管理','en':'Admin'}") << "ja" << "Admin";
        QTest::newRow("ja via jp") << QByteArray("{'jp':'管理','en':'Admin'}") << "ja" << "管理";
        QTest::newRow("pt") << QByteArray("{'pt':'Adm','en':'Admin'}") << "pt" << "Adm";
        QTest::newRow("extra language reads en") << QByteArray("{'pt':'Adm','en':'Admin'}") << "vi" << "Admin";
        // Portuguese is the next choice when the English label is missing as well.
        QTest::newRow("en missing reads pt") << QByteArray("{'pt':'Adm'}") << "en" << "Adm";
        // An empty label that is present is used as it is; only a missing key leads on to English.
        QTest::newRow("empty value wins") << QByteArray("{'es':'','en':'Admin'}") << "es" << "";
        // Other languages are not searched, so a lone 'jp' label gives an English reader an empty
        // text.
        QTest::newRow("none") << QByteArray("{'jp':'x'}") << "en" << "";
    }
    void roleLabel() {
        QFETCH(QByteArray, labels);
        QFETCH(QString, lang);
        QFETCH(QString, expected);
        const ChatUser u = ChatUser::fromJson(QJsonObject{{"role_labels", Jq(labels)}});
        QCOMPARE(u.roleLabel(lang), expected);
    }

    // Users read one after another share equal label maps; each still reads its own labels, also
    // where two maps' keys and labels run together into the same letters, a key repeats, a label
    // is not a text, and more distinct maps come than are kept.
    void labelsOfUsersReadInARow() {
        // The first two maps both run together as "abc", so a comparison of joined letters would
        // mix them up. The repeated 'en' and the pair 7 and '7' are further inputs that must not
        // be served from a neighbour's map.
        const QList<QByteArray> labels{
            "{'a':'bc'}", "{'ab':'c'}", "{'a':'bc'}", "{'en':'Admin','en':'Owner'}", "{'en':'Admin'}",
            "{'en':7}", "{'en':'7'}", "{'en':'null'}", "{'pt':'Membro','en':'Member'}", "{'en':'Member','pt':'Membro'}",
            "{'x':'1'}", "{'x':'2'}", "{'x':'3'}", "{'x':'4'}", "{'x':'5'}", "{'a':'bc'}", "{}", "{'en':'Admin'}",
        };
        // The second round starts with whatever the first one left behind, so maps that were
        // replaced and maps that were kept are both met again.
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray& l : labels) {
                const QByteArray json = "{'id': 1, 'role_labels': " + l + "}";
                // The Qt reader is the yardstick for what each user's own labels are.
                QCOMPARE(ChatUser::fromFast(Fq(json)).roleLabels(), ChatUser::fromJson(Jq(json)).roleLabels());
            }
        }
    }

    // Roles, statuses and departments read one after another are shared texts; each user still
    // reads its own, with more distinct values than are kept and values that begin alike.
    void wordsOfUsersReadInARow() {
        QList<QByteArray> roles{"MEMBER", "MEMBERS", "MEMBER", "", "null", "BOT", "bot", "a-very-long-role-name-beyond-the-kept-size"};
        // Gives 150 different roles, each seen twice: ROLE0 comes at i = 0 and again at i = 150,
        // with 149 others between.
        for (int i = 0; i < 300; ++i) roles.append("ROLE" + QByteArray::number(i % 150));
        // Beyond sixteen letters, with the same first and last eight.
        roles.append({"department-A-of-the-east", "department-B-of-the-east", "department-A-of-the-east"});
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray& role : roles) {
                // The same word goes into four fields of one user, so each of them has to find its
                // own text.
                const QByteArray json = "{'id': 1, 'role': '" + role + "', 'presence': '" + role + "', 'department_name': '"
                                        + role + "', 'contact_scope': '" + role + "'}";
                const ChatUser fast = ChatUser::fromFast(Fq(json));
                QCOMPARE(fast.fields(), ChatUser::fromJson(Jq(json)).fields());
                // Checked against the input too, since the comparison above would not notice a
                // mistake that both readers make.
                QCOMPARE(fast.role(), role == "null" ? QString() : QString::fromUtf8(role));
            }
        }
    }

    // The texts of a user read the fast way share one block; each is still a text of its own.
    void textsOfAUserShareOneBlock() {
        const ChatUser u = ChatUser::fromFast(Fq("{'name':'Ana','email':'a\\u00e9@x','avatar_url':'/a.jpg','phone':'9'}"));
        // The email begins right behind the name and its closing zero: "Ana" takes three units and
        // the zero one, so it starts four units on.
        QCOMPARE(u.email().constData(), u.name().constData() + u.name().size() + 1);
        // Each text must end in a zero of its own, because code that takes utf16() as a terminated
        // string would otherwise read on into the next field.
        for (const QString* s : {&u.name(), &u.email(), &u.avatarUrl(), &u.phone()})
            QCOMPARE(s->utf16()[s->size()], u'\0');
        QString name = u.name();
        // The copy has to move to memory of its own before it grows. Six letters added in place
        // would run over the email that follows.
        name += QStringLiteral(" Souza");
        name[0] = QLatin1Char('E');
        QCOMPARE(name, QStringLiteral("Ena Souza"));
        QCOMPARE(u.name(), QStringLiteral("Ana"));
        QCOMPARE(u.email(), QString::fromUtf8("a\u00e9@x"));
        // The last text of the block left alone changes in place without touching freed texts.
        QString last;
        {
            const ChatUser gone = ChatUser::fromFast(Fq("{'name':'Bo','email':'b@x'}"));
            // The copy must keep the shared block alive by itself, since the user it came from is
            // destroyed at the end of this scope.
            last = gone.name();
        }
        last.append(QStringLiteral("rrowed and kept"));
        QCOMPARE(last, QStringLiteral("Borrowed and kept"));
    }

    // The UTF-8 of a parsed reply to UTF-16 as QString::fromUtf8 reads it.
    void textsConvertAsQtConverts_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ascii") << QByteArray("hello");
        QTest::newRow("two bytes") << QByteArray("\xC3\xA9t\xC3\xA9");
        QTest::newRow("three bytes") << QByteArray("\xE5\xB1\xB1\xE7\x94\xB0");
        QTest::newRow("four bytes") << QByteArray("x\xF0\x9F\x98\x80y");
        QTest::newRow("leading mark") << QByteArray("\xEF\xBB\xBFhi");
        QTest::newRow("two leading marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFhi");
        // The literal is split because b is a hexadecimal digit and would otherwise be read as
        // part of the escape before it.
        QTest::newRow("mark after ascii") << QByteArray("a\xEF\xBB\xBF" "b");
        // The length is given explicitly, as the constructor would otherwise stop at the zero and
        // the case would test only "a".
        QTest::newRow("zero") << QByteArray("a\0b", 3);
    }
    void textsConvertAsQtConverts() {
        QFETCH(QByteArray, utf8);
        // One unit per input byte is always enough: one, two or three bytes become a single unit,
        // and four bytes become two.
        std::u16string out(size_t(utf8.size()), u'?');
        char16_t* end = detail::FastTexts::convert(std::string_view(utf8.constData(), size_t(utf8.size())), out.data());
        // The returned end gives the length, so the unused rest of the buffer, still filled with
        // question marks, is not compared.
        QCOMPARE(QString(reinterpret_cast<const QChar*>(out.data()), end - out.data()), QString::fromUtf8(utf8));
    }

    // A key table finds each of its keys and nothing else: keys of every length, keys that share
    // their first and last eight letters, a key's prefix.
    void keyTableFindsItsKeysOnly() {
        // Lengths 1 to 5, 8, 9, 16, 17, 19 and 21 fall on both sides of eight and sixteen letters.
        // The two longest begin and end with the same eight.
        const std::vector<std::string> names{"a", "ab", "abc", "abcd", "abcde", "abcdefgh", "abcdefghi",
                                             "abcdefgh_X_abcdefgh", "abcdefghXXXXXabcdefgh", "0123456789abcdef",
                                             "0123456789abcdefg"};
        // The pointers lead into the strings of names, which stay unchanged until the end of the
        // test. The order matters, because find() returns the position in this list.
        const FastKeyTable table({names[0].c_str(), names[1].c_str(), names[2].c_str(), names[3].c_str(),
                                  names[4].c_str(), names[5].c_str(), names[6].c_str(), names[7].c_str(),
                                  names[8].c_str(), names[9].c_str(), names[10].c_str()});
        for (std::size_t i = 0; i < names.size(); ++i) QCOMPARE(table.find(names[i]), int(i));
        // Near misses: lengths 6 and 7 that no key has, texts that differ from a key in one middle
        // letter or only in case, and a key without its last letter. Each must give -1, not the
        // closest key.
        for (const char* miss : {"", "b", "abcdef", "abcdefg", "abcdefgh_Y_abcdefgh", "abcdefghYXXXXabcdefgh",
                                 "0123456789abcdeF", "abcdefgh_X_abcdefg"})
            QCOMPARE(table.find(miss), -1);
        QVERIFY(FastKeyTable::same("abcdefgh_X_abcdefgh", "abcdefgh_X_abcdefgh"));
        QVERIFY(!FastKeyTable::same("abcdefgh_X_abcdefgh", "abcdefgh_Y_abcdefgh"));
        QVERIFY(!FastKeyTable::same("abc", "abd"));
        QVERIFY(FastKeyTable::same("", ""));
    }

    void isPersonal() {
        QVERIFY(ChatUser::fromJson(Jq("{'contact_scope':'personal'}")).isPersonal());
        // The scope is compared with regard to case, unlike the bot role.
        QVERIFY(!ChatUser::fromJson(Jq("{'contact_scope':'Personal'}")).isPersonal());
        QVERIFY(!ChatUser().isPersonal());
    }

    void directBuild() {
        ChatUser::Fields f;
        f.id = 7;
        f.name = QStringLiteral("Bot");
        f.presence = QStringLiteral("busy");
        const ChatUser u(f);
        QCOMPARE(u.id(), 7);
        QCOMPARE(u.presenceState(), QStringLiteral("busy"));
        // A user built from fields must survive the trip through toJson() as well, not only one
        // that was read from JSON.
        QCOMPARE(ChatUser::fromJson(u.toJson().toJsonObject()), u);
    }
};
QUILTA_TEST(TestChatUser)

class TestAssistantAgent : public QObject {
    Q_OBJECT
private slots:
    void fromJson_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("userId");  // 0: none
        QTest::addColumn<QString>("name");
        QTest::newRow("agent") << Jq("{'user_id':'12','name':'Quilta AI'}") << qint64(12) << "Quilta AI";
        QTest::newRow("no name") << Jq("{'user_id':3}") << qint64(3) << "";
        // An agent needs an id above 0. With 0 the whole result is empty, even though a name was
        // sent.
        QTest::newRow("zero id") << Jq("{'user_id':0,'name':'x'}") << qint64(0) << "";
        QTest::newRow("negative id") << Jq("{'user_id':-4}") << qint64(0) << "";
        // Only user_id is read here, whereas a chat user takes 'id' first.
        QTest::newRow("id key ignored") << Jq("{'id':4}") << qint64(0) << "";
        QTest::newRow("list") << Jq("[1]") << qint64(0) << "";
        QTest::newRow("none") << QJsonValue() << qint64(0) << "";
    }
    void fromJson() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, userId);
        QFETCH(QString, name);
        const auto a = AssistantAgent::fromJson(value);
        // An id of 0 in the table stands for no agent at all, so there is nothing further to read
        // and the test ends here.
        if (userId == 0) {
            QVERIFY(!a);
            return;
        }
        QVERIFY(a);
        QCOMPARE(a->userId(), userId);
        QCOMPARE(a->name(), name);
    }
};
QUILTA_TEST(TestAssistantAgent)

#include "test_chat_user.moc"
