// The card components' rules: the card colour, the error texts, the link addresses, the
// company's address line and information rows, the grid geometry of the directory and the
// company view, the customer subtitle, and card photos painted sharp at twice the scale.
#include "api/partners/partner_links.h"
#include "core/net/api_exception.h"
#include "screens/partners/partners_test_env.h"
#include "screens/partners/partner_card_list.h"
#include "screens/partners/partner_company_view.h"
#include "screens/partners/partner_widgets.h"
#include "screens/partners/partners_error.h"
#include "support/test_registry.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>

#include <cmath>

using namespace quilta;
using namespace quilta::test;

namespace {

// A checkerboard of `cell`-pixel squares, black and white: every edge is sharp.
QByteArray checkerPng(QSize size, int cell) {
    // RGB32 keeps one QRgb per pixel, which is what makes the cast of scanLine valid. With cell 2,
    // pixels 0 and 1 of the first row are black, 2 and 3 white, and the pattern swaps every two
    // rows. PNG is lossless, so no greys creep in as they would with JPEG.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) line[x] = ((x / cell + y / cell) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The share of a picture's pixels that are plainly black or white, not a grey of a blurred edge.
double crispShare(const QImage& image) {
    // Greys from 24 to 231 count as blurred; an even mix of black and white lies near 127, well
    // inside. The image must not be empty, as the share is divided by its pixel count.
    qint64 crisp = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int v = qGray(image.pixel(x, y));
            if (v < 24 || v > 231) ++crisp;
        }
    }
    return double(crisp) / double(qint64(image.width()) * image.height());
}

}  // namespace

class PartnerPartsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row. The expected texts are English, so
    // the language is fixed here instead of being taken from the machine.
    void init() {
        AppLang::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }
    // Runs after each test, also after a failed one, so a language set inside a test does not
    // reach the next.
    void cleanup() { AppLang::resetForTest(); }

    void colour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("argb");
        // Six digits, with or without the hash, stand for an opaque colour, so the alpha comes out
        // as FF. With eight digits, as in the next row, the first two are the alpha: 80 here.
        QTest::newRow("a valid colour wins over the seed") << "#0EA5E9" << "Acme" << "Ana" << 0xFF0EA5E9u;
        QTest::newRow("eight digits with alpha") << "800EA5E9" << "Acme" << "" << 0x800EA5E9u;
        QTest::newRow("five digits: the company's palette colour") << "0EA5E" << "abc" << "Zed" << 0xFF10B981u;
        // A company of spaces counts as blank, so the name is the seed. It is the same "abc" as
        // the company in the row above and must give the same colour: the seed's text decides, not
        // the field it came from.
        QTest::newRow("blank company: the name's") << "" << "  " << "abc" << 0xFF10B981u;
        // "zz" is no colour and neither seed has text, so the fixed slate is left.
        QTest::newRow("both blank: slate") << "zz" << " " << "" << 0xFF64748Bu;
    }
    void colour() {
        QFETCH(QString, text);
        QFETCH(QString, company);
        QFETCH(QString, name);
        QFETCH(quint32, argb);
        PartnerRow row;
        row.color = text;
        row.company = company;
        row.name = name;
        // rgba() includes the alpha, which rgb() would report as FF and so hide the eight-digit
        // case.
        QCOMPARE(vestoColor(row).rgba(), argb);
    }

    void errors_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("invalid image") << 422 << "invalid_image" << "Invalid image (JPG/PNG/WebP up to 8 MB).";
        QTest::newRow("name or company") << 422 << "name_or_company_required"
                                         << "Fill in at least the name or the company. The rest can come later.";
        QTest::newRow("synced visibility") << 409 << "synced_visibility" << "Card synced with DORVEX: visibility stays \"Team\".";
        // The known message decides the text here even though the status is 410, and in the next
        // row 400, not the usual 404 or 403.
        QTest::newRow("not_found text") << 410 << "not_found" << "Not found.";
        QTest::newRow("forbidden text") << 400 << "forbidden"
                                        << "Your DORVEX access does not include this module. Talk to management if you need it.";
        // The status wins here: the same invalid_image that gives the picture text with 422 gives
        // the permission text with 403.
        QTest::newRow("403 whatever the message") << 403 << "invalid_image" << "You do not have permission to view this.";
        // Status 0 means that no answer came, so the message, here "timeout", is not shown. With
        // other statuses an unknown message passes through as it is, as the last row shows.
        QTest::newRow("no connection") << 0 << "timeout" << "No connection to the server.";
        QTest::newRow("other text unchanged") << 500 << "Server on fire" << "Server on fire";
    }
    void errors() {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // partnersError takes an exception_ptr, the form in which a caught error is passed on.
        // make_exception_ptr stores the static type of its argument, so the ApiException has to be
        // passed as itself, not as a base class.
        QCOMPARE(partnersError(std::make_exception_ptr(ApiException(status, message))), shown);
    }

    void errorsInOtherLanguages() {
        // The language changes between calls, so the text has to be looked up at each call and not
        // kept from the first. For Spanish the test asks only that the text is not the English
        // one, so its wording may change freely.
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(partnersErrorText("invalid_image"), QString("画像が無効です（JPG/PNG/WebP、8MBまで）。"));
        AppLang::code().set(QStringLiteral("es"));
        QVERIFY(partnersErrorText("invalid_image") != QString("Invalid image (JPG/PNG/WebP up to 8 MB)."));
    }

    void links_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("address");
        // Spaces, brackets, hyphens, letters and the dot go; the digits of the extension stay and
        // follow the number directly: +81, 3, 55550101, 22, then #9*.
        QTest::newRow("phone keeps digits, plus, hash, star") << "tel" << " +81 (3) 5555-0101 ext. 22 #9* " << "tel:+8135555010122#9*";
        QTest::newRow("mail") << "mail" << " ana@acme.example " << "mailto:ana@acme.example";
        QTest::newRow("web without scheme") << "web" << "acme.example/about" << "https://acme.example/about";
        QTest::newRow("web with scheme unchanged") << "web" << "http://acme.example" << "http://acme.example";
        QTest::newRow("other kinds are web") << "linkedin" << "linkedin.com/in/ana" << "https://linkedin.com/in/ana";
        // The first part of the address comes from the environment variable that links() sets, and
        // the search path is added to it. The comma is encoded as %2C and the space as %20, not as
        // a plus.
        QTest::newRow("map search, space as %20") << "map" << "1-1 Chiyoda, Tokyo"
                                                  << "https://maps.test.example/maps/search/?api=1&query=1-1%20Chiyoda%2C%20Tokyo";
        QTest::newRow("dorvex absolute") << "dorvex" << "https://other.example/x" << "https://other.example/x";
        // A blank value must give an empty address, not a bare "tel:", since openPartnerLink is
        // expected to open nothing for it.
        QTest::newRow("blank opens nothing") << "tel" << "   " << "";
    }
    void links() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(QString, address);
        // Set before the call so that the map row does not depend on the machine's own setting;
        // the other rows do not use it.
        qputenv("QUILTA_MAP_SEARCH_URL", "https://maps.test.example");
        QCOMPARE(partnerLinkAddress(kind, value), address);
        qunsetenv("QUILTA_MAP_SEARCH_URL");
    }

    void openLinkGoesThroughTheOpener() {
        PartnersTestEnv env;
        QList<QUrl> opened;
        // Replaces the real opener, so no browser or phone program starts. Returning true reports
        // the link as opened.
        Routes::setUrlOpener([&opened](const QUrl& url) {
            opened.append(url);
            return true;
        });
        openPartnerLink("tel", "+1 (555) 010");
        openPartnerLink("dorvex", "api/cases.php?id=4");
        openPartnerLink("web", "   ");
        // Three calls but two addresses: the blank web link must not reach the opener at all.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).toString(), QString("tel:+1555010"));
        // A relative dorvex address is completed with the DORVEX server's URL. The expected text
        // is a plain joining of the two, so that URL has to end in a slash.
        QCOMPARE(opened.at(1).toString(), env.api.servers.dorvexUrl().toString() + "api/cases.php?id=4");
    }

    void addressText_data() {
        QTest::addColumn<QString>("postal");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << "100-0001" << "Chiyoda, Tokyo" << "〒100-0001 Chiyoda, Tokyo";
        // The address already contains the postal code, so the code is not put in front a second
        // time.
        QTest::newRow("address holds the code") << "〒100-0001" << "〒100-0001 Chiyoda" << "〒100-0001 Chiyoda";
        // The value is trimmed and already has its mark, so no second mark is added, whereas the
        // bare 100-0001 in the first row gets one.
        QTest::newRow("postal only, mark once") << " 〒100-0001 " << "" << "〒100-0001";
        QTest::newRow("address only") << "" << "Chiyoda" << "Chiyoda";
        QTest::newRow("neither") << "" << "" << "";
    }
    void addressText() {
        QFETCH(QString, postal);
        QFETCH(QString, address);
        QFETCH(QString, text);
        PartnerCompany c;
        c.info.insert("postal", postal);
        c.info.insert("address", address);
        QCOMPARE(companyAddressText(c), text);
    }

    void infoRows() {
        PartnerCompany c;
        // The phone is padded with spaces and the description is only a space: the first must come
        // out trimmed, the second must give no row.
        c.info = {{"tel", " +81 3 "}, {"address", "Tokyo"}, {"website", "acme.example"}, {"description", " "}, {"founded", "1999"}};
        const QList<CompanyInfoRow> rows = companyInfoRows(c);
        QStringList keys;
        QStringList kinds;
        for (const CompanyInfoRow& r : rows) {
            keys.append(r.labelKey);
            kinds.append(r.linkKind);
        }
        // The order is fixed by companyInfoRows, not by the order of insertion above: founded,
        // area, phone, website. The list stands in its own parentheses because a macro would
        // otherwise split it at the commas.
        QCOMPARE(keys, (QStringList{"vesto_company_founded", "partners_field_area", "partners_field_phone", "partners_field_website"}));
        // Kinds run parallel to the keys. The founding year has an empty kind, so it is no link;
        // the others use kinds that partnerLinkAddress knows.
        QCOMPARE(kinds, (QStringList{"", "map", "tel", "web"}));
        QCOMPARE(rows.at(2).value, QString("+81 3"));
    }

    void grid_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("tile");
        // In each row the width left beside the tiles is 10 × (columns + 1), a gap between tiles
        // and at both sides: 1000 - 3 × 320 = 40, and 2600 - 8 × 313.75 = 90.
        QTest::newRow("1000: three of 320") << 1000.0 << 3 << 320.0;
        QTest::newRow("599: two") << 599.0 << 2 << 284.5;
        QTest::newRow("500: two") << 500.0 << 2 << 235.0;
        QTest::newRow("600: at least two") << 600.0 << 2 << 285.0;
        QTest::newRow("2600: eight, never nine") << 2600.0 << 8 << 313.75;
    }
    void grid() {
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, tile);
        const PartnersGridGeometry g = partnersGridGeometry(width);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.tileWidth, tile);
        // The card's picture is tile / 1.58 high and 76 is added below it: a tile of 320 gives
        // about 202.5 + 76 = 278.5. QCOMPARE allows a tiny difference between doubles, so rounding
        // in the division does no harm.
        QCOMPARE(g.tileHeight, tile / 1.58 + 76);
    }

    void companyGrid_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // The rows sit close to the steps: 519 has two columns and 520 three, while 700 still has
        // three and 720 has four.
        QTest::newRow("700: three") << 700.0 << 3;
        QTest::newRow("720: four") << 720.0 << 4;
        QTest::newRow("519: two") << 519.0 << 2;
        QTest::newRow("520: three") << 520.0 << 3;
    }
    void companyGrid() {
        QFETCH(double, width);
        QFETCH(int, columns);
        const PartnersGridGeometry g = companyGridGeometry(width);
        QCOMPARE(g.columns, columns);
        // Same picture shape as in the directory grid, but with 66 below it instead of 76.
        QCOMPARE(g.tileHeight, g.tileWidth / 1.58 + 66);
    }

    // At twice the scale a card photo is drawn at one photo pixel per device pixel: decoded to
    // cover the tile's photo box (not merely its width, which left a photo wider than the box
    // to be stretched up to the box's height) and placed on whole device pixels. A checkerboard
    // of 2-pixel squares decoded at half its size must come out as a crisp 1-pixel checkerboard.
    void cardPhotoSharpAtTwiceTheScale_data() {
        // The photo at half its size, in device pixels: the tile's photo box at twice the scale
        // is 596 × 378 and the grid decodes at the tile's width, 600.
        QTest::addColumn<QSize>("half");
        // This photo is 381 high at a width of 600, so decoding to the tile's width already covers
        // the 378 of the box.
        QTest::newRow("the box's own shape") << QSize(600, 381);
        // Decoded to a width of 600 this photo would be only about 344 high (600 × 378 / 660) and
        // would be stretched to reach 378. It has to be decoded at 660 × 378 to stay sharp.
        QTest::newRow("wider than the box (a scanned card)") << QSize(660, 378);
    }
    void cardPhotoSharpAtTwiceTheScale() {
        QFETCH(QSize, half);
        PartnersTestEnv env;
        const double dpr = 2;
        const QRectF tile(0, 0, 300, 300 / kPartnerCardAspect + 76);
        // One unit is left for the border at the left, top and right. 298 × about 188.9 units
        // become the 596 × 378 device pixels named above.
        const QRectF thumb(1, 1, tile.width() - 2, tile.width() / kPartnerCardAspect - 1);  // the tile's photo box
        env.cards.cards.append(FakeCardServer::card(901, "Checker Person", "Checker Co", {{"has_card", true}}));
        // The stored photo is twice `half` in both directions, with squares of 2 pixels. Halving
        // it exactly turns each square into one pixel, while another ratio would mix black and
        // white into grey.
        env.cards.images.insert("901/front", checkerPng(half * 2, 2));
        // Built from the same card data as the server's, so the row's photo address leads to the
        // picture stored above.
        const PartnerRow row = PartnerRow::fromJson(FakeCardServer::card(901, "Checker Person", "Checker Co", {{"has_card", true}}));
        QVERIFY(!row.frontUrl().isEmpty());

        // The canvas is 600 × 532 device pixels. With the ratio set, the painter takes the tile's
        // own units and scales them by two, as on a high-density screen.
        QImage canvas((tile.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(dpr);
        auto paint = [&] {
            // Red is far from grey, so an area that was not painted cannot pass for the photo, and
            // nothing is left from the try before.
            canvas.fill(Qt::red);
            QPainter p(&canvas);
            // The fourth argument is the decode width in device pixels: 300 × 2 = 600.
            paintPartnerGridCard(p, tile, row, int(std::lround(tile.width() * dpr)), false);
        };
        // Painted once the photo is downloaded and decoded: grey, black or white where the box
        // showed the card's colour while it loaded.
        QVERIFY(waitUntil([&] {
            // Painting is the only thing in this test that asks for the photo, so it is repeated
            // on every try; waiting without it would not start the download.
            paint();
            // pixelColor counts device pixels, so the centre of the box is multiplied by the
            // ratio.
            const QColor c = canvas.pixelColor(int(thumb.center().x() * dpr), int(thumb.center().y() * dpr));
            return std::abs(c.red() - c.green()) < 6 && std::abs(c.green() - c.blue()) < 6;
        }, 10000));
        // The photo box, a few pixels in from its edges (the tile's border and rounded corners).
        const QRect inner = QRectF(thumb.left() * dpr, thumb.top() * dpr, thumb.width() * dpr, thumb.height() * dpr)
                                .toAlignedRect()
                                .adjusted(24, 24, -24, -24);
        const QImage photo = canvas.copy(inner);
        // Placing the photo half a pixel off would blend neighbouring squares to a grey near 127
        // and the share would fall far below 0.97. A failure prints the share that was measured.
        QVERIFY2(crispShare(photo) > 0.97, qPrintable(QString::number(crispShare(photo))));
    }

    void customerSubtitles() {
        // The third value is shown if it has text, otherwise the second; spaces alone count as no
        // text. With both blank the result is empty.
        QCOMPARE(customerSubtitle(PartnerCustomer{"A", "Tokyo", "  ", 1, 0}), QString("Tokyo"));
        QCOMPARE(customerSubtitle(PartnerCustomer{"A", "Tokyo", "Parts", 1, 0}), QString("Parts"));
        QCOMPARE(customerSubtitle(PartnerCustomer{"A", " ", "", 1, 0}), QString());
    }

    void headings() {
        QCOMPARE(partnerSlimHeadings(false), (QStringList{"Name", "Company", "Title", "Added by"}));
        QCOMPARE(partnerSlimHeadings(true), (QStringList{"Name", "Company", "Title", "Category", "Added by"}));
        // The columns must match the headings in number, four or five with the category, or the
        // cells would not line up with their titles.
        QCOMPARE(partnerSlimColumns(QRectF(0, 0, 1000, 50), false).size(), 4);
        QCOMPARE(partnerSlimColumns(QRectF(0, 0, 1000, 50), true).size(), 5);
    }

    void statusBlock() {
        PartnersStatusBlock block;
        block.set("handshake", "No partners");
        // Without a message argument the text is empty, not left unset.
        QCOMPARE(block.message(), QString());
        QVERIFY(!block.hasButton());
        block.set("error_outline", "Could not load", "Boom", "Try again");  // a label without action
        QVERIFY(!block.hasButton());
        // The same label now comes with an action, even one that does nothing, and the button
        // appears: it takes both. The block is reused on purpose, as set() has to replace the
        // state of the call before.
        block.set("error_outline", "Could not load", "Boom", "Try again", [] {});
        QVERIFY(block.hasButton());
        QCOMPARE(block.message(), QString("Boom"));
    }
};

QUILTA_TEST(PartnerPartsTest)
#include "test_partner_parts.moc"
