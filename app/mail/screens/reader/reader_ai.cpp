// The reader's AI tools: the AI button's menu with its translate submenu, the reply instruction,
// the automatic-translation switch and the panel that shows a request's progress and result.
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/dialog_shell.h"
#include "mail/widgets/mail_files.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// `extra` closes the rule list and carries its own semicolon: 17 with a weight gives "font-size:
// 17px; color: #rrggbb; font-weight: 600;". name() writes no alpha, so a translucent colour comes
// out opaque.
QString raCss(double px, quint32 colour, const QString& extra = {}) {
    return QStringLiteral("font-size: %1px; color: %2; %3").arg(px).arg(mailColor(colour).name(), extra);
}

// Plain text keeps "<" or "&" in an engine's answer or an error message as typed characters, where
// QLabel's automatic detection could read them as markup.
QLabel* raLabel(const QString& text, QWidget* parent, const QString& style) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    return l;
}

// Runs modally and returns two kinds of "nothing": nullopt when the dialog is dismissed, and an
// empty string when Generate is pressed on a blank field. aiReplyPrompt() stops on the first and
// goes ahead on the second, so the two must stay apart.
std::optional<QString> raDefaultPrompt(QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("lettra-ai-reply-dialog"));
    dialog.setWindowTitle(L::t(QStringLiteral("ai_reply_t")));
    dialog.setMinimumWidth(420);
    auto* col = new QVBoxLayout(&dialog);
    col->setContentsMargins(24, 20, 24, 16);
    col->addWidget(raLabel(L::t(QStringLiteral("ai_reply_t")), &dialog, raCss(17, t.text, QStringLiteral("font-weight: 600;"))));
    col->addSpacing(8);
    col->addWidget(raLabel(L::t(QStringLiteral("ai_reply_l")), &dialog, raCss(12, t.muted)));
    auto* field = new QPlainTextEdit(&dialog);
    field->setObjectName(QStringLiteral("lettra-ai-reply-field"));
    field->setPlainText(L::t(QStringLiteral("ai_reply_v")));
    // The suggestion is selected, so typing replaces it instead of joining it.
    field->selectAll();
    // With a line spacing of 18 px the field is 18 * 3 + 16 = 70 px high; longer text scrolls
    // inside it.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 16);  // up to three lines
    col->addWidget(field);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L::t(QStringLiteral("cancel")), &dialog);
    cancel->setObjectName(QStringLiteral("lettra-ai-reply-cancel"));
    // A text button: the filled one is the dialog's own action, Generate.
    cancel->setFlat(true);
    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take over
    // the Enter key from Generate.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto* go = new QPushButton(L::t(QStringLiteral("ai_generate")), &dialog);
    go->setObjectName(QStringLiteral("lettra-ai-reply-generate"));
    go->setDefault(true);
    QObject::connect(go, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(go);
    col->addLayout(buttons);
    MailDialogShell::dress(&dialog);
    field->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return field->toPlainText().trimmed();
}

}  // namespace

// The order here is the order of the translate menu, after the default target has been moved to
// its top. A code added here also needs its name in targetLabel().
QStringList ReaderState::targetCodes() {
    return {QStringLiteral("pt"), QStringLiteral("jp"), QStringLiteral("en"), QStringLiteral("tl")};
}

QString ReaderState::targetLabel(const QString& code) {
    if (code == QLatin1String("jp")) return QString::fromUtf8("日本語");
    if (code == QLatin1String("en")) return QStringLiteral("English");
    if (code == QLatin1String("tl")) return QStringLiteral("Tagalog");
    // "pt" and a code without a branch above both end here.
    return QString::fromUtf8("Português");
}

// Saves the opposite of the current setting, then reloads the account so that me() carries the new
// value before listeners are told. Without a loaded account the setting counts as off, so the
// toggle turns it on.
QCoro::Task<void> ReaderState::toggleAutoTranslate() {
    const bool next = !(session_.me() && session_.me()->autoTranslate);
    QPointer<ReaderState> self(this);
    try {
        const QJsonObject changes{{QStringLiteral("ai"), QJsonObject{{QStringLiteral("autoTranslate"), next}}}};
        co_await api_.saveSettings(changes);
        // The state can be destroyed during either await. Members such as session_ may be used
        // only after this test, which is repeated after the second await and in the handler.
        if (!self) co_return;
        co_await session_.refreshMe();
    } catch (...) {
        if (!self) co_return;
        // A failure of the save or of the account reload lands here, and the on/off toast below is
        // then not shown.
        MailMessageBar::I().toast(L::t(QString::fromUtf8("fail_prefix")) + errText(std::current_exception()), true);
        co_return;
    }
    if (!self) co_return;
    emitChanged();
    MailMessageBar::I().toast(L::t(next ? QString::fromUtf8("ai_auto_on") : QString::fromUtf8("ai_auto_off")));
    // Switching on also covers the mail already open, which would otherwise wait for the next one
    // to be opened. Switching off leaves a shown translation as it is.
    if (next && msg_) maybeAutoTranslate(*msg_);
}

std::optional<QString> ReaderScreen::askReplyInstruction(QWidget* parent) { return raDefaultPrompt(parent); }

// Returns a reference to one function shared by all reader screens, so assigning to it replaces
// the dialog for each of them. Assigning an empty function brings the built-in dialog back,
// because aiReplyPrompt() tests for that.
std::function<std::optional<QString>(QWidget*)>& ReaderScreen::replyPrompt() {
    static std::function<std::optional<QString>(QWidget*)> prompt = raDefaultPrompt;
    return prompt;
}

// The data string on each action is what onAiPick() compares against, so a new entry needs a
// branch there as well. The menu is built afresh for each opening, which keeps the tick and the
// target language current.
QMenu* ReaderScreen::buildAiMenu() {
    const KTokens& t = lettraTheme().tokens;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("lettra-reader-ai-menu"));
    // The screen is the parent, but without this flag a closed menu would live on as its child,
    // one more for each opening.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor muted = mailColor(t.muted);
    const bool autoOn = AppState::instance().me() && AppState::instance().me()->autoTranslate;
    menu->addAction(KIcon::icon(QStringLiteral("sparkles"), 18, muted), L::t(QStringLiteral("act_ai_summary")))->setData(QStringLiteral("summary"));
    // A plain action, not a real submenu: the arrow is part of the text, and onAiPick() opens the
    // languages as a second popup.
    menu->addAction(KIcon::icon(QStringLiteral("globe"), 18, muted), L::t(QStringLiteral("act_ai_translate")) + QString::fromUtf8(" ▸"))
        ->setData(QStringLiteral("translate"));
    menu->addAction(KIcon::icon(QStringLiteral("sparkles"), 18, muted), L::t(QStringLiteral("act_ai_reply")))->setData(QStringLiteral("reply"));
    menu->addSeparator();
    QAction* a = menu->addAction(KIcon::icon(autoOn ? QStringLiteral("check") : QStringLiteral("globe"), 18, muted),
                                 L::t(QStringLiteral("ai_auto_translate")) + QString::fromUtf8(" · ") + ReaderState::targetLabel(state_->target()));
    a->setData(QStringLiteral("auto"));
    a->setCheckable(true);
    // Picking the entry flips this tick, but the menu is closing by then. The setting itself
    // changes in toggleAutoTranslate(), and the next menu reads it from the account again.
    a->setChecked(autoOn);
    QPointer<ReaderScreen> self(this);
    connect(menu, &QMenu::triggered, this, [self](QAction* act) {
        if (self) self->onAiPick(act->data().toString());
    });
    return menu;
}

QMenu* ReaderScreen::buildTranslateMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("lettra-reader-translate-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor muted = mailColor(lettraTheme().tokens.muted);
    const QString first = state_->target();
    // The default target leads and the rest keep their order: with "en" as target the menu reads
    // en, pt, jp, tl.
    QStringList order{first};
    for (const QString& code : ReaderState::targetCodes())
        if (code != first) order.append(code);
    for (const QString& code : order) {
        // The default target shows a check mark in place of the globe.
        const bool isDefault = code == first;
        QAction* a = menu->addAction(KIcon::icon(isDefault ? QStringLiteral("check") : QStringLiteral("globe"), 18,
                                                 isDefault ? mailColor(lettraTheme().tokens.accent) : muted),
                                     ReaderState::targetLabel(code));
        a->setData(code);
        a->setCheckable(isDefault);
        a->setChecked(isDefault);
        if (isDefault) a->setObjectName(QStringLiteral("lettra-translate-default"));
    }
    QPointer<ReaderState> st(state_);
    connect(menu, &QMenu::triggered, this, [st](QAction* act) {
        // Picking a language translates the mail once and does not touch the default target here.
        // The lambda holds the state and not the screen, since the state is all it uses.
        if (st) ReaderState::spawn(st->ai(QStringLiteral("translate"), false, QString(), act->data().toString()));
    });
    return menu;
}

// Without AI set up the user gets a hint. Without a loaded message the click does nothing, because
// there is no text to work on yet.
void ReaderScreen::onAiMenu() {
    if (!state_->aiEnabled()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("ai_setup_hint")));
        return;
    }
    if (!state_->msg()) return;
    QMenu* menu = buildAiMenu();
    aiMenu_ = menu;
    KIconButton* anchor = buttons_.value(QStringLiteral("ai"));
    // Opens at the button's lower left corner, in screen coordinates. This relies on a button
    // being registered in buttons_ under "ai".
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ReaderScreen::onAiPick(const QString& value) {
    if (value == QLatin1String("summary")) {
        ReaderState::spawn(state_->ai(QStringLiteral("summarize")));
    } else if (value == QLatin1String("translate")) {
        // The first menu closes before the languages open.
        QPointer<ReaderScreen> self(this);
        // The zero delay runs this once control is back in the event loop. The button is looked up
        // again at that point, so the lambda holds nothing but the guarded screen pointer.
        QTimer::singleShot(0, this, [self] {
            if (!self) return;
            QMenu* menu = self->buildTranslateMenu();
            self->aiMenu_ = menu;
            KIconButton* anchor = self->buttons_.value(QStringLiteral("ai"));
            menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
        });
    } else if (value == QLatin1String("reply")) {
        aiReplyPrompt();
    } else if (value == QLatin1String("auto")) {
        ReaderState::spawn(state_->toggleAutoTranslate());
    }
}

void ReaderScreen::aiReplyPrompt() {
    QPointer<ReaderScreen> self(this);
    const auto& prompt = replyPrompt();
    const std::optional<QString> instruction = prompt ? prompt(this) : raDefaultPrompt(this);
    // The dialog runs its own event loop, in which the screen may be destroyed, so `self` is
    // tested before state_ is read. A missing instruction means the dialog was cancelled.
    if (!self || !instruction) return;
    // An empty instruction still asks for a reply.
    ReaderState::spawn(state_->ai(QStringLiteral("reply"), false, *instruction));
}

// Builds the panel for the state as it is now and never updates it; rebuildCards() makes a new one
// after a change. Exactly one of three contents is shown: progress first, then the error, then the
// result. The caller's layout takes over the returned holder.
QWidget* ReaderScreen::buildAiPanel() {
    const KTokens& t = lettraTheme().tokens;
    auto* box = new QFrame(thread_);
    box->setObjectName(QStringLiteral("lettra-reader-ai"));
    // The id selector keeps the background and border on this frame. A rule without a selector
    // would be passed on to the labels inside and draw a border round each of them.
    box->setStyleSheet(QStringLiteral("#lettra-reader-ai { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(mailColor(t.aiBg).name(), mailColor(t.aiBorder).name()));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(14, 8, 8, 12);
    col->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* spark = new QLabel(box);
    spark->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("sparkles"), 18, mailColor(t.accent))));
    head->addWidget(spark);
    head->addWidget(raLabel(L::t(QStringLiteral("ai_panel_title")), box, raCss(13, t.accent, QStringLiteral("font-weight: 600;"))), 1);
    auto* closeButton = new KIconButton(QStringLiteral("x"), L::t(QStringLiteral("close")), box, 16, 32);
    closeButton->setObjectName(QStringLiteral("lettra-reader-ai-close"));
    QPointer<ReaderState> st(state_);
    connect(closeButton, &QAbstractButton::clicked, this, [st] {
        if (st) st->closeAi();
    });
    head->addWidget(closeButton);
    col->addLayout(head);

    const bool busy = state_->aiBusy();
    // An error left over from an earlier request stays hidden while a new one is running.
    const bool failed = !busy && !state_->aiError().isEmpty();
    if (busy) {
        auto* row = new QHBoxLayout;
        auto* ring = raLabel(QStringLiteral("◌"), box, raCss(14, t.accent));
        // Without wrapping the sign keeps its own width and the text beside it takes the rest of
        // the row.
        ring->setWordWrap(false);
        row->addWidget(ring);
        auto* l = raLabel(state_->aiBusyLabel(), box, raCss(13.5, t.muted));
        l->setObjectName(QStringLiteral("lettra-reader-ai-text"));
        row->addWidget(l, 1);
        col->addLayout(row);
    } else if (failed) {
        auto* row = new QHBoxLayout;
        auto* alert = new QLabel(box);
        alert->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("alert"), 16, mailColor(MailColors::kError))));
        row->addWidget(alert, 0, Qt::AlignTop);
        auto* l = raLabel(L::t(QStringLiteral("fail_prefix")) + state_->aiError(), box, raCss(13.5, MailColors::kError));
        l->setObjectName(QStringLiteral("lettra-reader-ai-text"));
        row->addWidget(l, 1);
        col->addLayout(row);
    } else {
        // remove() edits in place, so it works on a copy: "**Total:** 5" is shown as "Total: 5",
        // while the state's text keeps its marks for the chips below.
        auto* l = raLabel(QString(state_->aiText()).remove(QStringLiteral("**")), box, raCss(13.5, t.text, QStringLiteral("background: transparent;")));
        l->setObjectName(QStringLiteral("lettra-reader-ai-text"));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto* scroll = new QScrollArea(box);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
        scroll->setWidget(l);
        // The result may fill about half of the window: at a window height of 1000 the cap is 520.
        // Longer answers scroll inside the panel and do not push the cards far down.
        const int cap = int((window() ? window()->height() : 800) * 0.52);
        l->adjustSize();
        scroll->setMaximumHeight(cap);
        // A scroll area does not grow with its text by itself, so the height is measured here. At
        // a screen width of 900 the text is laid out for 780: if it needs 300, the area gets 304;
        // if it needs 700 under a cap of 520, it gets 520 and scrolls. The floor of 200 keeps the
        // estimate usable while the screen is still very narrow.
        scroll->setMinimumHeight(std::min(cap, l->heightForWidth(std::max(200, width() - 120)) + 4));
        col->addWidget(scroll);
    }
    // Names the engine under a finished result, with the automatic-translation label in front when
    // the request was not started by hand.
    if (!busy && !failed && !state_->aiEngine().isEmpty()) {
        QString engine;
        if (state_->aiAuto()) engine = L::t(QStringLiteral("ai_auto_translate")) + QString::fromUtf8(" · ");
        engine += L::t(QStringLiteral("ai_engine_lbl")) + QLatin1Char(' ') + state_->aiEngine();
        auto* e = raLabel(engine, box, raCss(11, t.muted));
        e->setObjectName(QStringLiteral("lettra-reader-ai-engine"));
        col->addWidget(e);
    }
    // An answer of nothing but spaces gets no chips, as there is nothing to copy or to put in a
    // draft.
    if (!busy && !failed && !state_->aiText().trimmed().isEmpty()) {
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        auto* copy = new KChip(L::t(QStringLiteral("ai_copy")), box, QStringLiteral("copy"));
        copy->setObjectName(QStringLiteral("lettra-reader-ai-copy"));
        QPointer<ReaderScreen> self(this);
        connect(copy, &QAbstractButton::clicked, this, [self] {
            if (!self) return;
            MailDesktop::copyText()(self->state_->aiText());  // as the engine wrote it, "**" included
            MailMessageBar::I().toast(L::t(QStringLiteral("ai_copied")));
        });
        chips->addWidget(copy);
        // The draft chip needs a finished reply, not a summary or translation, and a mailbox that
        // may send. The chip passes the raw text on, "**" included.
        if (state_->aiReplyReady() && !state_->readOnly()) {
            auto* draft = new KChip(L::t(QStringLiteral("app_ai_use_draft")), box, QStringLiteral("edit"));
            draft->setObjectName(QStringLiteral("lettra-reader-ai-draft"));
            connect(draft, &QAbstractButton::clicked, this, [self] {
                if (!self) return;
                const std::optional<ComposeRequest> req = self->state_->compose(ComposeMode::reply, self->state_->aiText());
                // compose() can return no request, and then no signal goes out.
                if (req) emit self->composeRequested(*req);
            });
            chips->addWidget(draft);
        }
        chips->addStretch(1);
        col->addLayout(chips);
    }
    // The 12 px gap to the next item belongs to this outer widget. As a margin of the frame's own
    // layout it would lie inside the border.
    auto* holder = new QWidget(thread_);
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 12);
    hl->addWidget(box);
    return holder;
}

}  // namespace lettra
