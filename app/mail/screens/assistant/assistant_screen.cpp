/*
 * Shows the conversation with the assistant and opens mails and drafts from it as pages stacked on
 * top. Typed text is copied into the state object, Enter or the send button starts its send(), and
 * its change signal leads back to refresh(), which shows either the greeting or note, or rows
 * rebuilt from the message list. Row buttons carry their message's index back to the state or to
 * the page openers. The main page stays at the bottom of the stack while readers and composers are
 * pushed above it and popped when they report being closed. The state is closed on the way back
 * and again on destruction.
 */
#include "mail/screens/assistant/assistant_screen.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/models.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/assistant/assistant_parts.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_top_bar.h"

#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// Widest text column in a bubble, in pixels; a long message wraps here even in a wide window.
constexpr int kBubbleTextMax = 520;

QString asstScrText(const char* key) { return L::t(QString::fromLatin1(key)); }
QString asstHex(quint32 argb) { return mailColor(argb).name(); }

QLabel* asstLabel(const QString& text, quint32 colour, int px, QWidget* parent, int weight = 400) {
    auto* l = new QLabel(text, parent);
    // Message text and mail fields are shown literally: a "<b>" in them appears as typed instead
    // of being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;").arg(asstHex(colour)).arg(px).arg(weight));
    return l;
}

// One line that ends in "…" when it does not fit.
class AsstElided : public QLabel {
public:
    AsstElided(const QString& text, QWidget* parent) : QLabel(parent), full_(text) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(10);
        // With the Ignored policy the layout may make the label narrower than its text; the
        // default policy would let a long subject push the row wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QLabel::setText(text);
    }
    QString full() const { return full_; }
    void setFull(const QString& text) {
        full_ = text;
        // Before the first layout the width may say little, so at least 10 px is assumed;
        // resizeEvent() cuts again once the real width is known.
        QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, std::max(10, width())));
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        // Cuts from full_, not from the shown text, so a label that grows wider gets its lost
        // characters back.
        QLabel::setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// A found mail: sender and date, then the subject; a click opens it.
class AsstResultEntry : public QFrame {
public:
    AsstResultEntry(std::function<void()> onTap, QWidget* parent) : QFrame(parent), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The tap counts on release with the pointer still inside, so dragging off the entry
        // before letting go cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

QFont asstFontPx(const QFont& base, int px, int weight = QFont::Normal) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

AssistantScreen::AssistantScreen(AppState& session, QWidget* parent)
    : QWidget(parent), state_(new AssistantState(session, this)), session_(session) {
    setObjectName(QStringLiteral("lettra-assistant"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    lay->addWidget(pages_);
    // Runs after state_ exists, because it reads the name and persona, and before the connections,
    // whose handlers use the widgets it makes.
    build();
    connect(state_, &AssistantState::changed, this, &AssistantScreen::refresh);
    connect(state_, &AssistantState::scrollToEnd, this, &AssistantScreen::scrollToEnd);
    connect(state_, &AssistantState::inputReplaced, this, [this](const QString& text) {
        // Setting equal text is skipped: it would reset the undo history and send the same text
        // back to the state through textChanged.
        if (input_->toPlainText() != text) input_->setPlainText(text);
        input_->moveCursor(QTextCursor::End);
    });
    connect(state_, &AssistantState::focusInput, this, [this] { input_->setFocus(Qt::OtherFocusReason); });
    connect(&session_, &AppState::changed, this, [this] {
        if (state_) refresh();
    });
    // Fills the page for the first time; until a signal arrives nothing else would choose between
    // greeting and conversation.
    refresh();
}

AssistantScreen::~AssistantScreen() {
    // Covers a page destroyed without back(). After back() this is a second close() on the same
    // state.
    if (state_) state_->close();
}

// Makes the permanent widgets once. Later changes go through refresh(), which swaps only the empty
// view and the message rows.
void AssistantScreen::build() {
    const KTokens& t = lettraTheme().tokens;
    main_ = new QWidget(pages_);
    main_->setObjectName(QStringLiteral("lettra-asst-main"));
    main_->setAutoFillBackground(true);
    QPalette pal = main_->palette();
    pal.setColor(QPalette::Window, mailColor(t.background));
    main_->setPalette(pal);
    // Added first, so main_ has index 0 in the stack and stays beneath all pushed pages.
    pages_->addWidget(main_);
    auto* col = new QVBoxLayout(main_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // App bar: Back, the persona, its name over the subtitle.
    auto* bar = new MailTopBar(QMargins(6, 0, 12, 0), main_);
    bar->setAutoFillBackground(true);
    QPalette bp = bar->palette();
    bp.setColor(QPalette::Window, mailColor(t.surface));
    bar->setPalette(bp);
    QHBoxLayout* row = bar->row();
    row->setSpacing(8);
    bar->addLead(QStringLiteral("back"), asstScrText("back"), [this] { back(); })->setObjectName(QStringLiteral("lettra-asst-back"));
    row->addWidget(botAvatar(34, bar));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    // refresh() casts name_ to AsstElided without a check, so the object made here must keep that
    // type.
    name_ = new AsstElided(state_->assistantName(), bar);
    name_->setObjectName(QStringLiteral("lettra-asst-name"));
    name_->setStyleSheet(QStringLiteral("color: %1; font-size: 16px; font-weight: 600;").arg(asstHex(t.text)));
    titles->addWidget(name_);
    auto* sub = new AsstElided(asstScrText("chat_sub"), bar);
    sub->setObjectName(QStringLiteral("lettra-asst-sub"));
    sub->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(asstHex(t.muted)));
    titles->addWidget(sub);
    titles->addStretch(1);
    row->addLayout(titles, 1);
    col->addWidget(bar);
    col->addWidget(MailTopBar::line(main_));

    // The message area: the greeting (or unavailable note) or the conversation.
    area_ = new QStackedWidget(main_);
    // A lasting host for the greeting or note: refresh() replaces the view inside it while the
    // host keeps its place in area_.
    emptyHost_ = new QWidget(area_);
    // The constructor installs the layout on the host, which owns it from then on; it is fetched
    // again through layout().
    new QVBoxLayout(emptyHost_);
    emptyHost_->layout()->setContentsMargins(0, 0, 0, 0);
    area_->addWidget(emptyHost_);
    scroll_ = new QScrollArea(area_);
    scroll_->setObjectName(QStringLiteral("lettra-asst-list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("lettra-asst-column"));
    column_->setAutoFillBackground(true);
    column_->setPalette(pal);
    rows_ = new QVBoxLayout(column_);
    rows_->setContentsMargins(12, 12, 12, 12);
    rows_->setSpacing(10);
    // The stretch is item 0 and pushes a short conversation down to the input bar. rebuildRows()
    // relies on it staying first.
    rows_->addStretch(1);
    scroll_->setWidget(column_);
    area_->addWidget(scroll_);
    col->addWidget(area_, 1);

    // The input bar.
    auto* inputBar = new QFrame(main_);
    inputBar->setObjectName(QStringLiteral("lettra-asst-inputbar"));
    inputBar->setStyleSheet(QStringLiteral("QFrame#lettra-asst-inputbar { background: %1; border: none; border-top: 1px solid %2; }")
                                .arg(asstHex(t.surface), asstHex(t.divider)));
    auto* ib = new QHBoxLayout(inputBar);
    ib->setContentsMargins(12, 8, 12, 8);
    ib->setSpacing(8);
    input_ = new AssistantInput(inputBar);
    input_->setPlaceholderText(inputHint());
    connect(input_, &QPlainTextEdit::textChanged, this, [this] {
        // Keeps the state's copy in step with each edit, since send() is called without the text.
        if (state_) state_->setInput(input_->toPlainText());
    });
    connect(input_, &AssistantInput::sendRequested, this, [this] {
        // send() is not waited for; its progress shows through the state's signals. Enter is not
        // tied to the button's enabled state, so it calls send() while busy() has send_ disabled
        // too.
        if (state_) quilta::fireAndForget(state_->send());
    });
    // Both are aligned to the bottom, so the send button stays beside the last line as the field
    // grows.
    ib->addWidget(input_, 1, Qt::AlignBottom);
    send_ = new AssistantSendButton(inputBar);
    connect(send_, &QAbstractButton::clicked, this, [this] {
        if (state_) quilta::fireAndForget(state_->send());
    });
    ib->addWidget(send_, 0, Qt::AlignBottom);
    col->addWidget(inputBar);
}

// Reads the persona at the time of the call, so rebuilt rows show the current icon and picture.
QWidget* AssistantScreen::botAvatar(int size, QWidget* parent) {
    return new AssistantBotAvatar(size, state_->personaIcon(), state_->personaPicture(), parent);
}

QString AssistantScreen::inputHint() const {
    // The hint names the assistant this mailbox has.
    return asstScrText("chat_input_ph").replace(QStringLiteral("OVIK"), state_ ? state_->assistantName() : QStringLiteral("OVIK"));
}

// Null while the conversation is shown, even though the last greeting may still exist in its
// hidden host.
QWidget* AssistantScreen::emptyView() const { return area_->currentWidget() == emptyHost_ ? empty_ : nullptr; }

// Brings the whole page in line with the state, and may be called at any time. Names and input are
// updated in both cases; then a non-empty key selects the greeting or note, and an empty key
// selects the conversation.
void AssistantScreen::refresh() {
    if (!state_) return;
    static_cast<AsstElided*>(name_)->setFull(state_->assistantName());
    input_->setPlaceholderText(inputHint());
    followInput();
    const bool enabled = state_->enabled();
    // The greeting (or the note) while nothing was said yet.
    QString key;
    // Being disabled wins over existing messages. The prefixes keep the two kinds of view apart
    // even if their texts were equal.
    if (!enabled) key = QStringLiteral("off|") + asstScrText("chat_unavailable");
    else if (state_->messages().isEmpty() && !state_->busy()) key = QStringLiteral("greet|") + state_->greetTitle() + state_->greetText();
    if (!key.isEmpty()) {
        // The same key means the same view, so it is kept instead of being rebuilt on each change
        // signal.
        if (key != emptyKey_) {
            if (empty_) empty_->deleteLater();
            empty_ = enabled ? new KEmpty(QStringLiteral("robot"), state_->greetTitle(), state_->greetText(), nullptr, emptyHost_)
                             : new KEmpty(QStringLiteral("robot"), asstScrText("chat_unavailable"), {}, nullptr, emptyHost_);
            empty_->setObjectName(enabled ? QStringLiteral("lettra-asst-greeting") : QStringLiteral("lettra-asst-unavailable"));
            emptyHost_->layout()->addWidget(empty_);
            emptyKey_ = key;
        }
        area_->setCurrentWidget(emptyHost_);
        return;
    }
    // Forgetting the key makes the next empty state build a fresh view and drop the old one.
    emptyKey_.clear();
    area_->setCurrentWidget(scroll_);
    rebuildRows();
}

void AssistantScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The texts' widths follow the list's.
    if (state_ && area_->currentWidget() == scroll_ && e->size().width() != e->oldSize().width()) rebuildRows();
}

void AssistantScreen::followInput() {
    const bool enabled = state_->enabled();
    // The field stays usable while an answer is pending, so the next message can be typed; only
    // the send button waits for busy() to end.
    input_->setEnabled(enabled);
    send_->setEnabled(enabled && !state_->busy());
    send_->update();
}

void AssistantScreen::rebuildRows() {
    // Empties the layout down to item 0, the stretch. Taking index 1 again and again works because
    // the later items move up.
    while (rows_->count() > 1) {
        QLayoutItem* item = rows_->takeAt(1);
        if (QWidget* w = item->widget()) {
            // Out of the page at once (a click on it may still be running: deleted later).
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller, and deleting the item does not delete the
        // widget it wraps, so the two are released separately.
        delete item;
    }
    const QList<AssistantMsg>& msgs = state_->messages();
    // The position in the list is built into each row's buttons. It stays right because a change
    // to the messages comes with a full rebuild.
    for (int i = 0; i < msgs.size(); ++i) rows_->addWidget(buildRow(i, msgs.at(i)));
    if (state_->busy()) rows_->addWidget(buildTypingRow());
}

// Builds one message: text, results, draft buttons and action buttons from top to bottom, each
// only when present. The user's rows sit on the right and the assistant's on the left, with the
// avatar at the outer edge.
QWidget* AssistantScreen::buildRow(int index, const AssistantMsg& m) {
    const KTokens& t = lettraTheme().tokens;
    const bool mine = m.role == QLatin1String("user");
    auto* row = new QWidget(column_);
    row->setObjectName(QStringLiteral("lettra-asst-row-%1").arg(index));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* bubble = new AssistantBubble(mine, row);
    auto* in = new QVBoxLayout(bubble);
    in->setContentsMargins(14, 10, 14, 10);
    in->setSpacing(8);
    if (!m.content.isEmpty()) {
        auto* text = asstLabel(m.content, mine ? 0xFFFFFFFFu : t.text, 14, bubble);
        text->setObjectName(QStringLiteral("lettra-asst-text"));
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A short text keeps to one line: a wrapping label would otherwise take a narrow width.
        int widest = 0;
        // The label's size comes from a style sheet, which font() may not reflect until the label
        // is polished, so 14 px is set here for measuring.
        const QFontMetrics fm(asstFontPx(text->font(), 14));
        // Measures the longest line as split by line breaks, not the whole text, so several short
        // lines do not make a wide bubble.
        for (const QString& line : m.content.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
        // Beside the avatars and margins: what the list leaves for the text.
        const int room = std::max(120, scroll_->viewport()->width() - 24 - 36 - 28 - 40);
        // The smallest of three limits wins. In a 400 px viewport, text 150 px wide gets 154 and
        // text 900 px wide gets 272; in a 1000 px viewport the latter gets 520.
        text->setMinimumWidth(std::min({widest + 4, kBubbleTextMax, room}));
        in->addWidget(text);
    }
    if (m.results) in->addWidget(buildResults(*m.results, bubble));
    if (m.draft) in->addWidget(buildDraftActions(index, m, bubble));
    if (m.action) {
        // A dismissed action yields no widget, so the bubble keeps just its other content.
        if (QWidget* w = buildActionButtons(index, m, bubble)) in->addWidget(w);
    }
    const bool wide = m.results || m.draft || m.action;
    // The limit is the text maximum plus 14 px padding on each side, 548 in all. Bubbles with
    // results or buttons are left free to use the row's width.
    if (!wide) bubble->setMaximumWidth(kBubbleTextMax + 28);
    if (mine) {
        h->addStretch(1);
        h->addWidget(bubble, 0, Qt::AlignBottom);
        KAvatarLook look;
        look.name = state_->meName();
        look.email = state_->meEmail();
        look.size = 28;
        look.photo = true;
        auto* me = new KAvatar(look, row);
        me->setObjectName(QStringLiteral("lettra-asst-me"));
        me->setFixedSize(28, 28);
        h->addWidget(me, 0, Qt::AlignBottom);
    } else {
        h->addWidget(botAvatar(28, row), 0, Qt::AlignBottom);
        // A wide bubble takes all the spare width; a narrow one gets none, and the stretch after
        // it keeps it at the left.
        h->addWidget(bubble, wide ? 1 : 0, Qt::AlignBottom);
        if (!wide) h->addStretch(1);
    }
    return row;
}

QWidget* AssistantScreen::buildResults(const QList<QJsonObject>& results, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    // An empty list differs from no list: buildRow() calls this only when results are set, so
    // empty means nothing was found and shows a note.
    if (results.isEmpty()) {
        auto* none = asstLabel(asstScrText("empty_notfound"), t.muted, 13, parent);
        none->setObjectName(QStringLiteral("lettra-asst-notfound"));
        return none;
    }
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("lettra-asst-results"));
    box->setStyleSheet(QStringLiteral("QFrame#lettra-asst-results { border: 1px solid %1; border-radius: 10px; background: transparent; }").arg(asstHex(t.border)));
    auto* col = new QVBoxLayout(box);
    // One pixel on each side keeps the entries from covering the frame's border.
    col->setContentsMargins(1, 1, 1, 1);
    col->setSpacing(0);
    QPointer<AssistantScreen> self(this);
    for (int i = 0; i < results.size(); ++i) {
        const QJsonObject r = results.at(i);
        if (i > 0) {
            auto* line = new QFrame(box);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(asstHex(t.divider)));
            col->addWidget(line);
        }
        // The result is captured by value, so the click does not depend on the message list it
        // came from.
        auto* entry = new AsstResultEntry([self, r] { if (self) self->openResult(r); }, box);
        entry->setObjectName(QStringLiteral("lettra-asst-result-%1").arg(i));
        auto* ev = new QVBoxLayout(entry);
        ev->setContentsMargins(12, 6, 12, 6);
        ev->setSpacing(2);
        auto* first = new QHBoxLayout;
        first->setSpacing(8);
        auto* from = new AsstElided(rd::text(r.value(QStringLiteral("fromName"))), entry);
        // The size goes through setFont(), so the metrics AsstElided cuts with match the font it
        // draws with.
        from->setFont(asstFontPx(font(), 14, QFont::Bold));
        from->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(asstHex(t.text)));
        first->addWidget(from, 1);
        auto* date = asstLabel(shortDate(rd::date(r.value(QStringLiteral("date")))), t.muted, 12, entry);
        date->setObjectName(QStringLiteral("lettra-asst-result-date"));
        first->addWidget(date);
        ev->addLayout(first);
        auto* subject = new AsstElided(rd::text(r.value(QStringLiteral("subject"))), entry);
        subject->setFont(asstFontPx(font(), 13));
        subject->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(asstHex(t.muted)));
        ev->addWidget(subject);
        // Lets presses pass through the labels to the entry, which handles the click. It must come
        // after all labels are made, as findChildren() sees only those that exist.
        for (QLabel* l : entry->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(entry);
    }
    return box;
}

QWidget* AssistantScreen::buildDraftActions(int index, const AssistantMsg& m, QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    // A discarded draft keeps its place in the conversation, with a note where the buttons were.
    if (m.discarded) {
        auto* done = asstLabel(asstScrText("app_chat_draft_discarded"), t.muted, 13, parent);
        done->setObjectName(QStringLiteral("lettra-asst-discarded"));
        return done;
    }
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lettra-asst-draft"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    QPointer<AssistantScreen> self(this);
    auto* sendB = new AssistantActionButton(QStringLiteral("send"), asstScrText("send"), false, true, box);
    sendB->setObjectName(QStringLiteral("lettra-asst-draft-send"));
    // Calls the static refuseSend(), which receives neither the index nor the draft; the button
    // does not touch this page's state.
    connect(sendB, &QAbstractButton::clicked, this, [] { AssistantState::refuseSend(); });
    auto* review = new AssistantActionButton(QStringLiteral("edit"), asstScrText("chat_revise"), false, false, box);
    review->setObjectName(QStringLiteral("lettra-asst-draft-review"));
    // Runs directly, without a timer: it opens a page on top and leaves the row with this button
    // in place.
    connect(review, &QAbstractButton::clicked, this, [self, index] { if (self) self->reviseDraft(index); });
    auto* discard = new AssistantActionButton(QStringLiteral("x"), asstScrText("ir_discard"), false, false, box);
    discard->setObjectName(QStringLiteral("lettra-asst-draft-discard"));
    connect(discard, &QAbstractButton::clicked, this, [self, index] {
        // After this click returns: the rebuild removes the button itself.
        QTimer::singleShot(0, self, [self, index] { if (self && self->state_) self->state_->discard(index); });
    });
    h->addWidget(sendB);
    h->addWidget(review);
    h->addWidget(discard);
    h->addStretch(1);
    return box;
}

// Expects m.action to be set, which buildRow() checks, since it is dereferenced below. Returns
// null once the action was dismissed.
QWidget* AssistantScreen::buildActionButtons(int index, const AssistantMsg& m, QWidget* parent) {
    if (m.dismissed) return nullptr;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lettra-asst-action"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // Only "spam" gets the alert icon and its wording; any other action is presented as a
    // deletion.
    const bool spam = *m.action == QLatin1String("spam");
    auto* confirm = new AssistantActionButton(spam ? QStringLiteral("alert") : QStringLiteral("trash"),
                                              asstScrText(spam ? "dlg_spam_ok" : "chat_delete"), true, false, box);
    confirm->setObjectName(QStringLiteral("lettra-asst-action-confirm"));
    connect(confirm, &QAbstractButton::clicked, this, [] { AssistantState::refuseSend(); });
    auto* cancel = new AssistantActionButton(QStringLiteral("x"), asstScrText("cancel"), false, false, box);
    cancel->setObjectName(QStringLiteral("lettra-asst-action-cancel"));
    QPointer<AssistantScreen> self(this);
    connect(cancel, &QAbstractButton::clicked, this, [self, index] {
        // Deferred like the discard button: dismissing can rebuild the rows, and that must not
        // happen inside this button's own click signal.
        QTimer::singleShot(0, self, [self, index] { if (self && self->state_) self->state_->dismiss(index); });
    });
    h->addWidget(confirm);
    h->addWidget(cancel);
    h->addStretch(1);
    return box;
}

// Mirrors the assistant's side of buildRow(), but has no index because no message stands behind
// it. rebuildRows() adds it last while the state is busy and drops it with the other rows.
QWidget* AssistantScreen::buildTypingRow() {
    const KTokens& t = lettraTheme().tokens;
    auto* row = new QWidget(column_);
    row->setObjectName(QStringLiteral("lettra-asst-typing"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(botAvatar(28, row), 0, Qt::AlignBottom);
    auto* bubble = new AssistantBubble(false, row);
    auto* in = new QHBoxLayout(bubble);
    in->setContentsMargins(14, 10, 14, 10);
    in->setSpacing(8);
    in->addWidget(new AssistantDots(bubble), 0, Qt::AlignVCenter);
    auto* thinking = asstLabel(L::t(QStringLiteral("app_chat_thinking"), {{QStringLiteral("name"), state_->assistantName()}}), t.muted, 12, bubble);
    thinking->setObjectName(QStringLiteral("lettra-asst-thinking"));
    in->addWidget(thinking);
    h->addWidget(bubble, 0, Qt::AlignBottom);
    h->addStretch(1);
    return row;
}

void AssistantScreen::scrollToEnd() {
    // After the next frame: the rows are laid out by then.
    QPointer<AssistantScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // Checked again because things may have changed since the request: the page may be gone,
        // the greeting shown, or a reader may cover the list.
        if (!self || self->area_->currentWidget() != self->scroll_ || !self->scroll_->isVisible()) return;
        // Carries out pending layout work now, so the heights of new rows are settled before the
        // scroll range is read.
        self->column_->layout()->activate();
        QScrollBar* bar = self->scroll_->verticalScrollBar();
        // Two running animations would pull the same scroll bar to different places.
        if (self->scrollAnim_) self->scrollAnim_->stop();
        auto* anim = new QVariantAnimation(self);
        anim->setDuration(kScrollMs);
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // A curve that starts fast and settles gently at the end; the last point has to be (1, 1)
        // for the segment to finish the movement.
        curve.addCubicBezierSegment(QPointF(0.2, 0.7), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
        anim->setEasingCurve(curve);
        anim->setStartValue(bar->value());
        // The target is fixed when the animation starts. Rows added during it are reached only by
        // another scrollToEnd() request.
        anim->setEndValue(bar->maximum());
        connect(anim, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
        self->scrollAnim_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Turns a search result into a reader page on top of the conversation. The reader can in turn ask
// for a composer, which is pushed above it.
void AssistantScreen::openResult(const QJsonObject& result) {
    ReaderScreen::Params p;
    try {
        // Throws on data that cannot become a row. Catching it before any page is made means such
        // a click simply has no effect.
        p.row = AssistantState::resultRow(result);
    } catch (const std::exception&) {
        return;  // a result the reader cannot take
    }
    p.folder = QStringLiteral("INBOX");
    p.embedded = false;
    auto* page = new ReaderScreen(std::move(p));
    QPointer<ReaderScreen> guard(page);
    connect(page, &ReaderScreen::closed, this, [this, guard](bool) {
        // The guard turns null if the page is destroyed first, so a late signal cannot pop a
        // dangling pointer.
        if (guard) popPage(guard);
    });
    connect(page, &ReaderScreen::composeRequested, this, [this](const ComposeRequest& request) {
        auto* composer = new ComposeScreen(session_, ComposeParams::fromRequest(request));
        QPointer<ComposeScreen> cg(composer);
        connect(composer, &ComposeScreen::closed, this, [this, cg](bool result) {
            if (cg) popPage(cg);
            // A true result from the composer bumps the session; a composer closed with false only
            // uncovers the reader again.
            if (result) session_.bump();
        });
        pushPage(composer);
    });
    pushPage(page);
}

void AssistantScreen::reviseDraft(int index) {
    // The index was stored when the button was built, so it is checked against the present list,
    // as is the draft itself, before it is dereferenced.
    if (!state_ || index < 0 || index >= state_->messages().size() || !state_->messages().at(index).draft) return;
    ComposeParams params;
    // The composer gets a body derived from the draft; the message in the conversation is not
    // altered here.
    params.html = AssistantState::reviewBody(*state_->messages().at(index).draft);
    params.mode = ComposeMode::fresh;
    auto* page = new ComposeScreen(session_, params);
    QPointer<ComposeScreen> guard(page);
    connect(page, &ComposeScreen::closed, this, [this, guard](bool result) {
        if (guard) popPage(guard);
        if (result) session_.bump();
    });
    pushPage(page);
}

void AssistantScreen::back() {
    // The state is closed before the signal goes out, because a listener may remove this page in
    // response.
    if (state_) state_->close();
    Q_EMIT closed();
}

// The stack is never empty, since popPage() refuses to remove main_, so the last index is valid.
QWidget* AssistantScreen::topPage() const { return pages_->widget(pages_->count() - 1); }
// Null when the topmost page is something else, even if a reader lies beneath a composer.
ReaderScreen* AssistantScreen::reader() const { return qobject_cast<ReaderScreen*>(topPage()); }
ComposeScreen* AssistantScreen::composer() const { return qobject_cast<ComposeScreen*>(topPage()); }

// The stack becomes the page's parent and owner. Appending and selecting together keeps the last
// page the visible one.
void AssistantScreen::pushPage(QWidget* page) {
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

void AssistantScreen::popPage(QWidget* page) {
    // Ignores null, the main page and a page already taken out, so a repeated closed signal does
    // no harm.
    if (!page || page == main_ || pages_->indexOf(page) < 0) return;
    pages_->removeWidget(page);
    // removeWidget() only takes the page out of the stack. Deletion waits for the event loop
    // because this runs inside the page's own closed signal.
    page->deleteLater();
    // Shows the new last page: with main, reader and composer stacked, popping the composer leaves
    // two pages and selects index 1, the reader.
    pages_->setCurrentIndex(pages_->count() - 1);
}

}  // namespace lettra
