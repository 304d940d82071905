/*
 * Shows a video inside a message: poster, upload progress, inline playback, errors and the way to
 * full screen. derive() turns the params into plain state, buildLayers() creates the stacked child
 * widgets once, and refreshLayers() decides from that state which of them show. A player is born
 * in start() and held in opening_; openedPlayer() makes it player_ once its media is loaded,
 * startedPlaying() ends the loading phase, and openFailed() tears it down at any stage. Between
 * opening and playing both pointers name the same player, which the release code has to allow for.
 * The full-screen page borrows that same player, so inFullscreen_ decides who lets go of it when
 * the card is destroyed.
 */
#include "widgets/media/video_message_card.h"

#include "chat/engine/chat_controller.h"
#include "core/media/video_facts.h"
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "widgets/controls.h"
#include "widgets/media/fullscreen_video_screen.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_texts.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoSink>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

constexpr double kPlayButton = 56;
constexpr double kFullscreenButton = 30;
constexpr int kEdge = 8;
constexpr int kFullscreenEdge = 6;
constexpr int kErrorInset = 14;

// The poster's shade: black at 45 % at the bottom to transparent at the top.
class PosterShade : public QWidget {
public:
    // The shade covers the whole picture, so it must let the mouse through instead of catching
    // clicks meant for what lies below.
    explicit PosterShade(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(QPointF(0, height()), QPointF(0, 0));
        // Alpha is 0.45 * 255 = 114.75, rounded to 115.
        g.setColorAt(0, QColor(0, 0, 0, int(std::round(0.45 * 255))));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), g);
    }
};

// A plain dark cover (the error cover: black at 80 %).
class VideoCover : public QWidget {
public:
    // Unlike the shade, the cover stays a target for the mouse, so the buttons beneath it cannot
    // be clicked while an error shows.
    VideoCover(QWidget* parent, const QColor& color) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color_);
    }

private:
    QColor color_;
};

QLabel* whiteLabel(QWidget* parent, double px, int weight) {
    auto* label = new QLabel(parent);
    label->setFont(uiFont(px, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

// The order matters: buildLayers() needs the poster address from derive(), and the refresh calls
// use the widgets that buildLayers() creates.
VideoMessageCard::VideoMessageCard(VideoCardParams params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("video-card"));
    // This promises Qt that the card paints every pixel itself; paintEvent() keeps the promise by
    // filling the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    derive();
    buildLayers();
    // The text scale enters the card's height, so the size is worked out again; a language change
    // below only replaces texts.
    connect(&TextScale::value(), &ObservableBase::changed, this, [this] { refreshSize(); refreshLayers(); });
    connect(&AppLang::code(), &ObservableBase::changed, this, [this] { refreshUpload(); refreshLayers(); });
    watchUpload();
    refreshSize();
    refreshUpload();
    refreshLayers();
}

FullscreenVideoScreen* VideoMessageCard::fullscreenScreen() const { return fullscreen_; }

// A player that has not loaded yet sits only in opening_, where releasePlayer() does not look;
// cancelOpening() covers that case.
VideoMessageCard::~VideoMessageCard() {
    // The time-out would call openFailed() on this card, so it goes before anything else is taken
    // apart.
    openTimer_.reset();
    if (inFullscreen_ && fullscreen_ && player_) {
        // The full-screen page is still open on this player: it keeps it and releases it when it
        // closes.
        disconnect(player_, nullptr, this, nullptr);
        // The video sink is an object of its own with its own connection to refreshSize(), which
        // disconnecting the player does not remove.
        if (QVideoSink* sink = player_->videoSink()) disconnect(sink, nullptr, this, nullptr);
        frame_->setPlayer(nullptr);
        bar_->setPlayer(nullptr);
        fullscreen_->adoptPlayer();
        player_ = nullptr;
    } else {
        releasePlayer();
    }
    cancelOpening();
}

// A message takes precedence over the bare address. Without a message there is no media info and
// no client id, so the upload tracking stays idle.
void VideoMessageCard::derive() {
    if (params_.message) {
        const Message& m = *params_.message;
        src_ = videoSourceOf(m);
        poster_ = videoPosterOf(m);
        uploading_ = videoUploading(m);
        media_ = m.attachmentMediaInfo();
        clientMsgId_ = m.clientMsgId();
    } else {
        src_ = params_.url;
        poster_ = params_.poster;
        uploading_ = false;
        media_.reset();
        clientMsgId_.clear();
    }
}

// A player that runs well is not stopped when the address changes: it plays on, and start()
// notices at the next tap that playerSource_ differs from src_ and opens the new one.
void VideoMessageCard::setParams(VideoCardParams params) {
    // Both are saved before derive() overwrites them, as the comparisons below need the old
    // values.
    const QString oldPoster = poster_;
    const QString oldClient = clientMsgId_;
    params_ = std::move(params);
    derive();
    // The error stays while the address is the one that failed; another address clears it, so
    // the next tap opens that one.
    if (!error_.isEmpty() && src_ != failedSource_) {
        error_.clear();
        failedSource_.clear();
        releasePlayer();
        emit stateChanged();
    }
    if (poster_ != oldPoster) posterView_->setUrl(poster_);
    // Set on each call, because the width can change while the poster stays the same.
    posterView_->setCacheWidth(params_.width * 2);
    if (clientMsgId_ != oldClient) watchUpload();
    refreshSize();
    refreshUpload();
    refreshLayers();
}

// playerRatio_ is empty until an open player reports its shape, so the card may change height once
// the video has loaded.
double VideoMessageCard::cardHeight() const {
    return videoCardHeight(media_, params_.width, uploading_, textFactor(), playerRatio_);
}

QSize VideoMessageCard::sizeHint() const {
    return {int(std::lround(params_.width)), int(std::lround(cardHeight()))};
}

bool VideoMessageCard::processing() const { return videoProcessing(media_); }

// False during loading too, since the new player is then in opening_ and not yet in player_.
bool VideoMessageCard::isPlaying() const {
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState;
}

// Siblings stack in the order they are created, so this order is the drawing order: the picture
// lies at the bottom and the error cover on top. Moving a block changes what hides what.
void VideoMessageCard::buildLayers() {
    // 1. The picture: the player's frames, else the poster or the placeholder, under a shade.
    frame_ = new VideoFrameView(this);
    frame_->setObjectName(QStringLiteral("video-picture"));
    // A tap on the picture goes through start() as well, which pauses or resumes when the player
    // is already open on the current address.
    connect(frame_, &VideoFrameView::tapped, this, [this] { start(); });

    posterView_ = new NetImage(poster_, this);
    posterView_->setObjectName(QStringLiteral("video-poster"));
    posterView_->setFit(ImageFit::Cover);
    posterView_->setAuth(false);
    posterView_->setCacheWidth(params_.width * 2);
    posterView_->setErrorWidget(new VideoPlaceholder(true));
    posterView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    placeholder_ = new VideoPlaceholder(true, this);
    placeholder_->setObjectName(QStringLiteral("video-placeholder"));
    shade_ = new PosterShade(this);

    // 2. The upload overlay, or the play button.
    upload_ = new QWidget(this);
    upload_->setObjectName(QStringLiteral("video-upload"));
    auto* column = new QVBoxLayout(upload_);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    column->addStretch(1);
    ring_ = new ProgressRing(0, QString(), upload_);
    ring_->setObjectName(QStringLiteral("video-upload-ring"));
    column->addWidget(ring_, 0, Qt::AlignHCenter);
    uploadStatus_ = whiteLabel(upload_, 12, 400);
    uploadStatus_->setObjectName(QStringLiteral("video-upload-status"));
    column->addWidget(uploadStatus_, 0, Qt::AlignHCenter);
    auto* cancel = new KButton(QString(), KButton::Kind::Text, upload_);
    cancel->setObjectName(QStringLiteral("video-upload-cancel"));
    cancel->setColor(Qt::white);
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        // The id is read at the moment of the click, so the button follows the message that
        // setParams() last put in.
        if (!clientMsgId_.isEmpty()) ChatController::I().sender().cancelUpload(clientMsgId_);
    });
    // refreshUpload() casts cancel_ back to KButton to set its text, so it has to remain one; the
    // same holds for errorPlay_ in refreshLayers().
    cancel_ = cancel;
    column->addWidget(cancel_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    play_ = new RoundGlyphButton(kPlayButton, QStringLiteral("play_arrow"), 34, QColor(0, 0, 0, int(std::round(0.55 * 255))), this);
    play_->setObjectName(QStringLiteral("video-play"));
    play_->setBorder(2, QColor(255, 255, 255, int(std::round(0.85 * 255))));
    play_->setSpinner(16, 2.4);
    play_->setAccessibleName(QStringLiteral("play"));
    connect(play_, &QAbstractButton::clicked, this, [this] { start(); });

    // 3. The length.
    duration_ = new MediaBadge(QString(), nullptr, this);
    duration_->setObjectName(QStringLiteral("video-duration"));

    // 4. The player's bar.
    bar_ = new PlayerBar(PlayerBar::Style{}, this);
    bar_->setObjectName(QStringLiteral("video-bar"));

    // 5. The server is still preparing the video.
    processing_ = new MediaBadge(QString(), new MediaSpinner(10, 1.6, Qt::white), this);
    processing_->setObjectName(QStringLiteral("video-processing"));

    // 6. Full screen.
    fullscreenButton_ = new RoundGlyphButton(kFullscreenButton, QStringLiteral("fullscreen"), 14,
                                             QColor(0, 0, 0, int(std::round(0.5 * 255))), this);
    fullscreenButton_->setObjectName(QStringLiteral("video-fullscreen"));
    connect(fullscreenButton_, &QAbstractButton::clicked, this, [this] { openFullscreen(); });

    // 7. The error cover.
    errorCover_ = new VideoCover(this, QColor(0, 0, 0, int(std::round(0.8 * 255))));
    errorCover_->setObjectName(QStringLiteral("video-error"));
    auto* errorColumn = new QVBoxLayout(errorCover_);
    errorColumn->setContentsMargins(kErrorInset, kErrorInset, kErrorInset, kErrorInset);
    errorColumn->setSpacing(8);
    errorColumn->addStretch(1);
    errorLabel_ = whiteLabel(errorCover_, 12, 400);
    errorLabel_->setObjectName(QStringLiteral("video-error-text"));
    // Rich text is needed for the line height set in refreshLayers(), which is also why the error
    // text is escaped there.
    errorLabel_->setTextFormat(Qt::RichText);
    errorColumn->addWidget(errorLabel_);
    auto* again = new KButton(QString(), KButton::Kind::Filled, errorCover_);
    again->setObjectName(QStringLiteral("video-error-play"));
    again->setColor(QColor(255, 255, 255, int(std::round(0.24 * 255))));
    again->setFocusPolicy(Qt::NoFocus);
    connect(again, &QAbstractButton::clicked, this, [this] { start(); });
    errorPlay_ = again;
    errorColumn->addWidget(errorPlay_, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
}

// Runs on a resize and at the end of refreshLayers(), because the badges take their size from
// their current text.
void VideoMessageCard::placeLayers() {
    const QRect all = rect();
    frame_->setGeometry(all);
    posterView_->setGeometry(all);
    posterView_->setImageSize(width(), height());
    placeholder_->setGeometry(all);
    shade_->setGeometry(all);
    upload_->setGeometry(all);
    // Centred by the button's own size: a 56-pixel button on a card 240 wide starts at x = 92.
    play_->move((width() - play_->width()) / 2, (height() - play_->height()) / 2);
    const QSize d = duration_->sizeHint();
    // Anchored at the bottom right: on a 240 by 135 card a 40 by 18 badge lands at x = 192, y =
    // 109.
    duration_->setGeometry(width() - kEdge - d.width(), height() - kEdge - d.height(), d.width(), d.height());
    const int barHeight = bar_->sizeHint().height();
    bar_->setGeometry(0, height() - barHeight, width(), barHeight);
    const QSize pr = processing_->sizeHint();
    processing_->setGeometry(kEdge, kEdge, pr.width(), pr.height());
    fullscreenButton_->move(width() - kFullscreenEdge - fullscreenButton_->width(), kFullscreenEdge);
    errorCover_->setGeometry(all);
}

// The one place that sets the visibility of the layers. "Open" means player_ is set, so the poster
// and its shade stay up while a player is still loading.
void VideoMessageCard::refreshLayers() {
    const bool open = player_ != nullptr;
    const bool playing = isPlaying();
    frame_->setVisible(open);
    posterView_->setVisible(!open && !poster_.isEmpty());
    placeholder_->setVisible(!open && poster_.isEmpty());
    placeholder_->setShowGlyph(!uploading_);
    shade_->setVisible(!open);

    upload_->setVisible(uploading_);
    // Shown while loading, with its spinner, and while paused; hidden during playback and during
    // an upload.
    play_->setVisible(!uploading_ && (!open || !playing));
    play_->setBusy(loading_);
    play_->setToolTip(videoText(QStringLiteral("play")));

    const qint64 durationMs = media_ ? media_->durationMs : 0;
    duration_->setText(formatMediaDuration(durationMs));
    // A length of 0 stands for unknown and hides the badge; an open player hides it too.
    duration_->setVisible(durationMs >= 1 && !open);

    bar_->setVisible(open && !uploading_);

    QString preparing = videoText(QStringLiteral("preparing"));
    const qint64 progress = media_ ? media_->progress : 0;
    // Below 1 the text ends in an ellipsis; a progress of 37 gives " 37%" instead.
    preparing += progress < 1 ? QStringLiteral("…") : QStringLiteral(" ") + QString::number(progress) + QLatin1Char('%');
    processing_->setText(preparing);
    processing_->setVisible(processing() && !uploading_ && !open);

    fullscreenButton_->setVisible(!uploading_);
    fullscreenButton_->setToolTip(videoText(QStringLiteral("full_screen")));

    // The label reads its text as markup, so the message is escaped before it goes inside the div.
    errorLabel_->setText(QStringLiteral("<div style=\"line-height:130%\">") + error_.toHtmlEscaped() + QStringLiteral("</div>"));
    static_cast<KButton*>(errorPlay_)->setText(videoText(QStringLiteral("play")));
    errorCover_->setVisible(!error_.isEmpty());
    // Last, once the badges have their new texts and so their new size hints.
    placeLayers();
    update();
}

// Connections from an earlier client id are never cut, and need not be: refreshUpload() looks up
// the current id whenever it runs. UniqueConnection prevents doubles, and it works only with a
// member function as the slot, not with a lambda.
void VideoMessageCard::watchUpload() {
    // Only messages of one's own carry a client id; the engine then exists already.
    if (clientMsgId_.isEmpty()) return;
    ChatController& engine = ChatController::I();
    connect(&engine.outbox().uploadProgress, &ObservableBase::changed, this, &VideoMessageCard::refreshUpload, Qt::UniqueConnection);
    connect(&engine.outbox().uploadStage, &ObservableBase::changed, this, &VideoMessageCard::refreshUpload, Qt::UniqueConnection);
    connect(&engine.sender().uploadStatusText, &ObservableBase::changed, this, &VideoMessageCard::refreshUpload, Qt::UniqueConnection);
}

void VideoMessageCard::refreshUpload() {
    // Returns before the engine is touched, so a card without a client id never asks for it.
    if (clientMsgId_.isEmpty()) {
        ring_->setProgress(0);
        ring_->setLabel(videoText(QStringLiteral("uploading")));
        uploadStatus_->clear();
        uploadStatus_->hide();
        static_cast<KButton*>(cancel_)->setText(videoText(QStringLiteral("cancel")));
        return;
    }
    ChatController& engine = ChatController::I();
    ring_->setProgress(engine.outbox().uploadProgress.value().value(clientMsgId_, 0.0));
    const QString stage = engine.outbox().uploadStage.value().value(clientMsgId_);
    // Any stage other than "compressing", including none recorded yet, reads as uploading.
    ring_->setLabel(videoText(stage == QLatin1String("compressing") ? QStringLiteral("compressing") : QStringLiteral("uploading")));
    const QString status = engine.sender().uploadStatusText.value().value(clientMsgId_);
    uploadStatus_->setText(status);
    uploadStatus_->setVisible(!status.isEmpty());
    static_cast<KButton*>(cancel_)->setText(videoText(QStringLiteral("cancel")));
}

void VideoMessageCard::refreshSize() {
    if (player_) {
        // When the player cannot tell its ratio, the last known one stays, so the card does not
        // jump back; without a player it is forgotten.
        if (const std::optional<double> ratio = playerAspectRatio(player_)) playerRatio_ = ratio;
    } else {
        playerRatio_.reset();
    }
    const QSize size = sizeHint();
    if (size == this->size() && size.height() == lastHeight_) return;
    // sizeChanged() reports height only, and a negative lastHeight_ means no size was applied
    // before, so the first call stays silent.
    const bool heightChanged = lastHeight_ >= 0 && size.height() != lastHeight_;
    lastHeight_ = size.height();
    setFixedSize(size);  // also updates the geometry
    if (heightChanged) emit sizeChanged();
}

void VideoMessageCard::resizeEvent(QResizeEvent*) { placeLayers(); }

void VideoMessageCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

// ---- Playing -----------------------------------------------------------------------------------

void VideoMessageCard::start(bool fullscreen) {
    // A tap during loading is dropped, and so is a request for full screen; the opening already
    // under way runs to its end or its time-out.
    if (src_.isEmpty() || loading_) return;
    if (!player_ || playerSource_ != src_) {
        loading_ = true;
        error_.clear();
        failedSource_.clear();
        // Two steps, because the old player can be in either place: releasePlayer() ends the
        // opened one, cancelOpening() one that never finished loading.
        releasePlayer();
        cancelOpening();
        QMediaPlayer* p = createMediaPlayer(this, true);
        opening_ = p;
        openingSource_ = src_;
        openingOpened_ = false;
        openFullscreenAfter_ = fullscreen;
        // Connected before setSource() so that no status change or error of the new source is
        // missed.
        watchPlayer();
        // Covers the whole way to actual playback, not just loading: only startedPlaying() ends it
        // on success.
        openTimer_ = Clock::I().startTimer(kOpenTimeoutMs, [this] { openFailed(); });
        // The HLS hint needs no option here: GStreamer recognises a playlist by its content.
        p->setSource(mediaSourceUrl(src_));
        refreshLayers();
        emit stateChanged();
        return;
    }
    if (fullscreen) {
        openFullscreen();
        return;
    }
    // The slot is claimed before the toggle, so another player is paused before this one resumes.
    OnePlayer::claim(player_);
    toggleMedia(player_);
}

// The lambdas capture the player and compare it with opening_ to tell its first load from later
// status changes. Once startedPlaying() has cleared opening_, the same signals merely refresh the
// card.
void VideoMessageCard::watchPlayer() {
    QMediaPlayer* p = opening_;
    connect(p, &QMediaPlayer::mediaStatusChanged, this, [this, p](QMediaPlayer::MediaStatus status) {
        // A source may report loaded, buffering and buffered in turn; openingOpened_ lets only the
        // first of them through to openedPlayer().
        if (p == opening_ && !openingOpened_
            && (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
                || status == QMediaPlayer::BufferedMedia)) {
            openedPlayer();
            return;
        }
        if (status == QMediaPlayer::InvalidMedia) {
            openFailed();
            return;
        }
        refreshLayers();
    });
    // Stays active after the opening, so an error in the middle of playback ends the player as
    // well.
    connect(p, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString&) {
        if (error != QMediaPlayer::NoError) openFailed();
    });
    connect(p, &QMediaPlayer::playbackStateChanged, this, [this, p](QMediaPlayer::PlaybackState state) {
        if (p == opening_ && openingOpened_ && state == QMediaPlayer::PlayingState) {
            startedPlaying();
            return;
        }
        refreshLayers();
        emit stateChanged();
    });
    connect(p, &QMediaPlayer::metaDataChanged, this, &VideoMessageCard::refreshSize);
    // Queued: the sink announces a new size while it holds its own lock, and reading the size
    // back from inside that signal would wait for the lock forever.
    connect(p->videoSink(), &QVideoSink::videoSizeChanged, this, &VideoMessageCard::refreshSize, Qt::QueuedConnection);
}

// Promotes the loaded player but keeps opening_ set: loading ends only when playback really
// starts.
void VideoMessageCard::openedPlayer() {
    openingOpened_ = true;
    player_ = opening_;
    playerSource_ = openingSource_;
    frame_->setPlayer(player_);
    frame_->setFollowing(!inFullscreen_);
    bar_->setPlayer(player_);
    OnePlayer::claim(player_);
    player_->play();
    refreshSize();
    refreshLayers();
    // play() may switch the state at once, in which case the signal handler has already run
    // startedPlaying() and cleared opening_; the check prevents a second run.
    if (opening_ && isPlaying()) startedPlaying();
}

void VideoMessageCard::startedPlaying() {
    openTimer_.reset();
    opening_ = nullptr;
    openingSource_.clear();
    loading_ = false;
    refreshLayers();
    emit stateChanged();
    // The wish is cleared before it is carried out, so one request opens full screen once.
    if (std::exchange(openFullscreenAfter_, false)) openFullscreen();
}

void VideoMessageCard::openFailed() {
    // Any failure of the player (the time-out included) ends it; the card shows why.
    openTimer_.reset();
    // One fault can arrive twice, as InvalidMedia and as an error signal; the second call finds
    // neither pointer set and returns.
    QMediaPlayer* failed = opening_ ? opening_.data() : player_.data();
    if (!failed) return;
    // Kept so that setParams() can tell whether a new address differs from the failed one; it must
    // be read before the source fields are cleared.
    failedSource_ = opening_ ? openingSource_ : playerSource_;
    // Also true for a player that has loaded but does not play yet, when both pointers name it;
    // the picture and the bar let go of it before it is released.
    if (failed == player_) {
        frame_->setPlayer(nullptr);
        bar_->setPlayer(nullptr);
        player_ = nullptr;
        playerSource_.clear();
    }
    opening_ = nullptr;
    openingSource_.clear();
    openFullscreenAfter_ = false;
    releaseMediaPlayer(failed, this);
    loading_ = false;
    error_ = videoText(processing() ? QStringLiteral("still_preparing") : QStringLiteral("cannot_play"));
    if (fullscreen_) fullscreen_->goBack();
    refreshSize();
    refreshLayers();
    emit stateChanged();
}

// The pointers are cleared before releaseMediaPlayer(), so nothing in the card still refers to the
// player by then, and refreshSize() drops the ratio it had reported.
void VideoMessageCard::releasePlayer() {
    if (!player_) return;
    QMediaPlayer* p = player_;
    frame_->setPlayer(nullptr);
    bar_->setPlayer(nullptr);
    player_ = nullptr;
    playerSource_.clear();
    // Without this, cancelOpening() would take the same player for an unopened one and release it
    // a second time.
    if (opening_ == p) opening_ = nullptr;
    releaseMediaPlayer(p, this);
    refreshSize();
}

void VideoMessageCard::cancelOpening() {
    openTimer_.reset();
    if (!opening_) return;
    QMediaPlayer* p = opening_;
    opening_ = nullptr;
    openingSource_.clear();
    // A player that is already promoted belongs to player_ and lives on; only one that never
    // opened is released here.
    if (p != player_) releaseMediaPlayer(p, this);
}

// ---- Full screen -------------------------------------------------------------------------------

void VideoMessageCard::openFullscreen() {
    // With no player yet, start(true) opens one and remembers the wish; startedPlaying() then
    // comes back here.
    if (!player_) {
        start(true);
        return;
    }
    if (inFullscreen_) return;
    inFullscreen_ = true;
    // The card's own picture stops following the player while the full-screen page is shown, and
    // takes it up again in fullscreenClosed().
    frame_->setFollowing(false);
    std::optional<AttachmentRef> ref;
    // Only a message with an attachment address gives a reference; a card built from a bare
    // address passes an empty one.
    if (params_.message && !params_.message->attachmentUrl().isEmpty()) ref = AttachmentRef::fromMessage(*params_.message);
    fullscreen_ = FullscreenVideoScreen::open(this, player_, ref);
    // When no page opens, the state set above is rolled back; otherwise inFullscreen_ would block
    // every later attempt.
    if (!fullscreen_) {
        inFullscreen_ = false;
        frame_->setFollowing(true);
        return;
    }
    connect(fullscreen_, &FullscreenVideoScreen::closed, this, &VideoMessageCard::fullscreenClosed);
    emit stateChanged();
}

// The player is left as it is, so the card carries on with the same one where the page left off.
void VideoMessageCard::fullscreenClosed() {
    inFullscreen_ = false;
    fullscreen_ = nullptr;
    frame_->setFollowing(true);
    refreshLayers();
    emit stateChanged();
}

}  // namespace quilta
