/*
 * Draws a file as a card with a preview, name, details, scan chip and download button, and runs
 * its open and save actions. Parameters become facts_, and from these a cached layout is computed
 * that sizeHint(), painting and child placement share, so a change must drop the layout before any
 * of them reads it. The preview's thumbnail is fetched by a coroutine whose result counts only
 * while its generation is current. Opening and saving both pass through guardFlow(), which may ask
 * the user first. The coroutines hold a QPointer and check it after each wait, because the card
 * may be destroyed meanwhile.
 */
#include "widgets/media/attachment_card.h"

#include "core/base/fire_and_forget.h"
#include "core/media/attachment_files.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/scan_view.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>

#include <cmath>

Q_LOGGING_CATEGORY(lcAttachmentCard, "quilta-attachment")

namespace quilta {

namespace {

constexpr double kCardCornerRadius = 8;
constexpr double kCardInfoLeft = 10;
constexpr double kCardInfoTop = 7;
constexpr double kCardInfoRight = 4;
constexpr double kCardInfoBottom = 7;
constexpr double kCardTypeIconPx = 38;
constexpr double kCardExtGap = 4;
constexpr double kCardNameLineFactor = 1.25;
constexpr double kCardMetaGap = 1;
constexpr double kCardChipGap = 4;
constexpr double kCardDownloadGlyphPx = 15;
constexpr double kCardSpinnerPx = 14;
constexpr double kCardSpinnerStroke = 1.8;
constexpr double kCardBadgeInset = 6;

QFont cardNameFont() { return uiFont(12, 500); }
QFont cardMetaFont() { return uiFont(10); }
QFont cardExtFont() { return uiFont(10, 700, 0.6); }
QFont cardBadgeFont() { return uiFont(9, 700, 0.4); }

QColor cardAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

QColor cardMetaColor(bool mine) { return mine ? cardAlpha(Qt::white, 0.7) : Tone::slate500; }

// The height of a scan chip at the current text scale (the same for every verdict).
int scanChipHeightNow() {
    // Measuring needs a real ScanChip, so the result is kept per text factor and later layouts
    // skip building one.
    static QHash<double, int> heights;
    const double factor = textFactor();
    const auto it = heights.constFind(factor);
    if (it != heights.constEnd()) return it.value();
    AttachmentScan sample = *AttachmentScan::fromJson(QJsonObject{{QStringLiteral("status"), QStringLiteral("safe")}});
    const int h = ScanChip(sample).sizeHint().height();
    heights.insert(factor, h);
    return h;
}

// The name in at most two lines of `width`; the second line takes the rest, cut with an ellipsis.
QStringList wrapCardName(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    // Prefers breaks between words but may split a long name that has none, which would otherwise
    // run past the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    int secondStart = -1;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == 1) {
            // Only the start of the second line is needed: everything from there on is handed to
            // elide() as one piece, so the ellipsis stands for all the remaining text and not just
            // for one line of it.
            secondStart = line.textStart();
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (secondStart >= 0) lines.append(elide(font, text.mid(secondStart).trimmed(), width));
    // Callers can count on at least one line, so a card with an empty name keeps its height.
    if (lines.isEmpty()) lines.append(QString());
    return lines;
}

}  // namespace

// The download button of the card: the download glyph, or a small spinner while busy.
class CardDownloadButton : public QAbstractButton {
public:
    explicit CardDownloadButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("attachment-download"));
        setFixedSize(AttachmentCard::kButtonSize, AttachmentCard::kButtonSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // About 60 repaints a second. The timer runs only while the button is both busy and
        // visible; setBusy(), showEvent() and hideEvent() keep it so together.
        timer_.setInterval(16);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { update(); });
        // Started once and not reset: only the time modulo one second is used, so the starting
        // point does not matter.
        clock_.start();
        retext();
    }
    void retext() {
        setToolTip(s(QStringLiteral("attachment_download")));
        setAccessibleName(toolTip());
    }
    void setColor(const QColor& color) {
        color_ = color;
        update();
    }
    void setBusy(bool busy) {
        busy_ = busy;
        // A hidden button does not start the timer; showEvent() starts it if the button is still
        // busy by then.
        if (busy && isVisible()) timer_.start();
        if (!busy) timer_.stop();
        update();
    }
    bool busy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF box = rect();
        if (hovered_ && isEnabled()) {
            p.setPen(Qt::NoPen);
            p.setBrush(cardAlpha(color_, 0.12));
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
        if (busy_) {
            // One turn a second. Qt counts arc angles in sixteenths of a degree with positive
            // values anticlockwise, so at 250 ms the start is -0.25 × 5760 = -1440, a quarter turn
            // clockwise. The arc itself spans 270 degrees.
            const double phase = std::fmod(clock_.elapsed() / 1000.0, 1.0);
            // The pen straddles the arc, so the diameter is reduced by one stroke: 12.2 px plus
            // 1.8 px fills 14 px exactly.
            const double s = kCardSpinnerPx - kCardSpinnerStroke;
            const QRectF arc(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
            p.setPen(QPen(color_, kCardSpinnerStroke, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawArc(arc, int(-phase * 360 * 16), 270 * 16);
            return;
        }
        // The fading multiplies the alpha the colour already has: a 0.7 white becomes 0.266 when
        // disabled. Setting 0.38 outright would ignore the dimming of the card's own colour.
        paintIcon(p, box, QStringLiteral("download"), isEnabled() ? color_ : cardAlpha(color_, 0.38 * color_.alphaF()),
                  kCardDownloadGlyphPx);
        if (hasFocus() && focusRing_) {
            p.setPen(QPen(Tone::accent, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
    }
    void focusInEvent(QFocusEvent* e) override {
        // The reason for the focus decides whether the ring is drawn, and it is known only here,
        // so the answer is kept for paintEvent().
        focusRing_ = showsFocusRing(e->reason());
        QAbstractButton::focusInEvent(e);
    }
    void enterEvent(QEnterEvent* e) override {
        hovered_ = true;
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        hovered_ = false;
        update();
        QAbstractButton::leaveEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        if (busy_) timer_.start();
        QAbstractButton::showEvent(e);
    }
    void hideEvent(QHideEvent* e) override {
        timer_.stop();
        QAbstractButton::hideEvent(e);
    }

private:
    QColor color_ = Tone::slate500;
    bool busy_ = false;
    bool hovered_ = false;
    bool focusRing_ = false;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Where everything of a card sits, for one set of facts, text scale and language.
struct AttachmentCardLayout {
    // The text factor and language the numbers were computed under; attachmentCardLayoutStale()
    // compares them with the current ones.
    double factor = 0;
    QString lang;
    int previewHeight = 0;
    int height = 0;
    QStringList nameLines;
    double nameTop = 0;
    double nameLineHeight = 0;
    bool hasMeta = false;
    double metaTop = 0;
    double metaHeight = 0;
    bool hasChip = false;
    double chipTop = 0;
    double columnLeft = kCardInfoLeft;
    double columnWidth = 0;
    QRectF button;
};

namespace {

// For a 9 pt font this is 9 / 0.75 = 12 px, times 1.25 = 15 px.
double cardNameLineHeight(const QFont& font) {
    // 1.25 times the font size (its pixel size at the logical 96 dpi), never less than the font's
    // own line.
    return std::max(QFontMetricsF(font).height(), kCardNameLineFactor * font.pointSizeF() / 0.75);
}

// Works in logical pixels from the widget's top left corner and needs no card, so
// estimatedHeight() and a live card get the same result from the same facts. Measuring a scan chip
// may create a widget, so call it on the GUI thread.
AttachmentCardLayout computeAttachmentCardLayout(const FileCardFacts& facts, bool hasScan) {
    AttachmentCardLayout l;
    l.factor = textFactor();
    l.lang = AppLang::current();
    l.previewHeight = facts.previewable ? AttachmentCard::kPreviewTall : AttachmentCard::kPreviewShort;
    l.columnWidth = AttachmentCard::kWidth - kCardInfoLeft - kCardInfoRight - AttachmentCard::kButtonSize;
    const QFont nameFont = cardNameFont();
    l.nameLines = wrapCardName(facts.fileName, nameFont, l.columnWidth);
    l.nameLineHeight = cardNameLineHeight(nameFont);
    l.hasMeta = !facts.meta.isEmpty();
    l.metaHeight = l.hasMeta ? QFontMetricsF(cardMetaFont()).height() : 0;
    l.hasChip = hasScan;
    const double chipHeight = hasScan ? scanChipHeightNow() : 0;

    const double nameHeight = l.nameLines.size() * l.nameLineHeight;
    // A gap is added only together with the part that follows it, so a card without details or
    // chip has no empty space at the end.
    double column = nameHeight;
    if (l.hasMeta) column += kCardMetaGap + l.metaHeight;
    if (l.hasChip) column += kCardChipGap + chipHeight;
    // The row is as tall as the taller of text column and button, and the other is centred in it:
    // a column of 30 beside a button of 36 starts 3 px lower.
    const double inner = std::max(column, double(AttachmentCard::kButtonSize));
    const double rowTop = AttachmentCard::kTopMargin + l.previewHeight;
    l.nameTop = rowTop + kCardInfoTop + (inner - column) / 2;
    l.metaTop = l.nameTop + nameHeight + kCardMetaGap;
    // Without details the chip moves up directly under the name. The value is filled in even when
    // there is no chip, so check hasChip or chip_ before using it.
    l.chipTop = l.nameTop + nameHeight + (l.hasMeta ? kCardMetaGap + l.metaHeight : 0) + kCardChipGap;
    l.button = QRectF(AttachmentCard::kWidth - kCardInfoRight - AttachmentCard::kButtonSize,
                      rowTop + kCardInfoTop + (inner - AttachmentCard::kButtonSize) / 2, AttachmentCard::kButtonSize,
                      AttachmentCard::kButtonSize);
    // The small subtraction absorbs floating-point noise: a sum of 120.0000000001 stays 120
    // instead of being rounded up to 121.
    l.height = int(std::ceil(rowTop + kCardInfoTop + inner + kCardInfoBottom - 1e-6));
    return l;
}

// Notices a new text scale or language only. Changed facts or a changed scan are not seen here and
// need invalidateLayout().
bool attachmentCardLayoutStale(const AttachmentCardLayout& l) {
    return l.factor != textFactor() || l.lang != AppLang::current();
}

// Draws `image` over `box` scaled to cover it, aligned at the top centre.
void paintCoverTop(QPainter& p, const QRectF& box, const QImage& image) {
    const double dpr = std::max(1.0, image.devicePixelRatioF());
    const QSizeF size = QSizeF(image.size()) / dpr;
    // Also keeps the divisions below from dividing by zero for a null image.
    if (size.isEmpty() || box.isEmpty()) return;
    // The larger ratio covers the box: an image of 200 by 300 in a box of 100 by 80 is scaled by
    // 0.5 to 100 by 150. The top 80 px show and the clip cuts off the rest, so a page keeps its
    // heading.
    const double scale = std::max(box.width() / size.width(), box.height() / size.height());
    const QSizeF drawn = size * scale;
    const QRectF target(box.x() + (box.width() - drawn.width()) / 2, box.y(), drawn.width(), drawn.height());
    p.save();
    // Intersecting keeps the rounded card outline that paintEvent() has already set as the clip.
    p.setClipRect(box, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, image);
    p.restore();
}

}  // namespace

AttachmentCard::AttachmentCard(AttachmentCardParams params, QWidget* parent)
    : QAbstractButton(parent), params_(std::move(params)) {
    setObjectName(QStringLiteral("attachment-card"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    // Has to exist before applyParams() runs, which sets its colour and enabled state without a
    // null check.
    button_ = new CardDownloadButton(this);
    connect(button_, &QAbstractButton::clicked, this, [this] { save(); });
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
    // Runs after a change of text scale or language. The facts are rebuilt along with the layout,
    // because their texts may depend on the language; the thumbnail does not, so its job is left
    // alone.
    auto refreshTexts = [this] {
        invalidateLayout();
        facts_ = FileCardFacts::of(params_.url, params_.name, params_.mime, params_.sizeBytes, params_.scan,
                                   params_.previews);
        button_->retext();
        setAccessibleName(facts_.fileName);
        placeChildren();
        updateGeometry();
        update();
    };
    connect(&TextScale::value(), &ObservableBase::changed, this, refreshTexts);
    connect(&AppLang::code(), &ObservableBase::changed, this, refreshTexts);
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        // The cache reports each image that changes, so the key is compared and cards showing
        // other files do not repaint.
        if (thumbFile_ && key == ImageCache::keyFor(*thumbFile_)) update();
    });
    applyParams(true);
}

AttachmentCard::~AttachmentCard() = default;

AttachmentRef AttachmentCard::refFor(const AttachmentCardParams& params) {
    AttachmentRef ref;
    ref.url = params.scan ? params.scan->ackUrl(params.url) : params.url;
    ref.fileName = cardFileName(params.name);
    ref.mime = params.mime;
    // No verdict: the card has asked already (see guardFlow).
    return ref;
}

int AttachmentCard::estimatedHeight(const AttachmentCardParams& params) {
    const FileCardFacts facts =
        FileCardFacts::of(params.url, params.name, params.mime, params.sizeBytes, params.scan, params.previews);
    return computeAttachmentCardLayout(facts, params.scan.has_value()).height;
}

// Computes on demand and again when stale. The reference dies with the next recomputation or
// invalidateLayout(), so do not keep it across calls that change the card.
const AttachmentCardLayout& AttachmentCard::layout() const {
    if (!layout_ || attachmentCardLayoutStale(*layout_))
        layout_ = std::make_unique<AttachmentCardLayout>(computeAttachmentCardLayout(facts_, params_.scan.has_value()));
    return *layout_;
}

void AttachmentCard::invalidateLayout() { layout_.reset(); }

QSize AttachmentCard::sizeHint() const { return QSize(kWidth, layout().height); }

int AttachmentCard::heightForWidth(int) const { return layout().height; }

int AttachmentCard::previewHeight() const { return layout().previewHeight; }

QAbstractButton* AttachmentCard::downloadButton() const { return button_; }

QStringList AttachmentCard::nameLines() const { return layout().nameLines; }

void AttachmentCard::setParams(AttachmentCardParams params) {
    const bool wasPreviewable = facts_.previewable;
    // Compared before params_ is overwritten. A new scan result or `mine` flag alone leaves the
    // thumbnail in place, so the preview does not fall back to the icon for such updates.
    const bool restart = AttachmentFiles::key(params.url) != AttachmentFiles::key(params_.url)
                         || params.previews != params_.previews;
    params_ = std::move(params);
    // facts_ still describes the old parameters here; applyParams() replaces it. A card that
    // becomes or stops being previewable restarts the thumbnail even with the same address.
    const FileCardFacts next = FileCardFacts::of(params_.url, params_.name, params_.mime, params_.sizeBytes,
                                                 params_.scan, params_.previews);
    applyParams(restart || next.previewable != wasPreviewable);
}

void AttachmentCard::applyParams(bool restartThumb) {
    // Read from the stored layout and not through layout(), which could compute a new one from the
    // old facts. With nothing stored, -1 differs from any real height and forces the geometry
    // update.
    const int oldHeight = layout_ ? layout_->height : -1;
    facts_ = FileCardFacts::of(params_.url, params_.name, params_.mime, params_.sizeBytes, params_.scan,
                               params_.previews);
    invalidateLayout();
    setAccessibleName(facts_.fileName);
    setCursor(params_.onOpen ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(params_.onOpen ? Qt::TabFocus : Qt::NoFocus);

    // The chip is rebuilt only for a different verdict, so an equal one keeps its widget. Without
    // a scan the condition is true as well, which removes a leftover chip.
    const bool chipChanged = !chip_ || !params_.scan || !(chip_->scan() == *params_.scan);
    if (chipChanged) {
        delete chip_;
        chip_ = nullptr;
        if (params_.scan) {
            chip_ = new ScanChip(*params_.scan, this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            chip_->show();
        }
    }
    button_->setColor(cardMetaColor(params_.mine));
    // Takes busy_ into account, so that new parameters arriving during a download do not enable
    // the button again.
    button_->setEnabled(!params_.url.isEmpty() && !busy_);

    // Must follow the update of facts_, from which startThumbJob() takes previewability and file
    // name.
    if (restartThumb) startThumbJob();
    placeChildren();
    // The width is fixed, so the surrounding layout needs to run again only when the height
    // differs.
    if (layout().height != oldHeight) updateGeometry();
    update();
}

void AttachmentCard::startThumbJob() {
    // Raised even when no new job follows, so that a job still running for the previous file loses
    // its right to report.
    ++thumbGeneration_;
    thumbFile_.reset();
    // Otherwise currentThumb() could show the previous file's page while the new one is loading.
    lastThumb_ = QImage();
    thumbKey_ = facts_.previewable ? AttachmentFiles::key(params_.url) : QString();
    if (!facts_.previewable) return;
    // A thumbnail rendered earlier in this run shows at once; the job confirms (or renders) it.
    thumbFile_ = AttachmentFiles::thumbIfReady(params_.url);
    fireAndForget(thumbJob(QPointer<AttachmentCard>(this), thumbGeneration_, params_.url, facts_.fileName,
                           params_.sizeBytes));
}

// A static coroutine with parameters by value: they live in its frame, so the job does not depend
// on the card's members while it waits.
QCoro::Task<void> AttachmentCard::thumbJob(QPointer<AttachmentCard> self, quint64 generation, QString url,
                                           QString name, qint64 sizeBytes) {
    std::optional<QString> file;
    try {
        file = co_await AttachmentFiles::pdfThumb(url, name, sizeBytes);
    } catch (const std::exception& e) {
        // No thumbnail is no failure for the user: the card keeps its icon.
        qCDebug(lcAttachmentCard) << "no PDF thumbnail:" << e.what();
    }
    // If job 3 is waiting when new parameters start job 4, the late result of job 3 is dropped
    // here, whatever order the two finish in.
    if (!self || self->thumbGeneration_ != generation) co_return;
    // After a failure `file` is empty, which also withdraws a thumbnail shown early and brings
    // back the type icon.
    self->setThumbFile(file);
}

void AttachmentCard::setThumbFile(std::optional<QString> file) {
    // When the job merely confirms the thumbnail already shown, nothing is repainted.
    if (file == thumbFile_) return;
    thumbFile_ = std::move(file);
    update();
}

QImage AttachmentCard::currentThumb() const {
    if (!facts_.previewable || !thumbFile_) return QImage();
    const ImageCache::Result r = ImageCache::I().get(*thumbFile_, kThumbDecodeWidth, false);
    switch (r.state) {
    case ImageCache::State::Ready:
        lastThumb_ = r.image;
        return lastThumb_;
    case ImageCache::State::Loading:
        // While the image is loading the last one stays on screen, which avoids a flash of the
        // type icon. It is empty for a new file, so then the icon is drawn.
        return lastThumb_;
    case ImageCache::State::Failed:
        lastThumb_ = QImage();
        return QImage();
    }
    return QImage();
}

bool AttachmentCard::thumbnailShown() const { return !currentThumb().isNull(); }

void AttachmentCard::setBusy(bool busy) {
    // Keeps busyChanged to real changes; listeners do not get the same state twice in a row.
    if (busy_ == busy) return;
    busy_ = busy;
    button_->setBusy(busy);
    button_->setEnabled(!params_.url.isEmpty() && !busy_);
    emit busyChanged(busy);
}

void AttachmentCard::placeChildren() {
    const AttachmentCardLayout& l = layout();
    // Rounds outwards to whole pixels, as widget geometry cannot hold the fractions that centring
    // may produce.
    button_->setGeometry(l.button.toAlignedRect());
    if (chip_) {
        const QSize size = chip_->sizeHint();
        // A chip wider than the text column is cut to it, so that it does not slide under the
        // download button.
        chip_->setGeometry(QRect(int(std::round(l.columnLeft)), int(std::round(l.chipTop)),
                                 std::min(size.width(), int(l.columnWidth)), size.height()));
    }
}

void AttachmentCard::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeChildren();
}

void AttachmentCard::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AttachmentCard::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AttachmentCard::focusInEvent(QFocusEvent* event) {
    focusRing_ = showsFocusRing(event->reason());
    QAbstractButton::focusInEvent(event);
}

void AttachmentCard::keyPressEvent(QKeyEvent* event) {
    // Return and Enter open the focused card, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() emits clicked, so the key takes the same way through open() as the mouse. The
        // event is accepted even without a handler and does not travel on to the parent.
        if (params_.onOpen) click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AttachmentCard::open() {
    // guarding_ keeps a second press from opening another question while one is on screen. A
    // running download does not block opening.
    if (!params_.onOpen || guarding_) return;
    fireAndForget(openFlow(QPointer<AttachmentCard>(this)));
}

void AttachmentCard::save() {
    if (busy_ || guarding_ || params_.url.isEmpty()) return;
    fireAndForget(saveFlow(QPointer<AttachmentCard>(this)));
}

// Answers whether the action may go on: true at once when there is no scan or it needs no
// confirmation, otherwise the user's choice. The card must be alive on entry. The scan is a copy,
// since the card's parameters may be replaced while the dialog is open.
QCoro::Task<bool> AttachmentCard::guardFlow(QPointer<AttachmentCard> self, QString fileName,
                                            std::optional<AttachmentScan> scan) {
    if (!scan || !scan->needsConfirmation()) co_return true;
    self->guarding_ = true;
    const bool ok = co_await showScanDialog(self, fileName, *scan);
    // The card went away during the question, so there is no flag left to reset and the action is
    // dropped.
    if (!self) co_return false;
    self->guarding_ = false;
    co_return ok;
}

QCoro::Task<void> AttachmentCard::openFlow(QPointer<AttachmentCard> self) {
    const bool ok = co_await guardFlow(self, self->facts_.fileName, self->params_.scan);
    // The handler is checked again because new parameters may have removed it during the question.
    if (!ok || !self || !self->params_.onOpen) co_return;
    // A copy, because the handler may destroy the card or give it new parameters; calling the
    // member directly could destroy the function while it runs.
    const std::function<void()> onOpen = self->params_.onOpen;
    onOpen();
}

QCoro::Task<void> AttachmentCard::saveFlow(QPointer<AttachmentCard> self) {
    // What is saved is decided at the press, even when new parameters arrive during the question.
    const AttachmentRef target = self->ref();
    const bool ok = co_await guardFlow(self, self->facts_.fileName, self->params_.scan);
    if (!ok || !self || self->busy_) co_return;
    self->setBusy(true);
    try {
        // The ref carries no verdict: AttachmentDownload does not ask again.
        co_await AttachmentDownload::download(target, nullptr);
    } catch (...) {
        // Restores the button before the exception travels on to fireAndForget(); otherwise the
        // card would stay busy and refuse every later save.
        if (self) self->setBusy(false);
        throw;
    }
    if (self) self->setBusy(false);
}

void AttachmentCard::paintEvent(QPaintEvent*) {
    const AttachmentCardLayout& l = layout();
    QPainter p(this);
    smooth(p);
    const bool mine = params_.mine;
    // The strip of kTopMargin above the card belongs to the widget but is left unpainted.
    const QRectF card(0, kTopMargin, kWidth, l.height - kTopMargin);
    QPainterPath clip;
    clip.addRoundedRect(card, kCardCornerRadius, kCardCornerRadius);
    // Everything up to the focus ring is painted inside the rounded outline, so square fills such
    // as the preview need no corners of their own.
    p.setClipPath(clip);
    p.fillRect(card, mine ? cardAlpha(Qt::white, 0.15) : QColor(Tone::slate100));

    // Preview area: the first page of the PDF, else the type icon.
    const QRectF preview(0, kTopMargin, kWidth, l.previewHeight);
    const QImage thumb = currentThumb();
    if (!thumb.isNull()) {
        p.fillRect(preview, Qt::white);  // the rendered page has a transparent background
        paintCoverTop(p, preview, thumb);
        p.fillRect(QRectF(preview.left(), preview.bottom() - 1, preview.width(), 1), Tone::slate200);
        const QFont badgeFont = cardBadgeFont();
        const QString badge = QStringLiteral("PDF");
        const double bw = textWidth(badgeFont, badge) + 10;
        const double bh = QFontMetricsF(badgeFont).height() + 2;
        const QRectF badgeBox(preview.right() - kCardBadgeInset - bw, preview.bottom() - kCardBadgeInset - bh, bw, bh);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEF, 0x44, 0x44));
        p.drawRoundedRect(badgeBox, 4, 4);
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(badgeBox, Qt::AlignCenter, badge);
    } else {
        p.fillRect(preview, mine ? cardAlpha(Qt::white, 0.10) : QColor(Qt::white));
        const QFont extFont = cardExtFont();
        const bool hasExt = !facts_.ext.isEmpty();
        const double extH = hasExt ? QFontMetricsF(extFont).height() : 0;
        // Icon and extension are centred as one block: in a preview 100 px high with a 12 px text,
        // 38 + 4 + 12 = 54, so the icon starts 23 px down.
        const double group = kCardTypeIconPx + (hasExt ? kCardExtGap + extH : 0);
        const double top = preview.top() + (preview.height() - group) / 2;
        paintIcon(p, QRectF(preview.center().x() - kCardTypeIconPx / 2, top, kCardTypeIconPx, kCardTypeIconPx), facts_.icon.icon,
                  mine ? QColor(Qt::white) : facts_.icon.color, kCardTypeIconPx);
        if (hasExt) {
            p.setFont(extFont);
            p.setPen(mine ? cardAlpha(Qt::white, 0.7) : facts_.icon.color);
            p.drawText(QRectF(preview.left(), top + kCardTypeIconPx + kCardExtGap, preview.width(), extH), Qt::AlignHCenter | Qt::AlignTop,
                       facts_.ext.toUpper());
        }
    }

    // Information row.
    const QFont nameFont = cardNameFont();
    const QFontMetricsF nameMetrics(nameFont);
    p.setFont(nameFont);
    p.setPen(mine ? QColor(Qt::white) : QColor(Tone::slate700));
    for (int i = 0; i < l.nameLines.size(); ++i) {
        const double lineTop = l.nameTop + i * l.nameLineHeight;
        // drawText() with a point expects the baseline. The font's own height is centred in the
        // line first: height 14 and ascent 11 in a line of 15 put the baseline 11.5 px below
        // lineTop.
        const double baseline = lineTop + (l.nameLineHeight - nameMetrics.height()) / 2 + nameMetrics.ascent();
        p.drawText(QPointF(l.columnLeft, baseline), l.nameLines.at(i));
    }
    if (l.hasMeta) {
        const QFont metaFont = cardMetaFont();
        p.setFont(metaFont);
        p.setPen(cardMetaColor(mine));
        p.drawText(QPointF(l.columnLeft, l.metaTop + QFontMetricsF(metaFont).ascent()),
                   elide(metaFont, facts_.meta, l.columnWidth));
    }

    // A thin tint painted over the finished content, and only when a click would open something.
    if (hovered_ && params_.onOpen) p.fillRect(card, mine ? cardAlpha(Qt::white, 0.06) : cardAlpha(Qt::black, 0.03));
    if (hasFocus() && focusRing_) {
        // The clip is lifted so that it does not trim the ring's smooth edge. Inset by 1 px, the 2
        // px pen still stays within the card.
        p.setClipping(false);
        p.setPen(QPen(Tone::accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(1, 1, -1, -1), kCardCornerRadius - 1, kCardCornerRadius - 1);
    }
}

}  // namespace quilta
