// The wiki pages against the fake wiki server: the first tab with entries, the empty wiki, the
// debounced search (nothing sent for a text erased within the pause), late answers dropped, the
// role filter cleared by a reload, the stored copy offline, a topic's blocks; and renders of the
// home page, results, news, a topic and the zoom page at 1280×800 and 800×600.
#include "kits/wiki/vareno_wiki_screen.h"
#include "kits/wiki/vareno_wiki_topic_screen.h"
#include "kits/wiki/wiki_image.h"
#include "kits/wiki/wiki_strings.h"
#include "kits/wiki/wiki_test_env.h"
#include "platform/prefs.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtGui/QAction>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace quilta;
using namespace quilta::test;

namespace {

// processEvents() alone does not carry out deleteLater(), so deferred deletes are sent by hand;
// otherwise findChild() could still return a widget the page has already replaced. One round can
// post new work, such as a layout after a delete, hence several rounds.
void wikiSettle() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Every picture under `root` has come in or failed: the page looks as it will before a shot.
bool wikiPicturesIn(const QWidget* root) {
    // Only Loading holds the answer back. A root without any picture is ready at once, so a caller
    // has to wait for the page's content first.
    for (const WikiImage* image : root->findChildren<WikiImage*>())
        if (image->state() == WikiImage::State::Loading) return false;
    return true;
}

// Gives the full path of a shot, in the folder named by QUILTA_RENDER_DIR or else in one under the
// system's temporary folder. The folder is made here because saving a picture does not create it.
QString wikiShot(const QString& name) {
    QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("quilta-wiki-shots"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".png"));
}

// A small wiki: start and screens topics (two screens), one faq, roles and platforms, a release.
void wikiSample(WikiTestEnv& env) {
    // The picture comes from the fake server itself, a plain http address on loopback, which the
    // wiki accepts for cards and pictures.
    const QString pic = FakeWiki::imageUrl(env.server, QStringLiteral("p.png"));
    env.wiki.images.insert(QStringLiteral("p.png"), WikiTestEnv::png(320, 200));
    QJsonObject a = FakeWiki::card(QStringLiteral("first-steps"), QStringLiteral("First steps"), QStringLiteral("start"), QStringLiteral("login"),
                                   QStringLiteral("Sign in and say hello."));
    a.insert(QStringLiteral("thumb"), pic);
    QJsonObject b = FakeWiki::card(QStringLiteral("chat-list"), QStringLiteral("The chat list"), QStringLiteral("screens"), QStringLiteral("chats"),
                                   QStringLiteral("Pinned and unread conversations."));
    QJsonObject c = FakeWiki::card(QStringLiteral("video-calls"), QStringLiteral("Video calls"), QStringLiteral("screens"), QStringLiteral("calls"),
                                   QStringLiteral("Call from a conversation."));
    // The only card with a role. The filter cases rest on it: operator sees both screens cards,
    // admin only the chat list.
    c.insert(QStringLiteral("roles"), QJsonArray{QStringLiteral("operator")});
    QJsonObject d = FakeWiki::card(QStringLiteral("faq-delete"), QStringLiteral("Delete my account"), QStringLiteral("faq"), QStringLiteral("settings"),
                                   QStringLiteral("Settings › Account."));
    env.wiki.index = QJsonObject{
        {QStringLiteral("topics"), QJsonArray{a, b, c, d}},
        {QStringLiteral("facets"), QJsonObject{{QStringLiteral("screens"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("chats")}},
                                                                                  QJsonObject{{QStringLiteral("id"), QStringLiteral("calls")}}}},
                                               {QStringLiteral("roles"), QJsonArray{QStringLiteral("operator"), QStringLiteral("admin")}},
                                               {QStringLiteral("platforms"), QJsonArray{QStringLiteral("desktop"), QStringLiteral("web")}}}},
        {QStringLiteral("news"),
         QJsonArray{QJsonObject{{QStringLiteral("version"), QStringLiteral("1.2.0")}, {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                                {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("new")}, {QStringLiteral("text"), QStringLiteral("A wiki.")}, {QStringLiteral("image"), pic}},
                                                                     QJsonObject{{QStringLiteral("type"), QStringLiteral("improved")}, {QStringLiteral("text"), QStringLiteral("Faster search.")}},
                                                                     QJsonObject{{QStringLiteral("type"), QStringLiteral("fixed")}, {QStringLiteral("text"), QStringLiteral("Sign-out.")}}}}}}}};
    // The only topic with content. It has each kind of block once or more: list items with and
    // without a number, headings with and without a level. Its date carries a time that the page
    // is expected to leave out.
    env.wiki.topics.insert(QStringLiteral("first-steps"),
                           QJsonObject{{QStringLiteral("slug"), QStringLiteral("first-steps")},
                                       {QStringLiteral("title"), QStringLiteral("First steps")},
                                       {QStringLiteral("updated_at"), QStringLiteral("2024-05-01T10:00:00")},
                                       {QStringLiteral("blocks"),
                                        QJsonArray{QJsonObject{{QStringLiteral("t"), QStringLiteral("p")}, {QStringLiteral("text"), QStringLiteral("Welcome to QUILTA.")}},
                                                   QJsonObject{{QStringLiteral("t"), QStringLiteral("h")}, {QStringLiteral("text"), QStringLiteral("Sign in")}},
                                                   QJsonObject{{QStringLiteral("t"), QStringLiteral("li")}, {QStringLiteral("n"), 3}, {QStringLiteral("text"), QStringLiteral("Type your e-mail.")}},
                                                   QJsonObject{{QStringLiteral("t"), QStringLiteral("li")}, {QStringLiteral("text"), QStringLiteral("Or use Google.")}},
                                                   QJsonObject{{QStringLiteral("t"), QStringLiteral("note")}, {QStringLiteral("text"), QStringLiteral("Ask your admin for an invitation.")}},
                                                   QJsonObject{{QStringLiteral("t"), QStringLiteral("img")}, {QStringLiteral("src"), pic}},
                                                   QJsonObject{{QStringLiteral("t"), QStringLiteral("h")}, {QStringLiteral("l"), 3}, {QStringLiteral("text"), QStringLiteral("Next")}}}}});
}

}  // namespace

// The page cases follow one pattern: set up the fake wiki, build the page, wait for its state,
// settle, then look at the widgets. State such as index() or error() can change before the widgets
// are rebuilt, so wikiSettle comes before any findChild.
class WikiScreensTest : public QObject {
    Q_OBJECT
private slots:
    // With animations on, a check or a shot could catch a widget halfway through a change.
    void initTestCase() { setAnimationsEnabled(false); }

    void opensOnFirstTabWithEntries() {
        WikiTestEnv env;
        QJsonArray cards{FakeWiki::card(QStringLiteral("q1"), QStringLiteral("Why?"), QStringLiteral("faq"))};
        env.wiki.index = QJsonObject{{QStringLiteral("topics"), cards}};
        // The constructor starts the first load by itself; no case calls load() for it. The answer
        // for the wiki must therefore be set before this line.
        VarenoWikiScreen page(env.client.get());
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        // The one card is on the faq tab, so the page passes over the tabs before it, which are
        // empty.
        QCOMPARE(page.tab(), QStringLiteral("faq"));
    }

    void emptyWikiStaysOnStart() {
        WikiTestEnv env;
        // An empty object is a valid answer, not a failure: the page has an index and shows its
        // empty note rather than the error.
        env.wiki.index = QJsonObject{};
        VarenoWikiScreen page(env.client.get());
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        wikiSettle();
        QCOMPARE(page.tab(), QStringLiteral("start"));
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno_wiki_empty")));
    }

    void noIndexShowsErrorThenRetry() {
        WikiTestEnv env;
        wikiSample(env);
        env.wiki.failWith = 500;
        VarenoWikiScreen page(env.client.get());
        page.resize(800, 600);
        QVERIFY(waitUntil([&] { return page.error(); }, 3000));
        // The error box is built after the error is known, so the retry button can be looked up
        // only once the page has settled.
        wikiSettle();
        env.wiki.failWith = 0;
        auto* retry = page.findChild<QAbstractButton*>(QStringLiteral("vareno_wiki_retry"));
        QVERIFY(retry);
        retry->click();
        // Both are checked because a retry has to bring the index and also take the error away.
        QVERIFY(waitUntil([&] { return page.index().has_value() && !page.error(); }, 3000));
    }

    // A reload that brings nothing back (no stored copy either) shows its error alone: the old
    // index's tab bar and filter chips go with it.
    void failedReloadHidesTabsAndFilters() {
        WikiTestEnv env;
        wikiSample(env);
        VarenoWikiScreen page(env.client.get());
        page.resize(800, 600);
        // isVisible() is false for every child of a page that was never shown. Without this the
        // checks for hidden widgets at the end would prove nothing.
        page.show();
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        wikiSettle();
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno_wiki_tab_bar"))->isVisible());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno_wiki_filter_scroll"))->isVisible());
        // With the stored copies still there, the failed load would fall back to a stale index and
        // show no error.
        for (const QString& key : Prefs::I().allKeys())
            if (key.startsWith(QLatin1String("vareno_wiki."))) Prefs::I().remove(key);
        env.wiki.failWith = 500;
        QCoro::waitFor(page.load());
        wikiSettle();
        QVERIFY(page.error());
        // The old index is given up as well, not only hidden, so nothing on the page can go on
        // working from it.
        QVERIFY(!page.index().has_value());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno_wiki_retry"))->isVisible());
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("vareno_wiki_tab_bar"))->isVisible());
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("vareno_wiki_filter_scroll"))->isVisible());
    }

    // The filter chips scroll sideways on a narrow page instead of being squeezed; the search's
    // clear button says what it does.
    void filterRowScrollsAndClearHasATooltip() {
        WikiTestEnv env;
        wikiSample(env);
        VarenoWikiScreen page(env.client.get());
        // Narrow on purpose: the chips, with the clear button that follows a set filter, must not
        // fit into this width.
        page.resize(320, 600);
        page.show();
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        page.setRoleFilter(QStringLiteral("operator"));
        wikiSettle();
        auto* scroll = page.findChild<QScrollArea*>(QStringLiteral("vareno_wiki_filter_scroll"));
        QVERIFY(scroll);
        QCOMPARE(scroll->height(), 52);
        // A maximum above zero means the row is wider than its viewport, so the chips kept their
        // width and the rest has to be scrolled to.
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        auto* clear = page.findChild<QWidget*>(QStringLiteral("vareno_wiki_filter_clear"));
        QVERIFY(clear);
        QVERIFY(clear->width() >= clear->sizeHint().width());
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
        // Scrolled to the end, the right edge of the last button must lie inside the viewport, or
        // it could never be fully reached. One pixel is allowed for rounding.
        QVERIFY(clear->mapTo(scroll, QPoint(clear->width(), 0)).x() <= scroll->viewport()->width() + 1);

        auto* search = page.findChild<QLineEdit*>(QStringLiteral("vareno_wiki_search"));
        QVERIFY(search);
        QAction* clearAction = nullptr;
        // Qt offers no public way to get at the clear action of a line edit, so it is found by the
        // object name Qt gives it internally. If Qt renames it, this search finds nothing and the
        // check below fails.
        for (QAction* a : search->findChildren<QAction*>())
            if (a->objectName() == QLatin1String("_q_qlineeditclearaction")) clearAction = a;
        QVERIFY(clearAction);
        QCOMPARE(clearAction->toolTip(), WikiStrings(QStringLiteral("en")).t(QStringLiteral("close")));
    }

    // Loaded thumbnails keep the 10-px rounded corners of their placeholders: the corner pixel
    // shows what is behind the picture, the middle the picture.
    void loadedThumbnailsAreRounded() {
        WikiTestEnv env;
        wikiSample(env);
        VarenoWikiScreen page(env.client.get());
        page.resize(800, 600);
        page.show();
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        wikiSettle();
        WikiImage* thumb = nullptr;
        // Having the index does not mean having the pictures, which load on their own. The page is
        // settled on each try, so the pointer is taken from the widgets that are there now.
        QVERIFY(waitUntil([&] {
            wikiSettle();
            for (WikiImage* w : page.findChildren<WikiImage*>())
                if (w->state() == WikiImage::State::Shown && w->size() == QSize(56, 56)) thumb = w;
            return thumb != nullptr;
        }, 5000));
        QCOMPARE(thumb->cornerRadius(), 10.0);
        QImage shot(thumb->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        // DrawChildren without DrawWindowBackground keeps the widget's background out of the
        // image. With it the corners would be filled and the alpha check could not tell round from
        // square.
        thumb->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        // With a radius of 10 the arc is centred on (10, 10). The middle of the first pixel is
        // about 13.4 away from there, outside the arc, so it must stay fully transparent.
        QCOMPARE(qAlpha(shot.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(shot.pixel(28, 28)), 255);
    }

    // The retry button comes after the page was themed, inside the error box: it still gets the
    // wiki pages' 48 by 40 floor, while the same button elsewhere keeps its own size.
    void themedPagesGiveLaterButtonsTheFloor() {
        WikiTestEnv env;
        wikiSample(env);
        env.wiki.failWith = 500;
        VarenoWikiScreen page(env.client.get());
        // Applied while the retry button does not exist yet. A theme that only walked over the
        // children present now would miss it.
        wikiThemed(&page);
        page.resize(800, 600);
        page.show();
        QVERIFY(waitUntil([&] { return page.error(); }, 3000));
        wikiSettle();
        auto* retry = page.findChild<KButton*>(QStringLiteral("vareno_wiki_retry"));
        QVERIFY(retry);
        QVERIFY(retry->minimumWidth() >= 48);
        QVERIFY(retry->minimumHeight() >= 40);
        // This button has no parent, so it stands outside the themed page and shows that the floor
        // belongs to the page and not to the button class.
        KButton plain(QStringLiteral("x"), KButton::Kind::Text);
        QCOMPARE(plain.minimumSize(), QSize(0, 0));
    }

    void textErasedWithinThePauseSendsNothing() {
        WikiTestEnv env;
        wikiSample(env);
        VarenoWikiScreen page(env.client.get());
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        page.setQuery(QStringLiteral("vpn"));
        QVERIFY(page.debouncePending());
        // Erasing the text ends search mode at once, but the pause that has begun goes on running.
        page.setQuery(QString());
        QVERIFY(!page.searchMode());
        // The pause runs out with no text: the page leaves it at that.
        QVERIFY(waitUntil([&] { return !page.debouncePending(); }, 3000));
        QCOMPARE(env.count(QStringLiteral("search")), 0);
        QVERIFY(!page.searchMode());
    }

    void lateAnswerIsDropped() {
        WikiTestEnv env;
        wikiSample(env);
        VarenoWikiScreen page(env.client.get());
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        int searchesAnswered = 0;
        // The page drops the late answer without a trace, so the replies are counted on the
        // client's own network manager. The page as context object ends the connection when it is
        // destroyed.
        QObject::connect(env.client->findChild<QNetworkAccessManager*>(), &QNetworkAccessManager::finished, &page,
                         [&searchesAnswered](QNetworkReply* reply) {
                             // The manager also reports index, topic and picture replies; only
                             // searches count here.
                             if (reply->url().query().contains(QLatin1String("action=search"))) ++searchesAnswered;
                         });
        env.wiki.searchDelayMs = 300;
        page.setQuery(QStringLiteral("chat"));
        // The first search must have reached the server before the text changes. Changed within
        // the pause, "chat" would never be sent and there would be no late answer.
        QVERIFY(waitUntil([&] { return env.count(QStringLiteral("search")) == 1; }, 3000));
        QVERIFY(page.searching());
        // The text changes while the answer for "chat" is on its way.
        env.wiki.searchDelayMs = 0;
        page.setQuery(QStringLiteral("video"));
        QVERIFY(waitUntil([&] { return env.count(QStringLiteral("search")) == 2 && page.results().has_value(); }, 3000));
        QVERIFY(waitUntil([&] { return searchesAnswered == 2; }, 3000));  // the late answer for "chat" is in too
        // Checked once both answers are in. A page that took whichever came last would now show
        // the results for "chat".
        QCOMPARE(page.results()->size(), 1);
        QCOMPARE(page.results()->first().slug, QStringLiteral("video-calls"));
        // Clearing brings the tabs back at once.
        page.clearSearch();
        QVERIFY(!page.searchMode());
    }

    void reloadClearsAFilterTheIndexNoLongerLists() {
        WikiTestEnv env;
        wikiSample(env);
        VarenoWikiScreen page(env.client.get());
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
        page.setRoleFilter(QStringLiteral("operator"));
        // The filter hides only cards that name other roles: the chat list names none and always
        // passes, the video calls card names operator.
        QCOMPARE(page.tabCards(QStringLiteral("screens")).size(), 2);
        page.setRoleFilter(QStringLiteral("admin"));
        QCOMPARE(page.tabCards(QStringLiteral("screens")).size(), 1);  // the operator-only card is hidden
        QJsonObject facets = env.wiki.index.value(QStringLiteral("facets")).toObject();
        facets.insert(QStringLiteral("roles"), QJsonArray{QStringLiteral("operator")});
        // The facets above are a copy, so the shorter role list has to be put back into the index
        // before the reload.
        env.wiki.index.insert(QStringLiteral("facets"), facets);
        QCoro::waitFor(page.load());
        // Kept, the admin filter would go on hiding the operator card although the index no longer
        // offers that role.
        QCOMPARE(page.roleFilter(), QString());
    }

    void offlineShowsTheStoredCopy() {
        WikiTestEnv env;
        wikiSample(env);
        // Puts the index into the store while the server still answers; the page built below has
        // nothing else to show.
        QVERIFY(QCoro::waitFor(env.client->index()));
        env.wiki.stall = true;
        VarenoWikiScreen page(env.client.get());
        page.resize(800, 600);
        // The wait is longer than elsewhere because a stalled server gives no error: the client
        // has to run out of patience before it turns to the stored copy.
        QVERIFY(waitUntil([&] { return page.index().has_value(); }, 5000));
        wikiSettle();
        QVERIFY(page.stale());
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno_wiki_offline")));
        // A search offline answers from the index.
        page.setQuery(QStringLiteral("video"));
        // The search request stalls too, so the result comes from the stored index, again only
        // after the client has stopped waiting.
        QVERIFY(waitUntil([&] { return page.results().has_value(); }, 5000));
        QCOMPARE(page.results()->size(), 1);
    }

    void topicBlocks() {
        WikiTestEnv env;
        wikiSample(env);
        // The card is what the page knows before the topic comes. Only the title is filled in, so
        // the date and the blocks checked below come from the server.
        WikiTopicCard card;
        card.title = QStringLiteral("First steps");
        VarenoWikiTopicScreen page(env.client.get(), QStringLiteral("first-steps"), card);
        page.resize(800, 900);
        QVERIFY(waitUntil([&] { return page.topic().has_value(); }, 3000));
        wikiSettle();
        auto* updated = page.findChild<QLabel*>(QStringLiteral("vareno_wiki_topic_updated"));
        QVERIFY(updated);
        QCOMPARE(updated->text(), QStringLiteral("Updated 2024-05-01"));
        QStringList markers;
        for (QLabel* m : page.findChildren<QLabel*>(QStringLiteral("vareno_wiki_marker"))) markers.append(m->text());
        // The item with a number shows that number, 3, although it is the first in the list; items
        // are not counted by the page. The one without a number gets a bullet.
        QCOMPARE(markers, (QStringList{QStringLiteral("3."), QStringLiteral("•")}));
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("vareno_wiki_note")));
        auto* image = page.findChild<WikiImage*>();
        QVERIFY(image);
        QVERIFY(waitUntil([&] { return image->state() == WikiImage::State::Shown; }, 3000));
        // No topic and nothing stored: the error with "Try again".
        VarenoWikiTopicScreen missing(env.client.get(), QStringLiteral("nope"), card);
        QVERIFY(waitUntil([&] { return missing.error(); }, 3000));
    }

    // Takes six shots at each of two sizes. It checks that every page gets ready and that its
    // picture can be saved, not what the picture looks like.
    void renders() {
        WikiTestEnv env;
        wikiSample(env);
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            const QString tag = QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
            VarenoWikiScreen page(env.client.get());
            page.resize(size);
            page.show();
            QVERIFY(waitUntil([&] { return page.index().has_value(); }, 3000));
            // The index alone is not enough for a shot: thumbnails still loading would be caught
            // as placeholders.
            QVERIFY(waitUntil([&] { return wikiPicturesIn(&page); }, 3000));
            wikiSettle();
            QVERIFY(page.grab().save(wikiShot(QStringLiteral("wiki-home-") + tag)));
            page.selectTab(QStringLiteral("screens"));
            wikiSettle();
            QVERIFY(page.grab().save(wikiShot(QStringLiteral("wiki-screens-") + tag)));
            page.selectTab(QStringLiteral("news"));
            // The news tab has a picture of its own in the release entry, so the wait is repeated
            // after the switch.
            QVERIFY(waitUntil([&] { return wikiPicturesIn(&page); }, 3000));
            wikiSettle();
            QVERIFY(page.grab().save(wikiShot(QStringLiteral("wiki-news-") + tag)));
            // Goes through the search field, as typing would, so the shot shows the text in the
            // field as well as the results.
            page.searchField()->setText(QStringLiteral("c"));
            QVERIFY(waitUntil([&] { return page.results().has_value(); }, 3000));
            wikiSettle();
            QVERIFY(page.grab().save(wikiShot(QStringLiteral("wiki-results-") + tag)));

            WikiTopicCard card;
            VarenoWikiTopicScreen topic(env.client.get(), QStringLiteral("first-steps"), card);
            topic.resize(size);
            topic.show();
            QVERIFY(waitUntil([&] { return topic.topic().has_value(); }, 3000));
            QVERIFY(waitUntil([&] { return wikiPicturesIn(&topic); }, 3000));
            wikiSettle();
            QVERIFY(topic.grab().save(wikiShot(QStringLiteral("wiki-topic-") + tag)));
            // The topic is passed as the zoom page's host, which is why the shot below is taken of
            // the topic and not of the zoom widget.
            QWidget* zoom = showWikiZoom(env.client.get(), &topic, FakeWiki::imageUrl(env.server, QStringLiteral("p.png")));
            QVERIFY(waitUntil([&] { return wikiPicturesIn(zoom); }, 3000));
            wikiSettle();
            QVERIFY(topic.grab().save(wikiShot(QStringLiteral("wiki-zoom-") + tag)));
            // Removed before the topic goes out of scope at the end of the round. Qt takes a
            // deleted child off its parent's list, so the topic does not delete it a second time.
            delete zoom;
        }
    }
};

// Registers the class with the test runner. Since the class is declared in a .cpp, the code that
// moc generates for its Q_OBJECT has to be included after it, as done below.
QUILTA_TEST(WikiScreensTest)

#include "test_wiki_screens.moc"
