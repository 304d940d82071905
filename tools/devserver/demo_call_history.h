#pragma once
// The demo user's call history: a dozen calls of the last week with Aiko, Bruno, Chen, the
// "Product launch" group and the company phone (missed, answered, declined, voice and video,
// runs of calls with the same person), three missed calls not yet seen; and the record of each
// call placed or taken through the demo's calls interface, appended when it ends.
#include "support/fake_call_history.h"

#include <QtCore/QJsonObject>

namespace quilta::devserver {

// Fills `history` with the demo's calls, dated back from `nowMs`.
void seedDemoCallHistory(quilta::test::FakeCallHistory& history, qint64 nowMs);

// The record of an ended call between the demo user and a colleague.
struct DemoCallEnd {
    bool outgoing = false;  // the demo user placed it
    bool video = false;
    bool answered = false;
    bool declined = false;
    qint64 conversationId = 0;
    qint64 peerId = 0;
    QString peerName;
    qint64 startedMs = 0;
    qint64 talkSeconds = 0;
};
QJsonObject demoCallRecord(const DemoCallEnd& call);

// A history as a document to keep (its records and seen mark), and the same taken back in place
// of what `history` holds; a document without records changes nothing.
QJsonObject demoCallHistoryState(const quilta::test::FakeCallHistory& history);
void restoreDemoCallHistory(quilta::test::FakeCallHistory& history, const QJsonObject& state);

}  // namespace quilta::devserver
