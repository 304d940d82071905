/*
 * Keeps a small contact book in memory and answers the contact actions by reading and changing it.
 * A request passes through answer(), which records and delays it, to answerNow(), which returns a
 * scripted failure or runs the branch for the action. Relations are held in `status` by user id
 * and in `order` for the listing, and setRelation() keeps the two in step. Blocked ids are a
 * separate list, so the branches that block someone also clear the relation. The handlers point at
 * the object install() was called on, so it must stay in place; a later copy does not receive the
 * requests.
 */
#include "support/fake_chat_contacts.h"

namespace quilta::test {

namespace {

// install() registers exactly these names. A new action needs both an entry here and a branch in
// answerNow(): without the entry no handler is registered, and without the branch the reply is the
// final 404.
const QStringList kFakeContactActions{
    QStringLiteral("contacts_list"),        QStringLiteral("contacts_search"),   QStringLiteral("contacts_add"),
    QStringLiteral("contacts_resolve_code"), QStringLiteral("contacts_accept"),  QStringLiteral("contacts_decline"),
    QStringLiteral("contacts_remove"),      QStringLiteral("contacts_block"),    QStringLiteral("contacts_unblock"),
    QStringLiteral("contacts_invite_email"), QStringLiteral("contacts_reset_link"), QStringLiteral("contacts_set_profile"),
    QStringLiteral("contacts_report_reasons"), QStringLiteral("contacts_report")};

// A missing or non-numeric field gives 0, which the callers then treat like any other id.
qint64 fieldId(const RecordedRequest& r, const QString& name) { return r.formValue(name).toLongLong(); }

}  // namespace

void FakeChatContacts::install(FakeHttpServer& chat) {
    // Each handler keeps its own copy of the action name, which is how one answer() can serve them
    // all.
    for (const QString& action : kFakeContactActions)
        chat.on(Route::chatAction(action), [this, action](const RecordedRequest& r) { return answer(action, r); });
}

void FakeChatContacts::failWith(const QString& action, int statusCode, const QString& message) {
    // Status 0 clears the failure; another status replaces the earlier one together with its
    // message.
    if (statusCode == 0) failures_.remove(action);
    else failures_.insert(action, {statusCode, message});
}

void FakeChatContacts::addPerson(const Person& person, const QString& relation) {
    people.insert(person.id, person);
    // An empty relation is not passed on, so adding a known id again updates the person and leaves
    // the present relation alone. Clearing a relation takes a direct setRelation() call.
    if (!relation.isEmpty()) setRelation(person.id, relation);
}

// The one place that changes `status` and `order` together; personalJson() walks `order` and looks
// up `status`, so an id in only one of them would be listed without a status or not at all.
void FakeChatContacts::setRelation(qint64 userId, const QString& relation) {
    if (relation.isEmpty()) {
        status.remove(userId);
        order.removeAll(userId);
        return;
    }
    status.insert(userId, relation);
    // A change of status keeps the person's place. With 8801, 8803, 8804 in `order`, accepting
    // 8803 leaves the order alone, but removing and adding 8803 again gives 8801, 8804, 8803.
    if (!order.contains(userId)) order.append(userId);
}

QString FakeChatContacts::relationOf(qint64 userId) const {
    const QString s = status.value(userId);
    // These two win over a shared company. "incoming" is not reported as such: that person comes
    // out as "company" or with an empty relation.
    if (s == QLatin1String("accepted") || s == QLatin1String("outgoing")) return s;
    if (people.value(userId).companyName == myCompany) return QStringLiteral("company");
    return {};
}

// Lists everyone with a relation, requests in both directions included, and sends the raw status
// rather than the result of relationOf().
QJsonArray FakeChatContacts::personalJson() const {
    QJsonArray personal;
    for (qint64 id : order) {
        const Person p = people.value(id);
        personal.append(QJsonObject{{QStringLiteral("id"), id},
                                    {QStringLiteral("name"), p.name},
                                    {QStringLiteral("avatar_url"), p.avatarUrl},
                                    {QStringLiteral("company_name"), p.companyName},
                                    {QStringLiteral("contact_handle"), p.handle},
                                    {QStringLiteral("contact_scope"), QStringLiteral("personal")},
                                    {QStringLiteral("contact_status"), status.value(id)}});
    }
    return personal;
}

QList<FakeChatContacts::Call> FakeChatContacts::callsOf(const QString& action) const {
    QList<Call> out;
    for (const Call& c : calls)
        if (c.action == action) out.append(c);
    return out;
}

// Keeps the order in which the fields were sent, and repeated names too, so a test can compare the
// exact form.
QStringList FakeChatContacts::names(const Call& call) {
    QStringList out;
    for (const auto& f : call.fields) out << f.first;
    return out;
}

QJsonObject FakeChatContacts::personJson(const Person& p) const {
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("name"), p.name},
            {QStringLiteral("avatar_url"), p.avatarUrl},
            {QStringLiteral("company_name"), p.companyName},
            {QStringLiteral("handle"), p.handle},
            {QStringLiteral("relation"), relationOf(p.id)}};
}

qint64 FakeChatContacts::conversationOf(qint64 userId) {
    // `conversationFor` decides when it is set; otherwise the id is derived from the user, so 8801
    // gets conversation 9501 every time.
    if (conversationFor) return conversationFor(userId);
    return 700 + userId;
}

Reply FakeChatContacts::answer(const QString& action, const RecordedRequest& r) {
    Call call;
    call.action = action;
    // The two fields left out here are not part of the action's own input, so tests compare only
    // what is specific to the call.
    for (const auto& f : r.form)
        if (f.first != QLatin1String("action") && f.first != QLatin1String("client_state")) call.fields.append(f);
    // Recorded before the answer is made, so requests that fail are in `calls` as well.
    calls.append(call);
    Reply reply = answerNow(action, r);
    if (replyDelayMs > 0) reply.after(replyDelayMs);
    return reply;
}

Reply FakeChatContacts::answerNow(const QString& action, const RecordedRequest& r) {
    // Checked before the branches, so a scripted failure leaves the contact book unchanged.
    if (failures_.contains(action)) {
        const auto f = failures_.value(action);
        return Reply::error(f.first, QStringLiteral("failed"), f.second);
    }
    const auto ok = [](const QString& message) { return Reply::json(QJsonObject{{QStringLiteral("message"), message}}); };
    if (action == QLatin1String("contacts_list")) {
        const QJsonArray personal = personalJson();
        QJsonArray blockedList;
        for (qint64 id : blocked) {
            const Person p = people.value(id);
            blockedList.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), p.name}, {QStringLiteral("avatar_url"), p.avatarUrl}});
        }
        // An override replaces the whole "me" object; nothing from the fields below is merged into
        // it.
        const QJsonObject me = meOverride ? *meOverride
                                          : QJsonObject{{QStringLiteral("handle"), myHandle},
                                                        {QStringLiteral("link_url"), linkUrl()},
                                                        {QStringLiteral("eligible"), eligible},
                                                        {QStringLiteral("allow_id_search"), allowIdSearch}};
        return Reply::json(QJsonObject{{QStringLiteral("me"), me}, {QStringLiteral("personal_contacts"), personal},
                                       {QStringLiteral("blocked"), blockedList}});
    }
    if (action == QLatin1String("contacts_search")) {
        QString handle = r.formValue(QStringLiteral("handle")).trimmed();
        // One leading "@" is dropped and case is ignored, so " @ABC " finds the handle "abc".
        if (handle.startsWith(QLatin1Char('@'))) handle.remove(0, 1);
        // People who are blocked or not findable are skipped, and the client gets the same 404 as
        // for an unused handle.
        for (const Person& p : people)
            if (p.findable && !blocked.contains(p.id) && p.handle.compare(handle, Qt::CaseInsensitive) == 0)
                return Reply::json(QJsonObject{{QStringLiteral("user"), personJson(p)}});
        return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Nobody uses this ID."));
    }
    if (action == QLatin1String("contacts_resolve_code")) {
        const QString code = r.formValue(QStringLiteral("code"));
        // The own code is compared before `codes` is searched. The person is built here from the
        // `my…` fields, so the own account needs no entry in `people`.
        if (code == myCode) {
            const Person self{myId, QStringLiteral("Test User"), QString(), myCompany, myHandle};
            return Reply::json(QJsonObject{{QStringLiteral("user"), personJson(self)}, {QStringLiteral("is_self"), true}});
        }
        if (!codes.contains(code)) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Unknown code"));
        return Reply::json(QJsonObject{{QStringLiteral("user"), personJson(people.value(codes.value(code)))},
                                       {QStringLiteral("is_self"), false}});
    }
    if (action == QLatin1String("contacts_add")) {
        const QString code = r.formValue(QStringLiteral("code"));
        // A code takes precedence over "user_id" and makes the contact at once, with no request to
        // accept. That is why this reply carries a conversation id and the replies by user id
        // below do not.
        if (!code.isEmpty()) {
            if (!codes.contains(code)) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("This link is no longer valid."));
            const qint64 id = codes.value(code);
            setRelation(id, QStringLiteral("accepted"));
            return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("%1 was added.").arg(people.value(id).name)},
                                           {QStringLiteral("conversation_id"), conversationOf(id)}});
        }
        const qint64 id = fieldId(r, QStringLiteral("user_id"));
        if (!people.contains(id)) return Reply::error(404, QStringLiteral("not_found"), QStringLiteral("Unknown person"));
        // If the other person has already asked, adding them completes the contact instead of
        // sending a second request. In the sample, 8803 becomes "accepted" here, while 8805 goes
        // on to "outgoing".
        if (status.value(id) == QLatin1String("incoming")) {
            setRelation(id, QStringLiteral("accepted"));
            return Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("accepted")},
                                           {QStringLiteral("message"), QStringLiteral("You are now contacts.")}});
        }
        setRelation(id, QStringLiteral("outgoing"));
        // The client is told "pending", while the relation is stored, and later listed, as
        // "outgoing".
        return Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")},
                                       {QStringLiteral("message"), QStringLiteral("Request sent.")}});
    }
    if (action == QLatin1String("contacts_accept")) {
        const qint64 id = fieldId(r, QStringLiteral("user_id"));
        // Only an incoming request can be accepted. A second accept gets the 409, because the
        // first has already moved the status to "accepted".
        if (status.value(id) != QLatin1String("incoming")) return Reply::error(409, QStringLiteral("no_request"), QStringLiteral("There is no such request."));
        setRelation(id, QStringLiteral("accepted"));
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Contact added.")},
                                       {QStringLiteral("conversation_id"), conversationOf(id)}});
    }
    if (action == QLatin1String("contacts_decline")) {
        // The present status is not checked, so declining without a request also succeeds and
        // changes nothing.
        setRelation(fieldId(r, QStringLiteral("user_id")), QString());
        return ok(QStringLiteral("Request declined."));
    }
    if (action == QLatin1String("contacts_remove")) {
        setRelation(fieldId(r, QStringLiteral("user_id")), QString());
        return ok(QStringLiteral("Removed."));
    }
    if (action == QLatin1String("contacts_block")) {
        const qint64 id = fieldId(r, QStringLiteral("user_id"));
        // Clearing the relation takes the person out of the personal list, so the same id is not
        // listed there and under "blocked".
        setRelation(id, QString());
        // Keeps an id in the list once, however often it is blocked.
        if (!blocked.contains(id)) blocked.append(id);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("contacts_unblock")) {
        // The relation cleared by the block does not come back; the person is then simply someone
        // without one.
        blocked.removeAll(fieldId(r, QStringLiteral("user_id")));
        return ok(QStringLiteral("Unblocked."));
    }
    if (action == QLatin1String("contacts_invite_email")) {
        const QString email = r.formValue(QStringLiteral("email"));
        // Only the "@" is looked for, so "a@" passes. A refused address is not added to
        // `invitations`.
        if (!email.contains(QLatin1Char('@'))) return Reply::error(422, QStringLiteral("bad_email"), QStringLiteral("Enter a valid e-mail address."));
        invitations << email;
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("contacts_reset_link")) {
        // The counter goes up with each reset, so every new code differs from the last:
        // NEWCODE4XYZ is followed by NEWCODE5XYZ. The previous code stops matching `myCode` at
        // once.
        myCode = QStringLiteral("NEWCODE%1XYZ").arg(nextCode_++);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("contacts_set_profile")) {
        // Only the fields that were sent are changed, and they are applied in form order.
        for (const auto& f : r.form) {
            if (f.first == QLatin1String("handle")) {
                // The length is taken after trimming, so " ab " counts as 2 and is refused. The
                // return ends the loop, so later fields are not applied.
                if (f.second.trimmed().size() < 3) return Reply::error(422, QStringLiteral("bad_handle"), QStringLiteral("This ID is too short."));
                myHandle = f.second.trimmed();
            }
            // Any value other than "1" turns the search off.
            if (f.first == QLatin1String("allow_id_search")) allowIdSearch = f.second == QLatin1String("1");
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("contacts_report_reasons")) return Reply::json(QJsonObject{{QStringLiteral("reasons"), reasons}});
    if (action == QLatin1String("contacts_report")) {
        Fields fields;
        for (const auto& f : r.form)
            if (f.first != QLatin1String("action") && f.first != QLatin1String("client_state")) fields.append(f);
        // The report is kept whether or not it also blocks, and its "block" field stays among the
        // stored fields.
        reports.append(fields);
        // The reply repeats this flag, so "blocked" is true only when this request asked for the
        // block, not when the person was blocked earlier.
        const bool block = r.formValue(QStringLiteral("block")) == QLatin1String("1");
        if (block) {
            const qint64 id = fieldId(r, QStringLiteral("user_id"));
            setRelation(id, QString());
            if (!blocked.contains(id)) blocked.append(id);
        }
        return Reply::json(QJsonObject{{QStringLiteral("message"), QStringLiteral("Thanks, we will look into it.")},
                                       {QStringLiteral("blocked"), block}});
    }
    // Reached only by a name in kFakeContactActions that has no branch above.
    return Reply::error(404, QStringLiteral("unknown_action"));
}

// Gives one person for each stored relation (8801 accepted, 8803 incoming, 8804 outgoing), listed
// in that order, and three without one. Call install() on the object that receives the result.
FakeChatContacts FakeChatContacts::sample() {
    FakeChatContacts f;
    f.addPerson({8801, QStringLiteral("Paulo Ferreira"), QString(), QStringLiteral("Ferreira Metais"), QStringLiteral("paulo.f")},
                QStringLiteral("accepted"));
    f.addPerson({8803, QStringLiteral("Marco Rossi"), QString(), QStringLiteral("Rossi Import"), QStringLiteral("marco.r")},
                QStringLiteral("incoming"));
    f.addPerson({8804, QStringLiteral("Ana Lima"), QString(), QStringLiteral("Lima Têxteis"), QStringLiteral("ana.lima")},
                QStringLiteral("outgoing"));
    f.addPerson({8805, QStringLiteral("Kenji Mori"), QString(), QStringLiteral("Mori Logistics"), QStringLiteral("kenji.m")});
    f.addPerson({8806, QStringLiteral("Sara Costa"), QString(), QStringLiteral("Vareno"), QStringLiteral("sara.c")});
    f.addPerson({8807, QStringLiteral("Blocked Person"), QString(), QStringLiteral("Spam Co"), QStringLiteral("spammer")});
    // 8807 was added without a relation, so there is none to clear. Being in `people` gives the
    // blocked list a name to show, while search still skips this person.
    f.blocked.append(8807);
    // Lets a test add 8805 by code as well as by user id; by code the contact is accepted at once.
    f.codes.insert(QStringLiteral("KENJICODE01"), 8805);
    return f;
}

}  // namespace quilta::test
