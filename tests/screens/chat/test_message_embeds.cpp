// Live widgets in the painted message list: a widget exists only while its row is in view (plus a
// margin), sits exactly over the box its row reserved, is kept while the row stays in view, is
// made anew when its message changes, and a widget that changes size moves the rows below it
// without moving the message the reader looks at.
#include "chat_test_util.h"
#include "support/test_registry.h"

#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/chat/message_list_view.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using quilta::test::longConversation;

namespace {

// A widget whose preferred size can change while it is live, as a card does when its content
// loads. sizeHint is its only statement about size; the view decides the real geometry.
class BoxWidget : public QWidget {
public:
    BoxWidget(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    QSize sizeHint() const override { return size_; }
    void grow(int height) {
        size_.setHeight(height);
        // This is how Qt is told that sizeHint has a new value. Without it the view would get no
        // notice and the row would keep its old height.
        updateGeometry();
    }

private:
    QSize size_;
};

// Every fifth message shows a 200 × 120 box (the test's stand-in for a video or file card).
class BoxEmbeds : public MessageEmbeds {
public:
    // A test that flips this must emit slotsChanged afterwards, since setting a plain field
    // notifies nobody.
    bool everyThird = false;  // also every third message, once switched on
    int created = 0;
    int updates = 0;
    QSize hint{200, 120};

    bool wants(const Message& m) const { return m.id() % 5 == 0 || (everyThird && m.id() % 3 == 0); }
    // nullopt means the row reserves nothing and gets no widget. The height stays 120 even after a
    // widget has grown, so a taller row can only come from the widget's own sizeHint.
    std::optional<RowEmbedSlot> slotFor(const Message& m, double maxWidth) const override {
        if (!wants(m)) return std::nullopt;
        return RowEmbedSlot{QSizeF(qMin(200.0, maxWidth), 120), true, true};
    }
    QWidget* create(const Message& m, double, QWidget* parent) override {
        ++created;
        auto* w = new BoxWidget(hint, parent);
        // The name marks the widget as one of ours; live() finds it by the "box-" prefix.
        w->setObjectName(QStringLiteral("box-%1").arg(m.id()));
        return w;
    }
    // Returning false declines to reuse the widget for the changed message, so the view has to
    // drop it and call create again. aChangedMessageGetsANewWidget depends on this.
    bool update(QWidget*, const Message&, double) override {
        ++updates;
        return false;
    }
};

// Puts a real, visible view on a model. The member order matters: members are destroyed in
// reverse, so the view goes first, while the model and the provider it points to still exist.
struct EmbedFixture {
    MessageListModel model;
    BoxEmbeds embeds;
    std::unique_ptr<MessageListView> view;
    explicit EmbedFixture(int messages, int w = 700, int h = 600) {
        view = std::make_unique<MessageListView>();
        view->resize(w, h);
        view->setEmbeds(&embeds);
        view->setModel(&model);
        view->show();
        (void)QTest::qWaitForWindowExposed(view.get());
        model.setMessages(longConversation(messages));
        settle();
    }
    // Handling one event can post others, such as a relayout or a deletion, hence several rounds.
    // Deferred deletions are sent explicitly because processEvents does not deliver them here; one
    // posted in a round is carried out at the start of the next.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Counts the widgets that really exist under the viewport, independently of the view's own
    // bookkeeping. Comparing the two reveals a widget that was forgotten but not deleted.
    QList<QWidget*> live() const {
        QList<QWidget*> out;
        for (QWidget* w : view->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->objectName().startsWith(QLatin1String("box-"))) out.append(w);
        return out;
    }
    // Every live widget covers its row's reserved box and belongs to a row near the view.
    void checkPlacement() const {
        const double margin = MessageListView::kEmbedMargin;
        const int vh = view->viewport()->height();
        for (int r = 0; r < model.rowCount(); ++r) {
            const MessageListRow& row = model.row(r);
            QWidget* w = view->embedWidget(row.key);
            if (!w) continue;
            // visualRect and the widget's geometry are both in viewport coordinates, so they can
            // be compared directly. The width of 200 holds only while the bubble has that much
            // room, which the default 700-pixel view provides.
            const QRect rect = view->visualRect(r);
            QVERIFY2(rect.bottom() >= -margin && rect.top() < vh + margin, qPrintable(row.key));
            QVERIFY(w->isVisible());
            QCOMPARE(w->size(), QSize(200, w->sizeHint().height()));
            QVERIFY2(rect.contains(w->geometry()), qPrintable(row.key));
        }
    }
};

}  // namespace

class EmbedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
        AppLang::code().set(QStringLiteral("en"));
        FormatClock::set([] { return QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC); });
    }
    // The clock is set through a static call and would otherwise stay fixed for tests that run
    // after this class.
    void cleanupTestCase() { FormatClock::reset(); }

    void widgetsLiveOnlyNearTheViewWhileScrollingThroughTenThousand() {
        EmbedFixture f(10000);
        QVERIFY(f.view->liveEmbedCount() > 0);
        QCOMPARE(f.live().size(), f.view->liveEmbedCount());
        f.checkPlacement();
        // the newest boxed message is live, an old one is not
        QVERIFY(f.view->embedWidget(QStringLiteral("m:10000")));
        // 5000 is divisible by 5, so this message does want a box. Only its distance from the view
        // keeps it without a widget.
        QVERIFY(!f.view->embedWidget(QStringLiteral("m:5000")));
        QScrollBar* bar = f.view->verticalScrollBar();
        int maxLive = 0;
        for (int step = 0; step < 60; ++step) {
            // Goes from the bottom to the very top: step 0 gives the maximum, and step 59
            // subtracts all of it. The maximum is read again each time, so a changed scroll range
            // is taken into account.
            bar->setValue(bar->maximum() - step * bar->maximum() / 59);
            f.settle();
            maxLive = qMax(maxLive, f.view->liveEmbedCount());
            QCOMPARE(f.live().size(), f.view->liveEmbedCount());  // released widgets are gone
        }
        f.checkPlacement();
        QVERIFY(f.view->embedWidget(QStringLiteral("m:5")));
        QVERIFY(!f.view->embedWidget(QStringLiteral("m:10000")));
        // a 600-px view with 300 px of margin on each side holds a handful of 120-px boxes
        QVERIFY2(maxLive <= 20, qPrintable(QString::number(maxLive)));
        // This amounts to peak >= maxLive. The view may have held more widgets for a moment than
        // were counted after settling.
        QCOMPARE(f.view->peakLiveEmbeds(), qMax(maxLive, f.view->peakLiveEmbeds()));
    }

    void aWidgetIsKeptWhileItsRowStaysInView() {
        EmbedFixture f(200);
        QPointer<QWidget> w = f.view->embedWidget(QStringLiteral("m:200"));
        QVERIFY(w);
        const int created = f.embeds.created;
        f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->value() - 40);
        f.settle();
        QCOMPARE(f.view->embedWidget(QStringLiteral("m:200")), w.data());
        // The same pointer shows that this widget survived, and the unchanged counter that none
        // was made for another row either.
        QCOMPARE(f.embeds.created, created);
        f.checkPlacement();
    }

    void aChangedMessageGetsANewWidget() {
        EmbedFixture f(200);
        QPointer<QWidget> w = f.view->embedWidget(QStringLiteral("m:200"));
        QVERIFY(w);
        const int updates = f.embeds.updates;
        QList<Message> list = longConversation(200);
        // The id stays 200, so the row keeps the key "m:200" and only its content differs. That
        // makes it a change to a row and not a removal plus an insertion.
        MessageFields fields = quilta::test::fieldsOf(200, 1, list.last().createdAt(), true, QStringLiteral("edited"));
        list.last() = Message(fields);
        f.model.setMessages(list);
        f.settle();
        // Exactly one more call: the other live rows got equal messages and must not be asked to
        // update.
        QCOMPARE(f.embeds.updates, updates + 1);
        QVERIFY(!w);  // deleted
        QVERIFY(f.view->embedWidget(QStringLiteral("m:200")));
        f.checkPlacement();
    }

    void aGrowingWidgetPushesTheRowsBelowAndKeepsTheAnchor() {
        EmbedFixture f(300);
        QScrollBar* bar = f.view->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        f.settle();
        // a live box below the anchored row
        const QString anchor = f.view->anchorKey();
        const int anchorRow = f.model.indexOfKey(anchor);
        QString key;
        // Takes the first live box below the anchor, so that its growth has to move later rows but
        // not the anchor itself.
        for (int r = anchorRow + 1; r < f.model.rowCount() && key.isEmpty(); ++r)
            if (f.view->embedWidget(f.model.row(r).key)) key = f.model.row(r).key;
        QVERIFY(!key.isEmpty());
        const int row = f.model.indexOfKey(key);
        const int anchorTop = f.view->visualRect(anchorRow).top();
        const int heightBefore = f.view->visualRect(row).height();
        const int nextTop = f.view->visualRect(row + 1).top();
        static_cast<BoxWidget*>(f.view->embedWidget(key))->grow(220);
        f.settle();
        // The box grows from 120 to 220, so the row and everything below it must shift by exactly
        // 100.
        QCOMPARE(f.view->visualRect(row).height(), heightBefore + 100);
        QCOMPARE(f.view->visualRect(row + 1).top(), nextTop + 100);
        QCOMPARE(f.view->visualRect(f.model.indexOfKey(anchor)).top(), anchorTop);
        QCOMPARE(f.view->embedWidget(key)->height(), 220);
        f.checkPlacement();
    }

    void aProviderChangeReservesNewBoxes() {
        EmbedFixture f(60);
        // 57 is divisible by 3 but not by 5, so it gains a box only through the switch, and it is
        // close enough to the end to be in view.
        QVERIFY(!f.view->embedWidget(QStringLiteral("m:57")));
        const int before = f.view->visualRect(f.model.indexOfKey(QStringLiteral("m:57"))).height();
        f.embeds.everyThird = true;
        emit f.embeds.slotsChanged();
        f.settle();
        QVERIFY(f.view->embedWidget(QStringLiteral("m:57")));
        QVERIFY(f.view->visualRect(f.model.indexOfKey(QStringLiteral("m:57"))).height() >= before + 120);
        // Several rows near the end became taller at once, and a view that was at the bottom must
        // still be there.
        QVERIFY(f.view->isAtBottom());
        f.checkPlacement();
    }

    // The model object stays the same and is only emptied. Both the view's count and the real
    // child widgets must reach zero.
    void aNewModelDropsEveryWidget() {
        EmbedFixture f(100);
        QVERIFY(f.view->liveEmbedCount() > 0);
        f.model.setMessages({});
        f.settle();
        QCOMPARE(f.view->liveEmbedCount(), 0);
        QVERIFY(f.live().isEmpty());
    }
};

QUILTA_TEST(EmbedTest)
#include "test_message_embeds.moc"
