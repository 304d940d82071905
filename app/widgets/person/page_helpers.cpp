/*
 * Passes a titled yes/no question on to the shared confirm dialog and paints two small widgets by
 * hand, an error box and an action tile. Both widgets derive their size and drawing from the same
 * members, so the fonts and insets in the size methods have to agree with those in paintEvent. The
 * box's height depends on its width, which a layout learns through heightForWidth. The tile leaves
 * pressing and clicking to QAbstractButton and tracks only the hover itself.
 */
#include "widgets/person/page_helpers.h"

#include "widgets/dialogs.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

constexpr QColor kHelperBlue{0x0D, 0x6E, 0xFD};
constexpr QColor kHelperRed{0xDC, 0x26, 0x26};
constexpr QColor kHelperRedTint{0xFE, 0xF2, 0xF2};
constexpr QColor kHelperRedBorder{0xFE, 0xCA, 0xCA};
constexpr QColor kHelperRedText{0xB9, 0x1C, 0x1C};
constexpr QColor kHelperDarkBlue{0x0A, 0x58, 0xCA};
constexpr QColor kHelperBlueTint{0xEF, 0xF6, 0xFF};

}  // namespace

// ---- confirmAction ----------------------------------------------------------------------------

QCoro::Task<bool> confirmAction(QWidget* context, QString title, QString message, QString confirmLabel, bool danger) {
    // The strings are by-value parameters, so they live in the coroutine frame and stay valid
    // while the dialog is awaited, even if the caller passed temporaries.
    ConfirmOptions options;
    options.confirm = confirmLabel;
    options.danger = danger;
    options.title = title;
    co_return co_await confirmDialog(context, message, options);
}

// ---- ErrorBox ---------------------------------------------------------------------------------

ErrorBox::ErrorBox(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setObjectName(QStringLiteral("error-box"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Wraps the text in the width left by 12 px insets on both sides, then adds 8 px above and below:
// at width 320 the text gets 296 px, and a text 30 px high gives 46. The lower bound of 1 keeps
// the rectangle valid for widths of 24 or less.
int ErrorBox::heightForWidth(int width) const {
    const QFontMetricsF fm(uiFont(12));
    const QRectF box = fm.boundingRect(QRectF(0, 0, std::max(1, width - 24), 100000), Qt::TextWordWrap, text_);
    return int(std::ceil(box.height())) + 16;
}

QSize ErrorBox::sizeHint() const { return QSize(320, heightForWidth(320)); }
QSize ErrorBox::minimumSizeHint() const { return QSize(80, heightForWidth(std::max(80, width()))); }

void ErrorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so the half-pixel inset puts the border on whole pixels
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(kHelperRedBorder, 1));
    p.setBrush(kHelperRedTint);
    p.drawRoundedRect(box, 8, 8);
    p.setPen(kHelperRedText);
    p.setFont(uiFont(12));
    // Insets, font and wrapping repeat those of heightForWidth; changing them in one place only
    // would cut the text.
    p.drawText(QRectF(rect()).adjusted(12, 8, -12, -8), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text_);
}

// ---- QuickActionTile --------------------------------------------------------------------------

QuickActionTile::QuickActionTile(const QString& icon, const QString& label, std::function<void()> action, bool filled,
                                 bool danger, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), action_(std::move(action)), filled_(filled), danger_(danger) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    // Calling an empty std::function throws, hence the test.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

// A repaint is enough, as the size hint depends on the label alone.
void QuickActionTile::setIconName(const QString& icon) {
    icon_ = icon;
    update();
}

// Danger is tested before filled, here and in ground(). The order must stay the same in both, or a
// tile with both flags would mix the colours of two styles.
QColor QuickActionTile::foreground() const {
    if (danger_) return kHelperRed;
    if (filled_) return Qt::white;
    return kHelperDarkBlue;
}

QColor QuickActionTile::ground() const {
    if (danger_) return kHelperRedTint;
    if (filled_) return kHelperBlue;
    return kHelperBlueTint;
}

// A 40 px label would need 64 and gets the minimum of 72; a 100 px label gets 124.
QSize QuickActionTile::sizeHint() const {
    const QFontMetricsF fm(uiFont(11, 600));
    return QSize(std::max(72, int(std::ceil(fm.horizontalAdvance(text()))) + 24), 64);
}

QSize QuickActionTile::minimumSizeHint() const { return QSize(56, 64); }

void QuickActionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ground();
    // Pressing darkens more than hovering and wins when both apply.
    if ((hovered_ || isDown()) && action_) fill = fill.darker(isDown() ? 112 : 105);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 12, 12);
    if (hasFocus()) {
        p.setPen(QPen(kHelperBlue, 2));
        p.setBrush(Qt::NoBrush);
        // The 2 px pen reaches 1 px to each side of its path, so the inset keeps the focus ring
        // inside the tile.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
    const QColor fg = foreground();
    paintIcon(p, QRectF(0, 12, width(), 20), icon_, fg, 18);
    p.setPen(fg);
    p.setFont(uiFont(11, 600));
    const QFontMetricsF fm(p.font());
    const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(0, width() - 12));
    p.drawText(QRectF(6, 36, width() - 12, 18), Qt::AlignHCenter | Qt::AlignVCenter, shown);
}

void QuickActionTile::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void QuickActionTile::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace quilta
