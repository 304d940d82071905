#include "screens/mail_host/mail_host_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "desktop/desktop_notify.h"
#include "mail/core/config.h"
#include "mail/core/notifications.h"
#include "mail/l10n/l.h"
#include "mail/lettra_embed_screen.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/lettra_kit.h"
#include "screens/mail_host/quilta_mail_host.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/escape_layers.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

MailHostScreen::MailHostScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-screen"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    embed_ = new lettra::LettraEmbedScreen(&QuiltaMailHost::I(), {}, lettra::AppConfig::baseUrl(), this);
    lay->addWidget(embed_);
    // Escape inside the mailbox closes the mailbox's own layers before the shell closes the page:
    // a page pushed over it, the folder drawer, the selection, the message in the reader pane.
    QPointer<lettra::LettraEmbedScreen> embed(embed_);
    EscapeLayers::install(this, [embed] {
        lettra::HomeScreen* home = embed ? embed->home() : nullptr;
        if (!home || !home->isVisible()) return false;
        if (home->pageDepth() > 1) {
            // The composer closes through Close, which asks first when there is something to lose.
            if (auto* compose = qobject_cast<lettra::ComposeScreen*>(home->topPage())) compose->requestClose();
            else home->popPage();
            return true;
        }
        if (home->slideDrawer()) {
            home->closeDrawer();
            return true;
        }
        lettra::HomeState& state = home->state();
        if (state.selecting()) {
            state.clearSelection();
            return true;
        }
        if (state.wide() && state.paneRow()) {
            state.closePane(false);
            return true;
        }
        return false;
    });
}

void MailHostScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Navigator* nav = Navigator::of(this);
    const bool canPop = nav && nav->canPop();
    if (canPop == hasBack_) return;
    hasBack_ = canPop;
    if (!canPop) {
        embed_->setOnBack({});
        return;
    }
    QPointer<Navigator> guard(nav);
    embed_->setOnBack([guard] {
        if (guard) guard->maybePop();
    });
}

namespace {

constexpr const char* kMailAlertKey = "lettra_mail";

// A click on a new-mail notification: the mail page comes up and opens the mail.
void openMailAlert(const QString& payload) {
    const QJsonObject o = QJsonDocument::fromJson(payload.toUtf8()).object();
    const QString tap = o.value(QLatin1String(kMailAlertKey)).toString();
    if (tap.isEmpty()) return;
    if (mailAlertPageOpener()) mailAlertPageOpener()();
    lettra::Notifications::instance().handleTap(tap);
}

// "Mark as read" on a new-mail notification: the mail is marked read on the mail server (the
// notification then goes). A chat notification's actions are not this one's business.
void actOnMailAlert(const NotificationResponse& response) {
    const QJsonObject o = QJsonDocument::fromJson(response.payload.toUtf8()).object();
    const QString tap = o.value(QLatin1String(kMailAlertKey)).toString();
    if (tap.isEmpty() || response.actionId != QLatin1String(kMailAlertRead)) return;
    fireAndForget(lettra::Notifications::instance().markRead(tap, o.value(QStringLiteral("mailbox")).toString()));
}

}  // namespace

std::function<void()>& mailAlertPageOpener() {
    static std::function<void()> opener = [] { Routes::openModule(QStringLiteral("lettra"), lettra::L::t(QStringLiteral("app_new_mail"))); };
    return opener;
}

void closeMailAlert(const lettra::MailAlert& alert) {
    if (NotificationService* service = DesktopNotify::I().service()) service->close(mailAlertNotification(alert).conversationId);
}

bool showMailAlert(const lettra::MailAlert& alert) {
    NotificationService* service = DesktopNotify::I().service();
    if (!service) return false;
    static QPointer<NotificationService> hooked;
    if (hooked != service) {
        hooked = service;
        QObject::connect(service, &NotificationService::clicked, service, &openMailAlert);
        QObject::connect(service, &NotificationService::actionChosen, service, &actOnMailAlert);
    }
    service->show(mailAlertNotification(alert));
    return true;
}

LocalNotification mailAlertNotification(const lettra::MailAlert& alert) {
    LocalNotification n;
    // One notification per mailbox, below zero so it never meets a conversation's.
    n.conversationId = -1 - qint64(qHash(alert.mailbox.toLower()) & 0x3FFFFFFF);
    n.title = alert.sender.isEmpty() ? lettra::L::t(QStringLiteral("app_new_mail")) : alert.sender;
    n.body = alert.subject.isEmpty() ? lettra::L::t(QStringLiteral("rd_no_subject")) : alert.subject;
    // A mail, not a chat message: its own category, a click that opens it and "Mark as read"
    // (never a reply field or the chat's actions, which would not reach the mail).
    n.category = QLatin1String(kMailAlertCategory);
    n.actions = {{QLatin1String(kMailAlertRead), lettra::L::t(QStringLiteral("act_read"))}};
    n.payload = QString::fromUtf8(QJsonDocument(QJsonObject{{QLatin1String(kMailAlertKey), alert.tapPayload()},
                                                           {QStringLiteral("mailbox"), alert.mailbox}})
                                      .toJson(QJsonDocument::Compact));
    return n;
}

void installMailHostScreen() {
    if (!Routes::hasPageBuilder(QStringLiteral("lettra")))
        Routes::setPageBuilder(QStringLiteral("lettra"), [](const PageArgs&) -> QWidget* { return new MailHostScreen(); });
    // Signing out of QUILTA signs out of mail, also when the mailbox was never opened.
    if (!Session::I().signOutHookNames().contains(QStringLiteral("mail")))
        installStandardSignOutHooks({}, &lettra::LettraKit::signOut, kMailSignOutLimitMs);
    lettra::LettraKit::extendTheme(false, QApplication::font().family());
    // New mail is told through the desktop's notification service, as new chat messages are.
    lettra::Notifications::setAlertSink(&showMailAlert);
    lettra::Notifications::setAlertCloser(&closeMailAlert);
}

}  // namespace quilta
