/*
 * Draws a row of sign-in chips below a divider, and a separate text link for a forgotten password.
 * The row keeps the availability table, the busy flag and one callback per provider. A change of
 * availability, callback or language discards the chips and runs rebuild(), which picks a kind for
 * each provider and ends in setBusy(). A busy change alone keeps the chips and only switches their
 * hasAction flag. Painting, the cursor and the accessibility object read that flag, so a busy chip
 * looks normal but neither reacts to a press nor offers one.
 */
#include "social_row.h"

#include "login_texts.h"
#include "widgets/ui_style.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QAccessibleWidget>
#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

// Height of the chip body alone. With kBadgeRise on top the widget asks for 58 + 7 = 65, and its
// fixed vertical size policy holds it there.
constexpr int kChipMinHeight = 58;
constexpr int kBadgeRise = 7;   // the soon badge sits this far above the chip's top edge
constexpr int kChipGap = 8;
const QColor kInk(0x1E, 0x29, 0x3B);
const QColor kGreyText(0x94, 0xA3, 0xB8);
const QColor kLine(0xE2, 0xE8, 0xF0);

// Arc in radians, clockwise from the positive x axis (screen coordinates), as Qt's 1/16 degrees.
void strokeArc(QPainter& p, const QRectF& r, double start, double sweep, const QColor& color, double width) {
    // Flat caps end the stroke exactly at the given angles. Round or square caps would run on into
    // the neighbouring colour when arcs are joined into a ring.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    // Qt counts angles anticlockwise: negate both.
    p.drawArc(r, int(std::lround(-start * 180.0 / M_PI * 16)), int(std::lround(-sweep * 180.0 / M_PI * 16)));
}

void paintGoogle(QPainter& p, const QRectF& box) {
    const double s = box.width();
    const double r = s / 2;
    const double w = 0.42 * r;
    // The stroke is centred on the circle, so the circle is inset by half the stroke to keep its
    // outer edge inside the box. For a 20 box: r = 10, w = 4.2, side = 2 * (10 - 2.1) = 15.8,
    // which leaves 2.1 free on each side.
    const double side = 2 * (r - w / 2);
    const QRectF circle(box.left() + r - side / 2, box.top() + r - side / 2, side, side);
    // The negative sweeps run anticlockwise, and each arc starts about where the one before it
    // stops: red goes from -0.35 to -1.6, where yellow takes over. Blue ends at 1.52 - 1.2 = 0.32,
    // so the ring stays open on the right between 0.32 and -0.35, where the bar comes in.
    strokeArc(p, circle, -0.35, -1.25, QColor(0xEA, 0x43, 0x35), w);
    strokeArc(p, circle, -1.6, -1.55, QColor(0xFB, 0xBC, 0x05), w);
    strokeArc(p, circle, 3.12, -1.62, QColor(0x34, 0xA8, 0x53), w);
    strokeArc(p, circle, 1.52, -1.2, QColor(0x42, 0x85, 0xF4), w);
    p.setPen(QPen(QColor(0x42, 0x85, 0xF4), w, Qt::SolidLine, Qt::FlatCap));
    // The bar runs from the centre to the middle of the ring's stroke, not to the box edge: 20 -
    // 2.1 = 17.9 in a 20 box.
    p.drawLine(QPointF(box.left() + r, box.top() + r), QPointF(box.left() + s - w / 2, box.top() + r));
}

void paintDorvex(QPainter& p, const QRectF& box, const QColor& ink) {
    // A rounded tile with a bold "D" bowl and a short bar: the business platform's mark.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(box, 4, 4);
    QPainterPath bowl;
    // The offsets fit the 32 x 20 box that paintPlainIcon() passes. Inner is then 14 x 12, the top
    // line ends at 7 - 1 = 6 from its left, and the arc's 12 x 12 square starts at 14 - 12 - 2 =
    // 0, so its top point is also at 6. With other proportions the two points part and arcTo()
    // joins them with an extra straight line.
    const QRectF inner = box.adjusted(9, 4, -9, -4);
    bowl.moveTo(inner.left(), inner.top());
    bowl.lineTo(inner.center().x() - 1, inner.top());
    bowl.arcTo(QRectF(inner.left() + inner.width() - inner.height() - 2, inner.top(), inner.height(), inner.height()), 90, -180);
    bowl.lineTo(inner.left(), inner.bottom());
    bowl.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(bowl);
    // The bar takes the tile's colour, so it reads as a slot cut through the white shape.
    p.setBrush(ink);
    p.drawRect(QRectF(inner.left() + 3, inner.top() + 3, 2.5, inner.height() - 6));
}

void paintApple(QPainter& p, const QRectF& box, const QColor& ink) {
    // The shape is laid out in fractions of the largest centred square, so a box that is not
    // square does not distort it.
    const double s = std::min(box.width(), box.height());
    const QRectF b(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    QPainterPath body;
    body.addEllipse(QRectF(b.left() + s * 0.12, b.top() + s * 0.28, s * 0.42, s * 0.66));
    body.addEllipse(QRectF(b.left() + s * 0.46, b.top() + s * 0.28, s * 0.42, s * 0.66));
    // The two ellipses overlap between 0.46 and 0.54 of the width. The default odd-even rule would
    // leave that strip empty; winding fill counts it as inside, and simplified() then merges both
    // into one outline before the bite is cut out.
    body.setFillRule(Qt::WindingFill);
    QPainterPath bite;
    bite.addEllipse(QRectF(b.left() + s * 0.74, b.top() + s * 0.36, s * 0.26, s * 0.3));
    QPainterPath leaf;
    leaf.addEllipse(QRectF(b.left() + s * 0.48, b.top() + s * 0.02, s * 0.16, s * 0.26));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(body.simplified().subtracted(bite));
    p.drawPath(leaf);
}

void paintFacebook(QPainter& p, const QRectF& box) {
    const double s = std::min(box.width(), box.height());
    const QRectF c(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x18, 0x77, 0xF2));
    p.drawEllipse(c);
    p.setPen(Qt::white);
    QFont f = fixedFont(s * 0.78, 700);
    p.setFont(f);
    // Only the left and top edges move, so the centre of the text shifts by half of each amount:
    // for s = 22 that is 0.88 to the right and 1.32 down.
    p.drawText(c.adjusted(s * 0.08, s * 0.12, 0, 0), Qt::AlignCenter, QStringLiteral("f"));
}

// The area only sets the centre; each icon keeps its own fixed size and is neither scaled nor
// clipped. An area smaller than 32 x 22 can therefore be overdrawn. Google and Facebook keep their
// own colours and take no notice of the ink.
void paintPlainIcon(QPainter& p, const QRectF& area, VarenoLoginProvider provider, const QColor& ink) {
    switch (provider) {
    case VarenoLoginProvider::dorvex:
        paintDorvex(p, QRectF(area.center().x() - 16, area.center().y() - 10, 32, 20), ink);
        break;
    case VarenoLoginProvider::google:
        paintGoogle(p, QRectF(area.center().x() - 10, area.center().y() - 10, 20, 20));
        break;
    case VarenoLoginProvider::apple:
        paintApple(p, QRectF(area.center().x() - 11, area.center().y() - 11, 22, 22), ink);
        break;
    case VarenoLoginProvider::facebook:
        paintFacebook(p, QRectF(area.center().x() - 11, area.center().y() - 11, 22, 22));
        break;
    }
}

// The "or continue with" divider.
class OrDivider : public QWidget {
public:
    explicit OrDivider(QWidget* parent) : QWidget(parent) { setMinimumHeight(24); }
    QString text;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont f = uiFont(12);
        // Adds 12 of clear space on each side of the text. In a 300 wide row with text 100 wide,
        // tw is 124 and left is 88, so the lines run from 0 to 88 and from 212 to 300.
        const double tw = textWidth(f, text) + 24;
        const double y = height() / 2.0;
        p.setPen(QPen(kLine, 1));
        const double left = (width() - tw) / 2;
        // A text wider than the row makes left negative; the clamp then shrinks this line to a
        // point at the edge.
        p.drawLine(QPointF(0, y), QPointF(std::max(0.0, left), y));
        p.drawLine(QPointF(left + tw, y), QPointF(width(), y));
        p.setFont(f);
        p.setPen(QColor(0x64, 0x74, 0x8B));
        p.drawText(rect(), Qt::AlignCenter, text);
    }
};

}  // namespace

// The grey form is drawn into an image of its own first, because the colours are converted pixel
// by pixel and the fading must apply to the finished icon. Fading each shape separately would let
// the tile show through the shapes on top of it.
void paintProviderIcon(QPainter& painter, const QRectF& box, VarenoLoginProvider provider, const QColor& ink, bool grey) {
    if (!grey) {
        paintPlainIcon(painter, box, provider, ink);
        return;
    }
    // The image is made at the resolution of the target, so the grey icon is as sharp as a
    // directly painted one. A painter without a device counts as 1.0.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Size in device pixels: a 90 x 22 box at ratio 2 gives 180 x 44. Setting the ratio on the
    // image afterwards lets the painting code below keep using logical units.
    QImage img((box.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    img.fill(Qt::transparent);
    {
        // This painter lives in its own block so that it has finished with the image before the
        // pixels are changed directly.
        QPainter ip(&img);
        ip.setRenderHint(QPainter::Antialiasing);
        paintPlainIcon(ip, QRectF(QPointF(0, 0), box.size()), provider, ink);
    }
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = line[x];
            // Brightness weighted by how strongly the eye responds to each channel. The channels
            // are premultiplied, and as the weights add up to 1 the result cannot exceed alpha, so
            // the pixel stays valid in this format. An opaque kInk pixel (30, 41, 59) gives 6.4 +
            // 29.3 + 4.3, rounded to 40.
            const int l = int(std::lround(0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c)));
            line[x] = qRgba(l, l, l, qAlpha(c));
        }
    }
    painter.save();
    // Multiplying keeps an opacity the caller has already set; restore() brings it back
    // afterwards.
    painter.setOpacity(painter.opacity() * 0.55);
    painter.drawImage(box.topLeft(), img);
    painter.restore();
}

namespace {

// What assistive technology hears of a chip: a button only when available, enabled only when a
// tap also runs an action (not while the row is busy), named by its tooltip.
class LoginChipAccessible : public QAccessibleWidget {
public:
    // The role can be fixed here because a chip has no way to change between soon and available;
    // rebuild() makes a new chip instead.
    explicit LoginChipAccessible(VarenoLoginChip* chip)
        : QAccessibleWidget(chip, chip->isSoon() ? QAccessible::StaticText : QAccessible::Button) {}

    // Computed on each query from the chip itself, so it follows setHasAction() without a copy to
    // keep in step. A busy chip is still an enabled widget, so the base state alone would report
    // it as usable.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const bool acts = chip()->hasAction() && chip()->isEnabled();
        s.disabled = !acts;
        s.focusable = acts;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return chip()->toolTip();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return chip()->hasAction() && chip()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    // Tested again here because the row may have become busy since the client read the action
    // names. click() emits the same signal as a pointer tap, so both go through the handler
    // connected in rebuild().
    void doAction(const QString& name) override {
        if (name == pressAction() && chip()->hasAction() && chip()->isEnabled()) chip()->click();
    }

private:
    VarenoLoginChip* chip() const { return static_cast<VarenoLoginChip*>(widget()); }
};

// Qt asks factories for an object's class name and then for those of its base classes. Returning
// null for anything but the chip's own name leaves the other names to Qt's further lookup. The
// check also makes the cast in chip() valid.
QAccessibleInterface* loginChipAccessible(const QString& className, QObject* object) {
    auto* chip = qobject_cast<VarenoLoginChip*>(object);
    if (!chip || className != QLatin1String(VarenoLoginChip::staticMetaObject.className())) return nullptr;
    return new LoginChipAccessible(chip);
}

}  // namespace

VarenoLoginChip::VarenoLoginChip(VarenoLoginProvider provider, bool soon, QWidget* parent)
    : QAbstractButton(parent), provider_(provider), soon_(soon) {
    // A function-local static runs its initialiser once, with the first chip, so later chips do
    // not register the factory again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(loginChipAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    const VarenoLoginTexts texts = VarenoLoginTexts::of();
    // The texts are read only here and stay as they are for the chip's life. The row handles a
    // language change by building new chips.
    setText(texts.label(provider));
    setToolTip(soon ? texts.soonTitle() : texts.title(provider));
    setAccessibleName(toolTip());
    setObjectName(QStringLiteral("vareno-login-") + providerName(provider));
    setCursor(soon ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFocusPolicy(soon ? Qt::NoFocus : Qt::StrongFocus);
    // A disabled button emits no clicked signal, so rebuild() connects no handler to a soon chip.
    setEnabled(!soon);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Leaves the enabled state alone on purpose: disabling would change how the chip behaves as a
// widget, while this flag only governs the press look, the focus ring, the cursor and the offered
// action. It must be stored before the event below, since a client may query state() at once.
void VarenoLoginChip::setHasAction(bool on) {
    const bool changed = on != hasAction_;
    hasAction_ = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        // The event names the flags that changed, not their new values. Setting disabled here
        // means "disabled has changed", whichever way, and the client then reads the value from
        // state().
        state.disabled = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

QSize VarenoLoginChip::sizeHint() const { return {96, kChipMinHeight + kBadgeRise}; }
QSize VarenoLoginChip::minimumSizeHint() const { return {48, kChipMinHeight + kBadgeRise}; }

void VarenoLoginChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 wide border on whole pixels, and the top strip stays free
    // for the badge. A 96 x 65 widget gets a body of 95 x 57 starting at y = 7.5.
    const QRectF body = QRectF(rect()).adjusted(0.5, kBadgeRise + 0.5, -0.5, -0.5);
    QColor border = kLine;
    if (soon_) border.setAlphaF(0.6);
    p.setPen(QPen(border, 1));
    // The pressed colour also needs hasAction_, so a press during the busy time shows no reaction.
    p.setBrush(soon_ ? QColor(0xF1, 0xF5, 0xF9) : (isDown() && hasAction_ ? QColor(0xF8, 0xFA, 0xFC) : Qt::white));
    p.drawRoundedRect(body, 12, 12);

    const QRectF iconArea(body.left(), body.top() + 8, body.width(), 22);
    paintProviderIcon(p, iconArea, provider_, kInk, soon_);
    const QFont f = uiFont(12, 700);
    p.setFont(f);
    p.setPen(soon_ ? kGreyText : kInk);
    const QRectF labelBox(body.left() + 6, iconArea.bottom() + 4, body.width() - 12, lineHeight(f));
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignVCenter, elide(f, text(), labelBox.width()));

    if (soon_) {
        const QFont bf = uiFont(9, 700);
        const QString badge = VarenoLoginTexts::of().soon();
        const double bw = textWidth(bf, badge) + 12;
        const double bh = lineHeight(bf) + 4;
        // Starts kBadgeRise above the body, so the pill straddles the top border. Its width
        // follows the translated text, and it grows to the left from a point 4 inside the right
        // edge.
        const QRectF pill(body.right() - 4 - bw, body.top() - kBadgeRise, bw, bh);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x64, 0x74, 0x8B));
        p.drawRoundedRect(pill, bh / 2, bh / 2);
        p.setFont(bf);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, badge);
    }
    if (hasFocus() && hasAction_) {
        p.setPen(QPen(QColor(0x0D, 0x6E, 0xFD), 2));
        p.setBrush(Qt::NoBrush);
        // The 2 wide pen is centred 1 inside the body, so the ring covers the border and stays
        // within the widget. The radius drops from 12 to 11 to keep the corners parallel.
        p.drawRoundedRect(body.adjusted(1, 1, -1, -1), 11, 11);
    }
}

VarenoSocialRow::VarenoSocialRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("vareno-social-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    divider_ = new OrDivider(this);
    column->addWidget(divider_);
    // The chips get a parent of their own, which lets chips() find them as its direct children and
    // keeps the divider out of the search.
    chipBox_ = new QWidget(this);
    chipLayout_ = new QHBoxLayout(chipBox_);
    chipLayout_->setContentsMargins(0, 0, 0, 0);
    chipLayout_->setSpacing(kChipGap);
    column->addWidget(chipBox_);
    // Must come last, as it uses the divider, the box and the layout made above.
    rebuild();
}

void VarenoSocialRow::setProviders(const VarenoLoginProviders& providers) {
    // Unchanged values keep the existing chips, and with them the keyboard focus and a press in
    // progress. With no chips there is nothing to lose, so the rebuild goes ahead.
    if (providers == providers_ && !chips().isEmpty()) return;
    providers_ = providers;
    rebuild();
}

void VarenoSocialRow::setBusy(bool busy) {
    busy_ = busy;
    // A chip acts only if it is not soon, the row is not busy and a callback is stored.
    for (VarenoLoginChip* chip : chips()) chip->setHasAction(!chip->isSoon() && !busy_ && bool(taps_.value(chip->provider())));
}

void VarenoSocialRow::setOnTap(VarenoLoginProvider provider, Tap tap) {
    if (tap) taps_.insert(provider, std::move(tap));
    else taps_.remove(provider);
    rebuild();
}

// The order is that of creation, which in rebuild() follows kLoginProviders.
QList<VarenoLoginChip*> VarenoSocialRow::chips() const {
    return chipBox_->findChildren<VarenoLoginChip*>(QString(), Qt::FindDirectChildrenOnly);
}

void VarenoSocialRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The chips and the divider hold copies of the translated texts, so they have to be filled
    // again.
    if (event->type() == QEvent::LanguageChange) rebuild();
}

void VarenoSocialRow::rebuild() {
    for (VarenoLoginChip* chip : chips()) {
        chipLayout_->removeWidget(chip);
        // Deleted at once rather than with deleteLater(): a chip waiting for deletion would still
        // be a child of the box, and chips() would return it next to the new ones in the setBusy()
        // call below.
        delete chip;
    }
    static_cast<OrDivider*>(divider_)->text = VarenoLoginTexts::of().orText();
    int count = 0;
    for (VarenoLoginProvider provider : kLoginProviders) {
        const VarenoProviderState state = providers_[provider];
        VarenoLoginChip* chip = nullptr;
        // Being available wins over soon, but needs a callback too. A provider that is enabled and
        // soon but has no callback gets the soon chip; if it is only enabled, it gets none.
        if (state.enabled && taps_.contains(provider)) {
            chip = new VarenoLoginChip(provider, false, chipBox_);
            connect(chip, &QAbstractButton::clicked, this, [this, provider] {
                if (busy_) return;  // shown normally, does nothing while busy
                // Works on a copy, because the callback may call setOnTap() for its own provider,
                // which would destroy the stored function while it is running.
                const Tap tap = taps_.value(provider);
                if (tap) tap();
            });
        } else if (state.soon && provider != VarenoLoginProvider::dorvex) {
            chip = new VarenoLoginChip(provider, true, chipBox_);
        }
        if (!chip) continue;
        chipLayout_->addWidget(chip, 1);
        ++count;
    }
    // New chips start without an action, so the current busy flag and callbacks must be applied to
    // them here.
    setBusy(busy_);
    // With no chip the row takes no space at all.
    setVisible(count > 0);
    if (count == 0) setFixedHeight(0);
    else {
        // setFixedHeight(0) had set both the minimum and the maximum, so both have to be released
        // when chips return.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

VarenoForgotPasswordLink::VarenoForgotPasswordLink(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("vareno-forgot-password"));
    setText(VarenoLoginTexts::of().forgot());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The callback is looked up at the time of the click, so it can be set or replaced after
        // construction; without one a click does nothing.
        if (onTap_) onTap_();
    });
}

void VarenoForgotPasswordLink::setForeground(const QColor& color) {
    color_ = color;
    // Colour and alignment do not affect sizeHint(), so a repaint is enough and no new layout is
    // needed.
    update();
}

void VarenoForgotPasswordLink::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize VarenoForgotPasswordLink::sizeHint() const {
    return {int(textWidth(uiFont(13, 600), text())) + 16, std::max(32, int(lineHeight(uiFont(13, 600))) + 8)};
}

void VarenoForgotPasswordLink::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(uiFont(13, 600));
    p.setPen(color_);
    p.drawText(rect().adjusted(8, 0, -8, 0), int(alignment_ | Qt::AlignVCenter), text());
}

}  // namespace quilta
