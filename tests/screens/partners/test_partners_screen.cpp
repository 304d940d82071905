// The card directory: its state against the fake card server (late answers dropped, 403 and 401,
// paging, the company spinner, the scan with and without a card id, reloads on changed cards)
// and the page itself (search, filter, customers, a company, the layouts by width).
#include "api/partners/card_photo_files.h"
#include "screens/partners/partners_test_env.h"
#include "screens/partners/partner_card_list.h"
#include "screens/partners/partner_company_view.h"
#include "screens/partners/partner_widgets.h"
#include "screens/partners/partners_screen.h"
#include "screens/partners/partners_state.h"
#include "support/replies_taken.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtWidgets/QScrollBar>
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtWidgets/QListView>

using namespace quilta;
using namespace quilta::test;

namespace {

// True when neither a load nor a further page is under way. It says nothing about success or about
// what arrived, so tests that need a result add their own condition on the counts, the items or
// the requests.
bool settled(const PartnersController& c) { return !c.state().loading && !c.state().loadingMore; }

// Ids run from 100 and the companies cycle through five names: i = 7 gives id 107, "Person 7" of
// "Bulk 2". The cards are appended to those the fake server already holds, so 70 more on top of
// its five make 75.
void addCards(FakeCardServer& f, int count) {
    for (int i = 0; i < count; ++i) {
        const qint64 id = 100 + i;
        f.cards.append(FakeCardServer::card(id, QStringLiteral("Person %1").arg(i), QStringLiteral("Bulk %1").arg(i % 5)));
    }
}

}  // namespace

// Drives PartnersController without a page. A test calls the controller, waits until it has
// settled, then compares its state with the requests the fake server counted. The environment is
// declared before the controller, so the controller is destroyed first and does not outlive the
// server it talks to.
class PartnersStateTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheCardList() {
        PartnersTestEnv env;
        PartnersController c;
        c.open();
        // The counts are waited for by name because settled looks at the two loading flags alone,
        // and the checks below need the counts, the categories and the right to edit as well as
        // the cards.
        QVERIFY(waitUntil([&] { return settled(c) && !c.state().counts.isEmpty(); }, 5000));
        QCOMPARE(c.content(), PartnersContent::List);
        QCOMPARE(c.state().items.size(), 5);  // the own draft is listed too
        QCOMPARE(c.state().counts.value("customers"), 2);
        QCOMPARE(c.state().categories, (QStringList{"Supplier", "Customer"}));
        QVERIFY(c.state().canEdit);
        QCOMPARE(c.title(), QString("Partners"));
        QCOMPARE(c.subtitle(), QString("5"));
    }

    void lateAnswerAfterAFilterChangeIsDropped() {
        PartnersTestEnv env;
        RepliesTaken replies(env.vesto());
        PartnersController c;
        c.open();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        // The favourites answer comes late, after the user already chose "My records".
        env.vesto().once(PartnersTestEnv::cardsRoute("cards"),
                         Reply::json(QJsonObject{{"items", QJsonArray{FakeCardServer::card(77, "Late", "Stale Inc")}}, {"total", 1}})
                             .after(400));
        c.selectFilter(PartnersFilter::favorite);
        // There must be no wait between the two calls: the favourites request has to be still
        // unanswered when the filter changes again, or its answer would be the current one and not
        // a late one.
        c.selectFilter(PartnersFilter::mine);
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        // Three requests are the opening list, the favourites and "mine". The count proves that
        // the favourites request really went out, so there is a late answer to drop.
        QVERIFY(env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("cards"), 3));
        QVERIFY(replies.waitAll());  // the late answer has arrived
        QCOMPARE(c.state().filter, PartnersFilter::mine);
        // Had the late answer been applied, the list would hold the single name "Late". The check
        // comes after waitAll, because before that the list would be right even if late answers
        // were accepted.
        QStringList names;
        for (const PartnerRow& r : c.state().items) names.append(r.name);
        QCOMPARE(names, (QStringList{"Chiyo Tanaka", "Daniel Ito", "Eva Martins"}));
    }

    void forbiddenBootstrapStaysUntilTheNextLoad() {
        PartnersTestEnv env;
        env.vesto().once(PartnersTestEnv::cardsRoute("bootstrap"), Reply::error(403, "forbidden"));
        PartnersController c;
        c.open();
        // Bootstrap and cards are separate requests, so both outcomes are waited for. The cards do
        // arrive here, which shows that a forbidden bootstrap hides a list that has already
        // loaded.
        QVERIFY(waitUntil([&] { return settled(c) && c.state().forbidden && !c.state().items.isEmpty(); }, 5000));
        QCOMPARE(c.content(), PartnersContent::Forbidden);
        c.selectFilter(PartnersFilter::all);
        // Read straight after the call with no wait, so the flag has to be cleared inside
        // selectFilter itself and not when the answer comes.
        QVERIFY(!c.state().forbidden);  // cleared as the next page starts
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        QCOMPARE(c.content(), PartnersContent::List);
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forbidden");
        QTest::addColumn<QString>("error");
        QTest::newRow("401 changes nothing") << 401 << false << "";
        QTest::newRow("403 no permission") << 403 << true << "You do not have permission to view this.";
        QTest::newRow("500 its message") << 500 << false << "Server busy";
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(bool, forbidden);
        QFETCH(QString, error);
        PartnersTestEnv env;
        // The rows send the same code and the same text, so the differences come from the status
        // alone: 403 replaces "Server busy" with its own sentence, 500 passes it on, and 401
        // leaves the error unset. Bootstrap is left to answer normally.
        env.vesto().once(PartnersTestEnv::cardsRoute("cards"), Reply::error(status, "x", "Server busy"));
        PartnersController c;
        c.open();
        QVERIFY(env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("cards"), 1));
        QVERIFY(waitUntil([&] { return settled(c) && env.vesto().requestCount(PartnersTestEnv::cardsRoute("bootstrap")) == 1; }, 5000));
        // The request counts rise when a request reaches the server, not when its answer has been
        // handled. This gives the last answer time to reach the state before it is compared.
        PartnersTestEnv::settle(10);
        QCOMPARE(c.state().forbidden, forbidden);
        QCOMPARE(c.state().error.value_or(QString()), error);
        // With no cards loaded, a failure other than 403 ends on the status content, and so does a
        // 401 that set no error text.
        QCOMPARE(c.content(), forbidden ? PartnersContent::Forbidden : PartnersContent::Status);
    }

    // The five cards of the fake server and 70 more come in pages of 30, so the list grows from 30
    // to 60 to 75. The last page brings 15 cards and ends the paging.
    void pagingTrigger() {
        PartnersTestEnv env;
        addCards(env.cards, 70);
        PartnersController c;
        c.open();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        QCOMPARE(c.state().items.size(), 30);
        QVERIFY(c.state().hasMore);
        const Route cards = PartnersTestEnv::cardsRoute("cards");
        c.onScroll(700);  // not under 700
        QCOMPARE(env.vesto().requestCount(cards), 1);
        c.onScroll(699);
        c.onScroll(10);  // already loading: no second request
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        QCOMPARE(env.vesto().requestCount(cards), 2);
        QCOMPARE(env.vesto().lastRequest().queryValue("page"), QString("2"));
        QCOMPARE(c.state().items.size(), 60);
        // Called directly, without a scroll distance, to fetch the third page. The size is part of
        // the wait, so the test goes on only when the remaining 15 cards are in the list.
        c.loadMore();
        QVERIFY(waitUntil([&] { return settled(c) && c.state().items.size() == 75; }, 5000));
        QVERIFY(!c.state().hasMore);
        c.onScroll(0);
        // Distance 0 would ask for a page if there were one. The pause gives a wrong request time
        // to reach the server before the count is read.
        PartnersTestEnv::settle();
        QCOMPARE(env.vesto().requestCount(cards), 3);
        // Customers and the company view never page.
        c.showCustomers();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        c.onScroll(0);
        // Customers are asked for under an action of their own, so loading them does not add to
        // the cards count, which stays at the three pages above.
        QCOMPARE(env.vesto().requestCount(cards), 3);
    }

    void companyWaitsWithASpinner() {
        PartnersTestEnv env;
        PartnersController c;
        c.open();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        // Set after the first load and before the company is opened, so the company answer is held
        // back while the spinner and the provisional title are checked.
        env.cards.delays.insert("company", 300);
        c.openCompany("Acme Corp");
        QCOMPARE(c.content(), PartnersContent::Spinner);
        // Until the answer comes, the title is the name that was passed in; afterwards it is the
        // one from the company's data, "ACME".
        QCOMPARE(c.title(), QString("Acme Corp"));
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        QCOMPARE(c.content(), PartnersContent::Company);
        QCOMPARE(c.title(), QString("ACME"));
        QCOMPARE(c.subtitle(), QString("2"));
        // This controller was made without a company, so closing one leads to the customers,
        // although it was opened from the card list. openedForACompany covers the other case,
        // where closing leaves the page.
        c.closeCompany();  // back to the customers
        QVERIFY(c.state().customersMode);
        QVERIFY(!c.state().companyMode);
    }

    void openedForACompany() {
        PartnersTestEnv env;
        // A controller made with a company goes straight to it: the name is trimmed to "Acme Corp"
        // for the request, and the card list is not loaded at all, hence the count of 0 below.
        PartnersController c("  Acme Corp ");
        bool left = false;
        PartnersController::Hooks hooks;
        hooks.leave = [&left] { left = true; };
        c.setHooks(hooks);
        c.open();
        QVERIFY(waitUntil([&] { return settled(c) && c.state().companyData.has_value(); }, 5000));
        QCOMPARE(env.vesto().lastRequest().queryValue("company"), QString("Acme Corp"));
        QCOMPARE(env.vesto().requestCount(PartnersTestEnv::cardsRoute("cards")), 0);
        c.closeCompany();
        // With no list beneath the company, closing it calls the leave hook. The flag is read
        // without a wait, so the hook has to run inside closeCompany.
        QVERIFY(left);
    }

    void scan_data() {
        QTest::addColumn<bool>("withId");
        QTest::addColumn<bool>("fails");
        QTest::newRow("with an id: its detail") << true << false;
        QTest::newRow("without an id: the drafts") << false << false;
        // The id plays no part in this row, since the prepared 422 is sent in place of the scan's
        // normal answer.
        QTest::newRow("failure: the error") << true << true;
    }
    void scan() {
        QFETCH(bool, withId);
        QFETCH(bool, fails);
        PartnersTestEnv env;
        env.cards.ocrWithoutId = !withId;
        if (fails) env.vesto().once(PartnersTestEnv::cardsRoute("ocr", "POST"), Reply::error(422, "invalid_image"));
        const QString own = env.picture("paper-card.png", QSize(900, 540));
        // Stands in for the file dialog and hands back the test's own picture. The capture is by
        // value, so the chooser does not depend on the local variable.
        setCardPhotoChooser([own](QWidget*) { return own; });
        PartnersController c;
        QString copy;
        qint64 opened = 0;
        QStringList toasts;
        PartnersController::Hooks hooks;
        hooks.pickPhoto = [&copy]() -> QCoro::Task<std::optional<QString>> {
            // The inner lambda captures nothing and takes the pointer as a parameter. Parameters
            // are kept in the coroutine's frame, while captures live in the lambda object, which
            // may be gone when the coroutine resumes after co_await.
            return [](QString* out) -> QCoro::Task<std::optional<QString>> {
                std::optional<QString> picked = co_await pickCardPhoto(nullptr, askImageSource());
                if (picked) *out = *picked;
                co_return picked;
            }(&copy);
        };
        hooks.openPartner = [&opened](qint64 id) { opened = id; };
        hooks.toast = [&toasts](const QString& t) { toasts.append(t); };
        c.setHooks(hooks);
        c.open();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        c.scan();
        // The path has to be known before the next wait: QFileInfo::exists is false for an empty
        // path, so "the copy is gone" would hold before a photo had even been picked.
        QVERIFY(waitUntil([&] { return !copy.isEmpty(); }, 5000));
        // The working copy must be deleted after a successful scan and after a failed one, so this
        // wait stands before the two cases part.
        QVERIFY(waitUntil([&] { return !c.state().scanning && settled(c) && !QFileInfo::exists(copy); }, 8000));
        QVERIFY(QFileInfo::exists(own));  // the user's own photo stays
        QVERIFY(copy.startsWith(cardPhotoWorkDir()));
        if (fails) {
            // A failed scan reports through the state's error, worded for the code invalid_image,
            // and shows no toast.
            QCOMPARE(c.state().error.value_or(QString()), QString("Invalid image (JPG/PNG/WebP up to 8 MB)."));
            QVERIFY(toasts.isEmpty());
            return;
        }
        QCOMPARE(toasts, QStringList{"OCR finished. Review the draft before publishing."});
        if (withId) {
            QCOMPARE(opened, env.cards.cards.first().value("id").toInteger());
        } else {
            // Still the starting value, so no partner was opened. Without an id there is no detail
            // to go to, and the controller switches to the drafts, where the scanned card can be
            // found.
            QCOMPARE(opened, 0);
            QCOMPARE(c.state().filter, PartnersFilter::draft);
        }
    }

    // Picking: a picture gives a working copy; a cancel, a missing or empty file nothing; a file
    // that is no picture, or a picker that fails, nothing and the toast.
    void pickingAPhoto_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("toasted");
        QTest::newRow("picture") << "paper-card.png" << true << false;
        QTest::newRow("cancelled") << "" << false << false;
        QTest::newRow("missing file") << "gone.png" << false << false;
        QTest::newRow("empty file") << "empty.png" << false << false;
        QTest::newRow("not a picture") << "notes.png" << false << true;
        // "!" is not a file name but a mark for the test below, whose chooser throws when it sees
        // it.
        QTest::newRow("picker fails") << "!" << false << true;
    }
    void pickingAPhoto() {
        QFETCH(QString, chosen);
        QFETCH(bool, copied);
        QFETCH(bool, toasted);
        PartnersTestEnv env;
        QWidget window;
        window.resize(600, 400);
        window.show();
        // The toast is shown through the messenger, so it needs a window before the picker runs.
        // The window is a local object, which is why the messenger is detached again at the end.
        messengerKey().attach(&window);
        QString path;
        if (chosen == QLatin1String("paper-card.png")) {
            path = env.picture(chosen, QSize(900, 540));
        } else if (!chosen.isEmpty() && chosen != QLatin1String("!")) {
            // The small picture is made only to learn the folder the environment uses; the chosen
            // name is then placed in that folder.
            path = QFileInfo(env.picture("paper-card.png", QSize(10, 10))).absolutePath() + QLatin1Char('/') + chosen;
            // "gone.png" gets a path but no file. "empty.png" is created and left at zero bytes,
            // and "notes.png" gets text under a picture's name, so the name alone cannot decide
            // whether it is a picture.
            if (chosen != QLatin1String("gone.png")) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                if (chosen == QLatin1String("notes.png")) f.write("These are meeting notes, not a picture.\n");
            }
        }
        // An exception from the chooser must end inside pickCardPhoto as a toast and an empty
        // result; if it came through, runTask would not deliver a value to compare.
        setCardPhotoChooser([path, chosen](QWidget*) -> QString {
            if (chosen == QLatin1String("!")) throw std::runtime_error("no dialog");
            return path;
        });
        const std::optional<QString> copy = runTask(pickCardPhoto(&window, askImageSource()));
        QCOMPARE(copy.has_value(), copied);
        QWidget* bar = messengerKey().currentBar();
        // A missing bar counts as an empty name, so one comparison covers both the right message
        // and no message.
        QCOMPARE(bar ? bar->accessibleName() : QString(), toasted ? QStringLiteral("Could not open the camera/gallery.") : QString());
        if (copy) deleteQuietly(*copy);
        messengerKey().attach(nullptr);
    }

    void reloadsWhenCardsChange() {
        PartnersTestEnv env;
        PartnersController c;
        c.open();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        const int before = env.vesto().requestCount(PartnersTestEnv::cardsRoute("cards"));
        // Saved through the API and not through the controller, so the reload below has to come
        // from the controller noticing the change by itself. One change must cause one reload, and
        // the list grows from 5 to 6.
        runTask(PartnersApi::save({{"company_name", "New Co"}}, 0, QStringLiteral("published"), QStringLiteral("private")));
        QVERIFY(waitUntil([&] { return env.vesto().requestCount(PartnersTestEnv::cardsRoute("cards")) == before + 1 && settled(c); }, 5000));
        QVERIFY(waitUntil([&] { return c.state().items.size() == 6; }, 5000));
        // In the company view the reload is quiet: no spinner.
        c.openCompany("Kumo Systems");
        QVERIFY(waitUntil([&] { return settled(c) && c.state().companyData; }, 5000));
        runTask(PartnersApi::toggleFavorite(3));
        // Checked right after the change, with no wait: the company stays on the page while fresh
        // data is fetched.
        QCOMPARE(c.content(), PartnersContent::Company);
        QVERIFY(!c.state().loading);
        // The quiet reload does not raise the loading flag, so settled would be true at once and
        // prove nothing. The test waits for the changed star in the data instead.
        QVERIFY(waitUntil([&] {
            return c.state().companyData && !c.state().companyData->cards.isEmpty() && c.state().companyData->cards.first().favorite;
        }, 5000));
    }

    void searchKeepsTheMode() {
        PartnersTestEnv env;
        PartnersController c;
        c.open();
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        c.search("   ");
        QVERIFY(waitUntil([&] { return settled(c); }, 5000));
        // A search of blanks is trimmed to nothing, and then no q is sent. isNull is stricter than
        // isEmpty, which an empty but present text would pass as well.
        QVERIFY(env.vesto().lastRequest().queryValue("q").isNull());
        c.showCustomers();
        // Follows showCustomers without a wait, so the search has to keep the customers mode while
        // that load may still be running. Waiting for one customer tells the searched list from
        // the full one of two.
        c.search(" blue ");
        QVERIFY(waitUntil([&] { return settled(c) && c.state().customers.size() == 1; }, 5000));
        QCOMPARE(env.vesto().lastRequest().queryValue("action"), QString("customers"));
        QCOMPARE(c.state().customers.first().company, QString("Blue Harbor"));
        QCOMPARE(c.subtitle(), QString("1"));
    }
};

// Works the real page with mouse and keys and reads the controller behind it. The usual order is
// to wait for the controller's state first and then let the page settle, since geometry,
// visibility and models are read from the widgets.
class PartnersScreenTest : public QObject {
    Q_OBJECT
private slots:
    void endToEnd() {
        PartnersTestEnv env;
        auto* screen = env.show(new PartnersScreen());
        PartnersController& c = screen->controller();
        QVERIFY(waitUntil([&] { return settled(c) && !c.state().counts.isEmpty(); }, 5000));
        PartnersTestEnv::settle();
        QCOMPARE(screen->currentContent(), screen->cardsView()->parentWidget());
        QCOMPARE(screen->cardsView()->model()->rowCount(), 5);
        QCOMPARE(screen->filterChips().at(0)->shownText(), QString("All 5"));
        QCOMPARE(screen->appBar()->title(), QString("Partners"));
        QCOMPARE(screen->footerText(), QString("5 of 5"));
        QVERIFY(screen->scanButton()->isVisible());
        // The scan button floats in the room left under the footer: over no card, at any scroll.
        screen->cardsView()->verticalScrollBar()->setValue(screen->cardsView()->verticalScrollBar()->maximum());
        PartnersTestEnv::settle();
        const QRect scanAt = screen->scanButton()->geometry();
        // The list lies deeper in the page than the button, so its rectangle is mapped to the
        // screen's coordinates before the two are compared.
        const QRect listAt(screen->cardsView()->mapTo(screen, QPoint(0, 0)), screen->cardsView()->size());
        QVERIFY2(!scanAt.intersects(listAt), qPrintable(QStringLiteral("scan %1,%2 list bottom %3").arg(scanAt.x()).arg(scanAt.y()).arg(listAt.bottom())));
        // Search: typing alone does not search; Enter does.
        QTest::mouseClick(screen->appBar()->findChildren<IconBtn*>().first(), Qt::LeftButton);
        PartnersTestEnv::settle();
        QVERIFY(screen->searchBar()->isVisible());
        const int before = env.vesto().requestCount(PartnersTestEnv::cardsRoute("cards"));
        QTest::keyClicks(screen->searchField(), "kumo");
        PartnersTestEnv::settle();
        // The count was taken before the typing, so an equal count shows that four typed letters
        // sent nothing. The Enter that follows narrows the five cards to two.
        QCOMPARE(env.vesto().requestCount(PartnersTestEnv::cardsRoute("cards")), before);
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QVERIFY(waitUntil([&] { return settled(c) && c.state().items.size() == 2; }, 5000));
        QCOMPARE(env.vesto().lastRequest().queryValue("q"), QString("kumo"));
        // A filter chip keeps the search.
        QTest::mouseClick(screen->filterChips().at(3), Qt::LeftButton);  // My private
        QVERIFY(waitUntil([&] { return settled(c) && c.state().filter == PartnersFilter::private_; }, 5000));
        QCOMPARE(env.vesto().lastRequest().queryValue("filter"), QString("private"));
        QCOMPARE(env.vesto().lastRequest().queryValue("q"), QString("kumo"));
        // Customers, then a company, then back.
        QTest::mouseClick(screen->customersChip(), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return settled(c) && c.state().customersMode; }, 5000));
        // Clears the earlier "kumo", so that both customers are listed and the first row is the
        // company opened next.
        c.search(QString());
        QVERIFY(waitUntil([&] { return settled(c) && c.state().customers.size() == 2; }, 5000));
        PartnersTestEnv::settle();
        QVERIFY(screen->customersView()->isVisible());
        QVERIFY(!screen->sortChip()->isVisible());
        // The rows of an item view are painted, not widgets of their own, so the click goes to the
        // viewport at the middle of the row's rectangle, which is in viewport coordinates.
        const QRect first = screen->customersView()->visualRect(screen->customersView()->model()->index(0, 0));
        QTest::mouseClick(screen->customersView()->viewport(), Qt::LeftButton, {}, first.center());
        QVERIFY(waitUntil([&] { return settled(c) && c.state().companyData; }, 5000));
        PartnersTestEnv::settle();
        QCOMPARE(screen->currentContent(), screen->companyView());
        QCOMPARE(screen->appBar()->title(), QString("ACME"));
        QVERIFY(!screen->scanButton()->isVisible());
        QCOMPARE(screen->companyView()->infoLines().size(), 4);  // business, area, phone, website
        {
            // 24 px under the last tiles.
            QListView* tiles = screen->companyView()->cardsView();
            const int n = tiles->model()->rowCount();
            QVERIFY(n > 0);
            const QRect last = tiles->visualRect(tiles->model()->index(n - 1, 0));
            // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added to get the
            // edge: top 0 and height 10 give bottom 9 and edge 10.
            const int tileBottom = tiles->viewport()->mapTo(screen->companyView()->widget(), QPoint(0, last.bottom() + 1 - 5)).y();
            // The grid is the last thing of the page: what ends the content is its bottom margin.
            QWidget* body = screen->companyView()->widget();
            const int contentBottom = tiles->geometry().bottom() + 1 + body->layout()->contentsMargins().bottom();
            QCOMPARE(contentBottom - tileBottom, 24);
        }
        // The question has an effect: asking it closes the company view, and false keeps the page
        // open. The wait below therefore needs no further click.
        QVERIFY(!screen->mayPop());  // back closes the company view instead
        QVERIFY(waitUntil([&] { return settled(c) && c.state().customersMode && !c.state().companyMode; }, 5000));
    }

    void layoutsByWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("table");
        QTest::newRow("899: compact rows, no header") << 899 << false;
        QTest::newRow("900: table with header") << 900 << true;
    }
    void layoutsByWidth() {
        QFETCH(int, width);
        QFETCH(bool, table);
        PartnersTestEnv env;
        // The window is 200 wider than the tested width, which leaves room for the cards view to
        // be fixed at exactly 899 or 900.
        auto* screen = env.show(new PartnersScreen(), QSize(width + 200, 700));
        PartnersController& c = screen->controller();
        QVERIFY(waitUntil([&] { return settled(c) && !c.state().categories.isEmpty(); }, 5000));
        c.setView("list");
        screen->cardsView()->setFixedWidth(width);
        PartnersTestEnv::settle();
        // The layout depends on the width of the cards view, which was changed on its own. Growing
        // the screen by one pixel sends it a resize, so that it decides the layout again.
        screen->resize(screen->size() + QSize(1, 0));
        PartnersTestEnv::settle();
        QCOMPARE(screen->tableLayout(), table);
        QCOMPARE(screen->slimHeader()->isVisible(), table);
        QCOMPARE(screen->slimHeader()->headings().size(), 5);  // categories exist
        QCOMPARE(PartnersController::rememberedView(), QString("list"));
    }

    void gridColumnsFollowTheWidth() {
        PartnersTestEnv env;
        auto* screen = env.show(new PartnersScreen(), QSize(1000, 700));
        QVERIFY(waitUntil([&] { return settled(screen->controller()); }, 5000));
        // Fixed first, then the screen is resized by one pixel so the columns are worked out from
        // the new width: three at 1000.
        screen->cardsView()->setFixedWidth(1000);
        screen->resize(screen->size() + QSize(1, 0));
        PartnersTestEnv::settle();
        QCOMPARE(screen->gridColumns(), 3);
    }

    void viewIsRememberedPerUser() {
        PartnersTestEnv env;
        PartnersController::rememberView("list");
        QCOMPARE(Prefs::I().getString("partners_view_7"), QString("list"));
        PartnersController c;
        c.open();
        QCOMPARE(c.state().view, QString("list"));
        // A stored value that is not a known view falls back to "cards". A second controller is
        // needed because the stored view is taken up when a controller opens.
        Prefs::I().setString("partners_view_7", "tiles");
        PartnersController d;
        d.open();
        QCOMPARE(d.state().view, QString("cards"));
    }

    // Both servers offer the same picture, so the address alone decides whether the token goes
    // along: the foreign server gets no Authorization header, the configured one gets the bearer
    // token.
    void logoCredentialsOnlyForConfiguredServers() {
        PartnersTestEnv env;
        FakeHttpServer foreign;
        QVERIFY(foreign.listen());
        QImage logo(8, 8, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        foreign.on(Route::get("logo.png"), Reply::text(png, "image/png"));
        env.vesto().on(Route::get("logo.png"), Reply::text(png, "image/png"));
        // value() returns a copy, so the changed company has to be inserted again under its name
        // before the page asks for it.
        QJsonObject acme = env.cards.companies.value("Acme Corp");
        acme.insert("logo_url", QString(foreign.baseUrl().toString() + "logo.png"));
        env.cards.companies.insert("Acme Corp", acme);
        QJsonObject kumo = env.cards.companies.value("Kumo Systems");
        kumo.insert("logo_url", QString(env.api.servers.vestoUrl().toString() + "logo.png"));
        env.cards.companies.insert("Kumo Systems", kumo);
        auto* screen = env.show(new PartnersScreen("Acme Corp"));
        // The request must have arrived before its headers are read; an empty header proves
        // something only if the logo was really fetched.
        QVERIFY(foreign.waitForRequests(1, 5000));
        QVERIFY(foreign.lastRequest().header("Authorization").isEmpty());
        screen->controller().openCompany("Kumo Systems");
        QVERIFY(env.vesto().waitForRequests(Route::get("logo.png"), 1, 5000));
        QCOMPARE(env.vesto().requests(Route::get("logo.png")).last().bearerToken(), QByteArray("card-token"));
    }
};

// Qt Test runs the private slots as tests and takes the rows for a slot from the one with the same
// name and _data. The classes carry Q_OBJECT inside a .cpp file, so the .moc include has to follow
// them.
QUILTA_TEST(PartnersStateTest)
QUILTA_TEST(PartnersScreenTest)
#include "test_partners_screen.moc"
