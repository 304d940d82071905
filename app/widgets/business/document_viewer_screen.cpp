/*
 * Shows one document on a dark screen: it downloads the file through DocumentCache and then
 * displays it as a PDF, a picture or a message with open and share actions. The view is derived,
 * not stored: state() computes it from error_, file_ and the document's info, buildBody() makes
 * the matching widget, and rebuild() swaps it into the layout. So error_ and file_ must be changed
 * first and rebuild() called afterwards. runDownload() is a coroutine that may outlive the screen
 * or be overtaken by a newer attempt, and it checks for both before touching members. Sharing,
 * copying and opening all work on the downloaded file.
 */
#include "widgets/business/document_viewer_screen.h"

#include "api/modules/module_api.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api_exception.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "widgets/app_bar.h"
#include "widgets/business/module_error_text.h"
#include "widgets/business/pdf_pager.h"
#include "widgets/business/zoomable_image.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/media/attachment_download.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

const QColor kViewerBackdrop{0x11, 0x18, 0x27};
const QColor kViewerText{0xE5, 0xE7, 0xEB};
const QColor kViewerMuted{0x9C, 0xA3, 0xAF};

QLabel* viewerLabel(const QString& text, double px, int weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(px, weight));
    // Names and error texts come from outside, so they are shown literally; automatic detection
    // could render markup in them as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Icon, title, detail and an optional action, centred; scrolls when it does not fit.
QWidget* viewerMessage(const QString& icon, const QString& title, const QString& detail, QWidget* action) {
    // The widget is returned without a parent, and the caller must put it into a layout or give it
    // one. The action may be null; otherwise the column's layout makes it a child of the inner
    // widget, so it is deleted along with the message.
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("viewer-message"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget grows to fill the viewport, which lets the two stretches centre the content
    // vertically; once the content is taller than that, it scrolls.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(12);
    col->addStretch(1);
    auto* glyph = new QLabel(inner);
    // Rendered for the screen's pixel ratio, so the icon stays sharp on high-density displays.
    glyph->setPixmap(iconPixmap(icon, 44, kViewerMuted, inner->devicePixelRatioF()));
    glyph->setAlignment(Qt::AlignCenter);
    col->addWidget(glyph);
    auto* titleLabel = viewerLabel(title, 16, 700, kViewerText, inner);
    titleLabel->setObjectName(QStringLiteral("viewer-message-title"));
    col->addWidget(titleLabel);
    if (!detail.isEmpty()) {
        auto* detailLabel = viewerLabel(detail, 13, 400, kViewerMuted, inner);
        detailLabel->setObjectName(QStringLiteral("viewer-message-detail"));
        col->addWidget(detailLabel);
    }
    if (action) col->addWidget(action, 0, Qt::AlignHCenter);
    col->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

QString resumeHint() {
    return quilta::tr("Toque em tentar de novo: o download continua de onde parou.", "再試行すると中断した所から続きをダウンロードします。",
              "Tap retry: the download resumes where it stopped.");
}

QString cadText(const QString& ext) {
    return quilta::tr(QStringLiteral("Arquivos de CAD (") + ext +
                  QStringLiteral(") não são desenhados no app. Abra em um aplicativo de CAD do aparelho — ou use o PDF do desenho, que abre aqui."),
              QStringLiteral("CADファイル（") + ext + QStringLiteral("）はアプリ内では表示できません。端末のCADアプリで開くか、図面のPDFを使用してください（PDFはここで開けます）。"),
              QStringLiteral("CAD files (") + ext +
                  QStringLiteral(") are not rendered in the app. Open them in a CAD app on your device — or use the drawing PDF, which opens here."));
}

// The failure text of a download; none for a cancellation or a 401.
std::optional<QString> downloadFailureText(std::exception_ptr failure) {
    // Rethrowing is how the type behind an exception_ptr is found. Status 0 gets the API text plus
    // the resume hint on a second line. Other API errors, and anything caught by the last handler,
    // leave the try block and reach moduleErrorText() below. An empty result tells runDownload()
    // to show no error view.
    try {
        std::rethrow_exception(failure);
    } catch (const DocumentCancelled&) {
        return std::nullopt;
    } catch (const ApiException& e) {
        if (e.status() == 401) return std::nullopt;
        if (e.status() == 0) return apiErrorText(failure) + QLatin1Char('\n') + resumeHint();
    } catch (...) {
    }
    return moduleErrorText(failure);
}

// The progress view: a bar with both sizes and the percentage, or a spinner while the size is
// not known.
class DownloadProgressView : public QWidget {
public:
    explicit DownloadProgressView(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("download-progress"));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(32, 32, 32, 32);
        col->setSpacing(10);
        col->addStretch(1);
        bar_ = new QProgressBar(this);
        // Steps of a tenth of a percent let the bar move more smoothly than whole percentages
        // would.
        bar_->setRange(0, 1000);
        bar_->setTextVisible(false);
        bar_->setFixedHeight(6);
        bar_->setMaximumWidth(360);
        bar_->setStyleSheet(QStringLiteral("QProgressBar{background:#374151;border:none;border-radius:3px;}"
                                           "QProgressBar::chunk{background:#3B82F6;border-radius:3px;}"));
        spinner_ = new Spinner(26, QColor(0x93, 0xC5, 0xFD), this);
        text_ = viewerLabel(QString(), 13, 500, kViewerText, this);
        text_->setObjectName(QStringLiteral("download-text"));
        percent_ = viewerLabel(QString(), 13, 400, kViewerMuted, this);
        percent_->setObjectName(QStringLiteral("download-percent"));
        col->addWidget(bar_, 0, Qt::AlignHCenter);
        col->addWidget(spinner_, 0, Qt::AlignHCenter);
        col->addWidget(text_);
        col->addWidget(percent_);
        col->addStretch(1);
        bar_->setMinimumWidth(240);
    }

    // This overload hides QWidget::show(), so a call through this type needs a progress value. A
    // negative fraction means the total is unknown: the bar and percentage then give way to the
    // spinner.
    void show(const DocProgress& p) {
        const double f = p.fraction();
        const bool known = f >= 0;
        bar_->setVisible(known);
        percent_->setVisible(known);
        spinner_->setVisible(!known);
        if (known) {
            // A fraction of 0.3456 sets the bar to 346 of 1000 and the text further down to 35%.
            bar_->setValue(int(std::lround(f * 1000)));
            text_->setText(s(QStringLiteral("document_downloading_progress"), {formatBytes(p.received), formatBytes(p.total)}));
            percent_->setText(QString::number(std::lround(f * 100)) + QLatin1Char('%'));
        } else {
            QString t = s(QStringLiteral("document_downloading"));
            // Before the first byte arrives the amount is left out, so the text does not show a
            // zero size.
            if (p.received >= 1) t += QLatin1Char(' ') + formatBytes(p.received);
            text_->setText(t);
        }
    }

private:
    QProgressBar* bar_;
    Spinner* spinner_;
    QLabel* text_;
    QLabel* percent_;
};

}  // namespace

// An explicit extension wins over the name. Otherwise the part after the last dot counts, in lower
// case: "plan.v2.PDF" gives "pdf", and a name without a dot gives an empty string. Lower case
// matters because the lists below are compared exactly.
QString DocumentInfo::extension() const {
    if (!ext.isEmpty()) return ext.toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Judged by extension alone; the MIME type plays no part.
bool DocumentInfo::isCad() const {
    static const QStringList cad{QStringLiteral("dxf"),    QStringLiteral("dwg"),    QStringLiteral("step"),
                                 QStringLiteral("stp"),    QStringLiteral("igs"),    QStringLiteral("iges"),
                                 QStringLiteral("sldprt"), QStringLiteral("sldasm"), QStringLiteral("slddrw")};
    return cad.contains(extension());
}

QString DocumentInfo::effectiveViewer() const {
    // A viewer named by the sender is returned unchecked, and state() treats values other than
    // "pdf" and "image" as having no preview. The extension or MIME type decides when none is
    // given, so a file without an extension but with "image/png" still opens as a picture.
    if (!viewer.isEmpty()) return viewer;
    const QString e = extension();
    if (e == QLatin1String("pdf") || mime == QLatin1String("application/pdf")) return QStringLiteral("pdf");
    static const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
                                      QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("heic")};
    if (pictures.contains(e) || mime.startsWith(QLatin1String("image/"))) return QStringLiteral("image");
    return QStringLiteral("file");
}

DocumentViewerScreen* DocumentViewerScreen::attachment(const AttachmentEntry& entry, const QString& moduleKey, qint64 id) {
    // A key that names no known module falls back to tickets, and the download address is then
    // built for that module. The screen is returned without a parent, so the caller takes charge
    // of it.
    const ModuleKind kind = ModuleKinds::fromKey(moduleKey).value_or(ModuleKind::tickets);
    DocumentInfo info;
    info.url = ModuleApi::attachmentUrl(kind, id, entry.index);
    info.name = entry.name;
    info.ext = entry.ext;
    info.mime = entry.mime;
    info.size = entry.size;
    info.viewer = entry.viewer;
    return new DocumentViewerScreen(info);
}

DocumentViewerScreen::DocumentViewerScreen(DocumentInfo info, QWidget* parent) : QWidget(parent), info_(std::move(info)) {
    setObjectName(QStringLiteral("document-viewer"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kViewerBackdrop);
    setPalette(pal);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    bar_ = new KAppBar(info_.name.isEmpty() ? QStringLiteral("—") : info_.name, this);
    if (info_.size >= 1) bar_->setSubtitle(formatBytes(info_.size));
    shareBtn_ = new IconBtn(QStringLiteral("share"), bar_);
    shareBtn_->setObjectName(QStringLiteral("viewer-share"));
    shareBtn_->setToolTip(s(QStringLiteral("attachment_share")));
    openBtn_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
    openBtn_->setObjectName(QStringLiteral("viewer-open"));
    openBtn_->setToolTip(s(QStringLiteral("attachment_open_external")));
    bar_->addAction(shareBtn_);
    bar_->addAction(openBtn_);
    connect(shareBtn_, &QAbstractButton::clicked, this, [this] { showShareMenu(shareBtn_); });
    connect(openBtn_, &QAbstractButton::clicked, this, [this] { openExternally(); });
    layout_->addWidget(bar_);
    // Seeding the known size lets the first progress view show an empty bar with the total rather
    // than a spinner, provided fraction() can be computed from it.
    progress_ = DocProgress{0, info_.size};
    // The app bar and both buttons must exist by now, because rebuild() sets their visibility.
    // This call creates the progress body; the one inside download() finds it already there and
    // just refreshes it.
    rebuild();
    download();
}

DocumentViewerScreen::~DocumentViewerScreen() {
    // Leaving stops the download; its partial file stays for the next visit.
    if (!cancel_.isCancelled()) cancel_.cancel();
}

// The error is tested first, then the missing file, so the viewer type matters only once a file is
// there. For "part.step" without a given viewer, effectiveViewer() answers "file" and the CAD
// check turns that into "cad". buildBody() and rebuild() compare these strings, so a new state has
// to be added there too.
QString DocumentViewerScreen::state() const {
    if (error_) return QStringLiteral("error");
    if (!file_) return QStringLiteral("progress");
    const QString viewer = info_.effectiveViewer();
    if (viewer == QLatin1String("pdf") || viewer == QLatin1String("image")) return viewer;
    return info_.isCad() ? QStringLiteral("cad") : QStringLiteral("file");
}

// Serves both the first load and the retry button. Both results are cleared before rebuild(),
// which makes state() answer "progress" and hides the share and open buttons. progress_ is kept,
// so a retry starts from the last reported amount.
void DocumentViewerScreen::download() {
    error_.reset();
    file_.reset();
    rebuild();
    fireAndForget(runDownload());
}

QCoro::Task<void> DocumentViewerScreen::runDownload() {
    // The screen can be destroyed while the coroutine is suspended. The guard, the attempt number
    // and the copies of the info fields live in the coroutine frame, so none of them depends on
    // the screen still existing.
    QPointer<DocumentViewerScreen> self(this);
    // Each start takes a new number. If attempt 2 begins while 1 is still pending, the later
    // reports and result of 1 no longer match and are dropped.
    const int attempt = ++attempt_;
    const QString url = info_.url;
    const QString name = info_.name.isEmpty() ? QString::fromLatin1("document") : info_.name;
    const qint64 size = info_.size;
    const ApiCancel cancel = cancel_;
    const DocumentCache::Progress onProgress = [self, attempt](const DocProgress& p) {
        if (!self || self->attempt_ != attempt) return;
        self->progress_ = p;
        // The body may be null or a different view by now, so the cast is checked. The value is
        // stored above in any case, and a progress view built later starts from it.
        if (auto* view = dynamic_cast<DownloadProgressView*>(self->body_)) view->show(p);
    };
    std::optional<QString> file;
    std::exception_ptr failure;
    try {
        file = co_await DocumentCache::fetch(url, name, size, onProgress, cancel);
    } catch (...) {
        // The exception is only kept here; it is turned into text after the check that the screen
        // and this attempt are still current.
        failure = std::current_exception();
    }
    // This must come before any member is used after the await, because the screen may be gone.
    if (!self || self->attempt_ != attempt) co_return;
    if (file) {
        file_ = file;
    } else {
        error_ = downloadFailureText(failure);
        // A cancellation or a 401 has no text, so the body stays as it is.
        if (!error_) co_return;
    }
    rebuild();
}

QWidget* DocumentViewerScreen::buildBody() {
    const QString now = state();
    if (now == QLatin1String("error")) {
        auto* retry = new KButton(s(QStringLiteral("common_retry")), KButton::Kind::Outlined);
        retry->setObjectName(QStringLiteral("viewer-retry"));
        retry->setIconName(QStringLiteral("refresh"));
        retry->setColor(kViewerText);
        // The button sits inside the body that download() replaces. That works from its own click
        // handler because rebuild() removes the old body with deleteLater().
        connect(retry, &QAbstractButton::clicked, this, [this] { download(); });
        return viewerMessage(QStringLiteral("warning_amber"), s(QStringLiteral("document_error_title")), *error_, retry);
    }
    if (now == QLatin1String("progress")) {
        auto* view = new DownloadProgressView();
        view->show(progress_);
        return view;
    }
    if (now == QLatin1String("pdf")) {
        auto* pager = new PdfPager(*file_);
        QPointer<PdfPager> guard(pager);
        connect(pager->view(), &PdfPageView::failed, this, [this, guard](const QString& text) {
            // A failure reported by a pager that is no longer the body is ignored; otherwise it
            // would replace whatever view is shown now.
            if (!guard || body_ != guard) return;
            auto* message = viewerMessage(QStringLiteral("error_outline"), s(QStringLiteral("document_error_title")), text, nullptr);
            // Just the body is exchanged. file_ and shown_ stay set, so state() still answers
            // "pdf" and the app bar keeps its share and open buttons for a file that could not be
            // displayed.
            layout_->replaceWidget(body_, message);
            // The signal comes from inside this body, so deletion has to wait for the event loop.
            body_->deleteLater();
            body_ = message;
        });
        return pager;
    }
    if (now == QLatin1String("image")) {
        auto* image = new ZoomableImage(*file_);
        QPointer<ZoomableImage> guard(image);
        connect(image, &ZoomableImage::failed, this, [this, guard](const QString& text) {
            // Same guard and exchange as for the PDF above, with a different icon.
            if (!guard || body_ != guard) return;
            auto* message = viewerMessage(QStringLiteral("broken_image"), s(QStringLiteral("document_error_title")), text, nullptr);
            layout_->replaceWidget(body_, message);
            body_->deleteLater();
            body_ = message;
        });
        return image;
    }
    // What remains is "cad" or "file": no preview, just an explanation and two actions. An unknown
    // extension is shown as "?".
    const QString ext = info_.extension().toUpper();
    const QString detail = now == QLatin1String("cad")
                               ? cadText(ext)
                               : s(QStringLiteral("document_no_preview"), {ext.isEmpty() ? QStringLiteral("?") : ext});
    auto* actions = new QWidget();
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(8);
    auto* open = new KButton(s(QStringLiteral("attachment_open_external")), KButton::Kind::Filled, actions);
    open->setObjectName(QStringLiteral("viewer-open-external"));
    open->setIconName(QStringLiteral("open_in_new"));
    auto* share = new KButton(s(QStringLiteral("attachment_share")), KButton::Kind::Outlined, actions);
    share->setObjectName(QStringLiteral("viewer-share-button"));
    share->setColor(kViewerText);
    row->addWidget(open);
    row->addWidget(share);
    connect(open, &QAbstractButton::clicked, this, [this] { openExternally(); });
    connect(share, &QAbstractButton::clicked, this, [this, share] { showShareMenu(share); });
    return viewerMessage(now == QLatin1String("cad") ? QStringLiteral("architecture") : QStringLiteral("insert_drive_file"),
                         info_.name, detail, actions);
}

void DocumentViewerScreen::rebuild() {
    const bool hasFile = file_.has_value() && !error_;
    shareBtn_->setVisible(hasFile);
    openBtn_->setVisible(hasFile);
    const QString now = state();
    // Progress to progress keeps the existing widget, so the spinner is not recreated. The
    // unchecked cast holds because shown_ is "progress" only while the body is a
    // DownloadProgressView; the failure handlers swap bodies only in the PDF and image states.
    if (body_ && now == shown_ && now == QLatin1String("progress")) {
        static_cast<DownloadProgressView*>(body_)->show(progress_);
        return;
    }
    QWidget* next = buildBody();
    next->setParent(this);
    if (body_) {
        layout_->replaceWidget(body_, next);
        // The old body has left the layout but remains a child until the event loop deletes it, so
        // it is hidden to keep it from covering the new one.
        body_->hide();
        body_->deleteLater();
    } else {
        // The stretch is given once; replaceWidget() later puts new bodies into the same slot,
        // which still fills the space under the app bar.
        layout_->addWidget(next, 1);
    }
    body_ = next;
    shown_ = now;
}

void DocumentViewerScreen::showShareMenu(QWidget* anchor) {
    if (!file_) return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu must outlive this function; it deletes itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(quilta::tr("Salvar uma cópia…", "コピーを保存…", "Save a copy…"), this, [this] { saveCopy(); });
    menu->addAction(quilta::tr("Copiar arquivo", "ファイルをコピー", "Copy file"), this, [this] { copyFile(); });
    // The menu opens at the anchor's lower left corner, or at the mouse pointer without an anchor.
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    menu->popup(at);
}

void DocumentViewerScreen::saveCopy() {
    if (!file_) return;
    QFile in(*file_);
    if (!in.open(QIODevice::ReadOnly)) {
        toast(s(QStringLiteral("attachment_no_app")));
        return;
    }
    // The whole file is read into memory before the dialog opens, so memory use grows with the
    // document's size.
    SaveRequest request{quilta::tr("Salvar uma cópia", "コピーを保存", "Save a copy"),
                        AttachmentDownload::fileSystemName(info_.name.isEmpty() ? QStringLiteral("document") : info_.name),
                        in.readAll(), info_.mime};
    in.close();
    try {
        const std::optional<QUrl> place = AttachmentDownload::saveDialog()(request);
        // Without a chosen place nothing is reported, and the notice appears only for a local
        // file, since it needs a path.
        if (place && place->isLocalFile()) {
            const QString path = place->toLocalFile();
            // toLocalFile() uses forward slashes on every platform, so "/home/me/plan.pdf" yields
            // "plan.pdf".
            AttachmentDownload::showSavedNotice(path, path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        }
    } catch (const std::exception&) {
        toast(quilta::tr("Não foi possível salvar o arquivo.", "ファイルを保存できませんでした。", "The file could not be saved."));
    }
}

void DocumentViewerScreen::copyFile() {
    if (!file_) return;
    auto* data = new QMimeData();
    // The clipboard receives a reference to the downloaded file, not its bytes, so pasting needs
    // that file to still be on disk.
    data->setUrls({QUrl::fromLocalFile(*file_)});
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void DocumentViewerScreen::openExternally() {
    if (!file_) return;
    fireAndForget(AttachmentDownload::openFile(*file_, info_.mime));
}

}  // namespace quilta
