/*
 * Draws the scheduled-sends page from its state object and keeps no copy of the data itself. The
 * constructor builds the fixed frame, hands the state two dialogs to ask with, then draws once and
 * starts the first load. From then on each change signal of the state runs follow(), which picks
 * one of four bodies and, for a list, throws the old cards away and builds new ones. A card's
 * buttons call the state, whose next signal redraws the page, so control runs in a circle: click,
 * state, signal, new cards.
 */
#include "mail/screens/scheduled/scheduled_screen.h"

#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/schedule_dialog.h"
#include "mail/screens/folders/page_parts.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_list_page.h"
#include "mail/widgets/message_bar_view.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// Plain text format matters here: previews and recipients come from mails, and a label left to
// guess could render their angle brackets as markup.
QLabel* schedText(const QString& text, qreal px, int weight, quint32 colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(pageFont(px, weight));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(colour).name()));
    return l;
}

// A one-line text that ends in "…" when its column is too narrow for it.
class SchedElidedLabel : public QLabel {
public:
    // The full text is kept apart in full_ because text() holds the shortened version after a
    // narrow resize. The accessible name keeps the full text too.
    explicit SchedElidedLabel(const QString& full, QWidget* parent = nullptr) : QLabel(full, parent), full_(full) {
        setTextFormat(Qt::PlainText);
        setAccessibleName(full);
    }
    // Measured on full_, not on text(): a label already cut would otherwise ask for its cut width
    // and never grow back when the window widens.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()}; }
    // A plain label refuses to get narrower than its text; the 40 pixel minimum lets the layout
    // squeeze it so that resizeEvent() can cut the text.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width());
        // setText() asks the layout for another pass, so it is called only when the cut really
        // changes the text.
        if (shown != text()) setText(shown);
    }

private:
    QString full_;
};

QLabel* schedIcon(const QString& icon, int size, quint32 colour, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(QPixmap::fromImage(KIcon::image(icon, size, mailColor(colour), parent->devicePixelRatioF())));
    return l;
}

// With `filled` set, `colour` is ignored: icon and text are white on the accent colour. The 18
// pixel corner radius is half the minimum height of 36, which gives such a button round ends at
// that height.
QPushButton* schedButton(const QString& icon, const QString& text, quint32 colour, bool filled, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* b = new QPushButton(text, parent);
    const quint32 ink = filled ? 0xFFFFFFFF : colour;
    b->setIcon(KIcon::icon(icon, 18, mailColor(ink)));
    b->setIconSize(QSize(18, 18));
    b->setFont(pageFont(13.5, QFont::Medium));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    if (filled)
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px; padding: 0 16px; }"
                                        "QPushButton:disabled { background: %2; }")
                             .arg(mailColor(t.accent).name(), mailColor(t.border).name()));
    else
        b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; padding: 0 10px; }"
                                        "QPushButton:disabled { color: %2; }")
                             .arg(mailColor(colour).name(), mailColor(t.muted).name()));
    return b;
}

// A card: a rounded panel with a thin border.
class SchedCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // The base class is not called, so this is all that is painted. A 1 pixel pen is centred on
    // its path, hence the half pixel inset: on a card 300 wide the path runs from 0.5 to 299.5 and
    // the stroke fills 0 to 1 and 299 to 300 exactly, neither clipped nor blurred.
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(mailColor(t.divider), 1));
        p.setBrush(mailColor(t.surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

}  // namespace

// The state is created as a child of the page and goes away with it, so the raw pointer needs no
// delete.
ScheduledScreen::ScheduledScreen(QWidget* parent) : QWidget(parent), state_(new ScheduledState(AppState::instance(), this)) {
    setObjectName(QStringLiteral("lettra-scheduled"));
    const KTokens& t = lettraTheme().tokens;
    // A plain widget paints its palette's Window colour only with auto-fill on, so the two
    // settings belong together.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, mailColor(t.background));
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new PageBar(QStringLiteral("lettra-scheduled"), L::t(QStringLiteral("back")), this);
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, mailColor(t.surface));
    bar->setPalette(bp);
    connect(bar->back(), &QAbstractButton::clicked, this, &ScheduledScreen::closed);
    bar->addTitle(L::t(QStringLiteral("sch_page_title")));
    connect(bar->addAction(QStringLiteral("refresh"), L::t(QStringLiteral("app_retry")), QStringLiteral("lettra-scheduled-refresh")),
            &QAbstractButton::clicked, this, [this] { ScheduledState::spawn(state_->load()); });
    col->addWidget(bar);
    col->addWidget(pageLine(this));

    body_ = new MailListPage(this);
    auto* empty = new KEmpty(QStringLiteral("clock"), L::t(QStringLiteral("sch_empty")), {}, nullptr, body_);
    empty->setObjectName(QStringLiteral("lettra-sch-empty"));
    body_->setEmpty(empty);
    QScrollArea* scroll = mailScrollList(QStringLiteral("lettra-sch-list"), t.background, body_);
    // The cards are laid out in the scroll area's inner widget, which is also their parent.
    listBody_ = scroll->widget();
    list_ = new QVBoxLayout(listBody_);
    list_->setContentsMargins(16, 16, 16, 24);
    list_->setSpacing(10);
    body_->setContent(scroll);
    col->addWidget(body_, 1);

    // The hooks are stored in the state, so they hold a guarded pointer to the page. If the page
    // is gone they return without calling `answer`, and the state then sends no request.
    QPointer<ScheduledScreen> self(this);
    ScheduledState::Hooks& h = state_->hooks();
    h.askWhen = [self](const QDateTime& initial, std::function<void(std::optional<QDateTime>)> answer) {
        if (!self) return;
        showScheduleDialog(self, initial, L::t(QStringLiteral("sch_resched_btn")), L::t(QStringLiteral("sch_resched_title")), {}, std::move(answer));
    };
    h.askCancel = [self](const QString& subject, std::function<void(bool)> answer) {
        if (!self) return;
        MailConfirm::ask(self, L::t(QStringLiteral("sch_cancel_send")), subject, L::t(QStringLiteral("sch_cancel_send")), true, std::move(answer));
    };
    // Connected before load() starts, so no change it signals is missed. The direct call to
    // follow() gives the page a body without waiting for a signal.
    connect(state_, &ScheduledState::changed, this, &ScheduledScreen::follow);
    follow();
    ScheduledState::spawn(state_->load());
}

ScheduledScreen::~ScheduledScreen() = default;

void ScheduledScreen::keyPressEvent(QKeyEvent* e) {
    // F5 (or the keyboard's Refresh key) stands for pulling the list down.
    if (e->key() == Qt::Key_F5 || e->key() == Qt::Key_Refresh) {
        ScheduledState::spawn(state_->load());
        e->accept();
        return;
    }
    // Other keys go to the base class, which ignores them so that they travel on to the parent
    // widget.
    QWidget::keyPressEvent(e);
}

// Builds one card as a snapshot: the busy flag is read once here, and a later change shows only
// because follow() builds the card again. Object names are made from the mail's id, which is how
// part() finds a card and its buttons.
QWidget* ScheduledScreen::card(const ScheduledSend& s, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* c = new SchedCard(parent);
    c->setObjectName(QStringLiteral("lettra-sch-") + s.id);
    auto* col = new QVBoxLayout(c);
    col->setContentsMargins(16, 14, 16, 8);
    col->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* pill = new QFrame(c);
    pill->setObjectName(QStringLiteral("lettra-sch-pill"));
    // The id selector keeps this background off the icon and label inside the pill; bare
    // declarations would be inherited by both.
    pill->setStyleSheet(QStringLiteral("#lettra-sch-pill { background: %1; border: none; border-radius: 14px; }").arg(mailColor(t.accentWeak).name()));
    auto* pr = new QHBoxLayout(pill);
    pr->setContentsMargins(10, 5, 12, 5);
    pr->setSpacing(6);
    pr->addWidget(schedIcon(QStringLiteral("clock"), 16, t.accentInk, pill));
    auto* when = schedText(fmtWhen(s.when()), 13, QFont::DemiBold, t.accentInk, pill);
    when->setObjectName(QStringLiteral("lettra-sch-when"));
    pr->addWidget(when);
    top->addWidget(pill, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(6);
    auto* subject = new SchedElidedLabel(ScheduledState::subjectOf(s), c);
    subject->setFont(pageFont(14.5, QFont::DemiBold));
    subject->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.text).name()));
    subject->setObjectName(QStringLiteral("lettra-sch-subject"));
    // Preferred lets the row shrink the subject below its hint. The stretch at the row's end takes
    // spare width, so the paperclip follows a short subject directly.
    subject->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    subjectRow->addWidget(subject);
    if (s.attachCount > 0) {
        auto* clip = schedIcon(QStringLiteral("paperclip"), 15, t.muted, c);
        clip->setObjectName(QStringLiteral("lettra-sch-clip"));
        subjectRow->addWidget(clip);
        subjectRow->addWidget(schedText(QString::number(s.attachCount), 12.5, QFont::Normal, t.muted, c));
    }
    subjectRow->addStretch(1);
    texts->addLayout(subjectRow);
    auto* line = schedText(ScheduledState::lineOf(s), 13, QFont::Normal, t.muted, c);
    line->setObjectName(QStringLiteral("lettra-sch-line"));
    line->setWordWrap(true);
    // Room for two wrapped lines: with a line spacing of 17 the limit is 17 * 2 + 2 = 36 pixels.
    // Longer text is clipped.
    line->setMaximumHeight(QFontMetrics(line->font()).lineSpacing() * 2 + 2);
    texts->addWidget(line);
    top->addLayout(texts, 1);
    col->addLayout(top);
    col->addWidget(pageLine(c));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(6);
    actions->addStretch();
    const bool busy = state_->busy(s.id);
    if (busy) {
        auto* spin = new PageSpinner(18, c);
        spin->setObjectName(QStringLiteral("lettra-sch-") + s.id + QStringLiteral("-busy"));
        actions->addWidget(spin);
    }
    auto* cancel = schedButton(QStringLiteral("x"), L::t(QStringLiteral("sch_cancel_send")), MailColors::kError, false, c);
    cancel->setObjectName(QStringLiteral("lettra-sch-") + s.id + QStringLiteral("-cancel"));
    auto* resched = schedButton(QStringLiteral("clock"), L::t(QStringLiteral("sch_resched_btn")), t.accent, false, c);
    resched->setObjectName(QStringLiteral("lettra-sch-") + s.id + QStringLiteral("-resched"));
    auto* now = schedButton(QStringLiteral("send"), L::t(QStringLiteral("sch_send_now")), t.accent, true, c);
    now->setObjectName(QStringLiteral("lettra-sch-") + s.id + QStringLiteral("-now"));
    for (QPushButton* b : {cancel, resched, now}) {
        // All three are disabled together, so no second action can be clicked for a mail while one
        // is still running.
        b->setEnabled(!busy);
        actions->addWidget(b);
    }
    // The handlers copy `s`, because the reference points into a list that a reload can replace
    // while the card is still on screen.
    QPointer<ScheduledState> st(state_);
    connect(cancel, &QPushButton::clicked, this, [st, s] {
        if (st) st->cancel(s);
    });
    connect(resched, &QPushButton::clicked, this, [st, s] {
        if (st) st->reschedule(s);
    });
    // Unlike the other two, this starts the request at once, with no question first.
    connect(now, &QPushButton::clicked, this, [st, s] {
        if (st) ScheduledState::spawn(st->sendNow(s));
    });
    col->addLayout(actions);
    return c;
}

// The error, loading and empty cases return before touching the cards; old ones stay in the layout
// until the next list case replaces them.
void ScheduledScreen::follow() {
    const QString c = state_->bodyCase();
    if (c == QLatin1String("error")) {
        body_->showError(state_->error(), [this] { ScheduledState::spawn(state_->load()); }, QStringLiteral("lettra-sch-error"));
        return;
    }
    if (c == QLatin1String("loading")) {
        body_->showLoading();
        return;
    }
    if (c == QLatin1String("empty")) {
        body_->showEmpty();
        return;
    }
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A click can lead here while the clicked button is still emitting: sendNow() marks
            // the mail busy, which signals a change before its first wait. The card must therefore
            // outlive this call, hence deleteLater(). Detaching it at once keeps part() from
            // finding the old card under the same name as the new one.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, apart from its widget. The trailing
        // stretch is an item without a widget: three cards make four items to delete.
        delete item;
    }
    // The dereference relies on bodyCase(), which gets past its other cases only when the list is
    // present and not empty.
    for (const ScheduledSend& s : *state_->items()) list_->addWidget(card(s, listBody_));
    list_->addStretch();
    body_->showContent();
}

}  // namespace lettra
