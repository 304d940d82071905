#pragma once
// The office endpoint's conversations with AI agents: "talk" (threads of messages with turns that
// progress, live labels and proposals to accept or dismiss) and the earlier "chat" (notes handed to
// a task, with receipts whose status moves on). A repeated nonce is recognised: the message is
// not added twice.
#include "support/fake_office.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <functional>

namespace quilta::test {

class FakeOfficeTalk {
public:
    // What the person may do ("capabilities").
    bool canTalk = true;
    bool canDelegate = true;
    bool bridgeAvailable = true;
    // A running turn moves one state on every `pollsPerStep` GETs of its thread; after the last of
    // `steps` it is "done" and the agent's answer is in the thread.
    int pollsPerStep = 1;
    QStringList steps{QStringLiteral("thinking"), QStringLiteral("writing")};
    // The agent's answer to a text in a language (default: a short acknowledgement).
    std::function<QString(const QString& text, const QString& lang)> reply;
    // Every n-th answer carries an open proposal (0: none); "can_note" on it.
    int proposalEvery = 2;
    bool proposalCanNote = true;
    // The agent's name ("subject") and the live label shown while a turn runs (none when empty).
    QString subject = QStringLiteral("Aoi");
    // The agent's name per thread, when set (wins over `subject`).
    std::function<QString(const QString& thread)> subjectOf;
    QString liveLabel;
    // A receipt's status moves along these on each GET that names it.
    QStringList receiptSteps{QStringLiteral("pending"), QStringLiteral("received"), QStringLiteral("done")};

    struct Thread {
        QJsonArray messages;
        QJsonObject turn;  // {"state", "text"}; empty when none ran yet
        int polls = 0;
        int step = 0;
        QString asked;  // the text the running turn answers
        QString lang;
    };
    QHash<QString, Thread> threads;
    // Earlier form: the note lines per task key, and receipt id to {key, status index}.
    QHash<QString, QStringList> notes;
    // Every nonce received, in order (repeats included).
    QStringList nonces;
    // Proposal answers received: {"op", "message_id", "mode"}.
    QList<QJsonObject> proposalAnswers;

    void install(FakeOfficeServer& office);
    // Appends a message to a thread; returns it.
    QJsonObject addMessage(const QString& thread, const QString& role, const QString& text, const QJsonObject& proposal = {});
    Reply talk(const RecordedRequest& r);
    Reply chat(const RecordedRequest& r);

private:
    QJsonObject capabilities() const;
    QJsonObject threadDoc(const QString& id);
    void advance(Thread& t);
    struct Receipt {
        QString key;
        int step = 0;
    };
    QHash<QString, Receipt> receipts_;
    QHash<QString, QString> nonceAnswers_;  // nonce to receipt id (chat) or thread (talk)
    int nextId_ = 1;
    int answers_ = 0;
    int nextReceipt_ = 1;
};

}  // namespace quilta::test
