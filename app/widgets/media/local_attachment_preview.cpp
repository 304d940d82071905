/*
 * Picks one widget to show a local file, by its type, and holds it as the single item of the
 * layout. load() does all of this: it tries image, video, sound and text in that order, and asks
 * the caller's fallback when none has produced a widget. It runs from the constructor and again
 * when setAttachment() brings a different path, replacing the earlier widget along with kind_ and
 * excerpt_. Pictures and text are read right there, within the call, while video and sound are
 * handed to player widgets.
 */
#include "widgets/media/local_attachment_preview.h"

#include "core/text/theme.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/simple_audio_row.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtMultimedia/QMediaPlayer>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// A picture fitted inside its space, keeping its aspect ratio.
class FittedImage : public QWidget {
public:
    explicit FittedImage(QImage image, QWidget* parent = nullptr) : QWidget(parent), image_(std::move(image)) {
        setMinimumHeight(120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Width and height are limited separately, so a 1200 × 600 picture hints 560 × 380; the
    // proportions are restored when painting.
    QSize sizeHint() const override { return image_.size().boundedTo(QSize(560, 380)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The largest size with the picture's proportions, centred: 1200 × 600 in a 560 × 380
        // widget is drawn as 560 × 280 with 50 px free above and below. Small pictures are
        // enlarged as well.
        const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect box(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.drawImage(box, image_);
    }

private:
    QImage image_;
};

// A video file with its frame view and position bar; a click on the picture plays or pauses.
class LocalVideoPanel : public QWidget {
public:
    explicit LocalVideoPanel(const QString& path, QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("preview-video"));
        setMinimumHeight(200);
        // the position bar writes in white: the panel stays dark like the picture's frame
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        player_ = createMediaPlayer(this, true);
        player_->setSource(QUrl::fromLocalFile(path));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* frames = new VideoFrameView(this);
        frames->setPlayer(player_);
        column->addWidget(frames, 1);
        PlayerBar::Style style;
        style.gradient = false;
        auto* bar = new PlayerBar(style, this);
        bar->setPlayer(player_);
        column->addWidget(bar);
        // The handler holds a guarded pointer, so a tap after the player is gone does nothing.
        QPointer<QMediaPlayer> player(player_);
        QObject::connect(frames, &VideoFrameView::tapped, this, [player] {
            if (!player) return;
            if (player->playbackState() == QMediaPlayer::PlayingState) {
                player->pause();
            } else {
                OnePlayer::claim(player);
                playMedia(player);
            }
        });
        // the first frame as a poster
        player_->pause();
    }
    ~LocalVideoPanel() override { releaseMediaPlayer(player_, this); }
    QSize sizeHint() const override { return QSize(560, 360); }

private:
    QMediaPlayer* player_;
};

}  // namespace

// Either sign is enough: a "video/" type with any name, or a known extension with any type. A file
// can satisfy both this and playsAsAudio(), such as an "audio/" type named "a.webm"; load() asks
// here first, so it is shown as video.
bool LocalAttachmentPreview::playsAsVideo(const PendingAttachment& attachment) {
    static const QStringList videoKinds{QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
                                        QStringLiteral("3gp"), QStringLiteral("mkv"), QStringLiteral("avi")};
    return attachment.mime().startsWith(QLatin1String("video/")) || videoKinds.contains(extensionOf(attachment.name));
}

bool LocalAttachmentPreview::playsAsAudio(const PendingAttachment& attachment) {
    static const QStringList soundKinds{QStringLiteral("mp3"), QStringLiteral("m4a"),  QStringLiteral("aac"),
                                        QStringLiteral("wav"), QStringLiteral("ogg"),  QStringLiteral("oga"),
                                        QStringLiteral("opus"), QStringLiteral("flac"), QStringLiteral("amr"),
                                        QStringLiteral("weba")};
    return attachment.mime().startsWith(QLatin1String("audio/")) || soundKinds.contains(extensionOf(attachment.name));
}

// The layout must exist before load(), which adds the widget to it. The fallback is kept because
// later loads may need it again.
LocalAttachmentPreview::LocalAttachmentPreview(const PendingAttachment& attachment, Fallback fallback, QWidget* parent)
    : QWidget(parent), attachment_(attachment), fallback_(std::move(fallback)) {
    setObjectName(QStringLiteral("local-preview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    load();
}

void LocalAttachmentPreview::setAttachment(const PendingAttachment& attachment) {
    // Compared before attachment_ is overwritten. The record is replaced in both cases, so
    // attachment() returns the new name and size even when the widget stays.
    const bool samePath = attachment.path == attachment_.path;
    attachment_ = attachment;
    if (!samePath) load();
}

// "a.tar.GZ" gives "gz", "README" gives "readme", and a name ending in a dot gives an empty
// string.
QString LocalAttachmentPreview::extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

// 125999 ms is 125 whole seconds and gives "2:05"; 3725000 ms gives "62:05". Negative times count
// as zero.
QString LocalAttachmentPreview::stamp(qint64 ms) {
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString LocalAttachmentPreview::readExcerpt(const PendingAttachment& attachment) {
    // A recorded size of 300000 reads 131072 bytes; zero or a negative size returns an empty
    // string without opening the file.
    const qint64 want = std::clamp<qint64>(attachment.sizeBytes, 0, kExcerptBytes);
    QFile file(attachment.path);
    if (want == 0) return QString();
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.read(want));
}

void LocalAttachmentPreview::load() {
    // The old widget is deleted later, from the event loop, so it is hidden now to keep it from
    // showing beside the new one. shown_ must become null, because the fallback step below tests
    // it.
    if (shown_) {
        layout()->removeWidget(shown_);
        shown_->hide();
        shown_->deleteLater();
        shown_ = nullptr;
    }
    // Reset first, so that a branch which produces nothing leaves no excerpt or kind from the
    // previous file.
    excerpt_.clear();
    kind_ = Kind::Fallback;
    if (attachment_.isImage()) {
        QImageReader reader(attachment_.path);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Scaling during decoding avoids holding the full picture: 4000 × 3000 is read as 1200 ×
        // 900. The product is taken in 64 bits against overflow, and the height is at least 1,
        // since 5000 × 2 would otherwise come to 0. When the size cannot be told beforehand, the
        // picture is decoded unscaled.
        if (size.isValid() && size.width() > kImageWidth)
            reader.setScaledSize(QSize(kImageWidth, std::max(1, int(qint64(size.height()) * kImageWidth / size.width()))));
        const QImage image = reader.read();
        if (!image.isNull()) {
            kind_ = Kind::Image;
            shown_ = new FittedImage(image, this);
        }
    } else if (playsAsVideo(attachment_)) {
        kind_ = Kind::Video;
        shown_ = new LocalVideoPanel(attachment_.path, this);
    } else if (playsAsAudio(attachment_)) {
        kind_ = Kind::Audio;
        auto* row = new SimpleAudioRow(attachment_.path, attachment_.name, 320, false, this);
        row->setObjectName(QStringLiteral("preview-audio"));
        shown_ = row;
    } else {
        static const QStringList textKinds{QStringLiteral("txt"), QStringLiteral("md"),  QStringLiteral("csv"),
                                           QStringLiteral("log"), QStringLiteral("json"), QStringLiteral("xml")};
        // For text the extension alone decides; the MIME type is not looked at. A file that yields
        // no text still counts as an excerpt and shows an empty view.
        if (textKinds.contains(extensionOf(attachment_.name))) {
            kind_ = Kind::Excerpt;
            excerpt_ = readExcerpt(attachment_);
            auto* view = new QPlainTextEdit(this);
            view->setObjectName(QStringLiteral("preview-excerpt"));
            view->setReadOnly(true);
            view->setPlainText(excerpt_);
            view->setFixedHeight(280);
            view->setFrameShape(QFrame::NoFrame);
            shown_ = view;
        }
    }
    // Also reached by an image that did not decode. The fallback has to return a new widget on
    // each call, since the previous one is deleted by the next load.
    if (!shown_) shown_ = fallback_ ? fallback_() : new QWidget(this);
    layout()->addWidget(shown_);
}

}  // namespace quilta
