// The mail utilities and the module's message bar.
#include "core/base/clock.h"
#include "core/text/app_lang.h"
#include "mail/core/api_error.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "core/net/api_exception.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace lettra;

// Runs the mail helpers for text, sizes, addresses, colours, errors and dates over small inputs,
// then drives the shared message bar through its queue. Most checks come in pairs: a slot ending
// in _data fills a table, and Qt Test runs the slot of the same name without that ending once for
// each row. The two halves are tied by column name and type, which are matched only at run time,
// so a renamed column must change in both. The language test and the message bar test work on
// process-wide state, so the order of their set-up and restoring steps matters.
class MailUtilTest : public QObject {
    Q_OBJECT
private slots:
    void htmlToText_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::newRow("paragraphs and style") << "<p>One</p><style>p{color:red}</style><p>Two</p>" << "One\nTwo";
        // Five closing tags in a row leave one empty line, not five line breaks.
        QTest::newRow("five divs") << "A</div></div></div></div></div>B" << "A\n\nB";
        QTest::newRow("breaks") << "a<br>b<BR/>c<br />d" << "a\nb\nc\nd";
        QTest::newRow("script removed") << "<SCRIPT type=x>alert(1)</script>ok" << "ok";
        // The ampersand has to be decoded before the angle brackets: "&amp;lt;" becomes "&lt;" and
        // then "<". In the other order the result would stop at "&lt;".
        QTest::newRow("entities in order") << "&amp;lt;b&amp;gt; &quot;x&quot; &#39;y&#39;&nbsp;z" << "<b> \"x\" 'y' z";
        QTest::newRow("trimmed") << "  \n<p> hi </p>\n " << "hi";
        // The name sits in an inline span, whose closing tag breaks no line, so the opening tag of
        // the inner div has to do it. Otherwise "Demo User" and "Operations lead" would run
        // together.
        QTest::newRow("block opening after text") << "<div><span style=\"display:inline-block\">Demo User</span><div style=\"margin:0\">Operations lead<br>demo@x.test</div></div>"
                                                   << "Demo User\nOperations lead\ndemo@x.test";
        // A closing tag followed directly by an opening one counts as a single break, so no empty
        // line appears between a and b.
        QTest::newRow("blocks in a row, one line each") << "<div>a</div><div>b</div><p>c</p>" << "a\nb\nc";
    }
    void htmlToText() {
        QFETCH(QString, html);
        // Inside the class the slot's own name hides the free function, so the namespace must be
        // written out.
        QTEST(lettra::htmlToText(html), "text");
    }

    // The ampersand must not be escaped after the other characters, or "<" would become "&lt;" and
    // then "&amp;lt;".
    void escape() { QCOMPARE(escapeHtml(QStringLiteral("<a href=\"x\">'&'</a>")), QStringLiteral("&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;")); }

    void humanBytes_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // 102400 / 1024 is 100, shown without a decimal, while smaller values such as 1.5 keep
        // one.
        QTest::newRow("102400") << qint64(102400) << "100 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        // TB is the largest unit, so 5 * 1024 TB stays 5120 TB. The cast on the first factor keeps
        // the whole product in 64 bits.
        QTest::newRow("beyond TB") << qint64(5) * 1024 * 1024 * 1024 * 1024 * 1024 << "5120 TB";
    }
    void humanBytes() {
        QFETCH(qint64, n);
        QTEST(lettra::humanBytes(n), "text");
    }

    void emails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("sub-domain") << " ana@mail.example.com " << true;
        QTest::newRow("no dot") << "ana@localhost" << false;
        QTest::newRow("two at") << "a@b@c.d" << false;
        QTest::newRow("blank inside") << "a b@c.d" << false;
    }
    void emails() {
        QFETCH(QString, text);
        QTEST(looksLikeEmail(text), "ok");
    }

    void initials_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("blank") << "   " << "?";
        QTest::newRow("one word") << "maria" << "MA";
        QTest::newRow("one letter") << "m" << "M";
        // Only the part before the @ counts, and its dot separates words: ana and souza give AS.
        QTest::newRow("dotted address") << "ana.souza@x.test" << "AS";
        // The initials come from the first two words, not from the first and the last, which would
        // give AS.
        QTest::newRow("display name") << "Ana Maria Souza" << "AM";
    }
    void initials() {
        QFETCH(QString, text);
        QTEST(initialsOf(text), "initials");
    }

    void via_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("service");
        QTest::newRow("plain") << "Ana Souza" << "Ana Souza" << "";
        QTest::newRow("via") << "Ana Souza via Forms" << "Ana Souza" << "Forms";
        QTest::newRow("bracketed") << "Ana (via Docs)" << "Ana" << "Docs";
        QTest::newRow("full width") << "アナ（経由 Docs）" << "アナ" << "Docs";
    }
    void via() {
        QFETCH(QString, text);
        const auto [name, service] = splitVia(text);
        QTEST(name, "name");
        // The table writes "no service" as an empty string, so an absent value is turned into one
        // before the comparison.
        QTEST(service.value_or(QString()), "service");
    }

    void hexColorNeedsSix() {
        // Six digits get an opaque alpha byte in front: 0d6efd becomes FF0D6EFD. The fallback of 0
        // makes a missing result fail the comparison.
        QCOMPARE(hexColor(QStringLiteral("#0d6efd")).value_or(0), quint32(0xFF0D6EFD));
        QVERIFY(!hexColor(QStringLiteral("#abc")).has_value());
        QVERIFY(!hexColor(QStringLiteral("gggggg")).has_value());
    }

    void errTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ref");
        QTest::addColumn<QString>("expected");
        // Expected texts are looked up by key instead of being spelled out, so the rows hold in
        // whichever language is active.
        const QString offline = L::t(QStringLiteral("app_offline"));
        QTest::newRow("offline whatever the word") << 0 << "blocked" << "m" << "" << offline;
        // The transport's reference stays in the log, not in what a person reads.
        QTest::newRow("offline with ref") << 0 << "network" << "" << "NET-connectionError" << offline;
        // With neither a message nor a reference, the error word fills the brackets; in the 502
        // row below the reference takes that place.
        QTest::newRow("500 without message") << 500 << "http_500" << "" << ""
                                             << L::t(QStringLiteral("app_err_generic")) + " (http_500)";
        // The word "invalid" has a text of its own, which wins over the message "x".
        QTest::newRow("invalid with ref") << 400 << "invalid" << "x" << "R1" << L::t(QStringLiteral("app_err_invalid")) + " (R1)";
        QTest::newRow("server message") << 409 << "conflict" << "Busy now" << "" << "Busy now";
        QTest::newRow("generic with ref") << 502 << "bad" << "" << "HTTP 502" << L::t(QStringLiteral("app_err_generic")) + " (HTTP 502)";
    }
    void errTexts() {
        QFETCH(int, code);
        QFETCH(QString, word);
        QFETCH(QString, message);
        QFETCH(QString, ref);
        QJsonObject data;
        // The key is left out when the row has no reference, so those rows test a missing entry
        // and not an empty one.
        if (!ref.isEmpty()) data.insert(QStringLiteral("_ref"), ref);
        QTEST(errText(ApiError(code, word, message, data)), "expected");
    }

    // A failure of the application's own client (the mailbox sign-in) in the module's words.
    void hostClientErrTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString offline = L::t(QStringLiteral("app_offline"));
        QTest::newRow("receiving timed out") << 0 << "Receiving timed out" << offline;
        QTest::newRow("refused") << 0 << "Connection refused" << offline;
        QTest::newRow("the server's message") << 409 << "Mailbox locked" << "Mailbox locked";
    }
    void hostClientErrTexts() {
        QFETCH(int, status);
        QFETCH(QString, message);
        // The pointer hides the exception's type, so errText has to recover it before it can tell
        // status 0, which reads as offline, from 409, which shows the server's message.
        QTEST(errText(std::make_exception_ptr(quilta::ApiException(status, message))), "expected");
    }

    void shortDates() {
        const QDateTime now(QDate(2026, 6, 15), QTime(18, 0));
        // A date on the same day as now shows its time. Only fragments are checked, so both 9:05
        // and 09:05 pass.
        QCOMPARE(shortDate(QDateTime(QDate(2026, 6, 15), QTime(9, 5)), now).contains(QStringLiteral("9")), true);
        QVERIFY(shortDate(QDateTime(QDate(2026, 6, 15), QTime(9, 5)), now).contains(QStringLiteral(":05")));
        const QString sameYear = shortDate(QDateTime(QDate(2026, 1, 1), QTime(9, 5)), now);
        QVERIFY(!sameYear.contains(QStringLiteral("2026")));
        QVERIFY(!sameYear.contains(QLatin1Char(':')));
        QVERIFY(shortDate(QDateTime(QDate(2024, 1, 1), QTime(9, 5)), now).contains(QStringLiteral("2024")));
        QCOMPARE(shortDate(std::nullopt, now), QString());
        QVERIFY(longDate(QDateTime(QDate(2024, 1, 2), QTime(13, 7))).contains(QStringLiteral("13:07")));
    }

    void datesInTheMailLocales_data() {
        QTest::addColumn<QString>("ui");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("yearText");
        // The long text is matched as a fragment, the short one in full. The 2nd of January shows
        // the order of day and month: 1/2/2024 in English, 2/1/2024 in Spanish.
        QTest::newRow("en") << "en" << "Jan 2, 2024 13:07" << "1/2/2024";
        QTest::newRow("ja") << "ja" << "2024年1月2日" << "2024/1/2";
        QTest::newRow("pt") << "pt" << "2 de jan" << "02/01/2024";
        QTest::newRow("zh") << "zh" << "2024年1月2日" << "2024/1/2";
        QTest::newRow("vi") << "vi" << ", 2024 13:07" << "2/1/2024";
        QTest::newRow("es") << "es" << "2024 13:07" << "2/1/2024";
        QTest::newRow("tl") << "tl" << "2, 2024 13:07" << "1/2/2024";
    }
    void datesInTheMailLocales() {
        QFETCH(QString, ui);
        QFETCH(QString, longText);
        QFETCH(QString, yearText);
        const QString before = quilta::AppLang::code().value();
        quilta::AppLang::code().set(ui);
        const QDateTime when(QDate(2024, 1, 2), QTime(13, 7));
        const QString longShown = longDate(when);
        const QString shortShown = shortDate(when, QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
        // The language goes back before the checks, because a failing check leaves the slot at
        // once and later tests would run in the wrong language.
        quilta::AppLang::code().set(before);
        QVERIFY2(longShown.contains(longText), qPrintable(longShown));
        QCOMPARE(shortShown, yearText);
    }

    void messageBarQueue() {
        quilta::ManualClock clock(1'700'000'000'000LL);
        quilta::Clock::setForTest(&clock);
        MailMessageBar& bar = MailMessageBar::I();
        // The bar is one shared instance, so anything an earlier test left in it must go first.
        bar.resetForTest();
        bar.toast(QStringLiteral("Saved"));
        QCOMPARE(bar.current()->text, QStringLiteral("Saved"));
        QCOMPARE(bar.current()->background(), quint32(0xFF323232));
        bar.toast(QStringLiteral("Failed"), true);  // hides the first
        QCOMPARE(bar.current()->text, QStringLiteral("Failed"));
        QCOMPARE(bar.current()->background(), quint32(0xFFC5221F));
        // Unlike toast, enqueue waits its turn: "Failed" is still up at 4999 and gives way at
        // 5000.
        bar.enqueue({QStringLiteral("Next"), false, {}, {}});
        clock.advance(4999);
        QCOMPARE(bar.current()->text, QStringLiteral("Failed"));
        clock.advance(1);
        QCOMPARE(bar.current()->text, QStringLiteral("Next"));
        bool undone = false;
        bar.enqueue({QStringLiteral("Sent"), false, QStringLiteral("Undo"), [&undone] { undone = true; }});
        // "Next" is not an error and gives way within 3000, sooner than "Failed" did.
        clock.advance(3000);
        QCOMPARE(bar.current()->text, QStringLiteral("Sent"));
        clock.advance(60000);  // a bar with an action stays
        QCOMPARE(bar.current()->text, QStringLiteral("Sent"));
        bar.takeAction();
        QVERIFY(undone);
        QVERIFY(!bar.current().has_value());
        bar.toast(QStringLiteral("   "));
        QVERIFY(!bar.current().has_value());
        bar.resetForTest();
        // The clock is a local object, so it must be detached before the slot ends and destroys
        // it.
        quilta::Clock::setForTest(nullptr);
    }
};

QUILTA_TEST(MailUtilTest)
#include "test_mail_util.moc"
