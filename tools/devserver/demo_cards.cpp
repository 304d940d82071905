// The demo company's business-card directory on the card server: about eighty cards over a dozen
// companies (customers, suppliers, partners), categories, drafts and private copies, card photos
// drawn here, and an OCR that turns any uploaded photo into a new draft card. Served by the same
// stateful fake the tests use.
#include "demo_server.h"

#include "support/fake_card_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace quilta::devserver {

namespace {

// Fills a fake card server with a fixed company directory and serves it behind the demo's sign-in.
// installCards() makes the server, seedCards() fills it from the tables here, and only then is the
// route registered that passes requests on. Companies are stored under their full name and each
// card carries the same name, which links the two. A card's details follow from its index through
// remainders, with no random numbers, so every start gives the same people, drafts and photos.
// Changing a table's length or the card count therefore shifts which details meet on a card.
struct DemoCompany {
    const char* name;
    const char* shortName;
    const char* color;
    const char* category;
    const char* business;
    const char* postal;
    const char* address;
    const char* tel;
    const char* website;
    const char* representative;
    const char* founded;
    const char* employees;
    bool customer;
};

// Rows are filled by field position, and all fields but the last are strings, so two swapped
// values still compile. An empty string means the company lacks that detail. Names hold accented
// letters in UTF-8, hence fromUtf8 wherever they become a QString.
const DemoCompany kDemoCompanies[] = {
    {"Acme Industrial", "ACME", "#0EA5E9", "Customer", "Industrial parts and machining", "100-0005", "1-1 Marunouchi, Chiyoda, Tokyo",
     "+81 3-5555-0101", "acme-industrial.example", "Kenji Arai", "1987", "420", true},
    {"Blue Harbor Logistics", "Blue Harbor", "", "Logistics", "Sea and air freight", "231-0002", "5 Kaigan-dori, Naka, Yokohama",
     "+81 45-555-0120", "blueharbor.example", "Marina Costa", "2004", "130", true},
    {"Kumo Systems", "", "#6366F1", "Supplier", "Cloud software", "150-0002", "2-21 Shibuya, Tokyo", "+81 3-5555-0177",
     "kumo.example", "Chiyo Tanaka", "2012", "85", false},
    {"Verde Agro", "Verde", "#10B981", "Customer", "Coffee and grains export", "", "Av. Paulista 1000, São Paulo",
     "+55 11 5555-0140", "verdeagro.example", "Paulo Mendes", "1999", "260", true},
    {"Nakamura Foods", "", "", "Customer", "Processed foods", "460-0008", "3-5 Sakae, Naka, Nagoya", "+81 52-555-0150",
     "nakamura-foods.example", "Hiro Nakamura", "1962", "1,200", true},
    {"Orbit Print", "", "#F97316", "Supplier", "Printing and packaging", "", "Rua Augusta 500, Lisboa", "+351 21 555 0160",
     "orbitprint.example", "Inês Rocha", "2009", "45", false},
    {"Sakura Medical", "Sakura", "#EC4899", "Customer", "Medical devices", "530-0001", "4-4 Umeda, Kita, Osaka",
     "+81 6-5555-0170", "sakura-med.example", "Aiko Mori", "1995", "610", true},
    {"Tide Energy", "", "", "Partner", "Solar installations", "", "12 Harbour St, Sydney", "+61 2 5555 0180", "tide-energy.example",
     "Liam Walsh", "2015", "70", false},
    {"Hikari Electronics", "Hikari", "#3B82F6", "Supplier", "Electronic components", "212-0013", "1-2 Horikawa, Saiwai, Kawasaki",
     "+81 44-555-0190", "hikari-ele.example", "Daichi Ono", "1978", "980", true},
    {"Casa Norte Construções", "Casa Norte", "", "Customer", "Construction", "", "Av. Boa Viagem 200, Recife",
     "+55 81 5555-0111", "casanorte.example", "Renata Alves", "2001", "340", true},
    {"Lumen Design Studio", "Lumen", "#8B5CF6", "Partner", "Brand and product design", "", "Calle Mayor 12, Madrid",
     "+34 91 555 0122", "lumen-studio.example", "Sofía Marín", "2016", "18", false},
    {"Minato Trading", "", "", "Customer", "Import and trading", "105-0022", "1-9 Kaigan, Minato, Tokyo", "+81 3-5555-0133",
     "minato-trading.example", "Yuki Saito", "1990", "150", true},
};

// Twenty first names and sixteen last names: both lists return to the same pair only after 80
// steps, so the 80 cards all have different names. Another list length can bring duplicates.
const char* const kFirst[] = {"Ana", "Bruno", "Carla", "Daniel", "Emi", "Felipe", "Gabriela", "Haruto", "Isabel", "João",
                              "Keiko", "Lucas", "Mariana", "Naoki", "Olivia", "Pedro", "Rin", "Sara", "Takumi", "Yui"};
const char* const kLast[] = {"Souza", "Tanaka", "Lima", "Sato", "Oliveira", "Suzuki", "Ferreira", "Ito", "Costa", "Kato",
                             "Almeida", "Yamamoto", "Ribeiro", "Kobayashi", "Pereira", "Watanabe"};
// The two empty entries give some cards no title, for instance those at index 4 and 9, so that
// case shows up in the app too.
const char* const kTitles[] = {"Sales manager", "Purchasing", "CEO", "Engineer", "", "Account executive", "Operations", "CTO",
                               "Marketing", "", "Logistics coordinator", "Director"};

// A printed business card: the company colour band, the name, the title and the contact lines.
// Drawn on 910 × 550 units at two pixels per unit, as a phone's scan has pixels to spare: a
// card's page shows it up to 560 points wide, 1,120 pixels on a screen at twice the scale.
constexpr int kCardPhotoScale = 2;

// Returns the picture as JPEG bytes. The arguments are just text for fixed places on the card, so
// seedCards() also draws a back side by passing company details in place of a person's. Text
// drawing needs a running QGuiApplication.
QByteArray drawCardPhoto(const QString& name, const QString& title, const QString& company, const QColor& colour,
                         const QString& tel, const QString& mail) {
    QImage image(910 * kCardPhotoScale, 550 * kCardPhotoScale, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the whole card is painted before anything else.
    image.fill(QColor(0xFA, 0xFA, 0xF7));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // From here on coordinates, font sizes and pen widths are in card units; the painter turns
    // them into pixels. A 58-unit name comes out 116 pixels high in font size.
    p.scale(kCardPhotoScale, kCardPhotoScale);
    QLinearGradient band(0, 0, 910, 0);
    band.setColorAt(0, colour);
    band.setColorAt(1, colour.lighter(135));
    p.fillRect(QRect(0, 0, 910, 120), band);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(48, 0, 820, 120), Qt::AlignVCenter | Qt::AlignLeft, company);
    p.setPen(QColor(0x1E, 0x29, 0x3B));
    f.setPixelSize(58);
    p.setFont(f);
    p.drawText(QRect(48, 190, 820, 80), Qt::AlignLeft | Qt::AlignVCenter, name);
    f.setBold(false);
    f.setPixelSize(30);
    p.setFont(f);
    p.setPen(QColor(0x47, 0x55, 0x69));
    p.drawText(QRect(48, 270, 820, 50), Qt::AlignLeft | Qt::AlignVCenter, title);
    f.setPixelSize(26);
    p.setFont(f);
    p.drawText(QRect(48, 410, 820, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tel  ") + tel);
    p.drawText(QRect(48, 450, 820, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mail  ") + mail);
    p.setPen(QPen(colour, 6));
    p.drawLine(48, 370, 300, 370);
    // Painting ends before the image is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Expects a newly made server: cards and customers are appended, so a second run on the same one
// would list them twice.
void seedCards(quilta::test::FakeCardServer& f) {
    // Every category used in the company table has to be listed here as well; the cards take
    // theirs from that table.
    f.categories = {QStringLiteral("Customer"), QStringLiteral("Supplier"), QStringLiteral("Partner"), QStringLiteral("Logistics")};
    for (const DemoCompany& c : kDemoCompanies) {
        QJsonObject info{{"business", c.business}, {"postal", c.postal}, {"address", c.address}, {"tel", c.tel},
                         {"website", c.website},   {"representative", c.representative},     {"founded", c.founded},
                         {"employees", c.employees}, {"category", c.category},
                         {"description", QStringLiteral("%1 works with us on %2.").arg(QString::fromUtf8(c.name),
                                                                                     QString::fromUtf8(c.business).toLower())}};
        f.companies.insert(QString::fromUtf8(c.name), QJsonObject{{"short_name", c.shortName}, {"color", c.color}, {"info", info}});
        // The customer list follows the flag, not the category: two companies filed under
        // Logistics and Supplier are customers too, which makes eight in all.
        if (c.customer) f.customers.append(QString::fromUtf8(c.name));
    }
    const int companies = int(std::size(kDemoCompanies));
    for (int i = 0; i < 80; ++i) {
        // Steps of 5 through 12 companies visit 0, 5, 10, 3, 8 and so on, reaching each one once
        // in every twelve cards. This works because 5 and 12 share no factor. Neighbouring cards
        // thus belong to different companies, and 80 cards give each company six or seven.
        const DemoCompany& c = kDemoCompanies[(i * 5) % companies];
        const QString first = QString::fromUtf8(kFirst[i % std::size(kFirst)]);
        // A step of 7 through 16 names reaches them all, and keeps the last names from running in
        // table order beside the first names.
        const QString last = QString::fromUtf8(kLast[(i * 7) % std::size(kLast)]);
        const QString name = first + QLatin1Char(' ') + last;
        const QString title = QString::fromUtf8(kTitles[i % std::size(kTitles)]);
        const QString domain = QString::fromUtf8(c.website);
        const QString mail = first.toLower() + QLatin1Char('.') + last.toLower() + QLatin1Char('@') + domain;
        // Replaces the last two digits of the company's number with 10 plus the index: a number
        // ending in 0101 becomes 0110 for card 0. The result keeps its length while the index
        // stays below 90.
        const QString tel = QString::fromUtf8(c.tel).left(QString::fromUtf8(c.tel).size() - 2) + QStringLiteral("%1").arg(10 + i);
        // The remainders spread the flags: every ninth card is a favourite and every sixth belongs
        // to the demo user, so card 0 is both. The day stays within 1 to 28 and the minute below
        // 60; card 30 gets day 03 and minute 30.
        QJsonObject extra{{"title", title},
                          {"category", c.category},
                          {"tel", tel},
                          {"email", mail},
                          {"website", domain},
                          {"business", c.business},
                          {"address", c.address},
                          {"favorite", i % 9 == 0},
                          {"is_owner", i % 6 == 0},
                          {"owner_name", i % 6 == 0 ? "Demo User" : (i % 2 ? "Ana Souza" : "Haruto Sato")},
                          {"updated_at", QStringLiteral("2025-05-%1 10:%2:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'))}};
        // Six cards are drafts (4, 17, 30, 43, 56, 69) and seven are private copies (5, 16, 27,
        // 38, 49, 60, 71). The two series do not meet below index 82, so the order of the tests
        // matters only if the directory grows.
        if (i % 13 == 4) {
            extra.insert("status", "draft");
            // insert() replaces the value set above, so a draft belongs to the demo user whatever
            // the remainder by six said.
            extra.insert("is_owner", true);
            extra.insert("visibility_state", "private");
        } else if (i % 11 == 5) {
            extra.insert("is_owner", true);
            extra.insert("visibility_state", "private");
            extra.insert("source_card_id", i);
        }
        if (i % 4 == 0) extra.insert("name_kana", QStringLiteral("かな %1").arg(i));
        // The server's own vCard of each card, and the card's history in the business server.
        extra.insert("vcard", QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%1\r\nORG:%2\r\nTITLE:%3\r\nTEL;TYPE=WORK:%4\r\n"
                                             "EMAIL;TYPE=WORK:%5\r\nEND:VCARD\r\n")
                                  .arg(name, QString::fromUtf8(c.name), title, tel, mail));
        // Months run from 01 to 12 and start again: card 13 gets 02.
        extra.insert("created_at", QStringLiteral("2024-%1-10 09:30").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
        // Card 1 gets one quote, numbered 101, and an empty group of cases, so the app meets a
        // group with entries and one without on the same card.
        if (i % 5 == 1) {
            extra.insert("dorvex_links",
                         QJsonArray{QJsonObject{{"key", "quotes"},
                                                {"label", "Quotes"},
                                                {"items", QJsonArray{QJsonObject{{"label", QStringLiteral("Q-2025-%1").arg(100 + i)},
                                                                                 {"date", "2025-05-12"},
                                                                                 {"status", "Sent"},
                                                                                 {"url", QStringLiteral("modules/quotes/%1").arg(100 + i)}}}}},
                                    QJsonObject{{"key", "cases"}, {"label", "Cases"}, {"items", QJsonArray{}}}});
        }
        // Card ids start at 1000; installMyCard() relies on lower numbers being free for the demo
        // user's own card.
        const qint64 id = 1000 + i;
        // Twelve cards have a front photo (1, 8, 15 up to 78). The flag and the picture are set
        // together, and the picture's key is the card id with the side, such as 1001/front.
        if (i % 7 == 1) {
            extra.insert("has_card", true);
            // Companies without a colour get a dark slate, as an empty string would give an
            // invalid QColor.
            const QColor colour = QColor::fromString(c.color[0] ? QString::fromUtf8(c.color) : QStringLiteral("#334155"));
            f.images.insert(QString::number(id) + QStringLiteral("/front"),
                            drawCardPhoto(name, title, QString::fromUtf8(c.name), colour, tel, mail));
            // Every second card with a photo also has a back, six in all. A number that leaves 1
            // when divided by 14 also leaves 1 when divided by 7, so a back never comes without a
            // front.
            if (i % 14 == 1) {
                extra.insert("has_back", true);
                // The back shows the short name in the band, or the full name if there is none,
                // then the company's name, business, phone and website, in a darker shade of the
                // same colour.
                f.images.insert(QString::number(id) + QStringLiteral("/back"),
                                drawCardPhoto(QString::fromUtf8(c.name), QString::fromUtf8(c.business), QString::fromUtf8(c.shortName[0] ? c.shortName : c.name),
                                              colour.darker(130), QString::fromUtf8(c.tel), QString::fromUtf8(c.website)));
            }
        }
        f.cards.append(quilta::test::FakeCardServer::card(id, name, QString::fromUtf8(c.name), extra));
    }
    // Starting values for the demo user's own card; installMyCard() replaces both this and the
    // vCard below.
    f.myCard = QJsonObject{{"id", 1000}, {"name", "Demo User"}, {"company", "Vareno"}, {"job_title", "Product"},
                           {"email", "demo@vareno.example"}, {"phone", "+81 3-5555-0000"}};
    f.myVcard = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Demo User\nORG:Vareno\nEND:VCARD");
}

}  // namespace

// Call this before installMyCard(), which adds to the server made here and leaves the directory
// alone if there is none.
void DemoServer::installCards() {
    cards_ = std::make_shared<quilta::test::FakeCardServer>();
    seedCards(*cards_);
    // The handler holds its own shared pointer, so the card server lives as long as the route
    // does. It also captures this, so the DemoServer must outlive the route.
    auto cards = cards_;
    servers_.vesto().on(quilta::test::Route::any(QString::fromLatin1(quilta::test::FakeCardServer::kPath)), [this, cards](const Request& r) {
        // The sign-in check comes first, so a request without a valid sign-in never reaches the
        // card server and cannot change its state.
        if (!authorized(r)) return Reply::error(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in first"));
        return cards->answer(r);
    });
}

}  // namespace quilta::devserver
