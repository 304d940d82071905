/*
 * Builds the account page of the settings and runs the two flows that end a session, signing out
 * and deleting the account. A tap on a row of the card starts a coroutine that asks through a
 * replaceable pair of dialogs, marks the screen busy and finishes in the shared closing step. The
 * busy flag lives on the screen: both flows refuse to start while it is set, and the card redraws
 * from it. The screen can go away during a wait, so the flows hold it in a QPointer and test it
 * again before they next use it.
 */
#include "api/account/account_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/profile_screen.h"
#include "screens/settings/settings_more_tabs.h"
#include "screens/settings/settings_screen.h"
#include "shell/closing_sequence.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/dialogs.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

// The strings are taken by value so that the coroutine frame owns them for as long as the dialog
// is open.
QCoro::Task<bool> accountDefaultConfirm(QWidget* context, QString title, QString message, QString confirm) {
    // The shared question has no title line: the message carries the question.
    Q_UNUSED(title);
    ConfirmOptions options;
    options.confirm = confirm;
    options.danger = true;
    co_return co_await confirmDialog(context, message, options);
}

QCoro::Task<void> accountDefaultNotice(QWidget* context, QString title, QString message) {
    NoticeBody body;
    body.title = title;
    body.intro = message;
    body.okText = quilta::tr("Entendi", "OK", "OK");
    body.icon = QStringLiteral("info_outline");  // an account notice, not a location one
    co_await showNoticeDialog(context, body);
}

QString deleteAccountTitle() { return quilta::tr("Excluir conta", "アカウントの削除", "Delete account"); }

// The closing sequence, then the settings' navigator back to its first page. Nothing here needs
// the screen: it runs to its end when the screen has gone.
QCoro::Task<void> accountCloseSession(QPointer<Navigator> navigator) {
    co_await runClosingSequence();
    // Tested after the wait, since the navigator may have been destroyed while the sequence ran.
    if (navigator) navigator->popToFirst();
}

QString accountErrorText(const ApiException& e) { return apiErrorText(e.status(), e.message()); }

// Redraws by building all its rows anew whenever the screen's busy state or the session changes,
// so the rows need no updating in place.
class AccountCard : public SettingsCard {
public:
    explicit AccountCard(SettingsScreen& screen) : screen_(&screen) {
        connect(&screen, &SettingsScreen::busyChanged, this, [this] { refresh(); });
        connect(&Session::I(), &Session::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        if (!screen_) return;
        // The tap handlers copy this pointer instead of reading the member, so the flow they start
        // has its own guard on the screen.
        QPointer<SettingsScreen> screen = screen_;
        const bool busy = screen_->busy();
        SettingsRow* profile = SettingsRow::nav(QStringLiteral("person"), s(QStringLiteral("menu_item_profile")),
                                                s(QStringLiteral("settings_profile_subtitle")));
        profile->setObjectName(QStringLiteral("settings-profile"));
        connect(profile, &SettingsRow::tapped, this, [screen] {
            if (screen) push(screen, new ProfileScreen(screen->engine()));
        });

        // Empty when nobody is signed in; the logout row then has an empty subtitle instead of the
        // e-mail.
        const std::optional<ChatUser>& user = Session::I().user();
        SettingsRow* logout = SettingsRow::nav(QStringLiteral("logout"), s(QStringLiteral("common_logout")),
                                               user ? user->email() : QString());
        logout->setObjectName(QStringLiteral("settings-logout"));
        logout->setDanger(true);
        // Both flows share one busy flag, so the spinner shows on the logout row during a deletion
        // too. The logout and delete rows go inert together, while the profile row stays usable.
        if (busy) logout->setTrailing(SettingsRow::Trailing::Spinner);
        logout->setInert(busy);
        connect(logout, &SettingsRow::tapped, this, [screen] { fireAndForget(settingsLogout(screen)); });

        SettingsRow* erase = SettingsRow::nav(QStringLiteral("delete_forever"), deleteAccountTitle(),
                                              quilta::tr("Apaga a sua conta e os seus dados", "アカウントとデータを削除します",
                                                         "Erase your account and data"));
        erase->setObjectName(QStringLiteral("settings-delete-account"));
        erase->setDanger(true);
        erase->setInert(busy);
        connect(erase, &SettingsRow::tapped, this, [screen] { fireAndForget(settingsDeleteAccount(screen)); });
        setRows({profile, logout, erase});
    }

    QPointer<SettingsScreen> screen_;
};

}  // namespace

// Returns a mutable reference to one shared instance, so a caller can swap either dialog; the swap
// holds for both flows until resetSettingsAccountDialogs() puts the defaults back.
SettingsAccountDialogs& settingsAccountDialogs() {
    static SettingsAccountDialogs dialogs{&accountDefaultConfirm, &accountDefaultNotice};
    return dialogs;
}

void resetSettingsAccountDialogs() { settingsAccountDialogs() = SettingsAccountDialogs{&accountDefaultConfirm, &accountDefaultNotice}; }

QCoro::Task<void> settingsLogout(QPointer<SettingsScreen> screen) {
    if (!screen || screen->busy()) co_return;
    const QString title = s(QStringLiteral("common_logout"));
    // Copied into the coroutine frame, so replacing the shared dialogs while this question is open
    // does not affect the call in progress.
    const auto confirm = settingsAccountDialogs().confirm;
    const bool yes = co_await confirm(screen, title,
                                      quilta::tr("Sair da sua conta neste aparelho?", "この端末でログアウトしますか？",
                                                 "Sign out of your account on this device?"),
                                      title);
    if (!yes || !screen) co_return;
    screen->setBusy(true);
    // Looked up while the screen is known to exist: closing the session may take the screen away,
    // and the navigator could not be found from it afterwards.
    const QPointer<Navigator> navigator = Navigator::of(screen);
    co_await accountCloseSession(navigator);
}

// Runs in a fixed order: ask the server whether deletion is allowed, show its reason and stop if
// not, ask the user, delete, then close the session. Nothing is erased before the user has agreed,
// and a failed request ends the flow with a toast and leaves the session open.
QCoro::Task<void> settingsDeleteAccount(QPointer<SettingsScreen> screen) {
    if (!screen || screen->busy()) co_return;
    DeletionCheck check;
    try {
        check = co_await AccountApi::deletionCheck();
    } catch (const ApiException& e) {
        toast(accountErrorText(e));
        co_return;
    }
    if (!screen) co_return;
    if (!check.allowed) {
        const auto notice = settingsAccountDialogs().notice;
        // The explanation comes from the server's check; only the title is the app's own.
        co_await notice(screen, deleteAccountTitle(), check.message);
        co_return;
    }
    const auto confirm = settingsAccountDialogs().confirm;
    const bool yes = co_await confirm(
        screen, deleteAccountTitle(),
        quilta::tr("A sua conta será excluída agora e não poderá ser recuperada: nome, e-mail, foto, @ID e contatos pessoais são "
                   "apagados e você sai de todas as conversas. Se você for o único membro da empresa, o espaço da empresa também é "
                   "encerrado.",
                   "アカウントは今すぐ削除され、元に戻せません。名前・メール・写真・ID・個人の連絡先が削除され、すべてのトークから退出します。会社"
                   "のメンバーがあなただけの場合、会社のワークスペースも終了します。",
                   "Your account will be deleted now and cannot be recovered: your name, e-mail, photo, @ID and personal contacts "
                   "are erased and you leave every conversation. If you are the only member of your company, the company workspace "
                   "is closed too."),
        quilta::tr("Excluir para sempre", "完全に削除する", "Delete forever"));
    if (!yes || !screen) co_return;
    // Set only after the user agrees, so the rows do not turn inert while the check or the
    // question is pending.
    screen->setBusy(true);
    const QPointer<Navigator> navigator = Navigator::of(screen);
    QString message;
    try {
        message = co_await AccountApi::deleteAccount();
    } catch (const ApiException& e) {
        // The account still counts as present after a failed request, so the rows are released for
        // another try. The toast needs no screen and is shown even if the user has left.
        if (screen) screen->setBusy(false);
        toast(accountErrorText(e));
        co_return;
    }
    // The server's wording wins; the built-in sentence is used only when the reply is empty.
    toast(message.isEmpty() ? quilta::tr("Sua conta foi excluída.", "アカウントを削除しました。", "Your account has been deleted.") : message);
    co_await accountCloseSession(navigator);
}

QWidget* buildAccountTab(SettingsScreen& screen) {
    QList<QWidget*> children;
    children.append(new SectionLabel(s(QStringLiteral("menu_section_account"))));
    children.append(new AccountCard(screen));
    children.append(new SectionLabel(quilta::tr("Privacidade", "プライバシー", "Privacy")));
    SettingsRow* location = SettingsRow::nav(
        QStringLiteral("location_on"), quilta::tr("Localização de conexão", "接続位置の記録", "Connection location"),
        quilta::tr("Status, meu histórico por dia e a equipe (quem tem permissão)", "ステータス・日別の履歴・チーム（権限のある人）",
                   "Status, my history by day and the team (if allowed)"));
    location->setObjectName(QStringLiteral("settings-location"));
    QPointer<SettingsScreen> self(&screen);
    // The row itself is the context object, so the connection ends with the row; the guard covers
    // a screen that has gone first.
    QObject::connect(location, &SettingsRow::tapped, location, [self] {
        if (self) push(self, Routes::build(QStringLiteral("location_settings"), PageArgs{}));
    });
    children.append(new SettingsCard({location}));
    auto* page = new VarenoSettingsPage(children);
    page->setObjectName(QStringLiteral("settings-account"));
    return page;
}

}  // namespace quilta
