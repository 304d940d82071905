#pragma once
// Desktop notifications through the freedesktop notification server (org.freedesktop.Notifications
// on the session bus), as GNOME, KDE Plasma, XFCE and the other Linux desktops provide it.
//
// - Every notification goes out with the application name "QUILTA", the hints "desktop-entry"
//   "quilta", "category" "im.received" and "sound-name" "message-new-instant" (a notification of
//   another category, new mail, goes with its own category, its sound and its own actions).
// - One notification per conversation: the id the server returned for a conversation is passed as
//   `replaces_id` with its next notification and to CloseNotification; NotificationClosed forgets
//   it. A second notification of a conversation whose first is still on its way waits for that
//   id, so it replaces the first instead of standing beside it.
// - The server's capabilities decide what is offered: with "actions" a click ("default") and
//   "Mark as read" ("read"); with "inline-reply" also a reply field (NotificationReplied). With
//   "body-markup" the server reads the body as markup, so the text is escaped: a message cannot
//   bring in links or remote images.
// - No server on the bus: the text goes to the tray icon's balloon when there is a tray, else one
//   console line says that nothing could be shown.
#include "app_export.h"
#include "desktop/notification_service.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>

#include <functional>

class QDBusPendingCallWatcher;

namespace quilta {

class QUILTA_APP_EXPORT FreedesktopNotifications : public NotificationService {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    static constexpr int kCallTimeoutMs = 5000;

    // `connectionName` names a QDBusConnection already made (tests: a private bus); empty: the
    // session bus.
    explicit FreedesktopNotifications(const QString& connectionName = {}, QObject* parent = nullptr);
    ~FreedesktopNotifications() override;

    void show(const LocalNotification& n) override;
    void close(qint64 conversationId) override;
    // Takes every notification of ours off the screen, waiting briefly for each (the quit: the
    // application's end runs this, so none is left behind that could no longer be acted on).
    void withdrawAll();
    static constexpr int kQuitCallTimeoutMs = 500;

    // The server's capabilities, once it answered (empty before, or without a server).
    const QSet<QString>& capabilities() const { return caps_; }
    bool capabilitiesKnown() const { return capsKnown_; }
    // The server's id of the conversation's notification on screen, 0 when none is known.
    uint notificationId(qint64 conversationId) const { return ids_.value(conversationId, 0); }

    // Where a notification goes when no server answers: true when it was shown (default: the tray).
    void setFallback(std::function<bool(const LocalNotification&)> fallback) { fallback_ = std::move(fallback); }

    // The body as sent to a server with or without "body-markup".
    static QString bodyFor(const QString& text, bool markup);
    // The actions list (key, label, key, label, …) for the capabilities.
    static QStringList actionsFor(const QSet<QString>& capabilities);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);
    void onNotificationReplied(uint id, const QString& text);

private:
    void askCapabilities();
    void send(const LocalNotification& n);
    void sent(qint64 conversationId, const LocalNotification& n, QDBusPendingCallWatcher* watcher);
    void closeNow(qint64 conversationId);
    void forget(uint id);
    void showFallback(const LocalNotification& n);

    QDBusConnection bus_;
    bool capsKnown_ = false;
    bool capsAsked_ = false;
    QSet<QString> caps_;
    QHash<qint64, uint> ids_;          // conversation -> server id
    QHash<uint, qint64> conversations_;  // server id -> conversation
    QHash<uint, QString> payloads_;    // server id -> payload
    QSet<qint64> inFlight_;            // conversations whose Notify has not answered yet
    QHash<qint64, LocalNotification> waiting_;  // the next notification of such a conversation
    QSet<qint64> closeWhenSent_;
    std::function<bool(const LocalNotification&)> fallback_;
    QString trayPayload_;
};

}  // namespace quilta
