// The reader offscreen: the bar follows the current mail, previous/next, the quick-reply box,
// the mailbox opening it as a page and in the pane, and pictures to look at (the newsletter with
// images held back and shown, a plain mail, the pane).
#include "mail/core/theme.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/mail_list_model.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/folder_drawer.h"
#include "mail/widgets/mail_style.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/mail_home_env.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QBuffer>
#include <QtCore/QScopeGuard>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtGui/QShortcut>
#include <QtWebEngineWidgets/QWebEngineView>

#include <cmath>

using namespace lettra;
using namespace quilta::test;

namespace {

// An unset variable and an empty one both read back as an empty string, so either falls back to
// the system's temporary folder. The folder isn't created here: a save into a missing one returns
// false, which pictures() checks.
QString readerGalleryDir() {
    const QString env = qEnvironmentVariable("QUILTA_GALLERY_DIR");
    return env.isEmpty() ? QDir::tempPath() : env;
}

// Builds the parameters a reader is opened with from the same JSON rows the mailbox is loaded
// with. For uids 1, 2, 3 and uid 2, withList gives a list of three and index 1; without it the
// list stays empty and index keeps its default. A uid that matches no row leaves the row at its
// default too, so callers pass one that exists.
ReaderScreen::Params readerParams(const QJsonArray& rows, int uid, bool withList) {
    ReaderScreen::Params p;
    p.folder = QStringLiteral("INBOX");
    for (int i = 0; i < rows.size(); ++i) {
        const MailRow r = MailRow::fromJson(rows.at(i).toObject());
        if (withList) p.list.append(r);
        if (r.uid == uid) {
            p.row = r;
            if (withList) p.index = i;
        }
    }
    return p;
}

// Waits up to 10 seconds for both halves of an open mail: its message in the state and its body
// view ready. The tests before the last one keep isReady() from being called on a null body view,
// since the view may not exist until the message is in.
bool readerShown(ReaderScreen& r) {
    return waitUntil([&r] { return r.state().msg() && r.bodyView() && r.bodyView()->isReady(); }, 10000);
}

// Answers every request with a picture, so shown images look like images.
class ReaderPictureServer {
public:
    // Listens on the loopback address with no port named, so the system picks a free one and test
    // runs side by side don't collide. Listening comes first because url() reads the chosen port.
    ReaderPictureServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            // One signal can stand for several waiting connections, so the queue is drained until
            // it answers null.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    // The path is the second word of the request line: "GET /hero.png HTTP/1.1"
                    // records "/hero.png". value(1) gives an empty entry, not a crash, when there
                    // is no second word. Tests compare this list to prove which pictures were
                    // asked for.
                    paths.append(QString::fromLatin1(head.split(' ').value(1)));
                    // A request that mentions "hero" gets the 520 by 160 size that the
                    // newsletter's markup gives its main picture; every other one gets a 64 pixel
                    // square.
                    QImage img(head.contains("hero") ? QSize(520, 160) : QSize(64, 64), QImage::Format_ARGB32);
                    QPainter p(&img);
                    QLinearGradient g(0, 0, img.width(), img.height());
                    g.setColorAt(0, QColor(0x0b, 0x3d, 0x5c));
                    g.setColorAt(1, QColor(0x1a, 0x73, 0xe8));
                    p.fillRect(img.rect(), g);
                    // The painter has to let go of the image before the image is encoded below.
                    p.end();
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    img.save(&buf, "PNG");
                    // The length sent is that of the encoded PNG, so the picture must be fully in
                    // the buffer before the header is put together.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    // Disconnecting from the host still sends what is waiting to be written, so
                    // the picture goes out whole before the socket closes.
                    s->disconnectFromHost();
                });
                // Sockets from the pending queue are children of the server and would otherwise
                // pile up until it is destroyed.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Gives the base address without a trailing slash; the mails add "/name.png" themselves.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // The paths asked for, in order.
    QStringList paths;

private:
    // Declared after paths, so it is destroyed first: the handlers that append to paths go away
    // with the server and its sockets while the list still exists.
    QTcpServer server_;
};

// Two mails for the gallery pictures: uid 1 is an HTML newsletter, uid 2 has text alone. The base
// address fills each %1 in the markup, so the CSS background, the main picture and the one-pixel
// image all point at the picture server.
QJsonArray readerNewsletterRows(const QString& base) {
    return MailHomeEnv::inboxRows(2, [&base](int uid, QJsonObject& row) {
        if (uid == 1) {
            row.insert(QStringLiteral("subject"), QStringLiteral("Harbourline Weekly — new cold-chain lane"));
            row.insert(QStringLiteral("fromName"), QStringLiteral("Harbourline News"));
            row.insert(QStringLiteral("html"),
                       QStringLiteral("<table width=\"100%\"><tr><td style=\"background-image:url('%1/bg.png');padding:24px\" align=\"center\">"
                                      "<img src=\"%1/hero.png\" width=\"520\" height=\"160\" alt=\"Harbourline Weekly\">"
                                      "<h1 style=\"color:#0b3d5c\">Harbourline Weekly</h1></td></tr><tr><td>"
                                      "<p>Dear customer,</p><p>Our new <b>cold-chain lane</b> between Santos and Yokohama opens on 5 January.</p>"
                                      "<p><a href=\"https://harbourline.example/lanes\">See the timetable</a> · "
                                      "<a href=\"mailto:bookings@harbourline.example\">Write to bookings</a></p>"
                                      "<script>alert(1)</script><form><input name=\"e\"></form></td></tr></table>"
                                      "<img src=\"%1/pixel.png\" width=\"1\" height=\"1\">")
                           .arg(base));
        } else {
            // The HTML is set to an empty string on purpose: pictures() expects this mail to be
            // shown by the plain text view, not by the web engine.
            row.insert(QStringLiteral("subject"), QStringLiteral("Gate code for the new warehouse"));
            row.insert(QStringLiteral("html"), QString());
            row.insert(QStringLiteral("text"), QStringLiteral("Hi,\n\nThe gate code is 4471 until the end of the month.\nDrivers should use the east entrance.\n\nTomás"));
        }
    });
}

}  // namespace

// Each private slot is one test, and a slot named with _data supplies the rows its partner reads
// through QFETCH. Tests with a mailbox follow one order: build the environment, load the rows,
// start it, then create the screen. The environment is declared before the screens, so it outlives
// them. Mail arrives asynchronously, so results are awaited with a time limit, while a check made
// straight after a click covers what must happen at once.
class MailReaderUiTest : public QObject {
    Q_OBJECT
private slots:
    // A mail's inline pictures coming after its body go straight into the body shown: the
    // cards stay as they are and the body is not cleaned a second time.
    void inlinePicturesGoStraightIntoTheBody() {
        MailHomeEnv env;
        // The body names its picture by content id, cid:logo@x, and the attachment carries the
        // same id in angle brackets, which is what ties the two together.
        const QJsonArray rows = MailHomeEnv::inboxRows(1, [](int, QJsonObject& row) {
            row.insert(QStringLiteral("html"), QStringLiteral("<p>Logo <img src=\"cid:logo@x\"></p>"));
            row.insert(QStringLiteral("attachments"),
                       QJsonArray{MailHomeEnv::inlinePart(QStringLiteral("2"), QStringLiteral("logo.png"), 200, QStringLiteral("<logo@x>"),
                                                          QStringLiteral("image/png"))});
        });
        env.loadMailbox(rows);
        env.start();
        // The picture's answer is held open until the body shows.
        const Route part = Route::get(QStringLiteral("api/mobile/v1/attachment/1"));
        // The held-open answer has to be in place before the reader exists, because showing the
        // reader is what sets off the request for the picture.
        env.servers.mail().once(part, Reply::stream("image/png"));
        ReaderScreen r(readerParams(rows, 1, false));
        r.resize(900, 700);
        r.show();
        QVERIFY(readerShown(r));
        // One open stream proves that the picture has been asked for and is still unanswered, so
        // the checks that follow look at the body without it.
        QVERIFY(env.servers.mail().waitForStreams(part, 1, 10000));
        MailBodyView* body = r.bodyView();
        // One cleaning so far, for the body itself. The same count is compared again once the
        // picture is in, which is how a second cleaning would show.
        QCOMPARE(body->cleans(), 1);
        QVERIFY(!body->loadedDocument().contains(QStringLiteral("lettra-body:/part/")));
        // These pointers turn null when their widget is deleted. The same check at the end of the
        // test therefore proves that the cards were kept and not rebuilt.
        QPointer<QWidget> subject = r.findChild<QWidget*>(QStringLiteral("lettra-reader-subject"));
        QPointer<QWidget> name = r.findChild<QWidget*>(QStringLiteral("lettra-reader-card-name"));
        QVERIFY(subject && name);
        // Started after the mail has loaded, so it counts just the change signals sent from here
        // on. It must still be at zero after the picture has arrived.
        QSignalSpy changes(&r.state(), &ReaderState::changed);
        HttpStream* stream = env.servers.mail().openStreams(part).first();
        stream->write(smallPng(Qt::red));
        stream->end();
        // The picture has arrived once the document holds a part address in place of the content
        // id; the wait also covers a moment in which the view is not ready.
        QVERIFY(waitUntil([body] { return body->isReady() && body->loadedDocument().contains(QStringLiteral("lettra-body:/part/")); }, 10000));
        // The state holds the part as well, although it sent no change signal for it.
        QCOMPARE(r.state().inlineParts(*r.state().msg()).size(), 1);
        QCOMPARE(body->cleans(), 1);
        QCOMPARE(r.bodyView(), body);
        QCOMPARE(changes.size(), 0);
        QVERIFY(subject && name);
    }

    void barFollowsCurrentMail() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        // Holding this message back for 400 ms gives the loading state time to be looked at. The
        // delay has to be set before the reader asks for the mail.
        env.backend.messageDelayMs.insert(1, 400);
        ReaderScreen r(readerParams(rows, 1, false));
        r.resize(900, 700);
        r.show();
        // Looked at straight after show(), with no wait between, while the delayed message is
        // still on its way.
        QCOMPARE(r.contentCase(), QStringLiteral("loading"));
        for (const QString& b : {QStringLiteral("archive"), QStringLiteral("spam"), QStringLiteral("trash"), QStringLiteral("unread"),
                                 QStringLiteral("move"), QStringLiteral("star")})
            QVERIFY2(!r.button(b)->isEnabled(), qPrintable(b));
        QVERIFY(!r.replyButton()->isEnabled());
        // There is no quick-reply box at all while loading, whereas the buttons of the bar exist
        // and are disabled.
        QVERIFY(!r.quickReply());
        QVERIFY(readerShown(r));
        QCOMPARE(r.contentCase(), QStringLiteral("thread"));
        for (const QString& b : {QStringLiteral("archive"), QStringLiteral("spam"), QStringLiteral("trash"), QStringLiteral("unread"),
                                 QStringLiteral("move"), QStringLiteral("star")})
            QVERIFY2(r.button(b)->isEnabled(), qPrintable(b));
        QVERIFY(r.replyButton()->isEnabled());
        QVERIFY(r.quickReply());
        // The star is a star (outlined, then filled once starred), never the assistant's sparkles.
        KIconButton* star = r.button(QStringLiteral("star"));
        QCOMPARE(star->iconName(), QStringLiteral("star"));
        QTest::mouseClick(star, Qt::LeftButton);
        // The icon may change later than the click, so it is awaited. The pointer taken before the
        // click is used again, which also requires the button to be the same one.
        QVERIFY(waitUntil([star] { return star->iconName() == QLatin1String("starFilled"); }, 10000));
        // A single mail: no count badge, and its card has no subject line.
        QVERIFY(!r.findChild<QLabel*>(QStringLiteral("lettra-reader-count")));
        QVERIFY(!r.findChild<QLabel*>(QStringLiteral("lettra-reader-card-subject")));
    }

    // Every action of the bar is in reach at every width: More stays whole at the bar's end, the
    // rest scrolls sideways with the wheel and with the arrows that show while it overflows.
    void wholeBarInReach_data() {
        // Widths on both sides of the point where the bar overflows. The two below 600 must
        // overflow and 1360 must not; at 700 either outcome is accepted and the checks follow what
        // the strip reports.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("withList");
        QTest::newRow("narrow page") << 380 << false;
        QTest::newRow("narrow with position") << 520 << true;
        QTest::newRow("pane at 1360") << 700 << true;
        QTest::newRow("wide") << 1360 << true;
    }
    void wholeBarInReach() {
        QFETCH(int, width);
        QFETCH(bool, withList);
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(3);
        // The setting is on so that the bar has its assistant button, the last name in the list
        // below and so the hardest one to reach.
        env.loadMailbox(rows, QJsonObject{{QStringLiteral("aiEnabled"), true}});
        env.start();
        ReaderScreen r(readerParams(rows, 2, withList));
        r.resize(width, 700);
        r.show();
        QVERIFY(readerShown(r));
        QVERIFY(r.button(QStringLiteral("ai"))->isVisible());
        auto* bar = r.findChild<QWidget*>(QStringLiteral("lettra-reader-bar"));
        QVERIFY(bar);
        // True when the widget is visible and its whole rectangle lies inside the box, measured in
        // the box's own coordinates. A button 40 wide at x 350 ends at 389, so in a box 380 wide
        // it counts as cut off.
        const auto wholeIn = [](QWidget* w, QWidget* box) {
            const QRect g(w->mapTo(box, QPoint(0, 0)), w->size());
            return w->isVisible() && box->rect().contains(g);
        };
        KIconButton* more = r.button(QStringLiteral("more"));
        QVERIFY(wholeIn(more, bar));
        // More is not a child of the scrolling strip, so scrolling can't carry it out of sight.
        QVERIFY(!r.actionStrip()->isAncestorOf(more));
        KScrollRow* strip = r.actionStrip();
        QScrollBar* sideways = strip->area()->horizontalScrollBar();
        QWidget* view = strip->area()->viewport();
        const QStringList names{QStringLiteral("archive"), QStringLiteral("spam"), QStringLiteral("trash"), QStringLiteral("unread"),
                                QStringLiteral("move"), QStringLiteral("star"), QStringLiteral("ai")};
        // The arrows are shown or hidden once the layout has settled, so the first comparison is
        // awaited. The forward arrow can then be compared directly.
        QVERIFY(waitUntil([&] { return strip->backArrow()->isVisible() == strip->overflows(); }, 5000));
        QCOMPARE(strip->forwardArrow()->isVisible(), strip->overflows());
        if (width < 600) QVERIFY(strip->overflows());
        if (width > 1200) QVERIFY(!strip->overflows());
        if (!strip->overflows()) {
            // When everything fits there is nothing to scroll: every action has to be whole in the
            // strip as it stands, and the test ends here.
            for (const QString& n : names) QVERIFY2(wholeIn(r.button(n), view), qPrintable(n));
            return;
        }
        // At the start of an overflowing strip the last action is cut off or out of view, and
        // there is nothing to go back to.
        QVERIFY(!wholeIn(r.button(QStringLiteral("ai")), view));
        QVERIFY(!strip->backArrow()->isEnabled());
        // The plain wheel (up and down) moves the row sideways.
        QWheelEvent down(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &down);
        QVERIFY(sideways->value() > 0);
        // Back to the start, so that the walk with the arrow doesn't depend on how far the wheel
        // moved the strip.
        sideways->setValue(0);
        // The forward arrow reaches the row's end, where every control was seen whole on the way.
        QList<QWidget*> controls{r.replyButton()};
        // The reply button joins the named actions here: it has to come into view on the walk too.
        for (const QString& n : names) controls.append(r.button(n));
        QSet<QWidget*> seen;
        // Notes which controls are whole at the current position. The set adds up over the walk,
        // so a control needs to be whole at one stop, not at every one.
        const auto look = [&] {
            for (QWidget* c : controls)
                if (wholeIn(c, view)) seen.insert(c);
        };
        // Looks first and clicks second, until the forward arrow is disabled. The limit of 20
        // keeps an arrow that stays enabled from looping forever; the comparison with the maximum
        // below then fails.
        for (int i = 0; i < 20 && strip->forwardArrow()->isEnabled(); ++i) {
            look();
            QTest::mouseClick(strip->forwardArrow(), Qt::LeftButton);
        }
        // The loop looks before each click, so the place reached by the last click has not been
        // seen yet. After two clicks the loop has looked at the start and the first stop; this is
        // the second.
        look();
        QCOMPARE(sideways->value(), sideways->maximum());
        QVERIFY(strip->backArrow()->isEnabled());
        for (QWidget* c : controls) QVERIFY2(seen.contains(c), qPrintable(c->objectName()));
        QVERIFY(wholeIn(more, bar));
        // The next button is checked just for readers opened with a list, the case in which there
        // is a mail to step to.
        if (withList) QVERIFY(wholeIn(r.button(QStringLiteral("next")), bar));
    }

    // Pages built in one theme take the other's colours when it changes, both ways: the reader,
    // its body and the drawer.
    void builtPagesFollowTheme() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        // The light theme is set before anything is built, so that the first switch in the loop is
        // a real change for widgets that already exist.
        extendTheme(false);
        QWidget host;
        applyLettraStyle(&host);
        auto* lay = new QHBoxLayout(&host);
        auto* drawer = new FolderDrawer(FolderDrawer::Params{}, &host);
        auto* r = new ReaderScreen(readerParams(rows, 1, false), &host);
        lay->addWidget(drawer);
        lay->addWidget(r, 1);
        host.resize(1100, 700);
        host.show();
        QVERIFY(readerShown(*r));
        // Paints the widget into an image and reads one pixel, so the check is on the colour
        // really drawn and not on a stored setting.
        const auto surfaceAt = [](QWidget* w, QPoint at) { return w->grab().toImage().pixelColor(at); };
        // Dark, light, dark: with the pages built in the light theme this goes through both
        // directions, and into the dark a second time.
        for (const bool dark : {true, false, true}) {
            extendTheme(dark);
            // Lets updates queued by the switch run before the widgets are painted and compared.
            QCoreApplication::processEvents();
            const KTokens& t = lettraTheme().tokens;
            const QColor surface = mailColor(t.surface);
            // Far below the last card, the reader's own background; the drawer's near its foot.
            QCOMPARE(surfaceAt(r, QPoint(r->width() / 2, r->height() - 8)), surface);
            QCOMPARE(surfaceAt(drawer, QPoint(drawer->width() / 2, drawer->height() - 8)), surface);
            QCOMPARE(r->palette().color(QPalette::Window), surface);
            MailBodyView* body = r->bodyView();
            // A change of theme can send the body through another load, so its document is read
            // once it is ready again.
            QVERIFY(waitUntil([body] { return body->isReady(); }, 10000));
            // A plain body is a label whose style carries the theme's text colour, or the muted
            // one when it is marked as empty. An HTML body carries its colour in the document: the
            // fixed #202124 in the dark theme, where it lies on a light sheet, and the theme's
            // text colour in the light one.
            if (body->plainOnly()) {
                auto* plain = body->findChild<QLabel*>(QStringLiteral("lettra-body-plain"));
                QVERIFY(plain->styleSheet().contains(MailBodyView::hex(plain->property("lettraEmpty").toBool() ? t.muted : t.text)));
            }
            else
                QVERIFY(body->loadedDocument().contains(dark ? QStringLiteral("#202124") : MailBodyView::hex(t.text)));
            auto* brand = drawer->findChild<QLabel*>(QStringLiteral("lettra-drawer-brand"));
            // The brand label is checked when the drawer has one; a drawer without it passes.
            if (brand) QVERIFY(brand->text().contains(mailColor(t.text).name()));
        }
        // The theme is shared by the whole process, so it is set back to light for the tests that
        // run after this one.
        extendTheme(false);
    }

    // In the dark theme an HTML mail lies on a light sheet in light colours (its own navy
    // headings and links stay readable); in the light theme it lies on the page as before.
    void htmlMailOnPaperInTheDark_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void htmlMailOnPaperInTheDark() {
        QFETCH(bool, dark);
        // Keeps the theme as it was when this object was made and puts it back when the object
        // goes. It has to be made before the theme is set below. A failing QVERIFY returns from
        // the function early, and the destructor covers that way out too.
        struct ThemeBack {
            LettraTheme theme = lettraTheme();
            ~ThemeBack() { lettraThemeState().set(theme); }
        } themeBack;
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), dark));
        QWidget page;
        mailSurface(&page);
        auto* lay = new QVBoxLayout(&page);
        // The view is built on its own, from HTML and without a mail server, so just the colours
        // of the theme are at play.
        auto* view = new MailBodyView(QStringLiteral("<h2 style=\"color:#0b3d5c\">Harbourline digest</h2><p>Lanes</p>"
                                                     "<p><a href=\"https://x.example\">More</a></p>"),
                                      QString(), {});
        lay->addWidget(view);
        page.resize(500, 300);
        page.show();
        QVERIFY(waitUntil([view] { return view->isReady(); }, 10000));
        const KTokens& t = lettraTheme().tokens;
        const QString doc = view->loadedDocument();
        // One comparison for both rows: the paper's background must be in the document in the dark
        // theme and must be absent in the light one.
        QCOMPARE(doc.contains(QStringLiteral("background:") + QLatin1String(MailBodyView::kPaper)), dark);
        QVERIFY(doc.contains(QStringLiteral("color:") + (dark ? QStringLiteral("#202124") : MailBodyView::hex(t.text))));
        // What the reader sees just inside the body's top edge: the paper in the dark, the page
        // (the surface) in the light.
        const auto near = [](QColor c, QColor want, int by) {
            return std::abs(c.red() - want.red()) < by && std::abs(c.green() - want.green()) < by && std::abs(c.blue() - want.blue()) < by;
        };
        // Once the engine has painted the mail (its navy heading is in the picture).
        QImage img;
        // A view that is ready has its document, but its frame may not be painted yet. The wait
        // therefore grabs the page until a pixel close to the heading's navy turns up. Looking at
        // every second pixel both ways reads a quarter of them, and img keeps the very picture in
        // which the heading was found.
        QVERIFY(waitUntil([&] {
            img = page.grab().toImage();
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2)
                    if (near(img.pixelColor(x, y), QColor(0x0b, 0x3d, 0x5c), 10)) return true;
            return false;
        }, 10000));
        const QColor expected = dark ? QColor(QLatin1String(MailBodyView::kPaper)) : mailColor(t.surface);
        // A point 20 pixels in from the right edge and 4 down, where these short lines of
        // left-aligned text don't reach. It is mapped to the page because the picture is of the
        // page, not of the web view.
        const QPoint at = view->webView()->mapTo(&page, QPoint(view->webView()->width() - 20, 4));
        QVERIFY(near(img.pixelColor(at), expected, 8));
        // This save is for looking at and its result is not checked, so a folder that can't be
        // written to doesn't fail the test.
        page.grab().save(readerGalleryDir() + (dark ? QStringLiteral("/reader-paper-dark.png") : QStringLiteral("/reader-paper-light.png")));
    }

    // The AI button takes the accent of the theme as it is now: after an accent switch too.
    void aiButtonFollowsTheAccent() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows, QJsonObject{{QStringLiteral("aiEnabled"), true}});
        env.start();
        // Made before the reader, so on the way out the reader is destroyed first and the old
        // theme comes back when no reader is listening any more.
        struct ThemeBack {
            LettraTheme theme = lettraTheme();
            ~ThemeBack() { lettraThemeState().set(theme); }
        } themeBack;
        ReaderScreen r(readerParams(rows, 1, false));
        r.show();
        QVERIFY(readerShown(r));
        // Two accents in turn, both set after the button was built. A button that took its colour
        // once and kept it would fail at the second at the latest.
        for (const quint32 accent : {0xFFE8710Au, 0xFF188038u}) {
            Brand brand = embeddedBrand();
            brand.accent = accent;
            lettraThemeState().set(buildLettraTheme(brand, true));
            QCOMPARE(r.button(QStringLiteral("ai"))->color(), std::optional<QColor>(mailColor(accent)));
        }
    }

    // Walks from the first of three mails to the last and checks at the ends that the button
    // leading out of the list is disabled.
    void previousAndNext() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(3);
        env.loadMailbox(rows);
        env.start();
        ReaderScreen r(readerParams(rows, 1, true));
        r.resize(1000, 700);
        r.show();
        QVERIFY(readerShown(r));
        QVERIFY(r.positionLabel()->isVisible());
        // The expected text is built from the same translation key, so the test holds in any
        // language. Positions are shown from one: the first row, index 0, reads as 1 of 3.
        QCOMPARE(r.positionLabel()->text(), L::t(QStringLiteral("rd_pos"), {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("n"), QStringLiteral("3")}}));
        QVERIFY(!r.button(QStringLiteral("prev"))->isEnabled());
        QVERIFY(r.button(QStringLiteral("next"))->isEnabled());
        QTest::mouseClick(r.button(QStringLiteral("next")), Qt::LeftButton);
        // The click starts a load, so the test waits for the message itself to be the next one
        // before it looks at the buttons.
        QVERIFY(waitUntil([&r] { return r.state().msg() && r.state().msg()->uid == 2; }, 10000));
        QVERIFY(r.button(QStringLiteral("prev"))->isEnabled());
        QTest::mouseClick(r.button(QStringLiteral("next")), Qt::LeftButton);
        QVERIFY(waitUntil([&r] { return r.state().msg() && r.state().msg()->uid == 3; }, 10000));
        QVERIFY(!r.button(QStringLiteral("next"))->isEnabled());

        // The same mail opened without a list has no place in one, so its position label stays
        // hidden.
        ReaderScreen alone(readerParams(rows, 2, false));
        alone.show();
        QVERIFY(!alone.positionLabel()->isVisible());
    }

    // The reader keeps its body view from mail to mail: the next mail goes into the loaded
    // document in place, the last mail's words are gone, and remote pictures stay held back for
    // each mail until its own "Show images".
    void nextMailSwappedIntoTheSameView() {
        MailHomeEnv env;
        // The picture server is made before the rows, which need its address, and outlives the
        // reader that asks it for pictures.
        ReaderPictureServer pics;
        const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
        // Uids count from one and names from zero, so uid 1 is Alpha. Each mail has words and a
        // picture address of its own, which makes both what is shown and what is fetched traceable
        // to one mail.
        const QJsonArray rows = MailHomeEnv::inboxRows(3, [&pics, &names](int uid, QJsonObject& row) {
            const QString name = names.value(uid - 1);
            row.insert(QStringLiteral("html"), QStringLiteral("<p>%1 words</p><p><img src=\"%2/%3.png\" width=\"64\" height=\"64\"></p>")
                                                   .arg(name, pics.url(), name.toLower()));
        });
        env.loadMailbox(rows);
        env.start();
        ReaderScreen r(readerParams(rows, 1, true));
        r.resize(1000, 700);
        r.show();
        QVERIFY(readerShown(r));
        QPointer<MailBodyView> body = r.bodyView();
        // Asks the web page for its text, so the answer is what the engine holds and not what the
        // view believes it loaded. The engine replies through a callback later, hence the wait
        // before the local string is returned.
        const auto pageText = [&body]() -> QString {
            QString text;
            bool done = false;
            body->webView()->page()->toPlainText([&text, &done](const QString& t) {
                text = t;
                done = true;
            });
            waitUntil([&done] { return done; }, 10000);
            return text;
        };
        // For each name, being in the text must equal being the wanted one. With "Bravo words" on
        // the page and Bravo wanted, Alpha and Charlie must be missing and Bravo present, so
        // leftovers of another mail fail as surely as missing words.
        const auto showsOnly = [&pageText, &names](const QString& name) {
            const QString text = pageText();
            for (const QString& n : names)
                if (text.contains(n + QStringLiteral(" words")) != (n == name)) return false;
            return true;
        };
        // Clicks and waits until the new mail is fully in place: its message loaded, the same view
        // object still in use, visible and ready, and sitting inside the card of the new row. The
        // guarded pointer is tested first because it turns null if the view is deleted.
        const auto openAndWait = [&r, &body](const QString& button, qint64 uid) {
            QTest::mouseClick(r.button(button), Qt::LeftButton);
            return waitUntil([&r, &body, uid] {
                return r.state().msg() && r.state().msg()->uid == uid && body && r.bodyView() == body && body->isVisible() &&
                       body->isReady() && r.cardOf(r.state().rowKey(r.state().row())) &&
                       r.cardOf(r.state().rowKey(r.state().row()))->isAncestorOf(body);
            }, 10000);
        };
        // The starting point for the counts below: one full document load, made for the first
        // mail.
        QCOMPARE(body->loads(), 1);
        QVERIFY(showsOnly(QStringLiteral("Alpha")));
        QVERIFY(body->remoteBarShown());

        QVERIFY(openAndWait(QStringLiteral("next"), 2));
        QVERIFY(waitUntil([&showsOnly] { return showsOnly(QStringLiteral("Bravo")); }, 10000));
        // The second mail came in without another load: the load count stands still and the swap
        // count goes up by one.
        QCOMPARE(body->loads(), 1);
        QCOMPARE(body->swaps(), 1);
        QVERIFY(body->remoteBarShown());
        QVERIFY(!body->remoteAllowed());
        // This mail's pictures, after its own "Show images".
        body->allowRemote();
        // The request reaching the server proves that the pictures were really let through for
        // this mail, which gives the checks on the next mails their meaning.
        QVERIFY(waitUntil([&pics] { return pics.paths.contains(QStringLiteral("/bravo.png")); }, 10000));

        // The next mail holds its pictures back again (a new document, without them).
        QVERIFY(openAndWait(QStringLiteral("next"), 3));
        QVERIFY(waitUntil([&showsOnly] { return showsOnly(QStringLiteral("Charlie")); }, 10000));
        QVERIFY(!body->remoteAllowed());
        QVERIFY(body->remoteBarShown());
        // Back to the mail whose pictures were shown: held back again too.
        QVERIFY(openAndWait(QStringLiteral("prev"), 2));
        QVERIFY(waitUntil([&showsOnly] { return showsOnly(QStringLiteral("Bravo")); }, 10000));
        QVERIFY(!body->remoteAllowed());
        QVERIFY(body->remoteBarShown());
        // Of the three steps, two were swaps: Alpha to Bravo, and Charlie back to Bravo. The step
        // from Bravo, with its pictures shown, to Charlie was not one.
        QCOMPARE(body->swaps(), 2);
        // The exact list rules out three things at once: a request for Alpha's picture, one for
        // Charlie's, and a second one for Bravo's after coming back to it.
        QCOMPARE(pics.paths, QStringList{QStringLiteral("/bravo.png")});
    }

    // While the next mail's body is being cleaned and put in, nothing of the last mail shows
    // under the next one's header: the kept view is out of sight (and takes no room) until the
    // new body is in its document.
    void nothingOfTheLastMailUnderTheNext() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(2, [](int uid, QJsonObject& row) {
            const QString words = uid == 1 ? QStringLiteral("Alpha words") : QStringLiteral("Bravo words");
            // The first mail repeats its table 400 times and the second 40 times. The long first
            // body fills the view, so anything left of it under the next header would be plain to
            // see.
            row.insert(QStringLiteral("html"), QStringLiteral("<table><tr><td><p>%1</p></td></tr></table>").arg(words).repeated(uid == 1 ? 400 : 40));
        });
        env.loadMailbox(rows);
        env.start();
        ReaderScreen r(readerParams(rows, 1, true));
        r.resize(1000, 700);
        r.show();
        QVERIFY(readerShown(r));
        QPointer<MailBodyView> body = r.bodyView();
        QVERIFY(body->webView()->isVisible());
        QVERIFY(body->bodyHeight() > 200);
        int looks = 0;
        int waiting = 0;
        QStringList seen;
        // One look at the screen, which counts from the moment the second mail is the current one.
        // It notes how often the old document was still loaded, and records a problem when that
        // document is visible or when the view shows before it is ready. Problems are collected
        // rather than asserted, because a failed check inside the lambda would not end the test.
        const auto look = [&] {
            if (!body || !r.state().msg() || r.state().msg()->uid != 2) return;
            ++looks;
            const bool oldDoc = body->loadedDocument().contains(QStringLiteral("Alpha words"));
            if (oldDoc) ++waiting;
            if (oldDoc && body->isVisible() && body->webView()->isVisible()) seen.append(QStringLiteral("old body shown"));
            if (body->isVisible() && body->webView()->isVisible() && !body->isReady()) seen.append(QStringLiteral("shown before ready"));
        };
        // Looking on every change signal catches the very moment the state moves on; the timer
        // below covers the time between signals.
        connect(&r.state(), &ReaderState::changed, this, look);
        QTimer poll;
        // An interval of zero fires each time the event loop comes round, which is as often as the
        // test can look.
        poll.setInterval(0);
        connect(&poll, &QTimer::timeout, this, look);
        poll.start();
        QTest::mouseClick(r.button(QStringLiteral("next")), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return r.state().msg() && r.state().msg()->uid == 2 && body && body->isReady() && body->webView()->isVisible(); }, 10000));
        poll.stop();
        // Both counts guard against an empty success: there were looks after the switch, and some
        // of them fell in the time when the old document was still in the view. Without them an
        // unwatched gap would pass as a clean one.
        QVERIFY(looks > 0);
        QVERIFY(waiting > 0);
        QVERIFY2(seen.isEmpty(), qPrintable(seen.join(QStringLiteral(", "))));
        QVERIFY(body->loadedDocument().contains(QStringLiteral("Bravo words")));
        QVERIFY(!body->loadedDocument().contains(QStringLiteral("Alpha words")));
    }

    // A mail opened in the pane turns read in the list once the server has it read, also with a
    // further page of the list loaded (the list's reload after reading was skipped then, and the
    // digest and the invitation stayed bold until Refresh), and the counters are asked again.
    void openedMailTurnsReadInTheList() {
        MailHomeEnv env;
        // Sixty rows are more than the list loads at first, so a further page is left to fetch.
        const QJsonArray rows = MailHomeEnv::inboxRows(60, [](int, QJsonObject& row) { row.insert(QStringLiteral("unread"), true); });
        env.loadMailbox(rows);
        env.start();
        HomeScreen home;
        home.resize(1400, 900);
        home.show();
        QVERIFY(waitUntil([&home] { return !home.state().loading() && home.state().rows().size() >= 50; }, 10000));
        QVERIFY(home.state().wide());
        // The second page has to be in before the mail is opened, since a list of more than one
        // page is the case being tested.
        runTask(home.state().loadMore());
        QCOMPARE(home.state().rows().size(), 60);
        // Looks the row up by uid in the current list on every call, as a reload may have replaced
        // the rows. A uid that isn't in the list answers false, just like a read one, so the test
        // first makes sure that row 2 is there and unread.
        const auto rowUnread = [&home](qint64 uid) {
            for (const MailRow& r : home.state().rows())
                if (r.uid == uid) return r.unread;
            return false;
        };
        QVERIFY(rowUnread(2));
        // The number of calls so far, taken before the mail is opened, so that the later
        // comparison sees just a new request for the counters.
        const int countsBefore = int(env.mailCalls(QStringLiteral("counts")).size());
        home.state().openThread(home.state().visible().at(1));
        QVERIFY(waitUntil([&home] { return home.paneReader() && home.paneReader()->state().msg(); }, 10000));
        QCOMPARE(home.paneReader()->state().msg()->uid, qint64(2));
        QVERIFY(waitUntil([&] { return !rowUnread(2); }, 5000));
        QVERIFY(waitUntil([&] { return env.mailCalls(QStringLiteral("counts")).size() > countsBefore; }, 5000));
        // The list asked again answers read too: the row stays read.
        QVERIFY(waitUntil([&] { return !home.state().loading(); }, 5000));
        QVERIFY(!rowUnread(2));
        // The neighbours on both sides are still unread, so one row was changed and not the whole
        // list.
        QVERIFY(rowUnread(1));
        QVERIFY(rowUnread(3));
    }

    // On the wide layout a click on another mail in the list shows it in the reader already in
    // the pane: the same reader and body view, the new body swapped into the loaded document, the
    // old text gone at once, remote content held back for the new mail, nothing remote asked.
    void listClickSwapsIntoThePaneReader() {
        MailHomeEnv env;
        ReaderPictureServer pics;
        const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
        const QJsonArray rows = MailHomeEnv::inboxRows(3, [&pics, &names](int uid, QJsonObject& row) {
            const QString name = names.value(uid - 1);
            row.insert(QStringLiteral("html"), QStringLiteral("<p>%1 words</p><p><img src=\"%2/%3.png\" width=\"64\" height=\"64\"></p>")
                                                   .arg(name, pics.url(), name.toLower()));
        });
        env.loadMailbox(rows);
        env.start();
        HomeScreen home;
        home.resize(1400, 900);
        home.show();
        QVERIFY(waitUntil([&home] { return !home.state().loading() && home.state().visible().size() == 3; }, 10000));
        QVERIFY(home.state().wide());
        MailListView* list = home.listView();
        // The list reports a row's rectangle in the coordinates of its viewport, so the click is
        // sent to the viewport too.
        const auto clickRow = [list](int row) {
            const QRect at = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center() + QPoint(60, 0));
        };
        // Fetches the pane's reader anew on each call, so the check holds whether the reader was
        // kept or replaced. That it was kept is compared separately below.
        const auto shows = [&home](qint64 uid) {
            ReaderScreen* pane = home.paneReader();
            return pane && pane->state().msg() && pane->state().msg()->uid == uid && pane->bodyView() && pane->bodyView()->isVisible() &&
                   pane->bodyView()->isReady();
        };
        const auto pageText = [](MailBodyView* body) -> QString {
            QString text;
            bool done = false;
            body->webView()->page()->toPlainText([&text, &done](const QString& t) {
                text = t;
                done = true;
            });
            waitUntil([&done] { return done; }, 10000);
            return text;
        };

        clickRow(0);
        QVERIFY(waitUntil([&shows] { return shows(1); }, 10000));
        // Guarded pointers to the first reader and its body, compared after each click in the list
        // to show that the same objects are still in use.
        QPointer<ReaderScreen> reader(home.paneReader());
        QPointer<MailBodyView> body(reader->bodyView());
        QVERIFY(waitUntil([&] { return pageText(body).contains(QStringLiteral("Alpha words")); }, 10000));
        QCOMPARE(body->loads(), 1);
        QVERIFY(body->remoteBarShown());

        clickRow(1);
        // At once: the list marks B, the reader waits for B with no body of A on show.
        QVERIFY(home.model().tile(1).active);
        // The click is delivered before mouseClick returns and nothing has been awaited since, so
        // these lines see the state the click itself leaves behind. The row is already the new one
        // and the body is hidden, although the new message has yet to load.
        QCOMPARE(reader->state().row().uid, 2);
        QVERIFY(!body->isVisible());
        QVERIFY(waitUntil([&shows] { return shows(2); }, 10000));
        QCOMPARE(home.paneReader(), reader.data());
        QCOMPARE(reader->bodyView(), body.data());
        // Counting the children also rules out a second reader or body view kept out of sight
        // beside the one in use.
        QCOMPARE(home.findChildren<ReaderScreen*>().size(), 1);
        QCOMPARE(home.findChildren<MailBodyView*>().size(), 1);
        QVERIFY(waitUntil([&] {
            const QString text = pageText(body);
            return text.contains(QStringLiteral("Bravo words")) && !text.contains(QStringLiteral("Alpha words"));
        }, 10000));
        // The document loaded for the first mail is still the one in use, with the second mail
        // swapped into it.
        QCOMPARE(body->loads(), 1);
        QCOMPARE(body->swaps(), 1);
        QVERIFY(body->remoteBarShown());
        QVERIFY(!body->remoteAllowed());
        // Previous/next keep following the list the mail was picked from.
        QCOMPARE(reader->state().idx(), 1);
        QCOMPARE(reader->positionLabel()->text(), L::t(QStringLiteral("rd_pos"), {{QStringLiteral("a"), QStringLiteral("2")},
                                                                                 {QStringLiteral("n"), QStringLiteral("3")}}));

        // Pictures shown on B stay B's: C, picked in the list, holds its own back.
        body->allowRemote();
        QVERIFY(waitUntil([&pics] { return pics.paths.contains(QStringLiteral("/bravo.png")); }, 10000));
        clickRow(2);
        QVERIFY(waitUntil([&shows] { return shows(3); }, 10000));
        QCOMPARE(reader->bodyView(), body.data());
        QVERIFY(waitUntil([&] { return pageText(body).contains(QStringLiteral("Charlie words")); }, 10000));
        QVERIFY(!body->remoteAllowed());
        QVERIFY(body->remoteBarShown());
        // After three mails a single picture was fetched, the one that was explicitly allowed.
        QCOMPARE(pics.paths, QStringList{QStringLiteral("/bravo.png")});
    }

    // Escape (the window's key, as the shell binds it) and Alt+Left close the mail open in the
    // pane wherever the focus is in the reader, the body's web view included.
    void closeKeysCloseThePane_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        // Three places for the focus and two keys make six rows, each named after its key and its
        // focus.
        for (const QString& focus : {QStringLiteral("body"), QStringLiteral("reader"), QStringLiteral("list")}) {
            QTest::addRow("Escape, %s", qPrintable(focus)) << int(Qt::Key_Escape) << int(Qt::NoModifier) << focus;
            QTest::addRow("Alt+Left, %s", qPrintable(focus)) << int(Qt::Key_Left) << int(Qt::AltModifier) << focus;
        }
    }
    // Puts the mailbox in a plain window with its own Escape shortcut, opens a mail in the pane,
    // moves the focus to the place named by the row and presses the key there.
    void closeKeysCloseThePane() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(2, [](int uid, QJsonObject& row) {
            row.insert(QStringLiteral("html"), QStringLiteral("<p>Body %1</p><p>second line</p>").arg(uid));
        });
        env.loadMailbox(rows);
        env.start();
        QWidget window;
        auto* lay = new QHBoxLayout(&window);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* home = new HomeScreen;
        lay->addWidget(home);
        // What the desktop shell binds Escape to, reduced to the mailbox's pane.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window, nullptr, nullptr, Qt::WindowShortcut);
        int escapes = 0;
        // The counter tells later which way the pane was closed. The pane is closed here just when
        // a mail is open in it.
        connect(escape, &QShortcut::activated, home, [home, &escapes] {
            ++escapes;
            if (home->state().paneRow()) home->state().closePane(false);
        });
        window.resize(1400, 900);
        window.show();
        window.activateWindow();
        // Focus and window shortcuts work in the active window, so nothing is pressed until the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(waitUntil([home] { return !home->state().loading() && home->state().visible().size() == 2; }, 10000));
        home->state().openThread(home->state().visible().at(0));
        QVERIFY(waitUntil([home] { return home->paneReader() && home->paneReader()->bodyView() && home->paneReader()->bodyView()->isReady(); }, 10000));
        ReaderScreen* reader = home->paneReader();
        QWidget* target = nullptr;
        if (focus == QLatin1String("body")) {
            QWebEngineView* web = reader->bodyView()->webView();
            // The web view passes its focus on to an inner widget of the engine. Until that proxy
            // exists, setting the focus would not put it where a user's click in the mail does.
            QVERIFY(waitUntil([web] { return web->focusProxy() != nullptr; }, 10000));
            web->setFocus(Qt::MouseFocusReason);
            QVERIFY(waitUntil([web] { QWidget* f = QApplication::focusWidget(); return f && (f == web || web->isAncestorOf(f)); }, 5000));
        } else if (focus == QLatin1String("reader")) {
            reader->replyButton()->setFocus(Qt::TabFocusReason);
        } else {
            home->listView()->setFocus(Qt::MouseFocusReason);
        }
        // The key goes to the widget that really has the focus, which for the body is the engine's
        // inner widget and not the view. That is the path on which a key could get lost.
        target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(waitUntil([home] { return !home->state().paneRow(); }, 5000));
        // Escape must reach the window's shortcut exactly once. Alt+Left must close the pane
        // without it, so its count stays at zero.
        QCOMPARE(escapes, key == Qt::Key_Escape ? 1 : 0);
        QVERIFY(home->findChild<QWidget*>(QStringLiteral("lettra-pane-placeholder")));
    }

    // The reply split in the bar holds two text buttons inside its outline: no accent fill under
    // their labels, which read against the bar in both themes, also after a switch of theme once
    // the reader was built.
    void replySplitIsTextButtons_data() {
        QTest::addColumn<bool>("builtDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << true;
        QTest::newRow("light, then dark") << false << true;
        QTest::newRow("dark, then light") << true << false;
    }
    // Judges the buttons by their pixels: the most frequent colour is taken as the fill, and the
    // colour that stands out most from it as the label.
    void replySplitIsTextButtons() {
        QFETCH(bool, builtDark);
        QFETCH(bool, dark);
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), builtDark));
        // Made before the environment and the page, so it runs after both are destroyed, and it
        // runs as well when a check returns early.
        const auto back = qScopeGuard([] { lettraThemeState().set(buildLettraTheme(embeddedBrand(), false)); });
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        QWidget page;
        applyLettraStyle(&page);
        auto* lay = new QHBoxLayout(&page);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* r = new ReaderScreen(readerParams(rows, 1, false), &page);
        lay->addWidget(r);
        page.resize(1000, 600);
        page.show();
        QVERIFY(readerShown(*r));
        // The switch comes after the reader was built and shown. In the rows where both themes are
        // the same it sets the theme already in use.
        lettraThemeState().set(buildLettraTheme(embeddedBrand(), dark));
        const KTokens& t = lettraTheme().tokens;
        for (QWidget* b : {r->replyButton(), r->replyMenuButton()}) {
            // The picture is cut out of the page and not taken from the button alone, so a button
            // without a fill shows the bar behind it. Converting to RGB32 makes each pixel a plain
            // colour that can serve as a key.
            const QImage shot = page.grab(QRect(b->mapTo(&page, QPoint(0, 0)), b->size())).toImage().convertToFormat(QImage::Format_RGB32);
            QHash<QRgb, int> counts;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
            // Finds the colour with the most pixels. Starting from -1 lets the first entry win
            // whatever its count.
            QRgb fill = 0;
            int most = -1;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > most) most = it.value(), fill = it.key();
            // The relative luminance used by the WCAG contrast rules, from 0 for black to 1 for
            // white.
            const auto luminance = [](const QColor& c) {
                const auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
                return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
            };
            double far = 1;
            // Keeps the best contrast any pixel has against the fill. The lighter one goes on top,
            // so the ratio is at least 1; black on white gives 1.05 / 0.05, which is 21. The
            // search starts at 1, the ratio of the fill to itself.
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                const double a = luminance(QColor(fill)), z = luminance(QColor(it.key()));
                far = std::max(far, (std::max(a, z) + 0.05) / (std::min(a, z) + 0.05));
            }
            // The fill must not be the accent of the theme now in use, and the label must reach
            // 4.5, the WCAG minimum for text of normal size. The message gives the best ratio
            // found.
            QVERIFY2(QColor(fill) != mailColor(t.accent), qPrintable(b->objectName()));
            QVERIFY2(far >= 4.5, qPrintable(QStringLiteral("%1: %2 at best").arg(b->objectName()).arg(far)));
        }
    }

    void quickReplyComposes_data() {
        // Each row pairs a button's object name with the compose mode it must ask for. The mode
        // travels as an int, so the enum needs no registration as a test data type.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        QTest::newRow("reply") << "lettra-reader-quick-reply" << int(ComposeMode::reply);
        QTest::newRow("reply all") << "lettra-reader-quick-replyall" << int(ComposeMode::replyAll);
        QTest::newRow("forward") << "lettra-reader-quick-forward" << int(ComposeMode::forward);
    }
    void quickReplyComposes() {
        QFETCH(QString, button);
        QFETCH(int, mode);
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(1);
        env.loadMailbox(rows);
        env.start();
        ReaderScreen r(readerParams(rows, 1, false));
        r.resize(900, 700);
        r.show();
        QVERIFY(readerShown(r));
        // Connected before the click, because the request is expected by the time the click
        // returns. The count is checked first, since reading the first entry of an empty spy would
        // be invalid.
        QSignalSpy asked(&r, &ReaderScreen::composeRequested);
        auto* b = r.findChild<QAbstractButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(int(asked.first().first().value<ComposeRequest>().mode), mode);
    }

    // In a window 800 wide the mailbox opens the mail as a page on top of itself, not in a pane.
    // The test goes up through the reader and the composer and back down to the mailbox.
    void mailboxOpensReader() {
        MailHomeEnv env;
        const QJsonArray rows = MailHomeEnv::inboxRows(3);
        env.loadMailbox(rows);
        env.start();
        HomeScreen home;
        home.resize(800, 700);
        home.show();
        QVERIFY(waitUntil([&home] { return !home.state().loading() && !home.state().visible().isEmpty(); }, 10000));
        home.state().openThread(home.state().visible().at(1));
        // The page is there as soon as openThread() returns, before its mail has loaded, so it is
        // cast at once and its content awaited afterwards.
        auto* reader = qobject_cast<ReaderScreen*>(home.topPage());
        QVERIFY(reader);
        QVERIFY(readerShown(*reader));
        QCOMPARE(reader->state().idx(), 1);
        reader->compose(ComposeMode::reply);
        auto* composer = qobject_cast<ComposeScreen*>(home.topPage());
        QVERIFY(composer);
        QCOMPARE(composer->state()->mode(), ComposeMode::reply);
        // Sends the composer's own closed signal in place of a user closing it, and the reader
        // below must be the top page again straight away.
        emit composer->closed(false);
        QCOMPARE(home.topPage(), reader);
        QTest::mouseClick(reader->button(QStringLiteral("leave")), Qt::LeftButton);
        // A depth of one means that the mailbox itself is the only page left.
        QVERIFY(waitUntil([&home] { return home.pageDepth() == 1; }, 5000));
    }

    // Saves pictures for the eye and checks what can be checked on the way. Each part has its own
    // block, so its screen is destroyed before the next one is made.
    void pictures() {
        MailHomeEnv env;
        ReaderPictureServer pics;
        const QJsonArray rows = readerNewsletterRows(pics.url());
        env.loadMailbox(rows);
        env.start();
        const QString dir = readerGalleryDir();
        {
            ReaderScreen r(readerParams(rows, 1, true));
            r.resize(1280, 800);
            r.show();
            QVERIFY(readerShown(r));
            // The bar offering the remote pictures shows before they are allowed, which makes the
            // first picture the one with images held back.
            QVERIFY(r.bodyView()->remoteBarShown());
            // Pictures for the eye: the web engine paints its frame on its own time, and no event
            // says when it is on screen.
            QTest::qWait(100);
            QVERIFY(r.grab().save(dir + QStringLiteral("/mail_reader_newsletter_blocked.png")));
            r.bodyView()->allowRemote();
            // Two fetches are enough to go on, although the mail names three addresses. The count
            // says that pictures were fetched, not that they are on screen, hence the further
            // wait.
            QVERIFY(waitUntil([&r] { return r.bodyView()->imageFetches() >= 2; }, 10000));
            QTest::qWait(400);  // the images decoded and painted, as above
            QVERIFY(r.grab().save(dir + QStringLiteral("/mail_reader_newsletter_shown.png")));
        }
        {
            ReaderScreen r(readerParams(rows, 2, true));
            r.resize(1280, 800);
            r.show();
            QVERIFY(readerShown(r));
            // A plain mail is drawn by an ordinary label, so its picture is taken without the
            // pause for the web engine.
            QVERIFY(r.bodyView()->plainOnly());
            QVERIFY(r.grab().save(dir + QStringLiteral("/mail_reader_plain.png")));
        }
        {
            HomeScreen home;
            home.resize(1280, 800);
            home.show();
            QVERIFY(waitUntil([&home] { return !home.state().loading() && !home.state().visible().isEmpty(); }, 10000));
            home.state().openThread(home.state().visible().at(0));
            ReaderScreen* pane = nullptr;
            // The pane's reader is looked up again on every try, because it doesn't exist until
            // the mail has been opened. The pointer is set through the capture and used after the
            // wait.
            QVERIFY(waitUntil([&home, &pane] {
                pane = home.findChild<ReaderScreen*>(QStringLiteral("lettra-reader-pane"));
                return pane && pane->state().msg() && pane->bodyView() && pane->bodyView()->isReady();
            }, 10000));
            QVERIFY(pane->embedded());
            QTest::qWait(100);  // the engine's frame, as above
            QVERIFY(home.grab().save(dir + QStringLiteral("/mail_reader_pane.png")));
            // In the pane the leave button closes the open mail and the mailbox stays, whereas in
            // mailboxOpensReader() the same button takes a page off the stack.
            QTest::mouseClick(pane->button(QStringLiteral("leave")), Qt::LeftButton);
            QVERIFY(waitUntil([&home] { return !home.state().paneRow(); }, 5000));
        }
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it, as the next line does.
QUILTA_TEST(MailReaderUiTest)
#include "test_mail_reader_ui.moc"
