#pragma once
// The player of a voice note or audio file inside a bubble: play and pause, a waveform that shows
// and sets the position, the time, a speed chip, the upload percentage of an own note still being
// sent, and a dot on received notes not played yet. Only one bubble plays at a time.
//
// The bubble is an object without pixels: the list paints it into its row (`paint`) and hands it
// the clicks (`hitTest`, `toggle`, `seekFraction`, `cycleSpeed`). Network addresses are fetched
// through the attachment cache first (the player can send no session headers and cannot renew a
// signed address), then the local file plays.
#include "app_export.h"
#include "screens/chat/bodies/audio_player.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <optional>

class QPainter;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

struct QUILTA_APP_EXPORT AudioBubbleInputs {
    QString url;          // starting with "http": a network address; else a local file
    QString title;        // the attachment's file name
    bool mine = false;
    qint64 durationMs = 0;
    QString uploadKey;    // the client message id while an own note is pending without server id
    QList<int> waveform;  // 0..100, may be empty
    qint64 messageId = 0;
    bool autoLoad = true;
    qint64 sizeBytes = 0;
    std::function<void()> onDownload;  // allows the media; optional
};

// "1:15": minutes (never wrapped into hours), ":", two-digit seconds.
QUILTA_APP_EXPORT QString audioTimeText(qint64 ms);
// "1×", "1.5×", "2×".
QUILTA_APP_EXPORT QString audioSpeedText(double speed);
// 1.0 → 1.5 → 2.0 → 1.0; anything else → 1.0.
QUILTA_APP_EXPORT double nextAudioSpeed(double speed);
// "Uploading 43%" for a progress of 0.426.
QUILTA_APP_EXPORT QString audioUploadText(double progress);

class QUILTA_APP_EXPORT AudioBubble : public QObject {
    Q_OBJECT
public:
    static constexpr double kWidth = 236;
    static constexpr double kButton = 36;
    static constexpr double kWaveHeight = 26;

    explicit AudioBubble(AudioBubbleInputs inputs, QObject* parent = nullptr);
    ~AudioBubble() override;

    // New inputs (the kept duration follows the player, not a later `durationMs`).
    void setInputs(AudioBubbleInputs inputs);
    const AudioBubbleInputs& inputs() const { return in_; }
    // The engine's upload progress for `uploadKey` (0..1).
    void setUploadProgress(double progress);

    // The user's actions.
    void toggle();
    void seekFraction(double fraction);
    void cycleSpeed();

    // State.
    qint64 position() const { return position_; }
    qint64 duration() const { return duration_; }
    AudioPlayer::State state() const { return state_; }
    bool playing() const { return state_ == AudioPlayer::State::Playing; }
    double speed() const { return speed_; }
    bool started() const { return started_; }
    bool busy() const { return busy_; }
    AudioPlayer* player() const { return player_; }
    static AudioPlayer* current();

    // What is drawn.
    double playedFraction() const;
    QString buttonGlyph() const;  // icon name
    QString timeText() const;
    bool showsUnheardDot() const;
    bool showsNameLine() const;
    double height() const;
    // The height without the name line (before the duration is known).
    static double baseHeight();
    QRectF buttonRect() const;
    QRectF waveRect() const;
    QRectF speedRect() const;
    bool canSeek() const { return duration_ != 0 && in_.autoLoad; }
    // Paints with its top-left at `origin`.
    void paint(QPainter& painter, const QPointF& origin) const;
    enum class Zone { None, Button, Wave, Speed };
    Zone zoneAt(const QPointF& local) const;
    // The position a point at `localX` on (or dragged past) the waveform stands for, 0..1.
    double fractionAt(double localX) const;

signals:
    void changed();

private:
    void ensurePlayer();
    void startPlayback();
    static QCoro::Task<void> fetchAndPlay(QPointer<AudioBubble> self, QString url, QString name);
    void playLocal(const QString& path);

    AudioBubbleInputs in_;
    AudioPlayer* player_ = nullptr;
    qint64 position_ = 0;
    qint64 duration_ = 0;
    AudioPlayer::State state_ = AudioPlayer::State::Stopped;
    double speed_ = 1.0;
    bool started_ = false;
    bool busy_ = false;
    double upload_ = 0;
    QString localFile_;
};

}  // namespace quilta
