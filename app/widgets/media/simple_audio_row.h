#pragma once
// SimpleAudioRow: a small player for a sound address: a play/pause button and the position and
// length, with an optional title line. It opens its player on the first tap, and every start or
// resume claims the one-player slot, so it pauses any video or sound that played before.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QWidget>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class RoundGlyphButton;

class QUILTA_APP_EXPORT SimpleAudioRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 40;  // at least; more when the text scale needs it
    static constexpr double kButton = 32;

    // `onDark`: the row stands on a coloured (own) bubble and writes in white.
    SimpleAudioRow(const QString& playUrl, const QString& title, double width = 240, bool onDark = false,
                   QWidget* parent = nullptr);
    ~SimpleAudioRow() override;

    QString playUrl() const { return playUrl_; }
    QString title() const { return title_; }
    QMediaPlayer* player() const { return player_; }
    bool isPlaying() const;
    bool failed() const { return failed_; }
    // Whether the player's source is still being made ready (an Ogg file's local copy fetched).
    bool opening() const { return opening_; }
    // "0:03 / 0:12" (the position shows "0:00" under a second; the length once it is known).
    QString timeText() const;

    // The tap: opens the player and plays, else pauses or resumes.
    void toggle();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fail();
    static QCoro::Task<void> openAndPlay(QPointer<SimpleAudioRow> self, QPointer<QMediaPlayer> player, QUrl source);

    QString playUrl_;
    QString title_;
    double width_;
    bool onDark_;
    bool failed_ = false;
    bool opening_ = false;
    QPointer<QMediaPlayer> player_;
    RoundGlyphButton* button_;
};

}  // namespace quilta
