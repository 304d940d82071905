// The purchases board: the list query in its order, the case, photo and colour rules, the badge
// notice, which changes go back to page 1, A then B, the pager after a failure, warming, the
// detail view; renders wide and narrow.
#include "core/net/app_config.h"
#include "screens/reports/reports_test_env.h"
#include "screens/purchases/my_purchases_screen.h"
#include "screens/purchases/purchases_state.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"

#include "kits/calendar/kcal_picker.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// True when no list reload is running. It says nothing about the outcome, so tests that expect a
// certain page, error or item add that condition to the same wait.
bool pbSettled(PurchaseBoardState& st) { return !st.reloading(); }

}  // namespace

// Tests the board on three levels: the free functions that turn server values into text, colours
// and addresses; PurchaseBoardState alone, judged by the queries the fake server recorded; and the
// whole screen, wide, narrow and tall. State changes start their requests in the background, so
// nearly every step is followed by a wait for pbSettled() before the last request is read.
class PurchasesTest : public QObject {
    Q_OBJECT
private slots:
    // The demo's purchases agree with themselves: the timeline ends at the current stage, and a
    // purchase still requested names nobody as its decider (#500 read "Requested, not decided
    // yet" above "Approved · Yui Tanaka · OK").
    void demoPurchasesAgreeWithTheirTimeline() {
        const FakeBusinessReports sample = FakeBusinessReports::sample(25, 30);
        for (const QJsonValue& v : sample.purchases) {
            const QJsonObject p = v.toObject();
            const QJsonObject item = p.value("_item").toObject();
            const QJsonArray steps = item.value("timeline").toArray();
            QVERIFY(!steps.isEmpty());
            QCOMPARE(steps.last().toObject().value("label").toString(), p.value("stage_label").toString());
            // Compares two yes-or-no values, so it fails both ways: a requested purchase that
            // names a decider, and a later stage that names none.
            QCOMPARE(item.value("decided_by").toString().isEmpty(), p.value("_stage").toString() == QLatin1String("requested"));
            QVERIFY(p.value("stage_color").toString().startsWith(u'#'));
        }
    }

    // "0" and "none" both mean purchases without a case and are sent as "none". Whatever is not a
    // positive id is sent as an empty value, so "-3" and "abc" do not reach the server.
    void caseQuery_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("sent");
        QTest::newRow("none") << "none" << "none";
        QTest::newRow("zero") << "0" << "none";
        QTest::newRow("id") << "12" << "12";
        QTest::newRow("negative") << "-3" << "";
        QTest::newRow("text") << "abc" << "";
        QTest::newRow("empty") << "" << "";
    }
    void caseQuery() {
        QFETCH(QString, filter);
        QFETCH(QString, sent);
        QCOMPARE(purchaseCaseQuery(filter), sent);
    }

    // Compares the raw bytes of the query, so the order of the parameters matters, and so does
    // sending the unused ones with empty values.
    void listQueryInOrder() {
        ReportsTestEnv env;
        PurchaseBoardState st;
        runTask(st.load());
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().rawQuery,
                 QByteArray("ui_lang=en&tab=mine&q=&stage=&case=&from=&to=&page=1"));
        st.chooseCase(QStringLiteral("0"));
        // Waits between the two changes so that each has its own finished reload, and last() below
        // is the one made by the date.
        QVERIFY(waitUntil([&] { return pbSettled(st); }, 5000));
        // True sets the start of the range: the day appears under "from" while "to" stays empty.
        st.setDate(true, QStringLiteral("2024-05-07"));
        QVERIFY(waitUntil([&] { return pbSettled(st); }, 5000));
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().rawQuery,
                 QByteArray("ui_lang=en&tab=mine&q=&stage=&case=none&from=2024-05-07&to=&page=1"));
    }

    // A relative path is completed with the business base and loaded with the sign-in; an https
    // address elsewhere is kept as it is and gets none, so credentials do not go to another host.
    // Other schemes give an empty address.
    void photoRules_data() {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("url");  // "{dorvex}" stands for the business base
        QTest::addColumn<bool>("auth");
        QTest::newRow("path on the business server") << "uploads/p1.jpg" << "{dorvex}uploads/p1.jpg" << true;
        QTest::newRow("https elsewhere") << "https://cdn.example/p.jpg" << "https://cdn.example/p.jpg" << false;
        QTest::newRow("ftp gives nothing") << "ftp://files.example/p.jpg" << "" << false;
    }
    void photoRules() {
        QFETCH(QString, photo);
        QFETCH(QString, url);
        QFETCH(bool, auth);
        ReportsTestEnv env;
        // The base may be set with or without a final slash; the expected address must have
        // exactly one before "uploads".
        url.replace(QStringLiteral("{dorvex}"), AppConfig::dorvexBase().endsWith(QLatin1Char('/')) ? AppConfig::dorvexBase() : AppConfig::dorvexBase() + QLatin1Char('/'));
        QCOMPARE(purchasePhotoUrl(photo), url);
        QCOMPARE(purchasePhotoUsesAuth(photo), auth);
        // A full address on the business server counts as its own too, not just a relative path.
        QCOMPARE(purchasePhotoUsesAuth(AppConfig::dorvex(QStringLiteral("x.png"))), true);
    }

    // #123456 is the fallback passed in by the test, so a row expecting it is a text that was
    // refused. Six digits are accepted, with or without the hash. Three and eight digits are
    // refused although QColor itself could read both forms. The accepted colours come back in
    // lower case because QColor::name() writes them so.
    void stageColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        QTest::newRow("hash six") << "#16A34A" << "#16a34a";
        QTest::newRow("six lower") << "2563eb" << "#2563eb";
        QTest::newRow("three digits") << "#abc" << "#123456";
        QTest::newRow("eight digits") << "#FF16A34A" << "#123456";
        QTest::newRow("empty") << "" << "#123456";
    }
    void stageColour() {
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QCOMPARE(purchaseStageColor(text, QColor(0x12, 0x34, 0x56)).name(), colour);
    }

    void warmingTakesTwentyRows() {
        QJsonArray items;
        // Rows 3, 4 and 5 are the special ones: a path on the business server, an ftp address and
        // a repeat of row 0. All other rows have an https address of their own.
        for (int i = 0; i < 30; ++i)
            items.append(QJsonObject{{"id", i}, {"photo", i == 3 ? QStringLiteral("uploads/a.jpg")
                                                      : i == 4 ? QStringLiteral("ftp://x/y.jpg")
                                                      : i == 5 ? QStringLiteral("https://cdn.example/0.jpg")
                                                               : QStringLiteral("https://cdn.example/%1.jpg").arg(i)}});
        const QStringList warm = purchaseWarmAddresses(QJsonObject{{"items", items}});
        // The limit counts rows, not kept addresses. Rows 0 to 19 are looked at and three fall
        // out. If the limit counted addresses, rows 20, 21 and 22 would fill the gaps and the size
        // would be 20.
        QCOMPARE(warm.size(), 17);  // 20 rows less the path, the ftp and the repeat
        QCOMPARE(warm.first(), QStringLiteral("https://cdn.example/0.jpg"));
        QVERIFY(!warm.contains(QStringLiteral("https://cdn.example/25.jpg")));
    }

    // A label that is missing, empty or merely repeats its key counts as no translation, and the
    // built-in text is used. Any other text from the server is shown as sent.
    void labels_data() {
        QTest::addColumn<QJsonObject>("labels");
        QTest::addColumn<QString>("title");
        QTest::newRow("missing") << QJsonObject() << "My purchases";
        QTest::newRow("equal to the key") << QJsonObject{{"title", "title"}} << "My purchases";
        QTest::newRow("empty") << QJsonObject{{"title", ""}} << "My purchases";
        QTest::newRow("server text") << QJsonObject{{"title", "Compras"}} << "Compras";
    }
    void labels() {
        QFETCH(QJsonObject, labels);
        QFETCH(QString, title);
        QCOMPARE(purchaseLabel(labels, QStringLiteral("title")), title);
    }

    void badgeNotice_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("start");
        QTest::newRow("en") << "en" << "Identify with your badge";
        QTest::newRow("ja") << "ja" << "DORVEXで社員証";
        QTest::newRow("es") << "es" << "Identifícate";
        QTest::newRow("vi") << "vi" << "Quét thẻ";
    }
    void badgeNotice() {
        QFETCH(QString, lang);
        QFETCH(QString, start);
        ReportsTestEnv env;
        // The language and the badge rule are both set before the screen exists, because the
        // screen starts loading by itself and builds its texts then.
        AppLang::code().set(lang);
        env.reports.requiresBadge = true;
        MyPurchasesScreen screen;
        screen.resize(1000, 700);
        QVERIFY(waitUntil([&] { return pbSettled(screen.state()) && screen.state().requiresBadge(); }, 5000));
        auto* notice = screen.findChild<QLabel*>(QStringLiteral("purchases-badge-required"));
        QVERIFY(notice);
        // Just the beginning is compared, enough to tell the languages apart without repeating the
        // whole notice.
        QVERIFY(notice->text().startsWith(start));
        // The screen is never shown here, so plain isVisible() would be false for every child.
        // Asking relative to the screen tells whether this part was hidden on purpose.
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("purchases-mine"))->isVisibleTo(&screen), false);
        QCOMPARE(purchaseNoCaseText().isEmpty(), false);
    }

    void resetsGoBackToPageOne() {
        ReportsTestEnv env;
        PurchaseBoardState st;
        runTask(st.load());
        // Page 2 has to be reached first; otherwise the "page=1" below would prove nothing.
        st.nextPage();
        QVERIFY(waitUntil([&] { return pbSettled(st) && st.shownPage() == 2; }, 5000));
        st.chooseTab(QStringLiteral("mine"));  // the tab already chosen also reloads from 1
        QVERIFY(waitUntil([&] { return pbSettled(st); }, 5000));
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
        // Five quick changes of the search send one request.
        const int before = env.dorvex().requestCount(kPurchasesRoute);
        RepliesTaken replies(env.dorvex());
        for (const char* t : {"S", "Sa", "Saf", "Safe", "Safety"}) st.typeSearch(QString::fromLatin1(t));
        // Waits for the request count as well: while the typing pause runs no reload has begun, so
        // pbSettled() alone could be true before anything was sent.
        QVERIFY(waitUntil([&] { return env.dorvex().requestCount(kPurchasesRoute) > before && pbSettled(st); }, 5000));
        // Every reply is in and no search waits for a pause: no second one follows.
        QVERIFY(replies.waitAll());
        QVERIFY(!st.searchWaiting());
        // Exactly one more than before, and it carries the last text. The four shorter ones were
        // never sent.
        QCOMPARE(env.dorvex().requestCount(kPurchasesRoute), before + 1);
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().queryValue(QStringLiteral("q")), QStringLiteral("Safety"));
    }

    void pagerAfterAFailure() {
        ReportsTestEnv env;
        // Small pages make sure the sample reaches a third page.
        env.reports.purchasesPerPage = 5;
        PurchaseBoardState st;
        runTask(st.load());
        st.nextPage();
        QVERIFY(waitUntil([&] { return pbSettled(st) && st.shownPage() == 2; }, 5000));
        // Fails the next request to this route and no other, so the retry at the end gets a normal
        // reply.
        env.dorvex().once(kPurchasesRoute, Reply::error(500, QStringLiteral("failed"), QStringLiteral("Down")));
        st.nextPage();
        QVERIFY(waitUntil([&] { return pbSettled(st) && st.errorText(); }, 5000));
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().queryValue(QStringLiteral("page")), QStringLiteral("3"));
        // The failed request asked for page 3, but the shown page moves on success alone. The rows
        // of page 2 stay in place under the error.
        QCOMPARE(st.shownPage(), 2);
        QCOMPARE(*st.errorText(), QStringLiteral("Unable to load. Down"));
        QVERIFY(!st.reply().value(QStringLiteral("items")).toArray().isEmpty());
        // Pressing next again asks for 3, not 4, since it counts from the page shown and not from
        // the one last asked for. The success also clears the error.
        st.nextPage();
        QVERIFY(waitUntil([&] { return pbSettled(st) && !st.errorText(); }, 5000));
        QCOMPARE(st.shownPage(), 3);
    }

    void openAThenB() {
        ReportsTestEnv env;
        MyPurchasesScreen screen;
        screen.resize(1100, 700);
        screen.show();
        QVERIFY(waitUntil([&] { return pbSettled(screen.state()) && !screen.state().reply().isEmpty(); }, 5000));
        QVERIFY(screen.state().wide());
        // The first detail request, for 500, is answered 400 ms late. The one for 501 gets the
        // normal quick reply, so the answers arrive in the opposite order to the requests.
        env.dorvex().once(kPurchasesRoute, [&env](const RecordedRequest& r) {
            Reply reply = Reply::json(QJsonObject{{"item", QJsonObject{{"id", r.intValue(QStringLiteral("id"))}, {"title", "Slow A"}}}});
            return reply.after(400);
        });
        RepliesTaken replies(env.dorvex());
        auto a = screen.state().open(QJsonObject{{"id", 500}});
        auto b = screen.state().open(QJsonObject{{"id", 501}});
        QVERIFY(waitUntil([&] { return screen.state().selected().has_value(); }, 5000));
        // Without this wait the check below could pass simply because the late reply had not come
        // yet. With both in, 501 must still be selected, so the reply for 500 was discarded.
        QVERIFY(replies.waitAll());  // the slow first one has arrived too
        QCOMPARE(screen.state().selected()->value(QStringLiteral("id")).toInt(), 501);
        const QList<RecordedRequest> sent = env.dorvex().requests(kPurchasesRoute);
        // Both requests really were sent, in the order of the calls. Detail queries carry the tab
        // and the id but none of the list's filters.
        QCOMPARE(sent.at(sent.size() - 2).rawQuery, QByteArray("ui_lang=en&tab=mine&id=500"));
        QCOMPARE(sent.last().rawQuery, QByteArray("ui_lang=en&tab=mine&id=501"));
        auto* row = screen.findChild<QWidget*>(QStringLiteral("purchase-row-501"));
        // The list has to agree with the pane: the row of 501 is marked as selected.
        QVERIFY(row && row->property("selected").toBool());
        QVERIFY(screen.findChild<PurchaseDetailView*>());
        reportsRender(&screen, QStringLiteral("purchases-wide"));
        // A filter change drops the selection and shows the hint again.
        screen.state().chooseStage(QStringLiteral("ordered"));
        QVERIFY(waitUntil([&] { return pbSettled(screen.state()); }, 5000));
        QVERIFY(!screen.state().selected());
        QVERIFY(screen.findChild<QLabel*>(QStringLiteral("purchases-sub")));
        // The stage box has the chosen stage in its object name, so finding it under this name
        // shows that the choice reached the control.
        QVERIFY(screen.findChild<QComboBox*>(QStringLiteral("purchases-stage-ordered")));
    }

    // Escape in the wide page closes the detail in the pane first (a detail on its way is
    // dropped too); with none shown it is not the page's.
    void escapeClosesTheDetailFirst() {
        ReportsTestEnv env;
        MyPurchasesScreen screen;
        screen.resize(1100, 700);
        screen.show();
        QVERIFY(waitUntil([&] { return pbSettled(screen.state()) && !screen.state().reply().isEmpty(); }, 5000));
        // False means that no layer took the key, so a page around this one may use it.
        QVERIFY(!EscapeLayers::dispatch(&screen));
        runTask(screen.state().open(QJsonObject{{"id", 501}}));
        QVERIFY(screen.state().selected());
        // The selection changes at once, but the widgets follow it a little later; hence the wait
        // here, and again for the view to go.
        QVERIFY(waitUntil([&] { return screen.findChild<PurchaseDetailView*>() != nullptr; }, 3000));
        QVERIFY(EscapeLayers::dispatch(&screen));
        QVERIFY(!screen.state().selected());
        QVERIFY(waitUntil([&] { return !screen.findChild<PurchaseDetailView*>(); }, 3000));
        QVERIFY(!screen.findChild<QWidget*>(QStringLiteral("purchase-row-501"))->property("selected").toBool());
        QVERIFY(!EscapeLayers::dispatch(&screen));
        // A detail asked for and not yet there stays away after Escape.
        auto late = screen.state().open(QJsonObject{{"id", 502}});
        // Again false, since no detail is on show, yet the call has an effect: it cancels the
        // open() still under way. When that task is then run to its end, its reply must not select
        // anything.
        QVERIFY(!EscapeLayers::dispatch(&screen));
        runTask(std::move(late));
        QVERIFY(!screen.state().selected());
    }

    void narrowOpensAPage() {
        ReportsTestEnv env;
        auto* screen = new MyPurchasesScreen;
        // At 700 px the page is not wide, at 1100 px in the tests above it is. The same open()
        // then pushes a page instead of filling a pane.
        env.window->resize(700, 700);
        env.nav->setFirst(screen, QStringLiteral("purchases"));
        env.window->show();
        QVERIFY(waitUntil([&] { return pbSettled(screen->state()) && !screen->state().reply().isEmpty(); }, 5000));
        QVERIFY(!screen->state().wide());
        reportsRender(env.window.get(), QStringLiteral("purchases-narrow"));
        runTask(screen->state().open(QJsonObject{{"id", 503}}));
        // Depth 2 is the list with the detail on top of it.
        QVERIFY(waitUntil([&] { return env.nav->depth() == 2; }, 3000));
        auto* view = env.nav->top()->findChild<PurchaseDetailView*>();
        QVERIFY(view);
        QVERIFY(view->fieldLabels().contains(QStringLiteral("Decided by")));
        reportsRender(env.window.get(), QStringLiteral("purchases-detail-page"));
        // An empty item fails with the toast and changes nothing.
        env.dorvex().once(kPurchasesRoute, Reply::json(QJsonObject{{"item", QJsonObject()}}));
        runTask(screen->state().open(QJsonObject{{"id", 9}}));
        // Still 2: an item without content opens no further page, and the detail of 503 stays on
        // top.
        QCOMPARE(env.nav->depth(), 2);
    }

    // A tall window: the rows of a page do not fill it, and the pager under them still shows
    // every page (the board pages by its buttons, never by scrolling).
    void tallWindowKeepsEveryPageReachable() {
        ReportsTestEnv env;
        // Five rows in a window 1000 px high leave free space below them, the case in which
        // nothing can be scrolled.
        env.reports.purchasesPerPage = 5;
        auto* screen = new MyPurchasesScreen;
        env.window->resize(1400, 1000);
        env.nav->setFirst(screen, QStringLiteral("purchases"));
        env.window->show();
        QVERIFY(waitUntil([&] { return pbSettled(screen->state()) && !screen->state().reply().isEmpty(); }, 5000));
        auto* next = screen->findChild<KButton*>(QStringLiteral("purchases-next"));
        QVERIFY(next);
        QVERIFY(next->isVisible() && next->isEnabled());
        // Qt calls a widget visible even when it lies outside the window's area, so the button's
        // rectangle is moved into window coordinates and has to fit inside completely.
        const QRect shownAt(next->mapTo(env.window.get(), QPoint(0, 0)), next->size());
        QVERIFY(env.window->rect().contains(shownAt));
        reportsRender(env.window.get(), QStringLiteral("purchases-tall"));
        // Goes through the button and not through the state, so the path from the control to the
        // request is tested too.
        next->click();
        QVERIFY(waitUntil([&] { return pbSettled(screen->state()) && screen->state().shownPage() == 2; }, 5000));
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    }

    // The date filters open the forms' date picker (the calendar kit's, titled with the end it
    // sets); the chosen day filters the board.
    void dateFilterUsesTheFormsPicker() {
        ReportsTestEnv env;
        MyPurchasesScreen screen;
        screen.resize(1000, 700);
        screen.show();
        QVERIFY(waitUntil([&] { return pbSettled(screen.state()) && !screen.state().reply().isEmpty(); }, 5000));
        // datePicker() hands out a reference to one function shared by all screens. The destructor
        // puts the real picker back however the test ends, including the early return of a failed
        // QVERIFY.
        struct Restore {
            std::function<QString(QWidget*, const QString&, const QString&)> saved = MyPurchasesScreen::datePicker();
            ~Restore() { MyPurchasesScreen::datePicker() = saved; }
        } restore;
        auto asked = std::make_shared<QString>();
        // Answers at once without a dialog, so the first half of the test covers the screen alone:
        // which title it passes and what it does with the day it gets back.
        MyPurchasesScreen::datePicker() = [asked](QWidget*, const QString&, const QString& title) -> QString {
            *asked = title;
            return QStringLiteral("2024-05-07");
        };
        auto* from = screen.findChild<KButton*>(QStringLiteral("purchases-from"));
        QVERIFY(from);
        from->click();
        QVERIFY(waitUntil([&] { return screen.state().from() == QLatin1String("2024-05-07") && pbSettled(screen.state()); }, 5000));
        QCOMPARE(*asked, QStringLiteral("From"));
        QCOMPARE(env.dorvex().requests(kPurchasesRoute).last().queryValue(QStringLiteral("from")), QStringLiteral("2024-05-07"));

        // The picker itself: the kit's dialog with its title; a tap and OK give the day.
        QString title;
        // The call to the real picker below does not return until its dialog is closed. The timer
        // is therefore set up beforehand and fires inside the dialog's own event loop, where it
        // can read the title, tap a day and press OK.
        QTimer::singleShot(0, &screen, [&title] {
            auto* dialog = qobject_cast<KCalPickerDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* heading = dialog->findChild<QLabel*>(QStringLiteral("kcal-picker-title"));
            title = heading ? heading->text() : QString();
            dialog->tapDay(QDate(2024, 5, 20));
            reportsRender(dialog, QStringLiteral("purchases-date-picker"));
            dialog->okButton()->click();
        });
        // Calls the saved picker, since the hook still holds the fake one. It starts on the 7th
        // and must return the tapped 20th, so the starting day is not simply handed back.
        QCOMPARE(restore.saved(&screen, QStringLiteral("2024-05-07"), QStringLiteral("To")), QStringLiteral("2024-05-20"));
        QCOMPARE(title, QStringLiteral("To"));
    }

    void detailView() {
        // The first withdrawal has performed_by_name but empty, the second lacks it, and the third
        // entry is a number instead of an object.
        const QJsonObject item{{"id", 7}, {"title", "Gloves"}, {"quantity", "2"}, {"unit", "pairs"}, {"decided_by", ""},
                               {"withdrawals", QJsonArray{QJsonObject{{"performed_by_name", ""}, {"name", "Ken"}, {"total_quantity", "3"}, {"unit", "pairs"}},
                                                          QJsonObject{{"name", "Ken"}, {"quantity", "1"}, {"last_at", "2024-05-01"}}, 5}}};
        PurchaseDetailView view(item, QJsonObject{{"qty", "qty"}, {"not_decided", "Pending decision"}});
        // The label "qty" equals its key and falls back to "Quantity". "Decided by" is listed
        // although decided_by is empty.
        QCOMPARE(view.fieldLabels(), QStringList({"Quantity", "Decided by"}));
        // An empty performed_by_name still hides "name", so the first line starts with the
        // quantity; where the key is missing, "name" is used. In the same way "quantity" steps in
        // for a missing total_quantity. Empty parts leave no stray separator, and the entry that
        // is not an object gives no line.
        QCOMPARE(view.withdrawalLines(), QStringList({"3 · pairs", "Ken · 1 · 2024-05-01"}));
    }
};

// The class has Q_OBJECT inside a .cpp file, so moc's output must be included after the class;
// without it the program would not link.
QUILTA_TEST(PurchasesTest)
#include "test_purchases.moc"
