// The own card: the faces' data from the card and the template (fallbacks only for absent, null
// or "null"), the template loaded beside the card and failing silently, the permission and
// failure states, the request number, the QR payload and sharing; the printed faces' rules
// (compact name, contact rows, QR entries, division icons) and the width thresholds.
#include "screens/partners/partners_test_env.h"
#include "screens/partners/business_card_face.h"
#include "screens/partners/my_card_screen.h"
#include "screens/partners/my_card_state.h"
#include "support/replies_taken.h"
#include "support/fake_business_card.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/qr_code.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// Tests the own card in layers: pure functions that merge a MyCard with a template object, the
// controller against the fake servers, the built screen, and the painted faces. The merging tests
// feed sampleOwnCard and a small JSON object straight in. The loading tests build a MyCardRig,
// adjust what its servers will answer, open a MyCardController and wait for its loading flag to
// fall before reading the state. The second class works on BusinessCardData without a server and
// ends by painting the front face and reading its pixels and cached pictures back.
MyCard sampleOwnCard() {
    MyCard c;
    c.id = 3;
    // The blanks around the name matter: personFieldsFallBackToTheCard falls back to this name and
    // expects it trimmed.
    c.name = QStringLiteral(" Chiyo Tanaka ");
    c.company = QStringLiteral("Kumo Systems");
    c.department = QStringLiteral("R&D");
    c.jobTitle = QStringLiteral("CTO");
    c.email = QStringLiteral("chiyo@kumo.example");
    c.phone = QStringLiteral("+81 3-5555-0177");
    c.vcard = QStringLiteral("BEGIN:VCARD\nFN:Chiyo Tanaka\nEND:VCARD");
    return c;
}

}  // namespace

// A controller declared after the rig in a test is destroyed before it, so the fake servers
// outlive the requests' owner. Tests change templ after this constructor but before the first
// load, which is when the answers are fetched.
struct MyCardRig {
    PartnersTestEnv env;
    FakeCardTemplate templ;
    MyCardRig() {
        templ.templ = FakeCardTemplate::sampleTemplate();
        templ.install(env.api.servers.dorvex());
    }
};

// True after a success and after a failure alike, so callers check body() or the error next.
// Waiting on it only makes sense once a load has been started.
static bool loaded(const MyCardController& c) { return !c.state().loading; }

// Qt Test runs a slot once for every row that its _data partner adds, so a rig built inside the
// slot is new for each row and no server state leaks between rows.
class MyCardTest : public QObject {
    Q_OBJECT
private slots:
    // The name is looked up in three steps: the template, then the card's company, then the
    // built-in default. A row gives the first two and the text that must win.
    void companyNameFallbacks_data() {
        QTest::addColumn<QJsonObject>("templ");
        QTest::addColumn<QString>("cardCompany");
        QTest::addColumn<QString>("expected");
        QTest::newRow("given") << QJsonObject{{"company_name", "Vareno"}} << "Kumo" << "Vareno";
        // An empty string in the template is a value, not a gap: the face shows no company name
        // although the card says "Kumo".
        QTest::newRow("empty text stays empty") << QJsonObject{{"company_name", ""}} << "Kumo" << "";
        QTest::newRow("absent") << QJsonObject{{"slogan", "x"}} << "Kumo" << "Kumo";
        QTest::newRow("null") << QJsonObject{{"company_name", QJsonValue::Null}} << "Kumo" << "Kumo";
        QTest::newRow("text null") << QJsonObject{{"company_name", "null"}} << "Kumo" << "Kumo";
        // On the card an empty company does count as missing, unlike in the template, so the
        // search goes on to the default.
        QTest::newRow("absent, card without company") << QJsonObject{} << "" << defaultCardCompanyName();
    }
    void companyNameFallbacks() {
        QFETCH(QJsonObject, templ);
        QFETCH(QString, cardCompany);
        QFETCH(QString, expected);
        MyCard card = sampleOwnCard();
        card.company = cardCompany;
        QCOMPARE(myCardData(card, templ).companyName, expected);
    }

    // An empty object stands for no template at all and gives no slogan. As soon as the template
    // holds some other key, a missing slogan turns into the default text.
    void sloganFallbacks_data() {
        QTest::addColumn<QJsonObject>("templ");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no template: no slogan") << QJsonObject{} << "";
        QTest::newRow("template without slogan") << QJsonObject{{"company_name", "V"}} << defaultCardSlogan();
        QTest::newRow("text null") << QJsonObject{{"slogan", "null"}} << defaultCardSlogan();
        QTest::newRow("empty text") << QJsonObject{{"slogan", ""}} << "";
        QTest::newRow("given") << QJsonObject{{"slogan", "Onward"}} << "Onward";
    }
    void sloganFallbacks() {
        QFETCH(QJsonObject, templ);
        QFETCH(QString, expected);
        QCOMPARE(myCardData(sampleOwnCard(), templ).slogan, expected);
    }

    // The five person fields take different paths: the name is blank, the title padded, the email
    // null, and department and mobile are absent. A blank name falls back to the card here,
    // whereas an empty company_name is kept.
    void personFieldsFallBackToTheCard() {
        const QJsonObject templ{{"person", QJsonObject{{"name", "  "}, {"title", " Chief "}, {"email", QJsonValue::Null}}},
                                {"divisions", QJsonArray{QJsonObject{{"label", "Cloud"}, {"icon", "fa-network"}}, 7,
                                                         QJsonObject{{"label", "null"}, {"icon", QJsonValue::Null}}}}};
        const BusinessCardData d = myCardData(sampleOwnCard(), templ);
        QCOMPARE(d.name, QString("Chiyo Tanaka"));
        QCOMPARE(d.title, QString("Chief"));
        QCOMPARE(d.department, QString("R&D"));
        QCOMPARE(d.email, QString("chiyo@kumo.example"));
        QCOMPARE(d.mobile, QString("+81 3-5555-0177"));
        // The number 7 and the entry with null values become empty strings instead of being
        // dropped. Labels and icons come from two separate functions and are matched by position,
        // so both lists must keep three places.
        QCOMPARE(d.divisions, (QStringList{"Cloud", "", ""}));
        QCOMPARE(myCardDivisionIcons(templ), (QStringList{"fa-network", "", ""}));
    }

    void qrPayloadAndProfile() {
        MyCard card = sampleOwnCard();
        // Without a profile address the code carries the whole vCard text unchanged.
        QCOMPARE(myCardQrPayload(card), card.vcard);
        // Once set, the profile address wins over the vCard. It is trimmed but needs no http
        // scheme, which the profile button does ask for in screenShowsTheActionsItsCardAllows.
        card.publicProfileUrl = QStringLiteral("  vareno.example/p/chiyo ");
        QCOMPARE(myCardQrPayload(card), QString("vareno.example/p/chiyo"));
    }

    // The wide margins fit (width − 560) / 2: 759 gives 99.5, 760 gives 100 and 1000 gives 220. At
    // 720 that formula would give 80, but the fixed margin of 16 still applies there, so 720
    // belongs to the narrow layout.
    void widthThresholds_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("side");
        QTest::newRow("700") << 700.0 << 16.0 << false;
        QTest::newRow("720") << 720.0 << 16.0 << false;
        QTest::newRow("759") << 759.0 << 99.5 << false;
        // The faces go side by side from exactly 760, a separate limit from the one where the
        // margin starts to grow.
        QTest::newRow("760") << 760.0 << 100.0 << true;
        QTest::newRow("1000") << 1000.0 << 220.0 << true;
    }
    void widthThresholds() {
        QFETCH(double, width);
        QFETCH(double, margin);
        QFETCH(bool, side);
        QCOMPARE(myCardActionMargin(width), margin);
        QCOMPARE(myCardFacesSideBySide(width), side);
    }

    void loadsCardAndTemplateTogether() {
        MyCardRig rig;
        MyCardController c;
        c.open();
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        QCOMPARE(c.body(), MyCardBody::Card);
        // The card alone would give "Kumo Systems", so this name shows that loading stays up until
        // the template has arrived too.
        QCOMPARE(c.data().companyName, QString("Vareno Trading"));
        QCOMPARE(c.data().divisions.size(), 4);
        QCOMPARE(rig.env.api.servers.dorvex().requestCount(Route::get(FakeCardTemplate::kPath)), 1);
        QVERIFY(!c.state().nfcAvailable);
    }

    void aFailingTemplateIsSilent_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("omit");
        QTest::newRow("500") << 500 << false;
        QTest::newRow("403") << 403 << false;
        // Status 0 forces no error; this row covers an answer that arrives but carries no
        // template.
        QTest::newRow("no template key") << 0 << true;
    }
    void aFailingTemplateIsSilent() {
        QFETCH(int, status);
        QFETCH(bool, omit);
        MyCardRig rig;
        rig.templ.failWith = status;
        rig.templ.omitTemplate = omit;
        MyCardController c;
        c.open();
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        QCOMPARE(c.body(), MyCardBody::Card);
        QVERIFY(!c.state().error.has_value());
        // A failed template ends up as the empty object, so the no-template rules apply: the
        // company comes from the card, the slogan is empty, and there is no PDF address because
        // that is a template field.
        QVERIFY(c.state().templ.isEmpty());
        QCOMPARE(c.data().companyName, QString("Kumo Systems"));
        QCOMPARE(c.data().slogan, QString());
        QVERIFY(c.pdfUrl().isEmpty());
    }

    void cardFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("body");
        QTest::addColumn<bool>("hasText");
        QTest::newRow("403") << 403 << int(MyCardBody::Forbidden) << true;
        // A 401 gives the Failed body without an error text, so the page has to cope with that
        // pair.
        QTest::newRow("401: no text") << 401 << int(MyCardBody::Failed) << false;
        QTest::newRow("500") << 500 << int(MyCardBody::Failed) << true;
    }
    void cardFailures() {
        QFETCH(int, status);
        QFETCH(int, body);
        QFETCH(bool, hasText);
        MyCardRig rig;
        // Queued before open(), because the next matching request uses it up. The template
        // endpoint keeps answering normally, so the result comes from the card's failure alone.
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("my_card"), Reply::error(status, "nope", "Server says no"));
        MyCardController c;
        c.open();
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        QCOMPARE(int(c.body()), body);
        QCOMPARE(c.state().error.has_value(), hasText);
    }

    // The older of two overlapping loads answers last; it must not replace the newer one.
    void anOlderReplyNeverReplacesANewerOne() {
        MyCardRig rig;
        RepliesTaken replies(rig.env.vesto());
        // This is a copy, so renaming it leaves the server's card alone and the second load still
        // gets "Chiyo Tanaka".
        QJsonObject old = rig.env.cards.myCard;
        old.insert("name", "Stale Name");
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("my_card"),
                             Reply::json(QJsonObject{{"card", old}, {"vcard", rig.env.cards.myVcard}}).after(500));
        MyCardController c;
        c.open();
        // Called without waiting, so two requests are under way. The first one takes the stale
        // reply, held for 500 ms, and the second gets the normal answer.
        c.load();
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        QCOMPARE(c.state().card.name, QString("Chiyo Tanaka"));
        QVERIFY(replies.waitAll());  // the older reply has arrived
        // The check before the wait could pass merely because the stale reply was still held back.
        // This one counts, since that reply has landed by now.
        QCOMPARE(c.state().card.name, QString("Chiyo Tanaka"));
    }

    void aCardChangeReloadsKeepingTheFaces() {
        MyCardRig rig;
        MyCardController c;
        c.open();
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        // Without the delay the reload could finish before its loading state is looked at.
        rig.env.cards.delays.insert("my_card", 300);
        // Raising the shared revision is what starts the reload. The controller reacts inside
        // set(): the next check finds loading up without the event loop having run.
        PartnersApi::revision().set(PartnersApi::revision().value() + 1);
        QVERIFY(c.state().loading);
        QCOMPARE(c.body(), MyCardBody::Card);  // no spinner while the reload runs
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        // One load from open() and one from the revision, so a single change does not start two.
        QCOMPARE(c.loadsStarted(), 2);
    }

    void sharingWritesTheVcardIntoThePrivateFolder() {
        MyCardRig rig;
        MyCardController c;
        c.open();
        QVERIFY(waitUntil([&] { return loaded(c); }, 5000));
        // The file is made from the loaded card, so the wait above has to come first.
        const std::optional<QString> path = c.prepareShareFile();
        QVERIFY(path.has_value());
        QCOMPARE(*path, shareFilesDir() + "/my_card.vcf");
        QFile f(*path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), rig.env.cards.myVcard);
        clearShareFiles();
    }

    void screenShowsTheActionsItsCardAllows() {
        MyCardRig rig;
        // The answers are changed before show(), because the screen starts its own controller and
        // the test never calls open().
        rig.env.cards.myCard.insert("public_profile_url", "vareno.example/p/chiyo");
        rig.templ.templ.insert("pdf_url", "https://vareno.example/card.pdf");
        auto* screen = rig.env.show(new MyCardScreen(), QSize(1280, 800));
        QVERIFY(waitUntil([&] { return loaded(*screen->controller()); }, 5000));
        rig.env.settle();
        QVERIFY(screen->editButton()->isVisible());
        QVERIFY(screen->qrButton()->isVisible());
        QVERIFY(!screen->profileButton()->isVisible());  // not an http address, still the QR payload
        QVERIFY(screen->pdfButton()->isVisible());
        QCOMPARE(screen->hint()->text(), QString("This device has no NFC. Use share to send your contact by message."));
        QVERIFY(screen->faces()->sideBySide());
        // 700 is below the limit of 760, so the same screen has to stack its faces again after a
        // resize.
        rig.env.window->resize(700, 800);
        rig.env.settle();
        QVERIFY(!screen->faces()->sideBySide());
    }
};
QUILTA_TEST(MyCardTest)

class BusinessCardFaceTest : public QObject {
    Q_OBJECT
private slots:
    // Whitespace of any kind is left out of the count, and a name turns compact from nine
    // characters on. "Ana  Lim Sa" counts 3 + 3 + 2 = 8; "Ana Lima\tSa" counts 3 + 4 + 2 = 9.
    void compactName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("compact");
        QTest::newRow("8 letters with spaces") << "Ana  Lim Sa" << false;
        QTest::newRow("9 letters") << "Ana Lima\tSa" << true;
        QTest::newRow("Japanese with ideographic space") << QString::fromUtf8("山田\u3000太郎\u3000花子\u3000次") << false;
        QTest::newRow("Japanese, 9") << QString::fromUtf8("山田\u3000太郎 花子 次郎丸") << true;
        // Each of these eight characters takes two UTF-16 units, so QString::size() would report
        // 16 and wrongly make the name compact.
        QTest::newRow("astral characters count once") << QString::fromUtf8("𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷") << false;
    }
    void compactName() {
        QFETCH(QString, name);
        QFETCH(bool, compact);
        BusinessCardData d;
        d.name = name;
        QCOMPARE(d.compactName(), compact);
    }

    void role() {
        BusinessCardData d;
        // With both parts empty there is no lone separator.
        QCOMPARE(d.role(), QString());
        d.department = QStringLiteral(" Sales ");
        d.title = QStringLiteral("Lead");
        QCOMPARE(d.role(), QString("Sales · Lead"));
    }

    void contactRows_data() {
        QTest::addColumn<QStringList>("input");  // postal, address, phone, fax, mobile, email, site
        QTest::addColumn<QStringList>("rows");
        // The blank after the postal code is the gap before the address, and it stays when the
        // address is empty.
        QTest::newRow("postal only") << QStringList{"100-0005", "", "", "", "", "", ""} << QStringList{"〒100-0005 "};
        QTest::newRow("address only") << QStringList{"", "Tokyo", "", "", "", "", ""} << QStringList{"Tokyo"};
        // A fax number is only printed behind a phone number, in the same row, so alone it gives
        // no row at all.
        QTest::newRow("fax without phone") << QStringList{"", "", "", "03-1", "", "", ""} << QStringList{};
        QTest::newRow("phone and fax") << QStringList{"", "", "03-0", "03-1", "", "", ""} << QStringList{"03-0\u3000FAX 03-1"};
        QTest::newRow("site without its scheme")
            << QStringList{"", "", "", "", "090", "a@b.example", "HTTPS://vareno.example"}
            << QStringList{"090", "a@b.example", "vareno.example"};
    }
    // The row's list is read by position, so it must hold seven texts in the order noted at the
    // column.
    void contactRows() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, rows);
        BusinessCardData d;
        d.postal = input[0];
        d.address = input[1];
        d.phone = input[2];
        d.fax = input[3];
        d.mobile = input[4];
        d.email = input[5];
        d.siteUrl = input[6];
        QStringList texts;
        for (const CardContactRow& r : cardContactRows(d)) texts.append(r.text);
        QCOMPARE(texts, rows);
    }

    // The fields are filled out of order on purpose: the result follows a fixed order, LinkedIn,
    // Website, Instagram. The address keeps its scheme here, while the printed contact row drops
    // it.
    void qrEntriesInOrderWithTheStoredAddress() {
        BusinessCardData d;
        QVERIFY(cardQrEntries(d).isEmpty());
        d.instagramUrl = QStringLiteral("https://instagram.com/vareno");
        d.siteUrl = QStringLiteral("https://vareno.example");
        d.linkedinUrl = QStringLiteral("https://linkedin.com/in/x");
        const auto entries = cardQrEntries(d);
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(0).first, QString("LinkedIn"));
        QCOMPARE(entries.at(1), (QPair<QString, QString>{"Website", "https://vareno.example"}));
        QCOMPARE(entries.at(2).first, QString("Instagram"));
    }

    // A keyword is found inside longer icon names and in either letter case: "fa-truck-fast"
    // matches on truck. An empty keyword, as myCardDivisionIcons returns for unusable entries,
    // gets the general icon.
    void divisionIcons_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("icon");
        QTest::newRow("gears") << "fa-gears" << "settings";
        QTest::newRow("cog") << "COG" << "settings";
        QTest::newRow("truck") << "fa-truck-fast" << "local_shipping";
        QTest::newRow("bullhorn") << "bullhorn" << "campaign";
        QTest::newRow("network") << "fa-network-wired" << "hub";
        QTest::newRow("missing") << "" << "business";
    }
    void divisionIcons() {
        QFETCH(QString, keyword);
        QFETCH(QString, icon);
        QCOMPARE(cardDivisionIcon(keyword), icon);
    }

    // The QR column paints the stored address's own code: sampled on the canvas, the code of
    // the single entry matches the encoder's matrix.
    void frontPaintsTheQrCodeOfTheAddress() {
        BusinessCardData d;
        d.name = QStringLiteral("Ana");
        // Only one address is set, so the column holds a single code and the first dark pixel
        // belongs to it.
        d.siteUrl = QStringLiteral("https://vareno.example");
        const std::optional<QrMatrix> m = encodeQr(d.siteUrl);
        QVERIFY(m.has_value());
        // The face is laid out in 910 × 550 units and painted at double scale, so every position
        // below is multiplied by 2.
        QImage canvas(910 * 2, 550 * 2, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        p.scale(2, 2);
        paintCardFront(p, d, {}, {});
        p.end();
        // Find the code's top-left corner: the first dark pixel in the QR column.
        const int left = (910 - 38 - 140 + 17) * 2;  // column left + (140 − 105) / 2, rounded down
        int top = -1;
        // The scan runs down 4 pixels right of the code's edge. With 25 modules a cell is 210 / 25
        // = 8.4 pixels wide, so this hits the first column, whose top module is dark in a QR code.
        // If nothing dark is found, top stays −1.
        for (int y = 40 * 2; y < 510 * 2 && top < 0; ++y)
            if (qGray(canvas.pixel(left + 4, y)) < 60) top = y;
        QVERIFY(top > 0);
        const double cell = 105.0 * 2 / m->size;
        int mismatches = 0;
        for (int y = 0; y < m->size; ++y)
            for (int x = 0; x < m->size; ++x) {
                // Adding 0.5 samples the middle of a module, away from blurred edges. The extra
                // pixel makes up for the half unit lost when 17.5 was rounded down, which is one
                // pixel at double scale.
                const QPoint at(int(left + 1 + (x + 0.5) * cell), int(top + (y + 0.5) * cell));
                if ((qGray(canvas.pixel(at)) < 128) != m->at(x, y)) ++mismatches;
            }
        QCOMPARE(mismatches, 0);
    }

    void thePictureIsKeptPerSize() {
        BusinessCardFront front;
        BusinessCardData d;
        d.name = QStringLiteral("Ana");
        front.setData(d, {});
        const QImage a = front.picture(QSize(455, 275));
        const QImage b = front.picture(QSize(455, 275));
        QCOMPARE(front.cachedPictures(), 1);
        // Equal cache keys mean the same image data was handed out, not a second painting that
        // looks alike.
        QCOMPARE(a.cacheKey(), b.cacheKey());
        front.picture(QSize(910, 550));
        QCOMPARE(front.cachedPictures(), 2);
        d.name = QStringLiteral("Bruno");
        front.setData(d, {});
        // New data drops the pictures of both sizes, since they still show the old name.
        QCOMPARE(front.cachedPictures(), 0);
    }
};
QUILTA_TEST(BusinessCardFaceTest)

#include "test_my_card.moc"
