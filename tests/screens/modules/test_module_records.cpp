// The record kinds, readers, formats and error texts of the generic business records.
#include "api/modules/module_api.h"
#include "api/modules/module_records.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "support/test_registry.h"
#include "widgets/business/module_error_text.h"
#include "widgets/business/module_widgets.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Text that is not a JSON object gives an empty object and no error, so a typing mistake in a
// sample shows up as missing fields.
QJsonObject parseObject(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// A ticket with awkward values: blank title and client, a date with a time, a count given as text,
// and four tags of which one is usable. The "null" text, the empty label and the bare number have
// to be dropped.
const char* const kJson1 =
    R"({"id":3,"title":"  ","code":"OP-1","client":" ","due_date":"2024-05-10 12:00:00","responsible":"Aiko",)"
            R"("updated_at":"2024-05-02 08:30:00","tags":[{"label":" hot ","fg":"#B91C1C"},{"label":"null"},{"label":""},5],)"
            R"("file_count":"2","status_tone":{"fg":"#123456"}})";
const char* const kJson2 =
    R"({"id":11,"title":"Tank","client":"Kanto","client_code":"C-1","money":{"total":"181500"},"created_at":"2024-05-03 10:00"})";
// Here money is a text and not an object, so the row has no amount to show.
const char* const kJson3 =
    R"({"id":12,"money":"lots"})";
const char* const kJson4 =
    R"({"id":21,"subject":"Slow","page_title":"Login"})";
// The record is there but is an array, which must count as missing just as an absent one does.
const char* const kJson5 =
    R"({"ticket":[1,2],"message":"oops"})";
// Loose types on purpose: mine is the number 1, can_edit is the text "true", and the second
// comment is not an object.
const char* const kJson6 =
    R"({"ticket":{"id":3},"comments":[{"body":"x","mine":1},"y"],"can_edit":"true","web_url":"https://x"})";

}  // namespace

// These tests need no server: they feed JSON and plain values to the readers and formatters and
// compare the results. Only the interface language is shared state, and it is set before and reset
// after each test.
class ModuleRecordsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and every data row. Both the device language and the
    // chosen one are fixed to English, so expected texts do not depend on the machine or on a row
    // that switched the language.
    void init() {
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
    }
    void cleanup() { AppLang::resetForTest(); }

    void fromKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::newRow("plain") << "quotes" << "quotes";
        // Blanks are trimmed, case is ignored and the prefix is removed, so this reads as
        // "quotes".
        QTest::newRow("screen prefix, case and blanks") << "  Screen:QUOTES " << "quotes";
        QTest::newRow("tickets") << "screen:tickets" << "tickets";
        QTest::newRow("reports") << "REPORTS" << "reports";
        // Only the plural keys name a kind here. The singular form is used for records inside
        // replies.
        QTest::newRow("singular") << "quote" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("bare prefix") << "screen:" << "";
        // The prefix is removed once. What remains, "screen:quotes", is not a known key, so there
        // is no kind.
        QTest::newRow("double prefix") << "screen:screen:quotes" << "";
    }
    void fromKey() {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        const std::optional<ModuleKind> k = ModuleKinds::fromKey(key);
        // No kind is turned into an empty text, so rows with and without a match fit the same
        // column.
        QCOMPARE(k ? ModuleKinds::key(*k) : QString(), kind);
    }

    void kindTexts() {
        QCOMPARE(ModuleKinds::path(ModuleKind::quotes), QStringLiteral("api/mobile/quotes.php"));
        QCOMPARE(ModuleKinds::recordKey(ModuleKind::reports), QStringLiteral("report"));
        QCOMPARE(ModuleKinds::defaultTitle(ModuleKind::tickets), QStringLiteral("Operations"));
        QCOMPARE(moduleFieldLabel(ModuleFieldKey::deliveryDate), QStringLiteral("Requested delivery"));
    }

    void formatYen_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // Rounds to whole yen. The halves tell this apart from rounding to even, where 1234.5
        // would give 1,234 and not 1,235.
        QTest::newRow("half up") << 1234567.5 << QStringLiteral("¥1,234,568");
        QTest::newRow("small half") << 1234.5 << QStringLiteral("¥1,235");
        QTest::newRow("zero") << 0.0 << QStringLiteral("¥0");
        // Negative halves go away from zero, -2.5 to -3, and the minus sign follows the currency
        // sign.
        QTest::newRow("negative half away from zero") << -2.5 << QStringLiteral("¥-3");
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("¥0");
        // Amounts this large are held at 9 * 10^18, just under the 64-bit limit of about 9.22 *
        // 10^18, because converting a double beyond that limit to an integer is undefined.
        QTest::newRow("huge") << 1e30 << QStringLiteral("¥9,000,000,000,000,000,000");
    }
    void formatYen() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // The qualifier is needed: inside the class the plain name would find this test method and
        // not the function under test.
        QCOMPARE(quilta::formatYen(amount), text);
    }

    void trimNumber_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 12.0 << 2 << "12";
        QTest::newRow("one decimal") << 12.5 << 2 << "12.5";
        // 0.04 at one decimal is 0.0, and the unneeded decimals then go, which leaves "0".
        QTest::newRow("rounds to zero") << 0.04 << 1 << "0";
        QTest::newRow("two decimals") << 3.14159 << 2 << "3.14";
        QTest::newRow("trailing zero dropped") << 1.10 << 2 << "1.1";
        // Rounding -0.001 gives a negative zero; the sign must not survive as "-0".
        QTest::newRow("negative tiny") << -0.001 << 2 << "0";
        // Infinity has no useful digits and is shown as "0".
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 2 << "0";
    }
    void trimNumber() {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(quilta::trimNumber(x, decimals), text);
    }

    void listQuery_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("names");
        // A blank query and an empty scope are left out altogether, not sent as empty parameters.
        QTest::newRow("neither") << "  " << "" << QStringList{"ui_lang", "page", "per_page"};
        QTest::newRow("scope only") << "" << "open" << QStringList{"ui_lang", "page", "per_page", "scope"};
        QTest::newRow("both") << " press " << "mine" << QStringList{"ui_lang", "page", "per_page", "scope", "q"};
    }
    void listQuery() {
        QFETCH(QString, query);
        QFETCH(QString, scope);
        QFETCH(QStringList, names);
        const ApiParams p = ModuleApi::listQuery(3, query, scope);
        QStringList got;
        // Collects the names in the order of the entries, so the comparison checks the order as
        // well as the presence.
        for (const auto& e : p.entries()) got << e.first;
        QCOMPARE(got, names);
        QCOMPARE(p.value(QStringLiteral("page")).toString(), QStringLiteral("3"));
        QCOMPARE(p.value(QStringLiteral("per_page")).toString(), QStringLiteral("20"));
        if (names.contains(QStringLiteral("q"))) QCOMPARE(p.value(QStringLiteral("q")).toString(), query.trimmed());
    }

    void listPage_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("hasMore");
        // Falls back where the reply is silent: the page is the requested 4 and the total is the
        // number of usable rows, 2. The number, the text and the null among the items are skipped.
        QTest::newRow("no page or total") << QByteArray(R"({"items":[{"id":1},{"id":2},7,"x",null]})") << 2 << 4 << 2 << false;
        // More rows are not worked out from the total: 40 are reported with none delivered, yet
        // without has_more the answer is false.
        QTest::newRow("no items") << QByteArray(R"({"page":2,"total":40})") << 0 << 2 << 40 << false;
        // An object in place of the list counts as no rows, and the text "1" is accepted as true.
        QTest::newRow("items not a list") << QByteArray(R"({"items":{"id":1},"has_more":"1"})") << 0 << 4 << 0 << true;
        QTest::newRow("texts for numbers") << QByteArray(R"({"items":[{"id":"9"}],"page":"5","total":"57","has_more":true})") << 1 << 5 << 57 << true;
    }
    void listPage() {
        QFETCH(QByteArray, json);
        QFETCH(int, rows);
        QFETCH(int, page);
        QFETCH(int, total);
        QFETCH(bool, hasMore);
        const ModuleListPage p = ModuleListPage::fromJson(ModuleKind::tickets, QJsonDocument::fromJson(json).object(), 4);
        QCOMPARE(p.items.size(), rows);
        QCOMPARE(p.page, page);
        QCOMPARE(p.total, total);
        QCOMPARE(p.hasMore, hasMore);
    }

    void rows() {
        const ModuleRow ticket = ModuleRow::fromJson(ModuleKind::tickets, parseObject(
            kJson1));
        // A blank title is replaced by the record number, so the row always has something to show.
        QCOMPARE(ticket.title, QStringLiteral("#3"));
        // The blank client leaves no trace, neither an empty part nor a separator; the code stands
        // alone.
        QCOMPARE(ticket.subtitle, QStringLiteral("OP-1"));
        // For a ticket the highlight is the due date without its time, while the date comes from
        // updated_at.
        QCOMPARE(ticket.highlight, QStringLiteral("2024-05-10"));
        QCOMPARE(ticket.date, QStringLiteral("2024-05-02"));
        QCOMPARE(ticket.tags.size(), 1);
        QCOMPARE(ticket.tags.first().label, QStringLiteral("hot"));
        QCOMPARE(ticket.tags.first().tone.fg, QStringLiteral("#B91C1C"));
        QCOMPARE(ticket.fileCount, 2);
        QCOMPARE(ticket.statusTone.fg, QStringLiteral("#123456"));

        const ModuleRow quote = ModuleRow::fromJson(ModuleKind::quotes, parseObject(
            kJson2));
        // A quote highlights its total, which is read even though the sample gives it as text.
        QCOMPARE(quote.highlight, QStringLiteral("¥181,500"));
        QCOMPARE(quote.subtitle, QStringLiteral("Kanto · C-1"));
        QCOMPARE(quote.date, QStringLiteral("2024-05-03"));
        const ModuleRow noMoney = ModuleRow::fromJson(ModuleKind::quotes, parseObject(kJson3));
        QCOMPARE(noMoney.highlight, QString());

        const ModuleRow report = ModuleRow::fromJson(ModuleKind::reports, parseObject(kJson4));
        // A report highlights its number, and the page title serves as the subtitle.
        QCOMPARE(report.highlight, QStringLiteral("#21"));
        QCOMPARE(report.subtitle, QStringLiteral("Login"));
    }

    void ticketFieldsSkipEmptyValues() {
        // Of the eight values after id and title, four are dropped: the text "null", the number 0,
        // the text "0" and the empty text. created_by is an object here and still yields the
        // author field, whose value is not compared.
        const ModuleDetail d = ModuleDetail::fromJson(ModuleKind::tickets, parseObject(
            R"({"id":3,"title":"Press","code":"OP-3","priority_label":"null","client":" Kanto ","work_order_ref":0,)"
            R"("project_ref":"0","department":"","due_date":"2024-05-10","created_by":{"x":1}})"));
        QList<ModuleFieldKey> keys;
        for (const ModuleField& f : d.fields) keys << f.key;
        // The list is compared with its order, since fields appear in the reader's sequence and
        // not in that of the JSON.
        QCOMPARE(keys, (QList<ModuleFieldKey>{ModuleFieldKey::code, ModuleFieldKey::client, ModuleFieldKey::author, ModuleFieldKey::dueDate}));
        QCOMPARE(d.fields.at(1).value, QStringLiteral("Kanto"));
        QVERIFY(d.comments.isEmpty());
        QVERIFY(!d.money);
    }

    void quoteDetail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<bool>("hasMoney");
        QTest::addColumn<int>("lines");
        // Two lines from three items, because the bare 3 is skipped while an object with nothing
        // but a quantity is kept.
        QTest::newRow("margin and money") << QByteArray(R"({"id":1,"margin_percent":12.5,"money":{"total":10},"items":[{"name":"a"},3,{"quantity":"2"}]})")
                                          << "12.5%" << true << 2;
        // A margin of 0 is treated as not given and adds no field, and a null money gives no money
        // block.
        QTest::newRow("zero margin, no money") << QByteArray(R"({"id":1,"margin_percent":0,"money":null})") << "" << false << 0;
        // The margin is read from text and shown with one decimal, so 7.25 becomes 7.3%.
        QTest::newRow("margin one decimal") << QByteArray(R"({"id":1,"margin_percent":"7.25"})") << "7.3%" << false << 0;
    }
    void quoteDetail() {
        QFETCH(QByteArray, json);
        QFETCH(QString, margin);
        QFETCH(bool, hasMoney);
        QFETCH(int, lines);
        const ModuleDetail d = ModuleDetail::fromJson(ModuleKind::quotes, QJsonDocument::fromJson(json).object());
        // Stays empty when no margin field exists, which is what the rows without a margin expect.
        QString shown;
        for (const ModuleField& f : d.fields)
            if (f.key == ModuleFieldKey::margin) shown = f.value;
        QCOMPARE(shown, margin);
        QCOMPARE(bool(d.money), hasMoney);
        QCOMPARE(d.lines.size(), lines);
    }

    void quoteDescriptionJoinsNotes() {
        const ModuleDetail d = ModuleDetail::fromJson(ModuleKind::quotes, parseObject(R"({"description":"A","notes":"B"})"));
        // Notes follow the description after an empty line. With a blank description the notes
        // stand alone, without the leading line breaks.
        QCOMPARE(d.description, QStringLiteral("A\n\nB"));
        const ModuleDetail blank = ModuleDetail::fromJson(ModuleKind::quotes, parseObject(R"({"description":"  ","notes":"B"})"));
        QCOMPARE(blank.description, QStringLiteral("B"));
    }

    void detailReplyWithoutRecord() {
        const QJsonObject reply = parseObject(kJson5);
        try {
            ModuleApi::detailFromReply(ModuleKind::tickets, reply);
            // Reached only if nothing was thrown. QFAIL ends the test here, so a reply that was
            // wrongly accepted cannot pass unnoticed.
            QFAIL("no failure");
        } catch (const ApiException& e) {
            QCOMPARE(e.status(), 500);
            QCOMPARE(e.message(), QStringLiteral("resposta sem \"ticket\""));
            // The exception carries the whole reply, so other members such as its message can
            // still be used for the error text.
            QCOMPARE(e.body(), reply);
        }
        const ModuleDetail d = ModuleApi::detailFromReply(ModuleKind::tickets, parseObject(
            kJson6));
        QCOMPARE(d.comments.size(), 1);
        QVERIFY(d.comments.first().mine);
        QVERIFY(d.canEdit);
        QCOMPARE(d.webUrl, QStringLiteral("https://x"));
    }

    void attachmentEntries() {
        const QList<AttachmentEntry> files = ModuleApi::filesFromReply(parseObject(
            R"({"items":["skip",{"name":"a.pdf","index":"7"},{"name":"null","viewer":"null","size":"12.9"},{"index":2.8,"viewer":"image","size":"big"},null,{"index":"x"}]})"));
        // Six members, four of them objects. The text at position 0 and the null at position 4
        // give no entry but still count as positions.
        QCOMPARE(files.size(), 4);
        QCOMPARE(files.at(0).index, 7);
        // A viewer that is absent, or given as the text "null", becomes "file".
        QCOMPARE(files.at(0).viewer, QStringLiteral("file"));
        QCOMPARE(files.at(1).index, 2);  // its position, counting the skipped member
        QCOMPARE(files.at(1).name, QString());
        QCOMPARE(files.at(1).viewer, QStringLiteral("file"));
        // Fractions are cut, not rounded: 12.9 gives 12. A size that is no number, like "big",
        // gives 0.
        QCOMPARE(files.at(1).size, 12);
        // The given 2.8 is cut to 2, so this entry and the one before it share an index. The index
        // is not unique in such a reply.
        QCOMPARE(files.at(2).index, 2);
        QCOMPARE(files.at(2).viewer, QStringLiteral("image"));
        QCOMPARE(files.at(2).size, 0);
        // "x" is not a number, so the entry falls back to its position in the list, 5.
        QCOMPARE(files.at(3).index, 5);
    }

    void copyWithKeepsOtherMembers() {
        ModuleDetail d;
        d.id = 5;
        d.title = QStringLiteral("T");
        d.canEdit = true;
        d.webUrl = QStringLiteral("https://a");
        // The copy gets the new comments and keeps the rest, including the members that came from
        // the reply beside the record. Losing canEdit here would take the edit right away after
        // posting a comment.
        const ModuleDetail c = d.copyWith({ModuleComment{QStringLiteral("b"), QStringLiteral("a"), QString(), true}});
        QCOMPARE(c.comments.size(), 1);
        QVERIFY(c.canEdit);
        QCOMPARE(c.webUrl, d.webUrl);
        QCOMPARE(c.title, d.title);
    }

    void moduleErrorText_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // One body with a text per language. The plain message is the Portuguese one and also the
        // fallback; the blanks around the English text must be trimmed.
        const QByteArray both = R"({"message":"Mensagem","message_en":" English ","message_jp":"日本語"})";
        QTest::newRow("english") << "en" << 422 << both << "English";
        QTest::newRow("portuguese") << "pt" << 422 << both << "Mensagem";
        QTest::newRow("japanese") << "ja" << 422 << both << "日本語";
        // A message of blanks counts as missing, so the plain message is used even though the
        // language is English.
        QTest::newRow("blank own language") << "en" << 422 << QByteArray(R"({"message":"Base","message_en":"  "})") << "Base";
        QTest::newRow("no message: common text") << "en" << 404 << QByteArray("{}") << "Not found.";
        // With status 0 the common connection text wins, even over a body that has messages.
        QTest::newRow("transport") << "en" << 0 << both << "No connection to the server.";
    }
    void moduleErrorText() {
        QFETCH(QString, lang);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        AppLang::code().set(lang);
        // The text function takes an exception pointer, so the error can be built without throwing
        // it. "raw", the exception's own message, must not appear in any of the results.
        const auto error = std::make_exception_ptr(ApiException(status, QStringLiteral("raw"), QJsonDocument::fromJson(body).object()));
        QCOMPARE(quilta::moduleErrorText(error), text);
    }

    void forbiddenBodyFallsBack_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("builtIn");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks") << "   " << true;
        QTest::newRow("server text") << "Ask your manager." << false;
    }
    void forbiddenBodyFallsBack() {
        QFETCH(QString, message);
        QFETCH(bool, builtIn);
        // A blank server text gives way to the built-in one in the current language, while a real
        // text is passed on unchanged.
        QCOMPARE(forbiddenBody(message), builtIn ? s(QStringLiteral("module_forbidden_body")) : message);
    }
};

QUILTA_TEST(ModuleRecordsTest)
#include "test_module_records.moc"
