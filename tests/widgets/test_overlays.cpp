// Questions, notices, adaptive panels and message bars, driven offscreen.
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using test::layer;
using test::makeWindow;

namespace {

// Drives the in-window dialogs, sheets, notices and message bars with simulated clicks and keys,
// and checks a few small widgets by their sizes, colours and signals. The dialog tests follow one
// path: open a window, call the function that shows the layer and returns a task, find the layer
// by its object name, act on it, then let the task settle and read its result. The toast tests go
// through one messenger that outlives their windows, so they attach a window first and detach it
// at the end.
template <class T = QAbstractButton>
T* child(QWidget* root, const QString& name) {
    // Searches the whole tree below root, not just its direct children. A null root gives null, as
    // does a widget of that name with another type. The default type is enough for click(); tests
    // that read colours or texts name the real class.
    return root ? root->findChild<T*>(name) : nullptr;
}

// Without the texts, intro and footer stay empty while title, points and button remain, so the two
// forms differ in nothing but those texts.
NoticeBody sampleNotice(bool withTexts = true) {
    NoticeBody body;
    body.title = QStringLiteral("Connection location");
    if (withTexts) body.intro = QStringLiteral("Your company records where you connect from.");
    body.points = {{QStringLiteral("location_on"), QStringLiteral("Only the city is stored.")},
                   {QStringLiteral("lock"), QStringLiteral("Only administrators can see it.")}};
    if (withTexts) body.footer = QStringLiteral("You can read the policy in Settings.");
    body.okText = QStringLiteral("Understood");
    return body;
}

}  // namespace

class OverlaysTest : public QObject {
    Q_OBJECT
private slots:
    void init() { test::stillWorld(); }

    // ---- confirmDialog ----
    void confirmAnswers_data() {
        // Qt Test runs confirmAnswers once for each row below, pairing the two by the _data
        // suffix. Everything except the confirming button has to count as a no.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm button") << "ok" << true;
        QTest::newRow("cancel button") << "cancel" << false;
        QTest::newRow("click outside") << "outside" << false;
        QTest::newRow("escape") << "escape" << false;
    }
    void confirmAnswers() {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        auto window = makeWindow(900, 640);
        // The options give the text of the confirming button and mark the question as destructive.
        auto task = confirmDialog(window.get(), QStringLiteral("Delete this conversation?"), {QStringLiteral("Delete"), true});
        QWidget* dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        QVERIFY(dialog);
        if (how == QLatin1String("ok")) {
            child(dialog, QStringLiteral("confirm-ok"))->click();
        } else if (how == QLatin1String("cancel")) {
            child(dialog, QStringLiteral("confirm-cancel"))->click();
        } else if (how == QLatin1String("outside")) {
            // Sent to the layer itself, which covers the whole window; the point near its corner
            // lies outside the centred panel.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            // The key goes where a real one would, to the focused widget inside the dialog, and
            // has to find its way from there to the layer.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        // The answer may reach the task through the event loop, so it is settled before the result
        // is read.
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), answer);
    }

    void confirmButtonTextsAndColours() {
        auto window = makeWindow(900, 640);
        // Called without options, which gives the standard button text, the normal colour and the
        // focus on the confirming button.
        auto plain = confirmDialog(window.get(), QStringLiteral("Leave the group?"));
        QWidget* dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        auto* ok = child<KButton>(dialog, QStringLiteral("confirm-ok"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->color().name(), QStringLiteral("#0d6efd"));
        QCOMPARE(child<KButton>(dialog, QStringLiteral("confirm-cancel"))->text(), QStringLiteral("Cancel"));
        // A plain question starts on the confirming button; Return answers it.
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(test::settle(plain));
        QCOMPARE(test::resultOf(plain), true);

        // Without a text of its own the button keeps the standard one; only the destructive mark
        // is set, so the change of colour and focus comes from that alone.
        auto danger = confirmDialog(window.get(), QStringLiteral("Delete?"), {std::nullopt, true});
        // Looked up again, because the pointer from before belongs to the first question, which
        // has been answered.
        dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        QCOMPARE(child<KButton>(dialog, QStringLiteral("confirm-ok"))->color().name(), QStringLiteral("#dc2626"));
        // A destructive question starts on Cancel.
        QCOMPARE(QApplication::focusWidget(), child<KButton>(dialog, QStringLiteral("confirm-cancel")));
        // The same key that said yes to the plain question now says no, because it presses the
        // focused button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(test::settle(danger));
        QCOMPARE(test::resultOf(danger), false);
    }

    void confirmDialogWidthLimits() {
        auto window = makeWindow(1200, 800);
        // One unbroken run of 600 letters, far wider than the panel may be, so the upper limit is
        // put to the test and not just the lower one.
        auto task = confirmDialog(window.get(), QString(600, QLatin1Char('x')));
        QWidget* dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        const QRect panel = qobject_cast<Overlay*>(dialog)->panel()->geometry();
        QVERIFY(panel.width() >= 280 && panel.width() <= 560);
        // Half of the window's 1200. One pixel of play is left because the centre of a QRect is
        // rounded to whole pixels.
        QVERIFY(std::abs(panel.center().x() - 600) <= 1);
        // Answers the question so that its task ends before the window is destroyed.
        child(dialog, QStringLiteral("confirm-cancel"))->click();
        QVERIFY(test::settle(task));
    }

    void inputBelowIsBlockedWhileOpen() {
        auto window = makeWindow(900, 640);
        auto* below = new QPushButton(QStringLiteral("Below"), window.get());
        below->setGeometry(10, 10, 100, 30);
        below->show();
        int clicks = 0;
        QObject::connect(below, &QPushButton::clicked, [&clicks] { ++clicks; });
        auto task = confirmDialog(window.get(), QStringLiteral("Sure?"));
        QWidget* dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        // The click lands on the barrier (and dismisses), never on the button below.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(clicks, 0);
        // Focus cannot move below while a layer is open.
        auto task2 = confirmDialog(window.get(), QStringLiteral("Again?"));
        below->setFocus();
        // No events are run after setFocus(), so the focus has to be taken back at once and not at
        // some later turn of the loop.
        QVERIFY(!below->hasFocus());
        // Answers the second question; the first was settled by the click on the barrier.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(test::settle(task));
        QVERIFY(test::settle(task2));
    }

    // ---- showAdaptiveSheet ----
    void wideSheetIsCentredDialogAndClosesWithValue() {
        auto window = makeWindow(1000, 700);
        // The builder gets a closer and returns the content. Calling the closer ends the sheet and
        // hands its value to the task; a dismissal gives no value at all.
        auto task = showAdaptiveSheet(window.get(), [](const SheetCloser& close) {
            auto* w = new QWidget;
            auto* l = new QVBoxLayout(w);
            auto* pick = new QPushButton(QStringLiteral("Pick"));
            pick->setObjectName(QStringLiteral("pick"));
            l->addWidget(pick);
            // The closer is captured by copy because the reference ends with the builder, while
            // the click comes later. Naming the button as context drops the connection when the
            // button goes.
            QObject::connect(pick, &QPushButton::clicked, pick, [close] { close(QVariant(QStringLiteral("chosen"))); });
            return w;
        });
        QWidget* sheet = layer(window.get(), QStringLiteral("adaptive-sheet"));
        QVERIFY(qobject_cast<DialogLayer*>(sheet));
        const QRect panel = qobject_cast<Overlay*>(sheet)->panel()->geometry();
        QCOMPARE(panel.width(), 520);
        // The default width of 520 centred in 1000: (1000 - 520) / 2 = 240.
        QCOMPARE(panel.left(), 240);
        child<QPushButton>(sheet, QStringLiteral("pick"))->click();
        QVERIFY(test::settle(task));
        // An empty result becomes an empty QVariant, so a sheet closed without a value fails the
        // comparison instead of reading a missing one.
        QCOMPARE(test::resultOf(task).value_or(QVariant()).toString(), QStringLiteral("chosen"));
    }

    void wideSheetKeepsMarginsOnSmallWindow() {
        auto window = makeWindow(580, 300);
        auto task = showAdaptiveSheet(window.get(), [](const SheetCloser&) {
            auto* w = new QWidget;
            // Taller than the window itself, so the height limit has to cut in.
            w->setMinimumHeight(900);
            return w;
        }, {700, false});
        QWidget* sheet = layer(window.get(), QStringLiteral("adaptive-sheet"));
        const QRect panel = qobject_cast<Overlay*>(sheet)->panel()->geometry();
        QCOMPARE(panel.left(), 40);
        // The wanted 700 does not fit: 580 less 40 on both sides leaves 500.
        QCOMPARE(panel.width(), 500);
        // The limit is 85 % of the window's height, here 255, with one pixel allowed for rounding.
        QVERIFY(panel.height() <= int(300 * 0.85) + 1);
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(test::settle(task));
        // Dismissing gives std::nullopt, which a caller can tell apart from a sheet closed with an
        // empty value.
        QCOMPARE(test::resultOf(task), std::nullopt);
    }

    void narrowSheetIsBottomSheet() {
        auto window = makeWindow(420, 700);
        auto task = showAdaptiveSheet(window.get(), [](const SheetCloser&) { return new QLabel(QStringLiteral("Panel")); });
        QWidget* sheet = layer(window.get(), QStringLiteral("adaptive-sheet"));
        // The same call as on a wide window; the window's width alone picks the kind of layer.
        QVERIFY(qobject_cast<BottomSheet*>(sheet));
        // A label takes no focus, so there may be no focused widget; the key then goes to the
        // sheet itself.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
        QVERIFY(test::settle(task));
        QCOMPARE(test::resultOf(task), std::nullopt);
    }

    // ---- showNoticeDialog ----
    void noticeOnlyClosesByItsButton() {
        auto window = makeWindow(900, 700);
        auto task = showNoticeDialog(window.get(), sampleNotice());
        QWidget* notice = layer(window.get(), QStringLiteral("notice-layer"));
        QVERIFY(qobject_cast<DialogLayer*>(notice));
        QWidget* content = notice->findChild<QWidget*>(QStringLiteral("loc-notice"));
        QVERIFY(content);
        auto* ok = child<KButton>(notice, QStringLiteral("loc-notice-ok"));
        QVERIFY(ok);
        // The focus starts on the button, so the keyboard can acknowledge the notice straight
        // away.
        QVERIFY(ok->hasFocus());
        // Clicks outside do nothing.
        QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(5, 5));
        // Gives a wrongly accepted click the time to finish the task; without it the next check
        // could pass too early.
        test::pump();
        QVERIFY(!task.isReady());
        const QRect panel = qobject_cast<Overlay*>(notice)->panel()->geometry();
        QVERIFY(panel.width() >= 280 && panel.width() <= 520);
        // The button sits at the right end on the dialog form.
        QVERIFY(ok->geometry().right() > content->width() - 30);
        // Less than half the content's width, unlike the bottom sheet form, where the button fills
        // the row.
        QVERIFY(ok->width() < content->width() / 2);
        ok->click();
        QVERIFY(test::settle(task));
    }

    void noticeKeysAcknowledge_data() {
        // Keys travel as int, a type the test table already knows, and are cast back when the key
        // is sent.
        QTest::addColumn<int>("key");
        QTest::newRow("escape") << int(Qt::Key_Escape);
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("enter") << int(Qt::Key_Enter);
    }
    void noticeKeysAcknowledge() {
        QFETCH(int, key);
        auto window = makeWindow(900, 700);
        auto task = showNoticeDialog(window.get(), sampleNotice());
        // Escape closes a notice just as Return does: the notice has one outcome, so there is no
        // refusal to tell apart from it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(test::settle(task));
    }

    void noticeSheetBelow600() {
        // One pixel below the limit of 600, the widest window that still gets the bottom sheet.
        auto window = makeWindow(599, 800);
        auto task = showNoticeDialog(window.get(), sampleNotice());
        QWidget* notice = layer(window.get(), QStringLiteral("notice-layer"));
        QVERIFY(qobject_cast<BottomSheet*>(notice));
        // A notice cannot be put away by dragging or by a click beside it, and accordingly no
        // handle is there.
        QVERIFY(!notice->findChild<QWidget*>(QStringLiteral("sheet-drag-handle")));
        QWidget* content = notice->findChild<QWidget*>(QStringLiteral("loc-notice"));
        auto* ok = child<KButton>(notice, QStringLiteral("loc-notice-ok"));
        // Full-width button inside the 24 px insets.
        QCOMPARE(ok->width(), content->width() - 48);
        QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(5, 5));
        test::pump();
        QVERIFY(!task.isReady());
        ok->click();
        QVERIFY(test::settle(task));
    }

    void noticeWithoutIntroAndFooterLeavesNoGaps() {
        auto window = makeWindow(900, 700);
        auto full = showNoticeDialog(window.get(), sampleNotice(true));
        QWidget* a = layer(window.get(), QStringLiteral("notice-layer"))->findChild<QWidget*>(QStringLiteral("loc-notice"));
        // Both forms are measured at one fixed width, so that the difference comes from the texts
        // and not from the size of the panel.
        const int fullHeight = a->heightForWidth(472);
        child(a, QStringLiteral("loc-notice-ok"))->click();
        QVERIFY(test::settle(full));
        // Lets the first notice go before the second opens. Both carry the same object name, and
        // the lookup could otherwise find the old one.
        test::pump();
        auto bare = showNoticeDialog(window.get(), sampleNotice(false));
        QWidget* b = layer(window.get(), QStringLiteral("notice-layer"))->findChild<QWidget*>(QStringLiteral("loc-notice"));
        const int bareHeight = b->heightForWidth(472);
        // Exactly the two texts and their 14 px gaps go.
        const NoticeBody body = sampleNotice(true);
        // The 24 px insets on both sides leave 424 for the texts, the width at which they wrap.
        const double textWidth = 472 - 48;
        // Font size and line spacing must match the ones the notice uses for its intro, and
        // likewise for the footer below, or the expected height drifts away from the real one.
        const double intro = TextBlock::heightFor(uiFont(14), body.intro, textWidth, 1.45, 0);
        const double footer = TextBlock::heightFor(uiFont(12.5), body.footer, textWidth, 1.4, 0);
        // Added up as fractions and cut to whole pixels once at the end: 28 for the two gaps plus
        // both text heights.
        QCOMPARE(fullHeight - bareHeight, int(14 + intro + 14 + footer));
        child(b, QStringLiteral("loc-notice-ok"))->click();
        QVERIFY(test::settle(bare));
    }

    // ---- toast ----
    void toastShowsOnlyTheNewest() {
        auto window = makeWindow(800, 600);
        messengerKey().attach(window.get());
        // Far longer than the test runs, so the first bar can only go because the second replaces
        // it.
        messengerKey().setDisplayMs(60000);
        toast(QStringLiteral("Saved"));
        QWidget* first = messengerKey().currentBar();
        QVERIFY(first && first->isVisible());
        toast(QStringLiteral("Copied"));
        QWidget* second = messengerKey().currentBar();
        QVERIFY(second && second != first);
        test::pump();
        // Running events does not carry out deletions posted with deleteLater() from this level of
        // the loop, so they are sent by hand. Otherwise the replaced bar could still be counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window->findChildren<QWidget*>(QStringLiteral("message-bar")).size(), 1);
        // Floating at the bottom centre.
        QCOMPARE(second->geometry().bottom(), 600 - 16 - 1);
        QVERIFY(std::abs(second->geometry().center().x() - 400) <= 1);
        // The messenger outlives this test, so it must let go of the window before that is
        // destroyed.
        messengerKey().attach(nullptr);
    }

    void toastIgnoresBlankTextAndKeepsCurrentBar() {
        auto window = makeWindow(800, 600);
        messengerKey().attach(window.get());
        messengerKey().setDisplayMs(60000);
        toast(QStringLiteral("Saved"));
        QWidget* bar = messengerKey().currentBar();
        toast(QString());
        // Only white space counts as blank too. The call neither shows an empty bar nor takes away
        // the one on display.
        toast(QStringLiteral("  \n\t"));
        QCOMPARE(messengerKey().currentBar(), bar);
        QVERIFY(bar->isVisible());
        messengerKey().attach(nullptr);
    }

    void toastWithoutHostDoesNothing() {
        messengerKey().attach(nullptr);
        toast(QStringLiteral("Nobody sees this"));
        // The text is dropped, not kept until a window is attached.
        QVERIFY(!messengerKey().currentBar());
    }

    void toastGoesAwayAfterItsTime() {
        auto window = makeWindow(800, 600);
        messengerKey().attach(window.get());
        messengerKey().setDisplayMs(10);
        toast(QStringLiteral("Brief"));
        // Runs events until the bar's 10 ms are over, with up to two seconds for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!messengerKey().currentBar(), 2000);
        // The messenger is shared, so the short time would otherwise carry over into the tests
        // that follow.
        messengerKey().setDisplayMs(3000);
        messengerKey().attach(nullptr);
    }

    void apiErrorTexts_data() {
        // Status 0 stands for no answer at all. It, 403 and 404 have texts of their own in the
        // chosen language; the other codes here pass the server's message through.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("no answer") << "en" << 0 << "No connection to the server.";
        QTest::newRow("forbidden") << "en" << 403 << "You do not have permission to view this.";
        QTest::newRow("not found") << "en" << 404 << "Not found.";
        QTest::newRow("server error keeps message") << "en" << 500 << "Database is down";
        QTest::newRow("unauthorised keeps message") << "en" << 401 << "Database is down";
        QTest::newRow("portuguese") << "pt" << 0 << "Sem conexão com o servidor.";
        QTest::newRow("japanese") << "ja" << 404 << "見つかりません。";
    }
    void apiErrorTexts() {
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QString, text);
        AppLang::code().set(lang);
        // The same server message goes in on every row, so the rows that expect another text also
        // show that it was ignored.
        QCOMPARE(apiErrorText(status, QStringLiteral("Database is down")), text);
    }

    // ---- Small components ----
    void filterChipsKeepNoChoiceOfTheirOwn() {
        FilterChips chips({{QStringLiteral("all"), QStringLiteral("All")},
                           {QStringLiteral("unread"), QStringLiteral("Unread")},
                           {QStringLiteral("archived"), QStringLiteral("Archived")}},
                          QStringLiteral("unread"));
        chips.resize(400, chips.sizeHint().height());
        chips.show();
        QSignalSpy spy(&chips, &FilterChips::chosen);
        // The rectangles are in the coordinates of the strip inside the scroll area, which is why
        // the clicks below are sent to that strip and not to the widget around it.
        const QList<QRectF> rects = chips.chipRects();
        QCOMPARE(rects.size(), 3);
        QCOMPARE(rects[0].left(), 12.0);
        // Chips stand 6 px apart, and the first starts 12 px in.
        QCOMPARE(rects[1].left(), rects[0].right() + 6);
        QWidget* strip = chips.findChild<QScrollArea*>()->widget();
        QTest::mouseClick(strip, Qt::LeftButton, {}, rects[2].center().toPoint());
        QTest::mouseClick(strip, Qt::LeftButton, {}, rects[1].center().toPoint());  // the selected one too
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("archived"));
        QCOMPARE(spy[1][0].toString(), QStringLiteral("unread"));
        // A click only reports the choice. The chip marked as selected stays until the owner sets
        // another, so both clicks leave it as it was.
        QCOMPARE(chips.selected(), QStringLiteral("unread"));
    }

    void filterChipsWithUnknownSelectionShowNoneSelected() {
        FilterChips chips({{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}},
                          QStringLiteral("zzz"));
        chips.resize(300, chips.sizeHint().height());
        // grab() renders the widget without showing it.
        const QImage img = chips.grab().toImage();
        // No chip carries the selected fill.
        const QColor tint(0xEF, 0xF6, 0xFF);
        for (const QRectF& r : chips.chipRects()) {
            // Sampled 6 px in from the left at half the height, inside the chip's fill and ahead
            // of its text.
            QVERIFY(QColor(img.pixel(int(r.left() + 6), int(r.center().y()))) != tint);
        }
    }

    void iconButtonColours() {
        IconBtn b(QStringLiteral("search"));
        QCOMPARE(b.sizeHint(), QSize(36, 36));
        QCOMPARE(b.iconColor().name(), QStringLiteral("#64748b"));
        b.setActive(true);
        QCOMPARE(b.iconColor().name(), QStringLiteral("#0a58ca"));
        b.setColor(QColor(Qt::red));
        // A colour set by the caller wins over the one for the active state, which is still on
        // here.
        QCOMPARE(b.iconColor(), QColor(Qt::red));
        QSignalSpy spy(&b, &QAbstractButton::clicked);
        // Takes the hinted size, as nothing lays the button out here. The click below gives no
        // position and so lands in the middle.
        b.resize(36, 36);
        b.show();
        QTest::mouseClick(&b, Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
    }

    void savedDataWarningRetries() {
        SavedDataWarning warning;
        QCOMPARE(SavedDataWarning::text(), QStringLiteral("Showing saved data. Sync failed — tap to retry."));
        // The height depends on the width because the text wraps, so it is asked for the same
        // width the widget gets.
        warning.resize(360, warning.heightForWidth(360));
        warning.show();
        QSignalSpy spy(&warning, &SavedDataWarning::tapped);
        QTest::mouseClick(&warning, Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        // Narrower means taller: the text wraps.
        QVERIFY(warning.heightForWidth(120) > warning.heightForWidth(600));
    }

    void inlineErrorWraps() {
        InlineError error(QStringLiteral("The server did not answer. Check your connection and try again in a moment."));
        QVERIFY(error.heightForWidth(140) > error.heightForWidth(800));
        // At 800 px the text fits on one line. The line height is rounded up first and 16 px of
        // padding added after, so a line of 14.2 would give 15 + 16 = 31.
        QCOMPARE(error.heightForWidth(800), int(std::ceil(QFontMetricsF(uiFont(12)).height())) + 16);
    }

    void textScaleGrowsTexts() {
        SavedDataWarning warning;
        const int before = warning.heightForWidth(400);
        // The warning already exists when the scale changes, so its height must be worked out from
        // the current scale and not from one remembered at construction.
        TextScale::value().set(1.3);
        QVERIFY(warning.heightForWidth(400) > before);
        // The scale is shared by all widgets; left at 1.3 it would change the sizes other tests
        // measure.
        TextScale::value().set(1.0);
    }
};

QUILTA_TEST(OverlaysTest)
#include "test_overlays.moc"
