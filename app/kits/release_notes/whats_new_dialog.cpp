/*
 * Flattens the notes of the given releases into one run of pages and shows them in a sliding pager
 * with dots, a counter and buttons. `index_` holds the current page: buttons, arrow keys, drags
 * and the sideways wheel change it through goTo(), which clamps it, moves the pager and the dots
 * and rewrites the texts. Pager and dots each keep a fractional position that an animation carries
 * towards that index. applyWindowSize() picks the layout and builds the pages on its first run and
 * again when wide and narrow swap. The result leaves once through finished(): the flag from
 * finishWithFlag(), or nothing from the destructor.
 */
#include "kits/release_notes/whats_new_dialog.h"

#include "core/base/fire_and_forget.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_controls.h"
#include "kits/release_notes/whats_new_image.h"
#include "kits/release_notes/whats_new_look.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta::whatsnew {

namespace {

constexpr int kWnSlideMs = 260;
constexpr int kWnDotsMs = 200;
constexpr double kWnDialogRadius = 20;

// Sets the colour on a copy of the label's own palette, so the other colour roles keep their
// values.
QLabel* wnLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// The title and text of a note in a box that scrolls when they are taller than `maxHeight`
// (0: no limit, the box takes what it is given).
class WnNoteText : public QScrollArea {
public:
    // A positive `maxHeight` gives the box a fixed policy whose height follows its width, so the
    // layout asks heightForWidth(). With 0 the box expands and takes the height of its row.
    WnNoteText(QWidget* content, int maxHeight, QWidget* parent) : QScrollArea(parent), maxHeight_(maxHeight) {
        setFrameShape(QFrame::NoFrame);
        // The content follows the viewport's width, so word-wrapped labels wrap there. Without
        // this they would keep their own width and be cut off, as the horizontal bar is off.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setWidget(content);
        content->setAutoFillBackground(false);  // setWidget turns it on; the dialog paints the surface
        setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        QSizePolicy sp(QSizePolicy::Expanding, maxHeight > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        sp.setHeightForWidth(maxHeight > 0);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return maxHeight_ > 0; }
    int heightForWidth(int w) const override {
        // Measured as if the scroll bar were there: a box a line too low would show it, and the
        // narrower text would then need yet another line.
        const int inner = std::max(1, w - verticalScrollBar()->sizeHint().width());
        // With a limit of 132, text that needs 90 gives a box of 90, and text that needs 200 gives
        // 132 and scrolls. Content without a layout is measured by its size hint.
        const int need = widget()->layout() ? widget()->layout()->totalHeightForWidth(inner) : widget()->sizeHint().height();
        return std::min(maxHeight_, need);
    }
    QSize sizeHint() const override {
        if (maxHeight_ <= 0) return QScrollArea::sizeHint();
        // The hint depends on the present width; 400 stands in while the box has none.
        return {200, heightForWidth(width() > 0 ? width() : 400)};
    }
    QSize minimumSizeHint() const override { return {40, maxHeight_ > 0 ? 20 : 0}; }

private:
    int maxHeight_;
};

}  // namespace

// ---- Layout -------------------------------------------------------------------------------------

WhatsNewDialogLayout WhatsNewDialogLayout::forWindow(const QSize& window) {
    const double w = window.width();
    const double h = window.height();
    WhatsNewDialogLayout l;
    // Both tests must hold. 1000 by 500 is wide (1000 > 650 and 500 < 560); 1000 by 700 passes the
    // first (1000 > 910) but is too high, so it is narrow.
    l.wide = w > 1.3 * h && h < 560;
    if (l.wide) {
        // The 24 is the vertical margin of 12 taken twice. A window 500 high gives 500 - 174 =
        // 326; below 294 the pager stays at 120 and above 534 at 360.
        l.pagerHeight = int(std::clamp(h - 24 - 150, 120.0, 360.0));
        l.maxWidth = 820;
        l.marginV = 12;
    } else {
        // A window 700 high gives 392. The limits take over below about 464 (260) and above about
        // 928 (520).
        l.pagerHeight = int(std::lround(std::clamp(0.56 * h, 260.0, 520.0)));
        l.maxWidth = 520;
        l.marginV = 24;
    }
    l.marginH = 18;
    return l;
}

// ---- The pager: pages side by side, one in view, sliding between them ---------------------------

class WhatsNewDialog::Pager : public QWidget {
public:
    explicit Pager(WhatsNewDialog* dialog) : QWidget(dialog), dialog_(dialog) { setObjectName(QStringLiteral("whats-new-pager")); }

    // Takes ownership of the new pages and deletes the old ones at once, so pointers to earlier
    // pages or their children are dead afterwards, and a page's own event handler must not lead
    // here.
    void setPages(QList<QWidget*> pages) {
        qDeleteAll(pages_);
        pages_ = std::move(pages);
        for (QWidget* p : pages_) p->setParent(this);
        // Needed even when the position has not changed: a child added to a visible parent stays
        // hidden until it is shown, and place() does that.
        place();
    }
    // An index outside the list gives null, which pageImage() and versionLabel() rely on.
    QWidget* page(int i) const { return i >= 0 && i < pages_.size() ? pages_.at(i) : nullptr; }

    // Starts from wherever `pos_` stands, so a slide cut short or a page let go in mid-drag
    // carries on from there without a jump.
    void slideTo(int index, bool animate) {
        if (anim_) anim_->stop();
        // While the pager is not on screen, as during construction, the position is set directly.
        if (!animate || !whatsNewAnimations() || !isVisible()) {
            pos_ = index;
            place();
            return;
        }
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(pos_);
        // The cast matters: QVariantAnimation interpolates between two values of the same type,
        // and the start value is a double.
        anim->setEndValue(double(index));
        anim->setDuration(kWnSlideMs);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            pos_ = v.toDouble();
            place();
        });
        anim_ = anim;
        // The animation deletes itself when it stops. `anim_` is a QPointer and turns null then,
        // so the check at the top of slideTo() does not meet a dangling pointer.
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    // A horizontal drag or a sideways wheel turns the page.
    void mousePressEvent(QMouseEvent* e) override {
        pressX_ = e->position().x();
        dragging_ = true;
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // The width check keeps the division below from dividing by zero.
        if (!dragging_ || width() <= 0) return;
        const double dx = e->position().x() - pressX_;
        // The drag is measured in page widths from the current page: on page 1 with a width of
        // 400, a drag of 100 to the left gives 1.25. The clamp lets the pages follow a quarter of
        // a width past either end, so three pages range from -0.25 to 2.25. `index_` does not
        // change until the release.
        pos_ = std::clamp(dialog_->currentIndex() - dx / width(), -0.25, pages_.size() - 0.75);
        place();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragging_) return;
        dragging_ = false;
        const double dx = e->position().x() - pressX_;
        const int current = dialog_->currentIndex();
        // More than a fifth of the width turns the page, which is over 80 pixels at a width of
        // 400. A shorter drag, or one past the first or last page, slides back to the current
        // page.
        if (dx < -width() * 0.2 && current + 1 < pages_.size()) dialog_->goTo(current + 1);
        else if (dx > width() * 0.2 && current > 0) dialog_->goTo(current - 1);
        else slideTo(current, true);
    }
    void wheelEvent(QWheelEvent* e) override {
        const int dx = e->angleDelta().x();
        // Qt reports 120 for a usual wheel notch, so less than half a notch sideways does not
        // count. A mostly vertical turn is ignored and passed on to the parent.
        if (std::abs(dx) < 60 || std::abs(dx) < std::abs(e->angleDelta().y())) return e->ignore();
        const int current = dialog_->currentIndex();
        if (dx < 0 && current + 1 < pages_.size()) dialog_->goTo(current + 1);
        else if (dx > 0 && current > 0) dialog_->goTo(current - 1);
        // Accepted at the first and last page too, so a sideways turn that leads nowhere does not
        // reach the parent.
        e->accept();
    }

private:
    // Lays the pages out side by side around `pos_`. With a width of 400 and `pos_` at 0.25, page
    // 0 sits at -100, page 1 at 300, and page 2, 1.75 pages away, is hidden.
    void place() {
        const int w = width();
        for (int i = 0; i < pages_.size(); ++i) {
            QWidget* p = pages_.at(i);
            const double offset = (i - pos_) * w;
            // The comparison is strict: at rest the neighbours are exactly 1.0 away and stay
            // hidden, which leaves the current page alone in view.
            const bool inView = std::abs(i - pos_) < 1.0;
            p->setGeometry(int(std::lround(offset)), 0, w, height());
            p->setVisible(inView);
        }
    }

    WhatsNewDialog* dialog_;
    QList<QWidget*> pages_;
    // Position in pages, fractional during a drag or a slide; 1.5 is halfway between pages 1 and
    // 2.
    double pos_ = 0;
    QPointer<QVariantAnimation> anim_;
    double pressX_ = 0;
    bool dragging_ = false;
};

// ---- The page dots ------------------------------------------------------------------------------

class WhatsNewDialog::Dots : public QWidget {
public:
    // The count is fixed for the life of the widget, so the pages must be known before the dots
    // are made.
    Dots(int count, QWidget* parent) : QWidget(parent), count_(count) {
        setObjectName(QStringLiteral("whats-new-dots"));
        setFixedSize(sizeHint());
    }
    // Three dots take 3 * 7 + 11 + 2 * 3 = 38: a base width of 7 each, 11 more for the current one
    // and gaps of 3. The 11 is shared between two neighbours during a slide, so the row keeps this
    // width throughout.
    QSize sizeHint() const override { return {count_ * 7 + 11 + std::max(0, count_ - 1) * 3, 7}; }

    void setCurrent(int index) {
        if (anim_) anim_->stop();
        // Read after the stop, so a quick second page turn goes on from the place the dots have
        // reached.
        const double from = pos_;
        if (!whatsNewAnimations()) {
            pos_ = index;
            update();
            return;
        }
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(from);
        anim->setEndValue(double(index));
        anim->setDuration(kWnDotsMs);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            pos_ = v.toDouble();
            update();
        });
        anim_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const WhatsNewLook look = whatsNewLook();
        double x = 0;
        for (int i = 0; i < count_; ++i) {
            // How much of the current dot this one is (1 at the current page).
            const double t = std::clamp(1.0 - std::abs(i - pos_), 0.0, 1.0);
            // At position 1.25 dot 1 has a share of 0.75 and is 15.25 wide, and dot 2 has 0.25 and
            // is 9.75 wide: together 25, the same as 18 + 7 at rest.
            const double w = 7 + 11 * t;
            QColor c = t >= 0.5 ? look.primary : look.outlineVariant;
            // Between the two ends the colour is mixed by the same share, so width and colour
            // change together. At exactly 0 or 1 the look's own colour is used unmixed.
            if (t > 0 && t < 1) {
                const QColor a = look.outlineVariant, b = look.primary;
                c = QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                                     a.blueF() + (b.blueF() - a.blueF()) * t);
            }
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(x, 0, w, 7), 4, 3.5);
            x += w + 3;
        }
    }

private:
    int count_;
    double pos_ = 0;
    QPointer<QVariantAnimation> anim_;
};

// ---- The dialog ---------------------------------------------------------------------------------

WhatsNewDialog::WhatsNewDialog(VarenoWhatsNew* controller, QList<WhatsNewRelease> releases, QString language, QWidget* parent)
    : QWidget(parent), controller_(controller), releases_(std::move(releases)), language_(std::move(language)), strings_(language_) {
    // `strings_` is built from the member `language_`, because the parameter has been moved out by
    // then. `language_` must therefore stay declared before `strings_`.
    setObjectName(QStringLiteral("whats-new-dialog"));
    // Leaves the corners outside the rounded outline of paintEvent() see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    // Releases with two notes and one note give {0,0}, {0,1}, {1,0}. A release without notes adds
    // no page. The list is complete before the dots and texts below read pageCount().
    for (int r = 0; r < releases_.size(); ++r)
        for (int i = 0; i < releases_.at(r).items.size(); ++i) pages_.append({r, i});

    const WhatsNewLook look = whatsNewLook();
    root_ = new QVBoxLayout(this);
    root_->setContentsMargins(0, 4, 0, 0);  // the primary bar is painted in the top 4 pixels
    root_->setSpacing(0);

    header_ = new QHBoxLayout;
    header_->setSpacing(0);
    auto* megaphone = new QLabel(this);
    megaphone->setObjectName(QStringLiteral("whats-new-megaphone"));
    {
        // The pixmap has device pixels, 52 by 52 at a ratio of 2, while the ratio set on it lets
        // the painting below work in units of 26.
        QPixmap pm(QSize(26, 26) * devicePixelRatioF());
        pm.setDevicePixelRatio(devicePixelRatioF());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paintWhatsNewIcon(p, QRectF(0, 0, 26, 26), QStringLiteral("campaign"), look.primary, 26);
        // Painting has to end before the pixmap is handed to the label.
        p.end();
        megaphone->setPixmap(pm);
        megaphone->setFixedSize(26, 26);
    }
    header_->addWidget(megaphone, 0, Qt::AlignVCenter);
    header_->addSpacing(10);
    title_ = wnLabel(QString(), WnType::titleLarge(), look.onSurface, this);
    title_->setObjectName(QStringLiteral("whats-new-title"));
    title_->setWordWrap(true);
    header_->addWidget(title_, 1, Qt::AlignVCenter);
    closeButton_ = new WhatsNewButton(WhatsNewButton::Kind::Icon, strings_.t(QStringLiteral("close")), this);
    closeButton_->setObjectName(QStringLiteral("whats-new-close"));
    closeButton_->setIconName(QStringLiteral("close"));
    closeButton_->setEdge(44);
    connect(closeButton_, &QAbstractButton::clicked, this, &WhatsNewDialog::finishWithFlag);
    header_->addWidget(closeButton_, 0, Qt::AlignVCenter);
    root_->addLayout(header_);

    pager_ = new Pager(this);
    root_->addWidget(pager_);

    dotsRow_ = new QWidget(this);
    auto* dotsLayout = new QHBoxLayout(dotsRow_);
    dotsLayout->setContentsMargins(0, 0, 0, 0);
    dotsLayout->setSpacing(8);
    dotsLayout->addStretch(1);
    dots_ = new Dots(pageCount(), dotsRow_);
    dotsLayout->addWidget(dots_, 0, Qt::AlignVCenter);
    counter_ = wnLabel(QString(), WnType::labelSmall(), look.muted, dotsRow_);
    counter_->setObjectName(QStringLiteral("whats-new-counter"));
    dotsLayout->addWidget(counter_, 0, Qt::AlignVCenter);
    dotsLayout->addStretch(1);
    // With one page there is nothing to count, so dots and counter go together.
    dotsRow_->setVisible(pageCount() > 1);
    root_->addWidget(dotsRow_);

    footer_ = new QHBoxLayout;
    footer_->setSpacing(0);
    dontShowBox_ = new WhatsNewCheckArea(strings_.t(QStringLiteral("dont_show")), this);
    dontShowBox_->setObjectName(QStringLiteral("whats-new-dont-show"));
    // Keeps the box's state in `dontShow_`, which finishWithFlag() sends.
    connect(dontShowBox_, &QAbstractButton::toggled, this, [this](bool on) { dontShow_ = on; });
    footer_->addWidget(dontShowBox_, 1);
    backButton_ = new WhatsNewButton(WhatsNewButton::Kind::Text, strings_.t(QStringLiteral("back")), this);
    backButton_->setObjectName(QStringLiteral("whats-new-back"));
    connect(backButton_, &QAbstractButton::clicked, this, &WhatsNewDialog::back);
    footer_->addWidget(backButton_);
    footer_->addSpacing(6);
    primaryButton_ = new WhatsNewButton(WhatsNewButton::Kind::Filled, QString(), this);
    primaryButton_->setObjectName(QStringLiteral("whats-new-primary"));
    // One button serves as Next and as the last page's button. The choice is made at the click
    // from `index_`, by the same test refresh() uses for the text. With no pages at all it
    // finishes.
    connect(primaryButton_, &QAbstractButton::clicked, this, [this] {
        if (index_ + 1 >= pageCount()) finishWithFlag();
        else next();
    });
    footer_->addWidget(primaryButton_);
    root_->addLayout(footer_);

    // Must come after the rows and the pager exist, since it sets their margins and height and
    // builds the pages. Without a parent a window of 1000 by 700 is assumed, which gives the
    // narrow layout with a pager of 392.
    applyWindowSize(parent && parent->window() ? parent->window()->size() : QSize(1000, 700));
    refresh();
}

// A dialog destroyed without finishWithFlag() still reports, with an empty result, so whoever
// waits for finished() is not left hanging. After finishWithFlag() nothing more is sent.
WhatsNewDialog::~WhatsNewDialog() {
    if (!finished_) {
        finished_ = true;
        emit finished(std::nullopt);
    }
}

// May be called again whenever the window's size changes. Margins and pager height are set on each
// call; the pages are rebuilt when the layout flips, as the two kinds arrange their widgets
// differently.
void WhatsNewDialog::applyWindowSize(const QSize& size) {
    const WhatsNewDialogLayout next = WhatsNewDialogLayout::forWindow(size);
    const bool rebuild = !built_ || next.wide != layout_.wide;
    // Stored before the pages are built, because buildPage() reads `layout_.wide`.
    layout_ = next;
    const bool wide = layout_.wide;
    header_->setContentsMargins(20, wide ? 6 : 14, 8, wide ? 2 : 6);
    root_->setSpacing(0);
    dotsRow_->setContentsMargins(0, wide ? 6 : 10, 0, 0);
    footer_->setContentsMargins(8, wide ? 0 : 4, 16, wide ? 6 : 12);
    // Puts back the full height that an earlier call for a lower window may have cut. The sum for
    // the other rows below subtracts this same height and would be wrong with a cut one.
    pager_->setFixedHeight(layout_.pagerHeight);
    if (rebuild) {
        built_ = true;
        buildPages();
    }
    // A window too low for the pager and the rest together: the pager gives up height (down to
    // 120) so that nothing overlaps.
    const int available = size.height() - 2 * layout_.marginV;
    const int chrome = root_->totalSizeHint().height() - layout_.pagerHeight;
    // A narrow window 400 high has 352 available and a pager of 260. If the other rows need 150,
    // that makes 410, so the pager drops to 352 - 150 = 202.
    if (chrome + layout_.pagerHeight > available) pager_->setFixedHeight(std::max(120, available - chrome));
}

// setFixedHeight() sets minimum and maximum alike, so the maximum gives the chosen height even
// before a layout pass has resized the pager.
int WhatsNewDialog::pagerHeight() const { return pager_->maximumHeight(); }

// Centres the dialog using the margins of the last applyWindowSize() call, which should have been
// made for the same size. In a window 1000 wide the narrow dialog takes 520 and starts at 240.
QRect WhatsNewDialog::placeIn(const QSize& size) const {
    const int w = std::max(120, std::min(layout_.maxWidth, size.width() - 2 * layout_.marginH));
    // The title wraps, so the height wanted is asked for the width just chosen.
    const int want = root_->hasHeightForWidth() ? root_->totalHeightForWidth(w) : root_->totalSizeHint().height();
    const int h = std::max(120, std::min(want, size.height() - 2 * layout_.marginV));
    return QRect((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

// Keeps the current page over a rebuild: the new pages are placed at `index_` without a slide.
void WhatsNewDialog::buildPages() {
    QList<QWidget*> pages;
    for (const Page& p : pages_) pages.append(buildPage(p));
    pager_->setPages(pages);
    pager_->slideTo(index_, false);
}

QWidget* WhatsNewDialog::buildPage(const Page& page) {
    const WhatsNewRelease& release = releases_.at(page.release);
    const WhatsNewItem& item = release.items.at(page.item);
    const WhatsNewLook look = whatsNewLook();
    // Has no parent until Pager::setPages() adopts it.
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("whats-new-page"));

    // `controller_` is a QPointer, so a controller that has gone leaves the page without a picture
    // source instead of a dangling call.
    const std::optional<QString> src = controller_ ? controller_->imageRef(item) : std::nullopt;
    auto* image = new WhatsNewImage(src, item.type, WhatsNewImage::Fit::Contain, strings_.t(QStringLiteral("image_offline")),
                                    std::nullopt, w);
    // pageImage() finds the view by this name, so both places must change together.
    image->setObjectName(QStringLiteral("whats-new-page-image"));
    image->setCornerRadius(14);
    // Without a source there is nothing to enlarge, so the view gets neither the hand cursor nor
    // the tap handler.
    if (src) {
        image->setCursor(Qt::PointingHandCursor);
        QPointer<WhatsNewDialog> self(this);
        const QString ref = *src;
        const WhatsNewType type = item.type;
        // Reference and type are captured by value, so the handler does not depend on the locals
        // of this method.
        connect(image, &WhatsNewImage::tapped, this, [this, ref, type] {
            fireAndForget(openWhatsNewPicture(this, ref, type, strings_.t(QStringLiteral("close")),
                                              strings_.t(QStringLiteral("image_offline"))));
        });
    }

    // The chip, with the version when the dialog shows several releases.
    auto* chipRow = new QHBoxLayout;
    // The row has no parent yet; one of the two branches below must add it to a layout. In the
    // wide layout it goes inside the scrolling box, in the narrow one it stays above it.
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(0);
    chipRow->addWidget(new WhatsNewTypeChip(item.type, strings_, w), 0, Qt::AlignVCenter);
    // With one release the dialog's title already names the version.
    if (releases_.size() > 1) {
        chipRow->addSpacing(8);
        QLabel* version = wnLabel(strings_.t(QStringLiteral("version"), {{QStringLiteral("v"), release.version}}),
                                  WnType::labelSmall(), look.muted, w);
        // versionLabel() looks this name up and returns an empty text when the label is missing.
        version->setObjectName(QStringLiteral("whats-new-page-version"));
        chipRow->addWidget(version, 0, Qt::AlignVCenter);
    }
    chipRow->addStretch(1);

    // The title (when there is one) and the text.
    auto* textContent = new QWidget;
    auto* textLayout = new QVBoxLayout(textContent);
    textLayout->setContentsMargins(0, 0, 4, 0);
    textLayout->setSpacing(0);
    if (layout_.wide) {
        textLayout->addLayout(chipRow);
        textLayout->addSpacing(8);
    }
    // A note without a title, or with one that resolves to an empty text, gets neither the label
    // nor the gap below it.
    const QString title = item.title ? item.title->resolve(language_) : QString();
    if (!title.isEmpty()) {
        QLabel* t = wnLabel(title, WnType::titleSmall(), look.onSurface, textContent);
        t->setObjectName(QStringLiteral("whats-new-page-title"));
        t->setWordWrap(true);
        textLayout->addWidget(t);
        textLayout->addSpacing(4);
    }
    QLabel* body = wnLabel(QString(), WnType::body(), look.onSurface, textContent);
    body->setObjectName(QStringLiteral("whats-new-page-text"));
    // Stated outright so that the label does not guess the format from the text.
    body->setTextFormat(Qt::RichText);
    // Set after the label exists, because the paragraph is built from the label's own font.
    body->setText(whatsNewParagraph(item.text.resolve(language_), 1.45, body->font()));
    body->setWordWrap(true);
    textLayout->addWidget(body);
    // Takes up spare height so that short text stays at the top of a taller box.
    textLayout->addStretch(1);

    if (layout_.wide) {
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(20, 0, 20, 0);
        row->setSpacing(16);
        // Picture and text share the width 11 to 9. In a dialog 820 wide, 764 is left after
        // margins and gap: about 420 for the picture and 344 for the text.
        row->addWidget(image, 11);
        row->addWidget(new WnNoteText(textContent, 0, w), 9);
    } else {
        auto* column = new QVBoxLayout(w);
        column->setContentsMargins(20, 0, 20, 0);
        column->setSpacing(0);
        column->addWidget(image, 1);
        column->addSpacing(12);
        column->addLayout(chipRow);
        column->addSpacing(8);
        // The text box stops at 132 and scrolls beyond that; the picture, as the stretching item,
        // gets the height left over.
        column->addWidget(new WnNoteText(textContent, 132, w));
    }
    return w;
}

// The view belongs to its page and is deleted when the pages are rebuilt, so the pointer should
// not be kept across applyWindowSize().
WhatsNewImage* WhatsNewDialog::pageImage(int index) const {
    QWidget* page = pager_->page(index);
    return page ? page->findChild<WhatsNewImage*>(QStringLiteral("whats-new-page-image")) : nullptr;
}

void WhatsNewDialog::refresh() {
    // With no pages the title falls back to the first release, so the dialog needs at least one
    // release even if it has no notes.
    const WhatsNewRelease& release = releases_.at(pages_.isEmpty() ? 0 : pages_.at(index_).release);
    title_->setText(strings_.t(QStringLiteral("title"), {{QStringLiteral("v"), release.version}}));
    counter_->setText(strings_.t(QStringLiteral("page"),
                                 {{QStringLiteral("i"), QString::number(index_ + 1)}, {QStringLiteral("n"), QString::number(pageCount())}}));
    backButton_->setVisible(index_ > 0);
    const bool last = index_ + 1 >= pageCount();
    primaryButton_->setText(strings_.t(last ? QStringLiteral("got_it") : QStringLiteral("next")));
    // The new text may need another width, so the footer has to measure the button again.
    primaryButton_->updateGeometry();
}

QString WhatsNewDialog::titleText() const { return title_->text(); }
QString WhatsNewDialog::counterText() const { return counter_->text(); }
// isHidden() asks for the widget's own setting. isVisible() would be false as long as the dialog
// itself is not on screen.
bool WhatsNewDialog::dotsShown() const { return !dotsRow_->isHidden(); }
bool WhatsNewDialog::backShown() const { return !backButton_->isHidden(); }
QString WhatsNewDialog::primaryText() const { return primaryButton_->text(); }

QString WhatsNewDialog::versionLabel(int index) const {
    QWidget* page = pager_->page(index);
    auto* label = page ? page->findChild<QLabel*>(QStringLiteral("whats-new-page-version")) : nullptr;
    return label ? label->text() : QString();
}

// Takes any index and clamps it: with three pages, 5 becomes 2. Does nothing when there are no
// pages.
void WhatsNewDialog::goTo(int index, bool animate) {
    if (pages_.isEmpty()) return;
    index = std::clamp(index, 0, pageCount() - 1);
    const bool changed = index != index_;
    index_ = index;
    // Runs even when the index is unchanged, which brings pager and dots back in line with it.
    pager_->slideTo(index_, animate);
    dots_->setCurrent(index_);
    refresh();
    // Sent last, so a receiver finds index and texts already up to date, and not sent when the
    // clamp left the index as it was.
    if (changed) emit pageChanged(index_);
}

// Relies on the clamp in goTo(), so a call on the last page stays there; back() does the same on
// the first.
void WhatsNewDialog::next() { goTo(index_ + 1); }

void WhatsNewDialog::back() { goTo(index_ - 1); }

// Reports the flag but neither hides nor deletes the dialog; that is up to the receiver. An
// unticked box gives false, which is different from the empty result of the destructor.
void WhatsNewDialog::finishWithFlag() {
    if (finished_) return;
    // Set before the signal, so that a receiver deleting the dialog or calling this again does not
    // cause a second one.
    finished_ = true;
    emit finished(dontShow_);
}

void WhatsNewDialog::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Right) next();
    else if (e->key() == Qt::Key_Left) back();
    else QWidget::keyPressEvent(e);
}

void WhatsNewDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const WhatsNewLook look = whatsNewLook();
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kWnDialogRadius, kWnDialogRadius);
    // The clip rounds the ends of the top bar along with the surface.
    p.setClipPath(outline);
    p.fillRect(rect(), look.surface);
    p.fillRect(QRect(0, 0, width(), 4), look.primary);
}

}  // namespace quilta::whatsnew
