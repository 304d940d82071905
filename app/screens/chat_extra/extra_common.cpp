#include "screens/chat_extra/extra_common.h"

#include "desktop/desktop_pane.h"
#include "screens/shell/desktop_pane_views.h"
#include "screens/shell/navigator.h"
#include "widgets/icons.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace quilta {

bool closePageWith(QWidget* page, const QVariant& result) {
    if (!page) return false;
    Navigator* nav = Navigator::of(page);
    if (nav && nav->depth() > 1 && nav->top() && (nav->top() == page || nav->top()->isAncestorOf(page)))
        return nav->maybePop(result);
    if (DesktopSideScope::inSide(page)) {
        DesktopPane::I().closeSide();
        return true;
    }
    return false;
}

void backToFirstRoute(QWidget* page) {
    const bool inSide = page && DesktopSideScope::inSide(page);
    if (Navigator* nav = page ? Navigator::of(page) : nullptr) nav->popToFirst();
    if (inSide) DesktopPane::I().closeSide();
    if (Navigator* root = Navigator::root()) root->popToFirst();
}

void clearExtraLayout(QLayout* layout) {
    if (!layout) return;
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) clearExtraLayout(inner);
        delete item;
    }
}

QLabel* extraLabel(const QString& text, const QFont& font, const QColor& color, const QString& key, bool wrap) {
    auto* label = new QLabel(text);
    if (!key.isEmpty()) label->setObjectName(key);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

CheckCircle::CheckCircle(bool checked, QWidget* parent) : QWidget(parent), checked_(checked) {
    setFixedSize(20, 20);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckCircle::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    update();
}

void CheckCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (checked_) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x0D6EFD));
        p.drawEllipse(box);
        paintIcon(p, box, QStringLiteral("check"), Qt::white, 14);
    } else {
        p.setPen(QPen(QColor(0xCBD5E1), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    }
}

}  // namespace quilta
