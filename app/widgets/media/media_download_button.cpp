/*
 * Paints a round button that downloads its attachment when clicked and shows a turning arc until
 * the download ends. run() raises the busy state and starts a coroutine whose callback lowers it
 * through a guarded pointer, so the button may go away in between. The busy state picks icon or
 * arc in paintEvent() and decides whether the repaint timer runs; hiding the button stops that
 * timer and showing it while busy starts it again.
 */
#include "widgets/media/media_download_button.h"

#include "core/base/fire_and_forget.h"
#include "widgets/icons.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/media_parts.h"
#include "widgets/media/video_texts.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTime>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

constexpr double kSpinnerShare = 0.45;
constexpr double kSpinnerStroke = 1.8;

QColor downloadGlyphColor(bool light) { return light ? QColor(0x47, 0x55, 0x69) : QColor(Qt::white); }
QColor downloadFillColor(bool light) {
    return light ? QColor(0xF1, 0xF5, 0xF9) : QColor(0, 0, 0, int(std::round(0.45 * 255)));
}

// Runs one download; the button (when it still exists) is told when it ended. A failure of the
// download is passed on to the error reporter after the button is released.
QCoro::Task<void> runMediaDownload(QPointer<MediaDownloadButton> button, AttachmentRef ref, QPointer<QWidget> context,
                                   std::function<void()> done) {
    try {
        co_await AttachmentDownload::download(std::move(ref), context.data());
    } catch (...) {
        if (button) done();
        throw;
    }
    if (button) done();
}

}  // namespace

MediaDownloadButton::MediaDownloadButton(AttachmentRef ref, double size, bool light, QWidget* parent)
    : QAbstractButton(parent), ref_(std::move(ref)), size_(size), light_(light) {
    setObjectName(QStringLiteral("media-download"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(videoText(QStringLiteral("download")));
    setAccessibleName(videoText(QStringLiteral("download")) + QLatin1Char(' ') + ref_.fileName);
    spin_.setInterval(16);
    connect(&spin_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, &MediaDownloadButton::run);
    setFixedSize(sizeHint());
}

QSize MediaDownloadButton::sizeHint() const {
    // Rounded up so that a fractional diameter is not cut at the edge: 28.5 gives a 29 px square.
    const int d = int(std::ceil(size_));
    return {d, d};
}

double MediaDownloadButton::glyphPx() const { return busy_ ? size_ * kSpinnerShare : size_ / 2; }

void MediaDownloadButton::run() {
    if (busy_) return;  // a download runs already
    // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, so a
    // download that ended there would otherwise clear the state before it was raised.
    setBusy(true);
    QPointer<MediaDownloadButton> self(this);
    fireAndForget(runMediaDownload(self, ref_, QPointer<QWidget>(window()), [self] {
        if (self) self->setBusy(false);
    }));
}

void MediaDownloadButton::setBusy(bool busy) {
    // An unchanged state returns here, so busyChanged() reports real changes only.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy_ && !MediaSpinner::stillPhase()) spin_.start();
    else spin_.stop();
    update();
    emit busyChanged(busy_);
}

void MediaDownloadButton::showEvent(QShowEvent*) {
    if (busy_ && !MediaSpinner::stillPhase()) spin_.start();
}

void MediaDownloadButton::hideEvent(QHideEvent*) { spin_.stop(); }

void MediaDownloadButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box(0, 0, size_, size_);
    p.setPen(Qt::NoPen);
    p.setBrush(downloadFillColor(light_));
    p.drawEllipse(box);
    const QColor glyph = downloadGlyphColor(light_);
    if (busy_) {
        const double d = glyphPx();
        const double h = kSpinnerStroke / 2;
        // The pen is centred on the path, so the box shrinks by half a stroke per side. For size
        // 30 the spinner is 13.5 px, the arc box starts at 8.25 + 0.9 = 9.15 and is 11.7 wide.
        const QRectF arc((size_ - d) / 2 + h, (size_ - d) / 2 + h, d - kSpinnerStroke, d - kSpinnerStroke);
        double phase = 0;
        if (const auto still = MediaSpinner::stillPhase()) phase = *still;
        else phase = std::fmod(QTime::currentTime().msecsSinceStartOfDay() / 1333.0, 1.0);
        MediaSpinner::paintArc(p, arc, phase, kSpinnerStroke, glyph);
    } else {
        paintIcon(p, box, QStringLiteral("download"), glyph, glyphPx());
    }
}

}  // namespace quilta
