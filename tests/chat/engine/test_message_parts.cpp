#include "chat/engine/message_parts.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

QString rep(const QString& s, int n) { return s.repeated(n); }

void setMaxChars(int m) { MessageLimits::apply(QJsonObject{{"max_chars", m}}); }

bool hasLoneSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate()) {
            if (i + 1 >= s.size() || !s.at(i + 1).isLowSurrogate()) return true;
            ++i;
        } else if (s.at(i).isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

QString withoutSpaces(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// The blanks a cut may drop from the end of a piece (and line feeds from the start of the rest).
bool isCutBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r' || u == u'\0' || u == u'\x0B';
}

QString chopCutBlanks(QString s) {
    while (!s.isEmpty() && isCutBlank(s.back())) s.chop(1);
    return s;
}

// Empty when the parts, in order, with only runs of cut blanks between and after them, give back
// the text exactly; else what went wrong.
QString rebuildFault(const QString& text, const QStringList& parts) {
    qsizetype pos = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const qsizetype at = i == 0 ? (text.startsWith(parts.at(0)) ? 0 : -1) : text.indexOf(parts.at(i), pos);
        if (at < 0) return QStringLiteral("part %1 not found after %2").arg(i).arg(pos);
        for (qsizetype k = pos; k < at; ++k)
            if (!isCutBlank(text.at(k))) return QStringLiteral("text lost before part %1 at %2").arg(i).arg(k);
        pos = at + parts.at(i).size();
    }
    for (qsizetype k = pos; k < text.size(); ++k)
        if (!isCutBlank(text.at(k))) return QStringLiteral("text lost after the last part at %1").arg(k);
    return QString();
}

}  // namespace

class MessagePartsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { MessageLimits::resetForTest(); }

    void charCountCountsCodePoints_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << QStringLiteral("abc") << 3;
        QTest::newRow("emoji") << QStringLiteral("😀") << 1;
        QTest::newRow("mixed") << QStringLiteral("a😀b👍🏽") << 5;  // the skin tone is its own code point
        QTest::newRow("japanese") << QStringLiteral("こんにちは。") << 6;
        QTest::newRow("lone high") << QString(QChar(0xD83D)) + QStringLiteral("a") << 2;
        QTest::newRow("lone low") << QStringLiteral("a") + QString(QChar(0xDE00)) << 2;
        QTest::newRow("reversed pair") << QString(QChar(0xDE00)) + QString(QChar(0xD83D)) << 2;
    }
    void charCountCountsCodePoints() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(charCount(text), count);
    }

    void applyLimits_data() {
        QTest::addColumn<QJsonValue>("block");
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("parts");
        const int dc = MessageLimits::kDefaultMaxChars, dp = MessageLimits::kDefaultMaxParts;
        QTest::newRow("both") << QJsonValue(QJsonObject{{"max_chars", 1200}, {"max_parts", 3}}) << 1200 << 3;
        QTest::newRow("at minimum") << QJsonValue(QJsonObject{{"max_chars", 500}, {"max_parts", 1}}) << 500 << 1;
        QTest::newRow("below minimum") << QJsonValue(QJsonObject{{"max_chars", 499}, {"max_parts", 0}}) << dc << dp;
        QTest::newRow("negative") << QJsonValue(QJsonObject{{"max_chars", -5000}, {"max_parts", -1}}) << dc << dp;
        QTest::newRow("texts") << QJsonValue(QJsonObject{{"max_chars", "1200"}, {"max_parts", " 4 "}}) << 1200 << 4;
        QTest::newRow("fractions truncate") << QJsonValue(QJsonObject{{"max_chars", 1200.9}, {"max_parts", 2.5}}) << 1200 << 2;
        QTest::newRow("fraction text does not parse") << QJsonValue(QJsonObject{{"max_chars", "1200.5"}}) << dc << dp;
        QTest::newRow("words") << QJsonValue(QJsonObject{{"max_chars", "lots"}, {"max_parts", true}}) << dc << dp;
        QTest::newRow("nulls") << QJsonValue(QJsonObject{{"max_chars", QJsonValue::Null}, {"max_parts", QJsonValue::Null}}) << dc << dp;
        QTest::newRow("only parts") << QJsonValue(QJsonObject{{"max_parts", 7}}) << dc << 7;
        QTest::newRow("nested") << QJsonValue(QJsonObject{{"max_chars", QJsonArray{2000}}, {"max_parts", QJsonObject{}}}) << dc << dp;
        QTest::newRow("huge") << QJsonValue(QJsonObject{{"max_chars", 1e15}}) << std::numeric_limits<int>::max() << dp;
        QTest::newRow("list") << QJsonValue(QJsonArray{1200, 3}) << dc << dp;
        QTest::newRow("text block") << QJsonValue(QStringLiteral("{\"max_chars\":1200}")) << dc << dp;
        QTest::newRow("null block") << QJsonValue() << dc << dp;
    }
    void applyLimits() {
        QFETCH(QJsonValue, block);
        QFETCH(int, chars);
        QFETCH(int, parts);
        MessageLimits::apply(block);
        QCOMPARE(MessageLimits::maxChars(), chars);
        QCOMPARE(MessageLimits::maxParts(), parts);
    }

    void smallerValueKeepsPreviousOne() {
        MessageLimits::apply(QJsonObject{{"max_chars", 1500}, {"max_parts", 5}});
        MessageLimits::apply(QJsonObject{{"max_chars", 499}, {"max_parts", 0}});
        QCOMPARE(MessageLimits::maxChars(), 1500);
        QCOMPARE(MessageLimits::maxParts(), 5);
    }

    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        const QString a1000 = rep("a", 1000);

        QTest::newRow("exactly the limit") << a1000 << QStringList{a1000};
        QTest::newRow("one over the limit") << a1000 + "b" << QStringList{a1000, "b"};
        QTest::newRow("hard cuts") << rep("x", 2500) << QStringList{rep("x", 1000), rep("x", 1000), rep("x", 500)};

        // The only line break at 300 lies in the first half; the last space before 1000 wins.
        {
            QString t = rep("a", 300) + "\n" + rep("b", 349) + " " + rep("c", 199) + " " + rep("d", 300);
            // spaces at code points 650 and 850
            QTest::newRow("early break skipped") << t
                << QStringList{rep("a", 300) + "\n" + rep("b", 349) + " " + rep("c", 199), rep("d", 300)};
        }
        // A separator ending exactly at half the limit is taken, one before it is not.
        QTest::newRow("cut at half") << rep("a", 499) + " " + rep("b", 600) << QStringList{rep("a", 499), rep("b", 600)};
        QTest::newRow("cut below half") << rep("a", 498) + " " + rep("b", 601)
                                        << QStringList{rep("a", 498) + " " + rep("b", 501), rep("b", 100)};
        // The earlier separator in the list wins over a later position of a lesser one.
        QTest::newRow("line break before sentence end")
            << rep("a", 600) + "\n" + rep("b", 300) + ". " + rep("c", 300)
            << QStringList{rep("a", 600), rep("b", 300) + ". " + rep("c", 300)};
        QTest::newRow("paragraph before line")
            << rep("a", 550) + "\n\n" + rep("b", 300) + "\n" + rep("c", 300)
            << QStringList{rep("a", 550), rep("b", 300) + "\n" + rep("c", 300)};
        // Blank lines around a paragraph break go with neither part.
        QTest::newRow("several blank lines") << rep("A", 700) + "\n\n\n\n\n" + rep("B", 700)
                                             << QStringList{rep("A", 700), rep("B", 700)};
        // The separator stays with the first piece.
        QTest::newRow("japanese full stop") << rep("あ", 800) + "。" + rep("い", 400)
                                            << QStringList{rep("あ", 800) + "。", rep("い", 400)};
        QTest::newRow("full-width question") << rep("あ", 700) + "？" + rep("い", 400)
                                             << QStringList{rep("あ", 700) + "？", rep("い", 400)};
        QTest::newRow("ideographic comma") << rep("あ", 700) + "、" + rep("い", 400)
                                           << QStringList{rep("あ", 700) + "、", rep("い", 400)};
        QTest::newRow("sentence end keeps its stop") << rep("a", 700) + "! " + rep("b", 400)
                                                     << QStringList{rep("a", 700) + "!", rep("b", 400)};
        // The ideographic space is a separator but not trimmed from the end of a piece.
        QTest::newRow("ideographic space") << rep("あ", 700) + QString(QChar(0x3000)) + rep("い", 400)
                                           << QStringList{rep("あ", 700) + QString(QChar(0x3000)), rep("い", 400)};
        // Only line feeds are stripped from the start of the rest; other blanks stay.
        QTest::newRow("rest keeps leading spaces") << rep("a", 1000) + "\n\n  b" << QStringList{rep("a", 1000), "  b"};
        QTest::newRow("blank rest dropped") << rep("a", 1000) + "\n\n   \t" << QStringList{rep("a", 1000)};
        QTest::newRow("carriage returns trimmed") << rep("a", 900) + "\r\n" + rep("b", 300)
                                                  << QStringList{rep("a", 900), rep("b", 300)};
        // Nothing but blanks: every piece is empty, so the input comes back whole.
        {
            const QString blanks = rep(" \n", 1200);
            QTest::newRow("only blanks") << blanks << QStringList{blanks};
        }
        QTest::newRow("short text untouched") << "  hi \n" << QStringList{"  hi \n"};
        QTest::newRow("empty text") << QString() << QStringList{QString()};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        setMaxChars(1000);
        const QStringList got = splitMessageBody(text);
        QCOMPARE(got.size(), parts.size());
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(got.at(i).size(), parts.at(i).size());
            QCOMPARE(got.at(i), parts.at(i));
        }
    }

    // Each separator with its last code point exactly at the limit, one before it, and one after it
    // (then it is not inside the window, and the same separator earlier in the window is the cut).
    // Latin and Japanese text alike; the single-character separators are the ones that once matched
    // just past the window.
    void separatorAtTheLimit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("parts");
        struct Script {
            const char* name;
            QString filler, tail;
            QStringList separators;
        };
        const QList<Script> scripts{
            {"latin", QStringLiteral("a"), QStringLiteral("b"),
             {"\n\n", "\n", ". ", "! ", "? ", " "}},
            {"japanese", QStringLiteral("\u3042"), QStringLiteral("\u3044"),
             {"\n\n", "\n", "\u3002", "\uFF01", "\uFF1F", "\u3001", QString(QChar(0x3000))}},
        };
        const int limit = 1000, early = 600;
        for (const Script& script : scripts) {
            for (const QString& sep : script.separators) {
                const int len = int(sep.size());
                QString label = QString::fromLatin1(script.name);
                for (QChar c : sep) label += " U+" + QString::number(c.unicode(), 16).toUpper().rightJustified(4, '0');
                // `end` is the code point count up to and including the second separator.
                for (const auto& [where, end] : {std::pair{"at the limit", limit}, std::pair{"one before", limit - 1},
                                                 std::pair{"one after", limit + 1}}) {
                    const QString head = rep(script.filler, early) + sep;
                    const QString middle = rep(script.filler, end - early - 2 * len) + sep;
                    const QString tail = rep(script.tail, 400);
                    const QStringList parts = end <= limit ? QStringList{chopCutBlanks(head + middle), tail}
                                                           : QStringList{chopCutBlanks(head), middle + tail};
                    QTest::newRow(qPrintable(label + " " + where)) << head + middle + tail << parts;
                }
                // Nothing but filler before a separator right after the window: a hard cut.
                QTest::newRow(qPrintable(label + " only just past the window"))
                    << rep(script.filler, limit) + sep + rep(script.tail, 10)
                    << QStringList{rep(script.filler, limit), sep.startsWith('\n') ? rep(script.tail, 10)
                                                                                    : sep + rep(script.tail, 10)};
            }
        }
        // A space right after the window does not win over the last space inside it.
        QTest::newRow("space inside beats space after")
            << rep("a", 800) + " " + rep("b", 199) + " " + rep("c", 50)
            << QStringList{rep("a", 800), rep("b", 199) + " " + rep("c", 50)};
    }
    void separatorAtTheLimit() {
        QFETCH(QString, text);
        QFETCH(QStringList, parts);
        setMaxChars(1000);
        const QStringList got = splitMessageBody(text);
        for (const QString& p : got) QVERIFY2(charCount(p) <= 1000, qPrintable(QString::number(charCount(p))));
        QCOMPARE(got.size(), parts.size());
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(charCount(got.at(i)), charCount(parts.at(i)));
            QCOMPARE(got.at(i), parts.at(i));
        }
        QCOMPARE(rebuildFault(text, got), QString());
    }

    // For any text and limit: no part is empty or over the limit, no emoji is cut in half, and the
    // parts joined with the blanks dropped at the cuts give back the text. The texts are dense in
    // separators of one kind, so a separator often sits right at a window's edge.
    void splitProperty_data() {
        QTest::addColumn<QStringList>("atoms");
        QTest::addColumn<int>("limit");
        const QStringList latin{"word", "a", "bc", " ", " ", ". ", "! ", "? ", "\t"};
        const QStringList japanese{"\u9577\u3044", "\u3042", "\u3002", "\uFF01", "\uFF1F", "\u3001",
                                   QString(QChar(0x3000)), "\u30C6\u30B9\u30C8"};
        const QStringList mixed = latin + japanese + QStringList{"\n", "\n\n", "\r\n", "\U0001F600", "\U0001F44D\U0001F3FD"};
        for (int limit : {500, 501, 777, 1000}) {
            QTest::newRow(qPrintable(QStringLiteral("latin %1").arg(limit))) << latin << limit;
            QTest::newRow(qPrintable(QStringLiteral("japanese %1").arg(limit))) << japanese << limit;
            QTest::newRow(qPrintable(QStringLiteral("mixed %1").arg(limit))) << mixed << limit;
        }
    }
    void splitProperty() {
        QFETCH(QStringList, atoms);
        QFETCH(int, limit);
        setMaxChars(limit);
        const quint32 seed = 20240611u + quint32(limit);
        QRandomGenerator rng(seed);
        for (int round = 0; round < 200; ++round) {
            QString text;
            const int target = limit + int(rng.bounded(4 * limit));
            // Atoms are whole code points, so the count grows by each atom's own count.
            for (int count = 0; count < target;) {
                const QString& atom = atoms.at(int(rng.bounded(atoms.size())));
                text += atom;
                count += charCount(atom);
            }
            const QStringList parts = splitMessageBody(text);
            const QString where = QStringLiteral("seed %1 round %2").arg(seed).arg(round);
            QVERIFY(!parts.isEmpty());
            for (const QString& p : parts) {
                QVERIFY2(!p.isEmpty(), qPrintable(where));
                QVERIFY2(charCount(p) <= limit, qPrintable(where + QStringLiteral(": part of %1").arg(charCount(p))));
                QVERIFY2(!hasLoneSurrogate(p), qPrintable(where));
            }
            const QString fault = rebuildFault(text, parts);
            QVERIFY2(fault.isEmpty(), qPrintable(where + ": " + fault));
        }
    }

    // Emoji are never cut in half: the window and the cut are counted in code points.
    void splitKeepsSurrogatePairs() {
        setMaxChars(1000);
        const QString text = rep("a", 999) + rep("😀", 1002);
        const QStringList parts = splitMessageBody(text);
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0), rep("a", 999) + "😀");
        QCOMPARE(parts.at(1), rep("😀", 1000));
        QCOMPARE(parts.at(2), "😀");
        for (const QString& p : parts) QVERIFY(!hasLoneSurrogate(p));
    }

    // Whatever the text, no part is empty or longer than the limit, and only blanks are lost.
    void splitInvariants() {
        setMaxChars(500);
        const QStringList atoms{"word", " ", "\n", "\n\n", "。", ". ", "! ", "? ", "！", "？", "、",
                                QString(QChar(0x3000)), "😀", "\t", "\r", "長い", "x"};
        QRandomGenerator rng(1234);
        for (int round = 0; round < 200; ++round) {
            QString text;
            const int n = 50 + int(rng.bounded(1500));
            for (int i = 0; i < n; ++i) text += atoms.at(int(rng.bounded(atoms.size())));
            const QStringList parts = splitMessageBody(text);
            QVERIFY(!parts.isEmpty());
            for (const QString& p : parts) {
                QVERIFY(!p.isEmpty());
                QVERIFY2(charCount(p) <= 500, qPrintable(QString::number(charCount(p))));
                QVERIFY(!hasLoneSurrogate(p));
            }
            QCOMPARE(withoutSpaces(parts.join(QString())), withoutSpaces(text));
        }
    }

    // The limit is read when the split starts.
    void splitFollowsAppliedLimit() {
        const QString text = rep("y", 1200);
        setMaxChars(1000);
        QCOMPARE(splitMessageBody(text).size(), 2);
        setMaxChars(1200);
        QCOMPARE(splitMessageBody(text).size(), 1);
    }

    void partCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("blank") << "   " << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("line breaks") << "\n\n\t" << 0;
        QTest::newRow("short") << "hello" << 1;
        QTest::newRow("at limit after trimming") << "   " + rep("a", 1000) + "\n\n" << 1;
        QTest::newRow("over limit") << rep("a", 1001) << 2;
        QTest::newRow("three parts") << rep("a", 2500) << 3;
        QTest::newRow("emoji at limit") << rep("😀", 1000) << 1;
    }
    void partCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        setMaxChars(1000);
        QCOMPARE(messagePartCount(text), count);
    }

    void partIds_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("id");
        QTest::newRow("first") << 1 << "flt-0123456789abcdef0123456789abcdef-p01";
        QTest::newRow("ninth") << 9 << "flt-0123456789abcdef0123456789abcdef-p09";
        QTest::newRow("twelfth") << 12 << "flt-0123456789abcdef0123456789abcdef-p12";
        QTest::newRow("hundredth") << 100 << "flt-0123456789abcdef0123456789abcdef-p100";
    }
    void partIds() {
        QFETCH(int, number);
        QFETCH(QString, id);
        QCOMPARE(messagePartClientId("flt-0123456789abcdef0123456789abcdef", number), id);
    }

    void partIdLists() {
        const QString base = "flt-ffffffffffffffffffffffffffffffff";
        QCOMPARE(messagePartClientIds(base, 1), QStringList{base});
        QCOMPARE(messagePartClientIds(base, 3), (QStringList{base + "-p01", base + "-p02", base + "-p03"}));
    }
};

QUILTA_TEST(MessagePartsTest)
#include "test_message_parts.moc"
