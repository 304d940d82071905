/*
 * Lays a PDF's pages out in one scrolled column and paints them from rendered tiles, with a bar
 * that steers the view. A document that becomes ready is laid out by `relayout`, which fills the
 * page tops and scroll ranges that painting, page tracking and jumps rely on. Every zoom change
 * ends in `setZoomNow`, which lays out again and then restores the scroll position. The bar holds
 * no page or zoom of its own: it calls the view and rereads it whenever the view signals a change.
 */
#include "widgets/business/pdf_pager.h"

#include "core/text/i18n.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfDocumentRenderOptions>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

const QColor kPdfBackdrop{0x1F, 0x29, 0x37};
// The rendered area around the visible part, so that small scrolls need no new render.
constexpr int kPdfRenderMargin = 256;
// Above this area, 16,777,216 pixels, a tile is rendered without its margin. At the 4 bytes per
// pixel of the tile format, that is 64 MiB.
constexpr qint64 kPdfMaxTilePixels = 4096LL * 4096LL;

QString pdfCounterText(int page, int count) {
    const QString x = QString::number(page);
    const QString n = QString::number(count);
    // The texts go in the order Portuguese, Japanese, English, as in the other `tr` calls here.
    return quilta::tr(QStringLiteral("Página ") + x + QStringLiteral(" de ") + n, x + QStringLiteral(" / ") + n + QStringLiteral(" ページ"),
              QStringLiteral("Page ") + x + QStringLiteral(" of ") + n);
}

}  // namespace

PdfPageView::PdfPageView(QWidget* parent) : QAbstractScrollArea(parent), document_(new QPdfDocument(this)) {
    setObjectName(QStringLiteral("pdf-view"));
    setFrameShape(QFrame::NoFrame);
    // `paintEvent` fills the whole viewport itself, so no background is needed beneath it.
    viewport()->setAutoFillBackground(false);
    anim_.setDuration(kMoveMs);
    anim_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step is a full `setZoomNow` around the anchor stored by `moveZoom`, so
    // layout, scroll position and signals keep up during the move.
    connect(&anim_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setZoomNow(v.toDouble(), animAnchor_); });
    connect(document_, &QPdfDocument::statusChanged, this, [this](QPdfDocument::Status status) {
        if (status == QPdfDocument::Status::Ready) {
            // The layout comes first: `followCurrentPage` reads the page tops, and listeners of
            // `loaded` may already jump to a page.
            relayout();
            followCurrentPage();
            emit loaded(pageCount());
        } else if (status == QPdfDocument::Status::Error) {
            // The namespace is spelled out because a plain `tr` inside this class would find
            // `QObject::tr`.
            emit failed(quilta::tr("Não foi possível ler este PDF.", "このPDFを読み込めませんでした。", "This PDF could not be read."));
        }
    });
}

PdfPageView::~PdfPageView() { anim_.stop(); }

void PdfPageView::open(const QString& path) {
    const QPdfDocument::Error error = document_->load(path);
    // A load that ends in the Error status is reported by the status handler. Only an error that
    // leaves another status is reported here, so one failure is not announced twice.
    if (error != QPdfDocument::Error::None && document_->status() != QPdfDocument::Status::Error)
        emit failed(quilta::tr("Não foi possível ler este PDF.", "このPDFを読み込めませんでした。", "This PDF could not be read."));
}

// Zero until the document is ready, which makes the page loops below do nothing and `isLoaded()`
// false.
int PdfPageView::pageCount() const { return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0; }

// The widest page decides, so all pages share one scale and narrower ones stay narrower. A
// viewport 800 wide leaves 784 after the two gaps; with a widest page of 595 points the scale is
// about 1.32. Without pages or width it is 1, which avoids dividing by zero.
double PdfPageView::fitScale() const {
    double widest = 0;
    for (int i = 0; i < pageCount(); ++i) widest = std::max(widest, document_->pagePointSize(i).width());
    if (widest <= 0) return 1;
    const double room = std::max(1, viewport()->width() - 2 * kGap);
    return room / widest;
}

QRectF PdfPageView::pageRect(int index) const {
    const double scale = fitScale() * zoom_;
    const QSizeF size = document_->pagePointSize(index) * scale;
    // Centres the page in the content. With a content width of 800, a page 600 wide starts at 100;
    // a page as wide as the content allows starts at the gap.
    const double x = std::max<double>(kGap, (contentWidth_ - size.width()) / 2);
    return QRectF(x, pageTops_.value(index), size.width(), size.height());
}

// Must run after each change of zoom, viewport size or document, since `pageRect` combines the
// current scale with the tops stored here. Three pages 100 high get the tops 8, 116 and 224, and
// the content ends at 332.
void PdfPageView::relayout() {
    pageTops_.clear();
    // Tiles belong to the old scale, so the next paint renders anew.
    tiles_.clear();
    const double scale = fitScale() * zoom_;
    double y = kGap;
    double widest = 0;
    for (int i = 0; i < pageCount(); ++i) {
        pageTops_ << y;
        const QSizeF size = document_->pagePointSize(i) * scale;
        y += size.height() + kGap;
        widest = std::max(widest, size.width());
    }
    const int contentHeight = int(std::ceil(y));
    const int contentWidth = int(std::ceil(widest + 2 * kGap));
    // Never narrower than the viewport, so that small pages can be centred. The scroll range below
    // uses the plain content width instead and is 0 when everything fits.
    contentWidth_ = std::max<double>(viewport()->width(), contentWidth);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(40);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth - viewport()->width()));
    viewport()->update();
}

QImage PdfPageView::renderClip(QPdfDocument* document, int pageIndex, double scale, const QRect& clip) {
    if (!document || clip.isEmpty()) return {};
    const QSizeF pageSize = document->pagePointSize(pageIndex) * scale;
    QPdfDocumentRenderOptions options;
    // The scaled size is that of the whole page; the clip then picks the part of it that fills the
    // image. Only the clip's pixels are allocated, however large the zoomed page is.
    options.setScaledSize(pageSize.toSize());
    options.setScaledClipRect(clip);
    const QImage rendered = document->render(pageIndex, clip.size(), options);
    // Pages come with a transparent ground: lay them on white.
    QImage out(clip.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, rendered);
    p.end();
    return out;
}

void PdfPageView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), kPdfBackdrop);
    if (!isLoaded()) return;
    // Scroll values are content coordinates of the viewport's top left corner, so subtracting them
    // turns content positions into viewport positions.
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QRectF visible(offset, QSizeF(viewport()->size()));
    const double scale = fitScale() * zoom_;
    QList<Tile> kept;
    for (int i = 0; i < pageCount(); ++i) {
        const QRectF page = pageRect(i);
        if (!page.intersects(visible)) continue;
        p.fillRect(page.translated(-offset), Qt::white);
        // The visible part in the page's own pixels.
        const QRect need = visible.intersected(page).translated(-page.topLeft()).toAlignedRect();
        const Tile* hit = nullptr;
        for (const Tile& t : std::as_const(tiles_))
            if (t.page == i && qFuzzyCompare(t.scale, scale) && t.clip.contains(need)) hit = &t;
        Tile tile;
        if (hit) {
            tile = *hit;
        } else {
            // A visible part of 800 by 600 grows to at most 1312 by 1112, then is cut to the page
            // so that nothing outside it is rendered.
            QRect clip = need.adjusted(-kPdfRenderMargin, -kPdfRenderMargin, kPdfRenderMargin, kPdfRenderMargin)
                             .intersected(QRect(QPoint(0, 0), page.size().toSize()));
            if (qint64(clip.width()) * clip.height() > kPdfMaxTilePixels) clip = need;
            tile = Tile{i, scale, clip, renderClip(document_, i, scale, clip)};
        }
        // The clip is relative to the page, so its corner is added to the page's position in the
        // viewport.
        p.drawImage(page.topLeft() - offset + QPointF(tile.clip.topLeft()), tile.image);
        kept << tile;
    }
    // Only tiles of pages painted just now survive, which bounds the memory held while scrolling
    // through a long document.
    tiles_ = kept;
}

void PdfPageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Replaces the default handling: the pages are painted at their new offset instead of moving the
// viewport's contents.
void PdfPageView::scrollContentsBy(int, int) {
    followCurrentPage();
    viewport()->update();
}

void PdfPageView::followCurrentPage() {
    const double middle = verticalScrollBar()->value() + viewport()->height() / 2.0;
    int page = 1;
    // The last page whose top lies at or above the middle wins. With tops 8, 116 and 224, a view
    // 150 high scrolled to 50 has its middle at 125, which gives page 2.
    for (int i = 0; i < pageTops_.size(); ++i)
        if (pageTops_.at(i) <= middle) page = i + 1;
    // At the very end the last page counts even if it is too short to reach the middle. In a view
    // 300 high over content of 332, scrolling ends at 32 with the middle at 182: page 2 by the
    // tops, page 3 by this rule. A document that fits without scrolling is left out, or it would
    // open on its last page.
    if (verticalScrollBar()->value() >= verticalScrollBar()->maximum() && pageCount() > 0 && verticalScrollBar()->maximum() > 0)
        page = pageCount();
    if (page != current_) {
        current_ = page;
        emit pageChanged(page);
    }
}

void PdfPageView::goToPage(int page) {
    if (page < 1 || page > pageCount()) return;
    verticalScrollBar()->setValue(int(pageTops_.value(page - 1) - kGap));
    followCurrentPage();
    // Where the scroll range or short pages keep the target from the middle, the page asked for
    // still becomes current. The next scroll decides by position again.
    if (current_ != page) {
        current_ = page;
        emit pageChanged(page);
    }
}

void PdfPageView::setZoomNow(double target, QPointF anchor) {
    target = std::clamp(target, kMinZoom, kMaxZoom);
    if (!isLoaded()) return;
    // Read before `relayout`, because new scroll ranges may clamp the old values.
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF content = offset + anchor;
    const double ratio = target / zoom_;
    zoom_ = target;
    relayout();
    // The content point under the anchor scales with the zoom and is put back under it. At offset
    // 100 and anchor 50, going from zoom 1 to 2 turns 150 into 300, so the new offset is 250. It
    // can be set only after `relayout` has widened the ranges.
    const QPointF next = content * ratio - anchor;
    horizontalScrollBar()->setValue(int(std::round(next.x())));
    verticalScrollBar()->setValue(int(std::round(next.y())));
    followCurrentPage();
    emit zoomChanged(zoom_);
}

void PdfPageView::moveZoom(double target, QPointF anchor) {
    target = std::clamp(target, kMinZoom, kMaxZoom);
    anim_.stop();
    if (!animationsEnabled()) {
        setZoomNow(target, anchor);
        return;
    }
    animAnchor_ = anchor;
    // Starts from the zoom reached so far, so a move that interrupts another continues without a
    // jump.
    anim_.setStartValue(zoom_);
    anim_.setEndValue(target);
    anim_.start();
}

void PdfPageView::resetZoom() { moveZoom(1, QPointF(viewport()->width() / 2.0, 0)); }

void PdfPageView::toggleZoomAt(QPointF point) {
    if (!isLoaded()) return;
    // The threshold sits a little above 1, so a barely zoomed page still zooms in: 1.1 goes to
    // 2.5, while 1.2 goes back to 1.
    moveZoom(zoom_ > 1.15 ? 1.0 : 2.5, point);
}

void PdfPageView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of a common wheel is 120, and finer devices send fractions of it. Two notches
        // up multiply the zoom by 1.15 twice, from 1 to 1.3225.
        const double steps = event->angleDelta().y() / 120.0;
        // A running animation would overwrite the wheel's zoom with its next step.
        anim_.stop();
        setZoomNow(zoom_ * std::pow(1.15, steps), event->position());
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PdfPageView::mouseDoubleClickEvent(QMouseEvent* event) {
    toggleZoomAt(event->position());
    event->accept();
}

PdfPager::PdfPager(const QString& path, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pdf-pager"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    view_ = new PdfPageView(this);
    col->addWidget(view_, 1);
    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("pdf-bar"));
    bar_->setAutoFillBackground(true);
    QPalette pal = bar_->palette();
    pal.setColor(QPalette::Window, Qt::white);
    bar_->setPalette(pal);
    bar_->setStyleSheet(QStringLiteral("#pdf-bar{border-top:1px solid #E2E8F0;background:white;}"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    prev_ = new IconBtn(QStringLiteral("chevron_left"), bar_);
    prev_->setObjectName(QStringLiteral("pdf-previous"));
    next_ = new IconBtn(QStringLiteral("chevron_right"), bar_);
    next_->setObjectName(QStringLiteral("pdf-next"));
    counter_ = new QLabel(bar_);
    counter_->setFont(uiFont(13, 500));
    zoomBtn_ = new KButton(QString(), KButton::Kind::Outlined, bar_);
    zoomBtn_->setObjectName(QStringLiteral("pdf-zoom"));
    zoomBtn_->setIconName(QStringLiteral("zoom_in"));
    row->addWidget(prev_);
    row->addWidget(counter_);
    row->addWidget(next_);
    row->addStretch(1);
    row->addWidget(zoomBtn_);
    col->addWidget(bar_);
    connect(prev_, &QAbstractButton::clicked, this, [this] { view_->goToPage(view_->currentPage() - 1); });
    connect(next_, &QAbstractButton::clicked, this, [this] { view_->goToPage(view_->currentPage() + 1); });
    connect(zoomBtn_, &QAbstractButton::clicked, this, [this] { view_->resetZoom(); });
    connect(view_, &PdfPageView::loaded, this, [this] { refreshBar(); });
    connect(view_, &PdfPageView::pageChanged, this, [this] { refreshBar(); });
    connect(view_, &PdfPageView::zoomChanged, this, [this] { refreshBar(); });
    connect(view_, &PdfPageView::failed, this, [this](const QString& text) {
        error_ = text;
        refreshBar();
    });
    refreshBar();
    // Opened last, since loading can signal before `open` returns and the connections must be in
    // place by then.
    view_->open(path);
}

QString PdfPager::zoomText() const {
    // Rounded to whole percents: a zoom of 1.3225 shows as 132. Until a document is loaded the
    // text stays at 100.
    const int percent = view_->isLoaded() ? int(std::lround(view_->zoom() * 100)) : 100;
    return s(QStringLiteral("document_zoom_reset"), {percent});
}

QString PdfPager::counterText() const {
    const int count = view_->pageCount();
    return count > 1 ? pdfCounterText(view_->currentPage(), count) : QString();
}

// Derives the whole bar from the view, so it can run at any time, even before loading: a count of
// 0 hides the page controls and disables the zoom button.
void PdfPager::refreshBar() {
    const int count = view_->pageCount();
    const bool several = count > 1;
    prev_->setVisible(several);
    next_->setVisible(several);
    counter_->setVisible(several);
    prev_->setEnabled(view_->currentPage() > 1);
    next_->setEnabled(view_->currentPage() < count);
    counter_->setText(counterText());
    zoomBtn_->setText(zoomText());
    zoomBtn_->setEnabled(view_->isLoaded());
    zoomBtn_->updateGeometry();
}

}  // namespace quilta
