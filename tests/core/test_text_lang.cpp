/*
 * Runs the language detector, the step that removes non-prose, and the decision whether to
 * translate on their own against tables of texts. Each _data slot fills a table, and Qt Test runs
 * the slot of the same name once for each row, which reads its columns by name through QFETCH. The
 * detector's answers seen here are ja, pt, en, latin, mixed and an empty text for no usable prose.
 * The last test uses no table and feeds very long or malformed input straight to the detector.
 */
#include "core/text/text_lang.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;

class TestTextLang : public QObject {
    Q_OBJECT
private slots:
    // An empty expected lang means there is too little prose to judge. Two Latin letters ("ok")
    // are too few, while a single Japanese character is enough.
    void detect_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lang");
        const QString hira10 = QString(10, QChar(0x3042));
        QTest::newRow("ok") << "ok" << "";
        QTest::newRow("okay") << "okay" << "latin";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("digits and signs") << "123 !!! 456" << "";
        QTest::newRow("one hiragana") << "あ" << "ja";
        QTest::newRow("one kanji") << "山" << "ja";
        QTest::newRow("one half-width katakana") << "ｱ" << "ja";
        // This row and the next two change only the number of Latin letters beside ten hiragana.
        // Japanese makes up 10 of 40 letters (25%) for latin, 10 of 30 (33%) for mixed and 10 of
        // 22 (45%) for ja, so they fence in the two limits from both sides.
        QTest::newRow("10 hira 30 latin -> words") << hira10 + " " + QString(30, 'x') << "latin";
        QTest::newRow("10 hira 20 latin") << hira10 + " " + QString(20, 'x') << "mixed";
        QTest::newRow("10 hira 12 latin") << hira10 + " " + QString(12, 'x') << "ja";
        QTest::newRow("japanese sentence") << "明日の会議は10時からです" << "ja";
        QTest::newRow("japanese with product name") << "QUILTAの新しいバージョンをインストールしました" << "ja";
        QTest::newRow("mixed") << "今日は meeting がありますか tomorrow" << "mixed";
        QTest::newRow("pt") << "Obrigado pela ajuda" << "pt";
        QTest::newRow("en") << "Thanks for the help" << "en";
        QTest::newRow("latin") << "Hola amigo" << "latin";
        QTest::newRow("accent word") << "ação" << "pt";
        QTest::newRow("capitals") << "OBRIGADO PELA AJUDA" << "pt";
        QTest::newRow("tie") << "the de" << "latin";
        QTest::newRow("apostrophes") << "'it's' fine" << "en";
        QTest::newRow("url only") << "https://example.com/a/b?c=d" << "";
        QTest::newRow("www") << "WWW.example.com" << "";
        QTest::newRow("email only") << "someone.else@example.co.jp" << "";
        // The accented name would point to Portuguese if the mention were still there when the
        // words are judged.
        QTest::newRow("mention only") << "@joão.silva" << "";
        QTest::newRow("file only") << "report.pdf" << "";
        QTest::newRow("file upper case") << "Relatório-Final.PDF" << "";
        QTest::newRow("path only") << "src/app/main.cpp" << "";
        QTest::newRow("windows path") << "C:\\Users\\ana" << "";
        QTest::newRow("code only") << "```\nconst x = 1; the and you\n```" << "";
        // A fence that is never closed hides everything up to the end, so the English words after
        // it do not count.
        QTest::newRow("unclosed fence") << "```the and you are" << "";
        QTest::newRow("inline code") << "`the and you`" << "";
        QTest::newRow("prose around code") << "Você pode ver `the thing` aqui?" << "pt";
        QTest::newRow("japanese around url") << "これを見て https://example.com/english/words/here" << "ja";
        // The file name holds three English words; it has to go before counting or it would pull
        // this Portuguese sentence towards English.
        QTest::newRow("english file name in pt") << "O arquivo the_and_you.txt está aqui" << "pt";
        QTest::newRow("extension must end") << "the file.pdfx is here" << "en";
    }
    // Both entry points must give the same language for a text, so each row is checked through the
    // two of them.
    void detect() {
        QFETCH(QString, text);
        QFETCH(QString, lang);
        QCOMPARE(detectTextLang(text), lang);
        QCOMPARE(detectTextLangInfo(text).lang, lang);
    }

    void stripNonProse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("url") << "see https://a.b/c now" << "see   now";
        QTest::newRow("mention") << "hi @ana!" << "hi  !";
        // Taking mentions first would cut "@b.com" and leave the stray "a" behind.
        QTest::newRow("email before mention") << "mail a@b.com" << "mail  ";
        QTest::newRow("inline") << "a `b` c" << "a   c";
        // A greedy match would run from the first fence to the last and swallow "mid" too.
        QTest::newRow("fence shortest") << "```x``` mid ```y```" << "  mid  ";
        QTest::newRow("file") << "open notes.md." << "open  .";
        QTest::newRow("no file without extension") << "open notes" << "open notes";
        QTest::newRow("path") << "in ~/docs/x" << "in  ";
        QTest::newRow("plain") << "nothing to strip" << "nothing to strip";
    }
    void stripNonProse() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The quilta:: prefix is required, since the slot of the same name hides the free function
        // inside this class.
        QCOMPARE(quilta::stripNonProse(text), expected);
    }

    // Both "ja" and "jp" name Japanese as a target. Text known only as latin is worth translating
    // into Japanese but not into English, and mixed text is left alone here.
    void worthAutoTranslate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("worth");
        QTest::newRow("en to en") << "Thanks for the help" << "en" << false;
        QTest::newRow("en to jp") << "Thanks for the help" << "jp" << true;
        QTest::newRow("en to pt") << "Thanks for the help" << "pt" << true;
        QTest::newRow("pt to pt") << "Obrigado pela ajuda" << "pt" << false;
        QTest::newRow("ja to ja") << "ありがとうございます" << "ja" << false;
        QTest::newRow("ja to jp") << "ありがとうございます" << "jp" << false;
        QTest::newRow("ja to en") << "ありがとうございます" << "en" << true;
        QTest::newRow("latin to ja") << "Hola amigo" << "ja" << true;
        QTest::newRow("latin to jp") << "Hola amigo" << "jp" << true;
        QTest::newRow("latin to en") << "Hola amigo" << "en" << false;
        QTest::newRow("mixed") << "今日は meeting がありますか tomorrow" << "en" << false;
        QTest::newRow("too short") << "ok" << "ja" << false;
        // An empty target does not switch translation off: it differs from the detected en, so the
        // answer is true.
        QTest::newRow("empty target") << "Thanks for the help" << "" << true;
    }
    void worthAutoTranslate() {
        QFETCH(QString, text);
        QFETCH(QString, target);
        QFETCH(bool, worth);
        QCOMPARE(quilta::worthAutoTranslate(text, target), worth);
    }

    // The repeated phrase is 12 characters long, so the first text has 240,000 of them.
    void hugeAndOddInput() {
        const QString big = QString("the and you ").repeated(20000);
        QCOMPARE(detectTextLang(big), QStringLiteral("en"));
        // Half a surrogate pair must not upset the count of the three letters after it, which are
        // enough for latin.
        QString lone;
        lone.append(QChar(0xD800));  // a lone surrogate
        lone.append(QStringLiteral("abc"));
        QCOMPARE(detectTextLang(lone), QStringLiteral("latin"));
        QCOMPARE(detectTextLang(QString("```").repeated(1000)), QString());
        QCOMPARE(detectTextLang(QString(5000, QChar('@'))), QString());
    }
};
QUILTA_TEST(TestTextLang)

#include "test_text_lang.moc"
