/*
 * Shows a failed view's error panel and builds the view again on request. The panel's buttons only
 * call its FriendlyErrorState; the state's changed signal runs refresh(), which copies texts,
 * icons and visibility back into the widgets. Apart from that, the panel's own size decides in
 * updateForm() which of two prebuilt forms is visible. ErrorBoundary::tryBuild() runs the builder
 * and either places the result in its layout or hands the failure to showFailure(), which hooks
 * tryBuild() into the panel's state as the retry, so the two go round until a build succeeds and
 * the panel is removed.
 */
#include "friendly_error_view.h"

#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

namespace quilta {

namespace {

const QColor kIllustrationBlue{0xDB, 0xEA, 0xFE};
const QColor kPaleLine{0xE2, 0xE8, 0xF0};
const QColor kCopiedGreen{0x16, 0xA3, 0x4A};

// A page that did not load: a white card with three pale text lines on a light-blue square, and
// a round badge with the retry icon over the card's lower right corner.
class Illustration : public QWidget {
public:
    explicit Illustration(QWidget* parent) : QWidget(parent) { setSide(96); }
    void setSide(int side) {
        // The fixed size makes the layout follow a new side, and paintEvent() takes its measures
        // as fractions of it, so the picture scales as a whole.
        side_ = side;
        setFixedSize(side, side);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double s = side_;
        p.setPen(Qt::NoPen);
        p.setBrush(kIllustrationBlue);
        p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.24, s * 0.24);

        // Right and bottom both fall at 0.72 of the side (0.2 + 0.52 and 0.22 + 0.5). The badge
        // centred there has radius 0.15 and half a pen of 0.01, so it ends at 0.88, inside the
        // widget.
        const QRectF card(s * 0.2, s * 0.22, s * 0.52, s * 0.5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, s * 0.06, s * 0.06);
        const double lineH = s * 0.045;
        const double widths[] = {0.9, 0.65, 0.8};
        const double inset = card.width() * 0.12;
        const double inner = card.width() - 2 * inset;
        for (int i = 0; i < 3; ++i) {
            p.setBrush(kPaleLine);
            // The third line ends at 0.22 + 0.09 + 0.2 + 0.045 = 0.555 of the side, just above the
            // badge's outer edge at 0.56. A larger step or line height would run it under the
            // badge.
            const QRectF line(card.left() + inset, card.top() + s * 0.09 + i * s * 0.1, inner * widths[i], lineH);
            p.drawRoundedRect(line, lineH / 2, lineH / 2);
        }
        const double r = s * 0.15;
        const QPointF c(card.right(), card.bottom());
        p.setBrush(Qt::white);
        p.setPen(QPen(kIllustrationBlue, s * 0.02));
        p.drawEllipse(c, r, r);
        paintIcon(p, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), QStringLiteral("refresh"), Tone::accent, r * 1.2);
    }

private:
    int side_ = 96;
};

// A row that gives `widget` the column's width up to `maxWidth`, centred; a wrapping label then
// gets the height of its wrapped text.
QHBoxLayout* centred(QWidget* widget, int maxWidth) {
    widget->setMaximumWidth(maxWidth);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The end spacers have no stretch factor, so the widget grows first and they share only what
    // is left beyond its maximum: with a limit of 340 in a 400 px row, 30 px go to each side.
    row->addStretch(0);
    row->addWidget(widget, 1);
    row->addStretch(0);
    return row;
}

}  // namespace

// The pill-shaped solid retry button; while retrying it shows a small progress indicator in
// place of its icon, takes a lighter shade and does not react.
class FriendlyErrorView::RetryButton : public QAbstractButton {
public:
    explicit RetryButton(QWidget* parent) : QAbstractButton(parent), spinner_(new Spinner(16, Qt::white, this)) {
        setCursor(Qt::PointingHandCursor);
        spinner_->hide();
    }
    // Disabling the button is what stops further clicks; paintEvent() leaves out the icon while
    // busy_ is set, so the spinner has that place to itself.
    void setBusy(bool busy) {
        busy_ = busy;
        setEnabled(!busy);
        spinner_->setVisible(busy);
        update();
    }
    QSize sizeHint() const override {
        // Across: 22 margin, 18 icon, 8 gap, the text, 22 margin, so a 60 px label asks for 130
        // px. paintEvent() and resizeEvent() use the same 22, 18 and 8 as plain numbers; change
        // them together or the text no longer fits its pill.
        const QFont f = uiFont(14, 600);
        return QSize(int(textWidth(f, text()) + 18 + 8 + 2 * 22), int(lineHeight(f) + 2 * 11));
    }

protected:
    void resizeEvent(QResizeEvent*) override { spinner_->move(22, (height() - spinner_->height()) / 2); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = Tone::accent;
        if (busy_) fill.setAlphaF(0.55);
        else if (isDown()) fill = Tone::accentStrong;
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        // Half a pixel of inset keeps the antialiased edge within the widget, and a radius of half
        // the height gives the round ends.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        if (!busy_) paintIcon(p, QRectF(22, (height() - 18) / 2.0, 18, 18), QStringLiteral("refresh"), Qt::white, 18);
        p.setPen(Qt::white);
        p.setFont(uiFont(14, 600));
        p.drawText(QRectF(22 + 18 + 8, 0, width() - 22 - 18 - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    Spinner* spinner_;
    bool busy_ = false;
};

// Builds both forms once, whatever the size, over one state object, so switching between them
// later neither creates widgets nor loses the retry progress or the open details.
FriendlyErrorView::FriendlyErrorView(ErrorInfo error, QString stack, QWidget* parent)
    : QWidget(parent), state_(new FriendlyErrorState(std::move(error), std::move(stack), this)) {
    setObjectName(QStringLiteral("friendlyErrorView"));
    // A child takes its direction from its parent; without one the panel would follow the
    // application's, so it is fixed here.
    if (!parent) setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Full form.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("fullForm"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // The page takes the viewport's width, so long texts wrap instead of widening it; only height
    // can overflow, as with a long technical text, and that scrolls.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll_);
    page->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(0);
    // Together with the equal stretch at the column's end this centres the content vertically
    // while there is room; both shrink to nothing when the content is taller.
    col->addStretch(1);

    illustration_ = new Illustration(page);
    col->addWidget(illustration_, 0, Qt::AlignHCenter);
    col->addSpacing(18);

    title_ = new QLabel(page);
    title_->setObjectName(QStringLiteral("title"));
    title_->setFont(uiFont(18, 700));
    title_->setAlignment(Qt::AlignHCenter);
    title_->setWordWrap(true);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(Tone::ink.name()));
    col->addWidget(title_);
    col->addSpacing(6);

    subtitle_ = new QLabel(page);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setFont(uiFont(14));
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setWordWrap(true);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(Tone::slate500.name()));
    col->addLayout(centred(subtitle_, 340));
    col->addSpacing(18);

    retry_ = new RetryButton(page);
    retry_->setObjectName(QStringLiteral("retry"));
    connect(retry_, &QAbstractButton::clicked, state_, &FriendlyErrorState::retry);
    col->addWidget(retry_, 0, Qt::AlignHCenter);
    col->addSpacing(8);

    auto* links = new QHBoxLayout;
    links->setSpacing(4);
    links->addStretch(1);
    back_ = new KButton(QString(), KButton::Kind::Text, page);
    back_->setObjectName(QStringLiteral("back"));
    connect(back_, &QAbstractButton::clicked, state_, &FriendlyErrorState::pressBack);
    links->addWidget(back_);
    details_ = new KButton(QString(), KButton::Kind::Text, page);
    details_->setObjectName(QStringLiteral("details"));
    connect(details_, &QAbstractButton::clicked, state_, &FriendlyErrorState::toggleDetails);
    links->addWidget(details_);
    links->addStretch(1);
    col->addLayout(links);

    detailsBox_ = new QWidget(page);
    detailsBox_->setObjectName(QStringLiteral("detailsBox"));
    detailsBox_->setAttribute(Qt::WA_StyledBackground);
    // The rule names the box by its object name, because a bare declaration would also apply to
    // the labels and the button inside and give them borders. Renaming the object loses the style.
    detailsBox_->setStyleSheet(QStringLiteral("#detailsBox { background: white; border: 1px solid %1; border-radius: 10px; }")
                                   .arg(Tone::slate200.name()));
    auto* box = new QVBoxLayout(detailsBox_);
    box->setContentsMargins(12, 10, 8, 10);
    auto* techRow = new QHBoxLayout;
    technical_ = new QLabel(detailsBox_);
    technical_->setObjectName(QStringLiteral("technical"));
    technical_->setFont(QFont(QStringLiteral("monospace"), 9));
    technical_->setWordWrap(true);
    technical_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    technical_->setStyleSheet(QStringLiteral("color: %1;").arg(Tone::slate700.name()));
    techRow->addWidget(technical_, 1);
    copy_ = new IconBtn(QStringLiteral("content_copy"), detailsBox_);
    copy_->setObjectName(QStringLiteral("copy"));
    copy_->setBoxSize(30);
    copy_->setIconPx(16);
    connect(copy_, &QAbstractButton::clicked, this, [this] {
        // The state supplies the text to copy, and the check mark appears through refresh() once
        // copied() is true. Without a clipboard the state is not asked at all.
        if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(state_->copyDetails());
    });
    techRow->addWidget(copy_, 0, Qt::AlignTop);
    box->addLayout(techRow);
    note_ = new QLabel(detailsBox_);
    note_->setObjectName(QStringLiteral("note"));
    note_->setFont(uiFont(12));
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("color: %1;").arg(Tone::slate500.name()));
    box->addWidget(note_);
    col->addSpacing(6);
    col->addLayout(centred(detailsBox_, 420));
    col->addStretch(1);
    // Set only now that the page has its layout and content: QScrollArea needs the layout in place
    // before it takes the widget over.
    scroll_->setWidget(page);
    outer->addWidget(scroll_);

    // Compact row.
    compactRow_ = new QWidget(this);
    compactRow_->setObjectName(QStringLiteral("compactRow"));
    auto* row = new QHBoxLayout(compactRow_);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(8);
    auto* icon = new QLabel(compactRow_);
    icon->setPixmap(iconPixmap(QStringLiteral("error_outline"), 18, Tone::slate400, devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    compactTitle_ = new QLabel(compactRow_);
    compactTitle_->setObjectName(QStringLiteral("compactTitle"));
    compactTitle_->setFont(uiFont(13, 500));
    compactTitle_->setWordWrap(true);
    compactTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(Tone::ink.name()));
    row->addWidget(compactTitle_, 1);
    compactRetry_ = new IconBtn(QStringLiteral("refresh"), compactRow_);
    compactRetry_->setObjectName(QStringLiteral("compactRetry"));
    compactRetry_->setBoxSize(30);
    compactRetry_->setIconPx(18);
    connect(compactRetry_, &QAbstractButton::clicked, state_, &FriendlyErrorState::retry);
    row->addWidget(compactRetry_, 0, Qt::AlignVCenter);
    outer->addWidget(compactRow_);

    connect(state_, &FriendlyErrorState::changed, this, &FriendlyErrorView::refresh);
    followTextScale(this);
    // Both calls touch widgets of the full and the compact form, so they come after the last one
    // is created. refresh() also supplies the first texts, as the labels and link buttons start
    // empty.
    updateForm();
    refresh();
}

// Assigning the two callbacks emits no changed signal, so the Back link's visibility is brought up
// to date by hand.
void FriendlyErrorView::setNavigator(std::function<bool()> canGoBack, std::function<void()> goBack) {
    state_->canGoBack = std::move(canGoBack);
    state_->goBack = std::move(goBack);
    refresh();
}

// Writes the whole state out each time instead of tracking what changed, so it can be called at
// any moment after construction; both forms are updated, the hidden one too.
void FriendlyErrorView::refresh() {
    const FriendlyErrorState& s = *state_;
    title_->setText(s.title());
    subtitle_->setText(s.subtitle());
    retry_->setText(s.retryLabel());
    retry_->setBusy(s.retrying());
    // sizeHint() depends on the label, so the layout has to ask again when the text gets longer or
    // shorter.
    retry_->updateGeometry();
    back_->setText(s.backLabel());
    back_->setIconName(QStringLiteral("arrow_back"));
    back_->setVisible(s.showBackLink());
    details_->setText(s.detailsLabel());
    details_->setIconName(s.detailsOpen() ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
    detailsBox_->setVisible(s.detailsOpen());
    technical_->setText(s.technicalText());
    note_->setText(s.note());
    copy_->setIconName(s.copied() ? QStringLiteral("check_circle") : QStringLiteral("content_copy"));
    copy_->setColor(s.copied() ? std::optional<QColor>(kCopiedGreen) : std::nullopt);
    compactTitle_->setText(s.title());
    compactRetry_->setEnabled(!s.retrying());
    // At most two lines in the compact row.
    compactTitle_->setMaximumHeight(int(lineHeight(compactTitle_->font()) * 2 + 2));
}

void FriendlyErrorView::updateForm() {
    // One short side is enough: 300 x 200 is compact because 200 < 230, while exactly 240 x 230
    // still gets the full form.
    compact_ = height() < kCompactHeight || width() < kCompactWidth;
    scroll_->setVisible(!compact_);
    compactRow_->setVisible(compact_);
    // The member is a plain QWidget because Illustration is local to this source; the cast holds
    // as long as the constructor puts nothing else there. A view 300 px high gets the 72 px
    // picture.
    static_cast<Illustration*>(illustration_)->setSide(height() >= 380 ? 96 : 72);
}

void FriendlyErrorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateForm();
}

// Qt also sends show and hide events when an ancestor is shown or hidden, so the state learns of a
// covered-up page as well as of the panel's own hiding.
void FriendlyErrorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    state_->setShown(true);
}

void FriendlyErrorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    state_->setShown(false);
}

// ---- ErrorBoundary ----

ErrorBoundary::ErrorBoundary(QString screen, Builder build, QWidget* parent)
    : QWidget(parent), screen_(std::move(screen)), build_(std::move(build)) {
    // The layout must exist before tryBuild(), since success and failure both add their widget to
    // it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tryBuild();
}

ErrorBoundary::ErrorBoundary(QString screen, Builder build, std::exception_ptr failure, QWidget* parent)
    : QWidget(parent), screen_(std::move(screen)), build_(std::move(build)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    showFailure(ErrorInfo::fromException(failure), captureStack());
}

void ErrorBoundary::showFailure(const ErrorInfo& failure, const QString& stack) {
    // Reported before the check for a panel, so each failed retry is reported too, although the
    // panel keeps showing the error it was created with.
    ErrorReport::reportFramework(failure, stack, screen_);
    if (panel_) return;  // a failed retry: the same panel goes on counting
    panel_ = new FriendlyErrorView(failure, stack, this);
    // The result tells the state whether the retry produced a view.
    panel_->state().rebuild = [this] { return tryBuild(); };
    layout()->addWidget(panel_);
}

bool ErrorBoundary::tryBuild() {
    QWidget* built = nullptr;
    ErrorInfo failure;
    QString stack;
    try {
        built = build_ ? build_(this) : nullptr;
        // A missing builder or a null result is turned into an exception, so it takes the same
        // path as a build that throws.
        if (!built) throw std::runtime_error("the view was not built");
    } catch (...) {
        failure = ErrorInfo::fromException(std::current_exception());
        stack = captureStack();
    }
    if (!built) {
        // Handled after the catch block has ended; the error and the stack were saved in locals
        // for this.
        showFailure(failure, stack);
        return false;
    }
    content_ = built;
    layout()->addWidget(built);
    // On a retry the boundary is usually on screen already, and a child added to a visible parent
    // has to be shown explicitly.
    built->show();
    if (panel_) {
        panel_->hide();
        // A retry reaches this point from a call made by the panel's own state, so deleting the
        // panel at once would destroy objects still in use up the call stack. Hiding it first
        // clears the space for the new view immediately.
        panel_->deleteLater();
        panel_ = nullptr;
    }
    return true;
}

}  // namespace quilta
