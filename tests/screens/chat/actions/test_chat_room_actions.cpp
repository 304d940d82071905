// The conversation page's message actions end to end, against the engine and the fake chat server:
// a right click opens the menu, "Pin message" pins on the server and the banner shows it; two
// selected messages deleted for everyone leave selection mode with a count toast; "Translate"
// fills the strip under the message; an album is forwarded one message at a time in order; a
// second menu never opens while one is open. Renders the parts to PNG for people to look at.
#include "support/test_registry.h"

#include "actions_test_util.h"
#include "chat/engine/engine_test_env.h"
#include "support/fake_chat_message_actions.h"
#include "support/fake_chat_ops.h"
#include "support/fake_chat_sync.h"
#include "widgets/gallery.h"

#include "chat/engine/message_delete.h"
#include "chat/engine/translation_store.h"
#include "core/text/app_lang.h"
#include "screens/chat/actions/delete_messages.h"
#include "screens/chat/actions/forward_sheet.h"
#include "screens/chat/actions/message_context_menu.h"
#include "screens/chat/actions/message_info.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "shell/navigator.h"
#include "core/base/fire_and_forget.h"
#include "widgets/menu_list.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <memory>

using namespace quilta;
using namespace quilta::test;

namespace {

// The number is also spelled out in "forward-to-5" and "chat_room/5" further down, so a new value
// has to be changed in those strings too.
constexpr qint64 kRoomConv = 5;

// Builds a message as the fake server stores it. Sender 7 is the account init() signs in and
// sender 2 is the conversation's other_user, so "mine" has to agree with both. The time comes from
// the id (id 2 gives timeText(120), id 3 gives timeText(180)), so messages put in id order also
// carry their times in step.
QJsonObject serverMessage(qint64 id, bool mine, const QString& body, QJsonObject extra = {}) {
    QJsonObject o{{"id", id},
                  {"conversation_id", kRoomConv},
                  {"sender_id", mine ? 7 : 2},
                  {"sender_name", mine ? "Test User" : "Ana Lima"},
                  {"body", body},
                  {"is_mine", mine},
                  {"created_at", FakeChatSync::timeText(id * 60)}};
    // insert() replaces a key that is already there, so a case can override a default such as
    // "body" as well as add keys like "delete_all_until".
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) o.insert(it.key(), it.value());
    return o;
}

}  // namespace

// Each test gets a fresh engine, server and fakes from init(), then opens the room itself, so it
// can still change what the server holds or make an action fail before the first request goes out.
// The tests act through real mouse and key events, or the screen's own signals, and wait for the
// outcome in two places: what the widgets show, and which requests the server recorded.
class ChatRoomActionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EngineTestEnv> env_;
    std::unique_ptr<FakeChatSync> sync_;
    std::unique_ptr<FakeChatOps> ops_;
    // Its pin callback writes into sync_, so sync_ has to exist for as long as this fake can be
    // called.
    std::unique_ptr<FakeChatMessageActions> acts_;
    // Holds a plain pointer to the engine inside env_, so it must be destroyed before env_. It
    // stays null in the test that pushes its own room onto a Navigator.
    std::unique_ptr<ChatRoomScreen> room_;
    Gallery gallery_;

    // Usable only between init() and cleanup(), because both this and chat() go through env_.
    ChatController& e() { return env_->e(); }
    FakeHttpServer& chat() { return env_->api.servers.chat(); }
    MessageListView* view() { return room_->listView(); }

    // Runs what is already queued, several rounds over, so that work posted by one round is
    // handled in a later one. It does not wait for time to pass or for a server answer; waitUntil
    // is used for those.
    void settle() {
        for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
    }
    // Shows the room and waits until it is loaded. Call it after the server's messages are in
    // place. It returns false if the window is not exposed or loading takes over five seconds, so
    // callers wrap it in QVERIFY.
    bool openRoom(int w = 900, int h = 640) {
        room_ = std::make_unique<ChatRoomScreen>(kRoomConv, false, nullptr, &e());
        room_->resize(w, h);
        // toastText() reads the bar from this same messengerKey(), so the room has to be attached
        // before any action that ends in a toast.
        messengerKey().attach(room_.get());
        room_->show();
        if (!QTest::qWaitForWindowExposed(room_.get())) return false;
        // Both halves are needed: the count proves that the request reached the fake, and
        // opening() that the screen has finished handling the answer.
        return waitUntil([&] { return sync_->count("open_conversation") >= 1 && !room_->opening(); }, 5000);
    }
    // Looks the message up in the engine's current list, so flags changed by the server show on
    // the next call. An id that is not loaded gives a default-constructed Message instead of a
    // failure, so a test that depends on finding it should check the id.
    Message messageOf(qint64 id) {
        for (const Message& m : e().messagesFor(kRoomConv).value())
            if (m.id() == id) return m;
        return {};
    }
    // A point on the message's bubble, found by asking the list what lies under it.
    std::optional<QPoint> bubblePoint(qint64 id) {
        const int row = room_->listModel()->indexOfKey(messageOf(id).key());
        if (row < 0) return std::nullopt;
        // The row may be scrolled out of sight, and visualRect() depends on the scroll position,
        // so the scroll and its layout work must be done before the rectangle is read.
        view()->scrollToKey(messageOf(id).key());
        settle();
        const QRect r = view()->visualRect(row);
        // Tries a grid of points from the row's top left, 4 pixels apart down and 8 across, and
        // takes the first that the list reports as Body. Asking hitTest keeps the test free of
        // fixed bubble positions, which differ between own and other people's messages.
        for (int y = r.top() + 4; y < r.bottom(); y += 4)
            for (int x = 0; x < r.width(); x += 8)
                if (view()->hitTest(QPoint(x, y)).kind == RowHit::Kind::Body) return QPoint(x, y);
        return std::nullopt;
    }
    // True means only that the event was delivered; callers follow it with openMenu() to learn
    // whether a menu came up.
    bool rightClick(qint64 id) {
        const std::optional<QPoint> at = bubblePoint(id);
        if (!at) return false;
        // The context menu event is sent without a mouse press before it, so the last pointer
        // position is set by hand. The same point is needed in three systems: the room's for this
        // call, the viewport's for the event position, and the screen's for its global position.
        setLastPointerDown(QPointF(view()->viewport()->mapTo(room_.get(), *at)));
        QContextMenuEvent ev(QContextMenuEvent::Mouse, *at, view()->viewport()->mapToGlobal(*at));
        QApplication::sendEvent(view()->viewport(), &ev);
        return true;
    }
    // Polls for up to five seconds, because the menu appears only after work that runs in the
    // event loop. The result of the wait is dropped: on timeout the last lookup is returned, which
    // is null if no list was found, so callers verify the pointer.
    MenuList* openMenu() {
        MenuList* list = nullptr;
        waitUntil([&] { return (list = room_->findChild<MenuList*>()) != nullptr && list->isVisible(); }, 5000);
        return list;
    }
    // Finds the entry by id and not by label or position, then clicks the middle of its rectangle.
    // A missing entry returns false, so the caller's QVERIFY fails at the point of the choice.
    bool choose(MenuList* list, const QString& id) {
        for (int i = 0; i < list->entries().size(); ++i) {
            if (list->entries().at(i).id != id) continue;
            QTest::mouseClick(list, Qt::LeftButton, {}, list->entryRect(i).center().toPoint());
            return true;
        }
        return false;
    }
    // An empty string when no bar is showing lets waitUntil poll this before the toast exists.
    QString toastText() {
        QWidget* bar = messengerKey().currentBar();
        return bar ? bar->accessibleName() : QString();
    }

private slots:
    // Without animations, the saved pictures and the positions that are clicked do not depend on
    // how far a transition has run.
    void initTestCase() { setAnimationsEnabled(false); }
    void init() {
        // Toasts, counters and status texts are compared in English below, so the language is
        // fixed before any widget is built.
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<EngineTestEnv>();
        env_->signIn(7);
        // the sync fake answers "open_conversation" in place of the operations fake's plain one
        ops_ = std::make_unique<FakeChatOps>(chat());
        // Must come after ops_: both are installed on the same chat server, and the later one has
        // to be the one answering "open_conversation".
        sync_ = std::make_unique<FakeChatSync>(chat(), 7);
        acts_ = std::make_unique<FakeChatMessageActions>(chat());
        // The two fakes keep separate data. A pin accepted by acts_ is copied into the message
        // sync_ hands out, by reading the whole message, changing one flag and putting it back.
        // Without this the engine would go on receiving the old "is_pinned" and the banner would
        // not follow.
        acts_->onPinChanged = [this](qint64 id, bool pinned) {
            QJsonObject m = sync_->message(kRoomConv, id);
            m.insert("is_pinned", pinned);
            sync_->putMessage(kRoomConv, m);
        };
        // These stores are shared by the whole process, so what an earlier test left in them is
        // cleared before the new engine is wired in.
        TranslateQueue::resetForTest();
        TranslationStore::resetForTest();
        ChatController* engine = env_->engine.get();
        // The lambda keeps a bare engine pointer, which is why cleanup() resets the store before
        // env_ is destroyed.
        TranslationStore::I().setRequester([engine](QString action, QJsonObject params) { return engine->site().flow(action, params); });
        MessageActionServices::resetForTest();
        sync_->setConversation(QJsonObject{{"id", kRoomConv}, {"type", "direct"}, {"name", "Ana Lima"},
                                           {"last_message_at", FakeChatSync::timeText(600)},
                                           {"other_user", QJsonObject{{"id", 2}, {"name", "Ana Lima"}}}});
        // One hour ahead of the real clock, in seconds, in line with the 60 minutes given to
        // MessageDeletePolicy below. Messages 2 and 3 carry it, so they can still be deleted for
        // everyone while the test runs.
        const qint64 until = QDateTime::currentSecsSinceEpoch() + 3600;
        // The texts matter to other tests: "pedido" occurs in messages 1 and 4 only, which gives
        // searchSteps() its two matches, and the bodies of 2 and 3 are compared with the
        // clipboard.
        sync_->putMessage(kRoomConv, serverMessage(1, false, "Bom dia! O pedido 12 saiu hoje?"));
        sync_->putMessage(kRoomConv, serverMessage(2, true, "Yes, it left this morning.", {{"delete_all_until", until}}));
        sync_->putMessage(kRoomConv, serverMessage(3, true, "Tracking code follows.", {{"delete_all_until", until}}));
        sync_->putMessage(kRoomConv, serverMessage(4, false, "Obrigada! Vou acompanhar o pedido."));
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", true}, {"for_everyone_minutes", 60}});
    }
    void cleanup() {
        // The order follows who points to whom: the room uses the engine, the translation
        // requester uses the engine, the pin callback uses sync_, and the fakes use the server
        // inside env_. So env_ goes last.
        room_.reset();
        TranslationStore::resetForTest();
        acts_.reset();
        ops_.reset();
        sync_.reset();
        env_.reset();
    }

    // Right click → menu (reaction bar on top) → "Pin message" → the server pins → the banner.
    void pinFromTheMenuShowsTheBanner() {
        QVERIFY(openRoom());
        settle();
        // Checked first, so that the banner seen later is known to come from this pin.
        QVERIFY(!room_->pinnedBanner()->isVisible());
        QVERIFY(rightClick(4));
        MenuList* list = openMenu();
        QVERIFY(list);
        QVERIFY(room_->findChild<QWidget*>("reaction-bar"));
        QVERIFY(room_->menuOpen());
        // a second request while the menu is open opens nothing
        emit room_->messageActionsRequested(messageOf(1));
        // Gives a second menu time to appear; without it the count below would be 1 whether or not
        // the request was refused.
        settle();
        QCOMPARE(room_->findChildren<MenuList*>().size(), 1);
        gallery_.save(room_.get(), "actions_menu_other_1280");
        QVERIFY(choose(list, "pin"));
        // The click only starts the request. The banner's message arrives once the server's change
        // has come back through the engine, so it is awaited and not read at once.
        QVERIFY(waitUntil([&] { return room_->pinnedBanner()->message().has_value(); }, 5000));
        QCOMPARE(room_->pinnedBanner()->message()->id(), qint64(4));
        QVERIFY(room_->pinnedBanner()->isVisible());
        // The fake records form values as text, hence "4" and "1" and not numbers.
        const RecordedRequest mark = chat().requests(Route::chatAction("message_mark_set")).first();
        QCOMPARE(mark.value("message_id"), QString("4"));
        QCOMPARE(mark.value("kind"), QString("pin"));
        QCOMPARE(mark.value("enabled"), QString("1"));
        QVERIFY(waitUntil([&] { return toastText() == "Updated."; }, 2000));
        // The first menu must be over before the next right click, since a request made while one
        // is open is ignored.
        QVERIFY(!room_->menuOpen());
        gallery_.save(room_.get(), "actions_banner_1280");
        // pinned now: the menu's entry sends "enabled" 0
        QVERIFY(rightClick(4));
        list = openMenu();
        QVERIFY(list && choose(list, "pin"));
        // The server still holds the first request, so the total to wait for is 2 and the new one
        // is read with last().
        QVERIFY(waitUntil([&] { return chat().requestCount(Route::chatAction("message_mark_set")) == 2; }, 5000));
        QCOMPARE(chat().requests(Route::chatAction("message_mark_set")).last().value("enabled"), QString("0"));
        QVERIFY(waitUntil([&] { return !room_->pinnedBanner()->message(); }, 5000));
    }

    // A failing state request still opens the menu, without pin, star and forward.
    void menuWithoutServerState() {
        // Set before the room opens, so that the first state request already meets the failure.
        acts_->fail("message_action_state", 500, "down");
        QVERIFY(openRoom(520, 640));
        settle();
        QVERIFY(rightClick(2));
        MenuList* list = openMenu();
        QVERIFY(list);
        QStringList ids;
        for (const MenuEntry& m : list->entries()) ids.append(m.id);
        // Compares the whole list, so an extra entry or a changed order fails as well as a missing
        // one.
        QCOMPARE(ids, (QStringList{"info", "reply", "copy", "select", "share", "translate", "delete"}));
        gallery_.save(room_.get(), "actions_menu_own_failed_560");
        QVERIFY(choose(list, "copy"));
        QVERIFY(waitUntil([&] { return toastText() == "Copied"; }, 2000));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Yes, it left this morning."));
    }

    // Select two, delete for everyone: the dialog, the server, the count toast, no more selection.
    void selectTwoAndDeleteForEveryone() {
        QVERIFY(openRoom());
        settle();
        QVERIFY(rightClick(2));
        MenuList* list = openMenu();
        // "select" starts selection mode with the clicked message already in it, so only message 3
        // has to be added.
        QVERIFY(list && choose(list, "select"));
        QVERIFY(waitUntil([&] { return room_->selecting(); }, 2000));
        room_->toggleSelect(messageOf(3));
        settle();
        QCOMPARE(room_->selectedIds(), (QSet<qint64>{2, 3}));
        QVERIFY(room_->selectionHeader()->isVisible());
        QCOMPARE(room_->selectionHeader()->findChild<QLabel*>("selection-count")->text(), QString("2 selected"));
        gallery_.save(room_.get(), "actions_selection_1280");
        // a back request only ends the selection… which we keep for now
        room_->copySelected();
        // The selected ids are an unordered set, yet the copied text must follow the conversation:
        // message 2, a blank line, then message 3.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("Yes, it left this morning.\n\nTracking code follows."));
        QTest::mouseClick(room_->selectionHeader()->findChild<QWidget*>("selection-delete"), Qt::LeftButton);
        QWidget* all = nullptr;
        // The button is offered because both messages are the user's own and before their
        // deadline; with one of them past it the dialog would leave it out.
        QVERIFY(waitUntil([&] { return (all = room_->findChild<QWidget*>("delete-all")) != nullptr && all->isVisible(); }, 3000));
        gallery_.save(room_.get(), "actions_delete_dialog_1280");
        QTest::mouseClick(all, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return toastText() == "2 deleted for everyone"; }, 5000));
        QVERIFY(!room_->selecting());
        const RecordedRequest del = chat().requests(Route::chatAction("delete_messages")).first();
        QCOMPARE(del.value("scope"), QString("all"));
    }

    void backRequestEndsTheSelectionFirst() {
        QVERIFY(openRoom());
        settle();
        room_->selectMessage(messageOf(1));
        QVERIFY(room_->selecting());
        // mayPop() has an effect as well as an answer: while messages are selected it refuses and
        // clears the selection, so the second call returns true. The order of these checks is
        // therefore part of the test.
        QVERIFY(!room_->mayPop());
        QVERIFY(!room_->selecting());
        QVERIFY(room_->mayPop());
    }

    // "Translate" from the menu fills the strip under the message, under the shown target.
    void translateFromTheMenuShowsTheStrip() {
        // The target language is read from the same preference the conversation uses, so the
        // fake's answer is filed under the language that will be asked for.
        acts_->setTranslation(1, TranslationPrefs::I().effective(kRoomConv).targetLang, "Good morning! Did order 12 ship today?", "pt");
        QVERIFY(openRoom());
        settle();
        QVERIFY(rightClick(1));
        MenuList* list = openMenu();
        QVERIFY(list && choose(list, "translate"));
        // The box can be there while the text is still loading, so the kind alone would not be
        // enough to read the translation.
        QVERIFY(waitUntil([&] { return view()->translationStripFor(messageOf(1)).kind == TranslationStripView::Kind::Box &&
                                       !view()->translationStripFor(messageOf(1)).state.loading; },
                          5000));
        const TranslationStripView strip = view()->translationStripFor(messageOf(1));
        QCOMPARE(strip.state.translatedText, QString("Good morning! Did order 12 ship today?"));
        settle();
        gallery_.save(room_.get(), "actions_strip_1280");

        // the translation's text can be selected and copied: a drag over it selects in a real text
        // widget standing over the painted text; a press elsewhere takes the widget away
        QPoint first, last;
        // Breaking out of the inner loop ends only that row; the outer loop then stops because
        // first is set. A found point has x of at least 1 and y of at least 4, so it can never
        // equal the null point (0, 0).
        for (int y = 0; y < view()->viewport()->height() && first.isNull(); y += 2) {
            for (int x = 0; x < view()->viewport()->width(); x += 2) {
                if (view()->selectableTextAt(QPoint(x, y))) {
                    first = QPoint(x + 1, y + 4);
                    break;
                }
            }
        }
        QVERIFY(!first.isNull());
        const QRectF box = view()->selectableTextAt(first)->rect;
        // Ends just inside the right edge at the same height, so the drag stays on one line of the
        // text.
        last = QPoint(int(box.right()) - 2, first.y());
        QVERIFY(!view()->selectableText());
        QWidget* vp = view()->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, first);
        QVERIFY(view()->selectableText());
        // A move event names no changed button but lists the left one as held, which is what makes
        // it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(last), vp->mapToGlobal(QPointF(last)), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, last);
        QLabel* text = view()->selectableText();
        QVERIFY(text && text->isVisible());
        QVERIFY(text->hasSelectedText());
        // How far the line reaches depends on the font and on wrapping, so the test asks for a
        // beginning of the translation longer than five characters and not for the full text.
        QVERIFY(QString("Good morning! Did order 12 ship today?").startsWith(text->selectedText()));
        QVERIFY(text->selectedText().size() > 5);
        gallery_.save(room_.get(), "actions_strip_selected_1280");
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(waitUntil([&] { return !view()->selectableText(); }, 2000));

        room_->resize(560, 640);
        settle();
        gallery_.save(room_.get(), "actions_strip_560");
    }

    // Searching: the counter, stepping and the marked message.
    void searchSteps() {
        QVERIFY(openRoom());
        settle();
        room_->setSearching(true);
        QVERIFY(room_->searchBar()->isVisible());
        QTest::keyClicks(room_->searchBar()->field(), "pedido");
        settle();
        // Matches run newest first, so the search starts at message 4 with "1/2", and one step
        // older leads to message 1 with "2/2".
        QCOMPARE(room_->searchMatches(), (QList<qint64>{4, 1}));
        QCOMPARE(room_->searchBar()->counterText(), QString("1/2"));
        QCOMPARE(room_->listModel()->input().currentMatchId, qint64(4));
        QTest::mouseClick(room_->searchBar()->findChild<QWidget*>("search-older"), Qt::LeftButton);
        QCOMPARE(room_->searchBar()->counterText(), QString("2/2"));
        QCOMPARE(room_->listModel()->input().currentMatchId, qint64(1));
        gallery_.save(room_.get(), "actions_search_1280");
        // Closing and reopening must forget the query; with an empty field the counter is empty
        // too, not a count of zero.
        room_->setSearching(false);
        room_->setSearching(true);
        QVERIFY(room_->searchBar()->field()->text().isEmpty());
        QCOMPARE(room_->searchBar()->counterText(), QString());
    }

    // An album of four pictures goes to the one chosen conversation, one forward each, in order.
    void albumForwardedInOrder() {
        sync_->setConversation(QJsonObject{{"id", 9}, {"type", "group"}, {"name", "Sales team"},
                                           {"last_message_at", FakeChatSync::timeText(500)}});
        QVERIFY(openRoom());
        // Conversation 9 was added on the server only, so the workspace is fetched again before
        // the sheet offers its targets.
        runTask(e().refreshWorkspace(true));
        settle();
        QList<Message> album;
        // The list is made of init()'s four text messages; the test looks only at the number of
        // forwards and their order.
        for (qint64 id : {1, 2, 3, 4}) album.append(messageOf(id));
        emit room_->forwardAllRequested(album);
        ForwardSheet* sheet = nullptr;
        QVERIFY(waitUntil([&] { return (sheet = room_->findChild<ForwardSheet*>()) != nullptr; }, 3000));
        gallery_.save(room_.get(), "actions_forward_1280");
        QWidget* target = nullptr;
        QVERIFY(waitUntil([&] { return (target = sheet->findChild<QWidget*>("forward-to-5")) != nullptr; }, 3000));
        QTest::mouseClick(target, Qt::LeftButton);
        QVERIFY(waitUntil([&] { return chat().requestCount(Route::chatAction("forward_message")) == 4; }, 5000));
        QStringList order;
        // Requests are listed as the server received them, so this proves the sending order as
        // well as the set of ids.
        for (const RecordedRequest& r : chat().requests(Route::chatAction("forward_message"))) order.append(r.value("message_id"));
        QCOMPARE(order, (QStringList{"1", "2", "3", "4"}));
    }

    // "Reply" and "Select" chosen in the attachment viewer's menu close the viewer first, so the
    // person lands on the conversation with the reply drafted or the message selected.
    void viewerClosesForReplyAndSelect_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("reply") << "reply";
        QTest::newRow("select") << "select";
    }
    void viewerClosesForReplyAndSelect() {
        QFETCH(QString, action);
        sync_->putMessage(kRoomConv, serverMessage(5, false, "", {{"attachment_url", "/media/p5.png"}, {"attachment_name", "p5.png"},
                                                                 {"attachment_mime", "image/png"}, {"attachment_kind", "image"}}));
        // The navigator is a local object, so it is gone before cleanup() destroys the engine that
        // the pushed room points to.
        Navigator nav;
        nav.resize(900, 640);
        auto* room = new ChatRoomScreen(kRoomConv, false, nullptr, &e());
        nav.push(room, "chat_room/5");
        messengerKey().attach(&nav);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        QVERIFY(waitUntil([&] { return !room->opening() && !room->listModel()->rows().isEmpty(); }, 5000));
        const Message picture = messageOf(5);
        // Guards against the empty Message that messageOf() returns when the picture has not been
        // loaded.
        QCOMPARE(picture.id(), qint64(5));
        QSignalSpy replied(room, &ChatRoomScreen::replyTargetChosen);
        emit room->listView()->openAttachmentRequested(picture.attachmentUrl(), "p5.png", picture);
        QCOMPARE(nav.depth(), 2);
        QVERIFY(nav.top() != room);
        // Started without waiting, because the task goes on until a menu entry is chosen, and that
        // click comes from the lines below.
        fireAndForget(room->runActions(picture, true));
        MenuList* list = nullptr;
        // openMenu() searches under room_, which is null here, so the list is looked up under the
        // navigator.
        QVERIFY(waitUntil([&] { return (list = nav.findChild<MenuList*>()) != nullptr && list->isVisible(); }, 5000));
        QVERIFY(choose(list, action));
        QVERIFY(waitUntil([&] { return nav.depth() == 1; }, 5000));
        QCOMPARE(nav.top(), room);
        if (action == "reply") QCOMPARE(replied.count(), 1);
        else QVERIFY(room->selecting());
    }

    // The info sheet of an own message in a direct conversation, read by the other person.
    void infoSheetOfAnOwnMessage() {
        acts_->setReads(2, QJsonObject{{"conversation_type", "direct"},
                                       {"read_by", QJsonArray{QJsonObject{{"user_id", 2}, {"name", "Ana Lima"},
                                                                          {"read_at", FakeChatSync::timeText(200)}}}}});
        QVERIFY(openRoom());
        settle();
        QVERIFY(rightClick(2));
        MenuList* list = openMenu();
        QVERIFY(list && choose(list, "info"));
        MessageInfoSheet* sheet = nullptr;
        // The sheet exists before its data does; phase() becomes "direct" once the receipts are
        // in, and only then is there a status label to read.
        QVERIFY(waitUntil([&] { return (sheet = room_->findChild<MessageInfoSheet*>()) != nullptr && sheet->phase() == "direct"; },
                          5000));
        QCOMPARE(sheet->findChild<QLabel*>("info-direct-status")->text(), QString("Read"));
        gallery_.save(room_.get(), "actions_info_direct_1280");
    }
};

QUILTA_TEST(ChatRoomActionsTest)
#include "test_chat_room_actions.moc"
