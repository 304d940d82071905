/*
 * Shows the personal-contacts page: search by ID, invitations by link and e-mail, the own ID with
 * its QR code, and the lists of requests and blocked people. The constructor builds the fixed
 * frame once; after that the ContactsController holds the state and does the work. A click calls
 * the controller, the controller's changed() signal runs render(), and render() writes the state
 * into the widgets and rebuilds the rows. The input fields are not written by render(), so what is
 * being typed survives a refresh. Coroutines that touch the page after a wait check a QPointer
 * first.
 */
#include "screens/contacts/contacts_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/app_config.h"
#include "screens/contacts/contacts_texts.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/chat_tiles.h"
#include "widgets/controls.h"
#include "widgets/copy_text.h"
#include "widgets/pill.h"
#include "widgets/plain_label.h"
#include "widgets/qr_code.h"
#include "widgets/refresh_area.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/share_sheet.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* contactsLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return plainLabel(text, font, color, {}, true, parent);
}

QLineEdit* contactsInput(const QString& hint, const QString& key, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(key);
    edit->setPlaceholderText(hint);
    styleInputField(edit);
    edit->setMinimumHeight(36);
    return edit;
}

// Removes every item of a layout (their widgets too).
void clearContactsBox(QVBoxLayout* box) {
    while (QLayoutItem* item = box->takeAt(0)) {
        // The rows hold the buttons whose clicks lead to these rebuilds, so a button can still be
        // inside its handler; deleteLater() removes it once control is back in the event loop.
        // Deleting the item alone would leave the widget on the page.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

// Builds a heading with an inner layout below it and hands that layout back through `rows`.
// Refilling clears the inner layout alone, so the heading stays, and hiding the returned widget
// hides heading and rows together.
QWidget* contactsSection(const QString& heading, QWidget* parent, QVBoxLayout** rows) {
    auto* section = new QWidget(parent);
    auto* l = new QVBoxLayout(section);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new SectionLabel(heading, section));
    auto* inner = new QVBoxLayout();
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    l->addLayout(inner);
    *rows = inner;
    return section;
}

QString inviteHintText() {
    // Trailing slashes are cut so that the joined hint has one slash at the seam: a base ending in
    // "//" loses both before the path is added.
    QString base = AppConfig::chatBase();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + QStringLiteral("/workspace/add.php?c=…");
}

}  // namespace

ContactsScreen::ContactsScreen(std::function<void(qint64)> onOpenConversation, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("contacts-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    setPalette(pal);
    controller_ = new ContactsController(this);
    QPointer<ContactsScreen> self(this);
    // The page is held weakly, so a conversation is not opened on behalf of a page that is gone;
    // an empty callback is skipped as well.
    controller_->onOpenConversation = [self, open = std::move(onOpenConversation)](qint64 id) {
        if (self && open) open(id);
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(contacts_text::pageTitle(), this);
    barSpinner_ = new Spinner(16, Tone::accent, bar_);
    barSpinner_->setObjectName(QStringLiteral("contacts-busy"));
    bar_->addAction(barSpinner_);
    column->addWidget(bar_);

    auto* holder = new QWidget(this);
    stack_ = new QStackedLayout(holder);
    auto* loadingBox = new QWidget(holder);
    auto* ll = new QVBoxLayout(loadingBox);
    ll->addWidget(new Spinner(24, Tone::accent, loadingBox), 0, Qt::AlignCenter);
    // The order of adding fixes the indexes that render() uses: 0 is the spinner, 1 the page.
    stack_->addWidget(loadingBox);
    area_ = new RefreshArea(holder);
    area_->setOnRefresh([this] { return controller_->reload(); });
    stack_->addWidget(area_);
    column->addWidget(holder, 1);

    auto* content = new QWidget();
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 24);
    body->setSpacing(0);

    // The notice floats over the bottom of the page: coming and going it moves nothing, so the
    // next click lands where the person aims.
    holder_ = holder;
    // A child of the holder but not part of its stacked layout, so no layout moves it;
    // placeNotice() sets its position.
    notice_ = contactsLabel(QString(), uiFont(13, 500), Tone::ink, holder);
    notice_->setObjectName(QStringLiteral("contacts-notice"));
    notice_->setContentsMargins(12, 10, 12, 10);
    // Without this the label would not fill its area with the background colour that render() puts
    // in its palette.
    notice_->setAutoFillBackground(true);
    notice_->hide();
    // No layout resizes the notice with the holder, so eventFilter() watches the holder and places
    // the notice anew.
    holder->installEventFilter(this);

    notEligible_ = contactsLabel(contacts_text::notEligible(), uiFont(13, 500), QColor(0xB4, 0x53, 0x09), content);
    notEligible_->setObjectName(QStringLiteral("contacts-not-eligible"));
    notEligible_->setContentsMargins(16, 12, 16, 0);
    body->addWidget(notEligible_);

    received_ = contactsSection(contacts_text::requestsReceived(), content, &receivedRows_);
    body->addWidget(received_);

    body->addWidget(new SectionLabel(contacts_text::addById(), content));
    auto* idRow = new QHBoxLayout();
    idRow->setContentsMargins(16, 0, 16, 0);
    idRow->setSpacing(8);
    idInput_ = contactsInput(contacts_text::idHint(), QStringLiteral("contacts-id-input"), content);
    idInput_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    connect(idInput_, &QLineEdit::returnPressed, this, [this] { fireAndForget(controller_->search(idInput_->text())); });
    searchButton_ = new KButton(contacts_text::search(), KButton::Kind::Filled, content);
    searchButton_->setObjectName(QStringLiteral("contacts-search"));
    connect(searchButton_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->search(idInput_->text())); });
    idRow->addWidget(idInput_, 1);
    idRow->addWidget(searchButton_);
    body->addLayout(idRow);

    found_ = new QWidget(content);
    foundBox_ = new QVBoxLayout(found_);
    foundBox_->setContentsMargins(16, 10, 16, 0);
    body->addWidget(found_);

    body->addWidget(new SectionLabel(contacts_text::pasteInvite(), content));
    auto* linkRow = new QHBoxLayout();
    linkRow->setContentsMargins(16, 0, 16, 0);
    linkRow->setSpacing(8);
    linkInput_ = contactsInput(inviteHintText(), QStringLiteral("contacts-link-input"), content);
    linkAdd_ = new KButton(contacts_text::add(), KButton::Kind::Outlined, content);
    linkAdd_->setObjectName(QStringLiteral("contacts-link-add"));
    connect(linkAdd_, &QAbstractButton::clicked, this, [this] { fireAndForget(addByLink()); });
    linkRow->addWidget(linkInput_, 1);
    linkRow->addWidget(linkAdd_);
    body->addLayout(linkRow);

    // The own ID, link and QR, then the e-mail invitation.
    own_ = new QWidget(content);
    auto* ownCol = new QVBoxLayout(own_);
    ownCol->setContentsMargins(0, 0, 0, 0);
    ownCol->setSpacing(0);
    ownCol->addWidget(new SectionLabel(contacts_text::myIdLinkQr(), own_));
    auto* cardBody = new QWidget();
    auto* cb = new QVBoxLayout(cardBody);
    cb->setContentsMargins(0, 0, 0, 0);
    cb->setSpacing(10);
    auto* idLine = new QHBoxLayout();
    myId_ = contactsLabel(QString(), uiFont(16, 700), Tone::ink, cardBody);
    myId_->setObjectName(QStringLiteral("contacts-my-id"));
    myId_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* changeId = new KButton(contacts_text::changeId(), KButton::Kind::Text, cardBody);
    changeId->setObjectName(QStringLiteral("contacts-change-id"));
    connect(changeId, &QAbstractButton::clicked, this, [this] { fireAndForget(editHandle()); });
    idLine->addWidget(myId_, 1);
    idLine->addWidget(changeId);
    cb->addLayout(idLine);
    auto* qrBox = new QWidget(cardBody);
    qrBox->setObjectName(QStringLiteral("contacts-qr-box"));
    // The id selector keeps the border and the background to this box; a rule without a selector
    // would also apply to the child widgets. With 12 px of margin on both sides of the 190 px
    // code, the white area is 214 px wide inside its border.
    qrBox->setStyleSheet(QStringLiteral("#contacts-qr-box { background: white; border: 1px solid #E2E8F0; border-radius: 10px; }"));
    auto* qb = new QVBoxLayout(qrBox);
    qb->setContentsMargins(12, 12, 12, 12);
    qr_ = new QrView(QString(), 190, qrBox);
    qr_->setObjectName(QStringLiteral("contacts-qr"));
    qr_->setFixedSize(190, 190);
    qb->addWidget(qr_, 0, Qt::AlignCenter);
    cb->addWidget(qrBox, 0, Qt::AlignHCenter);
    auto* caption = contactsLabel(contacts_text::qrCaption(), uiFont(12), Tone::slate500, cardBody);
    caption->setAlignment(Qt::AlignHCenter);
    cb->addWidget(caption);
    auto* linkButtons = new QHBoxLayout();
    linkButtons->setSpacing(8);
    auto* copy = new KButton(contacts_text::copyLink(), KButton::Kind::Outlined, cardBody);
    copy->setObjectName(QStringLiteral("contacts-copy-link"));
    copy->setIconName(QStringLiteral("content_copy"));
    // The address is read at the click, not when the page is built, so after a new link was made
    // the button copies that one.
    connect(copy, &QAbstractButton::clicked, this, [this] { copyText(controller_->state().meInfo().linkUrl); });
    auto* shareBtn = new KButton(contacts_text::share(), KButton::Kind::Outlined, cardBody);
    shareBtn->setObjectName(QStringLiteral("contacts-share"));
    shareBtn->setIconName(QStringLiteral("share"));
    connect(shareBtn, &QAbstractButton::clicked, this, [this] {
        ShareContent content;
        content.text = controller_->state().meInfo().linkUrl;
        content.title = QStringLiteral("QUILTA");
        content.subject = QStringLiteral("QUILTA");
        fireAndForget(showShareSheet(this, std::move(content)));
    });
    linkButtons->addStretch(1);
    linkButtons->addWidget(copy);
    linkButtons->addWidget(shareBtn);
    linkButtons->addStretch(1);
    cb->addLayout(linkButtons);
    // The `false` is just a starting value: render() sets the switch from the state.
    findMe_ = SettingsRow::toggle(contacts_text::findMeById(), QString(), false);
    findMe_->setParent(cardBody);
    findMe_->setObjectName(QStringLiteral("contacts-find-me"));
    connect(findMe_, &SettingsRow::switched, this, [this](bool on) { fireAndForget(controller_->setAllowIdSearch(on)); });
    cb->addWidget(findMe_);
    newLink_ = new KButton(contacts_text::newLink(), KButton::Kind::Text, cardBody);
    newLink_->setObjectName(QStringLiteral("contacts-new-link"));
    connect(newLink_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->resetLink()); });
    cb->addWidget(newLink_, 0, Qt::AlignLeft);
    auto* card = new KCard(cardBody, QMargins(16, 16, 16, 12), QMargins(16, 0, 16, 0));
    ownCol->addWidget(card);
    ownCol->addWidget(new SectionLabel(contacts_text::inviteByEmail(), own_));
    auto* mailRow = new QHBoxLayout();
    mailRow->setContentsMargins(16, 0, 16, 0);
    mailRow->setSpacing(8);
    emailInput_ = contactsInput(contacts_text::emailHint(), QStringLiteral("contacts-email-input"), own_);
    emailInput_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    emailSend_ = new KButton(contacts_text::send(), KButton::Kind::Filled, own_);
    emailSend_->setObjectName(QStringLiteral("contacts-email-send"));
    connect(emailSend_, &QAbstractButton::clicked, this, [this] { fireAndForget(inviteEmail()); });
    mailRow->addWidget(emailInput_, 1);
    mailRow->addWidget(emailSend_);
    ownCol->addLayout(mailRow);
    // What is wrong with the address shows under it, where the person is looking.
    emailError_ = contactsLabel(QString(), uiFont(12, 500), Tone::dangerDark, own_);
    emailError_->setObjectName(QStringLiteral("contacts-email-error"));
    emailError_->setContentsMargins(16, 6, 16, 0);
    emailError_->hide();
    ownCol->addWidget(emailError_);
    body->addWidget(own_);

    sent_ = contactsSection(contacts_text::requestsSent(), content, &sentRows_);
    body->addWidget(sent_);
    blocked_ = contactsSection(contacts_text::blockedHeading(), content, &blockedRows_);
    body->addWidget(blocked_);
    body->addStretch(1);
    // The content has no parent until here; it is handed to the refresh area once it is complete.
    area_->setContent(content);

    // The signal is connected before the reload starts, so that no change is missed. The direct
    // render() call shows the initial state while the request is on its way.
    connect(controller_, &ContactsController::changed, this, &ContactsScreen::render);
    render();
    fireAndForget(controller_->reload());
}

// Writes the controller's state into the widgets and may run any number of times, as it depends on
// nothing that an earlier run left behind. Request and blocked sections without entries are hidden
// with their headings, and the buttons for search, adding by link, a new link and e-mail are
// disabled while the state is busy.
void ContactsScreen::render() {
    const ContactsState& st = controller_->state();
    barSpinner_->setVisible(st.busy);
    stack_->setCurrentIndex(st.loading ? 0 : 1);

    notice_->setVisible(st.notice.has_value());
    if (st.notice) {
        notice_->setText(*st.notice);
        QPalette pal = notice_->palette();
        // noticeOk picks the pair of colours: a green tint with dark green text for success, the
        // danger tones otherwise.
        pal.setColor(QPalette::Window, st.noticeOk ? QColor(0xDC, 0xFC, 0xE7) : Tone::dangerTint);
        pal.setColor(QPalette::WindowText, st.noticeOk ? QColor(0x16, 0x65, 0x34) : Tone::dangerDark);
        notice_->setPalette(pal);
        // Placed after the text is set, since the height depends on how the new text wraps.
        placeNotice();
    }
    emailError_->setVisible(st.emailError.has_value());
    // An absent error also empties the label, so an old message cannot show again.
    emailError_->setText(st.emailError.value_or(QString()));
    const ContactsMe me = st.meInfo();
    notEligible_->setVisible(!me.eligible);

    const QList<ChatUser> incoming = st.withStatus(QStringLiteral("incoming"));
    received_->setVisible(!incoming.isEmpty());
    fillPeople(receivedRows_, incoming, true);

    searchButton_->setEnabled(!st.busy);
    fillFound();
    linkAdd_->setEnabled(!st.busy);

    own_->setVisible(me.showsOwnLink());
    myId_->setText(QStringLiteral("@") + me.handle);
    // render() runs on each changed() signal, mostly for reasons other than the link; the
    // comparison keeps the QR code from being set again with the same payload.
    if (qr_->payload() != me.linkUrl) qr_->setPayload(me.linkUrl);
    // The switch follows the state, not the last click: if the state did not take the new value,
    // the next render() puts the switch back.
    findMe_->setOn(me.allowIdSearch);
    newLink_->setEnabled(!st.busy);
    emailSend_->setEnabled(!st.busy);

    const QList<ChatUser> outgoing = st.withStatus(QStringLiteral("outgoing"));
    sent_->setVisible(!outgoing.isEmpty());
    fillPeople(sentRows_, outgoing, false);
    blocked_->setVisible(!st.blocked.isEmpty());
    fillBlocked();
}

// Rebuilds one list of requests. Received ones get an accept and a decline button, sent ones a
// cancel button. The user id ends the object name, so user 42 gives "contacts-accept-42" and the
// rows can be told apart.
void ContactsScreen::fillPeople(QVBoxLayout* box, const QList<ChatUser>& people, bool incoming) {
    clearContactsBox(box);
    const bool busy = controller_->state().busy;
    for (const ChatUser& user : people) {
        auto* trailing = new QWidget();
        auto* tl = new QHBoxLayout(trailing);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(6);
        // Copied for the click handlers: `people` is a local list of render() and is gone when a
        // button is pressed.
        const qint64 id = user.id();
        if (incoming) {
            auto* acceptBtn = new KButton(contacts_text::accept(), KButton::Kind::Filled, trailing);
            acceptBtn->setObjectName(QStringLiteral("contacts-accept-%1").arg(id));
            acceptBtn->setEnabled(!busy);
            connect(acceptBtn, &QAbstractButton::clicked, this, [this, id] { fireAndForget(controller_->accept(id)); });
            auto* declineBtn = new KButton(contacts_text::decline(), KButton::Kind::Outlined, trailing);
            declineBtn->setObjectName(QStringLiteral("contacts-decline-%1").arg(id));
            declineBtn->setEnabled(!busy);
            connect(declineBtn, &QAbstractButton::clicked, this, [this, id] { fireAndForget(controller_->decline(id)); });
            tl->addWidget(acceptBtn);
            tl->addWidget(declineBtn);
        } else {
            auto* cancelBtn = new KButton(contacts_text::cancelRequest(), KButton::Kind::Text, trailing);
            cancelBtn->setObjectName(QStringLiteral("contacts-cancel-%1").arg(id));
            cancelBtn->setEnabled(!busy);
            connect(cancelBtn, &QAbstractButton::clicked, this, [this, id] { fireAndForget(controller_->cancelRequest(id)); });
            tl->addWidget(cancelBtn);
        }
        box->addWidget(new PersonTile(user, trailing));
    }
}

void ContactsScreen::fillFound() {
    // The old card is cleared before the early return, so it also goes when there is no longer a
    // person found.
    clearContactsBox(foundBox_);
    const ContactsState& st = controller_->state();
    found_->setVisible(st.found.has_value());
    if (!st.found) return;
    const QJsonObject& user = *st.found;
    AvatarSpec look;
    look.avatarUrl = asStr(user.value(QStringLiteral("avatar_url")));
    look.name = asStr(user.value(QStringLiteral("name")));
    look.seed = asInt(user.value(QStringLiteral("id")));
    look.size = AvatarSize::lg;
    auto* row = new SlimRow(new Avatar(look), look.name);
    row->setObjectName(QStringLiteral("contacts-found"));
    const QString subtitle = foundPersonSubtitle(user);
    if (!subtitle.isEmpty()) {
        auto* sub = contactsLabel(subtitle, uiFont(12), Tone::slate500, row);
        // Keeps the subtitle on one line, so that a long text does not make the row higher.
        sub->setWordWrap(false);
        row->setSubtitle(sub);
    }
    // The relation decides what stands at the row's end: a button when the person can be added,
    // else a pill that says why not.
    const RelationOffer offer = relationOffer(asStr(user.value(QStringLiteral("relation"))));
    if (offer == RelationOffer::Add) {
        auto* addBtn = new KButton(contacts_text::add(), KButton::Kind::Filled, row);
        addBtn->setObjectName(QStringLiteral("contacts-add-found"));
        addBtn->setEnabled(!st.busy);
        connect(addBtn, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->addFound()); });
        row->setTrailing(addBtn);
    } else {
        PillSpec pill;
        // An existing contact and a colleague have their own texts, both in green; any other offer
        // reads as waiting, in amber.
        pill.text = offer == RelationOffer::AlreadyContact ? contacts_text::alreadyContact()
                    : offer == RelationOffer::SameCompany  ? contacts_text::yourCompany()
                                                           : contacts_text::waiting();
        pill.fg = offer == RelationOffer::Waiting ? QColor(0xB4, 0x53, 0x09) : QColor(0x16, 0x65, 0x34);
        pill.bg = offer == RelationOffer::Waiting ? QColor(0xFE, 0xF3, 0xC7) : QColor(0xDC, 0xFC, 0xE7);
        auto* p = new Pill(pill, row);
        p->setObjectName(QStringLiteral("contacts-found-pill"));
        row->setTrailing(p);
    }
    foundBox_->addWidget(new KCard(row, QMargins(4, 4, 4, 4)));
}

// Rebuilds the blocked rows from the JSON entries. The unblock handler captures the id alone,
// because `person` ends with its pass through the loop.
void ContactsScreen::fillBlocked() {
    clearContactsBox(blockedRows_);
    const ContactsState& st = controller_->state();
    for (const QJsonObject& entry : st.blocked) {
        const BlockedPerson person = BlockedPerson::fromJson(entry);
        AvatarSpec look;
        look.avatarUrl = person.avatarUrl;
        look.name = person.name;
        look.seed = person.id;
        look.size = AvatarSize::md;
        auto* row = new SlimRow(new Avatar(look), person.name);
        auto* unblockBtn = new KButton(contacts_text::unblock(), KButton::Kind::Text, row);
        unblockBtn->setObjectName(QStringLiteral("contacts-unblock-%1").arg(person.id));
        unblockBtn->setEnabled(!st.busy);
        const qint64 id = person.id;
        connect(unblockBtn, &QAbstractButton::clicked, this, [this, id] { fireAndForget(controller_->unblock(id)); });
        row->setTrailing(unblockBtn);
        blockedRows_->addWidget(row);
    }
}

// Sends the pasted text to the controller and empties the field when the answer is true. Otherwise
// the text stays, so that the person can correct it.
QCoro::Task<void> ContactsScreen::addByLink() {
    QPointer<ContactsScreen> self(this);
    const QString text = linkInput_->text();
    const bool clear = co_await controller_->addByLink(text);
    if (self && clear) linkInput_->clear();
}

QCoro::Task<void> ContactsScreen::inviteEmail() {
    QPointer<ContactsScreen> self(this);
    const QString text = emailInput_->text();
    const bool clear = co_await controller_->inviteEmail(text);
    // The page may have closed during the wait; its fields are gone then, so nothing below may
    // run.
    if (!self) co_return;
    if (clear) emailInput_->clear();
    // The send button was disabled meanwhile and took the focus away: it goes back to the
    // address, to mend it or type the next one.
    else emailInput_->setFocus(Qt::OtherFocusReason);
}

// Puts the notice 16 px from the left, right and bottom edges of the holder. In a holder of 400 by
// 700 with a notice 40 px high, the width is 400 - 32 = 368 and the top is 700 - 40 - 16 = 644. In
// a very small holder, width and top stop at 0 instead of going negative.
void ContactsScreen::placeNotice() {
    if (!holder_) return;
    const int width = std::max(0, holder_->width() - 32);
    // heightForWidth() gives a negative value when the label's height does not depend on its
    // width; the size hint is used then.
    const int height = notice_->heightForWidth(width) > 0 ? notice_->heightForWidth(width) : notice_->sizeHint().height();
    notice_->setGeometry(16, std::max(0, holder_->height() - height - 16), width, height);
    // Keeps the notice above the stack's pages, which are its siblings in the holder.
    notice_->raise();
}

bool ContactsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == holder_ && event->type() == QEvent::Resize) placeNotice();
    // The resize is passed on, not swallowed, so the holder still handles it and lays out its
    // stack.
    return QWidget::eventFilter(watched, event);
}

namespace {

// Builds the dialog's content, which reports through `close`: cancel gives an invalid QVariant,
// save gives the text as typed. editHandle() tells the two apart by that.
QWidget* buildHandleDialog(const QString& current, const SheetCloser& close) {
    auto* w = new QWidget();
    w->setObjectName(QStringLiteral("contacts-handle-dialog"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(20, 18, 20, 16);
    l->setSpacing(12);
    l->addWidget(contactsLabel(contacts_text::changeMyId(), uiFont(17, 700), Tone::ink, w));
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    row->addWidget(contactsLabel(QStringLiteral("@"), uiFont(15, 600), Tone::slate500, w));
    auto* edit = contactsInput(QString(), QStringLiteral("contacts-handle-input"), w);
    edit->setText(current);
    row->addWidget(edit, 1);
    l->addLayout(row);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cancel = new KButton(contacts_text::cancelDialog(), KButton::Kind::Text, w);
    cancel->setObjectName(QStringLiteral("contacts-handle-cancel"));
    QObject::connect(cancel, &QAbstractButton::clicked, w, [close] { close(QVariant()); });
    auto* save = new KButton(contacts_text::save(), KButton::Kind::Filled, w);
    save->setObjectName(QStringLiteral("contacts-handle-save"));
    // The dialog widget is the context of both connections, so they end with it, and `edit`, which
    // lives inside it, is still there when the handler runs.
    QObject::connect(save, &QAbstractButton::clicked, w, [close, edit] { close(QVariant(edit->text())); });
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    l->addLayout(buttons);
    edit->setFocus();
    return w;
}

}  // namespace

// Opens the dialog with the present ID and passes a saved text to the controller. The handle is
// copied into the builder, so the dialog does not depend on the state, which may change while it
// is open.
QCoro::Task<void> ContactsScreen::editHandle() {
    QPointer<ContactsScreen> self(this);
    const QString current = controller_->state().meInfo().handle;
    SheetBuilder builder = [current](const SheetCloser& close) { return buildHandleDialog(current, close); };
    SheetOptions options;
    options.maxWidth = 420;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(this, builder, options);
    // Goes on for a saved text alone: an empty optional and the invalid QVariant of the cancel
    // button both end here. A field that was emptied and saved still gives a valid string, so
    // changeHandle() is called with empty text.
    if (!self || !result || !result->isValid() || result->typeId() != QMetaType::QString) co_return;
    const QString text = result->toString();
    co_await controller_->changeHandle(text);
}

}  // namespace quilta
