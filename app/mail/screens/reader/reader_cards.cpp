// The reader's content: subject header, AI panel, quick-reply box and the conversation's cards
// with their details, bodies and attachments.
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/reader/reader_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_view.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// A widget that runs `onTap` when clicked.
class ReaderTapArea : public QWidget {
public:
    // Empty means that a click does nothing, as for the header of a single open mail.
    std::function<void()> onTap;
    explicit ReaderTapArea(QWidget* parent) : QWidget(parent) {}

protected:
    // Acts on release, so pressing, dragging off the widget and letting go cancels the click.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap) onTap();
    }
};

// Leave `selectable` off for labels inside a ReaderTapArea: a selectable label takes the mouse
// events itself, and the click would not reach the area around it.
QLabel* readerLabel(const QString& text, QWidget* parent, const QString& style, bool selectable = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);  // server texts are never markup
    l->setStyleSheet(style);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QString readerCss(double px, quint32 colour, const QString& extra = {}) {
    return QStringLiteral("font-size: %1px; color: %2; %3").arg(px).arg(mailColor(colour).name(), extra);
}

}  // namespace

// Throws away the whole column and builds it again from the state, so no widget here needs
// updating in place. The body view is the one survivor. It is taken out of its old card first and
// then claimed by the open card or left hidden.
void ReaderScreen::rebuildCards() {
    // Must come before the clean-up: as a child of its card, the body view would be deleted
    // together with it. Giving it a new parent also removes it from the card's layout.
    if (body_ && body_->parentWidget() != thread_) {
        body_->hide();
        body_->setParent(thread_);
    }
    QLayoutItem* item;
    while ((item = threadLay_->takeAt(0))) {
        // takeAt() hands over the item but not its widget, so both are freed here. deleteLater()
        // keeps the widget alive until control returns to the event loop, which matters when the
        // rebuild was started by a click on that very widget.
        if (QWidget* w = item->widget(); w && w != body_.data()) w->deleteLater();
        delete item;
    }
    // These point to widgets now waiting for deletion, so they are reset before new ones are
    // filled in.
    cards_.clear();
    quickReply_ = nullptr;
    const KTokens& t = lettraTheme().tokens;

    // Subject and count.
    auto* head = new QWidget(thread_);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 12);
    // Trimming serves the test alone: a subject of three spaces shows the "no subject" text, while
    // a real one is shown with its spaces kept.
    const QString subject = state_->row().subject.trimmed();
    auto* title = readerLabel(subject.isEmpty() ? L::t(QStringLiteral("rd_no_subject")) : state_->row().subject, head,
                              readerCss(20, t.text, QStringLiteral("font-weight: 500;")), true);
    title->setObjectName(QStringLiteral("lettra-reader-subject"));
    title->setWordWrap(true);
    hl->addWidget(title, 1);
    if (state_->conv().size() > 1) {
        auto* count = readerLabel(QString::number(state_->conv().size()), head,
                                  QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 0 7px; font-size: 12px;")
                                      .arg(mailColor(t.panel).name(), mailColor(t.muted).name()));
        count->setObjectName(QStringLiteral("lettra-reader-count"));
        count->setFixedHeight(18);
        hl->addWidget(count, 0, Qt::AlignVCenter);
    }
    threadLay_->addWidget(head);
    if (state_->aiOpen()) {
        QWidget* panel = buildAiPanel();
        threadLay_->addWidget(panel);
        // Each new step of the panel (working, the result, a failure) is brought into view.
        const QString step = state_->aiBusy() ? QStringLiteral("busy") : state_->aiError() + QLatin1Char('|') + state_->aiText();
        // Other rebuilds with an unchanged panel leave the scroll position alone. Going from
        // "busy" to "|Hello", an empty error plus the result, scrolls once; opening a card's
        // details afterwards does not.
        if (step != aiShownStep_) {
            aiShownStep_ = step;
            QPointer<QWidget> shown(panel);
            QPointer<QScrollArea> scroll(scroll_);
            // The new panel has no position until the layout has run, so the scroll waits for the
            // event loop and activates the layout first. Another rebuild may delete the panel in
            // the meantime, hence the guarded pointers.
            QTimer::singleShot(0, this, [shown, scroll] {
                if (!shown || !scroll || !scroll->widget()) return;
                if (scroll->widget()->layout()) scroll->widget()->layout()->activate();
                scroll->ensureWidgetVisible(shown, 0, 12);
            });
        }
    } else {
        // Forgetting the step lets a panel that is opened again with the same result scroll into
        // view once more.
        aiShownStep_.clear();
    }
    // Replying needs the loaded message, so the box is absent while the mail is still on its way.
    if (state_->msg()) {
        quickReply_ = buildQuickReply();
        threadLay_->addWidget(quickReply_);
    }
    for (const MailRow& r : state_->conv()) {
        QWidget* card = buildCard(r);
        // Uses the same key as the card's own "cardKey" property and the open, loading and error
        // lookups.
        cards_.insert(state_->rowKey(r), card);
        threadLay_->addWidget(card);
    }
    threadLay_->addStretch(1);
    // buildCardBody() moves the view into the open card, so a parent that is still thread_ shows
    // that no card claimed it. With the key cleared, the next body takes the showMail() path even
    // if it is the same mail.
    if (body_ && body_->parentWidget() == thread_) {
        // No card shows a body now (the next mail is still loading, or none is open): the view
        // waits hidden for the next body, which it takes in place.
        bodyKey_.clear();
    }
}

// A closed card is just its header with the snippet. The open one shows the sender's address in
// that place and adds the body below.
QWidget* ReaderScreen::buildCard(const MailRow& row) {
    const KTokens& t = lettraTheme().tokens;
    const QString k = state_->rowKey(row);
    const bool open = state_->openKey() && *state_->openKey() == k;
    const bool single = state_->conv().size() == 1;
    const bool sent = state_->isSentRow(row);
    auto* card = new QFrame(thread_);
    card->setObjectName(QStringLiteral("lettra-reader-card"));
    card->setProperty("cardKey", k);
    card->setProperty("open", open);
    card->setStyleSheet(QStringLiteral("#lettra-reader-card { border: none; border-bottom: 1px solid %1; }").arg(mailColor(t.divider).name()));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(0, 12, 0, 12);
    col->setSpacing(8);

    auto* header = new ReaderTapArea(card);
    header->setObjectName(QStringLiteral("lettra-reader-card-head"));
    // A lone open mail has nothing to collapse to, so its header gets neither the hand cursor nor
    // a click action.
    if (!(single && open)) {
        header->setCursor(Qt::PointingHandCursor);
        QPointer<ReaderState> st(state_);
        // The row is captured by value, because the conversation list may have changed by the time
        // of the click.
        header->onTap = [st, row] {
            if (st) ReaderState::spawn(st->openCard(row));
        };
    }
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(12);
    KAvatarLook look;
    look.name = row.fromName.isEmpty() ? row.fromAddr : row.fromName;
    look.email = row.fromAddr;
    look.size = 36;
    if (sent) {
        look.background = mailColor(0xFFC8E6C9);
        look.foreground = mailColor(0xFF1B5E20);
    }
    hl->addWidget(new KAvatar(look, header), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = readerLabel(look.name, header, readerCss(14, t.text, QStringLiteral("font-weight: 600;")));
    name->setObjectName(QStringLiteral("lettra-reader-card-name"));
    nameRow->addWidget(name);
    if (sent) {
        auto* pill = readerLabel(L::t(QStringLiteral("conv_sent_badge")), header,
                                 QStringLiteral("background: #e6f4ea; color: #137333; border-radius: 8px; padding: 0 6px; font-size: 11px;"));
        pill->setObjectName(QStringLiteral("lettra-reader-sent-pill"));
        nameRow->addWidget(pill);
    }
    nameRow->addStretch(1);
    auto* date = readerLabel(shortDate(row.date), header, readerCss(12, t.muted));
    nameRow->addWidget(date);
    texts->addLayout(nameRow);
    // In a conversation of one the heading above already shows this subject.
    if (!single && !row.subject.isEmpty()) {
        auto* s = readerLabel(row.subject, header, readerCss(13, t.text));
        s->setObjectName(QStringLiteral("lettra-reader-card-subject"));
        texts->addWidget(s);
    }
    if (open) texts->addWidget(readerLabel(row.fromAddr, header, readerCss(12.5, t.muted)));
    else if (!row.snippet.isEmpty()) texts->addWidget(readerLabel(row.snippet, header, readerCss(12.5, t.muted)));
    hl->addLayout(texts, 1);
    col->addWidget(header);
    if (open) col->addWidget(buildCardBody(row, k));
    return card;
}

// The order of the tests matters: a reload in progress hides the error of the earlier try, and an
// error hides a body fetched before. The widgets start out under thread_ and move to the card when
// its layout takes them.
QWidget* ReaderScreen::buildCardBody(const MailRow& row, const QString& k) {
    const KTokens& t = lettraTheme().tokens;
    if (state_->loadingKey() && *state_->loadingKey() == k) {
        auto* l = readerLabel(QStringLiteral("…"), thread_, readerCss(16, t.muted));
        l->setObjectName(QStringLiteral("lettra-reader-card-loading"));
        l->setAlignment(Qt::AlignCenter);
        return l;
    }
    if (state_->cardErrors().contains(k)) {
        auto* l = readerLabel(L::t(QStringLiteral("err_prefix")) + errText(state_->cardErrors().value(k)), thread_,
                              readerCss(13.5, MailColors::kError));
        l->setObjectName(QStringLiteral("lettra-reader-card-error"));
        l->setWordWrap(true);
        return l;
    }
    auto* box = new QWidget(thread_);
    // Neither loading, failed nor fetched: the card stays open with an empty area, and the shared
    // body view is not claimed.
    if (!state_->bodies().contains(k)) return box;
    const MailMessage m = state_->bodies().value(k);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(48, 0, 0, 0);
    col->setSpacing(6);
    col->addWidget(buildDetails(m));
    // One body view serves every mail this reader shows: the next mail goes into the document
    // already loaded instead of a new web view.
    const QString bodyKey = QStringLiteral("body:") + k;
    // Three cases: the first mail creates the view, another mail is swapped in with showMail(),
    // and a rebuild for the same mail refreshes it with setBody(). Moving from mail a to b changes
    // the key from "body:a" to "body:b" and takes the second path; toggling the details of b takes
    // the third.
    if (!body_) {
        QPointer<ReaderScreen> self(this);
        body_ = new MailBodyView(m.html, m.text, [self](const QString& address) {
            if (self) self->openMailto(address);
        });
        body_->setInlineParts(state_->inlineParts(m));
    } else if (bodyKey_ != bodyKey) {
        body_->showMail(m.html, m.text, state_->inlineParts(m));
    } else {
        body_->setBody(m.html, m.text);
        body_->setInlineParts(state_->inlineParts(m));
    }
    bodyKey_ = bodyKey;
    bodyMessage_ = state_->messageKey(m);
    // setParent() hides a widget, which is why show() follows. It also takes the view away from
    // thread_, the sign rebuildCards() checks at its end.
    body_->setParent(box);
    col->addWidget(body_);
    body_->show();
    // Attachments are fetched by folder and uid. The message's own folder comes first, since mails
    // of one conversation can lie in different folders; the row's folder fills in when it is
    // empty.
    col->addWidget(new AttachmentsBox(m.uid, m.folder.isEmpty() ? state_->folderOf(row) : m.folder, m.attachments, box));
    return box;
}

// The recipients line is always there, the table only when expanded. Which messages are expanded
// is kept in the state under the message key, so it outlasts the rebuild that replaces these
// widgets.
QWidget* ReaderScreen::buildDetails(const MailMessage& m) {
    const KTokens& t = lettraTheme().tokens;
    const QString mk = state_->messageKey(m);
    const bool expanded = state_->openDetails().contains(mk);
    auto* wrap = new QWidget(thread_);
    auto* col = new QVBoxLayout(wrap);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto* line = new ReaderTapArea(wrap);
    line->setObjectName(QStringLiteral("lettra-reader-details-line"));
    line->setCursor(Qt::PointingHandCursor);
    QPointer<ReaderState> st(state_);
    line->onTap = [st, mk] {
        if (st) st->toggleDetails(mk);
    };
    auto* ll = new QHBoxLayout(line);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(4);
    auto* to = readerLabel(L::t(QStringLiteral("rd_to_pref")) + QLatin1Char(' ') + state_->recipientsLine(m), line, readerCss(12.5, t.muted));
    to->setObjectName(QStringLiteral("lettra-reader-recipients"));
    ll->addWidget(to);
    auto* chevron = new QLabel(line);
    QImage img = KIcon::image(QStringLiteral("chevronDown"), 14, mailColor(t.muted));
    // Flipped top to bottom, the downward chevron points up while the details are open.
    if (expanded) img = img.mirrored(false, true);
    chevron->setPixmap(QPixmap::fromImage(img));
    ll->addWidget(chevron);
    ll->addStretch(1);
    col->addWidget(line);
    if (!expanded) return wrap;

    auto* box = new QFrame(wrap);
    box->setObjectName(QStringLiteral("lettra-reader-details"));
    box->setMaximumWidth(640);
    box->setStyleSheet(QStringLiteral("#lettra-reader-details { border: 1px solid %1; border-radius: 10px; }").arg(mailColor(t.border).name()));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, 78);
    int r = 0;
    // Captures `r` by reference, so a row that is left out leaves no gap: without reply-to and cc,
    // from, to, date and subject land in rows 0 to 3. An empty value shows a dash, so the label
    // never stands alone.
    auto addRow = [&](const QString& labelKey, const QString& value) {
        auto* l = readerLabel(L::t(labelKey), box, readerCss(12, t.muted));
        l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(l, r, 0);
        auto* v = readerLabel(value.isEmpty() ? QStringLiteral("—") : value, box, readerCss(12.5, t.text), true);
        v->setObjectName(QStringLiteral("lettra-reader-detail-") + labelKey);
        v->setWordWrap(true);
        grid->addWidget(v, r, 1);
        ++r;
    };
    addRow(QStringLiteral("rd_from"), m.fromAddr.isEmpty() ? m.fromName : m.fromName + QStringLiteral(" <") + m.fromAddr + QLatin1Char('>'));
    // Shown when replies would go elsewhere than to the sender; a difference in upper and lower
    // case does not count.
    if (!m.replyTo.isEmpty() && m.replyTo.compare(m.fromAddr, Qt::CaseInsensitive) != 0) addRow(QStringLiteral("rd_replyto"), m.replyTo);
    addRow(QStringLiteral("rd_to"), m.to);
    if (!m.cc.isEmpty()) addRow(QStringLiteral("rd_cc"), m.cc);
    addRow(QStringLiteral("rd_date"), longDate(m.date));
    addRow(QStringLiteral("rd_subject"), m.subject);
    grid->setColumnStretch(1, 1);
    col->addWidget(box);
    return wrap;
}

// A read-only mailbox cannot answer, so there the whole box forwards and the two reply buttons are
// left out.
QWidget* ReaderScreen::buildQuickReply() {
    const KTokens& t = lettraTheme().tokens;
    const bool ro = state_->readOnly();
    auto* pill = new ReaderTapArea(thread_);
    pill->setObjectName(QStringLiteral("lettra-reader-quick-reply"));
    // Without this attribute a plain QWidget subclass does not paint the border from its style
    // sheet.
    pill->setAttribute(Qt::WA_StyledBackground);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setStyleSheet(QStringLiteral("#lettra-reader-quick-reply { border: 1px solid %1; border-radius: 26px; }").arg(mailColor(t.border).name()));
    pill->onTap = [this, ro] { compose(ro ? ComposeMode::forward : ComposeMode::reply); };
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 6, 4);
    row->setSpacing(8);
    KAvatarLook look;
    const std::optional<Me>& me = AppState::instance().me();
    // Takes the first that is not empty of initials, display name and address; before the account
    // is loaded the name is empty.
    look.name = me ? (!me->initials.isEmpty() ? me->initials : !me->displayName.isEmpty() ? me->displayName : me->email) : QString();
    look.size = 32;
    look.photo = false;
    row->addWidget(new KAvatar(look, pill));
    row->addWidget(readerLabel(L::t(ro ? QStringLiteral("act_forward") : QStringLiteral("ir_box_ph")), pill, readerCss(13.5, t.muted)), 1);
    // A button takes its own click, so the box's onTap does not run as well and open a second
    // message.
    auto add = [&](const QString& name, const QString& icon, const QString& tip, ComposeMode mode) {
        auto* b = new KIconButton(icon, L::t(tip), pill, 18, 44);
        b->setObjectName(QStringLiteral("lettra-reader-quick-") + name);
        connect(b, &QAbstractButton::clicked, this, [this, mode] { compose(mode); });
        row->addWidget(b);
    };
    if (!ro) {
        add(QStringLiteral("reply"), QStringLiteral("reply"), QStringLiteral("act_reply"), ComposeMode::reply);
        add(QStringLiteral("replyall"), QStringLiteral("replyAll"), QStringLiteral("act_replyall"), ComposeMode::replyAll);
    }
    add(QStringLiteral("forward"), QStringLiteral("forward"), QStringLiteral("act_forward"), ComposeMode::forward);
    auto* holder = new QWidget(thread_);
    auto* hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 12);
    hl->addWidget(pill);
    return holder;
}

}  // namespace lettra
