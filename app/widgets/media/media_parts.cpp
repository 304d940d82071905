/*
 * Holds the shared playback functions and the small painted widgets of the media views. Players
 * are plain QMediaPlayer objects; what waits on them (an opening, a seek, a copy being fetched) is
 * kept in dynamic properties on the player, so free functions and coroutines can find it again
 * after a suspension. Files that cannot be played or moved in over HTTP are fetched first and
 * played from the local copy. The widgets share one spinner phase, run their repaint timers only
 * while something turns, and PlayerBar sends its seeks through seekMedia().
 */
#include "widgets/media/media_parts.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_files.h"
#include "core/media/video_facts.h"
#include "widgets/icons.h"
#include "widgets/media/video_frame_image.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaMetaData>
#include <QtMultimedia/QMediaTimeRange>
#include <QtMultimedia/QVideoSink>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace quilta {

namespace {

// The one player that holds the floor in this process. The QPointer turns null when that player is
// deleted, so current() does not return a dangling pointer.
QPointer<QMediaPlayer>& onePlayerSlot() {
    static QPointer<QMediaPlayer> slot;
    return slot;
}

// While a value is set here, arcs are painted in that fixed phase and the widgets do not start
// their timers.
std::optional<double>& stillPhaseSlot() {
    static std::optional<double> phase;
    return phase;
}

// One shared clock for every turning arc, so spinners of one view turn together.
double spinnerPhaseNow() {
    if (stillPhaseSlot()) return *stillPhaseSlot();
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    // One cycle lasts 1333 ms and the result stays in [0, 1): 2000 ms after the first call it is
    // about 0.5.
    return std::fmod(clock.elapsed() / 1333.0, 1.0);
}

constexpr int kSpinnerFrameMs = 16;

// The ticket of the local copy a player waits for (openMediaSource).
constexpr const char* kOpening = "quiltaOpeningSource";

}  // namespace

// ---- OnePlayer and players ---------------------------------------------------------------------

void OnePlayer::claim(QMediaPlayer* player) {
    QPointer<QMediaPlayer>& slot = onePlayerSlot();
    // Claiming again with the same player leaves it running. A former player that is paused or
    // stopped is not touched; it only loses the slot.
    if (slot && slot != player && slot->playbackState() == QMediaPlayer::PlayingState) slot->pause();
    slot = player;
}

QMediaPlayer* OnePlayer::current() { return onePlayerSlot(); }

void OnePlayer::release(QMediaPlayer* player) {
    QPointer<QMediaPlayer>& slot = onePlayerSlot();
    // Only the holder empties the slot, so releasing an older player does not take it from the one
    // that claimed it since.
    if (player && slot == player) slot = nullptr;
}

QMediaPlayer* createMediaPlayer(QObject* parent, bool video) {
    auto* player = new QMediaPlayer(parent);
    // The audio output and the sink are children of the player and are deleted with it, so the
    // caller looks after one object.
    player->setAudioOutput(new QAudioOutput(player));
    if (video) player->setVideoSink(new QVideoSink(player));
    return player;
}

// How long a network player still opening may take before it is taken down anyway.
constexpr int kReleaseOpeningLimitMs = 15000;

void releaseMediaPlayer(QMediaPlayer* player, const QObject* listener) {
    if (!player) return;
    OnePlayer::release(player);
    player->setProperty(kOpening, QVariant());  // a local copy still being fetched is not put in
    if (listener) {
        // The listener is cut off before anything else happens to the player, so the pause and the
        // emptied source below do not call back into an object that may be half destroyed.
        QObject::disconnect(player, nullptr, listener, nullptr);
        if (QVideoSink* sink = player->videoSink()) QObject::disconnect(sink, nullptr, listener, nullptr);
    }
    // The owner is often going away right now (a card scrolled out, a page closed), and its
    // children with it; a player deleted there would take its pipeline down inside that
    // destructor, or inside one of its own signals when a failure released it. The application
    // keeps it until the event loop runs the teardown: an empty source brings the pipeline to a
    // stop and joins its threads (without the seek that stop() adds, which an Ogg stream read
    // over HTTP never finished), and only then is the player deleted.
    player->setParent(QCoreApplication::instance());
    // The call is queued with the player as its context: it runs from the event loop, and is
    // dropped should the player be deleted before that.
    const auto teardown = [player] {
        QMetaObject::invokeMethod(
            player,
            [player] {
                player->setSource(QUrl());
                player->deleteLater();
            },
            Qt::QueuedConnection);
    };
    // A network source still opening is neither paused nor stopped now: GStreamer's HTTP element
    // crashes in its own thread when its pipeline is flushed or stopped while it connects or
    // reads the first bytes. It is muted, and taken down once it has opened or failed (or after
    // a limit).
    const bool opening = player->mediaStatus() == QMediaPlayer::LoadingMedia;
    // The prefix covers both http and https. Local files and players that are no longer loading
    // skip this branch and are torn down without waiting.
    if (opening && player->source().scheme().startsWith(QLatin1String("http"))) {
        if (QAudioOutput* out = player->audioOutput()) out->setMuted(true);
        // The waiter owns both the status connection and the timer. When it goes, whichever of the
        // two has not fired goes with it.
        auto* waiter = new QObject(player);
        const auto finish = [waiter, teardown] {
            // The status signal and the timer can both arrive here, and deleteLater() leaves the
            // waiter alive for a moment, so the flag lets only the first one through. A source
            // that loads after 2 s is taken down then, not again at 15 s.
            if (waiter->property("done").toBool()) return;
            waiter->setProperty("done", true);
            waiter->deleteLater();
            teardown();
        };
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, waiter, [finish](QMediaPlayer::MediaStatus status) {
            if (status != QMediaPlayer::LoadingMedia) finish();
        });
        QTimer::singleShot(kReleaseOpeningLimitMs, waiter, finish);
        return;
    }
    // A playing player falls silent at once.
    if (player->playbackState() == QMediaPlayer::PlayingState) player->pause();
    teardown();
}

namespace {

// Target of a waiting seek in milliseconds, stored on the player. An invalid QVariant means that
// no seek waits; storing one removes the property.
constexpr const char* kPendingSeek = "quiltaPendingSeek";
// Marks a player whose stream is being fetched for a seek, so that further seeks do not start a
// second fetch.
constexpr const char* kCopying = "quiltaCopyingForSeek";

// Opens the player's source afresh (at its start, stopped). A seek that waits for the reopened
// source is dropped by a later reopen or by any other seek.
void reopenSource(QMediaPlayer* player) {
    // Read first, because source() is empty once the player has been emptied. The empty source in
    // between makes setting the same address a real change that loads it again.
    const QUrl source = player->source();
    player->setProperty(kPendingSeek, QVariant());
    player->setSource(QUrl());
    player->setSource(source);
}

bool atEnd(const QMediaPlayer* player) { return player->mediaStatus() == QMediaPlayer::EndOfMedia; }

// A file read over HTTP, not a playlist of a live or adaptive stream.
bool streamedFile(const QMediaPlayer* player) {
    // The ending is looked for in the path, so a query behind the name does not hide a playlist.
    const QUrl source = player->source();
    const QString scheme = source.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !source.path().endsWith(QLatin1String(".m3u8"), Qt::CaseInsensitive);
}

// Takes the waiting position once the player's source is loaded (a later seek replaces it).
void seekOnceLoaded(QMediaPlayer* player) {
    QPointer<QMediaPlayer> guard(player);
    // connect() returns its handle only after the lambda has been made, yet the lambda must
    // disconnect itself. Both share the handle through this pointer, which is filled in below.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto apply = [guard, connection] {
        if (!guard) return;
        const QMediaPlayer::MediaStatus status = guard->mediaStatus();
        // Runs at each status change until the media is loaded and its length is known; before
        // that the seek is left waiting.
        if (guard->duration() <= 0 || (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia))
            return;
        // Disconnected before the position is set, so status changes caused by the seek itself do
        // not run this a second time.
        QObject::disconnect(*connection);
        // The target is read now and not when the wait began, so the latest seek wins.
        const QVariant target = guard->property(kPendingSeek);
        guard->setProperty(kPendingSeek, QVariant());
        if (target.isValid()) guard->setPosition(target.toLongLong());
    };
    *connection = QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, apply, Qt::QueuedConnection);
}

// A file played over HTTP cannot be moved in: Qt's seek names an end time, which GStreamer's
// demuxers refuse while they read a stream. The file is fetched into the attachment cache
// once, the player goes on from that copy (playing or paused as it was) and takes the position
// there; every later seek is then a plain one.
QCoro::Task<void> seekInLocalCopy(QPointer<QMediaPlayer> player, QUrl source) {
    QString file;
    try {
        // An address that ends in a slash has no file name; the copy then gets a fixed one.
        const QString name = source.fileName().isEmpty() ? QStringLiteral("video") : source.fileName();
        file = co_await AttachmentFiles::fetch(source.toString(QUrl::FullyEncoded), name);
    } catch (...) {
        // A failed fetch is treated like an empty result and takes the fallback below instead of
        // leaving the coroutine as an exception.
        file.clear();
    }
    if (!player || player->source() != source) co_return;  // released, or given another source meanwhile
    player->setProperty(kCopying, QVariant());
    if (file.isEmpty()) {
        // No copy: the stream is asked as it is.
        const QVariant target = player->property(kPendingSeek);
        player->setProperty(kPendingSeek, QVariant());
        if (target.isValid()) player->setPosition(target.toLongLong());
        co_return;
    }
    // Playing state and target are read before the new source is set, because setSource() stops
    // playback. Reading the target only after the fetch also picks up seeks made while it ran.
    const bool playing = player->playbackState() == QMediaPlayer::PlayingState;
    const QVariant target = player->property(kPendingSeek);
    player->setSource(QUrl::fromLocalFile(file));
    player->setProperty(kPendingSeek, target);
    if (playing) player->play();
    else player->pause();  // loads the picture at the new place without playing on
    seekOnceLoaded(player);
}

}  // namespace

void playMedia(QMediaPlayer* player) {
    if (!player) return;
    // A finished player is opened afresh, so that play() starts again from the beginning.
    if (atEnd(player)) reopenSource(player);
    player->play();
}

// Takes one of three ways. A stream stores the target and continues from a local copy, a loaded
// source that is not at its end is moved at once, and a finished or reopening one gets the target
// after loading.
void seekMedia(QMediaPlayer* player, qint64 ms) {
    if (!player) return;
    // Only the lower bound is applied here; a target past the end goes to the player as it is.
    ms = std::max<qint64>(0, ms);
    if (streamedFile(player)) {
        // Stored before the check for a running fetch. With a seek to 30000 and another to 45000
        // while the file is on its way, the second only replaces the number and the copy starts at
        // 45000.
        player->setProperty(kPendingSeek, ms);
        if (!player->property(kCopying).isValid()) {
            player->setProperty(kCopying, true);
            fireAndForget(seekInLocalCopy(QPointer<QMediaPlayer>(player), player->source()));
        }
        return;
    }
    // A target that still waits also rules out the direct way: a plain setPosition() here would be
    // overridden when the older target is applied.
    if (!atEnd(player) && !player->property(kPendingSeek).isValid()) {
        player->setPosition(ms);
        return;
    }
    if (atEnd(player)) {
        reopenSource(player);
        player->pause();  // loads the picture at the new place without playing on
    }
    // Taken once the reopened source is loaded (a later seek replaces the target).
    const bool waiting = player->property(kPendingSeek).isValid();
    player->setProperty(kPendingSeek, ms);
    if (waiting) return;
    seekOnceLoaded(player);
}

void toggleMedia(QMediaPlayer* player) {
    if (!player) return;
    // Paused, stopped and finished players all go through playMedia(), which reopens a finished
    // one.
    if (player->playbackState() == QMediaPlayer::PlayingState) player->pause();
    else playMedia(player);
}

QUrl mediaSourceUrl(const QString& source) {
    if (source.startsWith(QLatin1String("http"))) return QUrl(source);
    // fromLocalFile() takes the text as a plain path, so characters such as # or % in a file name
    // are not read as parts of a URL.
    return QUrl::fromLocalFile(source);
}

// True for Ogg and Opus files behind HTTP, judged by the path's ending without regard to case or a
// query: a path ending in note.OGG counts, the same file on disk does not.
bool playsFromLocalCopy(const QUrl& source) {
    const QString scheme = source.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    const QString path = source.path();
    for (const char* ext : {".ogg", ".oga", ".opus"})
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
    return false;
}

// Opens a source directly, or by way of a fetched copy. Opened means the source was set, Failed
// that no copy could be had, and Dropped that the player went away or something newer took over
// during the fetch.
QCoro::Task<MediaOpening> openMediaSource(QPointer<QMediaPlayer> player, QUrl source) {
    if (!player) co_return MediaOpening::Dropped;
    if (!playsFromLocalCopy(source)) {
        // Removing the ticket makes an older fetch for this player give up when it returns.
        player->setProperty(kOpening, QVariant());
        player->setSource(source);
        co_return MediaOpening::Opened;
    }
    // A later opening of the same player, or a source set meanwhile, wins over this one.
    static quint64 openings = 0;
    // The counter is shared by all players and starts at 1. A removed property reads as 0, so it
    // cannot match a ticket.
    const quint64 ticket = ++openings;
    player->setProperty(kOpening, ticket);
    // Catches a source that was set directly on the player, which changes no ticket.
    const QUrl before = player->source();
    // no temporaries inside a co_await expression (GCC 12 may destroy them twice)
    const QString address = source.toString(QUrl::FullyEncoded);
    const QString name = source.fileName().isEmpty() ? QStringLiteral("audio.ogg") : source.fileName();
    QString file;
    try {
        file = co_await AttachmentFiles::fetch(address, name);
    } catch (const std::exception&) {
        file.clear();
    }
    // If one opening holds ticket 7 and a second one then takes 8, the first finds 8 on its return
    // and is dropped. releaseMediaPlayer() removes the ticket and has the same effect.
    if (!player || player->property(kOpening).toULongLong() != ticket || player->source() != before)
        co_return MediaOpening::Dropped;
    player->setProperty(kOpening, QVariant());
    // The player keeps the source it had; only the caller learns of the failure.
    if (file.isEmpty()) co_return MediaOpening::Failed;
    player->setSource(QUrl::fromLocalFile(file));
    co_return MediaOpening::Opened;
}

std::optional<double> playerAspectRatio(const QMediaPlayer* player) {
    if (!player) return std::nullopt;
    QSize size;
    // The sink knows the size once a picture has arrived; until then the metadata may already name
    // it. 1920 by 1080 gives about 1.78.
    if (const QVideoSink* sink = player->videoSink()) size = sink->videoSize();
    if (size.isEmpty()) size = player->metaData().value(QMediaMetaData::Resolution).toSize();
    // isEmpty() is true when either side is zero or less, so the division below has a positive
    // divisor.
    if (size.isEmpty()) return std::nullopt;
    return double(size.width()) / double(size.height());
}

// ---- MediaSpinner ------------------------------------------------------------------------------

MediaSpinner::MediaSpinner(double diameter, double stroke, const QColor& color, QWidget* parent)
    : QWidget(parent), diameter_(diameter), stroke_(stroke), color_(color) {
    // Clicks go through to the widget underneath, so a spinner laid over a button does not block
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(kSpinnerFrameMs);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setFixedSize(sizeHint());
}

QSize MediaSpinner::sizeHint() const {
    const int d = int(std::ceil(diameter_));
    return {d, d};
}

// Timers that already run are not stopped; they repaint the same fixed picture. After a reset to
// no value, a widget turns again once its timer is next started, for example when it is shown.
void MediaSpinner::setStillPhase(std::optional<double> phase) { stillPhaseSlot() = phase; }

std::optional<double> MediaSpinner::stillPhase() { return stillPhaseSlot(); }

void MediaSpinner::paintArc(QPainter& p, const QRectF& box, double t, double stroke, const QColor& color) {
    // The arc breathes between 24 and 270 degrees: t = 0 gives 24, t = 0.5 gives 24 + 246 = 270,
    // and towards t = 1 it shrinks back to 24.
    const double sweep = 24 + 246 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * t));
    // Angles count counterclockwise from three o'clock, so the negative values turn the arc
    // clockwise while it grows and shrinks.
    const double start = -t * 540.0 - sweep / 2;
    QPen pen(color, stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawArc() takes sixteenths of a degree. The painter's pen and brush stay changed afterwards,
    // so a caller that paints on must set its own.
    p.drawArc(box, int(start * 16), int(-sweep * 16));
}

void MediaSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // Bounded by the widget's real size, so a spinner squeezed by its parent shrinks and stays
    // round. The box is then inset by half a stroke to keep the pen inside.
    const double e = std::min<double>({diameter_, double(width()), double(height())});
    const double h = stroke_ / 2;
    const QRectF box((width() - e) / 2 + h, (height() - e) / 2 + h, e - stroke_, e - stroke_);
    paintArc(p, box, spinnerPhaseNow(), stroke_, color_);
}

void MediaSpinner::showEvent(QShowEvent*) {
    if (!stillPhaseSlot()) timer_.start();
}

void MediaSpinner::hideEvent(QHideEvent*) { timer_.stop(); }

// ---- MediaBadge --------------------------------------------------------------------------------

namespace {
constexpr double kBadgePadX = 6;
constexpr double kBadgePadY = 2;
constexpr double kBadgeGap = 4;
QFont badgeFont() { return uiFont(11, 600); }
}  // namespace

MediaBadge::MediaBadge(const QString& text, QWidget* leading, QWidget* parent)
    : QWidget(parent), text_(text), leading_(leading) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The badge becomes the parent of the leading widget and therefore owns it.
    if (leading_) leading_->setParent(this);
    followTextScale(this);
    resize(sizeHint());
}

void MediaBadge::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // updateGeometry() tells a surrounding layout about the new size; resize() serves a badge that
    // is placed by hand, as in ProgressRing.
    updateGeometry();
    resize(sizeHint());
    update();
}

QSize MediaBadge::sizeHint() const {
    const QFont f = badgeFont();
    // Padding on both sides plus the text, and with a leading widget its width and a gap. A 30 px
    // text beside a 12 px widget gives 12 + 30 + 12 + 4 = 58.
    double w = kBadgePadX * 2 + textWidth(f, text_);
    double h = lineHeight(f);
    if (leading_) {
        const QSize l = leading_->sizeHint();
        w += l.width() + kBadgeGap;
        h = std::max<double>(h, l.height());
    }
    return {int(std::ceil(w)), int(std::ceil(h + kBadgePadY * 2))};
}

void MediaBadge::resizeEvent(QResizeEvent*) {
    if (!leading_) return;
    const QSize l = leading_->sizeHint();
    leading_->setGeometry(int(kBadgePadX), (height() - l.height()) / 2, l.width(), l.height());
}

void MediaBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(std::round(0.62 * 255))));
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    double x = kBadgePadX;
    // Must match the widths summed in sizeHint(), or the text would run under the leading widget
    // or be cut at the right.
    if (leading_) x += leading_->sizeHint().width() + kBadgeGap;
    p.setFont(badgeFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

// ---- ProgressRing ------------------------------------------------------------------------------

namespace {
constexpr double kRingStroke = 4;
constexpr double kRingBadgeGap = 4;
}  // namespace

ProgressRing::ProgressRing(double progress, const QString& label, QWidget* parent)
    : QWidget(parent), progress_(progress), badge_(new MediaBadge(label, nullptr, this)) {
    badge_->setObjectName(QStringLiteral("upload-ring-label"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timer_.setInterval(kSpinnerFrameMs);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    followTextScale(this);
    place();
}

void ProgressRing::setProgress(double progress) {
    if (progress == progress_) return;
    progress_ = progress;
    // A hidden ring does not start the timer here; showEvent() does it when the ring appears.
    if (isVisible() && indeterminate() && !stillPhaseSlot()) timer_.start();
    if (!indeterminate()) timer_.stop();
    update();
}

void ProgressRing::setLabel(const QString& label) {
    badge_->setText(label);
    updateGeometry();
    // A new text changes the badge's width but not its left edge, so it has to be centred again.
    place();
}

QString ProgressRing::label() const { return badge_->text(); }

QString ProgressRing::percentText() const {
    // Progress outside 0 to 1 is clamped before rounding: 1.2 reads 100%, 0.426 reads 43%.
    const double pct = std::clamp(progress_ * 100.0, 0.0, 100.0);
    return QString::number(qint64(std::round(pct))) + QLatin1Char('%');
}

QSize ProgressRing::sizeHint() const {
    const QSize b = badge_->sizeHint();
    // A label wider than the ring widens the whole widget; place() and paintEvent() then centre
    // badge and ring in that width.
    return {int(std::max<double>(kRing, b.width())), int(kRing + kRingBadgeGap + b.height())};
}

void ProgressRing::place() {
    const QSize b = badge_->sizeHint();
    badge_->setGeometry((width() - b.width()) / 2, int(kRing + kRingBadgeGap), b.width(), b.height());
}

void ProgressRing::resizeEvent(QResizeEvent*) { place(); }

void ProgressRing::showEvent(QShowEvent*) {
    if (indeterminate() && !stillPhaseSlot()) timer_.start();
}

void ProgressRing::hideEvent(QHideEvent*) { timer_.stop(); }

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF square((width() - kRing) / 2, 0, kRing, kRing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(std::round(0.35 * 255))));
    p.drawEllipse(square);
    // Inset by half the 4 px stroke plus 3, so 5 px per side, which leaves 3 px of the dark disc
    // visible outside the ring.
    const QRectF ring = square.adjusted(kRingStroke / 2 + 3, kRingStroke / 2 + 3, -kRingStroke / 2 - 3, -kRingStroke / 2 - 3);
    QPen track(QColor(255, 255, 255, int(std::round(0.30 * 255))), kRingStroke);
    p.setPen(track);
    p.drawEllipse(ring);
    if (indeterminate()) {
        MediaSpinner::paintArc(p, ring, spinnerPhaseNow(), kRingStroke, Qt::white);
    } else {
        QPen value(Qt::white, kRingStroke);
        value.setCapStyle(Qt::RoundCap);
        p.setPen(value);
        const double sweep = 360.0 * std::clamp(progress_, 0.0, 1.0);
        // Starts at twelve o'clock and runs clockwise: a progress of 0.25 gives a sweep of 90
        // degrees, passed as -1440.
        p.drawArc(ring, 90 * 16, int(-sweep * 16));
    }
    // Set again because both branches above leave their own pen behind. The percentage is drawn in
    // either mode.
    p.setPen(Qt::white);
    p.setFont(uiFont(12, 700));
    p.drawText(square, Qt::AlignCenter, percentText());
}

// ---- VideoPlaceholder --------------------------------------------------------------------------

VideoPlaceholder::VideoPlaceholder(bool showGlyph, QWidget* parent) : QWidget(parent), showGlyph_(showGlyph) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VideoPlaceholder::setShowGlyph(bool show) {
    if (show == showGlyph_) return;
    showGlyph_ = show;
    update();
}

void VideoPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // Runs from the top left to the bottom right corner of the current size, so the shading
    // follows a resize.
    QLinearGradient g(QPointF(0, 0), QPointF(width(), height()));
    g.setColorAt(0, QColor(0x33, 0x41, 0x55));
    g.setColorAt(1, QColor(0x0F, 0x17, 0x2A));
    p.fillRect(rect(), g);
    if (showGlyph_) {
        paintIcon(p, QRectF(rect()), QStringLiteral("videocam"), QColor(255, 255, 255, int(std::round(0.54 * 255))), 34);
    }
}

// ---- RoundGlyphButton --------------------------------------------------------------------------

RoundGlyphButton::RoundGlyphButton(double diameter, const QString& glyph, double glyphPx, const QColor& fill,
                                   QWidget* parent)
    : QAbstractButton(parent), diameter_(diameter), glyph_(glyph), glyphPx_(glyphPx), fill_(fill) {
    setCursor(Qt::PointingHandCursor);
    // A click does not take the keyboard focus away from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    timer_.setInterval(kSpinnerFrameMs);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setFixedSize(sizeHint());
}

void RoundGlyphButton::setGlyph(const QString& glyph) {
    if (glyph == glyph_) return;
    glyph_ = glyph;
    update();
}

void RoundGlyphButton::setBorder(double width, const QColor& color) {
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

// Nothing is repainted here; the new inset and stroke show with the next repaint.
void RoundGlyphButton::setSpinner(double inset, double stroke) {
    spinnerInset_ = inset;
    spinnerStroke_ = stroke;
}

void RoundGlyphButton::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    // A button made busy while hidden gets its timer from showEvent() instead.
    if (busy_ && isVisible() && !stillPhaseSlot()) timer_.start();
    if (!busy_) timer_.stop();
    update();
}

QSize RoundGlyphButton::sizeHint() const {
    const int d = int(std::ceil(diameter_));
    return {d, d};
}

void RoundGlyphButton::showEvent(QShowEvent*) {
    if (busy_ && !stillPhaseSlot()) timer_.start();
}

void RoundGlyphButton::hideEvent(QHideEvent*) { timer_.stop(); }

void RoundGlyphButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // Inset by half the border so that its outer half is not cut at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(borderWidth_ / 2, borderWidth_ / 2, -borderWidth_ / 2, -borderWidth_ / 2);
    p.setPen(borderWidth_ > 0 ? QPen(borderColor_, borderWidth_) : QPen(Qt::NoPen));
    p.setBrush(fill_);
    // With a fully transparent fill and no border only the glyph or the arc is painted.
    if (fill_.alpha() > 0 || borderWidth_ > 0) p.drawEllipse(circle);
    if (busy_) {
        const double h = spinnerStroke_ / 2;
        const QRectF box = QRectF(rect()).adjusted(spinnerInset_ + h, spinnerInset_ + h, -spinnerInset_ - h, -spinnerInset_ - h);
        MediaSpinner::paintArc(p, box, spinnerPhaseNow(), spinnerStroke_, Qt::white);
    } else {
        paintIcon(p, QRectF(rect()), glyph_, Qt::white, glyphPx_);
    }
}

// ---- VideoFrameView ----------------------------------------------------------------------------

VideoFrameView::VideoFrameView(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background of such a widget, so paintEvent() has to cover every pixel;
    // the black fill at its start does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoFrameView::setPlayer(QMediaPlayer* player) {
    if (player == player_) return;
    // The old sink is cut off and its picture dropped first, so no frame of the former player
    // shows up under the new one.
    disconnect(frameConnection_);
    player_ = player;
    frame_ = QVideoFrame();
    image_ = QImage();
    imageStale_ = false;
    // A player made without a sink would play its sound over a black picture.
    if (player_ && !player_->videoSink()) player_->setVideoSink(new QVideoSink(player_));
    if (player_ && player_->videoSink()) {
        frameConnection_ = connect(player_->videoSink(), &QVideoSink::videoFrameChanged, this, &VideoFrameView::takeFrame);
        // Takes the frame the sink already holds, because a paused player may send no new one.
        takeFrame(player_->videoSink()->videoFrame());
    }
    update();
}

void VideoFrameView::setFollowing(bool following) {
    if (following == following_) return;
    following_ = following;
    // While not following, the view keeps its last picture. Turning it on again catches up with
    // the current frame at once.
    if (following_ && player_ && player_->videoSink()) takeFrame(player_->videoSink()->videoFrame());
}

bool VideoFrameView::hasFrame() const { return frame_.isValid() || !image_.isNull(); }

void VideoFrameView::takeFrame(const QVideoFrame& frame) {
    // Invalid frames are ignored, so the last picture stays in place when a sink is emptied.
    if (!following_ || !frame.isValid()) return;
    frame_ = frame;
    imageStale_ = true;
    update();
}

void VideoFrameView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (imageStale_) {
        // Converted only when drawn: frames that arrive while nobody looks cost nothing.
        image_ = videoFrameImage(frame_);
        imageStale_ = false;
    }
    // Before the first frame, or when one could not be converted, the view stays black.
    if (image_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const FitRects r = fitRects(QSizeF(image_.size()), QRectF(rect()), ImageFit::Contain);
    p.drawImage(r.target, image_, r.source);
}

void VideoFrameView::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
    e->accept();
}

void VideoFrameView::mouseReleaseEvent(QMouseEvent* e) {
    // A tap needs the left button pressed on this view and released inside it; dragging out before
    // letting go cancels it.
    const bool tap = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    e->accept();
    // Emitted last, after the state is reset, and no member is touched afterwards.
    if (tap) emit tapped();
}

// ---- PlayerBar ---------------------------------------------------------------------------------

namespace {
constexpr double kBarThickness = 3;
}  // namespace

PlayerBar::PlayerBar(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    followTextScale(this);
}

void PlayerBar::setPlayer(QMediaPlayer* player) {
    // Drops all connections from the old player to this bar, so it no longer triggers repaints.
    if (player_) disconnect(player_, nullptr, this, nullptr);
    player_ = player;
    if (player_) {
        // The signals only ask for a repaint; the painting code reads the values from the player
        // afresh, so no copy can go stale.
        auto refresh = [this] { update(); };
        connect(player_, &QMediaPlayer::positionChanged, this, refresh);
        connect(player_, &QMediaPlayer::durationChanged, this, refresh);
        connect(player_, &QMediaPlayer::bufferProgressChanged, this, refresh);
    }
    update();
}

QString PlayerBar::timeText() const {
    const qint64 position = player_ ? player_->position() : 0;
    const qint64 duration = player_ ? player_->duration() : 0;
    QString pos = formatMediaDuration(position);
    // An empty text for the position is replaced, so the row starts with a time even without a
    // player.
    if (pos.isEmpty()) pos = QStringLiteral("0:00");
    return pos + QStringLiteral(" / ") + formatMediaDuration(duration);
}

double PlayerBar::rowHeight() const {
    // The taller of the text line and the bar with its padding: a padding of 6 asks for at least 6
    // * 2 + 3 = 15.
    return std::max(lineHeight(uiFont(style_.fontPx)), style_.barPad * 2 + kBarThickness);
}

QSize PlayerBar::sizeHint() const {
    return {200, int(std::ceil(style_.insets.top() + rowHeight() + style_.insets.bottom()))};
}

QRectF PlayerBar::barRect() const {
    const QFont f = uiFont(style_.fontPx);
    // Measured with every digit as "0", so the bar keeps its place while the time runs.
    QString probe = timeText();
    // 1:17 / 4:05 is measured as 0:00 / 0:00. The bar therefore moves only when the text gains or
    // loses a character, as from 9:59 to 10:00.
    for (QChar& c : probe)
        if (c.isDigit()) c = QLatin1Char('0');
    const double left = style_.insets.left() + textWidth(f, probe) + style_.gap;
    const double right = width() - style_.insets.right();
    const double rowTop = style_.insets.top();
    const double y = rowTop + (rowHeight() - kBarThickness) / 2;
    // In a widget too narrow for the text the width becomes 0; painting and seeking both check for
    // that and return.
    return QRectF(left, y, std::max(0.0, right - left), kBarThickness);
}

void PlayerBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    if (style_.gradient) {
        QLinearGradient g(QPointF(0, height()), QPointF(0, 0));
        g.setColorAt(0, QColor(0, 0, 0, 0x99));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), g);
    }
    const QFont f = uiFont(style_.fontPx);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(style_.insets.left(), style_.insets.top(), width(), rowHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               timeText());
    const QRectF bar = barRect();
    if (bar.width() <= 0) return;
    const qint64 duration = player_ ? player_->duration() : 0;
    // An unknown length counts as nothing played, which also avoids dividing by zero.
    const double played = duration > 0 ? std::clamp(double(player_->position()) / double(duration), 0.0, 1.0) : 0.0;
    // Starts from the played share, so the buffered part is never drawn shorter than it.
    double buffered = played;
    if (player_ && duration > 0) {
        const QMediaTimeRange range = player_->bufferedTimeRange();
        // Only the end of the last buffered range counts, gaps are not shown: 50000 of 200000 ms
        // gives 0.25. A local file that reports no ranges counts as fully buffered.
        if (!range.isEmpty()) buffered = std::max(buffered, std::clamp(double(range.latestTime()) / double(duration), 0.0, 1.0));
        else if (player_->source().isLocalFile()) buffered = 1.0;
    }
    const double r = kBarThickness / 2;
    p.setPen(Qt::NoPen);
    // Three layers on the same rectangle, faintest first: the whole track, the buffered part, then
    // the played part. Each covers the one before, so the order matters.
    p.setBrush(QColor(255, 255, 255, int(std::round(0.12 * 255))));
    p.drawRoundedRect(bar, r, r);
    p.setBrush(QColor(255, 255, 255, int(std::round(0.38 * 255))));
    if (buffered > 0) p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * buffered, bar.height()), r, r);
    p.setBrush(Qt::white);
    if (played > 0) p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * played, bar.height()), r, r);
}

void PlayerBar::seekTo(double x) {
    if (!player_ || player_->duration() <= 0) return;
    const QRectF bar = barRect();
    if (bar.width() <= 0) return;
    // Positions beside the bar are clamped to its ends. With the bar at 90 and 200 wide, x = 140
    // gives 0.25, which is 15000 ms of a 60000 ms file.
    const double f = std::clamp((x - bar.left()) / bar.width(), 0.0, 1.0);
    // Goes through seekMedia() because the player may be streaming or at its end, where a plain
    // setPosition() is not enough.
    seekMedia(player_, qint64(std::round(f * double(player_->duration()))));
}

void PlayerBar::mousePressEvent(QMouseEvent* e) {
    e->accept();
    const QRectF bar = barRect();
    // The bar is only 3 px high, so the full row height and 4 px beyond either end accept the
    // press as well.
    const QRectF hit(bar.left() - 4, style_.insets.top(), bar.width() + 8, rowHeight());
    if (e->button() != Qt::LeftButton || !hit.contains(e->position())) return;
    dragging_ = true;
    seekTo(e->position().x());
}

void PlayerBar::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    // Once a drag has begun the pointer may leave the bar; seekTo() holds it at the nearest end.
    if (dragging_) seekTo(e->position().x());
}

void PlayerBar::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // Seeks once more to the point of release, so the final position does not depend on the last
    // move event.
    if (dragging_) seekTo(e->position().x());
    dragging_ = false;
}

}  // namespace quilta
