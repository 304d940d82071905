#pragma once
// Waiting for the replies the app asked a fake server for, instead of for time: a late reply that
// must change nothing, say. Counts the replies the app's client has handed to whoever awaited
// them (Api::replyTaken) for requests to `server`, from when it is made. A request the app has
// started (Api::requestStarted) but the server has not seen yet counts as out too, so after an
// action that may send something, waitAll then a look at the server's log tells whether it did.
#include "core/net/api.h"
#include "support/fake_http_server.h"
#include "support/wait_until.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <algorithm>

namespace quilta::test {

class RepliesTaken {
public:
    explicit RepliesTaken(const FakeHttpServer& server) : server_(server), asked_(server.requestCount()) {
        // A reply taken just before is told queued: let that be told before counting starts.
        QCoreApplication::sendPostedEvents(&Api::I(), QEvent::MetaCall);
        connection_ = QObject::connect(&Api::I(), &Api::replyTaken, [this](const QUrl& url) {
            if (url.port() == server_.port()) ++taken_;
        });
        started_ = QObject::connect(&Api::I(), &Api::requestStarted, [this](const QUrl& url) {
            if (url.port() == server_.port()) ++sent_;
        });
    }
    ~RepliesTaken() {
        QObject::disconnect(connection_);
        QObject::disconnect(started_);
    }
    RepliesTaken(const RepliesTaken&) = delete;
    RepliesTaken& operator=(const RepliesTaken&) = delete;

    int count() const { return taken_; }
    // Until every request the server has had since this was made, and every one the app started
    // meanwhile, has been answered and its reply taken by its reader.
    bool waitAll(int timeoutMs = kGiveUpFloorMs) {
        return waitUntil([this] { return taken_ >= std::max(server_.requestCount() - asked_, sent_); }, timeoutMs);
    }

private:
    const FakeHttpServer& server_;
    int asked_;
    int taken_ = 0;
    int sent_ = 0;
    QMetaObject::Connection connection_;
    QMetaObject::Connection started_;
};

}  // namespace quilta::test
