/*
 * Draws the voice recorder's controls and turns pointer gestures and clicks into calls on a shared
 * VoiceRecorderController, which owns the recording state. The microphone button tells a hold from
 * a click with a timer: a press that outlasts the delay starts a held recording, a shorter one
 * starts a locked recording on release. The recorder answers through its `changed` signal, on
 * which the button grows or shrinks and the bar swaps in the row for the current stage, then
 * refreshes its parts. The hint and timer parts keep no copy of the state; they read the recorder
 * while painting, so they need a repaint after a change. The numeric helpers turn drag offsets and
 * times into shifts, opacities, blends and texts.
 */
#include "screens/chat/voice/voice_widgets.h"

#include "core/base/fire_and_forget.h"
#include "core/text/theme.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/media/waveform_bars.h"
#include "widgets/ui_style.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

const QColor kVoiceRed{0xEF, 0x44, 0x44};
const QColor kVoiceRedDark{0xDC, 0x26, 0x26};
const QColor kVoiceGrey{0xE2, 0xE8, 0xF0};
const QColor kVoiceSlate{0x64, 0x74, 0x8B};
// Colours the live waveform while paused, and the lock hint's arrow before the drag has moved up.
const QColor kVoiceSlateLight{0x94, 0xA3, 0xB8};
const QColor kVoiceStop{0x33, 0x41, 0x55};
// The lock hint's border ends at this colour; its fill and icons end at kVoicePaleBlue and
// kVoiceDarkBlue.
const QColor kVoiceLockLine{0x60, 0xA5, 0xFA};
const QColor kVoiceDarkBlue{0x0A, 0x58, 0xCA};
const QColor kVoicePaleBlue{0xEF, 0xF6, 0xFF};
const QColor kVoicePaleRed{0xFE, 0xF2, 0xF2};
const QColor kVoiceRedLine{0xFE, 0xCA, 0xCA};
const QColor kVoicePill{0xF8, 0xFA, 0xFC};
// Bars of the preview waveform that have not been played yet; the played ones are kVoiceBlue.
const QColor kVoiceRest{0xCB, 0xD5, 0xE1};
const QColor kVoiceBlue{0x0D, 0x6E, 0xFD};

// The recording mark and the time ("rec-timer").
class VoiceTimerLabel : public QWidget {
public:
    VoiceTimerLabel(VoiceRecorderController* rec, QWidget* parent) : QWidget(parent), rec_(rec) {
        setObjectName(QStringLiteral("rec-timer"));
        setFixedSize(64, 24);
        // Mouse events pass through to the widget underneath, since this part is display only.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // elapsedMs() leaves out paused time, so the text stands still during a pause. 65000 ms reads
    // "1:05".
    QString text() const { return rec_ ? fmtVoice(rec_->elapsedMs()) : QString(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!rec_) return;
        QPainter p(this);
        smooth(p);
        const bool paused = rec_->paused();
        // The blink phase comes from the clock at paint time and nothing here schedules a repaint,
        // so the mark blinks only as often as refreshParts() updates the label. A pause shows a
        // steady icon.
        const double opacity = paused ? 1.0 : voiceBlinkOpacity(Clock::I().nowMs() % 1000);
        p.setOpacity(opacity);
        paintIcon(p, QRectF(0, 3, 18, 18), paused ? QStringLiteral("pause") : QStringLiteral("mic"),
                  paused ? kVoiceSlate : kVoiceRedDark, 16);
        // The blink must not reach the digits, so full opacity is restored before the time is
        // drawn.
        p.setOpacity(1.0);
        p.setFont(uiFont(13, 600));
        p.setPen(K::ink);
        p.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QPointer<VoiceRecorderController> rec_;
};

// "< slide to cancel", shifted and faded by the drag, clipped to its place.
class VoiceSlideHint : public QWidget {
public:
    VoiceSlideHint(VoiceRecorderController* rec, QWidget* parent) : QWidget(parent), rec_(rec) {
        setObjectName(QStringLiteral("voice-hint"));
        setMinimumWidth(40);
        setFixedHeight(24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!rec_) return;
        QPainter p(this);
        smooth(p);
        // The clip is set before the translation, so it stays on the widget's own rectangle while
        // the contents slide left beneath it.
        p.setClipRect(rect());
        const double dx = rec_->dragOffset().x();
        // The text moves half as far as the pointer: a drag of -60 shifts it by -30, and from -110
        // on it stays at -55. A drag to the right shifts nothing.
        p.translate(voiceHintShift(dx), 0);
        p.setOpacity(voiceHintOpacity(dx));
        paintIcon(p, QRectF(0, 4, 16, 16), QStringLiteral("chevron_left"), kVoiceSlate, 16);
        p.setFont(uiFont(12));
        p.setPen(kVoiceSlate);
        // The extra 110 px keep the text rectangle's right edge beyond the widget even at the
        // largest shift, so the widget's clip decides where the text ends, not this rectangle.
        p.drawText(QRectF(18, 0, width() + 110, height()), Qt::AlignLeft | Qt::AlignVCenter, VoiceTexts::slideToCancel());
    }

private:
    QPointer<VoiceRecorderController> rec_;
};

// The lock hint at the right of the holding bar.
class VoiceLockHint : public QWidget {
public:
    VoiceLockHint(VoiceRecorderController* rec, QWidget* parent) : QWidget(parent), rec_(rec) {
        setObjectName(QStringLiteral("voice-lock-hint"));
        setFixedSize(40, 44);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!rec_) return;
        QPainter p(this);
        smooth(p);
        // One blend value drives border, fill and both icons, so they reach the locked look
        // together.
        const double t = voiceLockBlend(rec_->dragOffset().y());
        p.setPen(QPen(voiceBlend(K::line, kVoiceLockLine, t), 1));
        p.setBrush(voiceBlend(Qt::white, kVoicePaleBlue, t));
        // The half-pixel inset centres the 1 px pen on whole pixels and keeps the outline inside
        // the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        paintIcon(p, QRectF(13, 8, 14, 14), QStringLiteral("lock"), voiceBlend(kVoiceSlate, kVoiceDarkBlue, t), 14);
        paintIcon(p, QRectF(14, 24, 12, 12), QStringLiteral("keyboard_arrow_up"), voiceBlend(kVoiceSlateLight, kVoiceDarkBlue, t), 12);
    }

private:
    QPointer<VoiceRecorderController> rec_;
};

// A rounded pill that holds other parts.
class VoicePill : public QWidget {
public:
    VoicePill(QColor fill, QColor border, int height, QWidget* parent) : QWidget(parent), fill_(fill), border_(border) {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(QPen(border_, 1));
        p.setBrush(fill_);
        // Half the height as radius gives fully round ends: 22 for a 44 px pill, 20 for a 40 px
        // one.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    }

private:
    QColor fill_;
    QColor border_;
};

// The time beside the preview waveform. Unlike the timer label it is handed its text, because what
// it shows depends on playback as well as on the recorded length.
class VoiceTextLabel : public QWidget {
public:
    explicit VoiceTextLabel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("preview-time"));
        setFixedSize(44, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setText(const QString& text) {
        // refreshParts() sets the text after each recorder change; an equal text costs no repaint.
        if (text == text_) return;
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(uiFont(12, 500));
        p.setPen(kVoiceSlate);
        p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

// ---- numbers ----

double voiceHintShift(double dx) { return std::clamp(dx, -110.0, 0.0) / 2.0; }

// Fades from 1.0 at rest to 0.3 at a drag of -110; -55 gives 1 - 0.7 * 0.5 = 0.65. The 110 matches
// the size of kCancelDx, so the hint is faintest where the hold gets cancelled; change them
// together.
double voiceHintOpacity(double dx) { return 1.0 - 0.7 * std::abs(std::clamp(dx, -110.0, 0.0)) / 110.0; }

// Upward drags are negative, so dividing by -80 gives a positive share: -40 gives 0.5, -80 and
// beyond give 1. A downward drag clamps to 0. The 80 matches kLockDy.
double voiceLockBlend(double dy) { return std::clamp(dy / -80.0, 0.0, 1.0); }

// Mixes each colour channel linearly, with t limited to 0..1. Alpha is not mixed; the result is
// opaque.
QColor voiceBlend(const QColor& from, const QColor& to, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t), float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// Visible for the first 600 ms of each second and dimmed to a quarter for the other 400.
double voiceBlinkOpacity(qint64 msOfSecond) { return msOfSecond % 1000 < 600 ? 1.0 : 0.25; }

double voicePlayedFraction(qint64 positionMs, qint64 elapsedMs) {
    // Nothing recorded would mean dividing by zero; it counts as nothing played. Otherwise 1500 of
    // 6000 ms gives 0.25, and a position past the end stays at 1.
    if (elapsedMs < 1) return 0;
    return std::clamp(double(positionMs) / double(elapsedMs), 0.0, 1.0);
}

QString voicePreviewTime(bool playing, qint64 positionMs, qint64 elapsedMs) {
    // Before listening, the full length is shown; once playback runs or has moved off the start,
    // the position is. The `playing` test matters at position 0, where playback must show "0:00"
    // rather than the length.
    return fmtVoice(playing || positionMs > 0 ? positionMs : elapsedMs);
}

// ---- MicHoldButton ----

MicHoldButton::MicHoldButton(VoiceRecorderController* recorder, QWidget* parent) : QWidget(parent), recorder_(recorder) {
    setObjectName(QStringLiteral("mic-hold"));
    setFixedSize(sizeHint());
    setToolTip(VoiceTexts::clickToRecord());
    setCursor(Qt::PointingHandCursor);
    grow_ = new QVariantAnimation(this);
    grow_->setDuration(140);
    // The animation only changes scale_; paintEvent() draws the circle from it, and the widget
    // itself keeps its size.
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    if (recorder_) connect(recorder_, &VoiceRecorderController::changed, this, &MicHoldButton::followRecorder);
}

MicHoldButton::~MicHoldButton() { holdTimer_.reset(); }

QSize MicHoldButton::sizeHint() const { return {50, 50}; }

QColor MicHoldButton::fillColor() const {
    // Disabled wins over the stage. Red is kept for a held recording; a locked one or a preview
    // leaves the button blue.
    if (!enabled_) return kVoiceGrey;
    return recorder_ && recorder_->stage() == VoiceStage::holding ? kVoiceRed : kVoiceBlue;
}

void MicHoldButton::setMicEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling during a press must also end that press, or its timer could still start a
    // recording.
    if (!enabled_) abandonHold();
    update();
}

void MicHoldButton::followRecorder() {
    const bool holding = recorder_ && recorder_->stage() == VoiceStage::holding;
    // `changed` also arrives for updates within a stage, so the animation starts only when holding
    // begins or ends. It starts from the current scale: a release at 1.1 shrinks from 1.1 without
    // a jump.
    if (holding != grown_) {
        grown_ = holding;
        grow_->stop();
        grow_->setStartValue(scale_);
        grow_->setEndValue(holding ? 1.25 : 1.0);
        grow_->start();
    }
    // The fill colour depends on the stage too, so a repaint is needed even without a new
    // animation.
    update();
}

void MicHoldButton::pointerDown(QPointF at) {
    // A press during a recording or a preview leaves pressAt_ unset, so its release starts nothing
    // either.
    if (!enabled_ || !recorder_ || recorder_->stage() != VoiceStage::idle) return;
    pressAt_ = at;
    holdBegun_ = false;
    QPointer<MicHoldButton> self(this);
    // If the timer fires, the press becomes a hold and starts an unlocked recording. If the
    // release comes first, pointerUp() drops the timer and starts a locked one.
    holdTimer_ = Clock::I().startTimer(kHoldDelayMs, [self] {
        if (!self) return;
        // Set before start() is called, so moves and a release that arrive while the recorder is
        // still starting already count as part of the hold.
        self->holdBegun_ = true;
        if (self->recorder_) fireAndForget(self->recorder_->start(false));
    });
}

void MicHoldButton::pointerMove(QPointF at) {
    // Passes on the offset from the press point: a press at (20, 20) now at (-40, -10) gives (-60,
    // -30). Moves before the hold has begun are ignored. The button does not judge the cancel or
    // lock limits itself.
    if (holdBegun_ && pressAt_ && recorder_) recorder_->moveHold(at - *pressAt_);
}

void MicHoldButton::pointerUp(QPointF) {
    // Read first, because endHold() clears the flag.
    const bool wasHold = holdBegun_;
    endHold();
    const std::optional<QPointF> pressed = pressAt_;
    pressAt_.reset();
    // Hiding the button has already gone through abandonHold(), so a late release must not start
    // or finish a recording.
    if (!isVisible()) return;
    if (!enabled_ || !recorder_) return;
    // A hold ends with releaseHold() even if it has slid into the locked stage by now; the
    // recorder decides what that means. A click needs both a remembered press and an idle
    // recorder.
    if (wasHold) fireAndForget(recorder_->releaseHold());
    else if (pressed && recorder_->stage() == VoiceStage::idle) fireAndForget(recorder_->start(true));
}

// Ends a press without a release. If the hold had not begun, dropping the timer is enough and no
// click recording starts.
void MicHoldButton::pointerCancel() {
    const bool wasHold = holdBegun_;
    endHold();
    pressAt_.reset();
    if (wasHold && recorder_) fireAndForget(recorder_->cancel());
}

// Leaves pressAt_ alone, since pointerUp() still needs it to recognise a click; the callers clear
// it themselves.
void MicHoldButton::endHold() {
    holdTimer_.reset();
    holdBegun_ = false;
}

void MicHoldButton::abandonHold() {
    // the composer took the button away mid-press: no release will reach the recorder, so a
    // begun hold is discarded now rather than left recording
    const bool wasHold = holdBegun_;
    // With the press state cleared first, a second call, such as a hide right after disabling,
    // finds no hold and cancels nothing. The check on starting() below covers a recorder that has
    // not reached the holding stage yet.
    endHold();
    pressAt_.reset();
    // a hold that already slid into the hands-free recording goes on
    if (wasHold && recorder_ && (recorder_->stage() == VoiceStage::holding || recorder_->starting()))
        fireAndForget(recorder_->cancel());
}

void MicHoldButton::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // Qt keeps sending moves and the release to the widget that took the press, even outside its
    // area. The cancel and lock drags depend on this, as they reach far beyond the 50 px button.
    e->accept();
    pointerDown(e->position());
}

void MicHoldButton::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    pointerMove(e->position());
}

void MicHoldButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    e->accept();
    pointerUp(e->position());
}

void MicHoldButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    abandonHold();
}

void MicHoldButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // Grows around the centre of the fixed 50 px widget, so the layout does not move; the icon
    // keeps its 18 px.
    const double d = kDiameter * scale_;
    const QRectF circle(QPointF(width() / 2.0 - d / 2, height() / 2.0 - d / 2), QSizeF(d, d));
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor());
    p.drawEllipse(circle);
    paintIcon(p, QRectF(circle.center() - QPointF(9, 9), QSizeF(18, 18)), QStringLiteral("mic"), Qt::white, 18);
}

// ---- VoiceRoundButton ----

VoiceRoundButton::VoiceRoundButton(const QString& icon, const QString& key, const QString& tip, QColor bg, QColor fg, int size,
                                   QWidget* parent)
    : QAbstractButton(parent), icon_(icon), bg_(bg), fg_(fg), size_(size) {
    setObjectName(key);
    setToolTip(tip);
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

// Lets one button serve two states, such as pause and resume. It is called on each refresh, so an
// unchanged look returns early.
void VoiceRoundButton::setLook(const QString& icon, const QString& tip) {
    if (icon == icon_ && tip == toolTip()) return;
    icon_ = icon;
    setToolTip(tip);
    update();
}

void VoiceRoundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // A white button gets a thin outline to stand out from a light background; coloured ones need
    // none.
    p.setPen(bg_ == QColor(Qt::white) ? QPen(K::line, 1) : QPen(Qt::NoPen));
    p.setBrush(bg_);
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    // QRect::center() is a whole pixel, 19 for a 40 px button, so the icon starts at 19 - 8.5 +
    // 0.5 = 11, again on a whole pixel.
    paintIcon(p, QRectF(rect().center().x() - 8.5 + 0.5, rect().center().y() - 8.5 + 0.5, 17, 17), icon_, fg_, 17);
}

// ---- VoiceRecordingBar ----

VoiceRecordingBar::VoiceRecordingBar(VoiceRecorderController* recorder, QWidget* parent) : QWidget(parent), recorder_(recorder) {
    setObjectName(QStringLiteral("voice-recording-bar"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (recorder_) connect(recorder_, &VoiceRecorderController::changed, this, &VoiceRecordingBar::follow);
    // Brings the bar in line with a recorder that is already past idle when the bar is created.
    follow();
}

// Takes no height while idle, when no row is shown.
QSize VoiceRecordingBar::sizeHint() const { return {360, shownKey_.isEmpty() ? 0 : 48}; }

void VoiceRecordingBar::follow() {
    if (!recorder_) return;
    QString key;
    switch (recorder_->stage()) {
    case VoiceStage::idle: break;
    case VoiceStage::holding: key = QStringLiteral("voice-holding"); break;
    case VoiceStage::locked: key = QStringLiteral("voice-locked"); break;
    case VoiceStage::preview: key = QStringLiteral("voice-preview"); break;
    }
    // The row is rebuilt only when the stage changes. Level, time and pause updates just refresh
    // the existing parts, so buttons survive them. The key is stored first because rebuild() and
    // sizeHint() read it.
    if (key != shownKey_) {
        shownKey_ = key;
        rebuild();
    }
    refreshParts();
}

void VoiceRecordingBar::rebuild() {
    // Deletes the old row with all its parts. Only content_ is reset here, so the null tests in
    // refreshParts() rely on the part members clearing themselves when their widget is destroyed,
    // as QPointer does.
    delete content_;
    content_ = nullptr;
    if (shownKey_ == QLatin1String("voice-holding")) content_ = buildHolding();
    else if (shownKey_ == QLatin1String("voice-locked")) content_ = buildLocked();
    else if (shownKey_ == QLatin1String("voice-preview")) content_ = buildPreview();
    if (content_) {
        content_->setObjectName(shownKey_);
        layout()->addWidget(content_);
    }
    // The size hint switches between 0 and 48 px when a row appears or goes, so the parent layout
    // must ask again.
    updateGeometry();
}

// This row has no buttons, as the pointer is still pressed on the microphone button; it only shows
// time, level and the two drag hints.
QWidget* VoiceRecordingBar::buildHolding() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* pill = new VoicePill(kVoicePill, K::line, 44, row);
    auto* ph = new QHBoxLayout(pill);
    ph->setContentsMargins(14, 0, 14, 0);
    ph->setSpacing(10);
    timer_ = new VoiceTimerLabel(recorder_, pill);
    ph->addWidget(timer_);
    // Starts empty; follow() calls refreshParts() right after the rebuild, which fills in the
    // levels. The stretch of 1 gives it the width the fixed parts leave over.
    live_ = new LiveWaveform({}, kVoiceRed, pill);
    live_->setFixedHeight(26);
    ph->addWidget(live_, 1);
    hint_ = new VoiceSlideHint(recorder_, pill);
    hint_->setFixedWidth(140);
    ph->addWidget(hint_);
    h->addWidget(pill, 1);
    lockHint_ = new VoiceLockHint(recorder_, row);
    h->addWidget(lockHint_);
    return row;
}

// The locked and preview bars start alike: a row whose first control discards the recording.
QHBoxLayout* VoiceRecordingBar::startRowWithDiscard(QWidget* row) {
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    auto* discard = new IconBtn(QStringLiteral("delete"), row);
    discard->setObjectName(QStringLiteral("rec-discard"));
    discard->setBoxSize(40);
    discard->setIconPx(18);
    discard->setColor(kVoiceRedDark);
    discard->setToolTip(VoiceTexts::discard());
    connect(discard, &QAbstractButton::clicked, this, [this] {
        // The recorder is checked at click time, since it may be gone before the bar. The same
        // call serves both the locked and the preview stage.
        if (recorder_) fireAndForget(recorder_->cancel());
    });
    h->addWidget(discard);
    return h;
}

QWidget* VoiceRecordingBar::buildLocked() {
    auto* row = new QWidget(this);
    auto* h = startRowWithDiscard(row);
    auto* pill = new VoicePill(kVoicePaleRed, kVoiceRedLine, 40, row);
    auto* ph = new QHBoxLayout(pill);
    ph->setContentsMargins(14, 0, 14, 0);
    ph->setSpacing(10);
    timer_ = new VoiceTimerLabel(recorder_, pill);
    ph->addWidget(timer_);
    live_ = new LiveWaveform({}, kVoiceRed, pill);
    live_->setFixedHeight(26);
    ph->addWidget(live_, 1);
    h->addWidget(pill, 1);
    // Kept as a member because refreshParts() turns it into a resume button during a pause; stop
    // and send never change their look and stay local.
    pauseBtn_ = new VoiceRoundButton(QStringLiteral("pause"), QStringLiteral("rec-pause"), VoiceTexts::pause(), Qt::white, kVoiceRedDark, 40, row);
    connect(pauseBtn_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) fireAndForget(recorder_->togglePause());
    });
    h->addWidget(pauseBtn_);
    auto* stop = new VoiceRoundButton(QStringLiteral("stop"), QStringLiteral("rec-stop"), VoiceTexts::stopAndListen(), Qt::white, kVoiceStop, 40, row);
    connect(stop, &QAbstractButton::clicked, this, [this] {
        if (recorder_) fireAndForget(recorder_->stopToPreview());
    });
    h->addWidget(stop);
    auto* sendBtn = new VoiceRoundButton(QStringLiteral("send"), QStringLiteral("rec-send"), VoiceTexts::send(), kVoiceBlue, Qt::white, 40, row);
    connect(sendBtn, &QAbstractButton::clicked, this, [this] {
        if (recorder_) fireAndForget(recorder_->send());
    });
    h->addWidget(sendBtn);
    return row;
}

QWidget* VoiceRecordingBar::buildPreview() {
    auto* row = new QWidget(this);
    auto* h = startRowWithDiscard(row);
    auto* pill = new VoicePill(kVoicePill, K::line, 44, row);
    auto* ph = new QHBoxLayout(pill);
    ph->setContentsMargins(4, 0, 14, 0);
    ph->setSpacing(8);
    playBtn_ = new VoiceRoundButton(QStringLiteral("play_arrow"), QStringLiteral("preview-play"), VoiceTexts::listen(), kVoicePaleBlue,
                                    kVoiceDarkBlue, 36, pill);
    connect(playBtn_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->togglePreview();
    });
    ph->addWidget(playBtn_);
    // The seek callback holds its own guarded pointer to the recorder instead of `this`, so it
    // needs nothing from the bar.
    QPointer<VoiceRecorderController> rec = recorder_;
    // Starts with nothing played; without a recorder the bars get an empty list.
    bars_ = new WaveformBars(recorder_ ? recorder_->waveform() : QList<int>(), 0, kVoiceBlue, kVoiceRest,
                             [rec](double f) {
                                 if (rec) rec->seekPreview(f);
                             },
                             28, pill);
    ph->addWidget(bars_, 1);
    auto* time = new VoiceTextLabel(pill);
    previewTime_ = time;
    ph->addWidget(time);
    h->addWidget(pill, 1);
    auto* sendBtn = new VoiceRoundButton(QStringLiteral("send"), QStringLiteral("preview-send"), VoiceTexts::send(), kVoiceBlue, Qt::white, 40, row);
    connect(sendBtn, &QAbstractButton::clicked, this, [this] {
        if (recorder_) fireAndForget(recorder_->send());
    });
    h->addWidget(sendBtn);
    return row;
}

void VoiceRecordingBar::refreshParts() {
    // While idle there is no row to refresh.
    if (!recorder_ || !content_) return;
    if (timer_) timer_->update();
    // Each row has only some of the parts, so each is tested: the live waveform exists while
    // holding or locked, the bars and the play button only in the preview.
    if (live_) {
        live_->setLevels(recorder_->levels());
        live_->setColor(recorder_->paused() ? kVoiceSlateLight : kVoiceRed);
    }
    if (hint_) hint_->update();
    if (lockHint_) lockHint_->update();
    if (pauseBtn_) {
        if (recorder_->paused()) pauseBtn_->setLook(QStringLiteral("mic"), VoiceTexts::resumeRecording());
        else pauseBtn_->setLook(QStringLiteral("pause"), VoiceTexts::pause());
    }
    if (playBtn_) playBtn_->setLook(recorder_->previewPlaying() ? QStringLiteral("pause") : QStringLiteral("play_arrow"), VoiceTexts::listen());
    if (bars_) {
        bars_->setLevels(recorder_->waveform());
        // Uses the same position and length as the time text below, so bars and digits agree.
        bars_->setPlayed(voicePlayedFraction(recorder_->previewPositionMs(), recorder_->elapsedMs()));
    }
    // The cast holds because buildPreview() is the one place that sets previewTime_, and it stores
    // a VoiceTextLabel there. Keep it so if the label's type changes.
    if (previewTime_)
        static_cast<VoiceTextLabel*>(previewTime_.data())
            ->setText(voicePreviewTime(recorder_->previewPlaying(), recorder_->previewPositionMs(), recorder_->elapsedMs()));
}

}  // namespace quilta
