// Hostile mail: the sanitiser's output invariants over a table of attacks, and the same mails
// loaded in the real body view offscreen against a loopback "tracker" that counts connections:
// none before "Show images", only image requests after it, both as the first document of a view
// and put in place into a view that already shows a harmless mail. Also the in-place body swap
// and when it falls back to loading a document, the script string literal, the height clamp,
// the link routing and the plain-only cases.
#include "mail/core/theme.h"
#include "mail/mail_hostile_cases.h"
#include "mail/l10n/l.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/core/mail_html_sanitizer.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineWidgets/QWebEngineView>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <iterator>
#include <utility>

using namespace lettra;
using namespace quilta::test;

namespace {

// Counts every connection and keeps each request's path; answers a 1×1 PNG.
class BodyTracker {
public:
    BodyTracker() {
        QVERIFY(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray head = s->readAll();
                    const QList<QByteArray> first = head.left(head.indexOf('\r')).split(' ');
                    // Only plain requests are read; a TLS hello (an https address) is counted only.
                    if (first.size() >= 2 && first.at(0) == "GET") paths.append(QString::fromLatin1(first.at(1)));
                    QImage img(1, 1, QImage::Format_ARGB32);
                    img.fill(Qt::red);
                    QByteArray png;
                    QBuffer buf(&png);
                    buf.open(QIODevice::WriteOnly);
                    img.save(&buf, "PNG");
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(png.size()) + "\r\n\r\n" + png);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    int connections = 0;
    QStringList paths;

private:
    QTcpServer server_;
};

// The page's text, waited for.
QString bodyPageText(MailBodyView& view) {
    QString text;
    bool done = false;
    view.webView()->page()->toPlainText([&text, &done](const QString& t) {
        text = t;
        done = true;
    });
    waitUntil([&done] { return done; }, 10000);
    return text;
}

// A script run in the application's own world (the page's own script is off), waited for.
QVariant bodyEval(MailBodyView& view, const QString& js) {
    QVariant out;
    bool done = false;
    view.webView()->page()->runJavaScript(js, QWebEngineScript::ApplicationWorld, [&out, &done](const QVariant& v) {
        out = v;
        done = true;
    });
    waitUntil([&done] { return done; }, 10000);
    return out;
}

// Where the string literal that starts at `lit`'s first character ends (-1: it never does).
qsizetype bodyLiteralEnd(const QString& lit) {
    if (!lit.startsWith(QLatin1Char('"'))) return -1;
    for (qsizetype i = 1; i < lit.size(); ++i) {
        if (lit.at(i) == QLatin1Char('\\')) ++i;
        else if (lit.at(i) == QLatin1Char('"')) return i;
    }
    return -1;
}

// What a script literal may never hold raw: control characters, line terminators, a surrogate
// without its pair. Empty when it holds none.
QString bodyLiteralFault(const QString& lit) {
    for (qsizetype i = 0; i < lit.size(); ++i) {
        const char16_t c = lit.at(i).unicode();
        if (c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029) return QStringLiteral("raw character %1 at %2").arg(int(c)).arg(i);
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= lit.size() || !lit.at(i + 1).isLowSurrogate()) return QStringLiteral("unpaired surrogate at %1").arg(i);
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return QStringLiteral("unpaired surrogate at %1").arg(i);
        }
    }
    return {};
}

bool bodyHasLoneSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ++i;
        else if (s.at(i).isSurrogate()) return true;
    }
    return false;
}

// The string a literal stands for, read as JSON.
QString bodyLiteralValue(const QString& lit, bool* ok) {
    QJsonParseError error{};
    QByteArray json = lit.toUtf8();
    json.prepend('[');
    json.append(']');
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1 && doc.array().at(0).isString();
    return *ok ? doc.array().at(0).toString() : QString();
}

// A long newsletter of about `bytes` characters whose rows start with `word` and a number, in
// one of the shapes mail comes in, ending with "LASTLINE".
QString slicedBody(const QString& shape, const QString& word, qsizetype bytes) {
    const auto row = [&word](int n) -> QString {
        return QStringLiteral("<p>%1 %2: berth windows, cold-chain lanes and pilot boarding times. Lorem ipsum dolor sit amet, "
                              "consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.</p>")
            .arg(word)
            .arg(n);
    };
    QString body;
    if (shape == QLatin1String("table")) {
        body = QStringLiteral("<table width=\"100%\"><tbody>");
        for (int n = 0; body.size() < bytes; ++n) body += QStringLiteral("<tr><td>") + row(n) + QStringLiteral("</td></tr>");
        body += QStringLiteral("<tr><td><p>LASTLINE</p></td></tr></tbody></table>");
    } else if (shape == QLatin1String("box")) {
        body = QStringLiteral("<div style=\"padding:4px\">");
        for (int n = 0; body.size() < bytes; ++n) body += QStringLiteral("<div>") + row(n) + QStringLiteral("</div>");
        body += QStringLiteral("</div><p>footer</p><p>LASTLINE</p>");
    } else if (shape == QLatin1String("nested")) {
        body = QStringLiteral("<div><center><div><h2>News</h2>");
        for (int n = 0; body.size() < bytes; ++n) body += row(n);
        body += QStringLiteral("</div><p>after inner</p></center><p>after middle</p></div><p>LASTLINE</p>");
    } else {
        for (int n = 0; body.size() < bytes; ++n) body += row(n);
        body += QStringLiteral("<p>LASTLINE</p>");
    }
    return body;
}

}  // namespace

class MailBodyViewTest : public QObject {
    Q_OBJECT
private slots:
    // The view's own look-up of remote content agrees with the cleaner's count.
    void remoteLookUpAgrees_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < hostileCases().size(); ++i) QTest::newRow(hostileCases().at(i).name) << i;
    }
    void remoteLookUpAgrees() {
        QFETCH(int, index);
        const HostileCase& c = hostileCases().at(index);
        QCOMPARE(MailBodyView::hasRemote(bodyHostile(c, QStringLiteral("tracker.test:81"))), c.remote);
    }

    void init() {
        MailBodyView::setExternalOpener([this](const QUrl& u) {
            opened.append(u.toString());
            return true;
        });
    }
    void cleanup() { MailBodyView::setExternalOpener({}); opened.clear(); }

    // Each hostile mail as the first document of a view ("cold"), and put into a view that
    // already shows a harmless mail ("warm": the body replaces the live document's in place).
    void nothingLoadsUntilShown_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("warm");
        for (int i = 0; i < hostileCases().size(); ++i) {
            QTest::newRow(hostileCases().at(i).name) << i << false;
            const QString warmTag = QString::fromLatin1(hostileCases().at(i).name) + QStringLiteral(" warm");
            QTest::newRow(qPrintable(warmTag)) << i << true;
        }
    }
    void nothingLoadsUntilShown() {
        QFETCH(int, index);
        QFETCH(bool, warm);
        const HostileCase& c = hostileCases().at(index);
        BodyTracker tracker;
        const QString html = bodyHostile(c, tracker.host());
        MailBodyView view(warm ? QStringLiteral("<p>Harmless first mail</p><p>See you <b>soon</b>.</p>") : html, QStringLiteral("plain"), {});
        view.resize(640, 480);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        if (warm) {
            QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
            view.setBody(html, QStringLiteral("plain"));
            QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
            QCOMPARE(view.swaps(), 1);
            QCOMPARE(view.loads(), 1);
            QVERIFY(!bodyPageText(view).contains(QStringLiteral("Harmless")));
        }
        // Time for a fetch that must not come: a refused request tells nothing, and the page's
        // load covers pictures but not every kind of reference a hostile mail can hold.
        QTest::qWait(250);
        QCOMPARE(tracker.connections, 0);
        QCOMPARE(view.remoteBarShown(), c.remote);
        // No script text reaches the page, no script or active element is in its tree, and
        // nothing the mail wrote ran (the title holds only the sizing script's height).
        const QString shown = bodyPageText(view);
        QVERIFY(!shown.contains(QStringLiteral("fetch(")));
        QVERIFY(!shown.contains(QStringLiteral("pwned")));
        QCOMPARE(bodyEval(view, QStringLiteral("document.querySelectorAll('script,iframe,object,embed,form,input,button,meta[http-equiv=refresh],link,base,svg,video').length")).toInt(), 0);
        bool numeric = false;
        bodyEval(view, QStringLiteral("document.title")).toString().toDouble(&numeric);
        QVERIFY(numeric);

        QVERIFY(!bodyEval(view, QStringLiteral("document.title")).toString().contains(QStringLiteral("owned")));

        view.allowRemote();
        QVERIFY(!view.remoteBarShown());
        // Images come only through a new document, whose requests all pass the filter afresh.
        QVERIFY(waitUntil([&view] { return view.isReady() && view.loads() == 2; }, 10000));
        if (c.imagesAfter) {
            QVERIFY(waitUntil([&tracker] { return tracker.connections > 0; }, 10000));
        } else {
            QTest::qWait(250);  // a fetch that must not come, as above
            QCOMPARE(tracker.connections, 0);
        }
        for (const QString& p : std::as_const(tracker.paths)) QVERIFY2(p.startsWith(QStringLiteral("/img/")), qPrintable(p));
    }

    void barButtonShowsImages() {
        BodyTracker tracker;
        MailBodyView view(QStringLiteral("<p>hi</p><img src=\"http://%1/img/a.png\">").arg(tracker.host()), {}, {});
        view.resize(500, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        auto* show = view.findChild<QPushButton*>(QStringLiteral("lettra-remote-show"));
        QVERIFY(show && show->isVisible());
        QCOMPARE(show->text(), L::t(QStringLiteral("kit_img_show")));
        QTest::mouseClick(show, Qt::LeftButton);
        QVERIFY(waitUntil([&tracker] { return tracker.paths.size() == 1; }, 10000));
        // Another body holds remote content back again.
        view.setBody(QStringLiteral("<img src=\"http://%1/img/b.png\">").arg(tracker.host()), {});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(!view.remoteAllowed());
        QVERIFY(view.remoteBarShown());
    }

    // Text under a mask with a remote picture stays readable while remote images are held back
    // (the mask is left out, nothing is fetched); "Show images" brings the mask with the pictures.
    void remoteMaskHeldBackWithTheImages() {
        BodyTracker tracker;
        MailBodyView view(QStringLiteral("<p style=\"-webkit-mask-image:url(http://%1/img/m.png);mask-image:url(http://%1/img/m.png)\">"
                                         "Masked words</p>").arg(tracker.host()),
                          {}, {});
        view.resize(500, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        const QString mask = QStringLiteral("getComputedStyle(document.querySelector('#mgw p')).webkitMaskImage");
        QCOMPARE(bodyEval(view, mask).toString(), QStringLiteral("none"));
        QCOMPARE(bodyPageText(view).trimmed(), QStringLiteral("Masked words"));
        QVERIFY(view.remoteBarShown());
        QCOMPARE(view.cleans(), 1);
        view.allowRemote();
        QVERIFY(waitUntil([&view] { return view.isReady() && view.loads() == 2; }, 10000));
        QCOMPARE(view.cleans(), 2);
        QVERIFY2(bodyEval(view, mask).toString().contains(QStringLiteral("/img/m.png")), qPrintable(bodyEval(view, mask).toString()));
        QVERIFY(waitUntil([&tracker] { return tracker.paths.contains(QStringLiteral("/img/m.png")); }, 10000));
        QCOMPARE(tracker.connections > 0, true);
    }

    void heightIsClamped_data() {
        QTest::addColumn<double>("reported");
        QTest::addColumn<double>("height");
        QTest::newRow("10 gives 24") << 10.0 << 24.0;
        QTest::newRow("100000 gives 40000") << 100000.0 << 40000.0;
        QTest::newRow("half a pixel ignored") << 48.5 << 48.0;
        QTest::newRow("300") << 300.0 << 300.0;
    }
    void heightIsClamped() {
        QFETCH(double, reported);
        QFETCH(double, height);
        MailBodyView view({}, QStringLiteral("x"), {});
        QCOMPARE(view.bodyHeight(), 48.0);
        view.reportHeight(reported);
        QCOMPARE(view.bodyHeight(), height);
    }

    void tallBodyGrows() {
        QString html;
        for (int i = 0; i < 60; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        MailBodyView view(html, {}, {});
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return view.bodyHeight() > 600; }, 5000));
    }

    // A plain mail after a tall one in the same view: the hidden page gives its height up, so no
    // empty band the height of the earlier mail stands above the words (a cover keeps it instead).
    void plainAfterTallBodyGivesTheHeightBack() {
        QString html;
        for (int i = 0; i < 60; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        MailBodyView view(html, {}, {});
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady() && view.bodyHeight() > 600; }, 10000));
        QVERIFY(view.sizeHint().height() > 600);
        view.setBody(QString(), QStringLiteral("just words"));
        QVERIFY(view.isReady());
        QVERIFY(!view.webView()->isVisibleTo(&view));
        QVERIFY2(view.sizeHint().height() < 200, qPrintable(QString::number(view.sizeHint().height())));
        view.setBody(html, {});
        QVERIFY(waitUntil([&view] { return view.isReady() && view.webView()->isVisibleTo(&view); }, 10000));
        QVERIFY(waitUntil([&view] { return view.sizeHint().height() > 600; }, 10000));
    }

    void links_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mailto");
        QTest::addColumn<QString>("outside");
        QTest::newRow("mailto with query") << "mailto:ana@x.test?subject=Hi" << "ana@x.test" << "";
        QTest::newRow("bare mailto") << "mailto:" << "" << "mailto:";
        QTest::newRow("https") << "https://a.example/p" << "" << "https://a.example/p";
        QTest::newRow("http upper case") << "HTTP://A.example/" << "" << "http://a.example/";
        QTest::newRow("tel") << "tel:+81300000000" << "" << "tel:+81300000000";
        QTest::newRow("file dropped") << "file:///etc/passwd" << "" << "";
        QTest::newRow("javascript dropped") << "javascript:alert(1)" << "" << "";
        QTest::newRow("data dropped") << "data:text/html,<b>x</b>" << "" << "";
    }
    void links() {
        QFETCH(QString, url);
        QFETCH(QString, mailto);
        QFETCH(QString, outside);
        QString gotMail;
        MailBodyView view(QStringLiteral("<p>x</p>"), {}, [&gotMail](const QString& a) { gotMail = a; });
        view.openOutside(url);
        QCOMPARE(gotMail, mailto);
        QCOMPARE(opened.isEmpty() ? QString() : opened.first(), outside);
    }

    void clickedLinkGoesOutside() {
        MailBodyView view(QStringLiteral("<p><a href=\"https://a.example/x\">go</a></p>"), {}, {});
        view.resize(400, 200);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        // A click on the link: the address goes outside, the view stays on its document.
        bodyEval(view, QStringLiteral("document.querySelector('a').click(); true"));
        QVERIFY(waitUntil([this] { return !opened.isEmpty(); }, 10000));
        QCOMPARE(opened, QStringList{QStringLiteral("https://a.example/x")});
        // The address goes outside only when the page refuses to go there itself.
        QCOMPARE(view.webView()->page()->url(), view.documentUrl());
        QCOMPARE(view.loads(), 1);
    }

    void plainOnly_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("italic");
        QTest::newRow("blank html") << "  \n " << "  Hello there  " << "Hello there" << false;
        QTest::newRow("both empty") << "" << "" << L::t(QStringLiteral("rd_no_content")) << true;
        QTest::newRow("markup in text stays text") << "" << "<b>x</b>" << "<b>x</b>" << false;
    }
    void plainOnly() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(bool, italic);
        MailBodyView view(html, text, {});
        QVERIFY(view.plainOnly());
        QVERIFY(!view.webView());
        auto* label = view.findChild<QLabel*>(QStringLiteral("lettra-body-plain"));
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->font().italic(), italic);
    }

    // A 5 MB body in a new view: an empty document loads through the module's scheme, the body
    // follows in slices (its first screen at once), and in the end all of it is there, not cut.
    void hugeBodyShowsWhole() {
        QString html = QStringLiteral("<p>head</p>");
        for (int n = 0; html.size() < 5 * 1024 * 1024; ++n)
            html += QStringLiteral("<p>Paragraph %1 of the long newsletter: <b>berth windows</b>, cold-chain lanes and pilot boarding "
                                   "times, repeated until the mail is five megabytes long. Lorem ipsum dolor sit amet, consectetur "
                                   "adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.</p>")
                        .arg(n);
        html += QStringLiteral("<p>TAILMARK</p>");
        MailBodyView view(html, {}, {});
        view.resize(600, 400);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 120000));
        QVERIFY(!view.sanitized().truncated);
        QCOMPARE(view.documentUrl().scheme(), QString::fromLatin1(MailBodyView::kScheme));
        QCOMPARE(view.webView()->page()->url(), view.documentUrl());
        const QString first = bodyPageText(view);
        QVERIFY2(first.trimmed().startsWith(QStringLiteral("head")), qPrintable(first.left(80)));
        QVERIFY(waitUntil([&view] { return view.isWhole(); }, 120000));
        const QString shown = bodyPageText(view);
        QVERIFY2(shown.trimmed().startsWith(QStringLiteral("head")), qPrintable(shown.left(80)));
        QVERIFY(shown.trimmed().endsWith(QStringLiteral("TAILMARK")));
        QCOMPARE(view.loads(), 1);
        QCOMPARE(view.swaps(), 1);
        // Far taller than the engine can draw: the view stays drawable and the document scrolls in it.
        QVERIFY(waitUntil([&view] { return view.scrollsItself(); }, 20000));
        QVERIFY(view.webView()->height() <= 800);
        QVERIFY(waitUntil([&view] {
            return bodyEval(view, QStringLiteral("document.documentElement.scrollHeight > document.documentElement.clientHeight + 1000 && "
                                                 "getComputedStyle(document.documentElement).overflowY === 'auto'")).toBool();
        }, 10000));
    }

    // A document too tall to draw scrolls itself; End still brings its last line into sight
    // (the reader shows the whole view) and Home the reader's top, with the header above the body.
    void tallDocumentEndAndHomeReachTheReader() {
        QString html;
        for (int i = 0; i < 1500; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        QScrollArea area;
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        auto* header = new QLabel(QStringLiteral("From, To, Subject"));
        header->setFixedHeight(300);
        col->addWidget(header);
        auto* view = new MailBodyView(html, {}, {}, inner);
        col->addWidget(view);
        area.setWidget(inner);
        area.setWidgetResizable(true);
        area.resize(500, 400);
        area.show();
        QVERIFY(waitUntil([view] { return view->isReady() && view->scrollsItself(); }, 20000));
        QScrollBar* bar = area.verticalScrollBar();
        QVERIFY(waitUntil([bar] { return bar->maximum() > 200; }, 5000));
        QCOMPARE(bar->value(), 0);
        QWidget* target = view->webView();
        const QList<QWidget*> drawn = view->webView()->findChildren<QWidget*>();
        if (!drawn.isEmpty()) target = drawn.last();
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
        const int bottom = view->webView()->mapTo(inner, QPoint(0, view->webView()->height())).y();
        QVERIFY2(bottom <= bar->value() + area.viewport()->height(),
                 qPrintable(QStringLiteral("view ends at %1, the reader shows up to %2").arg(bottom).arg(bar->value() + area.viewport()->height())));
        QTest::keyClick(target, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
    }

    // Line breaks between words are never trimmed as empty edges; empty blocks at the edges are.
    void lineBreaksKept_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("breaks");
        QTest::newRow("plain mail as breaks") << "Hello!<br><br>Invitation: Team sync<br>When: Thursday 10:00"
                                              << "Hello!\n\nInvitation: Team sync\nWhen: Thursday 10:00" << 3;
        QTest::newRow("composer's own mail") << "Hi Ana,<br><br><b>Thanks</b> for the notes.<br>Best,<br>Rui"
                                             << "Hi Ana,\n\nThanks for the notes.\nBest,\nRui" << 4;
        QTest::newRow("invitation in one block") << "<div>Invitation: Review<br>When: Thursday<br>Where: Room 2</div>"
                                                 << "Invitation: Review\nWhen: Thursday\nWhere: Room 2" << 2;
        QTest::newRow("signature with empty edges") << "<div><br></div><p></p>-- <br>Ana Costa<br>ACME<br><div><br></div><br>"
                                                    << "--\nAna Costa\nACME" << 2;
        QTest::newRow("edges of breaks only") << "<br><br>Line one<br>Line two<br><br>" << "Line one\nLine two" << 1;
        QTest::newRow("styled mail") << "<style>p{margin:0}</style><p></p><p>One</p><p>Two</p><p>&nbsp;</p>" << "One\n\nTwo" << 0;
    }
    void lineBreaksKept() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(int, breaks);
        MailBodyView view(html, {}, {});
        view.resize(500, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.title")).toString().toDouble() > 0; }, 10000));
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').querySelectorAll('br').length")).toInt(), breaks);
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').innerText")).toString().trimmed(), text);
    }

    // "cid:" pictures are answered from the parts the view was handed, whatever their size.
    void inlinePartsServed() {
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        MailBodyView view(QStringLiteral("<p>Logo</p><img src=\"cid:Logo@X\"><img src='cid:missing@x'>"), {}, {});
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.loads(), 1);
        QCOMPARE(view.cleans(), 1);
        // The pictures came after the body: the body is put into the shown document again, with
        // their addresses put into the body cleaned before (not cleaned a second time).
        view.setInlineParts({MailBodyPart{QStringLiteral("logo@x"), QByteArrayLiteral("image/png"), png}});
        QVERIFY(waitUntil([&view] { return view.isReady() && view.swaps() == 1; }, 10000));
        QCOMPARE(view.loads(), 1);
        QCOMPARE(view.cleans(), 1);
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.images[0].naturalWidth")).toInt() == 8; }, 10000));
        QVERIFY(bodyEval(view, QStringLiteral("document.images[0].src")).toString().startsWith(QStringLiteral("lettra-body:/part/")));
        QCOMPARE(bodyEval(view, QStringLiteral("document.images[1].naturalWidth")).toInt(), 0);
        // The same parts again change nothing.
        view.setInlineParts({MailBodyPart{QStringLiteral("logo@x"), QByteArrayLiteral("image/png"), png}});
        QVERIFY(view.isReady());  // showing them again would have made the view not ready at once
        QCOMPARE(view.loads() + view.swaps(), 2);
    }

    // The wheel and the scrolling keys over the body scroll the reader around it.
    void wheelAndKeysScrollTheReader() {
        QString html;
        for (int i = 0; i < 200; ++i) html += QStringLiteral("<p>line %1</p>").arg(i);
        QScrollArea area;
        auto* inner = new QWidget;
        auto* col = new QVBoxLayout(inner);
        auto* view = new MailBodyView(html, {}, {}, inner);
        col->addWidget(view);
        area.setWidget(inner);
        area.setWidgetResizable(true);
        area.resize(500, 400);
        area.show();
        QVERIFY(waitUntil([view] { return view->isReady() && view->bodyHeight() > 2000; }, 10000));
        QVERIFY(waitUntil([&area] { return area.verticalScrollBar()->maximum() > 1000; }, 5000));
        QWidget* target = view->webView();
        const QList<QWidget*> inside = view->webView()->findChildren<QWidget*>();
        if (!inside.isEmpty()) target = inside.last();
        QScrollBar* bar = area.verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        const QPointF at(20, 20);
        QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &down);
        QVERIFY(bar->value() > 0);
        const int afterWheel = bar->value();
        QTest::keyClick(target, Qt::Key_PageDown);
        QVERIFY(bar->value() > afterWheel);
        QTest::keyClick(target, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(target, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
    }

    // A page laid over the window hides the web surface (keeping its place) until it goes.
    void coverHidesTheWebView() {
        QWidget window;
        window.resize(500, 400);
        auto* col = new QVBoxLayout(&window);
        auto* view = new MailBodyView(QStringLiteral("<p>body</p>"), {}, {}, &window);
        col->addWidget(view);
        window.show();
        QVERIFY(waitUntil([view] { return view->isReady(); }, 10000));
        QVERIFY(view->webView()->isVisible());
        const QRect place = view->webView()->geometry();
        auto* cover = new QWidget(&window);
        cover->setGeometry(window.rect());
        MailBodyCover::add(cover);
        cover->show();
        QVERIFY(waitUntil([view] { return view->covered(); }, 5000));
        QVERIFY(!view->webView()->isVisible());
        QVERIFY(MailBodyCover::covers(&window));
        QCOMPARE(view->webView()->geometry(), place);
        cover->hide();
        QVERIFY(waitUntil([view] { return !view->covered(); }, 5000));
        QVERIFY(view->webView()->isVisible());
        cover->show();
        QVERIFY(waitUntil([view] { return view->covered(); }, 5000));
        delete cover;
        QVERIFY(waitUntil([view] { return !view->covered(); }, 5000));
        QVERIFY(view->webView()->isVisible());
    }

    void sameDocumentNotReloaded() {
        MailBodyView view(QStringLiteral("<p>x</p>"), {}, {});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.loads(), 1);
        view.setBody(QStringLiteral("<p>x</p>"), QStringLiteral("other text"));
        QVERIFY(view.isReady());  // a reload would have made the view not ready at once
        QCOMPARE(view.loads(), 1);
        QVERIFY(MailBodyView::wrapDocument(QStringLiteral("<p>x</p>")).contains(QStringLiteral("#1a73e8")));
    }

    void renderCrashShowsText() {
        MailBodyView view(QStringLiteral("<p>rich</p>"), QStringLiteral("the plain words"), {});
        view.resize(400, 200);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        const qint64 pid = view.webView()->page()->renderProcessPid();
        if (pid <= 0 || pid == QCoreApplication::applicationPid()) QSKIP("the page renders in this process");
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(waitUntil([&view] { return view.crashed(); }, 10000));
        auto* label = view.findChild<QLabel*>(QStringLiteral("lettra-body-plain"));
        QVERIFY(label && label->isVisibleTo(&view));
        QCOMPARE(label->text(), QStringLiteral("the plain words"));
        QVERIFY(!view.webView()->isVisibleTo(&view));
    }

    void wideTableIsScaled() {
        MailBodyView view(QStringLiteral("<p></p><p>&nbsp;</p><table width=\"1200\"><tr><td>wide</td></tr></table><div><br></div>"), {}, {});
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.getElementById('mgw').style.transform")).toString().startsWith(QStringLiteral("scale(")); }, 10000));
        // The empty edges were trimmed: only the table is left in the wrapper.
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').children.length")).toInt(), 1);
    }

    // A view showing a loaded document takes the next body in place: no new document, the empty
    // edges trimmed, the fit, the height and the scroll position starting afresh.
    void swapsInPlace_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<int>("children");
        QString tall;
        for (int i = 0; i < 800; ++i) tall += QStringLiteral("<p>line %1</p>").arg(i);
        const QString wide = QStringLiteral("<p></p><table width=\"1200\"><tr><td>wide</td></tr></table><div><br></div>");
        QTest::newRow("text after a wide table") << wide << "<p></p><p>Second mail</p><div><br></div>" << "Second mail" << false << 1;
        QTest::newRow("wide table after text") << "<p>First</p>" << wide << "wide" << true << 1;
        QTest::newRow("short after a tall mail scrolled down") << tall << "<p>short</p>" << "short" << false << 1;
        QTest::newRow("line breaks kept") << "<p>First</p>" << "Hello!<br><br>Invitation: Team sync<br>When: Thursday 10:00"
                                          << "Hello!\n\nInvitation: Team sync\nWhen: Thursday 10:00" << false << 3;
    }
    void swapsInPlace() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, text);
        QFETCH(bool, scaled);
        QFETCH(int, children);
        MailBodyView view(first, {}, {});
        view.resize(500, 400);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        if (first.size() > 5000) {
            // Taller than the engine draws: the document scrolls itself; it is scrolled down.
            QVERIFY(waitUntil([&view] { return view.scrollsItself(); }, 10000));
            QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("window.scrollTo(0, 4000); document.documentElement.scrollTop")).toInt() > 0; }, 10000));
        }
        const QUrl url = view.documentUrl();
        view.setBody(second, {});
        QVERIFY(!view.isReady());
        // The last body's words leave at once, before the next body is ready.
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').innerText")).toString().trimmed(), QString());
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.loads(), 1);
        QCOMPARE(view.swaps(), 1);
        QCOMPARE(view.webView()->page()->url(), url);
        QCOMPARE(view.loadedDocument(), MailBodyView::wrapDocument(view.sanitized().html));
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').innerText")).toString().trimmed(), text);
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').children.length")).toInt(), children);
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').style.transform")).toString().startsWith(QStringLiteral("scale(")), scaled);
        QCOMPARE(bodyEval(view, QStringLiteral("document.documentElement.scrollTop + document.body.scrollTop")).toInt(), 0);
        QVERIFY(!view.scrollsItself());
        QCOMPARE(bodyEval(view, QStringLiteral("document.documentElement.style.overflow")).toString(), QString());
        // The height given to the view is the new body's.
        const double fitted = bodyEval(view, QStringLiteral("parseFloat(document.body.style.height)")).toDouble();
        QVERIFY2(std::abs(view.bodyHeight() - std::clamp(fitted, double(MailBodyView::kMinHeight), double(MailBodyView::kMaxHeight))) < 2,
                 qPrintable(QStringLiteral("%1 / %2").arg(view.bodyHeight()).arg(fitted)));
        QCOMPARE(view.webView()->height(), int(std::ceil(view.bodyHeight())));
    }

    // The pictures of a body put in place are listened to: the height follows them as they load.
    void swappedPicturesRefit() {
        QImage img(8, 900, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        MailBodyView view(QStringLiteral("<p>first</p>"), {}, {});
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        QVERIFY(view.bodyHeight() < 200);
        view.setBody(QStringLiteral("<p>Logo</p><img src=\"cid:tall@x\"><p>after</p>"), {});
        view.setInlineParts({MailBodyPart{QStringLiteral("tall@x"), QByteArrayLiteral("image/png"), png}});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.swaps(), 1);
        QCOMPARE(view.loads(), 1);
        QVERIFY(waitUntil([&view] { return view.bodyHeight() > 900; }, 10000));
    }

    // When the body goes in as a new document instead: another theme (the colours are in the
    // document's head), "Show images" (every picture request passes the filter afresh) and the
    // body after it, a render process that died, and a live document that did not answer.
    void fallsBackToLoading_data() {
        QTest::addColumn<QString>("step");
        QTest::newRow("theme") << "theme";
        QTest::newRow("show images, then another body") << "images";
        QTest::newRow("swap not answered") << "refused";
        QTest::newRow("render process died") << "crash";
        QTest::newRow("plain mail between") << "plain";
    }
    void fallsBackToLoading() {
        QFETCH(QString, step);
        struct ThemeBack {
            LettraTheme theme = lettraTheme();
            ~ThemeBack() { lettraThemeState().set(theme); }
        } themeBack;
        MailBodyView view(QStringLiteral("<p>first mail</p>"), QStringLiteral("first words"), {});
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        QCOMPARE(view.loads(), 1);
        const QString second = QStringLiteral("<p>second mail</p>");
        int loads = 1, swaps = 0;
        if (step == QLatin1String("theme")) {
            lettraThemeState().set(buildLettraTheme(embeddedBrand(), !lettraTheme().tokens.dark));
            QVERIFY(waitUntil([&view] { return view.isReady() && view.loads() == 2; }, 10000));
            QVERIFY(view.loadedDocument().startsWith(MailBodyView::wrapHead()));
            QVERIFY(bodyPageText(view).contains(QStringLiteral("first mail")));
            // In the new colours the next body goes in place again.
            loads = 2;
            swaps = 1;
        } else if (step == QLatin1String("images")) {
            view.allowRemote();
            QVERIFY(waitUntil([&view] { return view.isReady() && view.loads() == 2; }, 10000));
            QCOMPARE(view.swaps(), 0);
            // The next body holds images back again: a new document, not the one that showed them.
            loads = 3;
        } else if (step == QLatin1String("refused")) {
            QVERIFY(bodyEval(view, QStringLiteral("delete window.__kswap; typeof window.__kswap === 'undefined'")).toBool());
            loads = 2;
            swaps = 1;
        } else if (step == QLatin1String("crash")) {
            const qint64 pid = view.webView()->page()->renderProcessPid();
            if (pid <= 0 || pid == QCoreApplication::applicationPid()) QSKIP("the page renders in this process");
            ::kill(pid_t(pid), SIGKILL);
            QVERIFY(waitUntil([&view] { return view.crashed(); }, 10000));
            loads = 2;
        } else if (step == QLatin1String("plain")) {
            view.setBody(QString(), QStringLiteral("just words"));
            QVERIFY(view.isReady());
            QVERIFY(!view.webView()->isVisibleTo(&view));
            swaps = 1;
        }
        view.setBody(second, QStringLiteral("second words"));
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.loads(), loads);
        QCOMPARE(view.swaps(), swaps);
        QVERIFY(!view.crashed());
        QVERIFY(view.webView()->isVisibleTo(&view));
        QVERIFY(!view.remoteAllowed());
        const QString shown = bodyPageText(view);
        QVERIFY2(shown.contains(QStringLiteral("second mail")) && !shown.contains(QStringLiteral("first mail")), qPrintable(shown));
        // A document loaded this way takes the body after it in place.
        view.setBody(QStringLiteral("<p>third mail</p>"), {});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.loads(), loads);
        QCOMPARE(view.swaps(), swaps + 1);
        QVERIFY(bodyPageText(view).contains(QStringLiteral("third mail")));
    }

    // A document the engine finished before it ran the page's sizing script in it (it hands
    // the scripts to each new frame on its own, and may be late): the view runs the script
    // itself, so the body is still trimmed and measured once, and the next body goes in place.
    void scriptMissedByTheEngine() {
        QString tall;
        for (int i = 0; i < 30; ++i) tall += QStringLiteral("<p>line %1</p>").arg(i);
        MailBodyView view(QStringLiteral("<p></p>") + tall + QStringLiteral("<p><br></p>"), {}, {});
        // Without the injected script: as if it had arrived after the document.
        view.webView()->page()->scripts().clear();
        view.resize(400, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady() && view.bodyHeight() > 300; }, 10000));
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').children.length")).toInt(), 30);
        QCOMPARE(bodyEval(view, QStringLiteral("typeof window.__kswap")).toString(), QStringLiteral("function"));
        // Asked to measure again, the running script is not installed a second time.
        QVERIFY(bodyEval(view, QStringLiteral("var before = window.__kswap; ") + MailBodyView::refitCall() +
                                   QStringLiteral("; window.__kswap === before")).toBool());
        view.setBody(QStringLiteral("<p>second mail</p>"), {});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QCOMPARE(view.loads(), 1);
        QCOMPARE(view.swaps(), 1);
        QVERIFY(bodyPageText(view).contains(QStringLiteral("second mail")));
        QVERIFY(view.bodyHeight() < 200);
    }

    // A long body put into the live document goes in slice by slice: whatever its shape, the
    // document ends up holding the whole body in order, exactly as if it had gone in at once,
    // and the height given to the view is the whole body's.
    void longBodyGoesInSlices_data() {
        QTest::addColumn<QString>("shape");
        QTest::newRow("blocks at the top") << "top";
        QTest::newRow("one outer table") << "table";
        QTest::newRow("outer box with a footer after it") << "box";
        QTest::newRow("boxes in boxes") << "nested";
    }
    void longBodyGoesInSlices() {
        QFETCH(QString, shape);
        const QString html = slicedBody(shape, QStringLiteral("Row"), 700 * 1024);
        MailBodyView view(QStringLiteral("<p>first mail</p>"), {}, {});
        view.resize(600, 400);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        view.setBody(html, {});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 30000));
        QVERIFY(MailBodyView::sliceCalls(view.sanitized().html, 1).size() >= 4);
        QVERIFY(waitUntil([&view] { return view.isWhole(); }, 60000));
        QCOMPARE(view.loads(), 1);
        QCOMPARE(view.swaps(), 1);
        // The same tree as the cleaned markup read at once, its last line included.
        const QString same = QStringLiteral("(function(){var d=document.createElement('div');d.innerHTML=") +
                             MailBodyView::jsString(view.sanitized().html) +
                             QStringLiteral(";return d.innerHTML===document.getElementById('mgw').innerHTML;})()");
        QVERIFY(bodyEval(view, same).toBool());
        const QString text = bodyEval(view, QStringLiteral("document.getElementById('mgw').innerText")).toString().trimmed();
        QVERIFY2(text.endsWith(QStringLiteral("LASTLINE")), qPrintable(text.right(80)));
        QVERIFY(text.contains(QStringLiteral("Row 0:")));
        QVERIFY(text.indexOf(QStringLiteral("Row 0:")) < text.indexOf(QStringLiteral("Row 1:")));
        // The height follows the whole body: taller than the engine draws, so it scrolls itself.
        QVERIFY(waitUntil([&view] { return view.scrollsItself(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.getElementById('mgw').scrollHeight")).toDouble() >
                                           MailBodyView::kMaxDrawnHeight; }, 10000));
    }

    // The next mail while a long one is still going in, right after its first screen or with
    // some slices in: the rest of the old one never shows.
    // A long body in a new view goes into an empty document in slices; a mail chosen while that
    // document still loads replaces it, and nothing of the first one shows.
    void newViewTakesALongBodyInSlices_data() {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("shown") << false;
        QTest::newRow("another mail while the empty document loads") << true;
    }
    void newViewTakesALongBodyInSlices() {
        QFETCH(bool, replaced);
        MailBodyView view(slicedBody(QStringLiteral("table"), QStringLiteral("Coldrow"), 600 * 1024), {}, {});
        view.resize(600, 400);
        view.show();
        if (replaced) {
            // The long body's empty document is loading.
            QVERIFY(waitUntil([&view] { return view.loads() == 1; }, 30000));
            view.setBody(QStringLiteral("<p>Newrow short mail</p>"), {});
        }
        QVERIFY(waitUntil([&view] { return view.isReady() && view.isWhole(); }, 60000));
        const QString shown = bodyPageText(view);
        if (replaced) {
            QVERIFY2(shown.contains(QStringLiteral("Newrow short mail")), qPrintable(shown.left(120)));
            QVERIFY(!shown.contains(QStringLiteral("Coldrow")));
        } else {
            QCOMPARE(view.loads(), 1);  // the empty document only
            QCOMPARE(view.swaps(), 1);  // the body into it, slice by slice
            QVERIFY(shown.contains(QStringLiteral("Coldrow 0:")) && shown.contains(QStringLiteral("LASTLINE")));
            QVERIFY(bodyEval(view, QStringLiteral("document.getElementById('mgw').innerText.indexOf('Coldrow 300:')")).toInt() > 0);
        }
    }

    void nextMailCancelsSlices_data() {
        QTest::addColumn<bool>("nextLong");
        QTest::addColumn<bool>("midway");
        QTest::newRow("short next mail at the first paint") << false << false;
        QTest::newRow("short next mail midway") << false << true;
        QTest::newRow("long next mail midway") << true << true;
    }
    void nextMailCancelsSlices() {
        QFETCH(bool, nextLong);
        QFETCH(bool, midway);
        MailBodyView view(QStringLiteral("<p>first mail</p>"), {}, {});
        view.resize(600, 400);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        const QString next = nextLong ? slicedBody(QStringLiteral("table"), QStringLiteral("Newrow"), 400 * 1024)
                                      : QStringLiteral("<p>Newrow short mail</p>");
        bool wholeAtFirstPaint = true;
        bool painted = false;
        // At the first paint: the next mail comes before any further slice is handed over.
        const QMetaObject::Connection once = connect(&view, &MailBodyView::ready, &view, [&view, &wholeAtFirstPaint, &painted, &next, midway] {
            if (std::exchange(painted, true)) return;
            wholeAtFirstPaint = view.isWhole();
            if (!midway) QTimer::singleShot(0, &view, [&view, next] { view.setBody(next, {}); });
        });
        view.setBody(slicedBody(QStringLiteral("box"), QStringLiteral("Oldrow"), 900 * 1024), {});
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 30000));
        disconnect(once);
        QVERIFY(!wholeAtFirstPaint);
        if (midway) {
            // A row of the second slice is in, the last ones are not.
            QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.getElementById('mgw').innerText.indexOf('Oldrow 300:')")).toInt() > 0; }, 30000));
            QVERIFY(!view.isWhole());
            view.setBody(next, {});
        }
        QVERIFY(waitUntil([&view] { return view.swaps() == 2 && view.isWhole(); }, 60000));
        QCOMPARE(view.loads(), 1);
        // Asked after everything sent before it, in order: no slice of the old mail came late.
        const QString text = bodyPageText(view);
        QVERIFY(!text.contains(QStringLiteral("Oldrow")));
        QVERIFY(text.contains(QStringLiteral("Newrow")));
        QCOMPARE(text.contains(QStringLiteral("LASTLINE")), nextLong);
    }

    // Bodies that go in with one call: short ones, and markup with no place to cut it.
    void sliceCallsWhole_data() {
        QTest::addColumn<QString>("html");
        QTest::newRow("short") << slicedBody(QStringLiteral("box"), QStringLiteral("Row"), 20 * 1024);
        QTest::newRow("one long paragraph") << (QStringLiteral("<p>") + QString(200 * 1024, QLatin1Char('a')) + QStringLiteral("</p>"));
        QTest::newRow("unbalanced") << (QStringLiteral("<div>") + slicedBody(QStringLiteral("top"), QStringLiteral("Row"), 200 * 1024));
    }
    void sliceCallsWhole() {
        QFETCH(QString, html);
        QCOMPARE(MailBodyView::sliceCalls(html, 7), QStringList{MailBodyView::swapCall(html)});
    }

    // The document's side of the slices: the open elements must be where the names say, a
    // slice of another body or after the slices were stopped changes nothing.
    void sliceScriptContract() {
        MailBodyView view(QStringLiteral("<p>first mail</p>"), {}, {});
        view.resize(500, 300);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        const QString inner = QStringLiteral("document.getElementById('mgw').innerText.trim()");
        QCOMPARE(bodyEval(view, QStringLiteral("window.__kswap('<div><p>one</p>', 5, ['span'])")).toInt(), -1);
        QVERIFY(bodyEval(view, QStringLiteral("window.__kswap('<div><p>one</p>', 5, ['div'])")).toDouble() > 0);
        QCOMPARE(bodyEval(view, QStringLiteral("window.__kadd(4, 1, '<p>other body</p>', 0)")).toInt(), -2);
        QVERIFY(bodyEval(view, QStringLiteral("window.__kadd(5, 1, '<p>two</p>', 0)")).toDouble() > 0);
        QVERIFY(bodyEval(view, QStringLiteral("window.__kadd(5, 0, '<p>three</p>', 1)")).toDouble() > 0);
        QCOMPARE(bodyEval(view, QStringLiteral("document.getElementById('mgw').firstElementChild.children.length")).toInt(), 2);
        QCOMPARE(bodyEval(view, inner).toString(), QStringLiteral("one\n\ntwo\n\nthree"));
        // The last slice ended them.
        QCOMPARE(bodyEval(view, QStringLiteral("window.__kadd(5, 0, '<p>late</p>', 0)")).toInt(), -2);
        QVERIFY(bodyEval(view, QStringLiteral("window.__kswap('<div><p>again</p>', 6, ['div'])")).toDouble() > 0);
        bodyEval(view, QStringLiteral("window.__kstop()"));
        QCOMPARE(bodyEval(view, QStringLiteral("window.__kadd(6, 1, '<p>late</p>', 0)")).toInt(), -2);
        QCOMPARE(bodyEval(view, inner).toString(), QStringLiteral("again"));
    }

    // Remote pictures in every slice of a long body stay held back until "Show images".
    void imagesHeldBackAcrossSlices() {
        BodyTracker tracker;
        MailBodyView view(QStringLiteral("<p>first mail</p>"), {}, {});
        view.resize(600, 400);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        QString html = QStringLiteral("<div>");
        int images = 0;
        while (html.size() < 600 * 1024) {
            html += QStringLiteral("<div><p>Row %1: Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                                   "incididunt ut labore et dolore magna aliqua.</p>")
                        .arg(images);
            html += (images % 50 == 0 ? QStringLiteral("<img src=\"http://%1/img/%2.png\" width=\"20\" height=\"20\"></div>").arg(tracker.host()).arg(images)
                                      : QStringLiteral("</div>"));
            ++images;
        }
        html += QStringLiteral("</div>");
        view.setBody(html, {});
        QVERIFY(waitUntil([&view] { return view.isWhole(); }, 60000));
        QVERIFY(MailBodyView::sliceCalls(view.sanitized().html, 1).size() >= 3);
        const int expected = (images + 49) / 50;
        QCOMPARE(bodyEval(view, QStringLiteral("document.images.length")).toInt(), expected);
        QVERIFY(view.remoteBarShown());
        QCOMPARE(tracker.connections, 0);
        QVERIFY(view.blockedRequests() >= expected);
        // Shown: the body loads again as a document whose picture requests all pass the filter.
        view.allowRemote();
        QVERIFY(waitUntil([&view] { return view.isReady() && view.loads() == 2; }, 30000));
        QVERIFY(waitUntil([&tracker, expected] { return tracker.paths.size() == expected; }, 30000));
        for (const QString& p : std::as_const(tracker.paths)) QVERIFY2(p.startsWith(QStringLiteral("/img/")), qPrintable(p));
    }

    // The cleaned body is handed to the live document as one string literal, whatever it holds.
    void scriptStringLiteral_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes") << QStringLiteral("a\"b'c`d");
        QTest::newRow("backslashes") << QStringLiteral("\\\\\" \\u0022 \\");
        QTest::newRow("ends the call") << QStringLiteral("\");document.title='owned';(\"");
        QTest::newRow("line terminators") << (QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029) + QStringLiteral("c\nd\re\tf"));
        QTest::newRow("control characters") << (QString(QChar(0)) + QChar(1) + QChar(0x1f) + QChar(0x7f) + QStringLiteral("x"));
        QTest::newRow("script end") << QStringLiteral("</script><script>x()</script><!--");
        QTest::newRow("emoji and CJK") << QStringLiteral("\U0001F600 \u4e2d\u6587 \u00e9");
    }
    void scriptStringLiteral() {
        QFETCH(QString, text);
        const QString lit = MailBodyView::jsString(text);
        QCOMPARE(bodyLiteralEnd(lit), lit.size() - 1);
        QCOMPARE(bodyLiteralFault(lit), QString());
        bool ok = false;
        QCOMPARE(bodyLiteralValue(lit, &ok), text);
        QVERIFY(ok);
        const QString call = MailBodyView::swapCall(text);
        QVERIFY(call.startsWith(QStringLiteral("window.__kswap?window.__kswap(\"")));
        QVERIFY(call.endsWith(QStringLiteral("\"):-1")));
    }

    // Random strings of the characters that matter, unpaired surrogates among them.
    void scriptStringLiteralFuzz() {
        static const char16_t alphabet[] = {u'"',   u'\\', u'\'', u'\n', u'\r', u'\t', 0,      1,      0x1f,   0x7f,  0x2028,
                                            0x2029, 0xd83d, 0xde00, u'<', u'/',  u'a',  u'u', u'0', 0xe9, 0x4e2d, u' '};
        QRandomGenerator rng(91);
        for (int round = 0; round < 3000; ++round) {
            QString s;
            const int length = int(rng.bounded(48));
            for (int i = 0; i < length; ++i) s += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
            const QString lit = MailBodyView::jsString(s);
            QCOMPARE(bodyLiteralEnd(lit), lit.size() - 1);
            QCOMPARE(bodyLiteralFault(lit), QString());
            if (bodyHasLoneSurrogate(s)) continue;
            bool ok = false;
            QCOMPARE(bodyLiteralValue(lit, &ok), s);
            QVERIFY(ok);
        }
    }

    // Random mixes of the hostile mails and of text that would end the literal, put one after
    // another into the same view: nothing remote is asked for and nothing of the mail runs.
    void hostileSwapsFuzz() {
        BodyTracker tracker;
        MailBodyView view(QStringLiteral("<p>start</p>"), {}, {});
        view.resize(500, 400);
        view.show();
        QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
        QVERIFY(waitUntil([&view] { return bodyEval(view, QStringLiteral("document.readyState")).toString() == QStringLiteral("complete"); }, 10000));
        const QStringList endings{QStringLiteral("\");document.title='owned';(\""),
                                  QStringLiteral("\\\\\");document.title='owned';//"),
                                  QString(QChar(0x2028)) + QStringLiteral("\");document.title='owned';//"),
                                  QString(QChar(0xd800)) + QStringLiteral("\");document.title='owned';//"),
                                  QStringLiteral("<p>words</p>"), QStringLiteral("<br>"), QStringLiteral("</div></body></html>"),
                                  QStringLiteral("<!--"), QStringLiteral("<div id=\"mgw\">")};
        QRandomGenerator rng(9191);
        for (int round = 0; round < 12; ++round) {
            QString html = QStringLiteral("<p>round %1</p>").arg(round);
            const int parts = 2 + int(rng.bounded(5));
            for (int i = 0; i < parts; ++i)
                html += rng.bounded(2) ? bodyHostile(hostileCases().at(int(rng.bounded(int(hostileCases().size())))), tracker.host())
                                       : endings.at(int(rng.bounded(int(endings.size()))));
            view.setBody(html, {});
            QVERIFY(waitUntil([&view] { return view.isReady(); }, 10000));
            QCOMPARE(view.loads(), 1);
            QCOMPARE(view.swaps(), round + 1);
            QCOMPARE(bodyEval(view, QStringLiteral("document.querySelectorAll('script,iframe,object,embed,form,input,button,meta[http-equiv=refresh],link,base,svg,video').length")).toInt(), 0);
            bool numeric = false;
            bodyEval(view, QStringLiteral("document.title")).toString().toDouble(&numeric);
            QVERIFY2(numeric, qPrintable(html));
        }
        QTest::qWait(250);  // a fetch that must not come, as in nothingLoadsUntilShown
        QCOMPARE(tracker.connections, 0);
    }

private:
    QStringList opened;
};

QUILTA_TEST(MailBodyViewTest)
#include "test_mail_body.moc"
