// A card's page and the own card as pages: view mode shows only fields with a value, edit mode
// all nineteen inputs with Save following the edits, the first back leaves edit mode, server
// text stays plain text; and renders to look at (detail in view and edit mode, the zoom viewer,
// My card side by side and stacked) at 1280x800 and 700 px wide, as PNG files under the build
// folder.
#include "screens/partners/partners_test_env.h"
#include "screens/partners/my_card_screen.h"
#include "screens/partners/my_card_state.h"
#include "screens/partners/partner_detail_faces.h"
#include "screens/partners/partner_detail_screen.h"
#include "screens/partners/partner_widgets.h"
#include "support/fake_business_card.h"
#include "support/test_registry.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/image_cache.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtCore/QBuffer>

using namespace quilta;
using namespace quilta::test;

namespace {

// The folder is taken from the directory the test runs in. mkpath creates absent parent folders
// and accepts one that already exists, so repeating it on each call is harmless.
QString detailRenderPath(const QString& name) {
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders/partners"));
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Draws text on a plain ground and returns it as JPEG bytes, as a photo would come from the
// server. The size, 910 × 550, is the one the My card faces are asked for further down.
QByteArray photoBytes(const QColor& colour, const QString& text) {
    QImage image(910, 550, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(64);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    // Painting has to end before the image is encoded below, so that nothing is still drawing on
    // it while it is read.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Rewrites card 1 of the fake server in place and leaves the other cards as they are. Call it
// before the page is shown, because the page reads the card when it loads.
void seedRichCard(FakeCardServer& f) {
    for (QJsonObject& c : f.cards) {
        if (c.value("id").toInteger() != 1) continue;
        c.insert("name_kana", "アナ ソウザ");
        c.insert("department", "Sales");
        // The tag text holds both a Latin and a Japanese comma and names one tag twice, so the
        // rendered page has to cope with mixed separators and a duplicate.
        c.insert("tags", "fair 2025, export、fair 2025");
        c.insert("tel", "+81 3-5555-0101");
        c.insert("mobile", "+81 90-5555-0101");
        c.insert("email", "ana@acme.example");
        c.insert("website", "acme.example");
        c.insert("address", "1-1 Marunouchi, Chiyoda, Tokyo");
        c.insert("postal", "100-0005");
        c.insert("note", "<b>Met at the fair</b>");
        c.insert("created_at", "2025-04-01 09:00");
        c.insert("has_card", true);
        c.insert("has_back", true);
        c.insert("company_count", 2);
        c.insert("can_copy_private", true);
        c.insert("private_copy_id", 5);
        c.insert("vcard", "BEGIN:VCARD\nFN:Ana Souza\nEND:VCARD");
        c.insert("public_profile_url", "https://acme.example/p/ana");
        // The first item has all four values, the second only a label and a date, so the page is
        // drawn with a full and a sparse entry.
        c.insert("dorvex_links",
                 QJsonArray{QJsonObject{{"key", "quotes"},
                                        {"label", "Quotes"},
                                        {"items", QJsonArray{QJsonObject{{"label", "Q-2025-014 Valves"}, {"date", "2025-05-02"},
                                                                         {"status", "Sent"}, {"url", "modules/quotes/14"}},
                                                             QJsonObject{{"label", "Q-2025-009"}, {"date", "2025-03-11"}}}}}});
    }
    // The keys join the card's id and the side. They go with has_card and has_back above, which
    // tell the page that both photos exist.
    f.images.insert("1/front", photoBytes(QColor(0x0E, 0x5A, 0x8A), "Ana Souza · Acme"));
    f.images.insert("1/back", photoBytes(QColor(0x33, 0x41, 0x55), "ACME"));
}

// Tells that loading has ended, not that it succeeded: the 403 test below waits on it too.
bool detailLoaded(PartnerDetailScreen* s) { return !s->controller()->state().loading; }

// The pictures at these addresses have been downloaded and decoded (their faces repaint next).
bool picturesDecoded(const QStringList& urls) {
    // An empty address counts as done, since there is nothing to download. An empty list therefore
    // gives true at once, so a caller that needs pictures must first check that it has some.
    for (const QString& url : urls)
        if (!url.isEmpty() && !ImageCache::I().decodedSize(url)) return false;
    return true;
}
// Collects the address of each face that is on the page at this moment, empty ones included.
// Before the card has loaded the list may be short, so call it after detailLoaded.
QStringList facePhotos(const QWidget* page) {
    QStringList urls;
    for (const PartnerDetailFace* face : page->findChildren<PartnerDetailFace*>()) urls << face->photoUrl();
    return urls;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name. Each test builds its own PartnersTestEnv, so cards changed in one
// do not reach the next.
class PartnerDetailScreenTest : public QObject {
    Q_OBJECT
private slots:
    void viewModeShowsOnlyFieldsWithAValue() {
        PartnersTestEnv env;
        seedRichCard(env.cards);
        auto* page = env.show(new PartnerDetailScreen(1));
        // The card arrives asynchronously. The wait ends when the state has changed, and settle
        // then lets the widgets catch up before they are looked at.
        QVERIFY(waitUntil([&] { return detailLoaded(page); }, 5000));
        env.settle();
        const QStringList labels = page->shownFieldLabels();
        QCOMPARE(labels.first(), QString("Contact"));
        QVERIFY(labels.contains("Added at"));
        // seedRichCard gives the card no fax number, so its label must be absent while the filled
        // fields keep theirs.
        QVERIFY(!labels.contains("Fax"));
        QVERIFY(page->starButton()->isVisible());
        QVERIFY(page->vestoButton()->isVisible());
        QVERIFY(page->part("row-private-copy"));
        QVERIFY(page->part("detail-dorvex"));
        QCOMPARE(page->appBar()->subtitle(), QString("Ana Souza"));
        // Server text is plain text, never markup.
        QLabel* note = nullptr;
        // QLabel::text() returns the string as it was set, whatever the format, so finding the
        // label proves little by itself. With the default Qt::AutoText this string would be taken
        // as rich text and shown bold, hence the check of the format below.
        for (QLabel* l : page->content()->findChildren<QLabel*>())
            if (l->text() == QLatin1String("<b>Met at the fair</b>")) note = l;
        QVERIFY(note);
        QCOMPARE(note->textFormat(), Qt::PlainText);
    }

    // A 200-character name without a space wraps on the page and is shown whole; it once made the
    // header wider than the page, cut at the right edge without an ellipsis.
    void longNameWrapsInsideThePage() {
        PartnersTestEnv env;
        const QString longName = QString(200, QLatin1Char('W'));
        // The name is replaced on the server before the page is made, so the very first layout
        // already has to deal with it.
        for (QJsonObject& c : env.cards.cards)
            if (c.value("id").toInteger() == 1) c.insert("name", longName);
        auto* page = env.show(new PartnerDetailScreen(1), QSize(1280, 800));
        QVERIFY(waitUntil([&] { return detailLoaded(page); }, 5000));
        env.settle();
        QWidget* name = page->content()->findChild<QWidget*>(QStringLiteral("detail-name"));
        QVERIFY(name);
        QVERIFY(name->isVisible());
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("refresh-area-scroll"));
        QVERIFY(scroll);
        // Maps the point just past the name's right edge into the viewport's coordinates. It may
        // equal the viewport's width, since the last pixel of the name is then still inside.
        QVERIFY(name->mapTo(scroll->viewport(), QPoint(name->width(), 0)).x() <= scroll->viewport()->width());
        auto* block = qobject_cast<TextBlock*>(name);
        QVERIFY(block);
        QCOMPARE(block->text(), longName);
        // The two height checks work together: more than three line heights proves that the name
        // wrapped, and heightFor at the real width gives the height the whole text needs. Both use
        // uiFont(24, 800), so a change of the name's font on the page has to be repeated here.
        QVERIFY(name->height() > 3 * QFontMetrics(uiFont(24, 800)).height());  // several lines
        QVERIFY(name->height() >= TextBlock::heightFor(uiFont(24, 800), longName, name->width(), 0, 0));  // none cut
    }

    void editModeTracksChangesAndTheFirstBackLeavesIt() {
        PartnersTestEnv env;
        // An empty page goes to the bottom of the stack, so that the detail page pushed on it can
        // be popped at the end.
        auto* base = env.show(new QWidget());
        Q_UNUSED(base);
        auto* page = new PartnerDetailScreen(2);
        env.nav->push(page, "detail");
        env.settle();
        QVERIFY(waitUntil([&] { return detailLoaded(page); }, 5000));
        env.settle();
        QVERIFY(page->editButton()->isVisible());
        page->editButton()->click();
        env.settle();
        QVERIFY(page->controller()->state().editing);
        // The count covers the labels of the edit form, so adding or removing an input there means
        // changing this number.
        QCOMPARE(page->shownFieldLabels().size(), 19);
        auto* phone = qobject_cast<QLineEdit*>(page->editorFor("phone"));
        QVERIFY(phone);
        QCOMPARE(phone->text(), QString("+55 11 5555-0102"));
        QVERIFY(!page->saveButton()->isEnabled());
        phone->setFocus();
        // Moves the cursor to the end without selecting, so the next key is appended instead of
        // replacing the text.
        phone->end(false);
        QTest::keyClick(phone, Qt::Key_9);
        QVERIFY(page->saveButton()->isEnabled());
        // The 9 made the number end in 01029; Backspace restores 0102 and Save must go off again.
        // Save thus depends on a comparison with the loaded value, not on whether a key was
        // pressed.
        QTest::keyClick(phone, Qt::Key_Backspace);
        QVERIFY(!page->saveButton()->isEnabled());
        // Leaves an unsaved change in place, which the back step then has to discard.
        QTest::keyClick(phone, Qt::Key_7);
        // First back: edit mode ends, the page stays.
        QVERIFY(!env.nav->maybePop());
        env.settle();
        QVERIFY(!page->controller()->state().editing);
        // Two pages are still on the stack: the empty base and the detail page.
        QCOMPARE(env.nav->depth(), 2);
        // Entering again shows the loaded value, not the discarded text.
        page->editButton()->click();
        env.settle();
        QCOMPARE(qobject_cast<QLineEdit*>(page->editorFor("phone"))->text(), QString("+55 11 5555-0102"));
        // Edit mode was entered again above and would take the next back for itself. Ending it
        // first lets maybePop remove the page and return true.
        page->controller()->cancelEdit();
        QVERIFY(env.nav->maybePop());
    }

    void forbiddenShowsTheBlockOnly() {
        PartnersTestEnv env;
        // The reply has to be set before the page is shown, or the load would get the normal card.
        env.vesto().once(PartnersTestEnv::cardsRoute("card"), Reply::error(403, "forbidden"));
        auto* page = env.show(new PartnerDetailScreen(1));
        QVERIFY(waitUntil([&] { return detailLoaded(page); }, 5000));
        env.settle();
        QVERIFY(page->statusBlock()->isVisible());
        QCOMPARE(page->statusBlock()->title(), QString("No permission"));
        // A refusal of permission is shown without a button to press.
        QVERIFY(!page->statusBlock()->hasButton());
    }

    void renders_data() {
        // Each row runs the whole of renders() once, and its size becomes part of most file names,
        // so the two runs keep separate pictures.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x800") << QSize(1280, 800);
        QTest::newRow("700x800") << QSize(700, 800);
    }
    void renders() {
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        {
            // The braces end this environment, with its page and fake servers, before the one for
            // My card is built.
            PartnersTestEnv env;
            seedRichCard(env.cards);
            auto* page = env.show(new PartnerDetailScreen(1), size);
            QVERIFY(waitUntil([&] { return detailLoaded(page); }, 5000));
            // picturesDecoded would pass at once on an empty list, so this makes sure that there
            // is something to wait for.
            QVERIFY(!facePhotos(page).isEmpty());
            QVERIFY(waitUntil([&] { return picturesDecoded(facePhotos(page)); }, 5000));
            // Decoding comes before the repaint, so the page is settled again or the grab could
            // show faces without their photos.
            env.settle(8);
            QVERIFY(page->window()->grab().save(detailRenderPath("detail_view_" + tag)));
            // A scroll bar limits the value to its range, so a page with less than 700 to scroll
            // simply goes to its end.
            if (auto* scroll = page->findChild<QScrollArea*>()) scroll->verticalScrollBar()->setValue(700);
            env.settle();
            QVERIFY(page->window()->grab().save(detailRenderPath("detail_view_lower_" + tag)));
            // Edit mode is started through the controller and one field is changed, so the picture
            // shows a form with an unsaved edit.
            page->controller()->startEdit();
            page->controller()->setFieldText("email", "ana.souza@acme.example");
            env.settle(8);
            QVERIFY(page->window()->grab().save(detailRenderPath("detail_edit_" + tag)));
            auto* viewer = new PartnerCardImageViewer(PartnersApi::cardPhotoUrl(1, false, "v1"), "Ana Souza");
            env.nav->push(viewer, "viewer");
            QVERIFY(waitUntil([viewer] { return picturesDecoded({viewer->url()}); }, 5000));
            env.settle(8);
            // Zoom factors multiply: 2.0 from the starting zoom of 1 gives 2. The next call asks
            // for 2 × 10 = 20 and must stop at kMaxZoom. The last one, by 0.4, only brings the
            // picture back to a size worth looking at.
            viewer->zoomBy(2.0, QPointF(size.width() / 2.0, size.height() / 2.0));
            QCOMPARE(viewer->zoom(), 2.0);
            viewer->zoomBy(10.0, QPointF(size.width() / 2.0, size.height() / 2.0));
            QCOMPARE(viewer->zoom(), PartnerCardImageViewer::kMaxZoom);
            viewer->zoomBy(0.4, QPointF(size.width() / 2.0, size.height() / 2.0));
            env.settle();
            QVERIFY(viewer->window()->grab().save(detailRenderPath("detail_zoom_" + tag)));
        }
        {
            PartnersTestEnv env;
            FakeCardTemplate templ;
            templ.templ = FakeCardTemplate::sampleTemplate();
            templ.templ.insert("site_url", "https://kumo.example");
            templ.templ.insert("person", QJsonObject{{"name", "田中 千代"},
                                                     {"romaji_name", "CHIYO TANAKA"},
                                                     {"linkedin_url", "https://www.linkedin.com/in/chiyo"},
                                                     {"instagram_url", "https://instagram.com/kumo"}});
            // A logo and a wordmark as local pictures: a turned-square emblem and a word beside it.
            QImage mark(700, 160, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so it is cleared before painting.
            mark.fill(Qt::transparent);
            {
                QPainter p(&mark);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0x09, 0x66, 0xC7));
                // The origin moves to (80, 80) and is then turned by 45 degrees, so both squares
                // stand on a corner. They run from -50 to 30 and from -10 to 70 on each axis, and
                // the second covers the shared part from -10 to 30.
                p.translate(80, 80);
                p.rotate(45);
                p.drawRect(QRectF(-50, -50, 80, 80));
                p.setBrush(QColor(0x23, 0xAE, 0xDD));
                p.drawRect(QRectF(-10, -10, 80, 80));
                // Without the reset the word would be drawn turned and shifted like the squares.
                p.resetTransform();
                QFont f(QStringLiteral("Noto Sans"));
                f.setPixelSize(96);
                f.setWeight(QFont::Black);
                p.setFont(f);
                p.setPen(QColor(0x0B, 0x35, 0x65));
                p.drawText(QRectF(180, 0, 520, 160), Qt::AlignVCenter, QStringLiteral("KUMO"));
            }
            const QString markPath = env.api.dir.filePath("wordmark.png");
            QVERIFY(mark.save(markPath));
            // Logo and wordmark use the same file, so waiting for one path further down covers
            // both.
            templ.templ.insert("logo_url", markPath);
            templ.templ.insert("wordmark_url", markPath);
            // The template gets all its values before it is installed, and it is installed before
            // the page is shown and loads it.
            templ.install(env.api.servers.dorvex());
            env.cards.myCard.insert("public_profile_url", "https://kumo.example/p/chiyo");
            auto* page = env.show(new MyCardScreen(), size);
            QVERIFY(waitUntil([&] { return !page->controller()->state().loading; }, 5000));
            // The images returned by these two calls are dropped. The faces are drawn again after
            // the wait, when the pictures are there, and those results are saved.
            page->faces()->back()->picture(QSize(910, 550));  // asks for the pictures
            page->faces()->front()->picture(QSize(910, 550));
            QVERIFY(waitUntil([&] { return picturesDecoded({markPath}); }, 5000));
            env.settle(8);
            QVERIFY(page->window()->grab().save(detailRenderPath("my_card_" + tag)));
            // These names carry no window size because the faces are drawn at a fixed 910 × 550;
            // both rows write the same two files.
            page->faces()->front()->picture(QSize(910, 550)).save(detailRenderPath("my_card_front_910"));
            page->faces()->back()->picture(QSize(910, 550)).save(detailRenderPath("my_card_back_910"));
        }
    }
};
// The class has Q_OBJECT inside a .cpp file, so the moc output is included at the end, after the
// class it describes. Without it the class's meta-object would be undefined at link time.
QUILTA_TEST(PartnerDetailScreenTest)

#include "test_partner_detail_screen.moc"
