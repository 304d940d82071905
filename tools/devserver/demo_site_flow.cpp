// The demo server's website-visitor workflow: the Site list's visitor and portal chats keep the
// changes made to them (taking over, resolving, archiving, reopening, transferring, leaving,
// deleting), and the website tools answer with demo data: client profiles with a lead and a
// history, two departments, marks, team groups, tasks and e-mailed transcripts. Each chat is a
// conversation of the workspace with its visitor and history (demo_site_history.cpp), and the
// queue's waiting visitors open into theirs.
#include "demo_lists.h"
#include "demo_server.h"
#include "demo_site_history.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace quilta::devserver {

using quilta::test::Reply;

// Kept apart from the workspace on purpose: the workspace holds the messages and members, while
// this holds what the Site list says about a chat (status, assignee, thread) and the profile
// answers. A change to an entry of `chats` reaches the conversation only through
// applyDemoSiteChat, so the two go together. siteFlow() creates it on first use.
struct DemoServer::SiteFlowState {
    QList<QJsonObject> chats;              // the Site list's own conversations, in order
    QHash<qint64, QJsonObject> profiles;   // "website_profile" answers by conversation
    // The id the next created task gets; it only grows, and restoreSiteFlow never lowers it.
    qint64 nextTask = 5100;
};

namespace {

// Reads the literal as UTF-8, because not each text here is ASCII: the default group name starts
// with an emoji.
QString demoSiteS(const char* text) { return QString::fromUtf8(text); }

// Builds a whole "website_profile" answer. The parameters are what differs between clients;
// department, device, creation time and message count are the same for each. A value that is not
// known is passed as an empty QString, so its key is still present in the answer, with empty text.
QJsonObject demoSiteProfile(const QString& name, const QString& company, const QString& email, const QString& phone,
                            const QString& locale, qint64 threadId, const QString& kind, const QString& first,
                            const QJsonObject& lead, const QJsonArray& history) {
    // Only a website chat has a page the visitor wrote from. The supplier profile of 9105 gets the
    // same key with empty text.
    const QJsonObject origin{{demoSiteS("external_kind"), kind},
                             {demoSiteS("page_url"), kind == QLatin1String("website") ? demoSiteS("https://vareno.example/products/blue-line") : QString()}};
    const QJsonObject profile{{demoSiteS("name"), name},
                              {demoSiteS("company"), company},
                              {demoSiteS("email"), email},
                              {demoSiteS("phone"), phone},
                              {demoSiteS("locale"), locale},
                              {demoSiteS("thread_id"), threadId},
                              {demoSiteS("department_name"), demoSiteS("Sales")},
                              {demoSiteS("assigned_user_name"), QString()},
                              {demoSiteS("device"), demoSiteS("Firefox on Linux")},
                              {demoSiteS("created_at"), demoSiteS("2024-05-01 09:10")},
                              {demoSiteS("message_count"), 6},
                              {demoSiteS("first_message"), first},
                              {demoSiteS("crm_kind"), QString()},
                              {demoSiteS("origin"), origin}};
    return QJsonObject{{demoSiteS("permissions"), QJsonObject{{demoSiteS("create_task"), true}}},
                       {demoSiteS("profile"), profile},
                       {demoSiteS("lead"), lead},
                       {demoSiteS("history"), history}};
}

// An empty `status` means that nobody has registered the lead yet: "pre_registration" is then left
// out, and `name` and `company` go unused. The "website_lead" action reads that absence to decide
// whether to create one. Aiko Sato (9101) starts without it, Keiko Ito (9102) starts with status
// "approved".
QJsonObject demoSiteLead(const QString& name, const QString& company, const QString& status) {
    QJsonObject lead{{demoSiteS("available"), true},
                     {demoSiteS("can_edit"), true},
                     {demoSiteS("ai_lead"),
                      QJsonObject{{demoSiteS("summary"), demoSiteS("Wants 40 units of the blue model before June.")},
                                  {demoSiteS("request"), demoSiteS("Quote with delivery to Sendai.")}}}};
    if (!status.isEmpty())
        lead.insert(demoSiteS("pre_registration"),
                    QJsonObject{{demoSiteS("name"), name},
                                {demoSiteS("company_name"), company},
                                {demoSiteS("status"), status},
                                {demoSiteS("converted_client_id"), 0},
                                {demoSiteS("url"), demoSiteS("https://dorvex.example/leads/315")}});
    return lead;
}

}  // namespace

// Builds the state once and returns the same object from then on. The reference stays good for as
// long as `siteFlow_` holds it, so callers may change the chats and profiles in place.
DemoServer::SiteFlowState& DemoServer::siteFlow() {
    if (siteFlow_) return *siteFlow_;
    siteFlow_ = std::make_shared<SiteFlowState>();
    SiteFlowState& s = *siteFlow_;
    for (const QJsonValue& v : demoSiteConversations()) {
        QJsonObject c = v.toObject();
        // The visitor assigned to a colleague has a staff group the demo user takes part in.
        if (c.value(demoSiteS("id")).toInteger() == 9102)
            c.insert(demoSiteS("external"), QJsonObject{{demoSiteS("kind"), demoSiteS("site")},
                                                          {demoSiteS("has_group"), true},
                                                          {demoSiteS("assigned_user_id"), c.value(demoSiteS("assigned_user_id"))}});
        s.chats.append(c);
    }
    // The conversations have to exist before the loop below: applyDemoSiteChat returns without
    // doing anything when the workspace has no conversation with the chat's id.
    seedDemoSiteHistory(workspace_);
    for (const QJsonObject& c : s.chats) applyDemoSiteChat(workspace_, c);
    // The two earlier contacts differ in the type of "conversation_id": the first is the number
    // 9103, which can be opened, the second is the text "0". A reader of this list has to take
    // both.
    const QJsonArray history{
        QJsonObject{{demoSiteS("name"), demoSiteS("Visitor from Kobe")},
                    {demoSiteS("created_at"), demoSiteS("2024-04-02")},
                    {demoSiteS("match"), demoSiteS("email")},
                    {demoSiteS("preview"), demoSiteS("Thank you, all clear now.")},
                    {demoSiteS("conversation_id"), 9103}},
        QJsonObject{{demoSiteS("name"), demoSiteS("Old enquiry")},
                    {demoSiteS("created_at"), demoSiteS("2023-11-20")},
                    {demoSiteS("match"), demoSiteS("company")},
                    {demoSiteS("preview"), demoSiteS("Could you send the catalogue?")},
                    {demoSiteS("conversation_id"), demoSiteS("0")}}};
    // Three chats get a written profile. For another conversation, "website_profile" makes a plain
    // one the first time it is asked for.
    s.profiles.insert(9101, demoSiteProfile(demoSiteS("Aiko Sato"), demoSiteS("Sato Bikes"), demoSiteS("aiko@sato-bikes.example"),
                                            demoSiteS("+81 22-555-0101"), demoSiteS("ja"), 601, demoSiteS("website"),
                                            demoSiteS("Is the blue model still in stock?"),
                                            demoSiteLead(demoSiteS("Aiko Sato"), demoSiteS("Sato Bikes"), QString()), history));
    s.profiles.insert(9102, demoSiteProfile(demoSiteS("Keiko Ito"), demoSiteS("Ito Trading"), demoSiteS("keiko@ito.example"),
                                            QString(), demoSiteS("en"), 602, demoSiteS("website"),
                                            demoSiteS("Hello, I need a quote for 40 units."),
                                            demoSiteLead(demoSiteS("Keiko Ito"), demoSiteS("Ito Trading"), demoSiteS("approved")),
                                            QJsonArray()));
    // With "available" false and no other lead key, "website_lead" answers 403 for this supplier.
    s.profiles.insert(9105, demoSiteProfile(demoSiteS("Hokuto Metals"), demoSiteS("Hokuto Metals"), QString(), QString(),
                                            QString(), 705, demoSiteS("supplier"), QString(),
                                            QJsonObject{{demoSiteS("available"), false}}, QJsonArray()));
    return s;
}

// Saves what siteFlow() holds, in the form restoreSiteFlow reads. It does not create the state:
// before the first use it gives an empty object, which restoreSiteFlow refuses because "chats" is
// not an array there.
QJsonObject DemoServer::siteFlowStateJson() const {
    if (!siteFlow_) return {};
    const SiteFlowState& s = *siteFlow_;
    QJsonArray chats;
    for (const QJsonObject& c : s.chats) chats.append(c);
    QJsonObject profiles;
    // JSON keys are text, so conversation 9101 is stored under "9101"; restoreSiteFlow turns it
    // back with toLongLong.
    for (auto it = s.profiles.constBegin(); it != s.profiles.constEnd(); ++it) profiles.insert(QString::number(it.key()), it.value());
    return QJsonObject{{demoSiteS("chats"), chats}, {demoSiteS("profiles"), profiles}, {demoSiteS("next_task"), s.nextTask}};
}

// Checks all chats before it touches the current state, so a refused `state` leaves everything as
// it was. An empty "chats" array is accepted and empties the list, while a missing one is refused.
bool DemoServer::restoreSiteFlow(const QJsonObject& state) {
    if (!state.value(demoSiteS("chats")).isArray()) return false;
    QList<QJsonObject> chats;
    for (const QJsonValue& v : state.value(demoSiteS("chats")).toArray()) {
        // An entry that is not an object reads as an empty one, so its id is 0 and it is refused
        // here as well.
        if (v.toObject().value(demoSiteS("id")).toInteger() == 0) return false;
        chats.append(v.toObject());
    }
    // Calling siteFlow() first makes sure that the seeded conversations are in the workspace, even
    // when the restore comes before any other use. Its starting chats and profiles are then
    // replaced, not merged.
    SiteFlowState& s = siteFlow();
    s.chats = chats;
    s.profiles.clear();
    const QJsonObject profiles = state.value(demoSiteS("profiles")).toObject();
    for (auto it = profiles.constBegin(); it != profiles.constEnd(); ++it) s.profiles.insert(it.key().toLongLong(), it.value().toObject());
    // Taking the larger number keeps task ids from being given twice. A saved 5107 moves the
    // counter from 5100 to 5107; a missing "next_task" reads as 0 and leaves it at 5100.
    s.nextTask = std::max(s.nextTask, state.value(demoSiteS("next_task")).toInteger());
    return true;
}

// Returns `conversations` followed by the Site list's chats in their own order. The list entry `c`
// itself is used only when the workspace has no conversation with that id, which is why deleting a
// chat has to remove the list entry too.
QJsonArray DemoServer::withSiteFlowConversations(const QJsonArray& conversations) {
    QJsonArray all = conversations;
    for (const QJsonObject& c : siteFlow().chats) {
        // the conversation itself, so the preview, time and unread count follow its messages
        const DemoConversation* held = workspace_.conversation(c.value(demoSiteS("id")).toInteger());
        all.append(held ? workspace_.conversationJson(*held) : c);
    }
    return all;
}

// Answers the website actions. An empty optional means "not answered here", and the caller can go
// on with its other handling; that happens for an action outside `handled`, for a queue thread
// that can't be joined, and for a change to a conversation that is not in the Site list. The
// actions before the `at` check work without a listed chat, those after it need one.
std::optional<quilta::test::Reply> DemoServer::siteFlowAction(const Request& r) {
    // A new action needs its name here as well as a branch below, since a name that is not in this
    // list returns before the branches are reached.
    static const QStringList handled{
        demoSiteS("assign_conversation"), demoSiteS("resolve_conversation"), demoSiteS("archive_conversation"),
        demoSiteS("transfer_conversation"), demoSiteS("website_reopen"), demoSiteS("external_leave"),
        demoSiteS("conversation_delete"), demoSiteS("website_profile"), demoSiteS("website_lead"),
        demoSiteS("website_mark_kind"), demoSiteS("website_departments"), demoSiteS("website_handoff"),
        demoSiteS("website_create_group"), demoSiteS("website_create_task"), demoSiteS("website_email_transcript"),
        demoSiteS("external_open")};
    SiteFlowState& s = siteFlow();  // the chats' conversations exist before anything reads them
    const QString action = r.action();
    if (!handled.contains(action)) return std::nullopt;
    const qint64 id = r.intValue(demoSiteS("conversation_id"));
    // Place of the chat in `s.chats`, or -1 when the id is not listed.
    qsizetype at = -1;
    for (qsizetype i = 0; i < s.chats.size(); ++i)
        if (s.chats[i].value(demoSiteS("id")).toInteger() == id) at = i;
    const QJsonObject ok{{demoSiteS("ok"), true}};
    const qint64 me = workspace_.meId();
    // Takes only the demo user out of the members. The conversation, its messages and the other
    // members stay in the workspace.
    auto leave = [this, me](qint64 conversationId) {
        if (DemoConversation* held = workspace_.editable(conversationId)) held->members.removeAll(me);
    };

    if (action == QLatin1String("external_open")) {
        // A waiting website visitor of the queue: the user joins the visitor's conversation, which
        // then shows in the Site list.
        const qint64 thread = r.intValue(demoSiteS("thread_id"));
        const QJsonObject item = engine_.joinSiteThread(thread);
        // An item without a conversation reads as 0, which the next check turns into "not answered
        // here".
        const qint64 conversationId = item.value(demoSiteS("conversation_id")).toInteger();
        if (conversationId <= 0 || !workspace_.join(conversationId, me)) return std::nullopt;
        // Opening the same visitor twice must not list the chat twice. One that is already listed
        // keeps its status and assignee, and only the join above is repeated.
        bool listed = false;
        for (const QJsonObject& c : s.chats) listed = listed || c.value(demoSiteS("id")).toInteger() == conversationId;
        if (!listed) {
            QJsonObject chat{{demoSiteS("id"), conversationId},
                             {demoSiteS("type"), demoSiteS("direct")},
                             {demoSiteS("source"), demoSiteS("site")},
                             {demoSiteS("name"), item.value(demoSiteS("name"))},
                             {demoSiteS("site_status"), demoSiteS("open")},
                             {demoSiteS("thread_id"), thread},
                             {demoSiteS("visitor"), QJsonObject{{demoSiteS("name"), item.value(demoSiteS("name"))}}}};
            const qint64 assignee = item.value(demoSiteS("assigned_user_id")).toInteger();
            // The key is left out, not set to 0, while nobody has the chat;
            // "transfer_conversation" removes it in the same way.
            if (assignee > 0) chat.insert(demoSiteS("assigned_user_id"), assignee);
            // A newly opened visitor goes to the top of the list. This moves the other entries by
            // one, so `at` would no longer fit; the branch returns without using it.
            s.chats.prepend(chat);
            applyDemoSiteChat(workspace_, chat);
        }
        // The join above has succeeded, so the conversation is there to be read without a null
        // check. Reading it after applyDemoSiteChat lets a new chat's status and thread show in
        // the answer.
        const QJsonObject conversation = workspace_.conversationJson(*workspace_.conversation(conversationId));
        return Reply::json(QJsonObject{{demoSiteS("ok"), true},
                                       {demoSiteS("conversation_id"), conversationId},
                                       {demoSiteS("conversation"), conversation}});
    }

    if (action == QLatin1String("website_departments"))
        return Reply::json(QJsonObject{{demoSiteS("departments"),
                                        QJsonArray{QJsonObject{{demoSiteS("id"), 1}, {demoSiteS("name"), demoSiteS("Sales")}},
                                                   QJsonObject{{demoSiteS("id"), 2}, {demoSiteS("name"), demoSiteS("Support")}}}}});
    if (action == QLatin1String("website_reopen")) {
        const qint64 thread = r.intValue(demoSiteS("thread_id"));
        // The request names a thread, not a conversation, so the search is by "thread_id" and `at`
        // plays no part. The answer is ok even if no chat has that thread.
        for (QJsonObject& c : s.chats) {
            if (c.value(demoSiteS("thread_id")).toInteger() != thread) continue;
            c.insert(demoSiteS("site_status"), demoSiteS("open"));
            applyDemoSiteChat(workspace_, c);
        }
        return Reply::json(ok);
    }
    if (action == QLatin1String("website_create_group")) {
        // The members arrive as JSON text, such as "[2,3]". Text that can't be parsed gives an
        // empty array and so the same 422 as an empty choice.
        const QJsonArray members = QJsonDocument::fromJson(r.value(demoSiteS("member_user_ids")).toUtf8()).array();
        if (members.isEmpty()) return Reply::error(422, demoSiteS("invalid"), demoSiteS("Pick at least one person."));
        DemoConversation group;
        // The counter is shared with the other way of making groups, so the two can't hand out the
        // same number.
        group.id = 7000 + (nextDemoGroup_++);  // the same numbering as "save_group"
        group.type = demoSiteS("group");
        group.name = r.value(demoSiteS("group_name")).isEmpty() ? demoSiteS("💬 Website client") : r.value(demoSiteS("group_name"));
        // The demo user is added here, so the request only has to carry the people picked.
        group.members.append(workspace_.meId());
        for (const QJsonValue& v : members) group.members.append(v.toInteger());
        const qint64 groupId = workspace_.add(group);
        return Reply::json(QJsonObject{{demoSiteS("ok"), true}, {demoSiteS("group_id"), groupId}});
    }
    // The answer holds the number before the increase: the first task is 5100, the next 5101. Only
    // the counter is kept, not the task.
    if (action == QLatin1String("website_create_task"))
        return Reply::json(QJsonObject{{demoSiteS("ok"), true}, {demoSiteS("task"), QJsonObject{{demoSiteS("id"), s.nextTask++}}}});
    if (action == QLatin1String("website_email_transcript")) return Reply::json(ok);
    if (action == QLatin1String("website_profile")) {
        // A stored profile is returned as it is, including marks and lead changes made earlier.
        // Otherwise one is built, with the listed chat's name or "Visitor", and stored so that
        // later changes have something to work on.
        if (s.profiles.contains(id)) return Reply::json(s.profiles.value(id));
        const QString name = at >= 0 ? s.chats[at].value(demoSiteS("name")).toString() : demoSiteS("Visitor");
        s.profiles.insert(id, demoSiteProfile(name, QString(), QString(), QString(), QString(), 0, QString(), QString(),
                                              demoSiteLead(name, QString(), QString()), QJsonArray()));
        return Reply::json(s.profiles.value(id));
    }
    if (action == QLatin1String("website_mark_kind")) {
        // JSON objects are copied when they are read, so a change has to be written back level by
        // level: the profile into the answer, the answer into `s.profiles`. The lead action below
        // does the same.
        QJsonObject answer = s.profiles.value(id);
        QJsonObject profile = answer.value(demoSiteS("profile")).toObject();
        profile.insert(demoSiteS("crm_kind"), r.value(demoSiteS("kind")));
        answer.insert(demoSiteS("profile"), profile);
        s.profiles.insert(id, answer);
        return Reply::json(ok);
    }
    if (action == QLatin1String("website_lead")) {
        QJsonObject answer = s.profiles.value(id);
        const QJsonObject profile = answer.value(demoSiteS("profile")).toObject();
        QJsonObject lead = answer.value(demoSiteS("lead")).toObject();
        if (!lead.value(demoSiteS("available")).toBool())
            return Reply::error(403, demoSiteS("forbidden"), demoSiteS("Sales leads are VARENO only."));
        QJsonObject pre = lead.value(demoSiteS("pre_registration")).toObject();
        // Taken before anything changes, so the reply says whether a registration was there
        // beforehand.
        const bool existing = !pre.isEmpty();
        if (r.value(demoSiteS("op")) == QLatin1String("status")) {
            pre.insert(demoSiteS("status"), r.value(demoSiteS("status")));
            if (r.value(demoSiteS("status")) == QLatin1String("approved")) pre.insert(demoSiteS("converted_client_id"), 88);
        } else if (!existing) {
            pre = QJsonObject{{demoSiteS("name"), profile.value(demoSiteS("name"))},
                              {demoSiteS("company_name"), profile.value(demoSiteS("company"))},
                              {demoSiteS("status"), demoSiteS("new")},
                              {demoSiteS("converted_client_id"), 0},
                              {demoSiteS("url"), demoSiteS("https://dorvex.example/leads/316")}};
        }
        lead.insert(demoSiteS("pre_registration"), pre);
        answer.insert(demoSiteS("lead"), lead);
        s.profiles.insert(id, answer);
        return Reply::json(QJsonObject{{demoSiteS("ok"), true}, {demoSiteS("lead"), lead}, {demoSiteS("existing"), existing}});
    }
    // The conversation's own changes: only for the Site list's chats; others go on as before.
    if (at < 0) return std::nullopt;
    // This reference points into the list and is no longer valid once an entry is removed. The
    // branches that call removeAt therefore use only `id` afterwards and return at once instead of
    // reaching the shared end.
    QJsonObject& c = s.chats[at];
    if (action == QLatin1String("assign_conversation")) {
        c.insert(demoSiteS("assigned_user_id"), workspace_.meId());
        c.insert(demoSiteS("assigned_user_name"), workspace_.me().value(demoSiteS("name")));
        // Only a chat without a status becomes "open"; taking over one that has a status keeps it.
        if (c.value(demoSiteS("site_status")).toString().isEmpty()) c.insert(demoSiteS("site_status"), demoSiteS("open"));
    } else if (action == QLatin1String("resolve_conversation")) {
        c.insert(demoSiteS("site_status"), demoSiteS("resolved"));
    } else if (action == QLatin1String("archive_conversation")) {
        c.insert(demoSiteS("site_status"), demoSiteS("archived"));
    } else if (action == QLatin1String("transfer_conversation")) {
        // The chat stays listed, now without an assignee.
        c.remove(demoSiteS("assigned_user_id"));
    } else if (action == QLatin1String("website_handoff")) {
        // Whether "department_id" was sent decides between the two kinds of handoff. With it the
        // chat goes to a department, without it to the person in "target_user_id".
        if (!r.value(demoSiteS("department_id")).isNull()) {
            // Handed to a department the demo user is not in: the chat leaves the user's lists.
            s.chats.removeAt(at);
            leave(id);
            return Reply::json(QJsonObject{{demoSiteS("ok"), true}, {demoSiteS("still_participant"), false}});
        }
        c.insert(demoSiteS("assigned_user_id"), r.intValue(demoSiteS("target_user_id")));
        c.insert(demoSiteS("assigned_user_name"), workspace_.user(r.intValue(demoSiteS("target_user_id"))).value(demoSiteS("name")));
        // This branch returns by itself, so it has to pass the new assignee to the conversation
        // here.
        applyDemoSiteChat(workspace_, c);
        return Reply::json(ok);
    } else if (action == QLatin1String("external_leave")) {
        // Leaving drops the list entry and the membership, but the conversation itself remains,
        // unlike in "conversation_delete".
        s.chats.removeAt(at);
        leave(id);
        return Reply::json(ok);
    } else if (action == QLatin1String("conversation_delete")) {
        // Both have to go: with the list entry left behind, withSiteFlowConversations would fall
        // back to it and still show the deleted chat.
        s.chats.removeAt(at);
        workspace_.remove(id);
        return Reply::json(QJsonObject{{demoSiteS("ok"), true}, {demoSiteS("deleted_ids"), QJsonArray{id}}});
    }
    // Shared end of taking over, resolving, archiving and transferring. The changed entry has to
    // reach the workspace first, because the reply is read from there and would otherwise show the
    // old status or assignee.
    applyDemoSiteChat(workspace_, c);
    const DemoConversation* held = workspace_.conversation(id);
    return Reply::json(QJsonObject{{demoSiteS("ok"), true}, {demoSiteS("conversation"), held ? workspace_.conversationJson(*held) : c}});
}

}  // namespace quilta::devserver
