#pragma once
// CallSessionScreen: the full-screen page of a call in progress, from placing or answering it
// until it ends: who is called, the phase or the running duration, the pictures of a video call,
// and the controls (microphone, camera, switch camera, audio output, end). A connected call
// without a picture turns light green; with no call in progress it is an empty dark page.
#include "app_export.h"
#include "calls/call_round_button.h"
#include "calls/call_session_look.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace quilta {

class CallController;
class CallControlsRow;
class CallKindLine;
class CallNameText;
class CallPortrait;
class CallStatusLine;
class CallVeil;
class DesktopCalls;
class QuiltaCallVideoView;

class QUILTA_APP_EXPORT CallSessionScreen : public QWidget {
    Q_OBJECT
public:
    // `calls`: where the pictures come from (the app's engine when none).
    explicit CallSessionScreen(CallController& controller, DesktopCalls* calls = nullptr, QWidget* parent = nullptr);

    bool cameraEnabled() const { return cameraEnabled_; }
    // What is shown now.
    std::optional<CallSessionLook> look() const { return look_; }
    CallStatusLine* statusLine() const { return status_; }
    // The line that says test sources are sent (hidden when they are not).
    QLabel* testSourcesNotice() const { return notice_; }
    CallRoundButton* micButton() const { return mic_; }
    CallRoundButton* cameraButton() const { return camera_; }
    CallRoundButton* switchButton() const { return switch_; }
    CallRoundButton* audioButton() const { return audio_; }
    CallRoundButton* endButton() const { return end_; }
    QuiltaCallVideoView* remoteView() const { return remote_; }
    QuiltaCallVideoView* localView() const { return local_; }
    bool avatarShown() const;
    CallPortrait* portrait() const { return portrait_; }
    // The palette the background shows once its change has finished.
    CallPalette targetPalette() const { return target_; }

    // Lays the screen out again (the 1-s tick does this while the duration runs).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLayers();
    void flipCamera();
    void animateTo(const CallPalette& palette);

    CallController& controller_;
    DesktopCalls* calls_;
    bool cameraEnabled_;
    QTimer tick_;
    std::optional<CallSessionLook> look_;

    QWidget* content_;
    CallKindLine* kind_;
    CallNameText* name_;
    CallStatusLine* status_;
    QLabel* notice_;
    CallPortrait* portrait_;
    CallControlsRow* controls_;
    CallRoundButton* mic_;
    CallRoundButton* camera_;
    CallRoundButton* switch_;
    CallRoundButton* audio_;
    CallRoundButton* end_;
    QPointer<QuiltaCallVideoView> remote_;
    QPointer<QuiltaCallVideoView> local_;
    QPointer<QuiltaCallVideoView> inset_;
    CallVeil* remoteVeil_;
    CallVeil* localVeil_;

    CallPalette shown_ = CallPalette::dark();
    CallPalette target_ = CallPalette::dark();
    CallPalette from_ = CallPalette::dark();
    QPointer<QVariantAnimation> fade_;
};

// Opens the audio output sheet over the window of `context`; completes when it closes.
QUILTA_APP_EXPORT QCoro::Task<void> showAudioRouteSheet(QWidget* context, CallController& controller);

}  // namespace quilta
