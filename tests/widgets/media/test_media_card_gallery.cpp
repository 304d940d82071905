// Pictures of the file card in each state, the media placeholder and the waveforms, for people to
// look at (see tests/widgets/gallery.h for where they go).
#include "media_card_env.h"
#include "support/test_registry.h"
#include "widgets/gallery.h"

#include "core/media/file_card_facts.h"
#include "core/media/waveform.h"
#include "widgets/media/attachment_card.h"
#include "widgets/media/blurred_media_placeholder.h"
#include "widgets/media/waveform_bars.h"

#include <QtCore/QJsonObject>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// A bubble-coloured frame around a component, as it sits in the user's own messages.
QWidget* inOwnBubble(QWidget* content) {
    // The frame is created without a parent, and whoever places it takes it over. Adding the
    // content to the layout makes the frame its parent, so deleting the frame deletes the content
    // too.
    auto* frame = new QWidget;
    // A plain QWidget child does not paint its Window colour unless this is set. Without it the
    // palette change below would have no visible effect.
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Tone::accent);
    frame->setPalette(pal);
    auto* box = new QVBoxLayout(frame);
    // The margin leaves a strip of the bubble colour visible around the content.
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(content);
    return frame;
}

// Same construction as inOwnBubble, with white in place of the accent colour.
QWidget* inOtherBubble(QWidget* content) {
    auto* frame = new QWidget;
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, Qt::white);
    frame->setPalette(pal);
    auto* box = new QVBoxLayout(frame);
    box->setContentsMargins(8, 8, 8, 8);
    box->addWidget(content);
    return frame;
}

// There is no case for an empty status here. Cards without a verdict leave out the scan member of
// their parameters instead.
std::optional<AttachmentScan> galleryVerdict(const QString& status) {
    return AttachmentScan::fromJson(QJsonObject{{"status", status}});
}

}  // namespace

// The pictures are not compared with a reference. The checks make sure that asynchronous parts,
// such as thumbnails and previews, have arrived before a sheet is saved, and that the expected
// state is on screen.
class MediaCardGallery : public QObject {
    Q_OBJECT
private slots:
    void fileCards();
    void placeholdersAndWaves();
};

void MediaCardGallery::fileCards() {
    // Locals are destroyed in reverse order, so the environment declared first outlives the sheets
    // that depend on its fake host.
    MediaCardEnv f;
    Gallery gallery;
    const QByteArray pdf = makeCardPdf();
    f.media.addFile("report.pdf", pdf, "application/pdf");
    f.media.addFile("hang.zip", "zip");
    const QString base = QStringLiteral("https://chat.vareno.example/f/");

    Sheet kinds(1140);
    kinds.caption("Kinds: pdf (previews off), spreadsheet, document, presentation");
    QList<QWidget*> row1;
    AttachmentCardParams p{base + "a.pdf", "Contract signed.pdf", "application/pdf", 245760};
    // With previews on, this PDF of 240 KB with an address would qualify for a thumbnail and start
    // a fetch. Turning them off keeps the plain icon box on the sheet.
    p.previews = false;
    row1 << new AttachmentCard(p);
    row1 << new AttachmentCard({base + "b.xlsx", "Budget 2025.xlsx", "", 38000});
    row1 << new AttachmentCard({base + "c.docx", "Minutes of the board meeting, March.docx", "", 1200000});
    row1 << new AttachmentCard({base + "d.pptx", "Pitch.pptx", "", 8800000});
    kinds.row(row1);
    kinds.caption("Archive, video, audio, any other file (six-letter suffix), no name");
    QList<QWidget*> row2;
    row2 << new AttachmentCard({base + "e.zip", "photos.zip", "", 52428800});
    row2 << new AttachmentCard({base + "f.mov", "clip.mov", "video/quicktime", 3145728});
    row2 << new AttachmentCard({base + "g.m4a", "voice.m4a", "audio/mp4", 40960});
    // The six-letter suffix does not count as an extension, so the card falls back to the general
    // icon and its meta line has the size alone.
    row2 << new AttachmentCard({base + "h.abcdef", "data.abcdef", "", 999});
    kinds.row(row2);
    QList<QWidget*> row2b;
    // Name and size are both missing and the path has no dot. The card has to show the translated
    // fallback name and no meta line.
    row2b << new AttachmentCard({base + "download?id=7", "", "", 0});
    row2b << new AttachmentCard({QString(), "sending.docx", "", 1000});  // no address yet: disabled button
    kinds.caption("Unnamed without size; still sending (no address)");
    kinds.row(row2b);

    kinds.caption("PDF with its thumbnail; scan chips: safe, warn, danger");
    AttachmentCardParams pdfParams{f.media.plainUrl("report.pdf"), "Quarterly report Q3 (final, signed by the board).pdf",
                                   "application/pdf", pdf.size()};
    auto* withThumb = new AttachmentCard(pdfParams);
    QList<QWidget*> row3{withThumb};
    AttachmentCardParams safe{base + "s.docx", "Checked.docx", "", 20480, galleryVerdict("safe")};
    AttachmentCardParams warn{base + "w.zip", "Unverified.zip", "", 204800, galleryVerdict("warn")};
    AttachmentCardParams danger{base + "x.docm", "Invoice.docm", "", 2048, galleryVerdict("danger")};
    row3 << new AttachmentCard(safe) << new AttachmentCard(warn) << new AttachmentCard(danger);
    kinds.row(row3, 14);
    kinds.caption("Busy (download running); in bubbles: other / own");
    // The size on the card comes from the parameters, not from the served file: it reads as 700 MB
    // although the host holds three bytes.
    auto* busy = new AttachmentCard({f.media.plainUrl("hang.zip"), "Large export.zip", "", 734003200});
    QList<QWidget*> row4{busy};
    row4 << inOtherBubble(new AttachmentCard({base + "o.xlsx", "Stock list.xlsx", "", 65536}));
    AttachmentCardParams mine{base + "m.pdf", "My offer.pdf", "application/pdf", 120000, galleryVerdict("warn")};
    mine.mine = true;
    // Previews are off for the same reason as in the first row: this one would otherwise load a
    // thumbnail.
    mine.previews = false;
    row4 << inOwnBubble(new AttachmentCard(mine));
    AttachmentCardParams mine2{base + "m.zip", "Photos.zip", "", 4000000};
    mine2.mine = true;
    row4 << inOwnBubble(new AttachmentCard(mine2));
    kinds.row(row4, 14);
    kinds.finish();
    // The thumbnail arrives through the event loop, so saving before this wait would show the icon
    // box. The wait also precedes the one-shot hanging reply below: files share one route, and a
    // reply queued sooner could be spent on the PDF request.
    QTRY_VERIFY_WITH_TIMEOUT(withThumb->thumbnailShown(), 10000);
    // The download of the busy card never gets an answer.
    f.servers.chat().once(f.media.route(), Reply::hang());
    QTest::mouseClick(busy->downloadButton(), Qt::LeftButton);
    // The card turns busy during the click itself, so no waiting is needed, and the unanswered
    // request keeps it in that state while the sheet is saved.
    QVERIFY(busy->busy());
    gallery.save(&kinds, "media_file_cards");

    // Own bubble with a thumbnail.
    Sheet own(560);
    own.caption("Own bubble: PDF with thumbnail");
    // A copy with the same address as the card above, so both show the same PDF; only the side of
    // the conversation differs.
    AttachmentCardParams ownPdf = pdfParams;
    ownPdf.mine = true;
    auto* ownCard = new AttachmentCard(ownPdf);
    own.row({inOwnBubble(ownCard)});
    own.finish();
    QTRY_VERIFY_WITH_TIMEOUT(ownCard->thumbnailShown(), 10000);
    gallery.save(&own, "media_file_card_own_pdf");
    for (const QString& file : gallery.written()) QVERIFY(QFileInfo(file).size() > 0);
}

void MediaCardGallery::placeholdersAndWaves() {
    MediaCardEnv f;
    Gallery gallery;
    // The content is filler, not a playable video. That is enough because the placeholder loads
    // the separate preview picture and not the file.
    f.media.addFile("clip.mp4", QByteArray(5000, 'v'), "video/mp4");
    f.media.addPreview("clip.mp4", makeCardPng(160, 90));
    f.media.addFile("tall.mp4", QByteArray(5000, 'v'), "video/mp4");
    f.media.addPreview("tall.mp4", makeCardPng(90, 160));
    // The signed address asks for preview=640 and tinyPreviewUrl lowers it to 160. The expiry is
    // taken from the environment's clock, ten minutes ahead, so the address is still valid when
    // the widget loads it.
    const QString clip = tinyPreviewUrl(f.media.signedUrl("clip.mp4", f.nowSeconds() + 600, "preview=640"));
    const QString tall = tinyPreviewUrl(f.media.signedUrl("tall.mp4", f.nowSeconds() + 600, "preview=640"));

    Sheet sheet(920);
    sheet.caption("Not downloaded: video with preview (250 x 160), portrait (190 x 300), photo glyph, video glyph");
    auto* wide = new BlurredMediaPlaceholder(clip, {}, 250.0, 160, 2500000, "videocam", "1:05");
    auto* portrait = new BlurredMediaPlaceholder(tall, {}, 190.0, 300, 14680064, "videocam", "0:42");
    // An empty address means there is no picture to load, so the glyph is shown. Size 0 and an
    // empty length leave the label empty as well.
    auto* photo = new BlurredMediaPlaceholder(QString(), {}, 220.0, 200, 0, "image", QString());
    auto* video = new BlurredMediaPlaceholder(QString(), {}, 140.0, 160, 734003200, "videocam", "12:09");
    sheet.row({wide, portrait, photo, video});

    sheet.caption("Voice waveforms: 0 %, 35 %, 100 % played (26 px); flat (no waveform); 30 px wide");
    QList<int> wave;
    // The values stay in the range of a stored waveform. The sine factor is 0..1 and the second
    // factor 0.4..0.94, so the result runs from 4 to at most 4 + 96 * 0.94 = 94.
    for (int i = 0; i < 64; ++i) wave << int(4 + 96 * std::abs(std::sin(i * 0.37)) * (0.4 + 0.6 * ((i * 7) % 10) / 10.0));
    const QColor played(0x0D, 0x6E, 0xFD), rest(0xCB, 0xD5, 0xE1);
    // The fixed width decides the number of bars: 200 px gives 202 / 5 = 40. The empty callback
    // makes these waveforms accept input, unlike those built with {} further down.
    auto makeWave = [&](double fraction, int width, QList<int> levels) {
        auto* w = new WaveformBars(levels, fraction, played, rest, [](double) {}, 26);
        w->setFixedWidth(width);
        return w;
    };
    sheet.row({makeWave(0, 200, wave), makeWave(0.35, 200, wave), makeWave(1, 200, wave)});
    // The first one has no levels and shows the flat line at 0.18. The second is so narrow that
    // the minimum of 8 bars applies.
    sheet.row({makeWave(0.5, 200, {}), makeWave(0.5, 30, wave)});
    sheet.caption("Own bubble: white on blue; recording 28 px");
    auto* ownWave = new WaveformBars(wave, 0.6, Qt::white, QColor(255, 255, 255, 110), {}, 26);
    ownWave->setFixedWidth(220);
    auto* preview = new WaveformBars(wave, 0.0, played, rest, {}, 28);
    preview->setFixedWidth(220);
    sheet.row({inOwnBubble(ownWave), preview});
    sheet.caption("Live: recording (red), paused (slate); three samples at 160 px");
    QList<double> live;
    // The dB values swing between -45 and -5, which levelFromDb maps to 0.1 and 0.9. The bars
    // therefore never reach the clamped ends.
    for (int i = 0; i < 90; ++i) live << levelFromDb(-45 + 40 * std::abs(std::sin(i * 0.21)));
    auto* recording = new LiveWaveform(live, QColor(0xEF, 0x44, 0x44));
    recording->setFixedWidth(240);
    // 240 px holds 48 bars, so these 20 levels leave 28 padded bars on the left, while the 90
    // levels of the recording above fill the width with the newest 48.
    auto* paused = new LiveWaveform(live.mid(0, 20), QColor(0x94, 0xA3, 0xB8));
    paused->setFixedWidth(240);
    auto* three = new LiveWaveform({0.7, 0.2, 0.9}, QColor(0xEF, 0x44, 0x44));
    three->setFixedWidth(160);
    sheet.row({recording, paused, three});
    sheet.finish();
    // Just these two have a preview address. Waiting for the photo or the glyph video would run
    // into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(wide->previewShown() && portrait->previewShown(), 10000);
    // Showing the placeholder must not download the video itself.
    QCOMPARE(f.media.fileRequests("clip.mp4"), 0);
    gallery.save(&sheet, "media_placeholders_and_waves");
}

QUILTA_TEST(MediaCardGallery)
#include "test_media_card_gallery.moc"
