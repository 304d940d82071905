/*
 * Plays the server side of the "website_" actions on state held in memory. The constructor routes
 * every name in actions() to answer(), which notes the language, chooses between a scripted
 * refusal and answerAction(), and then applies any delay. Marking a client and editing a lead
 * rewrite the same stored profile answer that "website_profile" sends, so later reads show those
 * changes.
 */
#include "support/fake_chat_site_flow.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

namespace quilta::test {

namespace {

// Missing or unreadable numbers become 0, which answerAction() rejects as a conversation id
// together with negative ones.
qint64 siteFlowNumber(const RecordedRequest& r, const QString& name) {
    bool ok = false;
    const qint64 v = r.value(name).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

Reply siteFlowBad(const QString& message) { return Reply::error(422, QStringLiteral("invalid"), message); }

}  // namespace

// This list decides what gets registered. A new action needs its name here and a branch in
// answerAction(); with the name alone it ends in the 404 at the bottom.
const QStringList& FakeSiteFlow::actions() {
    static const QStringList list{
        QStringLiteral("website_profile"),      QStringLiteral("website_lead"),
        QStringLiteral("website_mark_kind"),    QStringLiteral("website_departments"),
        QStringLiteral("website_handoff"),      QStringLiteral("website_create_group"),
        QStringLiteral("website_create_task"),  QStringLiteral("website_email_transcript"),
    };
    return list;
}

// The handlers capture this object, so it has to outlive the requests the server passes to them.
FakeSiteFlow::FakeSiteFlow(FakeHttpServer& server, QObject* parent) : QObject(parent) {
    for (const QString& action : actions())
        server.on(Route::chatAction(action), [this](const RecordedRequest& r) { return answer(r); });
}

Reply FakeSiteFlow::answer(const RecordedRequest& r) {
    const QString action = r.action();
    // Noted before the refusal is looked up, so refused requests update it as well.
    uiLangs_.insert(action, r.value(QStringLiteral("ui_lang")));
    // A refused action never reaches answerAction(), so it changes no profile and creates no group
    // or task.
    Reply reply = refusals_.contains(action)
                      ? Reply::error(refusals_.value(action).first, QStringLiteral("refused"), refusals_.value(action).second)
                      : answerAction(r, action, siteFlowNumber(r, QStringLiteral("conversation_id")));
    // Applies to refusals and normal answers alike. The state has already changed by now; only the
    // reply is held back.
    if (delays_.contains(action)) reply.after(delays_.value(action));
    return reply;
}

Reply FakeSiteFlow::answerAction(const RecordedRequest& r, const QString& action, qint64 conversationId) {
    // Handled before the id check because the departments belong to no conversation.
    if (action == QLatin1String("website_departments")) return Reply::json(QJsonObject{{"departments", departments_}});
    if (conversationId <= 0) return siteFlowBad(QStringLiteral("conversation_id is required"));

    if (action == QLatin1String("website_profile")) {
        // A stored answer is sent whole and not merged with the default below: one set with only
        // "lead" comes back without "permissions".
        if (profiles_.contains(conversationId)) return Reply::json(profiles_.value(conversationId));
        return Reply::json(QJsonObject{{"permissions", QJsonObject{{"create_task", true}}},
                                       {"profile", QJsonObject{{"name", QStringLiteral("Visitor %1").arg(conversationId)}}},
                                       {"lead", QJsonObject{{"available", false}}},
                                       {"history", QJsonArray()}});
    }
    if (action == QLatin1String("website_mark_kind")) {
        const QString kind = r.value(QStringLiteral("kind"));
        // An empty kind is accepted and stored, which clears an earlier mark.
        if (kind != QLatin1String("client") && kind != QLatin1String("supplier") && !kind.isEmpty())
            return siteFlowBad(QStringLiteral("unknown kind"));
        // For a conversation without a stored answer this starts from an empty object. The insert
        // below then creates one, and "website_profile" sends that from then on in place of its
        // default.
        QJsonObject answer = profiles_.value(conversationId);
        QJsonObject profile = answer.value(QStringLiteral("profile")).toObject();
        profile.insert(QStringLiteral("crm_kind"), kind);
        answer.insert(QStringLiteral("profile"), profile);
        profiles_.insert(conversationId, answer);
        return Reply::json(QJsonObject{{"ok", true}});
    }
    if (action == QLatin1String("website_lead")) {
        const QString op = r.value(QStringLiteral("op"));
        QJsonObject answer = profiles_.value(conversationId);
        QJsonObject lead = answer.value(QStringLiteral("lead")).toObject();
        QJsonObject pre = lead.value(QStringLiteral("pre_registration")).toObject();
        if (op == QLatin1String("create")) {
            const QJsonObject profile = answer.value(QStringLiteral("profile")).toObject();
            // Creating twice keeps the first registration, including a status changed since. A
            // name or company the profile lacks gives an undefined value, and QJsonObject leaves
            // such a key out.
            if (pre.isEmpty())
                pre = QJsonObject{{"name", profile.value(QStringLiteral("name"))},
                                  {"company_name", profile.value(QStringLiteral("company"))},
                                  {"status", "new"},
                                  {"converted_client_id", 0},
                                  {"url", QStringLiteral("https://dorvex.test/leads/%1").arg(conversationId)}};
        } else if (op == QLatin1String("status")) {
            const QString status = r.value(QStringLiteral("status"));
            // A status can only be set once a registration exists, either created here or supplied
            // through setProfile(). Its text is not compared with a list of known values.
            if (status.isEmpty() || pre.isEmpty()) return siteFlowBad(QStringLiteral("no lead to update"));
            pre.insert(QStringLiteral("status"), status);
        } else {
            return siteFlowBad(QStringLiteral("unknown op"));
        }
        // Reached only when the operation succeeded, since the failing branches return earlier and
        // leave the stored answer as it was.
        lead.insert(QStringLiteral("available"), true);
        // A "can_edit" set by the test is kept, so false stays false; true is only the default.
        if (!lead.contains(QStringLiteral("can_edit"))) lead.insert(QStringLiteral("can_edit"), true);
        lead.insert(QStringLiteral("pre_registration"), pre);
        answer.insert(QStringLiteral("lead"), lead);
        profiles_.insert(conversationId, answer);
        // "existing" follows setLeadExists() and not whether a registration was already stored.
        return Reply::json(QJsonObject{{"ok", true}, {"lead", lead}, {"existing", op == QLatin1String("create") && leadExists_}});
    }
    if (action == QLatin1String("website_handoff")) {
        const bool person = !r.value(QStringLiteral("target_user_id")).isNull();
        const bool department = !r.value(QStringLiteral("department_id")).isNull();
        // Equal flags mean that both targets were given or neither was, and both cases are
        // refused. Presence is what counts: an empty but non-null field is a given target.
        if (person == department) return siteFlowBad(QStringLiteral("one target is required"));
        QJsonObject answer{{"ok", true}};
        // Left out entirely when unset, so a test can tell a missing field from an explicit false.
        if (stillParticipant_) answer.insert(QStringLiteral("still_participant"), *stillParticipant_);
        return Reply::json(answer);
    }
    if (action == QLatin1String("website_create_group")) {
        // The same encoding as "save_group": one field holding a JSON array of user ids.
        const QJsonDocument doc = QJsonDocument::fromJson(r.value(QStringLiteral("member_user_ids")).toUtf8());
        // Text that is not valid JSON parses to a null document, which is no array, so it is
        // refused here too.
        if (!doc.isArray() || doc.array().isEmpty()) return siteFlowBad(QStringLiteral("member_user_ids must be a JSON array"));
        // Ids must be JSON numbers: [12] passes, ["12"] does not. One wrong element refuses the
        // request before an id is used up.
        for (const QJsonValue& v : doc.array())
            if (!v.isDouble()) return siteFlowBad(QStringLiteral("member_user_ids must hold user ids"));
        // The list only grows, so its size makes each id unique: 700 for the first group, 701 for
        // the second.
        const qint64 id = 700 + groups_.size();
        groups_.append(id);
        return Reply::json(QJsonObject{{"ok", true}, {"group_id", id}});
    }
    if (action == QLatin1String("website_create_task")) {
        if (r.value(QStringLiteral("title")).trimmed().isEmpty()) return siteFlowBad(QStringLiteral("title is required"));
        const QString due = r.value(QStringLiteral("due_at"));
        static const QRegularExpression dayPattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        // The due day is optional, but an empty one that was sent is refused. Only the digit
        // layout is checked, not whether the day exists in the calendar.
        if (!due.isNull() && !dayPattern.match(due).hasMatch()) return siteFlowBad(QStringLiteral("bad due_at"));
        // Tasks count separately from groups: 4100, then 4101.
        const qint64 id = 4100 + tasks_.size();
        tasks_.append(id);
        return Reply::json(QJsonObject{{"ok", true}, {"task", QJsonObject{{"id", id}}}});
    }
    if (action == QLatin1String("website_email_transcript")) {
        const QString mode = r.value(QStringLiteral("mode"));
        if (mode != QLatin1String("summary") && mode != QLatin1String("full")) return siteFlowBad(QStringLiteral("bad mode"));
        // The address only needs to contain an @ sign. Nothing is mailed or recorded beyond the
        // language noted in answer().
        if (!r.value(QStringLiteral("email")).contains(u'@')) return siteFlowBad(QStringLiteral("bad address"));
        return Reply::json(QJsonObject{{"ok", true}});
    }
    // Reached by a registered action that has no branch above, provided its conversation id was
    // positive.
    return Reply::error(404, QStringLiteral("not_found"));
}

}  // namespace quilta::test
