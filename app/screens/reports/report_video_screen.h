#pragma once
// ReportVideoScreen: plays a video of a problem report on a dark page. The video is first
// fetched into the document cache (the client headers only to the business server, and only for
// the report's own files), with its progress under a spinner; then it plays at once with a seek
// bar (played and buffered parts, drag or click to seek) and a play/pause button. A video that
// cannot be fetched or played shows "Could not play the video here." with "Open outside the
// app". Leaving the page stops the download and releases the player.
#include "app_export.h"
#include "core/net/api_cancel.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QStackedWidget;

namespace quilta {

class IconBtn;
class KButton;
class VideoFrameView;

// The seek bar: the buffered part light, the played part white, a knob at the position.
class QUILTA_APP_EXPORT ReportSeekBar : public QWidget {
    Q_OBJECT
public:
    explicit ReportSeekBar(QWidget* parent = nullptr);
    void setPlayer(QMediaPlayer* player);
    double playedFraction() const;
    double bufferedFraction() const;
    QSize sizeHint() const override { return QSize(200, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void seekTo(double x);
    QPointer<QMediaPlayer> player_;
};

class QUILTA_APP_EXPORT ReportVideoScreen : public QWidget {
    Q_OBJECT
public:
    ReportVideoScreen(const QString& url, const QString& name, bool withHeaders, QWidget* parent = nullptr);
    ~ReportVideoScreen() override;

    const QString& url() const { return url_; }
    bool withHeaders() const { return withHeaders_; }
    // "loading", "playing" (the video is ready) or "failed".
    QString state() const;
    QMediaPlayer* player() const { return player_; }
    ReportSeekBar* seekBar() const { return seek_; }
    IconBtn* playButton() const { return playBtn_; }
    KButton* openOutsideButton() const { return outside_; }
    QLabel* progressLabel() const { return progress_; }
    void togglePlayback();

private:
    QCoro::Task<void> start();
    void fail();
    void onStatus();
    void refreshControls();

    QString url_;
    QString name_;
    bool withHeaders_;
    ApiCancel cancel_;
    bool failed_ = false;
    bool ready_ = false;
    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    QStackedWidget* body_;
    QLabel* progress_;
    VideoFrameView* video_;
    ReportSeekBar* seek_;
    IconBtn* playBtn_;
    KButton* outside_;
};

}  // namespace quilta
