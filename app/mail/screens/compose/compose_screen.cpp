/*
 * Puts a compose page on top of a ComposeState: input and button clicks are passed to the state,
 * and refresh() writes the result back to the widgets when the state or the body controller
 * signals a change. The constructor makes the state first, then builds either a locked page or the
 * full composer from it. Closing, minimising and scheduling run as the state's coroutines, started
 * with composeSpawn(); the state's finished signal becomes closed(result). The flag done_ is
 * shared with the locked page's Close button, so the page reports its end once. While a message is
 * being sent, refresh() locks the controls and the request methods return early.
 */
#include "mail/screens/compose/compose_screen.h"

#include "core/base/clock.h"
#include "core/text/i18n.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/schedule_dialog.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_top_bar.h"
#include "mail/widgets/compose_controls.h"
#include "mail/widgets/dialog_shell.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/widgets/recipient_field.h"
#include "mail/widgets/rich_body_edit.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// The quote preview: a click anywhere flips it.
class ComposeQuoteBox : public QFrame {
public:
    using QFrame::QFrame;
    // May stay unset, in which case a click does nothing. buildComposer() sets it to flip the
    // quote in the state.
    std::function<void()> onTap;

protected:
    // The event is not examined, so the release of any mouse button counts as a tap, wherever in
    // the box it happens.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap) onTap();
    }
};

// Plain text is forced because QLabel otherwise guesses the format: a quoted line or file name
// such as "<b>x</b>" would be drawn as bold x, not as its own characters. The style sheet given
// here applies to this label alone.
QLabel* composeLabel(const QString& text, const QString& css, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(css);
    return l;
}

}  // namespace

// Hands out a reference to one function kept for the life of the program, so assigning to the
// result replaces the picker for later calls by every compose screen. The flag is true for photos,
// which narrows the dialog to image names; false passes an empty filter, so no file type is left
// out. A cancelled dialog gives an empty list.
std::function<QStringList(QWidget*, bool)>& ComposeScreen::filePicker() {
    static std::function<QStringList(QWidget*, bool)> pick = [](QWidget* parent, bool photos) {
        const QList<QUrl> urls = QFileDialog::getOpenFileUrls(
            parent, {}, {}, photos ? QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.heic *.bmp)") : QString());
        QStringList out;
        for (const QUrl& u : urls)
            if (u.isLocalFile()) out.append(u.toLocalFile());  // local files only
        return out;
    };
    return pick;
}

// The order matters: readOnly() decides which page is built and both pages rely on state_, so the
// state comes first. The finished signal is connected before any control exists that could start a
// close.
ComposeScreen::ComposeScreen(AppState& session, ComposeParams params, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-compose"));
    state_ = new ComposeState(session, std::move(params), this);
    mailSurface(this);
    // done_ is set before the signal goes out, so a handler of closed() that causes a second
    // finish cannot make it fire twice.
    connect(state_, &ComposeState::finished, this, [this](bool result) {
        if (done_) return;
        done_ = true;
        emit closed(result);
    });
    if (state_->readOnly()) buildReadOnly();
    else buildComposer();
    // The notice is queued, not shown at once: it runs from the event loop after the constructor
    // has returned, when the caller has had the chance to place the page.
    if (state_->imagesDropped()) {
        QPointer<ComposeScreen> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self) MailMessageBar::I().toast(L::t(QStringLiteral("app_cp_img_dropped")), true);
            },
            Qt::QueuedConnection);
    }
}

ComposeScreen::~ComposeScreen() {
    // Leaving never saves; the pending save is dropped with the state.
    if (state_) state_->cancelDraftTimer();
}

// Builds only a bar, a banner and a hint. None of the composer's widgets exist here, so
// readOnlyPage_ has to be set: refresh() uses those widgets without null checks and returns early
// on this flag.
void ComposeScreen::buildReadOnly() {
    readOnlyPage_ = true;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new MailTopBar(QMargins(6, 0, 16, 0), this);
    // Closes straight away with false, without asking or going through the state. Escape takes
    // another path on this page: event() calls requestClose().
    KIconButton* closeBtn = bar->addLead(QStringLiteral("x"), L::t(QStringLiteral("close")), [this] {
        if (done_) return;
        done_ = true;
        emit closed(false);
    });
    closeBtn->setObjectName(QStringLiteral("lettra-compose-close"));
    closeBtn->setProperty(kIsBack, true);
    bar->addTitle(L::t(QStringLiteral("cp_new_msg")));
    col->addWidget(bar);
    col->addWidget(new MailBanner(MailBanner::Kind::readOnly, this));
    col->addWidget(new KEmpty(QStringLiteral("lock"), L::t(QStringLiteral("app_readonly_hint")), {}, nullptr, this), 1);
}

// Creates the widgets from top to bottom, then connects the change signals, then calls refresh()
// once. A widget that refresh() touches must be created before those connections, since refresh()
// takes all of them for granted. Labels made with empty text here get their words in that first
// refresh.
void ComposeScreen::buildComposer() {
    ComposeState* st = state_;
    const KTokens& t = lettraTheme().tokens;
    const QString muted = mailColor(t.muted).name();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // The bar: title, Minimise, Close.
    auto* bar = new MailTopBar(QMargins(20, 0, 8, 0), this);
    QHBoxLayout* barRow = bar->row();
    bar->addTitle(st->title());
    auto* minimize = new KIconButton(QStringLiteral("chevronDown"), L::t(QStringLiteral("cp_minimize")), bar);
    minimize->setObjectName(QStringLiteral("lettra-compose-minimize"));
    connect(minimize, &QAbstractButton::clicked, this, &ComposeScreen::requestMinimize);
    barRow->addWidget(minimize);
    auto* closeBtn = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("close")), bar);
    closeBtn->setObjectName(QStringLiteral("lettra-compose-close"));
    closeBtn->setProperty(kIsBack, true);  // Alt+Left closes as this does (keeping a draft)
    connect(closeBtn, &QAbstractButton::clicked, this, &ComposeScreen::requestClose);
    barRow->addWidget(closeBtn);
    minimize_ = minimize;
    close_ = closeBtn;
    col->addWidget(bar);
    progress_ = new QProgressBar(this);
    progress_->setFixedHeight(3);
    progress_->setTextVisible(false);
    progress_->hide();
    col->addWidget(progress_);

    // The form, at most 920 px wide and centred.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* form = new QWidget(holder);
    form->setMaximumWidth(920);
    centre->addWidget(form);
    auto* f = new QVBoxLayout(form);
    f->setContentsMargins(24, 8, 24, 24);
    f->setSpacing(6);
    scroll->setWidget(holder);
    col->addWidget(scroll, 1);

    // The handlers below capture this guarded pointer instead of the raw one, so a click or edit
    // that arrives after the state is gone does nothing.
    QPointer<ComposeState> sp(st);
    // Given to the three recipient fields as their callback, so an edit there asks the state for a
    // later draft save. The subject has no need of it here: it reports its text through
    // setSubject().
    auto schedule = [sp] {
        if (sp) sp->scheduleDraft();
    };
    // Both toggles must exist before the To field, which receives them in its options and is built
    // a few lines further on.
    ccToggle_ = new CcToggle(L::t(QStringLiteral("cp_cc")), st->showCc());
    bccToggle_ = new CcToggle(L::t(QStringLiteral("cp_bcc")), st->showBcc());
    // The click changes only the flag in the state. refresh() then derives both the toggle's look
    // and the row's visibility from that one flag, so the two cannot disagree.
    connect(ccToggle_, &QAbstractButton::clicked, this, [sp] {
        if (sp) sp->setShowCc(!sp->showCc());
    });
    connect(bccToggle_, &QAbstractButton::clicked, this, [sp] {
        if (sp) sp->setShowBcc(!sp->showBcc());
    });
    // True only when neither the parameters nor the state hold a recipient. A page opened with one
    // address already in To gives false.
    const bool focusTo = (!st->params().to || st->params().to->isEmpty()) && st->to().recipients().isEmpty();
    toField_ = new RecipientField(st->to(), {L::t(QStringLiteral("ir_to_ph")), focusTo, {ccToggle_, bccToggle_}, schedule},
                                  AppState::instance(), form);
    f->addWidget(toField_);
    ccField_ = new RecipientField(st->cc(), {L::t(QStringLiteral("cp_cc_ph")), false, {}, schedule}, AppState::instance(), form);
    f->addWidget(ccField_);
    bccField_ = new RecipientField(st->bcc(), {L::t(QStringLiteral("cp_bcc_ph")), false, {}, schedule}, AppState::instance(), form);
    f->addWidget(bccField_);
    subject_ = new QLineEdit(st->subject(), form);
    subject_->setObjectName(QStringLiteral("lettra-compose-subject"));
    subject_->setPlaceholderText(L::t(QStringLiteral("cp_subject_ph")));
    subject_->setFrame(false);
    subject_->setStyleSheet(QStringLiteral("QLineEdit { font-size: 15px; padding: 10px 4px; border: none; border-bottom: 1px solid %1;"
                                           " background: transparent; color: %2; }")
                                .arg(mailColor(t.divider).name(), mailColor(t.text).name()));
    // The 15 px line of text, 10 px above and below, and the 1 px line: a fixed height, so the
    // layout never squeezes it and cuts the line off.
    {
        // The pixel size is set on a copy of the font because the 15 px of the style sheet need
        // not be in font() yet. A font 18 px high gives 18 + 20 + 1 + 2 = 41 px.
        QFont sf = subject_->font();
        sf.setPixelSize(15);
        subject_->setFixedHeight(QFontMetrics(sf).height() + 2 * 10 + 1 + 2);
    }
    // textEdited fires for the user's typing but not for setText(), so text set by code is not
    // sent back to the state as an edit.
    connect(subject_, &QLineEdit::textEdited, this, [sp](const QString& text) {
        if (sp) sp->setSubject(text);
    });
    f->addWidget(subject_);

    // The toolbar.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    tools->setContentsMargins(0, 4, 0, 4);
    // One toolbar button: its look, the translation key of its tooltip and what a click does. The
    // key passes through fromLatin1(), so it must stay plain ASCII.
    struct ComposeTool {
        FmtButton::Look look;
        const char* tip;
        std::function<void()> act;
    };
    // The first three entries must stay in this order. Their toggle values 1, 2 and 4 are the bits
    // 1 << 0, 1 << 1 and 1 << 2 that refresh() tests for the buttons at positions 0, 1 and 2. New
    // tools belong after them.
    const QList<ComposeTool> toolDefs{
        {{QStringLiteral("B"), {}, true, false, false}, "cp_bold", [sp] { if (sp) sp->body().toggle(1); }},
        {{QStringLiteral("I"), {}, false, true, false}, "cp_italic", [sp] { if (sp) sp->body().toggle(2); }},
        {{QStringLiteral("U"), {}, false, false, true}, "cp_underline", [sp] { if (sp) sp->body().toggle(4); }},
        {{QStringLiteral("\u2022\u2261"), {}}, "cp_ul", [sp] { if (sp) sp->body().toggleList(false); }},
        {{QStringLiteral("1."), {}}, "cp_ol", [sp] { if (sp) sp->body().toggleList(true); }},
        {{{}, QStringLiteral("external")}, "cp_link", [this] { insertLink(); }},
        {{QStringLiteral("T\u00D7"), {}}, "cp_clearfmt", [sp] { if (sp) sp->body().clearFormat(); }},
    };
    for (int i = 0; i < toolDefs.size(); ++i) {
        // Draws the divider before the fourth button, between the character styles and the rest;
        // the index has to move if an entry is added ahead of it.
        if (i == 3) {
            auto* sep = new QFrame(form);
            sep->setFixedSize(1, 18);
            sep->setStyleSheet(QStringLiteral("background: %1;").arg(mailColor(t.divider).name()));
            tools->addWidget(sep);
        }
        auto* b = new FmtButton(toolDefs.at(i).look, L::t(QString::fromLatin1(toolDefs.at(i).tip)), form);
        const std::function<void()> act = toolDefs.at(i).act;
        // A click moves the focus to the button; giving it back to the body lets the user go on
        // typing with the style just chosen.
        connect(b, &QAbstractButton::clicked, this, [this, act] {
            act();
            if (body_) body_->setFocus();
        });
        fmt_.append(b);
        tools->addWidget(b);
    }
    tools->addStretch();
    f->addLayout(tools);

    body_ = new RichBodyEdit(st->body(), form);
    body_->setPlaceholderText(L::t(QStringLiteral("cp_body_ph")));
    // At least 200 px, or more with a large font: a line spacing of 20 gives 8 * 20 + 16 = 176, so
    // 200 is used, while 30 gives 256.
    body_->setMinimumHeight(std::max(200, body_->fontMetrics().lineSpacing() * 8 + 16));
    body_->setFrameShape(QFrame::NoFrame);
    body_->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 15px; background: transparent; color: %1; }").arg(mailColor(t.text).name()));
    f->addWidget(body_);

    // The quote preview.
    auto* quote = new ComposeQuoteBox(form);
    quote->setObjectName(QStringLiteral("lettra-compose-quote"));
    quote->setStyleSheet(QStringLiteral("#lettra-compose-quote { border-left: 3px solid %1; background: %2; }")
                             .arg(mailColor(t.accent).name(), mailColor(t.panel).name()));
    quote->setCursor(Qt::PointingHandCursor);
    auto* qcol = new QVBoxLayout(quote);
    qcol->setContentsMargins(12, 8, 12, 8);
    quoteHead_ = composeLabel({}, QStringLiteral("font-size: 12.5px; font-weight: 600; color: %1;").arg(mailColor(t.accent).name()), quote);
    quoteText_ = composeLabel({}, QStringLiteral("font-size: 13px; color: %1;").arg(muted), quote);
    quoteText_->setWordWrap(true);
    qcol->addWidget(quoteHead_);
    qcol->addWidget(quoteText_);
    quote->onTap = [sp] {
        if (sp) sp->flipQuote();
    };
    quoteBox_ = quote;
    f->addWidget(quote);

    // The file note, the attached files and the signature preview.
    auto* note = new QHBoxLayout;
    auto* clip = new QLabel(form);
    clip->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("paperclip"), 14, mailColor(t.muted))));
    note->addWidget(clip);
    note->addWidget(composeLabel(L::t(QStringLiteral("cp_attach_limit")), QStringLiteral("font-size: 12px; color: %1;").arg(muted), form), 1);
    f->addLayout(note);
    attList_ = new QWidget(form);
    // Starts empty and is owned by refreshAttachments(), which clears and refills it; anything
    // else added to this layout would be removed at the next refresh.
    attLayout_ = new QVBoxLayout(attList_);
    attLayout_->setContentsMargins(0, 6, 0, 0);
    attLayout_->setSpacing(6);
    f->addWidget(attList_);
    // Read once while building. refresh() does not touch this block, so a signature changed later
    // does not show on a page that is already open, and with an empty one neither the line nor the
    // note is created.
    const QString sig = st->signature();
    if (!sig.isEmpty()) {
        f->addSpacing(6);
        auto* dash = new DashedLine(mailColor(t.border), form);
        f->addWidget(dash);
        f->addWidget(composeLabel(L::t(QStringLiteral("cp_sig_note")), QStringLiteral("font-size: 12px; color: %1;").arg(muted), form));
        auto* sigLabel = composeLabel(sig, QStringLiteral("font-size: 13px; color: %1;").arg(muted), form);
        sigLabel->setObjectName(QStringLiteral("lettra-compose-signature"));
        sigLabel->setWordWrap(true);
        f->addWidget(sigLabel);
    }
    f->addStretch(1);

    // The footer.
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("lettra-compose-footer"));
    footer->setStyleSheet(QStringLiteral("#lettra-compose-footer { border-top: 1px solid %1; }").arg(mailColor(t.divider).name()));
    auto* foot = new QHBoxLayout(footer);
    foot->setContentsMargins(20, 10, 20, 10);
    send_ = new QPushButton(KIcon::icon(QStringLiteral("send"), 18, Qt::white), L::t(QStringLiteral("send")), footer);
    send_->setObjectName(QStringLiteral("lettra-compose-send"));
    send_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 18px; padding: 8px 20px; font-weight: 600; }"
                                        "QPushButton:disabled { background: %2; }")
                             .arg(mailColor(t.accent).name(), muted));
    connect(send_, &QPushButton::clicked, this, [sp] {
        if (sp) sp->send();
    });
    foot->addWidget(send_);
    auto* attach = new KIconButton(QStringLiteral("paperclip"), L::t(QStringLiteral("cp_attach")), footer);
    attach->setObjectName(QStringLiteral("lettra-compose-attach"));
    connect(attach, &QAbstractButton::clicked, this, &ComposeScreen::openAttachMenu);
    foot->addWidget(attach);
    auto* sched = new KIconButton(QStringLiteral("clock"), L::t(QStringLiteral("cp_schedule")), footer);
    sched->setObjectName(QStringLiteral("lettra-compose-schedule"));
    connect(sched, &QAbstractButton::clicked, this, &ComposeScreen::openSchedule);
    foot->addWidget(sched);
    attachButton_ = attach;
    scheduleButton_ = sched;
    foot->addStretch();
    status_ = composeLabel({}, QStringLiteral("font-size: 12px; color: %1;").arg(muted), footer);
    status_->setObjectName(QStringLiteral("lettra-compose-status"));
    foot->addWidget(status_);
    col->addWidget(footer);

    // Back (Escape) goes through Close, which asks first when there is something to lose (event()).

    connect(st, &ComposeState::changed, this, &ComposeScreen::refresh);
    connect(&st->body(), &RichBodyController::valueChanged, this, &ComposeScreen::refresh);
    refresh();
}

// Only a bare Escape is taken; with a modifier it goes on to the base class. The key is consumed
// even while sending, when requestClose() does nothing, so it does not reach a shortcut of the
// window instead.
bool ComposeScreen::event(QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            // Claimed before the window's shortcuts see it, then acted on as the key arrives.
            key->accept();
            if (e->type() == QEvent::KeyPress) requestClose();
            return true;
        }
    }
    return QWidget::event(e);
}

// Gives the trimmed quote whole when expanded, otherwise its first three lines and an ellipsis.
// Five lines become three plus the mark; exactly three stay as they are, without it. Lines are
// counted by line breaks, so one long wrapped paragraph counts as a single line.
QString ComposeScreen::quoteShown() const {
    if (!state_) return {};
    const QString q = state_->quoteText().trimmed();
    if (state_->quoteExpanded()) return q;
    const QStringList lines = q.split(QLatin1Char('\n'));
    if (lines.size() <= 3) return q;
    return lines.mid(0, 3).join(QLatin1Char('\n')) + QStringLiteral("\u2026");
}

// Copies the state into the widgets and may run at any time, as often as needed. It writes neither
// the subject nor the body text: it runs during typing, and setting the text there would disturb
// the cursor.
void ComposeScreen::refresh() {
    if (!state_ || readOnlyPage_) return;
    ComposeState* st = state_;
    const bool busy = st->sending();
    ccField_->setVisible(st->showCc());
    bccField_->setVisible(st->showBcc());
    ccToggle_->setOn(st->showCc());
    bccToggle_->setOn(st->showBcc());
    for (RecipientField* field : {toField_, ccField_, bccField_}) {
        field->setFieldEnabled(!busy);
        field->syncNote();
    }
    subject_->setEnabled(!busy);
    body_->setReadOnly(busy);
    const int style = st->body().styleAtCursor();
    for (int i = 0; i < 3; ++i) fmt_.at(i)->setActive(style & (1 << i));
    for (FmtButton* b : std::as_const(fmt_)) b->setEnabled(!busy);
    quoteBox_->setVisible(!st->quoteText().isEmpty());
    quoteHead_->setText(L::t(st->quoteExpanded() ? QStringLiteral("kit_quote_hide") : QStringLiteral("kit_quote_show")));
    quoteText_->setText(quoteShown());
    send_->setEnabled(!busy);
    send_->setText(busy ? L::t(QStringLiteral("app_cp_sending")) : L::t(QStringLiteral("send")));
    attachButton_->setEnabled(!busy);
    scheduleButton_->setEnabled(!busy);
    // Disabling these covers the mouse only. Escape does not pass through the Close button, which
    // is why requestClose() checks sending() for itself.
    minimize_->setEnabled(!busy);
    close_->setEnabled(!busy);
    status_->setText(st->draftStatus());
    progress_->setVisible(busy || st->progress().has_value());
    // A known fraction is scaled to 0..1000, so 0.42 shows as 420. With none, the range 0..0 turns
    // the bar into Qt's moving busy indicator, which is what a send without a figure shows.
    if (st->progress()) {
        progress_->setRange(0, 1000);
        progress_->setValue(int(*st->progress() * 1000));
    } else {
        progress_->setRange(0, 0);
    }
    refreshAttachments();
}

// Rebuilds every chip from the state's list instead of comparing old with new, which also brings
// the remove buttons in line with the current sending state.
void ComposeScreen::refreshAttachments() {
    ComposeState* st = state_;
    const KTokens& t = lettraTheme().tokens;
    // takeAt() hands the layout item to the caller, so it is deleted here, but the item does not
    // own its widget. The chip goes through deleteLater() because this code can run inside the
    // click of that chip's own remove button, which must outlive its signal.
    while (QLayoutItem* item = attLayout_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const QList<ComposeAttachment>& atts = st->attachments();
    for (int i = 0; i < atts.size(); ++i) {
        auto* chip = new QFrame(attList_);
        chip->setObjectName(QStringLiteral("lettra-compose-att"));
        chip->setMaximumWidth(220);
        chip->setStyleSheet(QStringLiteral("#lettra-compose-att { background: %1; border-radius: 14px; }").arg(mailColor(t.panel).name()));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 2, 2);
        row->setSpacing(6);
        auto* icon = new QLabel(chip);
        icon->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("file"), 14, mailColor(t.muted))));
        row->addWidget(icon);
        const QString text = atts.at(i).name + QStringLiteral(" · ") + humanBytes(atts.at(i).size);
        auto* label = composeLabel({}, QStringLiteral("font-size: 12.5px; color: %1;").arg(mailColor(t.text).name()), chip);
        // The label is cut to 150 px to fit the 220 px chip with its icon and button; the tooltip
        // keeps the full name and size.
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, 150));
        label->setToolTip(text);
        row->addWidget(label, 1);
        auto* remove = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("close")), chip, 14, 26);
        remove->setEnabled(!st->sending());
        QPointer<ComposeState> sp(st);
        // The handler keeps the position, not the file, so it is right only as long as the chips
        // match the list. Code that adds, removes or reorders attachments must lead to a refresh
        // before the next click.
        connect(remove, &QAbstractButton::clicked, this, [sp, i] {
            if (sp) sp->removeAttachment(i);
        });
        row->addWidget(remove);
        attLayout_->addWidget(chip, 0, Qt::AlignLeft);
    }
}

// Used by both the Close button and Escape. An essentially empty message closes at once; any other
// asks first, and answering no leaves the page as it was. The page itself ends only when the state
// emits finished.
void ComposeScreen::requestClose() {
    if (!state_ || state_->sending()) return;
    QPointer<ComposeState> sp(state_);
    if (state_->essentiallyEmpty()) {
        composeSpawn(state_->close());
        return;
    }
    // A draft keeps no attached files: said before the choice, while they can still be sent.
    const QString text = L::t(state_->attachments().isEmpty() ? QStringLiteral("cp_close_m") : QStringLiteral("cp_close_m_files"));
    // The answer comes later through the callback, by which time the state may be gone, hence the
    // guarded pointer.
    MailConfirm::ask(this, L::t(QStringLiteral("cp_close_t")), text, L::t(QStringLiteral("close")), false,
                     [sp](bool yes) {
                         if (yes && sp) composeSpawn(sp->close());
                     });
}

// Unlike closing, this asks nothing, whatever the message holds.
void ComposeScreen::requestMinimize() {
    if (!state_ || state_->sending()) return;
    composeSpawn(state_->minimize());
}

std::optional<QString> ComposeScreen::completeLink(const QString& answer) {
    const QString url = answer.trimmed();
    if (url.isEmpty() || url == QLatin1String("https://")) return std::nullopt;
    // A link names a web page, an address or a number: other schemes ("javascript:", "data:",
    // "file:" …) are refused, as the reader refuses them. "host:8080/path" is a host and port.
    static const QRegularExpression schemed(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    // For "javascript:x" the captured scheme is "javascript", which ends in a refusal below. In
    // "host:8080/path" a digit follows the colon, so there is no match and the text goes on to get
    // its prefix.
    const QRegularExpressionMatch m = schemed.match(url);
    if (m.hasMatch()) {
        const QString scheme = m.captured(1).toLower();
        if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) return url.size() > scheme.size() + 1 ? std::optional<QString>(url) : std::nullopt;
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    }
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QStringLiteral("https://") + url;
    return url;
}

// Shows a small dialog and returns while it is still open; the link is applied in the finished
// handler. The dialog deletes itself on closing, so nothing may keep a pointer to it or its field
// beyond that handler.
void ComposeScreen::insertLink() {
    if (!state_) return;
    auto* dlg = new QDialog(this);
    dlg->setObjectName(QStringLiteral("lettra-compose-link"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(L::t(QStringLiteral("cp_link_t")));
    auto* col = new QVBoxLayout(dlg);
    col->addWidget(composeLabel(L::t(QStringLiteral("cp_link_t")), QStringLiteral("font-size: 17px; font-weight: 600;"), dlg));
    col->addWidget(composeLabel(L::t(QStringLiteral("cp_link_l")), QStringLiteral("font-size: 12px;"), dlg));
    auto* field = new QLineEdit(QStringLiteral("https://"), dlg);
    field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    col->addWidget(field);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = new QPushButton(L::t(QStringLiteral("cancel")), dlg);
    auto* ok = new QPushButton(L::t(QStringLiteral("cp_link_ok")), dlg);
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    col->addLayout(row);
    connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
    connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    connect(field, &QLineEdit::returnPressed, dlg, &QDialog::accept);
    MailDialogShell::dress(dlg);
    QPointer<ComposeState> sp(state_);
    // Cancel changes nothing. After OK there are three outcomes: a usable link goes to the body, a
    // refused one brings up the notice, and an empty or untouched field is passed over in silence.
    connect(dlg, &QDialog::finished, this, [sp, field](int result) {
        if (!sp || result != QDialog::Accepted) return;
        const QString typed = field->text().trimmed();
        if (const std::optional<QString> url = completeLink(typed)) sp->body().applyLink(*url);
        else if (!typed.isEmpty() && typed != QLatin1String("https://"))
            MailMessageBar::I().toast(quilta::tr("Este tipo de link não pode ser adicionado.", "この種類のリンクは追加できません。",
                                                 "This kind of link cannot be added."),
                                      true);
    });
    dlg->open();
    field->setFocus();
}

// Describes each path by name, size and location and adds them to the state in one call. A path
// that no longer exists is not dropped but goes in with size 0, and a cancelled picker simply
// leads to an empty list.
void ComposeScreen::attachPaths(const QStringList& paths) {
    if (!state_) return;
    QList<ComposeAttachment> items;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        items.append(ComposeAttachment{info.fileName(), info.exists() ? info.size() : 0, p});
    }
    state_->addAttachments(items);
}

// Offers files or photos; both entries use filePicker() and differ only in its flag. The picker is
// looked up at the click, so a replacement set after the page was built is used.
void ComposeScreen::openAttachMenu() {
    if (!state_ || state_->sending()) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = mailColor(lettraTheme().tokens.text);
    QPointer<ComposeScreen> self(this);
    menu->addAction(KIcon::icon(QStringLiteral("file"), 18, ink), L::t(QStringLiteral("app_cp_attach_file")), this, [self] {
        if (self) self->attachPaths(filePicker()(self, false));
    });
    menu->addAction(KIcon::icon(QStringLiteral("paperclip"), 18, ink), L::t(QStringLiteral("app_cp_attach_photo")), this, [self] {
        if (self) self->attachPaths(filePicker()(self, true));
    });
    // The button sits in the footer, so the menu opens upwards: with a height of 80 its top left
    // corner is put 80 px above the button's top edge.
    menu->popup(attachButton_->mapToGlobal(QPoint(0, -menu->sizeHint().height())));
}

// Opens the dialog only when the state says it is ready to schedule. The suggested time is one
// hour from now in local time, so at 14:20 it starts at 15:20.
void ComposeScreen::openSchedule() {
    if (!state_ || !state_->readyToSchedule()) return;
    const QDateTime initial = QDateTime::fromMSecsSinceEpoch(quilta::Clock::I().nowMs()).toLocalTime().addSecs(3600);
    // With files attached the dialog gets a warning text; without any it gets an empty string.
    const QString warning = state_->attachments().isEmpty() ? QString() : L::t(QStringLiteral("app_sch_no_att"));
    QPointer<ComposeState> sp(state_);
    // The callback receives no value when no time was chosen, and then nothing is scheduled.
    // Otherwise the state's coroutine takes over with the chosen time.
    showScheduleDialog(this, initial, L::t(QStringLiteral("sch_btn")), L::t(QStringLiteral("sch_title")), warning,
                       [sp](std::optional<QDateTime> when) {
                           if (!when || !sp) return;
                           composeSpawn(sp->scheduleAt(*when));
                       });
}

}  // namespace lettra
