// The demo company's generic business records: operations tickets (one with comments, a
// several-page PDF manual, a photo, a DWG drawing and a large archive), quotes with money and
// item lines, and problem reports awaiting the user's confirmation or corrected. The large file
// is sent slowly (about 2 MB a second) so that leaving the viewer half-way and coming back shows
// the download resuming.
#include "demo_server.h"

#include "support/fake_business_modules.h"
#include "support/fake_business_vudizu.h"

#include <QtCore/QBuffer>
#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace quilta::devserver {

namespace {

using quilta::test::RecordedRequest;
using quilta::test::Reply;

// Fills the demo's business fake with records, attachments and rights, and puts it on the business
// server. The PDF, photo and large archive are generated in memory by the helpers; installModules
// lists them as attachments and stores most of their bytes under matching keys. A file request
// then reaches the handler registered near the end, which sends the large archive in timed pieces
// and looks the other bodies up by key. Handlers and callbacks capture the fakes by shared
// pointer, so a quote created later lands in the same records that the modules answer from.
constexpr qint64 kDemoLargeFileSize = 48LL * 1024 * 1024;
// With 120 ms between pieces of 256 KiB, the 48 MiB archive makes 192 pieces and takes about 23
// seconds. Changing either number changes how long there is to leave the viewer half-way.
constexpr int kDemoSlowChunk = 256 * 1024;
constexpr int kDemoSlowEveryMs = 120;

// Drawn with shapes only: the demo server runs without a GUI application, so it has no fonts.
QByteArray demoManualPdf() {
    // The writer and the painter hold pointers to what is declared before them, so the order
    // buffer, writer, painter matters: they are destroyed in reverse.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Set before the painter starts, because the page rectangle and the coordinates below count in
    // these dots. At 150 dots per inch the 160 high title band is about 27 mm.
    writer.setResolution(150);
    writer.setTitle(QStringLiteral("Press line 2 maintenance manual"));
    QPainter p(&writer);
    const QRect page = p.viewport();
    const QColor bands[] = {QColor(0x0A, 0x58, 0xCA), QColor(0x04, 0x78, 0x57), QColor(0xB4, 0x53, 0x09), QColor(0x7C, 0x3A, 0xED)};
    // The page number picks the band colour and also shifts the bar lengths, so the pages can be
    // told apart. Bars run from 60 to 99 percent of the text width: the second bar is 97 percent
    // on the first page and 68 percent on the next.
    for (int i = 0; i < 4; ++i) {
        // The writer starts on a page of its own, so a new one is asked for only between pages;
        // doing it for the first as well would leave a blank sheet in front.
        if (i > 0) writer.newPage();
        p.fillRect(QRect(0, 0, page.width(), 160), bands[i]);
        // "Text" lines as grey bars, a drawing box and a page marker of i + 1 squares.
        for (int line = 0; line < 24; ++line)
            p.fillRect(QRect(60, 240 + line * 44, (page.width() - 120) * (60 + (line * 37 + i * 11) % 40) / 100, 18), QColor(0xCB, 0xD5, 0xE1));
        p.setPen(QPen(QColor(0x47, 0x55, 0x69), 4));
        p.setBrush(Qt::NoBrush);
        const QRect box(60, page.height() - 520, page.width() - 120, 380);
        p.drawRect(box);
        p.drawEllipse(box.center(), 120, 120);
        p.drawLine(box.topLeft(), box.bottomRight());
        // The squares grow leftwards from the right edge, 50 dots apart, so the fourth page has
        // four of them.
        for (int k = 0; k <= i; ++k) p.fillRect(QRect(page.width() - 100 - k * 50, page.height() - 100, 36, 36), bands[i]);
    }
    // Ending the painter makes the writer put out the closing part of the PDF. Reading the buffer
    // before this would give a cut-off document.
    p.end();
    return buffer.data();
}

QByteArray demoPhotoPng() {
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 1000);
    sky.setColorAt(0, QColor(0x93, 0xC5, 0xFD));
    sky.setColorAt(1, QColor(0xE0, 0xF2, 0xFE));
    // A new QImage has undefined pixels, so the gradient has to cover the whole picture before
    // anything else is drawn.
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(0, 640, 1600, 360), QColor(0x47, 0x55, 0x69));
    p.fillRect(QRect(240, 380, 1100, 300), QColor(0x64, 0x74, 0x8B));
    p.fillRect(QRect(300, 430, 220, 160), QColor(0xFA, 0xCC, 0x15));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xDC, 0x26, 0x26), 12));
    // The red circle is centred on the yellow panel: 300 + 220 / 2 = 410 across and 430 + 160 / 2
    // = 510 down. Move both together.
    p.drawEllipse(QPoint(410, 510), 150, 150);
    p.end();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Made once per process and shared: every demo server (tests start many) serves the same bytes.
QByteArray demoLargeBytes() {
    // A local static is initialised once even when several threads arrive together, and the
    // returned QByteArray shares its data, so callers do not each hold 48 MiB.
    static const QByteArray bytes = [] {
        // The loop below writes every byte, so filling the array first would be wasted work.
        QByteArray out(kDemoLargeFileSize, Qt::Uninitialized);
        char* data = out.data();
        // Without the second term the pattern would repeat every 256 bytes. With it each 4096-byte
        // block is shifted by one: byte 0 is 0 and byte 4096 is 1. A download joined at the wrong
        // block therefore differs from the original, up to the 1 MiB after which the pattern
        // repeats.
        for (qint64 i = 0; i < kDemoLargeFileSize; ++i) data[i] = char((i * 7 + i / 4096) & 0xFF);
        return out;
    }();
    return bytes;
}

// The large archive, sent slowly, with ranges.
Reply slowRangedReply(const RecordedRequest& r, const QByteArray& data) {
    // Only the open form is understood: "bytes=1048576-" starts at 1048576. A missing header, a
    // closed range such as "bytes=0-99", a suffix range or an unreadable number leaves the start
    // at 0, and the whole archive is sent with status 200.
    qint64 from = 0;
    const QByteArray range = r.header("Range").trimmed();
    if (range.startsWith("bytes=") && range.endsWith("-")) from = range.mid(6, range.size() - 7).toLongLong();
    if (from >= data.size()) {
        Reply refused = Reply::text(QByteArray(), "text/plain", 416);
        refused.withHeader("Content-Range", "bytes */" + QByteArray::number(data.size()));
        return refused;
    }
    Reply slow = Reply::stream("application/zip");
    slow.withStatus(from > 0 ? 206 : 200);
    // The last position in Content-Range is inclusive, hence the minus one: resuming at 1048576
    // gives "bytes 1048576-50331647/50331648".
    if (from > 0)
        slow.withHeader("Content-Range", "bytes " + QByteArray::number(from) + "-" + QByteArray::number(data.size() - 1) + "/" +
                                             QByteArray::number(data.size()));
    // The first piece goes without delay so that the viewer sees progress at once. mid() shortens
    // the last piece when the start is not a multiple of the piece size.
    for (qint64 at = from; at < data.size(); at += kDemoSlowChunk) slow.chunk(data.mid(at, kDemoSlowChunk), at == from ? 0 : kDemoSlowEveryMs);
    slow.finished();
    return slow;
}

QJsonObject demoTone(const char* fg, const char* bg) {
    return QJsonObject{{QStringLiteral("fg"), QLatin1String(fg)}, {QStringLiteral("bg"), QLatin1String(bg)}};
}

}  // namespace

// Works in order: extend the ticket records, attach files and rights, connect the quote form to
// the quotes records, install both fakes, then register the file route. The attachment keys must
// agree with the record ids, as nothing here checks them.
void DemoServer::installModules() {
    auto modules = std::make_shared<quilta::test::FakeBusinessModules>(quilta::test::FakeBusinessModules::sample());
    QJsonArray tickets = modules->records.value(QStringLiteral("tickets"));
    const char* clients[] = {"Kanto Metal", "Tohoku Foods", "Osaka Plastics", "Nagoya Motors", "Sapporo Dairy"};
    const char* people[] = {"Aiko Sato", "Ken Ito", "Yui Tanaka", "Ren Kobayashi"};
    const char* titles[] = {"Hydraulic leak on press", "Replace guard sensor", "Calibrate scale", "Paint booth filter",
                            "Forklift battery check", "Door interlock fault", "Compressor noise", "Update PLC program"};
    // The different divisors mix titles, clients and people so that neighbouring rows differ.
    // Every third ticket is done, which gives 29 open and 15 done. The remainder by 28 keeps each
    // day valid in any month.
    for (int i = 0; i < 44; ++i) {
        const bool open = i % 3 != 0;
        // For i = 1 this gives id 101, code "OP-0101", "Replace guard sensor #2" for Tohoku Foods,
        // open, due 2024-06-02 and in the scopes "open" and "mine".
        tickets.append(QJsonObject{
            {"id", 100 + i}, {"title", QString(QString::fromLatin1(titles[i % 8]) + QStringLiteral(" #%1").arg(i + 1))},
            {"code", QStringLiteral("OP-%1").arg(100 + i, 4, 10, QLatin1Char('0'))}, {"client", clients[i % 5]},
            {"status", open ? "open" : "done"}, {"status_label", open ? "Open" : "Done"},
            {"status_tone", open ? demoTone("#B45309", "#FEF3C7") : demoTone("#047857", "#D1FAE5")},
            {"responsible", people[i % 4]}, {"due_date", QStringLiteral("2024-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"updated_at", QStringLiteral("2024-05-%1 09:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))},
            {"file_count", i % 4 == 0 ? 1 : 0},
            {"tags", i % 5 == 0 ? QJsonArray{QJsonObject{{"label", "urgent"}, {"fg", "#B91C1C"}, {"bg", "#FEE2E2"}}} : QJsonArray{}},
            {"_scopes", open ? QJsonArray{"open", i % 2 ? "mine" : "team"} : QJsonArray{"done"}}});
    }
    // The array above is a copy, so the added tickets count only once it is written back.
    modules->records[QStringLiteral("tickets")] = tickets;

    // Drawn once and used for several attachments. The listed sizes are taken from these same
    // arrays, so they agree with the bytes sent.
    const QByteArray pdf = demoManualPdf();
    const QByteArray png = demoPhotoPng();
    const QByteArray dwg = QByteArray("AC1032") + QByteArray(4096, '\0');
    const auto large = std::make_shared<QByteArray>(demoLargeBytes());
    // The key is kind and id, with the kind in the singular, unlike the "tickets" records. An
    // entry's index becomes the last part of its body key, so index 1 is found as "ticket/3/1".
    // Index 3 gets no body below because the file route answers it from the large array.
    modules->files[QStringLiteral("ticket/3")] = QJsonArray{
        QJsonObject{{"index", 0}, {"name", "press-line-2-manual.pdf"}, {"ext", "pdf"}, {"mime", "application/pdf"}, {"viewer", "pdf"},
                    {"size", qint64(pdf.size())}, {"group", "Manuals"}},
        QJsonObject{{"index", 1}, {"name", "start-up-sensor.png"}, {"ext", "png"}, {"mime", "image/png"}, {"viewer", "image"},
                    {"size", qint64(png.size())}, {"group", "Photos"}},
        QJsonObject{{"index", 2}, {"name", "guard-bracket.dwg"}, {"ext", "dwg"}, {"mime", "application/acad"}, {"viewer", "file"},
                    {"size", qint64(dwg.size())}, {"group", "Drawings"}},
        QJsonObject{{"index", 3}, {"name", "plc-backup.zip"}, {"ext", "zip"}, {"mime", "application/zip"}, {"viewer", "file"},
                    {"size", qint64(large->size())}, {"group", "Backups"}},
    };
    modules->fileBodies[QStringLiteral("ticket/3/0")] = {pdf, "application/pdf"};
    modules->fileBodies[QStringLiteral("ticket/3/1")] = {png, "image/png"};
    modules->fileBodies[QStringLiteral("ticket/3/2")] = {dwg, "application/acad"};
    modules->files[QStringLiteral("report/21")] = QJsonArray{QJsonObject{
        {"index", 0}, {"name", "screenshot.png"}, {"ext", "png"}, {"mime", "image/png"}, {"viewer", "image"}, {"size", qint64(png.size())}}};
    modules->fileBodies[QStringLiteral("report/21/0")] = {png, "image/png"};
    // Editing is granted for one record, by module and id, while the two rights after it cover a
    // whole module.
    modules->canEdit[QStringLiteral("tickets/3")] = true;
    modules->canManageAll[QStringLiteral("reports")] = true;
    modules->canCreate[QStringLiteral("quotes")] = true;
    // Cases and quotes: 60 cases over every stage, 20 quotes; the products of case 1 carry drawings.
    auto vudizu = std::make_shared<quilta::test::FakeBusinessVudizu>(quilta::test::FakeBusinessVudizu::sample(60, 20));
    modules->files[QStringLiteral("ticket/101")] = QJsonArray{
        QJsonObject{{"index", 0}, {"name", "bracket-left-rev-c.pdf"}, {"ext", "pdf"}, {"mime", "application/pdf"}, {"viewer", "pdf"},
                    {"size", qint64(pdf.size())}, {"group", "Drawings"}},
        QJsonObject{{"index", 1}, {"name", "plating-sample.png"}, {"ext", "png"}, {"mime", "image/png"}, {"viewer", "image"},
                    {"size", qint64(png.size())}, {"group", "Photos"}}};
    modules->fileBodies[QStringLiteral("ticket/101/0")] = {pdf, "application/pdf"};
    modules->fileBodies[QStringLiteral("ticket/101/1")] = {png, "image/png"};
    modules->files[QStringLiteral("ticket/102")] = QJsonArray{
        QJsonObject{{"index", 0}, {"name", "bracket-right-rev-c.pdf"}, {"ext", "pdf"}, {"mime", "application/pdf"}, {"viewer", "pdf"},
                    {"size", qint64(pdf.size())}, {"group", "Drawings"}}};
    modules->fileBodies[QStringLiteral("ticket/102/0")] = {pdf, "application/pdf"};

    // One store of quotes: a quote made with the quote form (from Budgets or from Quotes) is kept
    // in the quotes list and among the Budgets records alike.
    vudizu->createdBy = workspace_.me().value(QStringLiteral("name")).toString();
    // Captures modules but not vudizu: the callback is stored inside vudizu, and a shared pointer
    // to its own owner would never be released.
    vudizu->onCreated = [modules](const QJsonObject& row, const QJsonObject& body, const QJsonObject& pricing) {
        QJsonArray items;
        for (const QJsonValue& v : body.value(QStringLiteral("items")).toArray()) {
            const QJsonObject in = v.toObject();
            QJsonObject line{{"name", in.value(QStringLiteral("name"))}};
            // Copies only the fields that were sent, so an absent one stays absent instead of
            // appearing as null.
            for (const char* key : {"sku", "quantity", "unit", "unit_price", "minutes", "dimensions"})
                if (in.contains(QLatin1String(key))) line.insert(QLatin1String(key), in.value(QLatin1String(key)));
            const double quantity = in.value(QStringLiteral("quantity")).toVariant().toDouble();
            const double price = in.value(QStringLiteral("unit_price")).toVariant().toDouble();
            line.insert(QStringLiteral("total"), quantity * price);
            items.append(line);
        }
        // Keeps the id of the created row, so both lists mean the same quote. The date changes
        // form, from "2024/06/05" to "2024-06-05"; a text that does not parse gives an empty date.
        const QJsonObject record{{"id", row.value(QStringLiteral("id"))},
                                 {"title", row.value(QStringLiteral("title"))},
                                 {"client", row.value(QStringLiteral("client"))},
                                 {"status", "draft"},
                                 {"status_label", "Draft"},
                                 {"responsible", row.value(QStringLiteral("responsible"))},
                                 {"quote_date", QDate::fromString(row.value(QStringLiteral("created")).toString(), QStringLiteral("yyyy/MM/dd"))
                                                    .toString(Qt::ISODate)},
                                 {"notes", body.value(QStringLiteral("notes"))},
                                 {"margin_percent", body.value(QStringLiteral("margin_percent"))},
                                 {"money", pricing},
                                 {"items", items},
                                 {"_scopes", QJsonArray{"not_ordered"}}};
        // Taken out, changed and put back because the array is a copy; the new quote goes to the
        // front.
        QJsonArray records = modules->records.value(QStringLiteral("quotes"));
        records.prepend(record);
        modules->records[QStringLiteral("quotes")] = records;
    };
    quilta::test::FakeHttpServer& dorvex = servers_.dorvex();
    modules->install(dorvex);
    vudizu->install(dorvex);
    vudizu_ = vudizu;
    // The large archive of ticket 3, slowly; every other file as the fake answers it.
    const quilta::test::Route fileRoute = quilta::test::Route::get(QStringLiteral("api/mobile/file.php"));
    // Query values are compared as text, so only exactly "ticket", "3" and "3" select the slow
    // archive. The shared pointers keep the data alive after this method has returned.
    dorvex.on(fileRoute, [modules, large](const RecordedRequest& r) {
        if (r.queryValue(QStringLiteral("kind")) == QLatin1String("ticket") && r.queryValue(QStringLiteral("id")) == QLatin1String("3") &&
            r.queryValue(QStringLiteral("att")) == QLatin1String("3"))
            return slowRangedReply(r, *large);
        const QString key = r.queryValue(QStringLiteral("kind")) + QLatin1Char('/') + r.queryValue(QStringLiteral("id")) +
                            QLatin1Char('/') + r.queryValue(QStringLiteral("att"));
        // Looked up on each request without inserting, so an unknown key gives 404 and leaves the
        // table unchanged.
        const auto it = modules->fileBodies.constFind(key);
        if (it == modules->fileBodies.constEnd()) return Reply::error(404, QStringLiteral("not_found"));
        // The quoted tag comes from the key and is the same on every request, so a client can
        // match a partial file to its attachment.
        return quilta::test::rangedReply(r, it->first, it->second, "\"demo-" + QByteArray::number(qHash(key), 16) + "\"");
    });
    modules_ = modules;
    // Passes on the PDF and photo already drawn, so they are not made again.
    installReports(pdf, png);
}

}  // namespace quilta::devserver
