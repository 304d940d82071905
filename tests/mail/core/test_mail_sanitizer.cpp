// The mail body sanitiser: hostile mail cleaned, layout and text kept, CSS addresses, deep nesting
// and huge input.
#include "mail/core/mail_html_sanitizer.h"
#include "mail/mail_hostile_cases.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace lettra;

class MailSanitizerTest : public QObject {
    Q_OBJECT
private slots:
    // Pictures given only by candidates (their srcset, or their <picture>'s <source>) take the
    // best candidate as their source, checked like any source and counted as remote content
    // (so they load only after "Show images", as every remote picture).
    void candidateSources_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("src");
        QTest::addColumn<bool>("remote");
        QTest::newRow("srcset widths") << "<img srcset=\"https://a.example/s.png 480w, https://a.example/l.png 1200w\">"
                                       << "https://a.example/l.png" << true;
        QTest::newRow("srcset densities") << "<img srcset=\"https://a.example/a.png, https://a.example/a2.png 2x\">"
                                          << "https://a.example/a2.png" << true;
        QTest::newRow("picture source") << "<picture><source srcset=\"https://a.example/p.webp 1x, https://a.example/p2.webp 2x\"><img alt=\"y\"></picture>"
                                        << "https://a.example/p2.webp" << true;
        QTest::newRow("own src wins") << "<picture><source srcset=\"https://a.example/p.webp\"><img src=\"https://a.example/own.png\"></picture>"
                                      << "https://a.example/own.png" << true;
        QTest::newRow("data address with commas") << "<img srcset=\"data:image/png;base64,iVBORw0KGgo= 2x\">"
                                                  << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("script address dropped") << "<img srcset=\"javascript:alert(1) 2x\">" << "" << false;
    }
    void candidateSources() {
        QFETCH(QString, html);
        QFETCH(QString, src);
        QFETCH(bool, remote);
        const SanitizedMail m = MailHtmlSanitizer::clean(html);
        if (src.isEmpty()) QVERIFY2(!m.html.contains(QStringLiteral("src=\"")), qPrintable(m.html));
        else QVERIFY2(m.html.contains(QStringLiteral("src=\"") + src + QLatin1Char('"')), qPrintable(m.html));
        QVERIFY2(!m.html.contains(QStringLiteral("srcset")), qPrintable(m.html));
        QVERIFY2(!m.html.contains(QStringLiteral("javascript")), qPrintable(m.html));
        QCOMPARE(m.remoteRefs > 0, remote);
        QCOMPARE(m.remoteImages.contains(src), remote);
    }

    void hostileMailIsCleaned_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < hostileCases().size(); ++i) QTest::newRow(hostileCases().at(i).name) << i;
    }
    void hostileMailIsCleaned() {
        QFETCH(int, index);
        const HostileCase& c = hostileCases().at(index);
        const QString html = bodyHostile(c, QStringLiteral("tracker.test:81"));
        const SanitizedMail out = MailHtmlSanitizer::clean(html);
        QCOMPARE(bodyViolation(out.html), QString());
        QCOMPARE(out.remoteRefs > 0, c.remote);
        // Cleaning is stable: what came out passes through unchanged in meaning.
        QCOMPARE(bodyViolation(MailHtmlSanitizer::clean(out.html).html), QString());
    }

    void keepsLayoutAndText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs") << "<p>a &amp; b</p><p>c</p>" << "<p>a &amp; b</p><p>c</p>";
        QTest::newRow("table") << "<table width=\"600\" cellpadding=\"4\"><tr><td align=\"center\" bgcolor=\"#eeeeee\">x</td></tr></table>"
                               << "<table width=\"600\" cellpadding=\"4\"><tbody><tr><td align=\"center\" bgcolor=\"#eeeeee\">x</td></tr></tbody></table>";
        QTest::newRow("links") << "<a href=\" https://a.example/x?y=1&amp;z=2 \" target=\"_blank\">w</a><a href=\"mailto:b@c.example\">m</a>"
                               << "<a href=\"https://a.example/x?y=1&amp;z=2\">w</a><a href=\"mailto:b@c.example\">m</a>";
        QTest::newRow("protocol-relative link") << "<a href=\"//a.example/\">w</a>" << "<a href=\"https://a.example/\">w</a>";
        QTest::newRow("details shown open, summary on its own line")
            << "<details ontoggle=\"x()\" open><summary onclick=\"y()\">details</summary>body</details>"
            << "<div><div>details</div>body</div>";
        QTest::newRow("data image") << "<img src=\"data:image/png;base64,AAAA\" alt=\"x\">" << "<img src=\"data:image/png;base64,AAAA\" alt=\"x\">";
        QTest::newRow("svg data image dropped") << "<img src=\"data:image/svg+xml;base64,AAAA\">" << "";
        QTest::newRow("unknown wrapper unwrapped") << "<o:p><custom>text</custom></o:p>" << "text";
        QTest::newRow("style block kept without import") << "<style>@import 'x.css'; p { color: red }</style><p>a</p>"
                                                         << "<style>p { color: red }\n</style><p>a</p>";
        QTest::newRow("quotes escaped") << "<p title='a\"b'>x</p>" << "<p title=\"a&quot;b\">x</p>";
        QTest::newRow("empty") << "   " << "";
    }
    void keepsLayoutAndText() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(MailHtmlSanitizer::clean(html).html, expected);
    }

    void cssAddresses_data() {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("remote");
        QTest::newRow("remote kept, counted") << "background:url('https://a.example/b.png')" << "background:url(\"https://a.example/b.png\")" << 1;
        QTest::newRow("relative becomes none") << "background:url(b.png)" << "background:none" << 0;
        QTest::newRow("escape drops all") << "background:u\\72l(https://a.example/b.png)" << "" << 0;
        QTest::newRow("comment split") << "background:u/**/rl(https://a.example/b.png)" << "" << 0;
        QTest::newRow("binding") << "-moz-binding:url(x.xml#y)" << "" << 0;
        QTest::newRow("plain") << "color:#333; font-size:14px" << "color:#333; font-size:14px" << 0;
    }
    void cssAddresses() {
        QFETCH(QString, css);
        QFETCH(QString, expected);
        QFETCH(int, remote);
        QStringList found;
        QCOMPARE(MailHtmlSanitizer::cleanCss(css, false, &found), expected);
        QCOMPARE(found.size(), remote);
    }

    void deepNestingAndHugeInput() {
        // Nesting a real mail can have is kept; below the writer's depth limit only the text
        // comes out, never a crash.
        for (const int depth : {200, 5000}) {
            QString deep;
            for (int i = 0; i < depth; ++i) deep += QStringLiteral("<div>");
            deep += QStringLiteral("deep<script>x()</script>");
            const SanitizedMail out = MailHtmlSanitizer::clean(deep);
            QVERIFY(out.html.contains(QStringLiteral("deep")));
            QCOMPARE(out.html.count(QStringLiteral("<div>")), qMin(depth, MailHtmlSanitizer::kMaxDepth - 1));
            QCOMPARE(bodyViolation(out.html), QString());
        }
        QString big = QStringLiteral("<p>") + QString(MailHtmlSanitizer::kMaxInput / 2 + 10, QChar(0x00e9)) + QStringLiteral("</p>");
        QVERIFY(MailHtmlSanitizer::clean(big).truncated);
    }
};

QUILTA_TEST(MailSanitizerTest)
#include "test_mail_sanitizer.moc"
