// The demo user's own business card: a card record of their own in the directory, its vCard and
// public profile page, and the company's card template on the business server (address block,
// divisions with icon keywords, slogan, tagline) with a logo and a wordmark drawn here and a PDF
// of the card made with QPdfWriter. The pictures and the PDF are public, like a company's
// printed material.
#include "demo_server.h"

#include "support/fake_business_card.h"
#include "support/fake_card_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPdfWriter>

namespace quilta::devserver {

using quilta::test::Route;

namespace {

// Gives the demo user a card of their own and publishes the printed material that goes with it.
// installMyCard() puts the record into the directory made by installCards(), so it has to run
// after it, then installs the card template and the public routes on the business server. The
// helpers draw the logo, wordmark and PDF around one shared emblem and return finished bytes, made
// once and served unchanged. The card's id, 990, lies below the seeded ones, which start at 1000,
// so the two cannot clash.
constexpr qint64 kDemoOwnCardId = 990;

// PNG keeps the transparent background of the logo and the wordmark, which JPEG could not.
QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The emblem: two overlapping turned squares in the company blues.
void drawDemoEmblem(QPainter& p, const QRectF& box) {
    // The turned coordinates, brush and pen stay inside this function; callers go on to draw
    // upright text with the same painter.
    p.save();
    p.setPen(Qt::NoPen);
    const QPointF c = box.center();
    const double s = box.height() * 0.5;
    // Moving the origin to the middle of the box makes the rotation turn around that point rather
    // than the picture's corner.
    p.translate(c);
    p.rotate(45);
    p.setBrush(QColor(0x09, 0x66, 0xC7));
    // With a box 140 high, s is 70 and each square has sides of 77. This one runs from -63 to 14
    // on both axes and the next from -14 to 63, so they overlap by 28 around the centre. After the
    // turn this one sits above and the lighter one below, on top where they meet.
    p.drawRoundedRect(QRectF(-s * 0.9, -s * 0.9, s * 1.1, s * 1.1), s * 0.12, s * 0.12);
    p.setBrush(QColor(0x23, 0xAE, 0xDD));
    p.drawRoundedRect(QRectF(-s * 0.2, -s * 0.2, s * 1.1, s * 1.1), s * 0.12, s * 0.12);
    p.restore();
}

QByteArray demoLogo() {
    QImage image(680, 140, QImage::Format_ARGB32_Premultiplied);
    // Clears the undefined pixels of a new QImage; without it the background would not be reliably
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawDemoEmblem(p, QRectF(0, 0, 140, 140));
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(84);
    f.setWeight(QFont::Black);
    p.setFont(f);
    p.setPen(QColor(0x0B, 0x35, 0x65));
    // The text starts 20 pixels after the emblem's box, and its own box ends at the right edge
    // (160 + 520 = 680). A longer name needs a wider image.
    p.drawText(QRectF(160, 0, 520, 140), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vareno"));
    p.end();
    return pngBytes(image);
}

QByteArray demoWordmark() {
    QImage image(800, 183, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawDemoEmblem(p, QRectF(0, 0, 183, 183));
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(120);
    f.setWeight(QFont::Black);
    // Absolute spacing adds 6 pixels between letters whatever the font size.
    f.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(f);
    p.setPen(QColor(0x0B, 0x35, 0x65));
    p.drawText(QRectF(200, 0, 600, 183), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("VARENO"));
    p.end();
    return pngBytes(image);
}

// Makes a two-page PDF, front and back, at the size of a real card. The buffer is declared before
// the writer, so it is still there when the writer is destroyed.
QByteArray demoCardPdf() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(QStringLiteral("Demo User — business card"));
    pdf.setCreator(QStringLiteral("Quilta demo server"));
    // Size, margins and resolution are set before the painter starts, because the page's width and
    // height in dots, read below, depend on all three.
    pdf.setPageSize(QPageSize(QSizeF(91, 55), QPageSize::Millimeter));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    QPainter p(&pdf);
    const double w = pdf.width();
    const double h = pdf.height();
    // The page is 91 mm wide, so one unit is a tenth of a millimetre. At 300 dots per inch the
    // width is about 1,075 dots and u about 1.18, which makes the 46-unit font 54 dots. Positions
    // given in units hold at any resolution.
    const double u = w / 910.0;  // card units
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, w, h), Qt::white);
    drawDemoEmblem(p, QRectF(65 * u, 45 * u, 70 * u, 70 * u));
    QFont f(QStringLiteral("Noto Sans"));
    f.setWeight(QFont::Black);
    f.setPixelSize(int(46 * u));
    p.setFont(f);
    p.setPen(QColor(0x0B, 0x35, 0x65));
    p.drawText(QRectF(150 * u, 45 * u, 500 * u, 70 * u), Qt::AlignVCenter, QStringLiteral("Vareno Trading"));
    f.setPixelSize(int(50 * u));
    p.setFont(f);
    p.drawText(QRectF(65 * u, 170 * u, 700 * u, 70 * u), Qt::AlignVCenter, QStringLiteral("Demo User"));
    f.setWeight(QFont::DemiBold);
    f.setPixelSize(int(20 * u));
    p.setFont(f);
    p.setPen(QColor(0x18, 0x3A, 0x64));
    const QStringList lines{QStringLiteral("Product · Lead"), QStringLiteral("〒100-0005 1-1 Marunouchi, Chiyoda, Tokyo"),
                            QStringLiteral("+81 3-5555-0000　FAX +81 3-5555-0001"), QStringLiteral("demo@vareno.example"),
                            QStringLiteral("vareno.example")};
    // Five lines, 38 units apart, start at 300; the last box ends at 488, inside the card's 550. A
    // seventh line would no longer fit.
    double y = 300 * u;
    for (const QString& line : lines) {
        p.drawText(QRectF(65 * u, y, 800 * u, 36 * u), Qt::AlignVCenter, line);
        y += 38 * u;
    }
    // The same painter carries on with the back on a new page, and everything drawn from here on
    // lands there.
    pdf.newPage();
    p.fillRect(QRectF(0, 0, w, h), QColor(0x00, 0x54, 0x77));
    f.setWeight(QFont::Black);
    f.setPixelSize(int(80 * u));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("VARENO"));
    // Ending the painter writes the closing part of the PDF, so the bytes are complete only after
    // this call.
    p.end();
    return bytes;
}

// Used for both the card record and the user's own vCard, so the two stay identical. Lines end in
// CRLF as the format asks, and N gives the family name before the given name.
QString demoVcard() {
    return QStringLiteral(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:User;Demo;;;\r\nFN:Demo User\r\nORG:Vareno Trading;Product\r\nTITLE:Lead\r\n"
        "TEL;TYPE=CELL:+81 90-5555-0000\r\nTEL;TYPE=WORK:+81 3-5555-0000\r\nEMAIL;TYPE=WORK:demo@vareno.example\r\n"
        "ADR;TYPE=WORK:;;1-1 Marunouchi, Chiyoda;Tokyo;;100-0005;Japan\r\nURL:https://vareno.example/p/demo-user\r\nEND:VCARD\r\n");
}

}  // namespace

void DemoServer::installMyCard() {
    quilta::test::FakeHttpServer& dorvex = servers_.dorvex();
    QString base = servers_.dorvexUrl().toString();
    // Without the slash, the path added next would run into the host or port. The address is read
    // once here and built into the card, so it must be final by now.
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    const QString profile = base + QStringLiteral("p/demo-user");

    // Without a card directory only this part is skipped; the template, pictures, PDF and profile
    // page are still installed.
    if (cards_) {
        QJsonObject own = quilta::test::FakeCardServer::card(
            kDemoOwnCardId, QStringLiteral("Demo User"), QStringLiteral("Vareno Trading"),
            QJsonObject{{"title", "Lead"},
                        {"department", "Product"},
                        {"name_kana", "デモ ユーザー"},
                        {"tel", "+81 3-5555-0000"},
                        {"mobile", "+81 90-5555-0000"},
                        {"email", "demo@vareno.example"},
                        {"website", "https://vareno.example"},
                        {"address", "1-1 Marunouchi, Chiyoda, Tokyo"},
                        {"postal", "100-0005"},
                        {"category", "Partner"},
                        {"tags", "own card, sales、export"},
                        {"is_owner", true},
                        {"owner_name", "Demo User"},
                        {"visibility_state", "team"},
                        {"public_profile_url", profile},
                        {"vcard", demoVcard()},
                        {"created_at", "2024-04-01 09:00:00"},
                        {"updated_at", "2025-05-30 12:00:00"}});
        // Goes to the front of the list, ahead of the seeded cards.
        cards_->cards.prepend(own);
        // Replaces the values from seedCards(). The id matches the record above, so both describe
        // one card; the phone here is the mobile number, while the record keeps both.
        cards_->myCard = QJsonObject{{"id", kDemoOwnCardId},         {"name", "Demo User"},
                                     {"company", "Vareno Trading"},   {"department", "Product"},
                                     {"job_title", "Lead"},           {"email", "demo@vareno.example"},
                                     {"phone", "+81 90-5555-0000"},   {"public_profile_url", profile}};
        cards_->myVcard = demoVcard();
    }

    auto templ = std::make_shared<quilta::test::FakeCardTemplate>();
    templ->templ = quilta::test::FakeCardTemplate::sampleTemplate(base);
    // The template asks for the same sign-in as the other demo services; the routes registered
    // further down have no such check.
    templ->authorize = [this](const Request& r) { return authorized(r); };
    templ->install(dorvex);
    // The member shares ownership, so the template lives on after this function returns.
    cardTemplate_ = templ;

    // Drawn once at installation; requests get these bytes and never wait for a drawing.
    const QByteArray logo = demoLogo();
    const QByteArray wordmark = demoWordmark();
    const QByteArray pdf = demoCardPdf();
    dorvex.on(Route::get(QStringLiteral("card_assets/logo.png")), Reply::text(logo, "image/png"));
    dorvex.on(Route::get(QStringLiteral("card_assets/wordmark.png")), Reply::text(wordmark, "image/png"));
    dorvex.on(Route::get(QStringLiteral("card_assets/my_card.pdf")), Reply::text(pdf, "application/pdf"));
    // This path has to match the end of the profile address built above, or the link on the card
    // leads nowhere.
    dorvex.on(Route::get(QStringLiteral("p/demo-user")),
              Reply::text(QByteArray("<!doctype html><meta charset=utf-8><title>Demo User</title>"
                                     "<h1>Demo User</h1><p>Lead, Product · Vareno Trading</p>"
                                     "<p><a href=\"mailto:demo@vareno.example\">demo@vareno.example</a></p>"),
                          "text/html; charset=utf-8"));
}

}  // namespace quilta::devserver
