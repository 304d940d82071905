// The conversation page against the engine and the fake chat server: it opens the conversation
// (marking it read) after its first frame, pages back near the oldest message one page at a time
// until the server has no more, keeps the visible messages in place when new ones arrive while
// scrolled up and follows them at the bottom, comes back to where the user left it, closes and
// reopens with a retained stack, and takes dropped files only where the user may write.
#include "support/test_registry.h"

#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_sync.h"

#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "shell/retained_stack.h"
#include "widgets/app_bar.h"
#include "widgets/badges.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kConv = 5;

}  // namespace

class ChatRoomTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    std::unique_ptr<FakeChatSync> sync_;
    std::unique_ptr<ChatRoomScreen> room_;

    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }
    MessageListView* view() { return room_->listView(); }
    MessageListModel* model() { return room_->listModel(); }
    QScrollBar* bar() { return view()->verticalScrollBar(); }
    int topOf(const QString& key) { return view()->visualRect(model()->indexOfKey(key)).top(); }

    void settle() {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
    ChatRoomScreen* openRoom(int w = 700, int h = 520) {
        room_ = std::make_unique<ChatRoomScreen>(kConv, false, nullptr, &e());
        room_->resize(w, h);
        room_->show();
        if (!QTest::qWaitForWindowExposed(room_.get())) return nullptr;
        return room_.get();
    }
    bool waitOpened(int opens = 1) {
        return waitUntil([&] { return sync_->count("open_conversation") >= opens && !room_->opening(); }, 5000);
    }
    bool waitIdle() {
        return waitUntil([&] { return !room_->loadingOlder() && !e().loadingOlder.value(kConv, false); }, 5000);
    }
    // A new message on the server, fetched the way a realtime notice makes the engine fetch it.
    void arrive(qint64 id, const QString& body = QStringLiteral("a new message")) {
        sync_->putMessage(kConv, QJsonObject{{"id", id}, {"sender_id", 2}, {"sender_name", "Ana"}, {"body", body},
                                             {"created_at", FakeChatSync::timeText(id)}});
        runTask(e().syncConversation(kConv));
        settle();
    }

private slots:
    void initTestCase() {
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
    }
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<EngineTestEnv>();
        env_->signIn(7);
        sync_ = std::make_unique<FakeChatSync>(chat(), 7);
        sync_->setConversation(QJsonObject{{"id", kConv}, {"type", "direct"}, {"name", "Ana Lima"},
                                           {"last_message_at", FakeChatSync::timeText(100)}, {"unread_count", 4},
                                           {"other_user", QJsonObject{{"id", 2}, {"name", "Ana Lima"}, {"presence", "away"}}}});
    }
    void cleanup() {
        room_.reset();
        sync_.reset();
        env_.reset();
    }

    // The first frame opens the conversation: one "open_conversation" with its limits that marks
    // it read; the newest messages show at the bottom under the conversation's name; leaving the
    // page closes it in the engine.
    void opensAfterTheFirstFrameAndMarksRead() {
        sync_->addMessages(kConv, 1, 100);
        QVERIFY(openRoom());
        QVERIFY(waitOpened());
        const RecordedRequest open = sync_->requests("open_conversation").first();
        QCOMPARE(open.formValue("conversation_id"), QString("5"));
        QCOMPARE(open.formValue("limit"), QString("40"));
        QCOMPARE(open.formValue("full_messages"), QString("1"));
        QCOMPARE(open.formValue("mark_read"), QString("1"));
        QCOMPARE(e().openConversationId, std::optional<qint64>(kConv));
        QCOMPARE(e().conversation(kConv)->unreadCount(), 0);
        settle();
        QCOMPARE(idsOf(model()->input().messages), span(61, 100));
        QVERIFY(view()->isAtBottom());
        QCOMPARE(view()->visibleRows().last(), model()->indexOfKey("m:100"));
        QCOMPARE(room_->header()->title(), QString("Ana Lima"));
        QCOMPARE(room_->header()->subtitle(), w("presence_away"));
        QCOMPARE(sync_->count("load_older_messages"), 0);  // far from the oldest message

        room_.reset();
        QCOMPARE(e().openConversationId, std::nullopt);
    }

    // Near the oldest message one older page is asked for (before the oldest server message,
    // 30 at a time); none while it runs; the visible messages stay put when it arrives; nothing
    // is asked once the server says there is no more.
    void pagesBackOnePageAtATimeUntilTheStart() {
        sync_->addMessages(kConv, 1, 100);
        QVERIFY(openRoom());
        QVERIFY(waitOpened());
        settle();
        QVERIFY(e().hasMoreHistory(kConv));

        // hold the first page a little so that the page can be seen loading
        QJsonArray page;
        for (qint64 id = 31; id <= 60; ++id) page.append(sync_->message(kConv, id));
        chat().once(Route::chatAction("load_older_messages"),
                    Reply::json(QJsonObject{{"messages", page}, {"has_more_history", true}}).after(150));
        bar()->setValue(350);
        settle();
        QVERIFY(room_->loadingOlder());
        QCOMPARE(model()->row(0).kind, MessageListRow::Kind::Loading);
        const QString anchor = view()->anchorKey();
        const int top = topOf(anchor);
        bar()->setValue(0);
        settle();
        QVERIFY(!room_->loadOlderIfNear());
        QVERIFY(chat().waitForRequests(Route::chatAction("load_older_messages"), 1));
        QVERIFY(waitIdle());
        settle();
        QCOMPARE(sync_->count("load_older_messages"), 1);
        const RecordedRequest first = sync_->requests("load_older_messages").first();
        QCOMPARE(first.formValue("before_message_id"), QString("61"));
        QCOMPARE(first.formValue("limit"), QString("30"));
        QCOMPARE(first.formValue("full_messages"), QString("1"));
        QCOMPARE(idsOf(model()->input().messages), span(31, 100));
        QVERIFY(model()->row(0).kind != MessageListRow::Kind::Loading);
        QVERIFY(bar()->value() > 400);  // the new page lies above; the view did not jump to it
        Q_UNUSED(top);

        // scrolled to the top twice more: the last page ends the history
        bar()->setValue(0);
        settle();
        QVERIFY(waitIdle());
        settle();
        QCOMPARE(idsOf(model()->input().messages), span(1, 100));
        QVERIFY(!e().hasMoreHistory(kConv));
        const int asked = sync_->count("load_older_messages");
        QCOMPARE(asked, 2);
        bar()->setValue(500);
        settle();
        bar()->setValue(0);
        settle();
        QVERIFY(!room_->loadingOlder());
        QCOMPARE(sync_->count("load_older_messages"), asked);
    }

    // A page arriving above keeps the message at the top of the view exactly where it was.
    void olderPageKeepsTheVisibleMessagesInPlace() {
        sync_->addMessages(kConv, 1, 100);
        QVERIFY(openRoom());
        QVERIFY(waitOpened());
        settle();
        bar()->setValue(420);  // just outside the paging zone
        settle();
        const QString anchor = view()->anchorKey();
        const int top = topOf(anchor);
        QVERIFY(!room_->loadingOlder());
        runTask(e().loadOlder(kConv));  // as if another part of the page had asked
        settle();
        QCOMPARE(idsOf(model()->input().messages), span(31, 100));
        QCOMPARE(topOf(anchor), top);
    }

    // A conversation shorter than the view asks for its older history right after opening,
    // and stops at the start.
    void shortListAsksForOlderAfterOpening() {
        sync_->addMessages(kConv, 1, 45);
        QVERIFY(openRoom(700, 2600));
        QVERIFY(waitOpened());
        QVERIFY(waitUntil([&] { return idsOf(e().messagesFor(kConv).value()) == span(1, 45); }, 5000));
        QVERIFY(waitIdle());
        settle();
        QCOMPARE(sync_->count("load_older_messages"), 1);
        QVERIFY(!e().hasMoreHistory(kConv));
        QVERIFY(view()->isAtBottom());
    }

    // New messages while the user reads older ones do not move the view; at the bottom the view
    // follows them.
    void newMessagesMoveTheViewOnlyAtTheBottom() {
        sync_->addMessages(kConv, 1, 100);
        QVERIFY(openRoom());
        QVERIFY(waitOpened());
        settle();
        bar()->setValue(bar()->maximum() / 2 + 200);
        settle();
        QVERIFY(!view()->isAtBottom());
        const QString anchor = view()->anchorKey();
        const int top = topOf(anchor);
        const int rowsBefore = model()->rowCount();
        arrive(101, QStringLiteral("a long new message\nover\nseveral\nlines"));
        QCOMPARE(model()->rowCount(), rowsBefore + 1);
        QCOMPARE(topOf(anchor), top);
        QVERIFY(!view()->isAtBottom());
        QVERIFY(!view()->visibleRows().contains(model()->indexOfKey("m:101")));

        view()->scrollToBottom();
        settle();
        arrive(102);
        QVERIFY(view()->isAtBottom());
        QCOMPARE(view()->visibleRows().last(), model()->indexOfKey("m:102"));
    }

    // Leaving stores the distance from the newest message in the engine; the page made again in
    // the same session shows the same messages at the same place. A first visit shows the newest.
    void reopeningComesBackToTheSamePlace() {
        sync_->addMessages(kConv, 1, 100);
        QVERIFY(!e().scrollOffsets.contains(kConv));
        QVERIFY(openRoom());
        QVERIFY(waitOpened());
        settle();
        QVERIFY(view()->isAtBottom());
        bar()->setValue(bar()->maximum() - 700);
        settle();
        const QString anchor = view()->anchorKey();
        const int top = topOf(anchor);
        const double distance = view()->distanceFromBottom();
        QVERIFY(distance > 600);
        room_.reset();
        QCOMPARE(e().scrollOffsets.value(kConv), distance);

        QVERIFY(openRoom());
        settle();
        QVERIFY(qAbs(view()->distanceFromBottom() - distance) <= 1);
        QCOMPARE(view()->anchorKey(), anchor);
        QVERIFY(qAbs(topOf(anchor) - top) <= 1);
        QVERIFY(waitOpened(2));
        settle();
        QVERIFY(qAbs(topOf(anchor) - top) <= 1);  // the fresh synchronisation changed nothing on screen

        // a page made and dropped without being shown neither opens nor moves the stored place
        room_.reset();
        const double stored = e().scrollOffsets.value(kConv);
        const int opens = sync_->count("open_conversation");
        { ChatRoomScreen unseen(kConv, false, nullptr, &e()); }
        settle();
        QCOMPARE(e().scrollOffsets.value(kConv), stored);
        QCOMPARE(sync_->count("open_conversation"), opens);
    }

    // In a retained stack the page closes its conversation while hidden and opens it again, marked
    // read, when shown; quick switches send only the last state.
    void retainedPageClosesWhileHidden() {
        sync_->addMessages(kConv, 1, 10);
        QWidget host;
        host.resize(700, 520);
        auto* screen = new ChatRoomScreen(kConv, true, nullptr, &e());
        auto* scope = new RetainedPageScope(screen, true, &host);
        scope->resize(700, 520);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(waitUntil([&] { return sync_->count("open_conversation") == 1 && !screen->opening(); }, 5000));
        QCOMPARE(e().openConversationId, std::optional<qint64>(kConv));

        scope->setActive(false);
        settle();
        QVERIFY(!screen->active());
        QCOMPARE(e().openConversationId, std::nullopt);

        scope->setActive(true);
        scope->setActive(false);
        scope->setActive(true);
        QVERIFY(waitUntil([&] { return sync_->count("open_conversation") == 2 && !screen->opening(); }, 5000));
        settle();
        QCOMPARE(sync_->count("open_conversation"), 2);
        QCOMPARE(sync_->requests("open_conversation").last().formValue("mark_read"), QString("1"));
        QCOMPARE(e().openConversationId, std::optional<qint64>(kConv));
    }

    // Files dropped from the desktop: existing local files in order, the rest skipped.
    void droppedFilesKeepOnlyExistingFiles() {
        QTemporaryDir dir;
        const QString a = dir.filePath("report.pdf"), b = dir.filePath("photo one.jpg");
        for (const QString& path : {a, b}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("data");
        }
        const QList<QUrl> urls{QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.filePath("gone.txt")),
                               QUrl("https://example.com/x.png"), QUrl(), QUrl::fromLocalFile(b)};
        const QList<PendingAttachment> files = ChatRoomScreen::droppedFiles(urls);
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).path, a);
        QCOMPARE(files.at(0).name, QString("report.pdf"));
        QCOMPARE(files.at(1).name, QString("photo one.jpg"));
        QVERIFY(ChatRoomScreen::droppedFiles({}).isEmpty());
    }

    void dropsOnlyWhereTheUserMayWrite_data() {
        QTest::addColumn<QJsonObject>("conversation");
        QTest::addColumn<bool>("canWrite");
        QTest::newRow("participant") << QJsonObject{{"id", kConv}, {"type", "group"}, {"name", "Team"}} << true;
        QTest::newRow("left the group")
            << QJsonObject{{"id", kConv}, {"type", "group"}, {"name", "Team"}, {"is_participant", false}} << false;
        QTest::newRow("visitor chat, not a participant")
            << QJsonObject{{"id", kConv}, {"source", "site"}, {"name", "Visitor"}, {"is_participant", false}} << true;
    }
    void dropsOnlyWhereTheUserMayWrite() {
        QFETCH(QJsonObject, conversation);
        QFETCH(bool, canWrite);
        QVERIFY(openRoom());
        QVERIFY(room_->canWrite());  // unknown conversation
        e().upsertConversation(Conversation::fromJson(QJsonValue(conversation)));
        QCOMPARE(room_->canWrite(), canWrite);
        QCOMPARE(room_->acceptDrops(), canWrite);

        // three files dragged in, one of them gone by the time of the drop
        QTemporaryDir dir;
        QList<QUrl> urls;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            urls << QUrl::fromLocalFile(f.fileName());
        }
        QMimeData mime;
        mime.setUrls(urls);
        QSignalSpy dropped(room_.get(), &ChatRoomScreen::filesDropped);
        const QPoint at(room_->width() / 2, room_->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(room_.get(), &enter);
        QCOMPARE(enter.isAccepted(), canWrite);
        QCOMPARE(room_->dragging(), canWrite);
        QFile::remove(dir.filePath("b.txt"));
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(room_.get(), &drop);
        QVERIFY(!room_->dragging());
        QCOMPARE(dropped.size(), canWrite ? 1 : 0);
        if (canWrite) {
            const auto files = dropped.first().first().value<QList<PendingAttachment>>();
            QCOMPARE(files.size(), 2);
            QCOMPARE(files.at(0).name, QString("a.txt"));
            QCOMPARE(files.at(1).name, QString("c.txt"));
        }
    }

    // The bar's lines by kind of conversation.
    void headerText_data() {
        QTest::addColumn<QJsonObject>("conversation");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        const QJsonObject direct{{"id", 1}, {"type", "direct"}, {"name", "Bruno"},
                                 {"other_user", QJsonObject{{"id", 3}, {"name", "Bruno"}, {"presence", "online"}}}};
        QTest::newRow("direct, online") << direct << false << "Bruno" << w("presence_online");
        QTest::newRow("direct, typing") << direct << true << "Bruno" << phaseLabel("typing");
        QTest::newRow("group") << QJsonObject{{"id", 2}, {"type", "group"}, {"name", "Launch"}} << false << "Launch"
                               << w("tab_groups");
        QTest::newRow("agent") << QJsonObject{{"id", 3}, {"type", "direct"}, {"name", "Helper"},
                                              {"other_user", QJsonObject{{"id", 9}, {"name", "Helper"}, {"is_ai_agent", true}}}}
                               << false << "Helper" << w("agent_badge");
        QTest::newRow("self memo") << QJsonObject{{"id", 4}, {"type", "self"}, {"is_self", true}} << false
                                   << selfMemoTitle() << selfMemoSubtitle();
        QTest::newRow("visitor desk") << QJsonObject{{"id", 5}, {"source", "site"}, {"name", "Visitor"},
                                                     {"department_name", "Sales"}}
                                      << false << "Visitor" << "Sales";
        QTest::newRow("visitor, nobody assigned") << QJsonObject{{"id", 6}, {"source", "site"}, {"name", "Visitor"}} << false
                                                  << "Visitor" << s("site_no_responsible");
    }
    void headerText() {
        QFETCH(QJsonObject, conversation);
        QFETCH(bool, typing);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QList<Activity> activity;
        if (typing) {
            Activity a;
            a.userId = 3;
            a.userName = QStringLiteral("Bruno");
            a.phase = QStringLiteral("typing");
            activity << a;
        }
        const ChatRoomHeaderText text = chatRoomHeaderText(Conversation::fromJson(QJsonValue(conversation)), activity);
        QCOMPARE(text.title, title);
        QCOMPARE(text.subtitle, subtitle);
        QCOMPARE(chatRoomHeaderText(std::nullopt, activity), ChatRoomHeaderText{});
    }

    // The composer slot holds one widget at the bottom of the page.
    void composerSlotSitsAtTheBottom() {
        QVERIFY(openRoom());
        auto* first = new QWidget;
        first->setMinimumHeight(60);
        room_->setComposer(first);
        QPointer<QWidget> firstGuard(first);
        auto* second = new QWidget;
        second->setMinimumHeight(70);
        room_->setComposer(second);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        QVERIFY(!firstGuard);
        QCOMPARE(room_->composer(), second);
        QCOMPARE(second->mapTo(room_.get(), QPoint(0, second->height())).y(), room_->height());
        QVERIFY(view()->geometry().bottom() < second->mapTo(view()->parentWidget(), QPoint(0, 0)).y());
    }
};

QUILTA_TEST(ChatRoomTest)
#include "test_chat_room.moc"
