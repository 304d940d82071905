/*
 * Shows the actions available for one site conversation as a row of buttons that scrolls sideways
 * when space is short. Changes in either observed conversation store lead to refresh(), which
 * takes a new snapshot, works out the items and rebuilds the row when they differ. A click passes
 * the item's id to trigger(), which acts on that latest snapshot. With no items the bar is hidden
 * and has no height.
 */
#include "screens/site_flow/site_actions_bar.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "shell/routes.h"
#include "screens/site_flow/site_flow_common.h"
#include "screens/site_flow/site_more_menu.h"
#include "screens/site_flow/site_sheets.h"
#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace quilta {

namespace {

// One button of the bar: filled for the main action, outlined for the others; a 14 px icon and
// a 12 px label inside 12 px by 8 px of padding.
class SiteBarButton : public QAbstractButton {
public:
    SiteBarButton(const SiteBarItem& item, QWidget* parent) : QAbstractButton(parent), item_(item) {
        setText(item.label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
    }
    // Left padding, icon, gap, label and right padding: a 50 px label gives 12 + 14 + 6 + 50 + 12
    // = 94 px. paintEvent() uses the same offsets, so the two must change together.
    QSize sizeHint() const override {
        const QFontMetricsF fm(labelFont());
        return QSize(int(std::ceil(12 + 14 + 6 + fm.horizontalAdvance(text()) + 12)), int(std::ceil(fm.height() + 16)));
    }
    // Equal to the preferred size, so a narrow bar scrolls instead of squeezing the labels.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp and
        // inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = underMouse() && isEnabled();
        if (item_.primary) {
            p.setPen(Qt::NoPen);
            p.setBrush(hot ? Tone::accentStrong : Tone::accent);
        } else {
            p.setPen(QPen(Tone::slate300, 1));
            p.setBrush(hot ? Tone::slate50 : QColor(Qt::white));
        }
        p.drawRoundedRect(box, 8, 8);
        const QColor ink = item_.primary ? QColor(Qt::white) : Tone::slate700;
        paintIcon(p, QRectF(12, (height() - 14) / 2.0, 14, 14), item_.icon, ink, 14);
        p.setPen(ink);
        p.setFont(labelFont());
        // Starts after the padding, icon and gap (32 px) and runs to the right edge, so rounding
        // in the measured width does not cut the last letter.
        p.drawText(QRectF(12 + 14 + 6, 0, width() - 32, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    // Shared by measuring and painting; a different weight in one of them would make the label
    // miss its space.
    QFont labelFont() const { return uiFont(12, item_.primary ? 600 : 500); }
    SiteBarItem item_;
};

}  // namespace

SiteActionsBar::SiteActionsBar(qint64 conversationId, QWidget* parent, ChatController* engine)
    : QWidget(parent), cc_(&siteEngine(engine)), conversationId_(conversationId) {
    setObjectName(QStringLiteral("site-actions-bar"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QHBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Lets the strip grow to the bar's width when the buttons need less.
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { height: 4px; background: transparent; }"
        " QScrollBar::handle:horizontal { background: #CBD5E1; border-radius: 2px; }"
        " QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"));
    strip_ = new QWidget(scroll_);
    strip_->setAutoFillBackground(true);
    strip_->setPalette(pal);
    row_ = new QHBoxLayout(strip_);
    row_->setContentsMargins(12, 8, 12, 8);
    row_->setSpacing(6);
    scroll_->setWidget(strip_);
    column->addWidget(scroll_);
    if (cc_) {
        connect(&cc_->conversations, &ObservableBase::changed, this, &SiteActionsBar::refresh);
        connect(&cc_->contextStore().conversations, &ObservableBase::changed, this, &SiteActionsBar::refresh);
    }
    // Fills the bar at once instead of waiting for the first store change.
    refresh();
}

void SiteActionsBar::refresh() {
    std::optional<Conversation> next = cc_ ? cc_->conversation(conversationId_) : std::nullopt;
    // An unknown conversation, or one that has no site bar, gives an empty list.
    const QList<SiteBarItem> items =
        next && showsSiteBar(*next) ? siteBarItems(*next, siteMyId()) : QList<SiteBarItem>();
    // Moved only after the items are worked out from it, and stored even when they are unchanged,
    // because trigger() needs the newest conversation and not just the same buttons.
    conversation_ = std::move(next);
    if (items.isEmpty()) hide();
    else if (parentWidget()) show();  // a bar without parent is not made a window of its own
    // An equal list keeps the existing buttons, and with them hover and keyboard focus. An empty
    // list goes on regardless: items_ starts empty, and the first call must still reach rebuild()
    // to set the height to 0.
    if (items == items_ && !items.isEmpty()) return;
    items_ = items;
    rebuild();
}

void SiteActionsBar::rebuild() {
    // takeAt() hands over the layout item but not its widget, so both are disposed of here.
    // deleteLater() lets a button whose click led to this finish its signal first. The closing
    // stretch has no widget and is just deleted.
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const SiteBarItem& item : items_) {
        // The kind is information, not an action, so it becomes a pill with no click handler.
        if (item.id == QLatin1String("kind")) {
            PillSpec look;
            look.text = item.label;
            look.fg = QColor(0xB4, 0x53, 0x09);
            look.bg = QColor(0xFE, 0xF3, 0xC7);
            auto* pill = new Pill(look, strip_);
            pill->setObjectName(QStringLiteral("site-bar-kind"));
            row_->addWidget(pill, 0, Qt::AlignVCenter);
            continue;
        }
        auto* b = new SiteBarButton(item, strip_);
        b->setObjectName(QStringLiteral("site-bar-") + item.id);
        // Copied for the click handler, since the item belongs to a list that the next refresh()
        // may replace.
        const QString id = item.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { trigger(id); });
        row_->addWidget(b, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width so that the buttons stay at the left.
    row_->addStretch(1);
    const int h = items_.isEmpty() ? 0 : 46;
    setFixedHeight(h);
}

QStringList SiteActionsBar::itemIds() const {
    QStringList out;
    for (const SiteBarItem& i : items_) out << i.id;
    return out;
}

// Finds the button by the object name set in rebuild(); null when the row has none for that id.
QAbstractButton* SiteActionsBar::button(const QString& id) const {
    return strip_->findChild<QAbstractButton*>(QStringLiteral("site-bar-") + id);
}

void SiteActionsBar::trigger(const QString& id) {
    // Nothing can be triggered before a conversation has been found. An id that matches no branch
    // below is ignored.
    if (!cc_ || !conversation_) return;
    // A refresh() may replace conversation_ along the way, so one copy is used throughout.
    const Conversation c = *conversation_;
    if (id == QLatin1String("assume")) {
        fireAndForget(cc_->site().action(c.id(), QStringLiteral("assign_conversation")));
    } else if (id == QLatin1String("resolve")) {
        fireAndForget(cc_->site().action(c.id(), QStringLiteral("resolve_conversation")));
    } else if (id == QLatin1String("reopen")) {
        fireAndForget(cc_->site().reopenThread(c));
    } else if (id == QLatin1String("transfer")) {
        fireAndForget(showSiteTransfer(this, c, cc_));
    } else if (id == QLatin1String("more")) {
        // Prefers the parent as host for the menu, and watches it because it may be destroyed
        // while the menu is open.
        QPointer<QWidget> page = parentWidget() ? parentWidget() : this;
        const SiteOpenConversation open = [page](qint64 cid) {
            if (page) Routes::openConversation(page, cid);
        };
        // The button is passed as a guarded pointer because a rebuild() can delete it while the
        // menu is still in use.
        fireAndForget(showSiteMoreMenu(page, c, QPointer<QWidget>(button(id)), open, cc_));
    }
}

}  // namespace quilta
