/*
 * Fills the chat server with the files that demo messages link to, most of them generated in
 * memory at start. Small helpers write a PDF by hand, paint gradient pictures and draw the frames
 * of a GIF, while the video and audio clips are read from a directory and left out when they are
 * not there. The installer registers everything on two hosts: one guarded by the caller's sign-in
 * check, which it returns, and one open to all requests for stickers and GIFs. Special behaviour,
 * such as the acknowledgement and the redirect, is attached by file name, so the names must agree
 * between calls.
 */
#include "demo_media.h"

#include "demo_chat_media.h"

#include "support/gif_writer.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cmath>
#include <cstdio>

namespace quilta::devserver {

namespace {

// A one-page PDF with a line of text, written by hand (the devserver has no PDF writer).
QByteArray demoPdf(const QByteArray& line) {
    // The line goes into a PDF string between parentheses without escaping, so it must not contain
    // a backslash or unbalanced parentheses. The text starts 72 points (one inch) from the left
    // edge of a 612 by 792 point page.
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (" + line + ") Tj ET";
    // An object's number is its place in this list plus one, and references such as "4 0 R" count
    // on it. Inserting an entry anywhere but at the end means renumbering them. Length counts only
    // the stream's own bytes, not the line breaks around it.
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset must be taken before the object is appended, since the table points at the
        // start of "1 0 obj". The header line is 9 bytes long, so the first offset is 9.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    // Remembered before the table is written, because startxref must give the position of the word
    // "xref" itself.
    const qsizetype xref = pdf.size();
    // Entry 0 is the required head of the free list, so five objects make a table of six entries.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // A table entry must be exactly 20 bytes: ten digits, then ten more characters including the
    // space before the line break. Readers jump to an entry by multiplication, so that space must
    // stay.
    for (const qsizetype o : offsets) pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A 2x2 PNG (blue, white, white, blue).
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00, 0x16, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0xF8, 0xFF, 0xFF, 0x3F, 0x03, 0x03, 0x03, 0x03, 0x03, 0x18, 0x00,
    0x00, 0x36, 0xE0, 0x05, 0xFC, 0x7C, 0x27, 0x6A, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
    0x60, 0x82};

// A poster frame for the demo clips: a dusk-coloured gradient with a few shapes (no text: the
// server runs without a font database).
QByteArray demoPoster(int width, int height, QColor top, QColor bottom) {
    // A new QImage has undefined pixels; the gradient fill below covers the whole picture before
    // anything else is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    // Positions are fractions of the picture, so any shape of poster works. Both radii come from
    // the height, which keeps this a circle: at 640 by 360 it has its centre at (460.8, 108) and a
    // radius of 57.6.
    p.drawEllipse(QPointF(width * 0.72, height * 0.3), height * 0.16, height * 0.16);
    p.setBrush(QColor(15, 23, 42, 150));
    p.drawRect(QRectF(0, height * 0.72, width, height * 0.28));
    // Five bars stand on the dark band, from 0.55 to 0.72 of the height. Their left edges run from
    // 0.08 to 0.76 of the width and their opacity from 30 to 110 of 255.
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 30 + 20 * i));
        p.drawRoundedRect(QRectF(width * (0.08 + 0.17 * i), height * 0.55, width * 0.12, height * 0.17), 4, 4);
    }
    // Painting has to end before the image is read for saving.
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name from which Qt could tell it.
    image.save(&buffer, "PNG");
    return png;
}

// A looping demo GIF: a ball bouncing across the picture, 12 frames.
QByteArray demoPartyGif(int width, int height) {
    QList<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // flat colours of the GIF palette, so nothing bands
        p.fillRect(image.rect(), QColor(0xCC, 0x66, 0xCC));
        p.fillRect(QRectF(0, height * 0.85, width, height * 0.15), QColor(0x66, 0x33, 0x99));
        // t runs from 0 to 11/12, so the last frame does not repeat the first position. The ball
        // moves steadily to the right while the sine lifts it: at 320 by 200, frame 6 puts it at
        // (160, 50), the top of its arc.
        const double t = i / 12.0;
        const double x = width * (0.15 + 0.7 * t);
        const double y = height * (0.75 - 0.5 * std::sin(t * 3.14159265));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xCC, 0x33));
        p.drawEllipse(QPointF(x, y), height * 0.12, height * 0.12);
        p.end();
        frames << image;
    }
    return quilta::test::animatedGif(frames, 8);
}

// A file that is missing or cannot be opened gives the same empty result as a file without
// content; the clip loop treats them alike.
QByteArray fileOrEmpty(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stand-ins for office files: the bytes are not a real document, the card only shows their kind.
QByteArray officeStandIn(const char* what) { return QByteArray("demo ") + what + " file\n"; }

}  // namespace

QString demoClipsDir() {
#ifdef QUILTA_DEMO_CLIPS_DIR
    // The macro must expand to a quoted string, since QStringLiteral accepts only a literal.
    const QString built = QStringLiteral(QUILTA_DEMO_CLIPS_DIR);
#else
    const QString built;
#endif
    // The built-in path is used only when the variable is not set at all; a variable set to
    // nothing gives an empty path.
    return qEnvironmentVariable("QUILTA_DEMO_CLIPS_DIR", built);
}

std::unique_ptr<quilta::test::FakeMediaHost> installDemoMedia(
    quilta::test::FakeHttpServer& chat, std::function<bool(const quilta::test::RecordedRequest&)> authorized) {
    auto media = std::make_unique<quilta::test::FakeMediaHost>(chat);
    media->setAuthorizer(std::move(authorized));
    media->addFile(QStringLiteral("welcome.pdf"), demoPdf("Welcome to the demo workspace"), "application/pdf");
    media->addFile(QStringLiteral("quarterly-plan.pdf"), demoPdf("Quarterly plan"), "application/pdf");
    // The size is passed explicitly because the PNG contains zero bytes; reading it as a C string
    // would stop right after the 8-byte signature.
    media->addFile(QStringLiteral("team-photo.png"), QByteArray(reinterpret_cast<const char*>(kPng), sizeof kPng), "image/png");
    media->addFile(QStringLiteral("meeting-notes.txt"), "Agenda\n- budget\n- hiring\n", "text/plain; charset=utf-8");
    media->addFile(QStringLiteral("macro-report.docm"), "not really a document", "application/octet-stream");
    // A PDF that is not one (the viewer's error and retry) and a script (never opened, only shown).
    media->addFile(QStringLiteral("scanned-invoice.pdf"), "scanner error: page buffer lost before the PDF header\n", "application/pdf");
    media->addFile(QStringLiteral("cleanup.sh"), "#!/bin/sh\necho cleaning the old share\n", "application/x-shellscript");
    media->requireAck(QStringLiteral("macro-report.docm"));
    // The old name has no content of its own; it only leads to the quarterly plan's address.
    media->redirect(QStringLiteral("old-plan.pdf"), QUrl(media->plainUrl(QStringLiteral("quarterly-plan.pdf"))));

    // The media library conversation: clips made at build time, their posters, office files.
    const QDir clips(demoClipsDir());
    // With neither the variable nor the built-in path, QDir falls back to the working directory,
    // and the clips are looked for there.
    for (const char* name : {"demo-clip.webm", "demo-portrait.webm", "demo-tone.ogg"}) {
        const QByteArray bytes = fileOrEmpty(clips.filePath(QString::fromLatin1(name)));
        // A missing clip costs only that one file: it is reported on stderr, and the server starts
        // with the rest.
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "devserver: demo clip %s not found in %s\n", name, qPrintable(clips.path()));
            continue;
        }
        const QByteArray type = QByteArray(name).endsWith(".ogg") ? "audio/ogg" : "video/webm";
        media->addFile(QString::fromLatin1(name), bytes, type);
    }
    media->addFile(QStringLiteral("rehearsal-poster.png"), demoPoster(640, 360, QColor(0x1D, 0x4E, 0xD8), QColor(0xF5, 0x9E, 0x0B)), "image/png");
    media->addFile(QStringLiteral("portrait-poster.png"), demoPoster(360, 640, QColor(0x7C, 0x3A, 0xED), QColor(0xEC, 0x48, 0x99)), "image/png");
    media->addFile(QStringLiteral("trailer-thumb.png"), demoPoster(640, 360, QColor(0x0F, 0x76, 0x6E), QColor(0x1E, 0x29, 0x3B)), "image/png");
    // Photos for the albums of the media library: gradients of several shapes and colours.
    struct DemoPhoto {
        const char* name;
        int w, h;
        QColor top, bottom;
    };
    const DemoPhoto photos[] = {
        {"photo-harbour.png", 800, 600, QColor(0x0E, 0xA5, 0xE9), QColor(0x1E, 0x3A, 0x8A)},
        {"photo-market.png", 600, 800, QColor(0xF9, 0x73, 0x16), QColor(0x7C, 0x2D, 0x12)},
        {"photo-garden.png", 800, 800, QColor(0x22, 0xC5, 0x5E), QColor(0x14, 0x53, 0x2D)},
        {"photo-bridge.png", 900, 500, QColor(0xA7, 0x8B, 0xFA), QColor(0x4C, 0x1D, 0x95)},
        {"photo-desk.png", 700, 700, QColor(0xFB, 0xBF, 0x24), QColor(0x92, 0x40, 0x0E)},
        {"photo-night.png", 800, 600, QColor(0x33, 0x41, 0x55), QColor(0x02, 0x06, 0x17)},
        {"photo-beach.png", 800, 600, QColor(0x67, 0xE8, 0xF9), QColor(0xFD, 0xE6, 0x8A)},
        {"photo-snow.png", 600, 800, QColor(0xF1, 0xF5, 0xF9), QColor(0x94, 0xA3, 0xB8)},
        {"photo-team.png", 800, 600, QColor(0xEC, 0x48, 0x99), QColor(0x83, 0x18, 0x43)},
    };
    for (const DemoPhoto& ph : photos) {
        const QByteArray png = demoPoster(ph.w, ph.h, ph.top, ph.bottom);
        media->addFile(QString::fromLatin1(ph.name), png, "image/png");
        // The preview is painted anew at a fifth of the size rather than scaled down: 800 by 600
        // becomes 160 by 120. It matches the photo because the shapes are placed by fractions;
        // only the 4-pixel corner rounding stays the same.
        media->addPreview(QString::fromLatin1(ph.name), demoPoster(ph.w / 5, ph.h / 5, ph.top, ph.bottom));
    }
    // Stickers and GIFs of the built-in packs are public files under "assets/chat-media/".
    auto* assets = new quilta::test::FakeMediaHost(chat, QStringLiteral("assets/chat-media"), media.get());
    // This host has its own check, which lets each request through, so the caller's sign-in check
    // applies only to the files under the other host.
    assets->setAuthorizer([](const quilta::test::RecordedRequest&) { return true; });
    assets->addFile(QStringLiteral("wave-sticker.png"), demoPoster(256, 256, QColor(0xFD, 0xE0, 0x47), QColor(0xF9, 0x73, 0x16)), "image/png");
    assets->addFile(QStringLiteral("star-sticker.svg"),
                    QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='120' height='120' viewBox='0 0 120 120'>"
                                      "<polygon points='60,6 75,44 116,46 84,71 95,112 60,89 25,112 36,71 4,46 45,44' "
                                      "fill='#FACC15' stroke='#B45309' stroke-width='5' stroke-linejoin='round'/></svg>"),
                    "image/svg+xml");
    assets->addFile(QStringLiteral("thanks-sticker.svg"),
                    QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100' viewBox='0 0 200 100'>"
                                      "<rect x='4' y='4' width='192' height='92' rx='30' fill='#EC4899' stroke='white' stroke-width='6'/>"
                                      "<text x='100' y='64' font-family='sans-serif' font-size='40' font-weight='bold' "
                                      "text-anchor='middle' fill='white'>THANKS!</text></svg>"),
                    "image/svg+xml");
    assets->addFile(QStringLiteral("party.gif"), demoPartyGif(320, 200), "image/gif");
    addDemoChatMedia(*assets);
    media->addFile(QStringLiteral("budget-2026.xlsx"), officeStandIn("spreadsheet"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    media->addFile(QStringLiteral("launch-pitch.pptx"), officeStandIn("presentation"), "application/vnd.openxmlformats-officedocument.presentationml.presentation");
    media->addFile(QStringLiteral("brand-assets.zip"), officeStandIn("archive"), "application/zip");
    media->addFile(QStringLiteral("contract-draft.docx"), officeStandIn("document"), "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    return media;
}

}  // namespace quilta::devserver
