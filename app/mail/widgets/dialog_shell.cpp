/*
 * Dresses a dialog by watching its events, without subclassing it. The shell is a child of the
 * dialog and its event filter: Show puts up the scrim, Hide removes it, Move and Resize make it
 * redraw the shadow, and Paint draws the card. The scrim is a child of the owner's window, not of
 * the dialog, so the shell has to delete it itself when the dialog goes.
 */
#include "mail/widgets/dialog_shell.h"

#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QDialog>

namespace lettra {

namespace {

const char* const kShellName = "lettra-dialog-shell";

// The dimmed cover over the window behind, with the dialog's shadow painted on it around where
// the dialog stands (drawn here, in the window, so it shows without a compositing desktop). It
// swallows clicks meant for what lies under it.
class DialogScrim : public QWidget {
public:
    DialogScrim(QWidget* window, QDialog* dialog) : QWidget(window), dialog_(dialog) {
        setObjectName(QStringLiteral("lettra-dialog-scrim"));
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
        // Watches the window so that the scrim still covers it after a resize.
        window->installEventFilter(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const bool dark = lettraTheme().tokens.dark;
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, dark ? 140 : 82));
        // The QPointer turns null if the dialog is destroyed first; then only the dimming is
        // drawn.
        if (!dialog_ || !dialog_->isVisible()) return;
        const QRectF card(mapFromGlobal(dialog_->geometry().topLeft()), dialog_->size());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const int steps = MailDialogShell::kShadow;
        // Filled rings go from the largest to the smallest and overlap, so the shadow darkens
        // towards the card. On a light theme alpha runs from 0 at i = 18 up to 18 at i = 1. The 4
        // px shift makes the shadow reach 14 px above the card and 22 px below.
        for (int i = steps; i > 0; --i) {
            const double k = double(steps - i + 1) / steps;
            p.setBrush(QColor(0, 0, 0, int((dark ? 30 : 18) * k * k)));
            const QRectF ring = card.adjusted(-i, -i + 4, i, i + 4);
            p.drawRoundedRect(ring, MailDialogShell::kRadius + i, MailDialogShell::kRadius + i);
        }
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

private:
    QPointer<QDialog> dialog_;
};

}  // namespace

MailDialogShell::MailDialogShell(QDialog* dialog) : QObject(dialog), dialog_(dialog) {
    setObjectName(QString::fromLatin1(kShellName));
    dialog->setWindowFlags(dialog->windowFlags() | Qt::FramelessWindowHint);
    dialog->installEventFilter(this);
    if (dialog->isVisible()) showScrim();
}

MailDialogShell::~MailDialogShell() { delete scrim_.data(); }

MailDialogShell* MailDialogShell::dress(QDialog* dialog) {
    if (!dialog) return nullptr;
    // A second call returns the shell already there, so the card is not painted twice.
    if (MailDialogShell* had = of(dialog)) return had;
    return new MailDialogShell(dialog);
}

MailDialogShell* MailDialogShell::of(const QDialog* dialog) {
    // Looks at direct children only, so the shell of a dialog nested inside this one is not
    // mistaken for its own.
    return dialog ? dialog->findChild<MailDialogShell*>(QString::fromLatin1(kShellName), Qt::FindDirectChildrenOnly) : nullptr;
}

QRect MailDialogShell::cardRect() const { return dialog_->rect(); }

void MailDialogShell::showScrim() {
    QWidget* owner = dialog_->parentWidget();
    // A dialog without a parent has no window to dim and gets the card alone.
    if (!owner) return;
    QWidget* window = owner->window();
    if (!scrim_) scrim_ = new DialogScrim(window, dialog_);
    scrim_->setGeometry(window->rect());
    scrim_->raise();
    scrim_->show();
}

// Deleting through the QPointer also clears it, so scrim() is null again and the next show builds
// a new cover.
void MailDialogShell::hideScrim() { delete scrim_.data(); }

void MailDialogShell::paintCard() {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(dialog_);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(dialog_->rect(), mailColor(t.surface));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(mailColor(t.dark ? t.border : t.divider), 1));
    // The half-pixel inset centres the 1 px pen on whole pixels, which keeps the straight edges
    // sharp.
    p.drawRoundedRect(QRectF(dialog_->rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

bool MailDialogShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched != dialog_) return false;
    switch (event->type()) {
    case QEvent::Paint:
        paintCard();
        break;
    case QEvent::Resize: {
        // Rounded corners without a compositing desktop: the window's own shape.
        QPainterPath path;
        path.addRoundedRect(QRectF(dialog_->rect()), kRadius, kRadius);
        dialog_->setMask(QRegion(path.toFillPolygon().toPolygon()));
        if (scrim_) scrim_->update();
        break;
    }
    case QEvent::Move:
        if (scrim_) scrim_->update();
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
    // False lets the dialog handle each event as usual, so its own painting lands on top of the
    // card.
    return false;
}

}  // namespace lettra
