// Media warm-up: the avatar bound, the credentials rule, the three ordinary conversations with
// mark_read off, the picture choice and its bounds, the auto-download rules, and the stop at
// sign-out.
#include "core/net/app_config.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "tasks_test_env.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Runs the engine's media warm-up against a fake chat server and checks what it asks for. Before
// each test row a new environment is signed in and the warm-up's image fetcher is replaced by a
// recorder, so picture requests end as entries in fetched_ while conversation opens still go to
// the fake server. A test seeds contacts, agents or conversations, runs a warm-up task, then
// compares both records, order included. Two tests start the task without waiting for it and stop
// or destroy the engine while a request is pending.
const Route kOpen = Route::chatAction(QStringLiteral("open_conversation"));

struct Fetched {
    QString url;
    bool auth = false;
};

// The id also sets the seconds of created_at: 33 gives 10:00:33, so a higher id is the newer
// message as long as ids stay below 60. The size is only what the message claims; no picture data
// stands behind it.
QJsonObject imageMsg(qint64 id, qint64 conv, const QString& url, qint64 size, const QString& thumb = {}) {
    QJsonObject m{{"id", id}, {"conversation_id", conv}, {"sender_id", 99}, {"created_at", QStringLiteral("2024-05-01 10:00:%1").arg(id % 60, 2, 10, QLatin1Char('0'))},
                  {"attachment_url", url}, {"attachment_kind", "image"}, {"attachment_mime", "image/png"},
                  {"attachment_name", "p.png"}, {"attachment_size_bytes", size}};
    if (!thumb.isEmpty()) m.insert("attachment_thumbnail_url", thumb);
    return m;
}

}  // namespace

class WarmupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TasksTestEnv> env_;
    QList<Fetched> fetched_;
    ChatController& e() { return env_->e(); }

    // Never suspends, so the entry is in the list when the call returns and fetched_ keeps the
    // order of the fetches. Only the presence of an Authorization header is noted, not its value.
    static QCoro::Task<void> record(QList<Fetched>* out, QString url, QString, QList<QPair<QByteArray, QByteArray>> headers) {
        bool auth = false;
        for (const auto& h : headers)
            if (h.first.compare("Authorization", Qt::CaseInsensitive) == 0) auth = true;
        out->append({url, auth});
        co_return;
    }

private slots:
    // QtTest uses one object for all rows and calls this before each of them, so the list has to
    // be emptied here or entries of the row before would be counted.
    void init() {
        env_ = std::make_unique<TasksTestEnv>();
        env_->signIn(7);
        fetched_.clear();
        QList<Fetched>* out = &fetched_;
        // The lambda is not a coroutine itself; it hands its arguments to record. A coroutine
        // lambda would read its captures from the closure object, which must then outlive the
        // task.
        e().warmup().imagePrefetcher = [out](QString url, QString key, QList<QPair<QByteArray, QByteArray>> headers) {
            return record(out, url, key, headers);
        };
    }
    void cleanup() { env_.reset(); }

    // Credentials go out only over https, to the chat server's own host, on the default port.
    // Writing out :443 changes nothing, while 8443 or plain http on the same host loses the
    // header.
    void credentialsRule_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("auth");
        QTest::newRow("own host https") << "https://127.0.0.1/a.png" << true;
        QTest::newRow("own host https 443") << "https://127.0.0.1:443/a.png" << true;
        QTest::newRow("own host other port") << "https://127.0.0.1:8443/a.png" << false;
        QTest::newRow("own host plain http") << "http://127.0.0.1/a.png" << false;
        QTest::newRow("other host") << "https://cdn.example/a.png" << false;
        // This host begins with the full text of the own host, so a prefix comparison would
        // wrongly send the header; the whole host has to match.
        QTest::newRow("look-alike host") << "https://127.0.0.1.evil.example/a.png" << false;
        QTest::newRow("relative is on the test chat server (http)") << "files/a.png" << false;
    }
    void credentialsRule() {
        QFETCH(QString, address);
        QFETCH(bool, auth);
        runTask(e().warmup().fetchImage(address));
        // Checked first because the lines below index the list. A failed QCOMPARE returns from the
        // test.
        QCOMPARE(fetched_.size(), 1);
        QCOMPARE(fetched_[0].auth, auth);
        QCOMPARE(fetched_[0].url, AppConfig::absChat(address));
    }

    void avatarsAreBounded() {
        QList<ChatUser> people;
        for (int i = 0; i < 20; ++i)
            people << ChatUser::fromJson(QJsonObject{{"id", 100 + i}, {"name", "P"}, {"avatar_url", QStringLiteral("https://cdn.example/c%1.png").arg(i)}});
        // Person 1 loses the avatar but stays in the list, to show whether a contact without a
        // picture uses up a place.
        people[1] = ChatUser::fromJson(QJsonObject{{"id", 101}, {"name", "No avatar"}});
        QList<ChatUser> bots;
        for (int i = 0; i < 5; ++i)
            bots << ChatUser::fromJson(QJsonObject{{"id", 200 + i}, {"name", "A"}, {"avatar_url", QStringLiteral("https://cdn.example/a%1.png").arg(i)}});
        e().contacts.set(people);
        e().agents.set(bots);
        runTask(e().warmup().warmAvatars());
        // The first 12 contacts are looked at, and person 1 among them has nothing to fetch, which
        // leaves 11. Of the 5 agents the first 3 are taken, after the contacts.
        QCOMPARE(fetched_.size(), 11 + 3);
        QCOMPARE(fetched_.last().url, QStringLiteral("https://cdn.example/a2.png"));
        // Index 10 holds c11 because c1 is missing: c0 is at 0 and c2 to c11 fill 1 to 10. If the
        // bound counted pictures instead of people, c12 would follow here.
        QCOMPARE(fetched_[10].url, QStringLiteral("https://cdn.example/c11.png"));
    }

    void recentConversationsAndPictures_data() {
        QTest::addColumn<bool>("photosAllowed");
        QTest::newRow("photos allowed") << true;
        QTest::newRow("photos off on this network") << false;
    }
    void recentConversationsAndPictures() {
        QFETCH(bool, photosAllowed);
        // An empty wifi list allows no kind of media. It must stop the pictures only; the opens
        // checked below are the same in both rows.
        if (!photosAllowed) MediaAutoDownload::I().apply(QJsonObject{{"global", QJsonObject{{"wifi", QJsonArray()}}}});
        // The "site" and "context" conversations stand first in the list, so they would take two
        // of the three places if the warm-up did not pass over them.
        QJsonObject site = convJson(1, "2024-05-09 10:00:00");
        site.insert("source", "site");
        QJsonObject ctx = convJson(2, "2024-05-08 10:00:00");
        ctx.insert("source", "context");
        QList<Conversation> list{Conversation::fromJson(site), Conversation::fromJson(ctx)};
        // The dates fall as the id rises: 3 gets 05-08, 4 gets 05-07, 5 gets 05-06 and 6 gets
        // 05-05. That makes 6 the fourth ordinary conversation, one past the bound.
        for (qint64 id : {3, 4, 5, 6}) list << Conversation::fromJson(convJson(id, QStringLiteral("2024-05-0%1 10:00:00").arg(8 - id + 3)));
        e().conversations.set(list);
        env_->chat().on(kOpen, [](const RecordedRequest& r) {
            // The reply depends on the conversation asked for; any id other than 3 and 4 gets an
            // empty message list, so conversation 5 is opened but adds no picture.
            const qint64 d = r.formValue("conversation_id").toLongLong();
            QJsonArray messages;
            if (d == 3)  // three pictures: only the two newest count; the newest has a thumbnail
                messages = QJsonArray{imageMsg(31, 3, "https://cdn.example/old.png", 1000),
                                      imageMsg(32, 3, "https://cdn.example/mid.png", 2000),
                                      imageMsg(33, 3, "https://cdn.example/big.png", 900'000, "https://cdn.example/thumb.png")};
            if (d == 4)  // 600 KiB without poster or thumbnail: skipped, but still one of the two
                messages = QJsonArray{imageMsg(41, 4, "https://cdn.example/small.png", 512 * 1024),
                                      imageMsg(42, 4, "https://cdn.example/huge.png", 600 * 1024)};
            return Reply::json(QJsonObject{{"ok", true}, {"messages", messages}});
        });
        runTask(e().warmup().warmRecent());
        const auto opens = env_->chat().requests(kOpen);
        QList<qint64> opened;
        for (const RecordedRequest& r : opens) {
            opened << r.formValue("conversation_id").toLongLong();
            QCOMPARE(r.formValue("mark_read"), QStringLiteral("0"));
            QCOMPARE(r.formValue("limit"), QStringLiteral("40"));
            QCOMPARE(r.formValue("full_messages"), QStringLiteral("1"));
        }
        // Compared as a list, so the order of the opens counts too: most recent conversation
        // first.
        QCOMPARE(opened, (QList<qint64>{3, 4, 5}));
        // All three messages are kept although at most two of their pictures are fetched.
        QCOMPARE(e().messagesFor(3).value().size(), 3);
        QStringList urls;
        for (const Fetched& f : fetched_) urls << f.url;
        // Within a conversation the newest picture comes first. Message 33 is fetched by its
        // thumbnail, so its 900,000 bytes do not matter. Message 41, at exactly 512 KiB, is still
        // fetched, which makes that size inclusive.
        if (photosAllowed)
            QCOMPARE(urls, (QStringList{"https://cdn.example/thumb.png", "https://cdn.example/mid.png", "https://cdn.example/small.png"}));
        else
            QVERIFY(urls.isEmpty());
    }

    void signOutStopsTheWarmUp() {
        e().conversations.set({Conversation::fromJson(convJson(3, "2024-05-03 10:00:00")),
                               Conversation::fromJson(convJson(4, "2024-05-02 10:00:00"))});
        // The delay keeps the first open pending long enough for the sign-out to fall in between.
        // The reply carries a small picture that would otherwise be fetched.
        env_->chat().on(kOpen, Reply::json(QJsonObject{{"messages", QJsonArray{imageMsg(31, 3, "https://cdn.example/p.png", 10)}}}).after(200));
        bool done = false;
        auto run = [](ChatController* c, bool* flag) -> QCoro::Task<void> {
            co_await c->warmup().warmRecent();
            *flag = true;
        };
        // The returned task is dropped, so the flag is the only sign that the coroutine has run to
        // its end.
        run(&e(), &done);
        QVERIFY(env_->chat().waitForRequests(kOpen, 1));
        runTask(e().stop());
        // The warm-up has to finish after the stop, not hang on the reply it was waiting for.
        QVERIFY(waitUntil([&] { return done; }, 5000));
        // Conversation 4 is never asked for, and the picture in the reply for conversation 3 is
        // not fetched either.
        QCOMPARE(env_->chat().requestCount(kOpen), 1);
        QVERIFY(fetched_.isEmpty());
    }

    // The warm reply takes the conversation-open path with mark-read off: the history flag, the
    // conversation's new unread count (counted into the total, not cleared) and the merge.
    void replyTakesTheOpenPathWithoutMarkingRead() {
        e().conversations.set({Conversation::fromJson(convJson(3, "2024-05-03 10:00:00", 0))});
        // Brings the total in line with the seeded list, so that the 4 seen at the end can only
        // come from the reply.
        e().recountUnread();
        QCOMPARE(e().unreadTotal.value(), 0);
        env_->chat().on(kOpen, Reply::json(QJsonObject{{"ok", true},
                                                        {"conversation", convJson(3, "2024-05-03 11:00:00", 4)},
                                                        {"has_more_history", true},
                                                        {"messages", QJsonArray{imageMsg(31, 3, "https://cdn.example/p.png", 10)}}}));
        QVERIFY(!e().hasMoreHistory(3));
        runTask(e().warmup().warmRecent());
        QVERIFY(e().hasMoreHistory(3));
        QCOMPARE(e().conversation(3)->unreadCount(), 4);
        QCOMPARE(e().unreadTotal.value(), 4);
        QCOMPARE(e().messagesFor(3).value().size(), 1);
    }

    void engineGoneWhileWarmingIsSafe() {
        e().conversations.set({Conversation::fromJson(convJson(3, "2024-05-03 10:00:00")),
                               Conversation::fromJson(convJson(4, "2024-05-02 10:00:00"))});
        env_->chat().on(kOpen, Reply::error(500).after(200));
        RepliesTaken replies(env_->chat());
        // The engine pointer is read before the coroutine suspends and not after, so this wrapper
        // itself does not touch the destroyed engine when it resumes.
        auto run = [](ChatController* c) -> QCoro::Task<void> { co_await c->warmup().warmRecent(); };
        run(&e());
        QVERIFY(env_->chat().waitForRequests(kOpen, 1));
        env_->engine.reset();  // the pending request then fails; nothing may touch the old engine
        QVERIFY(replies.waitAll());
        // From the reset until a new engine is put in place the test uses the fake server only. A
        // count of 1 shows that the failed first open was not followed by one for conversation 4.
        QCOMPARE(env_->chat().requestCount(kOpen), 1);
        env_->engine = std::make_unique<ChatController>();
    }
};

QUILTA_TEST(WarmupTest)
#include "test_warmup.moc"
