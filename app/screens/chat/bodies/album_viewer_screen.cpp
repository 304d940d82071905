/*
 * Shows an album page by page over a black window. AlbumPager draws the pages and turns mouse
 * input into a fractional offset, a zoom and a pan, while AlbumViewerScreen adds the header, the
 * arrows and a failure panel. The page number changes in settle, which emits pageChanged, and the
 * screen then brings its own widgets up to date in refresh. Both classes keep a copy of the same
 * list, so a page index means the same message in either.
 */
#include "screens/chat/bodies/album_viewer_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_ref.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "screens/chat/bodies/album_runs.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/media/attachment_download.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cmath>

namespace quilta {

namespace {

QString viewerPoster(const Message& m) {
    const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
    return am && !am->posterUrl.isEmpty() ? AppConfig::absChat(am->posterUrl) : QString();
}

}  // namespace

// ---- pager ----

AlbumPager::AlbumPager(QList<Message> messages, int index, QWidget* parent)
    : QWidget(parent), messages_(std::move(messages)) {
    // For an empty list qMax keeps the upper bound at 0, since std::clamp does not allow a bound
    // of -1 below the lower one.
    page_ = std::clamp(index, 0, qMax(0, int(messages_.size()) - 1));
    offset_ = page_;
    // The animation finds the property by the name "offset" and writes it through setOffset. It
    // must stay a child of the pager, because the screen looks it up with findChild.
    anim_ = new QPropertyAnimation(this, "offset", this);
    anim_->setDuration(kAnimationMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    // Qt emits finished when the animation reaches its end, not when stop() cuts it short, so an
    // interrupted move does not settle here.
    connect(anim_, &QPropertyAnimation::finished, this, [this] { settle(int(std::lround(offset_))); });
    connect(&ImageCache::I(), &ImageCache::updated, this, qOverload<>(&QWidget::update));
    // Qt no longer clears the background for this widget, so paintEvent has to fill every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Neither clamps nor touches page_: a drag may pull past the first or last page, and the page
// changes only once the move settles.
void AlbumPager::setOffset(double offset) {
    offset_ = offset;
    update();
}

bool AlbumPager::animating() const { return anim_->state() == QAbstractAnimation::Running; }

void AlbumPager::goTo(int page, bool animate) {
    page = std::clamp(page, 0, qMax(0, count() - 1));
    anim_->stop();
    // A hidden pager jumps straight to the page, so the new page is in place before it is shown.
    if (!animate || !isVisible()) {
        offset_ = page;
        settle(page);
        update();
        return;
    }
    // Starting from the current offset lets a released drag or an interrupted move go on without a
    // jump. Until the animation ends page() still returns the old page, and the header's actions
    // apply to that one.
    anim_->setStartValue(offset_);
    anim_->setEndValue(double(page));
    anim_->start();
}

void AlbumPager::settle(int page) {
    page = std::clamp(page, 0, qMax(0, count() - 1));
    offset_ = page;
    // Zoom and pan belong to one page and are dropped when it changes. Springing back to the same
    // page keeps them and emits nothing.
    if (page != page_) {
        page_ = page;
        zoom_ = 1;
        pan_ = {};
        emit pageChanged(page_);
    }
    update();
}

void AlbumPager::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 1.0, kMaxZoom);
    // At zoom 1 the picture is drawn in the page's box, so a leftover pan would only show up as a
    // shift at the next zoom. The exact comparison holds because the clamp returns 1.0 itself for
    // anything smaller.
    if (zoom_ == 1) pan_ = {};
    update();
}

namespace {

// A message without an attachment URL is shown from its local path.
QString pageUrl(const Message& m) { return m.attachmentUrl().isEmpty() ? m.localPath() : AppConfig::absChat(m.attachmentUrl()); }

}  // namespace

// Videos and pages out of range never count as failed. The width asked for is the one paintPage
// uses at zoom 1.
bool AlbumPager::failed(int page) const {
    if (page < 0 || page >= count() || messages_[page].isVideo()) return false;
    return ImageCache::I().get(pageUrl(messages_[page]), int(std::min(4096.0, width() * std::max(1.0, devicePixelRatioF())))).state ==
           ImageCache::State::Failed;
}

void AlbumPager::paintPage(QPainter& p, int i, const QRectF& box) const {
    const Message& m = messages_[i];
    const double dpr = std::max(1.0, devicePixelRatioF());
    if (m.isVideo()) {
        const QString poster = viewerPoster(m);
        if (!poster.isEmpty()) paintPicture(p, box, ImageCache::I().get(poster, int(box.width() * dpr)), ImageFit::Contain);
        const QRectF c(box.center() - QPointF(32, 32), QSizeF(64, 64));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 64));
        p.drawEllipse(c);
        paintIcon(p, c, QStringLiteral("play_arrow"), Qt::white, 40);
        return;
    }
    // The width is in device pixels and grows with the zoom on the current page, to keep an
    // enlarged photo sharp. The cap bounds it: 1200 px at a ratio of 2 and zoom 2.5 would be 6000,
    // so 4096 is asked for.
    const ImageCache::Result r = ImageCache::I().get(pageUrl(m), int(std::min(4096.0, box.width() * dpr * (i == page_ ? zoom_ : 1))));
    if (r.state == ImageCache::State::Failed) {
        // The page's failure panel says why once the page settles; while paging, the mark.
        if (i != page_ || animating() || offset_ != page_) paintIcon(p, box, QStringLiteral("broken_image"), Tone::slate400, 32);
        return;
    }
    if (r.state == ImageCache::State::Loading) {
        p.setPen(QColor(255, 255, 255, 120));
        // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
        p.drawArc(QRectF(box.center() - QPointF(14, 14), QSizeF(28, 28)), 0, 270 * 16);
        return;
    }
    QRectF target = box;
    // The box grows around its centre, moved by the pan. For an 800×600 box at zoom 2 with a pan
    // of (50, 0), the target is 1600×1200 with its corner at (-350, -300). The clip set in
    // paintEvent cuts off what lies outside the page.
    if (i == page_ && zoom_ > 1) {
        const QPointF c = box.center() + pan_;
        target = QRectF(c.x() - box.width() * zoom_ / 2, c.y() - box.height() * zoom_ / 2, box.width() * zoom_, box.height() * zoom_);
    }
    paintPicture(p, target, r, ImageFit::Contain);
}

void AlbumPager::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.fillRect(rect(), Qt::black);
    const double w = width();
    // Only pages touching the window are drawn. At offset 1.25 and 800 px width, page 1 starts at
    // -200 and page 2 at 600. At a whole offset both bounds are equal and one page is drawn.
    const int first = int(std::floor(offset_)), last = int(std::ceil(offset_));
    for (int i = qMax(0, first); i <= qMin(count() - 1, last); ++i) {
        const QRectF box((i - offset_) * w, 0, w, height());
        // Keeps the clip, pen and brush of one page from carrying over to the next.
        p.save();
        p.setClipRect(box);
        paintPage(p, i, box);
        p.restore();
    }
}

void AlbumPager::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // A press catches a moving page where it is, and the drag is then measured from that offset.
    anim_->stop();
    pressed_ = true;
    dragged_ = false;
    pressAt_ = last_ = e->position();
    pressOffset_ = offset_;
}

void AlbumPager::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const QPointF d = e->position() - last_;
    last_ = e->position();
    // Movement under 6 px still counts as a tap. last_ has already moved on by then, so panning
    // starts with a small step and not with the whole distance since the press.
    if (!dragged_ && (e->position() - pressAt_).manhattanLength() < 6) return;
    dragged_ = true;
    // While zoomed in, a drag moves the picture instead of turning pages.
    if (zoom_ > 1) {
        pan_ += d;
        update();
        return;
    }
    const double w = qMax(1, width());
    // Dragging 200 px to the left in an 800 px window takes offset 1 to 1.25. The limits allow a
    // quarter page of black beyond either end, so four pages stop at 3.25. The qMax above avoids a
    // division by zero.
    setOffset(std::clamp(pressOffset_ - (e->position().x() - pressAt_.x()) / w, -0.25, count() - 0.75));
}

void AlbumPager::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_ || e->button() != Qt::LeftButton) return;
    pressed_ = false;
    if (!dragged_) {
        // value() gives a default message when the list is empty, where indexing would be out of
        // bounds.
        if (messages_.value(page_).isVideo()) emit videoTapped(page_);
        return;
    }
    if (zoom_ > 1) return;
    // More than a fifth of a page turns it, which is over 160 px in an 800 px window; less springs
    // back. One drag turns at most one page, and goTo clamps the target, so a pull beyond the last
    // page returns to it.
    const double moved = offset_ - page_;
    int target = page_;
    if (moved > 0.2) target = page_ + 1;
    else if (moved < -0.2) target = page_ - 1;
    goTo(target);
}

// The base class would treat this as another press. Because it is not called, the release that
// follows finds pressed_ false and is ignored, so a double click on a video emits videoTapped
// once.
void AlbumPager::mouseDoubleClickEvent(QMouseEvent*) {
    if (messages_.value(page_).isVideo()) return;
    setZoom(zoom_ > 1 ? 1 : 2.5);
}

void AlbumPager::wheelEvent(QWheelEvent* e) {
    if (messages_.value(page_).isVideo()) return;
    // One notch of a common wheel is 120 units, and each notch multiplies the zoom by 1.25: 1,
    // 1.25, 1.5625 and so on. Finer devices give fractions of a step, which pow handles the same
    // way.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) setZoom(zoom_ * std::pow(1.25, steps));
}

// ---- screen ----

AlbumViewerScreen::AlbumViewerScreen(QList<Message> messages, int index, MessageAction onReply, MessageAction onForward,
                                     MessageAction onActions, QWidget* parent)
    : QWidget(parent), messages_(std::move(messages)), onReply_(std::move(onReply)), onForward_(std::move(onForward)),
      onActions_(std::move(onActions)) {
    setObjectName(QStringLiteral("album"));
    // The screen needs focus for keyPressEvent to receive the arrow keys and Escape.
    setFocusPolicy(Qt::StrongFocus);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    auto button = [&](const QString& icon, const QString& tip, const QString& name) {
        auto* b = new IconBtn(icon, bar);
        b->setColor(QColor(Qt::white));
        b->setObjectName(name);
        if (!tip.isEmpty()) b->setToolTip(tip);
        return b;
    };
    IconBtn* back = button(QStringLiteral("close"), {}, QStringLiteral("album-viewer-close"));
    row->addWidget(back);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("album-viewer-pos"));
    title_->setFont(uiFont(15, 600));
    title_->setStyleSheet(QStringLiteral("color: white;"));
    // The stretch gives the title all spare width and pushes the action buttons to the right edge.
    row->addWidget(title_, 1);
    IconBtn* dl = button(QStringLiteral("download"), AlbumText::download(), QStringLiteral("album-viewer-download"));
    IconBtn* rp = button(QStringLiteral("reply"), AlbumText::reply(), QStringLiteral("album-viewer-reply"));
    IconBtn* fw = button(QStringLiteral("forward"), AlbumText::forward(), QStringLiteral("album-viewer-forward"));
    IconBtn* mo = button(QStringLiteral("more_vert"), {}, QStringLiteral("album-viewer-more"));
    for (IconBtn* b : {dl, rp, fw, mo}) row->addWidget(b);
    root->addWidget(bar);
    pager_ = new AlbumPager(messages_, index, this);
    root->addWidget(pager_, 1);
    // The arrows are not added to the layout, because they float over the pager. refresh gives
    // them their place.
    prev_ = new IconBtn(QStringLiteral("chevron_left"), this);
    next_ = new IconBtn(QStringLiteral("chevron_right"), this);
    prev_->setObjectName(QStringLiteral("album-viewer-prev"));
    next_->setObjectName(QStringLiteral("album-viewer-next"));
    for (IconBtn* b : {prev_, next_}) {
        b->setBoxSize(44);
        b->setIconPx(28);
        b->setColor(QColor(Qt::white));
        b->setFill(QColor(0x33, 0x41, 0x55, 190));  // a slate disc: readable on light photos and on the black margin
    }
    connect(back, &QAbstractButton::clicked, this, &AlbumViewerScreen::close);
    connect(dl, &QAbstractButton::clicked, this, &AlbumViewerScreen::download);
    connect(rp, &QAbstractButton::clicked, this, &AlbumViewerScreen::reply);
    connect(fw, &QAbstractButton::clicked, this, &AlbumViewerScreen::forward);
    connect(mo, &QAbstractButton::clicked, this, &AlbumViewerScreen::more);
    connect(prev_, &QAbstractButton::clicked, this, [this] { pager_->goTo(pager_->page() - 1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { pager_->goTo(pager_->page() + 1); });
    // Also outside the layout: refresh lays it over the pager's area and decides when it shows.
    failed_ = new QWidget(this);
    failed_->setObjectName(QStringLiteral("album-viewer-failed"));
    {
        auto* column = new QVBoxLayout(failed_);
        column->addStretch(1);
        auto* icon = new QLabel(failed_);
        icon->setPixmap(iconPixmap(QStringLiteral("broken_image"), 32, Tone::slate400, devicePixelRatioF()));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(8);
        auto* why = new QLabel(quilta::tr("Não foi possível carregar a imagem.", "画像を読み込めませんでした。", "Could not load the image."), failed_);
        why->setObjectName(QStringLiteral("album-viewer-failed-text"));
        why->setFont(uiFont(14));
        why->setStyleSheet(QStringLiteral("color: white;"));
        why->setAlignment(Qt::AlignCenter);
        why->setWordWrap(true);
        column->addWidget(why);
        column->addSpacing(12);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto* save = new KButton(AlbumText::download(), KButton::Kind::Outlined, failed_);
        save->setObjectName(QStringLiteral("album-viewer-failed-download"));
        auto* open = new KButton(s(QStringLiteral("attachment_open_external")), KButton::Kind::Outlined, failed_);
        open->setObjectName(QStringLiteral("album-viewer-failed-open"));
        for (KButton* b : {save, open}) {
            b->setColor(Qt::white);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        column->addStretch(1);
        connect(save, &QAbstractButton::clicked, this, &AlbumViewerScreen::download);
        connect(open, &QAbstractButton::clicked, this, &AlbumViewerScreen::openExternal);
    }
    connect(pager_, &AlbumPager::pageChanged, this, &AlbumViewerScreen::refresh);
    // A picture can fail long after its page was opened, so each cache update checks the failure
    // panel again.
    connect(&ImageCache::I(), &ImageCache::updated, this, &AlbumViewerScreen::refresh);
    // Hides the failure panel when a move starts and brings it back when the move stops. A page
    // that springs back emits no pageChanged, so this signal is the one that restores the panel.
    connect(pager_->findChild<QPropertyAnimation*>(), &QPropertyAnimation::stateChanged, this, &AlbumViewerScreen::refresh);
    connect(pager_, &AlbumPager::videoTapped, this, [this](int page) {
        fireAndForget(AttachmentDownload::openExternal(AttachmentRef::fromMessage(messages_[page]), this));
    });
    refresh();
}

QString AlbumViewerScreen::title() const { return AlbumText::pos(pager_->page() + 1, int(messages_.size())); }

// In narrower windows the arrow buttons stay hidden, and dragging or the arrow keys turn the
// pages.
bool AlbumViewerScreen::previousShown() const { return width() >= kArrowMinWidth && pager_->page() > 0; }
bool AlbumViewerScreen::nextShown() const { return width() >= kArrowMinWidth && pager_->page() < int(messages_.size()) - 1; }

// Works everything out anew from the pager's state, so it can be called at any time and from
// several signals for one page turn.
void AlbumViewerScreen::refresh() {
    title_->setText(title());
    prev_->setVisible(previousShown());
    next_->setVisible(nextShown());
    const QRect area = pager_->geometry();
    const QSize s = prev_->sizeHint();
    prev_->setGeometry(QRect(QPoint(area.left() + 12, area.center().y() - s.height() / 2), s));
    next_->setGeometry(QRect(QPoint(area.right() - 12 - s.width(), area.center().y() - s.height() / 2), s));
    failed_->setGeometry(area);
    // Shown only when the pager is not animating; during the move paintPage draws the broken
    // picture mark on the page itself.
    failed_->setVisible(pager_->failed(pager_->page()) && !pager_->animating());
    // The order matters: the panel covers the pager's whole area, so the arrows must be raised
    // after it to stay visible and clickable.
    failed_->raise();
    prev_->raise();
    next_->raise();
}

void AlbumViewerScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The floating widgets do not follow the layout, so each resize has to place them again and
    // recheck the width limit for the arrows.
    refresh();
}

void AlbumViewerScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}

void AlbumViewerScreen::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // goTo clamps the page, so the keys need no check at either end of the album.
    case Qt::Key_Left: pager_->goTo(pager_->page() - 1); break;
    case Qt::Key_Right: pager_->goTo(pager_->page() + 1); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(e);
    }
}

void AlbumViewerScreen::download() {
    fireAndForget(AttachmentDownload::download(AttachmentRef::fromMessage(current()), this));
}

void AlbumViewerScreen::openExternal() {
    fireAndForget(AttachmentDownload::openExternal(AttachmentRef::fromMessage(current()), this));
}

void AlbumViewerScreen::reply() {
    // The message and the handler are copied before closing, because both belong to this screen
    // and close() gives it up. The handler then runs after the viewer has been popped or hidden.
    const Message m = current();
    MessageAction onReply = onReply_;
    close();
    if (onReply) onReply(m);
}

void AlbumViewerScreen::forward() {
    // Unlike reply, this leaves the viewer open, as does more(). An empty handler makes the button
    // do nothing.
    if (onForward_) onForward_(current());
}

void AlbumViewerScreen::more() {
    if (onActions_) onActions_(current());
}

void AlbumViewerScreen::close() {
    // Emitted first, while the screen is still whole and in place for whoever listens.
    emit closed();
    // Pops only when this screen is on top, as pop() would otherwise take away a different page.
    if (Navigator* nav = Navigator::of(this); nav && nav->top() == this) {
        nav->pop();
        return;
    }
    hide();
    // Deletion waits for the event loop, since this can run inside the click signal of one of the
    // screen's own buttons.
    deleteLater();
}

AlbumViewerScreen* openAlbumViewer(QWidget* context, const QList<Message>& messages, int index,
                                   AlbumViewerScreen::MessageAction onReply, AlbumViewerScreen::MessageAction onForward,
                                   AlbumViewerScreen::MessageAction onActions) {
    // Created without a parent and then handed to a navigator: the root one if there is one, else
    // the one reached through context.
    auto* viewer = new AlbumViewerScreen(messages, index, std::move(onReply), std::move(onForward), std::move(onActions));
    // a full page over the whole window, not inside the conversation's pane
    if (Navigator* root = Navigator::root()) root->push(viewer, QStringLiteral("album"));
    else push(context, viewer, QStringLiteral("album"));
    return viewer;
}

}  // namespace quilta
