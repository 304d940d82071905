/*
 * Keeps the external queue and the media download rules in three JSON members and serves them in
 * two ways: as blocks written into a bootstrap reply and as answers to single actions. The
 * constructor fills the members; the two join methods and the `media_autodl_prefs_set` action
 * change them in place, so a later bootstrap or poll shows the change. The state lives in the
 * object alone, so a new engine starts again from the same demo entries. An action the engine does
 * not know gets no answer, which leaves it to the caller.
 */
#include "demo_engine.h"

#include "demo_workspace.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

// These names serve both as request parameters of `media_autodl_prefs_set` and as keys of
// `mediaGlobal_`, so the two must stay spelled alike.
const QStringList kNetworks{QStringLiteral("mobile"), QStringLiteral("wifi"), QStringLiteral("roaming")};
// The filter for what a client may store: `kindList` drops any word that is not in this list.
const QStringList kKinds{QStringLiteral("photo"), QStringLiteral("audio"), QStringLiteral("video"), QStringLiteral("document")};

// A supplier or client portal thread of the queue; its conversation is one of the supplier
// conversations of demo_context.cpp.
QJsonObject portalThread(qint64 conversationId, qint64 threadId, const QString& kind, const QString& sector,
                         const QString& name, const QString& company, const QString& code, const QString& title,
                         const QString& preview, bool pending, int badge, bool joined) {
    // `kind` has to differ from "site", since the join methods tell portal threads from website
    // visitors by that value alone.
    return QJsonObject{{QStringLiteral("kind"), kind},
                       {QStringLiteral("conversation_id"), conversationId},
                       {QStringLiteral("thread_id"), threadId},
                       {QStringLiteral("is_participant"), joined},
                       {QStringLiteral("has_messages"), true},
                       {QStringLiteral("has_group"), true},
                       {QStringLiteral("pending"), pending},
                       {QStringLiteral("badge"), badge},
                       {QStringLiteral("context_sector"), sector},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("company"), company},
                       {QStringLiteral("context_code"), code},
                       {QStringLiteral("context_title"), title},
                       {QStringLiteral("preview"), preview},
                       {QStringLiteral("status"), QStringLiteral("open")},
                       {QStringLiteral("last_message_at"), QStringLiteral("2024-05-01 10:05:00")}};
}

// Turns a comma-separated parameter into the stored list. Words are trimmed, unknown ones are
// dropped, and order and repeats stay as sent: " audio ,gif,photo" becomes ["audio","photo"]. An
// empty string gives an empty list, the same form the roaming rule starts with.
QJsonArray kindList(const QString& joined) {
    QJsonArray out;
    for (const QString& k : joined.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (kKinds.contains(k.trimmed())) out.append(k.trimmed());
    return out;
}

}  // namespace

// The visitors' times are worked out once, here, as 12 and 64 minutes before construction, so they
// grow older while the server runs; the portal threads carry a fixed date instead. Website items
// start without `is_participant`, which `joinSiteThread` adds later, while portal items have it
// from the start. An `assigned_user_id` of 0 stands for nobody.
DemoEngine::DemoEngine() {
    // Two website visitors wait; one of them has nobody assigned yet.
    queue_ = QJsonObject{
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("site")},
                                {QStringLiteral("thread_id"), 501},
                                {QStringLiteral("conversation_id"), 9106},
                                {QStringLiteral("name"), QStringLiteral("Website visitor (Osaka)")},
                                {QStringLiteral("preview"), QStringLiteral("Do you deliver on Saturdays?")},
                                {QStringLiteral("pending"), true},
                                {QStringLiteral("assigned_user_id"), 0},
                                {QStringLiteral("badge"), 1},
                                // as the visitor's conversation (demo_site_history.cpp) has it
                                {QStringLiteral("last_message_at"), DemoWorkspace::serverTime(QDateTime::currentDateTimeUtc().addSecs(-12 * 60))}},
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("site")},
                                {QStringLiteral("thread_id"), 502},
                                {QStringLiteral("conversation_id"), 9107},
                                {QStringLiteral("name"), QStringLiteral("Website visitor (Nagoya)")},
                                {QStringLiteral("preview"), QStringLiteral("Thanks, that helps.")},
                                {QStringLiteral("pending"), false},
                                {QStringLiteral("assigned_user_id"), 2},
                                {QStringLiteral("last_message_at"), DemoWorkspace::serverTime(QDateTime::currentDateTimeUtc().addSecs(-64 * 60))}},
                    // Portal threads: two wait for somebody of the team, one the demo user already
                    // answers (it still waits for an answer, so the external view opens on Pending).
                    portalThread(7201, 801, QStringLiteral("supplier_portal"), QStringLiteral("production"),
                                 QStringLiteral("Kenji Mori"), QStringLiteral("Nagoya Plastics"), QStringLiteral("OP-540"),
                                 QStringLiteral("Resin shipment for batch 540"),
                                 QStringLiteral("The resin leaves our plant tomorrow at 9."), true, 2, false),
                    portalThread(7202, 802, QStringLiteral("client_portal"), QStringLiteral("quotes"),
                                 QStringLiteral("Sara Lima"), QStringLiteral("Sendai Build"), QStringLiteral("ORC-405"),
                                 QStringLiteral("Quote: 60 safety helmets"),
                                 QStringLiteral("Could you include the chin straps?"), false, 0, false),
                    portalThread(7104, 804, QStringLiteral("supplier_portal"), QStringLiteral("production"),
                                 QStringLiteral("Osaka Steel"), QStringLiteral("Osaka Steel"), QStringLiteral("OS-2050"),
                                 QStringLiteral("Steel delivery delay"),
                                 QStringLiteral("New date: next Tuesday."), true, 1, true)}},
        {QStringLiteral("pending_extra"), 1}};
    // One list of kinds per network. An empty list is a rule of its own, nothing for that network,
    // and differs from a missing key.
    mediaGlobal_ = QJsonObject{{QStringLiteral("mobile"), QJsonArray{QStringLiteral("photo")}},
                               {QStringLiteral("wifi"), QJsonArray{QStringLiteral("photo"), QStringLiteral("audio"),
                                                                   QStringLiteral("video"), QStringLiteral("document")}},
                               {QStringLiteral("roaming"), QJsonArray{}}};
    // "Field visits" keeps its media until the user asks for it.
    mediaConversations_.insert(QStringLiteral("205"), QStringLiteral("off"));
}

// Builds the summary afresh from both members on each call, so the bootstrap block and the replies
// to both media actions have one shape and show the current rules.
QJsonObject DemoEngine::mediaSummary() const {
    return QJsonObject{{QStringLiteral("global"), mediaGlobal_}, {QStringLiteral("conversations"), mediaConversations_}};
}

// Marks the thread as joined but leaves it in the queue with its `pending` and `badge` values as
// they were. Joining the same thread again gives the same id and changes nothing more.
qint64 DemoEngine::joinPortalThread(qint64 threadId) {
    // Qt's JSON containers are values, so `items` and `item` are copies. The change reaches
    // `queue_` only through both writes below: the item into the array, then the array into the
    // queue.
    QJsonArray items = queue_.value(QStringLiteral("items")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        // The kind is compared along with the id, so a website thread that had the same number
        // would not be joined by mistake.
        if (item.value(QStringLiteral("kind")).toString() == QLatin1String("site") ||
            item.value(QStringLiteral("thread_id")).toInteger() != threadId)
            continue;
        item.insert(QStringLiteral("is_participant"), true);
        items.replace(i, item);
        queue_.insert(QStringLiteral("items"), items);
        return item.value(QStringLiteral("conversation_id")).toInteger();
    }
    return 0;
}

// The counterpart of `joinPortalThread` for items of kind "site". It hands back the whole item
// rather than the conversation id alone, so the caller also has the visitor's name and preview.
QJsonObject DemoEngine::joinSiteThread(qint64 threadId) {
    QJsonArray items = queue_.value(QStringLiteral("items")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        if (item.value(QStringLiteral("kind")).toString() != QLatin1String("site") ||
            item.value(QStringLiteral("thread_id")).toInteger() != threadId)
            continue;
        item.insert(QStringLiteral("is_participant"), true);
        items.replace(i, item);
        queue_.insert(QStringLiteral("items"), items);
        // `item` was changed before it was stored, so the returned copy already carries
        // `is_participant`.
        return item;
    }
    return {};
}

// The keys equal the names of the reading actions. The media summary stands here bare, while the
// `media_autodl_prefs` action wraps it in a `summary` field.
void DemoEngine::addBootstrapBlocks(QJsonObject& reply) const {
    reply.insert(QStringLiteral("external_queue"), queue_);
    reply.insert(QStringLiteral("media_autodl_prefs"), mediaSummary());
}

// Not const, because one of the three actions changes the rules. An empty optional means "not
// mine" and is different from an error reply.
std::optional<Reply> DemoEngine::answer(const QString& action, const quilta::test::RecordedRequest& r) {
    if (action == QLatin1String("external_queue")) return Reply::json(queue_);
    if (action == QLatin1String("media_autodl_prefs"))
        return Reply::json(QJsonObject{{QStringLiteral("summary"), mediaSummary()}});
    if (action == QLatin1String("media_autodl_prefs_set")) {
        const QString scope = r.value(QStringLiteral("scope"));
        if (scope == QLatin1String("conversation")) {
            const QString id = r.value(QStringLiteral("conversation_id")).trimmed();
            const QString mode = r.value(QStringLiteral("mode"));
            // A conversation holds a rule of its own only for "on" or "off". Any other mode, a
            // missing one included, deletes the entry: after "off" for 205, a request with mode
            // "default" leaves 205 out of the summary.
            if (mode == QLatin1String("on") || mode == QLatin1String("off")) mediaConversations_.insert(id, mode);
            else mediaConversations_.remove(id);
        } else {
            // Reached for every scope other than "conversation", so a request without a scope
            // changes the global rules.
            for (const QString& network : kNetworks) {
                const QString value = r.value(network);
                // Null and empty are kept apart on purpose: a null value leaves that network's
                // list untouched, while an empty text replaces it with an empty list. A request
                // that carries just wifi=photo therefore changes wifi and keeps mobile and
                // roaming.
                if (!value.isNull()) mediaGlobal_.insert(network, kindList(value));
            }
        }
        // The reply holds the full rules after the change, so the client can replace its copy
        // without a second request.
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("summary"), mediaSummary()}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
