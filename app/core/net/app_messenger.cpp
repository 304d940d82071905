/*
 * Remembers the host's messenger and turns its callback-style send() into a call that a coroutine
 * can await. invokeChannel() ties a waiter to both the answer and the messenger's destruction, and
 * whichever comes first becomes the result.
 */
#include "core/net/app_messenger.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>

namespace quilta {

namespace {

// The QPointer turns null when the messenger is destroyed, so later calls get the not-implemented
// answer.
QPointer<bridge::Messenger>& messengerRef() {
    static QPointer<bridge::Messenger> m;
    return m;
}

// Carries one answer from the channel's callback to the waiting coroutine.
class AnswerWaiter : public QObject {
    Q_OBJECT
public:
    void deliver(const bridge::MethodResponse& r) {
        // The first answer wins. The response is stored before the signal, because the signal
        // resumes the coroutine that reads it.
        if (done_) return;
        done_ = true;
        response_ = r;
        emit answered();
    }
    bool done() const { return done_; }
    const bridge::MethodResponse& response() const { return response_; }
signals:
    void answered();

private:
    bool done_ = false;
    bridge::MethodResponse response_;
};

}  // namespace

void setAppMessenger(bridge::Messenger* messenger) { messengerRef() = messenger; }

bridge::Messenger* appMessenger() { return messengerRef().data(); }

QCoro::Task<bridge::MethodResponse> invokeChannel(QString channel, QString method, QVariant arguments) {
    bridge::Messenger* messenger = appMessenger();
    if (!messenger) co_return bridge::MethodResponse::notImplemented();

    auto waiter = std::make_unique<AnswerWaiter>();
    // The coroutine frame owns the waiter, and a callback may outlive that frame, so callbacks
    // hold only a weak pointer.
    QPointer<AnswerWaiter> target(waiter.get());
    // A messenger destroyed before it handled the call never answers: count that as not served.
    QObject::connect(messenger, &QObject::destroyed, waiter.get(),
                     [target] { if (target) target->deliver(bridge::MethodResponse::notImplemented()); });
    messenger->send(channel, bridge::MethodCall{method, arguments}, [target](const bridge::MethodResponse& r) {
        if (target) target->deliver(r);
    });
    // An answer delivered inside send() has already emitted its signal, and waiting for it now
    // would never end.
    if (!waiter->done()) co_await qCoro(waiter.get(), &AnswerWaiter::answered);
    co_return waiter->response();
}

}  // namespace quilta

#include "app_messenger.moc"
