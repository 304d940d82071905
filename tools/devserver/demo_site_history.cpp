/*
 * Turns a fixed table of visitors and chat lines into workspace conversations, and later lays the
 * Site list's own keys over them. Seeding comes first, since laying keys over a conversation that
 * does not exist has no effect. Message times are counted back from the moment of seeding, so the
 * histories look recent whenever the server starts. After that the workspace owns the
 * conversations; the table is not read again for one that is already there.
 */
#include "demo_site_history.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

namespace {

struct SiteLine {
    bool visitor;  // else the staff member given for the conversation
    // Minutes before the moment of seeding, so a larger number is an older line.
    int minutesAgo;
    const char* body;
};

// One conversation and its visitor. In each row `visitorId` is `id` plus 90000, as in 9101 and
// 99101.
struct SiteSeed {
    qint64 id;
    qint64 visitorId;
    const char* visitorName;
    const char* initials;
    const char* roleEn;
    const char* rolePt;
    const char* roleJa;
    qint64 staff;  // the colleague who answers (0: nobody yet)
    bool withMe;   // the demo user already takes part
    int unread;
    QList<SiteLine> lines;  // oldest first; the last one matches the list's preview
};

// A row whose `staff` is 0 may hold only visitor lines, because a staff line takes its sender from
// that field. Rows 9106 and 9107 have `withMe` false: they are the waiting visitors, and the demo
// user becomes a member on joining.
QList<SiteSeed> siteSeeds() {
    return {
        {9101, 99101, "Aiko Sato", "AS", "Website visitor", "Visitante do site", "サイト訪問者", 0, true, 1,
         {{true, 6, "Hello! I am looking at the city bikes on your site."},
          {true, 3, "Is the blue model still in stock?"}}},
        {9102, 99102, "Keiko Ito", "KI", "Website visitor", "Visitante do site", "サイト訪問者", 2, true, 0,
         {{true, 40, "Hello, I need a quote for 40 units."},
          {false, 36, "Hi Keiko, happy to help. Which colour and size?"},
          {true, 31, "Blue, size M, delivered to Sendai."},
          {false, 27, "Thank you. I will send the quote this afternoon."},
          {true, 25, "Great, I will wait for the quote."}}},
        {9103, 99103, "Visitor from Kobe", "VK", "Website visitor", "Visitante do site", "サイト訪問者", 2, true, 0,
         {{true, 330, "My order arrived without the assembly manual."},
          {false, 320, "Sorry about that! The manual is on the product page under Downloads."},
          {true, 300, "Thank you, all clear now."}}},
        {9104, 99104, "Old enquiry", "OE", "Website visitor", "Visitante do site", "サイト訪問者", 3, true, 0,
         {{true, 5010, "Good afternoon, do you have a printed catalogue?"},
          {true, 5000, "Could you send the catalogue?"}}},
        {9105, 99105, "Hokuto Metals", "HM", "Supplier", "Fornecedor", "仕入先", 2, true, 0,
         {{true, 180, "Good morning, lot 77 left our plant yesterday."},
          {false, 90, "Thanks, it arrived this morning."},
          {true, 60, "The invoice for lot 77 is attached."}}},
        {9106, 99106, "Website visitor (Osaka)", "WO", "Website visitor", "Visitante do site", "サイト訪問者", 0, false, 1,
         {{true, 14, "Hi, I would like to order two chairs."},
          {true, 12, "Do you deliver on Saturdays?"}}},
        {9107, 99107, "Website visitor (Nagoya)", "WN", "Website visitor", "Visitante do site", "サイト訪問者", 2, false, 0,
         {{true, 70, "Which sizes does the desk come in?"},
          {false, 66, "It comes in 120 and 140 cm; both fit the same drawers."},
          {true, 64, "Thanks, that helps."}}},
    };
}

}  // namespace

void seedDemoSiteHistory(DemoWorkspace& w) {
    // Read once for all rows, so the gaps are exact: the lines of 9102 at 40 and 36 minutes are
    // four minutes apart.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const SiteSeed& seed : siteSeeds()) {
        // A conversation that exists is left untouched with its messages, so a second call neither
        // doubles nor resets it.
        if (w.conversation(seed.id)) continue;
        const QString name = QString::fromUtf8(seed.visitorName);
        w.addOutsider(QJsonObject{{QStringLiteral("id"), seed.visitorId},
                                  {QStringLiteral("name"), name},
                                  {QStringLiteral("role"), QStringLiteral("VISITOR")},
                                  {QStringLiteral("presence"), QStringLiteral("online")}});
        // Goes on the visitor's messages only, and tells who wrote them: initials and a role label
        // in three languages.
        const QJsonObject external{
            {QStringLiteral("display_kind"), QStringLiteral("external")},
            {QStringLiteral("external_sender"),
             QJsonObject{{QStringLiteral("initials"), QString::fromUtf8(seed.initials)},
                         {QStringLiteral("role_labels"), QJsonObject{{QStringLiteral("en"), QString::fromUtf8(seed.roleEn)},
                                                                     {QStringLiteral("pt"), QString::fromUtf8(seed.rolePt)},
                                                                     {QStringLiteral("ja"), QString::fromUtf8(seed.roleJa)}}}}}};
        DemoConversation c;
        c.id = seed.id;
        c.type = QStringLiteral("direct");
        c.name = name;
        // Keeps it out of the workspace's own lists; withSiteFlowConversations adds the Site
        // list's chats instead.
        c.listedApart = true;
        c.unread = seed.unread;
        // The order becomes demo user, visitor, colleague. If the demo user's id is 1, row 9102
        // gives 1, 99102, 2 and row 9107 gives 99107, 2. A colleague who is the demo user is not
        // added a second time.
        c.members = {seed.visitorId};
        if (seed.withMe) c.members.prepend(w.meId());
        if (seed.staff > 0 && seed.staff != w.meId()) c.members.append(seed.staff);
        for (const SiteLine& line : seed.lines) {
            DemoMessage m;
            m.senderId = line.visitor ? seed.visitorId : seed.staff;
            m.body = QString::fromUtf8(line.body);
            // 40 minutes ago becomes -2400 seconds; the LL makes the product 64 bits wide, as
            // addSecs takes it.
            m.createdAt = DemoWorkspace::serverTime(now.addSecs(-60LL * line.minutesAgo));
            if (line.visitor) m.extra = external;
            c.messages.append(m);
        }
        w.add(c);
    }
}

// Replaces the conversation's extra keys as a whole instead of merging them, so a key dropped from
// the chat disappears here too, as the assignee does after a transfer. An id the workspace does
// not know is ignored.
void applyDemoSiteChat(DemoWorkspace& w, const QJsonObject& siteChat) {
    DemoConversation* c = w.editable(siteChat.value(QStringLiteral("id")).toInteger());
    if (!c) return;
    // Works on a copy, because the caller's entry must keep its "id": the Site list is searched by
    // it.
    QJsonObject extra = siteChat;
    // the conversation's own: worked out from its messages and the user's reading
    for (const char* own : {"id", "type", "unread_count", "last_message_at", "last_message_preview", "is_participant"})
        extra.remove(QString::fromLatin1(own));
    c->extra = extra;
    // The present name stays when the chat has no "name" text.
    c->name = siteChat.value(QStringLiteral("name")).toString(c->name);
}

}  // namespace quilta::devserver
