// Renders the media views in their states into PNG sheets (see tests/widgets/gallery.h for
// where): the video card idle, loading, playing, failed, uploading and processing; the
// full-screen page; the link media card's forms; the download button's looks.
#include "widgets/gallery.h"
#include "video_test_env.h"
#include "support/test_registry.h"

#include "core/models/message.h"
#include "widgets/image_cache.h"
#include "widgets/media/fullscreen_video_screen.h"
#include "widgets/media/link_media_card.h"
#include "widgets/media/media_download_button.h"
#include "widgets/media/simple_audio_row.h"
#include "widgets/net_image.h"

#include <QtCore/QBuffer>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// A poster-like picture: sky, hills and a sun.
QByteArray posterPng(int w, int h) {
    // A new QImage holds undefined pixels; the gradient fill below covers the whole rectangle, so
    // no garbage is left where the shapes don't reach.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(0x38, 0xBD, 0xF8));
    sky.setColorAt(1, QColor(0xFD, 0xE6, 0x8A));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFB, 0x92, 0x3C));
    // Placed by fractions of the size, so any shape of picture works: at 640x360 the centre is
    // (460.8, 126) and the radius 43.2.
    p.drawEllipse(QPointF(w * 0.72, h * 0.35), h * 0.12, h * 0.12);
    p.setBrush(QColor(0x15, 0x80, 0x3D));
    // The centre lies below the bottom edge, so only the cap of the ellipse shows as a hill. For h
    // = 360 the centre is at y = 378 and the vertical radius 162, which puts the top at 216; the
    // second hill peaks at the same height (396 - 180).
    p.drawEllipse(QPointF(w * 0.25, h * 1.05), w * 0.5, h * 0.45);
    p.setBrush(QColor(0x16, 0x65, 0x34));
    p.drawEllipse(QPointF(w * 0.8, h * 1.1), w * 0.45, h * 0.5);
    // Painting has to be finished before the image is encoded.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// Messages built here share id 9 and conversation 5, so cards differ only by the address and by
// the media object, whose status, sizes, duration and poster select the look.
Message galleryMessage(const QString& url, const QJsonObject& media) {
    return Message::fromJson(QJsonObject{{"id", 9}, {"conversation_id", 5}, {"attachment_url", url}, {"attachment_kind", "video"},
                                         {"attachment_media", media}});
}

// Polls for up to 8 seconds until no visible NetImage under the widget still shows its placeholder
// or has a cache entry that is loading. Hidden images are skipped, and a widget without images
// passes at once. The result must be checked by the caller: a timeout comes back as false.
bool posterShown(QWidget* in) {
    return waitUntil([in] {
        for (NetImage* n : in->findChildren<NetImage*>())
            if (n->isVisible() && n->shown() == NetImage::Shown::Placeholder) return false;
        for (NetImage* n : in->findChildren<NetImage*>())
            if (n->isVisible() && ImageCache::I().get(n->url()).state == ImageCache::State::Loading) return false;
        return true;
    }, 8000);
}

// A dark panel holding widgets side by side (for controls that stand over media).
QWidget* darkPanel(const QList<QWidget*>& widgets, const QColor& colour = QColor(0x1E, 0x29, 0x3B)) {
    auto* panel = new QWidget;
    // A plain child widget paints no background of its own; without this the palette colour set
    // below would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // Adding to the layout makes the panel the parent and owner of the widget. Top alignment with
    // no stretch keeps controls of different heights at their own size instead of pulling them to
    // the height of the row.
    for (QWidget* w : widgets) row->addWidget(w, 0, Qt::AlignTop);
    return panel;
}

}  // namespace

// Each slot builds its own VideoTestEnv and leaves PNGs behind; the slots share only the gallery
// folder and the image cache. The pictures are not compared with anything: the assertions cover
// the states reached before a shot and that the saved file can be read.
class VideoGalleryTest : public QObject {
    Q_OBJECT

    Gallery gallery_;
    QTemporaryDir images_;

    // Reads the file back from disk, so a missing or undecodable PNG fails the test. QVERIFY2
    // returns from this helper only: the calling slot runs on after a failure here.
    void check(const QString& path) {
        const QImage img(path);
        QVERIFY2(!img.isNull(), qPrintable(path));
    }

private slots:
    // Runs once, before the first sheet. The cache is reset and then pointed at a temporary
    // folder, so pictures kept from earlier runs are not picked up.
    void initTestCase() {
        ImageCache::resetForTest();
        ImageCache::I().setCacheDir(images_.path());
        qInfo() << "gallery in" << gallery_.dir();
    }

    void videoCards() {
        VideoTestEnv env(QSize(1200, 1100));
        // The environment's destructor clears the still phase again, so every slot has to set it
        // for itself.
        MediaSpinner::setStillPhase(0.3);
        // The wildcard answers any name under posters/ with the same 640x360 picture.
        env.servers.chat().on(Route::get(QStringLiteral("posters/*")), Reply::text(posterPng(640, 360), "image/png"));
        const QString poster = env.servers.chat().url(QStringLiteral("posters/a.png")).toString();
        const QString clip = VideoTestEnv::fixture("demo-clip.webm");

        Sheet sheet(1120);
        sheet.caption(QStringLiteral("Idle with poster and length · idle without poster · portrait (190) · loading"));
        VideoCardParams idle;
        // 65000 ms is a length of 1:05.
        idle.message = galleryMessage(clip, QJsonObject{{"status", "ready"}, {"poster_url", poster}, {"duration_ms", 65000},
                                                        {"width", 1920}, {"height", 1080}});
        VideoCardParams bare = VideoTestEnv::clipParams(clip);
        VideoCardParams portrait;
        portrait.width = 190;
        // 3725000 ms is 1 h 2 min 5 s, a length that needs hours. At 190 wide, a 1080x1920 clip in
        // its own proportions is about 338 high.
        portrait.message = galleryMessage(clip, QJsonObject{{"status", "ready"}, {"duration_ms", 3725000}, {"width", 1080}, {"height", 1920}});
        // The stall route never replies, so once tapped this card stays loading until the shot is
        // taken.
        auto* loading = new VideoMessageCard(VideoTestEnv::clipParams(env.stallUrl()));
        sheet.row({new VideoMessageCard(idle), new VideoMessageCard(bare), new VideoMessageCard(portrait), loading});

        sheet.caption(QStringLiteral("Playing · paused · failed · failed while the server prepares it"));
        auto* playing = new VideoMessageCard(VideoTestEnv::clipParams(clip));
        auto* paused = new VideoMessageCard(VideoTestEnv::clipParams(VideoTestEnv::fixture("demo-portrait.webm"), 190));
        // The address is properly signed and valid for 60 seconds, but the environment adds no
        // file of this name to the media host, so playback has to fail.
        auto* failed = new VideoMessageCard(VideoTestEnv::clipParams(env.media.signedUrl("none.webm", env.nowSeconds() + 60)));
        VideoCardParams preparing;
        // The same missing file, now with a message that says the server is still processing,
        // which gives the second kind of failure.
        preparing.message = galleryMessage(env.media.signedUrl("none.webm", env.nowSeconds() + 60), QJsonObject{{"status", "processing"}});
        auto* failedPreparing = new VideoMessageCard(preparing);
        sheet.row({playing, paused, failed, failedPreparing});

        sheet.caption(QStringLiteral("Uploading: no progress yet · compressing 42 % with status · processing 40 % · queued"));
        ChatController& engine = ChatController::I();
        MessageFields up;
        up.isMine = true;
        up.sendState = QStringLiteral("pending");
        up.attachmentKind = QStringLiteral("video");
        up.clientMsgId = QStringLiteral("u1");
        up.localPath = clip;
        VideoCardParams upload1;
        // Built while the id is still u1; the fields are then reused with u2 for the second card.
        upload1.message = Message(up);
        up.clientMsgId = QStringLiteral("u2");
        VideoCardParams upload2;
        upload2.message = Message(up);
        // The three maps are keyed by client message id and hold only u2, so the u1 card has no
        // progress, stage or status to show. Progress is a fraction here: 0.42 stands for 42 %.
        engine.outbox().uploadProgress.set({{QStringLiteral("u2"), 0.42}});
        engine.outbox().uploadStage.set({{QStringLiteral("u2"), QStringLiteral("compressing")}});
        engine.sender().uploadStatusText.set({{QStringLiteral("u2"), QStringLiteral("Part 2 of 5 · 12.4 MB")}});
        VideoCardParams processing;
        // Progress reported by the server is a whole percentage, 40, unlike the fraction used for
        // uploads above.
        processing.message = galleryMessage(clip, QJsonObject{{"status", "processing"}, {"progress", 40}, {"poster_url", poster},
                                                              {"duration_ms", 42000}});
        VideoCardParams queued;
        queued.width = 190;
        queued.message = galleryMessage(clip, QJsonObject{{"status", "queued"}, {"width", 720}, {"height", 1280}});
        sheet.row({new VideoMessageCard(upload1), new VideoMessageCard(upload2), new VideoMessageCard(processing),
                   new VideoMessageCard(queued)});
        // The sheet lives on the stack yet gets the window as parent. That works because env is
        // declared first: the sheet is destroyed before the window and leaves its parent's child
        // list, so it is not deleted twice.
        sheet.setParent(env.window.get());
        sheet.finish();

        // Taps come only after the sheet stands finished in the shown window, since tap() fails on
        // a button that is missing or not visible.
        VideoTestEnv::tap(loading, QStringLiteral("video-play"));
        VideoTestEnv::tap(failed, QStringLiteral("video-play"));
        VideoTestEnv::tap(failedPreparing, QStringLiteral("video-play"));
        VideoTestEnv::tap(paused, QStringLiteral("video-play"));
        // Waits until the position has moved, so this card has really played before the next tap
        // pauses it.
        QVERIFY(VideoTestEnv::playing(paused));
        VideoTestEnv::tap(playing, QStringLiteral("video-play"));  // pauses the portrait one
        QVERIFY(VideoTestEnv::playing(playing));
        QVERIFY(waitUntil([&] { return !failed->errorText().isEmpty() && !failedPreparing->errorText().isEmpty(); }, 10000));
        // The clip runs for three seconds, so just past 1000 ms is about a third of the bar.
        QVERIFY(waitUntil([&] { return playing->player()->position() > 1000; }, 10000));
        playing->player()->pause();  // a still frame with the bar at about a third
        QVERIFY(posterShown(&sheet));
        // Guards the picture: the stalled card must still be loading after all the waiting above.
        QVERIFY(loading->loading());
        // Finished a second time because posters, error texts and video frames have arrived since
        // the first call.
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("media-01-video-cards")));
    }

    void fullscreenPage() {
        VideoTestEnv env(QSize(640, 400));
        MediaSpinner::setStillPhase(0.3);
        VideoCardParams params;
        params.message = galleryMessage(env.signedClip("demo-clip.webm"), QJsonObject{{"status", "ready"}});
        VideoMessageCard* card = env.card(params);
        VideoTestEnv::tap(card, QStringLiteral("video-fullscreen"));
        // The position is read only once the card reports full screen. Passing 1200 ms means that
        // the clip is running, not merely opened.
        QVERIFY(waitUntil([card] { return card->inFullscreen() && card->player()->position() > 1200; }, 20000));
        // Paused so that both pictures are taken from a clip standing still.
        card->player()->pause();
        FullscreenVideoScreen* page = card->fullscreenScreen();
        QVERIFY(waitUntil([page] { return page->isReady(); }, 5000));
        pump();
        check(gallery_.save(env.window.get(), QStringLiteral("media-02-fullscreen")));
        // This flips the controls rather than hiding them, so the second picture depends on their
        // being visible in the first.
        page->toggleControls();
        check(gallery_.save(env.window.get(), QStringLiteral("media-03-fullscreen-no-controls")));
    }

    void linkCards() {
        VideoTestEnv env(QSize(1200, 1100));
        MediaSpinner::setStillPhase(0.3);
        // Two shapes of thumbnail are served: a wide one for the video and YouTube cards and a
        // tall one for the short.
        env.servers.chat().on(Route::get(QStringLiteral("thumbs/wide.png")), Reply::text(posterPng(640, 360), "image/png"));
        env.servers.chat().on(Route::get(QStringLiteral("thumbs/tall.png")), Reply::text(posterPng(360, 640), "image/png"));
        const QString wide = env.servers.chat().url(QStringLiteral("thumbs/wide.png")).toString();
        const QString tall = env.servers.chat().url(QStringLiteral("thumbs/tall.png")).toString();
        auto preview = [](const QJsonObject& p) { return LinkPreview::fromJson(p, QStringLiteral("https://example.com/x")).value(); };

        const LinkPreview audio = preview({{"url", "https://pod.example/4"}, {"title", "Episode 4: shipping on Fridays"},
                                           {"media", QJsonObject{{"kind", "audio"}, {"play_url", env.signedClip("demo-tone.ogg")}}}});
        const LinkPreview video = preview({{"url", "https://cdn.example/launch"}, {"title", "Product launch: the new workspace in two minutes"},
                                           {"description", "Everything that changed this spring"}, {"site_name", "Example"},
                                           {"media", QJsonObject{{"kind", "video"}, {"provider", "Example Video"},
                                                                 {"play_url", VideoTestEnv::fixture("demo-clip.webm")},
                                                                 {"thumbnail_url", wide}}}});
        // No play_url here, unlike the audio and video previews: this is the external form. 754000
        // ms is 12:34.
        const LinkPreview youtube = preview({{"url", "https://youtube.com/watch?v=1"}, {"title", "How we plan a quarter"},
                                             {"description", "A walk through our planning board"},
                                             {"media", QJsonObject{{"kind", "youtube"}, {"provider", "YouTube"}, {"thumbnail_url", wide},
                                                                   {"duration_ms", 754000}}}});
        const LinkPreview shortOne = preview({{"url", "https://vimeo.example/s/1"}, {"title", "Thirty seconds of the office"},
                                              {"site_name", "Vimeo"},
                                              {"media", QJsonObject{{"kind", "vimeo"}, {"is_short", true}, {"thumbnail_url", tall},
                                                                    {"duration_ms", 31000}}}});
        // Only an address and a kind: the card has to cope without title, site name, thumbnail or
        // playable address.
        const LinkPreview bare = preview({{"url", "https://site.example/clip"},
                                          {"media", QJsonObject{{"kind", "video"}}}});

        Sheet sheet(1120);
        sheet.caption(QStringLiteral("Audio (small player) · inline video · external YouTube · external short (blue tile) · no thumbnail, no texts"));
        sheet.row({new LinkMediaCard(audio, false), new LinkMediaCard(video, false), new LinkMediaCard(youtube, false)});
        sheet.row({new LinkMediaCard(shortOne, false), new LinkMediaCard(bare, false)});
        sheet.caption(QStringLiteral("The same in the user's own (coloured) bubble"));
        const QColor bubble(0x0D, 0x6E, 0xFD);
        // The same previews are used with the flag set to true, on a panel in the bubble's colour
        // instead of the default dark one. The bare preview is left out of this row.
        sheet.full(darkPanel({new LinkMediaCard(audio, true), new LinkMediaCard(video, true), new LinkMediaCard(youtube, true),
                              new LinkMediaCard(shortOne, true)}, bubble));
        sheet.setParent(env.window.get());
        sheet.finish();
        // Thumbnails arrive over the fake server, so the shot waits for them and the sheet is
        // finished once more.
        QVERIFY(posterShown(&sheet));
        sheet.finish();
        check(gallery_.save(&sheet, QStringLiteral("media-04-link-cards")));
    }

    void downloadButtons() {
        VideoTestEnv env(QSize(700, 300));
        MediaSpinner::setStillPhase(0.3);
        // Downloads from the stall route never complete, so a clicked button stays busy for the
        // picture.
        const AttachmentRef ref{env.stallUrl(), QStringLiteral("clip.webm"), {}, {}};
        Sheet sheet(600);
        sheet.caption(QStringLiteral("Light 28 (beside a voice note) · light 28 busy"));
        // Pointers are kept only for the buttons that are clicked later; their idle twins are
        // handed straight to the sheet.
        auto* lightBusy = new MediaDownloadButton(ref, 28, true);
        sheet.row({new MediaDownloadButton(ref, 28, true), lightBusy});
        sheet.caption(QStringLiteral("Over media: 30 · 30 busy · 40 (full screen) · 40 busy"));
        auto* darkBusy = new MediaDownloadButton(ref, 30, false);
        auto* bigBusy = new MediaDownloadButton(ref, 40, false);
        sheet.full(darkPanel({new MediaDownloadButton(ref, 30, false), darkBusy, new MediaDownloadButton(ref, 40, false), bigBusy}));
        sheet.caption(QStringLiteral("Badges and the upload ring: duration · preparing · ring at 0 (running) · ring at 75 %"));
        auto* ring0 = new ProgressRing(0, QStringLiteral("Uploading…"));
        auto* ring75 = new ProgressRing(0.75, QStringLiteral("Compressing…"));
        sheet.full(darkPanel({new MediaBadge(QStringLiteral("1:05")),
                              new MediaBadge(QStringLiteral("Preparing 40%"), new MediaSpinner(10, 1.6, Qt::white)), ring0, ring75,
                              new SimpleAudioRow(env.signedClip("demo-tone.ogg"), QStringLiteral("Tone"), 220, true)}));
        sheet.setParent(env.window.get());
        sheet.finish();
        QTest::mouseClick(lightBusy, Qt::LeftButton);
        QTest::mouseClick(darkBusy, Qt::LeftButton);
        QTest::mouseClick(bigBusy, Qt::LeftButton);
        // Checked without waiting, so the click itself must switch a button to busy.
        QVERIFY(lightBusy->busy() && darkBusy->busy() && bigBusy->busy());
        check(gallery_.save(&sheet, QStringLiteral("media-05-download-buttons")));
    }
};

QUILTA_TEST(VideoGalleryTest)
#include "test_video_gallery.moc"
