#pragma once
// Small parts of the media views: the one-player slot shared by every inline player, player
// creation, a spinner with its own stroke, the dark badge, the upload progress ring, the video
// placeholder, round glyph buttons, the frame view that paints a player's video, and the
// time-and-seek bar.
#include "app_export.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtMultimedia/QMediaPlayer>
#include <QtMultimedia/QVideoFrame>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// The player that played last, process-wide. A start or resume from any inline view claims it,
// which pauses the previous player wherever it is.
class QUILTA_APP_EXPORT OnePlayer {
public:
    // Pauses the player in the slot when it is another one and playing, then holds `player`.
    static void claim(QMediaPlayer* player);
    static QMediaPlayer* current();
    // Empties the slot when it holds `player`.
    static void release(QMediaPlayer* player);
};

// A new player owned by `parent`. Sound always goes to a QAudioOutput (the GStreamer backend
// reports a stream error without one); with `video`, frames go to a QVideoSink of the player.
QUILTA_APP_EXPORT QMediaPlayer* createMediaPlayer(QObject* parent, bool video);
// Ends a player: leaves the one-player slot and falls silent now; its pipeline is taken down and
// the player deleted from the event loop, so a player may be released from inside one of its own
// signals or from its owner's destructor (the application holds it meanwhile). Its signals and its
// sink's no longer reach `listener`.
QUILTA_APP_EXPORT void releaseMediaPlayer(QMediaPlayer* player, const QObject* listener = nullptr);
// Plays from where the player stands. A player that reached the end of its media starts again
// from the beginning: after the end GStreamer can neither play on nor seek a stream read over
// HTTP, so the source is opened afresh first.
QUILTA_APP_EXPORT void playMedia(QMediaPlayer* player);
// Moves the player to `ms` in any state. At the end of the media the source is opened afresh
// (paused) and the position is taken once it is loaded again. A file played over HTTP (which
// GStreamer cannot move in while it streams it) is fetched into the attachment cache first and
// plays on from that copy, playing or paused as it was, at the new position.
QUILTA_APP_EXPORT void seekMedia(QMediaPlayer* player, qint64 ms);
// Play when paused or stopped, pause when playing (with playMedia's restart after the end).
QUILTA_APP_EXPORT void toggleMedia(QMediaPlayer* player);
// A source text as a player address: one beginning with "http" is a network address, anything
// else a local file path.
QUILTA_APP_EXPORT QUrl mediaSourceUrl(const QString& source);
// Whether `source` is an Ogg file (".ogg", ".oga", ".opus") a player would read over HTTP(S).
// GStreamer's Ogg demuxer reading such a stream can hold a pad's stream lock while its pipeline
// is taken down, which freezes the thread that releases the player; these files are played from
// a local copy, where the demuxer reads the file itself.
QUILTA_APP_EXPORT bool playsFromLocalCopy(const QUrl& source);
// What became of openMediaSource: the source is set; the copy could not be fetched; or the
// player was released, given another source or opened again meanwhile. In the last two cases the
// player was not touched.
enum class MediaOpening { Opened, Failed, Dropped };
// Gives `player` the source that plays `source`: the address itself, or for an Ogg file read over
// HTTP (playsFromLocalCopy) its local copy, fetched once through the attachment cache (with the
// session's authorization; owner-only files). Done at once unless a copy is fetched.
QUILTA_APP_EXPORT QCoro::Task<MediaOpening> openMediaSource(QPointer<QMediaPlayer> player, QUrl source);
// The player's picture ratio (width over height) once it knows the picture size.
QUILTA_APP_EXPORT std::optional<double> playerAspectRatio(const QMediaPlayer* player);

// An indeterminate ring spinner of a given diameter and stroke.
class QUILTA_APP_EXPORT MediaSpinner : public QWidget {
    Q_OBJECT
public:
    MediaSpinner(double diameter, double stroke, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // Fixes the phase of every media spinner and running ring in [0, 1) (tests draw still frames).
    static void setStillPhase(std::optional<double> phase);
    static std::optional<double> stillPhase();
    // Paints the turning arc of phase `t` into `box`.
    static void paintArc(QPainter& painter, const QRectF& box, double t, double stroke, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double diameter_;
    double stroke_;
    QColor color_;
    QTimer timer_;
};

// A dark label: black at 62 %, corners of radius 6, insets 6 across and 2 down, an optional
// leading element and 4 px, then the text in white 11 semi-bold.
class QUILTA_APP_EXPORT MediaBadge : public QWidget {
    Q_OBJECT
public:
    explicit MediaBadge(const QString& text, QWidget* leading = nullptr, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    QWidget* leading_;
};

// The upload ring: a 54-px square with a black disc at 35 %, a ring of stroke 4 (white on white
// at 30 %, turning without a value while the progress is zero or less) holding the percentage,
// and 4 px below it a badge with the label.
class QUILTA_APP_EXPORT ProgressRing : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRing = 54;
    explicit ProgressRing(double progress = 0, const QString& label = {}, QWidget* parent = nullptr);
    void setProgress(double progress);
    void setLabel(const QString& label);
    double progress() const { return progress_; }
    QString label() const;
    bool indeterminate() const { return progress_ <= 0; }
    // "42%": the progress × 100 clamped to 0..100 and rounded.
    QString percentText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    double progress_ = 0;
    MediaBadge* badge_;
    QTimer timer_;
};

// A diagonal slate gradient with, when asked, a centred video glyph of 34 px at 54 % white.
class QUILTA_APP_EXPORT VideoPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit VideoPlaceholder(bool showGlyph = true, QWidget* parent = nullptr);
    void setShowGlyph(bool show);
    bool showsGlyph() const { return showGlyph_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showGlyph_;
};

// A round button holding a glyph (or, while busy, a spinner), filled and optionally ringed.
class QUILTA_APP_EXPORT RoundGlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    RoundGlyphButton(double diameter, const QString& glyph, double glyphPx, const QColor& fill,
                     QWidget* parent = nullptr);
    void setGlyph(const QString& glyph);
    QString glyph() const { return glyph_; }
    void setBorder(double width, const QColor& color);
    // The spinner shown while busy: its inset from the edge and its stroke.
    void setSpinner(double inset, double stroke);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double diameter_;
    QString glyph_;
    double glyphPx_;
    QColor fill_;
    double borderWidth_ = 0;
    QColor borderColor_;
    double spinnerInset_ = 16;
    double spinnerStroke_ = 2.4;
    bool busy_ = false;
    QTimer timer_;
};

// Paints the current frame of a player's video sink, centred at its own ratio on black. A click
// on it is `tapped`.
class QUILTA_APP_EXPORT VideoFrameView : public QWidget {
    Q_OBJECT
public:
    explicit VideoFrameView(QWidget* parent = nullptr);
    void setPlayer(QMediaPlayer* player);
    QMediaPlayer* player() const { return player_; }
    // Whether new frames are drawn (off while another view shows the same player).
    void setFollowing(bool following);
    bool hasFrame() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void takeFrame(const QVideoFrame& frame);
    QPointer<QMediaPlayer> player_;
    QMetaObject::Connection frameConnection_;
    QVideoFrame frame_;
    QImage image_;
    bool imageStale_ = false;
    bool following_ = true;
    bool pressed_ = false;
};

// The position, " / " and the duration, then a progress bar that can be pressed and dragged to
// seek: played white, buffered white at 38 %, track white at 12 %.
class QUILTA_APP_EXPORT PlayerBar : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double fontPx = 10.5;
        double gap = 8;        // between the text and the bar
        double barPad = 6;     // above and below the bar
        QMargins insets{8, 10, 4, 2};
        bool gradient = true;  // 0x99000000 at the bottom to transparent at the top
    };
    explicit PlayerBar(Style style, QWidget* parent = nullptr);
    void setPlayer(QMediaPlayer* player);
    // "0:42 / 3:05" (the position shows "0:00" while it is under a second).
    QString timeText() const;
    // The bar's rectangle (for tests and seeking).
    QRectF barRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void seekTo(double x);
    double rowHeight() const;
    Style style_;
    QPointer<QMediaPlayer> player_;
    bool dragging_ = false;
};

}  // namespace quilta
