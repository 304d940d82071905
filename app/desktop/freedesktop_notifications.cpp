/*
 * Turns each LocalNotification into an asynchronous Notify call and maps the server's signals back
 * to clicks, actions and replies. show() hands over to send(), and the answer arrives in sent(),
 * which records the server id or uses the fallback. Between those two the conversation is in
 * inFlight_: a newer notification waits in waiting_ and a close is noted in closeWhenSent_. ids_,
 * conversations_ and payloads_ describe the same notifications from different sides and have to
 * change together.
 */
#include "desktop/freedesktop_notifications.h"

#include "core/text/i18n.h"
#include "desktop/desktop_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtWidgets/QWidget>

#include <utility>

namespace quilta {

Q_LOGGING_CATEGORY(lcFreedesktopNotify, "quilta-desktop")

namespace {

const QString kAppName = QStringLiteral("QUILTA");
const QString kAppIcon = QStringLiteral("quilta");

QDBusMessage notificationCall(const QString& method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(FreedesktopNotifications::kService),
                                          QString::fromLatin1(FreedesktopNotifications::kPath),
                                          QString::fromLatin1(FreedesktopNotifications::kInterface), method);
}

// QDBusConnection(name) looks up a connection registered earlier under that name; it does not open
// one. An unknown name gives an unconnected object.
QDBusConnection busNamed(const QString& name) {
    return name.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(name);
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(const QString& connectionName, QObject* parent)
    : NotificationService(parent), bus_(busNamed(connectionName)) {
    fallback_ = [](const LocalNotification& n) { return DesktopWindow::I().showTrayMessage(n.title, n.body); };
    // The click handler is given no id, so it opens the payload of the last balloon that was
    // shown. It is connected before the bus check because the tray also serves when there is no
    // bus.
    connect(&DesktopWindow::I(), &DesktopWindow::trayMessageClicked, this, [this] {
        if (!trayPayload_.isEmpty()) emit clicked(trayPayload_);
    });
    if (!bus_.isConnected()) {
        capsKnown_ = true;  // nothing will answer: notifications go to the fallback at once
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FreedesktopNotifications::withdrawAll);
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString iface = QString::fromLatin1(kInterface);
    // These slots are matched by their signature text, so a changed parameter list has to be
    // changed here and in the destructor as well.
    bus_.connect(service, path, iface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint,QString)));
    bus_.connect(service, path, iface, QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint,uint)));
    bus_.connect(service, path, iface, QStringLiteral("NotificationReplied"), this,
                 SLOT(onNotificationReplied(uint,QString)));
    askCapabilities();
}

FreedesktopNotifications::~FreedesktopNotifications() {
    if (!bus_.isConnected()) return;
    const QString service = QString::fromLatin1(kService);
    const QString path = QString::fromLatin1(kPath);
    const QString iface = QString::fromLatin1(kInterface);
    bus_.disconnect(service, path, iface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint,QString)));
    bus_.disconnect(service, path, iface, QStringLiteral("NotificationClosed"), this, SLOT(onNotificationClosed(uint,uint)));
    bus_.disconnect(service, path, iface, QStringLiteral("NotificationReplied"), this,
                    SLOT(onNotificationReplied(uint,QString)));
}

// Works in a single pass over the source characters, so the ampersand of an entity just written is
// not escaped a second time.
QString FreedesktopNotifications::bodyFor(const QString& text, bool markup) {
    if (!markup) return text;
    QString out;
    // An escaped ampersand takes four characters more than the plain one, so 16 spare places cover
    // four of them before the string has to grow.
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == QLatin1Char('&')) out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<')) out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>')) out += QLatin1String("&gt;");
        else out += c;
    }
    return out;
}

// The list is flat, key then label: four entries with "actions", six when "inline-reply" is there
// too. "inline-reply" without "actions" still gives an empty list.
QStringList FreedesktopNotifications::actionsFor(const QSet<QString>& capabilities) {
    if (!capabilities.contains(QStringLiteral("actions"))) return {};
    QStringList actions{QStringLiteral("default"), quilta::tr("Abrir", "開く", "Open"), QStringLiteral("read"),
                        quilta::tr("Marcar como lida", "既読にする", "Mark as read")};
    if (capabilities.contains(QStringLiteral("inline-reply")))
        actions << QStringLiteral("inline-reply") << quilta::tr("Responder", "返信", "Reply");
    return actions;
}

void FreedesktopNotifications::askCapabilities() {
    // Lets one query run at a time and stops further ones after a success. A failed query clears
    // the flag, which lets sent() ask again.
    if (capsAsked_) return;
    capsAsked_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(notificationCall(QStringLiteral("GetCapabilities")),
                                                               kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        caps_.clear();
        if (reply.isError()) {
            // No server yet: asked again after the first notification a server accepts.
            capsAsked_ = false;
        } else {
            for (const QString& c : reply.value()) caps_.insert(c);
        }
        // Set after an error too, otherwise show() would hold notifications back for good. With
        // caps_ empty they go out with an unescaped body and without actions.
        capsKnown_ = true;
        // Emptied before the loop, because show() puts a notification back into waiting_ when its
        // conversation is in flight, which must not happen to the hash being walked.
        const QHash<qint64, LocalNotification> waiting = std::exchange(waiting_, {});
        for (const LocalNotification& n : waiting) show(n);
    });
}

void FreedesktopNotifications::show(const LocalNotification& n) {
    // insert() overwrites, so of several notifications queued for a conversation only the newest
    // goes out. Showing again also cancels a close that was waiting for the id.
    if (!capsKnown_ || inFlight_.contains(n.conversationId)) {
        closeWhenSent_.remove(n.conversationId);
        waiting_.insert(n.conversationId, n);
        return;
    }
    send(n);
}

void FreedesktopNotifications::send(const LocalNotification& n) {
    const bool markup = caps_.contains(QStringLiteral("body-markup"));
    // The category decides first: a notification with both a category and actions is an event, and
    // one with actions alone is a lasting status. With neither it is a chat message.
    const bool own = !n.category.isEmpty();
    const bool status = !n.actions.isEmpty() && !own;
    QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("quilta")}};
    QStringList actions;
    if (status) {
        // A lasting status (a live share running): quiet, kept until it is removed.
        hints.insert(QStringLiteral("resident"), true);
        hints.insert(QStringLiteral("suppress-sound"), true);
        // The labels are left out for a server without "actions"; the hints go out either way.
        if (caps_.contains(QStringLiteral("actions"))) {
            actions << QStringLiteral("default") << quilta::tr("Abrir", "開く", "Open");
            for (const auto& [id, label] : n.actions) actions << id << label;
        }
    } else if (own) {
        // Another kind of event (new mail): its category and sound, a click and its own actions.
        hints.insert(QStringLiteral("category"), n.category);
        // The test is on the prefix, so "email" and "email.arrived" both get the mail sound, and
        // other categories the message sound.
        hints.insert(QStringLiteral("sound-name"),
                     n.category.startsWith(QLatin1String("email")) ? QStringLiteral("message-new-email") : QStringLiteral("message-new-instant"));
        if (caps_.contains(QStringLiteral("actions"))) {
            actions << QStringLiteral("default") << quilta::tr("Abrir", "開く", "Open");
            for (const auto& [id, label] : n.actions) actions << id << label;
        }
    } else {
        hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        actions = actionsFor(caps_);
    }
    QDBusMessage call = notificationCall(QStringLiteral("Notify"));
    // Order and types have to match the Notify signature, hence the explicit uint and int. A
    // replaced id of 0 asks for a new notification. The last value is the expiry: 0 means it does
    // not expire, -1 leaves the time to the server.
    call << kAppName << QVariant::fromValue<uint>(ids_.value(n.conversationId, 0)) << kAppIcon << n.title
         << bodyFor(n.body, markup) << actions << hints << int(status ? 0 : -1);
    // From here until sent() runs, show() and close() for this conversation are put off, since the
    // id is not known yet.
    inFlight_.insert(n.conversationId);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    const qint64 conversationId = n.conversationId;
    // n is captured by value: the reference may point to a temporary, as when sent() passes the
    // result of take(), and the answer comes after that is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, conversationId, n] { sent(conversationId, n, watcher); });
}

void FreedesktopNotifications::sent(qint64 conversationId, const LocalNotification& n, QDBusPendingCallWatcher* watcher) {
    watcher->deleteLater();
    // Cleared first, because the closing and sending further down need the conversation to count
    // as no longer in flight.
    inFlight_.remove(conversationId);
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        // One line whether or not the tray took it; the message itself is never written out.
        qCInfo(lcFreedesktopNotify).noquote() << "quilta-desktop notificação falhou:" << reply.error().message();
        showFallback(n);
    } else {
        const uint id = reply.value();
        const uint previous = ids_.value(conversationId, 0);
        // The server may return another id than the one it was asked to replace. If 7 was passed
        // and 12 comes back, the entries of 7 are dropped and 12 takes over.
        if (previous != 0 && previous != id) forget(previous);
        ids_.insert(conversationId, id);
        conversations_.insert(id, conversationId);
        payloads_.insert(id, n.payload);
        // True only after a failed capability query. An accepted notification proves that a server
        // is there now.
        if (!capsAsked_) askCapabilities();
    }
    // show() and close() each cancel what the other left pending, so the later request wins and at
    // most one of these two steps applies.
    if (closeWhenSent_.remove(conversationId)) closeNow(conversationId);
    if (waiting_.contains(conversationId) && capsKnown_) send(waiting_.take(conversationId));
}

void FreedesktopNotifications::close(qint64 conversationId) {
    // A queued notification is dropped unseen. One already on its way can only be closed once its
    // id is known.
    waiting_.remove(conversationId);
    if (inFlight_.contains(conversationId)) {
        closeWhenSent_.insert(conversationId);
        return;
    }
    closeNow(conversationId);
}

void FreedesktopNotifications::closeNow(qint64 conversationId) {
    // take() gives 0 when no id is recorded, and then there is nothing to close. The entries go
    // before the call, so the NotificationClosed that follows finds nothing left to forget.
    const uint id = ids_.take(conversationId);
    if (id == 0) return;
    conversations_.remove(id);
    payloads_.remove(id);
    QDBusMessage call = notificationCall(QStringLiteral("CloseNotification"));
    call << QVariant::fromValue<uint>(id);
    bus_.asyncCall(call, kCallTimeoutMs);
}

void FreedesktopNotifications::withdrawAll() {
    waiting_.clear();
    closeWhenSent_.clear();
    // The ids are copied and the maps emptied first, because the blocking calls below run an event
    // loop in which NotificationClosed can arrive and call forget().
    const QList<uint> shown = conversations_.keys();
    conversations_.clear();
    payloads_.clear();
    ids_.clear();
    if (!bus_.isConnected()) return;
    for (uint id : shown) {
        QDBusMessage call = notificationCall(QStringLiteral("CloseNotification"));
        // The timeout counts per call: with four notifications and a silent server the quit waits
        // up to 4 × 500 ms, two seconds.
        call << QVariant::fromValue<uint>(id);
        // The event loop has ended: wait here, with a loop of our own, for each to go out.
        bus_.call(call, QDBus::BlockWithGui, kQuitCallTimeoutMs);
    }
    if (!shown.isEmpty()) qCInfo(lcFreedesktopNotify) << "withdrew" << shown.size() << "notifications at the end";
}

void FreedesktopNotifications::forget(uint id) {
    const auto it = conversations_.find(id);
    // Ids that are not ours end here, as do those already dropped by closeNow() or withdrawAll().
    if (it == conversations_.end()) return;
    const qint64 conversationId = it.value();
    conversations_.erase(it);
    payloads_.remove(id);
    // The conversation keeps its entry when that already names a newer id.
    if (ids_.value(conversationId) == id) ids_.remove(conversationId);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint) { forget(id); }

void FreedesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
    // The signal reaches every client of the server: only our own notifications count.
    const auto it = payloads_.constFind(id);
    if (it == payloads_.constEnd()) return;
    // Copied before the signal, since a receiver may call close(), which removes the entry and
    // invalidates the iterator.
    const QString payload = it.value();
    if (actionKey == QLatin1String("default")) emit clicked(payload);
    else if (!actionKey.isEmpty() && actionKey != QLatin1String("inline-reply")) emit actionChosen(NotificationResponse{actionKey, payload, {}});
}

// The typed text arrives only through this signal, which is why onActionInvoked() ignores the
// "inline-reply" key. Receivers get the action id "reply" instead.
void FreedesktopNotifications::onNotificationReplied(uint id, const QString& text) {
    const auto it = payloads_.constFind(id);
    if (it == payloads_.constEnd()) return;
    emit actionChosen(NotificationResponse{QStringLiteral("reply"), it.value(), text});
}

void FreedesktopNotifications::showFallback(const LocalNotification& n) {
    bool shown = false;
    // An exception from the replaceable fallback counts as not shown, so it does not travel up
    // through sent() into the event loop.
    try {
        shown = fallback_ && fallback_(n);
    } catch (...) {
        shown = false;
    }
    // Kept only for a balloon that was shown, so a failed one does not change what a tray click
    // opens.
    if (shown) trayPayload_ = n.payload;
}

}  // namespace quilta
