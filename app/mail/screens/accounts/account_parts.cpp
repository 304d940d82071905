/*
 * Provides the scaffolding that account pages are built from: a bar over a scrolling column, a
 * confirmation that can be awaited, styled labels and boxes, and a way to close nested pages. A
 * page fills the column, and can empty it and fill it again without rebuilding the bar or the
 * scroll area. The styling helpers turn colour values into style sheet text through accCss. The
 * free functions keep no state between calls.
 */
#include "mail/screens/accounts/account_parts.h"

#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/screens/home_screen.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "mail/widgets/message_bar_view.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>

namespace lettra {

AccPage::AccPage(const QString& title, const QMargins& margins, QWidget* parent) : QWidget(parent) {
    auto* col = mailSurfaceColumn(this);
    QWidget* bar = pageBar(this, title);
    // The cast is unchecked: it relies on pageBar giving the bar a horizontal layout.
    bar_ = static_cast<QHBoxLayout*>(bar->layout());
    col->addWidget(bar);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("lettra-acc-body"));
    auto* outer = new QVBoxLayout(body_);
    outer->setContentsMargins(margins);
    outer->setSpacing(0);
    // The content column is nested and the stretch sits outside it, so clearColumn can take out
    // everything while the stretch still pushes new content to the top.
    column_ = new QVBoxLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    outer->addLayout(column_);
    outer->addStretch();
    scroll->setWidget(body_);
    col->addWidget(scroll, 1);
}

QWidget* AccPage::addBarAction(const QString& icon, const QString& tooltip, std::function<void()> onTap) {
    auto* b = new KIconButton(icon, tooltip, this);
    // Named after the icon, so two actions with the same icon share an object name.
    b->setObjectName(QStringLiteral("lettra-acc-bar-") + icon);
    connect(b, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
    bar_->addWidget(b);
    return b;
}

void AccPage::clearColumn() {
    // takeAt hands over the layout item but does not delete its widget, so both are released here.
    // Widgets go through deleteLater because the call may come from a signal of one of them.
    while (QLayoutItem* item = column_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* l = item->layout()) {
            // Deleting a layout leaves its widgets alive on the page, so those of a nested layout
            // are taken out first.
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
}

// The parameters are taken by value so that they live in the coroutine's frame and not in the
// caller's temporaries.
QCoro::Task<bool> askDanger(QWidget* parent, QString title, QString message, QString confirmLabel) {
    // Shared with the callback, which may outlive this coroutine; for the same reason the callback
    // reaches `flight`, a local, only through a guarded pointer.
    auto answer = std::make_shared<std::optional<bool>>();
    MailFlight flight;
    QPointer<MailFlight> f(&flight);
    MailConfirm::ask(parent, title, message, confirmLabel, true, [answer, f](bool ok) {
        *answer = ok;
        if (f && !f->done) {
            f->done = true;
            Q_EMIT f->finished();
        }
    });
    // If the answer came while the question was being opened, the signal has already fired and
    // waiting for it would never end.
    if (!flight.done) co_await qCoro(&flight, &MailFlight::finished);
    co_return answer->value_or(false);
}

// HexArgb keeps the alpha part, which a plain name() would drop.
QString accCss(quint32 argb) { return mailColor(argb).name(QColor::HexArgb); }

QLabel* accLabel(const QString& text, const QString& css, QWidget* parent, bool wrap) {
    auto* l = new QLabel(text, parent);
    // By default QLabel guesses the format, and text such as "<b>" would be taken as markup; here
    // it appears as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wrap);
    l->setStyleSheet(css);
    return l;
}

QWidget* accBox(const QString& name, quint32 fill, quint32 border, int radius, const QMargins& inner, QVBoxLayout** column) {
    auto* box = new QFrame;
    box->setObjectName(name);
    // The selector includes the name because QLabel is a QFrame too: a bare QFrame rule would also
    // frame the labels inside. The radius needs its own arg call, as the call with several
    // arguments takes strings only.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
                           .arg(name, accCss(fill), accCss(border))
                           .arg(radius));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(inner);
    col->setSpacing(0);
    if (column) *column = col;
    return box;
}

void makeOutlined(QAbstractButton* button) {
    const KTokens& t = lettraTheme().tokens;
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    // The rules address QPushButton, so another kind of button gets only the cursor and the
    // height. A radius of 18 is half the minimum height and gives round ends.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 18px;"
                                         " padding: 0 16px; font-size: 13.5px; font-weight: 600; } QPushButton:hover { background: %3; }")
                              .arg(accCss(t.accent), accCss(t.divider), accCss(t.highlight)));
}

void makeSecret(QLineEdit* field) {
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    field->setContextMenuPolicy(Qt::NoContextMenu);
}

void closeMailPagesToRoot(QWidget* from) {
    // All ancestors are collected before anything closes, because closing pages may delete widgets
    // along the chain, `from` included; guarded pointers then turn null.
    QList<QPointer<PageStack>> stacks;
    QPointer<HomeScreen> home;
    for (QWidget* p = from ? from->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* s = qobject_cast<PageStack*>(p)) stacks.append(s);
        if (auto* h = qobject_cast<HomeScreen*>(p); h && !home) home = h;
    }
    // Inner stacks go first, in the order the walk outwards met them, and the home screen's pages
    // last. A stack of depth 1 already shows its first page and is left alone.
    for (const QPointer<PageStack>& s : stacks)
        if (s && s->depth() > 1) s->pop(s->widget(1));
    while (home && home->pageDepth() > 1) home->popPage();
}

}  // namespace lettra
