// The demo server's per-message actions: what may be done with a message (everything), pins
// kept in the workspace and stars kept here, read receipts made up from the conversation's
// members, and translations: the message's own demo translation when it has one for the
// language asked, else the text marked with the language.
#include "demo_server.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

// Reads a number from the request; a missing value or one that is not wholly a number gives 0. So
// " 42 " is 42, but "42a" is 0.
qint64 demoNumber(const quilta::test::RecordedRequest& r, const QString& name) {
    bool ok = false;
    const qint64 v = r.value(name).trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// Moves a timestamp forward, carrying over hours and days: "2026-12-15 09:58:00" plus 7 minutes is
// "2026-12-15 10:05:00". A text in another format comes back unchanged rather than empty.
QString demoLaterStamp(const QString& createdAt, int minutes) {
    QDateTime at = QDateTime::fromString(createdAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid()) return createdAt;
    at = at.addSecs(60 * minutes);
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// An empty result means the action is not one of the four handled here, which differs from an
// error reply: those are final answers for an action that is.
std::optional<Reply> DemoServer::messageAction(const Request& r) {
    const QString action = r.action();
    static const QStringList mine{QStringLiteral("message_action_state"), QStringLiteral("message_mark_set"),
                                  QStringLiteral("message_reads"), QStringLiteral("translate_message")};
    // This test comes before the message lookup, so a foreign action is passed on instead of being
    // answered with 404 for lack of a message.
    if (!mine.contains(action)) return std::nullopt;
    const qint64 id = demoNumber(r, QStringLiteral("message_id"));
    const auto found = workspace_.findMessage(id);
    if (!found) return Reply::json(QJsonObject{{"error", "invalid_message"}, {"message", "Message not found."}}, 404);
    const DemoConversation& c = *found->first;
    const DemoMessage& m = found->second;

    if (action == QLatin1String("message_action_state")) {
        return Reply::json(QJsonObject{{"ok", true},
                                       {"can_pin", true},
                                       {"can_forward", true},
                                       {"pinned", c.pinned.contains(id)},
                                       {"starred", starred_.contains(id)}});
    }
    if (action == QLatin1String("message_mark_set")) {
        // Only the number 1 switches a mark on; anything else, including a missing value or
        // "true", switches it off.
        const bool on = demoNumber(r, QStringLiteral("enabled")) == 1;
        const QString kind = r.value(QStringLiteral("kind"));
        if (kind == QLatin1String("pin")) {
            workspace_.setPinned(id, on);
        } else if (kind == QLatin1String("star")) {
            if (on) starred_.insert(id);
            else starred_.remove(id);
        } else {
            // Nothing has been changed at this point, so an unknown kind leaves pins and stars as
            // they were.
            return Reply::json(QJsonObject{{"error", "invalid_kind"}, {"message", "Unknown mark."}}, 422);
        }
        // The conversation is fetched again after the change, so the reply shows the pin state the
        // workspace really holds, not the one that was asked for.
        const bool pinnedNow = workspace_.conversation(c.id) && workspace_.conversation(c.id)->pinned.contains(id);
        return Reply::json(QJsonObject{{"ok", true}, {"pinned", pinnedNow}, {"starred", starred_.contains(id)}});
    }
    if (action == QLatin1String("message_reads")) {
        // the first members (other than the sender) read it a few minutes later; the rest did not
        QJsonArray read;
        QJsonArray unread;
        int n = 0;
        // The sender is taken out first, because the split below depends on how many others there
        // are.
        QList<qint64> others;
        for (const qint64 member : c.members)
            if (member != m.senderId) others.append(member);
        for (const qint64 member : others) {
            QJsonObject u = workspace_.user(member);
            QJsonObject person{{"user_id", member}, {"name", u.value("name")}, {"avatar_url", u.value("avatar_url")}};
            // Half of the others, rounded up when their number is odd, count as readers, and at
            // least one does. Of five others three have read it, 3, 7 and 11 minutes after
            // sending; a single other has always read it.
            const bool hasRead = n < qMax<qsizetype>(1, (others.size() + 1) / 2);
            if (hasRead) {
                person.insert("read_at", demoLaterStamp(m.createdAt, 3 + n * 4));
                read.append(person);
            } else {
                unread.append(person);
            }
            ++n;
        }
        const QJsonObject sender = workspace_.user(m.senderId);
        // For a group "unread" is a list, possibly empty; for a direct conversation it is null,
        // even if somebody was put in the list above.
        return Reply::json(QJsonObject{{"ok", true},
                                       {"conversation_type", c.type == QLatin1String("group") ? "group" : "direct"},
                                       {"sender", QJsonObject{{"user_id", m.senderId}, {"name", sender.value("name")},
                                                              {"avatar_url", sender.value("avatar_url")}}},
                                       {"sent_at", m.createdAt},
                                       {"viewer_is_sender", m.senderId == workspace_.meId()},
                                       {"read_by", read},
                                       {"unread", c.type == QLatin1String("group") ? QJsonValue(unread) : QJsonValue()}});
    }
    // translate_message
    const QString target = r.value(QStringLiteral("target_lang"));
    // A message without a prepared translation gives an empty object here, and its fields then
    // read as empty strings.
    const QJsonObject pre = m.extra.value(QStringLiteral("pretranslation")).toObject();
    if (pre.value(QStringLiteral("target_lang")).toString() == target)
        return Reply::json(QJsonObject{{"ok", true},
                                       {"translated_text", pre.value(QStringLiteral("translated_text"))},
                                       {"source_lang", pre.value(QStringLiteral("source_lang"))},
                                       {"same_language", false}})
            .after(600);
    // Asking for the language the message is already in returns no text, only the flag. With a
    // translation prepared from "ja" to "en", "en" is answered above, "ja" here, and "vi" falls
    // through to the marked text.
    if (pre.value(QStringLiteral("source_lang")).toString() == target)
        return Reply::json(QJsonObject{{"ok", true}, {"same_language", true}, {"source_lang", target}}).after(400);
    // Target "vi" turns "Hello" into "[VI] Hello". Both values go into one arg() call, so a "%1"
    // typed in the message stays as it is.
    return Reply::json(QJsonObject{{"ok", true},
                                   {"translated_text", QStringLiteral("[%1] %2").arg(target.toUpper(), m.body)},
                                   {"source_lang", QString()},
                                   {"same_language", false}})
        .after(600);
}

}  // namespace quilta::devserver
