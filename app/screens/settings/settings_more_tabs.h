#pragma once
// The Notifications, Account & privacy and About tabs of the settings screen.
//
// Notifications: the notification types page (the business server's
// "api/mobile/notification_prefs.php"), the two sound rows that lead to the system's notification
// settings, the Stories card once the stories install it, and the account notices page.
// Account & privacy: My profile, Sign out (the user's e-mail under it), Delete account (asks the
// business server first), Connection location. About: the version line, the help wiki, the
// release notes, the credits page and the update row.
//
// Sign-out and deletion end with the shared closing sequence, which runs to its end even when the
// screen has gone. Keys: "settings-notif-types", "settings-sound-messages", "settings-sound-all",
// "settings-account-notices", "settings-profile", "settings-logout", "settings-delete-account",
// "settings-location", "settings-about-version", "settings-wiki", "settings-release-notes",
// "settings-credits", "settings-update".
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace quilta {

class SettingsScreen;

QUILTA_APP_EXPORT QWidget* buildNotificationsTab(SettingsScreen& screen);
QUILTA_APP_EXPORT QWidget* buildAccountTab(SettingsScreen& screen);
QUILTA_APP_EXPORT QWidget* buildAboutTab(SettingsScreen& screen);

// The dialogs of sign-out and deletion (tests answer them).
struct QUILTA_APP_EXPORT SettingsAccountDialogs {
    // A question with a title; true only when confirmed.
    std::function<QCoro::Task<bool>(QWidget* context, QString title, QString message, QString confirm)> confirm;
    // A message with a title and one "OK" button.
    std::function<QCoro::Task<void>(QWidget* context, QString title, QString message)> notice;
};
QUILTA_APP_EXPORT SettingsAccountDialogs& settingsAccountDialogs();
QUILTA_APP_EXPORT void resetSettingsAccountDialogs();

// What opens the system's notification settings; answers whether something was opened. There is
// no such pane to open on this desktop, so the default answers false.
QUILTA_APP_EXPORT std::function<bool()>& settingsNotificationPaneOpener();
// Opens the system's notification settings, or shows where to find them.
QUILTA_APP_EXPORT void openSystemNotificationSettings();

// The Stories card of the Notifications tab; none until the stories install one.
QUILTA_APP_EXPORT std::function<QWidget*()>& settingsStoriesCard();

// Confirmed sign-out and confirmed account deletion.
QUILTA_APP_EXPORT QCoro::Task<void> settingsLogout(QPointer<SettingsScreen> screen);
QUILTA_APP_EXPORT QCoro::Task<void> settingsDeleteAccount(QPointer<SettingsScreen> screen);

// The notification-types callbacks over "api/mobile/notification_prefs.php".
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> settingsTypesLoad(QString lang);
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> settingsTypesSave(std::optional<bool> general, QJsonObject changes, QString lang);

// "Version 3.4.1 (512) · Linux".
QUILTA_APP_EXPORT QString settingsVersionLine(const QString& version, const QString& build);
// The update row's subtitle for an update checker state.
QUILTA_APP_EXPORT QString settingsUpdateSubtitle(const std::optional<QJsonObject>& state);
// A tap on the update row.
QUILTA_APP_EXPORT QCoro::Task<void> settingsUpdateTap();

}  // namespace quilta
