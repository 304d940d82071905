/*
 * Closes pages, empties layouts, draws an animated check mark and runs the confirmed removal of a
 * group. Closing first looks at the page's navigator and then at the desktop side panel, since a
 * page can be shown in either. The removal coroutine asks through confirmGroupRemoval(), looks
 * again at what may have vanished during the dialog, and returns an exception as data instead of
 * throwing it.
 */
#include "screens/chat_extra/extra_common.h"

#include "desktop/desktop_pane.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/conversation_ops.h"
#include "core/text/i18n.h"
#include "widgets/icons.h"
#include "widgets/person/page_helpers.h"

#include <QtCore/QPropertyAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace quilta {

bool closePageWith(QWidget* page, const QVariant& result) {
    if (!page) return false;
    Navigator* nav = Navigator::of(page);
    // Pops only when page is the top route or lies inside it, and never the first route, as depth
    // must exceed 1. A page covered by another one is therefore not closed by popping the wrong
    // route.
    if (nav && nav->depth() > 1 && nav->top() && (nav->top() == page || nav->top()->isAncestorOf(page)))
        return nav->maybePop(result);
    if (DesktopSideScope::inSide(page)) {
        DesktopPane::I().closeSide();
        return true;
    }
    return false;
}

void backToFirstRoute(QWidget* page) {
    // Read before popToFirst(), which may destroy page; from then on only this flag is used.
    const bool inSide = page && DesktopSideScope::inSide(page);
    if (Navigator* nav = page ? Navigator::of(page) : nullptr) nav->popToFirst();
    if (inSide) DesktopPane::I().closeSide();
    if (Navigator* root = Navigator::root()) root->popToFirst();
}

// Takes items from the front until none is left, so the layout can be refilled straight away.
void clearExtraLayout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // deleteLater() acts only when control returns to the event loop; without hide() the
            // old widget would stay visible over the new content until then.
            w->hide();
            w->deleteLater();
        }
        // A nested layout is its own item, so it must be emptied before the delete below destroys
        // it.
        if (QLayout* inner = item->layout()) clearExtraLayout(inner);
        delete item;
    }
}

CheckCircle::CheckCircle(bool checked, QWidget* parent) : QWidget(parent), checked_(checked), fill_(checked ? 1 : 0) {
    setFixedSize(20, 20);
    // Clicks pass through to the widget beneath, so the mark does not swallow a tap meant for its
    // row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckCircle::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    if (!fade_) {
        fade_ = new QPropertyAnimation(this, "fill", this);
        fade_->setDuration(120);
        fade_->setEasingCurve(QEasingCurve::OutCubic);
    }
    fade_->stop();
    // Starts from the fill now shown, not from 0 or 1. Unchecking at 0.4 fades from 0.4 to 0
    // without a jump.
    fade_->setStartValue(fill_);
    fade_->setEndValue(checked ? 1.0 : 0.0);
    fade_->start();
}

void CheckCircle::setFill(qreal fill) {
    fill_ = qBound<qreal>(0, fill, 1);
    update();
}

// Draws both states with opposite opacity: at fill 0.3 the ring has 0.7 and the disc 0.3. At
// either end just one is painted.
void CheckCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (fill_ < 1) {
        p.setOpacity(1 - fill_);
        p.setPen(QPen(QColor(0xCBD5E1), 2));
        p.setBrush(Qt::NoBrush);
        // The 2-px pen is centred on the outline and reaches 1 px outwards, so insetting the ring
        // by 1 px gives it the same 18-px outer size as the disc.
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    }
    if (fill_ > 0) {
        p.setOpacity(fill_);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0D6EFD));
        p.drawEllipse(box);
        paintIcon(p, box, QStringLiteral("check"), Qt::white, 14);
    }
}

QCoro::Task<bool> confirmGroupRemoval(QWidget* context, bool deleting) {
    const QString title = deleting ? quilta::tr("Excluir grupo", "グループを削除", "Delete group")
                                   : quilta::tr("Sair do grupo", "グループを退出", "Leave group");
    const QString message =
        deleting ? quilta::tr("Excluir o grupo para todos? Esta ação não pode ser desfeita.",
                              "全員のためにグループを削除しますか？この操作は取り消せません。",
                              "Delete the group for everyone? This cannot be undone.")
                 : quilta::tr("Tem certeza que deseja sair deste grupo?", "このグループから退出しますか？",
                              "Are you sure you want to leave this group?");
    const bool yes = co_await confirmAction(context, title, message, title, true);
    co_return yes;
}

QCoro::Task<GroupRemoval> confirmAndRemoveGroup(QWidget* context, ChatController* engine, qint64 conversationId,
                                                bool deleting, std::function<bool()> start) {
    QPointer<QWidget> alive(context);
    QPointer<ChatController> controller(engine);
    const bool yes = co_await confirmGroupRemoval(context, deleting);
    GroupRemoval done;
    // The dialog may outlast the screen or the engine, so both are checked again. start() stands
    // last and runs only when the other tests pass; a "no" never reaches it, and asked stays
    // false.
    if (!alive || !yes || !controller || !start()) co_return done;
    done.asked = true;
    try {
        if (deleting) co_await controller->ops().deleteGroup(conversationId);
        else co_await controller->ops().leaveGroup(conversationId);
    } catch (...) {
        // Kept for the caller, who sees asked true with failure set when the operation was sent
        // but did not succeed.
        done.failure = std::current_exception();
    }
    co_return done;
}

}  // namespace quilta
