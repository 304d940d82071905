/*
 * Builds the page of a call and keeps it in step with the controller. The constructor makes the
 * column, the veils and the buttons and connects five observables of the controller to refresh,
 * which asks callSessionLook what to show and passes the answer to the widgets. Button presses go
 * to the controller, while the wish for a camera is held here in cameraEnabled_. animateTo fades
 * the background, which paintEvent draws from shown_; the other widgets take the new palette at
 * once. placeLayers sizes and stacks the layers and has to run after a picture view is made.
 */
#include "calls/call_session_screen.h"

#include "calls/call_controller.h"
#include "calls/call_screen_parts.h"
#include "calls/call_session_parts.h"
#include "calls/call_video_view.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "widgets/ui_style.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QColor callLerp(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

CallPalette callLerpPalette(const CallPalette& a, const CallPalette& b, double t) {
    // The values are positional, so their order has to match the fields of CallPalette.
    return {callLerp(a.gradientTop, b.gradientTop, t), callLerp(a.gradientBottom, b.gradientBottom, t),
            callLerp(a.title, b.title, t),             callLerp(a.secondary, b.secondary, t),
            callLerp(a.accent, b.accent, t),           callLerp(a.buttonFill, b.buttonFill, t),
            callLerp(a.buttonIcon, b.buttonIcon, t),   callLerp(a.activeFill, b.activeFill, t),
            callLerp(a.activeIcon, b.activeIcon, t)};
}

}  // namespace

CallSessionScreen::CallSessionScreen(CallController& controller, DesktopCalls* calls, QWidget* parent)
    : QWidget(parent), controller_(controller), calls_(calls) {
    setObjectName(QStringLiteral("call-session-screen"));
    const std::optional<ActiveCallSession>& call = controller_.active.value();
    // Taken from the call once, here; after that flipCamera alone changes it.
    cameraEnabled_ = call && call->isVideo();

    remoteVeil_ = new CallVeil(0.18, this);
    localVeil_ = new CallVeil(0.32, this);
    remoteVeil_->hide();
    localVeil_->hide();

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addSpacing(24);
    kind_ = new CallKindLine(content_);
    column->addWidget(kind_);
    column->addSpacing(12);
    name_ = new CallNameText(28, 700, 2, content_);
    column->addWidget(name_);
    column->addSpacing(10);
    status_ = new CallStatusLine(content_);
    column->addWidget(status_, 0, Qt::AlignHCenter);
    // Test sources are a developer's switch: whenever they run, the screen says so.
    notice_ = new QLabel(content_);
    notice_->setObjectName(QStringLiteral("call-test-sources"));
    notice_->setAlignment(Qt::AlignHCenter);
    notice_->setWordWrap(true);
    notice_->setFont(uiFont(13, 500));
    column->addSpacing(8);
    column->addWidget(notice_);
    // Equal stretches above and below the portrait keep it in the middle of the space left between
    // the status and the controls.
    column->addStretch(1);
    portrait_ = new CallPortrait(false, content_);
    column->addWidget(portrait_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    controls_ = new CallControlsRow(content_);
    column->addWidget(controls_);

    const CallPalette dark = CallPalette::dark();
    mic_ = new CallRoundButton(QStringLiteral("mic"), quilta::tr("Microfone", "マイク", "Microphone"), 60, dark, controls_);
    camera_ = new CallRoundButton(QStringLiteral("videocam"), quilta::tr("Câmera", "カメラ", "Camera"), 60, dark, controls_);
    switch_ = new CallRoundButton(QStringLiteral("cameraswitch"), quilta::tr("Virar câmera", "カメラ切替", "Switch camera"), 60, dark,
                                  controls_);
    audio_ = new CallRoundButton(QStringLiteral("volume_up"), quilta::tr("Saída de áudio", "音声出力", "Audio output"), 60, dark, controls_);
    end_ = new CallRoundButton(QStringLiteral("call_end"), s(QStringLiteral("call_end")), 60, dark, controls_);
    end_->setFillColor(kCallDeclineRed);

    connect(mic_, &QAbstractButton::clicked, this, [this] {
        // One button, two actions: when its look says takesDevice, a press asks for the device and
        // leaves the mute state alone; otherwise it toggles muting.
        if (callMicButtonLook(controller_.engine.value(), controller_.muted.value()).takesDevice)
            fireAndForget(controller_.useDevice(false));
        else
            fireAndForget(controller_.setMuted(!controller_.muted.value()));
    });
    connect(camera_, &QAbstractButton::clicked, this, &CallSessionScreen::flipCamera);
    connect(switch_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_.switchCamera()); });
    connect(audio_, &QAbstractButton::clicked, this, [this] { fireAndForget(showAudioRouteSheet(this, controller_)); });
    connect(end_, &QAbstractButton::clicked, this, [this] { controller_.clearActiveCall(); });

    for (ObservableBase* o : std::initializer_list<ObservableBase*>{&controller_.active, &controller_.engine, &controller_.media,
                                                                    &controller_.audioRoutes, &controller_.muted}) {
        connect(o, &ObservableBase::changed, this, &CallSessionScreen::refresh);
    }
    // The duration grows without any observable changing, so a tick has to redraw it. The timer
    // runs for the life of the screen but refreshes only in the active phase.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (look_ && look_->phase == CallPhase::active) refresh();
    });
    tick_.start();
    // Fills the widgets before the screen is visible, so animateTo sets the colours without a
    // fade.
    refresh();
}

// isHidden tells whether a widget was hidden itself, so the answer holds even while the window is
// not on screen.
bool CallSessionScreen::avatarShown() const { return !content_->isHidden() && !portrait_->isHidden(); }

void CallSessionScreen::flipCamera() {
    // Taking the device means the camera is wanted, so the flag is set rather than toggled.
    if (callCameraButtonLook(controller_.engine.value(), cameraEnabled_).takesDevice) {
        cameraEnabled_ = true;
        fireAndForget(controller_.useDevice(true));
        refresh();
        return;
    }
    cameraEnabled_ = !cameraEnabled_;
    // Redrawn before the controller is asked, so the button answers the press without waiting for
    // the camera.
    refresh();
    fireAndForget(controller_.setCameraEnabled(cameraEnabled_));
}

void CallSessionScreen::refresh() {
    const std::optional<ActiveCallSession>& call = controller_.active.value();
    if (!call) {
        // An empty look also keeps the tick from refreshing.
        look_.reset();
        content_->hide();
        for (QWidget* w : {static_cast<QWidget*>(remote_), static_cast<QWidget*>(local_), static_cast<QWidget*>(inset_),
                           static_cast<QWidget*>(remoteVeil_), static_cast<QWidget*>(localVeil_)}) {
            if (w) w->hide();
        }
        animateTo(CallPalette::dark());
        return;
    }
    const CallSessionLook look =
        callSessionLook(*call, controller_.engine.value(), controller_.media.value(), cameraEnabled_, Clock::I().nowMs());
    look_ = look;
    const CallPalette palette = look.lightPalette ? CallPalette::light() : CallPalette::dark();
    animateTo(palette);

    content_->show();
    kind_->set(look.video ? QStringLiteral("videocam") : QStringLiteral("call"),
               s(look.video ? QStringLiteral("call_video_call") : QStringLiteral("call_voice_call")), palette.secondary);
    name_->setText(call->name);
    name_->setColor(palette.title);
    status_->set(look.statusText, look.phase, palette, look.overVideo);
    portrait_->setPerson(call->avatarUrl, call->name, call->avatarSeed);
    // The portrait gives way to a picture that fills the page; the small inset alone does not hide
    // it.
    portrait_->setVisible(!look.remotePicture && !look.localFull);

    // The pictures, made when first needed.
    if (look.remotePicture && !remote_) remote_ = new QuiltaCallVideoView(false, calls_, this);
    if (look.localFull && !local_) local_ = new QuiltaCallVideoView(true, calls_, this);
    if (look.inset && !inset_) {
        inset_ = new QuiltaCallVideoView(true, calls_, this);
        inset_->setCornerRadius(12);
    }
    // Once made, a view is kept and just shown or hidden, so a picture that comes back needs no
    // new view.
    if (remote_) remote_->setVisible(look.remotePicture);
    remoteVeil_->setVisible(look.remotePicture);
    if (local_) local_->setVisible(look.localFull);
    localVeil_->setVisible(look.localFull);
    if (inset_) inset_->setVisible(look.inset);

    const std::optional<CallEngineState>& engine = controller_.engine.value();
    for (const auto& [button, device] :
         {std::pair{mic_, callMicButtonLook(engine, controller_.muted.value())}, std::pair{camera_, callCameraButtonLook(engine, cameraEnabled_)}}) {
        button->setIconName(device.icon);
        button->setLabel(device.label);
        button->setHighlighted(device.highlighted);
        button->setEnabled(device.enabled);
    }
    // Without engine state the button stays enabled; it is disabled only when the engine reports
    // no camera.
    switch_->setEnabled(!(engine && engine->noCamera()));
    const QString notice = callTestSourcesNotice(engine);
    notice_->setText(notice);
    notice_->setVisible(!notice.isEmpty());
    {
        QPalette p = notice_->palette();
        p.setColor(QPalette::WindowText, look.overVideo ? QColor(Qt::white) : palette.secondary);
        notice_->setPalette(p);
    }
    const CallAudioButtonLook audio = callAudioButtonLook(controller_.audioRoutes.value());
    audio_->setIconName(audio.icon);
    audio_->setHighlighted(audio.highlighted);
    audio_->setSemanticLabel(audio.semanticLabel);
    for (CallRoundButton* b : {mic_, camera_, switch_, audio_}) b->setPalette(palette);
    // The end button keeps its red circle; its label follows the screen so it stays readable
    // on the light background of a connected voice call.
    CallPalette endPalette = CallPalette::dark();
    endPalette.secondary = palette.secondary;
    end_->setPalette(endPalette);
    // A voice call leaves out the two camera buttons, and setButtons hides the ones it is not
    // given.
    controls_->setButtons(look.video ? QList<QWidget*>{mic_, camera_, switch_, audio_, end_} : QList<QWidget*>{mic_, audio_, end_});
    // A view just made is on top of its siblings and has not been sized yet; without this call it
    // could cover the controls.
    placeLayers();
}

void CallSessionScreen::animateTo(const CallPalette& palette) {
    // Compared with the target, not the colours on screen, so the refresh each second does not
    // restart a running fade.
    if (palette == target_) return;
    target_ = palette;
    // Stopping also deletes the old animation, through DeleteWhenStopped.
    if (fade_) fade_->stop();
    if (!animationsEnabled() || !isVisible()) {
        shown_ = palette;
        update();
        return;
    }
    // A fade cut short leaves shown_ between two palettes; starting from there avoids a jump in
    // colour.
    from_ = shown_;
    auto* anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(450);
    // Fast at first: halfway through, at 225 ms, the value is already 0.875.
    anim->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        shown_ = callLerpPalette(from_, target_, v.toDouble());
        update();
    });
    fade_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void CallSessionScreen::resizeEvent(QResizeEvent*) { placeLayers(); }

void CallSessionScreen::placeLayers() {
    const QRect all = rect();
    // Bottom to top: remote picture and its veil, own picture and its veil, the content, the inset.
    for (QWidget* w : {static_cast<QWidget*>(remote_), static_cast<QWidget*>(remoteVeil_), static_cast<QWidget*>(local_),
                       static_cast<QWidget*>(localVeil_), content_}) {
        // Views not made yet are skipped. Each raise below puts a widget above those before it, so
        // the order of the list is the stacking order.
        if (!w) continue;
        w->setGeometry(all);
        w->raise();
    }
    if (inset_) {
        // 16 px from the right edge: in a width of 400 the inset spans 274 to 384.
        inset_->setGeometry(width() - 16 - 110, 60, 110, 160);
        inset_->raise();
    }
}

void CallSessionScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Painted first so it shows through if the gradient colours are translucent.
    p.fillRect(rect(), kCallPageColor);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, shown_.gradientTop);
    gradient.setColorAt(1, shown_.gradientBottom);
    p.fillRect(rect(), gradient);
}

}  // namespace quilta
