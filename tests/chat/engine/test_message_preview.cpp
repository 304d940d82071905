/*
 * Runs table-driven checks on how a chat message or a conversation is boiled down to one preview
 * line. Rows added in a slot ending in _data feed the slot of the same name, which Qt Test calls
 * once per row with the columns fetched by name. PreviewLineTest passes raw strings to
 * usefulPreviewLine, while MessagePreviewTest builds models from JSON and hands them to
 * messagePreview or conversationPreview. The second class depends on the language held by AppLang,
 * so it sets that before each test. Results are mostly compared exactly, so a changed icon,
 * separator or wording fails here.
 */
#include "chat/engine/message_preview.h"
#include "core/models/conversation.h"
#include "core/models/message.h"
#include "core/text/app_lang.h"
#include "support/test_registry.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;
using namespace Qt::StringLiterals;

class PreviewLineTest : public QObject {
    Q_OBJECT
private slots:
    void line_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "";
        QTest::newRow("only newlines") << "\n\n" << "";
        QTest::newRow("plain") << "Hello there" << "Hello there";
        QTest::newRow("first useful line") << "\n\n  Hi  \nsecond" << "Hi";
        // The fence marker is skipped, not the code inside it: the first code line is the preview,
        // with its indent removed and runs of spaces collapsed to one.
        QTest::newRow("code fence") << "```\n  let   x =  1\n```\nDone" << "let x = 1";
        QTest::newRow("tilde fence") << "~~~\n\n~~~\nAfter" << "After";
        // Only the header row is shown, its cells joined by a middle dot; the dash row and the
        // data row leave no trace.
        QTest::newRow("table") << "| Name | Qty |\n|---|---:|\n| Pen | 2 |" << QString::fromUtf8("Name · Qty");
        QTest::newRow("rules then text") << "---\n***\nHello" << "Hello";
        // With no other line to move on to, a rule gives an empty result rather than its own
        // characters.
        QTest::newRow("rule alone") << "===" << "";
        QTest::newRow("spaced rule") << "- - -\nok" << "ok";
        QTest::newRow("quotes") << "> > quoted" << "quoted";
        QTest::newRow("heading") << "### Title" << "Title";
        QTest::newRow("task box") << "- [x] done" << "done";
        QTest::newRow("numbered") << "12) step" << "step";
        // The dot is followed by a digit, not a blank, so "1." must stay, whereas the "12) " of
        // the row above is a list marker and goes.
        QTest::newRow("decimal not a list") << "1.5 kg" << "1.5 kg";
        QTest::newRow("bullet dot") << QString::fromUtf8("• item") << "item";
        QTest::newRow("link") << "See [the site](page.html) now" << "See the site now";
        QTest::newRow("image alt") << "![logo](x.png)" << "logo";
        // An image with no alt text leaves nothing to show, so the search goes on to the next
        // line.
        QTest::newRow("image without alt tries next") << "![](x.png)\nnext" << "next";
        // Underscores around a word are emphasis and go; those inside snake_case_name are part of
        // the word and stay.
        QTest::newRow("emphasis") << "**Bold** and _it_ and snake_case_name" << "Bold and it and snake_case_name";
        QTest::newRow("strike and code") << "~~old~~ `new`" << "old new";
        QTest::newRow("entities") << "Tom &amp; Jerry &lt;3" << "Tom & Jerry <3";
        QTest::newRow("tags") << "<b>Hi</b>" << "Hi";
        // A line of emoji is a fallback: words on a later line beat it, but the next row shows it
        // is returned when there is nothing better. Punctuation gets no such fallback and gives an
        // empty string.
        QTest::newRow("emoji line loses to words") << QString::fromUtf8("🎉🎉\nOK") << "OK";
        QTest::newRow("emoji alone") << QString::fromUtf8("🎉🎉") << QString::fromUtf8("🎉🎉");
        QTest::newRow("punctuation alone") << "...!!!" << "";
        // The zero-width characters vanish, the no-break space is trimmed from the start, and the
        // ideographic space between the words becomes a plain space.
        QTest::newRow("zero width and nbsp") << QString::fromUtf8("\u200B\u00A0Hi\u3000there\uFEFF") << "Hi there";
        QTest::newRow("crlf") << "\r\n\rWord\r\n" << "Word";
        // Inside a fence the text is literal, so the asterisks and the bar that would be markup
        // elsewhere must survive.
        QTest::newRow("fenced line keeps its markup") << "```\n**x** | y\n```" << "**x** | y";
        QTest::newRow("unclosed tag kept") << "a < b and c > d" << "a d";
    }
    // Calls usefulPreviewLine without a maximum, so its default applies; hostileInput() holds that
    // default to at most 200 code points.
    void line() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(usefulPreviewLine(text), expected);
    }

    void cut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        // The ellipsis is one code point and counts towards the maximum, which is why 300 letters
        // at 200 keep 199 of them.
        const QString ell = QString(QChar(0x2026));
        QString emoji150;
        for (int i = 0; i < 150; ++i) emoji150 += QString::fromUtf8("😀");
        QString emoji201 = emoji150;
        for (int i = 0; i < 51; ++i) emoji201 += QString::fromUtf8("😀");
        QTest::newRow("300 letters") << QString(300, 'a') << 200 << QString(199, 'a') + ell;
        QTest::newRow("300 letters at 240") << QString(300, 'a') << 240 << QString(239, 'a') + ell;
        QTest::newRow("exactly 200") << QString(200, 'b') << 200 << QString(200, 'b');
        // 150 emoji take 300 UTF-16 units but are 150 code points, so a limit of 200 leaves them
        // whole. Counting with size() would cut them.
        QTest::newRow("150 emoji whole") << emoji150 << 200 << emoji150;
        // left() counts UTF-16 units and each emoji takes two, so 199 * 2 keeps 199 whole emoji;
        // the ellipsis makes 200 code points.
        QTest::newRow("201 emoji cut on a code point") << emoji201 << 200 << emoji201.left(199 * 2) + ell;
        // The text has 201 code points, one too many. Keeping 199 would end on the space, which is
        // trimmed, so the result is 198 letters and the ellipsis: 199 in all.
        QTest::newRow("space before the cut trimmed") << QString(198, 'c') + QStringLiteral(" dd") << 200 << QString(198, 'c') + ell;
    }
    void cut() {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, expected);
        const QString got = usefulPreviewLine(text, max);
        QCOMPARE(got, expected);
        // toUcs4() gives one element per code point, the unit of the maximum. This is an upper
        // bound, not an equality, because trimming can leave the line shorter.
        QVERIFY(got.toUcs4().size() <= max);
    }

    // Mixed scripts, combining marks, joined emoji and direction controls: the line keeps whole
    // characters as the eye sees them, and no direction control is left open or stray to flip
    // what the list draws after it.
    void bidiAndClusters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        const QString ell = QString(QChar(0x2026));
        // Five code points and eight UTF-16 units, yet drawn as one character, so a cut may fall
        // before or after it but not within.
        const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;  // man ZWJ woman ZWJ girl
        const QString arabic = u"\u0645\u0631\u062D\u0628\u0627"_s;
        const QString hebrew = u"\u05E9\u05DC\u05D5\u05DD"_s;
        const QString eAcute = u"e\u0301"_s;
        // The first two are an override and the mark that closes it, the last two an isolate and
        // its own closer. A closer of one kind does not pair with an opener of the other.
        const QString rlo = u"\u202E"_s, pdf = u"\u202C"_s, rli = u"\u2067"_s, pdi = u"\u2069"_s;
        QTest::newRow("family kept joined") << family << 200 << family;
        // The override here is never closed, so it is dropped while the letters after it stay in
        // their stored order.
        QTest::newRow("everything mixed") << arabic + u" "_s + hebrew + u" caf"_s + eAcute + u" "_s + family + u" "_s + rlo + u"txet"_s
                                          << 200 << arabic + u" "_s + hebrew + u" caf"_s + eAcute + u" "_s + family + u" txet"_s;
        QTest::newRow("paired override kept") << u"a "_s + rlo + u"bc"_s + pdf + u" d"_s << 200 << u"a "_s + rlo + u"bc"_s + pdf + u" d"_s;
        QTest::newRow("paired isolate kept") << u"a "_s + rli + hebrew + pdi << 200 << u"a "_s + rli + hebrew + pdi;
        QTest::newRow("stray closers dropped") << pdf + u"a"_s + pdi + u"b"_s << 200 << u"ab"_s;
        // Direction controls do not count as content: the first line holds nothing else, so the
        // next one is used.
        QTest::newRow("controls alone say nothing") << rlo + rli + u"\n"_s + u"next"_s << 200 << u"next"_s;
        // The isolate's closer also ends the override opened inside it. That override has no
        // closer of its own and is dropped, while the isolate pair stays.
        QTest::newRow("isolate closes embeddings inside it") << rli + u"a"_s + rlo + u"b"_s + pdi + u"c"_s << 200
                                                             << rli + u"ab"_s + pdi + u"c"_s;
        // Seven code points against a maximum of 5 leave room for four before the ellipsis: a, b,
        // the man and a joiner. That would split the family, so the cut moves back to "ab".
        QTest::newRow("cut keeps the family whole") << u"ab"_s + family << 5 << u"ab"_s + ell;
        // Room for four code points would keep the e but lose its accent, so both go and "caf"
        // remains.
        QTest::newRow("cut keeps the accent on its letter") << u"caf"_s + eAcute + u"s"_s << 5 << u"caf"_s + ell;
        // The five code points before the ellipsis are a, b, the override, c and d. The closer
        // lies beyond the cut, so the override is removed too, leaving "abcd" and the ellipsis.
        QTest::newRow("cut drops the override it opened") << u"ab"_s + rlo + u"cdefgh"_s + pdf << 6 << u"abcd"_s + ell;
        QTest::newRow("cut inside an Arabic word") << arabic + arabic << 6 << arabic + ell;
    }
    void bidiAndClusters() {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, expected);
        const QString got = usefulPreviewLine(text, max);
        QCOMPARE(got, expected);
        QVERIFY(got.toUcs4().size() <= max);
    }

    // Long hostile input gives a short line of whole characters (and never crashes).
    void hostileInput_data() {
        // There is no expected column: these rows are checked for limits that must hold whatever
        // line is picked, not for an exact result.
        QTest::addColumn<QString>("text");
        QString brackets;
        for (int i = 0; i < 2000; ++i) brackets += QStringLiteral("[[[((( *_*_ <<<>>> |--|");
        QString words;
        for (int i = 0; i < 5000; ++i) words += QStringLiteral("**word** `x` ");
        QTest::newRow("markup only") << brackets;
        QTest::newRow("lone high surrogates") << QString(100000, QChar(0xD83D));
        QTest::newRow("lone low surrogates in words") << QStringLiteral("ok ") + QString(50000, QChar(0xDE00)) + QStringLiteral(" fine");
        QTest::newRow("one long line of markup and words") << words;
        // The useful line comes after 100,000 empty ones, so skipping lines has to cope with a
        // long run.
        QTest::newRow("many empty lines") << QString(100000, QLatin1Char('\n')) + QStringLiteral("last");
    }
    void hostileInput() {
        QFETCH(QString, text);
        const QString line = usefulPreviewLine(text);
        QVERIFY2(line.toUcs4().size() <= 200, qPrintable(QString::number(line.size())));
        QVERIFY(!line.contains(QLatin1Char('\n')));
        // no half of a surrogate pair is cut off at the end
        QVERIFY(line.isEmpty() || !line.back().isHighSurrogate());
    }
};
QUILTA_TEST(PreviewLineTest)

class MessagePreviewTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. languages() changes the
    // shared language, and without this reset the English texts expected elsewhere would depend on
    // the order of the tests.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void kinds_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QJsonObject{{"id", 1}, {"body", "## Hello"}} << "Hello";
        // The deleted flag beats the body, so the text of a deleted message must not show up in a
        // preview.
        QTest::newRow("deleted with body") << QJsonObject{{"id", 1}, {"body", "still here"}, {"deleted", true}}
                                           << QString::fromUtf8("🚫 This message was deleted");
        QTest::newRow("location") << QJsonObject{{"id", 1}, {"media_type", "location"}} << QString::fromUtf8("📍 Location");
        QTest::newRow("sticker") << QJsonObject{{"id", 1}, {"media_type", "sticker"}, {"attachment_url", "s.png"}}
                                 << QString::fromUtf8("💟 Sticker");
        // The media type decides here, and the file name is left out even though one is given,
        // unlike the photo row below.
        QTest::newRow("gif") << QJsonObject{{"id", 1}, {"media_type", "gif"}, {"attachment_url", "g.gif"}, {"attachment_name", "g.gif"}}
                             << QString::fromUtf8("🎞 GIF");
        QTest::newRow("photo named") << QJsonObject{{"id", 1}, {"attachment_url", "p.jpg"}, {"attachment_name", " p.jpg"}}
                                     << QString::fromUtf8("🖼 Photo · p.jpg");
        // Neither the URL nor a name hints at an image, so the MIME type alone has to make it a
        // photo.
        QTest::newRow("photo by mime") << QJsonObject{{"id", 1}, {"attachment_url", "x"}, {"attachment_mime", "image/png"}}
                                       << QString::fromUtf8("🖼 Photo");
        QTest::newRow("video") << QJsonObject{{"id", 1}, {"attachment_url", "v"}, {"attachment_name", "clip.mp4"}}
                               << QString::fromUtf8("🎬 Video · clip.mp4");
        QTest::newRow("audio") << QJsonObject{{"id", 1}, {"attachment_url", "a"}, {"attachment_kind", "audio"}}
                               << QString::fromUtf8("🎤 Audio");
        // The name's extension, matched despite its capitals and the blanks around it, outranks
        // the generic MIME type. The label shows the name trimmed but with its case kept.
        QTest::newRow("pdf by name") << QJsonObject{{"id", 1}, {"attachment_url", "f"}, {"attachment_name", " report.PDF "},
                                                    {"attachment_mime", "application/octet-stream"}}
                                     << QString::fromUtf8("📄 PDF · report.PDF");
        QTest::newRow("pdf by mime") << QJsonObject{{"id", 1}, {"attachment_url", "f"}, {"attachment_mime", "application/pdf"}}
                                     << QString::fromUtf8("📄 PDF");
        QTest::newRow("other file") << QJsonObject{{"id", 1}, {"attachment_url", "f"}, {"attachment_name", "data.zip"}}
                                    << QString::fromUtf8("📎 Attachment · data.zip");
        QTest::newRow("body wins over attachment") << QJsonObject{{"id", 1}, {"body", "look"}, {"attachment_url", "p.jpg"}}
                                                   << "look";
        // A body of dots yields no useful text, so the attachment is described instead; a name
        // without a URL is enough for that.
        QTest::newRow("symbol body loses to nothing") << QJsonObject{{"id", 1}, {"body", "..."}, {"attachment_name", "p.jpg"}}
                                                      << QString::fromUtf8("🖼 Photo · p.jpg");
        QTest::newRow("media alt") << QJsonObject{{"id", 1}, {"media_alt", "thumbs up"}} << "thumbs up";
        QTest::newRow("nothing") << QJsonObject{{"id", 1}} << "";
        // Values of the wrong type must not break the preview: a numeric body is shown as text,
        // and the array given as a name adds nothing.
        QTest::newRow("wrong types") << QJsonObject{{"id", "x"}, {"body", 5}, {"attachment_name", QJsonArray{}}} << "5";
    }
    void kinds() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, expected);
        QCOMPARE(messagePreview(Message::fromJson(json)), expected);
    }

    void languages_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("sticker");
        QTest::addColumn<QString>("deleted");
        QTest::newRow("pt") << "pt" << QString::fromUtf8("💟 Figurinha") << QString::fromUtf8("🚫 Esta mensagem foi apagada");
        QTest::newRow("ja") << "ja" << QString::fromUtf8("💟 スタンプ") << QString::fromUtf8("🚫 このメッセージは削除されました");
    }
    // The language is set before the messages are built, overriding the English chosen by init().
    void languages() {
        QFETCH(QString, lang);
        QFETCH(QString, sticker);
        QFETCH(QString, deleted);
        AppLang::code().set(lang);
        QCOMPARE(messagePreview(Message::fromJson(QJsonObject{{"id", 1}, {"media_type", "sticker"}})), sticker);
        QCOMPARE(messagePreview(Message::fromJson(QJsonObject{{"id", 1}, {"deleted", true}})), deleted);
    }

    void conversation_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("withLast");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored preview") << "**Hi** all" << true << "Hi all";
        // A stored preview may hold the deleted notice in another language. It is recognised and
        // replaced by the text for the current language, here English.
        QTest::newRow("foreign deleted text localised") << QString::fromUtf8("🚫 Esta mensagem foi apagada") << false
                                                        << QString::fromUtf8("🚫 This message was deleted");
        QTest::newRow("empty falls back to last") << "" << true << "from last";
        // A stored preview that reduces to nothing is treated like an empty one, so the last
        // message supplies the text.
        QTest::newRow("symbols only falls back to last") << "---" << true << "from last";
        QTest::newRow("empty and no last") << "" << false << "";
    }
    void conversation() {
        QFETCH(QString, stored);
        QFETCH(bool, withLast);
        QFETCH(QString, expected);
        const Conversation c = Conversation::fromJson(QJsonValue(QJsonObject{{"id", 3}, {"last_message_preview", stored}}));
        // Stays empty when withLast is false, which stands for a conversation whose last message
        // is not at hand.
        std::optional<Message> last;
        if (withLast) last = Message::fromJson(QJsonObject{{"id", 9}, {"body", "from last"}});
        QCOMPARE(conversationPreview(c, last), expected);
    }

    // The preview text is also accepted under the key last_message. The call passes no last
    // message, so the result can come only from the conversation.
    void lastMessageAlias() {
        const Conversation c = Conversation::fromJson(QJsonValue(QJsonObject{{"id", 3}, {"last_message", "via alias"}}));
        QCOMPARE(conversationPreview(c), QStringLiteral("via alias"));
    }
};
QUILTA_TEST(MessagePreviewTest)

#include "test_message_preview.moc"
