// The message text markup: which runs a text gives, which link gets a preview, and that server
// text never turns into markup it did not ask for.
#include "support/test_registry.h"

#include "screens/chat/rich_text.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// One line per run: kind letter, text, and the target where there is one.
QString describe(const QList<RichSpan>& spans) {
    QStringList out;
    for (const RichSpan& s : spans) {
        QString kind;
        // Each kind has its own letter and there is no default, so a kind missing here would come
        // out as a bare bracket without a letter.
        switch (s.kind) {
        case RichSpan::Kind::Plain: kind = QStringLiteral("P"); break;
        case RichSpan::Kind::Highlight: kind = QStringLiteral("H"); break;
        case RichSpan::Kind::Link: kind = QStringLiteral("L"); break;
        case RichSpan::Kind::Image: kind = QStringLiteral("I"); break;
        case RichSpan::Kind::Bold: kind = QStringLiteral("B"); break;
        case RichSpan::Kind::Code: kind = QStringLiteral("C"); break;
        }
        // The target is added only when it is set, so a plain run reads P[see ] and a link reads
        // L[label]>address. Blanks inside the brackets belong to the run, and the single blank
        // between runs comes from the join below.
        out << kind + QLatin1Char('[') + s.text + QLatin1Char(']') + (s.target.isEmpty() ? QString() : QStringLiteral(">") + s.target);
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test pairs a slot with the _data slot of the same name and runs it once per row. The parsing
// rows compare whole run lists, so a changed split fails even when the visible text is the same.
class RichTextTest : public QObject {
    Q_OBJECT
private slots:
    void spans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<QString>("expected");
        // Single and double asterisks both give Bold, because RichSpan has no separate kind for
        // emphasis.
        QTest::newRow("bold, plain, emphasis drawn bold")
            << "**big** words *soft*" << "" << "B[big] P[ words ] B[soft]";
        QTest::newRow("bare link keeps its full stop as text")
            << "see https://a.test/x." << "" << "P[see ] L[https://a.test/x]>https://a.test/x P[.]";
        // The comma stays in the address because a letter follows it, while the marks at the very
        // end are cut off. They come back as two plain runs, ";" and ").", so merging neighbouring
        // plain runs would break this row.
        QTest::newRow("several trailing marks")
            << "go https://a.test/a,b;)." << "" << "P[go ] L[https://a.test/a,b]>https://a.test/a,b P[;] P[).]";
        QTest::newRow("link in parentheses")
            << "(https://a.test/x)" << "" << "P[(] L[https://a.test/x]>https://a.test/x P[)]";
        // A picture run carries no text, only its target. The ending is recognised in capitals and
        // with a query behind it, and the address itself is kept as written.
        QTest::newRow("picture address in capitals with a query")
            << "https://a.test/P.PNG?s=1" << "" << "I[]>https://a.test/P.PNG?s=1";
        // The alt text is dropped, so a bracketed picture gives the same kind of run as a bare
        // picture address.
        QTest::newRow("bracketed picture")
            << "![alt](https://a.test/p.jpg)" << "" << "I[]>https://a.test/p.jpg";
        QTest::newRow("bracketed link shows its label")
            << "[the doc](https://a.test/f.pdf)" << "" << "L[the doc]>https://a.test/f.pdf";
        // The whole heading becomes one bold run and the asterisks inside it disappear. The line
        // break goes to the plain run that follows, where "- " turns into a bullet.
        QTest::newRow("heading and list line")
            << "# Title **x**\n- item" << "" << "B[Title x] P[\n• item]";
        // Only the dashes go. The breaks on both sides stay, which leaves an empty line between a
        // and b.
        QTest::newRow("rule lines vanish")
            << "a\n---\nb" << "" << "P[a\n\nb]";
        QTest::newRow("leading asterisk without block marks stays")
            << "* not a list" << "" << "P[* not a list]";
        QTest::newRow("asterisks inside code")
            << "run `a*b*c` now" << "" << "P[run ] C[a*b*c] P[ now]";
        QTest::newRow("mention is plain text")
            << "@ana see this" << "" << "P[@ana see this]";
        // Tags and entities come through letter by letter. Even &amp; is not decoded, since the
        // text is never read as HTML.
        QTest::newRow("markup-looking server text is plain")
            << "<b>x</b> &amp; <a href=\"y\">z</a>" << "" << "P[<b>x</b> &amp; <a href=\"y\">z</a>]";
        QTest::newRow("highlight ignores case and keeps the text's letters")
            << "Hello WORLD world" << "world" << "P[Hello ] H[WORLD] P[ ] H[world]";
        // Only plain stretches are searched for the highlight, so the bold "world" stays one B run
        // and just the second one is marked.
        QTest::newRow("highlight not inside bold")
            << "**world** world" << "world" << "B[world] P[ ] H[world]";
        QTest::newRow("highlight after a link's cut-off mark")
            << "https://a.test/x. ok" << "ok" << "L[https://a.test/x]>https://a.test/x P[.] P[ ] H[ok]";
        // The second and third asterisks pair up around "half ", which leaves the first one as
        // text. A backtick without a partner also stays as text.
        QTest::newRow("unclosed markup")
            << "**half *open `tick" << "" << "P[*] B[half ] P[open `tick]";
        // Empty text gives no run at all, not one empty plain run, which would show as P[].
        QTest::newRow("empty") << "" << "" << "";
    }
    void spans() {
        QFETCH(QString, text);
        QFETCH(QString, highlight);
        QFETCH(QString, expected);
        QCOMPARE(describe(richSpans(text, highlight)), expected);
    }

    void highlightRunsStayInsideTheirStretch() {
        // Characters whose lower-case form is longer must not shift the runs.
        const QString text = QStringLiteral("İstanbul and ISTANBUL");
        QString joined;
        for (const RichSpan& s : richSpans(text, QStringLiteral("istanbul"))) joined += s.text;
        // The dotted capital İ becomes two code units in lower case, so positions taken from a
        // lowered copy would be off by one in the original. Joining the runs must give back the
        // exact text, with nothing lost or repeated.
        QCOMPARE(joined, text);
    }

    void firstLinkPicks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");  // "-" for none
        QTest::newRow("bare link without its full stop") << "go https://a.test/x." << "https://a.test/x";
        QTest::newRow("picture address skipped") << "pic https://a.test/P.JPG?s=1" << "-";
        // The search goes on past a picture address instead of ending with no link.
        QTest::newRow("first non-picture wins") << "https://a.test/p.png and https://b.test" << "https://b.test";
        // The target decides here, not the label: an address ending in .png is skipped even when
        // it is written as an ordinary bracketed link.
        QTest::newRow("bracketed picture target never previewed") << "[doc](https://a.test/p.png)" << "-";
        QTest::newRow("bracketed document") << "[doc](https://a.test/f.pdf)" << "https://a.test/f.pdf";
        QTest::newRow("inline picture then link") << "![x](https://a.test/y) https://c.test/z" << "https://c.test/z";
        QTest::newRow("emphasis only") << "**bold** *em* `code`" << "-";
        QTest::newRow("no scheme") << "www.a.test" << "-";
        QTest::newRow("empty") << "" << "-";
    }
    void firstLinkPicks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QString> link = firstLink(text);
        // No link is turned into "-", so one string comparison covers both outcomes.
        QCOMPARE(link.value_or(QStringLiteral("-")), expected);
    }

    void documentKeepsServerTextPlain() {
        QTextDocument doc;
        // If the document parsed this as HTML, the tags would vanish from its plain text and the
        // img would become a picture object. The bold run and the link beside them show that the
        // supported markup still works.
        const QString text = QStringLiteral("<b>x</b> <img src=\"file:///etc/passwd\"> **y** https://a.test/q");
        RichStyle style{QFont(), Qt::black, Qt::blue, 1.35};
        fillRichDocument(doc, richSpans(text), style);
        QCOMPARE(doc.toPlainText(), QStringLiteral("<b>x</b> <img src=\"file:///etc/passwd\"> y https://a.test/q"));
        // only the bold run is bold and only the link carries an anchor
        int boldChars = 0;
        QStringList anchors;
        // A fragment is a stretch of one character format inside a block, so the formats can only
        // be checked by walking both levels.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (f.charFormat().fontWeight() >= QFont::DemiBold) boldChars += f.length();
                if (f.charFormat().isAnchor()) anchors << f.charFormat().anchorHref();
            }
        }
        // Only the "y" between the double asterisks counts. A <b> taken as markup would make the
        // "x" bold as well and give 2.
        QCOMPARE(boldChars, 1);
        QCOMPARE(anchors, QStringList{QStringLiteral("https://a.test/q")});
    }

    void hugeAndOddTextsDoNotBreak() {
        // A very long run of asterisks is hard on code that looks for pairs, and the long address
        // follows straight after it. The test asks only that parsing ends and gives some text, not
        // for a certain split.
        const QString huge = QString(200000, QLatin1Char('*')) + QStringLiteral("https://") + QString(5000, QLatin1Char('a'));
        QString joined;
        for (const RichSpan& s : richSpans(huge)) joined += s.text;
        QVERIFY(!joined.isEmpty());
        // A string holding one null character has length 1, so it is not empty text and must give
        // one run.
        QVERIFY(richSpans(QString(QChar(0))).size() == 1);
        // An empty label with a bare scheme and no host gives no link to preview.
        QVERIFY(!firstLink(QStringLiteral("[](https://)")).has_value());
    }
};

QUILTA_TEST(RichTextTest)
#include "test_rich_text.moc"
