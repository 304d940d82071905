#include "screens/site_flow/site_actions_bar.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "screens/shell/routes.h"
#include "screens/site_flow/site_flow_common.h"
#include "screens/site_flow/site_more_menu.h"
#include "screens/site_flow/site_sheets.h"
#include "widgets/controls.h"
#include "widgets/pill.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace quilta {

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
        connect(&cc_->contextConversations, &ObservableBase::changed, this, &SiteActionsBar::refresh);
    }
    refresh();
}

void SiteActionsBar::refresh() {
    std::optional<Conversation> next = cc_ ? cc_->conversation(conversationId_) : std::nullopt;
    const QList<SiteBarItem> items =
        next && showsSiteBar(*next) ? siteBarItems(*next, siteMyId()) : QList<SiteBarItem>();
    conversation_ = std::move(next);
    if (items.isEmpty()) hide();
    else if (parentWidget()) show();  // a bar without parent is not made a window of its own
    if (items == items_ && !items.isEmpty()) return;
    items_ = items;
    rebuild();
}

void SiteActionsBar::rebuild() {
    while (QLayoutItem* item = row_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    for (const SiteBarItem& item : items_) {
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
        auto* b = new KButton(item.label, item.primary ? KButton::Kind::Filled : KButton::Kind::Outlined, strip_);
        b->setObjectName(QStringLiteral("site-bar-") + item.id);
        b->setIconName(item.icon);
        b->setFont(uiFont(12, item.primary ? 600 : 500));
        b->setCursor(Qt::PointingHandCursor);
        const QString id = item.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { trigger(id); });
        row_->addWidget(b, 0, Qt::AlignVCenter);
    }
    row_->addStretch(1);
    const int h = items_.isEmpty() ? 0 : 48;
    setFixedHeight(h);
}

QStringList SiteActionsBar::itemIds() const {
    QStringList out;
    for (const SiteBarItem& i : items_) out << i.id;
    return out;
}

QAbstractButton* SiteActionsBar::button(const QString& id) const {
    return strip_->findChild<QAbstractButton*>(QStringLiteral("site-bar-") + id);
}

void SiteActionsBar::trigger(const QString& id) {
    if (!cc_ || !conversation_) return;
    const Conversation c = *conversation_;
    if (id == QLatin1String("assume")) {
        fireAndForget(cc_->siteAction(c.id(), QStringLiteral("assign_conversation")));
    } else if (id == QLatin1String("resolve")) {
        fireAndForget(cc_->siteAction(c.id(), QStringLiteral("resolve_conversation")));
    } else if (id == QLatin1String("reopen")) {
        fireAndForget(cc_->reopenSiteThread(c));
    } else if (id == QLatin1String("transfer")) {
        fireAndForget(showSiteTransfer(this, c, cc_));
    } else if (id == QLatin1String("more")) {
        QPointer<QWidget> page = parentWidget() ? parentWidget() : this;
        const SiteOpenConversation open = [page](qint64 cid) {
            if (page) Routes::openConversation(page, cid);
        };
        fireAndForget(showSiteMoreMenu(page, c, QPointer<QWidget>(button(id)), open, cc_));
    }
}

}  // namespace quilta
