// The message list on screen after messages arrive: what the window shows is, pixel for pixel,
// what a list opened afresh on the same messages shows, at the bottom and scrolled up, whether the
// list moved its pixels and painted only what came in or painted every row from kept pictures.
// The second class runs the same at a device pixel ratio of 2 (CTest starts it scaled).
#include "chat_test_util.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/chat/message_list_view.h"
#include "widgets/badges.h"
#include "widgets/ui_style.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QScreen>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using quilta::test::fieldsOf;
using quilta::test::longConversation;
using quilta::test::msg;

namespace list_pictures {

// Counts the paints of a widget and the area they covered.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;
    qint64 area = 0;
    void reset() { paints = 0, area = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) area += qint64(r.width()) * r.height();
        }
        return false;
    }
};

struct Shown {
    MessageListModel model;
    std::unique_ptr<MessageListView> view;
    std::unique_ptr<PaintLog> log;
    explicit Shown(const QList<Message>& messages) {
        view = std::make_unique<MessageListView>();
        view->resize(640, 480);
        model.setMessages(messages);
        view->setModel(&model);
        view->measureAll();
        log = std::make_unique<PaintLog>(view->viewport());
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) qWarning("the list window was not exposed");
        settle();
    }
    ~Shown() {
        log.reset();
        view.reset();
    }
    // Lets the list measure every row (it does so bit by bit while idle, as much as fits in a few
    // milliseconds each time, so a slower build needs more rounds) and every pending paint reach
    // the window.
    void settle() {
        if (!test::waitUntil([this] { return view->measuredRows() >= model.rowCount(); }, test::kGiveUpFloorMs))
            qWarning("the list did not measure every row");
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // What the window shows now (its stored pixels, not a fresh rendering).
    QImage screen() const {
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

QList<Message> ending(const QList<Message>& base, const QList<Message>& more) {
    QList<Message> out = base;
    out.append(more);
    return out;
}

// Empty when equal; otherwise where they first differ (and both pictures are kept in the temp folder).
QString difference(const QImage& a, const QImage& b, const QString& name) {
    if (a.size() != b.size()) {
        return QStringLiteral("sizes differ: %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    }
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (la[x] == lb[x]) continue;
            const QString base = QDir::temp().filePath(QStringLiteral("quilta-list-") + name);
            a.save(base + QStringLiteral("-kept.png"));
            b.save(base + QStringLiteral("-fresh.png"));
            return QStringLiteral("first difference at %1,%2 (%3 and %4); pictures in %5-*.png")
                .arg(x).arg(y).arg(la[x], 8, 16).arg(lb[x], 8, 16).arg(base);
        }
    }
    return {};
}

// The laid-out rows in sight, by key.
using Sight = QHash<QString, std::shared_ptr<const MessageRowLayout>>;
Sight sight(const MessageListView& view, const MessageListModel& model) {
    Sight out;
    for (int r : view.visibleRows()) out.insert(model.row(r).key, view.rowLayout(model.row(r).key));
    return out;
}

// The area of the rows in sight now that were not in sight before or were laid out again.
qint64 newArea(const Sight& before, const MessageListView& view, const MessageListModel& model) {
    qint64 area = 0;
    for (int r : view.visibleRows()) {
        const QString& key = model.row(r).key;
        if (before.value(key) == view.rowLayout(key)) continue;
        const QRect rect = view.visualRect(r) & view.viewport()->rect();
        area += qint64(view.viewport()->width()) * rect.height();
    }
    return area;
}

QString slug(const char* tag) {
    QString s = QString::fromUtf8(tag).toLower();
    for (QChar& c : s) {
        if (!c.isLetterOrNumber()) c = QLatin1Char('-');
    }
    return s;
}

}  // namespace list_pictures
using namespace list_pictures;

class ListPicturesTest : public QObject {
    Q_OBJECT
public:
    explicit ListPicturesTest(double ratio = 1) : ratio_(ratio) {}

private slots:
    void initTestCase() {
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
        AppLang::code().set(QStringLiteral("en"));
        FormatClock::set([] { return QDateTime(QDate(2025, 3, 4), QTime(12, 0), Qt::UTC); });
        QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), ratio_),
                 qPrintable(QStringLiteral("this class runs at a pixel ratio of %1 (QT_SCALE_FACTOR), the screen has %2")
                                .arg(ratio_).arg(qApp->devicePixelRatio())));
    }
    void cleanupTestCase() { FormatClock::reset(); }

    void arrivalsShowWhatAFreshListShows_data() {
        QTest::addColumn<QList<Message>>("arriving");
        QTest::addColumn<double>("fromBottom");  // where the reader stands; 0: at the newest
        const QString later = QStringLiteral("2025-01-04T10:00:00Z");
        const QString nextDay = QStringLiteral("2025-01-09T09:30:00Z");
        MessageFields reacted = fieldsOf(9002, 2, later, false, QStringLiteral("Seen it, thanks"));
        reacted.reactions = {Reaction{QStringLiteral("👍"), 2, false, {}}};
        const QList<Message> one{msg(9001, 2, later, false, QStringLiteral("One from the other side"))};
        const QList<Message> mine{msg(9001, 1, later, true, QStringLiteral("And one of mine that joins my last bubbles"))};
        const QList<Message> several{msg(9001, 2, later, false, QStringLiteral("First")), Message(reacted),
                                     msg(9003, 1, nextDay, true,
                                         QStringLiteral("A longer answer on the next day that wraps over more than one "
                                                        "line of the bubble, with a link https://example.com/x"))};
        for (double from : {0.0, 900.0}) {
            const char* where = from == 0 ? "at the newest" : "scrolled up";
            QTest::addRow("one from the other side, %s", where) << one << from;
            QTest::addRow("one joining the last bubbles, %s", where) << mine << from;
            QTest::addRow("three, a reaction and a new day, %s", where) << several << from;
        }
    }
    // The list moves the pixels that only moved and paints what came in and what changed: the
    // window then holds what a list opened on the same messages shows; the reader's place holds.
    void arrivalsShowWhatAFreshListShows() {
        QFETCH(QList<Message>, arriving);
        QFETCH(double, fromBottom);
        const QList<Message> base = longConversation(120);
        Shown kept(base);
        if (fromBottom > 0) {
            kept.view->setDistanceFromBottom(fromBottom);
            kept.settle();
        }
        const QString anchor = kept.view->anchorKey();
        const int anchorTop = kept.view->visualRect(kept.model.indexOfKey(anchor)).top();
        const Sight sightBefore = sight(*kept.view, kept.model);
        kept.log->reset();
        kept.model.setMessages(ending(base, arriving));
        kept.settle();
        QVERIFY(kept.log->paints > 0 || fromBottom > 0);
        // only the rows that came in or changed are painted (and the list's margin at the bottom)
        const qint64 bound = newArea(sightBefore, *kept.view, kept.model) + 24 * kept.view->viewport()->width();
        QVERIFY2(kept.log->area <= bound, qPrintable(QStringLiteral("painted %1 px², rows that came in or changed: %2 px²")
                                                         .arg(kept.log->area).arg(bound)));
        if (fromBottom > 0) QCOMPARE(kept.log->area, 0);
        if (fromBottom > 0) {
            QCOMPARE(kept.view->anchorKey(), anchor);
            QCOMPARE(kept.view->visualRect(kept.model.indexOfKey(anchor)).top(), anchorTop);
        } else {
            QVERIFY(kept.view->isAtBottom());
        }

        Shown fresh(ending(base, arriving));
        if (fromBottom > 0) {
            fresh.view->setDistanceFromBottom(kept.view->distanceFromBottom());
            fresh.settle();
        }
        QCOMPARE(fresh.view->verticalScrollBar()->value(), kept.view->verticalScrollBar()->value());
        const QImage expected = fresh.screen();
        const QString tag = slug(QTest::currentDataTag());
        QString diff = difference(kept.screen(), expected, tag + QStringLiteral("-moved"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));

        // painted again in full, twice: the rows now come from kept pictures
        for (int i = 0; i < 2; ++i) {
            kept.view->viewport()->update();
            kept.settle();
        }
        diff = difference(kept.screen(), expected, tag + QStringLiteral("-kept"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Arrivals one after another, some before the window was painted again: each paint holds what
    // a fresh list of the same messages shows.
    void arrivalsInARowKeepThePicture() {
        QList<Message> messages = longConversation(60);
        Shown kept(messages);
        const QString at = QStringLiteral("2025-01-02T12:00:00Z");
        for (int i = 0; i < 6; ++i) {
            const bool mine = i % 3 == 2;
            messages.append(msg(9100 + i, mine ? 1 : 2, at, mine, QStringLiteral("Quick note %1").arg(i)));
            kept.model.setMessages(messages);
            if (i % 2 == 1) kept.settle();
        }
        kept.settle();
        Shown fresh(messages);
        const QString diff = difference(kept.screen(), fresh.screen(), QStringLiteral("in-a-row"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // A row that changes (a reaction) in sight is painted again without the rest of the view.
    void aChangedRowIsPaintedAlone() {
        QList<Message> messages = longConversation(60);
        Shown kept(messages);
        const QList<int> visible = kept.view->visibleRows();
        QVERIFY(visible.size() > 3);
        const MessageListRow& row = kept.model.row(visible[visible.size() - 3]);
        QCOMPARE(row.kind, MessageListRow::Kind::Message);
        const int at = int(messages.indexOf(row.message));
        QVERIFY(at >= 0);
        MessageFields f = messages[at].fields();
        f.reactions = {Reaction{QStringLiteral("🎉"), 1, true, {}}};
        messages[at] = Message(f);
        const Sight sightBefore = sight(*kept.view, kept.model);
        kept.log->reset();
        kept.model.setMessages(messages);
        kept.settle();
        QVERIFY(kept.log->paints > 0);
        const qint64 bound = newArea(sightBefore, *kept.view, kept.model);
        QVERIFY2(kept.log->area <= bound, qPrintable(QStringLiteral("painted %1 px², the changed row %2 px²")
                                                         .arg(kept.log->area).arg(bound)));
        Shown fresh(messages);
        const QString diff = difference(kept.screen(), fresh.screen(), QStringLiteral("changed-row"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    // Dragging the scroll bar moves the kept pixels and paints the strip that came in; the result
    // is what a list opened at that place shows.
    void scrollingShowsWhatAFreshListShows() {
        const QList<Message> messages = longConversation(120);
        Shown kept(messages);
        QScrollBar* bar = kept.view->verticalScrollBar();
        kept.log->reset();
        bar->setValue(bar->value() - 90);
        kept.settle();
        const qint64 viewportArea = qint64(kept.view->viewport()->width()) * kept.view->viewport()->height();
        QVERIFY2(kept.log->area < viewportArea / 2, qPrintable(QString::number(kept.log->area)));
        Shown fresh(messages);
        fresh.view->setDistanceFromBottom(kept.view->distanceFromBottom());
        fresh.settle();
        QCOMPARE(fresh.view->verticalScrollBar()->value(), bar->value());
        const QString diff = difference(kept.screen(), fresh.screen(), QStringLiteral("scrolled"));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

private:
    double ratio_ = 1;
};
QUILTA_TEST(ListPicturesTest)

class ListPicturesAtTwoTest : public ListPicturesTest {
    Q_OBJECT
public:
    ListPicturesAtTwoTest() : ListPicturesTest(2) {}
};
QUILTA_TEST(ListPicturesAtTwoTest)

#include "test_message_list_pictures.moc"
