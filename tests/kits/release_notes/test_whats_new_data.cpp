// The release-notes document: the order-keeping JSON reader, the lenient readers and the writer of
// the "vareno-whats-new/1" format, language codes, version order and merging.
#include "kits/release_notes/whats_new_data.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::whatsnew;
using quilta::test::dq;

namespace {

// Text that is not JSON yields a default value instead of stopping the test, and the warning
// explains the mismatch that may follow.
WnJson wnParsed(const QByteArray& text) {
    const std::optional<WnJson> v = WnJson::parse(QString::fromUtf8(text));
    if (!v) qWarning() << "not JSON:" << text;
    return v.value_or(WnJson());
}

// "version:items" pairs, newest first as read.
QString versionsOf(const WhatsNewData& d) {
    // The item count is part of the result, so a merge that keeps the version but swaps its notes
    // can show up, as in 2.0:1 becoming 2.0:2.
    QStringList out;
    for (const WhatsNewRelease& r : d.releases) out << r.version + QLatin1Char(':') + QString::number(r.items.size());
    return out.join(QLatin1Char(','));
}

// Entries are joined in their stored order, so the expected strings check position as well as
// content.
QString entriesOf(const WhatsNewText& t) {
    QStringList out;
    for (const auto& e : t.entries()) out << e.first + QLatin1Char('=') + e.second;
    return out.join(QLatin1Char('|'));
}

}  // namespace

// The tests climb from the JSON reader through text, item and release to the whole document, and
// end with writing and merging. The readers are lenient: a part of the wrong kind is dropped or
// replaced by a default, and the rest is kept. Only the JSON reader itself is strict, and refuses
// the whole text on a syntax error.
class WhatsNewDataTest : public QObject {
    Q_OBJECT

private slots:
    void jsonReader_data() {
        QTest::addColumn<QByteArray>("text");
        // An empty value can mark failure because any valid document is written as at least one
        // character.
        QTest::addColumn<QByteArray>("written");  // empty: must fail
        QTest::newRow("member order kept") << dq("{'b':1,'a':2}") << dq("{'b':1,'a':2}");
        // Repeated members survive at this level; it is WhatsNewText that later lets the last one
        // win.
        QTest::newRow("duplicates kept") << dq("{'a':1,'a':2}") << dq("{'a':1,'a':2}");
        QTest::newRow("white space") << dq(" \t\r\n[ 1 , true , null ]\n") << QByteArray("[1,true,null]");
        QTest::newRow("escapes") << QByteArray("[\"\\n\\t\\u00e9\\/\\\\\"]") << QByteArray("[\"\\n\\té/\\\\\"]");
        // The two halves d83d and de00 must join into one code point, U+1F600, which takes the
        // four UTF-8 bytes expected here.
        QTest::newRow("surrogate pair") << QByteArray("[\"\\ud83d\\ude00\"]") << QByteArray("[\"\xF0\x9F\x98\x80\"]");
        // Numbers are kept by value and not by spelling, so 1.10 loses its last zero, 1e2 becomes
        // 100 and -0 becomes 0.
        QTest::newRow("numbers") << QByteArray("[0,-0,1.10,1e2,-2.5E-3]") << QByteArray("[0,0,1.1,100,-0.0025]");
        // The syntax is valid, so reading succeeds, but the value exceeds the range of a double.
        // JSON cannot express infinity, so null is written.
        QTest::newRow("huge number") << QByteArray("[1e999]") << QByteArray("[null]");
        // 200 levels must be accepted and 300, in the last row, refused, so the depth limit lies
        // between them.
        QTest::newRow("nested 200") << QByteArray(200, '[') + QByteArray(200, ']') << QByteArray(200, '[') + QByteArray(200, ']');
        QTest::newRow("empty text") << QByteArray("") << QByteArray();
        QTest::newRow("trailing comma") << QByteArray("[1,]") << QByteArray();
        QTest::newRow("truncated") << dq("{'a':[1,2") << QByteArray();
        QTest::newRow("unquoted key") << QByteArray("{a:1}") << QByteArray();
        // This text is not passed through dq, because the single quotes themselves have to reach
        // the reader.
        QTest::newRow("single quotes") << QByteArray("['a']") << QByteArray();
        // The C++ literal puts a real tab inside the string; JSON allows it there only as an
        // escape.
        QTest::newRow("raw control char") << QByteArray("[\"a\tb\"]") << QByteArray();
        QTest::newRow("bad escape") << QByteArray("[\"\\x\"]") << QByteArray();
        QTest::newRow("short unicode escape") << QByteArray("[\"\\u12\"]") << QByteArray();
        QTest::newRow("leading zero") << QByteArray("[01]") << QByteArray();
        QTest::newRow("plus sign") << QByteArray("[+1]") << QByteArray();
        QTest::newRow("bare dot") << QByteArray("[1.]") << QByteArray();
        QTest::newRow("lone minus") << QByteArray("[-]") << QByteArray();
        QTest::newRow("bad literal") << QByteArray("[tru]") << QByteArray();
        // After the first value nothing but white space may follow.
        QTest::newRow("two values") << QByteArray("[1] [2]") << QByteArray();
        QTest::newRow("nested 300") << QByteArray(300, '[') + QByteArray(300, ']') << QByteArray();
    }
    void jsonReader() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        const std::optional<WnJson> v = WnJson::parse(QString::fromUtf8(text));
        // An empty expected text means that parsing must fail, so this line checks acceptance and
        // refusal alike.
        QCOMPARE(v.has_value(), !written.isEmpty());
        if (v) QCOMPARE(v->toText(), written);
    }

    // Strings, numbers and booleans have a text form; null, arrays and objects have none, which is
    // not the same as an empty string.
    void textForm_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("form");  // "<none>" for none
        QTest::newRow("string as is") << QByteArray("\" a \"") << QString(" a ");
        QTest::newRow("whole number") << QByteArray("3") << QString("3");
        QTest::newRow("1.10") << QByteArray("1.10") << QString("1.1");
        QTest::newRow("large whole") << QByteArray("100000000") << QString("100000000");
        QTest::newRow("negative fraction") << QByteArray("-0.5") << QString("-0.5");
        // Large and small numbers switch to an exponent written as in JavaScript: a plus sign for
        // 1e+21 and no padding zero in 1e-7.
        QTest::newRow("exponent") << QByteArray("1e21") << QString("1e+21");
        QTest::newRow("tiny") << QByteArray("1e-7") << QString("1e-7");
        QTest::newRow("true") << QByteArray("true") << QString("true");
        QTest::newRow("false") << QByteArray("false") << QString("false");
        QTest::newRow("null") << QByteArray("null") << QString("<none>");
        QTest::newRow("array") << QByteArray("[1]") << QString("<none>");
        QTest::newRow("object") << QByteArray("{}") << QString("<none>");
    }
    void textForm() {
        QFETCH(QByteArray, json);
        QFETCH(QString, form);
        QCOMPARE(wnParsed(json).textForm().value_or(QStringLiteral("<none>")), form);
    }

    // The code is trimmed, cut at the first hyphen or underscore and lowercased, then jp is mapped
    // to ja and fil to tl. So fil-PH becomes fil and then tl.
    void normalizeLangTable_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("normal");
        QTest::newRow("pt_BR") << "pt_BR" << "pt";
        QTest::newRow("JP") << "JP" << "ja";
        QTest::newRow("fil-PH") << "fil-PH" << "tl";
        QTest::newRow("FIL") << "FIL" << "tl";
        QTest::newRow("jp_JP") << "jp_JP" << "ja";
        QTest::newRow("blanks") << " EN-us" << "en";
        QTest::newRow("zh_Hans_CN") << "zh_Hans_CN" << "zh";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("null") << QString() << "";
        // Nothing stands before the hyphen, so the result is empty and pt is not picked up.
        QTest::newRow("leading hyphen") << "-pt" << "";
    }
    void normalizeLangTable() {
        QFETCH(QString, code);
        QFETCH(QString, normal);
        // QString treats null and empty as equal here, so the null row accepts either result.
        QCOMPARE(normalizeLang(code), normal);
    }

    // Versions are compared part by part as numbers, and a missing part counts as 0. The build
    // after the plus sign has no influence.
    void versionOrder_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("1.10 newer than 1.9") << "1.10" << "1.9" << 1;
        QTest::newRow("1.9 older than 1.10") << "1.9" << "1.10" << -1;
        QTest::newRow("2 equals 2.0") << "2" << "2.0" << 0;
        QTest::newRow("build ignored") << "2.0.0+77" << "2" << 0;
        QTest::newRow("builds differ") << "1.2.3+9" << "1.2.3+1" << 0;
        // The second part is 2-beta, whose only digit is 2, so a pre-release ranks the same as its
        // release.
        QTest::newRow("beta equals release") << "1.2-beta" << "1.2" << 0;
        // All digits of a part are joined: 3rc1 gives 3 and 1, read as 31, so 1.3rc1 ranks far
        // above 1.3.
        QTest::newRow("3rc1 reads 31") << "1.3rc1" << "1.31" << 0;
        QTest::newRow("missing part is 0") << "1.0" << "1.0.1" << -1;
        QTest::newRow("no digits is 0") << "a.b" << "0" << 0;
        QTest::newRow("empty is 0") << "" << "0.0" << 0;
        // The empty middle part counts as 0 and is not skipped, which makes this 1.0.2 and not
        // 1.2.
        QTest::newRow("empty part") << "1..2" << "1.0.2" << 0;
        QTest::newRow("leading zeros") << "1.007" << "1.7" << 0;
        // Both numbers exceed the 64-bit range and differ in the last digit alone, so converting
        // them to an integer or a double would lose the order.
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << "99999999999999999999998" << 1;
        QTest::newRow("0.0.10 after 0.0.9") << "0.0.10" << "0.0.9" << 1;
    }
    void versionOrder() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const int c = compareVersions(a, b);
        // The result is reduced to its sign, so compareVersions may return any positive or
        // negative number.
        QCOMPARE(c < 0 ? -1 : (c > 0 ? 1 : 0), sign);
    }

    // A plain string becomes one Japanese entry exactly as written. In an object the codes are
    // normalised, the values trimmed and the blank ones left out.
    void textValue_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("entries");
        QTest::newRow("string kept as written") << QByteArray("\"  hello \"") << QString("ja=  hello ");
        QTest::newRow("empty string kept") << QByteArray("\"\"") << QString("ja=");
        QTest::newRow("codes normalised") << dq("{'pt_BR':'Olá','JP':'やあ'}") << QString("pt=Olá|ja=やあ");
        QTest::newRow("values trimmed") << dq("{'en':'  Hi  '}") << QString("en=Hi");
        QTest::newRow("blank skipped") << dq("{'en':'   ','ja':'x'}") << QString("ja=x");
        // EN normalises to en, so its value c replaces a, but the entry keeps its first place
        // ahead of ja.
        QTest::newRow("later wins in place") << dq("{'en':'a','ja':'b','EN':'c'}") << QString("en=c|ja=b");
        QTest::newRow("number and bool") << dq("{'en':3,'pt':true}") << QString("en=3|pt=true");
        QTest::newRow("null and lists skipped") << dq("{'en':null,'pt':['x'],'ja':{}}") << QString();
        // A bare number gives no entry, although a number inside an object is accepted as text.
        QTest::newRow("number value") << QByteArray("3") << QString();
        QTest::newRow("null value") << QByteArray("null") << QString();
    }
    void textValue() {
        QFETCH(QByteArray, json);
        QFETCH(QString, entries);
        QCOMPARE(entriesOf(WhatsNewText::fromJson(wnParsed(json))), entries);
    }

    // The lookup tries the normalised language, then Japanese, then the first entry, and ends with
    // an empty string.
    void resolve_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("exact") << dq("{'pt_BR':'Olá','JP':'やあ'}") << "pt-BR" << "Olá";
        QTest::newRow("japanese fallback") << dq("{'pt_BR':'Olá','JP':'やあ'}") << "en" << "やあ";
        // Neither English nor Japanese exists here, so document order decides and Portuguese comes
        // before Spanish.
        QTest::newRow("first entry") << dq("{'pt':'Olá','es':'Hola'}") << "en" << "Olá";
        QTest::newRow("nothing") << dq("{}") << "en" << "";
        QTest::newRow("plain string") << QByteArray("\"x\"") << "vi" << "x";
    }
    void resolve() {
        QFETCH(QByteArray, json);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(WhatsNewText::fromJson(wnParsed(json)).resolve(language), text);
    }

    // The word is trimmed and compared without regard to case. Anything unknown, missing or not a
    // string becomes improved, so an unfamiliar type does not cost the item.
    void itemType_data() {
        QTest::addColumn<QByteArray>("type");  // JSON of the member; empty: missing
        QTest::addColumn<int>("expected");
        QTest::newRow("new") << QByteArray("\"new\"") << int(WhatsNewType::added);
        QTest::newRow("Added") << QByteArray("\"Added\"") << int(WhatsNewType::added);
        QTest::newRow("NEW and a blank") << QByteArray("\"NEW \"") << int(WhatsNewType::added);
        QTest::newRow("novo") << QByteArray("\"novo\"") << int(WhatsNewType::added);
        QTest::newRow("fixed") << QByteArray("\"fixed\"") << int(WhatsNewType::fixed);
        QTest::newRow("fix") << QByteArray("\" Fix\"") << int(WhatsNewType::fixed);
        QTest::newRow("corrigido") << QByteArray("\"corrigido\"") << int(WhatsNewType::fixed);
        QTest::newRow("improved") << QByteArray("\"improved\"") << int(WhatsNewType::improved);
        QTest::newRow("other word") << QByteArray("\"removed\"") << int(WhatsNewType::improved);
        QTest::newRow("number") << QByteArray("3") << int(WhatsNewType::improved);
        QTest::newRow("missing") << QByteArray() << int(WhatsNewType::improved);
    }
    void itemType() {
        QFETCH(QByteArray, type);
        QFETCH(int, expected);
        // The type column is already JSON and is inserted as it stands, which lets a row supply a
        // number as well as a string.
        const QByteArray json = type.isEmpty() ? dq("{'text':'x'}") : dq("{'text':'x','type':") + type + "}";
        const std::optional<WhatsNewItem> item = WhatsNewItem::fromJson(wnParsed(json));
        QVERIFY(item);
        QCOMPARE(int(item->type), expected);
    }

    void itemReader() {
        // An empty string text stays (one empty Japanese entry); blanks in an object drop the item.
        const std::optional<WhatsNewItem> empty = WhatsNewItem::fromJson(wnParsed(dq("{'text':''}")));
        QVERIFY(empty);
        QCOMPARE(entriesOf(empty->text), QString("ja="));
        QVERIFY(!WhatsNewItem::fromJson(wnParsed(dq("{'text':{'en':'   '}}"))));
        // The text is what makes an item; a title alone is not enough.
        QVERIFY(!WhatsNewItem::fromJson(wnParsed(dq("{'title':'t'}"))));
        QVERIFY(!WhatsNewItem::fromJson(wnParsed(dq("['text']"))));

        // The lambda's results are dereferenced without a check, which holds because each document
        // passed to it has a text.
        const auto titled = [](const QByteArray& json) { return WhatsNewItem::fromJson(wnParsed(json)); };
        QVERIFY(!titled(dq("{'text':'x','title':null}"))->title);
        QVERIFY(!titled(dq("{'text':'x'}"))->title);
        // A null or missing title leaves the optional unset, but an empty object sets it to a text
        // without entries. Code that shows titles has to handle both.
        QVERIFY(titled(dq("{'text':'x','title':{}}"))->title->isEmpty());
        QCOMPARE(titled(dq("{'text':'x','title':'T'}"))->title->resolve("en"), QString("T"));
        // An image of nothing but blanks counts as no image, so it cannot turn into a reference to
        // a nameless file.
        QVERIFY(!titled(dq("{'text':'x','image':'   '}"))->image);
        QCOMPARE(*titled(dq("{'text':'x','image':' shot.png '}"))->image, QString("shot.png"));
        QCOMPARE(*titled(dq("{'text':'x','image':3}"))->image, QString("3"));
    }

    void releaseReader() {
        // A release needs a version that is not blank; without one the whole release is refused,
        // whatever else it holds.
        QVERIFY(!WhatsNewRelease::fromJson(wnParsed(dq("{'items':[]}"))));
        QVERIFY(!WhatsNewRelease::fromJson(wnParsed(dq("{'version':'  '}"))));
        QCOMPARE(WhatsNewRelease::fromJson(wnParsed(dq("{'version':2}")))->version, QString("2"));
        // An unquoted 1.10 is the number 1.1 by the time it is read, so such a version has to be
        // quoted in the document to keep its zero.
        QCOMPARE(WhatsNewRelease::fromJson(wnParsed(dq("{'version':1.10}")))->version, QString("1.1"));
        QCOMPARE(WhatsNewRelease::fromJson(wnParsed(dq("{'version':' 3.0 '}")))->version, QString("3.0"));
        QVERIFY(!WhatsNewRelease::fromJson(wnParsed(dq("{'version':'1','date':' '}")))->date);
        QCOMPARE(*WhatsNewRelease::fromJson(wnParsed(dq("{'version':'1','date':' 2024-07-01 '}")))->date, QString("2024-07-01"));
        // Items of the wrong kind leave the release in place with an empty list.
        QVERIFY(WhatsNewRelease::fromJson(wnParsed(dq("{'version':'1','items':{'text':'x'}}")))->items.isEmpty());

        // Non-objects skipped, textless items dropped, then new / improved / fixed in document order.
        const std::optional<WhatsNewRelease> r = WhatsNewRelease::fromJson(wnParsed(dq(
            "{'version':'1','items':[{'type':'fixed','text':'f1'},'junk',{'text':'i1'},{'type':'new','text':'n1'},"
            "{'type':'fixed','text':'f2'},{'type':'new'},{'type':'new','text':'n2'},7]}")));
        QVERIFY(r);
        QStringList order;
        // Plain string texts are stored under ja, so that is the language to ask for.
        for (const WhatsNewItem& item : r->items) order << item.text.resolve("ja");
        // The grouping keeps document order within each type, so n1 stays before n2 and f1 before
        // f2. The new item without text, the string and the number 7 are gone.
        QCOMPARE(order, QStringList({"n1", "n2", "i1", "f1", "f2"}));
    }

    // The document reader returns no optional: broken or unsuitable input gives an empty
    // WhatsNewData, so callers cannot tell it from a document without content.
    void documentReader() {
        QCOMPARE(WhatsNewData::fromJson(wnParsed("[1]")), WhatsNewData());
        QCOMPARE(WhatsNewData::parse("{\"releases\":"), WhatsNewData());
        QCOMPARE(WhatsNewData::parse(QString()), WhatsNewData());
        QCOMPARE(WhatsNewData::parse(dq("{'app':5,'releases':{}}")).app, QString("5"));
        QVERIFY(WhatsNewData::parse(dq("{'app':'x','releases':'1.0'}")).releases.isEmpty());
        const WhatsNewData d = WhatsNewData::parse(
            dq("{'releases':[{'version':'1.9','items':[{'text':'a'}]},{'version':'1.10.0+5'},{'version':'1.10'},"
               "{'items':[{'text':'no version'}]},null]}"));
        QCOMPARE(d.app, QString());
        // Five entries go in; the one without a version and the null are dropped.
        QCOMPARE(d.releases.size(), 3);
        // 1.9 comes first in the text but last in the result, because 10 is greater than 9 when
        // the parts are compared as numbers.
        QCOMPARE(d.releases.at(2).version, QString("1.9"));
        // 1.10 and 1.10.0+5 compare equal, so their order between themselves is left open and they
        // are checked as a set.
        QCOMPARE(QSet<QString>({d.releases.at(0).version, d.releases.at(1).version}), QSet<QString>({"1.10", "1.10.0+5"}));
    }

    // The input differs from the written form on purpose: another format name, an unknown member,
    // shuffled keys, the older release first and codes not yet normalised.
    void writer() {
        const WhatsNewData d = WhatsNewData::parse(QString::fromUtf8(dq(
            "{'format':'other','app':'quilta','extra':1,'releases':["
            "{'date':'2024-06-01','version':'1.0','items':[{'image':'a.png','text':'Olá','type':'fixed'}]},"
            "{'version':'2.0','items':[{'text':{'en':'E','pt_BR':'P'},'title':{'JP':'T'},'type':'added'}]}]}")));
        // The writer puts out the normal form: its own format name, fixed member order and newest
        // release first. The type added becomes new, plain text becomes a ja object, and absent
        // dates, titles and images are left out.
        QCOMPARE(d.toJsonText(),
                 dq("{'format':'vareno-whats-new/1','app':'quilta','releases':["
                    "{'version':'2.0','items':[{'type':'new','title':{'ja':'T'},'text':{'en':'E','pt':'P'}}]},"
                    "{'version':'1.0','date':'2024-06-01','items':[{'type':'fixed','text':{'ja':'Olá'},'image':'a.png'}]}]}"));
        // What is written reads back the same.
        QCOMPARE(WhatsNewData::parse(QString::fromUtf8(d.toJsonText())), d);
        // Unlike the optional members, app and releases are written even when empty.
        QCOMPARE(WhatsNewData().toJsonText(), dq("{'format':'vareno-whats-new/1','app':'','releases':[]}"));
    }

    // Each row merges other over base. The versions column gives the resulting order with item
    // counts, and text20 tells whose 2.0 was kept.
    void merge_data() {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<QString>("versions");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("text20");  // the Japanese text of release 2.0's first item
        const QByteArray base = dq("{'app':'quilta','releases':[{'version':'2.0','items':[{'text':'base'}]},"
                                   "{'version':'1.0','items':[{'text':'one'}]}]}");
        // The app name of the base is kept when it has one, even if the other document names a
        // different one.
        QTest::newRow("nothing over") << base << dq("{'app':'other','releases':[]}") << "2.0:1,1.0:1" << "quilta" << "base";
        // The other document's 2.0 has no notes, so taking it over would lose the existing ones.
        QTest::newRow("empty release never replaces")
            << base << dq("{'releases':[{'version':'2.0','items':[]}]}") << "2.0:1,1.0:1" << "quilta" << "base";
        // Replacement covers the whole release: the two notes from the other document take the
        // place of the single old one and are not added to it.
        QTest::newRow("same version replaced")
            << base << dq("{'releases':[{'version':'2.0','items':[{'text':'feed'},{'text':'more'}]}]}") << "2.0:2,1.0:1" << "quilta"
            << "feed";
        QTest::newRow("new versions join in order")
            << base << dq("{'releases':[{'version':'1.5','items':[{'text':'x'}]},{'version':'3.0','items':[{'text':'y'}]}]}")
            << "3.0:1,2.0:1,1.5:1,1.0:1" << "quilta" << "base";
        // Releases are matched by the exact version text and not by compareVersions, so 1.0 does
        // not replace 1.0.0 although they rank the same.
        QTest::newRow("spelt differently both stay")
            << base << dq("{'releases':[{'version':'1.0.0','items':[{'text':'z'}]}]}") << "2.0:1,1.0:1,1.0.0:1" << "quilta" << "base";
        QTest::newRow("app from other when empty")
            << dq("{'releases':[{'version':'2.0','items':[{'text':'base'}]}]}")
            << dq("{'app':'lettra','releases':[{'version':'0.1','items':[{'text':'x'}]}]}") << "2.0:1,0.1:1" << "lettra" << "base";
    }
    void merge() {
        QFETCH(QByteArray, base);
        QFETCH(QByteArray, other);
        QFETCH(QString, versions);
        QFETCH(QString, app);
        QFETCH(QString, text20);
        const WhatsNewData merged = WhatsNewData::parse(QString::fromUtf8(base)).mergedWith(WhatsNewData::parse(QString::fromUtf8(other)));
        QString got = versionsOf(merged);
        if (QTest::currentDataTag() == QByteArray("spelt differently both stay")) {
            // 1.0 and 1.0.0 compare equal: either order.
            got.replace(QStringLiteral("1.0.0:1,1.0:1"), QStringLiteral("1.0:1,1.0.0:1"));
        }
        QCOMPARE(got, versions);
        QCOMPARE(merged.app, app);
        QString first;
        // The base of every row has a 2.0 with one note, so first() has an item to return as long
        // as merging does not empty that release.
        for (const WhatsNewRelease& r : merged.releases)
            if (r.version == QLatin1String("2.0")) first = r.items.first().text.resolve("ja");
        QCOMPARE(first, text20);
    }
};

QUILTA_TEST(WhatsNewDataTest)
#include "test_whats_new_data.moc"
