/*
 * Lets the user mix a colour with three sliders for hue (0 to 360), saturation and value (both 0
 * to 1). The dialog's h_, s_, v_ and a_ hold the colour: a drag emits moved(), the dialog stores
 * the number, and redraw() pushes preview, gradients, positions and halo out to all sliders. Since
 * setValue() emits nothing, that push does not start another round. Alpha comes from the start
 * colour and has no slider.
 */
#include "mail/screens/account/color_dialog.h"

#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_style.h"

#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace lettra {

namespace {
// Tracks the dialog built last. The QPointer turns null when that dialog is destroyed, so
// current() then returns null and not a dangling pointer.
QPointer<ColorDialog>& openColorDialog() {
    static QPointer<ColorDialog> open;
    return open;
}
// Hue, saturation and value are clamped here, but alpha is passed on as it is and must already lie
// between 0 and 1.
QColor colorFromHsv(double h, double s, double v, double a = 1) {
    double hue = std::clamp(h, 0.0, 360.0) / 360.0;
    if (hue >= 1.0) hue = 0;  // 360° is red again
    return QColor::fromHsvF(float(hue), float(std::clamp(s, 0.0, 1.0)), float(std::clamp(v, 0.0, 1.0)), float(a));
}
}  // namespace

// ---- GradientSlider ----

GradientSlider::GradientSlider(const QString& letter, double maximum, QWidget* parent)
    : QWidget(parent), letter_(letter), maximum_(maximum) {
    setObjectName(QStringLiteral("lettra-colour-") + letter);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
}

void GradientSlider::setStops(const QList<QColor>& stops) {
    stops_ = stops;
    update();
}
void GradientSlider::setHalo(const QColor& colour) {
    halo_ = colour;
    update();
}
// Clamps and repaints without emitting moved(); redraw() relies on this when it sets the sliders.
void GradientSlider::setValue(double v) {
    value_ = std::clamp(v, 0.0, maximum_);
    update();
}

// The 12 px left free at each end keep the knob, radius 9, inside the widget at both extremes.
QRectF GradientSlider::track() const { return QRectF(12, 26, width() - 24, 8); }

void GradientSlider::follow(double x) {
    const QRectF t = track();
    // For the hue slider at width 324 the track is 300 wide, so x = 162 gives 150 / 300 * 360 =
    // 180. A pointer beyond the track gives a value out of range, which setValue() clamps before
    // it is emitted. A track without width gives 0.
    const double v = t.width() > 0 ? (x - t.left()) / t.width() * maximum_ : 0;
    setValue(v);
    Q_EMIT moved(value_);
}

void GradientSlider::mousePressEvent(QMouseEvent* e) { follow(e->position().x()); }
void GradientSlider::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) follow(e->position().x());
}

void GradientSlider::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(mailColor(t.muted));
    p.drawText(QRect(0, 0, width(), 18), Qt::AlignLeft | Qt::AlignVCenter, letter_);
    const QRectF tr = track();
    QLinearGradient g(tr.topLeft(), tr.topRight());
    // Spreads the stops evenly: seven hues sit at 0, 1/6 and so on up to 1. A single stop goes to
    // 0, which avoids a division by zero.
    for (int i = 0; i < stops_.size(); ++i) g.setColorAt(stops_.size() > 1 ? double(i) / (stops_.size() - 1) : 0, stops_.at(i));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(tr, 4, 4);
    const double x = tr.left() + tr.width() * (maximum_ > 0 ? value_ / maximum_ : 0);
    const QPointF c(x, tr.center().y());
    if (underMouse() && halo_.isValid()) {
        QColor h = halo_;
        h.setAlphaF(0.18f);
        p.setBrush(h);
        p.drawEllipse(c, 16, 16);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.drawEllipse(c, 9, 9);
}

// ---- ColorDialog ----

QString ColorDialog::hexOf(const QColor& c) {
    const int r = int(std::lround(c.redF() * 255.0));
    const int g = int(std::lround(c.greenF() * 255.0));
    const int b = int(std::lround(c.blueF() * 255.0));
    // Padding keeps six digits when red is 0 or small: pure blue is 255, "ff", and becomes
    // "#0000ff". Alpha is left out.
    return QLatin1Char('#') + QString::number(r * 65536 + g * 256 + b, 16).rightJustified(6, QLatin1Char('0'));
}

ColorDialog* ColorDialog::current() { return openColorDialog().data(); }

ColorDialog::ColorDialog(const QColor& start, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("lettra-colour-dialog"));
    // The dialog deletes itself once closed, so a caller has to read the colour while handling its
    // finished signal.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(L::t(QStringLiteral("app_accent_custom")));
    applyLettraStyle(this);
    const QColor hsv = start.toHsv();
    // Qt reports a hue of -1 for greys, which have none; the slider then starts at 0.
    h_ = hsv.hsvHueF() < 0 ? 0 : hsv.hsvHueF() * 360.0;
    s_ = hsv.hsvSaturationF();
    v_ = hsv.valueF();
    a_ = hsv.alphaF();
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(0);
    auto* title = new QLabel(L::t(QStringLiteral("app_accent_custom")), this);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    col->addWidget(title);
    col->addSpacing(14);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("lettra-colour-preview"));
    preview_->setFixedHeight(52);
    preview_->setAlignment(Qt::AlignCenter);
    col->addWidget(preview_);
    col->addSpacing(10);
    const QString letters[3] = {QStringLiteral("H"), QStringLiteral("S"), QStringLiteral("V")};
    const double maxima[3] = {360, 1, 1};
    for (int i = 0; i < 3; ++i) {
        sliders_[i] = new GradientSlider(letters[i], maxima[i], this);
        col->addWidget(sliders_[i]);
        connect(sliders_[i], &GradientSlider::moved, this, [this, i](double v) {
            if (i == 0) h_ = v;
            else if (i == 1) s_ = v;
            else v_ = v;
            // One component changes the gradients of other sliders too, so everything is refreshed
            // and not just the preview.
            redraw();
        });
    }
    col->addSpacing(14);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton(L::t(QStringLiteral("cancel")), this);
    cancel_->setFlat(true);
    cancel_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: %1; font-weight: 600; padding: 8px 14px; }")
                               .arg(mailColor(t.accent).name()));
    confirm_ = new QPushButton(L::t(QStringLiteral("confirm")), this);
    confirm_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    col->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    // The height is taken only now, when the layout holds all rows.
    resize(360, sizeHint().height());
    openColorDialog() = this;
    redraw();
}

QColor ColorDialog::colour() const { return colorFromHsv(h_, s_, v_, a_); }

void ColorDialog::setHsv(double h, double s, double v) {
    h_ = std::clamp(h, 0.0, 360.0);
    s_ = std::clamp(s, 0.0, 1.0);
    v_ = std::clamp(v, 0.0, 1.0);
    redraw();
}

void ColorDialog::redraw() {
    const QColor c = colour();
    const KTokens& t = lettraTheme().tokens;
    preview_->setText(hex());
    preview_->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 12px; color: white;"
                                           " font-weight: 700; letter-spacing: 0.5px; font-size: 15px;")
                                .arg(c.name(), mailColor(t.divider).name()));
    QList<QColor> hues;
    // Stops 60° apart, with red at both ends because the hue circle closes there.
    for (int d = 0; d <= 360; d += 60) hues << colorFromHsv(d == 360 ? 0 : d, 1, 1);
    sliders_[0]->setStops(hues);
    // These two bars show what moving their slider would give with the other components kept:
    // saturation runs from grey to full colour at the current value, value from black to the
    // brightest form of the current hue and saturation.
    sliders_[1]->setStops({colorFromHsv(h_, 0, v_), colorFromHsv(h_, 1, v_)});
    sliders_[2]->setStops({QColor(Qt::black), colorFromHsv(h_, s_, 1)});
    sliders_[0]->setValue(h_);
    sliders_[1]->setValue(s_);
    sliders_[2]->setValue(v_);
    for (GradientSlider* s : sliders_) s->setHalo(c);
}

}  // namespace lettra
