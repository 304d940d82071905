/*
 * Answers the two conversation routes from memory and without timers: a conversation moves on only
 * when a client polls. A POST with op "talk" stores the user's text and opens a turn, and later
 * GETs of that thread push the turn through `steps` until an agent message is appended. Confirm
 * and dismiss then close a proposal attached to such a message. Notes on the chat route run beside
 * this, with receipts that GETs move on. Both routes share the capability flags and the table of
 * nonces already answered.
 */
#include "support/fake_office_talk.h"

#include <cmath>

namespace quilta::test {

// The handlers keep a raw `this`, so this object must stay at its address for as long as the
// office can call them.
void FakeOfficeTalk::install(FakeOfficeServer& office) {
    office.handlers.insert(QStringLiteral("talk"), [this](const RecordedRequest& r) { return talk(r); });
    office.handlers.insert(QStringLiteral("chat"), [this](const RecordedRequest& r) { return chat(r); });
}

QJsonObject FakeOfficeTalk::capabilities() const {
    return QJsonObject{{QStringLiteral("can_talk"), canTalk},
                       {QStringLiteral("can_delegate"), canDelegate},
                       {QStringLiteral("bridge"), QJsonObject{{QStringLiteral("available"), bridgeAvailable}}}};
}

// Ids come from one counter for all threads, which lets a confirm or dismiss find its message by
// id alone.
QJsonObject FakeOfficeTalk::addMessage(const QString& thread, const QString& role, const QString& text, const QJsonObject& proposal) {
    QJsonObject m{{QStringLiteral("id"), nextId_++}, {QStringLiteral("role"), role}, {QStringLiteral("text"), text}};
    if (!proposal.isEmpty()) m.insert(QStringLiteral("proposal"), proposal);
    threads[thread].messages.append(m);
    return m;
}

// With the default two steps and one poll per step, the POST shows "thinking", the first GET
// "writing", and the second GET "done" together with the answer.
void FakeOfficeTalk::advance(Thread& t) {
    const QString state = t.turn.value(QLatin1String("state")).toString();
    if (state.isEmpty() || state == u"done") return;
    // A `pollsPerStep` of zero or below counts as 1.
    if (++t.polls < std::max(1, pollsPerStep)) return;
    t.polls = 0;
    ++t.step;
    if (t.step < steps.size()) {
        t.turn = QJsonObject{{QStringLiteral("state"), steps.at(t.step)}, {QStringLiteral("text"), QString()}};
        return;
    }
    t.turn = QJsonObject{{QStringLiteral("state"), QStringLiteral("done")}};
    ++answers_;
    const QString text = reply ? reply(t.asked, t.lang) : QStringLiteral("Noted: ") + t.asked;
    QJsonObject m{{QStringLiteral("id"), nextId_++}, {QStringLiteral("role"), QStringLiteral("agent")}, {QStringLiteral("text"), text}};
    // The count runs across all threads: with `proposalEvery` at 2, the second and fourth answers
    // carry a proposal. Testing for zero first keeps the modulo from dividing by zero.
    if (proposalEvery > 0 && answers_ % proposalEvery == 0)
        m.insert(QStringLiteral("proposal"), QJsonObject{{QStringLiteral("status"), QStringLiteral("open")}, {QStringLiteral("can_note"), proposalCanNote}});
    t.messages.append(m);
}

QJsonObject FakeOfficeTalk::threadDoc(const QString& id) {
    Thread& t = threads[id];
    const bool running = !t.turn.isEmpty() && t.turn.value(QLatin1String("state")).toString() != u"done";
    return QJsonObject{{QStringLiteral("thread"), id},
                       {QStringLiteral("messages"), t.messages},
                       {QStringLiteral("turn"), t.turn.isEmpty() ? QJsonValue() : QJsonValue(t.turn)},
                       {QStringLiteral("subject"), QJsonObject{{QStringLiteral("name"), subjectOf ? subjectOf(id) : subject}}},
                       {QStringLiteral("live"), running && !liveLabel.isEmpty() ? QJsonValue(QJsonObject{{QStringLiteral("label"), liveLabel}})
                                                                                : QJsonValue()},
                       {QStringLiteral("capabilities"), capabilities()}};
}

Reply FakeOfficeTalk::talk(const RecordedRequest& r) {
    if (r.method != "POST") {
        const QString id = r.queryValue(QStringLiteral("thread"));
        if (id.isEmpty()) return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("thread")}}, 400);
        // Advancing before the document is built puts the answer into the same GET that first
        // reports "done". Indexing also creates an unknown thread, so its GET gives no messages
        // and a null turn instead of an error.
        advance(threads[id]);
        return Reply::json(threadDoc(id));
    }
    const QJsonObject body = r.json.toObject();
    const QString op = body.value(QLatin1String("op")).toString();
    if (op == u"talk") {
        if (!canTalk) return Reply::error(403, QStringLiteral("forbidden"));
        const QString id = body.value(QLatin1String("thread")).toString();
        const QString text = body.value(QLatin1String("text")).toString();
        const QString nonce = body.value(QLatin1String("nonce")).toString();
        // Rejected texts return before the nonce is recorded, so a corrected retry may use the
        // same one.
        if (id.isEmpty() || text.trimmed().isEmpty()) return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("empty")}}, 400);
        nonces << nonce;
        // A repeated nonce skips this block and gets the turn as it now stands; an empty nonce
        // counts as new each time.
        if (nonce.isEmpty() || !nonceAnswers_.contains(nonce)) {
            nonceAnswers_.insert(nonce, id);
            addMessage(id, QStringLiteral("user"), text);
            Thread& th = threads[id];
            th.asked = text;
            th.lang = body.value(QLatin1String("lang")).toString();
            // A thread holds one turn, so a text sent while another is running restarts the steps,
            // and only the newer text is answered.
            th.step = 0;
            th.polls = 0;
            th.turn = QJsonObject{{QStringLiteral("state"), steps.value(0, QStringLiteral("thinking"))}, {QStringLiteral("text"), QString()}};
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("thread"), id}, {QStringLiteral("turn"), threads[id].turn}});
    }
    if (op == u"confirm" || op == u"dismiss") {
        proposalAnswers << body;
        // A missing id becomes -1, which matches no id given out here because the counter starts
        // at 1; the request then ends in the 404 below.
        const qint64 messageId = qint64(body.value(QLatin1String("message_id")).toDouble(-1));
        for (auto it = threads.begin(); it != threads.end(); ++it) {
            QJsonArray& list = it->messages;
            for (qsizetype i = 0; i < list.size(); ++i) {
                QJsonObject m = list.at(i).toObject();
                if (qint64(m.value(QLatin1String("id")).toDouble()) != messageId) continue;
                QJsonObject p = m.value(QLatin1String("proposal")).toObject();
                // A message without a proposal reads as an empty status and gets the same 409 as
                // one already answered.
                if (p.value(QLatin1String("status")).toString() != u"open")
                    return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("closed")}}, 409);
                const QString mode = body.value(QLatin1String("mode")).toString();
                p.insert(QStringLiteral("status"), op == u"dismiss" ? QStringLiteral("dismissed") : QStringLiteral("accepted"));
                // `p` and `m` are copies, so each has to be written back into its container for
                // the new status to stick.
                m.insert(QStringLiteral("proposal"), p);
                list.replace(i, m);
                if (op == u"confirm") {
                    QJsonObject done{{QStringLiteral("id"), nextId_++},
                                     {QStringLiteral("role"), QStringLiteral("agent")},
                                     {QStringLiteral("text"), mode == u"note" ? QStringLiteral("Note sent to the task.") : QStringLiteral("New task created.")}};
                    // Growing the list inside its own loop works because the return follows at
                    // once.
                    list.append(done);
                }
                return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
            }
        }
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("message")}}, 404);
    }
    return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("op")}}, 400);
}

Reply FakeOfficeTalk::chat(const RecordedRequest& r) {
    if (r.method != "POST") {
        const QString key = r.queryValue(QStringLiteral("key"));
        QJsonObject doc{{QStringLiteral("capabilities"), capabilities()}};
        if (notes.contains(key)) {
            QJsonArray lines;
            for (const QString& n : notes.value(key)) lines.append(n);
            doc.insert(QStringLiteral("agent"), QJsonObject{{QStringLiteral("messages"), lines}});
        }
        const QString receipt = r.queryValue(QStringLiteral("receipt"));
        if (receipts_.contains(receipt)) {
            Receipt& rc = receipts_[receipt];
            // The status is reported before the step moves, and the last step repeats: with the
            // defaults, four GETs read pending, received, done, done.
            doc.insert(QStringLiteral("receipt"), QJsonObject{{QStringLiteral("status"), receiptSteps.value(rc.step)}});
            rc.step = std::min(rc.step + 1, int(receiptSteps.size()) - 1);
        }
        return Reply::json(doc);
    }
    const QJsonObject body = r.json.toObject();
    if (body.value(QLatin1String("op")).toString() != u"note") return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("op")}}, 400);
    if (!canDelegate || !bridgeAvailable) return Reply::error(403, QStringLiteral("forbidden"));
    // A key may arrive as a string or a number; 42 and "42" reach the same notes.
    const QString key = body.value(QLatin1String("key")).isString() ? body.value(QLatin1String("key")).toString()
                                                                     : QString::number(qint64(body.value(QLatin1String("key")).toDouble()));
    const QString nonce = body.value(QLatin1String("nonce")).toString();
    nonces << nonce;
    QString id = nonceAnswers_.value(nonce);
    // A repeated nonce gets the receipt id of the first note, and neither the notes nor the
    // receipt's progress change.
    if (nonce.isEmpty() || id.isEmpty()) {
        id = QStringLiteral("rc-%1").arg(nextReceipt_++);
        nonceAnswers_.insert(nonce, id);
        receipts_.insert(id, Receipt{key, 0});
        notes[key] << body.value(QLatin1String("text")).toString();
    }
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("receipt"), id}});
}

}  // namespace quilta::test
