// The business record pieces: colour texts, tone words, report types, icon names and the tab,
// group and field texts; the two-line cell's fallback; a chip's dot.
#include "core/text/app_lang.h"
#include "support/test_registry.h"
#include "widgets/business/gy_pieces.h"

#include <QtTest/QtTest>

using namespace quilta;

// Table-driven checks of free functions that turn server values into colours, icons and texts. No
// widget or server is needed, and the language is the one piece of shared state.
class GyPiecesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row. Without it the
    // Japanese set in labelsInJapanese() would carry over into later checks of English texts.
    void init() {
        AppLang::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }

    void colours_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QColor>("expected");
        const QColor fallback(0x64, 0x74, 0x8B);
        QTest::newRow("six digits") << QJsonValue("D97706") << QColor(0xD9, 0x77, 0x06);
        // Blanks around the text and the leading # are optional, and small letters count as digits
        // too.
        QTest::newRow("with # and blanks") << QJsonValue("  #d97706 ") << QColor(0xD9, 0x77, 0x06);
        // With eight digits the first pair is the opacity: 80 becomes alpha 0x80, and D97706 stays
        // the colour. QColor takes alpha as its last argument, hence the changed order.
        QTest::newRow("eight digits") << QJsonValue("#80D97706") << QColor(0xD9, 0x77, 0x06, 0x80);
        // QColor itself would read both "#abc" and "red" as colours. These two rows hold gyColor()
        // to the longer digit forms, with the grey fallback for the rest.
        QTest::newRow("three digits") << QJsonValue("#abc") << fallback;
        QTest::newRow("word") << QJsonValue("red") << fallback;
        // Written out, this number would be six valid digits. It must still give the fallback,
        // because only a JSON string counts as a colour.
        QTest::newRow("number") << QJsonValue(123456) << fallback;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << fallback;
    }
    void colours() {
        QFETCH(QJsonValue, value);
        QFETCH(QColor, expected);
        QCOMPARE(gyColor(value), expected);
    }

    void kpiTones_data() {
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("indigo") << "indigo" << QColor(0x4F, 0x46, 0xE5);
        QTest::newRow("blue") << "blue" << QColor(0x25, 0x63, 0xEB);
        QTest::newRow("violet") << "violet" << QColor(0x7C, 0x3A, 0xED);
        QTest::newRow("red") << "red" << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("green") << "green" << QColor(0x16, 0xA3, 0x4A);
        // Tone words are matched with their case, so a capital letter is enough to land on the
        // neutral colour.
        QTest::newRow("other") << "Green" << QColor(0x47, 0x55, 0x69);
    }
    void kpiTones() {
        QFETCH(QString, tone);
        QFETCH(QColor, expected);
        QCOMPARE(gyKpiColor(tone), expected);
    }

    void reportTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QColor>("fg");
        QTest::newRow("bug") << "bug" << QColor(0xB9, 0x1C, 0x1C);
        QTest::newRow("translation") << "translation" << QColor(0xB9, 0x1C, 0x1C);
        QTest::newRow("idea") << "idea" << QColor(0xA1, 0x62, 0x07);
        QTest::newRow("criativo") << "criativo" << QColor(0xA1, 0x62, 0x07);
        QTest::newRow("suggestion") << "suggestion" << QColor(0xA1, 0x62, 0x07);
        // The capital B makes this an unknown type. Unlike icon names, report types are compared
        // with their case.
        QTest::newRow("other") << "Bug" << QColor(0x47, 0x55, 0x69);
    }
    void reportTypes() {
        QFETCH(QString, type);
        QFETCH(QColor, fg);
        // Only the first colour of the returned pair is compared; the second can change without
        // failing here.
        QCOMPARE(reportTypeTone(type).first, fg);
    }

    // Icons are compared with each other and not with fixed glyphs, so the glyphs may change
    // freely. Several names hold more than one known word, and the rows fix which word wins:
    // "fa-box-inbox" must give inbox although box stands first in the text.
    void icons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sameAs");
        // Each name gives the icon of the name in the second column.
        QTest::newRow("inbox before box") << "fa-box-inbox" << "inbox";
        QTest::newRow("upper case") << "FA-INBOX" << "inbox";
        QTest::newRow("invoice before file") << "fa-file-invoice" << "invoice";
        QTest::newRow("ramp and box share") << "fa-ramp-loading" << "box";
        // This name holds both truck and box. Box has to be tested first, or the row would get the
        // truck icon.
        QTest::newRow("box before truck") << "truck-ramp-box" << "box";
        QTest::newRow("dollar shares invoice") << "fa-dollar-sign" << "invoice";
        // The word is looked for anywhere in the name, not just as a part between hyphens:
        // "pencil" is enough to give the pen.
        QTest::newRow("pen anywhere") << "fa-open-pencil" << "pen";
        QTest::newRow("user-check") << "fa-user-check" << "user-check";
    }
    void icons() {
        QFETCH(QString, name);
        QFETCH(QString, sameAs);
        QCOMPARE(gyFaIcon(name), gyFaIcon(sameAs));
    }

    // Completes icons(), which would pass even if each name gave the same icon. A set drops
    // duplicates, so two names sharing an icon would leave fewer than the twelve entries put in.
    void iconsAreDistinct() {
        const QStringList rows{"inbox", "cart", "box", "gear", "truck", "invoice", "circle-check", "pen",
                               "user-check", "file", "paper-plane", "layer"};
        QSet<QString> seen;
        for (const QString& r : rows) seen.insert(gyFaIcon(r));
        QCOMPARE(seen.size(), rows.size());
        // An empty name and an unknown one share a fallback icon that must differ from the twelve,
        // so that it cannot be mistaken for a known kind.
        QVERIFY(!seen.contains(gyFaIcon(QString())));
        QCOMPARE(gyFaIcon(QString()), gyFaIcon(QStringLiteral("fa-question")));
    }

    // The kind picks the function in labels(): 0 for tabs, 1 for sections, 2 for fields. A key
    // without a text comes back as it is, so a new server key still shows something readable.
    void labels_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("english");
        QTest::newRow("tab") << 0 << QString(kGyProductsTab) << "Product / Specifications";
        QTest::newRow("tab unknown") << 0 << "tooling" << "tooling";
        QTest::newRow("section") << 1 << "ident" << "Identification";
        QTest::newRow("section unknown") << 1 << "misc" << "misc";
        QTest::newRow("field") << 2 << "materials_arrival_deadline" << "Material deadline";
        QTest::newRow("field unknown") << 2 << "foo_bar" << "foo_bar";
    }
    void labels() {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(QString, english);
        const QString got = kind == 0 ? gyTabLabel(key) : kind == 1 ? gySectionLabel(key) : gyFieldLabel(key);
        QCOMPARE(got, english);
    }

    void labelsInJapanese() {
        // The language is switched before the calls and nothing is rebuilt, so the label functions
        // have to look it up at the time they are called.
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(gyTabLabel(QStringLiteral("board")), QStringLiteral("案件ボード"));
        QCOMPARE(gyFieldLabel(QStringLiteral("due_date")), QStringLiteral("納期"));
    }

    void cellFallback() {
        QCOMPARE(gyCell2Main(QString()), QStringLiteral("—"));
        QCOMPARE(gyCell2Main(QStringLiteral("Aoba")), QStringLiteral("Aoba"));
    }

    void serverLabels() {
        // Four cases of a server label: a given text is used, an empty text is kept as empty, and
        // the word "null" counts as missing just like an absent key. Only the last two give the
        // fallback "F".
        const QJsonObject labels{{"a", "Given"}, {"b", ""}, {"c", "null"}};
        QCOMPARE(gyLabel(labels, QStringLiteral("a"), QStringLiteral("F")), QStringLiteral("Given"));
        QCOMPARE(gyLabel(labels, QStringLiteral("b"), QStringLiteral("F")), QString());
        QCOMPARE(gyLabel(labels, QStringLiteral("c"), QStringLiteral("F")), QStringLiteral("F"));
        QCOMPARE(gyLabel(labels, QStringLiteral("d"), QStringLiteral("F")), QStringLiteral("F"));
    }
};

QUILTA_TEST(GyPiecesTest)
#include "test_gy_pieces.moc"
