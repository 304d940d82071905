// The demo peers: when the demo user writes into a direct conversation with a colleague, that
// colleague "answers" so the realtime path can be tried by hand. After a short pause the peer is
// seen typing; then, now and then, it reacts to the user's message, and its answer arrives as a
// new message that any later "open_conversation" returns. A burst of messages gets one answer.
#include "demo_text.h"
#include "demo_server.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace quilta::devserver {

namespace {


const QStringList& cannedAnswers() {
    static const QStringList answers{
        QStringLiteral("Sounds good \U0001F44D"),
        QStringLiteral("Got it, I'll take a look this afternoon."),
        QStringLiteral("Thanks! Let me check and get back to you."),
        QStringLiteral("Ha, fair point \U0001F604"),
        QStringLiteral("Sure, let's talk about it tomorrow morning."),
    };
    return answers;
}

const QStringList& reactionEmoji() {
    static const QStringList emoji{QStringLiteral("\U0001F44D"), QStringLiteral("\u2764\uFE0F"),
                                   QStringLiteral("\U0001F604")};
    return emoji;
}

// The reactions with `userId` added under `emoji` (kept as they are when already there).
QJsonArray withReaction(const QJsonArray& reactions, const QString& emoji, qint64 userId) {
    QJsonArray out;
    bool found = false;
    for (const QJsonValue& v : reactions) {
        QJsonObject reaction = v.toObject();
        if (reaction.value(S("emoji")).toString() == emoji) {
            found = true;
            QJsonArray users = reaction.value(S("user_ids")).toArray();
            if (!users.contains(QJsonValue(userId))) users.append(userId);
            reaction.insert(S("user_ids"), users);
            reaction.insert(S("count"), users.size());
        }
        out.append(reaction);
    }
    if (!found)
        out.append(QJsonObject{{S("emoji"), emoji}, {S("count"), 1}, {S("mine"), false}, {S("user_ids"), QJsonArray{userId}}});
    return out;
}

}  // namespace

struct DemoServer::PeerState {
    int typingDelayMs = 700;
    int replyDelayMs = 2500;
    bool enabled = true;
    int reactEvery = 2;  // every second message, starting with the first
    int scheduled = 0;
    QSet<qint64> answering;     // conversations with an answer on its way
    QHash<qint64, int> spoken;  // messages answered per peer
};

DemoServer::PeerState& DemoServer::peer() {
    if (!peer_) peer_ = std::make_shared<PeerState>();
    return *peer_;
}

void DemoServer::setPeerDelays(int typingMs, int replyMs) {
    peer().typingDelayMs = qMax(0, typingMs);
    peer().replyDelayMs = qMax(0, replyMs);
}

void DemoServer::setPeerReactEvery(int count) { peer().reactEvery = qMax(1, count); }

void DemoServer::setPeersAnswer(bool on) { peer().enabled = on; }

int DemoServer::peerRepliesScheduled() const { return peer_ ? peer_->scheduled : 0; }

void DemoServer::peerAnswer(qint64 conversationId, qint64 messageId, const QString& text) {
    const DemoConversation* c = workspace_.conversation(conversationId);
    if (!c || c->type != QLatin1String("direct") || c->members.size() != 2) return;
    const qint64 me = workspace_.meId();
    const qint64 peerId = c->members.at(0) == me ? c->members.at(1) : c->members.at(0);
    if (peerId == me || workspace_.isAgent(peerId) || workspace_.user(peerId).isEmpty()) return;
    PeerState& state = peer();
    if (!state.enabled || state.answering.contains(conversationId)) return;
    state.answering.insert(conversationId);
    ++state.scheduled;
    const int turn = state.spoken[peerId]++;
    const bool reacts = turn % state.reactEvery == 0;
    QString answer = cannedAnswers().at(turn % cannedAnswers().size());
    if (text.trimmed().endsWith(QLatin1Char('?'))) answer = S("Good question. I think so, but let me double-check.");
    const QString name = workspace_.user(peerId).value(S("name")).toString();

    // now and then the colleague seems to record a voice note before answering
    const QString phase = turn % 3 == 2 ? S("recording") : S("typing");
    QTimer::singleShot(state.typingDelayMs, this, [this, conversationId, peerId, name, phase] {
        announce(QJsonObject{{S("type"), S("typing")},
                             {S("conversation_id"), conversationId},
                             {S("user_id"), peerId},
                             {S("user_name"), name},
                             {S("phase"), phase},
                             {S("state"), S("start")}});
    });
    QTimer::singleShot(state.typingDelayMs + state.replyDelayMs, this,
                       [this, conversationId, messageId, peerId, reacts, turn, answer] {
        peer().answering.remove(conversationId);
        if (reacts) {
            const QString emoji = reactionEmoji().at(turn / peer().reactEvery % reactionEmoji().size());
            reactions_.insert(messageId, withReaction(reactions_.value(messageId), emoji, peerId));
            announce(QJsonObject{{S("type"), S("message_reaction")},
                                 {S("conversation_id"), conversationId},
                                 {S("message_id"), messageId},
                                 {S("user_id"), peerId},
                                 {S("emoji"), emoji}});
        }
        // a website visitor answers as the visitor its earlier messages show
        QJsonObject extra;
        if (const DemoConversation* c = workspace_.conversation(conversationId); c && c->listedApart)
            for (const DemoMessage& earlier : c->messages)
                if (earlier.senderId == peerId && earlier.extra.contains(S("external_sender"))) extra = earlier.extra;
        const DemoMessage m = workspace_.append(conversationId, peerId, answer, {}, 0, extra);
        if (m.id == 0) return;
        announce(QJsonObject{{S("type"), S("message_created")},
                             {S("conversation_id"), conversationId},
                             {S("message_id"), m.id},
                             {S("sender_id"), peerId}});
    });
}

}  // namespace quilta::devserver
