#pragma once
// Waiting in a coroutine for a network reply to finish:
//
//   co_await replyFinished(reply);
//
// A reply can report "finished" twice: aborted (a time-out, a cancel) before its request had
// started, it still starts it and reports the real end later. The waiting coroutine has long
// gone on by then, so it is resumed by the first report only.
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>

#include <coroutine>

namespace quilta {

class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply) : reply_(reply) {}
    // A reply already gone or finished does not wait.
    bool await_ready() const noexcept { return !reply_ || reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        QObject::connect(
            reply_.data(), &QNetworkReply::finished, reply_.data(), [waiting] { waiting.resume(); },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> reply_;
};

inline ReplyFinished replyFinished(QNetworkReply* reply) { return ReplyFinished(reply); }

// Goes on at the event loop's next turn: code after `co_await nextTurn()` never runs inside the
// call that started the coroutine (a paint event, another reply's report, a listener).
class NextTurn {
public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) { QTimer::singleShot(0, [waiting] { waiting.resume(); }); }
    void await_resume() const noexcept {}
};

inline NextTurn nextTurn() { return {}; }

}  // namespace quilta
