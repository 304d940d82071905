#pragma once
// The channel mechanism between the host program and the app library.
//
// A messenger holds named channels. A call is a method name plus one QVariant argument; its
// answer is exactly one of: a success value, an error {code, message, details}, or
// not-implemented. Calls are asynchronous: the handler runs on a later turn of the event loop,
// may answer whenever it likes, and the caller's callback also runs on a later turn. Every
// call is answered exactly once: a second answer is ignored, and a call whose handler drops its
// result without answering is answered with the error "no_answer".
//
// Header-only on purpose: both deliverables include it and neither links the other.

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace quilta::bridge {

struct MethodCall {
    QString method;
    QVariant arguments;
};

struct MethodResponse {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;    // Success
    QString code;      // Error
    QString message;   // Error
    QVariant details;  // Error

    static MethodResponse success(QVariant v = {}) { return {Kind::Success, std::move(v), {}, {}, {}}; }
    static MethodResponse error(QString code, QString message = {}, QVariant details = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodResponse notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
    bool isNotImplemented() const { return kind == Kind::NotImplemented; }
};

using ReplyCallback = std::function<void(const MethodResponse&)>;

// The handler's side of one call. Cheap to copy; all copies share one answer.
class MethodResult {
public:
    explicit MethodResult(ReplyCallback reply) : state_(std::make_shared<State>(std::move(reply))) {}

    void success(const QVariant& value = {}) const { answer(MethodResponse::success(value)); }
    void error(const QString& code, const QString& message = {}, const QVariant& details = {}) const {
        answer(MethodResponse::error(code, message, details));
    }
    void notImplemented() const { answer(MethodResponse::notImplemented()); }
    bool answered() const { return state_->answered; }

    void answer(const MethodResponse& response) const {
        if (state_->answered) {
            qWarning("quilta-channel: a call was answered twice; the second answer is ignored");
            return;
        }
        state_->answered = true;
        if (auto reply = std::exchange(state_->reply, nullptr)) reply(response);
    }

private:
    struct State {
        explicit State(ReplyCallback r) : reply(std::move(r)) {}
        ~State() {
            if (!answered && reply) reply(MethodResponse::error(QStringLiteral("no_answer"), QStringLiteral("The call was dropped without an answer")));
        }
        ReplyCallback reply;
        bool answered = false;
    };
    std::shared_ptr<State> state_;
};

using MethodHandler = std::function<void(const MethodCall&, const MethodResult&)>;

// Routes calls to the handler installed for a channel name. Lives on the UI thread.
class Messenger : public QObject {
public:
    using QObject::QObject;

    void setHandler(const QString& channel, MethodHandler handler) {
        if (handler) handlers_.insert(channel, std::move(handler));
        else handlers_.remove(channel);
    }
    bool hasHandler(const QString& channel) const { return handlers_.contains(channel); }

    // Sends a call; `onReply` runs exactly once, on a later turn of the event loop.
    void send(const QString& channel, const MethodCall& call, ReplyCallback onReply) {
        QPointer<Messenger> self(this);
        // The answer always reaches the caller asynchronously, never from inside send().
        ReplyCallback deliver = [self, onReply = std::move(onReply)](const MethodResponse& r) {
            if (!onReply) return;
            QObject* ctx = self ? static_cast<QObject*>(self.data()) : nullptr;
            if (!ctx) { onReply(r); return; }
            QMetaObject::invokeMethod(ctx, [onReply, r] { onReply(r); }, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(this, [self, channel, call, deliver = std::move(deliver)]() mutable {
            MethodResult result(std::move(deliver));
            if (!self) return;  // the result answers "no_answer" as it goes
            const auto it = self->handlers_.constFind(channel);
            if (it == self->handlers_.constEnd()) { result.notImplemented(); return; }
            const MethodHandler handler = it.value();  // a copy: the handler may replace itself
            handler(call, result);
        }, Qt::QueuedConnection);
    }

private:
    QHash<QString, MethodHandler> handlers_;
};

// A named channel on a messenger, the shape both sides use.
class MethodChannel {
public:
    MethodChannel(Messenger* messenger, QString name) : messenger_(messenger), name_(std::move(name)) {}
    ~MethodChannel() = default;
    MethodChannel(const MethodChannel&) = delete;
    MethodChannel& operator=(const MethodChannel&) = delete;

    const QString& name() const { return name_; }
    Messenger* messenger() const { return messenger_; }

    void setMethodCallHandler(MethodHandler handler) {
        if (messenger_) messenger_->setHandler(name_, std::move(handler));
    }
    void invokeMethod(const QString& method, const QVariant& arguments, ReplyCallback onReply) const {
        if (!messenger_) {
            if (onReply) onReply(MethodResponse::notImplemented());
            return;
        }
        messenger_->send(name_, MethodCall{method, arguments}, std::move(onReply));
    }

private:
    QPointer<Messenger> messenger_;
    QString name_;
};

}  // namespace quilta::bridge

// The app library's exported entry points. The early one takes no arguments and is called, when
// the library has it, before the host creates its application object (process settings that
// must come first, such as the URL schemes of embedded web views); the main one is called after
// the host has registered its services and installed its channels.
class QWidget;
extern "C" {
using QuiltaAppEarlyFn = void (*)();
using QuiltaAppMainFn = void (*)(QWidget* renderView, quilta::bridge::Messenger* messenger);
}
inline constexpr const char* kQuiltaAppEarlySymbol = "quilta_app_early";
inline constexpr const char* kQuiltaAppMainSymbol = "quilta_app_main";
