// The message list widget: it opens at the newest message measuring only what it shows, keeps the
// visible message in place when messages arrive below or an older page arrives above, asks for
// older messages near the top, turns pointer gestures into the page's actions, and renders a
// varied conversation.
#include "chat_test_util.h"
#include "support/test_registry.h"

#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/chat/message_list_view.h"
#include "widgets/badges.h"
#include "widgets/focus_ring.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtGui/QShortcut>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using quilta::test::fieldsOf;
using quilta::test::longConversation;
using quilta::test::msg;

namespace {

// Member order matters here: members are destroyed in reverse, so the view goes first, while the
// model it points to still exists. Swapping the two would leave the view holding a pointer to a
// dead model during its destruction.
struct Fixture {
    MessageListModel model;
    std::unique_ptr<MessageListView> view;
    Fixture(int w, int h) {
        view = std::make_unique<MessageListView>();
        view->resize(w, h);
        view->setModel(&model);
        // The result of the wait is dropped on purpose with the cast: if the platform does not
        // expose the window in time, the test carries on and its own checks decide.
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
    }
    // Several passes, because handling one event may post another, such as a layout that in turn
    // schedules a repaint. It does not wait for time to pass, so work that hangs on a longer timer
    // is not covered by it.
    void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Lets the idle measuring finish.
    void measureEverything() {
        // The cap of 2000 passes ends the loop even if measuring stalls, so a broken view gives a
        // failed check instead of a hang. The row count is read again on each pass.
        for (int i = 0; i < 2000 && view->measuredRows() < model.rowCount(); ++i) QCoreApplication::processEvents();
    }
    // Looks the row up by key on each call, since rows added above shift the indexes. The result
    // is in viewport coordinates, so equal values before and after a change mean that the message
    // did not move on screen.
    int topOf(const QString& key) const { return view->visualRect(model.indexOfKey(key)).top(); }
    // A point of the viewport over which the view reports `kind` (and `value` when given).
    std::optional<QPoint> find(RowHit::Kind kind, const QString& value = {}) const {
        // Scans left to right, then down, in steps of two pixels and returns the first hit. A
        // target only one pixel wide or high can fall between the samples.
        const QRect area = view->viewport()->rect();
        for (int y = area.top(); y < area.bottom(); y += 2) {
            for (int x = area.left(); x < area.right(); x += 2) {
                const RowHit h = view->hitTest(QPoint(x, y));
                // An empty value matches any hit of the kind, which is enough where only one such
                // target is on screen.
                if (h.kind == kind && (value.isEmpty() || h.value == value)) return QPoint(x, y);
            }
        }
        return std::nullopt;
    }
};

// One day before the fixed clock set in initTestCase, for tests where the time of a message does
// not matter.
const QString kMessageListViewAt = QStringLiteral("2025-03-03T10:00:00Z");

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order of declaration, with
// initTestCase first and cleanupTestCase last. Each test builds its own Fixture, so only the
// process-wide settings made at the start are shared.
class ViewTest : public QObject {
    Q_OBJECT
private slots:
    // These settings fix what would otherwise vary between runs: movement, the phase of the typing
    // dots, the language of the texts and the current time. Widths and heights compared below
    // depend on them.
    void initTestCase() {
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
        AppLang::code().set(QStringLiteral("en"));
        FormatClock::set([] { return QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC); });
    }
    void cleanupTestCase() { FormatClock::reset(); }

    void opensLargeConversationAtTheNewestMeasuringOnlyWhatItShows() {
        Fixture f(600, 500);
        // No settle() follows: the view has to stand at the newest message as soon as setMessages
        // returns, before any event is processed.
        f.model.setMessages(longConversation(10000));
        QVERIFY(f.view->isAtBottom());
        // 200 is a loose ceiling. It leaves room for the rows that fit in 500 pixels and some
        // spare ones, but fails at once if all 10,000 are measured on opening. The real count is
        // printed on failure.
        QVERIFY2(f.view->measuredRows() < 200, qPrintable(QString::number(f.view->measuredRows())));
        const QList<int> visible = f.view->visibleRows();
        QVERIFY(!visible.isEmpty());
        QCOMPARE(visible.last(), f.model.rowCount() - 1);
        // the newest row ends at the bottom padding
        QCOMPARE(f.view->visualRect(f.model.rowCount() - 1).bottom() + 1, f.view->viewport()->height() - 12);
        // Measuring the remaining rows may change the total height and with it the scroll range,
        // so the bottom position is checked again once all rows are done.
        f.measureEverything();
        QCOMPARE(f.view->measuredRows(), f.model.rowCount());
        QVERIFY(f.view->isAtBottom());
    }

    void newMessageWhileScrolledUpKeepsTheVisibleMessage() {
        Fixture f(600, 500);
        QList<Message> list = longConversation(400);
        f.model.setMessages(list);
        // The middle of the range is far from the end, so the view is not following, and it has
        // many rows above that are not yet measured.
        f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->maximum() / 2);
        f.settle();
        // The place is remembered as a message key plus its pixel offset, not as a scroll value,
        // because the scroll value may rightly change while the picture stays the same.
        const QString anchor = f.view->anchorKey();
        const int top = f.topOf(anchor);
        list.append(msg(9000, 2, QStringLiteral("2025-03-01T10:00:00Z"), false, QStringLiteral("a new one\nwith two lines")));
        // The model gets the whole list again, not just the addition, so the 400 known messages
        // have to be recognised by their keys for the view to keep its place.
        f.model.setMessages(list);
        f.settle();
        QCOMPARE(f.topOf(anchor), top);
        QVERIFY(!f.view->isAtBottom());
        // idle measuring of rows above changes nothing on screen
        f.measureEverything();
        QCOMPARE(f.topOf(anchor), top);
    }

    void olderPageKeepsTheVisibleMessage() {
        Fixture f(600, 500);
        const QList<Message> all = longConversation(300);
        // Of 300 messages, mid(200) leaves the newest 100. Setting the full list later therefore
        // puts 200 messages above the visible one in one go.
        f.model.setMessages(all.mid(200));
        f.measureEverything();
        f.view->verticalScrollBar()->setValue(30);
        f.settle();
        const QString anchor = f.view->anchorKey();
        const int top = f.topOf(anchor);
        // The loading state is tested by itself first: turning it on near the top must not push
        // the visible message down.
        f.model.setLoadingOlder(true);
        f.settle();
        QCOMPARE(f.topOf(anchor), top);
        // The lambda runs at once and copies the current input, so everything but the messages and
        // the loading flag stays as it was. Both changes reach the view in one update, as when a
        // requested page arrives.
        f.model.setInput([&] {
            MessageListInput in = f.model.input();
            in.messages = all;
            in.loadingOlder = false;
            return in;
        }());
        f.settle();
        QCOMPARE(f.topOf(anchor), top);
        // The 200 rows added above get their real heights here, and each correction has to be
        // balanced by the scroll position.
        f.measureEverything();
        QCOMPARE(f.topOf(anchor), top);
    }

    void atTheBottomFollowsNewMessages() {
        Fixture f(600, 500);
        QList<Message> list = longConversation(50);
        f.model.setMessages(list);
        QVERIFY(f.view->isAtBottom());
        // 400 characters without a space need several lines at this width, so the new row is tall.
        // A view that merely kept its old scroll value would not show its end.
        list.append(msg(777, 2, QStringLiteral("2025-03-01T10:00:00Z"), false, QString(400, QLatin1Char('z'))));
        f.model.setMessages(list);
        f.settle();
        QVERIFY(f.view->isAtBottom());
        QCOMPARE(f.view->visibleRows().last(), f.model.indexOfKey(QStringLiteral("m:777")));
    }

    // A view at the end stays there while rows above grow and shrink (a live card that keeps
    // changing), also while it is hidden; a place within a few pixels of the end counts as the
    // end; the user's own send brings a view that was scrolled up back to the end.
    void followsTheNewestWhateverRowsAboveDo() {
        Fixture f(600, 500);
        QList<Message> list = longConversation(60);
        f.model.setMessages(list);
        f.settle();
        // Checks the picture as well as the scroll state. QRect::bottom() is the last pixel inside
        // the rectangle, so the edge is bottom() + 1; with a viewport 500 high and 12 pixels of
        // padding the edge lies at 488 and bottom() is 487.
        const auto newestInSight = [&f] {
            const QList<int> rows = f.view->visibleRows();
            return f.view->isAtBottom() && !rows.isEmpty() && rows.last() == f.model.rowCount() - 1 &&
                   f.view->visualRect(rows.last()).bottom() + 1 == f.view->viewport()->height() - 12;
        };
        QVERIFY(newestInSight());
        const QStringList bodies{QString(600, QLatin1Char('x')), QStringLiteral("short"), QString(1500, QLatin1Char('y')),
                                 QStringLiteral("a\nb\nc\nd"), QStringLiteral("ok")};
        // Rewrites the messages 2nd, 4th and 9th from the end, never the newest. Because the list
        // grows between steps, a row can be hit twice: index 58 gets bodies[2], 1500 characters,
        // at step 0 (60 - 2) and bodies[1], "short", at step 2 (62 - 4), so it grows and then
        // shrinks.
        const auto changeAbove = [&](int step) {
            for (int back : {2, 4, 9}) {
                // Id and creation time are carried over, so the row keeps its key and its place
                // and only its content changes.
                MessageFields g = fieldsOf(list[list.size() - back].id(), 2, list[list.size() - back].createdAt(), false,
                                           bodies[(step + back) % bodies.size()]);
                list[list.size() - back] = Message(g);
            }
            f.model.setMessages(list);
        };
        for (int step = 0; step < 5; ++step) {
            changeAbove(step);
            f.settle();
            QVERIFY2(newestInSight(), qPrintable(QStringLiteral("step %1").arg(step)));
            list.append(msg(1000 + step, 2, QStringLiteral("2025-03-01T10:00:00Z"), false, QStringLiteral("an answer")));
            f.model.setMessages(list);
            f.settle();
            QVERIFY2(newestInSight(), qPrintable(QStringLiteral("answer %1").arg(step)));
        }
        // hidden behind another page, the rows keep changing and answers arrive
        f.view->hide();
        // Nothing is checked inside this loop. What counts is that the changes made while hidden
        // add up to the right position once the view is shown again.
        for (int step = 0; step < 4; ++step) {
            changeAbove(step + 1);
            list.append(msg(1100 + step, 2, QStringLiteral("2025-03-01T10:01:00Z"), false, QStringLiteral("while away")));
            f.model.setMessages(list);
            f.settle();
        }
        f.view->show();
        f.settle();
        QVERIFY(newestInSight());

        // the user leaves the view three pixels short of the end: it still follows
        QScrollBar* bar = f.view->verticalScrollBar();
        bar->setValue(bar->maximum() - 3);
        f.settle();
        // Three pixels off the end still count as the end, so a tiny scroll does not silently stop
        // the view from following.
        QVERIFY(f.view->followsNewest());
        list.append(msg(1200, 2, QStringLiteral("2025-03-01T10:02:00Z"), false, QStringLiteral("followed")));
        f.model.setMessages(list);
        f.settle();
        QVERIFY(newestInSight());

        // scrolled up: an answer keeps the place, the user's own send goes to the end
        bar->setValue(bar->maximum() / 2);
        f.settle();
        QVERIFY(!f.view->followsNewest());
        // The same kind of message as the one before, but now the view is far from the end, so its
        // arrival must not move the view.
        list.append(msg(1201, 2, QStringLiteral("2025-03-01T10:03:00Z"), false, QStringLiteral("not followed")));
        f.model.setMessages(list);
        f.settle();
        QVERIFY(!f.view->isAtBottom());
        // A message still being sent has id 0 and is told apart by its client id. The true flag
        // marks it as the user's own, which is what brings the view back down here.
        MessageFields mine = fieldsOf(0, 1, QStringLiteral("2025-03-01T10:04:00Z"), true, QStringLiteral("my own"));
        mine.clientMsgId = QStringLiteral("c-own-1");
        mine.sendState = QStringLiteral("pending");
        list.append(Message(mine));
        f.model.setMessages(list);
        f.settle();
        QVERIFY(newestInSight());
        // Confirms that the last row is the user's own message, so the jump went to it and not
        // just to the answer before it.
        QCOMPARE(f.model.row(f.model.rowCount() - 1).message.clientMsgId(), QStringLiteral("c-own-1"));

        // a stored place of a few pixels opens at the end and follows
        f.view->setDistanceFromBottom(3);
        f.settle();
        QVERIFY(f.view->followsNewest());
        // newestInSight() demands the exact bottom padding, so the stored three pixels are
        // dropped, not restored.
        QVERIFY(newestInSight());
    }

    // By keyboard: the list takes the focus, Up and Down move a mark over the messages (past the
    // day labels) and keep it in view, Return / the Menu key / Shift+F10 open the marked
    // message's actions, Escape hands back to the composer before any window shortcut sees it.
    void keyboardMarksAndOpensMessages() {
        Fixture f(600, 500);
        const QList<Message> list = longConversation(90);
        f.model.setMessages(list);
        f.settle();
        QSignalSpy actions(f.view.get(), &MessageListView::actionsRequested);
        QSignalSpy leave(f.view.get(), &MessageListView::leaveRequested);
        int closes = 0;
        // Stands in for a window shortcut on the same key. Qt offers a key to the focused widget
        // before it fires a shortcut; if the view did not claim Escape at that point, this
        // shortcut would take it and the counter would rise.
        auto* escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), f.view.get());
        connect(escapeShortcut, &QShortcut::activated, this, [&closes] { ++closes; });
        QVERIFY(f.view->focusPolicy() & Qt::TabFocus);
        f.view->activateWindow();
        // hasFocus() is true only in the active window, so the focus checks below need this wait.
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        FocusRing::install();
        f.view->clearFocus();  // the window gave it the focus while it was empty
        // The tab reason makes this an arrival by keyboard, after which the mark is expected on
        // the newest message.
        f.view->setFocus(Qt::TabFocusReason);
        QVERIFY(f.view->hasFocus());
        QCOMPARE(f.view->currentKey(), QStringLiteral("m:90"));
        QTest::keyClick(f.view.get(), Qt::Key_Up);
        QCOMPARE(f.view->currentKey(), QStringLiteral("m:89"));
        QTest::keyClick(f.view.get(), Qt::Key_Return);
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.last().at(0).value<Message>().id(), 89);
        QTest::keyClick(f.view.get(), Qt::Key_Menu);
        QTest::keyClick(f.view.get(), Qt::Key_F10, Qt::ShiftModifier);
        // Return, the Menu key and Shift+F10 have each added one signal.
        QCOMPARE(actions.size(), 3);
        // far up, past a day label: the mark stays in view and the list no longer follows
        for (int i = 0; i < 60; ++i) QTest::keyClick(f.view.get(), Qt::Key_Up);
        f.settle();
        // 60 steps up from message 89 give 29. The day labels passed on the way use up no key
        // press.
        QCOMPARE(f.view->currentKey(), QStringLiteral("m:29"));
        const QRect marked = f.view->visualRect(f.model.indexOfKey(QStringLiteral("m:29")));
        QVERIFY2(f.view->viewport()->rect().contains(marked), qPrintable(QStringLiteral("%1,%2").arg(marked.top()).arg(marked.bottom())));
        QVERIFY(!f.view->followsNewest());
        // the mark is drawn around the bubble: the accent line left of it
        const auto layout = f.view->rowLayout(QStringLiteral("m:29"));
        // The layout gives the bubble relative to its row, so it is moved by the row's corner to
        // get viewport coordinates.
        const QRectF bubble = layout->bubbleRect().translated(marked.topLeft());
        const QImage shot = f.view->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        // The grabbed image is in device pixels while the geometry is in logical ones. At a ratio
        // of 2, a point at x = 100 is found at 200; without the factor the wrong pixel would be
        // read on dense displays.
        const QColor line = shot.pixelColor(QPoint(int((bubble.left() - 2) * ratio), int(bubble.center().y() * ratio)));
        // Wide limits on blue and red accept a softened edge but reject the background and the
        // bubble.
        QVERIFY2(line.blue() > 200 && line.red() < 120, qPrintable(line.name()));
        // back down to the newest: following again
        for (int i = 0; i < 70; ++i) QTest::keyClick(f.view.get(), Qt::Key_Down);
        f.settle();
        // From 29 to 90 takes 61 steps; the other 9 presses check that the mark stops at the last
        // message.
        QCOMPARE(f.view->currentKey(), QStringLiteral("m:90"));
        QVERIFY(f.view->followsNewest());
        QTest::keyClick(f.view.get(), Qt::Key_Escape);
        QCOMPARE(leave.size(), 1);
        QCOMPARE(closes, 0);
        // The focus ring object is shared by the process, so keyboard mode is switched off again
        // for the tests that follow.
        FocusRing::instance()->setKeyboardMode(false);
    }

    void asksForOlderMessagesOnceNearTheTop() {
        Fixture f(600, 500);
        QSignalSpy near(f.view.get(), &MessageListView::nearOldest);
        const QList<Message> all = longConversation(400);
        f.model.setMessages(all.mid(300));
        f.measureEverything();
        // Opening at the bottom of 100 messages is far enough from the top that nothing is
        // requested yet.
        QCOMPARE(near.size(), 0);
        QScrollBar* bar = f.view->verticalScrollBar();
        bar->setValue(300);
        f.settle();
        QCOMPARE(near.size(), 1);
        // Moving on inside the zone near the top must not ask again; one request stands until the
        // view has left the zone.
        bar->setValue(100);
        bar->setValue(0);
        f.settle();
        QCOMPARE(near.size(), 1);
        // an older page arrives: the view stays, now far from the top; coming back asks again
        f.model.setMessages(all.mid(200));
        f.settle();
        // The bar stood at 0 and now exceeds 400 because the height of the 100 added messages went
        // into the scroll position. That carries the view out of the zone, which allows the next
        // request.
        QVERIFY(bar->value() > 400);
        QCOMPARE(near.size(), 1);
        bar->setValue(0);
        f.settle();
        QCOMPARE(near.size(), 2);
    }

    void shortConversationAsksAtOnceAndSitsAtTheBottom() {
        Fixture f(600, 500);
        QSignalSpy near(f.view.get(), &MessageListView::nearOldest);
        // One message does not fill the viewport, so there is nothing to scroll and the request
        // has to come from setMessages itself, before any event is processed.
        f.model.setMessages({msg(1, 2, kMessageListViewAt)});
        QCOMPARE(near.size(), 1);
        // Row 1 is the message; the day label takes row 0.
        const QRect r = f.view->visualRect(1);
        QCOMPARE(r.bottom() + 1, f.view->viewport()->height() - 12);
    }

    void pointerGestures() {
        Fixture f(700, 500);
        MessageFields liked = fieldsOf(10, 2, kMessageListViewAt, false, QStringLiteral("Nice, see https://a.test/doc"));
        liked.reactions = {Reaction{QStringLiteral("🎉"), 2, false, {}}};
        MessageFields failed = fieldsOf(0, 1, kMessageListViewAt, true, QStringLiteral("did not go"));
        failed.clientMsgId = QStringLiteral("f1");
        failed.sendState = QStringLiteral("failed");
        MessageFields gone = fieldsOf(12, 2, kMessageListViewAt, false, QString());
        gone.isDeleted = true;
        f.model.setMessages({Message(liked), Message(failed), Message(gone)});
        f.settle();

        QSignalSpy react(f.view.get(), &MessageListView::reactRequested);
        QSignalSpy retry(f.view.get(), &MessageListView::retryRequested);
        QSignalSpy link(f.view.get(), &MessageListView::linkActivated);
        QSignalSpy actions(f.view.get(), &MessageListView::actionsRequested);
        QSignalSpy reply(f.view.get(), &MessageListView::replyRequested);

        const auto chip = f.find(RowHit::Kind::Reaction, QStringLiteral("🎉"));
        QVERIFY(chip);
        // Clicks go to the viewport, not the view: a scroll area receives its mouse input there,
        // and find() returns points in the same coordinates.
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, *chip);
        QCOMPARE(react.size(), 1);
        QCOMPARE(react.first().at(1).toString(), QStringLiteral("🎉"));

        const auto retryAt = f.find(RowHit::Kind::Retry);
        QVERIFY(retryAt);
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, *retryAt);
        QCOMPARE(retry.size(), 1);

        const auto linkAt = f.find(RowHit::Kind::Link, QStringLiteral("https://a.test/doc"));
        QVERIFY(linkAt);
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, *linkAt);
        QCOMPARE(link.size(), 1);

        // double click on a body reacts with a thumb, except on a deleted message
        const QRect likedRect = f.view->visualRect(f.model.indexOfKey(QStringLiteral("m:10")));
        const QRect goneRect = f.view->visualRect(f.model.indexOfKey(QStringLiteral("m:12")));
        // Drops the signal from the chip click, so the double click is counted from zero.
        react.clear();
        // A null point, (0, 0), stands for "not found" and also ends the outer loop once a body
        // point is set.
        QPoint body;
        for (int y = likedRect.top(); y < likedRect.bottom() && body.isNull(); y += 2) {
            for (int x = likedRect.left(); x < likedRect.right(); ++x) {
                const QPoint p(x, y);
                if (f.view->hitTest(p).kind == RowHit::Kind::Body) {
                    body = p;
                    break;
                }
            }
        }
        QVERIFY(!body.isNull());
        QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, body);
        QCOMPARE(react.size(), 1);
        QCOMPARE(react.first().at(1).toString(), QStringLiteral("👍"));
        QPoint goneBody;
        for (int x = goneRect.left(); x < goneRect.right(); ++x) {
            const QPoint p(x, goneRect.center().y());
            if (f.view->hitTest(p).kind == RowHit::Kind::Body) {
                goneBody = p;
                break;
            }
        }
        QVERIFY(!goneBody.isNull());
        QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, goneBody);
        // Still one signal, the one from the liked message: the double click on the deleted
        // message added nothing.
        QCOMPARE(react.size(), 1);

        // The event is built by hand and sent directly, as simulated mouse presses do not by
        // themselves produce a context menu event. It needs both the viewport position and the
        // global one.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, body, f.view->viewport()->mapToGlobal(body));
        QApplication::sendEvent(f.view->viewport(), &menu);
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first().at(0).value<Message>().id(), qint64(10));

        // swipe to reply: far enough replies, a short drag does not, an unsent message cannot
        auto drag = [&](const QPoint& from, int dx) {
            QTest::mousePress(f.view->viewport(), Qt::LeftButton, {}, from);
            // Moves in four steps like a real hand: for 65 pixels the offsets are 16, 32, 48 and
            // 65. A single jump would not exercise the tracking between press and release.
            for (int step = 1; step <= 4; ++step) QTest::mouseMove(f.view->viewport(), from + QPoint(dx * step / 4, 0));
            QTest::mouseRelease(f.view->viewport(), Qt::LeftButton, {}, from + QPoint(dx, 0));
        };
        drag(body, 65);
        QCOMPARE(reply.size(), 1);
        QCOMPARE(reply.first().at(0).value<Message>().id(), qint64(10));
        // 40 pixels do not reply and 65 do, so the tests pin the threshold only to somewhere
        // between the two.
        drag(body, 40);
        QCOMPARE(reply.size(), 1);
        const QRect failedRect = f.view->visualRect(f.model.indexOfKey(QStringLiteral("c:f1")));
        // The own message stands at the right, so the drag starts 20 pixels inside the right edge
        // of its row. The distance is enough for a reply; it is the unsent state that must prevent
        // it.
        drag(QPoint(failedRect.right() - 20, failedRect.top() + 12), 65);
        QCOMPARE(reply.size(), 1);
    }

    void toolPanelOpensAndCloses() {
        Fixture f(700, 500);
        MessageFields ai = fieldsOf(20, 2, kMessageListViewAt, false, QStringLiteral("Here you go"));
        QJsonArray items;
        for (int i = 0; i < 3; ++i) items.append(QJsonObject{{QStringLiteral("label"), QStringLiteral("Tool %1").arg(i)}, {QStringLiteral("summary"), QStringLiteral("ok")}});
        ai.toolActivityRaw = QJsonObject{{QStringLiteral("items"), items}};
        f.model.setMessages({Message(ai)});
        f.settle();
        const int row = f.model.indexOfKey(QStringLiteral("m:20"));
        const int closed = f.view->visualRect(row).height();
        const auto header = f.find(RowHit::Kind::ToolHeader);
        QVERIFY(header);
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, *header);
        QVERIFY(f.view->toolExpanded(QStringLiteral("m:20")));
        // The open panel adds a 2 pixel gap and 16 pixels for each of the three items, 50 in all.
        QCOMPARE(f.view->visualRect(row).height(), closed + 2 + 3 * 16);
        // The header is searched for again because the row is held at the bottom: growing by 50
        // pixels moves its top, and the header with it, upwards.
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, *f.find(RowHit::Kind::ToolHeader));
        QCOMPARE(f.view->visualRect(row).height(), closed);
    }

    // The activity bubble says what the person is doing now, as the header does: after one
    // activity ended and another began (the row left and came back under the same key) it shows
    // the new phase, never the old text.
    void activityBubbleFollowsThePhase() {
        Fixture f(800, 600);
        f.model.setMessages(longConversation(20));
        f.settle();
        Activity a;
        a.userId = 2;
        a.userName = QStringLiteral("Ana Lima");
        a.phase = QStringLiteral("typing");
        f.model.setActivity({a});
        f.settle();
        // Holding the shared pointer keeps the old layout alive through the test. Otherwise a new
        // layout could be given the same address and the inequality check further down would prove
        // nothing.
        const std::shared_ptr<const MessageRowLayout> typing = f.view->rowLayout(QStringLiteral("activity"));
        QVERIFY(typing);
        const double typingWidth = typing->bubbleRect().width();

        f.model.setActivity({});
        f.settle();
        // With the row gone, its layout must be gone too, or the next activity under the same key
        // would find the old one.
        QVERIFY(!f.view->rowLayout(QStringLiteral("activity")));
        a.phase = QStringLiteral("recording");
        f.model.setActivity({a});
        f.settle();
        const std::shared_ptr<const MessageRowLayout> recording = f.view->rowLayout(QStringLiteral("activity"));
        QVERIFY(recording);
        QVERIFY(recording != typing);
        // "Ana Lima is recording audio…" with the microphone is wider than "Ana Lima is typing…".
        QVERIFY(recording->bubbleRect().width() > typingWidth);
        // A row made by hand and laid out outside the view gives the expected size, with no
        // influence from any layout the view has kept.
        MessageListRow fresh;
        fresh.kind = MessageListRow::Kind::Activity;
        fresh.key = QStringLiteral("activity");
        fresh.activity = {a};
        const auto expected = MessageRowLayout::build(fresh, f.view->rowWidth(), RowViewState{}, 1.0);
        QCOMPARE(recording->bubbleRect(), expected->bubbleRect());

        // The phase changing while the row stays is followed too.
        a.phase = QStringLiteral("thinking");
        // This time the row is never removed, so its layout has to be renewed because of the
        // changed content alone.
        f.model.setActivity({a});
        f.settle();
        fresh.activity = {a};
        QCOMPARE(f.view->rowLayout(QStringLiteral("activity"))->bubbleRect(),
                 MessageRowLayout::build(fresh, f.view->rowWidth(), RowViewState{}, 1.0)->bubbleRect());
    }

    void emptyStatesPaint() {
        Fixture f(400, 300);
        f.settle();
        QImage shot = f.view->grab().toImage();
        QVERIFY(!shot.isNull());
        // An empty conversation of another type, so that its own empty state is painted too.
        // grab() paints at once and needs no settle(); the checks ask only that painting yields an
        // image.
        f.model.setConversation(Conversation::fromJson(QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("type"), QStringLiteral("self")}}));
        shot = f.view->grab().toImage();
        QVERIFY(!shot.isNull());
    }

    void rendersAVariedConversation() {
        Fixture f(1280, 800);
        QList<Message> list;
        // Takes the fields by value and wraps them, so each message below starts from its own set
        // of fields and nothing carries over from the one before.
        auto add = [&](MessageFields mf) { list.append(Message(mf)); };
        MessageFields a = fieldsOf(1, 2, QStringLiteral("2025-03-02T09:00:00Z"), false,
                                   QStringLiteral("Good morning! The **quarterly report** is ready, see https://intranet.test/reports/q1."));
        a.senderName = QStringLiteral("Ana Lima");
        add(a);
        MessageFields b = fieldsOf(2, 2, QStringLiteral("2025-03-02T09:01:00Z"), false, QStringLiteral("@Bruno can you check the *totals* and `sheet 3`?"));
        b.senderName = QStringLiteral("Ana Lima");
        b.reactions = {Reaction{QStringLiteral("👍"), 2, true, {}}, Reaction{QStringLiteral("🎉"), 1, false, {}}};
        add(b);
        MessageFields c = fieldsOf(3, 1, QStringLiteral("2025-03-02T09:05:00Z"), true, QStringLiteral("Sure, looking at it now."));
        c.replyTo = QJsonObject{{QStringLiteral("sender_name"), QStringLiteral("Ana Lima")}, {QStringLiteral("body"), QStringLiteral("@Bruno can you check the totals and sheet 3?")}};
        c.readCount = 1;
        add(c);
        MessageFields d = fieldsOf(4, 1, QStringLiteral("2025-03-02T09:06:00Z"), true, QString());
        d.attachmentKind = QStringLiteral("file");
        d.attachmentUrl = QStringLiteral("https://a.test/f.pdf");
        d.attachmentName = QStringLiteral("report-q1.pdf");
        d.attachmentSizeBytes = 482133;
        d.readCount = 2;
        d.reads = quilta::test::readers(7);
        add(d);
        MessageFields n = fieldsOf(5, 3, QStringLiteral("2025-03-03T08:00:00Z"), false, QStringLiteral("Customer asked for a call back"));
        n.displayKind = QStringLiteral("internal_note");
        add(n);
        MessageFields ai = fieldsOf(6, 9, QStringLiteral("2025-03-03T08:10:00Z"), false,
                                    QStringLiteral("# Summary\n- Revenue up 12%\n- Costs flat\n\nDetails in [the sheet](https://a.test/s.xlsx)."));
        ai.senderName = QStringLiteral("Assistant");
        // Two shapes of tool entry: one with only a label, and one with kind, name and a failed
        // status.
        ai.toolActivityRaw = QJsonObject{{QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("Read sheet")}},
                                                                               QJsonObject{{QStringLiteral("kind"), QStringLiteral("mcp")}, {QStringLiteral("name"), QStringLiteral("crm.lookup")}, {QStringLiteral("status"), QStringLiteral("failed")}}}}};
        ai.aiRuntime = QJsonObject{{QStringLiteral("model"), QStringLiteral("Opus")}, {QStringLiteral("duration_ms"), 3400}};
        add(ai);
        MessageFields del = fieldsOf(7, 2, QStringLiteral("2025-03-04T07:00:00Z"), false, QString());
        del.senderName = QStringLiteral("Ana Lima");
        del.isDeleted = true;
        add(del);
        // This message and the next both have id 0 and differ by client id, so their rows do not
        // share a key.
        MessageFields pend = fieldsOf(0, 1, QStringLiteral("2025-03-04T07:05:00Z"), true, QStringLiteral("On my way to the office"));
        pend.clientMsgId = QStringLiteral("p1");
        pend.sendState = QStringLiteral("pending");
        add(pend);
        MessageFields fail = fieldsOf(0, 1, QStringLiteral("2025-03-04T07:06:00Z"), true, QStringLiteral("Photo of the whiteboard"));
        fail.clientMsgId = QStringLiteral("p2");
        fail.sendState = QStringLiteral("failed");
        fail.lastSendError = QStringLiteral("The file is larger than the 100 MB limit");
        add(fail);
        f.model.setConversation(Conversation::fromJson(QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("type"), QStringLiteral("group")}, {QStringLiteral("name"), QStringLiteral("Finance")}}));
        f.model.setMessages(list);
        Activity typing;
        typing.userId = 2;
        typing.userName = QStringLiteral("Ana Lima");
        typing.phase = QStringLiteral("typing");
        f.model.setActivity({typing});
        // Opened by key before the first picture, so the image includes the expanded panel.
        f.view->setToolExpanded(QStringLiteral("m:6"), true);
        f.settle();
        const QImage shot = f.view->grab().toImage();
        QCOMPARE(shot.size(), QSize(1280, 800));
        // The pictures go to the directory named by the variable, or to the temporary one. It has
        // to exist already: save() creates no directories and would return false, failing the
        // test.
        const QString dir = qEnvironmentVariable("QUILTA_PNG_DIR", QDir::tempPath());
        QVERIFY(shot.save(dir + QStringLiteral("/chat_message_list.png")));
        // The first picture shows the newest end; this one scrolls to the start for the messages
        // that did not fit.
        f.view->verticalScrollBar()->setValue(0);
        f.settle();
        QVERIFY(f.view->grab().toImage().save(dir + QStringLiteral("/chat_message_list_top.png")));
    }
};

// The moc include below has to stay after the class: a Q_OBJECT class defined in a .cpp file gets
// its generated code compiled through that include.
QUILTA_TEST(ViewTest)
#include "test_message_list_view.moc"
