/*
 * Checks that ordered objects are written in insertion order, where QJsonObject would sort the
 * keys, and that the compact writer gives the same bytes as Qt's. Nested ordered objects must keep
 * their order through insert, overlay and comparison, while the plain view shows the same values
 * as Qt JSON types.
 */
#include "core/base/ordered_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

class TestOrderedJson : public QObject {
    Q_OBJECT
private slots:
    void keepsInsertionOrderAndPlaces() {
        OrderedJsonObject o{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}};
        o.insert(QStringLiteral("m"), 3);
        // Inserting an existing key replaces the value where it stands, so z stays first.
        o.insert(QStringLiteral("z"), QStringLiteral("again"));
        QCOMPARE(o.keys(), (QStringList{"z", "a", "m"}));
        QCOMPARE(o.toJsonText(), QByteArray(R"({"z":"again","a":2,"m":3})"));
    }
    void overlayAppendsNewKeys() {
        OrderedJsonObject raw{{QStringLiteral("b"), 1}, {QStringLiteral("x"), QJsonValue()}};
        // b takes the value 2 in its old place, id goes to the end, and the null x is kept.
        raw.overlay(OrderedJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("b"), 2}});
        QCOMPARE(raw.toJsonText(), QByteArray(R"({"b":2,"x":null,"id":5})"));
    }
    void writesNestedValuesAndEscapes() {
        OrderedJsonObject o{{QStringLiteral("t\"q"), QStringLiteral("é\n")}, {QStringLiteral("l"), QJsonArray{1, true}}};
        // Quotes and newlines are escaped, while é is written as raw UTF-8.
        QCOMPARE(o.toJsonText(), QByteArray("{\"t\\\"q\":\"\xC3\xA9\\n\",\"l\":[1,true]}"));
        QCOMPARE(compactJson(QJsonValue(1.5)), QByteArray("1.5"));
    }
    void nestedObjectsKeepTheirOrder() {
        const OrderedJsonObject line{{QStringLiteral("name"), QStringLiteral("x")}, {QStringLiteral("amount"), 2}};
        OrderedJsonObject o{{QStringLiteral("z"), 1}};
        // If the lines passed through QJsonObject, amount would come before name in the text.
        o.insert(QStringLiteral("items"), QList<OrderedJsonObject>{line, line});
        o.insert(QStringLiteral("one"), line);
        QCOMPARE(o.toJsonText(),
                 QByteArray(R"({"z":1,"items":[{"name":"x","amount":2},{"name":"x","amount":2}],"one":{"name":"x","amount":2}})"));
        // The plain view still sees the values; a plain insert replaces the ordered form in place.
        QCOMPARE(o.value(QStringLiteral("items")).toArray().size(), 2);
        QCOMPARE(o.toJsonObject().value(QStringLiteral("one")).toObject().value(QStringLiteral("amount")).toInt(), 2);
        OrderedJsonObject copy;
        // overlay has to carry the ordered form of nested values, not just their plain view.
        copy.overlay(o);
        QCOMPARE(copy.toJsonText(), o.toJsonText());
        QVERIFY(copy == o);
        o.insert(QStringLiteral("items"), QJsonArray{});
        QCOMPARE(o.toJsonText(), QByteArray(R"({"z":1,"items":[],"one":{"name":"x","amount":2}})"));
        // The copy is independent, so replacing items in o leaves it unchanged.
        QVERIFY(!(copy == o));
        o.remove(QStringLiteral("one"));
        QCOMPARE(o.toJsonText(), QByteArray(R"({"z":1,"items":[]})"));
    }
    void compactJsonMatchesQtWriter() {
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so a writer that sends
        // integers through double would lose the last digit.
        const QByteArray sample = "{\"b\":[1,-2.5,1e-7,true,null,\"x\\u0001y\\\\z\\\"q\"],"
                                  "\"a\":{\"n\":9007199254740993,\"s\":\"\xc3\xa9\\n\\t\"},\"e\":[],\"o\":{}}";
        const QJsonDocument doc = QJsonDocument::fromJson(sample);
        QVERIFY(doc.isObject());
        QCOMPARE(compactJson(doc.object()), doc.toJson(QJsonDocument::Compact));
        // Covers the edges of escaping: DEL and a line separator, unpaired high and low
        // surrogates, and a valid pair followed by a control character.
        for (const QString& text : QStringList{QStringLiteral("\x7f\u2028"), QString(QChar(0xD800)) + QChar(0x41), QString(QChar(0xDC00)),
                                    QString::fromUtf8("\xf0\x9f\x98\x80\x1f")}) {
            QCOMPARE(compactJson(QJsonArray{text}), QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
        }
    }
};
QUILTA_TEST(TestOrderedJson)

#include "test_ordered_json.moc"
