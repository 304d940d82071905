#include "core/net/server_reach.h"

#include "core/base/clock.h"
#include "core/models/chat_user.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaMethod>

#include <algorithm>
#include <iterator>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcReach, "quilta-reach")

std::unique_ptr<ServerReach>& instance() {
    static std::unique_ptr<ServerReach> reach;
    return reach;
}

}  // namespace

ServerReach& ServerReach::I() {
    auto& r = instance();
    if (!r) r = std::make_unique<ServerReach>();
    return *r;
}

void ServerReach::resetForTest() {
    instance() = std::make_unique<ServerReach>();
    ChatUser::setPresenceKnown(true);
}

// Presence is the chat server's: what it last said does not hold while it does not answer.
ServerReach::ServerReach() {
    connect(&reachable_, &ObservableBase::changed, this, [this] { ChatUser::setPresenceKnown(reachable_.value()); });
}
ServerReach::~ServerReach() = default;

void ServerReach::noteAnswered() {
    graceTimer_.reset();
    if (reachable_.value()) return;
    retryTimer_.reset();
    attempt_ = 0;
    qCInfo(lcReach) << "the server answers again";
    reachable_.set(true);
    emit back();
}

void ServerReach::noteUnreachable() {
    graceTimer_.reset();
    if (!reachable_.value()) return;
    qCInfo(lcReach) << "the server does not answer; trying again on a back-off";
    attempt_ = 0;
    reachable_.set(false);
    armRetry();
}

void ServerReach::noteChannelDropped() {
    if (!reachable_.value() || graceTimer_) return;
    QPointer<ServerReach> self(this);
    graceTimer_ = Clock::I().startTimer(kDropGraceMs, [self] {
        if (!self) return;
        // The timer is gone once it has fired; noteUnreachable drops the handle.
        self->noteUnreachable();
    });
}

void ServerReach::armRetry() {
    // Nobody to make an attempt (a process without the engine or the menu): no timer either.
    if (!isSignalConnected(QMetaMethod::fromSignal(&ServerReach::retryDue))) return;
    const qsizetype last = qsizetype(std::size(kRetryDelaysMs)) - 1;
    const qint64 delay = kRetryDelaysMs[std::min<qsizetype>(attempt_, last)];
    QPointer<ServerReach> self(this);
    retryTimer_ = Clock::I().startTimer(delay, [self] {
        if (!self || self->reachable_.value()) return;
        ++self->attempt_;
        self->armRetry();
        emit self->retryDue();
    });
}

void ServerReach::whenBack(QObject* context, std::function<void()> action) {
    if (!context || !action) return;
    // Run from the event loop, not inside back(): the action may well replace `context` (an error
    // page rebuilt as a list), and a context gone by then drops it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    QPointer<QObject> guard(context);
    *connection = connect(this, &ServerReach::back, context, [connection, guard, action] {
        QObject::disconnect(*connection);
        if (guard) QMetaObject::invokeMethod(guard.data(), action, Qt::QueuedConnection);
    });
}

}  // namespace quilta
