/*
 * Generates older demo messages and puts them into the workspace's JSON text, ahead of the
 * messages a conversation already has. `withDemoHistory` finds the planned conversations and where
 * their own messages begin, and `history` fills the days before that from the text pools. One
 * generator, seeded from the plan entry, makes all random choices of a conversation, so an added,
 * removed or moved draw changes what comes after it. The dates count back from the current time
 * and so move with the day the server starts. `demoReactions` works on a finished `DemoWorkspace`
 * instead and collects the reactions by message.
 */
#include "demo_history.h"
#include "demo_text.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimeZone>

#include <algorithm>

namespace quilta::devserver {

namespace {


const char* const kOpeners[] = {
    "Good morning!", "Quick one:", "Heads up:", "FYI", "Following up on yesterday:", "Small thing:", "Update:",
    "One more question:", "Before I forget:", "Thanks for that!",
};

// Some entries carry Markdown, bold or code, so that plain chat messages show formatted text too.
// Changing the number of entries changes the range of the draw and with it which texts are picked.
const char* const kTopics[] = {
    "the onboarding screens are ready for review",
    "the release notes need one more pass",
    "I moved the sync meeting to 3 pm",
    "the client approved the **second** proposal",
    "can you check the numbers in the Q3 sheet?",
    "the staging build is green again",
    "we should split the settings page into two steps",
    "the translation files for Japanese are in",
    "the bug with the date picker is fixed in `main`",
    "I left some comments on the draft",
    "the invoice for September went out",
    "let's keep the old icon for now",
    "the demo for the sales team is on Thursday",
    "the customer asked about the export to CSV",
    "I'll be out of office on Friday afternoon",
    "the new photos for the catalogue look great",
    "the server migration is planned for the weekend",
    "please review the contract before noon",
    "the prototype feels much faster now",
    "the meeting notes are in the shared folder",
};

const char* const kReplies[] = {
    "Sounds good.", "On it.", "Thanks!", "Got it, I'll take a look after lunch.", "Agreed.",
    "Let me check and get back to you.", "Perfect, thank you!", "Done ✅", "Can we talk about it tomorrow?",
    "Nice work 👏", "I'm not sure yet, give me an hour.", "Yes, that works for me.",
};

const char* const kLinks[] = {
    "https://docs.quilta.test/handbook/releases", "https://quilta.test/design/onboarding-v3",
    "https://calendar.quilta.test/event/4812", "https://sheets.quilta.test/q3-forecast",
    "https://wiki.quilta.test/Support_rotation_(2026)",
};

const char* const kQuestions[] = {
    "Summarise the open tickets from this week",
    "Draft a friendly reply to the customer about the delayed shipment",
    "What changed in the release notes since Monday?",
    "Find the contract renewal dates for next month",
    "Translate the onboarding text into Portuguese",
    "Compare the Q2 and Q3 sales numbers",
};

// Pairs of tool name and readable label, read by `toolActivity` as `tool[0]` and `tool[1]`.
const char* const kTools[][2] = {
    {"tickets.search", "Search tickets"},   {"calendar.lookup", "Calendar"},   {"docs.read", "Read document"},
    {"sheets.query", "Spreadsheet query"},  {"crm.contracts", "Contracts"},    {"translate", "Translate"},
};

template <size_t N>
QString pick(const char* const (&pool)[N], QRandomGenerator& rng) {
    // `N` is deduced from the array and `bounded` excludes its upper limit, so the index runs from
    // 0 to N - 1 and a pool can grow without a count to update.
    return S(pool[rng.bounded(quint32(N))]);
}

// Builds one or two reaction entries. Each of `others` joins an entry with a chance of one in
// three, and the current user with one in four. The result can be empty when `others` is empty, so
// the caller has to test for that.
QJsonArray reactionsFor(QRandomGenerator& rng, qint64 meId, const QList<qint64>& others) {
    static const char* const emoji[] = {"👍", "❤️", "😂", "🎉", "👀", "🙏"};
    QJsonArray out;
    const int kinds = 1 + int(rng.bounded(2u));
    for (int k = 0; k < kinds; ++k) {
        QJsonArray users;
        for (qint64 u : others)
            if (rng.bounded(3u) == 0) users.append(u);
        // With other people present somebody always reacts, so an entry is not lost to an unlucky
        // draw.
        if (users.isEmpty() && !others.isEmpty()) users.append(others.first());
        const bool mine = rng.bounded(4u) == 0;
        if (mine) users.append(meId);
        // Reached with an empty list when there are no others and the current user did not react;
        // an entry with a count of 0 is not written.
        if (users.isEmpty()) continue;
        out.append(QJsonObject{{S("emoji"), S(emoji[(k * 3 + rng.bounded(6u)) % 6])},
                               {S("count"), users.size()},
                               {S("mine"), mine},
                               {S("user_ids"), users}});
    }
    return out;
}

// Makes one to four tool calls for an agent's answer: the first of kind "mcp", the others "tool".
// About one in nine fails, yet the activity as a whole is reported as completed.
QJsonObject toolActivity(QRandomGenerator& rng) {
    QJsonArray items;
    const int n = 1 + int(rng.bounded(4u));
    for (int i = 0; i < n; ++i) {
        const auto& tool = kTools[rng.bounded(quint32(std::size(kTools)))];
        const bool failed = rng.bounded(9u) == 0;
        items.append(QJsonObject{{S("id"), QStringLiteral("t%1").arg(i + 1)},
                                 {S("kind"), i == 0 ? S("mcp") : S("tool")},
                                 {S("name"), S(tool[0])},
                                 {S("label"), S(tool[1])},
                                 {S("status"), failed ? S("failed") : S("completed")},
                                 {S("summary"), failed ? S("The service did not answer") : S("3 results")}});
    }
    return QJsonObject{{S("count"), n}, {S("status"), S("completed")}, {S("items"), items}};
}

// The name of the first user with this id, or an empty string when the document has none.
QString nameOf(const QJsonObject& root, qint64 id) {
    for (const QJsonValue& u : root.value(S("users")).toArray())
        if (u.toObject().value(S("id")).toInteger() == id) return u.toObject().value(S("name")).toString();
    return {};
}

// Either of the two flags marks a user as an agent; an unknown id counts as a person.
bool isAgent(const QJsonObject& root, qint64 id) {
    for (const QJsonValue& u : root.value(S("users")).toArray()) {
        const QJsonObject o = u.toObject();
        if (o.value(S("id")).toInteger() == id) return o.value(S("is_ai_agent")).toBool() || o.value(S("is_agent")).toBool();
    }
    return false;
}

// The older messages of one conversation, oldest first, ending `gapMinutes` before `endMinutesAgo`.
QJsonArray history(const QJsonObject& root, const QJsonObject& conversation, const DemoHistoryPlan& plan,
                   qint64 endMinutesAgo) {
    const qint64 me = root.value(S("me")).toInteger();
    QList<qint64> others;
    qint64 agent = 0;
    for (const QJsonValue& m : conversation.value(S("members")).toArray()) {
        const qint64 id = m.toInteger();
        if (id == me) continue;
        // Agents are kept out of `others`, so they are not drawn as mentioned people or reactors.
        // With several agents in a conversation the last one listed does the talking.
        if (isAgent(root, id)) agent = id;
        else others << id;
    }
    // The seed comes from the plan entry alone. For conversation 101 with 6 days of 350 messages
    // it is 101 * 7919 + 6 * 31 + 350 = 800355, the same on every run.
    QRandomGenerator rng(quint32(plan.conversationId * 7919 + plan.days * 31 + plan.perDay));
    const bool group = conversation.value(S("type")).toString() == QLatin1String("group");
    const QTimeZone zone(9 * 3600);
    // whole working days before the conversation's own first message, 08:30 to 19:00 server time
    const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(-60 * endMinutesAgo).toTimeZone(zone);
    QJsonArray out;
    // Counts down to 1, not 0, so the days come out oldest first and the day of the conversation's
    // own first message is left alone. That keeps generated messages ahead of it whatever its
    // hour.
    for (int d = plan.days; d >= 1; --d) {
        const QDate day = end.date().addDays(-d);
        const QDateTime open(day, QTime(8, 30), zone);
        const qint64 span = 10 * 3600 + 30 * 60;
        QList<qint64> seconds;
        for (int i = 0; i < plan.perDay; ++i) seconds << qint64(rng.bounded(quint32(span)));
        // The offsets are drawn at random from the 37,800 seconds after 08:30, the last possible
        // time being 18:59:59. Sorting them keeps the day's messages in order of time.
        std::sort(seconds.begin(), seconds.end());
        qint64 sender = me;
        for (int i = 0; i < plan.perDay; ++i) {
            // runs of a few messages per person
            if (rng.bounded(3u) == 0 || i == 0) {
                // In a conversation with an agent the turns go between the current user and the
                // agent; further members stay silent.
                if (agent) sender = sender == me ? agent : me;
                else if (sender == me && !others.isEmpty()) sender = others[rng.bounded(quint32(others.size()))];
                else sender = me;
            }
            const QString at = open.addSecs(seconds[i]).toString(S("yyyy-MM-dd HH:mm:ss"));
            // Generated messages carry an absolute time in `at`, unlike the `minutes_ago` that is
            // read from the conversation's own messages.
            QJsonObject m{{S("from"), sender}, {S("at"), at}};
            QJsonObject extra;
            QString body;
            if (agent && sender == me) {
                body = pick(kQuestions, rng);
            } else if (agent) {
                body = QStringLiteral("Here is what I found:\n- **%1**\n- %2\n\nSource: %3")
                           .arg(pick(kTopics, rng), pick(kTopics, rng), pick(kLinks, rng));
                // Three in four agent answers show tool activity, so answers without it occur as
                // well.
                if (rng.bounded(4u) != 0) extra.insert(S("tool_activity"), toolActivity(rng));
            } else {
                // One draw from 0 to 19 settles the form: 0 to 5 is a short reply, the rest an
                // opener with a topic. Of those, 7 and 8 add a link, 9 a numbered list, and 10 a
                // mention in groups.
                const int kind = int(rng.bounded(20u));
                if (kind < 6) body = pick(kReplies, rng);
                else body = pick(kOpeners, rng) + QLatin1Char(' ') + pick(kTopics, rng);
                if (kind == 7 || kind == 8) body += QStringLiteral(" — see %1.").arg(pick(kLinks, rng));
                if (kind == 9) body += QStringLiteral("\nMore details below:\n1. check the draft\n2. update the sheet\n3. tell the client");
                if (group && kind == 10 && !others.isEmpty()) {
                    const qint64 who = others[rng.bounded(quint32(others.size()))];
                    // Both values go in through one `arg` call, so a text that itself contained a
                    // placeholder would not be filled in again. The id in `mentions` belongs to
                    // the person named in the text.
                    body = QStringLiteral("@%1 %2").arg(nameOf(root, who), body);
                    extra.insert(S("mentions"), QJsonArray{who});
                }
            }
            if (rng.bounded(9u) == 0) {
                QList<qint64> reactors = others;
                if (agent) reactors.clear();
                const QJsonArray reactions = reactionsFor(rng, me, reactors.isEmpty() ? QList<qint64>{} : reactors);
                if (!reactions.isEmpty()) m.insert(S("reactions"), reactions);
            }
            m.insert(S("body"), body);
            if (!extra.isEmpty()) m.insert(S("extra"), extra);
            out.append(m);
        }
    }
    return out;
}

}  // namespace

QList<DemoHistoryPlan> defaultHistoryPlan() {
    // This makes 6 * 350 = 2100 messages for 101, 8 * 420 = 3360 for 201 and 5 * 80 = 400 for 301.
    return {{101, 6, 350}, {201, 8, 420}, {301, 5, 80}};
}

QByteArray withDemoHistory(const QByteArray& workspaceJson, const QList<DemoHistoryPlan>& plan) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(workspaceJson, &error);
    // Text that does not parse gives a null document, which is no object either, so this one test
    // covers both cases.
    if (!doc.isObject()) return workspaceJson;
    QJsonObject root = doc.object();
    QJsonArray conversations = root.value(S("conversations")).toArray();
    for (qsizetype i = 0; i < conversations.size(); ++i) {
        QJsonObject c = conversations[i].toObject();
        const qint64 id = c.value(S("id")).toInteger();
        const auto it = std::find_if(plan.begin(), plan.end(), [id](const DemoHistoryPlan& p) { return p.conversationId == id; });
        // Conversations without a plan entry, or with a day or message count of zero or less, keep
        // their messages as they are. If two entries name the same conversation, the first counts.
        if (it == plan.end() || it->days <= 0 || it->perDay <= 0) continue;
        const QJsonArray own = c.value(S("messages")).toArray();
        qint64 oldest = 0;  // minutes ago of the conversation's own first message
        // The largest `minutes_ago` marks the earliest message: with 30 and 1500 the history ends
        // before 1500 minutes ago. Without any such value it stays 0 and the history ends
        // yesterday.
        for (const QJsonValue& m : own) oldest = qMax(oldest, m.toObject().value(S("minutes_ago")).toInteger());
        QJsonArray messages = history(root, c, *it, oldest);
        // The conversation's own messages go behind the generated ones, so the whole list stays
        // oldest first.
        for (const QJsonValue& m : own) messages.append(m);
        c.insert(S("messages"), messages);
        // `c` and `conversations` are copies, so each has to be written back, here and into `root`
        // below, for the new messages to reach the output.
        conversations[i] = c;
    }
    root.insert(S("conversations"), conversations);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Messages without reactions get no entry, so a missing id means "none". Message ids have to be
// unique across conversations, because the map does not record which conversation one belongs to.
QHash<qint64, QJsonArray> demoReactions(const DemoWorkspace& workspace) {
    QHash<qint64, QJsonArray> out;
    for (const QJsonValue& v : workspace.conversationsJson()) {
        const DemoConversation* c = workspace.conversation(v.toObject().value(S("id")).toInteger());
        if (!c) continue;
        for (const DemoMessage& m : c->messages)
            if (!m.reactions.isEmpty()) out.insert(m.id, m.reactions);
    }
    return out;
}

}  // namespace quilta::devserver
