// The mail body sanitiser: hostile mail cleaned, layout and text kept, CSS addresses, deep nesting
// and huge input.
#include "mail/core/mail_html_sanitizer.h"
#include "mail/mail_hostile_cases.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace lettra;

// Runs mail bodies through MailHtmlSanitizer::clean and single style texts through cleanCss, then
// checks both the text that comes out and the counters returned with it: remoteRefs, remoteImages,
// remoteMasks and truncated. Most slots are driven by tables whose rows hold an input and its
// expected output. The shared bodyViolation check returns an empty string when it finds nothing
// wrong. Remote pictures are counted in either mode, held or shown; the mode decides whether a
// remote mask's address stays in the output.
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
        // The widest candidate wins: 1200w is taken over 480w, whatever the order in the list.
        QTest::newRow("srcset widths") << "<img srcset=\"https://a.example/s.png 480w, https://a.example/l.png 1200w\">"
                                       << "https://a.example/l.png" << true;
        // A candidate without a descriptor counts as 1x, so the one marked 2x is better.
        QTest::newRow("srcset densities") << "<img srcset=\"https://a.example/a.png, https://a.example/a2.png 2x\">"
                                          << "https://a.example/a2.png" << true;
        QTest::newRow("picture source") << "<picture><source srcset=\"https://a.example/p.webp 1x, https://a.example/p2.webp 2x\"><img alt=\"y\"></picture>"
                                        << "https://a.example/p2.webp" << true;
        // A source of the picture's own is kept, and the candidates of the <picture> are not
        // looked at in its place.
        QTest::newRow("own src wins") << "<picture><source srcset=\"https://a.example/p.webp\"><img src=\"https://a.example/own.png\"></picture>"
                                      << "https://a.example/own.png" << true;
        // The comma inside the data address must not be taken for the end of a candidate, or the
        // address would be cut after "base64". The picture is inside the mail, so it does not
        // count as remote.
        QTest::newRow("data address with commas") << "<img srcset=\"data:image/png;base64,iVBORw0KGgo= 2x\">"
                                                  << "data:image/png;base64,iVBORw0KGgo=" << false;
        // An empty src column means that no src attribute may come out at all.
        QTest::newRow("script address dropped") << "<img srcset=\"javascript:alert(1) 2x\">" << "" << false;
    }
    void candidateSources() {
        QFETCH(QString, html);
        QFETCH(QString, src);
        QFETCH(bool, remote);
        const SanitizedMail m = MailHtmlSanitizer::clean(html);
        // The pattern ends in an equals sign and a quote, so it cannot match a srcset attribute by
        // accident.
        if (src.isEmpty()) QVERIFY2(!m.html.contains(QStringLiteral("src=\"")), qPrintable(m.html));
        else QVERIFY2(m.html.contains(QStringLiteral("src=\"") + src + QLatin1Char('"')), qPrintable(m.html));
        // A srcset left in the output would let the page choose an address that the source check
        // and the remote count did not cover.
        QVERIFY2(!m.html.contains(QStringLiteral("srcset")), qPrintable(m.html));
        QVERIFY2(!m.html.contains(QStringLiteral("javascript")), qPrintable(m.html));
        QCOMPARE(m.remoteRefs > 0, remote);
        // The list must hold the exact address that was written as the source; for the data and
        // script rows it must not hold it.
        QCOMPARE(m.remoteImages.contains(src), remote);
    }

    void hostileMailIsCleaned_data() {
        QTest::addColumn<int>("index");
        // Rows carry the index of the case, and the case's name becomes the row's name, so a
        // failure names the case.
        for (int i = 0; i < hostileCases().size(); ++i) QTest::newRow(hostileCases().at(i).name) << i;
    }
    void hostileMailIsCleaned() {
        QFETCH(int, index);
        const HostileCase& c = hostileCases().at(index);
        const QString html = bodyHostile(c, QStringLiteral("tracker.test:81"));
        const SanitizedMail out = MailHtmlSanitizer::clean(html);
        // Comparing with an empty string, instead of testing for emptiness, makes a failure print
        // the violation that was found.
        QCOMPARE(bodyViolation(out.html), QString());
        // Checked both ways: a case without remote content must not report any, or the reader
        // would be asked about pictures that do not exist.
        QCOMPARE(out.remoteRefs > 0, c.remote);
        // Cleaning is stable: what came out passes through unchanged in meaning.
        QCOMPARE(bodyViolation(MailHtmlSanitizer::clean(out.html).html), QString());
    }

    void keepsLayoutAndText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs") << "<p>a &amp; b</p><p>c</p>" << "<p>a &amp; b</p><p>c</p>";
        // The <tbody> that the input leaves out is added, as HTML parsing does, so it appears in
        // the expected text.
        QTest::newRow("table") << "<table width=\"600\" cellpadding=\"4\"><tr><td align=\"center\" bgcolor=\"#eeeeee\">x</td></tr></table>"
                               << "<table width=\"600\" cellpadding=\"4\"><tbody><tr><td align=\"center\" bgcolor=\"#eeeeee\">x</td></tr></tbody></table>";
        // Spaces around the address are trimmed and target is dropped, while the &amp; in the
        // query stays escaped on the way out.
        QTest::newRow("links") << "<a href=\" https://a.example/x?y=1&amp;z=2 \" target=\"_blank\">w</a><a href=\"mailto:b@c.example\">m</a>"
                               << "<a href=\"https://a.example/x?y=1&amp;z=2\">w</a><a href=\"mailto:b@c.example\">m</a>";
        QTest::newRow("protocol-relative link") << "<a href=\"//a.example/\">w</a>" << "<a href=\"https://a.example/\">w</a>";
        // Both elements become plain <div>s, which loses the open state and the two handlers but
        // leaves the body visible.
        QTest::newRow("details shown open, summary on its own line")
            << "<details ontoggle=\"x()\" open><summary onclick=\"y()\">details</summary>body</details>"
            << "<div><div>details</div>body</div>";
        QTest::newRow("data image") << "<img src=\"data:image/png;base64,AAAA\" alt=\"x\">" << "<img src=\"data:image/png;base64,AAAA\" alt=\"x\">";
        // A data address is not enough to be kept: the image type counts too, and for SVG the
        // whole <img> goes.
        QTest::newRow("svg data image dropped") << "<img src=\"data:image/svg+xml;base64,AAAA\">" << "";
        QTest::newRow("unknown wrapper unwrapped") << "<o:p><custom>text</custom></o:p>" << "text";
        // The @import goes and the rule after it stays. The newline before </style> is added by
        // the cleaner, so expected texts with a style block must include it.
        QTest::newRow("style block kept without import") << "<style>@import 'x.css'; p { color: red }</style><p>a</p>"
                                                         << "<style>p { color: red }\n</style><p>a</p>";
        // Attributes are written in double quotes whatever the input used, so a double quote
        // inside the value has to be escaped or it would end the attribute early.
        QTest::newRow("quotes escaped") << "<p title='a\"b'>x</p>" << "<p title=\"a&quot;b\">x</p>";
        QTest::newRow("empty") << "   " << "";
    }
    void keepsLayoutAndText() {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        // The output is compared character by character, so a change in attribute order or spacing
        // fails here even if the mail would look the same.
        QCOMPARE(MailHtmlSanitizer::clean(html).html, expected);
    }

    // A remote mask's picture is held back with the other remote pictures, and while it is the
    // mask is left out: a mask whose picture does not load hides the text under it.
    void cssAddresses_data() {
        // The remote column is the number of remote addresses collected, and masks is how many of
        // them belong to masks; a held mask is counted in both.
        QTest::addColumn<QString>("css");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("remote");
        QTest::addColumn<int>("masks");
        QTest::newRow("remote kept, counted") << "background:url('https://a.example/b.png')" << false
                                              << "background:url(\"https://a.example/b.png\")" << 1 << 0;
        // A mail has no base address to resolve "b.png" against, so the value becomes none and
        // nothing is counted.
        QTest::newRow("relative becomes none") << "background:url(b.png)" << false << "background:none" << 0 << 0;
        // In CSS \72 is the letter r, so this spells url. The whole style text is dropped, not
        // just the declaration.
        QTest::newRow("escape drops all") << "background:u\\72l(https://a.example/b.png)" << false << "" << 0 << 0;
        QTest::newRow("comment split") << "background:u/**/rl(https://a.example/b.png)" << false << "" << 0 << 0;
        QTest::newRow("binding") << "-moz-binding:url(x.xml#y)" << false << "" << 0 << 0;
        QTest::newRow("plain") << "color:#333; font-size:14px" << false << "color:#333; font-size:14px" << 0 << 0;
        // Only the address is replaced: the colour beside it stays, and the held picture is still
        // counted, so it can be offered to the reader.
        QTest::newRow("remote mask held") << "mask-image:url(https://a.example/m.png);color:red" << false
                                          << "mask-image:none;color:red" << 1 << 1;
        QTest::newRow("remote mask shown") << "mask-image:url(https://a.example/m.png);color:red" << true
                                           << "mask-image:url(\"https://a.example/m.png\");color:red" << 1 << 1;
        // The property is recognised whatever its letter case and with spaces around the colon,
        // and it is written back as it was spelled.
        QTest::newRow("webkit mask image held") << "-WebKit-Mask-Image : url('https://a.example/m.svg')" << false
                                                << "-WebKit-Mask-Image : none" << 1 << 1;
        // In a shorthand the address alone becomes none; the position, size and repeat after it
        // stay.
        QTest::newRow("mask shorthand held") << "mask: url(//a.example/m.png) center / contain no-repeat" << false
                                             << "mask: none center / contain no-repeat" << 1 << 1;
        QTest::newRow("webkit mask shorthand shown") << "-webkit-mask:url(//a.example/m.png) no-repeat" << true
                                                     << "-webkit-mask:url(\"https://a.example/m.png\") no-repeat" << 1 << 1;
        QTest::newRow("mask box image held") << "-webkit-mask-box-image:url(https://a.example/b.png) 30 fill" << false
                                             << "-webkit-mask-box-image:none 30 fill" << 1 << 1;
        // Layers are handled one by one: the gradient needs no loading and stays, and only the
        // second layer becomes none.
        QTest::newRow("second layer of a mask held") << "mask-image:linear-gradient(#000,#000),url(https://a.example/m.png)" << false
                                                     << "mask-image:linear-gradient(#000,#000),none" << 1 << 1;
        // A data picture needs no download, so it cannot fail to arrive and hide the text; it is
        // kept even while remote pictures are held.
        QTest::newRow("data mask kept") << "-webkit-mask-image:url(data:image/png;base64,AAAA)" << false
                                        << "-webkit-mask-image:url(\"data:image/png;base64,AAAA\")" << 0 << 0;
        // The semicolon in "image/png;base64" must not end the declaration. If it did, the
        // property that owns the second address could be misread and the mask missed.
        QTest::newRow("data background then remote mask")
            << "background:url('data:image/png;base64,AA');mask-image:url(https://a.example/m.png)" << false
            << "background:url(\"data:image/png;base64,AA\");mask-image:none" << 1 << 1;
        // The mask-size before it must not turn the next declaration into a mask: the background
        // is counted as remote, 1, but not as a mask, 0, and keeps its address.
        QTest::newRow("remote background beside a mask") << "mask-size:cover;background-image:url(https://a.example/b.png)" << false
                                                         << "mask-size:cover;background-image:url(\"https://a.example/b.png\")" << 1 << 0;
    }
    void cssAddresses() {
        QFETCH(QString, css);
        QFETCH(bool, shown);
        QFETCH(QString, expected);
        QFETCH(int, remote);
        QFETCH(int, masks);
        QStringList found;
        int foundMasks = 0;
        const auto images = shown ? MailHtmlSanitizer::RemoteImages::shown : MailHtmlSanitizer::RemoteImages::held;
        // The call returns the cleaned text and fills found and foundMasks through the pointers,
        // so both must be read after it.
        QCOMPARE(MailHtmlSanitizer::cleanCss(css, false, &found, images, &foundMasks), expected);
        QCOMPARE(found.size(), remote);
        QCOMPARE(foundMasks, masks);
    }

    // The same in whole bodies: style attributes and style sheets (a rule's selector may hold a
    // colon of its own); the mask counts as remote content, so the bar to show it is offered.
    void remoteMasksInBodies_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("attribute held") << "<p style=\"-webkit-mask-image:url(https://a.example/m.png)\">text</p>" << false
                                        << "<p style=\"-webkit-mask-image:none\">text</p>";
        // Inside a style attribute the quotes around the address are written as &quot;, while in a
        // style sheet they stay plain, as in the "sheet shown" row.
        QTest::newRow("attribute shown") << "<p style=\"-webkit-mask-image:url(https://a.example/m.png)\">text</p>" << true
                                         << "<p style=\"-webkit-mask-image:url(&quot;https://a.example/m.png&quot;)\">text</p>";
        // The colon in a:hover belongs to the selector. The property name has to be read after the
        // brace, or mask would not be recognised and the address would stay.
        QTest::newRow("sheet held") << "<style>a:hover{mask:url(https://a.example/m.png) center}p{color:red}</style><p>text</p>" << false
                                    << "<style>a:hover{mask:none center}p{color:red}\n</style><p>text</p>";
        QTest::newRow("sheet shown") << "<style>a:hover{mask:url(https://a.example/m.png) center}</style><p>text</p>" << true
                                     << "<style>a:hover{mask:url(\"https://a.example/m.png\") center}\n</style><p>text</p>";
    }
    void remoteMasksInBodies() {
        QFETCH(QString, html);
        QFETCH(bool, shown);
        const SanitizedMail out =
            MailHtmlSanitizer::clean(html, shown ? MailHtmlSanitizer::RemoteImages::shown : MailHtmlSanitizer::RemoteImages::held);
        QTEST(out.html, "expected");
        // The count is 1 in both modes: a mask that is shown is still reported, and one that is
        // held is reported although its address is gone from the HTML.
        QCOMPARE(out.remoteMasks, 1);
        QVERIFY(out.remoteRefs > 0);
    }

    void deepNestingAndHugeInput() {
        // Nesting a real mail can have is kept; below the writer's depth limit only the text
        // comes out, never a crash.
        for (const int depth : {200, 5000}) {
            QString deep;
            for (int i = 0; i < depth; ++i) deep += QStringLiteral("<div>");
            // The text and the script sit inside all the open <div>s, so the deep run shows that
            // text is kept and script removed even at the innermost level.
            deep += QStringLiteral("deep<script>x()</script>");
            const SanitizedMail out = MailHtmlSanitizer::clean(deep);
            QVERIFY(out.html.contains(QStringLiteral("deep")));
            // At most kMaxDepth - 1 <div>s are written. A depth of 200 has to come out whole,
            // which holds while kMaxDepth is above 200; a much lower limit would fail the first
            // run.
            QCOMPARE(out.html.count(QStringLiteral("<div>")), qMin(depth, MailHtmlSanitizer::kMaxDepth - 1));
            QCOMPARE(bodyViolation(out.html), QString());
        }
        // Each of these characters is one QChar but two bytes, so the input passes the limit in
        // bytes while having only about half that many characters. With a limit of 1000 it would
        // be 510 characters, or 1020 bytes, plus the tags. A limit counted in characters would not
        // report truncation here.
        QString big = QStringLiteral("<p>") + QString(MailHtmlSanitizer::kMaxInput / 2 + 10, QChar(0x00e9)) + QStringLiteral("</p>");
        QVERIFY(MailHtmlSanitizer::clean(big).truncated);
    }
};

QUILTA_TEST(MailSanitizerTest)
#include "test_mail_sanitizer.moc"
