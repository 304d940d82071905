// The bodies of the attachment viewer by kind: picture, PDF, media and the file card.
#include "screens/viewer/attachment_viewer_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_files.h"
#include "core/media/attachment_pending.h"
#include "core/text/i18n.h"
#include "screens/viewer/viewer_parts.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/media/local_attachment_preview.h"
#include "widgets/person/page_helpers.h"
#include "widgets/plain_label.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtPdf/QPdfDocument>
#include <QtPdf/QPdfPageNavigator>
#include <QtPdfWidgets/QPdfView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

// Pictures and plain files share the blue at the end. ViewerKindTile uses the result twice, faded
// as its fill and at full strength for the icon.
QColor viewerTintOf(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::pdf: return QColor(0xEF, 0x44, 0x44);
    case AttachmentKind::video: return QColor(0x7C, 0x3A, 0xED);
    case AttachmentKind::audio: return QColor(0x08, 0x91, 0xB2);
    default: break;
    }
    return QColor(0x0D, 0x6E, 0xFD);
}

QString viewerIconOf(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::pdf: return QStringLiteral("picture_as_pdf");
    case AttachmentKind::video: return QStringLiteral("movie");
    case AttachmentKind::audio: return QStringLiteral("audiotrack");
    case AttachmentKind::image: return QStringLiteral("image");
    default: break;
    }
    return QStringLiteral("insert_drive_file");
}

// The 84-px tile of the file card: the kind's icon on its tint at 8 %.
class ViewerKindTile : public QWidget {
public:
    explicit ViewerKindTile(AttachmentKind kind, QWidget* parent = nullptr) : QWidget(parent), kind_(kind) { setFixedSize(84, 84); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = viewerTintOf(kind_);
        // Only this copy is faded; the icon below asks for the tint again and so stays opaque.
        fill.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 16, 16);
        paintIcon(p, QRectF(rect()), viewerIconOf(kind_), viewerTintOf(kind_), 40);
    }

private:
    AttachmentKind kind_;
};

QLabel* viewerLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
    // File names come from the server: never read as rich text.
    QLabel* label = plainLabel(text, font, color, {}, true, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// Equal stretches above and below hold the child in the middle. The layout makes the child belong
// to the box, so deleting the box deletes both.
QWidget* viewerCentred(QWidget* child, QWidget* parent = nullptr) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch(1);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

}  // namespace

void AttachmentViewerScreen::rebuild() {
    // A body is built anew only when what it shows changed (a PDF view keeps its place).
    QString signature = bodyState();
    // These three states are compared by name alone, so progress or busy changes leave their
    // widgets in place. Any other state adds the busy flag, the whole percent and the PDF error,
    // because its widgets show them only as they were when built. Progress going from 0.426 to
    // 0.429 stays at 42 and causes no rebuild; 0.43 does.
    if (signature != QLatin1String("pdf") && signature != QLatin1String("image") && signature != QLatin1String("media")) {
        signature += QLatin1Char('|') + QString::number(busy_) + QLatin1Char('|') +
                     (progress_ ? QString::number(int(*progress_ * 100)) : QStringLiteral("-")) + QLatin1Char('|') +
                     pdfError_.value_or(QString());
    }
    // Without a body there is nothing to keep, so the first call builds whatever the signature is.
    if (body_ && signature == bodySignature_) return;
    bodySignature_ = signature;
    if (body_) {
        layout_->removeWidget(body_);
        // Taking a widget out of a layout does not hide it, and deleteLater() only acts once
        // control is back in the event loop. Until then the old body would show next to the new
        // one. Deletion is put off because a rebuild can be set off from a button inside the old
        // body, whose click is then still being handled.
        body_->hide();
        body_->deleteLater();
    }
    body_ = buildBody();
    layout_->addWidget(body_, 1);
    // Qt sends an event to the child under the pointer, and a filter on the parent does not see
    // it. Each descendant therefore gets the filter, and each new body needs it again. Children
    // created after this loop are not covered.
    if (onActions_) {
        body_->installEventFilter(this);
        for (QWidget* child : body_->findChildren<QWidget*>()) child->installEventFilter(this);
    }
}

// Picks the body by kind alone. `pdfBody` and `mediaBody` decide for themselves when to fall back
// to `fileBody`, so a PDF or a video may still end up as the file card.
QWidget* AttachmentViewerScreen::buildBody() {
    switch (target_.kind) {
    case AttachmentKind::image: return imageBody();
    case AttachmentKind::pdf: return pdfBody();
    case AttachmentKind::video:
    case AttachmentKind::audio: return mediaBody();
    case AttachmentKind::file: break;
    }
    return fileBody();
}

// Stacks three layers in one box: the picture, a spinner and a failure message with a button. The
// `follow` lambda shows or hides the last two from the picture's state, so loading and failing
// need no rebuild of the body.
QWidget* AttachmentViewerScreen::imageBody() {
    QString source = target_.url;
    if (target_.local && source.startsWith(QLatin1String("file://"))) source = source.mid(7);
    // Credentials only go to the platform's own servers over https.
    const bool auth = !target_.local && AttachmentFiles::sendsCredentials(QUrl(source));
    auto* box = new QWidget;
    auto* stack = new QStackedLayout(box);
    // StackAll keeps all layers visible at once, where the default mode shows only the current
    // one. That is why `follow` has to set visibility and order by hand.
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* image = new ViewerImage(source, auth, box);
    auto* spinner = new Spinner(20, Qt::white);
    QWidget* loading = viewerCentred(spinner);
    // Lets clicks and wheel events pass through the spinner's layer to the widget below it.
    loading->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* failed = new QWidget;
    failed->setObjectName(QStringLiteral("viewer-image-failed"));
    auto* column = new QVBoxLayout(failed);
    column->addStretch(1);
    auto* icon = new QLabel;
    // Rendering at the screen's pixel ratio keeps the icon sharp on high-density displays.
    icon->setPixmap(iconPixmap(QStringLiteral("broken_image"), 32, Tone::slate400, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(viewerLabel(quilta::tr("Não foi possível carregar a imagem.", "画像を読み込めませんでした。", "Could not load the image."),
                                  uiFont(14), Qt::white));
    column->addSpacing(12);
    auto* open = new KButton(s(QStringLiteral("attachment_open_external")), KButton::Kind::Outlined);
    open->setObjectName(QStringLiteral("viewer-image-open"));
    open->setColor(Qt::white);
    column->addWidget(open, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The guarded pointer turns null when the screen is destroyed, so the handler does nothing
    // instead of using a dead object.
    QPointer<AttachmentViewerScreen> self(this);
    connect(open, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->openExternal());
    });

    stack->addWidget(failed);
    stack->addWidget(loading);
    stack->addWidget(image);
    // The lambda holds plain pointers to the layers. They stay valid because all three live in the
    // box, which is also the context of the connection below. Once the picture is neither loading
    // nor failed, both other layers are hidden and it shows alone.
    const auto follow = [image, loading, failed] {
        loading->setVisible(image->state() == ViewerImage::State::Loading);
        failed->setVisible(image->state() == ViewerImage::State::Failed);
        if (image->state() == ViewerImage::State::Failed) failed->raise();
        else if (image->state() == ViewerImage::State::Loading) loading->raise();
    };
    // With the box as context, the connection ends when a rebuild deletes the box. The layers are
    // updated before stateChanged goes out, so listeners find them already correct.
    connect(image, &ViewerImage::stateChanged, box, [follow, this] {
        follow();
        emit stateChanged();
    });
    // The signal only reports later changes, so the starting state has to be applied once here.
    follow();
    return box;
}

// Has three outcomes, tested in order: an error card with a retry button, a progress ring while
// there is no document, and the page view. An error counts only without a document, so one already
// open stays on screen.
QWidget* AttachmentViewerScreen::pdfBody() {
    QPointer<AttachmentViewerScreen> self(this);
    const auto retry = [self] {
        if (self) fireAndForget(self->loadPdf());
    };
    if (!document_ && pdfError_) return fileBody(pdfError_, std::nullopt, retry);
    if (!document_) {
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("viewer-pdf-loading"));
        auto* layout = new QVBoxLayout(column);
        layout->addStretch(1);
        auto* ring = new ViewerProgressRing(28, QColor(0x0D, 0x6E, 0xFD));
        ring->setProgress(progress_);
        layout->addWidget(ring, 0, Qt::AlignHCenter);
        layout->addSpacing(12);
        layout->addWidget(viewerLabel(quilta::tr("Baixando documento…", "ドキュメントをダウンロード中…", "Downloading document…"), uiFont(14),
                                      Tone::slate500));
        layout->addStretch(1);
        return column;
    }
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("viewer-pdf"));
    auto* stack = new QStackedLayout(box);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto* view = new QPdfView(box);
    view->setObjectName(QStringLiteral("viewer-pdf-view"));
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setPageSpacing(12);
    view->setDocumentMargins(QMargins(12, 12, 12, 12));
    // View and viewport get the same light grey in the Dark, Window and Base roles, so the area
    // around the pages has one colour whichever of these roles paints it.
    QPalette pal = view->palette();
    pal.setColor(QPalette::Dark, QColor(0xF1, 0xF5, 0xF9));
    pal.setColor(QPalette::Window, QColor(0xF1, 0xF5, 0xF9));
    pal.setColor(QPalette::Base, QColor(0xF1, 0xF5, 0xF9));
    view->setPalette(pal);
    view->viewport()->setAutoFillBackground(true);
    view->viewport()->setPalette(pal);
    view->viewport()->setBackgroundRole(QPalette::Base);
    // The view does not take ownership of the document, so deleting the view on a rebuild leaves
    // `document_` intact.
    view->setDocument(document_);
    connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [self](int page) {
        if (!self) return;
        // The navigator counts pages from 0 and `currentPage_` from 1, so page 0 is stored as 1.
        // The value is set before the pill is refreshed and the signal is sent.
        self->currentPage_ = page + 1;
        self->refreshPagePill();
        emit self->stateChanged();
    });

    auto* overlay = new QWidget;
    // The overlay covers the whole view; without this it would swallow the scrolling and clicks
    // meant for the PDF.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(overlay);
    column->setContentsMargins(0, 0, 0, 16);
    auto* spinner = new Spinner(20, QColor(0x0D, 0x6E, 0xFD));
    spinner->setObjectName(QStringLiteral("viewer-pdf-spinner"));
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* pill = new QLabel;
    pill->setObjectName(QStringLiteral("viewer-page-pill"));
    pill->setFont(uiFont(12, 600));
    pill->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(30, 41, 59, 204); border-radius: 12px; padding: 4px 12px; }"));
    column->addWidget(pill, 0, Qt::AlignHCenter);
    pagePill_ = pill;
    stack->addWidget(overlay);
    stack->addWidget(view);
    // Puts the spinner and the page pill above the PDF view, which shares the same area and would
    // otherwise be able to cover them.
    overlay->raise();
    refreshPagePill();
    return box;
}

void AttachmentViewerScreen::refreshPagePill() {
    auto* pill = qobject_cast<QLabel*>(pagePill_.data());
    // There may be no pill, as when the body is not a PDF view or the old one has been deleted;
    // the call then does nothing.
    if (!pill) return;
    pill->setText(pageText());
    pill->setVisible(pageCount_ > 0);
    if (body_) {
        if (auto* spinner = body_->findChild<Spinner*>(QStringLiteral("viewer-pdf-spinner"))) spinner->setVisible(pageCount_ <= 0);
    }
}

// Waits for the download, records the outcome in `media_` and rebuilds, so that `mediaBody` can
// pick the player or the file card. `mediaBody` starts it.
QCoro::Task<void> AttachmentViewerScreen::startMedia() {
    QPointer<AttachmentViewerScreen> self(this);
    try {
        const QString file = co_await download();
        // The page may be closed while the download is suspended. From here on members are reached
        // only through `self`, after checking that it still exists.
        if (!self) co_return;
        self->media_ = MediaState::ready;
    } catch (...) {
        // A failure also arrives after the suspension, so the same check is needed on this path.
        // The exception ends here and is kept only as the failed state.
        if (!self) co_return;
        self->media_ = MediaState::failed;
    }
    self->rebuild();
    emit self->stateChanged();
}

// Moves `media_` from idle to running and builds whatever fits the current state: ring, file card
// or player. Each later change of state comes from `startMedia`, whose rebuild leads back here.
QWidget* AttachmentViewerScreen::mediaBody() {
    if (media_ == MediaState::idle) {
        // one download for the life of the page
        media_ = MediaState::running;
        QPointer<AttachmentViewerScreen> starter(this);
        // The start waits for the next turn of the event loop because `startMedia` ends in
        // `rebuild`, which must not run while this body is still being built. As `media_` is
        // already running, another build before the timer fires does not schedule a second
        // download.
        QTimer::singleShot(0, this, [starter] {
            if (starter) fireAndForget(starter->startMedia());
        });
    }
    // Being ready without a local file is handled like a failure, which also makes it valid to
    // dereference `localFile_` further down. No error is passed, so the card shows only its name
    // and actions.
    if (media_ == MediaState::failed || (media_ == MediaState::ready && !localFile_)) return fileBody();
    if (media_ != MediaState::ready) {
        auto* ring = new ViewerProgressRing(28, QColor(0x0D, 0x6E, 0xFD));
        ring->setProgress(progress_);
        QWidget* box = viewerCentred(ring);
        box->setObjectName(QStringLiteral("viewer-media-loading"));
        return box;
    }
    PendingAttachment file;
    file.path = *localFile_;
    file.name = target_.name;
    file.sizeBytes = QFileInfo(*localFile_).size();
    file.temporary = false;
    QPointer<AttachmentViewerScreen> self(this);
    // The preview may ask for its fallback later, when the screen is gone. The callback must still
    // return a widget, so it then gives an empty one.
    auto* preview = new LocalAttachmentPreview(file, [self]() -> QWidget* { return self ? self->fileBody() : new QWidget; });
    preview->setObjectName(QStringLiteral("viewer-media"));
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    // With an alignment the audio player keeps its preferred size in the middle; without one the
    // video takes all the room inside the margins.
    if (target_.kind == AttachmentKind::audio) layout->addWidget(preview, 1, Qt::AlignCenter);
    else layout->addWidget(preview, 1);
    return box;
}

// Builds the card with the name, an optional error and the open, save and share buttons. It is the
// plain-file body and also the fallback for PDF and media. `retry` has an effect only together
// with `error`, and a missing `hint` is replaced by the standard text.
QWidget* AttachmentViewerScreen::fileBody(std::optional<QString> error, std::optional<QString> hint, std::function<void()> retry) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("viewer-file"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
    page->setPalette(pal);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 32, 24, 32);
    auto* inner = new QWidget;
    // The column grows with the window up to 480 px. A page 400 px wide leaves it 400 - 24 - 24 =
    // 352 px, and from 528 px on it stays at 480.
    inner->setMaximumWidth(480);
    outer->addWidget(inner, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ViewerKindTile(target_.kind), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* name = viewerLabel(target_.name, uiFont(16, 600), Tone::ink);
    name->setObjectName(QStringLiteral("viewer-file-name"));
    column->addWidget(name);
    if (!target_.ext.isEmpty()) {
        column->addSpacing(4);
        QLabel* ext = viewerLabel(s(QStringLiteral("attachment_extension"), {target_.ext.toUpper()}), uiFont(13), Tone::slate500);
        ext->setObjectName(QStringLiteral("viewer-file-ext"));
        column->addWidget(ext);
    }
    QPointer<AttachmentViewerScreen> self(this);
    if (error) {
        column->addSpacing(16);
        // A PDF error is shown as it stands, while for other kinds it is placed inside the general
        // "download failed" sentence.
        const QString text = target_.kind == AttachmentKind::pdf ? *error : s(QStringLiteral("attachment_download_failed"), {*error});
        auto* box = new ErrorBox(text);
        box->setObjectName(QStringLiteral("viewer-error"));
        column->addWidget(box);
        if (retry) {
            column->addSpacing(8);
            auto* again = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Text);
            again->setObjectName(QStringLiteral("viewer-retry"));
            again->setIconName(QStringLiteral("refresh"));
            again->setEnabled(!busy_);
            // The connection keeps its own copy of `retry`, so the button still works after this
            // function has returned and its parameter is gone.
            connect(again, &QAbstractButton::clicked, this, retry);
            column->addWidget(again, 0, Qt::AlignHCenter);
        }
    }
    column->addSpacing(20);

    auto* cardBody = new QWidget;
    auto* card = new QVBoxLayout(cardBody);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(12);
    auto* hintText = new TextBlock(hint.value_or(s(QStringLiteral("attachment_open_hint"))), [] { return uiFont(13); }, Tone::slate600, 1.4);
    card->addWidget(hintText);
    auto* open = new KButton(s(QStringLiteral("attachment_open_external")), KButton::Kind::Filled);
    open->setObjectName(QStringLiteral("viewer-file-open"));
    open->setIconName(QStringLiteral("open_in_new"));
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->addWidget(open);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* save = new KButton(s(QStringLiteral("attachment_save_to_device")), KButton::Kind::Outlined);
    save->setObjectName(QStringLiteral("viewer-file-save"));
    save->setIconName(QStringLiteral("download"));
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* shareButton = new KButton(s(QStringLiteral("attachment_share")), KButton::Kind::Outlined);
    shareButton->setObjectName(QStringLiteral("viewer-file-share"));
    shareButton->setIconName(QStringLiteral("share"));
    shareButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(save);
    row->addWidget(shareButton);
    card->addLayout(row);
    // While an action is running none of the three can start another. They are enabled again by a
    // new card, which is why `rebuild` counts the busy flag in its signature.
    for (KButton* b : {open, save, shareButton}) b->setEnabled(!busy_);
    // The bar needs both a running action and a known fraction; 0.5 gives 500 of 1000. Because
    // `rebuild` compares whole percents, it moves in steps of about 10.
    if (busy_ && progress_) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("viewer-file-progress"));
        bar->setRange(0, 1000);
        bar->setValue(int(*progress_ * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        card->addWidget(bar);
    }
    connect(open, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->openExternal());
    });
    connect(save, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->save(false));
    });
    // The button is captured as a plain pointer, which is valid here because the button itself
    // sends the signal and so exists whenever this runs.
    connect(shareButton, &QAbstractButton::clicked, this, [self, shareButton] {
        if (self) fireAndForget(self->share(self->originOf(shareButton)));
    });
    column->addWidget(new KCard(cardBody));
    column->addStretch(1);
    // The scroll area takes ownership of the page. The page already has its layout at this point,
    // as QScrollArea requires for the content to be sized and shown properly.
    scroll->setWidget(page);
    return scroll;
}

}  // namespace quilta
