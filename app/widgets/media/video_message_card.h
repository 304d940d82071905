#pragma once
// VideoMessageCard: a video inside a chat bubble. It shows the poster, a play button and the
// length; the first tap opens an inline player (frames painted by the card itself, under its own
// controls), later taps pause and resume, and the full-screen page shows the same player. For a
// video the user is still sending it shows the upload progress with a cancel button instead.
//
// It plays the video of a message (the server's processed copy when ready, else the uploaded
// file, else the local file) or an explicit address. Starting or resuming any card pauses the
// video that played before. No player is opened before the user asks for one.
//
// Its size is fixed by its parameters (and, once open, the player's picture ratio): sizeHint()
// is exact, and a change of height calls updateGeometry() and emits sizeChanged().
#include "app_export.h"
#include "core/base/clock.h"
#include "core/media/attachment_ref.h"
#include "core/models/message.h"

#include <QtCore/QPointer>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace quilta {

class FullscreenVideoScreen;
class MediaBadge;
class NetImage;
class PlayerBar;
class ProgressRing;
class RoundGlyphButton;
class VideoFrameView;
class VideoPlaceholder;

struct VideoCardParams {
    std::optional<Message> message;  // when given, url and poster are not used
    QString url;                     // the address to play without a message
    QString poster;                  // the poster address without a message
    double width = 250;              // 190 for portrait videos, 250 otherwise; 260 for link media
    bool hls = false;                // the network address is an HLS stream
};

class QUILTA_APP_EXPORT VideoMessageCard : public QWidget {
    Q_OBJECT
public:
    // Opening a player gives up after this long.
    static constexpr qint64 kOpenTimeoutMs = 25'000;

    explicit VideoMessageCard(VideoCardParams params, QWidget* parent = nullptr);
    ~VideoMessageCard() override;

    // New parameters from the parent. While an error shows and the address to play is no longer
    // the one that failed, the error is cleared and the player released, so the next tap opens
    // the new address.
    void setParams(VideoCardParams params);
    const VideoCardParams& params() const { return params_; }

    // Width × the height worked out from the media facts or the player's ratio.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    double cardHeight() const;

    // What the card plays and shows.
    QString source() const { return src_; }
    QString poster() const { return poster_; }
    bool uploading() const { return uploading_; }
    bool processing() const;

    // State (for tests and the list).
    bool loading() const { return loading_; }
    QString errorText() const { return error_; }
    QMediaPlayer* player() const { return player_; }
    QString playerSource() const { return playerSource_; }
    bool isPlaying() const;
    bool inFullscreen() const { return inFullscreen_; }
    FullscreenVideoScreen* fullscreenScreen() const;

    // The tap on the play button or the picture: opens the player (and, with `fullscreen`, the
    // full-screen page once playback has begun), else pauses or resumes it.
    void start(bool fullscreen = false);
    // Opens the full-screen page on the player (opening the player first when there is none).
    void openFullscreen();

signals:
    // The height changed (the player reported its picture ratio, the text scale changed …).
    void sizeChanged();
    // Loading, playing, error or full-screen state changed.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void derive();
    void buildLayers();
    void refreshLayers();
    void placeLayers();
    void watchUpload();
    void refreshUpload();
    void refreshSize();
    void releasePlayer();
    void cancelOpening();
    void openedPlayer();
    void startedPlaying();
    void openFailed();
    void watchPlayer();
    void fullscreenClosed();

    VideoCardParams params_;
    // Derived at each change of parameters.
    QString src_;
    QString poster_;
    bool uploading_ = false;
    std::optional<AttachmentMedia> media_;
    QString clientMsgId_;

    // The player and its opening.
    QPointer<QMediaPlayer> player_;
    QString playerSource_;
    QPointer<QMediaPlayer> opening_;
    QString openingSource_;
    bool openingOpened_ = false;
    bool openFullscreenAfter_ = false;
    std::unique_ptr<ClockTimer> openTimer_;
    bool loading_ = false;
    QString error_;
    QString failedSource_;  // the address the error is about
    bool inFullscreen_ = false;
    QPointer<FullscreenVideoScreen> fullscreen_;
    std::optional<double> playerRatio_;
    int lastHeight_ = -1;

    // Layers, bottom to top.
    VideoFrameView* frame_ = nullptr;
    NetImage* posterView_ = nullptr;
    VideoPlaceholder* placeholder_ = nullptr;
    QWidget* shade_ = nullptr;
    QWidget* upload_ = nullptr;
    ProgressRing* ring_ = nullptr;
    QLabel* uploadStatus_ = nullptr;
    QWidget* cancel_ = nullptr;
    RoundGlyphButton* play_ = nullptr;
    MediaBadge* duration_ = nullptr;
    PlayerBar* bar_ = nullptr;
    MediaBadge* processing_ = nullptr;
    RoundGlyphButton* fullscreenButton_ = nullptr;
    QWidget* errorCover_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QWidget* errorPlay_ = nullptr;
};

}  // namespace quilta
