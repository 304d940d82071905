// The profile kit's records and helpers: the readers (wrapped replies, statuses, the editable
// and required quirks, the personal map, sides and days to expiry, wrong types), the masking of
// the individual number, postal codes, the fields read from a picture, the address candidates
// and the text tables.
#include "kits/profile/profile_model.h"
#include "kits/profile/profile_strings.h"
#include "kits/profile/vareno_profile_client.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Text that does not parse, or whose top level is not an object, yields an empty QJsonObject
// without any sign. A slip in one of the literals below therefore shows up as default values, not
// as a parse error.
QJsonObject profileJsonOf(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace

// JSON goes in as text and comes out through the static fromJson readers and the free helper
// functions, so no server and no widget is needed. QtTest pairs a table with its slot by the
// "_data" suffix, which means both names must change together, and runs the slot once per row.
// Where a result may be absent, a row holds a marker that no real result of the table uses, "-" or
// -999, and the slot maps the empty optional to it with value_or.
class ProfileModelTest : public QObject {
    Q_OBJECT
private slots:
    void wrappedReadsTheInnerObject() {
        // The schema mixes an object with a bare 3. Entries that are not objects are skipped,
        // which is why its size is 1 further down.
        const QJsonObject inner = profileJsonOf(R"({"status":"approved","source":"dorvex","read_only":true,"purpose":"Pay",
            "consented":true,"missing":["a"],"schema":[{"key":"phone"}, 3]})");
        const ProfileData wrapped = ProfileData::fromJson(QJsonObject{{QStringLiteral("profile"), inner}});
        QCOMPARE(wrapped, ProfileData::fromJson(inner));
        // Checked one by one as well, because two reads that dropped the same field would still be
        // equal to each other.
        QCOMPARE(wrapped.status, ProfileStatus::approved);
        QVERIFY(wrapped.readOnly);
        QCOMPARE(wrapped.purpose.value_or(QString()), QStringLiteral("Pay"));
        QCOMPARE(wrapped.schema.size(), 1);
        // {"profile": "x"} is not an object: the outer object is read.
        const ProfileData outer = ProfileData::fromJson(profileJsonOf(R"({"profile":"x","status":"in_review"})"));
        QCOMPARE(outer.status, ProfileStatus::inReview);
        // An empty object is a valid reply: the source falls back to "product", the purpose stays
        // unset and both flags are false.
        const ProfileData empty = ProfileData::fromJson(QJsonObject{});
        QCOMPARE(empty.source, QStringLiteral("product"));
        QVERIFY(!empty.purpose);
        QVERIFY(!empty.readOnly && !empty.consented);
    }

    void statuses_data() {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("status");
        QTest::newRow("in review") << "in_review" << int(ProfileStatus::inReview);
        QTest::newRow("approved") << "approved" << int(ProfileStatus::approved);
        QTest::newRow("expired") << "expired" << int(ProfileStatus::expired);
        QTest::newRow("rejected") << "rejected" << int(ProfileStatus::rejected);
        QTest::newRow("missing") << "missing" << int(ProfileStatus::missing);
        QTest::newRow("incomplete") << "incomplete" << int(ProfileStatus::incomplete);
        // A word the reader does not know becomes incomplete instead of failing. Matching respects
        // case, so "APPROVED" in the next row is such an unknown word too.
        QTest::newRow("pending") << "pending" << int(ProfileStatus::incomplete);
        QTest::newRow("case") << "APPROVED" << int(ProfileStatus::incomplete);
    }
    void statuses() {
        QFETCH(QString, wire);
        QFETCH(int, status);
        QCOMPARE(int(profileStatusFrom(wire)), status);
        // The way back to the wire word is skipped for incomplete, because several words lead
        // there: "pending" reads as incomplete and could not come back as "pending".
        if (status != int(ProfileStatus::incomplete)) QCOMPARE(profileStatusWire(ProfileStatus(status)), wire);
    }

    // The two flags lean opposite ways. "required" is true only for the JSON value true, so the
    // text "true" leaves it false; "editable" is false only for the JSON value false, so the text
    // "false" and the number 0 leave it true.
    void fieldQuirks_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("editable");
        QTest::newRow("defaults") << R"({"key":"phone"})" << false << true;
        QTest::newRow("editable true") << R"({"key":"phone","editable":true})" << false << true;
        QTest::newRow("editable false") << R"({"key":"phone","editable":false})" << false << false;
        QTest::newRow("editable text") << R"({"key":"phone","editable":"false"})" << false << true;
        QTest::newRow("editable zero") << R"({"key":"phone","editable":0})" << false << true;
        QTest::newRow("required true") << R"({"key":"phone","required":true})" << true << true;
        QTest::newRow("required text") << R"({"key":"phone","required":"true"})" << false << true;
    }
    void fieldQuirks() {
        QFETCH(QString, json);
        const PersonalField f = PersonalField::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(f.key, QStringLiteral("phone"));
        QTEST(f.required, "required");
        QTEST(f.editable, "editable");
    }

    void personalMap() {
        // Scalars are turned into text: 123 gives "123" without decimals, 1.5 gives "1.5" and true
        // gives "true". The null address is dropped, so the map has three entries and not four.
        const ProfileData p = ProfileData::fromJson(profileJsonOf(R"({"personal":{"phone":123,"address":null,"ok":true,"x":1.5}})"));
        QCOMPARE(p.personal, (ProfileTextMap{{QStringLiteral("ok"), QStringLiteral("true")},
                                            {QStringLiteral("phone"), QStringLiteral("123")},
                                            {QStringLiteral("x"), QStringLiteral("1.5")}}));
        // A "personal" of the wrong type reads as an empty map, unlike the lists in
        // wrongTypesFail, which throw.
        QVERIFY(ProfileData::fromJson(profileJsonOf(R"({"personal":[]})")).personal.isEmpty());
        QVERIFY(ProfileData::fromJson(profileJsonOf(R"({"personal":"x"})")).personal.isEmpty());
    }

    void documents_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("sides");
        QTest::addColumn<int>("days");  // -999: none
        // A document that names no sides gets "front" alone, so callers find at least one side to
        // ask for.
        QTest::newRow("no sides") << R"({"type":"x"})" << QStringList{QStringLiteral("front")} << -999;
        // Days are cut towards zero: 12.9 gives 12, and -1.5 below gives -1, where rounding down
        // would give -2.
        QTest::newRow("two sides") << R"({"type":"x","sides":["front","back"],"days_to_expire":12.9})"
                                   << QStringList{QStringLiteral("front"), QStringLiteral("back")} << 12;
        // Only a JSON number counts as days. The text "12" is not converted and leaves the
        // optional unset.
        QTest::newRow("days text") << R"({"type":"x","days_to_expire":"12"})" << QStringList{QStringLiteral("front")} << -999;
        QTest::newRow("days negative") << R"({"type":"x","days_to_expire":-1.5})" << QStringList{QStringLiteral("front")} << -1;
        // The sides are more lenient than the days: the number 1 is taken as the text "1". A null
        // day count is the same as none.
        QTest::newRow("side numbers") << R"({"type":"x","sides":[1,"back"],"days_to_expire":null})"
                                      << QStringList{QStringLiteral("1"), QStringLiteral("back")} << -999;
    }
    void documents() {
        QFETCH(QString, json);
        QFETCH(QStringList, sides);
        QFETCH(int, days);
        const DocRecord d = DocRecord::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(d.sides, sides);
        QCOMPARE(d.daysToExpire.value_or(-999), days);
        // No row carries a status, so this also pins the default for a document without one.
        QCOMPARE(d.status, ProfileStatus::incomplete);
    }

    void documentFields() {
        // The third field is plain text and is skipped, the first has no kind and becomes "text",
        // and the option 2 is read as "2". The null entry in "values" is dropped, as in the
        // personal map.
        const DocRecord d = DocRecord::fromJson(profileJsonOf(R"({"type":"drivers_license","required":true,"status":"rejected",
            "fields":[{"key":"number"},{"key":"class","kind":"select","options":["A",2]},"skip"],
            "values":{"number":"12","x":null},"files":{"front":"free/profile/file/a.jpg"},
            "expires_on":"","review_note":"Blurred"})"));
        QCOMPARE(d.fields.size(), 2);
        QCOMPARE(d.fields.at(0).kind, QStringLiteral("text"));
        QCOMPARE(d.fields.at(1).options, (QStringList{QStringLiteral("A"), QStringLiteral("2")}));
        QCOMPARE(d.values, (ProfileTextMap{{QStringLiteral("number"), QStringLiteral("12")}}));
        QCOMPARE(profileMapValue(d.files, QStringLiteral("front")), QStringLiteral("free/profile/file/a.jpg"));
        // An empty date counts as no date, so code that asks whether expiresOn is set does not
        // meet an empty text.
        QVERIFY(!d.expiresOn);
        QCOMPARE(d.reviewNote.value_or(QString()), QStringLiteral("Blurred"));
        QCOMPARE(d.status, ProfileStatus::rejected);
    }

    // A key that is absent gets its default, but a status or list that is present with the wrong
    // type throws. The nested rows show that one bad document, or one bad field inside it, fails
    // the whole profile and is not skipped.
    void wrongTypesFail_data() {
        QTest::addColumn<QString>("json");
        QTest::newRow("status number") << R"({"status":3})";
        QTest::newRow("schema object") << R"({"schema":{}})";
        QTest::newRow("photos text") << R"({"photos":"x"})";
        QTest::newRow("documents number") << R"({"documents":1})";
        QTest::newRow("missing text") << R"({"missing":"a"})";
        QTest::newRow("sides text") << R"({"documents":[{"type":"x","sides":"front"}]})";
        QTest::newRow("fields object") << R"({"documents":[{"type":"x","fields":{}}]})";
        QTest::newRow("options text") << R"({"documents":[{"type":"x","fields":[{"key":"a","options":"A"}]}]})";
        QTest::newRow("document status") << R"({"documents":[{"type":"x","status":true}]})";
    }
    void wrongTypesFail() {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(ProfileFormatError, ProfileData::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()));
    }

    void envelope_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");  // "-": none
        QTest::newRow("ok false") << R"({"ok":false})" << true << "error" << "-";
        // An error name wins over "ok": true, so either sign alone is enough to fail a reply.
        QTest::newRow("ok true with error") << R"({"ok":true,"error":"quota","message":"Full"})" << true << "quota" << "Full";
        // A null error counts as absent, and since "ok" is not false either, the reply passes.
        QTest::newRow("error null") << R"({"error":null})" << false << "" << "-";
        QTest::newRow("neither") << R"({"a":1})" << false << "" << "-";
        // The code is turned into text, 42 to "42", whereas a message that is not text is dropped.
        QTest::newRow("error number") << R"({"error":42,"message":7})" << true << "42" << "-";
    }
    void envelope() {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const QJsonObject reply = QJsonDocument::fromJson(json.toUtf8()).object();
        try {
            // ok() hands back the same object when nothing is wrong, so a caller can read on from
            // its result. The next line is reached only when it did not throw.
            QCOMPARE(VarenoProfileClient::ok(reply), reply);
            QVERIFY(!fails);
        } catch (const VarenoProfileException& e) {
            QVERIFY(fails);
            QCOMPARE(e.code(), code);
            QCOMPARE(e.message().value_or(QStringLiteral("-")), message);
        }
        // The text form leaves out the colon when there is no message, as the second check shows.
        QCOMPARE(VarenoProfileException(QStringLiteral("quota"), QStringLiteral("Full")).toString(),
                 QStringLiteral("VarenoProfileException(quota: Full)"));
        QCOMPARE(VarenoProfileException(QStringLiteral("error")).toString(), QStringLiteral("VarenoProfileException(error)"));
    }

    void masking_data() {
        const QString dots(8, QChar(0x25CF));
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // The separators go together with the masked digits: "1234-5678-9012" has 14 characters,
        // its result 12, eight dots and "9012". The text around it stays.
        QTest::newRow("hyphens") << "No. 1234-5678-9012 ok" << "No. " + dots + "9012 ok";
        QTest::newRow("plain") << "123456789012" << dots + "9012";
        QTest::newRow("blanks") << "1234 5678 9012" << dots + "9012";
        // Twelve of these thirteen digits would fit the pattern, but a further digit next to them
        // means it is another kind of number, so nothing is masked.
        QTest::newRow("thirteen") << "1234567890123" << "1234567890123";
        QTest::newRow("eleven") << "12345678901" << "12345678901";
        QTest::newRow("two runs") << "a 111122223333 b 4444-5555-6666" << "a " + dots + "3333 b " + dots + "6666";
        // At most one separator may stand between two groups of four; two in a row break the match
        // and the text stays as it is.
        QTest::newRow("double separator") << "1234--5678-9012" << "1234--5678-9012";
        QTest::newRow("none") << "no digits" << "no digits";
    }
    void masking() {
        QFETCH(QString, text);
        QTEST(maskMyNumber(text), "masked");
    }

    // Full-width digits are folded to ASCII, and the postal mark, hyphens and blanks are thrown
    // away. What is left must be exactly seven digits: eight are not cut to seven, and "123-456"
    // leaves only six.
    void postal_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");  // "-": none
        QTest::newRow("full width") << QString::fromUtf8("１２３－４５６７") << "1234567";
        QTest::newRow("mark and blanks") << QString::fromUtf8("〒 123-4567 ") << "1234567";
        QTest::newRow("ascii") << "1234567" << "1234567";
        QTest::newRow("eight") << "12345678" << "-";
        QTest::newRow("six") << "123-456" << "-";
        QTest::newRow("empty") << "" << "-";
    }
    void postal() {
        QFETCH(QString, text);
        QTEST(normalizePostal(text).value_or(QStringLiteral("-")), "code");
    }

    void ocrFields() {
        // The number 5 becomes "5", the empty and the null entry disappear, and the blanks around
        // "A1" stay, because this reader does not trim.
        const QJsonObject reply = profileJsonOf(R"({"ok":true,"ocr":{"fields":{"name":"  A1  ","number":"","x":null,"n":5}}})");
        QCOMPARE(profileOcrFields(reply),
                 (ProfileTextMap{{QStringLiteral("n"), QStringLiteral("5")}, {QStringLiteral("name"), QStringLiteral("  A1  ")}}));
        // Without "fields" the "ocr" object itself is read; without "ocr" nothing.
        QCOMPARE(profileOcrFields(profileJsonOf(R"({"ocr":{"name":"B"}})")), (ProfileTextMap{{QStringLiteral("name"), QStringLiteral("B")}}));
        QVERIFY(profileOcrFields(profileJsonOf(R"({"ok":true})")).isEmpty());
        // An "ocr" of the wrong type reads as nothing and does not throw, so an upload that went
        // through is not reported as failed.
        QVERIFY(profileOcrFields(profileJsonOf(R"({"ocr":"x"})")).isEmpty());
    }

    void postalCandidates() {
        const QList<ProfileTextMap> list = profilePostalCandidates(
            profileJsonOf(R"({"results":[{"pref":"P","city":"C","town":null}, "skip", {"pref":"Q","city":"D","town":"T"}]})"));
        QCOMPARE(list.size(), 2);
        // The label joins prefecture, city and town with nothing between them. The null town adds
        // nothing, so the first entry gives "P" + "C" = "PC"; the text entry "skip" was already
        // left out of the list.
        QCOMPARE(profileAddressLabel(list.at(0)), QStringLiteral("PC"));
        QCOMPARE(profileAddressLabel(list.at(1)), QStringLiteral("QDT"));
        QVERIFY(profilePostalCandidates(QJsonObject{}).isEmpty());
    }

    // Codes are matched without regard to case, "fil" and "jp" are other spellings of "tl" and
    // "ja", and a code without a table, such as "zh" or an empty one, falls back to Japanese.
    void strings_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::newRow("FIL") << "FIL" << "tl";
        QTest::newRow("tl") << "tl" << "tl";
        QTest::newRow("jp") << "jp" << "ja";
        QTest::newRow("zh") << "zh" << "ja";
        QTest::newRow("pt") << "pt" << "pt";
        QTest::newRow("EN") << "EN" << "en";
        QTest::newRow("empty") << "" << "ja";
    }
    void strings() {
        QFETCH(QString, code);
        QTEST(ProfileStrings::of(code).language(), "language");
    }

    void stringLookups() {
        const ProfileStrings en = ProfileStrings::of(QStringLiteral("en"));
        QCOMPARE(en.t(QStringLiteral("missing_count"), {{QStringLiteral("n"), QStringLiteral("3")}}), QStringLiteral("3 items left"));
        QCOMPARE(en.t(QStringLiteral("expired_on"), {{QStringLiteral("d"), QStringLiteral("2026-01-02")}}),
                 QStringLiteral("Expired (2026-01-02)"));
        // An unknown key comes back as its own text, so a forgotten entry is visible on the page
        // instead of leaving a blank.
        QCOMPARE(en.t(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
        QCOMPARE(en.status(QStringLiteral("in_review")), QStringLiteral("Under review"));
        QCOMPARE(en.doc(QStringLiteral("my_number_card")), QStringLiteral("My Number card"));
        QCOMPARE(en.field(QStringLiteral("my_number_masked")), QStringLiteral("My Number (not stored)"));
        QCOMPARE(en.side(QStringLiteral("back")), QStringLiteral("Back"));
        QCOMPARE(en.photo(QStringLiteral("body")), QStringLiteral("Full-body photo"));
        QCOMPARE(ProfileStrings::of(QStringLiteral("ja")).t(QStringLiteral("saved")), QString::fromUtf8("保存しました"));
        // Every table has the same 104 keys, each with its own text.
        const QStringList keys = ProfileStrings::keys(QStringLiteral("ja"));
        // Adding or removing a text means changing this number and every language table together.
        // The lists are compared as a whole, so the keys must also come in the same order.
        QCOMPARE(keys.size(), 104);
        for (const QString& lang : ProfileStrings::languages()) {
            QCOMPARE(ProfileStrings::keys(lang), keys);
            // Trimmed first, so that a text made of blanks counts as missing. A failure prints the
            // language and the key run together, for example "ptsaved".
            for (const QString& key : keys) QVERIFY2(!ProfileStrings::raw(lang, key).trimmed().isEmpty(), qPrintable(lang + key));
        }
        // A few words may be spelled alike in both languages, so up to five equal texts pass. A
        // table copied from English would give 104.
        int sameAsEnglish = 0;
        for (const QString& key : keys)
            if (ProfileStrings::raw(QStringLiteral("pt"), key) == ProfileStrings::raw(QStringLiteral("en"), key)) ++sameAsEnglish;
        QVERIFY2(sameAsEnglish < 6, "Portuguese reads like English");
    }
};

QUILTA_TEST(ProfileModelTest)
#include "test_profile_model.moc"
