// The download button over media, the link media card's forms and taps, and the small sound
// player, against the media host.
#include "video_test_env.h"
#include "support/test_json.h"
#include "support/test_registry.h"

#include "widgets/media/link_media_card.h"
#include "widgets/media/media_download_button.h"
#include "widgets/media/simple_audio_row.h"
#include "widgets/media/video_message_card.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// The JSON is written with single quotes to keep the C++ literals readable, and Jq accepts it that
// way. A preview that does not parse becomes an empty one, so the mistake shows up as a failed
// comparison in the test.
LinkPreview previewOf(const QByteArray& json) {
    const std::optional<LinkPreview> p = LinkPreview::fromJson(Jq(json), QStringLiteral("https://requested.example/page"));
    return p.value_or(LinkPreview{});
}

// A shown sound row for a file of the media host, and its button.
std::pair<SimpleAudioRow*, RoundGlyphButton*> audioRow(VideoTestEnv& env, const QString& name) {
    // The window is the parent and owns the row, so tests need not delete it. A test may still do
    // so early, because a destroyed child removes itself from its parent.
    auto* row = new SimpleAudioRow(env.signedClip(name), name, 240, false, env.window.get());
    row->show();
    return {row, row->findChild<RoundGlyphButton*>("audio-row-toggle")};
}

}  // namespace

class MediaButtonsTest : public QObject {
    Q_OBJECT
private slots:
    // The glyph is half the button's size and the spinner 0.45 of it: a 30-pixel button has a
    // glyph of 15 and a spinner of 13.5.
    void downloadButtonLooks_data() {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("glyph");
        QTest::addColumn<double>("spinner");
        QTest::newRow("over media") << 30.0 << 15.0 << 13.5;
        QTest::newRow("beside voice notes") << 28.0 << 14.0 << 12.6;
        QTest::newRow("full screen") << 40.0 << 20.0 << 18.0;
    }
    void downloadButtonLooks() {
        QFETCH(double, size);
        QFETCH(double, glyph);
        QFETCH(double, spinner);
        VideoTestEnv env;
        // The address is valid for ten minutes from the environment's time, far longer than the
        // waits in these tests.
        AttachmentRef ref{env.media.signedUrl("clip.webm", env.nowSeconds() + 600), QStringLiteral("clip.webm"), {}, {}};
        env.media.addFile(QStringLiteral("clip.webm"), QByteArray(2048, 'v'), "video/webm");
        auto* button = new MediaDownloadButton(ref, size, false, env.window.get());
        button->show();
        QCOMPARE(button->objectName(), QStringLiteral("media-download"));
        QCOMPARE(button->sizeHint(), QSize(int(size), int(size)));
        QCOMPARE(button->toolTip(), QStringLiteral("Download"));
        QCOMPARE(button->accessibleName(), QStringLiteral("Download clip.webm"));
        QCOMPARE(button->glyphPx(), glyph);
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked right after the click, before the event loop runs again, so the download cannot
        // have finished yet. The button must therefore turn busy within the click itself.
        QVERIFY(button->busy());
        QCOMPARE(button->glyphPx(), spinner);
        // Waits for the download to end so that it is not still running when the environment goes
        // away.
        QVERIFY(waitUntil([button] { return !button->busy(); }, 10000));
    }

    // A second tap while the download runs starts nothing: one request, one saved file.
    void secondTapWhileBusy() {
        VideoTestEnv env;
        env.media.addFile(QStringLiteral("report.pdf"), QByteArray("%PDF-1.4 demo"), "application/pdf");
        AttachmentRef ref{env.media.signedUrl("report.pdf", env.nowSeconds() + 600), QStringLiteral("report.pdf"),
                          QStringLiteral("application/pdf"), {}};
        auto* button = new MediaDownloadButton(ref, 30, true, env.window.get());
        button->show();
        // Created before the first click, or the change to busy would be missed and the count
        // would come to one.
        QSignalSpy busy(button, &MediaDownloadButton::busyChanged);
        // Three clicks in a row with no event loop between them, so the second and third meet a
        // running download.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([button] { return !button->busy(); }, 10000));
        QCOMPARE(busy.size(), 2);  // on, then off
        QCOMPARE(env.media.fileRequests("report.pdf"), 1);
        QCOMPARE(env.savedFiles(), QStringList{"report.pdf"});
        // Once done, a tap saves again (next to the first copy).
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(waitUntil([&env] { return env.savedFiles().size() == 2; }, 10000));
    }

    // Removing the button during a download lets the download finish.
    void removedDuringDownload() {
        VideoTestEnv env;
        // Half a MiB of content without a type, large enough for the size check below to tell a
        // whole file from a partial one.
        env.media.addFile(QStringLiteral("big.bin"), QByteArray(512 * 1024, 'x'));
        AttachmentRef ref{env.media.signedUrl("big.bin", env.nowSeconds() + 600), QStringLiteral("big.bin"), {}, {}};
        auto* button = new MediaDownloadButton(ref, 30, false, env.window.get());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        // Deleted at once and not with deleteLater, so the button is gone before any of the reply
        // is handled. Whatever finishes the download must not depend on the button any more.
        delete button;
        QVERIFY(waitUntil([&env] { return env.savedFiles() == QStringList{"big.bin"}; }, 10000));
        // The wait above looks at the name alone; the size of 524,288 bytes shows that the content
        // arrived in full.
        QCOMPARE(QFileInfo(env.downloads.filePath("big.bin")).size(), 512 * 1024);
    }

    // An open_url in the media part comes first, and without it the preview's own url is used.
    // Audio needs a play_url to get a player, so the third row falls back to a card that opens an
    // address.
    void externalCardOpens_data() {
        QTest::addColumn<QByteArray>("preview");
        QTest::addColumn<QString>("opened");
        QTest::newRow("open address") << QByteArray("{'url':'https://site.example/watch','media':{'kind':'youtube','open_url':'https://youtu.be/abc'}}")
                                      << QStringLiteral("https://youtu.be/abc");
        QTest::newRow("the preview's address") << QByteArray("{'url':'https://site.example/watch','media':{'kind':'vimeo'}}")
                                               << QStringLiteral("https://site.example/watch");
        QTest::newRow("audio without play address") << QByteArray("{'url':'https://pod.example/1','media':{'kind':'audio','open_url':'https://pod.example/listen'}}")
                                                    << QStringLiteral("https://pod.example/listen");
    }
    void externalCardOpens() {
        QFETCH(QByteArray, preview);
        QFETCH(QString, opened);
        VideoTestEnv env;
        auto* card = new LinkMediaCard(previewOf(preview), false, {}, env.window.get());
        card->show();
        QCOMPARE(card->form(), LinkMediaForm::External);
        // The middle of the card lies on the picture or frame, well clear of the gap at the top.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() / 2));
        QCOMPARE(env.opened, QStringList{opened});
        // Above the frame (the 6-px gap) nothing opens.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 2));
        // The second click at y = 2 falls inside the gap, so the list still holds the one address
        // from the first click.
        QCOMPARE(env.opened.size(), 1);
    }

    void linkCardForms() {
        VideoTestEnv env;
        // Audio with a play address: the given builder, framed with 8 px insets.
        QStringList built;
        // Records what it is given and returns a widget of a fixed 200 by 44, so the card's size
        // can be worked out exactly.
        auto builder = [&built](const QString& url, const QString& title, QWidget* parent) -> QWidget* {
            built << url << title;
            auto* w = new QWidget(parent);
            w->setFixedSize(200, 44);
            return w;
        };
        auto* audio = new LinkMediaCard(previewOf("{'title':'Episode 4','media':{'kind':'audio','play_url':'https://pod.example/4.mp3'}}"),
                                        false, builder, env.window.get());
        QCOMPARE(audio->form(), LinkMediaForm::Audio);
        // Checked without showing the card, which means the player is already built in the
        // constructor.
        QCOMPARE(built, (QStringList{"https://pod.example/4.mp3", "Episode 4"}));
        // Width is 200 plus 8 on both sides, 216. Height is 44 plus 16 for the frame, 60, with the
        // 6-pixel gap above it, 66 in total.
        QCOMPARE(audio->sizeHint(), QSize(216, 6 + 60));
        // The position is relative to the player's parent widget. Measured from the top of the
        // card, y would be 14, the gap plus the inset.
        QCOMPARE(audio->audioPlayer()->geometry(), QRect(8, 8, 200, 44));
        // Without a builder: the small sound player.
        auto* plain = new LinkMediaCard(previewOf("{'media':{'kind':'audio','play_url':'https://pod.example/4.mp3'}}"), true, {},
                                        env.window.get());
        // The cast gives null for another kind of widget, so this also fails if no player was
        // made.
        QVERIFY(qobject_cast<SimpleAudioRow*>(plain->audioPlayer()));

        // Video with a play address: an inline card at 260 with the HLS hint, the header below.
        auto* video = new LinkMediaCard(previewOf("{'title':'Launch','site_name':'Example','media':{'kind':'video','play_url':"
                                                  "'https://cdn.example/v.m3u8','thumbnail_url':'https://cdn.example/t.jpg','hls':true}}"),
                                        false, {}, env.window.get());
        QCOMPARE(video->form(), LinkMediaForm::Video);
        VideoMessageCard* inner = video->videoCard();
        QVERIFY(inner);
        QCOMPARE(inner->params().url, QStringLiteral("https://cdn.example/v.m3u8"));
        QCOMPARE(inner->params().poster, QStringLiteral("https://cdn.example/t.jpg"));
        QCOMPARE(inner->params().width, 260.0);
        QVERIFY(inner->params().hls);
        // 260 wide at 16:9 is 146.25, rounded to 146.
        QCOMPARE(inner->sizeHint(), QSize(260, 146));
        QWidget* header = video->findChild<QWidget*>("link-media-header");
        // The header's height depends on the fonts of the machine, so it is read from the widget;
        // only the gap of 6 and the picture's 146 are fixed.
        QCOMPARE(video->sizeHint(), QSize(260, 6 + 146 + header->height()));
        // The header's lines are counted: a longer title takes two lines.
        auto* longer = new LinkMediaCard(previewOf("{'title':'A much longer title that certainly needs a second line to be shown in full here',"
                                                   "'media':{'kind':'video','play_url':'https://cdn.example/v.mp4'}}"),
                                         false, {}, env.window.get());
        // Compared with the other card instead of a number, again because of the fonts. This
        // preview has no site name, so the extra height comes from the title's lines.
        QVERIFY(longer->sizeHint().height() > video->sizeHint().height());

        // External: short media make a tall 190-px card, others a wide 260-px one.
        auto* shortCard = new LinkMediaCard(previewOf("{'media':{'kind':'youtube','is_short':true,'duration_ms':42000}}"), false, {},
                                            env.window.get());
        QCOMPARE(shortCard->sizeHint().width(), 190);
        // The upright card turns the ratio round: 190 * 16 / 9 is 337.8, rounded to 338.
        QCOMPARE(shortCard->findChild<QWidget*>("link-media-picture")->height(), 338);
        // 42000 ms are 42 seconds, shown with a minute digit and two digits for the seconds.
        QCOMPARE(shortCard->findChild<MediaBadge*>("link-media-duration")->text(), QStringLiteral("0:42"));
        auto* wide = new LinkMediaCard(previewOf("{'media':{'kind':'vimeo','thumbnail_url':'https://cdn.example/t.jpg'}}"), false, {},
                                       env.window.get());
        QCOMPARE(wide->sizeHint().width(), 260);
        QCOMPARE(wide->findChild<QWidget*>("link-media-picture")->height(), 146);
        // This preview carries no duration_ms, so the badge must be absent and not show 0:00.
        QVERIFY(!wide->findChild<MediaBadge*>("link-media-duration"));
    }

    // The small sound player plays over loopback and, like every inline player, pauses the
    // video that played before.
    void audioRowPlaysAndPausesTheVideo() {
        VideoTestEnv env;
        VideoMessageCard* card = env.card(VideoTestEnv::clipParams(VideoTestEnv::fixture("demo-clip.webm")));
        VideoTestEnv::tap(card, QStringLiteral("video-play"));
        // The video has to be playing first, or its paused state further down would prove nothing
        // about the sound row.
        QVERIFY(VideoTestEnv::playing(card));
        auto* row = new SimpleAudioRow(env.signedClip("demo-tone.ogg"), QStringLiteral("Tone"), 240, false, env.window.get());
        row->move(20, 300);
        row->show();
        QCOMPARE(row->sizeHint().width(), 240);
        // The player is made on the first tap, so a row that is merely shown does not hold one.
        QVERIFY(!row->player());
        QTest::mouseClick(row->findChild<QAbstractButton*>("audio-row-toggle"), Qt::LeftButton);
        // A position above zero shows that sound is really advancing, not just that the state was
        // switched to playing.
        QVERIFY(waitUntil([row] { return row->isPlaying() && row->player()->position() > 0; }, 20000));
        QCOMPARE(card->player()->playbackState(), QMediaPlayer::PausedState);
        // The total is known once the media has reported its length, which may come after playback
        // starts, hence a wait instead of a direct comparison.
        QVERIFY(waitUntil([row] { return row->timeText().endsWith(QStringLiteral(" / 0:02")); }, 10000));
        // The tap must land while the tone still plays: it lasts about two seconds, and a player
        // at its end is stopped, not paused.
        QTest::mouseClick(row->findChild<QAbstractButton*>("audio-row-toggle"), Qt::LeftButton);
        QVERIFY(waitUntil([row] { return row->player()->playbackState() == QMediaPlayer::PausedState; }, 5000));
    }

    // An Ogg file over HTTP is fetched once into the attachment cache and played from there (the
    // Ogg demuxer reading a stream can freeze the thread that lets its player go); the button
    // turns while the copy comes.
    void audioRowPlaysOggFromLocalCopy() {
        VideoTestEnv env;
        // Row and toggle are plain pointers, so the lambdas below can capture them by value while
        // the window keeps both alive.
        const auto [row, toggle] = audioRow(env, QStringLiteral("demo-tone.ogg"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        // These checks run before the event loop does, so they see the state the tap itself sets
        // up.
        QVERIFY(row->opening());
        QVERIFY(toggle->isBusy());
        // The player already exists at this point but has no source; it gets one when the copy is
        // ready.
        QVERIFY(row->player()->source().isEmpty());
        QTest::mouseClick(toggle, Qt::LeftButton);  // a second tap meanwhile changes nothing
        QVERIFY(waitUntil([row] { return row->isPlaying() && row->player()->position() > 0; }, 20000));
        QVERIFY(row->player()->source().isLocalFile());
        // Being local is not enough: the path must lie in the attachment cache, which shows that
        // the shared copy is played.
        QVERIFY(row->player()->source().toLocalFile().startsWith(AttachmentFiles::cacheDir()));
        QVERIFY(!toggle->isBusy());
        // Two taps, one request: the second tap joined neither a new fetch nor a direct stream
        // from the host.
        QCOMPARE(env.media.fileRequests("demo-tone.ogg"), 1);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(waitUntil([row] { return row->player()->playbackState() == QMediaPlayer::PausedState; }, 5000));
        QCOMPARE(toggle->glyph(), QStringLiteral("play_arrow"));
    }

    // A copy that cannot be fetched shows the failure of a file that cannot be played; the next
    // tap fetches again.
    void audioRowOggFetchFailsThenRetries() {
        VideoTestEnv env;
        // The host has no such file yet. An address can be signed all the same, and the request
        // for it then fails.
        const auto [row, toggle] = audioRow(env, QStringLiteral("later.ogg"));
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(waitUntil([row] { return row->failed(); }, 10000));
        // A failure lets the player go again, so the row is back to having none, as before its
        // first tap.
        QVERIFY(!row->player());
        QVERIFY(!row->opening());
        QVERIFY(!toggle->isBusy());
        QCOMPARE(toggle->glyph(), QStringLiteral("error_outline"));
        // The host counts the failed request too, which the later total of two builds on.
        QCOMPARE(env.media.fileRequests("later.ogg"), 1);
        // Added under the same name, so the row's unchanged address now leads to a real sound
        // file.
        env.media.addFile(QStringLiteral("later.ogg"), readAllOf(VideoTestEnv::fixture(QStringLiteral("demo-tone.ogg"))), "audio/ogg");
        QTest::mouseClick(toggle, Qt::LeftButton);
        // The failed mark is cleared by the tap itself, not when the new fetch succeeds.
        QVERIFY(!row->failed());
        QVERIFY(waitUntil([row] { return row->isPlaying() && row->player()->position() > 0; }, 20000));
        QVERIFY(row->player()->source().isLocalFile());
        // One failed request and one good one. Unlike a PDF thumbnail, whose failed address is not
        // tried again, a failed sound may be fetched anew.
        QCOMPARE(env.media.fileRequests("later.ogg"), 2);
    }

    // A row let go while its copy is fetched: the fetch ends into the cache, the player is gone
    // and nothing is played.
    void audioRowReleasedWhileFetching() {
        VideoTestEnv env;
        const auto [row, toggle] = audioRow(env, QStringLiteral("demo-tone.ogg"));
        // Copied now because the row is deleted before the address is needed to find the cached
        // file.
        const QString url = row->playUrl();
        QTest::mouseClick(toggle, Qt::LeftButton);
        // A QPointer turns null when the player is destroyed. A plain pointer would dangle and
        // could not be used to watch for that.
        QPointer<QMediaPlayer> player = row->player();
        QVERIFY(player);
        // Deleted straight after the tap, while the fetch is still waiting for its reply.
        delete row;
        // The file appearing in the cache shows that the fetch went on to its end without the row.
        QVERIFY(waitUntil([&] { return QFileInfo::exists(AttachmentFiles::cacheFile(url, QStringLiteral("demo-tone.ogg"))); }, 10000));
        QVERIFY(waitUntil([&] {
            // An object released with deleteLater goes away when its DeferredDelete event is
            // delivered. Waiting inside a test function may not deliver such events, so they are
            // sent by hand on each try.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !player;
        }, 10000));
        // With the row gone, no player may remain registered as the current one, or the next
        // player to start would try to pause a dead object.
        QVERIFY(!OnePlayer::current());
        QCOMPARE(env.media.fileRequests("demo-tone.ogg"), 1);
    }

    // Which addresses play from a local copy: Ogg files over HTTP(S), by their path.
    void localCopyAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("copied");
        // The signature follows the path as a query, so the ending has to be taken from the path
        // and not from the whole address.
        QTest::newRow("ogg over http") << QStringLiteral("http://host/media/x.ogg?sig=a&expires=1") << true;
        // An ending in capitals counts as well, so the comparison ignores case.
        QTest::newRow("opus over https") << QStringLiteral("https://host/v/NOTE.OPUS") << true;
        QTest::newRow("oga") << QStringLiteral("https://host/v/n.oga") << true;
        // A file already on disk needs no second copy, whatever its ending.
        QTest::newRow("local ogg") << QStringLiteral("file:///tmp/x.ogg") << false;
        QTest::newRow("webm streams") << QStringLiteral("https://host/v/clip.webm") << false;
        QTest::newRow("mp4 streams") << QStringLiteral("https://host/v/clip.mp4") << false;
        // The counterpart of the first row: the address as a whole ends in .ogg, but its path ends
        // in .mp4, so it streams.
        QTest::newRow("ogg only in the query") << QStringLiteral("https://host/v/clip.mp4?name=x.ogg") << false;
    }
    void localCopyAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, copied);
        // The answer depends on the address alone, so this test needs neither a host nor a window.
        QCOMPARE(playsFromLocalCopy(QUrl(address)), copied);
    }
};

QUILTA_TEST(MediaButtonsTest)
#include "test_media_buttons.moc"
