/*
 * Checks that a conversation record, its helper functions and the group list item read JSON of
 * mixed quality into the expected values. Most cases are table rows: a _data slot lists a JSON
 * text, a field name and the expected value, and readBothWays() reads the text through Qt's JSON
 * and through simdjson, then requires both records to agree. field() looks a getter up by name,
 * and typed() flattens a record into one map so that two records can be compared whole. Further
 * cases cover writing back, copying with changes, sharing of lazily made data between threads, and
 * junk input. The interface language is shared state, so the classes whose results depend on it
 * set it before a case and reset it afterwards.
 */
#include "core/models/conversation.h"
#include "core/text/i18n.h"
#include "support/fast_json_test.h"
#include "support/field_table.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

#include <array>
#include <limits>
#include <thread>
#include <vector>

using namespace quilta;

using namespace quilta::test;

namespace {

// A text that holds a list, a plain value or null gives an empty object here, because toObject()
// falls back to one. Helpers under test therefore see "no keys" and not an error.
QJsonObject O(const QByteArray& text) { return Jq(text).toObject(); }

// An empty optional becomes an invalid QVariant, which keeps "no assignee" apart from "assignee 0"
// in the tables: the first expects QVariant(), the second qint64(0).
template <class T>
QVariant opt(const std::optional<T>& v) { return v ? QVariant::fromValue(*v) : QVariant(); }

// Fields and derived values by name, for the tables below.
QVariant field(const Conversation& c, const QString& name) {
    using F = std::function<QVariant(const Conversation&)>;
    // Built once, on the first call, and shared by later ones. The functions capture nothing and
    // work on the record passed in, so no state leaks from one row to the next. A getter needs an
    // entry here before a table row can name it.
    static const QHash<QString, F> get{
        {"id", [](const Conversation& c) { return QVariant(c.id()); }},
        {"type", [](const Conversation& c) { return QVariant(c.type()); }},
        {"source", [](const Conversation& c) { return QVariant(c.source()); }},
        {"name", [](const Conversation& c) { return QVariant(c.name()); }},
        {"otherUserId", [](const Conversation& c) { return c.otherUser() ? QVariant(c.otherUser()->id()) : QVariant(); }},
        {"lastMessageAt", [](const Conversation& c) { return QVariant(c.lastMessageAt()); }},
        {"lastMessagePreview", [](const Conversation& c) { return QVariant(c.lastMessagePreview()); }},
        {"unreadCount", [](const Conversation& c) { return QVariant(c.unreadCount()); }},
        {"muted", [](const Conversation& c) { return QVariant(c.muted()); }},
        {"isParticipant", [](const Conversation& c) { return QVariant(c.isParticipant()); }},
        {"otherLastReadMessageId", [](const Conversation& c) { return QVariant(c.otherLastReadMessageId()); }},
        {"siteStatus", [](const Conversation& c) { return QVariant(c.siteStatus()); }},
        {"threadId", [](const Conversation& c) { return QVariant(c.threadId()); }},
        {"assignedUserId", [](const Conversation& c) { return opt(c.assignedUserId()); }},
        {"assignedUserName", [](const Conversation& c) { return QVariant(c.assignedUserName()); }},
        {"assigneeAvatar", [](const Conversation& c) { return QVariant(c.assigneeAvatar()); }},
        {"departmentName", [](const Conversation& c) { return QVariant(c.departmentName()); }},
        {"groupPhotoUrl", [](const Conversation& c) { return QVariant(c.groupPhotoUrl()); }},
        {"contextTitle", [](const Conversation& c) { return c.context() ? QVariant(c.context()->title()) : QVariant(); }},
        {"visitor", [](const Conversation& c) { return QVariant(c.visitor().toVariantMap()); }},
        {"isSite", [](const Conversation& c) { return QVariant(c.isSite()); }},
        {"isContext", [](const Conversation& c) { return QVariant(c.isContext()); }},
        {"isGroup", [](const Conversation& c) { return QVariant(c.isGroup()); }},
        {"isSelf", [](const Conversation& c) { return QVariant(c.isSelf()); }},
        {"displayName", [](const Conversation& c) { return QVariant(c.displayName()); }},
        {"avatarUrl", [](const Conversation& c) { return QVariant(c.avatarUrl()); }},
        {"avatarName", [](const Conversation& c) { return QVariant(c.avatarName()); }},
        {"avatarSeed", [](const Conversation& c) { return QVariant(c.avatarSeed()); }},
        {"counterpartId", [](const Conversation& c) { return opt(c.counterpartId()); }},
        {"listTab", [](const Conversation& c) { return QVariant(c.listTab()); }},
        {"groupNameNested", [](const Conversation& c) { return QVariant(c.groupNameNested()); }},
        {"isExternal", [](const Conversation& c) { return QVariant(c.isExternal()); }},
        {"isPortal", [](const Conversation& c) { return QVariant(c.isPortal()); }},
        {"externalKind", [](const Conversation& c) { return QVariant(c.externalKind()); }},
        {"externalParty", [](const Conversation& c) { return QVariant(c.externalParty()); }},
        {"externalRoleLabel", [](const Conversation& c) { return QVariant(c.externalRoleLabel()); }},
        {"externalDisplayName", [](const Conversation& c) { return QVariant(c.externalDisplayName()); }},
        {"externalPerson", [](const Conversation& c) { return QVariant(c.externalPerson()); }},
        {"portalUrl", [](const Conversation& c) { return QVariant(c.portalUrl()); }},
        {"externalAssigneeId", [](const Conversation& c) { return QVariant(c.externalAssigneeId()); }},
        {"hasHandoffGroup", [](const Conversation& c) { return QVariant(c.hasHandoffGroup()); }},
        {"flowStatus", [](const Conversation& c) { return QVariant(c.flowStatus()); }},
        {"flowBucket", [](const Conversation& c) { return QVariant(c.flowBucket()); }},
    };
    // A mistyped field name in a row stops here in a build with asserts. With asserts off, value()
    // would hand back an empty function and calling it throws std::bad_function_call.
    Q_ASSERT(get.contains(name));
    return get.value(name)(c);
}

// The typed values of a record, through its written form (keys sorted): equal for equal records.
QJsonObject typed(const Conversation& c) {
    // Going through QJsonObject drops the key order, so two records that differ just in the order
    // of their raw keys still compare equal. Tests that care about order compare keys() or
    // toJson() directly.
    QJsonObject o = c.toJson().toJsonObject();
    // Values kept only through the raw map are compared through the fields that read them.
    o.insert("~isParticipant", c.isParticipant());
    // The ~ prefix keeps these added entries from overwriting keys of the written record.
    // other_last_read_message_id, for one, may be there as the text '991' while this entry holds
    // the number that was read from it.
    o.insert("~otherLastRead", c.otherLastReadMessageId());
    o.insert("~threadId", c.threadId());
    o.insert("~department", c.departmentName());
    // An absent context is entered as null and a present one as its map, so a context with an
    // empty map would not pass for no context at all.
    o.insert("~context", c.context() ? QJsonValue(c.context()->raw()) : QJsonValue());
    o.insert("~visitor", c.visitor());
    o.insert("~external", c.external());
    return o;
}

// The row read from Qt's JSON and straight from simdjson's parse of the same text: the field is
// as expected both ways, and the two records are one (typed values and raw map).
void readBothWays(const QByteArray& json, const QString& name, const QVariant& expected) {
    // A QCOMPARE that fails returns from this helper alone, not from the slot that called it. The
    // calling slots have this call as their last step, so nothing runs on after a failure.
    const Conversation c = Conversation::fromJson(Jq(json));
    const Conversation f = Conversation::fromFast(Fq(json));
    // The named field is checked before the whole record, so a failing row first reports the value
    // it was written for and not a long difference between two maps.
    QCOMPARE(field(c, name), expected);
    QCOMPARE(field(f, name), expected);
    QCOMPARE(typed(f), typed(c));
    QCOMPARE(f.rawObject(), c.rawObject());
    // Equality is asked in both directions because the two operands were built by different
    // readers, and the comparison must not depend on which of them stands on the left.
    QVERIFY(f == c);
    QVERIFY(c == f);
}

// A portal conversation with awkward values on purpose: a count and ids as text, labels with
// spaces around them, an empty name that has to come from the group, and an assignee id of 0 next
// to an external assignee of '4'. Several tables rely on these exact values, so a change here has
// to be carried into their rows.
const QByteArray kPortal = "{"
"  'id': 501, 'type': 'group', 'source': '', 'name': '', 'unread_count': '2', 'muted': 0,"
"  'site_status': '', 'assignee': {'id': 0, 'name': 'Rui', 'avatar_url': '/u/4.jpg'},"
"  'external': {'kind': 'portal', 'party': 'client', 'display_name': '  ACME Ltd ', 'person': ' Joana ',"
"               'portal_url': 'https://portal.example/t/9', 'assigned_user_id': '4', 'has_group': '1',"
"               'status': 'Open', 'role_labels': {'pt': ' Cliente ', 'en': 'Client', 'jp': '顧客'}},"
"  'group': {'name': '  Sales  '}, 'thread_id': 9"
"}";

}  // namespace

// Qt Test runs each private slot as a case, and a slot named like another plus _data supplies its
// rows. Because Q_OBJECT is used inside a .cpp file, the generated .moc has to be included after
// the classes, at the end.
class TestConversation : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each row, not just once for the class. Fallback titles such as
    // "Group" and "Conversation" depend on the language, so the rows below may expect English
    // texts.
    void init() { AppLang::code().set(QStringLiteral("en")); }
    // Runs after a row even when it failed, so a language set inside a test does not carry over
    // into the next one.
    void cleanup() { AppLang::resetForTest(); }

    // Rows for values taken from the JSON itself: which key wins, what counts as absent, and how
    // text, real numbers and wrong types are converted.
    void reads_data() {
        fieldTableColumns();
        const auto row = &fieldRow;
        row("id", "{'id':'5'}", "id", qint64(5));
        // An explicit null counts as absent, so the alias conversation_id is read.
        row("id from conversation_id", "{'id':null,'conversation_id':6}", "id", qint64(6));
        // The choice between keys rests on presence, not on readability: 'x' is present, so id is
        // settled as 0 and the 6 in conversation_id is not used.
        row("id unreadable does not fall through", "{'id':'x','conversation_id':6}", "id", qint64(0));
        row("no type reads direct", "{}", "type", "direct");
        row("null type reads direct", "{'type':null}", "type", "direct");
        // The default "direct" replaces a missing or null type only. An empty text is a value and
        // stays, so code that looks at the type must cope with "".
        row("empty type stays empty", "{'type':''}", "type", "");
        row("source", "{'source':'site'}", "source", "site");
        // A name of two spaces is not empty, so it is kept as it is. The row after it shows the
        // other side: an empty name is replaced by the group's name, and that one is trimmed.
        row("name untrimmed", "{'name':'  '}", "name", "  ");
        row("empty name from group", "{'name':'','group':{'name':'  Sales  '}}", "name", "Sales");
        row("name from group_name", "{'group_name':' G '}", "name", "G");
        row("other user map", "{'other_user':{'user_id':'8'}}", "otherUserId", qint64(8));
        // A list is not searched for a map inside it. The record has no other user, although the
        // list holds one with id 8.
        row("other user not a map", "{'other_user':[{'id':8}]}", "otherUserId", QVariant());
        row("other user text", "{'other_user':'8'}", "otherUserId", QVariant());
        row("last message at", "{'last_message_at':'2024-05-01 09:00:00'}", "lastMessageAt", "2024-05-01 09:00:00");
        row("updated_at alias", "{'last_message_at':null,'updated_at':'u'}", "lastMessageAt", "u");
        row("preview alias", "{'last_message':'hi'}", "lastMessagePreview", "hi");
        row("preview first", "{'last_message_preview':'a','last_message':'b'}", "lastMessagePreview", "a");
        // Spaces around a number in text are ignored, so ' 3 ' reads as 3.
        row("unread text", "{'unread_count':' 3 '}", "unreadCount", qint64(3));
        // 1e40 is far above the largest qint64, about 9.2e18. The value is held at that maximum,
        // since a plain cast of such a double would be undefined behaviour.
        row("unread huge", "{'unread_count':1e40}", "unreadCount", std::numeric_limits<qint64>::max());
        row("muted text", "{'muted':'true'}", "muted", true);
        // Taking part is the default. Of these rows just the readable no, '0', turns it off; a
        // missing key, null and the unknown word 'maybe' leave it on, so an odd reply does not
        // shut the user out of a chat.
        row("participant missing", "{}", "isParticipant", true);
        row("participant text 0", "{'is_participant':'0'}", "isParticipant", false);
        row("participant null", "{'is_participant':null}", "isParticipant", true);
        row("participant unknown word", "{'is_participant':'maybe'}", "isParticipant", true);
        row("other last read", "{'other_last_read_message_id':'77'}", "otherLastReadMessageId", qint64(77));
        row("site status", "{'site_status':'open'}", "siteStatus", "open");
        // The fraction is cut off, not rounded: 12.9 gives 12.
        row("thread id", "{'thread_id':12.9}", "threadId", qint64(12));
        row("assignee text", "{'assigned_user_id':'12'}", "assignedUserId", qint64(12));
        row("assignee nested", "{'assignee':{'id':7}}", "assignedUserId", qint64(7));
        // No assignee key at all gives an empty optional, which differs from the 0 expected for
        // junk further down.
        row("assignee none", "{}", "assignedUserId", QVariant());
        row("assignee null falls to nested", "{'assigned_user_id':null,'assignee':{'id':3}}", "assignedUserId",
            qint64(3));
        // The key is present but unreadable, so the result is 0 and not "none". As with id, a bad
        // value does not make the reader look at the next source.
        row("assignee junk is 0", "{'assigned_user_id':'abc'}", "assignedUserId", qint64(0));
        row("assignee not a map", "{'assignee':7}", "assignedUserId", QVariant());
        row("assignee name nested", "{'assignee':{'name':'Rui'}}", "assignedUserName", "Rui");
        // The flat key is preferred to the nested map, the same order as for the assignee's id.
        row("assignee name flat first", "{'assigned_user_name':'A','assignee':{'name':'B'}}", "assignedUserName", "A");
        row("assignee avatar nested", "{'assignee':{'avatar_url':'/x'}}", "assigneeAvatar", "/x");
        row("department", "{'department_name':'Ops'}", "departmentName", "Ops");
        row("group photo", "{'group_photo_media_url':' /g.png '}", "groupPhotoUrl", "/g.png");
        row("context map", "{'context':{'title':'Demand 4'}}", "contextTitle", "Demand 4");
        // A context of the wrong type is dropped altogether, so context() tests false and the
        // table function returns an invalid QVariant without touching title().
        row("context not a map", "{'context':'x'}", "contextTitle", QVariant());
        row("visitor", "{'visitor':{'name':'V'}}", "visitor", QVariantMap{{"name", "V"}});
        // Unlike the context, the visitor has no "absent" state: a wrong type reads as an empty
        // map.
        row("visitor not a map", "{'visitor':[1]}", "visitor", QVariantMap());
    }
    // The fetched column called field hides the free function field() within this slot, so the
    // lookup by name is left to readBothWays().
    void reads() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        readBothWays(json, field, expected);
    }

    // Rows for values worked out from several fields at once. Many of them hold two competing
    // sources in one record, so that the row fixes which source wins.
    void derived_data() {
        fieldTableColumns();
        const auto row = &fieldRow;
        row("isSite", "{'source':'site'}", "isSite", true);
        // The source is compared with regard to case, unlike the status words in the flowBucket
        // rows at the end of this table.
        row("isSite case", "{'source':'Site'}", "isSite", false);
        row("isContext", "{'source':'context'}", "isContext", true);
        // isGroup
        row("group type", "{'type':'group'}", "isGroup", true);
        // For a record without another user, the mere presence of group_name marks a group, even
        // when it is empty. A null does not count as present.
        row("group_name without other user", "{'group_name':''}", "isGroup", true);
        row("null group_name", "{'group_name':null}", "isGroup", false);
        // Another user outweighs group_name, so this is a direct chat. The next row adds is_group,
        // which outweighs the other user in turn.
        row("group_name with other user", "{'group_name':'G','other_user':{'id':2}}", "isGroup", false);
        row("other user and is_group", "{'group_name':'G','other_user':{'id':2},'is_group':1}", "isGroup", true);
        row("plain direct", "{'other_user':{'id':2}}", "isGroup", false);
        // isSelf
        row("self type", "{'type':'self'}", "isSelf", true);
        row("is_self flag", "{'type':'direct','is_self':'1'}", "isSelf", true);
        row("not self", "{}", "isSelf", false);
        // displayName
        row("self title", "{'type':'self','name':'Me','other_user':{'id':5,'name':'Dud'}}", "displayName",
            "Me (notes)");
        // The context title comes before the name, but only when the source is 'context' and the
        // title is not empty; the two rows after this one take away one condition each and get
        // 'N'.
        row("context title", "{'source':'context','name':'N','context':{'title':'Demand'}}", "displayName", "Demand");
        row("context title needs source", "{'name':'N','context':{'title':'Demand'}}", "displayName", "N");
        row("empty context title", "{'source':'context','name':'N','context':{'title':''}}", "displayName", "N");
        // Only an empty name gives way to the other user's name. Two spaces are shown as they are,
        // in line with the untrimmed name above.
        row("two spaces name", "{'name':'  ','other_user':{'name':'O'}}", "displayName", "  ");
        row("other user name", "{'other_user':{'name':'Olga'}}", "displayName", "Olga");
        // A negative id marks the other user as standing for a group, so the name is taken by the
        // rules for group names, which trim it: ' Team ' becomes "Team".
        row("nested group name", "{'other_user':{'id':-3,'name':' Team '}}", "displayName", "Team");
        row("group fallback", "{'type':'group'}", "displayName", "Group");
        row("conversation fallback", "{}", "displayName", "Conversation");
        // avatar
        row("group avatar", "{'type':'group','group_photo_url':'/g','other_user':{'avatar_url':'/o'}}", "avatarUrl",
            "/g");
        // A group does not borrow the other user's picture. An empty address is the expected
        // answer, not '/o'.
        row("group without photo", "{'type':'group','other_user':{'avatar_url':'/o'}}", "avatarUrl", "");
        row("direct avatar", "{'other_user':{'avatar':'/o'}}", "avatarUrl", "/o");
        row("no avatar", "{}", "avatarUrl", "");
        // In a self chat the avatar follows the person ("Dud") while the title is the memo text.
        // Without a name the avatar falls back to that title, as the next row shows.
        row("self avatar name", "{'type':'self','other_user':{'id':5,'name':'Dud'}}", "avatarName", "Dud");
        row("self avatar name empty", "{'type':'self','other_user':{'id':5}}", "avatarName", "Me (notes)");
        row("avatar name is display name", "{'name':'N'}", "avatarName", "N");
        // The seed is the user's id 5, not the conversation's id 9. Without another user there is
        // just the 9 left to use.
        row("self seed", "{'id':9,'type':'self','other_user':{'id':5,'name':'Dud'}}", "avatarSeed", qint64(5));
        row("self seed without other user", "{'id':9,'type':'self'}", "avatarSeed", qint64(9));
        // A person's colour follows the person, as in message rows and calls.
        row("direct seed", "{'id':9,'other_user':{'id':5}}", "avatarSeed", qint64(5));
        // A group keeps the conversation's own id as seed even when another user is given, since
        // its avatar stands for no single person.
        row("group seed", "{'id':9,'type':'group','other_user':{'id':5}}", "avatarSeed", qint64(9));
        row("counterpart", "{'other_user':{'id':5}}", "counterpartId", qint64(5));
        // Group and self chats have no counterpart although other_user is filled, so a caller must
        // not take a filled other_user as proof of a one-to-one chat.
        row("no counterpart for group", "{'type':'group','other_user':{'id':5}}", "counterpartId", QVariant());
        row("no counterpart for self", "{'type':'self','other_user':{'id':5}}", "counterpartId", QVariant());
        row("no counterpart without user", "{}", "counterpartId", QVariant());
        // listTab
        row("tab from list_tab", "{'list_tab':'groups','source':'site'}", "listTab", "groups");
        // list_tab has to match a known tab exactly. 'Groups' does not, so the tab is worked out
        // from the source instead.
        row("unknown list_tab ignored", "{'list_tab':'Groups','source':'site'}", "listTab", "site");
        // The source is looked at before the type: a website chat of type 'group' belongs to
        // "site", and in the same way a context chat of type 'group' belongs to "context".
        row("tab site source", "{'source':'site','type':'group'}", "listTab", "site");
        row("tab site external", "{'external':{'kind':'site'}}", "listTab", "site");
        row("tab context source group", "{'source':'context','type':'group'}", "listTab", "context");
        row("tab groups", "{'type':'group'}", "listTab", "groups");
        row("tab chats", "{}", "listTab", "chats");
        // A portal chat is listed with the context chats; there is no tab value of its own for it
        // among these rows.
        row("tab portal", "{'external':{'kind':'portal'}}", "listTab", "context");
        row("tab context block", "{'context':{'id':1}}", "listTab", "context");
        row("tab external not a map", "{'external':'portal'}", "listTab", "chats");
        // external block
        row("external empty", "{'external':{}}", "isExternal", false);
        row("portal", kPortal, "isPortal", true);
        row("site is not portal", "{'external':{'kind':'site'}}", "isPortal", false);
        // A filled external block without a kind is taken as a portal, while an empty block, as in
        // the first of these rows, does not make the record external.
        row("no kind is portal", "{'external':{'party':'x'}}", "isPortal", true);
        row("external kind", kPortal, "externalKind", "portal");
        row("external party", kPortal, "externalParty", "client");
        row("external display name trimmed", kPortal, "externalDisplayName", "ACME Ltd");
        row("external person trimmed", kPortal, "externalPerson", "Joana");
        row("portal url", kPortal, "portalUrl", "https://portal.example/t/9");
        // The id comes from assigned_user_id inside the external block. The assignee map of the
        // same record has id 0 and plays no part here.
        row("external assignee", kPortal, "externalAssigneeId", qint64(4));
        row("handoff group", kPortal, "hasHandoffGroup", true);
        row("role label en", kPortal, "externalRoleLabel", "Client");
        row("portal name from group", kPortal, "displayName", "Sales");
        // flow
        row("flow status site_status", "{'site_status':'open','external':{'site_status':'x','status':'y'}}",
            "flowStatus", "open");
        // The status is looked for in site_status, then in the external block's site_status, then
        // in its status. An empty text passes the search on, so '' followed by 'y' gives "y".
        row("flow status external site_status", "{'external':{'site_status':'x','status':'y'}}", "flowStatus", "x");
        row("flow status external status", "{'external':{'site_status':'','status':'y'}}", "flowStatus", "y");
        // Status words are matched without regard to case, and a closed status settles the bucket
        // before assignee or waiting are looked at.
        row("portal closed", "{'external':{'kind':'portal'},'site_status':'Closed'}", "flowBucket", "resolved");
        // A portal is "active" even with no assignee, because only the set of waiting ids can make
        // it pending. A website chat without an assignee is "pending".
        row("portal not waiting", "{'id':5,'external':{'kind':'portal'}}", "flowBucket", "active");
        row("site assigned", "{'source':'site','assigned_user_id':3}", "flowBucket", "active");
        row("site unassigned", "{'source':'site'}", "flowBucket", "pending");
        // An assignee of 0 means nobody, so the external block's assignee 2 is consulted and the
        // chat counts as taken.
        row("site assignee 0 uses external", "{'assigned_user_id':0,'external':{'kind':'site','assigned_user_id':2}}",
            "flowBucket", "active");
        row("archived", "{'external':{'status':'ARCHIVED'}}", "flowBucket", "archived");
    }
    // Same path as reads(); the rows are kept apart only by what they test.
    void derived() {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        readBothWays(json, field, expected);
    }

    // Each row gives the four texts one language should produce. The role comes from the labels in
    // kPortal, where ' Cliente ' is trimmed for pt and the other languages end at the English
    // label.
    void languageDependentTexts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("self");
        QTest::addColumn<QString>("role");
        QTest::newRow("pt") << "pt" << "Grupo" << "Conversa" << "Eu (memo)" << "Cliente";
        QTest::newRow("ja") << "ja" << "グループ" << "トーク" << "自分（メモ）" << "Client";  // "jp" is not read
        QTest::newRow("en") << "en" << "Group" << "Conversation" << "Me (notes)" << "Client";
        // The extra languages translate the English texts and read the English label.
        // (An empty group title: whatever the phrase table gives for "Group".)
        QTest::newRow("tl") << "tl" << "" << "Pag-uusap" << "Ako (tala)" << "Client";
        QTest::newRow("zh") << "zh" << "" << "对话" << "我（备忘）" << "Client";
        QTest::newRow("vi") << "vi" << "" << "Cuộc trò chuyện" << "Tôi (ghi chú)" << "Client";
        QTest::newRow("es") << "es" << "" << "Conversación" << "Yo (notas)" << "Client";
    }
    void languageDependentTexts() {
        QFETCH(QString, lang);
        QFETCH(QString, group);
        QFETCH(QString, direct);
        QFETCH(QString, self);
        QFETCH(QString, role);
        // The records are built while init()'s English is in force. A title fixed at reading time
        // would stay English and fail the rows for the other languages.
        const Conversation g = Conversation::fromJson(Jq("{'type':'group'}"));
        const Conversation d = Conversation::fromJson(Jq("{}"));
        const Conversation s = Conversation::fromJson(Jq("{'type':'self'}"));
        const Conversation p = Conversation::fromJson(Jq(kPortal));
        // The same records answer in the language of the moment.
        AppLang::code().set(lang);
        // tr is qualified because inside a QObject class the plain name would find QObject::tr. An
        // empty group column means the expected text is looked up, so such a row checks that
        // displayName() uses the same phrase, not what the phrase is.
        QCOMPARE(g.displayName(), group.isEmpty() ? quilta::tr("Grupo", "グループ", "Group") : group);
        QCOMPARE(d.displayName(), direct);
        QCOMPARE(s.displayName(), self);
        QCOMPARE(p.externalRoleLabel(), role);
    }

    void flowBucketWithWaitingSet() {
        const Conversation portal = Conversation::fromJson(Jq("{'id':5,'external':{'kind':'portal'},'assigned_user_id':9}"));
        // The set holds the ids of portal chats that are waiting. Id 5 is in it, so the chat is
        // pending even though user 9 is assigned; with {6}, or with no set, it is active.
        QCOMPARE(portal.flowBucket({5}), QStringLiteral("pending"));
        QCOMPARE(portal.flowBucket({6}), QStringLiteral("active"));
        QCOMPARE(portal.flowBucket(), QStringLiteral("active"));
        const Conversation closed = Conversation::fromJson(Jq("{'id':5,'external':{'kind':'portal','status':'Closed'}}"));
        // A closed status outweighs the waiting set, so a finished chat does not come back as
        // pending.
        QCOMPARE(closed.flowBucket({5}), QStringLiteral("resolved"));
        // A website visitor ignores the set: its assignee decides.
        const Conversation site = Conversation::fromJson(Jq("{'id':5,'source':'site','assigned_user_id':2}"));
        QCOMPARE(site.flowBucket({5}), QStringLiteral("active"));
    }

    void toJsonWithoutRaw() {
        // No value, a list, an empty map and a text should all end as the default record, whose
        // written form still has the modelled keys. The comparison is made on text, so key order
        // and number format count too.
        for (const QJsonValue& v : {QJsonValue(), Jq("[1]"), Jq("{}"), Jq("\"c\"")}) {
            const Conversation c = Conversation::fromJson(v);
            QCOMPARE(c.toJson().toJsonText(),
                     dq("{'id':0,'type':'direct','source':'','name':'','last_message_at':'',"
                                "'last_message_preview':'','unread_count':0,'muted':false,'site_status':'',"
                                "'assigned_user_id':null,'assigned_user_name':'','assignee_avatar':'',"
                                "'group_photo_url':''}"));
            // Besides the written form, the record must equal a default-built one, so no trace of
            // the unusable input may stay in it.
            QCOMPARE(c, Conversation());
        }
    }

    // Writing back keeps the raw map's keys in their places, puts typed values over those that are
    // modelled, and appends the modelled keys that the map lacked.
    void toJsonKeepsRawOrderAndUnknownKeys() {
        // OrderedJsonObject keeps the order given here. A QJsonObject would sort the keys and the
        // order check below would prove nothing.
        const OrderedJsonObject raw{
            {"zeta", QJsonArray{1, "two"}}, {"muted", 0},          {"id", "5"},
            {"other_user", QJsonObject{{"user_id", 2}, {"full_name", "Olga"}, {"last_seen_at", "t"}}},
            {"is_participant", "0"},        {"name", "Chat"},      {"alpha", QJsonObject{{"k", QJsonValue()}}},
        };
        const Conversation c = Conversation::fromJson(raw).copyWith({.muted = true});
        const OrderedJsonObject out = c.toJson();
        // The first seven keys are those of the raw map in its own order and the rest are
        // appended. The extra parentheses are needed because braces do not protect commas inside a
        // macro argument.
        QCOMPARE(out.keys(), (QStringList{"zeta", "muted", "id", "other_user", "is_participant", "name", "alpha", "type",
                                          "source", "last_message_at", "last_message_preview", "unread_count",
                                          "site_status", "assigned_user_id", "assigned_user_name", "assignee_avatar",
                                          "group_photo_url"}));
        // The raw map says 0, the copy says true, and the typed value wins at the key's old place.
        // In the same way the id text "5" is written as the number 5.
        QCOMPARE(out.value("muted"), QJsonValue(true));
        QCOMPARE(out.value("id"), QJsonValue(5));
        QCOMPARE(out.value("zeta"), raw.value("zeta"));
        QCOMPARE(out.value("alpha"), raw.value("alpha"));
        // This field is kept through the raw map alone, so it is written as it came, the text "0",
        // and not as a boolean.
        QCOMPARE(out.value("is_participant"), QJsonValue("0"));
        // No assignee is written as null, not as 0, so that reading it again gives "none".
        QCOMPARE(out.value("assigned_user_id"), QJsonValue());
        // The other user is written in its stored form (no last-seen time).
        const QJsonObject other = out.value("other_user").toObject();
        // The aliases user_id and full_name are replaced by id and name, so what is stored can be
        // read without knowing which form the server used.
        QCOMPARE(other.value("id"), QJsonValue(2));
        QCOMPARE(other.value("name"), QJsonValue("Olga"));
        QVERIFY(!other.contains("last_seen_at"));
        // The raw map itself is untouched and carried by the copy.
        QCOMPARE(c.raw(), raw);
        QCOMPARE(Conversation::fromJson(raw).copyWith({.unreadCount = 4}).raw(), raw);
    }

    void toJsonOfServerReplyAppendsModelledKeys() {
        // Qt hands the reply's keys sorted; the modelled keys the reply lacks go at the end.
        const Conversation c = Conversation::fromJson(Jq("{'b_key':1,'type':'group','a_key':2,'id':3}"));
        QCOMPARE(c.toJson().keys().mid(0, 4), (QStringList{"a_key", "b_key", "id", "type"}));
        // id and type were already written at their sorted places, so source is the first modelled
        // key left to append.
        QCOMPARE(c.toJson().keys().at(4), QStringLiteral("source"));
    }

    // Records of each kind to write and read again. They use aliases, numbers as text and unknown
    // nested keys, since these are what a second reading could treat differently from the first.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("direct") << QByteArray("{"
"            'id': 12, 'type': 'direct', 'other_user': {'id': 4, 'name': 'Olga', 'presence': 'online',"
"            'last_seen_at': '2024-05-01 09:00:00', 'role_labels': {'en': 'Guest'}},"
"            'last_message_at': '2024-05-02 10:11:12', 'last_message': 'see you', 'unread_count': 3,"
"            'muted': '1', 'is_participant': true, 'other_last_read_message_id': 991, 'thread_id': 0,"
"            'department_name': 'Ops', 'custom': {'nested': [1, {'x': null}]}}");
        QTest::newRow("portal") << kPortal;
        // This row leans on aliases: conversation_id, updated_at and the group's media url. After
        // writing, id, last_message_at and group_photo_url stand beside them, and the second
        // reading must prefer those and reach the same values.
        QTest::newRow("site") << QByteArray("{"
"            'conversation_id': '700', 'type': 'group', 'source': 'site', 'group_name': 'Visitor 7',"
"            'site_status': 'open', 'assigned_user_id': '5', 'assigned_user_name': 'Rui',"
"            'visitor': {'name': 'V', 'email': 'v@example.com'}, 'updated_at': '2024-01-01 00:00:00',"
"            'group': {'group_photo_media_url': '/m/1.jpg'}}");
        QTest::newRow("context") << QByteArray("{"
"            'id': 800, 'type': 'group', 'source': 'context', 'name': '',"
"            'context': {'id': 4, 'code': 'D-4', 'title': 'Demand 4', 'participant_count': '3'},"
"            'list_tab': 'context'}");
        QTest::newRow("self") << QByteArray("{'id': 1, 'type': 'self', 'other_user': {'id': 9, 'name': 'Me'}}");
        QTest::newRow("empty") << QByteArray("{}");
    }
    void roundTrip() {
        QFETCH(QByteArray, json);
        const Conversation c = Conversation::fromJson(Jq(json));
        // Through the stored text, as the cache reads it back.
        const Conversation back = Conversation::fromJson(QJsonDocument::fromJson(c.toJson().toJsonText()).object());
        // typed() writes both records out, so this also requires that a second write changes
        // nothing: the modelled keys added the first time must not be added or altered again.
        QCOMPARE(typed(back), typed(c));
        // Values worked out on demand are not part of the written form. They are compared one by
        // one, to show that their sources survived the storage.
        for (const char* f : {"displayName", "avatarUrl", "avatarName", "avatarSeed", "counterpartId", "listTab",
                              "isGroup", "isSelf", "flowBucket", "externalRoleLabel", "groupNameNested"})
            QCOMPARE(field(back, f), field(c, f));
        // Through the ordered form: the same record, raw order included, apart from the other
        // user's last-seen time, which the stored form does not keep.
        const Conversation again = Conversation::fromJson(c.toJson());
        QCOMPARE(again.toJson(), c.toJson());
        // Rows such as "empty" have no other user, so the pointer-like result has to be tested
        // before it is followed. The "direct" row is the one that really carries a last-seen time
        // to lose.
        if (c.otherUser())
            QCOMPARE(again.otherUser()->fields().lastSeenAt, QString());
    }

    void copyWithChangesOnlyWhatIsGiven() {
        const Conversation c = Conversation::fromJson(Jq("{"
"            'id': 5, 'source': 'site', 'assigned_user_id': 3, 'other_user': {'id': 2, 'name': 'Olga'},"
"            'site_status': '', 'unread_count': 1, 'muted': false, 'name': 'N'}"));
        QCOMPARE(c.copyWith({}), c);
        // In the change set an empty optional means "leave as it is". It cannot be told from a
        // field that was not given, so it cannot remove the assignee or the other user.
        const Conversation d = c.copyWith({.assignedUserId = std::nullopt, .otherUser = std::nullopt});
        QCOMPARE(d.assignedUserId(), 3);  // none cannot clear
        QVERIFY(d.otherUser());
        // An assignee of 0 is how a chat is unassigned. Designated initialisers must follow the
        // order in which the fields are declared, so a further field has to be put in at its
        // proper place.
        const Conversation e = c.copyWith({.assignedUserId = 0,
                                           .assignedUserName = QStringLiteral("Ana"),
                                           .assigneeAvatar = QStringLiteral("/a.jpg"),
                                           .lastMessageAt = QStringLiteral("2024-06-01 08:00:00"),
                                           .lastMessagePreview = QStringLiteral("ok"),
                                           .muted = true,
                                           .siteStatus = QStringLiteral("Resolved"),
                                           .unreadCount = 0});
        QCOMPARE(e.assignedUserId(), 0);
        QCOMPARE(e.assignedUserName(), QStringLiteral("Ana"));
        QCOMPARE(e.assigneeAvatar(), QStringLiteral("/a.jpg"));
        QCOMPARE(e.lastMessageAt(), QStringLiteral("2024-06-01 08:00:00"));
        QCOMPARE(e.lastMessagePreview(), QStringLiteral("ok"));
        QVERIFY(e.muted());
        QCOMPARE(e.unreadCount(), 0);
        QCOMPARE(e.flowStatus(), QStringLiteral("Resolved"));
        // siteStatus was empty and is now 'Resolved', which decides the bucket before the assignee
        // does. The status itself keeps its capital letter; the bucket is the fixed lower-case
        // word.
        QCOMPARE(e.flowBucket(), QStringLiteral("resolved"));
        QCOMPARE(e.name(), QStringLiteral("N"));
        QCOMPARE(e.id(), 5);
        // The original is untouched.
        QCOMPARE(c.flowBucket(), QStringLiteral("active"));
        // A change made through shared data would show up here, in the record the copy was taken
        // from.
        QCOMPARE(c.unreadCount(), 1);
        QVERIFY(!(e == c));
        // Unassigning moves a website visitor back to waiting.
        QCOMPARE(c.copyWith({.assignedUserId = 0}).flowBucket(), QStringLiteral("pending"));
    }

    void copyWithRefreshesValuesOfTheOtherUser() {
        const Conversation c = Conversation::fromJson(Jq("{'id':5,'group_name':''}"));
        // The empty group_name makes this a group only as long as there is no other user, so
        // adding one below must turn it into a direct chat.
        QVERIFY(c.isGroup());
        QCOMPARE(c.listTab(), QStringLiteral("groups"));
        QCOMPARE(c.counterpartId(), std::nullopt);
        ChatUser::Fields f;
        f.id = 8;
        f.name = QStringLiteral("Olga");
        f.avatarUrl = QStringLiteral("/o.jpg");
        const Conversation d = c.copyWith({.otherUser = ChatUser(f)});
        // isGroup, listTab, displayName and counterpartId all depend on the other user. A copy
        // that carried over results worked out for the original would still answer "groups" here.
        QVERIFY(!d.isGroup());
        QCOMPARE(d.listTab(), QStringLiteral("chats"));
        QCOMPARE(d.displayName(), QStringLiteral("Olga"));
        QCOMPARE(d.avatarUrl(), QStringLiteral("/o.jpg"));
        QCOMPARE(d.counterpartId(), 8);
        // The new user must also reach the written form, although the raw map the copy carries has
        // no other_user key.
        QCOMPARE(d.toJson().value("other_user").toObject().value("name"), QJsonValue("Olga"));
    }

    // Texts where Qt's reader and simdjson could part: each reads into the same record both ways.
    void fastPathAgrees_data() {
        QTest::addColumn<QByteArray>("json");
        // Qt's object holds one value per key, the last one, while simdjson's parse keeps both
        // pairs. The fast reader must therefore end with id 2 and, inside the other user, with id
        // 4.
        QTest::newRow("repeated key keeps the last") << QByteArray("{'id':1,'name':'a','id':2,'other_user':{'id':3,'id':4}}");
        // The first number is one above the largest signed 64-bit value and the second is the
        // largest unsigned one. simdjson has an unsigned type for them and Qt falls back to a
        // double, yet both must end in the same qint64.
        QTest::newRow("integers past 64 signed bits")
            << QByteArray("{'id':9223372036854775808,'unread_count':18446744073709551615,'thread_id':-9223372036854775808}");
        // simdjson types 1.0 and 1e0 as doubles and 1 as an integer. The spelling must not lead to
        // a different value or a different written text.
        QTest::newRow("negative zero and whole doubles") << QByteArray("{'id':-0,'unread_count':-0.0,'thread_id':1.0,'muted':1e0}");
        QTest::newRow("escapes") << QByteArray("{'name':'a\\u0000b\\n\\u00e9\\ud83d\\ude00','last_message_preview':'\\/x'}");
        QTest::newRow("unknown keys kept") << QByteArray("{'zz':[1,{'a':null}],'aa':{'b':[true,false]},'id':3}");
        QTest::newRow("nested maps") << kPortal;
        QTest::newRow("texts in other scripts")
            << QByteArray("{'id':1,'name':'Jo\\u00e3o \\u5c71\\u7530 \\ud83d\\ude00','last_message_at':'a\\ufeffb',"
                          "'last_message_preview':'\u00e9 raw','assigned_user_name':'x\\u00e9y','assignee_avatar':'x\\ufeff\\ufeff'}");
        // Texts that are empty, the word 'null' as text, and a number and a boolean where a text
        // is expected. The row does not state which value wins, just that both readers choose
        // alike.
        QTest::newRow("empty and null texts")
            << QByteArray("{'id':1,'name':'','last_message_at':'null','last_message_preview':'','updated_at':'u',"
                          "'assigned_user_name':7,'assignee':{'name':'n','avatar_url':true},'group':{'name':'G'}}");
        // A text whose top level is not a map has to be accepted by the fast reader as well and
        // give what Qt's path gives.
        QTest::newRow("a list") << QByteArray("[{'id':1}]");
        QTest::newRow("a text") << QByteArray("'x'");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty map") << QByteArray("{}");
    }
    void fastPathAgrees() {
        QFETCH(QByteArray, json);
        const Conversation c = Conversation::fromJson(Jq(json));
        const Conversation f = Conversation::fromFast(Fq(json));
        QCOMPARE(typed(f), typed(c));
        // typed() ignores key order, so the written text is compared too. This catches a different
        // order or a number written in another form.
        QCOMPARE(f.toJson().toJsonText(), c.toJson().toJsonText());
        QCOMPARE(f.rawObject(), c.rawObject());
        QVERIFY(f == c);
    }

    // What simdjson does not read is left to Qt's reader (the reply is then read the usual way).
    void fastParseRefusesWhatItCannotRead_data() {
        QTest::addColumn<QByteArray>("text");
        // These rows go to the parser directly and are therefore written with real double quotes.
        // The byte 0xff does not occur in valid UTF-8; the escape ends at the backslash after it,
        // whereas a following hex digit would be read as part of it.
        QTest::newRow("invalid UTF-8") << QByteArray("{\"name\":\"\xff\"}");
        QTest::newRow("lone surrogate") << QByteArray("{\"name\":\"\\ud800\"}");
        // 23 digits, while the largest unsigned 64-bit number has 20. Such an integer fits neither
        // of simdjson's integer types, and it must not be cut down silently.
        QTest::newRow("number past 64 bits") << QByteArray("{\"id\":99999999999999999999999}");
        QTest::newRow("truncated") << QByteArray("{\"id\": 5, \"type\": \"gro");
    }
    void fastParseRefusesWhatItCannotRead() {
        QFETCH(QByteArray, text);
        QVERIFY(!FastJsonDoc::parse(text));
    }

    // The raw map of a record read the fast way is made once, whichever thread asks first.
    void fastRawMapMadeOnceAcrossThreads() {
        const Conversation f = Conversation::fromFast(Fq(kPortal));
        // The copy is taken before anyone has asked for the raw map, so the two records must share
        // the place where it will be made, not just a finished map.
        const Conversation copy = f.copyWith({.muted = true});
        std::vector<std::thread> threads;
        // Sized before the threads start, so each thread writes to its own element and the vector
        // is not reallocated. That is why no lock is needed around it.
        std::vector<const QJsonObject*> seen(8);
        // Odd threads ask the copy and even ones the original. The index is captured by value,
        // since the loop variable goes on changing while the threads run.
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] { seen[size_t(i)] = &(i % 2 ? copy : f).rawObject(); });
        // The results may be read only after all threads are joined; the join also makes their
        // writes visible here.
        for (std::thread& t : threads) t.join();
        // Addresses are compared, not contents: two equal maps made twice would pass a comparison
        // by value. This needs rawObject() to return a reference to the stored map.
        for (const QJsonObject* m : seen) QCOMPARE(m, seen.front());
        // The content is that of the JSON, untouched by the copy's muted = true, because changes
        // do not go into the raw map.
        QCOMPARE(*seen.front(), Jq(kPortal).toObject());
    }

    // The context, visitor and external blocks come from the raw map when first asked for: once,
    // whichever copy and thread asks first, and a record without them never asks the raw map.
    void blocksMadeOnceFromTheRawMap() {
        const QByteArray json = "{'id':7,'source':'context','context':{'title':'Review','code':'D-1'},"
                                "'visitor':{'name':'Eva'},'external':{'kind':'site','person':'Eva'}}";
        // Nothing reads a block before the threads start. A check placed above them would make the
        // blocks early and leave no race to test.
        const Conversation f = Conversation::fromFast(Fq(json));
        const Conversation copy = f.copyWith({.unreadCount = 3});
        std::vector<std::thread> threads;
        std::vector<std::array<const void*, 3>> seen(8);
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                const Conversation& c = i % 2 ? copy : f;
                // The addresses of the three results are kept, so the getters have to return
                // references to shared storage. A getter that returned by value would not compile
                // here.
                seen[size_t(i)] = {&c.context(), &c.visitor(), &c.external()};
            });
        for (std::thread& t : threads) t.join();
        for (const auto& s : seen) QCOMPARE(s, seen.front());
        const QJsonObject raw = Jq(json).toObject();
        QCOMPARE(f.context()->raw(), raw.value("context").toObject());
        QCOMPARE(f.visitor(), raw.value("visitor").toObject());
        QCOMPARE(f.external(), raw.value("external").toObject());
        // The source is 'context', so the title of the lazily made context has to reach
        // displayName().
        QCOMPARE(f.displayName(), QStringLiteral("Review"));

        // An empty map and a list are both treated as no block, so the getters give empty results
        // and the record is not external.
        const Conversation plain = Conversation::fromFast(Fq("{'id':8,'visitor':{},'external':[]}"));
        QVERIFY(!plain.context());
        QVERIFY(plain.visitor().isEmpty());
        QVERIFY(plain.external().isEmpty());
        QVERIFY(!plain.isExternal());
    }

    // Two records that differ only in a block are two records, both ways of reading.
    void recordsDifferingInABlockDiffer_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::newRow("visitor") << QByteArray("{'id':1,'visitor':{'name':'Eva'}}") << QByteArray("{'id':1,'visitor':{'name':'Ana'}}");
        // The titles are equal and only the code differs, so a comparison that looked at the title
        // alone would wrongly find the records equal.
        QTest::newRow("context") << QByteArray("{'id':1,'context':{'title':'T','code':'1'}}")
                                 << QByteArray("{'id':1,'context':{'title':'T','code':'2'}}");
        // The difference sits in 'x', a key that no row above reads through a getter. Equality has
        // to cover the whole block and not just the known values.
        QTest::newRow("external") << QByteArray("{'id':1,'external':{'kind':'site','x':1}}")
                                  << QByteArray("{'id':1,'external':{'kind':'site','x':2}}");
    }
    void recordsDifferingInABlockDiffer() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        // The records are compared straight after reading, before anything has asked for their
        // blocks, so equality itself must take blocks into account that have not been made yet.
        QVERIFY(!(Conversation::fromFast(Fq(a)) == Conversation::fromFast(Fq(b))));
        QVERIFY(!(Conversation::fromJson(Jq(a)) == Conversation::fromJson(Jq(b))));
        QVERIFY(Conversation::fromFast(Fq(a)) == Conversation::fromJson(Jq(a)));
    }

    // Puts the same junk value under all the modelled keys at once, so that each reader meets
    // wrong types, extreme numbers and deep nesting without help from a valid neighbour.
    void badInputNeverCrashes() {
        const QStringList keys{"id", "conversation_id", "type", "source", "name", "other_user", "last_message_at",
                               "updated_at", "last_message_preview", "last_message", "unread_count", "muted",
                               "is_participant", "other_last_read_message_id", "site_status", "thread_id",
                               "assigned_user_id", "assignee", "assigned_user_name", "assignee_avatar",
                               "department_name", "group_photo_url", "group_photo_media_url", "group", "group_name",
                               "context", "visitor", "external", "list_tab", "is_group", "is_self"};
        QJsonValue deep = QJsonArray{QJsonValue()};
        // Wraps the value 300 times, in a list and in an 'external' map by turns. The last pass, i
        // = 299, adds a map, so the outermost layer is one the external reader accepts. The depth
        // stays below the 1024 levels at which Qt's parser gives up, because the value is written
        // and parsed again below.
        for (int i = 0; i < 300; ++i) deep = (i % 2) ? QJsonValue(QJsonObject{{"external", deep}}) : QJsonValue(QJsonArray{deep});
        const QList<QJsonValue> junk{QJsonValue(), Jq("[]"), Jq("{}"), Jq("1e308"), Jq("-9223372036854775808"), Jq("\"\""),
                                     Jq("\"null\""), Jq("false"), deep,
                                     Jq("{'id':-1,'is_group':true,'name':{'a':[]},'avatar_url':7,'kind':[],'role_labels':5}")};
        for (const QJsonValue& v : junk) {
            QJsonObject m;
            for (const QString& k : keys) m.insert(k, v);
            const Conversation c = Conversation::fromJson(m);
            // The results are thrown away: the aim is that these calls return at all. They are the
            // ones that combine several fields, each of them junk here.
            for (const char* f : {"displayName", "avatarName", "listTab", "flowBucket", "externalRoleLabel", "isGroup"})
                field(c, f);
            // The map goes through text because the fast reader works on a parse and not on Qt's
            // values. Both records must then agree on junk as they do on good input.
            const Conversation fast = Conversation::fromFast(Fq(QJsonDocument(m).toJson(QJsonDocument::Compact)));
            QCOMPARE(typed(fast), typed(c));
            QVERIFY(fast == c);
            const Conversation back = Conversation::fromJson(QJsonDocument::fromJson(c.toJson().toJsonText()).object());
            QCOMPARE(back.id(), c.id());
            // 1e308 has already been held at the qint64 maximum on the first reading, as 1e40 is
            // in reads_data(). The stored number must come back unchanged.
            QCOMPARE(back.unreadCount(), c.unreadCount());
            QCOMPARE(back.assignedUserId(), c.assignedUserId());
            QCOMPARE(back.listTab(), c.listTab());
        }
        // Truncated text decodes to nothing: the defaults.
        const Conversation t = Conversation::fromJson(QJsonDocument::fromJson("{\"id\": 5, \"type\": \"gro").object());
        QCOMPARE(t, Conversation());
        QCOMPARE(t.type(), QStringLiteral("direct"));
        // Even a record made from nothing counts the user as a participant, the same default as
        // for a missing key.
        QVERIFY(t.isParticipant());
    }
};
QUILTA_TEST(TestConversation)

class TestConversationHelpers : public QObject {
    Q_OBJECT
private slots:
    // selfMemoEmptyInEnglish() sets no language itself and relies on this.
    void init() { AppLang::code().set(QStringLiteral("en")); }
    void cleanup() { AppLang::resetForTest(); }

    // The rows follow the search order: the record's own group_name, then the group map's
    // group_name and name, then the other user, and that last one only if it stands for a group.
    void groupNameFrom_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own group_name") << QByteArray("{'group_name':' A ','group':{'group_name':'B'}}") << "A";
        // Here a blank text is passed over, and so is the word 'null' in the next row. This is
        // stricter than the plain name field, which keeps two spaces.
        QTest::newRow("blank falls through") << QByteArray("{'group_name':'  ','group':{'group_name':'B'}}") << "B";
        QTest::newRow("text null falls through") << QByteArray("{'group_name':'null','group':{'name':'C'}}") << "C";
        QTest::newRow("group name") << QByteArray("{'group':{'name':' Sales '}}") << "Sales";
        QTest::newRow("group not a map") << QByteArray("{'group':'Sales'}") << "";
        QTest::newRow("other user not group-like") << QByteArray("{'other_user':{'id':3,'name':'Olga'}}") << "";
        // is_group given as text is enough to let the other user's name count, even with a
        // positive id. A negative id does the same, also when it comes as '-3'.
        QTest::newRow("other user is_group") << QByteArray("{'other_user':{'id':3,'is_group':'1','name':'T'}}")
                                             << "T";
        QTest::newRow("other user negative id")
            << QByteArray("{'other_user':{'id':'-3','group_name':'G','name':'T'}}") << "G";
        QTest::newRow("number") << QByteArray("{'group_name':42}") << "42";
        QTest::newRow("nothing") << QByteArray("{}") << "";
    }
    void groupNameFrom() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        // The slot has the same name as the function and would hide it, so the namespace has to be
        // written out. groupPhotoFrom and pickServerLabel need it for the same reason.
        QCOMPARE(quilta::groupNameFrom(O(json)), expected);
    }

    // Order of search: the record's own addresses, then the group map's, then the other user's.
    // Within the first two, group_photo_url comes before the media url, and the group's avatar is
    // tried last.
    void groupPhotoFrom_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own url") << QByteArray("{'group_photo_url':'/a','group_photo_media_url':'/b'}") << "/a";
        QTest::newRow("own media url") << QByteArray("{'group_photo_url':'','group_photo_media_url':'/b'}") << "/b";
        QTest::newRow("group url") << QByteArray("{'group':{'group_photo_url':'/c','avatar_url':'/d'}}") << "/c";
        QTest::newRow("group media") << QByteArray("{'group':{'group_photo_media_url':'/e'}}") << "/e";
        QTest::newRow("group avatar") << QByteArray("{'group':{'avatar_url':' /d '}}") << "/d";
        // A group photo address is taken from the other user whatever the id, since that key can
        // only mean a group.
        QTest::newRow("other user photo any") << QByteArray("{'other_user':{'id':2,'group_photo_url':'/f'}}") << "/f";
        QTest::newRow("other user media any")
            << QByteArray("{'other_user':{'id':2,'group_photo_media_url':'/g'}}") << "/g";
        // The plain avatar_url is used only when the other user stands for a group: id 2 gives
        // nothing, while id -2 in the next row gives "/h".
        QTest::newRow("other user avatar not group-like") << QByteArray("{'other_user':{'id':2,'avatar_url':'/h'}}")
                                                          << "";
        QTest::newRow("other user avatar group-like")
            << QByteArray("{'other_user':{'id':-2,'avatar_url':'/h'}}") << "/h";
    }
    void groupPhotoFrom() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(quilta::groupPhotoFrom(O(json)), expected);
    }

    // The label is looked for in the current language first and then in en, pt and ja, in that
    // order. Blank texts and null are passed over, and the result is trimmed.
    void pickServerLabel_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QByteArray>("labels");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ja reads ja not jp") << "ja" << QByteArray("{'jp':'顧客','en':'  Client  '}") << "Client";
        QTest::newRow("ja") << "ja" << QByteArray("{'ja':'顧客','en':'Client'}") << "顧客";
        QTest::newRow("pt") << "pt" << QByteArray("{'pt':'Cliente','en':'Client'}") << "Cliente";
        // An extra language reads the English label even if the map has one of its own, so '客户' is
        // not used.
        QTest::newRow("extra reads en") << "zh" << QByteArray("{'pt':'Cliente','en':'Client','zh':'客户'}") << "Client";
        QTest::newRow("en blank falls to pt") << "en" << QByteArray("{'pt':'Cliente','en':' '}") << "Cliente";
        // English is absent and Portuguese is null, so the search goes on to the Japanese label.
        QTest::newRow("then ja") << "en" << QByteArray("{'ja':'顧客','pt':null}") << "顧客";
        QTest::newRow("number label") << "en" << QByteArray("{'en':7}") << "7";
        QTest::newRow("empty map") << "en" << QByteArray("{}") << "";
        // 'es' is not among the keys that are tried, so a map with nothing else gives an empty
        // text and not the label that happens to be there.
        QTest::newRow("nothing usable") << "pt" << QByteArray("{'es':'Cliente'}") << "";
    }
    void pickServerLabel() {
        QFETCH(QString, lang);
        QFETCH(QByteArray, labels);
        QFETCH(QString, expected);
        // Overrides the English that init() has just set; cleanup() takes it back after the row.
        AppLang::code().set(lang);
        QCOMPARE(quilta::pickServerLabel(O(labels)), expected);
    }

    // For the long empty-chat text just the opening words are listed, in the column emptyStart.
    // The full wording is checked for English alone, in selfMemoEmptyInEnglish().
    void selfMemoTexts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("emptyStart");
        QTest::newRow("pt") << "pt" << "Eu (memo)" << "memo" << "Só você vê esta conversa" << "Anote ideias";
        QTest::newRow("ja") << "ja" << "自分（メモ）" << "メモ" << "このトークはあなただけに表示されます"
                            << "アイデアのメモや";
        QTest::newRow("en") << "en" << "Me (notes)" << "notes" << "Only you can see this chat" << "Jot down ideas";
        QTest::newRow("tl") << "tl" << "Ako (tala)" << "tala" << "Ikaw lang ang nakakakita ng chat na ito"
                            << "Magtala ng ideya";
        QTest::newRow("zh") << "zh" << "我（备忘）" << "备忘" << "只有你能看到此对话" << "记下想法";
        QTest::newRow("vi") << "vi" << "Tôi (ghi chú)" << "ghi chú" << "Chỉ bạn thấy cuộc trò chuyện này"
                            << "Ghi lại ý tưởng";
        QTest::newRow("es") << "es" << "Yo (notas)" << "notas" << "Solo tú ves esta conversación" << "Anota ideas";
    }
    void selfMemoTexts() {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, badge);
        QFETCH(QString, subtitle);
        QFETCH(QString, emptyStart);
        AppLang::code().set(lang);
        QCOMPARE(selfMemoTitle(), title);
        QCOMPARE(selfMemoBadge(), badge);
        QCOMPARE(selfMemoSubtitle(), subtitle);
        // startsWith() alone would report no more than "false", so the real text is passed along
        // to be shown on failure.
        QVERIFY2(selfMemoEmpty().startsWith(emptyStart), qPrintable(selfMemoEmpty()));
    }
    void selfMemoEmptyInEnglish() {
        QCOMPARE(selfMemoEmpty(), QStringLiteral("Jot down ideas, keep photos, files, voice notes and links, or forward "
                                                 "messages here. Only you can see it, on all your devices."));
    }

    // Checks the getters on a full map with numbers given as text, and then on one where a list, a
    // null and a word stand in for them.
    void chatContext() {
        const ChatContext c(O("{'id':'4','code':'D-4','title':'Demand','type':'case','status':'open',"
"            'due_date':'2024-06-01','entity_url':'/d/4','client_name':'ACME','participant_count':'3',"
"            'audience':'internal','sector':'legal'}"));
        QCOMPARE(c.id(), 4);
        QCOMPARE(c.code(), QStringLiteral("D-4"));
        QCOMPARE(c.title(), QStringLiteral("Demand"));
        QCOMPARE(c.type(), QStringLiteral("case"));
        QCOMPARE(c.status(), QStringLiteral("open"));
        QCOMPARE(c.dueDate(), QStringLiteral("2024-06-01"));
        QCOMPARE(c.entityUrl(), QStringLiteral("/d/4"));
        QCOMPARE(c.clientName(), QStringLiteral("ACME"));
        QCOMPARE(c.participantCount(), 3);
        QCOMPARE(c.audience(), QStringLiteral("internal"));
        QCOMPARE(c.sector(), QStringLiteral("legal"));
        const ChatContext junk(O("{'id':[1],'title':null,'participant_count':'x'}"));
        // Values of the wrong type read as 0 or as an empty text, so the getters can be called
        // without asking first whether a key was usable.
        QCOMPARE(junk.id(), 0);
        QCOMPARE(junk.title(), QString());
        QCOMPARE(junk.participantCount(), 0);
    }
};
QUILTA_TEST(TestConversationHelpers)

class TestGroupItem : public QObject {
    Q_OBJECT
private slots:
    // A group item prefers conversation_id to id, the reverse of a conversation, and drops the
    // sign: -42 becomes 42.
    void id_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("id");
        QTest::newRow("conversation_id first") << QByteArray("{'conversation_id':5,'id':6}") << qint64(5);
        QTest::newRow("id") << QByteArray("{'id':6}") << qint64(6);
        QTest::newRow("null conversation_id") << QByteArray("{'conversation_id':null,'id':6}") << qint64(6);
        QTest::newRow("negative") << QByteArray("{'id':-42}") << qint64(42);
        QTest::newRow("negative text") << QByteArray("{'id':'-42'}") << qint64(42);
        // The lowest qint64 has no positive counterpart, as 9223372036854775808 is one above the
        // maximum. The id becomes 0 and is not negated, which would overflow; the huge negative
        // real ends the same way.
        QTest::newRow("most negative") << QByteArray("{'id':'-9223372036854775808'}") << qint64(0);
        QTest::newRow("huge negative real") << QByteArray("{'id':-1e300}") << qint64(0);
        QTest::newRow("junk") << QByteArray("{'id':{}}") << qint64(0);
    }
    void id() {
        QFETCH(QByteArray, json);
        QFETCH(qint64, id);
        QCOMPARE(GroupItem(O(json)).id(), id);
    }

    // Two readings differ from those of a conversation: the preview ignores last_message, and a
    // blank name gives way to group_name.
    void getters() {
        const GroupItem g(O("{'id':-42,'name':'  Sales  ','muted':'1','unread_count':'4',"
"            'updated_at':'2024-05-01','last_message':'not read','last_message_preview':'hi',"
"            'group':{'avatar_url':'/g.png'}}"));
        QCOMPARE(g.name(), QStringLiteral("Sales"));
        QVERIFY(g.muted());
        QCOMPARE(g.unread(), 4);
        QCOMPARE(g.lastAt(), QStringLiteral("2024-05-01"));
        QCOMPARE(g.preview(), QStringLiteral("hi"));
        QCOMPARE(g.photoUrl(), QStringLiteral("/g.png"));
        QCOMPARE(GroupItem(O("{'name':' ','group_name':'G'}")).name(), QStringLiteral("G"));
        // Just last_message is given here, so the preview must stay empty, whereas a conversation
        // would read 'x'.
        QCOMPARE(GroupItem(O("{'last_message':'x'}")).preview(), QString());
        QCOMPARE(GroupItem().name(), QString());
    }

    // The conversion lays the item's cleaned values over its own map and builds a conversation
    // from the result, so the raw map of that conversation is the laid-over one.
    void toConversation() {
        const GroupItem g(O("{'id':-42,'name':' Sales ','zz':1,'aa':2,'unread_count':'4',"
"            'group_photo_media_url':'/p.png','last_message_at':'t'}"));
        const Conversation c = g.toConversation();
        // The list gives -42 and the conversation has 42. Passing the id on unchanged would leave
        // a negative conversation id.
        QCOMPARE(c.id(), 42);
        QCOMPARE(c.type(), QStringLiteral("group"));
        QVERIFY(c.isGroup());
        QCOMPARE(c.name(), QStringLiteral("Sales"));
        QCOMPARE(c.unreadCount(), 4);
        QCOMPARE(c.groupPhotoUrl(), QStringLiteral("/p.png"));
        QCOMPARE(c.lastMessageAt(), QStringLiteral("t"));
        QCOMPARE(c.listTab(), QStringLiteral("groups"));
        // The group map's keys (as Qt gives them) first, then the laid-over keys it lacked.
        QCOMPARE(c.raw().keys(), (QStringList{"aa", "group_photo_media_url", "id", "last_message_at", "name",
                                              "unread_count", "zz", "type", "group_photo_url",
                                              "last_message_preview", "muted"}));
        QCOMPARE(c.raw().value("zz"), QJsonValue(1));
        // The text '4' has been replaced by the number in the raw map itself.
        // Conversation::fromJson() alone would have left the raw value as it came, so this comes
        // from the conversion.
        QCOMPARE(c.raw().value("unread_count"), QJsonValue(4));
    }
};
QUILTA_TEST(TestGroupItem)

#include "test_conversation.moc"
