/*
 * Looks up a contact code on the server and shows the person behind it, with a button that adds
 * them. The constructor draws a spinner and starts resolve(); resolve() and add() store what they
 * learn in user_, isSelf_, error_ and busy_, then emit changed(), and render() rebuilds the body
 * from those fields. Both coroutines hold a QPointer to the page and check it after a wait before
 * they touch a member, since the page may be closed while a request runs.
 */
#include "screens/contacts/add_by_code_screen.h"

#include "api/contacts/contacts_api.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "desktop/deep_links.h"
#include "screens/contacts/contacts_texts.h"
#include "shell/navigator.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/plain_label.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* addByCodeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    QLabel* label = plainLabel(text, font, color, {}, true, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

AddByCodeScreen::AddByCodeScreen(QString code, std::function<void(qint64)> onOpenConversation, QWidget* parent)
    : QWidget(parent), code_(std::move(code)), onOpenConversation_(std::move(onOpenConversation)) {
    setObjectName(QStringLiteral("add-by-code-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(contacts_text::pageTitle(), this);
    column->addWidget(bar_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(24, 24, 24, 24);
    column->addWidget(body_, 1);
    // Connected before resolve() starts, so that its changed() finds render() listening; the
    // direct render() call shows the spinner, as user_ and error_ are still empty.
    connect(this, &AddByCodeScreen::changed, this, &AddByCodeScreen::render);
    render();
    fireAndForget(resolve());
}

QCoro::Task<void> AddByCodeScreen::resolve() {
    QPointer<AddByCodeScreen> self(this);
    const QString action = QString::fromLatin1("contacts_resolve_code");
    const ApiParams fields{{QString::fromLatin1("code"), code_}};
    try {
        const QJsonObject reply = co_await contactsCall(action, fields);
        if (!self) co_return;
        user_ = asMap(reply.value(QLatin1String("user")));
        isSelf_ = asBool(reply.value(QLatin1String("is_self")));
    } catch (const ApiException& e) {
        if (!self) co_return;
        // Status 404 gets the fixed text; another status, such as 500, shows the exception's own
        // message.
        error_ = e.status() == 404 ? contacts_text::linkNoLongerValid() : e.message();
    }
    emit changed();
}

// Marks the page busy, sends the code and, on success, closes the page before it opens the
// conversation. A failure puts its message in error_, so the next render() drops the person and
// the button and shows the text alone.
QCoro::Task<void> AddByCodeScreen::add() {
    QPointer<AddByCodeScreen> self(this);
    busy_ = true;
    emit changed();
    const QString action = QString::fromLatin1("contacts_add");
    const ApiParams fields{{QString::fromLatin1("code"), code_}, {QString::fromLatin1("source"), QString::fromLatin1("qr")}};
    try {
        const QJsonObject reply = co_await contactsCall(action, fields);
        // The add is done whether or not the page is still open: sign-up must not send the code
        // again, and the People tab shows the new contact.
        DeepLinks::I().setPendingCode(QString());
        co_await ChatController::I().refreshPersonalContacts();
        toast(asStr(reply.value(QLatin1String("message"))));
        const qint64 conversationId = asInt(reply.value(QLatin1String("conversation_id")));
        if (!self) co_return;
        // closeSelf() may take the page away, so the callback is copied to a local that outlives
        // it; no member is read after the close.
        const std::function<void(qint64)> open = onOpenConversation_;
        self->busy_ = false;
        self->closeSelf();
        if (conversationId > 0 && open) open(conversationId);
        co_return;
    } catch (const ApiException& e) {
        if (!self) co_return;
        error_ = e.message();
    }
    busy_ = false;
    emit changed();
}

// Pops the page when it is the navigator's top page and can be popped. When another page has come
// on top, pop() would remove that one, so this page is hidden instead; the same goes for a page
// outside a navigator.
void AddByCodeScreen::closeSelf() {
    Navigator* nav = Navigator::of(this);
    if (nav && nav->top() == this && nav->canPop()) nav->pop();
    else hide();
}

void AddByCodeScreen::render() {
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        // add() emits changed() from within the button's own click, so render() can run while that
        // button is still in its handler; deleteLater() keeps it alive until control is back in
        // the event loop. Deleting the layout item does not delete its widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    if (error_) {
        auto* text = addByCodeLabel(*error_, uiFont(14, 500), Tone::danger, body_);
        text->setObjectName(QStringLiteral("addbycode-error"));
        bodyLayout_->addStretch(1);
        bodyLayout_->addWidget(text);
        bodyLayout_->addStretch(1);
        return;
    }
    if (!user_) {
        bodyLayout_->addStretch(1);
        bodyLayout_->addWidget(new Spinner(24, Tone::accent, body_), 0, Qt::AlignCenter);
        bodyLayout_->addStretch(1);
        return;
    }
    const QJsonObject& u = *user_;
    // The stretch of 1 here and of 2 at the end share the free height: with 300 px to spare, 100
    // go above the person and 200 below.
    bodyLayout_->addStretch(1);
    AvatarSpec look;
    look.avatarUrl = asStr(u.value(QStringLiteral("avatar_url")));
    look.name = asStr(u.value(QStringLiteral("name")));
    look.seed = asInt(u.value(QStringLiteral("id")));
    look.size = AvatarSize::xl;
    bodyLayout_->addWidget(new Avatar(look, body_), 0, Qt::AlignHCenter);
    bodyLayout_->addSpacing(12);
    auto* name = addByCodeLabel(look.name, uiFont(20, 700), Tone::ink, body_);
    name->setObjectName(QStringLiteral("addbycode-name"));
    bodyLayout_->addWidget(name);
    const QString company = asStr(u.value(QStringLiteral("company_name")));
    if (!company.isEmpty()) bodyLayout_->addWidget(addByCodeLabel(company, uiFont(14), Tone::slate500, body_));
    auto* handle = addByCodeLabel(QStringLiteral("@") + asStr(u.value(QStringLiteral("handle"))), uiFont(12), Tone::slate500, body_);
    handle->setObjectName(QStringLiteral("addbycode-handle"));
    bodyLayout_->addWidget(handle);
    bodyLayout_->addSpacing(20);
    const QString relation = asStr(u.value(QStringLiteral("relation")));
    // The own code is tested first, so the relation does not matter for it. A relation other than
    // "accepted" or "company", an empty one included, gets the button.
    if (isSelf_) {
        auto* own = addByCodeLabel(contacts_text::ownLink(), uiFont(14), Tone::slate500, body_);
        own->setObjectName(QStringLiteral("addbycode-own"));
        bodyLayout_->addWidget(own);
    } else if (relation == QLatin1String("accepted") || relation == QLatin1String("company")) {
        auto* already = addByCodeLabel(contacts_text::alreadyInContacts(), uiFont(14, 600), QColor(0x16, 0x65, 0x34), body_);
        already->setObjectName(QStringLiteral("addbycode-already"));
        bodyLayout_->addWidget(already);
    } else {
        auto* addBtn = new KButton(contacts_text::addToContacts(), KButton::Kind::Filled, body_);
        addBtn->setObjectName(QStringLiteral("addbycode-add"));
        addBtn->setIconName(QStringLiteral("person_add"));
        addBtn->setEnabled(!busy_);
        addBtn->setMinimumHeight(44);
        addBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(addBtn, &QAbstractButton::clicked, this, [this] { fireAndForget(add()); });
        bodyLayout_->addWidget(addBtn);
    }
    bodyLayout_->addStretch(2);
}

}  // namespace quilta
