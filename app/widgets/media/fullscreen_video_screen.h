#pragma once
// FullscreenVideoScreen: the full-screen page of a video card's player. It covers the main
// window, which goes full screen while the page is open and gets its previous state back after.
// Controls (close, download, play/pause, time and seek bar) hide 3 s after they were last armed
// while the video plays; a tap anywhere shows or hides them. Space toggles playback, Escape
// closes. The player stays with the card: playback goes on there after the page closes.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/media/attachment_ref.h"

#include <QtCore/QPointer>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace quilta {

class MediaDownloadButton;
class MediaSpinner;
class PlayerBar;
class RoundGlyphButton;
class VideoFrameView;

class QUILTA_APP_EXPORT FullscreenVideoScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kHideControlsMs = 3000;

    // A page for a player it does not own; `ref` is the attachment offered for download.
    FullscreenVideoScreen(QMediaPlayer* player, std::optional<AttachmentRef> ref, QWidget* parent = nullptr);
    ~FullscreenVideoScreen() override;

    // Opens the page over the window of `context` (which goes full screen until the page
    // closes), fading in, with the keyboard focus on the page. Null when there is no window.
    static FullscreenVideoScreen* open(QWidget* context, QMediaPlayer* player, std::optional<AttachmentRef> ref);

    QMediaPlayer* player() const { return player_; }
    const std::optional<AttachmentRef>& ref() const { return ref_; }
    bool controlsVisible() const { return controlsVisible_; }
    bool isReady() const;
    // The card that owned the player is gone: the page releases the player when it closes.
    void adoptPlayer();
    bool ownsPlayer() const { return ownsPlayer_; }

    // Closes the page (the close button and Escape).
    void goBack();
    void togglePlayback();
    void toggleControls();
    // (Re)starts the 3-s timer that hides the controls while the video plays.
    void armHideTimer();

signals:
    // Emitted once when the page closes.
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class FullscreenVideoLayer;
    void setControlsVisible(bool visible);
    void refresh();
    void placeControls();
    void finish();

    QPointer<QMediaPlayer> player_;
    std::optional<AttachmentRef> ref_;
    bool ownsPlayer_ = false;
    bool controlsVisible_ = true;
    bool finished_ = false;
    bool pressed_ = false;
    std::unique_ptr<ClockTimer> hideTimer_;
    QPointer<QWidget> layer_;

    VideoFrameView* frame_;
    MediaSpinner* spinner_;
    RoundGlyphButton* close_;
    MediaDownloadButton* download_ = nullptr;
    RoundGlyphButton* playPause_;
    PlayerBar* bar_;
};

}  // namespace quilta
