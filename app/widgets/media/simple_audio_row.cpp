/*
 * Shows an audio file as a round button with a title and time, and creates its player only on the
 * first tap. toggle() wires the player and starts openAndPlay, which sets the source and begins
 * playback; later taps go to toggleMedia. The player's signals lead to refresh(), which derives
 * the button from the current state, or to fail(), which drops the player so that the next tap
 * starts over. `opening_` spans the time until the source is settled.
 */
#include "widgets/media/simple_audio_row.h"

#include "core/base/fire_and_forget.h"
#include "core/media/video_facts.h"
#include "core/text/text_scale.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_texts.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {
constexpr double kAudioGap = 10;
QFont audioTitleFont() { return uiFont(12.5, 600); }
QFont audioTimeFont() { return uiFont(11); }
}  // namespace

SimpleAudioRow::SimpleAudioRow(const QString& playUrl, const QString& title, double width, bool onDark, QWidget* parent)
    : QWidget(parent), playUrl_(playUrl), title_(title), width_(width), onDark_(onDark) {
    setObjectName(QStringLiteral("audio-row"));
    button_ = new RoundGlyphButton(kButton, QStringLiteral("play_arrow"), 22,
                                   onDark_ ? QColor(255, 255, 255, 64) : QColor(Tone::accent), this);
    button_->setObjectName(QStringLiteral("audio-row-toggle"));
    button_->setSpinner(8, 2);
    connect(button_, &QAbstractButton::clicked, this, &SimpleAudioRow::toggle);
    connect(&TextScale::value(), &ObservableBase::changed, this, [this] { setFixedSize(sizeHint()); });
    // Comes after the button is made, since resizeEvent moves it.
    setFixedSize(sizeHint());
    refresh();
}

// Naming this row as the listener keeps late player signals from reaching it during destruction.
SimpleAudioRow::~SimpleAudioRow() { releaseMediaPlayer(player_, this); }

QSize SimpleAudioRow::sizeHint() const {
    const double text = title_.isEmpty() ? lineHeight(audioTimeFont()) : lineHeight(audioTitleFont()) + lineHeight(audioTimeFont());
    // Line heights of 17 and 15 ask for 36 px, which counts only when it exceeds kHeight.
    return {int(std::lround(width_)), int(std::ceil(std::max(kHeight, text + 4)))};
}

bool SimpleAudioRow::isPlaying() const { return player_ && player_->playbackState() == QMediaPlayer::PlayingState; }

// Before a player exists both values are 0. A position that formats as empty becomes "0:00", while
// an empty duration is left out along with its slash: "0:00" at first, "0:42 / 3:05" later.
QString SimpleAudioRow::timeText() const {
    QString pos = formatMediaDuration(player_ ? player_->position() : 0);
    if (pos.isEmpty()) pos = QStringLiteral("0:00");
    const QString length = formatMediaDuration(player_ ? player_->duration() : 0);
    return length.isEmpty() ? pos : pos + QStringLiteral(" / ") + length;
}

void SimpleAudioRow::toggle() {
    if (playUrl_.isEmpty()) return;
    if (!player_) {
        failed_ = false;
        QMediaPlayer* p = createMediaPlayer(this, false);
        player_ = p;
        auto refreshNow = [this] { refresh(); };
        connect(p, &QMediaPlayer::playbackStateChanged, this, refreshNow);
        connect(p, &QMediaPlayer::positionChanged, this, refreshNow);
        connect(p, &QMediaPlayer::durationChanged, this, refreshNow);
        connect(p, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            // One bad file can be reported here and by errorOccurred. fail() cuts the player's
            // signals to this row, so the second report does not undo a fresh start.
            if (s == QMediaPlayer::InvalidMedia) fail();
            else refresh();
        });
        connect(p, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error e, const QString&) {
            if (e != QMediaPlayer::NoError) fail();
        });
        // Claimed before the source is opened, so another player pauses at the tap, and
        // openAndPlay can later tell whether this one still holds the slot.
        OnePlayer::claim(p);
        // Must be set before openAndPlay starts: that may run to its end at once and clear the
        // flag, and setting it afterwards would leave the row busy and deaf to taps.
        opening_ = true;
        refresh();
        fireAndForget(openAndPlay(QPointer<SimpleAudioRow>(this), QPointer<QMediaPlayer>(p), mediaSourceUrl(playUrl_)));
        return;
    }
    if (opening_) return;  // its source is not there yet: the first tap plays it once it is
    OnePlayer::claim(player_);
    toggleMedia(player_);
}

// Takes guarded pointers because the row or the player may be deleted during the wait.
QCoro::Task<void> SimpleAudioRow::openAndPlay(QPointer<SimpleAudioRow> self, QPointer<QMediaPlayer> player, QUrl source) {
    const MediaOpening opened = co_await openMediaSource(player, source);
    // Released (the row gone, or a failure) while the copy was fetched: nothing is touched.
    if (!self || !player || self->player_ != player) co_return;
    self->opening_ = false;
    if (opened != MediaOpening::Opened) {
        self->fail();
        co_return;
    }
    // Another player started meanwhile keeps playing; this one waits for the next tap.
    if (OnePlayer::current() == player) player->play();
    self->refresh();
}

void SimpleAudioRow::fail() {
    // The next tap tries again with a fresh player.
    QMediaPlayer* p = player_;
    // Cleared before the release, so that isPlaying() and a waiting openAndPlay no longer find
    // this player in the row.
    player_ = nullptr;
    opening_ = false;
    releaseMediaPlayer(p, this);
    failed_ = true;
    refresh();
}

void SimpleAudioRow::refresh() {
    const bool playing = isPlaying();
    // A failure outranks the playback state, and its glyph stays until toggle() clears `failed_`
    // on the next try.
    button_->setGlyph(failed_ ? QStringLiteral("error_outline") : playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    button_->setToolTip(videoText(playing ? QStringLiteral("pause") : QStringLiteral("play")));
    const QMediaPlayer::MediaStatus s = player_ ? player_->mediaStatus() : QMediaPlayer::NoMedia;
    // Busy covers fetching a local copy, when the player itself has nothing to load yet, as well
    // as loading and stalling.
    button_->setBusy(player_ && (opening_ || s == QMediaPlayer::LoadingMedia || s == QMediaPlayer::StalledMedia));
    // The time text is read while painting, so each position change needs a repaint.
    update();
}

void SimpleAudioRow::resizeEvent(QResizeEvent*) {
    button_->move(0, int((height() - button_->height()) / 2));
}

void SimpleAudioRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const double x = kButton + kAudioGap;
    const double w = width() - x;
    const QColor titleColor = onDark_ ? QColor(Qt::white) : Tone::ink;
    const QColor timeColor = onDark_ ? QColor(255, 255, 255, 179) : Tone::slate500;
    const QFont tf = audioTitleFont();
    const QFont mf = audioTimeFont();
    if (title_.isEmpty()) {
        p.setFont(mf);
        p.setPen(timeColor);
        p.drawText(QRectF(x, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter, timeText());
        return;
    }
    const double th = lineHeight(tf);
    const double mh = lineHeight(mf);
    // Centres both lines as one block: in 44 px, lines of 17 and 15 start at 6 and 23.
    const double top = (height() - th - mh) / 2;
    p.setFont(tf);
    p.setPen(titleColor);
    p.drawText(QRectF(x, top, w, th), Qt::AlignLeft | Qt::AlignVCenter, elide(tf, title_, w));
    p.setFont(mf);
    p.setPen(timeColor);
    p.drawText(QRectF(x, top + th, w, mh), Qt::AlignLeft | Qt::AlignVCenter, timeText());
}

}  // namespace quilta
