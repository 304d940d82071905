// The composer's models without pixels: recipients (parse, commit, header and its quoting) and
// the rich body (HTML out and in, pending styles, lists, links).
#include "mail/widgets/recipient_controller.h"
#include "mail/widgets/rich_body_controller.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using lettra::Recipient;
using lettra::RecipientController;
using lettra::RichBodyController;

// Pins down how typed or pasted text becomes recipients and goes back into a header. Qt Test pairs
// each slot with the `_data` slot of the same name and runs it once per row, and the controllers
// are locals, so no row inherits recipients from another.
class MailRecipientsTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("name and address") << "Dud Ivo <dud@b.test>" << true << "dud@b.test" << "Dud Ivo";
        QTest::newRow("quoted name") << "\"Dud Ivo\" <dud@b.test>" << true << "dud@b.test" << "Dud Ivo";
        QTest::newRow("brackets alone") << "<a@b.test>" << true << "a@b.test" << "";
        QTest::newRow("blanks around") << "   a@b.test  " << true << "a@b.test" << "";
        QTest::newRow("no at sign") << "nope" << false << "" << "";
        QTest::newRow("empty") << "  " << false << "" << "";
        // The comma sits inside quotes, so it belongs to the name and does not separate two
        // recipients.
        QTest::newRow("quoted name with comma") << "\"Silva, Ana\" <ana@b.test>" << true << "ana@b.test" << "Silva, Ana";
        // Backslash escapes are undone while parsing: `\"A\"` inside the quoted name comes back as
        // plain `"A"`.
        QTest::newRow("escaped quote") << "\"Ana \\\"A\\\" S\" <ana@b.test>" << true << "ana@b.test" << "Ana \"A\" S";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const std::optional<Recipient> r = Recipient::parse(text);
        QCOMPARE(r.has_value(), ok);
        // Rejected text yields an empty optional, so the field checks below must not dereference
        // it.
        if (!ok) return;
        QFETCH(QString, email);
        QFETCH(QString, name);
        QCOMPARE(r->email, email);
        QCOMPARE(r->name, name);
        QVERIFY(!r->hasAvatar);
    }

    void commitPending_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QStringList>("refused");
        // Both `;` and `,` separate entries. The two good addresses become chips, while the two
        // bad ones stay in the input, rejoined with ", ", and are also returned. The second chip
        // reads "Dud" because `shown()` prefers the name to the address.
        QTest::newRow("pasted mix") << "" << "a@x.test; Dud <b@x.test>, nope, c@localhost"
                                    << QStringList{"a@x.test", "Dud"} << "nope, c@localhost" << QStringList{"nope", "c@localhost"};
        // Addresses are matched without regard to case. A duplicate is dropped silently: it adds
        // no chip, is not reported as refused and does not stay in the input.
        QTest::newRow("duplicate in capitals") << "a@x.test" << "A@X.TEST," << QStringList{"a@x.test"} << "" << QStringList{};
        // Blank input is neither refused nor cleared; the three spaces stay as typed.
        QTest::newRow("only blanks") << "" << "   " << QStringList{} << "   " << QStringList{};
        QTest::newRow("domain without dot") << "" << "bob@host" << QStringList{} << "bob@host" << QStringList{"bob@host"};
    }
    void commitPending() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QStringList, chips);
        QFETCH(QString, left);
        QFETCH(QStringList, refused);
        RecipientController c(start);
        int notified = 0;
        // Connected after construction, so recipients taken from `start` are not counted.
        connect(&c, &RecipientController::changed, this, [&notified] { ++notified; });
        c.setInput(typed);
        QCOMPARE(c.commitPending(), refused);
        QStringList shown;
        for (const Recipient& r : c.recipients()) shown << r.shown();
        QCOMPARE(shown, chips);
        QCOMPARE(c.input(), left);
        // One commit signals at most once, and only if it added a chip. "pasted mix" adds two
        // chips and gives 1; the duplicate row still has its single starting chip, so 1 > 1 fails
        // and gives 0.
        QCOMPARE(notified, chips.size() > (start.isEmpty() ? 0 : 1) ? 1 : 0);
    }

    void headers() {
        RecipientController c(QStringLiteral("Silva, Dud <b@x.test>"));
        QCOMPARE(c.recipients().size(), 1);
        QCOMPARE(c.recipients().first().name, QStringLiteral("Dud"));
        c.setInput(QStringLiteral("bo"));
        // Uncommitted input is appended as typed, even though "bo" is not a valid address.
        QCOMPARE(c.headerWithPending(), QStringLiteral("Dud <b@x.test>, bo"));
        QVERIFY(!c.isEmpty());
        RecipientController empty{QString()};
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.headerWithPending(), QString());
    }

    // Names holding separators are quoted and read back whole; CR and LF never reach a header.
    void headerRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "Ana Silva" << "Ana Silva <a@x.test>" << "Ana Silva";
        QTest::newRow("comma") << "Silva, Ana" << "\"Silva, Ana\" <a@x.test>" << "Silva, Ana";
        QTest::newRow("angle") << "Ana <boss>" << "\"Ana <boss>\" <a@x.test>" << "Ana <boss>";
        QTest::newRow("quote") << "Ana \"A\"" << "\"Ana \\\"A\\\"\" <a@x.test>" << "Ana \"A\"";
        QTest::newRow("line break") << "Ana\r\nBcc: x@y.test" << "Ana\"Bcc: x@y.test\" <a@x.test>" << "";
    }
    void headerRoundTrip() {
        QFETCH(QString, name);
        QFETCH(QString, header);
        QFETCH(QString, readBack);
        const Recipient r{QStringLiteral("a@x.test"), name, false};
        const QString h = r.header();
        QVERIFY(!h.contains(QLatin1Char('\r')) && !h.contains(QLatin1Char('\n')));
        // Rows with an empty `readBack` skip the exact comparisons and are held only to the
        // line-break check, the count and the address.
        if (!readBack.isEmpty()) QCOMPARE(h, header);
        RecipientController c;
        c.addHeader(h + QStringLiteral(", b@x.test"));
        QCOMPARE(c.recipients().size(), 2);
        QCOMPARE(c.recipients().first().email, QStringLiteral("a@x.test"));
        if (!readBack.isEmpty()) QCOMPARE(c.recipients().first().name, readBack);
    }
};

// Exercises the rich body, where the text, its style flags and its links run in parallel, indexed
// by character position. Flag 1 is bold and 2 is italic. Tests set text with a selection, apply a
// style, link or list, then check the arrays or the HTML made from them.
class MailRichBodyTest : public QObject {
    Q_OBJECT

    static void type(RichBodyController& b, const QString& text) {
        // A negative selection base means no caret is set, so the text goes at the end.
        const int at = b.selectionBase() < 0 ? int(b.text().size()) : b.selectionBase();
        QString t = b.text();
        t.insert(at, text);
        // The controller gets the whole new text plus the caret after the insertion, not the
        // keystroke, so it has to work out for itself which characters are new and how to style
        // them.
        b.setValue(t, at + int(text.size()), at + int(text.size()));
    }

private slots:
    void toHtml_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("blank") << "  \n " << "";
        QTest::newRow("two lines") << "a\nb" << "a<br>b";
        QTest::newRow("numbered") << "1. x\n2. y" << "<ol><li>x</li><li>y</li></ol>";
        // Typed numbers only mark the lines as list items; 3 and 7 are not carried into the HTML.
        QTest::newRow("typed numbers") << "3. a\n7. b" << "<ol><li>a</li><li>b</li></ol>";
        QTest::newRow("bullets after text") << "Hello\n\u2022 a\n\u2022 b" << "Hello<br><ul><li>a</li><li>b</li></ul>";
        // Digits, a dot and a blank at the line start count as a list marker whatever the number,
        // so "2024" is absent from the output.
        QTest::newRow("year line") << "2024. was good" << "<ol><li>was good</li></ol>";
        QTest::newRow("escaping") << "a<b> & \"c\" 'd'" << "a&lt;b&gt; &amp; &quot;c&quot; &#39;d&#39;";
    }
    void toHtml() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        RichBodyController b;
        b.setValue(text, int(text.size()), int(text.size()));
        QCOMPARE(b.toHtml(), html);
    }

    void setHtml_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("images");
        QTest::newRow("paragraphs") << "<p>Hi <b>you</b></p><p>there</p>" << "Hi you\nthere" << false;
        // An `<li>` left open ends where the next one starts.
        QTest::newRow("ordered") << "<ol><li>a<li>b</ol>" << "1. a\n2. b" << false;
        QTest::newRow("image") << "<img src=x>" << "" << true;
        // Raw newlines count as line breaks here, and a run of four shrinks to two, which is one
        // empty line.
        QTest::newRow("many breaks") << "a\n\n\n\nb" << "a\n\nb" << false;
        // Blanks and breaks are trimmed at the end only; the leading newline and space survive.
        QTest::newRow("trailing") << "\n a<br><br> " << "\n a" << false;
        QTest::newRow("comment stays") << "<!-- x -->y" << "<!-- x -->y" << false;
        QTest::newRow("script gone") << "a<script>alert(1)</script><STYLE>p{}</STYLE>b" << "ab" << false;
        // Entities are decoded exactly once: `&amp;lt;` becomes the text `&lt;`, not `<`.
        QTest::newRow("entities") << "&amp;lt; &nbsp;&quot;" << "&lt;  \"" << false;
    }
    void setHtml() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(bool, images);
        RichBodyController b;
        QCOMPARE(b.setHtml(html), images);
        QCOMPARE(b.text(), text);
        // There must be one flag per character, or styles would drift away from their text.
        QCOMPARE(b.flags().size(), text.size());
        QCOMPARE(b.selectionBase(), int(text.size()));
    }

    void boldFlagsFromHtml() {
        RichBodyController b;
        b.setHtml(QStringLiteral("<p>Hi <b>you</b></p>"));
        QCOMPARE(b.flags().mid(0, 3), (QVector<int>{0, 0, 0}));
        QCOMPARE(b.flags().mid(3, 3), (QVector<int>{1, 1, 1}));
        // The stray `</b>` must not cancel the bold opened after it, and `</strong>` must not end
        // the outer `<b>`, so all three characters of "x y" stay bold.
        b.setHtml(QStringLiteral("</b><b><strong>x</strong> y</b>"));
        QCOMPARE(b.flags(), (QVector<int>{1, 1, 1}));
    }

    // Links holding "&" and quotes come back with the same target however often they go round.
    void linkRoundTrip_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("ampersand") << "https://x.test/?a=1&b=2";
        // Unless `&` is escaped when written, this target would be read back with `<` in place of
        // `&lt;`.
        QTest::newRow("entity-looking") << "https://x.test/?q=&lt;";
        QTest::newRow("double quote") << "https://x.test/\"q\"";
    }
    void linkRoundTrip() {
        QFETCH(QString, url);
        RichBodyController b;
        b.setValue(QStringLiteral("see docs"), 4, 8);
        b.toggle(1);
        b.applyLink(url);
        const QString html = b.toHtml();
        RichBodyController again;
        again.setHtml(html);
        QCOMPARE(again.text(), QStringLiteral("see docs"));
        // Positions 4 to 7 hold "docs", so 5 lies inside the link and 3 is the blank before it.
        QCOMPARE(again.links().at(5), url);
        QCOMPARE(again.links().at(3), QString());
        QCOMPARE(again.flags().at(5), 1);
        // Writing the reloaded body again must give identical HTML, so repeated saving does not
        // pile up escapes.
        QCOMPARE(again.toHtml(), html);
        // A bare quote would end the href attribute early.
        QVERIFY(!html.contains(QStringLiteral("/\"q")));
    }

    void pendingBoldSurvivesCaretMoves() {
        RichBodyController b;
        b.setValue(QStringLiteral("plain "), 6, 6);
        // With nothing selected, the toggle changes no character; it is held as a pending style
        // for the next typing.
        b.toggle(1);
        b.setSelection(2, 2);
        b.setSelection(6, 6);
        QCOMPARE(b.styleAtCursor(), 1);
        type(b, QStringLiteral("abc"));
        QCOMPARE(b.flags().mid(6), (QVector<int>{1, 1, 1}));
        type(b, QStringLiteral("d"));
        QCOMPARE(b.flags().last(), 1);  // typing after bold continues bold
        // -1 means no style is pending; the typed text has used it up.
        QCOMPARE(b.pendingFlags(), -1);
    }

    void typingNextToLinkDoesNotExtendIt() {
        RichBodyController b;
        b.setValue(QStringLiteral("go"), 0, 2);
        b.applyLink(QStringLiteral("https://x.test"));
        b.setSelection(2, 2);
        // Unlike bold, a link is not continued by text typed at its end: "!" lands at index 2
        // without a target.
        type(b, QStringLiteral("!"));
        QCOMPARE(b.links().at(1), QStringLiteral("https://x.test"));
        QCOMPARE(b.links().at(2), QString());
    }

    void toggleOverSelection() {
        RichBodyController b;
        b.setValue(QStringLiteral("abcd"), 0, 2);
        b.toggle(2);
        b.setSelection(0, 4);
        QCOMPARE(b.styleAtCursor(), 0);  // mixed: not italic
        // A mixed selection is first made italic throughout, not inverted per character; only the
        // next toggle, on a uniform selection, removes it.
        b.toggle(2);
        QCOMPARE(b.flags(), (QVector<int>{2, 2, 2, 2}));
        b.toggle(2);
        QCOMPARE(b.flags(), (QVector<int>{0, 0, 0, 0}));
    }

    void lists_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QString>("result");
        QTest::newRow("bullets on") << "a\nb\nc" << 0 << 5 << false << "\u2022 a\n\u2022 b\n\u2022 c";
        QTest::newRow("bullets off") << "\u2022 a\n\u2022 b" << 0 << 7 << false << "a\nb";
        // Switching list kind replaces the old markers instead of stacking new ones in front of
        // them.
        QTest::newRow("bullets to numbers") << "\u2022 a\n\u2022 b\n\u2022 c" << 0 << 11 << true << "1. a\n2. b\n3. c";
        // The selection starts at 5, the first character of "y", so the "4." line lies outside it,
        // yet numbering carries on from it with 5 and 6.
        QTest::newRow("continues below 4.") << "4. x\ny\nz" << 5 << 8 << true << "4. x\n5. y\n6. z";
    }
    void lists() {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, ordered);
        QFETCH(QString, result);
        RichBodyController b;
        b.setValue(text, from, to);
        b.toggleList(ordered);
        QCOMPARE(b.text(), result);
        // Adding or removing markers changes the text length, and the flags have to follow it.
        QCOMPARE(b.flags().size(), result.size());
    }

    void clearFormatWholeBody() {
        RichBodyController b;
        b.setHtml(QStringLiteral("<ul><li><b>a</b></li></ul><a href=\"https://x.test\">l</a>"));
        // A bare caret, with no selection, makes `clearFormat` act on the whole body: bullet, bold
        // and link all go.
        b.setSelection(1, 1);
        b.clearFormat();
        QCOMPARE(b.text(), QStringLiteral("a\nl"));
        QCOMPARE(b.toHtml(), QStringLiteral("a<br>l"));
    }

    void runsMergeEqualLook() {
        RichBodyController b;
        b.setValue(QStringLiteral("plain text"), 0, 0);
        QCOMPARE(b.runs(0, 10).size(), 1);
        b.setValue(QStringLiteral("plain text"), 0, 5);
        b.toggle(1);
        // The last two arguments mark the span being composed. Bold covers 0–5 and composing 7–9,
        // so the runs are "plain", " t", "ex" and "t"; the third is underlined though no underline
        // was set.
        const QList<lettra::BodyRun> runs = b.runs(0, 10, 7, 9);
        QCOMPARE(runs.size(), 4);
        QVERIFY(runs.at(0).bold());
        QVERIFY(runs.at(2).composing && runs.at(2).underline());
    }
};

// Because these `Q_OBJECT` classes live in a .cpp, the .moc include below is needed to supply
// their meta-object code.
QUILTA_TEST(MailRecipientsTest)
QUILTA_TEST(MailRichBodyTest)
#include "test_mail_compose_models.moc"
