#pragma once
// The chat server's composer action "mention_candidates": the people and AI agents a message in
// a conversation may mention. Scripted per conversation; can refuse with a status.
//
//   FakeChatCompose compose(servers.chat());
//   compose.setCandidates(5, people, agents);
//   compose.refuse(500);                   // every request fails until cleared
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QObject>

namespace quilta::test {

class FakeChatCompose : public QObject {
    Q_OBJECT
public:
    explicit FakeChatCompose(FakeHttpServer& server, QObject* parent = nullptr);

    // {"people": people, "agents": agents} for the conversation (unknown: both empty).
    void setCandidates(qint64 conversationId, const QJsonArray& people, const QJsonArray& agents);
    // Every request fails with `status` (0: answers again).
    void refuse(int status) { refuseStatus_ = status; }
    // Answers arrive this many milliseconds late.
    void setDelayMs(int ms) { delayMs_ = ms; }
    int requests() const { return requests_; }

private:
    Reply answer(const RecordedRequest& r);

    QHash<qint64, QPair<QJsonArray, QJsonArray>> candidates_;
    int refuseStatus_ = 0;
    int delayMs_ = 0;
    int requests_ = 0;
};

}  // namespace quilta::test
