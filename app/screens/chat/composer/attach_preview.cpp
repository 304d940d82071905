/*
 * Shows files about to be sent, with a large preview, a thumbnail strip, a caption and delivery
 * progress, and hands back what was sent. showAttachPreview puts the dialog on an overlay and
 * waits for its close callback. Every change to the files, selection or delivery state goes
 * through rebuild, which redraws the dialog from the members. send freezes the content and starts
 * runSend, which awaits the caller's delivery function and closes on success or shows the error.
 * cancel closes with no result. The flags sending_, locked_, cancelled_ and closed_ decide which
 * of these steps may still run.
 */
#include "attach_preview.h"

#include "attachment_host.h"
#include "chat/engine/attachment_upload.h"
#include "composer_field.h"
#include "composer_texts.h"
#include "core/base/fire_and_forget.h"
#include "core/text/format.h"
#include "core/text/theme.h"
#include "widgets/media/local_attachment_preview.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/font_families.h"
#include "widgets/overlay.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Frame colours of a thumbnail: accent for the selected one, red for one over its size limit,
// light for the rest. Red wins when a tile is both.
const QColor kAccent(0x0D, 0x6E, 0xFD);
const QColor kLight(0xE2, 0xE8, 0xF0);
const QColor kRed(0xEF, 0x44, 0x44);

// True while an input method holds unfinished text in the field. That text lives in the layout of
// the cursor's block and not in the document, so toPlainText would not show it.
bool composing(const QPlainTextEdit* field) {
    const QTextBlock block = field->textCursor().block();
    return block.isValid() && block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

// Used by a thumbnail that has no picture to draw, so an image that could not be read gets the
// general file icon too.
QString fileIcon(const PendingAttachment& item) {
    if (item.mime().startsWith(QLatin1String("video/"))) return QStringLiteral("videocam");
    return QStringLiteral("insert_drive_file");
}

// The round dark remove badge on a thumbnail.
class RemoveBadge : public QAbstractButton {
public:
    explicit RemoveBadge(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(20, 20);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The alpha drops from 220 to 120 while the dialog is locked, so the badge looks as
        // inactive as it is.
        p.setBrush(QColor(0x0F, 0x17, 0x2A, isEnabled() ? 220 : 120));
        p.drawEllipse(rect());
        paintIcon(p, QRectF(rect()), QStringLiteral("close"), Qt::white, 13);
    }
};

// One 60 × 60 tile of the strip with its remove badge overlapping the top-right corner by 6 px.
class Thumb : public QWidget {
public:
    // The tile keeps its own copy of the item and fixed flags. It never updates itself: a new
    // selection, lock or file list reaches the strip through new tiles from rebuildThumbs.
    Thumb(const PendingAttachment& item, int index, bool current, bool locked, QWidget* parent)
        : QWidget(parent), item_(item), current_(current), tooLarge_(AttachPreviewDialog::limitText(item).has_value()) {
        setObjectName(QStringLiteral("attach-thumb-") + QString::number(index));
        setProperty("tooLarge", tooLarge_);
        setFixedSize(66, 66);
        setCursor(Qt::PointingHandCursor);
        if (item.isImage()) {
            // The picture is decoded at 120 px width instead of full size: 4000 × 3000 becomes 120
            // × 90. The product is taken in 64 bits so a huge height cannot overflow, and the
            // height stays at least 1, since 5000 × 20 would otherwise round down to 0. When the
            // reader can't tell the size, the image is read unscaled.
            QImageReader reader(item.path);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid() && size.width() > 0)
                reader.setScaledSize(QSize(120, std::max(1, int(qint64(size.height()) * 120 / size.width()))));
            image_ = reader.read();
        }
        badge = new RemoveBadge(this);
        badge->setObjectName(QStringLiteral("attach-remove-") + QString::number(index));
        badge->setToolTip(ComposerTexts::remove());
        badge->setEnabled(!locked);
        // The badge covers x from 46 to 66 and the tile ends at 60, which gives the 6 px overlap.
        // The tile starts 6 px down for the same reason.
        badge->move(46, 0);
    }
    RemoveBadge* badge = nullptr;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the tile, after dragging off it, selects nothing. The handler rebuilds
        // the strip and so retires this very tile, which is why nothing may follow the call here.
        if (rect().contains(event->position().toPoint()) && onClick) onClick();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel offset puts a 1 px pen exactly on whole pixels, so the frame fills 0 to
        // 60 across and 6 to 66 down.
        const QRectF tile(0.5, 6.5, 59, 59);
        QPainterPath path;
        path.addRoundedRect(tile, 10, 10);
        p.fillPath(path, QColor(0xF1, 0xF5, 0xF9));
        if (!image_.isNull()) {
            p.save();
            p.setClipPath(path);
            // Scales the picture to cover the tile and centres it, and the clip path cuts the
            // rest. A 120 × 90 picture becomes 78 × 59 and loses a strip on the left and the
            // right.
            const QSize cover = image_.size().scaled(tile.size().toSize(), Qt::KeepAspectRatioByExpanding);
            const QRectF box(tile.center().x() - cover.width() / 2.0, tile.center().y() - cover.height() / 2.0,
                             cover.width(), cover.height());
            p.drawImage(box, image_);
            p.restore();
        } else {
            paintIcon(p, tile, fileIcon(item_), QColor(0x64, 0x74, 0x8B), 26);
        }
        p.setBrush(Qt::NoBrush);
        // a file over the size limit is framed in red
        const QColor frame = tooLarge_ ? kRed : (current_ ? kAccent : kLight);
        p.setPen(QPen(frame, current_ || tooLarge_ ? 2 : 1));
        // The 2 px frame is drawn on a rectangle inset by half a pixel: its line runs from 1 to 59
        // and covers 0 to 60, the same outer edge as the 1 px frame.
        p.drawRoundedRect(current_ || tooLarge_ ? tile.adjusted(0.5, 0.5, -0.5, -0.5) : tile, 10, 10);
    }

private:
    PendingAttachment item_;
    bool current_;
    bool tooLarge_;
    QImage image_;
};

}  // namespace

// Only a file marked temporary is deleted; a file the user picked from disk without that mark
// stays. A second call for the same item does nothing more, which happens when remove has deleted
// a file that showAttachPreview goes over again at the end.
void deleteTemporary(const PendingAttachment& item) {
    if (!item.temporary || item.path.isEmpty()) return;
    QFile::remove(item.path);  // errors ignored: the file may already be gone
}

// Returns a reference to one shared function, so assigning to it replaces the file picker for
// every dialog in the process.
std::function<QStringList(QWidget*)>& AttachPreviewDialog::pickFiles() {
    static std::function<QStringList(QWidget*)> pick = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(parent, ComposerTexts::addFiles());
    };
    return pick;
}

// Creates the widgets once and leaves their changing content to rebuild. The items are the
// dialog's own list from here on, and edits to it do not reach the caller's list.
AttachPreviewDialog::AttachPreviewDialog(QList<PendingAttachment> items, const QString& caption, PreviewCloseFn close,
                                         PreviewSendFn send, PreviewCancelFn cancel, QWidget* parent)
    : QWidget(parent), items_(std::move(items)), close_(std::move(close)), send_(std::move(send)),
      cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("attach-preview"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#attach-preview { background: white; border-radius: 16px; }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    // Header.
    auto* header = new QHBoxLayout();
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("attach-title"));
    QFont tf = title_->font();
    tf.setPixelSize(16);
    tf.setWeight(QFont::DemiBold);
    title_->setFont(tf);
    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("attach-subtitle"));
    QFont sf = subtitle_->font();
    sf.setPixelSize(12);
    subtitle_->setFont(sf);
    subtitle_->setStyleSheet(QStringLiteral("color: #64748B;"));
    subtitle_->setMinimumWidth(0);
    // With the Ignored policy the label's text has no say in the width, so a long file name cannot
    // widen the dialog.
    subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    header->addLayout(titles, 1);
    auto* closeBtn = new IconBtn(QStringLiteral("close"), this);
    closeBtn->setObjectName(QStringLiteral("attach-close"));
    closeBtn->setToolTip(ComposerTexts::cancel());
    connect(closeBtn, &QAbstractButton::clicked, this, &AttachPreviewDialog::cancel);
    header->addWidget(closeBtn, 0, Qt::AlignTop);
    column->addLayout(header);

    // Large preview.
    bigBox_ = new QWidget(this);
    bigBox_->setObjectName(QStringLiteral("attach-big"));
    bigBox_->setAttribute(Qt::WA_StyledBackground);
    bigBox_->setStyleSheet(QStringLiteral("#attach-big { background: #F8FAFC; border-radius: 12px; }"));
    bigBox_->setMinimumHeight(120);
    bigBox_->setMaximumHeight(380);
    auto* bigLayout = new QVBoxLayout(bigBox_);
    bigLayout->setContentsMargins(8, 8, 8, 8);
    column->addWidget(bigBox_, 1);

    // Thumbnails.
    auto* strip = new QScrollArea(this);
    strip->setObjectName(QStringLiteral("attach-strip"));
    strip->setFixedHeight(76);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* stripInner = new QWidget(strip);
    thumbs_ = new QHBoxLayout(stripInner);
    thumbs_->setContentsMargins(0, 2, 0, 2);
    thumbs_->setSpacing(8);
    strip->setWidget(stripInner);
    column->addWidget(strip);

    // Progress.
    progressBox_ = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(progressBox_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(4);
    bar_ = new QProgressBar(progressBox_);
    bar_->setObjectName(QStringLiteral("attach-progress"));
    bar_->setTextVisible(false);
    bar_->setFixedHeight(4);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: #E2E8F0; border: none; border-radius: 2px; }"
                                       "QProgressBar::chunk { background: #0D6EFD; border-radius: 2px; }"));
    auto* statusRow = new QHBoxLayout();
    statusLabel_ = new QLabel(progressBox_);
    statusLabel_->setObjectName(QStringLiteral("attach-status"));
    statusLabel_->setStyleSheet(QStringLiteral("color: #475569; font-size: 12px;"));
    auto* cancelText = new KButton(ComposerTexts::cancel(), KButton::Kind::Text, progressBox_);
    cancelText->setObjectName(QStringLiteral("attach-cancel"));
    connect(cancelText, &QAbstractButton::clicked, this, &AttachPreviewDialog::cancel);
    statusRow->addWidget(statusLabel_, 1);
    statusRow->addWidget(cancelText);
    progressLayout->addWidget(bar_);
    progressLayout->addLayout(statusRow);
    column->addWidget(progressBox_);

    errorLabel_ = new QLabel(this);
    errorLabel_->setObjectName(QStringLiteral("attach-error"));
    errorLabel_->setWordWrap(true);
    errorLabel_->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 12px;"));
    column->addWidget(errorLabel_);

    // Caption row.
    auto* captionRow = new QHBoxLayout();
    captionRow->setSpacing(8);
    caption_ = new QPlainTextEdit(this);
    caption_->setObjectName(QStringLiteral("attach-caption"));
    caption_->setPlaceholderText(ComposerTexts::addCaption());
    caption_->setPlainText(caption);
    caption_->moveCursor(QTextCursor::End);
    caption_->setTabChangesFocus(true);
    caption_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F8FAFC; border: 1px solid #E2E8F0;"
                                           " border-radius: 10px; padding: 4px 6px; }"));
    // The font is set here rather than in the style sheet, so the height below is measured with
    // the font the field draws (and emoji come in colour).
    QFont captionFont = caption_->font();
    captionFont.setFamilies(uiFontFamilies());
    captionFont.setPixelSize(14);
    caption_->setFont(captionFont);
    // The field grows with its text up to four lines; only then may it scroll. No scroll bar (and
    // its arrows) beside a line that fits.
    caption_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    caption_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int line = caption_->fontMetrics().lineSpacing();
    caption_->setMinimumHeight(line + 18);
    caption_->setMaximumHeight(4 * line + 18);
    caption_->setFixedHeight(line + 18);
    connect(caption_, &QPlainTextEdit::textChanged, this, [this] {
        // For a plain text edit the document height is a count of lines, wrapped ones included,
        // and not of pixels. With a line spacing of 17, three lines give 3 × 17 + 18 = 69 px; six
        // lines stop at four, 86 px, and the scroll bar is allowed.
        const int wanted = std::max(1, int(caption_->document()->size().height()));
        const int lines = std::clamp(wanted, 1, 4);
        caption_->setVerticalScrollBarPolicy(wanted > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        caption_->setFixedHeight(lines * caption_->fontMetrics().lineSpacing() + 18);
    });
    // The filter sees keys before the field does; without it Enter would only insert a new line.
    caption_->installEventFilter(this);
    sendBtn_ = new SendButton(this);
    sendBtn_->setObjectName(QStringLiteral("attach-send"));
    sendBtn_->setToolTip(ComposerTexts::send());
    connect(sendBtn_, &QAbstractButton::clicked, this, &AttachPreviewDialog::send);
    captionRow->addWidget(caption_, 1);
    captionRow->addWidget(sendBtn_, 0, Qt::AlignBottom);
    column->addLayout(captionRow);

    // The dialog itself must be able to take the focus: it passes it on to the caption, or keeps
    // it to hear Escape once the caption is disabled.
    setFocusPolicy(Qt::StrongFocus);
    // Has to come last, because it writes to nearly all the widgets created above.
    rebuild();
}

void AttachPreviewDialog::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // A disabled caption can't take the focus, so during a delivery the dialog keeps it and
    // keyPressEvent receives Escape.
    if (caption_->isEnabled()) caption_->setFocus(event->reason());
}

void AttachPreviewDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Covers a dialog destroyed in the middle of a delivery, for instance together with its window:
// the caller is still told to cancel. After cancel, cancelled_ is already set, and after a
// finished delivery sending_ is false, so the callback does not run again.
AttachPreviewDialog::~AttachPreviewDialog() {
    if (sending_ && !cancelled_) {
        cancelled_ = true;
        if (cancel_) cancel_();
    }
}

QSize AttachPreviewDialog::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    // The width is fixed at 620, while the height follows the content from 420 upwards: a hint of
    // 300 gives 420, a hint of 500 stays 500.
    return QSize(620, std::max(hint.height(), 420));
}

QString AttachPreviewDialog::title() const { return ComposerTexts::sendItems(int(items_.size())); }

QString AttachPreviewDialog::subtitle() const {
    if (items_.isEmpty()) return QString();
    const PendingAttachment& item = items_.at(std::clamp(current_, 0, int(items_.size()) - 1));
    return item.name + QStringLiteral(" · ") + formatBytes(item.sizeBytes);
}

// An index past the end selects the last item: 5 among three files gives 2. There is no check of
// locked_, so the user can still look through the files during a delivery.
void AttachPreviewDialog::setCurrent(int index) {
    if (items_.isEmpty()) return;
    current_ = std::clamp(index, 0, int(items_.size()) - 1);
    rebuild();
}

// Brings all the widgets in line with the members and may be called at any time after
// construction. Code that changes items_, current_, error_, status_, progress_ or the flags of an
// open dialog must call it, or the screen stays behind.
void AttachPreviewDialog::rebuild() {
    // Removing the last file of the strip can leave current_ one past the end; with two files
    // left, 2 becomes 1. at() below relies on this.
    if (!items_.isEmpty()) current_ = std::clamp(current_, 0, int(items_.size()) - 1);
    title_->setText(title());
    // Leaves 80 px for the close button and margins, so a 620 px dialog gives the text 540 px. The
    // floor of 120 px applies while the dialog is still narrow.
    subtitle_->setText(fontMetrics().elidedText(subtitle(), Qt::ElideRight, std::max(120, width() - 80)));
    if (!items_.isEmpty()) {
        const PendingAttachment& item = items_.at(current_);
        if (!big_) {
            // The preview is created once and later only given another attachment. The callback
            // looks up current_ when it runs, so it builds the card of the file selected at that
            // moment; value() gives an empty item where at() would fail on a bad index.
            big_ = new LocalAttachmentPreview(item, [this] { return fileCard(items_.value(current_)); }, bigBox_);
            bigBox_->layout()->addWidget(big_);
        } else {
            big_->setAttachment(item);
        }
    }
    rebuildThumbs();
    progressBox_->setVisible(sending_);
    // A known fraction is shown in thousandths, 0.256 as 256, and values outside 0 to 1 are
    // clamped. Without one the range 0 to 0 makes Qt show a moving busy bar.
    if (progress_) {
        bar_->setRange(0, 1000);
        bar_->setValue(int(std::clamp(*progress_, 0.0, 1.0) * 1000));
    } else {
        bar_->setRange(0, 0);
    }
    statusLabel_->setText(status_);
    // the size limit is said once, whatever the number of files over it
    const QString shown = error_.isEmpty() ? limitError() : error_;
    errorLabel_->setText(shown);
    errorLabel_->setVisible(!shown.isEmpty());
    if (locked_ && caption_->hasFocus()) setFocus(Qt::OtherFocusReason);  // Escape still reaches the dialog
    caption_->setEnabled(!locked_);
    // This follows sending_ and not locked_: after a failed delivery the button works again while
    // the files and the caption stay locked, so a retry sends the same content.
    sendBtn_->setEnabled(!sending_ && limitError().isEmpty());
    if (addBtn_) addBtn_->setEnabled(!locked_);
}

// The message for a file over its limit, or nothing when it fits. A file of exactly the limit
// passes. Thumbnails, the file card and limitError all ask here, so red frames and the blocked
// send button agree.
std::optional<QString> AttachPreviewDialog::limitText(const PendingAttachment& item) {
    // pictures are made smaller before they are sent, and the video limit is the server's
    const QString cls = attachmentClassOf(item.name, item.mime());
    if (cls == QLatin1String("image") || cls == QLatin1String("video")) return std::nullopt;
    const qint64 limit = attachmentLimitBytes(cls, kDefaultVideoLimitBytes);
    if (item.sizeBytes <= limit) return std::nullopt;
    return attachmentTooLargeText(cls, limit);
}

// The first file over its limit, in strip order, supplies the text. An empty result means that
// nothing stands in the way of sending.
QString AttachPreviewDialog::limitError() const {
    for (const PendingAttachment& item : items_)
        if (std::optional<QString> text = limitText(item)) return *text;
    return {};
}

void AttachPreviewDialog::rebuildThumbs() {
    // Takes everything out of the strip, including the stretch, which has no widget. The widgets
    // are hidden at once but deleted later, because this often runs inside a click handler of one
    // of them; deleting it there would destroy the object whose code is still running.
    while (QLayoutItem* it = thumbs_->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete it;
    }
    addBtn_ = nullptr;
    for (int i = 0; i < items_.size(); ++i) {
        auto* thumb = new Thumb(items_.at(i), i, i == current_, locked_, thumbs_->parentWidget());
        // The captured index stays right because addItems and remove, which change the list, build
        // new tiles with new indices. When the last file goes, the dialog closes instead, and
        // setCurrent and remove both ignore an index into an empty list.
        thumb->onClick = [this, i] { setCurrent(i); };
        connect(thumb->badge, &QAbstractButton::clicked, this, [this, i] { remove(i); });
        thumbs_->addWidget(thumb);
    }
    addBtn_ = new IconBtn(QStringLiteral("add"), thumbs_->parentWidget());
    addBtn_->setObjectName(QStringLiteral("attach-add"));
    addBtn_->setToolTip(ComposerTexts::addFiles());
    addBtn_->setBoxSize(60);
    addBtn_->setIconPx(24);
    addBtn_->setEnabled(!locked_);
    connect(addBtn_, &QAbstractButton::clicked, this, &AttachPreviewDialog::onAddFiles);
    thumbs_->addWidget(addBtn_, 0, Qt::AlignBottom);
    thumbs_->addStretch(1);
}

// Builds the card with icon, name, type, size and a button that opens the file in the system's
// viewer. It is returned without a parent, so the receiver must take ownership. The scroll area
// lets a card taller than the preview box be scrolled.
QWidget* AttachPreviewDialog::fileCard(const PendingAttachment& item) {
    auto* outer = new QScrollArea();
    outer->setFrameShape(QFrame::NoFrame);
    outer->setWidgetResizable(true);
    outer->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* holder = new QWidget();
    auto* center = new QHBoxLayout(holder);
    auto* card = new QWidget(holder);
    card->setObjectName(QStringLiteral("attach-file-card"));
    card->setFixedWidth(300);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#attach-file-card { background: white; border: 1px solid #E2E8F0;"
                                       " border-radius: 12px; }"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 12);
    col->setSpacing(6);
    // The text after the last dot counts: "report.final.pdf" gives PDF, while "README" and a name
    // that ends in a dot give nothing. An empty extension or a size of 0 is left out of the line
    // below the name, so no separator stands alone.
    const qsizetype dot = item.name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : item.name.mid(dot + 1).toUpper();
    const bool pdf = ext == QLatin1String("PDF");
    const QString icon = item.mime().startsWith(QLatin1String("video/")) ? QStringLiteral("videocam")
                         : pdf                                           ? QStringLiteral("picture_as_pdf")
                                                                         : QStringLiteral("insert_drive_file");
    auto* iconLabel = new QLabel(card);
    iconLabel->setPixmap(iconPixmap(icon, 44, pdf ? kRed : kAccent, devicePixelRatioF()));
    iconLabel->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(item.name, card);
    name->setObjectName(QStringLiteral("attach-card-name"));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    // Room for three lines of the name; a longer one is cut off instead of pushing the button
    // down.
    name->setMaximumHeight(3 * name->fontMetrics().lineSpacing() + 2);
    QStringList bits;
    if (!ext.isEmpty()) bits << ext;
    if (item.sizeBytes > 0) bits << formatBytes(item.sizeBytes);
    auto* meta = new QLabel(bits.join(QStringLiteral(" · ")), card);
    meta->setObjectName(QStringLiteral("attach-card-meta"));
    meta->setAlignment(Qt::AlignCenter);
    // over the size limit: the size in red and the card framed in red (the limit is said once, below)
    const bool tooLarge = limitText(item).has_value();
    meta->setStyleSheet(tooLarge ? QStringLiteral("color: #DC2626; font-size: 12px; font-weight: 600;")
                                 : QStringLiteral("color: #64748B; font-size: 12px;"));
    if (tooLarge) {
        card->setProperty("tooLarge", true);
        card->setStyleSheet(QStringLiteral("#attach-file-card { background: white; border: 2px solid #EF4444;"
                                           " border-radius: 12px; }"));
    }
    auto* open = new KButton(ComposerTexts::openInViewer(), KButton::Kind::Text, card);
    // The path is copied because item can be a temporary that is gone once the card is built, long
    // before the click. The button is the context of the connection, so the handler ends with it.
    const QString path = item.path;
    connect(open, &QAbstractButton::clicked, open, [path] { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    col->addWidget(iconLabel);
    col->addWidget(name);
    col->addWidget(meta);
    col->addWidget(open, 0, Qt::AlignCenter);
    center->addStretch(1);
    center->addWidget(card);
    center->addStretch(1);
    outer->setWidget(holder);
    return outer;
}

void AttachPreviewDialog::onAddFiles() {
    if (locked_) return;
    // The picker runs its own event loop, in which the dialog can be destroyed. The guarded
    // pointer must be checked before any member is touched again.
    QPointer<AttachPreviewDialog> self(this);
    const QStringList paths = pickFiles()(this);
    if (!self) return;
    QList<PendingAttachment> more;
    for (const QString& path : paths) {
        // Paths that give no attachment are skipped without a message.
        if (auto item = PendingAttachment::fromPath(path, QFileInfo(path).fileName())) more.append(*item);
    }
    addItems(more);
}

void AttachPreviewDialog::addItems(const QList<PendingAttachment>& more) {
    // The lock is checked again here because a delivery may have started while the picker was
    // open.
    if (locked_ || more.isEmpty()) return;
    items_.append(more);
    rebuild();
}

// Does nothing without files, during a running delivery or with a file over its limit. The guards
// belong here as well as on the button, since Enter in the caption calls this directly.
void AttachPreviewDialog::send() {
    if (items_.isEmpty() || sending_ || !limitError().isEmpty()) return;
    AttachPreviewResult result;
    // A snapshot of what is delivered; the same object goes to the close callback on success.
    result.items = items_;
    result.caption = caption_->toPlainText().trimmed();
    sending_ = true;
    locked_ = true;
    error_.clear();
    // Shows the locked state before the coroutine starts, since runSend runs at once up to its
    // first suspension and may already report progress.
    rebuild();
    fireAndForget(runSend(std::move(result)));
}

// Awaits the delivery and then either closes the dialog or shows the error. The dialog can be
// destroyed while it waits, so everything after the await, and both callbacks, reach it through
// the guarded pointer first.
QCoro::Task<void> AttachPreviewDialog::runSend(AttachPreviewResult result) {
    QPointer<AttachPreviewDialog> self(this);
    // Reports that arrive after closing are dropped.
    const AttachmentDelivery::StatusFn onStatus = [self](const QString& text, std::optional<double> progress) {
        if (!self || self->closed_) return;
        self->status_ = text;
        self->progress_ = progress;
        self->rebuild();
    };
    // The delivery polls this to learn that it should stop; a destroyed dialog counts as
    // cancelled.
    const AttachmentDelivery::CancelledFn isCancelled = [self]() { return !self || self->cancelled_ || self->closed_; };
    QString failure;
    // A flag of its own, because an exception of another type leaves no text, and an empty failure
    // must not pass for success.
    bool failed = false;
    try {
        co_await send_(result, onStatus, isCancelled);
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
    }
    // After a cancel the close callback has already run, so neither a late success nor a late
    // error may have any effect.
    if (!self || self->cancelled_ || self->closed_) co_return;
    sending_ = false;
    if (!failed) {
        // Set before the callback so that a later cancel returns at once. Nothing touches the
        // dialog after close_, which may remove it.
        closed_ = true;
        if (close_) close_(result);
        co_return;
    }
    // Cuts the first "Exception: " (11 characters) out of the text: "Exception: no connection" is
    // shown as "no connection".
    const qsizetype at = failure.indexOf(QLatin1String("Exception: "));
    if (at >= 0) failure.remove(at, 11);
    error_ = failure;
    rebuild();
}

// Reached from the close button, the cancel button, Escape and the removal of the last file,
// whether or not a delivery is running. cancelled_ is set first, so a running runSend stops and
// the destructor does not call cancel_ again. The close callback gets no result and comes last.
void AttachPreviewDialog::cancel() {
    if (closed_) return;
    cancelled_ = true;
    if (cancel_) cancel_();
    closed_ = true;
    if (close_) close_(std::nullopt);
}

// Takes a file off the list and deletes it if it was temporary. Ignored while locked, since the
// delivery may still be reading the files.
void AttachPreviewDialog::remove(int index) {
    if (locked_ || index < 0 || index >= items_.size()) return;
    const PendingAttachment gone = items_.takeAt(index);
    deleteTemporary(gone);
    if (items_.isEmpty()) {
        cancel();
        return;
    }
    rebuild();
}

bool AttachPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == caption_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter sends and Shift+Enter goes on to the field as a new line. While an input method is
        // composing, Enter belongs to it and confirms the text. Otherwise the key is consumed even
        // when send refuses, so no stray line break appears.
        if (enter && !(key->modifiers() & Qt::ShiftModifier)) {
            if (composing(caption_)) return false;
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shows the dialog and waits until it closes. The result is set only after a delivery that ended
// without an error; cancelling gives nothing. The parameters are taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<std::optional<AttachPreviewResult>> showAttachPreview(QWidget* context, QString caption,
                                                                  QList<PendingAttachment> items, PreviewCancelFn cancel,
                                                                  PreviewSendFn send) {
    std::optional<AttachPreviewResult> out;
    AttachmentHost* host = AttachmentHost::of(context);
    const AttachmentHost::Builder builder = [items, caption, cancel, send](const AttachmentHost::Close& close) {
        const PreviewCloseFn closeWith = [close](std::optional<AttachPreviewResult> result) {
            // The host passes results on as QVariant, so the result is wrapped here and unwrapped
            // after the await.
            close(result ? std::optional<QVariant>(QVariant::fromValue(*result)) : std::nullopt);
        };
        return new AttachPreviewDialog(items, caption, closeWith, send, cancel);
    };
    if (host) {
        const std::optional<QVariant> value = co_await host->showOverlay(builder);
        if (value && value->canConvert<AttachPreviewResult>()) out = value->value<AttachPreviewResult>();
    } else if (QWidget* window = hostWindowFor(context)) {
        // Without a host: the same layer over the whole window.
        Pending<AttachPreviewResult> result;
        // The close callback is needed to build the dialog, and the dialog to build the layer.
        // This shared slot is filled last, so the callback finds the layer when it runs, and finds
        // null if the layer is already gone.
        auto layer = std::make_shared<QPointer<OverlayLayer>>();
        const PreviewCloseFn closeWith = [result, layer](std::optional<AttachPreviewResult> r) {
            result.complete(std::move(r));
            if (*layer) {
                (*layer)->hide();
                (*layer)->deleteLater();
            }
        };
        *layer = new OverlayLayer(window, new AttachPreviewDialog(items, caption, closeWith, send, cancel));
        out = co_await result;
    }
    // Runs on every normal way out: sent, cancelled, or with neither host nor window to show the
    // dialog in. It covers the files passed in, including any the user removed from the strip.
    for (const PendingAttachment& item : items) deleteTemporary(item);
    co_return out;
}

}  // namespace quilta
