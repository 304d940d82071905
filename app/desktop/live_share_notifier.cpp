/*
 * Keeps one lasting notification for each active live share that is running. sync() rebuilds the
 * wanted set from LiveShareService and LocationStore, compares it with shown_ and sends only the
 * differences. It runs on changes in either source and on a timer, and init() has to supply a
 * service first. A press on the stop button comes back through onAction().
 */
#include "desktop/live_share_notifier.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/live_shares.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>

namespace quilta {

namespace {

std::unique_ptr<LiveShareNotifier>& liveShareNotifierSlot() {
    static std::unique_ptr<LiveShareNotifier> slot;
    return slot;
}

QString liveSharePayload(const LiveShare& share) {
    // onAction() reads "share_id" back to know which share to stop, so the two have to use the
    // same key.
    const QJsonObject payload{{QStringLiteral("conversation_id"), share.conversationId()},
                              {QStringLiteral("share_id"), share.id()}};
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

}  // namespace

LiveShareNotifier& LiveShareNotifier::I() {
    auto& slot = liveShareNotifierSlot();
    if (!slot) slot = std::make_unique<LiveShareNotifier>();
    return *slot;
}

void LiveShareNotifier::resetForTest() { liveShareNotifierSlot().reset(); }

LocalNotification LiveShareNotifier::notificationFor(const LiveShare& share, const QString& conversationName) {
    LocalNotification n;
    // Keyed by the share and not by its conversation, so sync() and init() can close it from the
    // share id alone.
    n.conversationId = keyFor(share.id());
    n.title = quilta::tr("Compartilhando sua localização em tempo real", "リアルタイム位置情報を共有中", "Sharing your live location");
    QStringList parts;
    if (!conversationName.isEmpty()) parts << conversationName;
    if (const std::optional<QDateTime> expiry = share.expiresAt()) {
        const QString hm = hmText(expiry);
        parts << quilta::tr(QStringLiteral("até ") + hm, hm + QStringLiteral("まで"), QStringLiteral("until ") + hm);
    }
    // Either part may be missing: a conversation "Team" and the time 18:30 give "Team · until
    // 18:30", and with neither the body is empty.
    n.body = parts.join(QStringLiteral(" · "));
    n.payload = liveSharePayload(share);
    // Actions without a category make FreedesktopNotifications treat this as a lasting status.
    n.actions = {{QStringLiteral("stop-share"), quilta::tr("Parar", "停止", "Stop")}};
    return n;
}

void LiveShareNotifier::init(NotificationService* service, std::function<QString(qint64 conversationId)> conversationName) {
    conversationName_ = std::move(conversationName);
    // The old connections go first, then the old service closes what it showed, and only then is
    // service_ replaced. This lets init() be called again, or with null to switch the notifier
    // off.
    for (const QMetaObject::Connection& c : std::exchange(connections_, {})) disconnect(c);
    if (service_) {
        for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it) service_->close(keyFor(it.key()));
    }
    shown_.clear();
    service_ = service;
    tick_.stop();
    if (!service) return;
    connections_ << connect(&LiveShareService::I(), &LiveShareService::changed, this, &LiveShareNotifier::sync);
    connections_ << connect(&LocationStore::I(), &LocationStore::changed, this, &LiveShareNotifier::sync);
    connections_ << connect(service, &NotificationService::actionChosen, this, &LiveShareNotifier::onAction);
    // The regular pass takes down a share that has stopped being active even when neither source
    // signals a change. sync() starts the timer only while something is shown.
    tick_.setInterval(60000);
    connections_ << connect(&tick_, &QTimer::timeout, this, &LiveShareNotifier::sync);
    sync();
}

void LiveShareNotifier::sync() {
    if (!service_) return;
    QHash<qint64, LocalNotification> next;
    for (const qint64 id : LiveShareService::I().runningIds()) {
        const std::optional<LiveShare> share = LocationStore::I().byId(id);
        // A share that is running but not in the store, or no longer active, is left out, so the
        // loop below closes its notification.
        if (!share || !share->active()) continue;
        const QString name = conversationName_ ? conversationName_(share->conversationId()) : QString();
        next.insert(id, notificationFor(*share, name));
    }
    for (auto it = shown_.constBegin(); it != shown_.constEnd(); ++it) {
        if (!next.contains(it.key())) service_->close(keyFor(it.key()));
    }
    for (auto it = next.constBegin(); it != next.constEnd(); ++it) {
        // An unchanged notification is not sent again, so the passes each minute do not show it
        // anew. A new id is compared with a default value and therefore goes out.
        if (shown_.value(it.key()) != it.value()) service_->show(it.value());
    }
    shown_ = next;
    if (shown_.isEmpty()) tick_.stop();
    else if (!tick_.isActive()) tick_.start();
}

void LiveShareNotifier::onAction(const NotificationResponse& response) {
    // The service reports the actions of other notifications through the same signal, such as
    // "read" and "reply".
    if (response.actionId != QLatin1String("stop-share")) return;
    const QJsonObject payload = QJsonDocument::fromJson(response.payload.toUtf8()).object();
    const qint64 shareId = asInt(payload.value(QStringLiteral("share_id")));
    // The share may have ended while its notification was still on screen, so a late press does
    // nothing.
    if (shareId <= 0 || !LiveShareService::I().isRunning(shareId)) return;
    // The notification is not closed here; sync() does that once the share is gone from
    // runningIds().
    fireAndForget(LiveShareService::I().stop(shareId));
}

}  // namespace quilta
