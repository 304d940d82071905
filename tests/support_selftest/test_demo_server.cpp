// The local demo server, in-process, against a real client: sign-in, the token check, the
// bootstrap cache protocol, paging, a sent message reaching both realtime channels, and sent files
// keeping their fields.
#include "demo_lists.h"
#include "demo_server.h"
#include "support/test_registry.h"
#include "support_selftest/client_helpers.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtNetwork/QHttpMultiPart>
#include <QtTest/QtTest>
#include <QtWebSockets/QWebSocket>

using namespace quilta::test;
using quilta::devserver::DemoServer;
using quilta::devserver::DemoWorkspace;

namespace {

// What send() learned from one form post. status stays 0 and body stays empty when the reply does
// not finish in time, so a comparison with 200 or 401 fails instead of judging a partial reply.
// body is also empty when the response is not a JSON object.
struct Answer {
    int status = 0;
    QJsonObject body;
    // Owned by the network manager, so it is valid until cleanup(). send() has already read the
    // content, which leaves the headers and attributes to look at, as signIn() does for the
    // cookie.
    QNetworkReply* reply = nullptr;
};

}  // namespace

// Every test function and data row runs between its own init() and cleanup(), with a freshly
// loaded workspace, server and client. A message sent or a chat handed off in one test therefore
// never shows in another, and ids and counts can be compared as fixed numbers. Most tests sign in
// with signInDemo() and pass the token to chat(), which goes through send(); the others build
// their requests on nam directly.
class DemoServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoServer> server;
    // Declared after server, so the members are also destroyed in the order cleanup() uses: client
    // first, then server.
    std::unique_ptr<QNetworkAccessManager> nam;

    // Posts a URL-encoded form and waits for the reply, so the tests can be written as a plain
    // sequence of calls.
    Answer send(const QUrl& url, const QList<QPair<QString, QString>>& form, const QByteArray& token = {}) {
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // An empty token sends no Authorization header at all, which is how a test asks as someone
        // who is not signed in.
        if (!token.isEmpty()) req.setRawHeader("Authorization", "Bearer " + token);
        QByteArray body;
        // Keys and values are both percent-encoded, so an '&', '=' or '+' inside a text cannot
        // split the form. "Yes, publish it" travels as "Yes%2C%20publish%20it". The separator is
        // added only once something has been written, so the form never starts with '&'.
        for (const auto& [k, v] : form) {
            if (!body.isEmpty()) body += '&';
            body += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
        }
        Answer a;
        a.reply = nam->post(req, body);
        // Ties the reply's life to the manager: no test deletes it by hand, and a returned Answer
        // can still use it.
        a.reply->setParent(nam.get());
        if (!waitFinished(a.reply)) return a;
        a.status = statusOf(a.reply);
        a.body = QJsonDocument::fromJson(a.reply->readAll()).object();
        return a;
    }
    // Names the action twice, in the query and as the first form field. The form is taken by value
    // because it is changed here.
    Answer chat(const QString& action, QList<QPair<QString, QString>> form, const QByteArray& token) {
        form.prepend({"action", action});
        return send(server->servers().chat().url("modules/chat/api?action=" + action), form, token);
    }
    // Gives an empty token when sign-in fails. Later chat() calls then go out without an
    // Authorization header and get 401, so a sudden row of 401s in other tests can start here.
    QByteArray signInDemo() {
        const Answer a = send(server->servers().dorvex().url("system/api/mobile/login.php"),
                              {{"email", "demo@quilta.test"}, {"password", "quilta-demo"}, {"platform", "macos"}});
        return a.body.value("token").toString().toUtf8();
    }

private slots:
    // Qt Test runs this before every test function and every data row. When a check fails here,
    // that test function is not run, so the tests can use server and nam without testing them for
    // null.
    void init() {
        QFile file(":/demo/workspace.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        auto workspace = DemoWorkspace::load(file.readAll(), &error);
        QVERIFY2(workspace, qPrintable(error));
        // The workspace is moved into the server, so it must not be used after this line. Tests
        // ask server->servers() for their URLs and do not assume a port.
        server = std::make_unique<DemoServer>(std::move(*workspace), 0);
        QVERIFY(server->ok());
        server->servers().setLogging(false);
        // A short delay keeps agentAnswers() from spending long on waiting for the reply.
        server->setAgentDelayMs(5);
        nam = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup() {
        // The client goes first: this destroys the replies and closes their connections while the
        // server they talk to still exists.
        nam.reset();
        server.reset();
    }

    // Fixed ports: the position feed's is the base + 7; a port that is taken is named with the
    // reason.
    void fixedPorts() {
        // Returns null only when the workspace cannot be read or parsed. A server that could not
        // take its ports is still returned, because the test needs its listenFailure(). QVERIFY
        // cannot be used inside, since it leaves with a plain return and this lambda returns a
        // value.
        const auto made = [](quint16 base) {
            QFile file(":/demo/workspace.json");
            if (!file.open(QIODevice::ReadOnly)) return std::unique_ptr<DemoServer>();
            QString error;
            auto workspace = DemoWorkspace::load(file.readAll(), &error);
            return workspace ? std::make_unique<DemoServer>(std::move(*workspace), base) : std::unique_ptr<DemoServer>();
        };
        std::unique_ptr<DemoServer> first;
        quint16 base = 21000;
        // Tries 21000, 21016 and so on up to 21304. The break skips the increment, so after a
        // success base is still the one that first was built with, and the checks below rely on
        // that.
        for (int attempt = 0; attempt < 20; ++attempt, base += 16) {
            // The new server is built before the assignment destroys the previous one. The step of
            // 16 is wider than the eight ports of a run, so a failed attempt that is still alive
            // cannot get in the way of the next: 21000 to 21007, then 21016 to 21023.
            first = made(base);
            if (first && first->ok()) break;
        }
        QVERIFY2(first && first->ok(), "no free run of eight ports from 21000");
        QCOMPARE(first->listenFailure(), QString());
        // With base 21000 the expected port is 21007. The newline belongs to the searched text, so
        // a longer number that merely begins with the same digits does not match.
        const QByteArray feed = QByteArray("nmea:socket://127.0.0.1:") + QByteArray::number(base + 7) + '\n';
        QVERIFY2(first->envFileText().contains(feed),
                 first->envFileText().constData());

        // Uses the same base while first is still alive and holding the ports, so this one has to
        // fail. The failure is expected to name the chat server, whose port is the base itself.
        const std::unique_ptr<DemoServer> second = made(base);
        QVERIFY(second);
        QVERIFY(!second->ok());
        QVERIFY2(second->listenFailure().startsWith(QStringLiteral("port %1 (chat): ").arg(base)), qPrintable(second->listenFailure()));
        QVERIFY2(second->listenFailure().contains(QLatin1String("in use")), qPrintable(second->listenFailure()));
    }

    // Each row has one defect. The last two are otherwise well formed: in the final row both users
    // exist and me is 1, but conversation 3 lists only user 2.
    void badWorkspaceIsRefused_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{oops");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("me unknown") << QByteArray("{\"me\":5,\"users\":[{\"id\":1}]}");
        QTest::newRow("repeated user") << QByteArray("{\"me\":1,\"users\":[{\"id\":1},{\"id\":1}]}");
        QTest::newRow("conversation without me")
            << QByteArray("{\"me\":1,\"users\":[{\"id\":1},{\"id\":2}],\"conversations\":[{\"id\":3,\"members\":[2]}]}");
    }
    void badWorkspaceIsRefused() {
        QFETCH(QByteArray, json);
        // Starts empty, so the second check proves that load() gave a reason and did not just
        // refuse.
        QString error;
        QVERIFY(!DemoWorkspace::load(json, &error));
        QVERIFY(!error.isEmpty());
    }

    // The address is matched without regard to case or surrounding blanks, the password exactly.
    // The unknown user comes with a password that is right for the demo account, so its 401 can
    // only come from the address.
    void signIn_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("right") << "demo@quilta.test" << "quilta-demo" << 200;
        QTest::newRow("address case and blanks") << " Demo@Quilta.TEST " << "quilta-demo" << 200;
        QTest::newRow("wrong password") << "demo@quilta.test" << "quilta-dem0" << 401;
        QTest::newRow("password case matters") << "demo@quilta.test" << "QUILTA-DEMO" << 401;
        QTest::newRow("unknown user") << "aiko@quilta.test" << "quilta-demo" << 401;
        QTest::newRow("empty") << "" << "" << 401;
    }
    void signIn() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(int, status);
        const Answer a = send(server->servers().dorvex().url("system/api/mobile/login.php"),
                              {{"email", email}, {"password", password}, {"platform", "macos"}, {"device_label", "QUILTA"}});
        QCOMPARE(a.status, status);
        // A wrong password and an unknown address must give the same error, so the answer does not
        // tell which of the two was wrong. A refusal must also carry no token field, not even an
        // empty one.
        if (status == 200) {
            QVERIFY(a.body.value("token").toString().startsWith("demo-"));
            QCOMPARE(a.body.value("user").toObject().value("id").toInt(), 1);
            QVERIFY(a.reply->rawHeader("Set-Cookie").startsWith("VARENOSESSID="));
        } else {
            QVERIFY(!a.body.contains("token"));
            QCOMPARE(a.body.value("error").toString(), QString("invalid_credentials"));
        }
    }

    void chatNeedsAnIssuedToken() {
        QCOMPARE(chat("bootstrap", {}, {}).status, 401);
        // The invented token has the same "demo-" start as a real one, which shows that the prefix
        // alone is not enough.
        QCOMPARE(chat("bootstrap", {}, "demo-made-up").status, 401);
        const QByteArray token = signInDemo();
        QCOMPARE(chat("bootstrap", {}, token).status, 200);
        // With an accepted token an unknown action is 404, which keeps "not signed in" and "no
        // such action" apart for the client.
        QCOMPARE(chat("no_such_action", {}, token).status, 404);
    }

    // The Site list's chats keep what the workflow does to them; the website tools answer.
    void websiteVisitorWorkflow() {
        const QByteArray token = signInDemo();
        // Reads the chat from a new bootstrap on every call, so the checks see what the server
        // kept and not what the action answered. An id that is not listed gives an empty object,
        // which the isEmpty() checks below take to mean that the chat has left the list.
        const auto site = [&](qint64 id) {
            for (const QJsonValue& v : chat("bootstrap", {}, token).body.value("conversations").toArray())
                if (v.toObject().value("id").toInteger() == id) return v.toObject();
            return QJsonObject();
        };
        QCOMPARE(chat("assign_conversation", {{"conversation_id", "9101"}}, token).status, 200);
        // 1 is the id of the signed-in demo user, the same one signIn() and the bootstrap test
        // expect.
        QCOMPARE(site(9101).value("assigned_user_id").toInteger(), 1);
        QCOMPARE(chat("resolve_conversation", {{"conversation_id", "9101"}}, token).status, 200);
        QCOMPARE(site(9101).value("site_status").toString(), QString("resolved"));
        // Reopening takes the thread id, not the conversation id used by the two calls before it,
        // so it is looked up in the list first.
        QCOMPARE(chat("website_reopen", {{"thread_id", QString::number(site(9101).value("thread_id").toInteger())}}, token).status, 200);
        QCOMPARE(site(9101).value("site_status").toString(), QString("open"));

        const Answer profile = chat("website_profile", {{"conversation_id", "9101"}}, token);
        QCOMPARE(profile.body.value("profile").toObject().value("name").toString(), QString("Aiko Sato"));
        QVERIFY(profile.body.value("lead").toObject().value("available").toBool());
        const Answer lead = chat("website_lead", {{"conversation_id", "9101"}, {"op", "create"}}, token);
        QCOMPARE(lead.body.value("lead").toObject().value("pre_registration").toObject().value("status").toString(), QString("new"));
        QCOMPARE(chat("website_departments", {}, token).body.value("departments").toArray().size(), 2);
        // The member ids travel as a JSON array written out as text in a single form field.
        const Answer group = chat("website_create_group", {{"conversation_id", "9101"}, {"member_user_ids", "[2,3]"}}, token);
        QVERIFY(group.body.value("group_id").toInteger() > 0);

        const Answer handoff = chat("website_handoff", {{"conversation_id", "9102"}, {"department_id", "1"}}, token);
        // The default is true on purpose: a missing field would read as true and fail, so only an
        // explicit false passes.
        QCOMPARE(handoff.body.value("still_participant").toBool(true), false);
        QVERIFY(site(9102).isEmpty());
        QCOMPARE(chat("external_leave", {{"conversation_id", "9105"}}, token).status, 200);
        QVERIFY(site(9105).isEmpty());
    }

    void bootstrapLeavesOutUnchangedBlocks() {
        const QByteArray token = signInDemo();
        // No revisions are known yet, so every block has to be sent and cache_unchanged must be
        // missing altogether, not present and empty.
        const Answer first = chat("bootstrap", {{"cache_protocol", "1"}, {"cache_user_id", "1"}, {"known_revisions", "{}"}}, token);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body.value("current_user").toObject().value("id").toInt(), 1);
        // The workspace's nine conversations and the website visitors of the home lists' demo.
        QCOMPARE(first.body.value("conversations").toArray().size(), 9 + quilta::devserver::demoSiteConversations().size());
        QCOMPARE(first.body.value("agents").toArray().size(), 4);
        QCOMPARE(first.body.value("assistant_agent").toObject().value("user_id").toInt(), 9);
        QVERIFY(!first.body.contains("cache_unchanged"));
        const QJsonObject realtime = first.body.value("realtime").toObject();
        QVERIFY(realtime.value("url").toString().startsWith("ws://127.0.0.1:"));
        QVERIFY(!realtime.value("token").toString().isEmpty());
        const QJsonObject revisions = first.body.value("cache_revisions").toObject();
        // QJsonObject returns its keys sorted, so the expected list has to stay in alphabetical
        // order.
        QCOMPARE(revisions.keys(), (QStringList{"agents", "contacts", "conversations", "groups", "personal_contacts"}));

        const QString known = QString::fromUtf8(QJsonDocument(revisions).toJson(QJsonDocument::Compact));
        // Sends back exactly the revisions just received. All five blocks are then left out and
        // named in cache_unchanged, while current_user and realtime have no revision and still
        // come.
        const Answer second = chat("bootstrap", {{"cache_protocol", "1"}, {"known_revisions", known}}, token);
        QCOMPARE(second.body.value("cache_unchanged").toArray().size(), 5);
        QVERIFY(!second.body.contains("conversations"));
        QVERIFY(second.body.contains("current_user"));
        QVERIFY(second.body.contains("realtime"));

        // One new message makes the revisions in known out of date for the conversations only. The
        // third call reuses the same old set, so conversations returns while contacts stays left
        // out.
        QCOMPARE(chat("send_message", {{"conversation_id", "102"}, {"body", "hi"}}, token).status, 200);
        const Answer third = chat("bootstrap", {{"cache_protocol", "1"}, {"known_revisions", known}}, token);
        QVERIFY(third.body.contains("conversations"));  // the conversation list changed
        QVERIFY(!third.body.contains("contacts"));
    }

    void pagesOfMessages() {
        const QByteArray token = signInDemo();
        // Asks for the newest two messages and marks the conversation read, which is why the
        // unread count in the same answer is already 0.
        const Answer open = chat("open_conversation",
                                 {{"conversation_id", "101"}, {"limit", "2"}, {"full_messages", "1"}, {"mark_read", "1"}}, token);
        QCOMPARE(open.status, 200);
        const QJsonArray newest = open.body.value("messages").toArray();
        QCOMPARE(newest.size(), 2);
        QVERIFY(open.body.value("has_more_history").toBool());
        QCOMPARE(open.body.value("conversation").toObject().value("unread_count").toInt(), 0);
        // Within a page the older message comes first. The next request depends on this, as it
        // takes newest[0] as the point to continue from.
        QVERIFY(newest[0].toObject().value("id").toInteger() < newest[1].toObject().value("id").toInteger());

        const QJsonObject oldestShown = newest[0].toObject();
        // The oldest message shown is the cursor, given by id and by time, and is not repeated in
        // the next page. The limit of 30 is more than what is left, so the remaining 4 arrive at
        // once and has_more_history turns false: 2 + 4 makes six messages in all.
        const Answer older = chat("load_older_messages",
                                  {{"conversation_id", "101"},
                                   {"before_message_id", QString::number(oldestShown.value("id").toInteger())},
                                   {"before_ts", oldestShown.value("created_at").toString()},
                                   {"limit", "30"}},
                                  token);
        QCOMPARE(older.body.value("messages").toArray().size(), 4);  // Aiko's live location message is the newest
        QVERIFY(!older.body.value("has_more_history").toBool());
        const Answer marks = chat("message_marks", {{"conversation_id", "101"}}, token);
        QCOMPARE(marks.body.value("marks").toArray().size(), 1);

        QCOMPARE(chat("open_conversation", {{"conversation_id", "999"}}, token).status, 404);
    }

    // Both listeners have to be connected before the message is sent. Without the two waits the
    // announcement could go out before the socket or the stream was there to receive it.
    void sentMessageIsStoredAndAnnounced() {
        const QByteArray token = signInDemo();
        const Answer boot = chat("bootstrap", {}, token);
        const QJsonObject realtime = boot.body.value("realtime").toObject();

        QWebSocket socket;
        QStringList frames;
        connect(&socket, &QWebSocket::textMessageReceived, this, [&](const QString& t) { frames.append(t); });
        QUrl wsUrl(realtime.value("url").toString());
        // The realtime channel takes the token from the bootstrap's realtime block, in the query.
        // It is not the sign-in token, which the event stream below sends as a header.
        wsUrl.setQuery("token=" + realtime.value("token").toString());
        socket.open(wsUrl);
        QVERIFY(server->servers().realtime().waitForOpenCount(1));

        QNetworkRequest streamReq(server->servers().chat().url("modules/chat/stream"));
        streamReq.setRawHeader("Authorization", "Bearer " + token);
        streamReq.setRawHeader("Accept", "text/event-stream");
        QNetworkReply* stream = nam->get(streamReq);
        QByteArray streamed;
        // An event stream does not finish while it is open, so waiting for the reply to end would
        // not work. The text is gathered piece by piece as it arrives.
        connect(stream, &QNetworkReply::readyRead, this, [&] { streamed += stream->readAll(); });
        QVERIFY(server->servers().chat().waitForStreams(Route::get("modules/chat/stream"), 1));

        // The conversation and the text are each sent under two field names with the same value.
        const Answer sent = chat("send_message",
                                 {{"conversation_id", "103"}, {"body", "Yes, publish it"}, {"client_msg_id", "flt-0123"},
                                  {"chat_id", "103"}, {"message", "Yes, publish it"}},
                                 token);
        QCOMPARE(sent.status, 200);
        const QJsonObject message = sent.body.value("message").toObject();
        QCOMPARE(message.value("client_msg_id").toString(), QString("flt-0123"));
        QCOMPARE(message.value("body").toString(), QString("Yes, publish it"));
        QVERIFY(message.value("is_mine").toBool());
        QVERIFY(message.value("delete_all_until").toInteger() > 0);
        QCOMPARE(sent.body.value("conversation").toObject().value("last_message_preview").toString(), QString("Yes, publish it"));

        // The two channels deliver independently, so both are awaited together. This also
        // guarantees that frames.first() exists on the next line.
        QVERIFY(spinUntil([&] { return !frames.isEmpty() && streamed.contains("message_created"); }));
        const QJsonObject event = QJsonDocument::fromJson(frames.first().toUtf8()).object();
        QCOMPARE(event.value("type").toString(), QString("message_created"));
        QCOMPARE(event.value("conversation_id").toInt(), 103);
        // The event, the answer to the sender and the stored message must agree on one id; the
        // last of these is checked after the conversation is opened again.
        QCOMPARE(event.value("message_id").toInteger(), message.value("id").toInteger());

        const Answer open = chat("open_conversation", {{"conversation_id", "103"}}, token);
        const QJsonArray messages = open.body.value("messages").toArray();
        QCOMPARE(messages.last().toObject().value("id").toInteger(), message.value("id").toInteger());
        // Ends the stream from the client's side, as it would otherwise stay open until cleanup().
        stream->abort();
    }

    // A file or a sticker keeps its fields when the conversation is read again: a client that
    // synchronises right after sending must not lose the file's name.
    void sentFileAndStickerKeepTheirFieldsInTheConversation() {
        const QByteArray token = signInDemo();
        // Allocated on the heap because the upload goes on reading it after post() returns. It is
        // handed to the reply below, which then frees it.
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [multipart](const QByteArray& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name + "\""));
            part.setBody(value);
            multipart->append(part);
        };
        field("action", "send_attachment");
        field("conversation_id", "103");
        field("client_msg_id", "flt-file");
        field("body", "The plan");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"file\"; filename=\"plan.pdf\"");
        file.setHeader(QNetworkRequest::ContentTypeHeader, "application/pdf");
        // The length is what counts: attachment_size_bytes must come back as 1234.
        file.setBody(QByteArray(1234, 'p'));
        multipart->append(file);
        QNetworkRequest req(server->servers().chat().url("modules/chat/api?action=send_attachment"));
        req.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = nam->post(req, multipart);
        // Can only be done after post(), since the reply does not exist before. From here on the
        // multipart is deleted together with the reply.
        multipart->setParent(reply);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QCOMPARE(chat("send_media", {{"conversation_id", "103"}, {"client_msg_id", "flt-sticker"}, {"media_id", "s-ok"}},
                      token).status,
                 200);

        const Answer open = chat("open_conversation", {{"conversation_id", "103"}}, token);
        // Keyed by the client's own id, so the checks do not depend on the order of the messages.
        // A message that was not stored gives an empty object, and the comparisons below fail.
        QHash<QString, QJsonObject> byClientId;
        for (const QJsonValue& v : open.body.value("messages").toArray())
            byClientId.insert(v.toObject().value("client_msg_id").toString(), v.toObject());
        QCOMPARE(byClientId.value("flt-file").value("attachment_name").toString(), QString("plan.pdf"));
        QCOMPARE(byClientId.value("flt-file").value("attachment_mime").toString(), QString("application/pdf"));
        QCOMPARE(byClientId.value("flt-file").value("attachment_size_bytes").toInteger(), 1234);
        QCOMPARE(byClientId.value("flt-sticker").value("media_id").toString(), QString("s-ok"));
    }

    // A file sent without text: the conversation's preview names its kind as the app does (a
    // voice note read "📎 audio-….m4a").
    void attachmentPreviewsNameTheKind_data() {
        // The PDF row has a general MIME type and an upper-case extension, so its kind can only
        // come from the name, whatever its case. The voice note and the video share the mp4
        // subtype and must still be told apart.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("mime");
        QTest::addColumn<QString>("preview");
        QTest::newRow("voice note") << QByteArray("audio-20261219-135028.m4a") << QByteArray("audio/mp4")
                                    << QStringLiteral("🎤 Audio · audio-20261219-135028.m4a");
        QTest::newRow("photo") << QByteArray("shot.png") << QByteArray("image/png") << QStringLiteral("🖼 Photo · shot.png");
        QTest::newRow("video") << QByteArray("clip.mp4") << QByteArray("video/mp4") << QStringLiteral("🎬 Video · clip.mp4");
        QTest::newRow("pdf by name") << QByteArray("Plan.PDF") << QByteArray("application/octet-stream")
                                     << QStringLiteral("📄 PDF · Plan.PDF");
        QTest::newRow("other file") << QByteArray("data.zip") << QByteArray("application/zip")
                                    << QStringLiteral("📎 Attachment · data.zip");
    }
    void attachmentPreviewsNameTheKind() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, mime);
        QFETCH(QString, preview);
        const QByteArray token = signInDemo();
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [multipart](const QByteArray& key, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + key + "\""));
            part.setBody(value);
            multipart->append(part);
        };
        field("action", "send_attachment");
        field("conversation_id", "103");
        // The id contains the file name, so it differs from row to row. No body field is sent,
        // which leaves the file as the only source for the preview.
        field("client_msg_id", "kind-" + name);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"file\"; filename=\"" + name + "\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, mime);
        file.setBody(QByteArray(321, 'f'));
        multipart->append(file);
        QNetworkRequest req(server->servers().chat().url("modules/chat/api?action=send_attachment"));
        req.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = nam->post(req, multipart);
        multipart->setParent(reply);
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        const Answer boot = chat("bootstrap", {}, token);
        // Stays empty when conversation 103 is not in the list, so that case fails the comparison
        // too.
        QString shown;
        for (const QJsonValue& v : boot.body.value("conversations").toArray())
            if (v.toObject().value("id").toInt() == 103) shown = v.toObject().value("last_message_preview").toString();
        QCOMPARE(shown, preview);
    }

    void refusedMessages() {
        const QByteArray token = signInDemo();
        // Text made only of blanks and line breaks counts as empty and gets 422. An unknown
        // conversation is 404, and a text of 4001 characters is refused as too long with 413.
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "  \n "}}, token).status, 422);
        QCOMPARE(chat("send_message", {{"conversation_id", "555"}, {"body", "x"}}, token).status, 404);
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", QString(4001, 'a')}}, token).status, 413);
    }

    void agentAnswers() {
        const QByteArray token = signInDemo();
        chat("bootstrap", {}, token);
        QCOMPARE(chat("send_message", {{"conversation_id", "301"}, {"body", "What is on today?"}}, token).status, 200);
        // The answer comes some time after send_message has returned, so the conversation is read
        // again until it is there.
        QVERIFY(spinUntil([&] {
            const Answer open = chat("open_conversation", {{"conversation_id", "301"}}, token);
            const QJsonObject last = open.body.value("messages").toArray().last().toObject();
            // Both conditions are needed. The user's own message contains the same words and is
            // last until the agent has answered, so only sender 9, the assistant from the
            // bootstrap, shows that this is the reply.
            return last.value("sender_id").toInt() == 9 && last.value("body").toString().contains("What is on today?");
        }));
    }

    void realtimeNeedsAGivenToken() {
        QWebSocket socket;
        socket.open(server->servers().realtime().url("realtime?token=guess"));
        // Waiting for the disconnected state alone could also accept a socket that never reached
        // the server. The recorded connection shows that the server took it and closed it
        // afterwards.
        QVERIFY(spinUntil([&] { return server->servers().realtime().connections().size() == 1 &&
                                       socket.state() == QAbstractSocket::UnconnectedState; }));
        // 1008 is the WebSocket close code for a policy violation, so the client can tell a
        // refused token from a lost connection.
        QCOMPARE(int(socket.closeCode()), 1008);
    }

    // The feed offers a newer version whose address is this server's own release page.
    void updateFeed() {
        QNetworkReply* reply = nam->get(QNetworkRequest(server->servers().updates().url("latest.json")));
        QVERIFY(waitFinished(reply));
        const QJsonObject feed = QJsonDocument::fromJson(reply->readAll()).object();
        QCOMPARE(feed.value("version").toString(), QString("0.2.0"));
        for (const char* lang : {"pt", "ja", "en"}) QVERIFY(!feed.value("notes").toObject().value(lang).toString().isEmpty());
        QVERIFY(!feed.value("platforms").toObject().contains("darwin-universal"));
        const QUrl page(feed.value("platforms").toObject().value("linux-x86_64").toObject().value("url").toString());
        // The expected address is built from the running server, so the feed has to follow
        // whatever port the server was given.
        QCOMPARE(page, server->servers().updates().url("releases/0.2.0.html"));
        QNetworkReply* pageReply = nam->get(QNetworkRequest(page));
        QVERIFY(waitFinished(pageReply));
        QCOMPARE(statusOf(pageReply), 200);
        QVERIFY(pageReply->readAll().contains("QUILTA 0.2.0"));
    }

    // Account-notice preferences: signed in only; a change is kept and the whole document comes back.
    void notifyPrefs() {
        const QUrl url = server->servers().dorvex().url("api/mobile/quilta_notify_prefs.php?ui_lang=en");
        QNetworkReply* anonymous = nam->get(QNetworkRequest(url));
        QVERIFY(waitFinished(anonymous));
        QCOMPARE(statusOf(anonymous), 401);
        const QByteArray token = signInDemo();
        QNetworkRequest post(url);
        post.setRawHeader("Authorization", "Bearer " + token);
        post.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // Sends a single switch of one category and not the whole set of preferences.
        QNetworkReply* saved = nam->post(post, R"({"changes":{"tasks":{"push":true}},"lang":"en"})");
        QVERIFY(waitFinished(saved));
        QCOMPARE(statusOf(saved), 200);
        QNetworkRequest get(url);
        get.setRawHeader("Authorization", "Bearer " + token);
        // Reads the preferences with a separate request, which shows that the change was stored
        // and not merely repeated in the answer to the post.
        QNetworkReply* read = nam->get(get);
        QVERIFY(waitFinished(read));
        // Starts as false, so a missing category or a missing push field fails the test as well.
        bool tasksPush = false;
        for (const QJsonValue& c : QJsonDocument::fromJson(read->readAll()).object().value("categories").toArray())
            if (c.toObject().value("key").toString() == "tasks") tasksPush = c.toObject().value("push").toBool();
        QVERIFY(tasksPush);
    }

    // The place of the app's own ping reads in the asker's language: the last record names it in
    // both languages (the client picks one), the history groups give it as the asker reads it.
    void locationPlacesInTheAskersLanguage_data() {
        // The interface language is sent as "jp" for Japanese, while the record's own field is
        // named place_ja.
        QTest::addColumn<QString>("uiLang");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("country");
        QTest::newRow("japanese") << "jp" << QStringLiteral("東京都千代田区丸の内") << QStringLiteral("日本");
        QTest::newRow("english") << "en" << "Marunouchi, Chiyoda, Tokyo" << "Japan";
    }
    void locationPlacesInTheAskersLanguage() {
        QFETCH(QString, uiLang);
        QFETCH(QString, place);
        QFETCH(QString, country);
        const QByteArray token = signInDemo();
        // The ping has to come first: both the last record and the history below are read from it.
        const Answer ping = chat("location_ping",
                                 {{"lat", "35.6813"}, {"lng", "139.7670"}, {"accuracy", "20"}, {"source", "gps"},
                                  {"reason", "open"}, {"platform", "macos"}, {"ui_lang", uiLang}},
                                 token);
        QCOMPARE(ping.status, 200);
        const Answer prefs = chat("location_prefs", {{"with_ip", "1"}, {"ui_lang", uiLang}}, token);
        const QJsonObject last = prefs.body.value("last").toObject();
        // Both names are expected in either row, whatever ui_lang was sent. Only the history group
        // below changes with the language.
        QCOMPARE(last.value("place_ja").toString(), QStringLiteral("東京都千代田区丸の内"));
        QCOMPARE(last.value("place_en").toString(), QString("Marunouchi, Chiyoda, Tokyo"));
        const Answer days = chat("location_history_days", {{"period", "today"}, {"with_ip", "1"}, {"ui_lang", uiLang}}, token);
        // The ping just made is expected in the first group of the first day. If either list were
        // empty, the chain would end in an empty object and the comparisons would fail.
        const QJsonObject newest =
            days.body.value("days").toArray().first().toObject().value("groups").toArray().first().toObject();
        QCOMPARE(newest.value("place").toString(), place);
        QCOMPARE(newest.value("country_name").toString(), country);
    }
};

// The class carries Q_OBJECT inside a source file, so its generated moc code has to be included
// after the class, at the end of the file.
QUILTA_TEST(DemoServerTest)
#include "test_demo_server.moc"
