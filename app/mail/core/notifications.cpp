/*
 * Keeps an event stream to the server open and turns its "new" events into desktop alerts, which
 * leave through a sink the application supplies. startStream() connects, handleEvent() filters out
 * mails already seen and hands the rest to onNew and show(), and restart() schedules another
 * attempt when the stream ends or fails. Alerts that were shown are remembered so that mailsRead()
 * can close them once their mails are read. The coroutines hold a QPointer to the object across
 * awaits that may outlast it, and wanted_ tells a late connection whether it is still needed.
 */
#include "mail/core/notifications.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/api.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "platform/prefs.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>

namespace lettra {

namespace {
std::unique_ptr<Notifications>& mailNotificationsSlot() {
    static std::unique_ptr<Notifications> slot;
    return slot;
}

// Kept outside the instance, so a sink can be set before the instance exists and outlives
// resetForTest().
Notifications::AlertSink& mailAlertSink() {
    static Notifications::AlertSink sink;
    return sink;
}

Notifications::AlertCloser& mailAlertCloser() {
    static Notifications::AlertCloser closer;
    return closer;
}
}  // namespace

void Notifications::setAlertCloser(AlertCloser closer) { mailAlertCloser() = std::move(closer); }

void Notifications::mailRead(const QString& folder, qint64 uid) { mailsRead(folder, {uid}); }

// Announces the read mails first, whether or not an alert was shown for them, then closes the
// matching alerts. An empty folder means INBOX, the same rule alertFor() uses, so the two compare
// equal.
void Notifications::mailsRead(const QString& folder, const QList<qint64>& uids) {
    const QString box = folder.isEmpty() ? QStringLiteral("INBOX") : folder;
    emit mailsWereRead(box, uids);
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->folder == box && uids.contains(it->uid)) {
            // Copied before the erase, which destroys the stored alert; the closer still needs its
            // data.
            const MailAlert gone = it.value();
            it = shown_.erase(it);
            if (mailAlertCloser()) mailAlertCloser()(gone);
        } else {
            ++it;
        }
    }
}

// The payload is "folder|uid": "INBOX.Work|42" marks mail 42 there, "|42" means INBOX, and "42" or
// a uid of 0 is refused. It also returns false when `mailbox` is not the active one, since the uid
// would then be applied to another mailbox. The arguments are taken by value because the coroutine
// outlives the call.
QCoro::Task<bool> Notifications::markRead(QString payload, QString mailbox) {
    const QStringList parts = payload.split(QLatin1Char('|'));
    bool ok = false;
    const qint64 uid = parts.size() == 2 ? parts.at(1).toLongLong(&ok) : 0;
    if (!ok || uid <= 0) co_return false;
    const QString folder = parts.at(0).isEmpty() ? QStringLiteral("INBOX") : parts.at(0);
    AppState& s = AppState::instance();
    const QString current = s.me() ? (s.me()->activeAccount.isEmpty() ? s.me()->email : s.me()->activeAccount) : QString();
    if (!s.isRunning() || current.isEmpty() || current.compare(mailbox, Qt::CaseInsensitive) != 0) co_return false;
    QPointer<Notifications> self(this);
    try {
        co_await MailApi(s).action(uid, QStringLiteral("read"), folder);
    } catch (...) {
        co_return false;
    }
    // The server has already taken the action, so the answer is true even though there is no
    // object left to update.
    if (!self) co_return true;
    mailRead(folder, uid);
    if (onSync) onSync();
    co_return true;
}

void Notifications::setAlertSink(AlertSink sink) {
    mailAlertSink() = std::move(sink);
    // Before the first refresh() nothing needs updating, because that refresh reads the sink
    // itself.
    if (Notifications* n = mailNotificationsSlot().get(); n && n->ready_) n->refresh();
}

bool Notifications::hasAlertSink() { return bool(mailAlertSink()); }

MailAlert Notifications::alertFor(const MailRow& row) {
    MailAlert a;
    const AppState& s = AppState::instance();
    a.mailbox = s.me() ? (s.me()->activeAccount.isEmpty() ? s.me()->email : s.me()->activeAccount) : QString();
    a.folder = row.folder.isEmpty() ? QStringLiteral("INBOX") : row.folder;
    a.uid = row.uid;
    a.sender = row.fromName.trimmed().isEmpty() ? row.fromAddr.trimmed() : row.fromName.trimmed();
    a.subject = row.subject.trimmed();
    return a;
}

Notifications& Notifications::instance() {
    auto& slot = mailNotificationsSlot();
    if (!slot) slot = std::make_unique<Notifications>();
    return *slot;
}

void Notifications::resetForTest() {
    auto& slot = mailNotificationsSlot();
    if (slot) {
        // Cleared first, so a connection still being made is cancelled on arrival instead of being
        // adopted.
        slot->wanted_ = false;
        slot->retry_.reset();
        slot->sub_.reset();
        slot.release()->deleteLater();
    }
}

bool Notifications::isOpen() const { return sub_ != nullptr; }

void Notifications::refresh() {
    // Alerts are possible when the application gave a sink; the user's switch is on unless they
    // turned it off.
    ready_ = true;
    permitted_ = hasAlertSink();
    enabled_ = permitted_ && quilta::Prefs::I().getBool(AppState::prefKey(QLatin1String(kPrefKey)), true);
}

QCoro::Task<void> Notifications::init() {
    refresh();
    co_return;
}

QCoro::Task<void> Notifications::startStream() {
    wanted_ = true;
    if (!ready_) co_await init();
    // One stream at a time: connecting_ covers the wait in which sub_ is still empty. Without a
    // token there is nothing to connect with.
    if (sub_ || connecting_ || AppState::instance().token().isEmpty()) co_return;
    connecting_ = true;
    QPointer<Notifications> self(this);
    std::unique_ptr<EventStream> stream;
    bool failed = false;
    try {
        stream = co_await AppState::instance().api().stream();
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    // Must be cleared before every exit below, or no later startStream() would get past its check.
    connecting_ = false;
    if (failed || !stream) {
        restart();
        co_return;
    }
    // stopStream() may have run during the wait.
    if (!wanted_) {
        stream->cancel();
        co_return;
    }
    sub_ = std::move(stream);
    connect(sub_.get(), &EventStream::event, this, &Notifications::handleEvent);
    // Queued, because restart() disposes of the stream that emits this signal; it runs after the
    // emission has returned.
    connect(sub_.get(), &EventStream::ended, this, [this] { restart(); }, Qt::QueuedConnection);
}

void Notifications::restart() {
    if (sub_) {
        // Disconnected before cancel(), so an end signal caused by the cancel cannot start another
        // restart.
        sub_->disconnect(this);
        sub_->cancel();
        sub_.release()->deleteLater();
    }
    // Drops a pending attempt, so at most one retry timer runs. seen_ is left alone, so mails sent
    // again after a reconnect raise no second alert.
    retry_.reset();
    if (wanted_ && !AppState::instance().token().isEmpty()) {
        QPointer<Notifications> self(this);
        retry_ = quilta::Clock::I().startTimer(kRetryMs, [self] {
            if (!self) return;
            self->retry_.reset();
            quilta::fireAndForget(self->startStream());
        });
    }
}

QCoro::Task<void> Notifications::stopStream() {
    wanted_ = false;
    retry_.reset();
    if (sub_) {
        sub_->disconnect(this);
        sub_->cancel();
        sub_.release()->deleteLater();
    }
    // Unlike restart(), a deliberate stop forgets the seen uids, so the next stream starts afresh.
    seen_.clear();
    co_return;
}

void Notifications::handleEvent(const QString& name, const QJsonObject& data) {
    if (name == QLatin1String("sync")) {
        if (onSync) onSync();
        return;
    }
    if (name != QLatin1String("new")) return;
    QList<MailRow> kept;
    QList<QJsonObject> rows;
    try {
        rows = rd::objects(data.value(QStringLiteral("messages")));
    } catch (...) {
        return;
    }
    for (const QJsonObject& o : rows) {
        MailRow row = MailRow::fromJson(o);
        // Catches repeats within one event as well as across events: uids 5, 5, 6 keep two rows.
        if (seen_.contains(row.uid)) continue;
        seen_.insert(row.uid);
        kept.append(row);
    }
    if (kept.isEmpty()) return;
    const QJsonValue unread = data.value(QStringLiteral("inboxUnread"));
    std::optional<qint64> inboxUnread;
    // A missing count stays nullopt, so onNew can tell it from a real 0.
    if (unread.isDouble()) inboxUnread = rd::integer(unread);
    if (onNew) onNew(kept, inboxUnread);
    // Only the alerts depend on the switch; onNew has already received the rows.
    if (permitted_ && enabled_)
        for (const MailRow& r : kept) quilta::fireAndForget(show(r));
}

QCoro::Task<bool> Notifications::requestPermission() {
    // The desktop's notification service needs no asking: alerts are allowed when it is there.
    permitted_ = hasAlertSink();
    co_return permitted_;
}

// Returns the value that was stored, which may differ from the request: switching on without a
// sink stores false.
QCoro::Task<bool> Notifications::setEnabled(bool on) {
    QPointer<Notifications> self(this);
    if (!ready_) co_await init();
    bool value = false;
    if (on) value = co_await requestPermission();
    if (!self) co_return value;
    enabled_ = value;
    quilta::Prefs::I().setBool(AppState::prefKey(QLatin1String(kPrefKey)), enabled_);
    co_return enabled_;
}

QCoro::Task<void> Notifications::show(MailRow row) {
    if (!ready_) co_await init();
    if (!permitted_ || !enabled_ || !mailAlertSink()) co_return;
    const MailAlert alert = alertFor(row);
    // An alert the sink declines is neither counted nor remembered, so mailsRead() will not ask to
    // close it.
    if (!mailAlertSink()(alert)) co_return;
    ++alertsShown_;
    shown_.insert(alert.mailbox.toLower(), alert);
}

// More lenient than markRead(): "INBOX|x" still reports a tap, with uid 0, while a payload without
// exactly one "|" is ignored.
void Notifications::handleTap(const QString& payload) {
    const QStringList parts = payload.split(QLatin1Char('|'));
    if (parts.size() != 2) return;
    bool ok = false;
    const qint64 uid = parts.at(1).toLongLong(&ok);
    tapped.set(TappedAlert{parts.at(0), ok ? uid : 0});
}

}  // namespace lettra
