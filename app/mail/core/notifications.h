#pragma once
// Keeps the mail module connected to the mail server's event stream while the mailbox is open:
// reopens it 5 s (on Clock) after every failure or end while it is wanted and a token is held,
// hands "new" rows (each uid once until stopStream) to onNew and "sync" to onSync. New mail is
// also shown as a desktop alert through the alert sink the application installs (the desktop's
// notification service, which the chat uses too): alerts are permitted when there is a sink, and
// shown while the user's switch ("notify_new_mail", on unless they turned it off) is on.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

namespace lettra {

class EventStream;

struct QUILTA_APP_EXPORT TappedAlert {
    QString folder;
    qint64 uid = 0;
    bool operator==(const TappedAlert&) const = default;
};

// One alert for new mail: who sent it, its subject, and where it is.
struct QUILTA_APP_EXPORT MailAlert {
    QString mailbox;  // the mailbox it arrived in (alerts are grouped by it)
    QString folder;
    qint64 uid = 0;
    QString sender;
    QString subject;
    // "folder|uid", what handleTap takes back.
    QString tapPayload() const { return folder + QLatin1Char('|') + QString::number(uid); }
    bool operator==(const MailAlert&) const = default;
};

class QUILTA_APP_EXPORT Notifications : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRetryMs = 5000;
    static constexpr const char* kPrefKey = "notify_new_mail";

    static Notifications& instance();
    static void resetForTest();

    QCoro::Task<void> init();
    // What init decides, at once: permitted when a sink is there, enabled by the user's switch.
    void refresh();
    QCoro::Task<void> startStream();
    QCoro::Task<void> stopStream();
    QCoro::Task<bool> setEnabled(bool on);
    QCoro::Task<bool> requestPermission();
    QCoro::Task<void> show(MailRow row);

    // Where alerts go (false: it could not show one); none: this desktop cannot show alerts.
    using AlertSink = std::function<bool(const MailAlert&)>;
    static void setAlertSink(AlertSink sink);
    static bool hasAlertSink();
    // How a shown alert is taken back (the mail was read).
    using AlertCloser = std::function<void(const MailAlert&)>;
    static void setAlertCloser(AlertCloser closer);
    // The alert on screen for each mailbox (one per mailbox: a newer one takes the older's place).
    const QHash<QString, MailAlert>& shownAlerts() const { return shown_; }
    // The mail was read (opened, or marked read in the list or on its alert): its alert goes.
    void mailRead(const QString& folder, qint64 uid);
    void mailsRead(const QString& folder, const QList<qint64>& uids);
    // The alert's "Mark as read" ("folder|uid", of the mailbox `mailbox`): marks the mail read on
    // the server; then the alert goes and the mailbox refreshes. A mail of another mailbox than
    // the one signed in, or a failure, leaves the alert as it is.
    QCoro::Task<bool> markRead(QString payload, QString mailbox);
    // The alert of one new row in the current mailbox.
    static MailAlert alertFor(const MailRow& row);
    int alertsShown() const { return alertsShown_; }

    // The tap handler of an alert: "folder|uid" sets `tapped`; anything else is ignored.
    void handleTap(const QString& payload);

    bool permitted() const { return permitted_; }
    bool enabled() const { return enabled_; }
    bool wanted() const { return wanted_; }
    bool isOpen() const;
    bool retryPending() const { return bool(retry_); }

    std::function<void(const QList<MailRow>&, std::optional<qint64> inboxUnread)> onNew;
    std::function<void()> onSync;
    quilta::Observable<std::optional<TappedAlert>> tapped;

signals:
    // Mails the server now holds as read (their body was fetched, or they were marked read).
    void mailsWereRead(const QString& folder, const QList<qint64>& uids);

private:
    void restart();
    void handleEvent(const QString& name, const QJsonObject& data);

    bool ready_ = false;
    bool permitted_ = false;
    bool enabled_ = false;
    bool wanted_ = false;
    bool connecting_ = false;
    std::unique_ptr<EventStream> sub_;
    std::unique_ptr<quilta::ClockTimer> retry_;
    QSet<qint64> seen_;
    QHash<QString, MailAlert> shown_;
    int alertsShown_ = 0;
};

}  // namespace lettra
