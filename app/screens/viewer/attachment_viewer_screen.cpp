/*
 * Shows one attachment on a page of its own and lets the user save, share or open it. Those three
 * operations go through withFile, which refuses to start while other work runs, gets the file from
 * download and hands its path to an action. A PDF has a longer path: loadPdf fetches and checks
 * the file, creates the document and opens it from the event loop, and then a status signal or a
 * time limit decides between pages and an error. The bar is drawn from busy_ and progress_, and
 * coroutines hold the screen through a QPointer because it can close while they wait.
 */
#include "screens/viewer/attachment_viewer_screen.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/owner_only.h"
#include "core/media/attachment_files.h"
#include "core/media/attachment_ref.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "platform/app_paths.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/share_service.h"
#include "screens/viewer/viewer_parts.h"
#include "widgets/toast.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaEnum>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

Q_LOGGING_CATEGORY(lcViewer, "quilta-attachment")

namespace {

// Replacements for how a PDF is opened and where shared copies go. An empty function means the
// default: QPdfDocument::load, and the "shared" folder in the cache.
struct ViewerHooks {
    AttachmentViewerScreen::PdfLoader loader;
    std::function<QString()> shareDir;
};

// Built on first use and kept for the whole run, so the references given out by pdfLoader() and
// shareDir() stay valid. resetForTest() assigns empty hooks into this same object.
ViewerHooks& viewerHooks() {
    static ViewerHooks h;
    return h;
}

QString viewerDefaultShareDir() {
    return QDir(AppPaths::cacheDir()).filePath(QStringLiteral("shared"));
}

QString viewerFailedText(const QString& reason) { return s(QStringLiteral("attachment_download_failed"), {reason}); }

// The three texts are Portuguese, Japanese and English, in that order.
QString viewerNotPdfText() {
    return quilta::tr("O arquivo recebido não é um PDF válido.", "受信したファイルは有効な PDF ではありません。",
              "The file received is not a valid PDF.");
}

QString viewerTimeoutText() {
    return quilta::tr("O documento demorou demais para abrir.", "ドキュメントを開くのに時間がかかりすぎました。",
              "The document took too long to open.");
}

QString viewerPdfOpenText(const QString& reason) {
    return quilta::tr(QStringLiteral("Não foi possível abrir este PDF aqui (") + reason + QStringLiteral(")."),
              QStringLiteral("この PDF をここで開けませんでした（") + reason + QStringLiteral("）。"),
              QStringLiteral("Could not open this PDF here (") + reason + QStringLiteral(")."));
}

// A fetched copy that is not the user's own file goes; failures to delete are ignored.
void viewerDropCopy(const QString& path, bool local) {
    if (local || path.isEmpty()) return;
    QFile::remove(path);
}

// The copy that is shared carries the attachment's name, made safe for the disk.
ShareItem viewerSharedItem(const QString& path, const QString& name, const QRectF& origin) {
    const auto& dirHook = viewerHooks().shareDir;
    const QString dir = dirHook ? dirHook() : viewerDefaultShareDir();
    OwnerOnly::ensureFolder(dir);
    const QString wanted = QDir(dir).filePath(AttachmentNames::fileSystemName(name));
    QString shared = wanted;
    // A copy from an earlier share is reused when its size matches the source: 1000 bytes against
    // 1000 copies nothing, while 1000 against 1200 asks uniqueTarget for another name and leaves
    // the older file as it is.
    if (!QFileInfo::exists(wanted) || QFileInfo(wanted).size() != QFileInfo(path).size()) {
        shared = AttachmentNames::uniqueTarget(dir, name);
        // QFile::copy does not overwrite and returns false on failure; the source file itself is
        // then shared, under the name it has on disk.
        if (!QFile::copy(path, shared)) shared = path;
    }
    ShareItem item;
    item.files = QStringList{shared};
    item.origin = origin;
    return item;
}

}  // namespace

AttachmentViewerScreen::PdfLoader& AttachmentViewerScreen::pdfLoader() { return viewerHooks().loader; }
std::function<QString()>& AttachmentViewerScreen::shareDir() { return viewerHooks().shareDir; }
void AttachmentViewerScreen::resetForTest() { viewerHooks() = ViewerHooks{}; }

// The order matters: loadPdf goes through setBusy and refreshBar, which use the ring and the four
// file buttons, so it starts last. The kind found by resolve picks the background, the subtitle
// and whether a PDF is loaded.
AttachmentViewerScreen::AttachmentViewerScreen(const QString& url, const QString& name, const QString& mime,
                                               std::function<void()> onActions, QWidget* parent)
    : QWidget(parent), target_(AttachmentTarget::resolve(url, name, mime)), onActions_(std::move(onActions)) {
    setObjectName(QStringLiteral("attachment-viewer"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, target_.kind == AttachmentKind::image ? QColor(0x0F, 0x17, 0x2A) : QColor(0xF8, 0xFA, 0xFC));
    setPalette(pal);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    bar_ = new KAppBar(target_.name, this);
    bar_->setSubtitle(AttachmentTarget::kindLabel(target_.kind));
    layout_->addWidget(bar_);

    QPointer<AttachmentViewerScreen> self(this);
    const auto barButton = [this](const char* key, const QString& icon, const QString& tip) {
        auto* b = new IconBtn(icon, bar_);
        b->setObjectName(QString::fromLatin1(key));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        return b;
    };
    if (onActions_) {
        // quilta::tr is written in full because a plain tr inside a QObject class finds
        // QObject::tr, which takes other arguments.
        actionsBtn_ = barButton("viewer-actions", QStringLiteral("more_vert"),
                                quilta::tr("Ações da mensagem", "メッセージの操作", "Message actions"));
        connect(actionsBtn_, &QAbstractButton::clicked, this, &AttachmentViewerScreen::runActions);
        bar_->addAction(actionsBtn_);
    }
    auto* ring = new ViewerProgressRing(18, QColor(0x0D, 0x6E, 0xFD), bar_);
    ring->setObjectName(QStringLiteral("viewer-busy"));
    // Disabled means idle: the ring paints nothing but keeps its width, so the buttons beside it
    // do not move when work starts.
    ring->setEnabled(false);
    ring_ = ring;
    bar_->addAction(ring_);
    downloadBtn_ = barButton("viewer-download", QStringLiteral("download"), s(QStringLiteral("attachment_download")));
    saveAsBtn_ = barButton("viewer-save-as", QStringLiteral("save_alt"), quilta::tr("Salvar como…", "名前を付けて保存…", "Save as…"));
    shareBtn_ = barButton("viewer-share", QStringLiteral("share"), s(QStringLiteral("attachment_share")));
    openBtn_ = barButton("viewer-open", QStringLiteral("open_in_new"), s(QStringLiteral("attachment_open_external")));
    for (IconBtn* b : {downloadBtn_, saveAsBtn_, shareBtn_, openBtn_}) bar_->addAction(b);
    connect(downloadBtn_, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->save(false));
    });
    connect(saveAsBtn_, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->save(true));
    });
    connect(shareBtn_, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->share(self->originOf(self->shareBtn_)));
    });
    connect(openBtn_, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->openExternal());
    });

    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(kLongPressMs);
    connect(longPress_, &QTimer::timeout, this, &AttachmentViewerScreen::runActions);

    rebuild();
    if (target_.kind == AttachmentKind::pdf) fireAndForget(loadPdf());
}

AttachmentViewerScreen::~AttachmentViewerScreen() {
    // Stopped first, so the time limit cannot call into a screen that is being taken apart.
    pdfLimit_.reset();
    // the view goes with the page; the document after it
    if (body_) delete body_.data();
    // A child of the screen, yet deleted by hand to fix its order after the view. QObject removes
    // it from the child list, so it is not deleted twice.
    delete document_;
}

QString AttachmentViewerScreen::pageText() const {
    if (pageCount_ <= 0) return {};
    return QString::number(currentPage_) + QStringLiteral(" / ") + QString::number(pageCount_);
}

QString AttachmentViewerScreen::bodyState() const {
    switch (target_.kind) {
    case AttachmentKind::image: return QStringLiteral("image");
    case AttachmentKind::pdf:
        // loadPdf clears both document_ and pdfError_, so with neither set the file is still being
        // fetched or checked.
        if (document_) return QStringLiteral("pdf");
        return pdfError_ ? QStringLiteral("pdf-error") : QStringLiteral("pdf-loading");
    case AttachmentKind::video:
    case AttachmentKind::audio:
        switch (media_) {
        case MediaState::ready: return QStringLiteral("media");
        case MediaState::failed: return QStringLiteral("media-failed");
        default: return QStringLiteral("media-loading");
        }
    case AttachmentKind::file: break;
    }
    return QStringLiteral("file");
}

void AttachmentViewerScreen::runActions() {
    // A right click can arrive while a press is being timed; stopping the timer keeps the actions
    // from running a second time.
    longPress_->stop();
    if (onActions_) onActions_();
}

void AttachmentViewerScreen::contextMenuEvent(QContextMenuEvent* event) {
    // QWidget ignores the event, so a parent can still handle it.
    if (!onActions_) return QWidget::contextMenuEvent(event);
    event->accept();
    runActions();
}

// Times a long press without taking events away: the base call returns false, so the watched
// widget still gets its clicks, drags and wheel turns.
bool AttachmentViewerScreen::eventFilter(QObject* watched, QEvent* event) {
    if (onActions_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) longPress_->start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            longPress_->stop();
            break;
        case QEvent::MouseMove:
            // Moving with the button held is a drag, not a long press.
            if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) longPress_->stop();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives the button's rectangle in global coordinates, or an empty one for a null button or one
// without a size.
QRectF AttachmentViewerScreen::originOf(const QWidget* button) const {
    if (!button || button->width() <= 0 || button->height() <= 0) return {};
    return QRectF(button->mapToGlobal(QPoint(0, 0)), QSizeF(button->size()));
}

// progress_ must be set or cleared before this call, because refreshBar passes it to the ring at
// once. withFile and loadPdf reset it first so that an old fraction does not show.
void AttachmentViewerScreen::setBusy(bool busy) {
    busy_ = busy;
    refreshBar();
    rebuild();
}

void AttachmentViewerScreen::refreshBar() {
    auto* ring = static_cast<ViewerProgressRing*>(ring_);
    ring->setEnabled(busy_);
    ring->setProgress(progress_);
    for (IconBtn* b : {downloadBtn_, saveAsBtn_, shareBtn_, openBtn_}) b->setEnabled(!busy_);
    emit stateChanged();
}

// Rethrows the exception to choose the text by type, with the specific types ahead of
// std::exception. Something not derived from that gives an empty string. Being static, it works
// after the screen is gone.
QString AttachmentViewerScreen::errText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return apiErrorText(error);
    } catch (const AttachmentException& e) {
        return e.message();
    } catch (const std::exception& e) {
        QString text = QString::fromUtf8(e.what());
        const qsizetype at = text.indexOf(QLatin1String("Exception: "));
        // The marker is 11 characters long: "Exception: disk full" becomes "disk full".
        if (at >= 0) text.remove(at, 11);
        return text;
    } catch (...) {
    }
    return {};
}

// ---- files ------------------------------------------------------------------------------------

QCoro::Task<QString> AttachmentViewerScreen::download() {
    // A file fetched earlier is handed out again while it still exists on disk.
    if (localFile_ && QFileInfo::exists(*localFile_)) {
        const QString held = *localFile_;
        co_return held;
    }
    QPointer<AttachmentViewerScreen> self(this);
    FetchProgress onProgress = [self](std::optional<double> fraction) {
        if (!self) return;
        self->progress_ = fraction;
        self->refreshBar();
        self->rebuild();
    };
    // Copied out of target_ so that they live in the coroutine frame, even if the screen is
    // destroyed during the fetch.
    const QString url = target_.url;
    const QString name = target_.name;
    const QString path = co_await AttachmentFiles::fetch(url, name, onProgress);
    // The path is returned even when the screen has closed; the callers test their own pointer.
    if (self) self->localFile_ = path;
    co_return path;
}

// The action is taken by value, so it stays alive in the coroutine frame across the awaits.
QCoro::Task<void> AttachmentViewerScreen::withFile(std::function<QCoro::Task<void>(QString)> action) {
    // A request made while work is running is dropped, not queued.
    if (busy_) co_return;
    QPointer<AttachmentViewerScreen> self(this);
    progress_.reset();
    setBusy(true);
    std::exception_ptr failure;
    try {
        const QString file = co_await download();
        if (!self) co_return;
        // Busy ends before the action starts, so the buttons can be used again however long the
        // action takes.
        self->setBusy(false);
        co_await action(file);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (self && self->busy_) self->setBusy(false);
    // Reached even if the page closed during the download, as neither call needs the screen.
    toast(viewerFailedText(errText(failure)));
}

QCoro::Task<void> AttachmentViewerScreen::save(bool ask) {
    const AttachmentRef ref{target_.url, target_.name, target_.mime, {}};
    QPointer<QWidget> context(this);
    // named first: a temporary inside the awaited expression is destroyed twice by this compiler
    std::function<QCoro::Task<void>(QString)> action = [ref, ask, context](QString) {
        return ask ? AttachmentDownload::saveAs(ref, context) : AttachmentDownload::download(ref, context);
    };
    co_await withFile(std::move(action));
}

QCoro::Task<void> AttachmentViewerScreen::share(QRectF origin) {
    QPointer<AttachmentViewerScreen> self(this);
    std::function<QCoro::Task<void>(QString)> action = [self, origin](QString file) { return shareFile(self, file, origin); };
    co_await withFile(std::move(action));
}

// Static, with arguments by value: the coroutine frame owns them and needs neither the screen nor
// the lambda that started it.
QCoro::Task<void> AttachmentViewerScreen::shareFile(QPointer<AttachmentViewerScreen> self, QString path, QRectF origin) {
    if (!self) co_return;
    const ShareItem item = viewerSharedItem(path, self->target_.name, origin);
    QWidget* context = self;
    co_await ShareService::share(context, item);
}

QCoro::Task<void> AttachmentViewerScreen::openExternal() {
    const QString mime = target_.mime;
    std::function<QCoro::Task<void>(QString)> action = [mime](QString file) { return AttachmentDownload::openFile(file, mime); };
    co_await withFile(std::move(action));
}

// ---- PDF --------------------------------------------------------------------------------------

QCoro::Task<void> AttachmentViewerScreen::loadPdf() {
    QPointer<AttachmentViewerScreen> self(this);
    // Numbers this load. If a second call raises the counter from 1 to 2 while the first waits,
    // the first later compares 1 with 2 and leaves without changing the page.
    const int generation = ++pdfGeneration_;
    pdfError_.reset();
    pdfLimit_.reset();
    if (document_) {
        QPdfDocument* old = document_;
        // Cleared before the deletion is scheduled, so late signals from the old document fail the
        // comparison with document_ in the handlers.
        document_ = nullptr;
        old->deleteLater();
    }
    pageCount_ = 0;
    currentPage_ = 1;
    progress_.reset();
    setBusy(true);
    // Read now, because target_ may be gone after the awaits.
    const bool local = target_.local;
    std::optional<QString> failure;
    QString file;
    try {
        file = co_await download();
        qCInfo(lcViewer).noquote() << "viewer file" << file;
        const bool pdf = co_await AttachmentFiles::looksLikePdf(file);
        if (!pdf) {
            // Runs even when the screen has closed, so a rejected download does not stay on disk.
            // Clearing localFile_ makes the next load fetch again.
            viewerDropCopy(file, local);
            if (self) self->localFile_.reset();
            failure = viewerNotPdfText();
        }
    } catch (...) {
        failure = errText(std::current_exception());
    }
    if (!self || generation != self->pdfGeneration_) co_return;
    if (failure) {
        self->pdfError_ = failure;
        self->setBusy(false);
        co_return;
    }
    auto* document = new QPdfDocument(self);
    self->document_ = document;
    connect(document, &QPdfDocument::statusChanged, self.data(), [self, document] {
        if (self && self->document_ == document) self->pdfStatusChanged();
    });
    // The 30 seconds begin here, after the download, so a slow network does not use them up.
    self->pdfLimit_ = Clock::I().startTimer(kPdfOpenLimitMs, [self, document] {
        if (self && self->document_ == document) self->pdfFailed(QString::fromUtf8("timeout"), true);
    });
    self->setBusy(false);
    // Opened once the view exists, so its notifications reach the page.
    const PdfLoader loader = viewerHooks().loader;
    // The document is the context object, so the call is dropped if the document is deleted first.
    QTimer::singleShot(0, document, [document, file, loader] {
        if (loader) loader(document, file);
        else document->load(file);
    });
}

void AttachmentViewerScreen::pdfStatusChanged() {
    if (!document_) return;
    switch (document_->status()) {
    case QPdfDocument::Status::Ready:
        // Left running, the limit would later turn an opened document into a timeout error.
        pdfLimit_.reset();
        pageCount_ = document_->pageCount();
        refreshPagePill();
        emit stateChanged();
        break;
    case QPdfDocument::Status::Error: {
        const QPdfDocument::Error error = document_->error();
        // valueToKey returns null for a value the enum does not register.
        const char* key = QMetaEnum::fromType<QPdfDocument::Error>().valueToKey(int(error));
        pdfFailed(QString::fromLatin1(key ? key : "Unknown"), false);
        break;
    }
    default: break;
    }
}

// Takes the page from document to error, for a failed open and for the time limit alike. The
// members change before rebuild and stateChanged, so listeners already read "pdf-error" from
// bodyState.
void AttachmentViewerScreen::pdfFailed(const QString& error, bool timedOut) {
    qCInfo(lcViewer).noquote() << "pdf falhou:" << error;
    pdfLimit_.reset();
    QPdfDocument* aside = document_;
    document_ = nullptr;
    const std::optional<QString> file = localFile_;
    localFile_.reset();
    if (file) viewerDropCopy(*file, target_.local);
    pdfError_ = timedOut ? viewerTimeoutText() : viewerPdfOpenText(AttachmentTarget::shortReason(error));
    pageCount_ = 0;
    rebuild();
    emit stateChanged();
    // released after the view that showed it is gone
    if (aside) QTimer::singleShot(0, aside, &QObject::deleteLater);
}

}  // namespace quilta
