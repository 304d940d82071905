// The quote draft and its form against the fake business server: defaults fill only empty
// fields, any edit drops the price, a late price for changed inputs is dropped, only the latest
// client query counts, the leave question only for a dirty draft, line editors keep their texts
// when a line goes; renders of the form with a price and of the created view.
#include "screens/modules/quote_create_controller.h"
#include "screens/modules/quote_create_screen.h"
#include "screens/modules/quote_item_editor.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "screens/vudizu/vudizu_test_env.h"
#include "core/base/fire_and_forget.h"
#include "widgets/controls.h"

#include <QtCore/QDir>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// Makes a line that can be priced from just a name. Fields not set here keep the defaults of
// QuoteDraftItem.
QuoteDraftItem qcItem(const QString& name, const QString& qty = QStringLiteral("1"), const QString& price = QStringLiteral("100")) {
    QuoteDraftItem i;
    i.name = name;
    i.quantity = qty;
    i.unitPrice = price;
    return i;
}

void qcRender(QWidget* w, const QString& name) {
    // Waiting events are handled first so that the picture shows the latest layout and texts.
    QCoreApplication::processEvents();
    const QByteArray env = qgetenv("QUILTA_RENDER_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("quilta-renders")) : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    w->grab().toImage().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The form pushed over a first page, so that leaving it can be seen.
QuoteCreateScreen* qcPush(VudizuTestEnv& env, Pending<QVariant>* pending = nullptr) {
    // With a page beneath it the form sits at depth 2, which leaveAsksOnlyWhenDirty() relies on to
    // tell staying from leaving.
    env.nav->setFirst(new QWidget());
    env.window->resize(900, 900);
    env.window->show();
    auto* page = new QuoteCreateScreen();
    Pending<QVariant> p = env.nav->push(page, QStringLiteral("quote_create"));
    // The pending result is handed out only to tests that check what the form returns on leaving.
    if (pending) *pending = p;
    return page;
}

}  // namespace

// Some tests drive the controller alone, others type into the whole form. Each makes its own
// VudizuTestEnv first, so that the fake server is there before anything sends a request.
class QuoteCreateTest : public QObject {
    Q_OBJECT
private slots:
    void defaultsFillOnlyEmptyTexts() {
        VudizuTestEnv env;
        QuoteCreateController c;
        // Set before open() so that the defaults meet one filled field and one empty one: the rate
        // stays 5000, while the empty margin becomes 25.
        c.setHourRate(QStringLiteral("5000"));
        runTask(c.open());
        QCOMPARE(c.marginText(), QStringLiteral("25"));
        QCOMPARE(c.hourRateText(), QStringLiteral("5000"));
        QVERIFY(!c.dirty());  // rules and dates do not count
        // The draft still has no title and its one line has no name, so there is nothing to send
        // yet.
        QVERIFY(!c.canSubmit());
        QCOMPARE(c.items().size(), 1);
        QCOMPARE(c.items().first().quantity, QStringLiteral("1"));
        QCOMPARE(c.items().first().unit, QStringLiteral("un"));
    }

    void editsDropThePrice_data() {
        QTest::addColumn<int>("which");
        // One row for each branch of the switch in editsDropThePrice(); row 5 reaches its default
        // branch. A new kind of edit needs both a branch and a higher limit here.
        for (int i = 0; i < 6; ++i) QTest::newRow(qPrintable(QStringLiteral("edit %1").arg(i))) << i;
    }
    void editsDropThePrice() {
        QFETCH(int, which);
        VudizuTestEnv env;
        QuoteCreateController c;
        // The price is asked for with neither title nor client, so a preview needs less than a
        // submit does.
        c.updateItem(0, qcItem(QStringLiteral("Shaft"), QStringLiteral("2"), QStringLiteral("1000")));
        runTask(c.requestPreview());
        QVERIFY(c.preview());
        // Stale means that a price was there and has been dropped, not merely that there is none.
        // It is false after a fresh price, true after the edit and false again after the next
        // request.
        QVERIFY(!c.previewStale());
        switch (which) {
        case 0: c.setTitle(QStringLiteral("T")); break;
        case 1: c.setNotes(QStringLiteral("n")); break;
        case 2: c.setDeliveryDate(QStringLiteral("2027-01-01")); break;
        case 3: c.setClientName(QStringLiteral("Someone")); break;
        case 4: c.addItem(); break;
        default: c.setMargin(QStringLiteral("30")); break;
        }
        QVERIFY(!c.preview());
        QVERIFY(c.previewStale());
        // Asking again must work after each of the edits, including row 4, which leaves a second
        // line without a name.
        runTask(c.requestPreview());
        QVERIFY(c.preview());
        QVERIFY(!c.previewStale());
    }

    void latePriceForChangedInputsIsDropped() {
        VudizuTestEnv env;
        QuoteCreateController c;
        c.updateItem(0, qcItem(QStringLiteral("Shaft")));
        // The answer is held back so that the edit below falls between request and reply. It
        // carries a valid total, so a missing preview afterwards can only mean that the reply was
        // turned away.
        env.dorvex().once(kQuoteFormPost, Reply::json(QJsonObject{{"pricing", QJsonObject{{"total", 1}}}}).after(500));
        // The coroutine starts at once and runs to its first wait, which is why previewing() is
        // already true on the next line. The task is kept so that it can be finished after the
        // edit.
        auto task = c.requestPreview();
        QVERIFY(c.previewing());
        // Quantity goes from 1 to 3 while the request for 1 is under way. Its price would no
        // longer fit the form.
        c.updateItem(0, qcItem(QStringLiteral("Shaft"), QStringLiteral("3")));
        runTask(std::move(task));
        QVERIFY(!c.preview());
        QVERIFY(!c.previewing());
        // Dropping a late price is normal and not a failure, so no error may be shown, and the
        // busy state has to end as well.
        QVERIFY(!c.previewError());
    }

    void onlyTheLatestClientQueryCounts() {
        VudizuTestEnv env;
        RepliesTaken replies(env.dorvex());
        QuoteCreateController c;
        // The prepared answer serves the next GET only. The controller is not opened here, as
        // opening reads the same address and would use the answer up.
        env.dorvex().once(kQuoteFormGet, Reply::json(QJsonObject{{"items", QJsonArray{QJsonObject{{"id", 1}, {"name", "Late"}}}}}).after(800));
        c.searchClients(QStringLiteral("a"));
        // The first request must have reached the server before the second search starts, or the
        // delayed answer could go to the wrong query.
        QVERIFY(env.dorvex().waitForRequests(kQuoteFormGet, 1));
        c.searchClients(QStringLiteral("Aoba"));
        QVERIFY(c.searchingClients());
        QVERIFY(waitUntil([&] { return !c.searchingClients(); }, 5000));
        // Without this wait the checks could run before the late reply came in, and would pass
        // without testing anything.
        QVERIFY(replies.waitAll());  // the late one has arrived too
        // The loop below passes on an empty list, so the list is first shown to hold something.
        QVERIFY(!c.clients().isEmpty());
        for (const QuoteClient& cl : c.clients()) QVERIFY(cl.name.contains(QStringLiteral("Aoba")));
        QCOMPARE(env.dorvex().requests(kQuoteFormGet).last().queryValue(QStringLiteral("q")), QStringLiteral("Aoba"));
    }

    void clientChoiceAndTypedName() {
        VudizuTestEnv env;
        QuoteCreateController c;
        c.pickClient(QuoteClient{300, QStringLiteral("Hokuto Metal"), QStringLiteral("CL300"), {}});
        QVERIFY(c.dirty());
        // A typed name replaces the picked client. If id 300 stayed, the quote would be sent for
        // Hokuto Metal under the name Walk-in.
        c.setClientName(QStringLiteral("Walk-in"));
        QVERIFY(!c.client());
        c.setTitle(QStringLiteral("Brackets"));
        c.updateItem(0, qcItem(QStringLiteral("Bracket")));
        runTask(c.submit());
        QVERIFY(c.created());
        const QJsonObject sent = env.vudizu.createdQuotes.last().toObject();
        QCOMPARE(sent.value(QStringLiteral("client_name")).toString(), QStringLiteral("Walk-in"));
        QVERIFY(!sent.contains(QStringLiteral("client_id")));
        // Once created, the draft counts as saved, so leaving the form has nothing to ask about.
        QVERIFY(!c.dirty());
    }

    // A 403 sets both the forbidden state and an error, a 500 just the error. A 401 sets neither,
    // so the form itself shows no message for it.
    void forbiddenAndUnauthorized_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<bool>("hasError");
        QTest::newRow("403") << 403 << true << true;
        QTest::newRow("401") << 401 << false << false;
        QTest::newRow("500") << 500 << false << true;
    }
    void forbiddenAndUnauthorized() {
        QFETCH(int, status);
        QFETCH(bool, forbidden);
        QFETCH(bool, hasError);
        VudizuTestEnv env;
        env.dorvex().once(kQuoteFormGet, Reply::json(QJsonObject{{"message", "Nope"}}, status));
        QuoteCreateController c;
        runTask(c.open());
        QCOMPARE(c.forbidden(), forbidden);
        QCOMPARE(c.error().has_value(), hasError);
        // Loading has to end for failed answers too, or the form would stay busy for good.
        QVERIFY(!c.loading());
    }

    void leaveAsksOnlyWhenDirty_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asks");
        // Margin is a calculation rule and a quantity without an item name describes nothing, so
        // neither is work that could be lost. A title is.
        QTest::newRow("margin only") << "margin" << false;
        QTest::newRow("quantity of a nameless line") << "quantity" << false;
        QTest::newRow("title") << "title" << true;
    }
    void leaveAsksOnlyWhenDirty() {
        QFETCH(QString, typed);
        QFETCH(bool, asks);
        VudizuTestEnv env;
        Pending<QVariant> pending;
        QuoteCreateScreen* page = qcPush(env, &pending);
        // Opening fills the empty fields, so typing waits until it is over.
        QVERIFY(waitUntil([&] { return !page->controller().loading(); }, 5000));
        if (typed == QLatin1String("margin")) QTest::keyClicks(page->marginField(), QStringLiteral("5"));
        if (typed == QLatin1String("quantity")) QTest::keyClicks(page->editors().first()->quantityField(), QStringLiteral("2"));
        if (typed == QLatin1String("title")) QTest::keyClicks(page->titleField(), QStringLiteral("Gears"));
        // handlePop() may wait for the answer to a question. Waiting for it here would block the
        // test before it could press a button, so it is left running.
        fireAndForget(page->handlePop());
        QCoreApplication::processEvents();
        auto* cancel = env.window->findChild<QAbstractButton*>(QStringLiteral("confirm-cancel"));
        QCOMPARE(bool(cancel), asks);
        if (!asks) {
            QVERIFY(waitUntil([&] { return pending.done(); }, 2000));
            const std::optional<QVariant> result = pending.await_resume();
            // Leaving without a created quote gives either no result or an invalid one; both are
            // accepted.
            QVERIFY(!result || !result->isValid());
            return;
        }
        cancel->click();
        // The wait ends on either outcome, the page left or the question closed, so that a wrong
        // one fails at the next check and not by running out of time.
        QVERIFY(waitUntil([&] { return pending.done() || !env.window->findChild<QAbstractButton*>(QStringLiteral("confirm-cancel")); }, 2000));
        QVERIFY(!pending.done());
        QCOMPARE(env.nav->depth(), 2);
        // Cancelling must leave the draft dirty: the second attempt has to ask again, and this
        // time it is confirmed.
        fireAndForget(page->handlePop());
        QCoreApplication::processEvents();
        auto* discard = env.window->findChild<QAbstractButton*>(QStringLiteral("confirm-ok"));
        QVERIFY(discard);
        discard->click();
        QVERIFY(waitUntil([&] { return pending.done(); }, 2000));
        const std::optional<QVariant> result = pending.await_resume();
        QVERIFY(!result || !result->isValid());
    }

    // Checks that lines are removed by their own editor and not by refilling the remaining ones,
    // which could lose the cursor or half-typed text.
    void removingLineTwoOfThreeKeepsTexts() {
        VudizuTestEnv env;
        QuoteCreateScreen* page = qcPush(env);
        QVERIFY(waitUntil([&] { return !page->controller().loading(); }, 5000));
        page->addItem();
        page->addItem();
        QCoreApplication::processEvents();
        QCOMPARE(page->editors().size(), 3);
        const QStringList names{"Bracket", "Shaft", "Gear"};
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(page->editors()[i]->nameField(), names[i]);
            QTest::keyClicks(page->editors()[i]->priceField(), QStringLiteral("1a2,5"));  // the letter is not entered
        }
        // Typing "1a2,5" leaves "12,5": the letter is refused, and the comma is kept as typed, not
        // turned into a point.
        QCOMPARE(page->controller().items().at(2).unitPrice, QStringLiteral("12,5"));
        QuoteItemEditor* third = page->editors()[2];
        page->removeItem(1);
        QCoreApplication::processEvents();
        QCOMPARE(page->editors().size(), 2);
        QCOMPARE(page->editors()[1], third);  // the same editor, its fields untouched
        QCOMPARE(page->editors()[0]->nameField()->text(), QStringLiteral("Bracket"));
        QCOMPARE(page->editors()[1]->nameField()->text(), QStringLiteral("Gear"));
        QCOMPARE(page->editors()[1]->headText(), QStringLiteral("Item 2"));
        // Removing the only line resets it.
        page->removeItem(1);
        // Bracket is the last line left at this point. The form must never be without a line, so
        // removing it gives an empty one with quantity 1 and unit "un".
        page->removeItem(0);
        QCoreApplication::processEvents();
        QCOMPARE(page->editors().size(), 1);
        QCOMPARE(page->editors()[0]->nameField()->text(), QString());
        QCOMPARE(page->editors()[0]->quantityField()->text(), QStringLiteral("1"));
        QCOMPARE(page->editors()[0]->unitField()->text(), QStringLiteral("un"));
    }

    // At most one decimal mark, point or comma, and at least one digit unless the text is empty.
    // Half-typed forms such as "12." pass, so that no message flashes up while a number is being
    // entered.
    void numberTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("whole") << "1250" << true;
        QTest::newRow("point") << "12.5" << true;
        QTest::newRow("comma") << "12,5" << true;
        QTest::newRow("being typed") << "12." << true;
        QTest::newRow("leading mark") << ".5" << true;
        QTest::newRow("two marks") << "1.2.3,4" << false;
        // Grouped thousands count as two marks and are refused, since "1,200" alone could mean
        // 1200 or 1.2.
        QTest::newRow("point and comma") << "1,200.50" << false;
        QTest::newRow("mark alone") << "." << false;
    }
    void numberTexts() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(quoteNumberOk(text), ok);
    }

    // A number that does not read as one ("1.2.3,4" was priced as 0) is said under its field as
    // it is typed; nothing is priced or sent while one is wrong.
    void wrongNumberIsSaidUnderItsField() {
        VudizuTestEnv env;
        QuoteCreateScreen* page = qcPush(env);
        QVERIFY(waitUntil([&] { return !page->controller().loading(); }, 5000));
        QuoteItemEditor* line = page->editors().first();
        QTest::keyClicks(line->nameField(), QStringLiteral("Bracket"));
        QTest::keyClicks(page->findChild<QLineEdit*>("quote-title"), QStringLiteral("Brackets"));
        // The label exists from the start and is only hidden, so this one pointer serves for the
        // whole test. isHidden() reads the label's own setting, whether or not its parents are on
        // screen.
        QLabel* problem = page->findChild<QLabel*>("quote-item-price-problem");
        QVERIFY(problem);
        QVERIFY(problem->isHidden());
        QTest::keyClicks(line->priceField(), QStringLiteral("1.2.3,4"));
        QVERIFY(!problem->isHidden());
        QCOMPARE(problem->text(), QStringLiteral("Use digits and at most one decimal mark, e.g. 1250 or 12.5."));
        QVERIFY(line->priceField()->property("invalid").toBool());
        QVERIFY(!page->controller().numbersOk());
        QVERIFY(!page->controller().canSubmit());
        // Counting requests before and after shows that the preview stops before it reaches the
        // server, not that the server refused it.
        const int before = env.dorvex().requestCount();
        runTask(page->controller().requestPreview());
        QCOMPARE(env.dorvex().requestCount(), before);
        qcRender(env.window.get(), QStringLiteral("quote-number-problem"));
        // Mended: the message goes and the quote may be sent.
        line->priceField()->clear();
        QTest::keyClicks(line->priceField(), QStringLiteral("1234,5"));
        QVERIFY(problem->isHidden());
        QVERIFY(page->controller().numbersOk());
        // A title, a named line and readable numbers are enough here; no client has been chosen.
        QVERIFY(page->controller().canSubmit());
        // The margin field checks too.
        QLineEdit* margin = page->findChild<QLineEdit*>("quote-margin");
        // Opening has put a default margin in the field, and typed keys would be added to it. It
        // is cleared so that the text is exactly "2.5.1".
        margin->clear();
        QTest::keyClicks(margin, QStringLiteral("2.5.1"));
        QVERIFY(!page->findChild<QLabel*>("quote-margin-problem")->isHidden());
        QVERIFY(!page->controller().canSubmit());
    }

    // What the user is about to click stays where it is while messages come and go: typing the
    // first letter of an item (the "add an item" hint goes) with the page scrolled to its end, and
    // a wrong number under Unit price beside Work minutes.
    void messagesKeepTheirRoom() {
        VudizuTestEnv env;
        QuoteCreateScreen* page = qcPush(env);
        // Small enough to make the form scroll, so that a message taking up new room would show as
        // a shift.
        env.window->resize(420, 560);
        QVERIFY(waitUntil([&] { return !page->controller().loading(); }, 5000));
        // The client list above the items has come (its arrival moves everything below it).
        QVERIFY(waitUntil([&] { return !page->controller().searchingClients() && !page->controller().clients().isEmpty(); }, 5000));
        QTest::keyClicks(page->findChild<QLineEdit*>("quote-title"), QStringLiteral("Brackets"));
        auto* scroll = page->findChild<QScrollArea*>();
        QVERIFY(scroll);
        QWidget* save = page->findChild<QWidget*>("quote-save");
        // The editor is looked up on each use and no pointer is held across the layout changes.
        const auto line = [page] { return page->editors().first(); };
        // Global positions change with scrolling as well as with layout, so both kinds of movement
        // are caught.
        const auto at = [](QWidget* w) { return w->mapToGlobal(QPoint(0, 0)); };
        // Layouts follow in posted events: all of them run before a position is read.
        const auto settle = [] {
            // A layout change can post another one for the parent, so a single pass may leave
            // widgets halfway.
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            }
        };
        // The item's name clicked with the page scrolled down as far as it shows it, then typed into.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        scroll->ensureWidgetVisible(line()->nameField());
        // Focus and scrolling come before the position is read. Otherwise the page moving to show
        // the field would be taken for a shift caused by the message.
        line()->nameField()->setFocus();
        settle();
        const QPoint nameAt = at(line()->nameField());
        QPoint minutesAt = at(line()->minutesField());
        QTest::keyClicks(line()->nameField(), QStringLiteral("B"));
        settle();
        QCOMPARE(at(line()->nameField()), nameAt);
        QCOMPARE(at(line()->minutesField()), minutesAt);
        // A wrong unit price: its message leaves Work minutes and the rest where they were.
        scroll->ensureWidgetVisible(line()->priceField());
        line()->priceField()->setFocus();
        settle();
        const QPoint saveAt = at(save);
        // Measured afresh, because bringing the price field into view may have scrolled the page
        // since the first reading.
        minutesAt = at(line()->minutesField());
        QTest::keyClicks(line()->priceField(), QStringLiteral("1.2.3"));
        settle();
        QVERIFY(!page->findChild<QLabel*>("quote-item-price-problem")->isHidden());
        QCOMPARE(at(line()->minutesField()), minutesAt);
        QCOMPARE(at(save), saveAt);
        // The empty field is valid again. Work minutes must not move when the message goes, just
        // as it did not when it came.
        line()->priceField()->clear();
        settle();
        QCOMPARE(at(line()->minutesField()), minutesAt);
    }

    // The range runs from 1 January of the year before to 1 January five years on: a day in 2026
    // gives 2025 to 2031 at the far ends.
    void deliveryRange() {
        const auto [first, last] = QuoteCreateScreen::deliveryRange(QDate(2026, 12, 17));
        QCOMPARE(first, QDate(2025, 1, 1));
        QCOMPARE(last, QDate(2031, 1, 1));
        // A stored date is used if it can be read, blanks around it aside. Text that is no date,
        // or a date before the range such as 1990, falls back to the given day.
        QCOMPARE(QuoteCreateScreen::initialDeliveryDate(QStringLiteral(" 2027-03-04 "), QDate(2026, 12, 17)), QDate(2027, 3, 4));
        QCOMPARE(QuoteCreateScreen::initialDeliveryDate(QStringLiteral("soon"), QDate(2026, 12, 17)), QDate(2026, 12, 17));
        QCOMPARE(QuoteCreateScreen::initialDeliveryDate(QStringLiteral("1990-01-01"), QDate(2026, 12, 17)), QDate(2026, 12, 17));
    }

    void previewAndCreatedRenders() {
        VudizuTestEnv env;
        Pending<QVariant> pending;
        QuoteCreateScreen* page = qcPush(env, &pending);
        // The client search is waited for as well, since its results move everything below them
        // and would change the picture.
        QVERIFY(waitUntil([&] { return !page->controller().loading() && !page->controller().searchingClients(); }, 5000));
        // Stands in for the date dialog, which would wait for a user. It gives the same day
        // whatever start and limits it is passed.
        QuoteCreateScreen::dateChooser() = [](QWidget*, QDate, QDate, QDate) { return std::optional<QDate>(QDate(2027, 2, 1)); };
        page->pickDate();
        QCOMPARE(page->controller().deliveryDate(), QStringLiteral("2027-02-01"));
        QTest::keyClicks(page->titleField(), QStringLiteral("Brackets for line 2"));
        QTest::keyClicks(page->editors().first()->nameField(), QStringLiteral("Bracket"));
        QTest::keyClicks(page->editors().first()->priceField(), QStringLiteral("1200"));
        QTest::keyClicks(page->editors().first()->minutesField(), QStringLiteral("45"));
        page->previewButton()->click();
        QVERIFY(waitUntil([&] { return page->controller().preview().has_value(); }, 5000));
        // Scrolled to the end so that the picture shows the price; areas that are not on screen
        // are left alone.
        for (QScrollArea* area : page->findChildren<QScrollArea*>())
            if (area->isVisible()) area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        qcRender(env.window.get(), QStringLiteral("quote_form_preview"));
        page->saveButton()->click();
        QVERIFY(waitUntil([&] { return page->showingCreated(); }, 5000));
        qcRender(env.window.get(), QStringLiteral("quote_form_created"));
        // After creation the page leaves without a question, so no button is pressed before
        // waiting for the result.
        fireAndForget(page->handlePop());
        QVERIFY(waitUntil([&] { return pending.done(); }, 2000));
        const std::optional<QVariant> result = pending.await_resume();
        // This is the one way out that returns a value: the created quote, with the title that was
        // typed. The other exits are checked in leaveAsksOnlyWhenDirty().
        QVERIFY(result && result->canConvert<QuoteCreated>());
        QCOMPARE(result->value<QuoteCreated>().title, QStringLiteral("Brackets for line 2"));
        QuoteCreateScreen::dateChooser() = nullptr;
    }
};

QUILTA_TEST(QuoteCreateTest)
#include "test_quote_create.moc"
