/*
 * Paints the title and subtitle itself and positions child widgets around them: a leading control,
 * actions at the right and a component underneath. The leading control is either given by the page
 * or derived from a resolver that all bars share. refreshLeading decides which, rebuilds the
 * derived button and ends in place(), which sets the children's geometry. titleRect reads that
 * geometry back when painting, so whatever changes the children has to go through place() first.
 */
#include "widgets/app_bar.h"

#include "core/text/i18n.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

// One resolver for the whole program, created on first use. It starts as an empty function, which
// refreshLeading tests for before calling.
BarNavigationResolver& resolverSlot() {
    static BarNavigationResolver resolver;
    return resolver;
}

// The leading control is centred in this width: one 40 px wide starts at x = 8.
constexpr int kLeadingSlot = 56;
constexpr int kActionsEndGap = 6;

QFont titleFont() {
    const Theme& t = uiTheme();
    return uiFont(t.appBar.titleSize, t.appBar.titleWeight);
}

QFont subtitleFont() { return uiFont(12); }

}  // namespace

// Bars that already exist are not told; they use the new resolver at their next refreshLeading.
void setBarNavigationResolver(BarNavigationResolver resolver) { resolverSlot() = std::move(resolver); }

// The order is the priority. A bar in the side panel whose navigator can go back gets the back
// arrow, and the close button only once there is nothing left to pop.
BarLeading barLeadingFor(bool hasLeading, bool canPop, bool inSide, bool inPage) {
    if (hasLeading) return BarLeading::Given;
    if (canPop) return BarLeading::Back;
    if (inSide) return BarLeading::CloseSide;
    if (inPage) return BarLeading::BackToChats;
    return BarLeading::None;
}

int barTitleSpacing(BarLeading leading) { return leading == BarLeading::None ? 16 : 0; }

KAppBar::KAppBar(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
    setObjectName(QStringLiteral("app-bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(false);
    followTextScale(this);
    refreshLeading();
}

void KAppBar::setTitle(const QString& title) {
    title_ = title;
    update();
}

void KAppBar::setSubtitle(const QString& subtitle) {
    subtitle_ = subtitle;
    update();
}

// The bar becomes the action's parent. show() is needed because a child added to a visible parent
// stays hidden otherwise. Actions stand from left to right in the order they were added.
void KAppBar::addAction(QWidget* action) {
    if (!action) return;
    action->setParent(this);
    action->show();
    actions_.append(action);
    place();
}

// Takes over the widget and schedules the previous one for deletion. Passing null goes back to the
// derived control.
void KAppBar::setLeading(QWidget* leading) {
    if (leading_) leading_->deleteLater();
    leading_ = leading;
    if (leading) {
        leading->setParent(this);
        leading->show();
    }
    refreshLeading();
}

void KAppBar::setBottom(QWidget* bottom) {
    if (bottom_) bottom_->deleteLater();
    bottom_ = bottom;
    if (bottom) {
        bottom->setParent(this);
        bottom->show();
    }
    // The bottom component is part of the size hint, so the parent layout has to ask again.
    updateGeometry();
    place();
}

// The derived button keeps its own copy of the handler, so it has to be rebuilt to pick up the new
// one. The handler replaces both back actions but not the side panel's close.
void KAppBar::setOnBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    refreshLeading();
}

void KAppBar::refreshLeading() {
    BarNavigation nav;
    // A given control wins anyway, so the resolver is not asked then. With neither, nav keeps its
    // defaults and the kind becomes None.
    if (!leading_ && resolverSlot()) nav = resolverSlot()(this);
    leadingKind_ = barLeadingFor(leading_ != nullptr, nav.canPop, nav.inSide, nav.inPage);
    if (derived_) {
        // It may be the button whose click got us here: detach it now, delete it later.
        derived_->hide();
        derived_->setParent(nullptr);
        derived_->deleteLater();
        derived_ = nullptr;
    }
    // An empty `run` leaves a button that does nothing when clicked.
    auto makeButton = [this](const QString& icon, const QString& tip, std::function<void()> run) {
        auto* b = new IconBtn(icon, this);
        b->setObjectName(QStringLiteral("app-bar-leading"));
        b->setBoxSize(40);
        b->setIconPx(20);
        b->setColor(uiTheme().appBar.foreground);
        b->setToolTip(tip);
        connect(b, &QAbstractButton::clicked, this, [run = std::move(run)] {
            if (run) run();
        });
        b->show();
        derived_ = b;
    };
    switch (leadingKind_) {
    case BarLeading::Back:
        makeButton(QStringLiteral("arrow_back"), quilta::tr(QStringLiteral("Voltar"), QStringLiteral("戻る"), QStringLiteral("Back")),
                   onBack_ ? onBack_ : nav.pop);
        break;
    case BarLeading::CloseSide:
        makeButton(QStringLiteral("close"), quilta::tr(QStringLiteral("Fechar"), QStringLiteral("閉じる"), QStringLiteral("Close")),
                   nav.closeSide);
        break;
    case BarLeading::BackToChats:
        makeButton(QStringLiteral("arrow_back"),
                   quilta::tr(QStringLiteral("Voltar às conversas"), QStringLiteral("チャット一覧に戻る"), QStringLiteral("Back to chats")),
                   onBack_ ? onBack_ : nav.closePage);
        break;
    case BarLeading::Given:
    case BarLeading::None:
        break;
    }
    // The new button has no position until this runs.
    place();
}

// Asks for as much width as it can get. The height policy is Fixed, so the height here is the one
// used: a 40 px bottom component makes the bar 96 px high.
QSize KAppBar::sizeHint() const {
    const int bottom = bottom_ ? bottom_->sizeHint().height() : 0;
    return QSize(QWIDGETSIZE_MAX / 2, kHeight + bottom);
}

QSize KAppBar::minimumSizeHint() const {
    const int bottom = bottom_ ? bottom_->sizeHint().height() : 0;
    return QSize(120, kHeight + bottom);
}

// The space between the leading slot and the leftmost action, less an 8 px gap. In a 400 px bar
// with a back arrow and two 40 px actions, these sit at 314 and 354, so the title gets 250 px from
// x = 56. The width stops at 0 when the actions leave no room.
QRect KAppBar::titleRect() const {
    const bool hasLeading = leadingKind_ != BarLeading::None;
    const int left = hasLeading ? kLeadingSlot + titleSpacing() : titleSpacing();
    int right = width() - kActionsEndGap;
    for (const auto& a : actions_) {
        if (a) right = std::min(right, a->geometry().left());
    }
    return QRect(left, 0, std::max(0, right - left - 8), kHeight);
}

void KAppBar::place() {
    QWidget* lead = leading_ ? leading_.data() : derived_.data();
    if (lead) {
        const QSize s = lead->sizeHint();
        lead->setGeometry((kLeadingSlot - s.width()) / 2, (kHeight - s.height()) / 2, s.width(), s.height());
    }
    int x = width() - kActionsEndGap;
    // Runs from the last action to the first, each taking its width off the right edge. Actions
    // deleted elsewhere have become null and take no space.
    for (int i = int(actions_.size()) - 1; i >= 0; --i) {
        QWidget* a = actions_[i];
        if (!a) continue;
        const QSize s = a->sizeHint();
        x -= s.width();
        a->setGeometry(x, (kHeight - s.height()) / 2, s.width(), s.height());
    }
    if (bottom_) bottom_->setGeometry(0, kHeight, width(), bottom_->sizeHint().height());
    update();
}

void KAppBar::resizeEvent(QResizeEvent*) { place(); }

void KAppBar::showEvent(QShowEvent* event) {
    // The bar may have been built before it was put into its page, so the answer from the
    // constructor can be out of date.
    refreshLeading();
    QWidget::showEvent(event);
}

void KAppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const Theme& t = uiTheme();
    p.fillRect(rect(), t.appBar.background);
    // Drawn at the widget's lower edge, thus below the bottom component when there is one, not at
    // 56 px.
    p.fillRect(QRectF(0, height() - t.appBar.bottomLineWidth, width(), t.appBar.bottomLineWidth), t.appBar.bottomLine);

    const QRect box = titleRect();
    const QFont tf = titleFont();
    const QFont sf = subtitleFont();
    const bool hasSub = !subtitle_.isEmpty();
    const double th = lineHeight(tf);
    const double sh = hasSub ? lineHeight(sf) : 0;
    // Title and subtitle are centred as one block within the 56 px: lines of 20 and 16 px start at
    // y = 10.
    const double top = (kHeight - th - sh) / 2;
    p.setFont(tf);
    p.setPen(t.appBar.titleColor);
    p.drawText(QRectF(box.left(), top, box.width(), th), Qt::AlignLeft | Qt::AlignVCenter, elide(tf, title_, box.width()));
    if (hasSub) {
        p.setFont(sf);
        p.setPen(Tone::slate500);
        p.drawText(QRectF(box.left(), top + th, box.width(), sh), Qt::AlignLeft | Qt::AlignVCenter,
                   elide(sf, subtitle_, box.width()));
    }
}

// The page must not have a layout yet, as Qt keeps the first one. The colour is copied into the
// palette here and does not follow later theme changes by itself.
QVBoxLayout* pageColumn(QWidget* page) {
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, uiTheme().pageBackground);
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace quilta
