#pragma once
// The two controls of a voice note: the microphone button at the end of the composer's input row
// (hold to record, slide left to cancel, up to lock; a click records hands-free) and the recording
// bar, which shows the recording in progress (holding or locked) or the finished note (preview).
// Both only read the recorder and call its operations.
#include "app_export.h"
#include "core/base/clock.h"
#include "screens/chat/voice/voice_recorder_controller.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QVariantAnimation;

namespace quilta {

class LiveWaveform;
class WaveformBars;

// ---- what the bar draws, as plain numbers ----
// The hint's horizontal shift: the drag clamped to -110 … 0, halved.
QUILTA_APP_EXPORT double voiceHintShift(double dx);
// The hint's opacity: 1 - 0.7 × |d| / 110 with d the clamped drag.
QUILTA_APP_EXPORT double voiceHintOpacity(double dx);
// How lit the lock hint is: the vertical drag over -80, clamped to 0 … 1.
QUILTA_APP_EXPORT double voiceLockBlend(double dy);
QUILTA_APP_EXPORT QColor voiceBlend(const QColor& from, const QColor& to, double t);
// The recording mark's opacity for the wall clock's millisecond of the second.
QUILTA_APP_EXPORT double voiceBlinkOpacity(qint64 msOfSecond);
// The preview's played fraction: position / length within 0 … 1, 0 under 1 ms of length.
QUILTA_APP_EXPORT double voicePlayedFraction(qint64 positionMs, qint64 elapsedMs);
// The preview's time: the position while playing or once it is above zero, else the length.
QUILTA_APP_EXPORT QString voicePreviewTime(bool playing, qint64 positionMs, qint64 elapsedMs);

class QUILTA_APP_EXPORT MicHoldButton : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHoldDelayMs = 280;
    static constexpr int kDiameter = 40;

    explicit MicHoldButton(VoiceRecorderController* recorder, QWidget* parent = nullptr);
    ~MicHoldButton() override;

    // The composer's enabled state. Turning it off in the middle of a begun hold discards the
    // recording (the release would otherwise never reach the recorder).
    void setMicEnabled(bool enabled);
    bool micEnabled() const { return enabled_; }
    bool holdBegun() const { return holdBegun_; }
    bool holdArmed() const { return holdTimer_ && holdTimer_->isActive(); }
    std::optional<QPointF> pressPosition() const { return pressAt_; }
    QColor fillColor() const;
    double scale() const { return scale_; }

    // The raw pointer events (the mouse handlers and tests call these).
    void pointerDown(QPointF at);
    void pointerMove(QPointF at);
    void pointerUp(QPointF at);
    void pointerCancel();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void endHold();
    void abandonHold();
    void followRecorder();

    QPointer<VoiceRecorderController> recorder_;
    bool enabled_ = true;
    bool holdBegun_ = false;
    std::optional<QPointF> pressAt_;
    std::unique_ptr<ClockTimer> holdTimer_;
    double scale_ = 1.0;
    bool grown_ = false;
    QVariantAnimation* grow_ = nullptr;
};

// A round button of the recording bar: a circle with an icon.
class QUILTA_APP_EXPORT VoiceRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    VoiceRoundButton(const QString& icon, const QString& key, const QString& tip, QColor bg, QColor fg,
                     int size = 40, QWidget* parent = nullptr);
    void setLook(const QString& icon, const QString& tip);
    QString iconName() const { return icon_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QColor bg_;
    QColor fg_;
    int size_;
};

class QUILTA_APP_EXPORT VoiceRecordingBar : public QWidget {
    Q_OBJECT
public:
    explicit VoiceRecordingBar(VoiceRecorderController* recorder, QWidget* parent = nullptr);

    // The bar shown now: "voice-holding", "voice-locked", "voice-preview", or "" for idle.
    QString shownKey() const { return shownKey_; }
    QSize sizeHint() const override;

private:
    void follow();
    void rebuild();
    void refreshParts();
    QWidget* buildHolding();
    QWidget* buildLocked();
    QHBoxLayout* startRowWithDiscard(QWidget* row);
    QWidget* buildPreview();

    QPointer<VoiceRecorderController> recorder_;
    QString shownKey_;
    QWidget* content_ = nullptr;
    // parts refreshed on every change
    QPointer<QWidget> timer_;
    QPointer<LiveWaveform> live_;
    QPointer<WaveformBars> bars_;
    QPointer<QWidget> hint_;
    QPointer<QWidget> lockHint_;
    QPointer<VoiceRoundButton> pauseBtn_;
    QPointer<VoiceRoundButton> playBtn_;
    QPointer<QWidget> previewTime_;
};

}  // namespace quilta
