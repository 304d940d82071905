// Character requests: agents and people of the live document, the fixed figures of the live work
// layer, department colours and hand-made looks from the art document.
#include "office/art/office_errors.h"
#include "office/sim/office_char_req.h"
#include "office/office_test_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta::test::office;

// Checks how character requests get their ids, seeds, colours and looks from small JSON records.
// The _data slots feed their namesakes row by row. charReq() and liveCharReqs() take looks from
// the document last given to setOfficeArtDoc(), so a test that needs one sets it first, while
// officeLook() gets its document as an argument.
class OfficeCharReqTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each test function and each data row, so agents() starts without an
    // art document whatever ran before it.
    void cleanup() { setOfficeArtDoc(std::nullopt); }

    // Id 0 and negative ids need a colour too: -1 must give the same one as 7, and 0 the one that
    // people() expects for a record without a department.
    void deptColors_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("colour");
        QTest::newRow("1") << qint64(1) << "#3f9a5a";
        QTest::newRow("2") << qint64(2) << "#3f6fb5";
        QTest::newRow("5 fallback") << qint64(5) << "#ff8fb1";
        QTest::newRow("7 fallback") << qint64(7) << "#f06f3e";
        QTest::newRow("8 table first") << qint64(8) << "#e0a84a";
        QTest::newRow("15") << qint64(15) << "#5ad1e6";
        QTest::newRow("0") << qint64(0) << "#c47dff";
        QTest::newRow("-1") << qint64(-1) << "#f06f3e";
    }
    void deptColors() {
        QFETCH(qint64, id);
        QFETCH(QString, colour);
        QCOMPARE(oDeptColor(id), colour);
    }

    // Departments 1 and 2 bring a uniform and leave the accent empty; in the other rows badge and
    // accent share one colour. A fractional id is cut, not rounded: 3.9 counts as department 3,
    // where rounding would give 4.
    void people_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("uniform");
        QTest::addColumn<QString>("uniformColor");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("accent");
        QTest::newRow("dept 1") << QByteArray("{'department_id':1}") << true << "#3f7f5a" << "#3f9a5a" << QString();
        QTest::newRow("dept 2") << QByteArray("{'department_id':2}") << true << "#3f5f8c" << "#3f6fb5" << QString();
        QTest::newRow("no dept") << QByteArray("{}") << false << QString() << "#c47dff" << "#c47dff";
        QTest::newRow("dept 3") << QByteArray("{'department_id':3.9}") << false << QString() << "#d4434f" << "#d4434f";
    }
    void people() {
        QFETCH(QByteArray, record);
        QFETCH(bool, uniform);
        QFETCH(QString, uniformColor);
        QFETCH(QString, badge);
        QFETCH(QString, accent);
        const OCharReq r = charReq("person", 42, jsonObject(record));
        QCOMPARE(r.id, QStringLiteral("p42"));
        QCOMPARE(r.seed, QStringLiteral("p42"));
        QCOMPARE(r.kind, QStringLiteral("person"));
        QCOMPARE(r.uniform, uniform);
        QCOMPARE(r.uniformColor, uniformColor);
        QCOMPARE(r.color, badge);
        QCOMPARE(r.accent, accent);
        // visitor is an optional<bool>, so this asks for no value at all; one that holds false
        // would fail here.
        QVERIFY(!r.look && !r.visitor);
    }

    void agents() {
        const OCharReq a = charReq("agent", 35, jsonObject("{'agent_key':'pexo'}"));
        QCOMPARE(a.id, QStringLiteral("a35"));
        QCOMPARE(a.seed, QStringLiteral("pexo"));
        QVERIFY(!a.look);  // no art document
        // A null key counts as absent and the seed falls back to the bare number, 7 and not a7. A
        // key of the wrong type throws instead of being converted.
        QCOMPARE(charReq("agent", 7, jsonObject("{'agent_key':null}")).seed, QStringLiteral("7"));
        QVERIFY_THROWS_EXCEPTION(OTypeError, charReq("agent", 7, jsonObject("{'agent_key':3}")));
        QVERIFY_THROWS_EXCEPTION(OTypeError, charReq("person", 7, jsonObject("{'department_id':'x'}")));
        setOfficeArtDoc(jsonObject("{'agents':{'pexo':{'hs':2}},'uid_key':{'7':'pexo'}}"));
        QCOMPARE(charReq("agent", 35, jsonObject("{'agent_key':'pexo'}")).look, jsonObject("{'hs':2}"));
        // Without a key, only the uid route finds a look.
        QCOMPARE(charReq("agent", 7, QJsonObject()).look, jsonObject("{'hs':2}"));
        QVERIFY(!charReq("agent", 8, QJsonObject()).look);
    }

    void lookRoutes_data() {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("uid");
        QTest::addColumn<QByteArray>("want");  // empty: none
        QTest::newRow("direct") << QByteArray("{'agents':{'pexo':{'hs':1}}}") << "pexo" << qint64(1) << QByteArray("{'hs':1}");
        QTest::newRow("uid route") << QByteArray("{'agents':{'pexo':{'hs':1}},'uid_key':{'35':'pexo'}}") << QString() << qint64(35) << QByteArray("{'hs':1}");
        // A null entry counts as missing, so the search goes on: uid 35 gives pexo, whose look is
        // {'hs':1}.
        QTest::newRow("null entry takes uid route") << QByteArray("{'agents':{'a':null,'pexo':{'hs':1}},'uid_key':{'35':'pexo'}}") << "a" << qint64(35) << QByteArray("{'hs':1}");
        // An entry that is present but not an object ends the search: uid 35 would lead to b,
        // which has a look, yet none is returned.
        QTest::newRow("not a map, no uid route") << QByteArray("{'agents':{'pexo':'x','b':{'hs':1}},'uid_key':{'35':'b'}}") << "pexo" << qint64(35) << QByteArray();
        QTest::newRow("nothing") << QByteArray("{'agents':null}") << "pexo" << qint64(35) << QByteArray();
    }
    void lookRoutes() {
        QFETCH(QByteArray, doc);
        QFETCH(QString, key);
        QFETCH(qint64, uid);
        QFETCH(QByteArray, want);
        const auto got = officeLook(jsonObject(doc), key, uid);
        if (want.isEmpty()) QVERIFY(!got);
        else QCOMPARE(got, jsonObject(want));
    }

    void lookErrorsAndCopies() {
        QVERIFY(!officeLook(std::nullopt, "pexo", 35));
        QVERIFY_THROWS_EXCEPTION(OTypeError, officeLook(jsonObject("{'agents':[]}"), "pexo", 35));
        QVERIFY_THROWS_EXCEPTION(OTypeError, officeLook(jsonObject("{'uid_key':3}"), "pexo", 35));
        QJsonObject doc = jsonObject("{'agents':{'pexo':{'hs':1}}}");
        const auto look = officeLook(doc, "pexo", 35);
        // The look must keep its own value: emptying agents in the caller's document may not
        // change what was returned earlier.
        doc["agents"] = QJsonObject();
        QCOMPARE(look, jsonObject("{'hs':1}"));
    }

    void liveLayerFigures() {
        setOfficeArtDoc(jsonObject("{'agents':{'pexo':{'robot':'#7d8cff'}}}"));
        const auto reqs = liveCharReqs();
        QStringList ids;
        for (const auto& r : reqs) ids << r.id;
        // Order matters as well as content, since the lines below pick figures by position: bd1 is
        // at 9, em1 at 13, rc1 at 15 and ra35 at 22. A mismatch ends the test here, before an
        // index can run past the list.
        QCOMPARE(ids, QStringList({"tk0", "tk1", "tk2", "tk3", "tk4", "tk5", "tk6", "tk7", "bd0", "bd1", "bd2", "bd3",
                                   "em0", "em1", "rc0", "rc1", "rc2", "rc3", "rc4", "rc5", "rc6", "rc7", "ra35", "ra120"}));
        QCOMPARE(reqs[2].seed, QStringLiteral("tarefa_2"));
        QCOMPARE(reqs[2].color, QStringLiteral("#5af27a"));
        QCOMPARE(reqs[9].color, QStringLiteral("#ff9f43"));
        QCOMPARE(reqs[13].color, QStringLiteral("#7dd3fc"));
        QCOMPARE(reqs[15].kind, QStringLiteral("person"));
        QCOMPARE(reqs[15].accent, QStringLiteral("#57b8ff"));
        QCOMPARE(reqs[15].visitor, std::optional<bool>(true));
        QCOMPARE(reqs[22].look, jsonObject("{'robot':'#7d8cff'}"));
        QVERIFY(!reqs[23].look);
        QCOMPARE(reqs[23].seed, QStringLiteral("quilta_ai"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below
// for the slots to be found.
QUILTA_TEST(OfficeCharReqTest)
#include "test_office_charreq.moc"
