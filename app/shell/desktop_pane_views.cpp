/*
 * Hosts page and side-panel views inside navigators and paints the placeholder that asks the user
 * to pick a conversation. The views belong to page and panel records, not to the hosts: a host
 * wraps the view in scope widgets, and on its destruction hides the view and cuts the parent link,
 * so that the view survives. The scope widgets draw nothing; they are markers that code inside a
 * view finds by walking up its parents. When the width form changes, the page area builds new
 * wrapping around the same view.
 */
#include "shell/desktop_pane_views.h"

#include "core/text/i18n.h"
#include "shell/navigator.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// The button is returned without a parent, so the caller has to place it in a widget that takes
// ownership.
IconBtn* closePageBackButton(const QString& objectName, QColor color) {
    auto* back = new IconBtn(QStringLiteral("arrow_back"));
    back->setObjectName(objectName);
    back->setBoxSize(40);
    back->setIconPx(20);
    back->setColor(color);
    back->setToolTip(quilta::tr(QStringLiteral("Voltar"), QStringLiteral("戻る"), QStringLiteral("Back")));
    QObject::connect(back, &QAbstractButton::clicked, back, [] { DesktopPane::I().closePage(); });
    return back;
}

void syncClosePageBack(KAppBar* bar, std::optional<bool>& shownNarrow, const QString& objectName, QColor color) {
    const bool narrow = !DesktopPane::I().wide;
    // An empty optional equals neither true nor false, so the first call goes through and sets the
    // leading widget. Later calls act only on a change: empty, then false sets no button; false
    // again returns here; true builds the button.
    if (shownNarrow == narrow) return;
    shownNarrow = narrow;
    bar->setLeading(narrow ? closePageBackButton(objectName, color) : nullptr);
}

namespace {

void wrap(QWidget* marker, QWidget* child) {
    auto* layout = new QVBoxLayout(marker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // addWidget makes the marker the child's parent, which is what under() relies on. A null child
    // leaves an empty marker.
    if (child) layout->addWidget(child);
}

// The search starts at `context` itself, and a null context gives false. Marker needs Q_OBJECT,
// since qobject_cast goes by the meta-object.
template <class Marker>
bool under(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (qobject_cast<const Marker*>(w)) return true;
    }
    return false;
}

QString backToChats() {
    return tr(QStringLiteral("Voltar às conversas"), QStringLiteral("会話に戻る"), QStringLiteral("Back to chats"));
}

}  // namespace

DesktopPageScope::DesktopPageScope(QWidget* child, QWidget* parent) : QWidget(parent) { wrap(this, child); }
bool DesktopPageScope::inPage(const QWidget* context) { return under<DesktopPageScope>(context); }

DesktopSideScope::DesktopSideScope(QWidget* child, QWidget* parent) : QWidget(parent) { wrap(this, child); }
bool DesktopSideScope::inSide(const QWidget* context) { return under<DesktopSideScope>(context); }

MobilePageScope::MobilePageScope(QWidget* child, QWidget* parent) : QWidget(parent) { wrap(this, child); }
bool MobilePageScope::inPage(const QWidget* context) { return under<MobilePageScope>(context); }

DesktopPageArea::DesktopPageArea(PanePageRef page, bool wide, QWidget* parent)
    : QWidget(parent), page_(std::move(page)), wide_(wide) {
    setObjectName(QStringLiteral("desktop-page-area"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    nav_ = new Navigator(this);
    layout->addWidget(nav_);
    if (page_) page_->navigator = nav_;
    build();
}

// This body runs before QWidget's destructor deletes the children, so the view has left the tree
// by then.
DesktopPageArea::~DesktopPageArea() { releaseView(); }

void DesktopPageArea::releaseView() {
    // The page record keeps the view alive for its next showing.
    if (page_ && page_->view) {
        // A QWidget without a parent counts as a window of its own, so the view is hidden before
        // it is detached. The explicit hide also sticks: build() has to call show() after putting
        // the view into a new wrapper.
        page_->view->hide();
        page_->view->setParent(nullptr);
    }
}

void DesktopPageArea::setWide(bool wide) {
    if (wide == wide_) return;
    wide_ = wide;
    build();
}

void DesktopPageArea::build() {
    // The view leaves the old wrapper first, so whatever the navigator does with that wrapper
    // cannot take the view along.
    releaseView();
    nav_->popToFirst();
    // The old row belonged to the previous wrapper. The pointer stays null unless the narrow form
    // below creates a new row.
    backRow_ = nullptr;
    QWidget* view = page_ ? page_->view.data() : nullptr;
    QWidget* body = nullptr;
    // Three forms: wide gives the bare view in a column; narrow without an own header puts a back
    // row above the view; narrow with an own header, or with no page at all, gives a
    // MobilePageScope alone.
    if (wide_ || (page_ && !page_->ownHeader)) {
        body = new QWidget();
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (!wide_) {
            backRow_ = new QWidget(body);
            backRow_->setObjectName(QStringLiteral("back-to-chats-row"));
            auto* row = new QHBoxLayout(backRow_);
            row->setContentsMargins(8, 4, 8, 4);
            auto* back = new IconBtn(QStringLiteral("arrow_back"), backRow_);
            back->setObjectName(QStringLiteral("back-to-chats"));
            back->setToolTip(backToChats());
            connect(back, &IconBtn::clicked, this, [] { DesktopPane::I().closePage(); });
            row->addWidget(back);
            row->addStretch(1);
            column->addWidget(backRow_);
        }
        if (view) column->addWidget(view, 1);
    } else {
        body = new MobilePageScope(view);
    }
    if (view) view->show();
    // The outer scope is present in every form, so DesktopPageScope::inPage holds for the view
    // whether wide or narrow, while MobilePageScope::inPage holds only in the form without the
    // column.
    nav_->setFirst(new DesktopPageScope(body), page_ ? page_->key : QString());
}

void DesktopPageArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

DesktopSidePanel::DesktopSidePanel(SidePanelRef entry, QWidget* parent) : QWidget(parent), entry_(std::move(entry)) {
    setObjectName(QStringLiteral("desktop-side-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    nav_ = new Navigator(this);
    layout->addWidget(nav_);
    QWidget* view = entry_ ? entry_->view.data() : nullptr;
    if (view) view->show();
    nav_->setFirst(new DesktopSideScope(view), QStringLiteral("side-") + (entry_ ? entry_->key : QString()));
}

DesktopSidePanel::~DesktopSidePanel() {
    // Same duty as releaseView(): the view is taken out before the base destructor deletes the
    // remaining children.
    if (entry_ && entry_->view) {
        entry_->view->hide();
        entry_->view->setParent(nullptr);
    }
}

void DesktopSidePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Tone::slate200);
    p.drawLine(0, 0, 0, height());
}

DesktopEmptyPane::DesktopEmptyPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("desktop-empty-pane"));
    followTextScale(this);
}

void DesktopEmptyPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.fillRect(rect(), QColor(0xF8, 0xFA, 0xFC));
    // The local `width` hides QWidget::width(), hence this->width() here and below. The text keeps
    // 16 px at each side up to the cap: a pane of 300 gives 268, one of 1000 gives 384. At 32 or
    // less only the background is painted.
    const double width = std::min(384.0, double(this->width()) - 32);
    if (width <= 0) return;
    const QFont titleFont = uiFont(17, 700);
    const QFont hintFont = uiFont(14);
    const QString title = w(QStringLiteral("pick_conversation"));
    const QString hint = w(QStringLiteral("pick_conversation_hint"));
    // Measures with the same width and flags as the drawing below, so the text wraps at the same
    // places and the reserved height fits.
    auto heightOf = [width](const QFont& f, const QString& t) {
        return QFontMetricsF(f).boundingRect(QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, t).height();
    };
    const double titleH = heightOf(titleFont, title);
    const double hintH = heightOf(hintFont, hint);
    // Tile, gap, title, gap, hint, centred as one block. With a title of 22 and a hint of 20 the
    // total is 120; in a height of 600 the tile starts at 240, the title at 312 and the hint at
    // 340. The steps added to y below must match this sum.
    const double total = 56 + 16 + titleH + 6 + hintH;
    double y = (height() - total) / 2;
    const double left = (this->width() - width) / 2;
    const QRectF tile((this->width() - 56) / 2.0, y, 56, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(uiTheme().scheme.primary);
    p.drawRoundedRect(tile, 16, 16);
    p.setPen(Qt::white);
    p.setFont(fixedFont(26, 700));
    p.drawText(tile, Qt::AlignCenter, QStringLiteral("Q"));
    y += 56 + 16;
    p.setPen(Tone::ink);
    p.setFont(titleFont);
    p.drawText(QRectF(left, y, width, titleH), Qt::AlignHCenter | Qt::TextWordWrap, title);
    y += titleH + 6;
    p.setPen(Tone::slate500);
    p.setFont(hintFont);
    p.drawText(QRectF(left, y, width, hintH), Qt::AlignHCenter | Qt::TextWordWrap, hint);
}

}  // namespace quilta
