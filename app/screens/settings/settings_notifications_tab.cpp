/*
 * Builds the Notifications tab as one list of section labels and cards, and holds the two
 * replaceable hooks behind it: the opener of the system's notification settings and the builder of
 * the Stories card. A tap on the types or the notices row pushes a page of its own; the types page
 * gets settingsTypesLoad and settingsTypesSave as callbacks, and these hand over to AccountApi.
 * Both sound rows end in openSystemNotificationSettings, which falls back to a toast. The Stories
 * hook is read while the tab is being built, so a card installed later shows only once the tab is
 * built again.
 */
#include "api/account/account_api.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "desktop/account_notify_backend.h"
#include "kits/push/vareno_notification_settings_screen.h"
#include "kits/push/vareno_notification_types_screen.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/settings_more_tabs.h"
#include "screens/settings/settings_screen.h"
#include "shell/routes.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

void openNotificationTypes(QWidget* context) {
    // The language code is read at the tap, not when the tab was built.
    push(context, new VarenoNotificationTypesScreen(AppLang::baseCode(), &settingsTypesLoad, &settingsTypesSave));
}

void openAccountNotices(QWidget* context) {
    push(context, new VarenoNotificationSettingsScreen(std::make_shared<QuiltaAccountNotifyBackend>(), AppLang::apiLang(),
                                                       &quiltaPushPermission, &quiltaRequestPushPermission));
}

}  // namespace

// The argument is taken by value so that it lives in the coroutine's frame across the co_await; a
// reference could dangle once the caller's statement has ended.
QCoro::Task<QJsonObject> settingsTypesLoad(QString lang) {
    co_return co_await AccountApi::notificationTypes(lang);
}

// An empty `general` is passed on as empty, which keeps "not given" apart from false.
QCoro::Task<QJsonObject> settingsTypesSave(std::optional<bool> general, QJsonObject changes, QString lang) {
    co_return co_await AccountApi::saveNotificationTypes(general, changes, lang);
}

// Returns the static itself, so assigning to the result replaces the opener for the whole process.
// It may also be set to an empty function; the caller below tests for that.
std::function<bool()>& settingsNotificationPaneOpener() {
    // No desktop of this platform offers a notification pane to open by address.
    static std::function<bool()> opener = [] { return false; };
    return opener;
}

void openSystemNotificationSettings() {
    bool opened = false;
    try {
        const auto& opener = settingsNotificationPaneOpener();
        // The opener is tested before it is called. An empty opener, one that answers false and
        // one that throws all lead to the same toast.
        opened = opener && opener();
    } catch (...) {
        opened = false;
    }
    if (!opened)
        toast(quilta::tr("Abra as Configurações do seu ambiente de trabalho › Notificações › QUILTA.",
                         "デスクトップの設定 › 通知 › QUILTA を開いてください。",
                         "Open your desktop's Settings › Notifications › QUILTA."));
}

// Starts empty, and the tab then leaves out the Stories label along with the card.
std::function<QWidget*()>& settingsStoriesCard() {
    static std::function<QWidget*()> builder;
    return builder;
}

QWidget* buildNotificationsTab(SettingsScreen& screen) {
    QPointer<SettingsScreen> self(&screen);
    QList<QWidget*> children;

    children.append(new SectionLabel(quilta::tr("O que avisar", "通知する内容", "What to notify")));
    SettingsRow* types = SettingsRow::nav(QStringLiteral("tune"), quilta::tr("Tipos de notificação", "通知の種類", "Notification types"),
                                          quilta::tr("Mensagens, menções, chat do site e outros",
                                                     "メッセージ・メンション・Webサイトのチャットなど",
                                                     "Messages, mentions, website chat and more"));
    types->setObjectName(QStringLiteral("settings-notif-types"));
    // The row is the context object, so the connection ends with the row; `self` covers the other
    // case, a screen that goes first.
    QObject::connect(types, &SettingsRow::tapped, types, [self] {
        if (self) openNotificationTypes(self);
    });
    children.append(new SettingsCard({types}));

    children.append(new SectionLabel(s(QStringLiteral("settings_sound_section"))));
    SettingsRow* messages = SettingsRow::nav(QStringLiteral("music_note"), s(QStringLiteral("settings_sound_messages")),
                                             s(QStringLiteral("settings_sound_messages_subtitle")));
    messages->setObjectName(QStringLiteral("settings-sound-messages"));
    QObject::connect(messages, &SettingsRow::tapped, messages, &openSystemNotificationSettings);
    SettingsRow* all = SettingsRow::nav(QStringLiteral("notifications"), s(QStringLiteral("settings_sound_all")),
                                        quilta::tr("Notificações do sistema", "システムの通知設定", "System notifications"));
    all->setObjectName(QStringLiteral("settings-sound-all"));
    QObject::connect(all, &SettingsRow::tapped, all, &openSystemNotificationSettings);
    children.append(new SettingsCard({messages, all}));

    if (const auto& stories = settingsStoriesCard()) {
        // The builder may answer null. The label is added only once a card exists, so no heading
        // stands over an empty section.
        if (QWidget* card = stories()) {
            children.append(new SectionLabel(quilta::tr("Stories", "ストーリー", "Stories")));
            children.append(card);
        }
    }

    children.append(new SectionLabel(quilta::tr("Avisos da conta", "アカウントのお知らせ", "Account notices")));
    SettingsRow* notices = SettingsRow::nav(
        QStringLiteral("mark_email_unread"), quilta::tr("Avisos da conta", "アカウントのお知らせ", "Account notices"),
        quilta::tr("Segurança, tarefas e avisos da empresa: push ou e-mail", "セキュリティ・タスク・会社からのお知らせ（プッシュまたはメール）",
                   "Security, tasks and company notices: push or e-mail"));
    notices->setObjectName(QStringLiteral("settings-account-notices"));
    QObject::connect(notices, &SettingsRow::tapped, notices, [self] {
        if (self) openAccountNotices(self);
    });
    children.append(new SettingsCard({notices}));

    auto* page = new VarenoSettingsPage(children);
    page->setObjectName(QStringLiteral("settings-notifications"));
    return page;
}

}  // namespace quilta
