// The "open_conversation" message cache and the cached business-server reads.
#include "api_test_env.h"
#include "support/wait_until.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <memory>

using namespace quilta;
using namespace quilta::test;

namespace {

// The id is passed as text but stored as a number, the way the replies carry it; a text that is no
// number would become 0.
QJsonObject msg(const QString& id, const QString& text) { return QJsonObject{{"id", id.toLongLong()}, {"text", text}}; }

// A cached reply: the ids in order, the changed messages, and the revisions to send back.
QJsonObject cachedReply(const QStringList& ids, const QJsonArray& delta, const QJsonObject& revisions) {
    // Ids are numbers in this list, while the revisions use them as keys and therefore as text.
    // The client has to match the two forms.
    QJsonArray idList;
    for (const QString& id : ids) idList.append(id.toLongLong());
    return QJsonObject{{"ok", true}, {"message_ids", idList}, {"messages_delta", delta}, {"message_revisions", revisions}};
}

// An id of 0 is allowed here but keeps the message cache out of the call, as a later test shows.
ApiParams open(qint64 conversation) { return ApiParams{{QStringLiteral("conversation_id"), conversation}}; }

QStringList textsOf(const QJsonObject& reply) {
    QStringList out;
    // A missing "messages" key gives an empty list, and an entry without a text gives an empty
    // string, so the length of the result still shows how many entries there were.
    for (const QJsonValue& m : reply.value(QStringLiteral("messages")).toArray()) out.append(m.toObject().value(QStringLiteral("text")).toString());
    return out;
}

const QString kOpen = QStringLiteral("open_conversation");

// A server message with most of what a record reads, without its conversation.
QJsonObject fullMsg(qint64 id, const QString& body) {
    // The map leaves out the conversation, so a record can learn it just from the request or from
    // the rest of the reply. The types are mixed on purpose: sender_id is text, is_pinned is a
    // number, and the reactions hold a map next to a plain string. The key with the underscore
    // must not influence a record read from a server.
    return QJsonObject{{"id", id},
                       {"sender_id", "12"},
                       {"sender", QJsonObject{{"name", "Ana"}, {"avatar_url", "/a.png"}}},
                       {"body", body},
                       {"created_at", "2026-01-02 03:04:05"},
                       {"attachment", QJsonObject{{"url", "/f/1.jpg"}, {"mime", "image/jpeg"}, {"scan", QJsonObject{{"ok", true}}}}},
                       {"reactions", QJsonArray{QJsonObject{{"emoji", "👍"}, {"count", 2}}, "👍"}},
                       {"is_pinned", 1},
                       {"_send_state", "failed"}};
}

// The records the engine read from a reply map before: its "messages" maps, one by one.
QList<Message> recordsOf(const QJsonObject& reply, qint64 conversationId) {
    // The reference for the fast reading: each map goes through Message::fromJson one at a time.
    // Entries that are no maps are skipped, so a list such as [1, "x"] gives no records.
    QList<Message> out;
    for (const QJsonValue& v : reply.value(QStringLiteral("messages")).toArray())
        if (v.isObject()) out.append(Message::fromJson(v.toObject(), conversationId));
    return out;
}

// Starts a cached read and keeps its outcome, for callers that cannot wait where they start it.
struct CachedRead {
    bool done = false;
    bool cachedInsideStart = false;  // the saved copy was handed over before the start returned
    // True just while startRead is still inside its call. A saved copy handed over in that time
    // sets cachedInsideStart, which the tests use to tell an immediate call from one made by the
    // event loop.
    bool starting = false;
    int cachedCalls = 0;
    QJsonObject reply;
    // Stays empty unless the read ended with an ApiException.
    QString error;
};

// The path and the shared result are taken by value, so they live in the coroutine's frame and
// stay valid after the caller has returned.
QCoro::Task<void> readInto(QString path, std::shared_ptr<CachedRead> out) {
    // Named, not a temporary: GCC 12 destroys a temporary passed to a coroutine inside a
    // co_await expression twice.
    std::function<void(const QJsonObject&)> onCached = [out](const QJsonObject&) {
        ++out->cachedCalls;
        if (out->starting) out->cachedInsideStart = true;
    };
    try {
        out->reply = co_await Api::I().dorvexGetCached(path, std::move(onCached));
    } catch (const ApiException& e) {
        out->error = e.message();
    }
    // Set last and on both ways out, so whoever polls for it finds the reply or the error already
    // filled in.
    out->done = true;
}

// The Task object goes away when this returns, usually with the read still under way. The
// coroutine carries on without it, and the outcome is reached through the shared result, which the
// coroutine and its listener keep alive too.
std::shared_ptr<CachedRead> startRead(const QString& path) {
    auto out = std::make_shared<CachedRead>();
    out->starting = true;
    QCoro::Task<void> task = readInto(path, out);
    out->starting = false;
    return out;
}

// A widget that starts a cached read from its paint event, as a list asking for its next page
// while it draws.
class ReadingWidget : public QWidget {
public:
    // The fixed size gives the widget an area to paint; with nothing to draw, the paint event and
    // with it the read might not come.
    explicit ReadingWidget(QString path) : path_(std::move(path)) { resize(40, 40); }
    std::shared_ptr<CachedRead> read;

protected:
    void paintEvent(QPaintEvent*) override {
        // A widget can be painted more than once, so the pointer also serves as the mark that the
        // read has been started.
        if (!read) read = startRead(path_);
    }

private:
    QString path_;
};

}  // namespace

// Two caches are tested. For messages, a request sends the revisions it holds, and the reply lists
// the ids in order and brings the changed messages; the client rebuilds the full list from both,
// or asks once more without the cache when a message is missing. For business-server reads, a
// saved copy is handed over first and its revision is sent along. A reply set with once() serves a
// single request and one set with on() stays, so the order of the once() calls is the order in
// which the server answers.
class TestApiCache : public QObject {
    Q_OBJECT
private slots:
    void theFirstOpeningAsksForEverythingThenOnlyChanges() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        FakeHttpServer& chat = env.servers.chat();
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"1", "2"}, {msg("1", "a"), msg("2", "b")}, {{"1", 1}, {"2", 1}})));
        const QJsonObject first = runTask(Api::I().chat(kOpen, open(5)));
        QCOMPARE(chat.lastRequest().formValue(QStringLiteral("message_cache_protocol")), QStringLiteral("1"));
        // An empty map tells the server that nothing is held, which is different from leaving the
        // field out: that happens when the cache takes no part in the call.
        QCOMPARE(chat.lastRequest().formValue(QStringLiteral("known_message_revisions")), QStringLiteral("{}"));
        QCOMPARE(textsOf(first), (QStringList{"a", "b"}));

        // Second opening: message 2 changed, 3 is new, 1 comes from the cache; order as listed.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"3", "1", "2"}, {msg("2", "b2"), msg("3", "c"), QJsonValue(7)},
                                                                    {{"1", 1}, {"2", 2}, {"3", 1}})));
        const QJsonObject second = runTask(Api::I().chat(kOpen, open(5)));
        const QJsonObject sent = QJsonDocument::fromJson(chat.lastRequest().formValue(QStringLiteral("known_message_revisions")).toUtf8()).object();
        // These are the revisions the first reply brought, sent back unchanged. From them the
        // server can tell which messages it need not send again.
        QCOMPARE(sent, (QJsonObject{{"1", 1}, {"2", 1}}));
        // The order comes from message_ids (3, 1, 2) and not from the delta: c is new, a comes
        // from the cache, and b2 replaces the cached b. The stray 7 in the delta is no map and is
        // passed over.
        QCOMPARE(textsOf(second), (QStringList{"c", "a", "b2"}));

        // Messages no longer listed leave the cache with the next reply.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"3"}, {}, {{"3", 1}})));
        // The delta is empty, so the text c comes from the cache. Since the reply lists 3 alone, 1
        // and 2 are dropped from the cache here.
        QCOMPARE(textsOf(runTask(Api::I().chat(kOpen, open(5)))), QStringList{"c"});
        // Lists 1 again without sending it. The cache no longer has it, so the list cannot be
        // rebuilt and this reply cannot be used.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"3", "1"}, {}, {})));
        // Waits in the queue for the second request that the missing message causes; it is a plain
        // reply with a full list.
        chat.once(Route::chatAction(kOpen), Reply::json(QJsonObject{{"messages", QJsonArray{msg("3", "full")}}}));
        const QJsonObject again = runTask(Api::I().chat(kOpen, open(5)));
        QCOMPARE(textsOf(again), QStringList{"full"});  // 1 was dropped: a full request followed
    }

    // The records read off the UI thread (straight from simdjson's parse, or for a cached reply
    // from the server's maps the message cache holds) are those Message::fromJson reads from the
    // server's maps, cached messages included; the map is the rest of the reply.
    void messagesComeAsTheRecordsOfTheReply() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        FakeHttpServer& chat = env.servers.chat();
        // Compares each record by equality, by conversation and by its encoded form, so a field
        // left out of one comparison can still show in another. A failed check inside the lambda
        // leaves just the lambda: the failure is recorded, but the test goes on with its next
        // step.
        const auto check = [](const MessagesReply& r, const QJsonArray& maps, qint64 conversation) {
            QVERIFY(!r.map.contains(QStringLiteral("messages")));
            const QList<Message> expected = recordsOf(QJsonObject{{"messages", maps}}, conversation);
            QCOMPARE(r.messages.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QVERIFY(r.messages.at(i) == expected.at(i));
                QCOMPARE(r.messages.at(i).conversationId(), conversation);
                QCOMPARE(r.messages.at(i).encode(), expected.at(i).encode());
            }
        };
        // The delta ends with a plain 7, which must neither become a record nor disturb the two
        // before it.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"1", "2"}, {fullMsg(1, "a"), fullMsg(2, "b"), 7}, {{"1", 1}})));
        const MessagesReply first = runTask(Api::I().chatMessages(kOpen, open(5)));
        check(first, {fullMsg(1, "a"), fullMsg(2, "b")}, 5);
        QVERIFY(first.messages.at(0).isPinned());
        QCOMPARE(first.messages.at(0).sendState(), QStringLiteral("sent"));  // a server map's underscore keys stay unread
        // Just the "messages" list is taken out of the map; the other fields, such as message_ids,
        // stay there for the caller.
        QCOMPARE(first.map.value("message_ids").toArray().size(), 2);

        // 1 from the cache, 2 changed, 3 new: in the listed order.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"3", "1", "2"}, {fullMsg(2, "b2"), fullMsg(3, "c")}, {})));
        // The order follows the listed ids 3, 1, 2, and the record for 1 is built from the map
        // kept since the first call, as this reply does not contain it.
        check(runTask(Api::I().chatMessages(kOpen, open(5))), {fullMsg(3, "c"), fullMsg(1, "a"), fullMsg(2, "b2")}, 5);
        // The cache holds the server's maps as before: chat() lists them.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"3", "1", "2"}, {}, {})));
        // The delta is empty, so the three maps come from the cache. They equal what the server
        // sent, which shows that making records did not change or replace the stored maps.
        QCOMPARE(runTask(Api::I().chat(kOpen, open(5))).value("messages").toArray(),
                 (QJsonArray{fullMsg(3, "c"), fullMsg(1, "a"), fullMsg(2, "b2")}));
        // What chat() stored reads as records too.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"1", "3"}, {}, {})));
        check(runTask(Api::I().chatMessages(kOpen, open(5))), {fullMsg(1, "a"), fullMsg(3, "c")}, 5);

        // Without a conversation asked for, the reply's conversation is the records' own; a
        // single "message" map comes as a record too, and stays in the map.
        QJsonObject plain{{"conversation", QJsonObject{{"id", 12}}}, {"has_more_history", true}, {"message", fullMsg(6, "f")}};
        // The text in the middle is no map and must be skipped without shifting the record that
        // follows.
        const QJsonArray listed{fullMsg(4, "d"), "x", fullMsg(5, "e")};
        plain.insert("messages", listed);
        chat.once(Route::chatAction(kOpen), Reply::json(plain));
        const MessagesReply direct = runTask(Api::I().chatMessages(kOpen, {{QStringLiteral("user_id"), 3}}));
        // The request named a user and no conversation, so the expected records carry 12, the id
        // found in the reply's "conversation".
        check(direct, listed, 12);
        QJsonObject rest = plain;
        rest.remove("messages");
        QCOMPARE(direct.map, rest);
        // Tells that the reply had a list under "messages", which an empty list of records could
        // not show.
        QVERIFY(direct.listed);
        QVERIFY(direct.message);
        QVERIFY(*direct.message == Message::fromJson(fullMsg(6, "f"), 12));
        // Takes a map that is already decoded, with 0 for no conversation asked for, and must give
        // the same records and the same remaining map as the network path.
        const MessagesReply here = Api::messagesOf(plain, 0);
        QCOMPARE(here.map, rest);
        QCOMPARE(here.messages, direct.messages);
    }

    // Texts simdjson does not read (a lone surrogate, a repeated key whose last value wins) read
    // as Qt's reader reads them.
    void messagesOfTextsOnlyQtReads_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("bodies");
        // True when "messages" is a list, even one without a single map in it; false when the key
        // holds something else.
        QTest::addColumn<bool>("listed");
        // Qt keeps the single surrogate as one UTF-16 unit in the string, so the expected text is
        // built with that unit between a and b.
        QTest::newRow("lone surrogate") << QByteArray(R"({"messages": [{"id": 1, "body": "a\ud800b"}], "ok": true})") << QStringList{QString("a") + QChar(0xD800) + "b"} << true;
        // The second list replaces the first, so one record is expected and not two.
        QTest::newRow("repeated list") << QByteArray(R"({"messages": [{"id": 1, "body": "old"}], "messages": [{"id": 2, "body": "new"}]})") << QStringList{"new"} << true;
        QTest::newRow("no maps") << QByteArray(R"({"messages": [1, "x"]})") << QStringList{} << true;
        // A map in place of a list gives no records and counts as not listed, yet the key is still
        // taken out of the remaining map.
        QTest::newRow("not a list") << QByteArray(R"({"messages": {"id": 1}})") << QStringList{} << false;
        QTest::newRow("padded") << QByteArray("\n  {\"messages\": [{\"body\": \"p\"}]}  \r\n") << QStringList{"p"} << true;
    }
    void messagesOfTextsOnlyQtReads() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, bodies);
        QFETCH(bool, listed);
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().once(Route::chatAction("load_older_messages"), Reply::text(body, "application/json"));
        const MessagesReply r = runTask(Api::I().chatMessages("load_older_messages", open(5)));
        // Qt's own reading of the same bytes serves as the reference for the records and for the
        // rest of the map.
        const QJsonObject qt = Api::decodeBody(body);
        const QList<Message> expected = recordsOf(qt, 5);
        QStringList got;
        for (const Message& m : r.messages) got << m.body();
        // The texts are also compared with fixed values from the row; a mistake shared by both
        // ways of reading would otherwise go unnoticed.
        QCOMPARE(got, bodies);
        QCOMPARE(r.messages, expected);
        QCOMPARE(r.listed, listed);
        QJsonObject rest = qt;
        rest.remove("messages");
        QCOMPARE(r.map, rest);
    }

    // The error and "_raw" rules stay those of every reply.
    void messagesKeepTheReplyRules() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        FakeHttpServer& chat = env.servers.chat();
        const QString send = QStringLiteral("send_message");
        chat.once(Route::chatAction(send), Reply::text("  not json  "));
        const MessagesReply raw = runTask(Api::I().chatMessages(send, open(5)));
        // The trimmed raw text arrives in the map as for other calls, and the records are simply
        // empty.
        QCOMPARE(raw.map, (QJsonObject{{"_raw", "not json"}}));
        QVERIFY(raw.messages.isEmpty());
        QVERIFY(!raw.message);
        // The refusal carries a "messages" list on purpose: for a failed reply nothing is taken
        // out, so the exception's body must still hold the list along with the message.
        const QJsonObject refused{{"message", "too long"}, {"messages", QJsonArray{fullMsg(1, "a")}}};
        chat.once(Route::chatAction(send), Reply::json(refused, 422));
        const ApiException e = failureOf(Api::I().chatMessages(send, open(5)));
        QCOMPARE(e.status(), 422);
        QCOMPARE(e.message(), QStringLiteral("too long"));
        QCOMPARE(e.body(), refused);
    }

    void aMissingMessageCostsExactlyOneFullRequest() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        FakeHttpServer& chat = env.servers.chat();
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"1"}, {msg("1", "a")}, {{"1", 1}})));
        // Puts message 1 of conversation 8 into the cache; the next reply builds on it.
        runTask(Api::I().chat(kOpen, open(8)));
        // Clears the record of requests so far, so that the count below covers the next call
        // alone.
        chat.clearRequests();

        // The extra field shows that the full reply is returned as it came and not rebuilt from
        // cached parts.
        const QJsonObject full{{"messages", QJsonArray{msg("1", "a"), msg("9", "z")}}, {"untouched", true}};
        // Lists 9, which is neither in the cache nor in the delta; this one gap makes the whole
        // reply unusable.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"1", "9"}, {}, {{"1", 1}, {"9", 1}})));
        chat.once(Route::chatAction(kOpen), Reply::json(full));
        const QJsonObject r = runTask(Api::I().chat(kOpen, open(8), 5000));
        QCOMPARE(r, full);
        const QList<RecordedRequest> sent = chat.requests();
        // One call by the caller, two requests on the wire: the cached attempt and one full
        // request, with no further attempts.
        QCOMPARE(sent.size(), 2);
        // The second request says 0 and leaves the revisions out, so the server has no cached
        // state to answer against.
        QCOMPARE(sent.at(1).formValue(QStringLiteral("message_cache_protocol")), QStringLiteral("0"));
        QVERIFY(sent.at(1).formValue(QStringLiteral("known_message_revisions")).isNull());
        // The conversation is forgotten after the full request, so the next opening starts again
        // from {}, as checked below.
        QVERIFY(!Api::I().messageCache().holds(8));

        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({}, {}, {})));
        runTask(Api::I().chat(kOpen, open(8)));
        QCOMPARE(chat.lastRequest().formValue(QStringLiteral("known_message_revisions")), QStringLiteral("{}"));
    }

    void theCacheStaysOutOfOtherCalls_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("conversation");
        QTest::addColumn<QVariant>("protocol");
        // An id of 0, no id, or a text that is no number all mean that there is no conversation to
        // file messages under, so the cache stays out.
        QTest::newRow("conversation 0") << kOpen << QVariant(0) << QVariant();
        QTest::newRow("no conversation") << kOpen << QVariant() << QVariant();
        QTest::newRow("not a number") << kOpen << QVariant(QStringLiteral("abc")) << QVariant();
        // A caller turns the cache off with the number 0, as an integer here and as a
        // floating-point value in the next row. The text "0" does not have this effect, as the
        // test after this one shows.
        QTest::newRow("protocol 0") << kOpen << QVariant(3) << QVariant(0);
        QTest::newRow("protocol 0.0") << kOpen << QVariant(3) << QVariant(0.0);
        QTest::newRow("other action") << QStringLiteral("sync_conversation") << QVariant(3) << QVariant();
    }
    void theCacheStaysOutOfOtherCalls() {
        QFETCH(QString, action);
        QFETCH(QVariant, conversation);
        QFETCH(QVariant, protocol);
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::chatAction(action), Reply::json(cachedReply({"1"}, {msg("1", "a")}, {{"1", 1}})));
        ApiParams p;
        // An invalid QVariant in a row means that the parameter is left out altogether, not that
        // it is sent empty.
        if (conversation.isValid()) p.set(QStringLiteral("conversation_id"), conversation);
        if (protocol.isValid()) p.set(QStringLiteral("message_cache_protocol"), protocol);
        const QJsonObject r = runTask(Api::I().chat(action, p));
        const RecordedRequest q = env.servers.chat().lastRequest();
        QVERIFY(q.formValue(QStringLiteral("known_message_revisions")).isNull());
        // When the row sets the protocol itself, that value belongs to the caller and may be sent,
        // so its absence is checked just for the other rows.
        if (!protocol.isValid()) QVERIFY(q.formValue(QStringLiteral("message_cache_protocol")).isNull());
        QVERIFY(!r.contains(QStringLiteral("messages")));  // passed through untouched
        QVERIFY(Api::I().messageCache().conversations().isEmpty());
    }

    void aStringConversationIdCountsAndTextZeroProtocolDoesNot() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        env.servers.chat().on(Route::chatAction(kOpen), Reply::json(cachedReply({}, {}, {})));
        runTask(Api::I().chat(kOpen, {{QStringLiteral("conversation_id"), QStringLiteral("44")},
                                             {QStringLiteral("message_cache_protocol"), QStringLiteral("0")}}));
        // The text "44" is accepted as a conversation id, while the text "0" for the protocol does
        // not switch the cache off: the client sends its own 1 in its place.
        QCOMPARE(env.servers.chat().lastRequest().formValue(QStringLiteral("message_cache_protocol")), QStringLiteral("1"));
        QVERIFY(Api::I().messageCache().holds(44));
    }

    void twentyConversationsAreRemembered() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        // The reply is made from the conversation id in the request, so this one route can serve
        // all the conversations below.
        env.servers.chat().on(Route::chatAction(kOpen), [](const RecordedRequest& r) {
            const QString id = r.formValue(QStringLiteral("conversation_id"));
            return Reply::json(cachedReply({id}, {msg(id, id)}, {{id, 1}}));
        });
        for (int c = 1; c <= 20; ++c) runTask(Api::I().chat(kOpen, open(c)));
        // Opening 1 again does not move it to the end: places follow the order of first storing,
        // not of last use.
        runTask(Api::I().chat(kOpen, open(1)));  // already held: keeps its place
        QCOMPARE(Api::I().messageCache().conversations().first(), qint64(1));
        // The 21st conversation pushes out the oldest entry, which is 1, although it was opened
        // just before.
        runTask(Api::I().chat(kOpen, open(21)));
        QCOMPARE(Api::I().messageCache().conversations().size(), 20);
        QVERIFY(!Api::I().messageCache().holds(1));
        QVERIFY(Api::I().messageCache().holds(2));
        // Conversation 1 has to start over with {}, and storing it again pushes out the next
        // oldest, 2.
        runTask(Api::I().chat(kOpen, open(1)));
        QCOMPARE(env.servers.chat().lastRequest().formValue(QStringLiteral("known_message_revisions")), QStringLiteral("{}"));
        QVERIFY(!Api::I().messageCache().holds(2));
    }

    void anotherTokenEmptiesTheCacheAtTheNextAction() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok-1"));
        env.servers.chat().on(Route::chatAction(kOpen), Reply::json(cachedReply({"1"}, {msg("1", "a")}, {{"1", 1}})));
        env.servers.chat().on(Route::chatAction(QStringLiteral("ping")), Reply::json(QJsonObject{}));
        runTask(Api::I().chat(kOpen, open(3)));
        QVERIFY(Api::I().messageCache().holds(3));
        env.signIn(QStringLiteral("tok-2"));
        QVERIFY(Api::I().messageCache().holds(3));  // nothing happens until a chat action runs
        // An action that does not use the cache is enough: the owner's token is compared when a
        // chat action runs, and a different one empties the cache.
        runTask(Api::I().chat(QStringLiteral("ping")));
        QVERIFY(!Api::I().messageCache().holds(3));
        QCOMPARE(Api::I().messageCache().ownerToken(), QStringLiteral("tok-2"));
    }

    void failuresAndLateRepliesLeaveTheCacheAlone() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok-1"));
        FakeHttpServer& chat = env.servers.chat();
        // Revision 4 is used so that the value sent later can be recognised as the one stored
        // here.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"1"}, {msg("1", "a")}, {{"1", 4}})));
        runTask(Api::I().chat(kOpen, open(3)));
        chat.once(Route::chatAction(kOpen), Reply::error(500, QStringLiteral("boom")));
        QCOMPARE(failureOf(Api::I().chat(kOpen, open(3))).status(), 500);
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({}, {}, {})));
        runTask(Api::I().chat(kOpen, open(3)));
        // The failed request in between changed nothing: the next opening still sends revision 4
        // for message 1.
        QCOMPARE(chat.lastRequest().formValue(QStringLiteral("known_message_revisions")), QStringLiteral("{\"1\":4}"));

        // A reply that arrives after the account changed is returned but not cached.
        chat.once(Route::chatAction(kOpen), Reply::json(cachedReply({"5"}, {msg("5", "e")}, {{"5", 1}})).after(200));
        auto late = Api::I().chat(kOpen, open(6));
        // Three requests came before: the first opening, the failed one and the one after it.
        // Waiting for the fourth makes sure it left with the old token before the account changes.
        QVERIFY(chat.waitForRequests(4));
        env.signIn(QStringLiteral("tok-2"));
        const QJsonObject r = runTask(std::move(late));
        // No "messages" list has been built, so the reply comes back in the form the server sent
        // it: ids and delta, for the caller to see.
        QVERIFY(!r.contains(QStringLiteral("messages")));
        QVERIFY(!Api::I().messageCache().holds(6));
    }

    void aServerWithoutTheCachePassesThrough() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"));
        // The ids are text and not a list, so the reply does not count as a cached one, although
        // the request offered the cache; it is returned unchanged and nothing is stored.
        const QJsonObject plain{{"messages", QJsonArray{msg("1", "x")}}, {"message_ids", "not a list"}};
        env.servers.chat().on(Route::chatAction(kOpen), Reply::json(plain));
        QCOMPARE(runTask(Api::I().chat(kOpen, open(2))), plain);
        QVERIFY(!Api::I().messageCache().holds(2));
    }

    void cachedReadsSendWhatTheyHold() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"), 11);
        FakeHttpServer& biz = env.servers.dorvex();
        const QString path = QStringLiteral("api/mobile/menu.php");
        const ApiParams query{{QStringLiteral("ui_lang"), QStringLiteral("en")}};

        // Nothing stored: the snapshot header only; the reply is kept.
        biz.once(Route::get(path), Reply::json(QJsonObject{{"items", 1}, {"_snapshot_revision", "r1"}}));
        // Counts how often a saved copy is handed over; it must stay at 0 on the first read, when
        // there is none.
        int cachedCalls = 0;
        auto onCached = [&cachedCalls](const QJsonObject&) { ++cachedCalls; };
        QJsonObject r = runTask(Api::I().dorvexGetCached(path, onCached, query));
        QCOMPARE(r.value(QStringLiteral("items")).toInt(), 1);
        QCOMPARE(cachedCalls, 0);
        QCOMPARE(biz.lastRequest().header("X-Quilta-Snapshot"), QByteArray("1"));
        // Without a saved copy there is no revision to name, so this header is left out and not
        // sent empty.
        QVERIFY(!biz.lastRequest().hasHeader("X-Quilta-Snapshot-Revision"));
        QCOMPARE(biz.lastRequest().queryValue(QStringLiteral("ui_lang")), QStringLiteral("en"));

        // Stored with a revision: the saved copy comes first, and "unchanged" returns it.
        QJsonObject seen;
        biz.once(Route::get(path), Reply::json(QJsonObject{{"_snapshot_unchanged", true}}));
        // The server's answer holds just the "unchanged" mark; the items seen by the listener and
        // those in the result both come from the saved copy.
        r = runTask(Api::I().dorvexGetCached(path, [&seen](const QJsonObject& o) { seen = o; }, query));
        QCOMPARE(seen.value(QStringLiteral("items")).toInt(), 1);
        QCOMPARE(r.value(QStringLiteral("items")).toInt(), 1);
        // The r1 is the "_snapshot_revision" of the first reply, kept with the copy and sent back.
        QCOMPARE(biz.lastRequest().header("X-Quilta-Snapshot-Revision"), QByteArray("r1"));

        // A server error keeps the copy; a refusal (401/403) throws it away.
        biz.once(Route::get(path), Reply::error(500));
        QCOMPARE(failureOf(Api::I().dorvexGetCached(path, {}, query)).status(), 500);
        // The key is made from the path and the query together, so the same query has to be used
        // to find the copy.
        QVERIFY(OfflineSnapshots::read(OfflineSnapshots::key(path, query.toJsonObject())));
        biz.once(Route::get(path), Reply::error(403, QStringLiteral("denied")));
        // The refusal has two effects: the caller gets the exception, and the saved copy is gone
        // afterwards.
        QCOMPARE(failureOf(Api::I().dorvexGetCached(path, {}, query)).status(), 403);
        QVERIFY(!OfflineSnapshots::read(OfflineSnapshots::key(path, query.toJsonObject())));
    }

    void unchangedWithoutACopyAsksAgainPlainly() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"), 12);
        FakeHttpServer& biz = env.servers.dorvex();
        const QString path = QStringLiteral("api/mobile/list.php");
        // Claims that nothing changed although the client sent no revision and holds no copy, so
        // there is nothing to return for it.
        biz.once(Route::get(path), Reply::json(QJsonObject{{"_snapshot_unchanged", true}}));
        biz.once(Route::get(path), Reply::json(QJsonObject{{"rows", 3}}));
        const QJsonObject r = runTask(Api::I().dorvexGetCached(path));
        QCOMPARE(r.value(QStringLiteral("rows")).toInt(), 3);
        const QList<RecordedRequest> sent = biz.requests();
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(0).hasHeader("X-Quilta-Snapshot"));
        // The repeat leaves out both snapshot headers, so it is an ordinary request and an
        // "unchanged" answer no longer fits it.
        QVERIFY(!sent.at(1).hasHeader("X-Quilta-Snapshot"));
        QVERIFY(!sent.at(1).hasHeader("X-Quilta-Snapshot-Revision"));
    }

    // A cached read started where waiting is awkward ends like any other: from a paint event,
    // inside a nested event loop, and from the continuation of another reply (which runs while
    // that reply reports its end).
    void cachedReadsStartedFromAnywhereFinish_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("paint event") << "paint";
        QTest::newRow("nested event loop") << "nested";
        QTest::newRow("after another reply") << "reply";
    }
    void cachedReadsStartedFromAnywhereFinish() {
        QFETCH(QString, from);
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"), 21);
        FakeHttpServer& biz = env.servers.dorvex();
        const QString path = QStringLiteral("api/mobile/reports.php");
        const QString other = QStringLiteral("api/mobile/other.php");
        // Set with on() because the path is read twice: once to save a copy and once in the case
        // under test.
        biz.on(Route::get(path), Reply::json(QJsonObject{{"page", 2}, {"_snapshot_revision", "r2"}}));
        biz.on(Route::get(other), Reply::json(QJsonObject{{"other", true}}));
        // a saved copy, so the read hands it over first
        runTask(Api::I().dorvexGetCached(path));

        std::shared_ptr<CachedRead> read;
        if (from == QLatin1String("paint")) {
            ReadingWidget widget(path);
            widget.grab();  // paints at once, inside this call
            QVERIFY(widget.read);
            // The shared pointer is copied out because the widget is destroyed at the end of this
            // block, while the result is checked after it.
            read = widget.read;
            QVERIFY(waitUntil([&] { return read->done; }, 5000));
        } else if (from == QLatin1String("nested")) {
            bool ran = false;
            // The callback runs inside the event loop of waitUntil below, so the loop started in
            // it is truly a nested one.
            QTimer::singleShot(0, [&] {
                QEventLoop nested;
                read = startRead(path);
                // The nested loop is the context object, so the callback cannot run once that loop
                // is gone.
                QTimer::singleShot(0, &nested, [&] {
                    if (read->done) nested.quit();
                });
                QTimer poll;
                // The read has no signal of its own for its end, so a short timer looks at the
                // flag and leaves the loop once it is set.
                QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
                    if (read->done) nested.quit();
                });
                poll.start(5);
                // An upper limit below the 20 seconds of the outer wait: if the read does not end,
                // the loop is still left and the check on done reports it, so the test does not
                // hang.
                QTimer::singleShot(15000, &nested, &QEventLoop::quit);
                nested.exec();
                ran = true;
            });
            QVERIFY(waitUntil([&] { return ran; }, 20000));
        } else {
            // the second read starts, and is waited for in a nested loop, right where the first
            // one's caller goes on
            bool ran = false;
            auto first = std::make_shared<CachedRead>();
            // The lambda captures nothing. Its arguments by value are copied into the coroutine's
            // frame, whereas captures would live in the lambda object itself. The two pointers
            // refer to locals of the test, which stay alive as long as waitUntil runs.
            auto chain = [](QString firstPath, QString secondPath, std::shared_ptr<CachedRead> out,
                            std::shared_ptr<CachedRead>* second, bool* ran) -> QCoro::Task<void> {
                // The code after this line runs as the continuation of the first reply. Starting a
                // read and blocking in a loop right here keeps that reply from getting past its
                // own end, which is the situation to be tested.
                out->reply = co_await Api::I().dorvexGetCached(firstPath);
                *second = startRead(secondPath);
                QEventLoop nested;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
                    if ((*second)->done) nested.quit();
                });
                poll.start(5);
                QTimer::singleShot(15000, &nested, &QEventLoop::quit);
                nested.exec();
                *ran = true;
            };
            QCoro::Task<void> task = chain(other, path, first, &read, &ran);
            // The flag is set after the nested loop has ended, so this waits for the whole chain
            // and not just for the first reply.
            QVERIFY(waitUntil([&] { return ran; }, 20000));
        }
        QVERIFY(read);
        QVERIFY2(read->done, "the cached read never finished");
        QCOMPARE(read->error, QString());
        QCOMPARE(read->reply.value(QStringLiteral("page")).toInt(), 2);
        // The copy saved before the case began is handed over one time: not left out, and not
        // repeated when the fresh reply arrives.
        QCOMPARE(read->cachedCalls, 1);
        // The saved copy reaches its listener from the event loop, never inside the call that
        // started the read (where a screen may be drawing or a reply reporting its end).
        QVERIFY(!read->cachedInsideStart);
    }

    void aSessionChangeDuringACachedReadEndsIt() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok-1"), 1);
        const QString path = QStringLiteral("api/mobile/x.php");
        // The delay keeps the request open while the second account signs in.
        env.servers.dorvex().once(Route::get(path), Reply::json(QJsonObject{{"v", 1}}).after(200));
        auto task = Api::I().dorvexGetCached(path);
        // The request must be on its way under the first account; signing in earlier would leave
        // nothing to interrupt.
        QVERIFY(env.servers.dorvex().waitForRequests(1));
        env.signIn(QStringLiteral("tok-2"), 2);
        const ApiException e = failureOf(std::move(task));
        QCOMPARE(e.status(), 0);
        // The server did answer, but the read ends like a transport failure with status 0, and
        // this text tells the two apart.
        QCOMPARE(e.message(), QStringLiteral("session_changed"));
        // The late reply is not saved for either account, so data fetched for the first cannot
        // turn up under the second.
        QVERIFY(OfflineSnapshots::memoryKeys().isEmpty());
    }
};

QUILTA_TEST(TestApiCache)
#include "test_api_cache.moc"
