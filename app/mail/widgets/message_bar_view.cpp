/*
 * Puts the current entry of the MailMessageBar singleton on screen, and asks yes-or-no questions
 * in a dialog. The bar view keeps no queue: its buttons call the singleton, whose changed signal
 * leads back to follow(), which refills the widgets and has place() set the geometry. place() also
 * runs when the parent resizes, seen through an event filter. The dialog works apart from that:
 * ask() builds it, notes it in a guarded static pointer and passes the result on when it finishes.
 */
#include "mail/widgets/message_bar_view.h"

#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/dialog_shell.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

MailMessageBarView::MailMessageBarView(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("lettra-message-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    text_ = new QLabel(this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    row->addWidget(text_, 1);
    action_ = new QPushButton(this);
    action_->setFlat(true);
    action_->setCursor(Qt::PointingHandCursor);
    row->addWidget(action_);
    // A bar that stays until answered can also be dismissed.
    auto* close = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("close")), this, 16, 32);
    close->setObjectName(QStringLiteral("lettra-message-bar-close"));
    close->setColor(QColor(Qt::white));
    row->addWidget(close);
    close_ = close;
    connect(action_, &QPushButton::clicked, this, [] { MailMessageBar::I().takeAction(); });
    connect(close, &QAbstractButton::clicked, this, [] { MailMessageBar::I().hideCurrent(); });
    connect(&MailMessageBar::I(), &MailMessageBar::changed, this, &MailMessageBarView::follow);
    // The bar sits in no layout of its parent, so it watches the parent's resizes itself. The
    // parent must not be null.
    parent->installEventFilter(this);
    // Picks up an entry that was already current before this view connected.
    follow();
}

// isVisibleTo() tells whether the bar itself is hidden, so the text is reported even while the
// parent's window is not on screen. A hidden bar keeps its old label text, hence the test.
QString MailMessageBarView::shownText() const { return isVisibleTo(parentWidget()) ? text_->text() : QString(); }

bool MailMessageBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QFrame::eventFilter(watched, event);
}

void MailMessageBarView::follow() {
    const std::optional<MailMessageBar::Bar>& bar = MailMessageBar::I().current();
    if (!bar) {
        hide();
        return;
    }
    text_->setText(bar->text);
    action_->setVisible(!bar->actionLabel.isEmpty());
    action_->setText(bar->actionLabel);
    // A duration of 0 means the entry has no time limit, so that is when the close button is
    // offered.
    close_->setVisible(bar->durationMs() == 0);
    setStyleSheet(QStringLiteral("#lettra-message-bar { background: %1; border-radius: 6px; }"
                                 "#lettra-message-bar QLabel { color: white; font-size: 14px; }"
                                 "#lettra-message-bar QPushButton { color: %2; border: none; font-weight: 600; padding: 6px 10px; }")
                      .arg(mailColor(bar->background()).name(), mailColor(MailColors::kSnackAction).name()));
    // place() reads sizeHint(), so the texts, the button visibility and the style sheet have to be
    // set before it.
    place();
    show();
    raise();
}

void MailMessageBarView::place() {
    QWidget* p = parentWidget();
    if (!p) return;
    const int w = qMin(p->width() - 24, 560);
    const int h = qMax(48, sizeHint().height());
    // Centred, 16 px above the bottom edge. In an 800 x 600 parent with a 48 px bar: w = min(776,
    // 560) = 560, x = 120, y = 536. A 400 px wide parent gives w = 376 and 12 px on each side.
    QRect r((p->width() - w) / 2, p->height() - h - 16, w, h);
    // Never over the control the user is working (a full-width Save button at the bottom, say):
    // the bar goes just above it, or below it when there is no room above.
    QWidget* focus = QApplication::focusWidget();
    // Only a visible control inside the same parent and outside the bar counts. One that takes a
    // third of the parent's height or more, such as a large text editor, is ignored, since
    // clearing it would carry the bar far from the bottom.
    if (focus && focus != this && !isAncestorOf(focus) && p->isAncestorOf(focus) && focus->isVisible() &&
        focus->height() < p->height() / 3) {
        const QRect control(focus->mapTo(p, QPoint(0, 0)), focus->size());
        if (r.intersects(control)) {
            // For a control whose top is at 540 and a 48 px bar, above = 540 - 48 - 8 = 484,
            // leaving 8 px between them. Below the control, the bar is held inside the parent's
            // bottom edge.
            const int above = control.top() - h - 8;
            r.moveTop(above >= 8 ? above : qMin(control.bottom() + 8, p->height() - h));
        }
    }
    setGeometry(r);
}

namespace {
// Holds the dialog opened last by ask(). The QPointer turns null when that dialog is deleted, so
// current() never returns a dangling pointer.
QPointer<MailConfirm>& mailConfirmOpen() {
    static QPointer<MailConfirm> open;
    return open;
}
}  // namespace

MailConfirm::MailConfirm(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel, bool danger)
    : QDialog(parent) {
    setObjectName(QStringLiteral("lettra-confirm"));
    setWindowTitle(title);
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 20, 24, 16);
    auto* head = new QLabel(title, this);
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    col->addWidget(head);
    auto* body = new QLabel(text, this);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(mailColor(t.muted).name()));
    col->addWidget(body);
    col->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Two text buttons; the confirming one is red for a dangerous question. Enter never confirms
    // a dangerous question: Cancel is its default button (Enter and Escape cancel). Elsewhere the
    // confirming button is the default.
    cancel_ = new QPushButton(L::t(QStringLiteral("cancel")), this);
    cancel_->setObjectName(QStringLiteral("lettra-confirm-cancel"));
    confirm_ = new QPushButton(confirmLabel, this);
    confirm_->setObjectName(QStringLiteral("lettra-confirm-ok"));
    const QString textButton = QStringLiteral("QPushButton { background: transparent; color: %1; border: none; border-radius: 8px;"
                                              " padding: 8px 12px; font-weight: 600; }"
                                              " QPushButton:hover, QPushButton:focus { background: %2; }");
    QColor hover = mailColor(t.accent);
    hover.setAlphaF(0.08);
    // HexArgb keeps the 8% alpha in the colour's name; a plain name() would drop it and paint the
    // hover in the full accent colour.
    cancel_->setStyleSheet(textButton.arg(mailColor(t.accent).name(), hover.name(QColor::HexArgb)));
    QColor ink = mailColor(danger ? MailColors::kError : t.accent);
    QColor inkHover = ink;
    inkHover.setAlphaF(0.08);
    confirm_->setStyleSheet(textButton.arg(ink.name(), inkHover.name(QColor::HexArgb)));
    cancel_->setCursor(Qt::PointingHandCursor);
    confirm_->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog are auto-default unless told otherwise, and such a button becomes
    // the default one on gaining focus. Switching this off keeps Enter on Cancel even when the
    // user tabs to a dangerous confirm button.
    confirm_->setAutoDefault(!danger);
    cancel_->setAutoDefault(danger);
    (danger ? cancel_ : confirm_)->setDefault(true);
    row->addWidget(cancel_);
    row->addWidget(confirm_);
    col->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    MailDialogShell::dress(this);
}

MailConfirm* MailConfirm::ask(QWidget* parent, const QString& title, const QString& text, const QString& confirmLabel,
                              bool danger, std::function<void(bool)> onAnswer) {
    auto* dlg = new MailConfirm(parent, title, text, confirmLabel, danger);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowModality(Qt::WindowModal);
    // finished comes for accepting and rejecting alike, so Cancel and Escape also reach the
    // callback, as false.
    connect(dlg, &QDialog::finished, dlg, [onAnswer](int result) {
        if (onAnswer) onAnswer(result == QDialog::Accepted);
    });
    mailConfirmOpen() = dlg;
    // open() returns at once, so ask() hands back the dialog before there is an answer. The dialog
    // deletes itself on closing; a caller that keeps the pointer longer needs a QPointer.
    dlg->open();
    return dlg;
}

MailConfirm* MailConfirm::current() { return mailConfirmOpen().data(); }

}  // namespace lettra
