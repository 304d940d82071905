// The demo server keeps what the app does and answers in agreement with itself: deletions and
// forwarded copies stay, GIFs and stickers keep their pictures, sent files are filed by kind with
// their voice length, the Site list's visitors and the queue's waiting visitors have conversations
// with history, labels come in the language asked for, stamps are Japan time, signed-up accounts
// get a workspace of their own and the office's colleagues can be written to.
#include "demo_calls.h"
#include "demo_server.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "support_selftest/client_helpers.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
#include <QtCore/QtEndian>
#include <QtNetwork/QHttpMultiPart>
#include <QtTest/QtTest>
#include <QtWebSockets/QWebSocket>

using namespace quilta::test;
using quilta::devserver::DemoCalls;
using quilta::devserver::DemoServer;
using quilta::devserver::DemoWorkspace;

namespace {

// When finish() gives up waiting, both fields keep their defaults: status 0, which no test
// expects, and an empty body. A reply that did not come thus fails a comparison with 200 or 404.
// An answer that isn't a JSON object also gives an empty body, but with its real status.
struct KeptAnswer {
    int status = 0;
    QJsonObject body;
};

// Most significant byte first, as the fields of an MP4 box are: 16 becomes 00 00 00 10. The array
// may start uninitialized because qToBigEndian writes all four bytes.
QByteArray keptBe32(quint32 v) {
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian(v, out.data());
    return out;
}

// A recording's bytes as a recorder writes them: an M4A whose movie header says `ms` long (at a
// 44.1 kHz time scale), or a WAV of 16 kHz mono 16-bit samples.
QByteArray keptM4a(qint64 ms) {
    // The length is given in units of the time scale: 7250 ms becomes 7250 * 44100 / 1000 = 319725
    // units, and 319725 / 44100 is 7.25 s again. Multiplying before dividing keeps the fraction of
    // a second.
    QByteArray mvhd = keptBe32(0) /* version, flags */ + keptBe32(0) + keptBe32(0) + keptBe32(44100) + keptBe32(quint32(ms * 44100 / 1000));
    mvhd += QByteArray(80, '\0');
    // A box's size counts its own eight bytes of size and name. The payload is 5 * 4 + 80 = 100
    // bytes, so `mvhd` says 108 and `moov`, which wraps it, says 116. The inner box has to be
    // complete before the outer size is taken.
    mvhd = keptBe32(quint32(8 + mvhd.size())) + "mvhd" + mvhd;
    const QByteArray moov = keptBe32(quint32(8 + mvhd.size())) + "moov" + mvhd;
    const QByteArray ftyp = keptBe32(16) + "ftypM4A " + keptBe32(0);
    // With 16 bytes of `ftyp` and 72 of `mdat` in front, `moov` starts at offset 88. A reader has
    // to step from box to box by their sizes to reach the length, so a wrong size here would make
    // it miss the header.
    const QByteArray mdat = keptBe32(8 + 64) + "mdat" + QByteArray(64, 'a');
    return ftyp + mdat + moov;  // the header may come after the samples
}

QByteArray keptWav(qint64 ms) {
    const quint32 rate = 16000;
    // 16000 samples a second at two bytes each: 1500 ms gives 1500 * 16000 * 2 / 1000 = 48000
    // bytes. The header states no length in time, so a reader gets it from this size and the byte
    // rate, 48000 / 32000 = 1.5 s.
    const quint32 dataBytes = quint32(ms * rate * 2 / 1000);
    auto le32 = [](quint32 v) {
        QByteArray out(4, Qt::Uninitialized);
        qToLittleEndian(v, out.data());
        return out;
    };
    QByteArray fmt = QByteArray::fromHex("01000100") + le32(rate) + le32(rate * 2) + QByteArray::fromHex("02001000");
    // The RIFF size counts all that follows it: 4 for WAVE, 8 + 16 for the fmt chunk, 8 for the
    // data chunk's header, then the samples, so 36 + 48000 = 48036 for 1500 ms. The samples are
    // zeros, since the tests look at the length and not the sound.
    return "RIFF" + le32(4 + 8 + 16 + 8 + dataBytes) + "WAVE" + "fmt " + le32(16) + fmt + "data" + le32(dataBytes) +
           QByteArray(int(dataBytes), '\0');
}

}  // namespace

// Each test function, and each row of its data, starts with a server, a network manager and a demo
// sign-in made by init(), so a test may delete, send or restart without disturbing the next. The
// helpers turn one request into one KeptAnswer and wait for it. Tests then mostly read a change
// back with a separate request, because an answer that merely echoes the request would not show
// that the server kept anything.
class DemoKeepsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoServer> server;
    // Owns the replies, which finish() makes its children. Declared after `server` so that it is
    // destroyed first, the order cleanup() and restartIn() follow too: no reply outlives the
    // server it came from.
    std::unique_ptr<QNetworkAccessManager> nam;
    // The demo user's sign-in, used by chat() when no bearer is given. restartIn() leaves it as it
    // is, and tests depend on that: after a restart the old token must still answer 200, after a
    // reset 401.
    QByteArray token;

    // Waits with waitFinished()'s default limit of 5 seconds. An HTTP error such as 404 finishes a
    // reply like any other, so its status and JSON come back the same way. The reply belongs to
    // `nam` from the first line on, also when the wait runs out.
    KeptAnswer finish(QNetworkReply* reply) {
        reply->setParent(nam.get());
        KeptAnswer a;
        if (!waitFinished(reply)) return a;
        a.status = statusOf(reply);
        a.body = QJsonDocument::fromJson(reply->readAll()).object();
        return a;
    }
    // An empty bearer leaves the header out, as signIn() needs. Keys and values are
    // percent-encoded one by one, so a separator inside a value can't split the form: the ids
    // [1001] travel as %5B1001%5D, an & in a text as %26.
    KeptAnswer post(const QUrl& url, const QList<QPair<QString, QString>>& form, const QByteArray& bearer) {
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        if (!bearer.isEmpty()) req.setRawHeader("Authorization", "Bearer " + bearer);
        QByteArray body;
        for (const auto& [k, v] : form) {
            if (!body.isEmpty()) body += '&';
            body += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
        }
        return finish(nam->post(req, body));
    }
    // Values keep their JSON type, so an id or a `ref` copied from an earlier answer goes back as
    // it came, number or string, a difference a form field would lose.
    KeptAnswer postJson(const QUrl& url, const QJsonObject& body, const QByteArray& bearer = {}) {
        QNetworkRequest req(url);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!bearer.isEmpty()) req.setRawHeader("Authorization", "Bearer " + bearer);
        return finish(nam->post(req, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    }
    KeptAnswer get(const QUrl& url, const QByteArray& bearer) {
        QNetworkRequest req(url);
        if (!bearer.isEmpty()) req.setRawHeader("Authorization", "Bearer " + bearer);
        return finish(nam->get(req));
    }
    // Puts the action in the query and in the form; `form` is taken by value, so the caller's list
    // stays as it was. An empty `bearer` means the demo user, so tests check that signUp() gave a
    // token before passing it on: an empty one would run the rest of the test as the wrong person.
    KeptAnswer chat(const QString& action, QList<QPair<QString, QString>> form, const QByteArray& bearer = {}) {
        form.prepend({"action", action});
        return post(server->servers().chat().url("modules/chat/api?action=" + action), form,
                    bearer.isEmpty() ? token : bearer);
    }
    // Gives an empty token when the answer holds none. Tests use that both ways: init() requires a
    // token, resetStartsAfresh() requires that a forgotten account gets none.
    QByteArray signIn(const QString& email, const QString& password) {
        const KeptAnswer a = post(server->servers().dorvex().url("system/api/mobile/login.php"),
                              {{"email", email}, {"password", password}, {"platform", "macos"}}, {});
        return a.body.value("token").toString().toUtf8();
    }
    // Signs up with "Create one" (the e-mailed code the server shows) and signs the account in.
    QByteArray signUp(const QString& name, const QString& email) {
        // Each request needs the one before: the start gives `ref` and `qa_code`, the confirmation
        // sends both back, and then the password signs in. A step that fails ends in an empty
        // token. The fixed password is repeated in the restart and reset tests, which sign in with
        // it again, so they have to change together.
        const KeptAnswer started = postJson(server->servers().chat().url("api/public/quilta_account.php?action=signup_start"),
                                            {{"platform", "android"}, {"ui_lang", "en"}, {"kind", "personal"}, {"name", name},
                                             {"email", email}, {"password", "12345678"}, {"terms", "1"}});
        if (started.status != 200) return {};
        const KeptAnswer confirmed = postJson(server->servers().chat().url("api/public/quilta_account.php?action=signup_confirm"),
                                              {{"ref", started.body.value("ref")}, {"code", started.body.value("qa_code")}});
        if (confirmed.status != 200) return {};
        return signIn(email, "12345678");
    }
    // Sends an attachment as the demo user in one multipart request. `cid` is the client's own id
    // for the message, so each file sent in a test gets a different one. An empty `wave` leaves
    // its field out, as for a plain file.
    KeptAnswer sendFile(qint64 conversationId, const QString& cid, const QString& name, const QByteArray& mime,
                    const QByteArray& data, const QString& wave = {}) {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto field = [multipart](const QByteArray& key, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + key + "\""));
            part.setBody(value);
            multipart->append(part);
        };
        field("action", "send_attachment");
        field("conversation_id", QByteArray::number(conversationId));
        field("client_msg_id", cid.toUtf8());
        field("body", "");
        if (!wave.isEmpty()) field("audio_waveform", wave.toUtf8());
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"" + name.toUtf8() + "\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, mime);
        file.setBody(data);
        multipart->append(file);
        QNetworkRequest req(server->servers().chat().url("modules/chat/api?action=send_attachment"));
        req.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = nam->post(req, multipart);
        // Qt reads the parts while the request is being sent, so the multipart has to live as long
        // as the reply. As its child it is freed with it, and the reply in turn with `nam`.
        multipart->setParent(reply);
        return finish(reply);
    }
    // Up to 100 messages, the newest last. A refused or timed-out request gives an empty array
    // too, so a test that must tell an empty conversation from a closed one checks the status of
    // open_conversation itself.
    QJsonArray messagesOf(qint64 conversationId, const QByteArray& bearer = {}) {
        return chat("open_conversation", {{"conversation_id", QString::number(conversationId)}, {"limit", "100"}}, bearer)
            .body.value("messages")
            .toArray();
    }
    // Looks through the demo user's view. An empty object means the message is not there for that
    // user, which is how tests see a deletion with scope me; one deleted for everyone is still
    // found, with `deleted` set.
    QJsonObject messageById(qint64 conversationId, qint64 id) {
        for (const QJsonValue& v : messagesOf(conversationId))
            if (v.toObject().value("id").toInteger() == id) return v.toObject();
        return {};
    }
    // Works on a bootstrap answer the caller already has, so several fields, or the list before
    // and after a change, can be compared. A conversation not in the list gives an empty object.
    QJsonObject listed(const QJsonObject& bootstrap, qint64 id) {
        for (const QJsonValue& v : bootstrap.value("conversations").toArray())
            if (v.toObject().value("id").toInteger() == id) return v.toObject();
        return {};
    }
    // Listens on the realtime channel; the frames land in `frames`.
    std::unique_ptr<QWebSocket> listen(QStringList& frames) {
        // The channel's address and token come from the bootstrap answer, so the demo user has to
        // be signed in. Frames are delivered while an event loop runs, that is during spinUntil()
        // or a further request.
        const QJsonObject realtime = chat("bootstrap", {}).body.value("realtime").toObject();
        auto socket = std::make_unique<QWebSocket>();
        // `frames` is captured by reference and filled for as long as the socket lives. The caller
        // has to declare the list before the socket, as the tests do, so that it is destroyed
        // later.
        connect(socket.get(), &QWebSocket::textMessageReceived, this, [&frames](const QString& t) { frames.append(t); });
        QUrl url(realtime.value("url").toString());
        url.setQuery("token=" + realtime.value("token").toString());
        // Counted before opening, so the wait is for one connection more and an earlier one can't
        // pass for it. Returning before the socket is open could lose the events of the test's
        // first change. A null result tells the caller that it did not open.
        const int open = server->servers().realtime().connections().size();
        socket->open(url);
        if (!server->servers().realtime().waitForOpenCount(open + 1)) return nullptr;
        return socket;
    }
    // The first event of that type in order of arrival, or an empty object, so it serves as a
    // condition for spinUntil(). Later events of the same type are not reached: the one a test
    // expects must come first after listen().
    static QJsonObject eventOf(const QStringList& frames, const QString& type) {
        for (const QString& f : frames) {
            const QJsonObject e = QJsonDocument::fromJson(f.toUtf8()).object();
            if (e.value("type").toString() == type) return e;
        }
        return {};
    }

    // A server started again on the same state folder: as the last run left it.
    void restartIn(const QString& folder, bool reset = false) {
        // The old server has to stop, and so write its state, before the new one reads the folder.
        // URLs taken from the old server may not reach the new one, so tests ask server->servers()
        // for them again after this call.
        nam.reset();
        server.reset();  // a clean stop writes the state
        QFile file(":/demo/workspace.json");
        if (!file.open(QIODevice::ReadOnly)) return;
        server = std::make_unique<DemoServer>(*DemoWorkspace::load(file.readAll(), nullptr), 0);
        server->servers().setLogging(false);
        server->setPeersAnswer(false);
        // The folder is given before `nam` exists, so no request of a test can meet the server
        // without its kept state. `reset` true stands for a start with --reset.
        server->keepStateIn(folder, reset);
        nam = std::make_unique<QNetworkAccessManager>();
    }
    // The raw text, so tests can search it for what must or must not be written. A missing or
    // unreadable file gives an empty array, in which no text is found; where that would prove too
    // little, a test first checks that the file isn't empty.
    static QByteArray keptBytes(const QString& folder) {
        QFile file(QDir(folder).filePath("state.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // QtTest runs this before each test function and each data row, and skips the test when a
    // check in here fails. A test can therefore count on a running server and a valid `token`.
    void init() {
        QFile file(":/demo/workspace.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        auto workspace = DemoWorkspace::load(file.readAll(), &error);
        QVERIFY2(workspace, qPrintable(error));
        server = std::make_unique<DemoServer>(std::move(*workspace), 0);
        QVERIFY(server->ok());
        server->servers().setLogging(false);
        // A peer's reply could arrive between a test's own message and the request that reads it
        // back, and last() would then find the reply. visitorAnswersAsTheVisitor() turns the
        // answers on for itself.
        server->setPeersAnswer(false);
        nam = std::make_unique<QNetworkAccessManager>();
        token = signIn("demo@quilta.test", "quilta-demo");
        QVERIFY(!token.isEmpty());
    }
    // Runs after failed tests too. After a test or a restart that left both pointers null,
    // resetting them does nothing.
    void cleanup() {
        nam.reset();
        server.reset();
    }

    // ---- deletion and forwarding ----

    // Deleted for everyone: the placeholder (and no pin) in every later answer, announced; for me:
    // gone from the user's view only.
    void deletionsAreKept() {
        // The socket has to listen before the deletion, or its event would be missed. The test
        // then follows one message, pinned first, through the answer, the event, a later read, the
        // marks and the list's preview: places where the old text or the pin could remain.
        QStringList frames;
        const auto socket = listen(frames);
        QVERIFY(socket);
        const QJsonObject own = chat("send_message", {{"conversation_id", "101"}, {"body", "Wrong chat, sorry"}}).body.value("message").toObject();
        const qint64 ownId = own.value("id").toInteger();
        QCOMPARE(chat("message_mark_set", {{"message_id", QString::number(ownId)}, {"kind", "pin"}, {"enabled", "1"}}).status, 200);

        // `message_ids` is a JSON array written as text in a form field, so an id of 5001 goes out
        // as [5001]. The answer has to name the deleted ids and carry the placeholder that
        // replaces the message.
        const KeptAnswer gone = chat("delete_messages", {{"conversation_id", "101"},
                                                     {"message_ids", QString("[%1]").arg(ownId)},
                                                     {"scope", "all"},
                                                     {"client", "QUILTA/0.1 macOS"}});
        QCOMPARE(gone.status, 200);
        QCOMPARE(gone.body.value("deleted").toArray(), QJsonArray{ownId});
        QVERIFY(gone.body.value("message_delete").toObject().value("for_everyone").toBool());
        const QJsonObject copy = gone.body.value("messages").toArray().first().toObject();
        QVERIFY(copy.value("deleted").toBool());
        QVERIFY(copy.value("body").toString().isEmpty());
        // The event comes over the socket, apart from the HTTP answer, and may arrive after it;
        // hence the wait.
        QVERIFY(spinUntil([&] { return !eventOf(frames, "message_deleted").isEmpty(); }));
        const QJsonObject event = eventOf(frames, "message_deleted");
        QCOMPARE(event.value("conversation_id").toInteger(), 101);
        QCOMPARE(event.value("message_ids").toArray(), QJsonArray{ownId});
        QCOMPARE(event.value("scope").toString(), QString("all"));

        // minutes later the conversation still holds the placeholder, not the text, and no pin
        const QJsonObject stored = messageById(101, ownId);
        QVERIFY(stored.value("deleted").toBool());
        QVERIFY(!stored.value("is_pinned").toBool());
        QVERIFY(!stored.contains("delete_all_until"));
        for (const QJsonValue& mark : chat("message_marks", {{"conversation_id", "101"}}).body.value("marks").toArray())
            QVERIFY(mark.toObject().value("message_id").toInteger() != ownId);
        QVERIFY(listed(chat("bootstrap", {}).body, 101).value("last_message_preview").toString().startsWith(QString::fromUtf8("🚫")));

        // another's message cannot go for everyone; for me it leaves the user's view
        const qint64 theirs = messagesOf(101).first().toObject().value("id").toInteger();
        // A message that can't be deleted doesn't make the request fail: its id is missing from
        // `deleted` and `failed` has an entry with a text. The message must be unchanged, as the
        // attempt with scope me needs it next.
        const KeptAnswer refused = chat("delete_messages", {{"conversation_id", "101"}, {"message_ids", QString("[%1]").arg(theirs)}, {"scope", "all"}});
        QCOMPARE(refused.body.value("deleted").toArray().size(), 0);
        QVERIFY(!refused.body.value("failed").toArray().first().toObject().value("message").toString().isEmpty());
        QVERIFY(!messageById(101, theirs).value("deleted").toBool());
        const KeptAnswer mine = chat("delete_messages", {{"conversation_id", "101"}, {"message_ids", QString("[%1]").arg(theirs)}, {"scope", "me"}});
        QCOMPARE(mine.body.value("deleted").toArray(), QJsonArray{theirs});
        QVERIFY(messageById(101, theirs).isEmpty());
    }

    // A malformed request (empty list, no list, unknown scope) is told from an unknown
    // conversation by its status: 422 against 404. Message 1001 is a real one of conversation 101,
    // so a request wrongly carried out would be noticed at the end of the test.
    void refusedDeletions_data() {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown conversation") << "999" << "[1001]" << "all" << 404;
        QTest::newRow("no ids") << "101" << "[]" << "all" << 422;
        QTest::newRow("not a list") << "101" << "oops" << "me" << 422;
        QTest::newRow("unknown scope") << "101" << "[1001]" << "everyone" << 422;
        // The request is well formed and gets 200, but conversation 102 doesn't hold message 1001,
        // so the list of deleted ids stays empty.
        QTest::newRow("message of another conversation") << "102" << "[1001]" << "me" << 200;
    }
    void refusedDeletions() {
        QFETCH(QString, conversation);
        QFETCH(QString, ids);
        QFETCH(QString, scope);
        QFETCH(int, status);
        const KeptAnswer a = chat("delete_messages", {{"conversation_id", conversation}, {"message_ids", ids}, {"scope", scope}});
        QCOMPARE(a.status, status);
        QCOMPARE(a.body.value("deleted").toArray().size(), 0);
        QVERIFY(!messageById(101, 1001).isEmpty());  // nothing was deleted
    }

    // A forwarded message arrives in the target conversation (the notes here) as the user's own,
    // with what it carries, and is announced there.
    void forwardedCopiesArrive() {
        QStringList frames;
        const auto socket = listen(frames);
        QVERIFY(socket);
        // The first message of 101 is someone else's, as deletionsAreKept() relies on too, so
        // `is_mine` on the copy shows that a forward makes the message the user's own.
        const QJsonObject original = messagesOf(101).first().toObject();
        const KeptAnswer text = chat("forward_message", {{"message_id", QString::number(original.value("id").toInteger())},
                                                     {"conversation_id", "401"}, {"ui_lang", "en"}});
        QCOMPARE(text.status, 200);
        const QJsonObject last = messagesOf(401).last().toObject();
        QCOMPARE(last.value("body").toString(), original.value("body").toString());
        QVERIFY(last.value("is_mine").toBool());
        QCOMPARE(last.value("id").toInteger(), text.body.value("message").toObject().value("id").toInteger());
        QVERIFY(spinUntil([&] { return eventOf(frames, "message_created").value("conversation_id").toInteger() == 401; }));

        // A file is sent to 103 and forwarded to 102. The copy must have the same `attachment_url`
        // as the original, so both messages point to one stored file.
        const KeptAnswer sent = sendFile(103, "flt-plan", "plan.pdf", "application/pdf", QByteArray(300, 'p'));
        const qint64 fileId = sent.body.value("message").toObject().value("id").toInteger();
        QCOMPARE(chat("forward_message", {{"message_id", QString::number(fileId)}, {"conversation_id", "102"}}).status, 200);
        const QJsonObject fileCopy = messagesOf(102).last().toObject();
        QCOMPARE(fileCopy.value("attachment_name").toString(), QString("plan.pdf"));
        QCOMPARE(fileCopy.value("attachment_kind").toString(), QString("file"));
        QCOMPARE(fileCopy.value("attachment_url").toString(), sent.body.value("message").toObject().value("attachment_url").toString());

        QCOMPARE(chat("forward_message", {{"message_id", "987654"}, {"conversation_id", "401"}}).status, 404);
        QCOMPARE(chat("forward_message", {{"message_id", QString::number(fileId)}, {"conversation_id", "999"}}).status, 404);
        // Comes after the other forwards, which need the message. Once it is deleted for everyone
        // its id is still known, so a forward is refused with 422, where an unknown id gets 404.
        QCOMPARE(chat("delete_messages", {{"conversation_id", "103"}, {"message_ids", QString("[%1]").arg(fileId)}, {"scope", "all"}}).status, 200);
        QCOMPARE(chat("forward_message", {{"message_id", QString::number(fileId)}, {"conversation_id", "401"}}).status, 422);
    }

    // ---- what is sent ----

    void sentMediaKeepsItsPicture_data() {
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QString>("kind");
        QTest::newRow("gif") << "g-1" << "gif";
        QTest::newRow("sticker") << "s-ok" << "sticker";
        QTest::newRow("sticker of the built-in pack") << "s-file-wave" << "sticker";
    }
    void sentMediaKeepsItsPicture() {
        QFETCH(QString, mediaId);
        QFETCH(QString, kind);
        const KeptAnswer sent = chat("send_media", {{"conversation_id", "102"}, {"client_msg_id", "flt-" + mediaId}, {"media_id", mediaId}});
        QCOMPARE(sent.status, 200);
        const QJsonObject stored = messagesOf(102).last().toObject();
        QCOMPARE(stored.value("media_type").toString(), kind);
        QCOMPARE(stored.value("attachment_kind").toString(), QString("image"));
        QVERIFY(!stored.value("media_alt").toString().isEmpty());
        // The address has to be absolute, because the picture is fetched by it alone. The request
        // carries no bearer, so the picture must be served without a sign-in.
        const QUrl picture(stored.value("attachment_url").toString());
        QVERIFY(!picture.isRelative());
        QNetworkReply* reply = nam->get(QNetworkRequest(picture));
        // finish() would read the body as JSON and drop the headers, and the content type is what
        // is checked here. The reply still has to be given to `nam`.
        reply->setParent(nam.get());
        QVERIFY(waitFinished(reply));
        QCOMPARE(statusOf(reply), 200);
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("image/"));
        QCOMPARE(listed(chat("bootstrap", {}).body, 102).value("last_message_preview").toString(),
                 kind == "gif" ? QString("GIF") : QString("Sticker"));
        QCOMPARE(chat("send_media", {{"conversation_id", "102"}, {"client_msg_id", "flt-x"}, {"media_id", "no-such"}}).status, 422);
    }

    // Files are filed by their kind, keep an empty text (the name stays in its own field) and
    // voice notes their length.
    void sentFilesAreFiledByKind_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("mime");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("wave");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("durationMs");
        // A length of 0 stands for none: toInteger() gives 0 both for a `duration_ms` of 0 and for
        // a message without that field, so these rows accept either.
        QTest::newRow("picture") << "photo.png" << QByteArray("image/png") << QByteArray(200, 'i') << "" << "image" << qint64(0);
        QTest::newRow("document") << "terms.pdf" << QByteArray("application/pdf") << QByteArray(200, 'd') << "" << "file" << qint64(0);
        QTest::newRow("clip") << "clip.mp4" << QByteArray("video/mp4") << QByteArray(200, 'v') << "" << "video" << qint64(0);
        // The header made by keptM4a() says 319725 units at 44100 a second, which must come back
        // as 7250 ms. The server has to read this from the bytes, since sendFile() passes no
        // length.
        QTest::newRow("voice note (m4a)") << "audio-1.m4a" << QByteArray("audio/mp4") << keptM4a(7250) << "10,40,80,20" << "audio" << qint64(7250);
        QTest::newRow("voice note (wav)") << "audio-2.wav" << QByteArray("audio/wav") << keptWav(1500) << "5,9" << "audio" << qint64(1500);
        // A hundred letters x are no recording, so there is no length to read; the note must still
        // be accepted and filed as audio.
        QTest::newRow("voice note, unreadable") << "audio-3.m4a" << QByteArray("audio/mp4") << QByteArray(100, 'x') << "5" << "audio" << qint64(0);
    }
    void sentFilesAreFiledByKind() {
        QFETCH(QString, name);
        QFETCH(QByteArray, mime);
        QFETCH(QByteArray, data);
        QFETCH(QString, wave);
        QFETCH(QString, kind);
        QFETCH(qint64, durationMs);
        const KeptAnswer sent = sendFile(103, "flt-" + name, name, mime, data, wave);
        QCOMPARE(sent.status, 200);
        const QJsonObject stored = messagesOf(103).last().toObject();
        QCOMPARE(stored.value("attachment_name").toString(), name);
        QCOMPARE(stored.value("attachment_kind").toString(), kind);
        QCOMPARE(stored.value("body").toString(), QString());
        const QJsonObject media = stored.value("attachment_media").toObject();
        QCOMPARE(media.value("duration_ms").toInteger(), durationMs);
        // The levels go out as text with commas and come back as an array: 10,40,80,20 has three
        // commas and so four values.
        if (!wave.isEmpty()) QCOMPARE(media.value("waveform").toArray().size(), wave.count(',') + 1);
        QVERIFY(listed(chat("bootstrap", {}).body, 103).value("last_message_preview").toString().endsWith(name));
        // the conversation's shared items file it the same way (a picture among the media)
        const QJsonArray shared = chat("conversation_media", {{"conversation_id", "103"}}).body.value("items").toArray();
        QCOMPARE(shared.first().toObject().value("attachment_name").toString(), name);
        QCOMPARE(shared.first().toObject().value("attachment_kind").toString(), kind);
    }

    // ---- visitor chats ----

    void visitorChatsHaveHistory_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("lastText");
        for (const auto& [id, text] : QList<QPair<qint64, QString>>{{9101, "Is the blue model still in stock?"},
                                                                     {9102, "Great, I will wait for the quote."},
                                                                     {9103, "Thank you, all clear now."},
                                                                     {9104, "Could you send the catalogue?"},
                                                                     {9105, "The invoice for lot 77 is attached."}})
            QTest::newRow(qPrintable(QString::number(id))) << id << text;
    }
    void visitorChatsHaveHistory() {
        QFETCH(qint64, id);
        QFETCH(QString, lastText);
        // The list as it was before the test answers the visitor. The last check compares `source`
        // with it: an answer changes the preview, not where the visitor came from.
        const QJsonObject boot = chat("bootstrap", {}).body;
        QCOMPARE(listed(boot, id).value("last_message_preview").toString(), lastText);
        const KeptAnswer open = chat("open_conversation", {{"conversation_id", QString::number(id)}, {"limit", "40"}});
        QCOMPARE(open.status, 200);
        const QJsonArray messages = open.body.value("messages").toArray();
        QVERIFY(messages.size() >= 2);
        QCOMPARE(messages.last().toObject().value("body").toString(), lastText);
        const QJsonObject visitor = messages.last().toObject();
        QCOMPARE(visitor.value("display_kind").toString(), QString("external"));
        QVERIFY(!visitor.value("external_sender").toObject().value("initials").toString().isEmpty());
        // the conversation as opened agrees with the Site list
        const QJsonObject conversation = open.body.value("conversation").toObject();
        QCOMPARE(conversation.value("site_status").toString(), listed(boot, id).value("site_status").toString());
        QCOMPARE(conversation.value("name").toString(), listed(boot, id).value("name").toString());
        QCOMPARE(chat("load_older_messages", {{"conversation_id", QString::number(id)},
                                              {"before_message_id", QString::number(messages.last().toObject().value("id").toInteger())}})
                     .status,
                 200);

        // an answer is kept and shows in the list
        QCOMPARE(chat("send_message", {{"conversation_id", QString::number(id)}, {"body", "Let me check for you."}}).status, 200);
        QCOMPARE(messagesOf(id).last().toObject().value("body").toString(), QString("Let me check for you."));
        const QJsonObject after = listed(chat("bootstrap", {}).body, id);
        QCOMPARE(after.value("last_message_preview").toString(), QString("Let me check for you."));
        QCOMPARE(after.value("source").toString(), listed(boot, id).value("source").toString());
    }

    // A waiting visitor of the queue opens into a conversation with its history, which then takes
    // part in the Site list.
    void queuedVisitorOpensWithHistory() {
        // The entry as it stands before the visitor is opened. It already names the conversation
        // id that opening has to give.
        QJsonObject item;
        for (const QJsonValue& v : chat("external_queue", {}).body.value("items").toArray())
            if (v.toObject().value("thread_id").toInteger() == 501) item = v.toObject();
        QVERIFY(!item.isEmpty());
        QVERIFY(!item.value("is_participant").toBool());
        // The id is known, but the user doesn't take part yet, so reading is refused with 404
        // until external_open has been called.
        QCOMPARE(chat("open_conversation", {{"conversation_id", QString::number(item.value("conversation_id").toInteger())}}).status, 404);

        const KeptAnswer opened = chat("external_open", {{"thread_id", "501"}, {"ui_lang", "en"}});
        QCOMPARE(opened.status, 200);
        const qint64 id = opened.body.value("conversation_id").toInteger();
        QCOMPARE(id, item.value("conversation_id").toInteger());
        QCOMPARE(opened.body.value("conversation").toObject().value("source").toString(), QString("site"));
        const QJsonArray messages = messagesOf(id);
        QCOMPARE(messages.last().toObject().value("body").toString(), QString("Do you deliver on Saturdays?"));
        // the queue and the conversation agree on when the visitor last wrote (to the minute)
        QCOMPARE(item.value("last_message_at").toString().left(15), messages.last().toObject().value("created_at").toString().left(15));
        QCOMPARE(listed(chat("bootstrap", {}).body, id).value("source").toString(), QString("site"));
        // If the thread is still in the queue, it must show the user as taking part; the loop
        // doesn't demand that it stays there.
        for (const QJsonValue& v : chat("external_queue", {}).body.value("items").toArray())
            if (v.toObject().value("thread_id").toInteger() == 501) QVERIFY(v.toObject().value("is_participant").toBool());
    }

    // A visitor who answers does so as the visitor, with the same marks as before.
    void visitorAnswersAsTheVisitor() {
        // Short delays keep the wait brief. After the test's own message the last sender is the
        // demo user, id 1, so the visitor's answer is there once the last sender is someone else.
        // Each look is a full request to the server.
        server->setPeersAnswer(true);
        server->setPeerDelays(5, 5);
        QCOMPARE(chat("send_message", {{"conversation_id", "9101"}, {"body", "Yes, in every size."}}).status, 200);
        QVERIFY(spinUntil([&] { return messagesOf(9101).last().toObject().value("sender_id").toInteger() != 1; }));
        const QJsonObject answer = messagesOf(9101).last().toObject();
        QCOMPARE(answer.value("display_kind").toString(), QString("external"));
        QCOMPARE(answer.value("external_sender").toObject().value("initials").toString(), QString("AS"));
    }

    // ---- languages and stamps ----

    void labelsInTheAskedLanguage_data() {
        // The language is added to the end of the path, so `ui_lang=` must stay the last parameter
        // in both. An unknown code has to be answered in English with status 200, not refused.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("messages");
        const QString types = "api/mobile/notification_prefs.php?product=quilta&ui_lang=";
        const QString notices = "api/mobile/quilta_notify_prefs.php?ui_lang=";
        QTest::newRow("types, Japanese") << types << "jp" << QString::fromUtf8("メッセージ");
        QTest::newRow("types, Portuguese") << types << "pt" << "Mensagens";
        QTest::newRow("types, Spanish") << types << "es" << "Mensajes";
        QTest::newRow("types, English") << types << "en" << "Messages";
        QTest::newRow("types, unknown") << types << "xx" << "Messages";
        QTest::newRow("notices, Japanese") << notices << "jp" << QString::fromUtf8("メッセージ");
        QTest::newRow("notices, Vietnamese") << notices << "vi" << QString::fromUtf8("Tin nhắn");
        QTest::newRow("notices, Chinese") << notices << "zh" << QString::fromUtf8("消息");
        QTest::newRow("notices, Tagalog") << notices << "tl" << "Mga mensahe";
    }
    void labelsInTheAskedLanguage() {
        QFETCH(QString, path);
        QFETCH(QString, lang);
        QFETCH(QString, messages);
        const KeptAnswer a = get(server->servers().dorvex().url(path + lang), token);
        QCOMPARE(a.status, 200);
        QString label;
        for (const QJsonValue& c : a.body.value("categories").toArray())
            if (c.toObject().value("key").toString() == "messages") label = c.toObject().value("label").toString();
        QCOMPARE(label, messages);
        // Finding this English sentence in another language means that a description was left
        // untranslated. English and the unknown code are left out, because there it is the right
        // text.
        if (lang != "en" && lang != "xx") {
            // every category is translated, not only the first
            for (const QJsonValue& c : a.body.value("categories").toArray())
                QVERIFY2(c.toObject().value("description").toString() != QString("When someone mentions you"), qPrintable(lang));
        }
    }

    // The announcements page, its filters, labels and pills come in the language asked for; a
    // card translated into it shows its translation.
    void announcementsInTheAskedLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unread");
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("firstTitle");
        // `firstTitle` depends on the card, not the page: a card without a translation keeps its
        // English title while the labels around it are translated. Just the Portuguese and
        // Japanese rows expect a translated card.
        QTest::newRow("Portuguese") << "pt" << "Comunicados" << QString::fromUtf8("Não lidos") << QString::fromUtf8("Só para você")
                                    << "Reunião geral na sexta";
        QTest::newRow("Japanese") << "jp" << QString::fromUtf8("お知らせ") << QString::fromUtf8("未読") << QString::fromUtf8("あなた宛て")
                                  << QString::fromUtf8("金曜日の全体会議");
        QTest::newRow("English") << "en" << "Announcements" << "Unread" << "Just for you" << "Quarterly all-hands on Friday";
        QTest::newRow("Tagalog") << "tl" << "Mga anunsyo" << "Hindi pa nababasa" << "Para sa iyo lamang" << "Quarterly all-hands on Friday";
        QTest::newRow("Chinese") << "zh" << QString::fromUtf8("公告") << QString::fromUtf8("未读") << QString::fromUtf8("仅限你")
                                 << "Quarterly all-hands on Friday";
        QTest::newRow("Vietnamese") << "vi" << QString::fromUtf8("Thông báo") << QString::fromUtf8("Chưa đọc")
                                    << QString::fromUtf8("Dành riêng cho bạn") << "Quarterly all-hands on Friday";
        QTest::newRow("Spanish") << "es" << "Comunicados" << QString::fromUtf8("No leídos") << "Solo para ti" << "Quarterly all-hands on Friday";
        QTest::newRow("unknown") << "xx" << "Announcements" << "Unread" << "Just for you" << "Quarterly all-hands on Friday";
    }
    void announcementsInTheAskedLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, unread);
        QFETCH(QString, mine);
        QFETCH(QString, firstTitle);
        const KeptAnswer a = get(server->servers().dorvex().url("api/mobile/dorvex/v1/announcements_page.php?ui_lang=" + lang), token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.body.value("title").toString(), title);
        const QJsonObject filters = a.body.value("filters").toObject();
        QString unreadLabel;
        for (const QJsonValue& o : filters.value("read").toArray())
            if (o.toObject().value("value").toString() == "unread") unreadLabel = o.toObject().value("label").toString();
        QCOMPARE(unreadLabel, unread);
        QString individualChip;
        for (const QJsonValue& o : filters.value("scope").toArray())
            if (o.toObject().value("value").toString() == "individual") individualChip = o.toObject().value("label").toString();
        QCOMPARE(individualChip, mine);  // the chip names the scope as the cards' pill does
        const QJsonArray items = a.body.value("items").toArray();
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.first().toObject().value("title").toString(), firstTitle);
        if (lang == "jp") QCOMPARE(items.at(1).toObject().value("title").toString(), QString::fromUtf8("新しい経費ルール"));
        // English labels that must not turn up in a translated answer. For English and the unknown
        // code they are correct, so the loop skips the comparison there.
        QStringList english{"Published", "Everyone", "Action needed"};
        for (const QJsonValue& v : items) {
            const QJsonObject it = v.toObject();
            if (it.value("individual").toBool()) QCOMPARE(it.value("scope_label").toString(), mine);
            if (lang != "en" && lang != "xx") {
                QVERIFY2(!english.contains(it.value("status_label").toString()), qPrintable(it.value("status_label").toString()));
                QVERIFY2(!english.contains(it.value("scope_label").toString()), qPrintable(it.value("scope_label").toString()));
            }
        }
        // A pattern to be filled in: %1$d and %2$d are numbered places, so a translation may
        // change their order but must hold both, or a number would be lost from the sentence.
        const QString summary = a.body.value("labels").toObject().value("seen_by_summary").toString();
        QVERIFY(summary.contains("%1$d") && summary.contains("%2$d"));
        if (lang != "en" && lang != "xx") {
            QVERIFY(summary != QString("%1$d of %2$d read"));
            QVERIFY(a.body.value("labels").toObject().value("empty").toString() != QString("No announcements."));
            QVERIFY(filters.value("labels").toObject().value("search").toString() != QString("Search announcements"));
        }
    }

    // A conversation's own reply mode is stamped in Japan time, as every stamp of the servers.
    void replyModeStampIsJapanTime() {
        const KeptAnswer set = chat("reply_mode_set", {{"scope", "conversation"}, {"conversation_id", "101"}, {"mode", "manual"}});
        QCOMPARE(set.status, 200);
        const QString at = set.body.value("summary").toObject().value("conversations").toObject().value("101").toObject().value("set_at").toString();
        // The text names no time zone. setTimeZone() keeps the digits and changes what they mean:
        // 21:00:00 taken as UTC+9 is 12:00 UTC. A conversion would move the digits instead, and
        // the comparison would test something else.
        QDateTime stamp = QDateTime::fromString(at, "yyyy-MM-dd HH:mm:ss");
        QVERIFY(stamp.isValid());
        stamp.setTimeZone(QTimeZone(9 * 3600));
        // Two minutes leave room for a slow run, yet are far below the 9 * 3600 = 32400 seconds by
        // which a stamp in UTC would be off.
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 120);
    }

    // ---- accounts and the office ----

    // An account made with "Create one" has a workspace of its own: conversations with the
    // colleagues and its notes, no history, no visitors; the demo user's stays as it was.
    void newAccountHasItsOwnWorkspace() {
        const QByteArray bia = signUp("Bia Souza", "bia@quilta.test");
        QVERIFY(!bia.isEmpty());

        const QJsonObject boot = chat("bootstrap", {}, bia).body;
        const qint64 me = boot.value("current_user").toObject().value("id").toInteger();
        QVERIFY(me > 1);
        QCOMPARE(boot.value("current_user").toObject().value("name").toString(), QString("Bia Souza"));
        const QJsonArray conversations = boot.value("conversations").toArray();
        QVERIFY(conversations.size() >= 5);
        qint64 withAiko = 0;
        for (const QJsonValue& v : conversations) {
            const QJsonObject c = v.toObject();
            QVERIFY2(c.value("source").toString().isEmpty(), "no website visitors");
            QVERIFY(!c.contains("last_message_preview"));
            // Picks the direct conversation with colleague 2. Its id belongs to this account's
            // workspace, so it is looked up and not written as a constant like the demo's 101.
            if (c.value("other_user").toObject().value("id").toInteger() == 2) withAiko = c.value("id").toInteger();
        }
        QVERIFY(withAiko > 0);
        QVERIFY(boot.value("external_queue").toObject().isEmpty());
        // 101 exists in the demo workspace, so a 200 here would mean that one account can open
        // another's conversations.
        QCOMPARE(chat("open_conversation", {{"conversation_id", "101"}}, bia).status, 404);
        QVERIFY(chat("open_conversation", {{"conversation_id", QString::number(withAiko)}}, bia).body.value("messages").toArray().isEmpty());

        // what the account does stays in its workspace
        QCOMPARE(chat("send_message", {{"conversation_id", QString::number(withAiko)}, {"body", "Hello from Bia"}}, bia).status, 200);
        QCOMPARE(messagesOf(withAiko, bia).last().toObject().value("body").toString(), QString("Hello from Bia"));
        for (const QJsonValue& v : chat("bootstrap", {}).body.value("conversations").toArray())
            QVERIFY(v.toObject().value("last_message_preview").toString() != QString("Hello from Bia"));
        // The demo user's token still stands for user 1 after the other sign-in. The second demo
        // sign-in below is recognised by visitor 9101, which a new account doesn't have.
        QCOMPARE(chat("bootstrap", {}).body.value("current_user").toObject().value("id").toInteger(), 1);
        QVERIFY(!messagesOf(101).isEmpty());
        // the demo user signed in again still has the demo workspace
        const QByteArray again = signIn("demo@quilta.test", "quilta-demo");
        QCOMPARE(listed(chat("bootstrap", {}, again).body, 9101).value("source").toString(), QString("site"));
    }

    // A new account's first look at Calls and Stories: no calls, nothing missed, no status of its
    // own and none of the demo user's; marking its calls seen leaves the demo user's unseen.
    void newAccountHasNoCallsOrStatus() {
        const QByteArray bia = signUp("Bia Souza", "bia@quilta.test");
        QVERIFY(!bia.isEmpty());
        const QUrl list = server->servers().chat().url("modules/chat_calls/history_v1.php?action=list&limit=30");
        const KeptAnswer demoCalls = get(list, token);
        QCOMPARE(demoCalls.status, 200);
        QVERIFY(!demoCalls.body.value("items").toArray().isEmpty());
        // The demo user must have missed calls to begin with; from 0, the comparison after the
        // other account's `seen` would show nothing.
        const int demoMissed = demoCalls.body.value("missed_unseen_count").toInt();
        QVERIFY(demoMissed > 0);

        const KeptAnswer calls = get(list, bia);
        QCOMPARE(calls.status, 200);
        QVERIFY(calls.body.value("items").toArray().isEmpty());
        QCOMPARE(calls.body.value("missed_unseen_count").toInt(), 0);
        // The new account marks calls seen up to the demo user's newest id. If both shared one
        // history, this would clear the demo user's count as well.
        const qint64 newest = demoCalls.body.value("items").toArray().first().toObject().value("id").toInteger();
        QCOMPARE(postJson(server->servers().chat().url("modules/chat_calls/history_v1.php?action=seen"), {{"through_id", newest}}, bia).status, 200);
        QCOMPARE(get(list, token).body.value("missed_unseen_count").toInt(), demoMissed);

        // Counts the authors marked as the asking user's own: 1 when the user has a status, 0 when
        // there is none.
        const auto ownAuthors = [](const QJsonObject& feed) {
            int mine = 0;
            for (const QJsonValue& a : feed.value("authors").toArray())
                if (a.toObject().value("mine").toBool()) ++mine;
            return mine;
        };
        const KeptAnswer demoFeed = chat("stories_feed", {});
        QCOMPARE(demoFeed.status, 200);
        QCOMPARE(ownAuthors(demoFeed.body), 1);
        const KeptAnswer feed = chat("stories_feed", {}, bia);
        QCOMPARE(feed.status, 200);
        QCOMPARE(ownAuthors(feed.body), 0);
        // Colleagues' stories are shown to the new account too, but what has been seen is kept for
        // each viewer, so here all must be unseen.
        for (const QJsonValue& a : feed.body.value("authors").toArray()) {
            QVERIFY2(a.toObject().value("user_id").toInteger() != 1, "the demo user's status is not the account's");
            for (const QJsonValue& story : a.toObject().value("stories").toArray()) QVERIFY(!story.toObject().value("seen").toBool());
        }
        QVERIFY(!feed.body.value("authors").toArray().isEmpty());  // the colleagues' stories
        // the account's own status is its own
        QCOMPARE(chat("story_create", {{"kind", "text"}, {"text", "Hi, I am new"}, {"bg", "sunset"}}, bia).status, 200);
        QCOMPARE(ownAuthors(chat("stories_feed", {}, bia).body), 1);
        QCOMPARE(ownAuthors(chat("stories_feed", {}).body), 1);
        int demoOwn = 0;
        for (const QJsonValue& a : chat("stories_feed", {}).body.value("authors").toArray())
            if (a.toObject().value("mine").toBool()) demoOwn = int(a.toObject().value("stories").toArray().size());
        QCOMPARE(demoOwn, 1);
    }

    // A new account's "My tasks" are its own: none, where the demo user has theirs.
    void newAccountHasNoTasksOfItsOwn() {
        const QByteArray bia = signUp("Bia Souza", "bia@quilta.test");
        QVERIFY(!bia.isEmpty());
        const QUrl mine = server->servers().dorvex().url("api/mobile/quilta_work.php?action=tasks&tab=mine&ui_lang=en");
        // The demo user's answer is the measure: tasks and a count above 0 there, so the new
        // account's zeros mean separate stores and not an empty demo.
        const KeptAnswer demo = get(mine, token);
        QCOMPARE(demo.status, 200);
        QVERIFY(!demo.body.value("tasks").toArray().isEmpty());
        QVERIFY(demo.body.value("counts").toObject().value("mine").toInt() > 0);
        const KeptAnswer own = get(mine, bia);
        QCOMPARE(own.status, 200);
        QVERIFY(own.body.value("tasks").toArray().isEmpty());
        QCOMPARE(own.body.value("counts").toObject().value("mine").toInt(), 0);
        QCOMPARE(own.body.value("counts").toObject().value("personal").toInt(), 0);
        // and the demo user's are still theirs afterwards
        QCOMPARE(get(mine, token).body.value("counts").toObject().value("mine").toInt(), demo.body.value("counts").toObject().value("mine").toInt());
    }

    // A new account's first request of each module answers its own store, empty or with what a
    // new account starts with, where the demo user's holds the demo's; and what it does lands
    // in its own store (and the other party's), not the demo user's.
    void newAccountStartsEmpty_data() {
        // One row per branch of newAccountStartsEmpty(), so each module meets a new server and a
        // failure is reported by name. The strings have to match the branches exactly: a name
        // without a branch would check nothing beyond the sign-up.
        QTest::addColumn<QString>("module");
        for (const char* module : {"mail", "just for you", "team location", "rail badges", "placed call"})
            QTest::newRow(module) << QString::fromLatin1(module);
    }
    void newAccountStartsEmpty() {
        QFETCH(QString, module);
        const QByteArray bia = signUp("Bia Souza", "bia@quilta.test");
        QVERIFY(!bia.isEmpty());
        const qint64 biaId = chat("bootstrap", {}, bia).body.value("current_user").toObject().value("id").toInteger();
        QVERIFY(biaId > 1);
        auto& dorvex = server->servers().dorvex();
        if (module == "mail") {
            // the mailbox the ticket opens: its own address, one welcome mail
            const auto mailbox = [&](const QByteArray& bearer) {
                // The mail server has tokens of its own. The signed-in account asks for a ticket,
                // and its `ott` is exchanged there without a bearer, so the ticket alone decides
                // whose mailbox opens.
                const KeptAnswer ticket = postJson(dorvex.url("api/mobile/quilta_mail.php"), {{"action", "webmail_ticket"}}, bearer);
                const KeptAnswer exchanged = postJson(server->servers().mail().url("api/mobile/v1/auth/sso/exchange"),
                                                      {{"ott", ticket.body.value("ott")}, {"deviceId", "test-device"}});
                return exchanged.body.value("token").toString().toUtf8();
            };
            const QByteArray demoMail = mailbox(token);
            const QByteArray own = mailbox(bia);
            QVERIFY(!demoMail.isEmpty() && !own.isEmpty());
            const QUrl me = server->servers().mail().url("api/mobile/v1/me");
            const QUrl inbox = server->servers().mail().url("api/mobile/v1/messages?folder=INBOX&page=1&size=50");
            QCOMPARE(get(me, demoMail).body.value("email").toString(), QString("demo@quilta.test"));
            // More than one mail here and exactly one for the new account below: a shared mailbox
            // can't meet both.
            QVERIFY(get(inbox, demoMail).body.value("total").toInt() > 1);
            const QJsonObject mine = get(me, own).body;
            QCOMPARE(mine.value("email").toString(), QString("bia@quilta.test"));
            QCOMPARE(mine.value("accounts").toArray(), QJsonArray{"bia@quilta.test"});
            const QJsonArray mails = get(inbox, own).body.value("messages").toArray();
            QCOMPARE(mails.size(), 1);
            QCOMPARE(mails.first().toObject().value("subject").toString(), QString("Welcome to your QUILTA mailbox"));
            QCOMPARE(get(server->servers().mail().url("api/mobile/v1/accounts"), own).body.value("accounts").toArray().size(), 1);
            // a mail the demo user's mailbox gets stays there
            QCOMPARE(get(server->servers().mail().url("api/mobile/v1/message/1211"), own).status, 404);
        } else if (module == "just for you") {
            const QUrl page = dorvex.url("api/mobile/dorvex/v1/announcements_page.php?ui_lang=en");
            const auto individual = [](const QJsonObject& body) {
                int n = 0;
                for (const QJsonValue& v : body.value("items").toArray()) n += v.toObject().value("individual").toBool();
                return n;
            };
            const KeptAnswer demo = get(page, token);
            QVERIFY(individual(demo.body) > 0);
            const KeptAnswer own = get(page, bia);
            QCOMPARE(own.status, 200);
            QVERIFY(!own.body.value("items").toArray().isEmpty());  // the company's announcements
            QCOMPARE(individual(own.body), 0);
            for (const QJsonValue& v : own.body.value("items").toArray()) QVERIFY(!v.toObject().value("read_by_me").toBool());
            // reading one is the account's own reading
            const qint64 first = own.body.value("items").toArray().first().toObject().value("id").toInteger();
            QCOMPARE(postJson(dorvex.url("api/mobile/dorvex/v1/announcements_page.php"), {{"action", "mark_read"}, {"id", first}}, bia).status, 200);
            // The whole list is compared with the one from before: a reading by the new account
            // stored in the demo user's place would change one of its entries.
            QCOMPARE(get(page, token).body.value("items").toArray(), demo.body.value("items").toArray());
        } else if (module == "team location") {
            // The demo user is allowed and gets items, so the 403 below is about the person asking
            // and not about the request.
            const KeptAnswer demo = chat("location_team", {{"with_ip", "1"}, {"ui_lang", "en"}});
            QCOMPARE(demo.status, 200);
            QVERIFY(!demo.body.value("items").toArray().isEmpty());
            // not the company's administrator: refused with the server's reason, in the asked language
            const KeptAnswer team = chat("location_team", {{"with_ip", "1"}, {"ui_lang", "en"}}, bia);
            QCOMPARE(team.status, 403);
            QVERIFY(team.body.value("items").toArray().isEmpty());
            QCOMPARE(team.body.value("message").toString(), QString("Only your company's administrators can see the team's locations."));
            QVERIFY(chat("location_team", {{"ui_lang", "jp"}}, bia).body.value("message").toString() != team.body.value("message").toString());
            QCOMPARE(chat("location_admin_save", {{"interval_min", "1"}, {"retention_days", "1"}, {"ui_lang", "en"}}, bia).status, 403);
            QCOMPARE(chat("location_user", {{"user_id", "2"}}, bia).status, 403);
            QCOMPARE(chat("location_prefs", {}, bia).body.value("can_view_team").toBool(), false);
            QCOMPARE(chat("location_history_days", {{"period", "30d"}}, bia).status, 200);  // its own history
        } else if (module == "rail badges") {
            const QUrl badges = dorvex.url("api/mobile/menu_badges.php");
            const QJsonObject demo = get(badges, token).body.value("counters").toObject();
            QVERIFY(demo.value("tasks_open").toInt() > 0);
            const QJsonObject own = get(badges, bia).body.value("counters").toObject();
            QCOMPARE(own.value("tasks_open").toInt(), 0);
            // The new account has read nothing, so the badge must equal the number of
            // announcements it can see. Taking that number from the page keeps the test right when
            // a demo announcement is added.
            const int general = int(get(dorvex.url("api/mobile/dorvex/v1/announcements_page.php?ui_lang=en"), bia)
                                        .body.value("items").toArray().size());
            QCOMPARE(own.value("announcements_unread").toInt(), general);
            QVERIFY(own.value("announcements_unread").toInt() != demo.value("announcements_unread").toInt());
        } else if (module == "placed call") {
            // Shortens the time until the colleague declines to 10 ms, set before the call is
            // offered; the other timings keep their defaults.
            DemoCalls::Timing quick;
            quick.declineMs = 10;
            server->calls().setTiming(quick);
            // kDeclines is the user who turns calls down, so the call ends without a second
            // client. The direct conversation with that user is looked up in the new account's own
            // list.
            qint64 withBruno = 0;
            for (const QJsonValue& v : chat("bootstrap", {}, bia).body.value("conversations").toArray())
                if (v.toObject().value("other_user").toObject().value("id").toInteger() == DemoCalls::kDeclines)
                    withBruno = v.toObject().value("id").toInteger();
            QVERIFY(withBruno > 0);
            const int demoCalls = int(server->calls().history().records().size());
            const KeptAnswer offer = post(server->servers().chat().url("modules/chat_calls/api?action=call_offer"),
                                          {{"action", "call_offer"}, {"conversation_id", QString::number(withBruno)}, {"sdp", ""},
                                           {"call_mode", "audio"}}, bia);
            QCOMPARE(offer.status, 200);
            QVERIFY2(offer.body.value("ok").toBool(), qPrintable(offer.body.value("error").toString()));
            QCOMPARE(server->calls().server().lastSession()->caller, biaId);
            QCOMPARE(server->calls().server().lastSession()->callee, DemoCalls::kDeclines);
            QVERIFY(waitUntil([&] { return server->calls().server().lastSession()->status == QLatin1String("declined"); }, 5000));
            const QUrl list = server->servers().chat().url("modules/chat_calls/history_v1.php?action=list&limit=30");
            // Asked for until it appears, since the declined status and the history entry need not
            // come at the same moment.
            QVERIFY(waitUntil([&] { return !get(list, bia).body.value("items").toArray().isEmpty(); }, 5000));
            const QJsonObject call = get(list, bia).body.value("items").toArray().first().toObject();
            QCOMPARE(call.value("conversation_id").toInteger(), withBruno);
            QCOMPARE(int(server->calls().history().records().size()), demoCalls);  // not the demo user's
        }
    }

    // ---- state kept between runs ----

    // Signed-in apps stay signed in, sent messages and accounts made stay; the file is the
    // owner's alone.
    void stateOutlivesARestart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // This folder doesn't exist yet: the server has to make it, and its permissions are
        // checked at the end along with the file's.
        server->keepStateIn(dir.filePath("devserver-state"));
        const QByteArray bia = signUp("Bia Souza", "bia@quilta.test");
        QVERIFY(!bia.isEmpty());
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "Sent before the restart"}}).status, 200);
        qint64 withAiko = 0;
        for (const QJsonValue& v : chat("bootstrap", {}, bia).body.value("conversations").toArray())
            if (v.toObject().value("other_user").toObject().value("id").toInteger() == 2) withAiko = v.toObject().value("id").toInteger();
        QCOMPARE(chat("send_message", {{"conversation_id", QString::number(withAiko)}, {"body", "Bia before the restart"}}, bia).status, 200);
        // Sent after the text message, so the last message of 101 is this file after the restart,
        // while the text is searched for by its body.
        QCOMPARE(sendFile(101, "kept-file-1", "notes.pdf", "application/pdf", "%PDF-1.4 kept across a restart").status, 200);
        const QUrl chatBefore = server->servers().chatUrl();
        // the missed calls seen
        const QUrl calls = server->servers().chat().url("modules/chat_calls/history_v1.php?action=list&limit=30");
        const QJsonObject history = get(calls, token).body;
        // There must be missed calls before they are marked seen, or the 0 after the restart would
        // prove nothing. `through_id` is the newest call's id, passed on as the JSON value it came
        // in.
        QVERIFY(history.value("missed_unseen_count").toInt() > 0);
        QCOMPARE(postJson(server->servers().chat().url("modules/chat_calls/history_v1.php?action=seen"),
                          {{"through_id", history.value("items").toArray().first().toObject().value("id")}}, token).status, 200);

        restartIn(dir.filePath("devserver-state"));
        QVERIFY(server);
        QCOMPARE(chat("bootstrap", {}).status, 200);  // the first run's token
        QJsonObject kept;
        for (const QJsonValue& v : messagesOf(101))
            if (v.toObject().value("body").toString() == QString("Sent before the restart")) kept = v.toObject();
        QVERIFY(!kept.isEmpty());
        // a file sent before opens again, at this run's address
        const QJsonObject file = messagesOf(101).last().toObject();
        QCOMPARE(file.value("attachment_name").toString(), QString("notes.pdf"));
        // The message was stored by a server that may have had another port. The address in the
        // answer must begin with this run's, or the file could not be fetched.
        const QUrl at(file.value("attachment_url").toString());
        QVERIFY2(at.toString().startsWith(server->servers().chatUrl().toString()), qPrintable(at.toString()));
        QVERIFY(chatBefore != server->servers().chatUrl() || at.port() == chatBefore.port());
        QNetworkRequest fetch(at);
        // The file is fetched with the first run's token and read raw, because finish() would
        // parse it as JSON. Equal bytes show that the content was kept and not just the name.
        fetch.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* bytes = nam->get(fetch);
        bytes->setParent(nam.get());
        QVERIFY(waitFinished(bytes));
        QCOMPARE(bytes->readAll(), QByteArray("%PDF-1.4 kept across a restart"));
        const QJsonObject boot = chat("bootstrap", {}, bia).body;
        QCOMPARE(boot.value("current_user").toObject().value("name").toString(), QString("Bia Souza"));
        QCOMPARE(messagesOf(withAiko, bia).last().toObject().value("body").toString(), QString("Bia before the restart"));
        QCOMPARE(chat("open_conversation", {{"conversation_id", "101"}}, bia).status, 404);  // still apart
        const QJsonObject historyAfter = get(server->servers().chat().url("modules/chat_calls/history_v1.php?action=list&limit=30"), token).body;
        QCOMPARE(historyAfter.value("items").toArray().size(), history.value("items").toArray().size());
        QCOMPARE(historyAfter.value("missed_unseen_count").toInt(), 0);
        // The password still works after the restart, though the last check says it isn't in the
        // file as plain text. The address stays taken too: signing up with it again gets 409.
        QVERIFY(!signIn("bia@quilta.test", "12345678").isEmpty());
        QCOMPARE(postJson(server->servers().chat().url("api/public/quilta_account.php?action=signup_start"),
                          {{"platform", "android"}, {"ui_lang", "en"}, {"kind", "personal"}, {"name", "Bia"},
                           {"email", "bia@quilta.test"}, {"password", "12345678"}, {"terms", "1"}}).status, 409);
        // a new message of the second run gets an id of its own
        const qint64 sent = chat("send_message", {{"conversation_id", "101"}, {"body", "After"}}).body.value("message").toObject().value("id").toInteger();
        QVERIFY(sent > messagesOf(101).at(messagesOf(101).size() - 2).toObject().value("id").toInteger());

        // owner-only, and no password in it
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(int(QFileInfo(dir.filePath("devserver-state/state.json")).permissions() & others), 0);
        QCOMPARE(int(QFileInfo(dir.filePath("devserver-state")).permissions() & others), 0);
        // Written out first, so the search covers the file as it stands after all requests. The
        // check for an empty file matters: no text is found in one, and the password check would
        // pass without having looked at anything.
        QVERIFY(server->saveStateNow());
        QVERIFY(!keptBytes(dir.filePath("devserver-state")).isEmpty());
        QVERIFY(!keptBytes(dir.filePath("devserver-state")).contains("12345678"));
    }

    // The demo user's mailbox token, as the mail page gets it.
    QByteArray mailToken() {
        // The same two steps as in newAccountStartsEmpty(). Callers get a new token after a
        // restart, so what they test is the kept mailbox and not a kept mail session.
        const KeptAnswer ticket = postJson(server->servers().dorvex().url("api/mobile/quilta_mail.php"), {{"action", "webmail_ticket"}}, token);
        return postJson(server->servers().mail().url("api/mobile/v1/auth/sso/exchange"), {{"ott", ticket.body.value("ott")}, {"deviceId", "test-device"}})
            .body.value("token")
            .toString()
            .toUtf8();
    }
    // The helpers here stand under `private slots`. QtTest runs the slots there that return
    // nothing and take no arguments, so a helper in this place needs a return value or a
    // parameter, or it would be run as a test.
    QUrl mailUrl(const QString& path) { return server->servers().mail().url("api/mobile/v1/" + path); }
    QJsonArray mailsIn(const QString& folder, const QByteArray& mail) {
        return get(mailUrl("messages?folder=" + folder + "&page=1&size=200"), mail).body.value("messages").toArray();
    }
    // An empty object when no mail has the subject; its `uid` then reads as 0. The tests give each
    // mail they write a different subject, so the first match will do.
    static QJsonObject mailBySubject(const QJsonArray& mails, const QString& subject) {
        for (const QJsonValue& v : mails)
            if (v.toObject().value("subject").toString() == subject) return v.toObject();
        return {};
    }
    // A multipart chat action with these fields (the action first) and a file part when `file`
    // names one.
    KeptAnswer chatParts(const QByteArray& action, const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& file = {},
                         const QByteArray& data = {}) {
        auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        auto part = [multipart](const QByteArray& disposition, const QByteArray& body) {
            QHttpPart p;
            p.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            p.setBody(body);
            multipart->append(p);
        };
        // The action goes in front of the other fields and is in the query as well, as in chat().
        // The request is signed with the demo user's token.
        part("form-data; name=\"action\"", action);
        for (const auto& [k, v] : fields) part("form-data; name=\"" + k + "\"", v);
        if (!file.isEmpty()) part("form-data; name=\"" + file + "\"; filename=\"blob\"", data);
        QNetworkRequest req(server->servers().chat().url("modules/chat/api?action=" + QString::fromLatin1(action)));
        req.setRawHeader("Authorization", "Bearer " + token);
        QNetworkReply* reply = nam->post(req, multipart);
        multipart->setParent(reply);
        return finish(reply);
    }
    // A text story posted by the demo user, as the story editor posts it; its id.
    qint64 postStory(const QString& text) {
        // Gives 0 when the answer has no story, which is why changeStores() asks for an id above
        // 0.
        return chatParts("story_create", {{"text", text.toUtf8()}, {"bg", "ocean"}, {"font", "sans"}, {"audience", "all"}})
            .body.value("story")
            .toObject()
            .value("id")
            .toInteger();
    }
    QJsonObject storyById(qint64 id) {
        for (const QJsonValue& a : chat("stories_feed", {}).body.value("authors").toArray())
            for (const QJsonValue& v : a.toObject().value("stories").toArray())
                if (v.toObject().value("id").toInteger() == id) return v.toObject();
        return {};
    }
    QJsonObject taskById(qint64 id) {
        return get(server->servers().dorvex().url(QString("api/tasks.php?id=%1").arg(id)), token).body.value("task").toObject();
    }
    // The things a person does in the stores beside the conversations, each checked after a
    // restart by `storesKept`; the values it needs are in `marks`.
    void changeStores(QHash<QString, qint64>& marks) {
        // A failed check in here ends this function, not the test that called it, so callers ask
        // QTest::currentTestFailed() before they go on. `marks` holds numbers: ids fit directly, a
        // bool is kept as 0 or 1.
        const QByteArray mail = mailToken();
        QVERIFY(!mail.isEmpty());
        QCOMPARE(post(mailUrl("send"), {{"to", "aiko@vareno.example"}, {"subject", "Sent before the restart"}, {"body", "Kept"}}, mail).status, 200);
        // Whichever state the first mail is in, it is turned to the other. Its earlier state is
        // stored and storesKept() expects the opposite, so the test doesn't depend on the demo
        // data.
        const QJsonObject first = mailsIn("INBOX", mail).first().toObject();
        marks.insert("read mail", first.value("uid").toInteger());
        marks.insert("was unread", first.value("unread").toBool());
        QCOMPARE(postJson(mailUrl("action"), {{"op", first.value("unread").toBool() ? "read" : "unread"}, {"uid", first.value("uid")}, {"folder", "INBOX"}}, mail).status, 200);
        // The second mail, not the first: archiving takes it out of the inbox, where storesKept()
        // will look for the first one.
        const QJsonObject second = mailsIn("INBOX", mail).at(1).toObject();
        marks.insert("archived mail", second.value("uid").toInteger());
        QCOMPARE(postJson(mailUrl("action"), {{"op", "archive"}, {"uid", second.value("uid")}, {"folder", "INBOX"}}, mail).status, 200);
        QCOMPARE(postJson(mailUrl("folders"), {{"name", "Kept folder"}}, mail).status, 200);
        QCOMPARE(postJson(mailUrl("draft"), {{"to", "bruno@vareno.example"}, {"subject", "Draft before the restart"}, {"body", "Half"}}, mail).status, 200);

        const qint64 story = postStory("Posted before the restart");
        QVERIFY(story > 0);
        marks.insert("story", story);
        // The first story of someone else that hasn't been seen; `theirs == 0` keeps later ones
        // from replacing it. It has to be unseen, or `seen` after the restart would not be the
        // doing of the story_view below.
        qint64 theirs = 0;
        for (const QJsonValue& a : chat("stories_feed", {}).body.value("authors").toArray())
            for (const QJsonValue& v : a.toObject().value("stories").toArray())
                if (!a.toObject().value("mine").toBool() && !v.toObject().value("seen").toBool() && theirs == 0) theirs = v.toObject().value("id").toInteger();
        QVERIFY(theirs > 0);
        marks.insert("viewed story", theirs);
        QCOMPARE(chat("story_view", {{"story_id", QString::number(theirs)}}).status, 200);

        const QJsonArray tasks = get(server->servers().dorvex().url("api/tasks.php"), token).body.value("tasks").toArray();
        qint64 task = 0;
        for (const QJsonValue& v : tasks)
            if (task == 0 && v.toObject().value("status").toString() == "todo") task = v.toObject().value("id").toString().toLongLong();
        QVERIFY(task > 0);
        marks.insert("task", task);
        QCOMPARE(post(server->servers().dorvex().url("api/tasks.php"), {{"action", "update_status"}, {"task_id", QString::number(task)}, {"status", "done"}}, token).status, 200);

        QCOMPARE(chat("translation_prefs_set", {{"scope", "global"}, {"auto", "1"}, {"target_lang", "ja"}}).status, 200);
        // Empty before the acknowledgement, so a stamp found after the restart must come from it.
        QVERIFY(chat("location_prefs", {}).body.value("notice_ack_at").toString().isEmpty());
        QCOMPARE(chat("location_notice_ack", {}).status, 200);
        QCOMPARE(chat("website_lead", {{"conversation_id", "9101"}, {"op", "status"}, {"status", "approved"}}).status, 200);

        // Begun with 10 bytes announced and none sent, and left open across the restart.
        // storesKept() sends the bytes and finishes it.
        const KeptAnswer begun = chat("upload_begin", {{"conversation_id", "101"}, {"client_msg_id", "kept-upload-1"}, {"size", "10"}, {"name", "big.bin"}, {"mime", "application/octet-stream"}});
        QCOMPARE(begun.status, 200);
        // `marks` holds numbers, so the prefix of eight characters is cut off: demo-up-3 is kept
        // as 3. storesKept() puts it back; both places need the same prefix.
        marks.insert("upload", begun.body.value("upload_id").toString().mid(QString("demo-up-").size()).toLongLong());
    }
    void storesKept(const QHash<QString, qint64>& marks) {
        // Checks what changeStores() did, store by store. It also makes a new mail, story and
        // upload, to see that ids go on from the kept ones instead of starting again.
        const QByteArray mail = mailToken();
        QVERIFY(!mail.isEmpty());
        QVERIFY(!mailBySubject(mailsIn("INBOX.Sent", mail), "Sent before the restart").isEmpty());
        QVERIFY(!mailBySubject(mailsIn("INBOX.Drafts", mail), "Draft before the restart").isEmpty());
        bool readKept = false, archivedKept = false;
        // The mail is found by its uid, and `unread` must be the opposite of what it was. If it
        // isn't in the inbox at all, `readKept` stays false and the test fails too.
        for (const QJsonValue& v : mailsIn("INBOX", mail))
            if (v.toObject().value("uid").toInteger() == marks.value("read mail")) readKept = v.toObject().value("unread").toBool() != bool(marks.value("was unread"));
        for (const QJsonValue& v : mailsIn("INBOX.Archive", mail)) archivedKept = archivedKept || v.toObject().value("uid").toInteger() == marks.value("archived mail");
        QVERIFY(readKept);
        QVERIFY(archivedKept);
        bool folderKept = false;
        for (const QJsonValue& v : get(mailUrl("folders"), mail).body.value("tags").toArray()) folderKept = folderKept || v.toObject().value("name").toString() == "Kept folder";
        QVERIFY(folderKept);
        // a mail sent now has a uid of its own
        QCOMPARE(post(mailUrl("send"), {{"to", "aiko@vareno.example"}, {"subject", "Sent after"}, {"body", "New"}}, mail).status, 200);
        // With a counter that began again, the new mail could share its uid with a kept one. Both
        // are found by subject, so the order of the folder doesn't matter.
        QVERIFY(mailBySubject(mailsIn("INBOX.Sent", mail), "Sent after").value("uid").toInteger() >
                mailBySubject(mailsIn("INBOX.Sent", mail), "Sent before the restart").value("uid").toInteger());

        const QJsonObject story = storyById(marks.value("story"));
        QCOMPARE(story.value("text").toString(), QString("Posted before the restart"));
        QCOMPARE(story.value("status").toString(), QString("ready"));
        QVERIFY(storyById(marks.value("viewed story")).value("seen").toBool());
        QVERIFY(postStory("Posted after") > marks.value("story"));

        QCOMPARE(taskById(marks.value("task")).value("status").toString(), QString("done"));

        const QJsonObject global = chat("translation_prefs", {}).body.value("summary").toObject().value("global").toObject();
        QVERIFY2(global.value("auto").toBool(), qPrintable(QJsonDocument(global).toJson()));
        QCOMPARE(global.value("target_lang").toString(), QString("ja"));
        QVERIFY(!chat("location_prefs", {}).body.value("notice_ack_at").toString().isEmpty());  // the notice is not shown again

        const QJsonObject lead = chat("website_profile", {{"conversation_id", "9101"}}).body.value("lead").toObject();
        QCOMPARE(lead.value("pre_registration").toObject().value("status").toString(), QString("approved"));

        // the upload in pieces goes on where it stopped and ends in a message
        const QString upload = QString("demo-up-%1").arg(marks.value("upload"));
        // Ten bytes from offset 0 are the whole size announced before the restart, so the upload
        // can be finished right after. The message must appear in 101, the conversation named when
        // it was begun.
        QCOMPARE(chatParts("upload_chunk", {{"upload_id", upload.toUtf8()}, {"offset", "0"}}, "chunk", "0123456789").status, 200);
        const KeptAnswer done = chat("upload_finish", {{"upload_id", upload}});
        QCOMPARE(done.status, 200);
        QCOMPARE(messagesOf(101).last().toObject().value("attachment_name").toString(), QString("big.bin"));
        QVERIFY(chat("upload_begin", {{"conversation_id", "101"}, {"client_msg_id", "kept-upload-2"}, {"size", "10"}}).body.value("upload_id").toString() != upload);
    }

    // What the person did in the mailbox, stories, tasks, settings, the Site list and an upload in
    // pieces is there after a restart; --reset forgets it.
    void storesOutliveARestart() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        server->keepStateIn(dir.path());
        QHash<QString, qint64> marks;
        changeStores(marks);
        // Without this, a failed change would bring further failures from storesKept(), which
        // looks for values that were not stored.
        if (QTest::currentTestFailed()) return;
        restartIn(dir.path());
        storesKept(marks);
        if (QTest::currentTestFailed()) return;
        // a story's kept text is the owner's alone, and a restart after the reset has none of it
        QVERIFY(keptBytes(dir.path()).contains("Posted before the restart"));
        restartIn(dir.path(), true);
        // A reset makes the first run's token worthless, so a new one is needed before the stores
        // can be asked.
        token = signIn("demo@quilta.test", "quilta-demo");
        QVERIFY(storyById(marks.value("story")).isEmpty());
        QCOMPARE(taskById(marks.value("task")).value("status").toString(), QString("todo"));
        QVERIFY(mailBySubject(mailsIn("INBOX.Sent", mailToken()), "Sent before the restart").isEmpty());
        QVERIFY(!keptBytes(dir.path()).contains("Posted before the restart"));
    }

    // A store whose kept part is damaged or of another version starts afresh alone: the others,
    // and the conversations, come back.
    void aDamagedStoreStartsAfreshAlone_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QJsonValue>("entry");
        // Each entry takes the place of one store in the file. Some are wrong as a whole (another
        // version, a number in place of an object), others have version 1 and a wrong type inside,
        // so both the wrapper and its content have to be checked on reading.
        QTest::newRow("mail of another version") << "mail" << QJsonValue(QJsonObject{{"version", 99}, {"state", QJsonObject{}}});
        QTest::newRow("mail damaged") << "mail" << QJsonValue(QJsonObject{{"version", 1}, {"state", QJsonObject{{"mails", 3}}}});
        QTest::newRow("tasks not an object") << "tasks" << QJsonValue(7);
        QTest::newRow("stories damaged") << "stories" << QJsonValue(QJsonObject{{"version", 1}, {"state", QJsonObject{{"authors", "x"}}}});
    }
    void aDamagedStoreStartsAfreshAlone() {
        QFETCH(QString, store);
        QFETCH(QJsonValue, entry);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        server->keepStateIn(dir.path());
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "Sent before the restart"}}).status, 200);
        QHash<QString, qint64> marks;
        changeStores(marks);
        if (QTest::currentTestFailed()) return;
        // Stopped before the file is changed by hand, as the stop writes the state and would
        // overwrite the change.
        nam.reset();
        server.reset();
        QJsonObject state = QJsonDocument::fromJson(keptBytes(dir.path())).object();
        // toObject() gives a copy, so the changed `stores` has to be put back into `state` before
        // that is written.
        QJsonObject stores = state.value("stores").toObject();
        stores.insert(store, entry);
        state.insert("stores", stores);
        QFile file(QDir(dir.path()).filePath("state.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(state).toJson());
        file.close();
        restartIn(dir.path());
        QCOMPARE(messagesOf(101).last().toObject().value("body").toString(), QString("Sent before the restart"));
        QCOMPARE(taskById(marks.value("task")).value("status").toString(), QString(store == "tasks" ? "todo" : "done"));
        QCOMPARE(storyById(marks.value("story")).isEmpty(), store == "stories");
        QCOMPARE(mailBySubject(mailsIn("INBOX.Sent", mailToken()), "Sent before the restart").isEmpty(), store == "mail");
    }

    // A file kept by a server that kept no stores yet is read: the stores start afresh.
    void aStateWithoutStoresIsRead() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        server->keepStateIn(dir.path());
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "Sent before the restart"}}).status, 200);
        nam.reset();
        server.reset();
        QJsonObject state = QJsonDocument::fromJson(keptBytes(dir.path())).object();
        // With the key gone and the rest as it was, the first run's sign-in and messages must be
        // read as usual, and the feed must hold the demo's stories instead of being empty.
        state.remove("stores");
        QFile file(QDir(dir.path()).filePath("state.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(state).toJson());
        file.close();
        restartIn(dir.path());
        QCOMPARE(chat("bootstrap", {}).status, 200);
        QCOMPARE(messagesOf(101).last().toObject().value("body").toString(), QString("Sent before the restart"));
        QVERIFY(!chat("stories_feed", {}).body.value("authors").toArray().isEmpty());
    }

    // Changes are written a little later, several in one write, not at every request.
    void stateIsWrittenAfterAPause() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Ten minutes, far longer than the test runs, so no delayed write can come in between. Set
        // before keepStateIn(), so that it holds from the first change.
        server->setStateDelayMs(600000);
        server->keepStateIn(dir.path());
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "Not written yet"}}).status, 200);
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "Nor this"}}).status, 200);
        // The file may be missing or hold an earlier state: keptBytes() gives an empty array for
        // the first, and the text is absent in both.
        QVERIFY(!keptBytes(dir.path()).contains("Not written yet"));
        QVERIFY(server->saveStateNow());
        QVERIFY(keptBytes(dir.path()).contains("Not written yet") && keptBytes(dir.path()).contains("Nor this"));
    }

    // --reset forgets the kept state: the last run's sign-ins, messages and accounts are gone.
    void resetStartsAfresh() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        server->keepStateIn(dir.path());
        QVERIFY(!signUp("Bia Souza", "bia@quilta.test").isEmpty());
        QCOMPARE(chat("send_message", {{"conversation_id", "101"}, {"body", "Forgotten by the reset"}}).status, 200);
        restartIn(dir.path(), true);
        QCOMPARE(chat("bootstrap", {}).status, 401);
        QVERIFY(signIn("bia@quilta.test", "12345678").isEmpty());
        // Signing in again has to come before reading: with the refused token messagesOf() would
        // be empty and the loop would check nothing.
        token = signIn("demo@quilta.test", "quilta-demo");
        for (const QJsonValue& v : messagesOf(101)) QVERIFY(v.toObject().value("body").toString() != QString("Forgotten by the reset"));
        QVERIFY(!keptBytes(dir.path()).contains("Forgotten by the reset"));
    }

    // A kept file that cannot be used: the server starts afresh (and writes a good one).
    void damagedStateStartsAfresh_data() {
        QTest::addColumn<QByteArray>("content");
        // The rows go from the outside in: text cut off in the middle, nothing at all, another
        // format number, valid JSON that isn't an object, and format 1 with wrong types in its
        // fields.
        QTest::newRow("not JSON") << QByteArray("{\"format\": 1, \"sessions\": [tru");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("another format") << QByteArray("{\"format\": 99}");
        QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
        QTest::newRow("wrong shapes") << QByteArray("{\"format\": 1, \"sessions\": 7, \"workspace\": [], \"accounts\": {\"a\": 1}, "
                                                    "\"auth\": \"x\", \"reactions\": null}");
        // Not a content but a mark for the test, which makes a folder named state.json, so that
        // opening it as a file fails.
        QTest::newRow("unreadable") << QByteArray("folder");
    }
    void damagedStateStartsAfresh() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (content == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("state.json"));  // there, but no file to read
        } else {
            QFile file(dir.filePath("state.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // The server from init() was not given this folder, so its stop leaves the prepared file
        // as it is.
        restartIn(dir.path());
        QCOMPARE(chat("bootstrap", {}).status, 401);  // the earlier token means nothing now
        token = signIn("demo@quilta.test", "quilta-demo");
        QVERIFY(!token.isEmpty());
        QVERIFY(!messagesOf(101).isEmpty());
        // Where a folder stands in the file's place, no write is asked for. In the other rows the
        // bad file must be replaced by one of format 1.
        if (content != "folder") {
            QVERIFY(server->saveStateNow());
            QCOMPARE(QJsonDocument::fromJson(keptBytes(dir.path())).object().value("format").toInt(), 1);
        }
    }

    // The office's colleagues are people of the chat: tapping one opens the direct conversation.
    void officeColleaguesOpenADirectChat_data() {
        QTest::addColumn<qint64>("userId");
        QTest::newRow("a desk's colleague") << qint64(1000);
        QTest::newRow("the last desk") << qint64(1059);
        QTest::newRow("a factory worker") << qint64(5003);
    }
    void officeColleaguesOpenADirectChat() {
        QFETCH(qint64, userId);
        const QString id = QString::number(userId);
        // The id goes out under three names; the second request below gives `user_id` alone and
        // must reach the same conversation, not make another for the same person.
        const KeptAnswer open = chat("open_conversation", {{"user_id", id}, {"target_user_id", id}, {"other_user_id", id},
                                                       {"limit", "40"}, {"full_messages", "1"}});
        QCOMPARE(open.status, 200);
        const QJsonObject conversation = open.body.value("conversation").toObject();
        QVERIFY(conversation.value("id").toInteger() > 0);
        QCOMPARE(conversation.value("other_user").toObject().value("id").toInteger(), userId);
        QVERIFY(!conversation.value("name").toString().isEmpty());
        // the same conversation the second time
        QCOMPARE(chat("open_conversation", {{"user_id", id}}).body.value("conversation").toObject().value("id").toInteger(),
                 conversation.value("id").toInteger());
        QCOMPARE(chat("open_conversation", {{"user_id", "1999"}}).status, 404);  // nobody sits there
    }
};

// Registers the class before main() runs, under the text of its name, so `--class DemoKeepsTest`
// finds it and renaming the class changes that flag. The moc file is included below because a
// class with Q_OBJECT in a .cpp needs its generated code compiled where the class is visible.
QUILTA_TEST(DemoKeepsTest)
#include "test_demo_keeps.moc"
