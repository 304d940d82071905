// The announcements page: the query in its order (the read filter only once chosen, then always),
// the 400 ms search pause on the fake clock, mark-read once per announcement with the record
// changed in place, the text rules (annPlain, status labels, the seen-by summary), 401/403
// against other failures, a stale answer ignored, and renders to look at.
#include "screens/announcements/announcement_detail_sheet.h"
#include "screens/announcements/ann_test_env.h"
#include "api/announcements/announcements_api.h"
#include "core/base/fire_and_forget.h"
#include "screens/announcements/ann_widgets.h"
#include "screens/announcements/announcements_screen.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/surfaces.h"

#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// Drives the announcements controller, and the page built on it, against the fake server that
// AnnTestEnv installs. A test sets the fake's delays, statuses or items, acts on the controller,
// then checks both the requests the server recorded and the state that is left. Work started
// through runTask is checked straight after it, while fireAndForget lets calls overlap and is
// followed by waiting or settling. The text rules are plain functions checked from tables, without
// the fake server.
bool hasData(const AnnouncementsController& c) { return c.data().has_value(); }

}  // namespace

class AnnouncementsTest : public QObject {
    Q_OBJECT
private slots:
    void queryOrder_data() {
        QTest::addColumn<QStringList>("steps");  // "read:<v>", "scope:<v>", "q:<v>"
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("first load") << QStringList() << QByteArray("ui_lang=en");
        // Choosing the empty value still sends "read=", which differs from never having chosen,
        // where the parameter is left out.
        QTest::newRow("read chosen, empty value") << QStringList{"read:"} << QByteArray("ui_lang=en&read=");
        // The steps run as search, scope, read, yet the query is read, scope, q: its order does
        // not depend on the order of the choices. " ab c " loses its outer blanks and the inner
        // one is sent as "+".
        QTest::newRow("all three") << QStringList{"q: ab c ", "scope:general", "read:unread"}
                                   << QByteArray("ui_lang=en&read=unread&scope=general&q=ab+c");
        // Choosing the same scope twice clears it, and the parameter then goes away instead of
        // being sent empty as "read" is.
        QTest::newRow("scope turned off") << QStringList{"scope:general", "scope:general"} << QByteArray("ui_lang=en");
        QTest::newRow("blank search") << QStringList{"q:   "} << QByteArray("ui_lang=en");
    }
    void queryOrder() {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, query);
        AnnTestEnv env;
        // The clock is put in place before the controller exists, so the search pause runs on it
        // and the test never really waits.
        ManualClock& clock = env.api.useManualClock(1'700'000'000'000LL);
        AnnouncementsController c{QString()};
        for (const QString& step : steps) {
            // Takes everything after the first colon with its blanks, so "q: ab c " gives " ab c "
            // and the trimming is left to the controller.
            const QString value = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("read:"))) c.chooseRead(value);
            if (step.startsWith(QLatin1String("scope:"))) c.toggleScope(value);
            if (step.startsWith(QLatin1String("q:"))) {
                c.searchEdited(value);
                // Passes the whole pause, so the typed text has taken effect before the next step
                // or the last load.
                clock.advance(AnnouncementsController::kSearchPauseMs);
            }
        }
        // The last load carries the state after every step.
        runTask(c.load());
        // Choices can send requests of their own, so only the last one is compared.
        QCOMPARE(env.ann.pageRequests().last().rawQuery, query);
        QCOMPARE(env.ann.pageRequests().last().header("X-Quilta-Snapshot"), QByteArray("1"));
    }

    // On the clock, "f" is typed at 0, "fi" at 150 and "fir" at 300 ms. Nothing may be sent up to
    // 699, and the request goes out at 700. A pause that did not start again with each edit would
    // fire at 400 and be caught.
    void searchWaitsForThePause() {
        AnnTestEnv env;
        ManualClock& clock = env.api.useManualClock(1'700'000'000'000LL);
        AnnouncementsController c{QString()};
        runTask(c.load());
        const int before = env.pageRequests();
        c.searchEdited(QStringLiteral("f"));
        clock.advance(150);
        c.searchEdited(QStringLiteral("fi"));
        clock.advance(150);
        c.searchEdited(QStringLiteral("fir"));
        clock.advance(399);
        // Lets queued events run before counting, so a request sent too early would show up.
        env.settle();
        QCOMPARE(env.pageRequests(), before);
        clock.advance(1);
        QVERIFY(waitUntil([&] { return env.pageRequests() == before + 1; }, 5000));
        // More rounds after the request arrived show that the two earlier edits do not send one of
        // their own later.
        env.settle(20);
        QCOMPARE(env.pageRequests(), before + 1);
        QCOMPARE(env.ann.pageRequests().last().rawQuery, QByteArray("ui_lang=en&q=fir"));
        QVERIFY(waitUntil([&] { return c.data() && c.data()->items.size() == 1; }, 5000));
    }

    void markReadOncePerAnnouncement() {
        AnnTestEnv env;
        // The delay keeps the first request under way while the second call for the same
        // announcement comes in.
        env.ann.markDelayMs = 150;
        AnnouncementsController c{QString()};
        runTask(c.load());
        const AnnItem unread = c.data()->items.at(0);
        const AnnItem read = c.data()->items.at(1);
        // This one is already read, so the call must send nothing. Of the two calls after it only
        // the first may send, which leaves exactly one id in marked.
        fireAndForget(c.markRead(read));
        fireAndForget(c.markRead(unread));
        fireAndForget(c.markRead(unread));
        // The mark is set as soon as the call starts, before the answer, and this is what can hold
        // back the second call.
        QVERIFY(c.isMarking(1));
        QVERIFY(waitUntil([&] { return !c.isMarking(1); }, 5000));
        QCOMPARE(env.ann.marked, (QList<qint64>{1}));
        const RecordedRequest post = env.api.servers.dorvex().requests(Route::post(QString::fromLatin1(FakeBusinessAnnouncements::kPath))).first();
        QCOMPARE(jsonKeysInOrder(post.body), (QStringList{"action", "id"}));
        QCOMPARE(post.json.toObject().value("id").toInteger(), qint64(1));
        QCOMPARE(post.rawQuery, QByteArray("ui_lang=en"));
        // The record itself changed (the list and an open sheet share it).
        QVERIFY(unread->value("read_by_me").toBool());
        // The record started with 3 readers, and marking it read adds this one.
        QCOMPARE(unread->value("readers").toInt(), 4);
        // No request is under way any more, so now it is the record's own read_by_me that stops a
        // repeat.
        fireAndForget(c.markRead(unread));
        env.settle();
        QCOMPARE(env.ann.marked.size(), 1);
    }

    // A refused request must leave the record as it was, tell the user, and take back the marking
    // state, or the announcement would look busy for good.
    void failedMarkReadKeepsItUnread() {
        AnnTestEnv env;
        env.ann.markStatus = 500;
        AnnouncementsController c{QString()};
        runTask(c.load());
        const AnnItem unread = c.data()->items.at(0);
        runTask(c.markRead(unread));
        QVERIFY(!unread->value("read_by_me").toBool());
        QVERIFY(!c.isMarking(1));
        QVERIFY(messengerKey().currentBar());
        QCOMPARE(messengerKey().currentBar()->accessibleName(), QStringLiteral("Could not mark it read."));
    }

    void annPlain_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("plain");
        // The end of a paragraph becomes a line break, and the one after the last paragraph is
        // trimmed away.
        QTest::newRow("paragraphs") << "<p>One</p><p>Two &amp; three</p>" << "One\nTwo & three";
        QTest::newRow("self-closing break") << "left<BR />right" << "left\nright";
        QTest::newRow("break variants") << "a<br>b<br/>c<Br   >d" << "a\nb\nc\nd";
        QTest::newRow("five breaks become two") << "a\n\n\n\n\nb" << "a\n\nb";
        QTest::newRow("blank lines at the ends") << "\n\n  <p></p>text\n\n" << "text";
        // Tags have to go before entities are decoded. In the other order "&lt;y&gt;" would turn
        // into "<y>" and be removed as a tag. The leading "&nbsp;" becomes a blank and is trimmed.
        QTest::newRow("entities in order") << "&nbsp;x&lt;y&gt;z&quot;q&quot;" << "x<y>z\"q\"";
        // "&amp;" is decoded before "&lt;": "&amp;lt;" first becomes "&lt;" and then "<".
        QTest::newRow("twice-encoded less-than") << "a &amp;lt; b" << "a < b";
        // Only a fixed few entities are decoded, and others, named or numeric, pass through
        // unchanged.
        QTest::newRow("other entities stay") << "&copy; &#39;" << "&copy; &#39;";
        QTest::newRow("tags removed") << "<b>bold</b> <a href='x'>link</a>" << "bold link";
    }
    void annPlain() {
        QFETCH(QString, html);
        QFETCH(QString, plain);
        // The slot has the same name as the function and would hide it, hence the quilta:: prefix.
        QCOMPARE(quilta::annPlain(html), plain);
        QCOMPARE(quilta::annPlain(html), plain);  // a kept result reads the same
    }

    // A label is hidden when it is empty or looks like a raw key, that is lowercase words joined
    // by underscores. A single word, a capital, a blank or a digit makes it count as text for
    // people.
    void statusLabelRule_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("shown");
        QTest::newRow("raw key") << "pending_review" << false;
        QTest::newRow("three words") << "in_review_now" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("single word") << "draft" << true;
        QTest::newRow("capital") << "Pending_review" << true;
        QTest::newRow("blank inside") << "in review" << true;
        QTest::newRow("digit") << "step_2" << true;
    }
    void statusLabelRule() {
        QFETCH(QString, label);
        QFETCH(bool, shown);
        QCOMPARE(annStatusShown(label), shown);
    }

    void seenBySummary_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("summary");
        QTest::newRow("no label") << "" << "3/10";
        QTest::newRow("label with both") << "%1$d of %2$d people" << "3 of 10 people";
        // The placeholders are numbered, so a label may name the total first: %1$d stays the
        // readers and %2$d the audience wherever they stand.
        QTest::newRow("label reversed") << "%2$d total, %1$d read" << "10 total, 3 read";
    }
    void seenBySummary() {
        QFETCH(QString, label);
        QFETCH(QString, summary);
        QCOMPARE(annSeenBySummary(label, 3, 10), summary);
        // The widget gets its label through the labels object and must arrive at the same text as
        // the function.
        AnnSeenBy line(QJsonArray(), 3, 10, 3, QJsonObject{{"seen_by_summary", label}});
        QCOMPARE(line.summary(), summary);
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dataKept");
        QTest::newRow("401 drops the page") << 401 << false;
        QTest::newRow("403 drops the page") << 403 << false;
        // A refusal of access takes the loaded data away, while another failure leaves it in view
        // with a warning.
        QTest::newRow("500 keeps it under the strip") << 500 << true;
    }
    void failures() {
        QFETCH(int, status);
        QFETCH(bool, dataKept);
        AnnTestEnv env;
        auto* page = env.show(new AnnouncementsScreen(QStringLiteral("News")));
        AnnouncementsController* c = page->controller();
        // Waits for a good first load, with data, a request sent and no failure, so that what is
        // checked later comes from the status set next.
        QVERIFY(waitUntil([&] { return hasData(*c) && env.pageRequests() >= 1 && !c->failure(); }, 5000));
        env.settle();
        // One entry serves one request: the next load fails with it, and the load after that
        // succeeds again.
        env.ann.pageStatuses = {status};
        runTask(c->load());
        env.settle();
        QVERIFY(c->failure());
        QCOMPARE(c->failure()->status, status);
        QCOMPARE(hasData(*c), dataKept);
        auto* strip = page->findChild<SavedDataWarning*>();
        // The strip and the error page exclude each other, and a widget that was never created
        // counts as not shown. isVisibleTo asks about visibility relative to the page.
        QCOMPARE(strip && strip->isVisibleTo(page), dataKept);
        auto* error = page->findChild<EmptyState*>(QStringLiteral("ann-error"));
        QCOMPARE(bool(error && error->isVisibleTo(page)), !dataKept);
        if (status == 500) AnnTestEnv::savePicture(env.window.get(), QStringLiteral("announcements_saved_data_1280"));
        // Trying again brings the page back.
        runTask(c->load());
        QVERIFY(hasData(*c));
        QVERIFY(!c->failure());
    }

    void aStaleAnswerIsIgnored() {
        AnnTestEnv env;
        // Created before the first load, so it can follow both answers.
        RepliesTaken replies(env.api.servers.dorvex());
        // The first request is answered after 400 ms and the second at once, so the answers arrive
        // in reverse order.
        env.ann.pageDelays = {400, 0};
        AnnouncementsController c{QString()};
        fireAndForget(c.load());
        // The first request must have reached the server before the filter changes, or the delays
        // could fall to the wrong requests.
        QVERIFY(waitUntil([&] { return env.pageRequests() == 1; }, 5000));
        c.chooseRead(QStringLiteral("unread"));
        QVERIFY(waitUntil([&] { return hasData(c); }, 5000));
        QCOMPARE(c.data()->items.size(), 1);
        QVERIFY(replies.waitAll());  // the slow first answer arrives now
        // Taking the late answer would put the unfiltered list back under a filter that still says
        // "unread".
        QCOMPARE(c.data()->items.size(), 1);
        QCOMPARE(c.read().value_or(QString()), QStringLiteral("unread"));
    }

    void readChipsFollowTheServerUntilChosen() {
        AnnTestEnv env;
        env.ann.defaultRead = QStringLiteral("unread");
        AnnouncementsController c{QString()};
        runTask(c.load());
        QCOMPARE(c.selectedRead(), QStringLiteral("unread"));
        QCOMPARE(c.title(), QStringLiteral("Announcements"));
        // Cleared before the next request, so from here on the server's answers carry no title.
        env.ann.title.clear();
        // An empty choice is still a choice: the server's default remains "unread", but the
        // selection becomes empty and all three items come back.
        c.chooseRead(QString());
        QVERIFY(waitUntil([&] { return env.pageRequests() == 2 && c.data()->items.size() == 3; }, 5000));
        QCOMPARE(c.selectedRead(), QString());
        // With no title from the server, the text given to the constructor is shown instead.
        AnnouncementsController labelled(QStringLiteral("Company news"));
        runTask(labelled.load());
        QCOMPARE(labelled.title(), QStringLiteral("Company news"));
    }

    void serverTextsStayPlain() {
        AnnTestEnv env;
        env.ann.items = {FakeBusinessAnnouncements::item(5, QStringLiteral("<img src=x>Title"), QStringLiteral("b"), false, true)};
        auto* page = env.show(new AnnouncementsScreen(QString()));
        QVERIFY(waitUntil([&] { return page->findChild<AnnCard*>(QStringLiteral("ann-5")) != nullptr; }, 5000));
        auto* title = page->findChild<AnnCard*>(QStringLiteral("ann-5"))->findChild<QLabel*>(QStringLiteral("ann-title"));
        // QLabel by default guesses whether a text is rich and would render the tag. Comparing
        // text() alone would not show this, since it returns the source either way, so the format
        // is checked too.
        QCOMPARE(title->textFormat(), Qt::PlainText);
        QCOMPARE(title->text(), QStringLiteral("<img src=x>Title"));
        // An empty list brings up the empty state, whose wording also comes from the server and
        // must stay plain as well.
        env.ann.items.clear();
        env.ann.labels = QJsonObject{{"empty", "<b>Nothing</b>"}};
        runTask(page->controller()->load());
        env.settle();
        auto* empty = page->findChild<QWidget*>(QStringLiteral("ann-empty"));
        QVERIFY(empty);
        for (QLabel* l : empty->findChildren<QLabel*>()) QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void pageRendersAndOpensCards() {
        AnnTestEnv env;
        auto* page = env.show(new AnnouncementsScreen(QStringLiteral("News")));
        QVERIFY(waitUntil([&] { return page->findChild<AnnCard*>(QStringLiteral("ann-1")) != nullptr; }, 5000));
        env.settle();
        auto* card = page->findChild<AnnCard*>(QStringLiteral("ann-1"));
        QVERIFY(card->showsUnreadDot());
        AnnTestEnv::savePicture(env.window.get(), QStringLiteral("announcements_1280"));
        env.window->resize(800, 600);
        env.settle();
        AnnTestEnv::savePicture(env.window.get(), QStringLiteral("announcements_800"));
        const AnnItem item = card->item();  // the page draws its cards anew once it is read
        // Opening does two things, marking the announcement read and showing the sheet. Each is
        // waited for separately, so the test does not rely on which comes first.
        page->open(item);
        QVERIFY(waitUntil([&] { return env.ann.marked.size() == 1; }, 5000));
        QVERIFY(waitUntil([&] { return env.window->findChild<QWidget*>(QStringLiteral("ann-detail")) != nullptr; }, 5000));
        // The sheet counts the reader that opening it made, as the card behind it does.
        auto* sheet = env.window->findChild<AnnouncementDetailSheet*>();
        QVERIFY(sheet);
        // The record changes only once the server has answered, so the sheet's count is polled
        // until it agrees with it.
        QVERIFY(waitUntil([&] { return item->value("read_by_me").toBool() && sheet->shownReaders() == item->value("readers").toInt(); }, 5000));
        QCOMPARE(sheet->shownReaders(), 4);
        auto* layer = env.window->findChild<Overlay*>(QStringLiteral("ann-sheet-layer"));
        QVERIFY(layer);
        layer->close();
        env.settle(20);
        // The card is looked up again on every try, because the page replaces its cards and the
        // earlier pointer may no longer be valid.
        QVERIFY(waitUntil([&] {
            auto* again = page->findChild<AnnCard*>(QStringLiteral("ann-1"));
            return again && !again->showsUnreadDot();
        }, 5000));
    }
};
QUILTA_TEST(AnnouncementsTest)

#include "test_announcements.moc"
