// The inline video card and its full-screen page on real clips: playing a local file and a
// signed address from the media host, one player at a time, the open time-out on a source that
// never answers, the upload overlay over the engine's maps, and the keys of the full-screen page.
#include "video_test_env.h"
#include "support/test_registry.h"

#include "chat/engine/outbox.h"
#include "core/models/message.h"
#include "widgets/media/fullscreen_video_screen.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_frame_image.h"
#include "widgets/media/video_texts.h"
#include "widgets/escape_layers.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"

#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>
#include <QtGui/QShortcut>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

using namespace quilta;
using namespace quilta::test;

namespace {

Message videoMessage(const QString& url, const QJsonObject& media, qint64 id = 41) {
    QJsonObject m{{"id", id}, {"conversation_id", 5}, {"attachment_url", url}, {"attachment_kind", "video"},
                  {"attachment_name", "clip.webm"}, {"attachment_mime", "video/webm"}};
    if (!media.isEmpty()) m.insert(QStringLiteral("attachment_media"), media);
    return Message::fromJson(m);
}

Message pendingVideo(const QString& clientId, const QString& localPath) {
    MessageFields f;
    f.conversationId = 5;
    f.isMine = true;
    f.clientMsgId = clientId;
    f.sendState = QStringLiteral("pending");
    f.localPath = localPath;
    f.attachmentKind = QStringLiteral("video");
    f.attachmentName = QStringLiteral("clip.webm");
    return Message(f);
}

// The share of a picture's pixels that are not near black.
double litShare(const QImage& image) {
    if (image.isNull()) return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])}) > 48) ++lit;
    }
    return double(lit) / double(qint64(rgb.width()) * rgb.height());
}

// The mean difference of two pictures of one size, per channel (0..255).
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(x.size());
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* l = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* r = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(l[col]) - qRed(r[col])) + std::abs(qGreen(l[col]) - qGreen(r[col])) +
                   std::abs(qBlue(l[col]) - qBlue(r[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

bool shown(QWidget* in, const QString& name) {
    QWidget* w = in->findChild<QWidget*>(name);
    return w && w->isVisible();
}

}  // namespace

class VideoCardTest : public QObject {
    Q_OBJECT
private slots:
    // A player given up while its network source is still opening is not stopped then (GStreamer's
    // HTTP element crashes when its pipeline stops mid-connect): it is muted and goes once the
    // source opened or failed. A player of a local file goes at the next turn of the event loop.
    void releasedWhileOpeningGoesOnceOpened() {
        auto server = std::make_unique<FakeHttpServer>();
        QVERIFY(server->listen());
        server->on(Route::get(QStringLiteral("slow.webm")), Reply::hang());
        const QUrl slow = server->url(QStringLiteral("slow.webm"));
        QObject owner;
        auto* opening = new QMediaPlayer(&owner);
        auto* sound = new QAudioOutput(opening);
        opening->setAudioOutput(sound);
        opening->setSource(slow);
        opening->play();
        QVERIFY(server->waitForRequests(Route::get(QStringLiteral("slow.webm")), 1, 30000));
        QCOMPARE(opening->mediaStatus(), QMediaPlayer::LoadingMedia);
        QPointer<QMediaPlayer> kept(opening);
        releaseMediaPlayer(opening, &owner);
        QCOMPARE(opening->parent(), QCoreApplication::instance());
        QVERIFY(sound->isMuted());
        // A teardown is a queued call, then a deferred delete: run whatever was posted.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kept);  // still opening: left alone
        QCOMPARE(kept->source(), slow);
        // What the player says first once it stops opening: the failure (its own time limit would
        // take it down while still opening, and the empty source then says "no media").
        std::optional<QMediaPlayer::MediaStatus> left;
        QObject::connect(opening, &QMediaPlayer::mediaStatusChanged, opening, [&left](QMediaPlayer::MediaStatus status) {
            if (!left && status != QMediaPlayer::LoadingMedia) left = status;
        });
        server.reset();  // the connection drops, the source fails: now it goes
        QVERIFY(waitUntil([&kept] { return kept.isNull(); }, 30000));
        QCOMPARE(left, std::optional(QMediaPlayer::InvalidMedia));

        auto* local = new QMediaPlayer(&owner);
        local->setSource(QUrl::fromLocalFile(VideoTestEnv::fixture(QStringLiteral("demo-clip.webm"))));
        QPointer<QMediaPlayer> gone(local);
        releaseMediaPlayer(local, &owner);
        QVERIFY(waitUntil([&gone] { return gone.isNull(); }, 5000));
    }

    void playsAClip_data() {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<bool>("network");
        QTest::addColumn<int>("height");  // once the player reported its picture
        QTest::newRow("local file") << QStringLiteral("demo-clip.webm") << false << 141;
        QTest::newRow("signed address") << QStringLiteral("demo-clip.webm") << true << 141;
        QTest::newRow("portrait: the player's ratio, clamped") << QStringLiteral("demo-portrait.webm") << false << 380;
    }
    void playsAClip() {
        QFETCH(QString, clip);
        QFETCH(bool, network);
        QFETCH(int, height);
        VideoTestEnv env;
        const QString src = network ? env.signedClip(clip) : VideoTestEnv::fixture(clip);
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(src));
        QSignalSpy resized(card, &VideoMessageCard::sizeChanged);
        QCOMPARE(card->sizeHint(), QSize(250, 141));  // 16:9 until the player knows better
        QVERIFY(!card->player());  // nothing opens before the tap
        QVERIFY(shown(card, "video-play") && shown(card, "video-placeholder") && !shown(card, "video-bar"));

        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(card->loading() || card->isPlaying());
        QVERIFY(VideoTestEnv::playing(card));
        QCOMPARE(card->playerSource(), src);
        // Over HTTP the length may be known only a little after playback began.
        QVERIFY(waitUntil([card] { return card->player()->duration() > 0; }, 10000));
        QVERIFY(card->errorText().isEmpty());
        QCOMPARE(OnePlayer::current(), card->player());
        QVERIFY(!shown(card, "video-play") && shown(card, "video-bar") && shown(card, "video-picture"));
        QVERIFY(waitUntil([card] { return card->findChild<VideoFrameView*>("video-picture")->hasFrame(); }, 10000));
        QCOMPARE(card->sizeHint().height(), height);
        QCOMPARE(card->height(), height);
        QCOMPARE(resized.isEmpty(), height == 141);
        if (network) QVERIFY(env.media.fileRequests(clip) >= 1);

        // A tap on the picture pauses, the play button resumes.
        QTest::mouseClick(card->findChild<QWidget*>("video-picture"), Qt::LeftButton);
        QVERIFY(waitUntil([card] { return card->player()->playbackState() == QMediaPlayer::PausedState; }, 5000));
        QVERIFY(shown(card, "video-play"));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(waitUntil([card] { return card->isPlaying(); }, 5000));
    }

    void secondCardPausesTheFirst() {
        VideoTestEnv env;
        VideoMessageCard* first = env.card(VideoTestEnv::clipParams(VideoTestEnv::fixture("demo-clip.webm")), {20, 20});
        VideoMessageCard* second = env.card(VideoTestEnv::clipParams(env.signedClip("demo-clip.webm")), {300, 20});
        VideoTestEnv::tap(first, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(first));
        VideoTestEnv::tap(second, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(second));
        QCOMPARE(first->player()->playbackState(), QMediaPlayer::PausedState);
        QCOMPARE(OnePlayer::current(), second->player());

        // Resuming the first pauses the second.
        VideoTestEnv::tap(first, QStringLiteral("video-play"));
        QVERIFY(waitUntil([first] { return first->isPlaying(); }, 5000));
        QCOMPARE(second->player()->playbackState(), QMediaPlayer::PausedState);

        // A removed card's player leaves the slot at once and is deleted from the event loop.
        QPointer<QMediaPlayer> player = first->player();
        delete first;
        QVERIFY(!OnePlayer::current());
        QVERIFY(waitUntil([&] { return !player; }, 5000));
    }

    // A video played to its end plays again from the start, and its bar seeks from the end: on
    // a local file and over HTTP (where GStreamer can neither play on nor seek after the end).
    void replayAndSeekAfterTheEnd_data() {
        QTest::addColumn<bool>("network");
        QTest::newRow("local file") << false;
        QTest::newRow("signed address") << true;
    }
    void replayAndSeekAfterTheEnd() {
        QFETCH(bool, network);
        VideoTestEnv env;
        VideoMessageCard* card = env.clipCard(network);
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(card));
        QMediaPlayer* player = card->player();
        auto atEnd = [player] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; };
        QVERIFY(waitUntil(atEnd, 20000));
        QVERIFY(shown(card, "video-play"));

        // Play: from the start again, with the picture and the bar following.
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(waitUntil([card, player] {
            return card->isPlaying() && player->position() > 0 && player->position() < 2500 && !shown(card, "video-play");
        }, 10000));
        QCOMPARE(card->player(), player);  // the same player, not a new one
        QVERIFY(waitUntil(atEnd, 20000));

        // A press on the bar's middle at the end goes to the middle, paused.
        auto* bar = card->findChild<PlayerBar*>("video-bar");
        QVERIFY(bar && bar->isVisible());
        const QRectF track = bar->barRect();
        QTest::mouseClick(bar, Qt::LeftButton, {}, track.center().toPoint());
        QVERIFY(waitUntil([player] {
            return player->mediaStatus() != QMediaPlayer::EndOfMedia && std::abs(player->position() - player->duration() / 2) < 400;
        }, 10000));
        QVERIFY(!card->isPlaying());
        // And plays on from there.
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(waitUntil([card, player] { return card->isPlaying() && player->position() > player->duration() / 2 + 100; }, 10000));
    }

    // A click (press and release in place, no drag) on the bar moves the video there, at several
    // points in turn: playing, paused, and after the end; from a local file and over HTTP.
    void clickOnTheBarSeeks_data() {
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("state");
        for (const bool network : {false, true}) {
            for (const char* state : {"playing", "paused", "ended"}) {
                QTest::addRow("%s, %s", network ? "signed address" : "local file", state) << network << QString::fromLatin1(state);
            }
        }
    }
    void clickOnTheBarSeeks() {
        QFETCH(bool, network);
        QFETCH(QString, state);
        VideoTestEnv env;
        VideoMessageCard* card = env.clipCard(network);
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(card));
        QMediaPlayer* player = card->player();
        if (state == QLatin1String("paused")) {
            player->pause();
            QVERIFY(waitUntil([player] { return player->playbackState() == QMediaPlayer::PausedState; }, 5000));
        } else if (state == QLatin1String("ended")) {
            QVERIFY(waitUntil([player] { return player->mediaStatus() == QMediaPlayer::EndOfMedia; }, 20000));
        }
        auto* bar = card->findChild<PlayerBar*>("video-bar");
        QVERIFY(bar && bar->isVisible());
        QVERIFY(waitUntil([player] { return player->duration() > 1000; }, 10000));
        const qint64 duration = player->duration();
        for (const double f : {0.7, 0.2, 0.5}) {
            const QRectF track = bar->barRect();
            const QPoint at(int(std::lround(track.left() + f * track.width())), int(std::lround(track.center().y())));
            QTest::mouseClick(bar, Qt::LeftButton, {}, at);
            const qint64 target = qint64(f * double(duration));
            QVERIFY2(waitUntil([player, target] {
                         return player->mediaStatus() != QMediaPlayer::EndOfMedia && player->position() >= target - 250 &&
                                player->position() <= target + 600;
                     }, 10000),
                     qPrintable(QStringLiteral("at %1 of %2: %3").arg(target).arg(duration).arg(player->position())));
            if (state != QLatin1String("playing")) {
                QVERIFY(!card->isPlaying());
            }
        }
    }

    // The frames of the demo clips turn into pictures on the processor (a machine without
    // OpenGL has no other way), close to what Qt's own conversion gives where it has one, and
    // the card paints them: not black.
    void framesConvertOnTheProcessor_data() {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<double>("lit");  // the least share of lit pixels
        QTest::newRow("landscape: colour bars") << QStringLiteral("demo-clip.webm") << 0.3;
        QTest::newRow("portrait: a ball on black") << QStringLiteral("demo-portrait.webm") << 0.005;
    }
    void framesConvertOnTheProcessor() {
        QFETCH(QString, clip);
        QFETCH(double, lit);
        VideoTestEnv env;
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(VideoTestEnv::fixture(clip)));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(card));
        auto* view = card->findChild<VideoFrameView*>("video-picture");
        QVERIFY(waitUntil([view] { return view->hasFrame(); }, 10000));
        card->player()->pause();
        QVERIFY(waitUntil([card] { return card->player()->playbackState() == QMediaPlayer::PausedState; }, 5000));
        const QVideoFrame frame = card->player()->videoSink()->videoFrame();
        QVERIFY(frame.isValid());
        const QImage mine = softwareFrameImage(frame);
        QVERIFY2(!mine.isNull(), qPrintable(QVideoFrameFormat::pixelFormatToString(frame.pixelFormat())));
        QCOMPARE(mine.size(), frame.size());
        QVERIFY2(litShare(mine) > lit, qPrintable(QString::number(litShare(mine))));
        const QImage qts = frame.toImage();
        if (!qts.isNull()) QVERIFY2(meanDifference(mine, qts) < 12, qPrintable(QString::number(meanDifference(mine, qts))));
        QCOMPARE(videoFrameImage(frame).size(), frame.size());
        // What the card shows.
        QVERIFY(waitUntil([view, lit] { return litShare(view->grab().toImage()) > lit / 2; }, 5000));
    }

    // A source that never answers gives up after 25 s (on the hand-driven clock); one that fails
    // gives up at once. The text tells whether the server is still preparing the video.
    void openFailures_data() {
        QTest::addColumn<bool>("hanging");
        QTest::addColumn<bool>("processing");
        QTest::addColumn<QString>("text");
        QTest::newRow("no answer") << true << false << QStringLiteral("This video cannot be played here.");
        QTest::newRow("no answer, still processing") << true << true
            << QStringLiteral("This video is still being prepared to play here. Try again in a moment.");
        QTest::newRow("missing file") << false << false << QStringLiteral("This video cannot be played here.");
    }
    void openFailures() {
        QFETCH(bool, hanging);
        QFETCH(bool, processing);
        QFETCH(QString, text);
        VideoTestEnv env;
        const QString src = hanging ? env.stallUrl() : env.media.signedUrl("missing.webm", env.nowSeconds() + 600);
        const QJsonObject media = processing ? QJsonObject{{"status", "processing"}, {"progress", 40}} : QJsonObject{{"status", "ready"}};
        VideoCardParams params;
        params.message = videoMessage(src, media);
        VideoMessageCard* card = env.card(params);
        QCOMPARE(card->source(), src);
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(card->loading());
        QVERIFY(card->findChild<RoundGlyphButton*>("video-play")->isBusy());  // a spinner in the play button

        if (hanging) {
            QVERIFY(env.servers.chat().waitForRequests(Route::get(QStringLiteral("stall/*")), 1, 10000));
            env.clock->advance(VideoMessageCard::kOpenTimeoutMs - 1);
            pump();
            QVERIFY(card->loading());
            QVERIFY(card->errorText().isEmpty());
            env.clock->advance(1);
        }
        QVERIFY(waitUntil([card] { return !card->errorText().isEmpty(); }, 10000));
        QCOMPARE(card->errorText(), text);
        QVERIFY(!card->loading());
        QVERIFY(!card->player());
        QVERIFY(shown(card, "video-error"));
        QCOMPARE(card->findChild<QLabel*>("video-error-text")->text().contains(text.toHtmlEscaped()), true);

        // New parameters with another address clear the error; the next tap plays it.
        VideoCardParams ready;
        ready.message = videoMessage(src, QJsonObject{{"status", "ready"}, {"play_url", env.signedClip("demo-clip.webm")}});
        card->setParams(ready);
        QVERIFY(card->errorText().isEmpty());
        QVERIFY(!shown(card, "video-error"));
        QCOMPARE(card->source(), env.signedClip("demo-clip.webm"));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(card));
    }

    // The "Play" button of the error cover tries the same address again.
    void playAgainAfterAnError() {
        VideoTestEnv env;
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(env.stallUrl()));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(env.servers.chat().waitForRequests(Route::get(QStringLiteral("stall/*")), 1, 10000));
        env.clock->advance(VideoMessageCard::kOpenTimeoutMs);
        QVERIFY(!card->errorText().isEmpty());
        // Same parameters again: the error stays (nothing new to play).
        card->setParams(VideoTestEnv::clipParams(env.stallUrl()));
        QVERIFY(!card->errorText().isEmpty());
        VideoTestEnv::tap(card, QStringLiteral("video-error-play"));
        QVERIFY(card->loading());
        QVERIFY(card->errorText().isEmpty());
        QVERIFY(env.servers.chat().waitForRequests(Route::get(QStringLiteral("stall/*")), 2, 10000));
    }

    void uploadOverlayFollowsTheEngine() {
        VideoTestEnv env;
        ChatController& engine = ChatController::I();
        const Message pending = pendingVideo(QStringLiteral("cid-7"), VideoTestEnv::fixture("demo-clip.webm"));
        engine.messagesFor(5).set({pending});
        VideoCardParams params;
        params.message = pending;
        VideoMessageCard* card = env.card(params);
        QVERIFY(card->uploading());
        QCOMPARE(card->sizeHint(), QSize(250, 160));
        QVERIFY(shown(card, "video-upload") && !shown(card, "video-play") && !shown(card, "video-fullscreen"));
        auto* ring = card->findChild<ProgressRing*>("video-upload-ring");
        QVERIFY(ring->indeterminate());
        QCOMPARE(ring->label(), QStringLiteral("Uploading…"));
        QVERIFY(!shown(card, "video-upload-status"));

        engine.outbox().uploadStage.set({{QStringLiteral("cid-7"), QStringLiteral("compressing")}});
        engine.outbox().uploadProgress.set({{QStringLiteral("cid-7"), 0.424}, {QStringLiteral("other"), 0.9}});
        engine.sender().uploadStatusText.set({{QStringLiteral("cid-7"), QStringLiteral("2/5 · 12 MB")}});
        QCOMPARE(ring->label(), QStringLiteral("Compressing…"));
        QCOMPARE(ring->percentText(), QStringLiteral("42%"));
        QVERIFY(!ring->indeterminate());
        QVERIFY(shown(card, "video-upload-status"));
        QCOMPARE(card->findChild<QLabel*>("video-upload-status")->text(), QStringLiteral("2/5 · 12 MB"));
        engine.outbox().uploadStage.set({{QStringLiteral("cid-7"), QStringLiteral("uploading")}});
        QCOMPARE(ring->label(), QStringLiteral("Uploading…"));

        VideoTestEnv::tap(card, QStringLiteral("video-upload-cancel"));
        QVERIFY(engine.messagesFor(5).value().isEmpty());
        QVERIFY(engine.outbox().isDiscarded(QStringLiteral("cid-7")));
    }

    // Full screen before the video started: the player opens, plays, then the page opens over
    // the window, which goes full screen. Space toggles playback, Escape closes; playback goes
    // on in the card and the window gets its state back.
    void fullscreenKeys() {
        VideoTestEnv env;
        VideoCardParams params;
        params.message = videoMessage(env.signedClip("demo-clip.webm"), QJsonObject{{"status", "ready"}});
        VideoMessageCard* card = env.card(params);
        VideoTestEnv::tap(card, QStringLiteral("video-fullscreen"));
        QVERIFY(waitUntil([card] { return card->inFullscreen(); }, 20000));
        FullscreenVideoScreen* page = card->fullscreenScreen();
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->player(), card->player());
        QVERIFY(card->isPlaying());
        QVERIFY(env.window->windowState() & Qt::WindowFullScreen);
        QCOMPARE(page->geometry().size(), env.window->size());
        QCOMPARE(QApplication::focusWidget(), page);
        QVERIFY(page->ref());  // the message's attachment is offered for download
        QVERIFY(page->findChild<QWidget*>("media-download"));

        QTest::keyClick(page, Qt::Key_Space);
        QVERIFY(waitUntil([card] { return card->player()->playbackState() == QMediaPlayer::PausedState; }, 5000));
        QTest::keyClick(page, Qt::Key_Space);
        QVERIFY(waitUntil([card] { return card->isPlaying(); }, 5000));

        // The controls hide 3 s after arming while it plays; a tap brings them back.
        QVERIFY(page->controlsVisible());
        env.clock->advance(FullscreenVideoScreen::kHideControlsMs);
        QVERIFY(!page->controlsVisible());
        QTest::mouseClick(page->findChild<QWidget*>("video-fullscreen-picture"), Qt::LeftButton);
        QVERIFY(page->controlsVisible());
        QTest::keyClick(page, Qt::Key_Space);  // paused: they stay
        QVERIFY(waitUntil([card] { return !card->isPlaying(); }, 5000));
        env.clock->advance(FullscreenVideoScreen::kHideControlsMs);
        QVERIFY(page->controlsVisible());
        QTest::keyClick(page, Qt::Key_Space);
        QVERIFY(waitUntil([card] { return card->isPlaying(); }, 5000));

        QPointer<FullscreenVideoScreen> gone(page);
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!card->inFullscreen());
        QVERIFY(waitUntil([&gone] { return !gone; }, 5000));
        QVERIFY(!(env.window->windowState() & Qt::WindowFullScreen));
        QVERIFY(card->isPlaying());
        const qint64 at = card->player()->position();
        QVERIFY(waitUntil([card, at] { return card->player()->position() > at; }, 5000));
    }

    // Saving from the full-screen page shows the saved notice on the page, not behind it. As in
    // the app, the bars' host is the root view inside the main window, and the page lies over
    // the whole main window.
    void savedNoticeShowsOverTheFullscreenPage() {
        VideoTestEnv env;
        auto* root = new QWidget(env.window.get());
        root->setGeometry(env.window->rect());
        root->show();
        messengerKey().attach(root);
        VideoCardParams params;
        params.message = videoMessage(env.signedClip("demo-clip.webm"), QJsonObject{{"status", "ready"}});
        VideoMessageCard* card = env.card(params);
        card->setParent(root);
        card->show();
        VideoTestEnv::tap(card, QStringLiteral("video-fullscreen"));
        QVERIFY(waitUntil([card] { return card->inFullscreen(); }, 20000));
        FullscreenVideoScreen* page = card->fullscreenScreen();
        auto* save = page->findChild<QAbstractButton*>("media-download");
        QVERIFY(save && save->isVisible());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(waitUntil([&env] { return env.savedFiles() == QStringList{"clip.webm"}; }, 10000));
        QWidget* notice = nullptr;
        QVERIFY(waitUntil([&] {
            for (QWidget* w : env.window->findChildren<QWidget*>("download-saved"))
                if (w->isVisible()) notice = w;
            return notice != nullptr;
        }, 5000));
        auto* words = notice->findChild<TextBlock*>("message-bar-text");
        const QString text = words ? words->text() : QString();
        QVERIFY2(text.startsWith("Saved: clip.webm\nin "), qPrintable(text));
        // What lies on top at the notice's middle is the notice (or a part of it), not the page.
        const QPoint middle = notice->mapTo(env.window.get(), notice->rect().center());
        QWidget* atMiddle = env.window->childAt(middle);
        QVERIFY2(atMiddle == notice || notice->isAncestorOf(atMiddle), atMiddle ? qPrintable(atMiddle->objectName()) : "nothing");
        QVERIFY(page->isVisible());
    }

    // The keys as a person types them in the assembled window: they go to whatever holds the
    // focus after a click on the page's parts, and the window has the shell's Escape (a window
    // shortcut that asks the open layers first). Space toggles playback, Escape goes back to the
    // card, and the window's own Escape is not used.
    void fullscreenKeysAsTyped_data() {
        QTest::addColumn<QString>("clicked");
        QTest::newRow("nothing clicked") << QString();
        QTest::newRow("after the play button") << QStringLiteral("video-fullscreen-toggle");
        QTest::newRow("after the picture") << QStringLiteral("video-fullscreen-picture");
        QTest::newRow("after the seek bar") << QStringLiteral("video-fullscreen-bar");
    }
    void fullscreenKeysAsTyped() {
        QFETCH(QString, clicked);
        VideoTestEnv env;
        int windowEscapes = 0;
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), env.window.get());
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, env.window.get(), [&env, &windowEscapes] {
            if (!EscapeLayers::dispatch(env.window.get())) ++windowEscapes;
        });
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(VideoTestEnv::fixture("demo-clip.webm")));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(card));
        VideoTestEnv::tap(card, QStringLiteral("video-fullscreen"));
        QVERIFY(card->inFullscreen());
        QPointer<FullscreenVideoScreen> page = card->fullscreenScreen();
        QVERIFY(page && page->isVisible());
        if (!clicked.isEmpty()) {
            QWidget* part = page->findChild<QWidget*>(clicked);
            QVERIFY(part && part->isVisible());
            QTest::mouseClick(part, Qt::LeftButton, {}, part->rect().center());
            pump();
        }
        const auto typed = [](Qt::Key key) {
            QWidget* target = QApplication::focusWidget();
            QVERIFY(target);
            QTest::keyClick(target, key);
            pump();
        };
        QPointer<QMediaPlayer> player = card->player();
        for (int i = 0; i < 2; ++i) {
            const bool wasPlaying = player->playbackState() == QMediaPlayer::PlayingState;
            typed(Qt::Key_Space);
            QVERIFY2(waitUntil([&] { return (player->playbackState() == QMediaPlayer::PlayingState) != wasPlaying; }, 5000),
                     "Space did not toggle playback");
        }
        QVERIFY(page);
        typed(Qt::Key_Escape);
        QVERIFY2(waitUntil([&page] { return !page; }, 5000), "Escape left the full-screen page open");
        QVERIFY(!card->inFullscreen());
        QVERIFY(!Overlay::topmost(env.window.get()));
        QVERIFY(!(env.window->windowState() & Qt::WindowFullScreen));
        QCOMPARE(windowEscapes, 0);
        QVERIFY(card->isVisible() && card->player() == player);
    }

    // A card that goes away while its player still opens an address (its row scrolled out, its
    // conversation closed) does not take the player down inside its own destructor, nor pause it
    // (that flushes a pipeline whose HTTP source is still connecting): the application holds the
    // player until the event loop empties its source, and then deletes it.
    void cardRemovedWhileOpening_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("no answer yet") << false;
        QTest::newRow("answer on its way") << true;
    }
    void cardRemovedWhileOpening() {
        QFETCH(bool, answers);
        VideoTestEnv env;
        const QString src = answers ? env.signedClip(QStringLiteral("demo-clip.webm")) : env.stallUrl();
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(src));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(card->loading());
        QPointer<QMediaPlayer> player = card->findChild<QMediaPlayer*>();
        QVERIFY(player);
        QCOMPARE(player->source(), QUrl(src));
        if (answers) QVERIFY(waitUntil([&] { return env.media.fileRequests(QStringLiteral("demo-clip.webm")) >= 1; }, 10000));
        else QVERIFY(env.servers.chat().waitForRequests(Route::get(QStringLiteral("stall/*")), 1, 10000));
        const QMediaPlayer::PlaybackState before = player->playbackState();
        QList<QUrl> sources;
        connect(player.data(), &QMediaPlayer::sourceChanged, this, [&sources](const QUrl& url) { sources.append(url); });
        delete card;
        QVERIFY(player);
        QCOMPARE(player->parent(), QCoreApplication::instance());
        if (before != QMediaPlayer::PlayingState) QCOMPARE(player->playbackState(), before);  // not paused
        QVERIFY(sources.isEmpty());
        QVERIFY(waitUntil([&] { return !player; }, 10000));
        QCOMPARE(sources, QList<QUrl>{QUrl()});
    }

    // A card removed while its page is open leaves the player to the page, which releases it
    // when it closes.
    void cardRemovedWhileFullscreen() {
        VideoTestEnv env;
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(VideoTestEnv::fixture("demo-clip.webm")));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        QVERIFY(VideoTestEnv::playing(card));
        VideoTestEnv::tap(card, QStringLiteral("video-fullscreen"));
        QVERIFY(card->inFullscreen());
        QPointer<FullscreenVideoScreen> page = card->fullscreenScreen();
        QVERIFY(!page->ref());  // no message: nothing to download
        QVERIFY(!page->findChild<QWidget*>("media-download"));
        QPointer<QMediaPlayer> player = card->player();
        delete card;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page && player);
        QVERIFY(page->ownsPlayer());
        QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        QTest::mouseClick(page->findChild<QWidget*>("video-fullscreen-close"), Qt::LeftButton);
        QVERIFY(waitUntil([&] { return !page && !player; }, 5000));
    }
};

QUILTA_TEST(VideoCardTest)
#include "test_video_card.moc"
