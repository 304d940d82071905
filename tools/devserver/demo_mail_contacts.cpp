// The demo mailbox's address book: about sixty entries in the order of their shown name, with
// accented and non-Latin names, phone-only entries, read-only entries of the DORVEX directory,
// embedded photos and one run delivered out of order (so its letter gets a second header), and a
// CardDAV account in memory whose synchronisation brings three more entries.
#include "demo_mail.h"

#include <QtCore/QBuffer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace quilta::devserver {

namespace {

// A small round portrait: a coloured disc with the initials, as a PNG data URL.
QString demoPortrait(const QString& initials, const QColor& colour) {
    // A new QImage starts with undefined pixels, so the fill has to come before any drawing. It
    // also gives the background its colour: the picture is a full square, and any rounding is left
    // to whoever shows it.
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour.lighter(135));
    p.setPen(Qt::NoPen);
    // The shoulders: a circle from y 46 to 106 that runs ten pixels past the lower edge of the
    // 96-pixel image and is cut off there. The head drawn next spans y 14 to 50, so the two
    // overlap by four pixels, and both are centred on x 48.
    p.drawEllipse(QRectF(18, 46, 60, 60));
    p.drawEllipse(QRectF(30, 14, 36, 36));
    // Text is drawn with the pen, which was switched off above to keep outlines away from the
    // circles; without this line the initials would not appear.
    p.setPen(Qt::white);
    QFont f;
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 64, 96, 28), Qt::AlignCenter, initials);
    // Painting has to be finished before the image is read for encoding, so the painter is ended
    // here and not left to its destructor.
    p.end();
    QByteArray png;
    // The buffer writes straight into png, which must therefore outlive it. The format is named in
    // the save call because a buffer has no file name to tell it from.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// One row of the table below, filled by position, so the order of the fields matters. Text that is
// absent must be an empty literal and never null, because the loop reads the first character of
// several fields without a check.
struct DemoPerson {
    const char* name;
    const char* email;  // empty: phone only
    const char* phone;
    const char* company;
    const char* title;
    bool dorvex;
    const char* portrait;  // "#rrggbb" for an embedded photo, empty for none
};

}  // namespace

// Turns the table into contact objects in the order of its rows, without sorting. The portraits
// draw text with QPainter, so a QGuiApplication must exist before this is called.
void installDemoContacts(quilta::test::FakeMailBackend& backend) {
    // Row positions matter beyond the order shown: further addresses are attached by index after
    // the loop, so a row inserted or removed near the top shifts them to another person.
    const QList<DemoPerson> people{
        {"Akira Sato", "akira.sato@harbourline.example", "+81 90-1234-5678", "Harbourline", "Logistics lead", false, "#1565c0"},
        {"Álvaro Núñez", "alvaro.nunez@porto-azul.example", "+34 612 345 678", "Porto Azul", "", false, ""},
        {"Ana Ribeiro", "ana.ribeiro@vareno.example", "+55 11 98765-4321", "VARENO", "Buyer", true, "#ad1457"},
        {"Anja Berg", "anja.berg@nordlys.example", "", "Nordlys Shipping", "", false, ""},
        {"Beatriz Costa", "beatriz.costa@vareno.example", "+55 21 99876-1234", "VARENO", "Finance", true, ""},
        {"Bruno Carvalho", "bruno.carvalho@cais.example", "(11) 3456-7890", "Cais Norte", "", false, ""},
        {"Camila Rocha", "camila.rocha@vareno.example", "", "VARENO", "HR", true, "#6a1b9a"},
        {"Carlos Mendes", "carlos.mendes@porto-azul.example", "+351 912 345 678", "Porto Azul", "Customs broker", false, ""},
        {"Chen Wei", "chen.wei@harbor-supply.example", "+86 138 0013 8000", "Harbor Supply", "", false, ""},
        {"Cécile Moreau", "cecile.moreau@quai.example", "+33 6 12 34 56 78", "Quai 9", "", false, ""},
        {"Daniel Okafor", "daniel.okafor@lagos-freight.example", "", "Lagos Freight", "", false, ""},
        {"Diego Fernández", "diego.fernandez@vareno.example", "+52 55 1234 5678", "VARENO", "Sales", true, ""},
        {"Élodie Laurent", "elodie.laurent@quai.example", "", "Quai 9", "Account manager", false, "#00838f"},
        {"Emma Johansson", "emma.johansson@nordlys.example", "+46 70 123 45 67", "Nordlys Shipping", "", false, ""},
        {"Erik Lindqvist", "erik.lindqvist@nordlys.example", "", "Nordlys Shipping", "", false, ""},
        {"Fatima Zahra", "fatima.zahra@atlas-cargo.example", "+212 6 12 34 56 78", "Atlas Cargo", "", false, ""},
        {"Felipe Araújo", "felipe.araujo@vareno.example", "", "VARENO", "Warehouse", true, ""},
        {"Gabriel Lima", "gabriel.lima@cais.example", "+55 11 91234-5678", "Cais Norte", "", false, "#2e7d32"},
        {"Giulia Romano", "giulia.romano@porto-azul.example", "", "Porto Azul", "", false, ""},
        {"Hana Kobayashi", "hana.kobayashi@harbourline.example", "+81 80-2345-6789", "Harbourline", "", false, ""},
        {"Hugo Martins", "hugo.martins@vareno.example", "", "VARENO", "IT", true, ""},
        {"Ingrid Solberg", "ingrid.solberg@nordlys.example", "", "Nordlys Shipping", "", false, ""},
        {"Isabela Duarte", "isabela.duarte@cais.example", "+55 31 98888-7777", "Cais Norte", "", false, ""},
        {"João Pereira", "joao.pereira@vareno.example", "+55 11 97777-6666", "VARENO", "Operations", true, "#ef6c00"},
        {"Julia Weber", "julia.weber@elbe-logistik.example", "+49 151 2345 6789", "Elbe Logistik", "", false, ""},
        {"Kenji Watanabe", "kenji.watanabe@harbourline.example", "", "Harbourline", "", false, ""},
        {"Laura Gómez", "laura.gomez@porto-azul.example", "", "Porto Azul", "", false, ""},
        {"Lucas Almeida", "lucas.almeida@vareno.example", "", "VARENO", "Driver", true, ""},
        {"Maria Santos", "maria.santos@harbourline.example", "+55 11 95555-4444", "Harbourline", "Shipping clerk", false, "#c62828"},
        {"Mariana Teixeira", "mariana.teixeira@cais.example", "", "Cais Norte", "", false, ""},
        {"Miguel Ângelo", "miguel.angelo@porto-azul.example", "", "Porto Azul", "", false, ""},
        // Delivered out of order: a second "B" header follows the "M"s.
        {"Bianca Freitas", "bianca.freitas@cais.example", "", "Cais Norte", "", false, ""},
        {"Bernardo Lopes", "bernardo.lopes@vareno.example", "", "VARENO", "Purchasing", true, ""},
        {"Nguyen Van An", "an.nguyen@harbor-supply.example", "+84 90 123 45 67", "Harbor Supply", "", false, ""},
        {"Nuno Baptista", "nuno.baptista@porto-azul.example", "", "Porto Azul", "", false, ""},
        {"", "noreply-billing@harbourline.example", "", "", "", false, ""},  // no name: files under its address
        {"Olivia Brown", "olivia.brown@thames-cargo.example", "+44 7700 900123", "Thames Cargo", "", false, "#4527a0"},
        {"Otávio Reis", "otavio.reis@vareno.example", "", "VARENO", "Legal", true, ""},
        {"Paula Nogueira", "paula.nogueira@cais.example", "", "Cais Norte", "", false, ""},
        {"Pedro Alves", "pedro.alves@vareno.example", "+55 11 94444-3333", "VARENO", "Director", true, ""},
        {"Port gate (night)", "", "+81 45-123-4567", "", "", false, ""},  // phone only
        {"Priya Sharma", "priya.sharma@indus-lines.example", "+91 98765 43210", "Indus Lines", "", false, ""},
        {"Rafael Souza", "rafael.souza@cais.example", "", "Cais Norte", "", false, ""},
        {"Renata Vieira", "renata.vieira@vareno.example", "", "VARENO", "Marketing", true, ""},
        {"Sofia Marques", "sofia.marques@porto-azul.example", "+351 913 456 789", "Porto Azul", "", false, "#00695c"},
        {"Søren Madsen", "soren.madsen@nordlys.example", "", "Nordlys Shipping", "", false, ""},
        {"Takeshi Mori", "takeshi.mori@harbourline.example", "", "Harbourline", "", false, ""},
        {"Taxi Santos", "", "(13) 3222-1111", "", "", false, ""},  // phone only
        {"", "", "+55 11 3333-2222", "", "", false, ""},  // phone only, no name: files under "T" of its key
        {"Tiago Moura", "tiago.moura@cais.example", "", "Cais Norte", "", false, ""},
        {"Úrsula Campos", "ursula.campos@porto-azul.example", "", "Porto Azul", "", false, ""},
        {"Valentina Cruz", "valentina.cruz@vareno.example", "", "VARENO", "Support", true, ""},
        {"Vitor Hugo", "vitor.hugo@cais.example", "", "Cais Norte", "", false, ""},
        {"Wei Zhang", "wei.zhang@harbor-supply.example", "+86 139 0000 1111", "Harbor Supply", "Sourcing", false, ""},
        {"Yuki Tanaka", "yuki.tanaka@harbourline.example", "", "Harbourline", "", false, ""},
        {"Zoë Clarke", "zoe.clarke@thames-cargo.example", "", "Thames Cargo", "", false, ""},
        // Non-Latin names and names outside the folding table file under "#".
        {"佐藤 花子", "hanako.sato@harbourline.example", "090-1111-2222", "Harbourline", "", false, "#5d4037"},
        {"王芳", "wang.fang@harbor-supply.example", "", "Harbor Supply", "", false, ""},
        {"Дмитрий Волков", "dmitry.volkov@baltic.example", "", "Baltic Line", "", false, ""},
        {"Øystein Haugen", "oystein.haugen@nordlys.example", "", "Nordlys Shipping", "", false, ""},
    };
    QList<QJsonObject> book;
    for (const DemoPerson& d : people) {
        QJsonObject c;
        // The literals are read as UTF-8 because names such as "Søren" hold characters of more
        // than one byte, which fromLatin1 would break apart.
        const QString phone = QString::fromUtf8(d.phone);
        QString email = QString::fromUtf8(d.email);
        // The "email" field is filled for every contact, so a phone-only entry gets a key made
        // from its number. Only digits and plus signs are kept: "(13) 3222-1111" becomes
        // "tel:1332221111". A row with neither address nor phone would end up as a bare "tel:",
        // and two of those would share it.
        if (email.isEmpty()) {
            QString digits;
            for (const QChar ch : phone)
                if (ch.isDigit() || ch == QLatin1Char('+')) digits += ch;
            email = QStringLiteral("tel:") + digits;
        }
        c.insert(QStringLiteral("email"), email);
        // The name is stored even when empty, unlike the phone, company, job title and photo,
        // whose keys are left out when there is nothing to store. A reader of these objects has to
        // cope with both forms.
        c.insert(QStringLiteral("name"), QString::fromUtf8(d.name));
        if (!phone.isEmpty()) c.insert(QStringLiteral("phone"), phone);
        if (*d.company) c.insert(QStringLiteral("company"), QString::fromUtf8(d.company));
        if (*d.title) c.insert(QStringLiteral("jobTitle"), QString::fromUtf8(d.title));
        // One flag decides both the group and the write protection, so a directory entry is
        // read-only and a personal one is not.
        c.insert(QStringLiteral("sourceGroup"), d.dorvex ? QStringLiteral("dorvex") : QStringLiteral("personal"));
        c.insert(QStringLiteral("readonly"), d.dorvex);
        c.insert(QStringLiteral("saved"), true);
        if (*d.portrait) {
            const QString name = QString::fromUtf8(d.name);
            // The first character of each word is collected and the result cut to two, so "佐藤 花子"
            // gives "佐花" and a name of three words would keep the first two. left(1) takes one
            // UTF-16 unit, which is a whole character for the names here.
            QString initials;
            for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) initials += part.left(1);
            c.insert(QStringLiteral("photo"), demoPortrait(initials.left(2).toUpper(), QColor(QString::fromLatin1(d.portrait))));
        }
        book.append(c);
    }
    // A few entries carry more addresses.
    book[0].insert(QStringLiteral("emails"), QJsonArray{QStringLiteral("akira@sato-family.example")});
    // Index 28 is the twenty-ninth row, counted from zero. "emails" holds just the further
    // addresses; the main one stays under "email". This has to happen before the book is assigned
    // to the backend, which would otherwise get the entry without them.
    book[28].insert(QStringLiteral("emails"), QJsonArray{QStringLiteral("m.santos@harbourline.example"), QStringLiteral("maria@santos.example")});
    backend.contacts = book;
    backend.countContacts = true;
    // These entries are kept apart from the book and are not among the contacts at the start. The
    // last one has the same address as an entry already there and carries a job title which that
    // entry lacks, so it covers an incoming contact that meets a known one, while the first two
    // have new addresses. None of them sets the "saved" or "readonly" keys that the loop above
    // writes.
    backend.cardDavIncoming = {
        QJsonObject{{QStringLiteral("email"), QStringLiteral("lena.fischer@elbe-logistik.example")}, {QStringLiteral("name"), QStringLiteral("Lena Fischer")},
                    {QStringLiteral("company"), QStringLiteral("Elbe Logistik")}, {QStringLiteral("sourceGroup"), QStringLiteral("personal")}},
        QJsonObject{{QStringLiteral("email"), QStringLiteral("marco.rossi@porto-azul.example")}, {QStringLiteral("name"), QStringLiteral("Marco Rossi")},
                    {QStringLiteral("phone"), QStringLiteral("+39 333 123 4567")}, {QStringLiteral("sourceGroup"), QStringLiteral("personal")}},
        QJsonObject{{QStringLiteral("email"), QStringLiteral("julia.weber@elbe-logistik.example")}, {QStringLiteral("name"), QStringLiteral("Julia Weber")},
                    {QStringLiteral("jobTitle"), QStringLiteral("Dispatcher")}}};
}

}  // namespace quilta::devserver
