#pragma once
// Whether the chat server answers, as the application last saw it: any reply with an HTTP status
// and the realtime channel's opening count as an answer; a request that got no reply at all
// (refused, unreachable, timed out) and a realtime channel lost for longer than a reconnection
// count as no answer. The machine's own connectivity is Net's; this is the server's side of it.
//
//   connect(&ServerReach::I(), &ServerReach::back, this, &Page::reloadIfFailed);
//   connect(&ServerReach::I().reachable(), &ObservableBase::changed, this, &Header::repaint);
//
// While the server does not answer, retryDue() fires on a back-off (2 s, 4 s, 8 s … 60 s), for the
// owner of a cheap request to try again; the first answer after that emits back() once.
#include "app_export.h"
#include "core/base/observable.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace quilta {

class ClockTimer;

class QUILTA_APP_EXPORT ServerReach : public QObject {
    Q_OBJECT
public:
    // A realtime channel that is not open again this long after it dropped counts as no answer.
    static constexpr qint64 kDropGraceMs = 6'000;
    static constexpr qint64 kRetryDelaysMs[] = {2'000, 4'000, 8'000, 16'000, 30'000, 60'000};

    static ServerReach& I();
    // A fresh watcher (reachable, nothing pending); connections to the old one are gone with it.
    static void resetForTest();
    ServerReach();
    ~ServerReach() override;

    const Observable<bool>& reachable() const { return reachable_; }
    bool isReachable() const { return reachable_.value(); }
    // Automatic attempts made since the server stopped answering.
    int retryAttempt() const { return attempt_; }

    // A reply with a status arrived, or the realtime channel opened.
    void noteAnswered();
    // A request ended without any reply.
    void noteUnreachable();
    // The realtime channel dropped: unless something answers within kDropGraceMs, the server
    // counts as not answering.
    void noteChannelDropped();

    // Calls `action` once, from the event loop after the next back(), while `context` lives.
    void whenBack(QObject* context, std::function<void()> action);

signals:
    // The server answers again after it did not.
    void back();
    // While the server does not answer: time for another attempt.
    void retryDue();

private:
    void armRetry();

    Observable<bool> reachable_{true};
    int attempt_ = 0;
    std::unique_ptr<ClockTimer> retryTimer_;
    std::unique_ptr<ClockTimer> graceTimer_;
};

}  // namespace quilta
