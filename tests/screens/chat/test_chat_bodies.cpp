// Message bodies against the local demo server: albums, painted pictures, voice notes and files in
// the "Media library" conversation; the gated pictures of "Field visits (media off)" load after a
// click; a voice note is fetched once and plays from the local file; a "danger" file reaches the
// viewer only after the scan question; a picture that cannot be decoded shows the stand-in in its
// bubble and says so in the album viewer. Renders the conversation and the album viewer to PNG.
#include "support/test_registry.h"

#include "fake_audio_player.h"
#include "demo_room_test.h"

#include "core/text/app_lang.h"
#include "screens/chat/bodies/album_viewer_screen.h"
#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/bodies/audio_bubble_view.h"
#include "screens/chat/bodies/audio_heard.h"
#include "screens/chat/bodies/media_bodies.h"
#include "widgets/media/blurred_media_placeholder.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "shell/routes.h"
#include "widgets/gif_frames.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/link_media_card.h"
#include "widgets/media/scan_view.h"
#include "widgets/media/video_message_card.h"
#include "widgets/ui_style.h"

#include <QtGui/QImageReader>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using namespace quilta::test;

namespace {

// The same number appears as the text key "204" in the auto-download settings that two tests
// apply, so the two must be changed together.
constexpr qint64 kLibraryRoom = 204;

// The CRC of a PNG chunk's type and data.
quint32 crc32OfPngChunk(const QByteArray& bytes) {
    // Computes the CRC-32 that PNG uses, bit by bit and without a table: it starts from all ones,
    // folds each byte into the low end and inverts the result. The pictures built from it are
    // small, so speed does not matter.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast to quint8 matters where char is signed: a byte such as 0x89 would otherwise
        // widen to 0xFFFFFF89 and flip the upper 24 bits too.
        crc ^= quint8(c);
        // The subtraction from zero makes a mask from the lowest bit: 1 gives all ones, so the
        // polynomial is mixed in, and 0 gives zero, so the step is a plain shift.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}
constexpr qint64 kFieldRoom = 205;

// The rows of two pictures that cannot be decoded: random bytes named .png, and a true PNG
// header of 20000 × 20000 grey pixels, which the image reader refuses by its size.
void addBrokenPictureRows() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray noise(2048, Qt::Uninitialized);
    // The noise comes from a formula, so each run tests the same bytes. The first two are 13 and
    // 151 (7919 + 13 = 7932, and 7932 % 251 = 151), which is not how a PNG file begins.
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes named .png") << noise;
    // PNG stores its integers with the highest byte first, whatever the machine's own order. For
    // 20000, which is 0x4E20, the shifts by 24, 16, 8 and 0 give the bytes 00 00 4E 20.
    auto bigEndian = [](quint32 v) -> QByteArray {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i) b[i] = char(v >> (24 - 8 * i));
        return b;
    };
    // Builds one chunk as length, type, data and CRC. The length counts the data alone, while the
    // CRC covers the type as well. An empty chunk such as IEND therefore has length 0 but still a
    // CRC over its four letters.
    auto chunk = [&bigEndian](const QByteArray& type, const QByteArray& data) -> QByteArray {
        return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32OfPngChunk(type + data));
    };
    // The explicit length 5 is required because the literal holds zero bytes, at which a plain
    // conversion would stop. With the two sizes the header is 4 + 4 + 5 = 13 bytes, the fixed
    // length of IHDR.
    const QByteArray header = QByteArray(bigEndian(20000) + bigEndian(20000) + QByteArray("\x08\x00\x00\x00\x00", 5));
    // One row is a filter byte followed by 20000 pixels of one byte each, hence 20001. The whole
    // picture would need 400 million bytes, yet the file stays tiny because only this row is
    // written.
    const QByteArray row(20001, '\0');
    // qCompress puts a four-byte length of its own before the compressed data. PNG does not know
    // that prefix, so it is cut off.
    const QByteArray idat = qCompress(row).mid(4);  // the zlib stream of the first row
    QTest::newRow("20000 x 20000 PNG") << QByteArray(QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
                                                     chunk("IDAT", idat) + chunk("IEND", {}));
}

// A file of `bytes` in `dir`.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    // Returns an empty string if the file cannot be opened or is written only in part, so callers
    // check the path before using it. The QFile closes as it leaves scope, which flushes the bytes
    // before the caller reads them.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

}  // namespace

// Each test opens a conversation and works on what the list paints: it finds a row by its content,
// scans that row for a hit of the wanted kind, clicks there and waits for the effect. Effects are
// read from several sides, such as the model, the widgets embedded in rows, the fake audio player
// and the demo server's request counts. init and cleanup give each test, and each data row of a
// test, its own server and engine, so request counts start afresh.
class ChatBodiesTest : public DemoRoomTest {
    Q_OBJECT
    int rowWhere(const std::function<bool(const MessageListRow&)>& pred) {
        // Returns the first match from the top, or -1 when there is none. Rows that are not
        // messages are skipped before the predicate runs, so predicates may read the message
        // without checking the kind.
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->row(r).kind == MessageListRow::Kind::Message && pred(model()->row(r))) return r;
        return -1;
    }
    int rowOfName(const QString& name) {
        // Rows that hold an album are left out, so a picture that was grouped with others cannot
        // be found by its file name here.
        return rowWhere([&](const MessageListRow& r) { return r.album.isEmpty() && r.message.attachmentName() == name; });
    }
    int rowOfBody(const QString& start) {
        // Only the start of the body is compared and the first match wins, so the text passed in
        // must be distinctive within the conversation.
        return rowWhere([&](const MessageListRow& r) { return r.message.body().startsWith(start); });
    }
    // A point of row `row` (scrolled into view) whose hit is `kind`.
    std::optional<QPoint> pointOf(int row, RowHit::Kind kind, int index = -1) {
        // The row must exist, so a result of -1 from the row finders may not be passed in.
        // Scrolling and settling come before the rectangle is read, since hits are tested in
        // viewport coordinates.
        view()->scrollToKey(model()->row(row).key);
        settle();
        const QRect r = view()->visualRect(row);
        // Samples every third pixel from one pixel inside the row: a row whose top is 100 is tried
        // at y = 101, 104, 107 and so on. The point returned is the topmost match, then the
        // leftmost, and so lies near the target's edge rather than its centre.
        for (int y = r.top() + 1; y < r.bottom(); y += 3)
            for (int x = r.left() + 1; x < r.right(); x += 3) {
                const RowHit h = view()->hitTest(QPoint(x, y));
                // With the default index of -1 any hit of the right kind counts. An index of 0 or
                // more also selects one item, such as a single tile of an album.
                if (h.kind == kind && (index < 0 || h.index == index)) return QPoint(x, y);
            }
        // Tests also use this empty result as proof that a control is absent from the row.
        return std::nullopt;
    }
    void click(const QPoint& p) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, p); }
    void shoot(QWidget* w, const QString& name) {
        settle();
        QVERIFY(w->grab().save(renderDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() { setAnimationsEnabled(false); }
    void init() {
        // Set before every test because albumViewerPagesThroughEveryPhoto switches to Portuguese,
        // while the other tests compare English texts.
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        AudioHeard::resetForTest();
        runTask(e().start());
        // Both conditions count: an idle engine without conversations is not ready for openRoom.
        QVERIFY(waitUntil([this] { return !e().syncing.value() && !e().conversations.value().isEmpty(); }, 8000));
    }
    void cleanup() {
        // Teardown runs from the user of the services to their source: the room goes first, then
        // the engine is stopped, and the environment that holds the server is released last.
        room_.reset();
        FakeAudioPlayer::uninstall();
        Routes::resetForTest();
        runTask(e().stop());
        AudioHeard::resetForTest();
        env_.reset();
    }

    void libraryGroupsBurstsIntoAlbums() {
        MediaAutoDownload::I().apply(QJsonObject{{"conversations", QJsonObject{{"204", "on"}}}});
        QVERIFY(openRoom(kLibraryRoom, 1280, 800));
        QList<qsizetype> media;
        for (const MessageListRow& r : model()->rows())
            if (!r.album.isEmpty() && r.albumMode == AlbumMode::media) media.append(r.album.size());
        // Sizes are listed in the order of the rows, so this fixes both how the pictures are
        // grouped and where the groups stand.
        QCOMPARE(media, (QList<qsizetype>{2, 3, 7}));
        // the 7-photo album: four tiles, and the fourth opens the viewer on the fourth photo
        const int seven = rowWhere([](const MessageListRow& r) { return r.album.size() == 7; });
        QVERIFY(seven >= 0);
        QList<QPair<qsizetype, int>> opened;
        connect(view(), &MessageListView::albumOpenRequested, this,
                [&opened](const QList<Message>& m, int i) { opened.append({m.size(), i}); });
        // Tile indexes start at 0, so 3 is the fourth tile. The search for index 4 that follows
        // scrolls to the same row, which keeps this point usable for the click.
        const std::optional<QPoint> tile = pointOf(seven, RowHit::Kind::AlbumTile, 3);
        QVERIFY(tile);
        QVERIFY(!pointOf(seven, RowHit::Kind::AlbumTile, 4));
        click(*tile);
        // The signal carries all seven messages although only four have a tile, so the viewer can
        // page on to the ones not shown.
        QCOMPARE(opened, (QList<QPair<qsizetype, int>>{{7, 3}}));
        QVERIFY(waitUntil([&] { return env_->server->media().fileRequests(QStringLiteral("photo-night.png")) > 0; }, 8000));
        settle();
        shoot(room_.get(), QStringLiteral("bodies-1280x800-albums"));
        view()->scrollToKey(model()->row(rowOfName(QStringLiteral("wave-sticker.png"))).key);
        shoot(room_.get(), QStringLiteral("bodies-1280x800-stickers"));
        view()->scrollToKey(model()->row(rowOfBody(QStringLiteral("Customer prefers"))).key);
        shoot(room_.get(), QStringLiteral("bodies-1280x800-system"));
        // a painted video plays in a live card once clicked
        const int clip = rowOfBody(QStringLiteral("Clip from this morning"));
        // Before the click the row itself paints the video and no widget exists for it. The widget
        // is looked up again on each poll below because it appears only after the click.
        QVERIFY(!view()->embedWidget(model()->row(clip).key));
        const std::optional<QPoint> play = pointOf(clip, RowHit::Kind::VideoPlay);
        QVERIFY(play);
        click(*play);
        QVERIFY(waitUntil([&] { return qobject_cast<VideoMessageCard*>(view()->embedWidget(model()->row(clip).key)); }, 5000));
        room_->resize(600, 800);
        settle();
        view()->scrollToKey(model()->row(seven).key);
        shoot(room_.get(), QStringLiteral("bodies-600-albums"));
        view()->scrollToKey(model()->row(rowOfBody(QStringLiteral("Invoice 2026-031"))).key);
        shoot(room_.get(), QStringLiteral("bodies-600-system"));
        view()->scrollToBottom();
        shoot(room_.get(), QStringLiteral("bodies-600-links"));
    }

    void gifMovesOnlyWhileInSight() {
        QVERIFY(openRoom(kLibraryRoom, 1280, 800));
        const int gif = rowOfName(QStringLiteral("party.gif"));
        QVERIFY(gif >= 0);
        QStringList moved;
        connect(&GifFrames::I(), &GifFrames::frameChanged, this, [&moved](const QString& url) { moved.append(url); });
        view()->scrollToKey(model()->row(gif).key);
        // Waiting for three frame changes shows that the animation keeps running, where a single
        // change could be just the first frame.
        QVERIFY(waitUntil([&] { return moved.size() >= 3; }, 8000));
        const QString url = moved.last();
        QVERIFY(url.endsWith(QLatin1String("party.gif")));
        QVERIFY(GifFrames::I().running(url));
        shoot(room_.get(), QStringLiteral("bodies-1280x800-gif"));
        // out of sight: the animation pauses
        view()->scrollToKey(model()->row(0).key);
        // Scrolling to the first row moves the picture out of view. The pause is awaited rather
        // than checked at once, as it need not happen within the scroll call.
        QVERIFY(waitUntil([&] { return !GifFrames::I().running(url); }, 5000));
    }

    void gatedPicturesLoadAfterAClick() {
        QVERIFY(openRoom(kFieldRoom, 1000, 700));
        const int photo = rowOfBody(QStringLiteral("Roof at the north corner"));
        QVERIFY(photo >= 0);
        const std::optional<QPoint> gate = pointOf(photo, RowHit::Kind::Gate);
        QVERIFY(gate);
        // one control while it waits: the placeholder's pill, no save button in the corner
        QVERIFY(!pointOf(photo, RowHit::Kind::Download));
        // the album of the same conversation is gated as a whole
        const int album = rowWhere([](const MessageListRow& r) { return r.album.size() == 2; });
        QVERIFY(album >= 0);
        QVERIFY(pointOf(album, RowHit::Kind::Gate));
        QVERIFY(!pointOf(album, RowHit::Kind::AlbumTile));
        shoot(room_.get(), QStringLiteral("bodies-gated"));
        settle();
        // Read aloud as the placeholder's "Download" with the size, not as a picture.
        QVERIFY(model()->data(model()->index(photo), Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Download")));
        QVERIFY(model()->data(model()->index(album), Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Download")));
        // The row has been on screen and painted by now, so a count of zero shows that display
        // alone does not fetch the picture.
        QCOMPARE(env_->server->media().fileRequests(QStringLiteral("photo-snow.png")), 0);
        // The searches in the album scrolled the list since the first lookup, so the old viewport
        // point may no longer lie on the photo's gate.
        const std::optional<QPoint> again = pointOf(photo, RowHit::Kind::Gate);
        QVERIFY(again);
        click(*again);
        QVERIFY(waitUntil([&] { return pointOf(photo, RowHit::Kind::OpenMedia).has_value(); }, 5000));
        QVERIFY(pointOf(photo, RowHit::Kind::Download));
        QVERIFY(waitUntil([&] { return env_->server->media().fileRequests(QStringLiteral("photo-snow.png")) > 0; }, 8000));
        // the album's one placeholder loads every tile
        const std::optional<QPoint> albumGate = pointOf(album, RowHit::Kind::Gate);
        QVERIFY(albumGate);
        click(*albumGate);
        // Index 1 is the second tile, so one click must have opened more than the first picture.
        QVERIFY(waitUntil([&] { return pointOf(album, RowHit::Kind::AlbumTile, 1).has_value(); }, 5000));
        shoot(room_.get(), QStringLiteral("bodies-gated-opened"));
    }

    // The conversation paints gated media exactly as the placeholder component draws itself:
    // its light gradient, slate glyph and pill, for photos, videos and album tiles alike.
    void gatePaintsThePlaceholdersLook_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QSize>("box");
        QTest::newRow("photo") << "image" << qint64(0) << "" << QSize(220, 200);
        QTest::newRow("video") << "videocam" << qint64(2'500'000) << "1:05" << QSize(250, 160);
        QTest::newRow("album tile") << "image" << qint64(5000) << "" << QSize(120, 120);
    }
    void gatePaintsThePlaceholdersLook() {
        QFETCH(QString, icon);
        QFETCH(qint64, size);
        QFETCH(QString, extra);
        QFETCH(QSize, box);
        // The component is built with the same size, icon and extra text that paintMediaGate
        // receives below. Its empty callback is never needed, because nothing is clicked.
        BlurredMediaPlaceholder component(QString(), [] {}, box.width(), box.height(), size, icon, extra);
        component.resize(box);
        const QImage expected = component.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The grabbed image is measured in device pixels. On a screen with ratio 2 the 220 by 200
        // box gives 440 by 400 pixels, and setting the same ratio on this image lets the painter
        // keep using the logical box.
        QImage painted(expected.size(), QImage::Format_ARGB32_Premultiplied);
        painted.setDevicePixelRatio(expected.devicePixelRatio());
        // A new QImage holds undefined pixels, so it must be filled before an exact comparison.
        painted.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is compared and read.
            QPainter p(&painted);
            paintMediaGate(p, QRectF(QPointF(0, 0), QSizeF(box)), QString(), size, icon, extra);
        }
        QCOMPARE(painted, expected);
        // Light, not a dark slate box.
        QVERIFY(QColor(painted.pixel(2, 2)).lightness() > 190);
        QCOMPARE(component.objectName(), QStringLiteral("media-not-downloaded"));
        QCOMPARE(component.accessibleName(), QStringLiteral("Download"));
    }

    void voiceNoteIsFetchedOnceAndPlays() {
        // Installed before the room opens, so that the player made for the note is the fake one.
        // cleanup uninstalls it.
        FakeAudioPlayer::install();
        QVERIFY(openRoom(kLibraryRoom, 1000, 700));
        const int note = rowOfName(QStringLiteral("voice-note.ogg"));
        QVERIFY(note >= 0);
        const std::optional<QPoint> button = pointOf(note, RowHit::Kind::AudioPlay);
        QVERIFY(button);
        click(*button);
        QVERIFY(waitUntil([] { return !FakeAudioPlayer::players().isEmpty() && FakeAudioPlayer::players().first()->plays == 1; }, 8000));
        FakeAudioPlayer* player = FakeAudioPlayer::players().first();
        // A local source shows that the note was downloaded first and is not streamed. The count
        // below uses demo-tone.ogg, the file the server delivers, while the row carries the name
        // voice-note.ogg.
        QVERIFY(player->source_.isLocalFile());
        QCOMPARE(env_->server->media().fileRequests(QStringLiteral("demo-tone.ogg")), 1);
        AudioBubble* bubble = view()->audioBubble(model()->row(note).key);
        QVERIFY(bubble && bubble->playing());
        click(*pointOf(note, RowHit::Kind::AudioPlay));  // pause
        QVERIFY(!bubble->playing());
        click(*pointOf(note, RowHit::Kind::AudioPlay));  // resume, no new download
        QVERIFY(bubble->playing());
        const std::optional<QPoint> speed = pointOf(note, RowHit::Kind::AudioSpeed);
        QVERIFY(speed);
        click(*speed);
        QCOMPARE(player->rate, 1.5);
        // a drag along the waveform follows the pointer, without swiping the row
        QVERIFY(bubble->duration() > 0);
        const QRect r = view()->visualRect(note);
        QList<QPoint> wave;
        // Takes at most one point per pixel column, which leaves the list ordered from left to
        // right. An index into it therefore stands for a place along the waveform: with 200
        // columns, 200 * 3 / 4 = 150 is three quarters of the way.
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); y += 2)
                if (view()->hitTest(QPoint(x, y)).kind == RowHit::Kind::AudioSeek) {
                    wave.append(QPoint(x, y));
                    break;
                }
        QVERIFY(wave.size() > 20);
        QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, wave.first());
        const QPoint to = wave.at(wave.size() * 3 / 4);
        // The event is built by hand so that it names the left button as held, which makes it a
        // drag rather than a hover. The button field itself is NoButton, since a move changes no
        // button.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view()->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(view()->viewport(), &move);
        const qint64 dragged = bubble->position();
        QVERIFY(dragged > bubble->duration() / 2);
        QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, to);
        // Releasing at the same point must leave the position where the drag put it.
        QCOMPARE(bubble->position(), dragged);
        settle();
        // Pausing, resuming, changing the speed and seeking have all happened by now, and none of
        // them may fetch the file again.
        QCOMPARE(env_->server->media().fileRequests(QStringLiteral("demo-tone.ogg")), 1);
        shoot(room_.get(), QStringLiteral("bodies-voice-notes"));
    }

    void podcastLinkPlaysInAVoiceNotePlayer() {
        FakeAudioPlayer::install();
        QVERIFY(openRoom(kLibraryRoom, 1000, 700));
        const int row = rowOfBody(QStringLiteral("Episode 7 of the podcast"));
        QVERIFY(row >= 0);
        view()->scrollToKey(model()->row(row).key);
        LinkMediaCard* card = nullptr;
        // The card exists only once the link's preview has arrived, so each poll settles the view
        // and looks the widget up afresh.
        QVERIFY(waitUntil([&] {
            settle();
            card = qobject_cast<LinkMediaCard*>(view()->embedWidget(model()->row(row).key));
            return card != nullptr;
        }, 8000));
        auto* player = qobject_cast<AudioBubbleView*>(card->audioPlayer());
        QVERIFY(player);
        AudioBubble* bubble = player->bubble();
        QTest::mouseClick(player, Qt::LeftButton, {}, bubble->buttonRect().center().toPoint());
        QVERIFY(waitUntil([&] { return bubble->playing(); }, 8000));
        FakeAudioPlayer* fake = FakeAudioPlayer::players().last();
        QCOMPARE(bubble->duration(), 3000);  // known from the preview
        // dragging along the waveform moves the position with the pointer
        const QRectF wave = bubble->waveRect();
        // A fifth of the wave's width should give 0.2 * 3000 = 600 ms, and three quarters 2250 ms.
        // The tolerance of 60 ms absorbs the rounding to whole pixels: on a wave 200 pixels wide,
        // one pixel is 15 ms.
        const QPoint from(int(wave.left() + wave.width() * 0.2), int(wave.center().y()));
        const QPoint to(int(wave.left() + wave.width() * 0.75), int(wave.center().y()));
        QTest::mousePress(player, Qt::LeftButton, {}, from);
        QVERIFY(qAbs(bubble->position() - 600) <= 60);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), player->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(player, &move);
        QTest::mouseRelease(player, Qt::LeftButton, {}, to);
        QVERIFY(qAbs(bubble->position() - 2250) <= 60);
        QVERIFY(!fake->seeks.isEmpty());
        // The last seek must equal the position shown, so the player really moved and not just the
        // drawing.
        QCOMPARE(fake->seeks.last(), bubble->position());
        shoot(room_.get(), QStringLiteral("bodies-podcast-link"));
    }

    void dangerFileAsksBeforeTheViewer() {
        QList<PageArgs> opened;
        // Replaces the page for this route with an empty widget and records its arguments, so the
        // test can tell whether and with what the viewer would open. cleanup resets the routes.
        Routes::setPageBuilder(QStringLiteral("attachment"), [&opened](const PageArgs& a) -> QWidget* {
            opened.append(a);
            return new QWidget;
        });
        QVERIFY(openRoom(kLibraryRoom, 1000, 700));
        const int row = rowOfBody(QStringLiteral("Careful with this one"));
        QVERIFY(row >= 0);
        const std::optional<QPoint> card = pointOf(row, RowHit::Kind::FileOpen);
        QVERIFY(card);
        click(*card);
        ScanDialogContent* question = nullptr;
        QVERIFY(waitUntil([&] { return (question = room_->window()->findChild<ScanDialogContent*>()) != nullptr; }, 5000));
        settle();
        QVERIFY(opened.isEmpty());  // nothing opens behind the question
        // Emits the dialog's own signal in place of a click on its button. Only after this answer
        // may the page be built, and its arguments must then carry the acknowledgement.
        emit question->answered(true);
        QVERIFY(waitUntil([&] { return !opened.isEmpty(); }, 5000));
        QVERIFY(opened.first().text.contains(QStringLiteral("ack=1")));
        QCOMPARE(opened.first().label, QStringLiteral("macro-report.docm"));
    }

    void albumViewerPagesThroughEveryPhoto() {
        MediaAutoDownload::I().apply(QJsonObject{{"conversations", QJsonObject{{"204", "on"}}}});
        QVERIFY(openRoom(kLibraryRoom, 1000, 700));
        const int seven = rowWhere([](const MessageListRow& r) { return r.album.size() == 7; });
        const QList<Message> album = model()->row(seven).album;
        QList<Message> replied, forwarded;
        AlbumViewerScreen viewer(album, 3, [&](const Message& m) { replied.append(m); },
                                 [&](const Message& m) { forwarded.append(m); }, {});
        viewer.resize(1000, 700);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // Pages count from 0 and the title from 1, so page 3 reads "4 of 7". The ends follow from
        // this: page 6 has no next button and page 0 no previous one.
        QCOMPARE(viewer.title(), QStringLiteral("4 of 7"));
        QVERIFY(viewer.previousShown() && viewer.nextShown());
        viewer.pager()->goTo(6, false);
        QCOMPARE(viewer.title(), QStringLiteral("7 of 7"));
        QVERIFY(viewer.previousShown() && !viewer.nextShown());
        viewer.pager()->goTo(0, false);
        QVERIFY(!viewer.previousShown() && viewer.nextShown());
        QTest::keyClick(&viewer, Qt::Key_Right);
        QVERIFY(waitUntil([&] { return viewer.page() == 1; }, 3000));
        viewer.pager()->setZoom(9);
        // A zoom of 9 is cut to the upper limit of 5.
        QCOMPARE(viewer.pager()->zoom(), 5.0);
        viewer.forward();
        // Forwarding leaves the viewer open, whereas replying further down emits closed exactly
        // once.
        QVERIFY(viewer.isVisible());
        QCOMPARE(forwarded.size(), 1);
        QVERIFY(waitUntil([&] { return env_->server->media().fileRequests(QStringLiteral("photo-beach.png")) > 0; }, 8000));
        settle();
        viewer.pager()->setZoom(1);
        shoot(&viewer, QStringLiteral("bodies-album-viewer"));
        viewer.resize(600, 700);
        settle();
        // Page 1 has a neighbour on both sides, so here the buttons are missing because of the
        // narrow width and not because of the position.
        QVERIFY(!viewer.previousShown() && !viewer.nextShown());
        int closed = 0;
        connect(&viewer, &AlbumViewerScreen::closed, this, [&closed] { ++closed; });
        viewer.reply();
        QCOMPARE(closed, 1);
        QCOMPARE(replied.size(), 1);
        // The reply goes to the photo on display, which is page 1 since the Right key, and not to
        // photo 3 with which the viewer opened.
        QCOMPARE(replied.first().id(), album[1].id());
        AppLang::code().set(QStringLiteral("pt"));
        AlbumViewerScreen pt(album, 3, {}, {}, {});
        QCOMPARE(pt.title(), QStringLiteral("4 de 7"));
    }

    // A picture that cannot be decoded (random bytes named .png; a 20000 × 20000 PNG, above the
    // image reader's allocation limit) says so on its album page, with the ways to the file,
    // instead of a plain black page; the other pages show their pictures.
    // The bubble of such a picture shows the media stand-in with the file's name on the bubble's
    // colour (not an empty tile), once the picture has failed.
    void bubbleOfAPictureThatCannotBeShown_data() { addBrokenPictureRows(); }
    void bubbleOfAPictureThatCannotBeShown() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString broken = writeFile(dir, QStringLiteral("broken.png"), bytes);
        QVERIFY(!broken.isEmpty());
        QImage canvas(220, 160, QImage::Format_ARGB32_Premultiplied);
        bool done = false;
        // The picture is painted again on each poll until the call returns true. The canvas is
        // cleared every time, so nothing from an earlier attempt reaches the checks below.
        QVERIFY(waitUntil([&] {
            canvas.fill(Qt::transparent);
            QPainter p(&canvas);
            done = paintChainPicture(p, QRectF(0, 0, 220, 160), broken, false, broken, false, QStringLiteral("broken.png"), true);
            return done;
        }, 8000));
        QCOMPARE(canvas.pixelColor(4, 4), QColor(0xEF, 0xF6, 0xFF));  // the own bubble's stand-in
        // Counts strongly blue pixels in the band from y = 70 to 89, around the middle of the 160
        // pixel height. The background has red 0xEF = 239 and fails the limit of 120, and
        // transparent pixels have no blue, so neither is counted.
        int ink = 0;  // the name in blue across the middle
        for (int x = 0; x < canvas.width(); ++x)
            for (int y = 70; y < 90; ++y)
                if (canvas.pixelColor(x, y).blue() > 150 && canvas.pixelColor(x, y).red() < 120) ++ink;
        QVERIFY2(ink > 20, qPrintable(QString::number(ink)));
    }

    void albumViewerPageThatCannotBeShown_data() { addBrokenPictureRows(); }
    void albumViewerPageThatCannotBeShown() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString broken = writeFile(dir, QStringLiteral("broken.png"), bytes);
        QVERIFY(!broken.isEmpty());
        // Confirms first that Qt's own reader rejects the file. Otherwise the test could wait for
        // a failure notice that has no cause.
        QVERIFY(QImageReader(broken).read().isNull());
        const QString good = dir.filePath("good.png");
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(good));
        // Describes a picture of one's own that already lies on disk, so the viewer is given a
        // path and the demo server plays no part in loading it.
        auto photo = [](qint64 id, const QString& path) {
            MessageFields m;
            m.id = id;
            m.conversationId = kLibraryRoom;
            m.isMine = true;
            m.localPath = path;
            m.attachmentKind = QStringLiteral("image");
            m.attachmentName = QFileInfo(path).fileName();
            m.attachmentMime = QStringLiteral("image/png");
            return Message(m);
        };
        QList<QUrl> opened;
        AttachmentDownload::openUrl() = [&opened](const QUrl& url) {
            opened.append(url);
            return true;
        };
        // Opens on page 1, the broken picture, with the good one before it as page 0.
        AlbumViewerScreen viewer({photo(1, good), photo(2, broken)}, 1, {}, {}, {});
        viewer.resize(1000, 700);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        auto* failed = viewer.findChild<QWidget*>("album-viewer-failed");
        QVERIFY(failed);
        QVERIFY(waitUntil([failed] { return failed->isVisible(); }, 8000));
        QCOMPARE(failed->findChild<QLabel*>("album-viewer-failed-text")->text(), QStringLiteral("Could not load the image."));
        auto* download = failed->findChild<QAbstractButton*>("album-viewer-failed-download");
        auto* open = failed->findChild<QAbstractButton*>("album-viewer-failed-open");
        QVERIFY(download && download->isVisible() && open && open->isVisible());
        QCOMPARE(open->text(), QStringLiteral("Open with system app"));
        QTest::mouseClick(open, Qt::LeftButton);
        QVERIFY(waitUntil([&opened] { return !opened.isEmpty(); }, 5000));
        QCOMPARE(QFileInfo(opened.first().toLocalFile()).fileName(), QStringLiteral("broken.png"));
        // The first word of the data row's name ends the file name, giving "random" and "20000",
        // so the second row does not overwrite the first one's image.
        shoot(&viewer, QStringLiteral("bodies-album-viewer-broken-") + QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0));
        // The good picture's page shows it, without the notice.
        viewer.pager()->goTo(0, false);
        // The same notice widget is checked again, so this shows that it is hidden once a picture
        // that loads is on display.
        QVERIFY(waitUntil([&] { return !failed->isVisible(); }, 5000));
        AttachmentDownload::resetForTest();
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included after the class
// definition, where the type is complete.
QUILTA_TEST(ChatBodiesTest)
#include "test_chat_bodies.moc"
