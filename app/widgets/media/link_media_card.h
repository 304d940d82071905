#pragma once
// LinkMediaCard: the card shown in place of a plain link preview when the preview comes with
// playable media. Audio with a play address gets the given audio player; video with a play
// address an inline VideoMessageCard; anything else a poster with a play tile whose tap opens the
// link outside the application. Its sizeHint() is exact (6 px of space above the frame
// included); when the inline video changes its height the card follows and emits sizeChanged().
#include "app_export.h"
#include "core/media/video_facts.h"
#include "core/models/media_records.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class VideoMessageCard;

// Builds the player of an audio link: (play address, title, parent) → the player.
using AudioPlayerBuilder = std::function<QWidget*(const QString& playUrl, const QString& title, QWidget* parent)>;

// Opens an "http", "https", "mailto" or "tel" address with the system; any other text is
// ignored. A failure shows "Could not open the link.".
QUILTA_APP_EXPORT void openLinkOutside(const QString& address);

class QUILTA_APP_EXPORT LinkMediaCard : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTopGap = 6;
    static constexpr double kAudioInset = 8;

    // `preview` must carry media. Without `audioPlayer` the audio form uses a SimpleAudioRow.
    LinkMediaCard(LinkPreview preview, bool mine, AudioPlayerBuilder audioPlayer = {}, QWidget* parent = nullptr);

    const LinkPreview& preview() const { return preview_; }
    bool mine() const { return mine_; }
    LinkMediaForm form() const { return form_; }
    // The inline video card (video form) and the audio player (audio form), else null.
    VideoMessageCard* videoCard() const { return video_; }
    QWidget* audioPlayer() const { return audio_; }
    // The address a tap on the external card opens.
    QString openAddress() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the external card's tap goes (default: openLinkOutside). The shell points it at the
    // routes' openExternal; tests record.
    static std::function<void(const QString&)>& externalOpener();
    static void resetForTest();

signals:
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build(const AudioPlayerBuilder& audioPlayer);
    void layoutForm();
    QSizeF frameSize() const;
    QSize audioSize() const;

    LinkPreview preview_;
    LinkMedia media_;
    bool mine_;
    LinkMediaForm form_;
    QWidget* content_ = nullptr;   // clipped to the frame's rounded corners
    QWidget* border_ = nullptr;    // the frame's border, drawn over the content
    QWidget* audio_ = nullptr;
    VideoMessageCard* video_ = nullptr;
    QWidget* picture_ = nullptr;   // external form: the poster box
    QWidget* header_ = nullptr;
    bool pressed_ = false;
};

}  // namespace quilta
