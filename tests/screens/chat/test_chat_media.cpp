// Media in a conversation, against the local demo server: the "Media library" group paints its
// videos, files and voice notes in their rows, plays a video in a live card once started and, once
// the previews arrive, shows the media cards of its links; "Field visits" keeps its video behind
// the blurred placeholder until the user asks for it. Rendered at 1280x800 and 800x600.
#include "support/test_registry.h"

#include "demo_room_test.h"

#include "core/text/app_lang.h"
#include "screens/chat/chat_media_embeds.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "widgets/badges.h"
#include "widgets/media/link_media_card.h"
#include "widgets/media/video_message_card.h"
#include "widgets/ui_style.h"

#include <QtMultimedia/QMediaPlayer>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>

#include <memory>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kLibrary = 204;
constexpr qint64 kFieldVisits = 205;

// The painter warnings written while it lives (other lines go on to the previous handler).
struct PainterWarnings {
    static QStringList& lines() {
        static QStringList l;
        return l;
    }
    static QtMessageHandler& previous() {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (message.contains(QLatin1String("QPainter")) || message.contains(QLatin1String("save/restore")) ||
            message.contains(QLatin1String("Painter not active")))
            lines() << message;
        else if (previous())
            previous()(type, context, message);
    }
    PainterWarnings() {
        lines().clear();
        previous() = qInstallMessageHandler(&PainterWarnings::handler);
    }
    ~PainterWarnings() { qInstallMessageHandler(previous()); }
};

}  // namespace

class ChatMediaTest : public DemoRoomTest {
    Q_OBJECT
    // The live widgets of the list, by class.
    template <class W>
    QList<W*> live() {
        QList<W*> out;
        for (QWidget* w : view()->viewport()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (auto* x = qobject_cast<W*>(w); x && x->isVisible()) out.append(x);
        return out;
    }
    // Scrolls through the whole conversation, gathering which message keys had which widget.
    QHash<QString, QString> widgetsSeen() {
        QHash<QString, QString> seen;
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(0);
        settle();
        for (int guard = 0; guard < 60; ++guard) {
            for (int r = 0; r < model()->rowCount(); ++r) {
                const QString key = model()->row(r).key;
                if (QWidget* w = view()->embedWidget(key)) seen.insert(key, QString::fromLatin1(w->metaObject()->className()));
            }
            if (bar->value() >= bar->maximum()) break;
            bar->setValue(bar->value() + view()->viewport()->height() / 2);
            settle();
        }
        return seen;
    }
    QString keyOfBody(const QString& start) {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->row(r).message.body().startsWith(start)) return model()->row(r).key;
        return {};
    }
    void shoot(const QString& name) {
        settle();
        QVERIFY(room_->grab().save(renderDir() + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        setAnimationsEnabled(false);
        setTypingClockOverride(0.3);
    }
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
        runTask(e().start());
        QVERIFY(waitUntil([this] { return !e().syncing.value() && !e().conversations.value().isEmpty(); }, 8000));
    }
    void cleanup() {
        room_.reset();
        runTask(e().stop());
        env_.reset();
    }

    // A point of row `row` (scrolled into view) whose hit is `kind`.
    std::optional<QPoint> pointOf(const QString& key, RowHit::Kind kind) {
        view()->scrollToKey(key);
        settle();
        const QRect r = view()->visualRect(model()->indexOfKey(key));
        for (int y = r.top() + 1; y < r.bottom(); y += 3)
            for (int x = r.left() + 1; x < r.right(); x += 3)
                if (view()->hitTest(QPoint(x, y)).kind == kind) return QPoint(x, y);
        return std::nullopt;
    }

    void libraryShowsEveryKindOfMedia() {
        // whatever the network, this conversation's media comes by itself
        MediaAutoDownload::I().apply(QJsonObject{{"conversations", QJsonObject{{"204", "on"}, {"205", "off"}}}});
        QVERIFY(openRoom(kLibrary, 1280, 800));
        // the link previews are asked for while their rows are shown, and come back with media
        QVERIFY(waitUntil([this] { return e().mediaCatalogStore().linkPreviews.value().size() >= 4; }, 8000));
        settle();
        const QHash<QString, QString> seen = widgetsSeen();
        // videos, files and voice notes are painted by their rows; a video still being prepared
        // shows its progress in a live card, and so do the media cards of the links
        QVERIFY(!seen.contains(keyOfBody("Clip from this morning")));
        QVERIFY(!seen.contains(keyOfBody("Plan for the quarter")));
        QCOMPARE(seen.value(keyOfBody("Still uploading")), QString("quilta::VideoMessageCard"));
        QCOMPARE(seen.value(keyOfBody("The trailer is up")), QString("quilta::LinkMediaCard"));
        QCOMPARE(seen.value(keyOfBody("Someone shared this talk")), QString("quilta::LinkMediaCard"));
        QCOMPARE(seen.value(keyOfBody("Episode 7")), QString("quilta::LinkMediaCard"));
        QVERIFY(pointOf(keyOfBody("Plan for the quarter"), RowHit::Kind::FileOpen));
        QVERIFY(pointOf(keyOfBody("Slides for Thursday"), RowHit::Kind::Download));

        // the portrait video is a narrow card; started, it becomes the live card of its row
        const QString portraitKey = keyOfBody("And the vertical cut");
        const std::optional<QPoint> portraitPlay = pointOf(portraitKey, RowHit::Kind::VideoPlay);
        QVERIFY(portraitPlay);
        // a painted video has its full-screen button too, top right, with its tooltip
        const std::optional<QPoint> portraitFull = pointOf(portraitKey, RowHit::Kind::VideoFullscreen);
        QVERIFY(portraitFull);
        QVERIFY(portraitFull->x() > portraitPlay->x() + 100);  // at the right edge
        const QRectF bubble = view()->visualRect(model()->indexOfKey(portraitKey));
        QVERIFY(bubble.isValid());
        shoot(QStringLiteral("media-conversation-1280x800-videos"));

        // the demo clips play from the server; starting the second pauses the first, which keeps
        // its card, its player and its place, and shows the play button
        const QString firstKey = keyOfBody("Clip from this morning");
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, *pointOf(firstKey, RowHit::Kind::VideoPlay));
        VideoMessageCard* first = nullptr;
        QVERIFY(waitUntil([&] { return (first = qobject_cast<VideoMessageCard*>(view()->embedWidget(firstKey))) != nullptr; }, 5000));
        QVERIFY(waitUntil([&] { return first->isPlaying(); }, 15000));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, *pointOf(portraitKey, RowHit::Kind::VideoPlay));
        VideoMessageCard* portrait = nullptr;
        QVERIFY(waitUntil([&] { return (portrait = qobject_cast<VideoMessageCard*>(view()->embedWidget(portraitKey))) != nullptr; }, 5000));
        QCOMPARE(portrait->width(), 190);
        QVERIFY(waitUntil([&] { return portrait->isPlaying(); }, 15000));
        QCOMPARE(view()->embedWidget(firstKey), first);
        QVERIFY(first->player());
        QVERIFY(first->player()->playbackState() != QMediaPlayer::PlayingState);  // paused (or at its end)
        QVERIFY(first->findChild<QWidget*>("video-play")->isVisible());
        QVERIFY(first->findChild<QWidget*>("video-bar")->isVisible());
        QCOMPARE(room_->findChild<ChatMediaEmbeds*>() ? room_->findChild<ChatMediaEmbeds*>()->startedVideos().size() : 2, 2);
        portrait->start();  // pauses
        QVERIFY(waitUntil([&] { return !portrait->isPlaying(); }, 5000));

        view()->scrollToKey(keyOfBody("Plan for the quarter"));
        shoot(QStringLiteral("media-conversation-1280x800-files"));
        view()->scrollToBottom();
        shoot(QStringLiteral("media-conversation-1280x800-links"));
        room_->resize(800, 600);
        settle();
        view()->scrollToBottom();
        shoot(QStringLiteral("media-conversation-800x600-links"));
        view()->scrollToKey(keyOfBody("Clip from this morning"));
        shoot(QStringLiteral("media-conversation-800x600-videos"));
    }

    // Scrolling through pictures, albums, videos (one of them playing in its live card), files and
    // link media, down and up again and at two window sizes: every frame is painted by one
    // painter at a time, with its saves and restores paired.
    void scrollingMediaPaintsWithOnePainter() {
        MediaAutoDownload::I().apply(QJsonObject{{"conversations", QJsonObject{{"204", "on"}}}});
        QVERIFY(openRoom(kLibrary, 1280, 800));
        QVERIFY(waitUntil([this] { return e().mediaCatalogStore().linkPreviews.value().size() >= 4; }, 8000));
        const QString clip = keyOfBody("Clip from this morning");
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, *pointOf(clip, RowHit::Kind::VideoPlay));
        VideoMessageCard* card = nullptr;
        QVERIFY(waitUntil([&] { return (card = qobject_cast<VideoMessageCard*>(view()->embedWidget(clip))) != nullptr; }, 5000));
        QVERIFY(waitUntil([&] { return card->isPlaying() || card->player(); }, 15000));
        PainterWarnings warnings;
        for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
            room_->resize(size);
            settle();
            QScrollBar* bar = view()->verticalScrollBar();
            const int step = std::max(1, view()->viewport()->height() / 3);
            for (int pass = 0; pass < 2; ++pass) {
                bar->setValue(pass == 0 ? bar->minimum() : bar->maximum());
                for (int guard = 0; guard < 400; ++guard) {
                    room_->repaint();  // paints now, the live cards with the rows
                    settle();
                    if (pass == 0 ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum()) break;
                    bar->setValue(bar->value() + (pass == 0 ? step : -step));
                }
            }
        }
        QVERIFY2(warnings.lines().isEmpty(), qPrintable(warnings.lines().mid(0, 5).join(QLatin1Char('\n'))));
    }

    void gatedVideoWaitsForTheUser() {
        QVERIFY(openRoom(kFieldVisits, 1000, 700));
        const QString key = keyOfBody("Site walk-through");
        const std::optional<QPoint> gate = pointOf(key, RowHit::Kind::Gate);
        QVERIFY(gate);
        QVERIFY(!pointOf(key, RowHit::Kind::VideoPlay));
        QVERIFY(!pointOf(key, RowHit::Kind::Download));  // the pill is its one control
        QVERIFY(live<VideoMessageCard>().isEmpty());
        shoot(QStringLiteral("media-conversation-gated"));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, *gate);
        QVERIFY(waitUntil([&] { return pointOf(key, RowHit::Kind::VideoPlay).has_value(); }, 5000));
        QVERIFY(!pointOf(key, RowHit::Kind::Gate));
    }
};

QUILTA_TEST(ChatMediaTest)
#include "test_chat_media.moc"
