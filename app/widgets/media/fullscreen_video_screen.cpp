/*
 * Shows a video over the whole window, with controls that hide during playback. open() builds a
 * page and the layer that holds it: the layer handles the window's full-screen state, the page
 * drives the player. Closing goes from goBack() through the layer to finish(), which detaches the
 * player and emits closed() once; the destructors lead there too. Player signals and control
 * changes meet in refresh(), which sets the controls from the current state and then places them.
 */
#include "widgets/media/fullscreen_video_screen.h"

#include "widgets/escape_layers.h"
#include "widgets/media/media_download_button.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_texts.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoSink>

#include <cmath>

namespace quilta {

namespace {

constexpr double kCloseBox = 48;
constexpr double kCentreButton = 68;
constexpr double kDownloadSize = 40;
constexpr int kTopInset = 8;

Overlay::Options fullscreenLayerOptions() {
    Overlay::Options o;
    o.barrierDismissible = false;
    o.escapeDismisses = false;  // the page handles Escape itself
    o.scrim = Qt::black;
    o.radius = 0;
    o.shadow = 0;
    o.fadeInMs = 200;
    o.fadeOutMs = 120;
    return o;
}

}  // namespace

// The layer that holds the page over the whole window. The window goes full screen while it is
// open and gets its previous state back when it closes.
class FullscreenVideoLayer : public Overlay {
public:
    FullscreenVideoLayer(QWidget* window, FullscreenVideoScreen* page)
        : Overlay(window, fullscreenLayerOptions()), host_(window), page_(page) {
        setObjectName(QStringLiteral("video-fullscreen-layer"));
        // The page covers the whole window: notices (a save's among them) show on it.
        setProperty(MessengerKey::kBarsOnTopProperty, true);
        // The panel becomes the page's parent, so the page is destroyed with the layer. The back
        // pointer lets goBack() close the whole layer and not just end the page.
        page->setParent(panel());
        page->layer_ = this;
        // Overlay sends finished() from its own destructor when the layer goes without closing;
        // by then this part is gone, so the destructor below does the same work itself.
        finishedHook_ = connect(this, &Overlay::finished, this, [this] { onFinished(); });
    }
    // After a normal close done_ is already set and this does nothing. Otherwise the window is
    // restored here, while host_ and page_ still exist.
    ~FullscreenVideoLayer() override {
        finishedHook_.reset();
        onFinished();
    }

    void enterFullScreen() {
        if (!host_) return;
        // Must be read before the change. A maximised window goes to maximised plus full screen
        // and returns to maximised.
        previous_ = host_->windowState();
        entered_ = true;
        host_->setWindowState(previous_ | Qt::WindowFullScreen);
    }

protected:
    void layoutPanel() override {
        panel()->setGeometry(rect());
        if (page_) page_->setGeometry(panel()->rect());
    }
    QWidget* initialFocus() const override { return page_; }

private:
    void onFinished() {
        if (done_) return;
        // Set before the work: finish() emits closed(), and a listener may cause this to be
        // entered again.
        done_ = true;
        // Comes before finish(), so that listeners of closed() run after the window has been told
        // to return to its old state.
        restoreWindow();
        if (page_) page_->finish();
    }
    void restoreWindow() {
        if (!entered_ || !host_) return;
        entered_ = false;
        host_->setWindowState(previous_);
    }

    // Guarded pointers, because the window or the page may be destroyed before the layer is done
    // with them.
    QPointer<QWidget> host_;
    QPointer<FullscreenVideoScreen> page_;
    Qt::WindowStates previous_;
    bool entered_ = false;
    bool done_ = false;
    ScopedConnection finishedHook_;
};

// The player may be null; the page then makes no player connections and isReady() stays false. The
// player remains the caller's unless adoptPlayer() is called.
FullscreenVideoScreen::FullscreenVideoScreen(QMediaPlayer* player, std::optional<AttachmentRef> ref, QWidget* parent)
    : QWidget(parent), player_(player), ref_(std::move(ref)) {
    setObjectName(QStringLiteral("video-fullscreen-page"));
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt not to clear the background, which holds only as long as paintEvent() fills the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Made first: sibling widgets stack in order of creation, so the controls created below lie
    // above the picture.
    frame_ = new VideoFrameView(this);
    frame_->setObjectName(QStringLiteral("video-fullscreen-picture"));
    frame_->setPlayer(player_);
    connect(frame_, &VideoFrameView::tapped, this, &FullscreenVideoScreen::toggleControls);

    spinner_ = new MediaSpinner(36, 3, Qt::white, this);

    close_ = new RoundGlyphButton(kCloseBox, QStringLiteral("close"), 28, Qt::transparent, this);
    close_->setObjectName(QStringLiteral("video-fullscreen-close"));
    connect(close_, &QAbstractButton::clicked, this, &FullscreenVideoScreen::goBack);

    if (ref_) {
        download_ = new MediaDownloadButton(*ref_, kDownloadSize, false, this);
        download_->setFocusPolicy(Qt::NoFocus);  // Space stays with the page
    }

    playPause_ = new RoundGlyphButton(kCentreButton, QStringLiteral("play_arrow"), 40,
                                      QColor(0, 0, 0, int(std::round(0.5 * 255))), this);
    playPause_->setObjectName(QStringLiteral("video-fullscreen-toggle"));
    connect(playPause_, &QAbstractButton::clicked, this, [this] {
        togglePlayback();
    });

    PlayerBar::Style style;
    style.fontPx = 12;
    style.gap = 12;
    style.barPad = 10;
    style.insets = QMargins(16, 0, 16, 12);
    style.gradient = false;
    bar_ = new PlayerBar(style, this);
    bar_->setObjectName(QStringLiteral("video-fullscreen-bar"));
    bar_->setPlayer(player_);

    if (player_) {
        connect(player_, &QMediaPlayer::playbackStateChanged, this, &FullscreenVideoScreen::refresh);
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, &FullscreenVideoScreen::refresh);
        // Frames arrive continuously, so this refreshes only while the spinner is up. The first
        // frame makes isReady() true, the spinner goes, and later frames cost one check.
        if (player_->videoSink()) connect(player_->videoSink(), &QVideoSink::videoFrameChanged, this, [this] {
            if (spinner_->isVisible()) refresh();
        });
    }
    // Needs every control above to exist, since refresh() and placeControls() use them unchecked,
    // apart from the optional download button.
    refresh();
    armHideTimer();
    // The window's Escape (the shell's) reaches the layer first: it goes back like the close
    // button, wherever the focus is.
    EscapeLayers::install(this, [this] {
        goBack();
        return true;
    });
}

// Covers a page destroyed without going back. The child widgets that finish() touches are still
// alive, as QWidget's destructor deletes them afterwards.
FullscreenVideoScreen::~FullscreenVideoScreen() { finish(); }

// Answers null when no host window is found. The page starts without a parent and is handed to the
// layer, so the returned pointer must not be kept beyond the layer's life.
FullscreenVideoScreen* FullscreenVideoScreen::open(QWidget* context, QMediaPlayer* player,
                                                   std::optional<AttachmentRef> ref) {
    QWidget* window = hostWindowFor(context);
    if (!window) return nullptr;
    auto* page = new FullscreenVideoScreen(player, std::move(ref));
    auto* layer = new FullscreenVideoLayer(window, page);
    layer->enterFullScreen();
    layer->open();
    return page;
}

bool FullscreenVideoScreen::isReady() const {
    if (!player_) return false;
    // A frame on hand is enough whatever the status, so stalling later does not bring the spinner
    // back over the picture. Without one, loading and stalled media count as not ready.
    if (frame_->hasFrame()) return true;
    const QMediaPlayer::MediaStatus s = player_->mediaStatus();
    return s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferingMedia || s == QMediaPlayer::BufferedMedia
           || s == QMediaPlayer::EndOfMedia;
}

// Makes the page the player's owner: finish() then releases it, where otherwise it only detaches
// from it.
void FullscreenVideoScreen::adoptPlayer() {
    if (!player_) return;
    ownsPlayer_ = true;
    player_->setParent(this);
}

void FullscreenVideoScreen::goBack() {
    // Cast to Overlay because FullscreenVideoLayer has no Q_OBJECT of its own, which qobject_cast
    // requires. A page without a layer ends directly.
    if (auto* layer = qobject_cast<Overlay*>(layer_.data())) {
        layer->close();  // its end calls finish()
        return;
    }
    finish();
}

void FullscreenVideoScreen::finish() {
    if (finished_) return;
    // Set first, because the destructor calls this again and a closed() listener might.
    finished_ = true;
    hideTimer_.reset();
    // The picture and the bar let go of the player before it may be released below.
    frame_->setPlayer(nullptr);
    bar_->setPlayer(nullptr);
    if (player_) {
        disconnect(player_, nullptr, this, nullptr);
        if (player_->videoSink()) disconnect(player_->videoSink(), nullptr, this, nullptr);
        if (ownsPlayer_) releaseMediaPlayer(player_, this);
    }
    // Last, so that listeners find the page already detached from the player.
    emit closed();
}

void FullscreenVideoScreen::togglePlayback() {
    toggleMedia(player_);
    armHideTimer();
}

void FullscreenVideoScreen::toggleControls() {
    setControlsVisible(!controlsVisible_);
    armHideTimer();
}

void FullscreenVideoScreen::armHideTimer() {
    QPointer<FullscreenVideoScreen> self(this);
    // Each toggle starts a fresh wait. The callback holds a guarded pointer, so firing after the
    // page is gone does nothing.
    hideTimer_ = Clock::I().startTimer(kHideControlsMs, [self] {
        if (!self || self->finished_ || !self->isVisible()) return;
        // Controls stay up while the video is paused. No new wait starts here; the next one comes
        // with togglePlayback() or toggleControls().
        if (self->player_ && self->player_->playbackState() == QMediaPlayer::PlayingState) self->setControlsVisible(false);
    });
}

void FullscreenVideoScreen::setControlsVisible(bool visible) {
    if (visible == controlsVisible_) return;
    controlsVisible_ = visible;
    refresh();
}

void FullscreenVideoScreen::refresh() {
    // Read from the player each time and not remembered, so a pause or an end that came from
    // elsewhere shows the right glyph.
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState;
    spinner_->setVisible(!isReady());
    close_->setVisible(controlsVisible_);
    close_->setToolTip(videoText(QStringLiteral("close")));
    if (download_) download_->setVisible(controlsVisible_);
    playPause_->setVisible(controlsVisible_);
    playPause_->setGlyph(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    playPause_->setToolTip(videoText(playing ? QStringLiteral("pause") : QStringLiteral("play")));
    bar_->setVisible(controlsVisible_);
    placeControls();
}

void FullscreenVideoScreen::placeControls() {
    frame_->setGeometry(rect());
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    close_->move(kTopInset, kTopInset);
    if (download_) {
        const QSize d = download_->sizeHint();
        // Right-aligned with the same inset as the close button: a 40 px wide button on a 1280 px
        // page starts at 1280 - 8 - 40 = 1232.
        download_->setGeometry(width() - kTopInset - d.width(), kTopInset, d.width(), d.height());
    }
    playPause_->move((width() - playPause_->width()) / 2, (height() - playPause_->height()) / 2);
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, height() - barHeight, width(), barHeight);
}

void FullscreenVideoScreen::resizeEvent(QResizeEvent*) { placeControls(); }

void FullscreenVideoScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void FullscreenVideoScreen::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    e->accept();
}

void FullscreenVideoScreen::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // Toggles only when the press also began on the page; the exchange clears the flag, so a stray
    // release does nothing.
    if (std::exchange(pressed_, false)) toggleControls();
}

void FullscreenVideoScreen::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Space:
        e->accept();
        togglePlayback();
        return;
    case Qt::Key_Escape:
        e->accept();
        goBack();
        return;
    default:
        // Ignoring lets Qt offer the key to the parent widget.
        e->ignore();
    }
}

}  // namespace quilta
