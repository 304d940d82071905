#include "mail/widgets/dialog_shell.h"

#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLayout>

namespace lettra {

namespace {

const char* const kShellName = "lettra-dialog-shell";

// The dimmed cover: paints the scrim and swallows clicks meant for what lies under it.
class DialogScrim : public QWidget {
public:
    explicit DialogScrim(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("lettra-dialog-scrim"));
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        window->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, lettraTheme().tokens.dark ? 140 : 82));
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
};

}  // namespace

MailDialogShell::MailDialogShell(QDialog* dialog) : QObject(dialog), dialog_(dialog) {
    setObjectName(QString::fromLatin1(kShellName));
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    if (QLayout* lay = dialog->layout()) {
        const QMargins m = lay->contentsMargins();
        lay->setContentsMargins(m + QMargins(kShadow, kShadow, kShadow, kShadow));
    }
    dialog->installEventFilter(this);
    if (dialog->isVisible()) showScrim();
}

MailDialogShell::~MailDialogShell() { delete scrim_.data(); }

MailDialogShell* MailDialogShell::dress(QDialog* dialog) {
    if (!dialog) return nullptr;
    if (MailDialogShell* had = of(dialog)) return had;
    return new MailDialogShell(dialog);
}

MailDialogShell* MailDialogShell::of(const QDialog* dialog) {
    return dialog ? dialog->findChild<MailDialogShell*>(QString::fromLatin1(kShellName), Qt::FindDirectChildrenOnly) : nullptr;
}

QRect MailDialogShell::cardRect() const { return dialog_->rect().adjusted(kShadow, kShadow - 4, -kShadow, -kShadow - 4); }

void MailDialogShell::showScrim() {
    QWidget* owner = dialog_->parentWidget();
    if (!owner) return;
    QWidget* window = owner->window();
    if (!scrim_) scrim_ = new DialogScrim(window);
    scrim_->setGeometry(window->rect());
    scrim_->raise();
    scrim_->show();
}

void MailDialogShell::hideScrim() { delete scrim_.data(); }

void MailDialogShell::paintCard() {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(dialog_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(dialog_->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF card = cardRect();
    // The shadow: rings of falling strength, a little lower than the card.
    p.setPen(Qt::NoPen);
    const int steps = kShadow - 4;
    for (int i = steps; i > 0; --i) {
        const double k = double(steps - i + 1) / steps;
        p.setBrush(QColor(0, 0, 0, int((t.dark ? 26 : 14) * k * k)));
        const QRectF ring = card.adjusted(-i, -i + 4, i, i + 4);
        p.drawRoundedRect(ring, kRadius + i, kRadius + i);
    }
    p.setBrush(mailColor(t.surface));
    p.setPen(QPen(mailColor(t.dark ? t.border : t.divider), 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

bool MailDialogShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched != dialog_) return false;
    switch (event->type()) {
    case QEvent::Paint:
        paintCard();
        break;
    case QEvent::Show:
        showScrim();
        break;
    case QEvent::Hide:
        hideScrim();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace lettra
