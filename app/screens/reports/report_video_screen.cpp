#include "screens/reports/report_video_screen.h"

#include "api/reports/report_video_fetch.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/controls.h"
#include "widgets/media/media_parts.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtMultimedia/QAudioOutput>
#include <QtMultimedia/QMediaPlayer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace quilta {

namespace {

const QColor kRvDark{0x0F, 0x17, 0x2A};

QLabel* rvLabel(const QString& text, double px, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(uiFont(px));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace

// ---- seek bar -------------------------------------------------------------------------------

ReportSeekBar::ReportSeekBar(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("report-video-seek"));
}

void ReportSeekBar::setPlayer(QMediaPlayer* player) {
    player_ = player;
    if (!player) return;
    connect(player, &QMediaPlayer::positionChanged, this, qOverload<>(&QWidget::update));
    connect(player, &QMediaPlayer::durationChanged, this, qOverload<>(&QWidget::update));
    connect(player, &QMediaPlayer::bufferProgressChanged, this, qOverload<>(&QWidget::update));
}

double ReportSeekBar::playedFraction() const {
    if (!player_ || player_->duration() <= 0) return 0;
    return qBound(0.0, double(player_->position()) / double(player_->duration()), 1.0);
}

double ReportSeekBar::bufferedFraction() const {
    if (!player_) return 0;
    // The file is on disk before it plays: everything is buffered unless the player says less.
    const float progress = player_->bufferProgress();
    return progress > 0 ? qBound(0.0, double(progress), 1.0) : 1.0;
}

void ReportSeekBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const double cy = height() / 2.0;
    const double w = width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(QRectF(0, cy - 2, w, 4), 2, 2);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(0, cy - 2, w * bufferedFraction(), 4), 2, 2);
    p.setBrush(Qt::white);
    const double x = w * playedFraction();
    p.drawRoundedRect(QRectF(0, cy - 2, x, 4), 2, 2);
    p.drawEllipse(QPointF(qBound(6.0, x, w - 6), cy), 6, 6);
}

void ReportSeekBar::seekTo(double x) {
    if (!player_ || player_->duration() <= 0 || width() <= 0) return;
    seekMedia(player_, qint64(qBound(0.0, x / width(), 1.0) * double(player_->duration())));
    update();
}

void ReportSeekBar::mousePressEvent(QMouseEvent* event) { seekTo(event->position().x()); }
void ReportSeekBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) seekTo(event->position().x());
}

// ---- page -----------------------------------------------------------------------------------

ReportVideoScreen::ReportVideoScreen(const QString& url, const QString& name, bool withHeaders, QWidget* parent)
    : QWidget(parent), url_(url), name_(name), withHeaders_(withHeaders) {
    setObjectName(QStringLiteral("report-video"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kRvDark);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* head = new QWidget(this);
    head->setFixedHeight(52);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(8, 0, 12, 0);
    auto* back = new IconBtn(QStringLiteral("arrow_back"), head);
    back->setObjectName(QStringLiteral("report-video-back"));
    back->setColor(Qt::white);
    connect(back, &QAbstractButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this)) nav->maybePop();
    });
    hl->addWidget(back);
    QLabel* title = rvLabel(name, 14, Qt::white, head);
    title->setObjectName(QStringLiteral("report-video-title"));
    hl->addWidget(title, 1);
    layout->addWidget(head);

    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* ll = new QVBoxLayout(loading);
    ll->addStretch(1);
    ll->addWidget(new Spinner(26, Qt::white, loading), 0, Qt::AlignCenter);
    progress_ = rvLabel(QString(), 12, QColor(255, 255, 255, 170), loading);
    progress_->setObjectName(QStringLiteral("report-video-progress"));
    ll->addWidget(progress_, 0, Qt::AlignCenter);
    ll->addStretch(1);
    body_->addWidget(loading);

    auto* playing = new QWidget(body_);
    auto* pl = new QVBoxLayout(playing);
    pl->setContentsMargins(0, 0, 0, 12);
    pl->setSpacing(0);
    video_ = new VideoFrameView(playing);
    video_->setObjectName(QStringLiteral("report-video-picture"));
    pl->addWidget(video_, 1);
    auto* seekRow = new QHBoxLayout;
    seekRow->setContentsMargins(16, 8, 16, 8);
    seek_ = new ReportSeekBar(playing);
    seekRow->addWidget(seek_);
    pl->addLayout(seekRow);
    playBtn_ = new IconBtn(QStringLiteral("pause"), playing);
    playBtn_->setObjectName(QStringLiteral("report-video-play"));
    playBtn_->setColor(Qt::white);
    playBtn_->setBoxSize(44);
    playBtn_->setIconPx(34);
    connect(playBtn_, &QAbstractButton::clicked, this, &ReportVideoScreen::togglePlayback);
    pl->addWidget(playBtn_, 0, Qt::AlignHCenter);
    body_->addWidget(playing);

    auto* failed = new QWidget(body_);
    auto* fl = new QVBoxLayout(failed);
    fl->addStretch(1);
    QLabel* text = rvLabel(quilta::tr("Não foi possível tocar o vídeo aqui.", "ここでは動画を再生できませんでした。",
                                      "Could not play the video here."),
                           14, QColor(255, 255, 255, 200), failed);
    text->setObjectName(QStringLiteral("report-video-error"));
    fl->addWidget(text, 0, Qt::AlignCenter);
    fl->addSpacing(14);
    outside_ = new KButton(quilta::tr("Abrir fora do app", "アプリの外で開く", "Open outside the app"), KButton::Kind::Outlined, failed);
    outside_->setObjectName(QStringLiteral("report-video-outside"));
    outside_->setIconName(QStringLiteral("open_in_new"));
    outside_->setColor(Qt::white);
    connect(outside_, &QAbstractButton::clicked, this, [this] { openExternal(url_); });
    fl->addWidget(outside_, 0, Qt::AlignCenter);
    fl->addStretch(1);
    body_->addWidget(failed);
    layout->addWidget(body_, 1);

    fireAndForget(start());
}

ReportVideoScreen::~ReportVideoScreen() {
    cancel_.cancel();
    releaseMediaPlayer(std::exchange(player_, nullptr), this);
}

QString ReportVideoScreen::state() const {
    if (failed_) return QStringLiteral("failed");
    if (ready_) return QStringLiteral("playing");
    return QStringLiteral("loading");
}

QCoro::Task<void> ReportVideoScreen::start() {
    QPointer<ReportVideoScreen> self(this);
    const QString url = url_;
    const QString name = name_;
    QPointer<QLabel> progress = progress_;
    ReportVideoFetch::Progress report = [progress](qint64 received, qint64 total) {
        if (!progress) return;
        const QString mb = QString::number(double(received) / 1048576.0, 'f', 1);
        if (total > 0)
            progress->setText(QString::number(int(100.0 * double(received) / double(total))) + QStringLiteral(" %"));
        else
            progress->setText(mb + QStringLiteral(" MB"));
    };
    QString file;
    try {
        file = co_await ReportVideoFetch::fetch(url, name, withHeaders_, report, cancel_);
    } catch (...) {
        if (self) self->fail();
        co_return;
    }
    if (!self) co_return;
    // The frames come through the player's own sink, which the picture paints.
    player_ = createMediaPlayer(this, true);
    audio_ = player_->audioOutput();
    video_->setPlayer(player_);
    seek_->setPlayer(player_);
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] {
        if (!ready_) fail();
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this] { onStatus(); });
    connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { refreshControls(); });
    player_->setSource(QUrl::fromLocalFile(file));
}

void ReportVideoScreen::onStatus() {
    if (!player_ || failed_) return;
    const QMediaPlayer::MediaStatus st = player_->mediaStatus();
    if (st == QMediaPlayer::InvalidMedia) {
        if (!ready_) fail();
        return;
    }
    if (!ready_ && (st == QMediaPlayer::LoadedMedia || st == QMediaPlayer::BufferedMedia || st == QMediaPlayer::BufferingMedia)) {
        ready_ = true;
        body_->setCurrentIndex(1);
        player_->play();
    }
    refreshControls();
}

void ReportVideoScreen::fail() {
    failed_ = true;
    if (player_) player_->stop();
    body_->setCurrentIndex(2);
}

void ReportVideoScreen::togglePlayback() {
    if (!player_ || !ready_) return;
    toggleMedia(player_);
    refreshControls();
}

void ReportVideoScreen::refreshControls() {
    const bool playing = player_ && player_->playbackState() == QMediaPlayer::PlayingState;
    playBtn_->setIconName(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"));
    seek_->update();
}

}  // namespace quilta
