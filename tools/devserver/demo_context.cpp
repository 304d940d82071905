// Supplier (context) conversations of the demo: conversations tied to a demand of the business
// platform (a work order, a quote or a problem report) in the three sectors, internal and
// external, kept in the demo workspace so they open and take messages like any other. The
// server answers "context_list" (filtered by "q", "sector", "scope", "audience", "filter",
// "limit"), "context_search" over the demands, "context_create" (refused with
// "context_already_exists" when the demand's conversation has messages), "context_resolve" (joins
// the demo user) and "external_open" for the waiting portal threads.
#include "demo_text.h"
#include "demo_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {


// Reads a request field as a number and gives 0 when it is empty, not a whole number or too large:
// " 42 " gives 42, "12abc" gives 0. Callers use 0 as "not given": limits fall back to a default,
// and a demand id of 0 matches nothing in the list.
qint64 ctxNumber(const quilta::test::RecordedRequest& r, const QString& name) {
    bool ok = false;
    const qint64 v = r.value(name).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// A demand of the business platform as "context_search" answers it.
struct DemoDemand {
    QString type;  // "ticket", "quote" or "report"
    qint64 id;
    // May be empty, as for ticket 2090, and so may the client; searches then rely on the title.
    QString code;
    QString title;
    QString client;
    QString status;
    QString sector;

    QJsonObject json() const {
        return QJsonObject{{S("type"), type},   {S("id"), id},         {S("code"), code},     {S("title"), title},
                           {S("client_name"), client}, {S("status"), status}, {S("sector"), sector}};
    }
};

// Built on the first call and kept until the process ends, so pointers into it stay valid. The
// order matters, as "context_search" answers in it. Tickets 2075 and 2090, quote 402 and reports
// 530 and 533 have no seeded conversation, which leaves them free for "context_create" to start a
// new one.
const QList<DemoDemand>& demoDemands() {
    static const QList<DemoDemand> demands{
        {S("ticket"), 2041, S("OS-2041"), S("Replace conveyor belt at line 3"), S("Hokkaido Foods"), S("open"), S("zr")},
        {S("ticket"), 2060, S("OS-2060"), S("New pallet racks"), S("Hokkaido Foods"), S("open"), S("zr")},
        {S("ticket"), 2075, S("OS-2075"), S("Cold storage door seal"), S("Hokkaido Foods"), S("open"), S("zr")},
        {S("ticket"), 2090, S(""), S("Site visit request"), S(""), S("new"), S("zr")},
        {S("ticket"), 1998, S("OS-1998"), S("Forklift maintenance"), S("Kyoto Logistics"), S("closed"), S("zr")},
        {S("quote"), 388, S("ORC-388"), S("Quote: 400 stainless brackets"), S("Kansai Metal Works"), S("sent"), S("quotes")},
        {S("quote"), 391, S("ORC-391"), S("Quote: office chairs (120)"), S("Tohoku Offices"), S("draft"), S("quotes")},
        {S("quote"), 402, S("ORC-402"), S("Quote: LED panels for the warehouse"), S(""), S("draft"), S("quotes")},
        {S("quote"), 405, S("ORC-405"), S("Quote: 60 safety helmets"), S("Sendai Build"), S("sent"), S("quotes")},
        {S("report"), 517, S("OP-517"), S("Batch 517 paint defects"), S(""), S("investigating"), S("production")},
        {S("report"), 530, S("OP-530"), S("Weld seam cracks on frame B"), S(""), S("investigating"), S("production")},
        {S("report"), 533, S("OP-533"), S("Label printer misalignment"), S("Kobe Print"), S("open"), S("production")},
        {S("report"), 540, S("OP-540"), S("Resin shipment for batch 540"), S("Nagoya Plastics"), S("open"), S("production")},
        {S("ticket"), 2050, S("OS-2050"), S("Steel delivery delay"), S("Osaka Steel"), S("open"), S("production")},
    };
    return demands;
}

// Looks a demand up by type and id together, so the right id with the wrong type finds nothing and
// gives null. The pointer refers to the shared list and is not the caller's to delete.
const DemoDemand* findDemand(const QString& type, qint64 id) {
    for (const DemoDemand& d : demoDemands())
        if (d.type == type && d.id == id) return &d;
    return nullptr;
}

// Builds the "context" object stored with a conversation. contextMatches filters on it, and
// "context_create" finds an existing conversation by its type and id. The audience is passed in
// because it belongs to the conversation, not to the demand.
QJsonObject contextBlock(const DemoDemand& d, const QString& audience) {
    return QJsonObject{{S("type"), d.type},        {S("id"), d.id},         {S("code"), d.code},
                       {S("title"), d.title},      {S("sector"), d.sector}, {S("audience"), audience},
                       {S("client_name"), d.client}, {S("status"), d.status}};
}

}  // namespace

struct DemoServer::ContextState {
    // Starts above the seeded ids, which end at 7202, so a created conversation can't take one of
    // theirs.
    qint64 nextId = 7301;
};

namespace {

// The seeded supplier conversations; the workspace holds them from the first chat action on.
void seedSupplierConversations(DemoWorkspace& w) {
    // Read once so that all seeded times count back from the same moment and keep their spacing.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The 60LL makes the product 64-bit; 40 minutes ago becomes now minus 2400 seconds.
    const auto at = [&now](int minutesAgo) { return DemoWorkspace::serverTime(now.addSecs(-60LL * minutesAgo)); };
    const auto message = [&at](qint64 from, int minutesAgo, const QString& body) {
        DemoMessage m;
        m.senderId = from;
        m.createdAt = at(minutesAgo);
        m.body = body;
        return m;
    };
    // One conversation to seed. The last three fields have defaults, so an ordinary conversation
    // can stop after its messages, which are listed oldest first.
    struct Seed {
        qint64 id;
        QString type;
        qint64 demandId;
        QString audience;
        QList<qint64> members;
        int unread;
        QList<DemoMessage> messages;
        QJsonObject external = {};     // a portal thread's block
        QJsonArray participants = {};  // named participants when they differ from the members
        // Used only when participants is filled. It may exceed the names given: seed 7103 has six
        // members, names five participants and reports 8.
        int participantCount = 0;
    };
    const QJsonObject me = w.user(w.meId());
    QJsonArray five;
    for (qint64 id : {1, 2, 3, 4, 5}) five.append(w.user(id));
    // Seeds 7201 and 7202 have an external block and a single member each, 5 and 3. As long as the
    // demo user is neither of them, contextMatches keeps both out of the list until that user
    // joins.
    const QList<Seed> seeds{
        {7101, S("ticket"), 2041, S("internal"), {1, 2, 4}, 2,
         {message(4, 300, S("The new belt arrives Thursday; installation takes half a day.")),
          message(1, 280, S("Can we do it during the lunch stop?")),
          message(2, 40, S("Line 3 can stop 12:00–13:30, I checked with the shift lead."))}},
        {7102, S("quote"), 388, S("external"), {1, 3}, 0,
         {message(3, 2000, S("Kansai Metal asked for a 5% discount on 400 pieces.")),
          message(1, 1990, S("Offer 3% with delivery included."))}},
        {7103, S("report"), 517, S("internal"), {1, 2, 3, 4, 5, 6}, 1,
         {message(5, 900, S("Customer photos of the paint defects are in the report.")),
          message(6, 880, S("Looks like humidity in booth 2.")),
          message(4, 860, S("I'll log the booth readings for a week.")),
          message(2, 120, S("Readings are up: 78% on Tuesday night."))},
         {}, five, 8},
        {7104, S("ticket"), 2050, S("external"), {1, 5}, 1,
         {message(5, 600, S("Osaka Steel says the coil shipment is late.")),
          message(5, 30, S("New date: next Tuesday."))},
         QJsonObject{{S("kind"), S("supplier_portal")}, {S("party"), S("Osaka Steel")}, {S("site_status"), S("open")},
                     {S("has_group"), true}, {S("thread_id"), 804}}},
        {7105, S("ticket"), 2060, S("internal"), {1, 2}, 0, {}},
        {7106, S("quote"), 391, S("internal"), {3, 6}, 0,
         {message(3, 3000, S("Tohoku Offices wants 120 chairs by March.")),
          message(6, 2950, S("Our supplier can do 80 by March, the rest in April."))}},
        {7107, S("ticket"), 1998, S("internal"), {1, 4}, 0,
         {message(4, 20000, S("Forklift serviced, brakes replaced.")), message(1, 19990, S("Thanks, closing this."))}},
        {7201, S("report"), 540, S("external"), {5}, 0,
         {message(5, 400, S("Nagoya Plastics opened a thread about the resin.")),
          message(5, 15, S("The resin leaves our plant tomorrow at 9."))},
         QJsonObject{{S("kind"), S("supplier_portal")}, {S("party"), S("Nagoya Plastics")}, {S("site_status"), S("open")},
                     {S("has_group"), true}, {S("thread_id"), 801}}},
        {7202, S("quote"), 405, S("external"), {3}, 0,
         {message(3, 700, S("Sendai Build is reviewing the helmet quote.")),
          message(3, 200, S("Could you include the chin straps?"))},
         QJsonObject{{S("kind"), S("client_portal")}, {S("party"), S("Sendai Build")}, {S("site_status"), S("open")},
                     {S("has_group"), true}, {S("thread_id"), 802}}},
    };
    for (const Seed& seed : seeds) {
        const DemoDemand* d = findDemand(seed.type, seed.demandId);
        // A seed whose demand is not in demoDemands is skipped, because its name and context block
        // both come from the demand.
        if (!d) continue;
        DemoConversation c;
        c.id = seed.id;
        c.type = S("group");
        c.name = d->title;
        c.members = seed.members;
        c.unread = seed.unread;
        c.messages = seed.messages;
        QJsonObject ctx = contextBlock(*d, seed.audience);
        if (!seed.participants.isEmpty()) {
            ctx.insert(S("participants"), seed.participants);
            ctx.insert(S("participant_count"), seed.participantCount);
        }
        // The "context" key is what marks a supplier conversation: "context_list" passes over
        // conversations without it.
        c.extra = QJsonObject{{S("source"), S("context")}, {S("context"), ctx}};
        // Added only when filled, since contextMatches takes a non-empty "external" object as the
        // sign of a portal thread.
        if (!seed.external.isEmpty()) c.extra.insert(S("external"), seed.external);
        w.add(c);
    }
}

// Decides whether "context_list" shows a conversation. It tests the same JSON the client receives,
// so the unread count and the message preview it filters on are the ones shown. Each check can
// only reject, so the filters combine as "and".
bool contextMatches(const QJsonObject& conv, const quilta::test::RecordedRequest& r, bool member) {
    const QJsonObject ctx = conv.value(S("context")).toObject();
    const bool portal = !conv.value(S("external")).toObject().isEmpty();
    const QString scope = r.value(S("scope"));
    // Portal threads nobody of the team has joined wait in the queue, not in the list.
    if (portal && !member) return false;
    // Scope "all" adds conversations the demo user is not in; any other value, or none, keeps to
    // their own. Portal threads not joined were already turned away above, so "all" does not bring
    // them back.
    if (scope != QLatin1String("all") && !member) return false;
    const QString sector = r.value(S("sector"));
    if (!sector.isEmpty() && sector != QLatin1String("all") && ctx.value(S("sector")).toString() != sector) return false;
    const QString audience = r.value(S("audience"));
    // An audience other than these two is ignored rather than matching nothing.
    if (audience == QLatin1String("internal") || audience == QLatin1String("external")) {
        if (ctx.value(S("audience")).toString() != audience) return false;
    }
    const bool closed = ctx.value(S("status")).toString() == QLatin1String("closed");
    const QString filter = r.value(S("filter"));
    // Closed demands appear under "closed" and nowhere else. Ticket 1998 is therefore missing from
    // the plain list and from "unread", while statuses such as "sent" or "draft" count as not
    // closed.
    if (filter == QLatin1String("closed") && !closed) return false;
    if (filter != QLatin1String("closed") && closed) return false;
    if (filter == QLatin1String("unread") && conv.value(S("unread_count")).toInt() <= 0) return false;
    const QString q = r.value(S("q")).trimmed().toLower();
    if (!q.isEmpty()) {
        // The fields are joined with spaces into one text, so a search can run across two of them:
        // "os-2041 rep" matches the code followed by the start of the title.
        const QString hay = QStringList{ctx.value(S("code")).toString(), ctx.value(S("title")).toString(),
                                        ctx.value(S("client_name")).toString(),
                                        conv.value(S("last_message_preview")).toString()}
                                .join(QLatin1Char(' '))
                                .toLower();
        if (!hay.contains(q)) return false;
    }
    return true;
}

}  // namespace

// Answers the actions it knows and returns nullopt for the others, leaving them to the caller. An
// error reply, by contrast, counts as an answer.
std::optional<Reply> DemoServer::contextAction(const Request& r) {
    // The state object also serves as the "already seeded" flag; without it each request would add
    // the same conversations again.
    if (!context_) {
        context_ = std::make_shared<ContextState>();
        seedSupplierConversations(workspace_);
    }
    const QString action = r.action();
    const qint64 me = workspace_.meId();

    if (action == QLatin1String("context_list")) {
        const qint64 asked = ctxNumber(r, S("limit"));
        // A missing, zero or negative limit becomes 30, and a large one is cut: 500 gives 100.
        const qint64 limit = std::clamp<qint64>(asked > 0 ? asked : 30, 1, 100);
        QJsonArray items;
        for (const DemoConversation& c : workspace_.conversations()) {
            if (!c.extra.contains(S("context"))) continue;
            const QJsonObject json = workspace_.conversationJson(c);
            if (!contextMatches(json, r, c.members.contains(me))) continue;
            items.append(json);
        }
        // Newest activity first.
        QList<QJsonObject> sorted;
        for (const QJsonValue& v : items) sorted.append(v.toObject());
        // Times are compared as text, which gives newest first only while the text order of the
        // format follows time. A conversation without a time compares as empty and goes last;
        // equal times keep the workspace order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(S("last_message_at")).toString() > b.value(S("last_message_at")).toString();
        });
        QJsonArray page;
        // The limit is applied after sorting, so the page holds the newest conversations and not
        // just the first ones found.
        for (const QJsonObject& o : sorted)
            if (page.size() < limit) page.append(o);
        return Reply::json(QJsonObject{{S("ok"), true}, {S("items"), page}});
    }

    if (action == QLatin1String("context_search")) {
        const QString q = r.value(S("q")).trimmed().toLower();
        const QString sector = r.value(S("sector"));
        const qint64 asked = ctxNumber(r, S("limit"));
        const qint64 limit = std::clamp<qint64>(asked > 0 ? asked : 20, 1, 50);
        QJsonArray found;
        for (const DemoDemand& d : demoDemands()) {
            // Closed demands are never offered, even when the search names their code.
            if (d.status == QLatin1String("closed")) continue;
            if (!sector.isEmpty() && sector != QLatin1String("all") && d.sector != sector) continue;
            const QString hay = (d.code + QLatin1Char(' ') + d.title + QLatin1Char(' ') + d.client).toLower();
            // An empty search matches every demand left. "hokkaido" finds tickets 2041, 2060 and
            // 2075, and a limit of 2 keeps the first two in list order.
            if (!q.isEmpty() && !hay.contains(q)) continue;
            if (found.size() < limit) found.append(d.json());
        }
        return Reply::json(QJsonObject{{S("items"), found}});
    }

    // Both actions start from the same lookup, so an unknown demand gets the same 404 from either.
    // They part afterwards: resolving needs an existing conversation, while creating may make one.
    if (action == QLatin1String("context_create") || action == QLatin1String("context_resolve")) {
        const QString type = r.value(S("context_type")).trimmed();
        const qint64 demandId = ctxNumber(r, S("context_id"));
        const DemoDemand* demand = findDemand(type, demandId);
        if (!demand) return Reply::error(404, S("context_not_found"), S("This demand does not exist"));
        const DemoConversation* existing = nullptr;
        for (const DemoConversation& c : workspace_.conversations()) {
            const QJsonObject ctx = c.extra.value(S("context")).toObject();
            // There is no early exit, so if several conversations shared a demand the last one
            // would be used.
            if (ctx.value(S("type")).toString() == type && ctx.value(S("id")).toInteger() == demandId) existing = &c;
        }
        if (action == QLatin1String("context_resolve")) {
            if (!existing) return Reply::error(404, S("context_not_found"), S("This demand has no conversation yet"));
            const qint64 id = existing->id;
            // Joining comes before the JSON is built, and the conversation is looked up again by
            // id, so the answer reflects the new membership.
            workspace_.join(id, me);
            return Reply::json(QJsonObject{{S("conversation"), workspace_.conversationJson(*workspace_.conversation(id))}});
        }
        // Only a conversation with messages blocks creation. Ticket 2041 has three and gives 409;
        // ticket 2060 is seeded empty as 7105, so that conversation is reused.
        if (existing && !existing->messages.isEmpty())
            return Reply::error(409, S("context_already_exists"), S("This demand already has a conversation"));
        qint64 id = existing ? existing->id : 0;
        if (!id) {
            DemoConversation c;
            c.id = context_->nextId++;
            c.type = S("group");
            c.name = demand->title;
            // The demand's owner joins on their own.
            c.members = {me, 4};
            // The context block lets a later create or resolve find this conversation. With no
            // "external" object, it is listed as an ordinary one.
            c.extra = QJsonObject{{S("source"), S("context")}, {S("context"), contextBlock(*demand, S("internal"))}};
            id = workspace_.add(c);
        }
        // Matters for a reused conversation, which the demo user may not be in; a new one already
        // lists them.
        workspace_.join(id, me);
        // The field holds a JSON array as text, such as "[2,5]". Text that is not a valid array
        // gives an empty one, and nobody extra is added.
        const QJsonArray asked = QJsonDocument::fromJson(r.value(S("member_user_ids")).toUtf8()).array();
        for (const QJsonValue& v : asked)
            if (!workspace_.user(v.toInteger()).isEmpty()) workspace_.join(id, v.toInteger());
        return Reply::json(QJsonObject{{S("ok"), true},
                                       {S("conversation"), workspace_.conversationJson(*workspace_.conversation(id))}});
    }

    if (action == QLatin1String("external_open")) {
        // The engine turns the portal thread id into a conversation id, which the workspace then
        // needs for the join.
        const qint64 id = engine_.joinPortalThread(ctxNumber(r, S("thread_id")));
        // A thread that can't be opened or joined returns nullopt, just like an action this method
        // does not know, so the caller can't tell the two apart.
        if (id <= 0 || !workspace_.join(id, me)) return std::nullopt;
        return Reply::json(QJsonObject{{S("ok"), true},
                                       {S("conversation_id"), id},
                                       {S("conversation"), workspace_.conversationJson(*workspace_.conversation(id))}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
