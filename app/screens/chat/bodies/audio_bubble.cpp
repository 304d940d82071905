/*
 * Turns taps on a voice note into playback and draws the result. A tap enters toggle(), which
 * claims a process-wide slot for this bubble's player, then resumes it or goes through
 * startPlayback() to playLocal(), with a fetch in between for an http address. The player's
 * signals are copied into position_, duration_ and state_, and the drawing and text methods read
 * those copies, so they work before a player exists. Changes are announced through changed(),
 * which tells the owner to repaint. ensurePlayer() has to run before startPlayback(), because
 * playLocal() uses player_ unchecked.
 */
#include "screens/chat/bodies/audio_bubble.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_files.h"
#include "core/media/waveform.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "screens/chat/bodies/audio_heard.h"
#include "widgets/icons.h"
#include "widgets/media/waveform_bars.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

#include <QCoro/QCoroTask>

#include <cmath>

namespace quilta {

namespace {
// The slot that makes bubbles exclusive: it points at the player started last, which may be paused
// or finished by now. As a QPointer it turns null by itself when that player is destroyed.
QPointer<AudioPlayer>& currentAudioPlayer() {
    static QPointer<AudioPlayer> p;
    return p;
}
constexpr double kAudioColX = 44;
constexpr double kAudioTimeRow = 16;
constexpr double kAudioNameRow = 14;
}  // namespace

// Whole seconds are cut, not rounded: 75999 ms gives 75 s and "1:15", and 3725000 ms gives
// "62:05". Negative input reads "0:00".
QString audioTimeText(qint64 ms) {
    const qint64 total = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

// The tolerance lets a speed that is whole except for floating-point noise print without a
// decimal; other speeds get exactly one.
QString audioSpeedText(double speed) {
    const bool whole = std::abs(speed - std::round(speed)) < 1e-9;
    return (whole ? QString::number(qint64(std::round(speed))) : QString::number(speed, 'f', 1)) + QStringLiteral("×");
}

double nextAudioSpeed(double speed) {
    if (std::abs(speed - 1.0) < 1e-9) return 1.5;
    if (std::abs(speed - 1.5) < 1e-9) return 2.0;
    return 1.0;
}

// Progress outside 0..1 is clamped before rounding, so 1.2 reads 100% and a negative value 0%.
QString audioUploadText(double progress) {
    const int pct = int(std::lround(std::clamp(progress, 0.0, 1.0) * 100));
    return tr("Enviando", "送信中", "Uploading") + QStringLiteral(" %1%").arg(pct);
}

AudioBubble::AudioBubble(AudioBubbleInputs inputs, QObject* parent) : QObject(parent), in_(std::move(inputs)) {
    // Zero stands for "length unknown" throughout this class, so a negative input is folded into
    // it. It blocks seeking and hides the name line until the player reports a duration.
    duration_ = in_.durationMs > 0 ? in_.durationMs : 0;
    // The unheard dot depends on shared state, so a load or a newly marked note has to repaint
    // this bubble too.
    connect(&AudioHeard::I(), &AudioHeard::changed, this, &AudioBubble::changed);
}

AudioBubble::~AudioBubble() {
    // Gives up the slot only if this bubble's player holds it; another bubble may have claimed it
    // since.
    if (player_ && currentAudioPlayer() == player_) currentAudioPlayer() = nullptr;
}

AudioPlayer* AudioBubble::current() { return currentAudioPlayer(); }

// Replaces only the inputs. Position, state, speed and an already fetched localFile_ stay, so a
// new row layout does not interrupt playback.
void AudioBubble::setInputs(AudioBubbleInputs inputs) {
    in_ = std::move(inputs);
    emit changed();
}

void AudioBubble::setUploadProgress(double progress) {
    if (progress == upload_) return;
    upload_ = progress;
    emit changed();
}

// Creates the player on the first tap, so a list full of notes costs no media players until one is
// used. Calling it again does nothing, which also keeps the signals from being connected twice.
void AudioBubble::ensurePlayer() {
    if (player_) return;
    player_ = AudioPlayer::create(this);
    connect(player_, &AudioPlayer::positionChanged, this, [this](qint64 ms) {
        position_ = ms;
        emit changed();
    });
    connect(player_, &AudioPlayer::durationChanged, this, [this](qint64 ms) {
        duration_ = ms;
        emit changed();
    });
    connect(player_, &AudioPlayer::stateChanged, this, [this](AudioPlayer::State s) {
        state_ = s;
        emit changed();
    });
    connect(player_, &AudioPlayer::completed, this, [this] {
        // Back to the start, so that the next tap plays the note from the beginning instead of
        // from its end.
        position_ = 0;
        emit changed();
    });
}

void AudioBubble::toggle() {
    if (!in_.autoLoad && in_.onDownload) {
        // the callback may bring new inputs (the list lays the row out again): keep a copy alive
        const std::function<void()> allow = in_.onDownload;
        // Set before the callback runs: if the callback calls setInputs(), its newer values must
        // win over this one. The method then goes on, so a single tap both allows the media and
        // starts it.
        in_.autoLoad = true;
        allow();
    }
    if (playing()) {
        player_->pause();
        return;
    }
    // A fetch is already running and will start playback itself; a second tap must not launch
    // another.
    if (busy_) return;
    AudioPlayer* other = currentAudioPlayer();
    // The other player is paused, not stopped, so its bubble keeps its position and resumes there
    // on its next tap.
    if (other && other != player_ && other->state() == AudioPlayer::State::Playing) other->pause();
    ensurePlayer();
    // Has to be set before startPlayback(): fetchAndPlay() compares the slot with its own player
    // to see whether this note is still the wanted one.
    currentAudioPlayer() = player_;
    // Own notes and notes without a server id (below 1) are not recorded. The mark is made at the
    // tap, before any fetch has finished.
    if (!in_.mine && in_.messageId >= 1) AudioHeard::I().markHeard(in_.messageId);
    if (state_ == AudioPlayer::State::Paused) {
        player_->resume();
        return;
    }
    startPlayback();
}

// A file fetched earlier comes first, so replaying a network note needs no second fetch.
void AudioBubble::startPlayback() {
    if (!localFile_.isEmpty()) {
        playLocal(localFile_);
        return;
    }
    if (in_.url.startsWith(QLatin1String("http"))) {
        busy_ = true;
        emit changed();
        fireAndForget(fetchAndPlay(QPointer<AudioBubble>(this), in_.url, in_.title));
        return;
    }
    playLocal(in_.url);
}

// Static, with its arguments by value, because the bubble can be destroyed while the fetch is
// suspended; `self` is then null and must be tested before any member is touched. A failed fetch
// ends with an empty path: busy_ is cleared, localFile_ stays empty, and the next tap fetches
// again.
QCoro::Task<void> AudioBubble::fetchAndPlay(QPointer<AudioBubble> self, QString url, QString name) {
    QString path;
    // no temporaries inside a co_await expression (GCC 12 may destroy them twice)
    const QString fileName = name.isEmpty() ? QStringLiteral("audio.m4a") : name;
    try {
        path = co_await AttachmentFiles::fetch(url, fileName);
    } catch (const std::exception&) {
        path.clear();
    }
    if (!self) co_return;
    self->busy_ = false;
    if (path.isEmpty()) {
        emit self->changed();
        co_return;
    }
    // Kept even if playback is then skipped, so a later tap on this note starts from the file at
    // once.
    self->localFile_ = path;
    // another note may have started while this one was fetched
    if (currentAudioPlayer() != self->player_) {
        emit self->changed();
        co_return;
    }
    self->playLocal(path);
}

// Starts at position_, which may come from a seek made before the first play. The chosen speed is
// passed on after play(), since it may have been picked when no player existed.
void AudioBubble::playLocal(const QString& path) {
    const QUrl source = path.startsWith(QLatin1String("file:")) ? QUrl(path) : QUrl::fromLocalFile(path);
    player_->play(source, position_ > 0 ? position_ : 0);
    started_ = true;
    if (speed_ != 1.0) player_->setRate(speed_);
    emit changed();
}

// With a 60000 ms note, 0.25 gives 15000 ms. Before the first start only position_ changes, and
// playLocal() picks it up later; after that the player is moved as well.
void AudioBubble::seekFraction(double f) {
    if (duration_ == 0) return;
    position_ = qint64(std::llround(std::clamp(f, 0.0, 1.0) * double(duration_)));
    if (player_ && (started_ || state_ != AudioPlayer::State::Stopped)) player_->seek(position_);
    emit changed();
}

void AudioBubble::cycleSpeed() {
    speed_ = nextAudioSpeed(speed_);
    if (player_) player_->setRate(speed_);
    emit changed();
}

double AudioBubble::playedFraction() const {
    if (duration_ == 0) return 0;
    return std::clamp(double(position_) / double(duration_), 0.0, 1.0);
}

QString AudioBubble::buttonGlyph() const {
    if (!in_.autoLoad) return QStringLiteral("download");
    return playing() ? QStringLiteral("pause") : QStringLiteral("play_arrow");
}

// An upload hides everything else. Otherwise the first that applies is shown: the position if
// playing or moved, the known duration, the file name, "0:00". While the media is not yet allowed,
// its size follows, as in "1:15 · " and the formatted size.
QString AudioBubble::timeText() const {
    if (!in_.uploadKey.isEmpty()) return audioUploadText(upload_);
    QString t;
    if (playing() || position_ > 0) t = audioTimeText(position_);
    else if (duration_ != 0) t = audioTimeText(duration_);
    else t = in_.title.isEmpty() ? QStringLiteral("0:00") : in_.title;
    if (!in_.autoLoad && in_.sizeBytes > 0) t += QStringLiteral(" · ") + formatBytes(in_.sizeBytes);
    return t;
}

// While the stored ids are unread heard() returns nothing and no dot is shown, so played notes do
// not flash one. The question itself starts the load, whose changed signal brings the repaint.
bool AudioBubble::showsUnheardDot() const {
    if (in_.mine || in_.messageId < 1) return false;
    const std::optional<bool> h = AudioHeard::I().heard(in_.messageId);
    return h.has_value() && !*h;
}

bool AudioBubble::showsNameLine() const {
    return !in_.title.isEmpty() && !in_.title.startsWith(QLatin1String("audio-")) && duration_ != 0;
}

// 26 + 3 + 16 = 45, or 59 with the name line.
double AudioBubble::baseHeight() { return kWaveHeight + 3 + kAudioTimeRow; }
double AudioBubble::height() const { return baseHeight() + (showsNameLine() ? kAudioNameRow : 0); }

// Centred on the base height, (45 - 36) / 2 = 4.5 from the top, so the button does not move when
// the name line appears.
QRectF AudioBubble::buttonRect() const { return QRectF(0, qMax(0.0, (kWaveHeight + 3 + kAudioTimeRow - kButton) / 2), kButton, kButton); }
QRectF AudioBubble::waveRect() const { return QRectF(kAudioColX, 0, kWidth - kAudioColX, kWaveHeight); }

// The chip is as wide as its text plus 6 on each side and stays flush with the right edge, so its
// left edge moves with the speed. Painting and hit testing both use this rectangle.
QRectF AudioBubble::speedRect() const {
    const double w = textWidth(uiFont(10, 600), audioSpeedText(speed_)) + 12;
    return QRectF(kWidth - w, kWaveHeight + 3, w, kAudioTimeRow);
}

void AudioBubble::paint(QPainter& p, const QPointF& o) const {
    p.save();
    p.translate(o);
    smooth(p);
    const QColor played = in_.mine ? QColor(Qt::white) : QColor(0x0A, 0x58, 0xCA);
    const QColor rest = in_.mine ? QColor(255, 255, 255, 97) : QColor(0xCB, 0xD5, 0xE1);
    const QRectF b = buttonRect();
    p.setPen(Qt::NoPen);
    p.setBrush(in_.mine ? QColor(255, 255, 255, 46) : QColor(0xEF, 0xF6, 0xFF));
    p.drawEllipse(b);
    if (busy_) {
        p.setPen(QPen(played, 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree: this starts at twelve o'clock and runs
        // clockwise for three quarters of a circle.
        p.drawArc(b.adjusted(9, 9, -9, -9), 90 * 16, -270 * 16);
    } else {
        paintIcon(p, b, buttonGlyph(), played, 22);
    }
    const QRectF wave = waveRect();
    paintWaveBars(p, wave, resampleWave(in_.waveform, waveBarCount(wave.width())), playedFraction(), played, rest);
    double x = kAudioColX;
    const double ty = kWaveHeight + 3;
    if (showsUnheardDot()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0D, 0x6E, 0xFD));
        p.drawEllipse(QRectF(x, ty + (kAudioTimeRow - 7) / 2, 7, 7));
        // The dot's width of 7 plus a gap of 4; the time box below starts at x and shrinks
        // accordingly.
        x += 11;
    }
    QFont tf = uiFont(11);
    const QRectF sr = speedRect();
    p.setFont(tf);
    p.setPen(in_.mine ? QColor(255, 255, 255, 220) : QColor(0x64, 0x74, 0x8B));
    const QRectF timeBox(x, ty, sr.left() - 4 - x, kAudioTimeRow);
    p.drawText(timeBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elide(tf, timeText(), timeBox.width()));
    p.setPen(Qt::NoPen);
    p.setBrush(in_.mine ? QColor(255, 255, 255, 51) : QColor(0xF1, 0xF5, 0xF9));
    p.drawRoundedRect(sr, 8, 8);
    p.setFont(uiFont(10, 600));
    p.setPen(played);
    p.drawText(sr, Qt::AlignCenter, audioSpeedText(speed_));
    if (showsNameLine()) {
        const QFont nf = uiFont(11);
        p.setFont(nf);
        p.setPen(in_.mine ? QColor(255, 255, 255, 200) : QColor(0x64, 0x74, 0x8B));
        const QRectF nr(kAudioColX, ty + kAudioTimeRow, kWidth - kAudioColX, kAudioNameRow);
        p.drawText(nr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, elide(nf, in_.title, nr.width()));
    }
    p.restore();
}

// The order matters where the enlarged areas meet: the wave reaches down to 28 and the chip up to
// 27, so a point in that strip near the right edge counts as Speed.
AudioBubble::Zone AudioBubble::zoneAt(const QPointF& local) const {
    if (buttonRect().adjusted(-4, -4, 4, 4).contains(local)) return Zone::Button;
    if (speedRect().adjusted(-2, -2, 2, 2).contains(local)) return Zone::Speed;
    if (waveRect().adjusted(0, -2, 0, 2).contains(local)) return Zone::Wave;
    return Zone::None;
}

// The wave spans x from 44 to 236, so 140 gives 96 / 192 = 0.5. Points beyond either end are
// clamped to 0 or 1, which keeps a drag past the edge valid.
double AudioBubble::fractionAt(double localX) const {
    const QRectF wave = waveRect();
    return wave.width() > 0 ? std::clamp((localX - wave.left()) / wave.width(), 0.0, 1.0) : 0.0;
}

}  // namespace quilta
