// Desktop notifications end to end: a message announced over the realtime channel, the real chat
// engine synchronising the conversation from the fake chat server, the notifier's decision, and
// what reaches a stand-in freedesktop notification server on a private bus; then the ids the
// server hands out, a click, "Mark as read" and a typed reply.
#include "chat/engine/message_preview.h"
#include "core/net/api.h"
#include "desktop/notify_world.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace quilta;
using namespace quilta::test;

namespace {

// Works on its own by-value copy, so the caller's message stays as it was. insert() replaces a key
// that already exists: withFields(dud, {{"sender_name", ""}}) blanks the sender and keeps every
// other field of the shared dud message.
QJsonObject withFields(QJsonObject message, const QJsonObject& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) message.insert(it.key(), it.value());
    return message;
}

}  // namespace

// Each test builds its own NotifyWorld, so the list of shown notifications and the attention
// counter start fresh for each row. Where no private bus can be started the tests skip instead of
// failing.
class DesktopNotifyDecisionTest : public QObject {
    Q_OBJECT
private slots:
    void decision_data() {
        QTest::addColumn<qint64>("conversation");
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<bool>("focused");
        // 0 stands for "no conversation open": decision() sets openConversationId only for values
        // above 0.
        QTest::addColumn<qint64>("open");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("presence");
        QTest::addColumn<QString>("title");  // empty: no notification
        QTest::addColumn<QString>("body");
        // Attention is judged apart from the notification: a row can expect a notification with no
        // call for attention, but none here expects attention without a notification.
        QTest::addColumn<bool>("attention");

        const QJsonObject dud = dudMessage(50);
        const QString text = QStringLiteral("Are we still on for 3pm?");
        // Focus alone does not silence a message. The user is looking at another conversation, so
        // the notification is shown, while the focused window needs no call for attention.
        QTest::newRow("focused on another conversation") << kDudConversation << dud << true << kOtherConversation << false
                                                         << "" << "Dud" << text << false;
        // This row and the next differ only in presence. Busy keeps the notification and drops the
        // attention request; away keeps both.
        QTest::newRow("background, busy") << kDudConversation << dud << false << kOtherConversation << false << "busy"
                                          << "Dud" << text << false;
        QTest::newRow("background, away") << kDudConversation << dud << false << kOtherConversation << false << "away"
                                          << "Dud" << text << true;
        QTest::newRow("background, automatic presence") << kDudConversation << dud << false << qint64(0) << false << ""
                                                        << "Dud" << text << true;
        // In a group the title joins sender and group with " · ", so "Dud" writing in "Sales"
        // gives "Dud · Sales".
        QTest::newRow("group: sender and group") << kSalesGroup << dud << true << kOtherConversation << false << ""
                                                 << "Dud · Sales" << text << false;
        // With the sender blank the group's name stands alone; the separator must not be left
        // dangling in front of it.
        QTest::newRow("group, no sender name") << kSalesGroup << withFields(dud, {{"sender_name", ""}}) << true
                                               << kOtherConversation << false << "" << "Sales" << text << false;
        // The title is still "Dud" although sender_name is blank, so in a direct conversation it
        // has to come from somewhere other than that field.
        QTest::newRow("direct, no sender name") << kDudConversation << withFields(dud, {{"sender_name", ""}}) << true
                                                << kOtherConversation << false << "" << "Dud" << text << false;
        // Here and in the next row the conversation is open; only focus differs. An open
        // conversation silences its messages just while the window has focus, since in the
        // background nobody is reading it.
        QTest::newRow("the open conversation, focused") << kDudConversation << dud << true << kDudConversation << false
                                                        << "" << "" << "" << false;
        QTest::newRow("the open conversation, in the background")
            << kDudConversation << dud << false << kDudConversation << false << "" << "Dud" << text << true;
        QTest::newRow("own message from another device") << kDudConversation
                                                         << withFields(dud, {{"is_mine", true}, {"sender_id", kNotifyMe}})
                                                         << false << qint64(0) << false << "" << "" << "" << false;
        // Only sender_id is changed. The same message unmodified does notify in this state (see
        // "background, automatic presence"), so a match with the signed-in user's id has to be
        // enough by itself.
        QTest::newRow("sender is the signed-in user") << kDudConversation << withFields(dud, {{"sender_id", kNotifyMe}})
                                                      << false << qint64(0) << false << "" << "" << "" << false;
        // Muting removes the attention request as well as the notification, even though the window
        // is in the background.
        QTest::newRow("muted, in the background") << kDudConversation << dud << false << qint64(0) << true << "" << ""
                                                  << "" << false;
        // "<image>" is a marker, not the expected text: decision() swaps it for what
        // messagePreview() makes of this same message.
        QTest::newRow("image without text") << kDudConversation
                                            << withFields(dud, {{"body", ""},
                                                                {"attachment_url", "media/team.png"},
                                                                {"attachment_name", "team.png"},
                                                                {"attachment_mime", "image/png"}})
                                            << true << kOtherConversation << false << "" << "Dud" << "<image>" << false;
        // A body of nothing but spaces and a line break counts as empty. The notification is still
        // shown, with a general text in place of the preview.
        QTest::newRow("nothing to preview") << kDudConversation << withFields(dud, {{"body", "  \n "}}) << true
                                            << kOtherConversation << false << "" << "Dud" << "New message" << false;
    }
    // Sets up user state first and delivers the message last, because the decision is taken on the
    // state at delivery. Then it compares the attention counter and the single notification, if
    // one is expected.
    void decision() {
        QFETCH(qint64, conversation);
        QFETCH(QJsonObject, message);
        QFETCH(bool, focused);
        QFETCH(qint64, open);
        QFETCH(bool, muted);
        QFETCH(QString, presence);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(bool, attention);
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start());
        world.setPresence(presence);
        world.focused = focused;
        if (open > 0) world.engine().openConversationId = open;
        // The muted set holds the very conversation the message goes to, so the row tests muting
        // of that conversation and not of some other.
        if (muted) world.engine().mutedIds.set(QSet<qint64>{conversation});

        QVERIFY(world.deliver(conversation, message));
        // body is the local copy made by QFETCH, so it can be overwritten with the real preview
        // before the comparison below.
        if (body == QLatin1String("<image>")) {
            body = messagePreview(Message::fromJson(message));
            QVERIFY2(body.contains(QStringLiteral("team.png")), qPrintable(body));  // the image's own preview text
        }
        // Stands before the early return so that rows without a notification check the counter
        // too: a muted message, for instance, must leave it at 0.
        QCOMPARE(world.attention, attention ? 1 : 0);
        if (title.isEmpty()) {
            QVERIFY(world.server().shown.isEmpty());
            return;
        }
        // QCOMPARE leaves the function when the size differs, which keeps first() below from
        // running on an empty list.
        QCOMPARE(world.server().shown.size(), 1);
        const FakeNotificationServer::Shown& n = world.server().shown.first();
        QCOMPARE(n.summary, title);
        QCOMPARE(n.body, body);
        QCOMPARE(n.appName, QStringLiteral("QUILTA"));
        // In the freedesktop protocol a replaces id of 0 asks for a new notification. This is the
        // first one in a fresh world, so there is nothing to replace.
        QCOMPARE(n.replacesId, 0u);
        // The hints are names from the freedesktop specifications: the desktop file without its
        // suffix, the category of a received instant message, and a themed sound. Servers match
        // them literally, so a changed spelling would lose the effect without an error.
        QCOMPARE(n.hints.value("desktop-entry").toString(), QStringLiteral("quilta"));
        QCOMPARE(n.hints.value("category").toString(), QStringLiteral("im.received"));
        QCOMPARE(n.hints.value("sound-name").toString(), QStringLiteral("message-new-instant"));
    }

    // A message skipped while the user looked at it stays skipped; a repeated event shows once.
    void eachMessageIsConsideredOnce() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start());
        // Message 50 arrives while its conversation is open and is skipped. The steps that follow
        // check that this decision is remembered.
        world.engine().openConversationId = kDudConversation;
        QVERIFY(world.deliver(kDudConversation, dudMessage(50)));
        world.focused = false;
        // The same message is announced again, now with the window in the background, a state in
        // which an open conversation does notify. Silence here therefore shows that message 50 was
        // already dealt with and is not judged anew.
        QVERIFY(world.announce(kDudConversation, 40));
        QVERIFY(world.server().shown.isEmpty());
        QCOMPARE(world.attention, 0);

        // With no conversation open, message 51 is the first that should be shown. The two
        // announcements after it bring no new message and must add nothing, so one notification
        // and one attention request remain.
        world.engine().openConversationId.reset();
        QVERIFY(world.deliver(kDudConversation, dudMessage(51)));
        QVERIFY(world.announce(kDudConversation, 40));
        QVERIFY(world.announce(kDudConversation, 40));
        QCOMPARE(world.server().shown.size(), 1);
        QCOMPARE(world.attention, 1);
        // The remembered key is "m:" plus the message id, kept per conversation; it has moved on
        // to 51, the latest message.
        QCOMPARE(DesktopNotify::I().lastNotified().value(kDudConversation), QStringLiteral("m:51"));
    }

    // What the server is offered follows its capabilities; with "body-markup" the text is escaped.
    void actionsAndMarkupFollowTheServer_data() {
        QTest::addColumn<QStringList>("caps");
        // The protocol sends actions as one flat list of pairs, key first and label second:
        // "default" with "Open", "read" with "Mark as read". The key is what comes back when the
        // user picks one, so order and even length matter.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("body");
        // What the preview leaves of markup (it drops whole tags): ampersands and unclosed tags,
        // which a markup server would read as the start of an image or a link.
        const QString text = QStringLiteral("Q&A: a > b <3 <img src=https://evil.test/x.png");
        // Each special character is escaped exactly once: "Q&A" becomes "Q&amp;A" and "<3" becomes
        // "&lt;3". Escaping & after the others would turn "&lt;" into "&amp;lt;" and show the
        // entity as text.
        const QString escaped = QStringLiteral("Q&amp;A: a &gt; b &lt;3 &lt;img src=https://evil.test/x.png");
        // A server that does not announce "actions" is sent an empty list, and without
        // "body-markup" the text goes out unescaped, since such a server would display the
        // entities literally.
        QTest::newRow("plain text server") << QStringList{"body"} << QStringList{} << text;
        QTest::newRow("actions") << QStringList{"body", "actions"} << QStringList{"default", "Open", "read", "Mark as read"}
                                 << text;
        QTest::newRow("actions, inline reply, markup")
            << QStringList{"body", "actions", "inline-reply", "body-markup"}
            << QStringList{"default", "Open", "read", "Mark as read", "inline-reply", "Reply"} << escaped;
    }
    void actionsAndMarkupFollowTheServer() {
        QFETCH(QStringList, caps);
        QFETCH(QStringList, actions);
        QFETCH(QString, body);
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start(caps));
        world.focused = false;
        // The same literal as text in the data function, whose locals are out of reach here; a
        // change to one has to be made in the other.
        QVERIFY(world.deliver(kDudConversation, dudMessage(50, QStringLiteral("Q&A: a > b <3 <img src=https://evil.test/x.png"))));
        QCOMPARE(world.server().shown.size(), 1);
        QCOMPARE(world.server().shown.first().actions, actions);
        QCOMPARE(world.server().shown.first().body, body);
    }
};
QUILTA_TEST(DesktopNotifyDecisionTest)

class DesktopNotifyIdsTest : public QObject {
    Q_OBJECT
private slots:
    // The second notification of a conversation takes the first one's place; opening the
    // conversation removes it; one the user dismissed is not replaced but shown anew.
    void oneNotificationPerConversation() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start());
        world.focused = false;
        QVERIFY(world.deliver(kDudConversation, dudMessage(50)));
        QVERIFY(world.deliver(kSalesGroup, dudMessage(60)));
        QVERIFY(world.deliver(kDudConversation, dudMessage(51, QStringLiteral("Second thought"))));
        // A reference to the server's own list, so it grows with later deliveries; the size of 4
        // checked at the end is read through it.
        const auto& shown = world.server().shown;
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0).replacesId, 0u);
        QCOMPARE(shown.at(1).replacesId, 0u);
        QVERIFY(shown.at(1).id != shown.at(0).id);
        // The third message belongs to the first conversation again. It names the first
        // notification's id and gets that id back, and the group's notification in between does
        // not disturb this: ids are tracked per conversation.
        QCOMPARE(shown.at(2).replacesId, shown.at(0).id);
        QCOMPARE(shown.at(2).id, shown.at(0).id);
        QCOMPARE(shown.at(2).body, QStringLiteral("Second thought"));

        runTask(world.engine().openConversation(kDudConversation));
        // The close request crosses the bus, hence the wait. Comparing the whole list also shows
        // that the group's notification was left on screen.
        QVERIFY(waitUntil([&] { return world.server().closed == QList<uint>{shown.at(0).id}; }, 5000));
        QCOMPARE(world.service->notificationId(kDudConversation), 0u);

        // Dismissed by the user: the next one stands on its own.
        world.server().dismiss(shown.at(1).id);
        // The dismissal has to reach the service before the next message is delivered. Without
        // this wait the service might still hold the old id and pass it as the one to replace, and
        // the check for 0 below would depend on timing.
        QVERIFY(waitUntil([&] { return world.service->notificationId(kSalesGroup) == 0; }, 5000));
        QVERIFY(world.deliver(kSalesGroup, dudMessage(61)));
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown.at(3).replacesId, 0u);
    }

    // The application's end takes its notifications off the screen.
    void quitWithdrawsEveryNotification() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start());
        world.focused = false;
        QVERIFY(world.deliver(kDudConversation, dudMessage(50)));
        QVERIFY(world.deliver(kSalesGroup, dudMessage(60)));
        const auto& shown = world.server().shown;
        QCOMPARE(shown.size(), 2);
        // aboutToQuit is a private signal of QCoreApplication and cannot be emitted from outside,
        // so it is invoked by name. The application itself keeps running. The closed list is read
        // straight afterwards with no wait: both withdrawals must have reached the server by the
        // time this call returns.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        // Withdrawn in no particular order.
        QList<uint> closed = world.server().closed;
        QList<uint> expected{shown.at(0).id, shown.at(1).id};
        // Both lists are sorted so that the comparison checks which ids were closed and how often,
        // but not their sequence.
        std::sort(closed.begin(), closed.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(closed, expected);
        QCOMPARE(world.service->notificationId(kDudConversation), 0u);
        QCOMPARE(world.service->notificationId(kSalesGroup), 0u);
    }

    // A click shows the hidden window and leaves the request to open the conversation.
    void aClickShowsTheWindowAndRequestsTheConversation() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start());
        QWidget window;
        runTask(DesktopWindow::I().init(&window, {}));
        window.hide();
        world.focused = false;
        QVERIFY(world.deliver(kSalesGroup, dudMessage(60)));
        QCOMPARE(world.server().shown.size(), 1);
        // No request may be pending beforehand, otherwise the wait below would end at once on an
        // old one.
        QVERIFY(!PushService::I().openRequest().value());
        // Uses an id the service was never given. Action signals may concern other programs'
        // notifications too, so they have to be matched by id before anything is opened.
        world.server().invoke(world.server().shown.first().id + 1000, QStringLiteral("default"));  // not ours
        world.server().click(world.server().shown.first().id);
        QVERIFY(waitUntil([] { return PushService::I().openRequest().value().has_value(); }, 5000));
        // Compares the whole object: the request carries the conversation's id and no other field.
        QCOMPARE(*PushService::I().openRequest().value(), (QJsonObject{{"conversation_id", kSalesGroup}}));
        QVERIFY(window.isVisible());
    }

    // "Mark as read" and a typed reply go to the chat server as chat actions with the session's
    // token; the notification goes once the server accepted.
    void markAsReadAndReply() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        NotifyWorld world;
        QVERIFY(world.start({"body", "actions", "inline-reply"}));
        world.focused = false;
        QVERIFY(world.deliver(kDudConversation, dudMessage(50)));
        // Copied as a value, because the list gets a second entry later while this id is still
        // needed.
        const uint id = world.server().shown.first().id;
        // "read" is the key offered next to the label "Mark as read"; the server reports the key,
        // not the label.
        world.server().invoke(id, QStringLiteral("read"));
        QVERIFY(world.chat().waitForRequests(Route::chatAction("mark_read"), 1));
        const RecordedRequest read = world.chat().requests(Route::chatAction("mark_read")).first();
        // The action's name is sent twice, in the query and in the form, and both have to agree.
        QCOMPARE(read.queryValue("action"), QStringLiteral("mark_read"));
        QCOMPARE(read.formValue("action"), QStringLiteral("mark_read"));
        QCOMPARE(read.formValue("conversation_id"), QStringLiteral("12"));
        QCOMPARE(read.bearerToken(), QByteArray("tok"));
        QVERIFY(waitUntil([&] { return world.server().closed.contains(id); }, 5000));

        QVERIFY(world.deliver(kDudConversation, dudMessage(51)));
        // last() is the notification for message 51; the entry for message 50 stays in the list
        // even after it was closed.
        const uint second = world.server().shown.last().id;
        // The spaces around the reply are there to be trimmed: the chat server must receive "On my
        // way".
        world.server().reply(second, QStringLiteral("  On my way  "));
        QVERIFY(world.chat().waitForRequests(Route::chatAction("send_message"), 1));
        const RecordedRequest sent = world.chat().requests(Route::chatAction("send_message")).first();
        QCOMPARE(sent.formValue("body"), QStringLiteral("On my way"));
        QCOMPARE(sent.formValue("conversation_id"), QStringLiteral("12"));
        // The anchors make this exact: "notif-" and sixteen digits, nothing before or after, so
        // "notif-1234" would fail.
        QVERIFY(QRegularExpression(QStringLiteral("^notif-\\d{16}$")).match(sent.formValue("client_msg_id")).hasMatch());
        QCOMPARE(sent.header("User-Agent"), Api::userAgent().toUtf8());
        QVERIFY(waitUntil([&] { return world.server().closed.contains(second); }, 5000));
    }

    // No notification server on the bus: the notification goes to the fallback (the tray's
    // balloon in the application) instead of getting lost.
    void withoutAServerTheFallbackShowsIt() {
        if (!PrivateNotificationBus::available()) QSKIP("dbus-daemon is not installed: no private bus for the stand-in server");
        // Uses the notification service directly on a bus of its own, without NotifyWorld, so the
        // choice of what to notify plays no part here.
        PrivateNotificationBus bus;
        QVERIFY2(bus.start(false), qPrintable(bus.error()));
        FreedesktopNotifications service(bus.clientName);
        QList<LocalNotification> fallback;
        service.setFallback([&fallback](const LocalNotification& n) {
            fallback << n;
            return true;
        });
        // The capabilities count as known even when no server answers. Waiting for that point
        // means show() is tested after the service has finished asking, not while the question is
        // still open.
        QVERIFY(waitUntil([&] { return service.capabilitiesKnown(); }, 5000));
        const LocalNotification n{kDudConversation, QStringLiteral("Dud"), QStringLiteral("Hi"), DesktopNotify::payloadFor(kDudConversation)};
        service.show(n);
        QVERIFY(waitUntil([&] { return !fallback.isEmpty(); }, 5000));
        // One entry, equal in all compared fields: the fallback gets the notification once and
        // unaltered.
        QCOMPARE(fallback, QList<LocalNotification>{n});
        // The fallback gives out no server id, so none may be remembered; a later notification
        // would otherwise try to replace something that does not exist.
        QCOMPARE(service.notificationId(kDudConversation), 0u);
    }
};
QUILTA_TEST(DesktopNotifyIdsTest)

#include "test_desktop_notify.moc"
