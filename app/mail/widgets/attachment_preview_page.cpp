/*
 * Shows one mail attachment on a page over its window and lets the user download, share or open
 * it. open() creates the page and slides it in; the constructor builds the views and queues the
 * loader that fits kind_. loadImage() and loadDoc() fetch the bytes, set the state members and
 * call follow(), which asks showing() which view to raise. PreviewDownloadAction fetches
 * separately, with its own busy_ flag. The coroutines test a QPointer after their wait, since the
 * widget may be gone by then.
 */
#include "mail/widgets/attachment_preview_page.h"

#include "widgets/escape_layers.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/attachment_scan.h"
#include "mail/widgets/attachment_tile.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/mail_files.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QWheelEvent>
#include <QtPdf/QPdfDocument>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QGraphicsPixmapItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

constexpr int kPvSlideMs = 240;

// An easing spline starts at (0, 0) by itself and has to end at (1, 1). The first control point
// makes the page move fast at first, the second lets it settle gently.
QEasingCurve pvCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.2, 0.7), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
    return c;
}

QString pvCss(double px, quint32 colour, const QString& extra = {}) {
    return QStringLiteral("font-size: %1px; color: %2; %3").arg(px).arg(mailColor(colour).name(), extra);
}

// Hands a finished download on. A path that neverOpen() names goes only to the share step, with a
// toast if that reports success. Other files are offered to an application first; if none takes
// the file, the user is told so and sharing is the fallback.
void pvToastOpened(QWidget* context, const QString& path, const QString& mime, const QString& name) {
    if (MailFiles::neverOpen(path)) {
        if (MailShare::shareFile(context, path, name)) MailMessageBar::I().toast(L::t(QStringLiteral("app_attachment_saved")));
    } else if (MailDesktop::openFile()(path, mime)) {
        MailMessageBar::I().toast(L::t(QStringLiteral("app_attachment_saved")));
    } else {
        MailMessageBar::I().toast(L::t(QStringLiteral("app_att_no_app")));
        MailShare::shareFile(context, path, name);
    }
}

}  // namespace

MailImageViewer::MailImageViewer(QWidget* parent) : QGraphicsView(parent) {
    setObjectName(QStringLiteral("lettra-preview-image"));
    setScene(new QGraphicsScene(this));
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background: transparent;"));
}

void MailImageViewer::setImage(const QImage& image) {
    scene()->clear();
    item_ = scene()->addPixmap(QPixmap::fromImage(image));
    item_->setTransformationMode(Qt::SmoothTransformation);
    // Set by hand because a scene's automatic rectangle grows but never shrinks: a small picture
    // after a large one would keep the large scroll area.
    scene()->setSceneRect(item_->boundingRect());
    zoom_ = 1.0;
    refit();
}

// Computes the whole transform afresh, so repeated calls do not pile up scale. A 2000×1000 picture
// in an 800×600 viewport gets min(1, 0.4, 0.6) = 0.4, and 0.8 at zoom 2; a 400×300 one stays at 1.
// An empty picture returns early, as its size is a divisor.
void MailImageViewer::refit() {
    if (!item_) return;
    const QRectF r = item_->boundingRect();
    if (r.isEmpty() || viewport()->width() <= 0) return;
    // 1× is the picture fitted inside the page (never enlarged beyond its own size).
    const double fit = std::min({1.0, viewport()->width() / r.width(), viewport()->height() / r.height()});
    QTransform t;
    t.scale(fit * zoom_, fit * zoom_);
    setTransform(t);
}

// zoom_ is relative to the fitted size, not to the picture's own pixels, so it keeps its meaning
// when the window is resized.
void MailImageViewer::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    refit();
}

void MailImageViewer::wheelEvent(QWheelEvent* e) {
    // A wheel notch is 120 units, and finer devices send fractions of it. Steps multiply: two
    // notches give 1.25² = 1.5625, and two back undo them unless a limit was hit.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0) return;
    setZoom(zoom_ * std::pow(1.25, steps));
    e->accept();
}

void MailImageViewer::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    refit();
}

PreviewDownloadAction::PreviewDownloadAction(qint64 uid, QString folder, MailAttachment attachment, bool full, QWidget* parent)
    : QWidget(parent), uid_(uid), folder_(std::move(folder)), a_(std::move(attachment)), full_(full) {
    const KTokens& t = lettraTheme().tokens;
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    if (full_) {
        auto* b = new QPushButton(KIcon::icon(QStringLiteral("download"), 16, mailColor(t.muted)), L::t(QStringLiteral("download")), this);
        b->setObjectName(QStringLiteral("lettra-preview-download-full"));
        b->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px; padding: 8px 16px; color: %2; }")
                             .arg(mailColor(t.border).name(), mailColor(t.text).name()));
        button_ = b;
    } else {
        auto* b = new KIconButton(QStringLiteral("download"), L::t(QStringLiteral("download")), this, 20, 44);
        b->setObjectName(QStringLiteral("lettra-preview-download"));
        button_ = b;
        // Only the compact form has a spinner_, so follow() must look at full_ before touching it.
        // The compact button gives way to this placeholder while busy; the full one stays visible
        // but disabled.
        spinner_ = new QLabel(QStringLiteral("…"), this);
        spinner_->setFixedSize(44, 44);
        spinner_->setAlignment(Qt::AlignCenter);
        spinner_->setStyleSheet(pvCss(16, t.accent));
        lay->addWidget(spinner_);
    }
    lay->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this] { quilta::fireAndForget(run()); });
    follow();
}

void PreviewDownloadAction::follow() {
    if (full_) button_->setEnabled(!busy_);
    else {
        button_->setVisible(!busy_);
        spinner_->setVisible(busy_);
    }
}

// Downloads to a private path, seals the file and passes it to pvToastOpened(). busy_ goes up
// before the first wait, so a second click returns at once; success and failure must both lower
// it, or the button stays blocked.
QCoro::Task<void> PreviewDownloadAction::run() {
    if (busy_) co_return;
    busy_ = true;
    follow();
    QPointer<PreviewDownloadAction> self(this);
    try {
        const QString path = MailFiles::privatePath(MailFiles::downloadName(uid_, a_.filename));
        MailApi api(AppState::instance());
        // Copies in the coroutine's frame outlive this widget if it is deleted during the
        // download; references to its members would not.
        const qint64 uid = uid_;
        const QString folder = folder_;
        const MailAttachment att = a_;
        co_await api.downloadAttachment(uid, att, folder, path);
        if (!self) co_return;
        MailFiles::seal(path);
        busy_ = false;
        follow();
        pvToastOpened(this, path, a_.mimeType, MailFiles::downloadName(uid_, a_.filename).section(QLatin1Char('_'), 1));
    } catch (...) {
        if (!self) co_return;
        busy_ = false;
        follow();
        MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
    }
}

// Returns while the page is still sliding in. The page deletes itself after closing, so a caller
// that keeps the pointer needs a guarded one. Without a context there is no host, and the page
// becomes a window of its own, with no slide, Escape layer or body cover.
AttachmentPreviewPage* AttachmentPreviewPage::open(QWidget* context, qint64 uid, const QString& folder, const MailAttachment& a) {
    QWidget* host = context ? context->window() : nullptr;
    auto* page = new AttachmentPreviewPage(uid, folder, a, host);
    if (!host) {
        page->show();
        return page;
    }
    host->installEventFilter(page);
    // Escape closes the page, before anything under it: the page takes the keyboard focus (what
    // had it lies under the page) and is the window's innermost layer while it is shown.
    quilta::EscapeLayers::install(page, [guard = QPointer<AttachmentPreviewPage>(page)] {
        if (!guard) return false;
        guard->close();
        return true;
    });
    page->setFocusPolicy(Qt::StrongFocus);
    // The mail bodies' web surfaces would be drawn over the page: they hide while it is shown.
    MailBodyCover::add(page);
    page->setGeometry(host->rect());
    page->raise();
    page->show();
    page->setFocus(Qt::OtherFocusReason);
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(kPvSlideMs);
    slide->setEasingCurve(pvCurve());
    slide->setStartValue(QPoint(host->width(), 0));
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    return page;
}

// The fixed views are built up front; showPdfHere() adds the PDF view when it is needed. kind_ is
// worked out from a_, because the parameter has been moved from, so a_ must stay declared before
// kind_ in the class.
AttachmentPreviewPage::AttachmentPreviewPage(qint64 uid, QString folder, MailAttachment attachment, QWidget* parent)
    : QWidget(parent), uid_(uid), folder_(std::move(folder)), a_(std::move(attachment)), kind_(attachmentPreviewKind(a_)) {
    setObjectName(QStringLiteral("lettra-preview-page"));
    const KTokens& t = lettraTheme().tokens;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, mailColor(t.dark ? t.surface : 0xFFF1F3F4));
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("lettra-preview-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#lettra-preview-bar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(mailColor(t.surface).name(), mailColor(t.divider).name()));
    bar->setFixedHeight(57);
    auto* bl = new QHBoxLayout(bar);
    bl->setContentsMargins(4, 0, 4, 1);
    bl->setSpacing(4);
    auto* closeButton = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("close")), bar, 20, 44);
    closeButton->setObjectName(QStringLiteral("lettra-preview-close"));
    connect(closeButton, &QAbstractButton::clicked, this, &AttachmentPreviewPage::close);
    bl->addWidget(closeButton);
    auto* title = new QLabel(attachmentPlainName(a_.filename), bar);
    title->setObjectName(QStringLiteral("lettra-preview-title"));
    // The name comes from the mail, so any markup in it must show as typed instead of being
    // rendered.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(pvCss(14, t.text, QStringLiteral("font-weight: 600;")));
    // Ignored keeps the label's own width out of the layout: a long file name is cut off in the
    // bar instead of forcing the window wider.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bl->addWidget(title, 1);
    // Only loadDoc() sets path_, so follow() keeps this button hidden for images and until a
    // document has been written to disk.
    share_ = new KIconButton(QStringLiteral("external"), L::t(QStringLiteral("act_share")), bar, 20, 44);
    share_->setObjectName(QStringLiteral("lettra-preview-share"));
    connect(share_, &QAbstractButton::clicked, this, [this] {
        if (path_.isEmpty()) return;
        try {
            MailShare::shareFile(this, path_);
        } catch (...) {
            MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
        }
    });
    bl->addWidget(share_);
    download_ = new PreviewDownloadAction(uid_, folder_, a_, false, bar);
    bl->addWidget(download_);
    root->addWidget(bar);

    body_ = new QStackedWidget(this);
    viewer_ = new MailImageViewer(body_);
    body_->addWidget(viewer_);
    loadingView_ = new QWidget(body_);
    auto* ll = new QVBoxLayout(loadingView_);
    ll->addStretch();
    auto* ring = new QLabel(QStringLiteral("◌"), loadingView_);
    ring->setAlignment(Qt::AlignCenter);
    ring->setStyleSheet(pvCss(22, t.accent));
    ll->addWidget(ring);
    ll->addSpacing(12);
    loadingText_ = new QLabel(loadingView_);
    loadingText_->setTextFormat(Qt::PlainText);
    loadingText_->setAlignment(Qt::AlignCenter);
    loadingText_->setStyleSheet(pvCss(13, t.muted));
    ll->addWidget(loadingText_);
    ll->addStretch();
    body_->addWidget(loadingView_);

    failView_ = new QWidget(body_);
    auto* fl = new QVBoxLayout(failView_);
    fl->setContentsMargins(28, 28, 28, 28);
    fl->addStretch();
    auto* alert = new QLabel(failView_);
    alert->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("alert"), 38, mailColor(t.border))));
    alert->setAlignment(Qt::AlignCenter);
    fl->addWidget(alert);
    fl->addSpacing(14);
    failText_ = new QLabel(failView_);
    failText_->setObjectName(QStringLiteral("lettra-preview-message"));
    failText_->setTextFormat(Qt::PlainText);
    failText_->setWordWrap(true);
    failText_->setAlignment(Qt::AlignCenter);
    failText_->setStyleSheet(pvCss(14, t.muted));
    fl->addWidget(failText_);
    fl->addSpacing(18);
    fl->addWidget(new PreviewDownloadAction(uid_, folder_, a_, true, failView_), 0, Qt::AlignHCenter);
    fl->addStretch();
    body_->addWidget(failView_);

    openedView_ = new QWidget(body_);
    auto* ol = new QVBoxLayout(openedView_);
    ol->addStretch();
    auto* file = new QLabel(openedView_);
    file->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("file"), 40, mailColor(t.border))));
    file->setAlignment(Qt::AlignCenter);
    ol->addWidget(file);
    ol->addSpacing(14);
    auto* name = new QLabel(attachmentPlainName(a_.filename), openedView_);
    name->setTextFormat(Qt::PlainText);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(pvCss(14, t.muted));
    ol->addWidget(name);
    ol->addSpacing(16);
    auto* again = new QPushButton(L::t(QStringLiteral("open")), openedView_);
    again->setObjectName(QStringLiteral("lettra-preview-open"));
    again->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 18px; padding: 8px 18px; color: %2; }")
                             .arg(mailColor(t.border).name(), mailColor(t.text).name()));
    connect(again, &QPushButton::clicked, this, &AttachmentPreviewPage::reopen);
    ol->addWidget(again, 0, Qt::AlignHCenter);
    ol->addStretch();
    body_->addWidget(openedView_);
    root->addWidget(body_, 1);
    follow();

    // Start-up work after the first frame.
    QPointer<AttachmentPreviewPage> self(this);
    // The page is the timer's receiver, so the shot is dropped if the page is destroyed first.
    // Other kinds load nothing and keep the view follow() has just chosen.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (self->kind_ == QLatin1String("image")) quilta::fireAndForget(self->loadImage());
        else if (self->kind_ == QLatin1String("pdf") || self->kind_ == QLatin1String("office")) quilta::fireAndForget(self->loadDoc());
    });
}

// The order of the tests is the rule. An image answers from imageFailed_ alone; for the rest,
// loading hides an old error, and an error comes before the kind. A PDF that an application took
// has no error and no pdfView_, so it falls through to "opened"; drawn on the page, it gives
// "pdf".
QString AttachmentPreviewPage::showing() const {
    if (kind_ == QLatin1String("image")) return imageFailed_ ? QStringLiteral("error") : QStringLiteral("image");
    if (loading_) return QStringLiteral("loading");
    if (!error_.isEmpty()) return QStringLiteral("error");
    if (kind_.isEmpty()) return QStringLiteral("none");
    if (pdfView_) return QStringLiteral("pdf");
    return QStringLiteral("opened");
}

QString AttachmentPreviewPage::messageText() const { return failText_->text(); }

// Has to run after a change to path_ or to a member that showing() reads; nothing else switches
// the view or the share button.
void AttachmentPreviewPage::follow() {
    share_->setVisible(!path_.isEmpty());
    const QString s = showing();
    if (s == QLatin1String("image")) body_->setCurrentWidget(viewer_);
    else if (s == QLatin1String("loading")) {
        loadingText_->setText(kind_ == QLatin1String("office") ? htmlToText(L::t(QStringLiteral("att_preview_loading")))
                                                               : L::t(QStringLiteral("loading")));
        body_->setCurrentWidget(loadingView_);
    } else if (s == QLatin1String("error")) {
        failText_->setText(kind_ == QLatin1String("image") ? htmlToText(L::t(QStringLiteral("att_preview_error"))) : error_);
        body_->setCurrentWidget(failView_);
    } else if (s == QLatin1String("none")) {
        failText_->setText(htmlToText(L::t(QStringLiteral("att_preview_none"))));
        body_->setCurrentWidget(failView_);
    } else if (s == QLatin1String("pdf")) {
        body_->setCurrentWidget(pdfView_);
    } else {
        body_->setCurrentWidget(openedView_);
    }
}

// No application took the file: the document is shown on the page, scrolled page after page and
// fitted to the width. False when Qt PDF cannot read it (then the failure says so).
bool AttachmentPreviewPage::showPdfHere(const QString& file) {
    auto* doc = new QPdfDocument(this);
    if (doc->load(file) != QPdfDocument::Error::None || doc->pageCount() < 1) {
        delete doc;
        return false;
    }
    // The members are set only after a good load, because showing() takes a non-null pdfView_ to
    // mean that the document is on the page.
    pdfDoc_ = doc;
    pdfView_ = new QPdfView(body_);
    pdfView_->setObjectName(QStringLiteral("lettra-preview-pdf"));
    pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    pdfView_->setDocument(pdfDoc_);
    body_->addWidget(pdfView_);
    return true;
}

// A failed fetch and bytes that are no picture end alike: the image stays null, imageFailed_ is
// set and follow() shows the failure view. That is why the catch keeps no error.
QCoro::Task<void> AttachmentPreviewPage::loadImage() {
    QPointer<AttachmentPreviewPage> self(this);
    QImage image;
    try {
        const QString path = QStringLiteral("attachment/") + QString::number(uid_);
        const MailQuery query = MailApi::attachmentQuery(a_, folder_, true);
        const QByteArray bytes = co_await AppState::instance().api().bytes(path, query);
        if (!self) co_return;
        image = QImage::fromData(bytes);
    } catch (...) {
        if (!self) co_return;
    }
    imageFailed_ = image.isNull();
    if (!imageFailed_) viewer_->setImage(image);
    follow();
}

// Fetches the document, writes it to a private file and offers it to an application, then falls
// back to drawing it here. For uid 42 a PDF comes from "attachment/42" and an office file from
// "attachment/42/preview"; from there on both are handled as PDF.
QCoro::Task<void> AttachmentPreviewPage::loadDoc() {
    if (docStarted_) co_return;  // fetched at most once per page
    docStarted_ = true;
    QPointer<AttachmentPreviewPage> self(this);
    loading_ = true;
    error_.clear();
    follow();
    try {
        const bool office = kind_ == QLatin1String("office");
        const QString base = QStringLiteral("attachment/") + QString::number(uid_);
        const QString path = office ? base + QStringLiteral("/preview") : base;
        const MailQuery query = office ? MailQuery{{QStringLiteral("folder"), folder_}, {QStringLiteral("part"), a_.part},
                                                   {QStringLiteral("filename"), a_.filename}}
                                       : MailApi::attachmentQuery(a_, folder_, true);
        const QByteArray bytes = co_await AppState::instance().api().bytes(path, query);
        if (!self) co_return;
        // An empty answer counts as a failure: the throw lands in the last catch, before any file
        // is written.
        if (bytes.isEmpty()) throw std::runtime_error("empty preview");
        const QString file = MailFiles::writePrivate(previewFileName(uid_, a_.filename), bytes);
        // Set before the opening attempt, so the file can still be shared when no application
        // takes it and Qt PDF cannot read it.
        path_ = file;
        const bool opened = MailDesktop::openFile()(file, QStringLiteral("application/pdf"));
        loading_ = false;
        if (!opened && !showPdfHere(file)) error_ = L::t(QStringLiteral("app_att_no_app"));
    } catch (const ApiError& e) {
        if (!self) co_return;
        loading_ = false;
        error_ = previewErrorText(&e);
    } catch (...) {
        if (!self) co_return;
        loading_ = false;
        error_ = previewErrorText(nullptr);
    }
    follow();
}

// Offers the file already fetched to an application again, without a new request. It does nothing
// before a file exists or while the document is drawn on the page.
void AttachmentPreviewPage::reopen() {
    if (path_.isEmpty() || pdfView_) return;
    MailDesktop::openFile()(path_, QStringLiteral("application/pdf"));
}

// Hides QWidget::close(), which is not virtual, so a call through a QWidget pointer does not run
// this. closing_ makes a second call, such as Escape during the slide, do nothing, so closed() is
// emitted once.
void AttachmentPreviewPage::close() {
    if (closing_) return;
    closing_ = true;
    QWidget* host = parentWidget();
    if (!host || !isVisible()) {
        emit closed();
        deleteLater();
        return;
    }
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kPvSlideMs);
    slide->setEasingCurve(pvCurve());
    slide->setStartValue(pos());
    slide->setEndValue(QPoint(host->width(), 0));
    connect(slide, &QPropertyAnimation::finished, this, [this] {
        emit closed();
        // Deferred because this runs inside a signal of the animation, which is a child of the
        // page.
        deleteLater();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool AttachmentPreviewPage::eventFilter(QObject* watched, QEvent* e) {
    // Keeps the page over the whole host. Once closing_ is set the geometry is left alone, since
    // setGeometry() would throw the page back to (0, 0) in the middle of its slide out.
    if (watched == parentWidget() && e->type() == QEvent::Resize && !closing_) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}

}  // namespace lettra
