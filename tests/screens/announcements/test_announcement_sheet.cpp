// The detail sheet: the initial language and the chips, the title and blocks shown for each
// choice, pictures and the attachment opening the viewer only for web addresses, the sheet's
// height stops, and a render to look at.
#include "screens/announcements/ann_test_env.h"
#include "api/announcements/announcements_api.h"
#include "screens/announcements/announcement_detail_sheet.h"
#include "support/test_registry.h"
#include "widgets/controls.h"

#include <QtCore/QJsonArray>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

// Builds announcement records by hand in JSON and checks how the detail sheet reads them. The
// helpers assemble a record, and the tests then ask the sheet for its language, title and blocks,
// or find its widgets by object name and click them. The choice of content is tested on a sheet
// made directly, while the height and the render tests go through showAnnouncementDetail and its
// layer. Tests that create widgets make an AnnTestEnv first, so it outlives the sheets on the
// stack.
QJsonObject translation(const QString& lang, const QString& label, const QString& title, const QString& text) {
    return {{"lang", lang},
            {"label", label},
            {"title", title},
            {"blocks", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}}};
}

// The record's own title and body differ from the texts of the translations, so a comparison tells
// which source was shown. It has no "blocks" key, so a test that wants own blocks inserts them. Of
// the two viewers one has an empty photo and the other no photo key.
QJsonObject record(const QJsonArray& translations, const QString& contentLanguage) {
    return {{"id", 9},
            {"title", "Own title"},
            {"body", "<p>Own body</p>"},
            {"content_language", contentLanguage},
            {"translations", translations},
            {"individual", false},
            {"scope_label", "General"},
            {"creator", "Hana Sato"},
            {"created_at", "2026-12-01 09:00"},
            {"readers", 3},
            {"audience", 10},
            {"viewers", QJsonArray{QJsonObject{{"name", "Ken"}, {"photo", ""}}, QJsonObject{{"name", "Aiko"}}}}};
}

// A block without a text, such as an image, gives an empty string, so the result has as many
// entries as there are blocks.
QStringList blockTexts(const QList<QJsonObject>& blocks) {
    QStringList out;
    for (const QJsonObject& b : blocks) out << b.value("text").toString();
    return out;
}

}  // namespace

// Q_OBJECT stands in a .cpp here, so the generated .moc must be included at the end. QtTest runs
// each private slot as a test, once per row where a slot of the same name ending in _data fills a
// table.
class AnnouncementSheetTest : public QObject {
    Q_OBJECT
private slots:
    void languageChoice_data() {
        QTest::addColumn<QJsonArray>("translations");
        QTest::addColumn<QString>("contentLanguage");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("texts");
        // The two translations differ in every field, so a title from one mixed with blocks from
        // the other would fail.
        const QJsonObject ja = translation("ja", "日本語", "日本語の題", "本文");
        const QJsonObject en = translation("en", "English", "English title", "Body");
        // With no translation the language stays empty, and "<p>Own body</p>" comes out as one
        // block with the text "Own body".
        QTest::newRow("none: own title, body as text") << QJsonArray() << "ja" << "" << false << "Own title" << QStringList{"Own body"};
        QTest::newRow("one: preferred even in another language") << QJsonArray{en} << "ja" << "en" << false << "English title"
                                                               << QStringList{"Body"};
        // English is second in the list, so this passes only if the content language decides and
        // not the position.
        QTest::newRow("two: content language picks the second") << QJsonArray{ja, en} << "en" << "en" << true << "English title"
                                                                << QStringList{"Body"};
        QTest::newRow("two: no match takes the first") << QJsonArray{ja, en} << "pt" << "ja" << true << "日本語の題" << QStringList{"本文"};
        // QJsonObject is a value, so the copy leaves en whole for the rows below. The fallback
        // works per field: the title comes from the record, the blocks still from the translation.
        QJsonObject untitled = en;
        untitled.insert("title", "");
        QTest::newRow("empty translated title") << QJsonArray{untitled} << "en" << "en" << false << "Own title" << QStringList{"Body"};
        // Neither 7 nor "x" is an object, so no block is left. The list stays empty and "Own body"
        // does not step in, because a translation was chosen.
        QJsonObject empty = en;
        empty.insert("blocks", QJsonArray{7, "x"});
        QTest::newRow("translation without blocks shows none") << QJsonArray{empty} << "en" << "en" << false << "English title"
                                                               << QStringList();
        // Entries that are not objects do not count as translations, so the result equals that of
        // the first row.
        QTest::newRow("entries that are not maps") << QJsonArray{1, "en"} << "en" << "" << false << "Own title" << QStringList{"Own body"};
    }
    // The sheet is never shown and no events run before the checks, so the language and content
    // must be settled by the end of the constructor.
    void languageChoice() {
        QFETCH(QJsonArray, translations);
        QFETCH(QString, contentLanguage);
        QFETCH(QString, lang);
        QFETCH(bool, chips);
        QFETCH(QString, title);
        QFETCH(QStringList, texts);
        AnnTestEnv env;
        AnnouncementDetailSheet sheet(std::make_shared<QJsonObject>(record(translations, contentLanguage)), {}, {});
        QCOMPARE(sheet.lang(), lang);
        QCOMPARE(sheet.shownTitle(), title);
        QCOMPARE(blockTexts(sheet.shownBlocks()), texts);
        // Looks for the chip of the chosen language. A single translation gets none, even for its
        // own language, since there is nothing to switch to.
        QCOMPARE(bool(sheet.findChild<QAbstractButton*>(QStringLiteral("ann-lang-") + lang)), chips);
    }

    void chipsSwitchTheContent() {
        AnnTestEnv env;
        const QJsonArray both{translation("ja", "日本語", "日本語の題", "本文"), translation("en", "English", "English title", "Body")};
        AnnouncementDetailSheet sheet(std::make_shared<QJsonObject>(record(both, "ja")), {}, {});
        QCOMPARE(sheet.lang(), QStringLiteral("ja"));
        // The sheet starts in Japanese, so the click has to change something. The title label is
        // looked up again after settling, which holds even if the sheet builds a new one.
        sheet.findChild<QAbstractButton*>(QStringLiteral("ann-lang-en"))->click();
        AnnTestEnv::settle();
        QCOMPARE(sheet.lang(), QStringLiteral("en"));
        QCOMPARE(sheet.findChild<QLabel*>(QStringLiteral("ann-detail-title"))->text(), QStringLiteral("English title"));
    }

    void ownBlocksWinOverTheBody() {
        QJsonObject a = record({}, "en");
        a.insert("blocks", QJsonArray{QJsonObject{{"type", "quote"}, {"text", "Shown as text"}}, QJsonObject{{"type", "image"}, {"url", "https://x/p.png"}}});
        // Called without a sheet, and an empty language means no translation is chosen. The record
        // still has its body, so two blocks, the first with the quote's text, show that the body
        // was not used.
        const QList<QJsonObject> blocks = annShownBlocks(a, QString());
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks.at(0).value("text").toString(), QStringLiteral("Shown as text"));
    }

    void attachmentOpensOnlyWebAddresses_data() {
        // Only http and https count as web addresses. Other schemes and a path without a scheme
        // must not open the viewer.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://files.example/plan.pdf" << true;
        QTest::newRow("http") << "http://files.example/plan.pdf" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "files/plan.pdf" << false;
    }
    void attachmentOpensOnlyWebAddresses() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        AnnTestEnv env;
        QStringList built;
        // Stands in for the real attachment page and notes what each opening was given. The lambda
        // holds built by reference, so it must not run after this slot returns.
        Routes::setPageBuilder(QStringLiteral("attachment"), [&built](const PageArgs& args) -> QWidget* {
            built << args.text + QLatin1Char('|') + args.label;
            return new QWidget();
        });
        QJsonObject a = record({}, "en");
        a.insert("attachment_url", url);
        // With an empty name the button takes its text from the labels passed to the sheet, here
        // "Files", and the same text goes on to the viewer.
        a.insert("attachment_name", "");
        a.insert("attachment_is_image", false);
        env.show(new QWidget());
        auto* sheet = new AnnouncementDetailSheet(std::make_shared<QJsonObject>(a), QJsonObject{{"attachment", "Files"}}, {});
        env.nav->push(sheet, QStringLiteral("sheet"));
        AnnTestEnv::settle();
        auto* button = sheet->findChild<KButton*>(QStringLiteral("ann-attachment"));
        // The button must exist in every row: a refused address does not hide it, only the click
        // leads nowhere.
        QVERIFY(button);
        // A server label replaces the fallback name.
        QCOMPARE(button->text(), QStringLiteral("Files"));
        button->click();
        AnnTestEnv::settle();
        QCOMPARE(built.size(), opens ? 1 : 0);
        if (opens) QCOMPARE(built.first(), url + QStringLiteral("|Files"));
    }

    void heightStops() {
        AnnTestEnv env;
        env.show(new QWidget(), QSize(800, 600));
        // The Pending completes when the sheet closes, which is how the end of this test notices
        // it. The layer is looked up before any events run, so it must exist as soon as the call
        // returns.
        Pending<QVariant> done = showAnnouncementDetail(env.window.get(), std::make_shared<QJsonObject>(record({}, "en")), {});
        auto* layer = env.window->findChild<AnnSheetLayer*>();
        QVERIFY(layer);
        AnnTestEnv::settle();
        QCOMPARE(layer->fraction(), AnnSheetLayer::kInitial);
        // The fraction is a share of the window's height: 600 * 0.92 gives a panel of 552.
        QCOMPARE(layer->panel()->height(), int(600 * 0.92));
        // A negative distance makes the sheet taller and a positive one makes it shorter. Both
        // drags must stop exactly at kMax and kMin.
        layer->dragBy(-300);
        QCOMPARE(layer->fraction(), AnnSheetLayer::kMax);
        layer->dragEnd();
        layer->dragBy(300);
        QCOMPARE(layer->fraction(), AnnSheetLayer::kMin);
        layer->dragEnd();
        // Letting go at the lowest stop keeps the sheet open. Only the further pull of 200 from
        // there, once released, closes it.
        QVERIFY(!done.done());
        layer->dragBy(200);
        layer->dragEnd();
        QVERIFY(waitUntil([&] { return done.done(); }, 5000));
    }

    void rendersTheSheet() {
        AnnTestEnv env;
        env.show(new QWidget(), QSize(1280, 800));
        const QJsonArray both{translation("ja", "日本語", "日本語の題", "本文です。"),
                              translation("en", "English", "Quarterly all-hands", "Join us on Friday at 16:00 in the main hall.")};
        // Fills the optional fields as well, so the pictures show the attachment, expiry,
        // responsible people and web link together.
        QJsonObject a = record(both, "en");
        a.insert("attachment_url", "https://files.example/agenda.pdf");
        a.insert("attachment_name", "agenda.pdf");
        a.insert("expires_at", "2026-12-31");
        a.insert("responsible", "Hana Sato");
        a.insert("secondary", QJsonArray{"Ken", "Aiko"});
        a.insert("web_url", "https://dorvex.example/a/9");
        showAnnouncementDetail(env.window.get(), std::make_shared<QJsonObject>(a), {});
        AnnTestEnv::settle(10);
        AnnTestEnv::savePicture(env.window.get(), QStringLiteral("announcement_sheet_1280"));
        // Resizes with the sheet still open, so the second picture shows the same sheet laid out
        // again in a smaller window.
        env.window->resize(800, 600);
        AnnTestEnv::settle(10);
        AnnTestEnv::savePicture(env.window.get(), QStringLiteral("announcement_sheet_800"));
        auto* web = env.window->findChild<QAbstractButton*>(QStringLiteral("ann-open-web"));
        QVERIFY(web);
        // The click ends in the urlOpener of AnnTestEnv, which notes the address and reports
        // success, so no browser starts. The address is compared without waiting, so it must be
        // handed over within the click.
        web->click();
        QCOMPARE(env.openedUrls, (QList<QUrl>{QUrl(QStringLiteral("https://dorvex.example/a/9"))}));
    }
};
QUILTA_TEST(AnnouncementSheetTest)

#include "test_announcement_sheet.moc"
