// The case and quote clients and the quote form's calls against the fake business server: the
// queries as sent, the lenient list reader, the quote payload's JSON text, a preview without its
// price block.
#include "api/modules/module_api.h"
#include "api/vudizu/vudizu_api.h"
#include "core/net/api_exception.h"
#include "support/run_task.h"
#include "support/test_registry.h"
#include "screens/vudizu/vudizu_test_env.h"

#include <QtCore/QJsonDocument>

using namespace quilta;
using namespace quilta::test;

// Sends calls through VudizuApi and ModuleApi, checks the requests that the fake server in
// VudizuTestEnv recorded, then what the client made of the answers. Queries are compared as raw
// bytes, so parameter order and percent-encoding count as well as the values. The fake answers
// from its own data unless once() has queued a reply, which must happen before the call it is
// meant for. The list reader and payload tests use no server.
class VudizuApiTest : public QObject {
    Q_OBJECT
private slots:
    // Page and language go out even when no filter is set. "all", an empty text and a blank search
    // leave their parameter out, so the second row sends just ui_lang and page.
    void casesQuery_data() {
        QTest::addColumn<QString>("fstate");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("internal");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("nothing set") << "all" << 1 << "" << "all" << false << QByteArray("ui_lang=en&page=1");
        QTest::newRow("empty filters") << "" << 2 << "   " << "" << false << QByteArray("ui_lang=en&page=2");
        QTest::newRow("every filter") << "making" << 3 << "  bracket " << "ka2" << true
                                      << QByteArray("ui_lang=en&q=bracket&fstate=making&section=ka2&show_internal=1&page=3");
        // A plus must travel as %2B, because a bare + in a query stands for a space; the two
        // spaces here do become +. Unescaped, the & would start a new parameter and the # would
        // end the query.
        QTest::newRow("search arrives intact") << "all" << 1 << "C++ & co=1#" << "all" << false
                                               << QByteArray("ui_lang=en&q=C%2B%2B+%26+co%3D1%23&page=1");
    }
    void casesQuery() {
        QFETCH(QString, fstate);
        QFETCH(int, page);
        QFETCH(QString, search);
        QFETCH(QString, section);
        QFETCH(bool, internal);
        QFETCH(QByteArray, query);
        VudizuTestEnv env;
        runTask(VudizuApi::casesPage(fstate, page, search, section, internal));
        const RecordedRequest r = env.dorvex().requests(kCasesRoute).last();
        QCOMPARE(r.rawQuery, query);
        if (search.trimmed() == QLatin1String("C++ & co=1#")) QCOMPARE(r.queryValue(QStringLiteral("q")), QStringLiteral("C++ & co=1#"));
    }

    void otherQueries() {
        VudizuTestEnv env;
        // Set after the environment is built, whose requests otherwise carry en. The app's code ja
        // goes out as jp.
        AppLang::code().set(QStringLiteral("ja"));
        runTask(VudizuApi::quotesPage(QStringLiteral("  ")));
        QCOMPARE(env.dorvex().requests(kQuotesRoute).last().rawQuery, QByteArray("ui_lang=jp"));
        runTask(VudizuApi::quotesPage(QStringLiteral(" gear ")));
        QCOMPARE(env.dorvex().requests(kQuotesRoute).last().rawQuery, QByteArray("ui_lang=jp&q=gear"));
        const QJsonObject c = runTask(VudizuApi::caseInfo(1));
        QCOMPARE(env.dorvex().requests(kCaseRoute).last().rawQuery, QByteArray("ui_lang=jp&id=1"));
        QCOMPARE(gyList(c.value(QStringLiteral("products"))).size(), 3);
        runTask(VudizuApi::ticket(1));
        QCOMPARE(env.dorvex().requests(kTicketRoute).last().rawQuery, QByteArray("ui_lang=jp&id=1"));
    }

    void gyListKeepsObjects_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("count");
        // Of the six elements, {"a":1} and {"b":2} remain: text, null, number and the nested array
        // are skipped.
        QTest::newRow("mixed list") << QByteArray(R"({"v":[{"a":1},"x",null,3,{"b":2},[]]})") << 2;
        QTest::newRow("object") << QByteArray(R"({"v":{"a":1}})") << 0;
        QTest::newRow("text") << QByteArray(R"({"v":"[{}]"})") << 0;
        QTest::newRow("null") << QByteArray(R"({"v":null})") << 0;
        QTest::newRow("missing") << QByteArray(R"({})") << 0;
    }
    void gyListKeepsObjects() {
        QFETCH(QByteArray, json);
        QFETCH(int, count);
        const QList<QJsonObject> list = gyList(QJsonDocument::fromJson(json).object().value(QStringLiteral("v")));
        QCOMPARE(list.size(), count);
        if (count == 2) QCOMPARE(list.at(1).value(QStringLiteral("b")).toInt(), 2);
    }

    void quotePayloadText_data() {
        QTest::addColumn<qint64>("clientId");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("registered client") << qint64(42) << QByteArray(R"("client_id":42})");
        // With an id of 0 the payload ends in the trimmed name and carries no client_id.
        QTest::newRow("client id 0 goes by name") << qint64(0) << QByteArray(R"("client_name":"Aoba Foods"})");
    }
    void quotePayloadText() {
        QFETCH(qint64, clientId);
        QFETCH(QByteArray, tail);
        // No environment sets the language here, and the payload holds ui_lang.
        AppLang::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        QuoteDraftItem a;
        a.name = QStringLiteral(" Bracket ");
        a.quantity = QStringLiteral("2,5");
        a.unitPrice = QStringLiteral(" 1200 ");
        // A line with a blank name is dropped: two drafts go in, one item comes out.
        QuoteDraftItem blank;
        blank.name = QStringLiteral("   ");
        QuoteCreateFields f;
        f.clientId = clientId;
        f.clientName = QStringLiteral(" Aoba Foods ");
        f.deliveryDate = QStringLiteral(" 2027-02-01 ");
        f.hourRate = QStringLiteral("4200 ");
        f.items = {a, blank};
        f.margin = QStringLiteral(" 25");
        f.notes = QStringLiteral(" rush ");
        f.title = QStringLiteral(" Brackets ");
        // Compared as text, so the key order counts too. Outer spaces go, the comma in "2,5"
        // stays, and the unset unit becomes "un" while unset minutes and notes go out as empty
        // strings.
        const QByteArray text = ModuleApi::createPayload(f).toJsonText();
        QCOMPARE(text, QByteArray(R"({"action":"create","ui_lang":"en","margin_percent":"25","hour_rate":"4200",)"
                                  R"("items":[{"name":"Bracket","quantity":"2,5","unit":"un","unit_price":"1200","minutes":"","notes":""}],)"
                                  R"("title":"Brackets","notes":"rush","delivery_date":"2027-02-01",)") + tail);
    }

    void previewAndCreateAgainstTheFake() {
        VudizuTestEnv env;
        QuoteDraftItem a;
        a.name = QStringLiteral("Shaft");
        a.quantity = QStringLiteral("2");
        a.unitPrice = QStringLiteral("1000");
        a.minutes = QStringLiteral("30");
        const QuoteMoney m = runTask(ModuleApi::previewQuote(QStringLiteral("4200"), {a}, QStringLiteral("25")));
        // Material is 2 x 1000 = 2000 and the margin 25% of it, 500. Labor is 4200 x 30 / 60 =
        // 2100: the minutes count for the line, not per piece. Tax is 10% of 2000 + 500 + 2100 =
        // 4600, so 460, and the total is 5060.
        QCOMPARE(m.material, 2000.0);
        QCOMPARE(m.marginTotal, 500.0);
        QCOMPARE(m.labor, 2100.0);
        QCOMPARE(m.tax, 460.0);
        QCOMPARE(m.total, 5060.0);
        QuoteCreateFields f;
        f.items = {a};
        f.title = QStringLiteral("Shafts");
        // Queued after the preview, because both calls post to the same route and the preview
        // would have used it up.
        env.dorvex().once(kQuoteFormPost, Reply::json(QJsonObject{{"id", 77}, {"title", "Shafts"}}));
        const QuoteCreated c = runTask(ModuleApi::createQuote(f));
        QCOMPARE(c.id, qint64(77));
        QCOMPARE(c.itemCount, qint64(1));  // missing: the lines sent
        // createQuote accepts a reply without pricing and leaves the total at zero; previewQuote
        // throws for the same gap.
        QCOMPARE(c.pricing.total, 0.0);
    }

    void previewWithoutPricingFails() {
        VudizuTestEnv env;
        env.dorvex().once(kQuoteFormPost, Reply::json(QJsonObject{{"ok", true}}));
        QuoteDraftItem a;
        a.name = QStringLiteral("Shaft");
        try {
            runTask(ModuleApi::previewQuote(QString(), {a}, QString()));
            QFAIL("no failure");
        } catch (const ApiException& e) {
            // The queued reply is ordinary JSON, so this status is raised by the client when the
            // block is absent.
            QCOMPARE(e.status(), 500);
            QCOMPARE(e.message(), QStringLiteral("resposta sem \"pricing\""));
        }
    }

    void formAndClients() {
        VudizuTestEnv env;
        const QuoteFormDefaults d = runTask(ModuleApi::fetchQuoteForm());
        QCOMPARE(d.marginPercent, 25.0);
        QCOMPARE(d.hourRates.size(), 2);
        QCOMPARE(d.units, (QStringList{"un", "pc", "set", "kg", "m"}));
        QCOMPARE(env.dorvex().requests(kQuoteFormGet).last().rawQuery, QByteArray("action=form&ui_lang=en"));
        runTask(ModuleApi::searchQuoteClients(QStringLiteral("  ")));
        // The client search carries no ui_lang, unlike the form, and a blank text sends no q at
        // all.
        QCOMPARE(env.dorvex().requests(kQuoteFormGet).last().rawQuery, QByteArray("action=clients"));
        const QList<QuoteClient> found = runTask(ModuleApi::searchQuoteClients(QStringLiteral(" aoba ")));
        QCOMPARE(env.dorvex().requests(kQuoteFormGet).last().rawQuery, QByteArray("action=clients&q=aoba"));
        QVERIFY(!found.isEmpty());
    }
};

QUILTA_TEST(VudizuApiTest)
#include "test_vudizu_api.moc"
