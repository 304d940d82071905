/*
 * Fetches a contact's record by its key and shows a spinner, an error with a retry, or the full
 * page. The constructor, the retry and a saved edit start load(), which stores the outcome in
 * bodyCase_ with record_ or error_; showBody() then rebuilds the area under the bar from those
 * fields. The buttons made in buildBody() lead to sendMail(), call(), edit() and remove(). A saved
 * edit is remembered in changed_ until back() passes it to the opener, while a delete closes the
 * page with true itself. Callbacks and coroutines that may outlast the page hold a QPointer to it.
 */
#include "mail/screens/contacts/contact_detail_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/screens/contacts/contact_edit_page.h"
#include "mail/screens/contacts/contact_parts.h"
#include "mail/screens/contacts/contact_rules.h"
#include "mail/screens/settings/settings_ctl.h"
#include "mail/widgets/common.h"
#include "mail/widgets/contact_photo.h"
#include "mail/widgets/message_bar_view.h"
#include "widgets/controls.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

QString dtText(const char* key) { return L::t(QString::fromLatin1(key)); }

// Empty by default, which call() takes as "use the desktop's URL handler". It is returned by
// reference, so assigning to the result replaces the hook for the whole process.
std::function<bool(const QUrl&)>& dialerHook() {
    static std::function<bool(const QUrl&)> hook;
    return hook;
}

// A row of information: a line above, the icon, the caption upper-cased over the value.
QWidget* detailRow(const QString& icon, const QString& label, const QString& value) {
    // The row has no parent yet; the layout in buildBody() adopts it in addWidget(). The widgets
    // inside belong to the row and go with it.
    const KTokens& t = lettraTheme().tokens;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("lettra-contact-row"));
    auto* col = new QVBoxLayout(row);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* line = new QFrame(row);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(contactColor(t.divider).name()));
    col->addWidget(line);
    auto* inner = new QHBoxLayout;
    inner->setContentsMargins(0, 12, 0, 12);
    inner->setSpacing(14);
    auto* iconLabel = new QLabel(row);
    iconLabel->setPixmap(QPixmap::fromImage(KIcon::image(icon, 18, contactColor(t.muted), 2.0)));
    iconLabel->setFixedSize(18, 18);
    iconLabel->setScaledContents(true);
    inner->addWidget(iconLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(contactText(label.toUpper(), QStringLiteral("font-size: 11px; font-weight: 600; color: %1;").arg(contactColor(t.muted).name()), row));
    auto* v = contactText(value, QStringLiteral("font-size: 14px; color: %1;").arg(contactColor(t.text).name()), row);
    v->setObjectName(QStringLiteral("lettra-contact-row-value"));
    v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    v->setWordWrap(true);
    texts->addWidget(v);
    inner->addLayout(texts, 1);
    col->addLayout(inner);
    return row;
}

}  // namespace

std::function<bool(const QUrl&)>& ContactDetailPage::dialer() { return dialerHook(); }
void ContactDetailPage::resetForTest() { dialerHook() = nullptr; }

// The bar sits outside holder_, so the back arrow works while loading and after an error. holder_
// must exist before showBody(), which draws the spinner first because bodyCase_ starts as
// "loading".
ContactDetailPage::ContactDetailPage(QString email, QWidget* parent) : QWidget(parent), email_(std::move(email)) {
    setObjectName(QStringLiteral("lettra-contact-detail"));
    setFocusPolicy(Qt::StrongFocus);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    lay->addWidget(pages_);
    main_ = new QWidget(pages_);
    main_->setAutoFillBackground(true);
    QPalette pal = main_->palette();
    pal.setColor(QPalette::Window, contactColor(lettraTheme().tokens.surface));
    main_->setPalette(pal);
    auto* col = new QVBoxLayout(main_);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(contactBar(main_, dtText("ct_panel_one"), [this] { back(); }));
    holder_ = new QVBoxLayout;
    holder_->setContentsMargins(0, 0, 0, 0);
    col->addLayout(holder_, 1);
    pages_->addWidget(main_);
    showBody();
    quilta::fireAndForget(load());
}

void ContactDetailPage::back() { closePage(this, changed_); }

void ContactDetailPage::keyPressEvent(QKeyEvent* e) {
    // Returning without the base call keeps the event accepted, so a parent does not act on the
    // same key. Other keys go to QWidget, which lets them travel up.
    if (e->key() == Qt::Key_Escape || (e->key() == Qt::Key_Left && (e->modifiers() & Qt::AltModifier))) {
        back();
        return;
    }
    QWidget::keyPressEvent(e);
}

// May be started again while an earlier request is still out; the newest call wins. bodyCase_ is
// not set back to "loading", so a reload leaves the present body on screen until its answer is in.
QCoro::Task<void> ContactDetailPage::load() {
    QPointer<ContactDetailPage> self(this);
    // Example: the first load takes gen 1, then a retry or an edit starts another with gen 2. If
    // the first reply comes late, 1 != 2 and it is dropped, so it cannot cover the newer record.
    const int gen = ++generation_;
    GetOptions o;
    o.query = {{QStringLiteral("email"), email_}};
    const QString path = QStringLiteral("contacts/resolve");
    try {
        const QJsonObject reply = co_await AppState::instance().api().get(path, o);
        // The order of the tests matters: generation_ is a member, so it may be read only after
        // self has shown that the page still exists.
        if (!self || gen != generation_) co_return;
        record_ = reply;
        hasRecord_ = true;
        error_ = nullptr;
        bodyCase_ = QStringLiteral("loaded");
    } catch (...) {
        if (!self || gen != generation_) co_return;
        error_ = std::current_exception();
        hasRecord_ = false;
        bodyCase_ = QStringLiteral("error");
    }
    // Outside the try block, so an exception while building the widgets is not recorded as a
    // failed request.
    showBody();
}

void ContactDetailPage::showBody() {
    // takeAt() gives up the layout item but does not delete its widget, so both are deleted here.
    // It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* old = holder_->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    // Cleared before the early returns, so rows() and actions() are empty while loading and on an
    // error. heading_ and badge_ keep what the last built body gave them.
    rows_.clear();
    actions_.clear();
    noteShown_ = false;
    if (bodyCase_ == QLatin1String("loading")) {
        auto* box = new QWidget;
        auto* c = new QVBoxLayout(box);
        c->addStretch();
        c->addWidget(new quilta::Spinner(28, contactColor(lettraTheme().tokens.accent), box), 0, Qt::AlignHCenter);
        c->addStretch();
        holder_->addWidget(box);
        return;
    }
    if (bodyCase_ == QLatin1String("error")) {
        QPointer<ContactDetailPage> self(this);
        holder_->addWidget(new KError(error_, [self] {
            if (self) quilta::fireAndForget(self->load());
        }));
        return;
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the body, so deleting the area on the next showBody()
    // destroys the rows and buttons too.
    scroll->setWidget(buildBody(record_));
    holder_->addWidget(scroll);
}

// Sets heading_, badge_ and noteShown_ and appends to rows_ and actions_ while it lays out the
// page, so showBody() has to clear the lists first.
QWidget* ContactDetailPage::buildBody(const QJsonObject& r) {
    const KTokens& t = lettraTheme().tokens;
    // email_ may be a telephone key instead of a mail address. Then the row for the main address
    // and the send button are left out.
    const bool tel = contacts::isTelKey(email_);
    const QString name = contacts::recordText(r, QStringLiteral("name"));
    const QString phone = contacts::recordText(r, QStringLiteral("phone"));
    const QString company = contacts::recordText(r, QStringLiteral("company"));
    const QString photo = contacts::recordText(r, QStringLiteral("photo"));
    const bool dorvex = contacts::recordText(r, QStringLiteral("sourceGroup")) == QLatin1String("dorvex");
    // Just a JSON true counts: a missing field, the string "true" or the number 1 leaves the
    // contact editable.
    const bool readOnly = r.value(QStringLiteral("readonly")) == QJsonValue(true);
    const QString job = contacts::jobTitle(r);
    // With no name, a telephone key and the phone "555 0100", the heading is "555 0100" rather
    // than the key.
    heading_ = !name.isEmpty() ? name : (tel ? phone : email_);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("lettra-contact-detail-body"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(20, 24, 20, 32);
    col->setSpacing(0);
    col->addWidget(new KContactPhoto(ContactPhotoLook{email_, name, photo, 96}, body), 0, Qt::AlignHCenter);
    col->addSpacing(12);
    auto* head = contactText(heading_, QStringLiteral("font-size: 20px; font-weight: 600; color: %1;").arg(contactColor(t.text).name()), body);
    head->setObjectName(QStringLiteral("lettra-contact-heading"));
    head->setAlignment(Qt::AlignHCenter);
    head->setWordWrap(true);
    col->addWidget(head);
    col->addSpacing(8);
    // A missing or different source group gets the personal badge.
    badge_ = dtText(dorvex ? "app_ct_badge_dorvex" : "app_ct_badge_personal");
    auto* badge = contactText(badge_, QStringLiteral("background: %1; color: %2; border-radius: 10px; padding: 4px 10px; font-size: 11.5px;"
                                                     " font-weight: 600;")
                                          .arg(contactColor(t.accentWeak).name(), contactColor(t.accentInk).name()),
                              body);
    badge->setObjectName(QStringLiteral("lettra-contact-badge"));
    col->addWidget(badge, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    if (readOnly) {
        noteShown_ = true;
        auto* note = new QFrame(body);
        note->setObjectName(QStringLiteral("lettra-contact-readonly"));
        // The object name in the selector keeps this border off the labels inside, because QLabel
        // is itself a QFrame.
        note->setStyleSheet(QStringLiteral("QFrame#lettra-contact-readonly { background: #FFF7ED; border: 1px solid #FED7AA; border-radius: 12px; }"));
        auto* nr = new QHBoxLayout(note);
        nr->setContentsMargins(12, 10, 12, 10);
        nr->setSpacing(10);
        auto* lock = new QLabel(note);
        lock->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("lock"), 16, QColor::fromRgba(0xFF9A3412), 2.0)));
        lock->setFixedSize(16, 16);
        lock->setScaledContents(true);
        lock->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        nr->addWidget(lock, 0, Qt::AlignTop);
        auto* text = contactText(dtText("app_ct_readonly"), QStringLiteral("font-size: 12.5px; color: #9A3412; border: none; background: transparent;"), note);
        text->setWordWrap(true);
        nr->addWidget(text, 1);
        col->addWidget(note);
        col->addSpacing(12);
    }
    // Records and draws a row in one step, so rows() matches the screen in content and order.
    const auto addRow = [&](const QString& icon, const QString& label, const QString& value) {
        rows_.append({label, value});
        col->addWidget(detailRow(icon, label, value));
    };
    if (!tel) addRow(QStringLiteral("mail"), dtText("email"), email_);
    const QJsonArray extra = r.value(QStringLiteral("emails")).toArray();
    for (const QJsonValue& v : extra) {
        // A value that is not a string is shown as its JSON text, the number 42 as "42"; null and
        // the empty string give no row.
        const QString e = v.isString() ? v.toString() : (v.isNull() ? QString() : QString::fromUtf8(quilta::compactJson(v)));
        if (!e.isEmpty()) addRow(QStringLiteral("mail"), dtText("email"), e);
    }
    if (!phone.isEmpty()) addRow(QStringLiteral("info"), dtText("ct_phone"), phone);
    if (!company.isEmpty()) addRow(QStringLiteral("users"), dtText("ct_company"), company);
    if (!job.isEmpty()) addRow(QStringLiteral("tag"), dtText("set_jobtitle"), job);
    col->addSpacing(20);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch();
    if (!tel) {
        auto* send = contactFilledButton(dtText("ct_send_mail"), QStringLiteral("send"), body);
        send->setObjectName(QStringLiteral("lettra-contact-send"));
        connect(send, &QPushButton::clicked, this, &ContactDetailPage::sendMail);
        actions->addWidget(send);
        actions_.append(QStringLiteral("send"));
    }
    if (!phone.isEmpty()) {
        auto* call = contactActionChip(dtText("app_ct_call"), QStringLiteral("external"), body);
        call->setObjectName(QStringLiteral("lettra-contact-call"));
        // this-> is needed because the local button named call hides the method. phone is captured
        // by value since the lambda outlives this function.
        connect(call, &QAbstractButton::clicked, this, [this, phone] { this->call(phone); });
        actions->addWidget(call);
        actions_.append(QStringLiteral("call"));
    }
    // edit() and remove() make no such test of their own; they rely on their buttons being left
    // out here.
    if (!readOnly) {
        auto* edit = contactActionChip(dtText("ct_edit_btn"), QStringLiteral("edit"), body);
        edit->setObjectName(QStringLiteral("lettra-contact-edit"));
        connect(edit, &QAbstractButton::clicked, this, &ContactDetailPage::edit);
        actions->addWidget(edit);
        auto* del = contactActionChip(dtText("act_trash"), QStringLiteral("trash"), body);
        del->setObjectName(QStringLiteral("lettra-contact-delete"));
        const QString shown = heading_;
        connect(del, &QAbstractButton::clicked, this, [this, shown] { quilta::fireAndForget(remove(shown)); });
        actions->addWidget(del);
        actions_.append(QStringLiteral("edit"));
        actions_.append(QStringLiteral("delete"));
    }
    actions->addStretch();
    col->addLayout(actions);
    col->addStretch();
    return body;
}

void ContactDetailPage::call(const QString& phone) {
    // A hook that is set replaces the system handler, and its false is reported just like a failed
    // openUrl().
    const QUrl url(contacts::telUri(phone));
    const auto& hook = dialerHook();
    const bool ok = hook ? hook(url) : QDesktopServices::openUrl(url);
    if (!ok && isShown(QPointer<QWidget>(this))) MailMessageBar::I().toast(dtText("app_ct_no_dialer"), true);
}

void ContactDetailPage::sendMail() {
    ComposeParams params;
    params.mode = ComposeMode::fresh;
    // The send button exists only in a loaded body, so record_ is already filled when this reads
    // the name.
    params.to = contacts::composeTarget(email_, contacts::recordText(record_, QStringLiteral("name")));
    auto* page = new ComposeScreen(AppState::instance(), params);
    QPointer<ComposeScreen> guard(page);
    // With this page as context, the connection ends when the page is destroyed. bump() depends on
    // the composer's result alone, not on whether the composer still exists.
    connect(page, &ComposeScreen::closed, this, [guard](bool result) {
        if (guard) closePage(guard);
        if (result) AppState::instance().bump();
    });
    openPage(this, page);
}

// The confirmed delete; the page may close meanwhile.
static QCoro::Task<void> detailDeleteConfirmed(QPointer<ContactDetailPage> page, QString address) {
    // Works from its own copies of the pointer and the address, so the request goes on when the
    // page is destroyed. bump() comes before the page test because the delete has happened either
    // way; the toast and the close need a page that is still shown.
    try {
        MailApi api(AppState::instance());
        co_await api.deleteContact(address);
        AppState::instance().bump();
        if (!isShown(QPointer<QWidget>(page.data()))) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("ct_deleted")));
        closePage(page, true);
    } catch (...) {
        if (isShown(QPointer<QWidget>(page.data())))
            MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
    }
}

// Finishes as soon as the question is asked; the answer comes in the callback. The address is
// copied now, so a later change of email_ cannot turn the delete to another contact. A yes after
// the page is gone deletes nothing.
QCoro::Task<void> ContactDetailPage::remove(QString shown) {
    QPointer<ContactDetailPage> self(this);
    const QString message = dtText("act_trash") + QStringLiteral(" — ") + shown + QLatin1Char('?');
    const QString email = email_;
    MailConfirm::ask(this, dtText("ct_del_t"), message, dtText("act_trash"), true, [self, email](bool yes) {
        if (yes && self) quilta::fireAndForget(detailDeleteConfirmed(self, email));
    });
    co_return;
}

void ContactDetailPage::edit() {
    auto* page = new ContactEditPage(record_);
    QPointer<ContactDetailPage> self(this);
    // The editor closes with the saved address, or with no result from its back arrow, and then
    // nothing changes here. The saved address may be a new one, so email_ must take it before
    // load() asks the server by that key.
    openPage(this, page, [self](const QVariant& result) {
        if (!self || !result.isValid() || result.toString().isNull()) return;
        // Set before the reload and never reset, so back() reports the edit even if the reload
        // fails.
        self->changed_ = true;
        self->email_ = result.toString();
        quilta::fireAndForget(self->load());
    });
}

}  // namespace lettra
