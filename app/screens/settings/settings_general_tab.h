#pragma once
// The General tab of the settings screen: the office switch (only when the navigation menu holds
// the office), automatic translation and its language, the global reply mode, the muted
// conversations and the window's behaviour. Each card redraws from the store that owns its
// settings; a failed save shows the store's error text as a toast (the store has already put
// its former value back).
//
// Keys: "settings-office-background", "global-auto-translate", "global-translate-target",
// "reply-mode-global" (the note), "reply-mode-manual", "reply-mode-suggest", "muted-empty",
// "muted-row-" + id and "muted-unmute-" + id, "desktop-startup", "desktop-start-minimized",
// "desktop-startup-error", "desktop-close-to-tray", "window-minimize", "window-maximize".
#include "app_export.h"
#include "core/models/conversation.h"

#include <QtCore/QList>
#include <QtCore/QString>

class QWidget;

namespace quilta {

class SettingsScreen;

QUILTA_APP_EXPORT QWidget* buildGeneralTab(SettingsScreen& screen);

// The office switch's own texts, by server language code ("jp" for Japanese), English otherwise.
struct QUILTA_APP_EXPORT OfficeSwitchTexts {
    QString title;
    QString subtitle;
};
QUILTA_APP_EXPORT OfficeSwitchTexts officeSwitchTexts(const QString& apiLang);

// The muted card's conversations: the muted ids in their order, then the conversations of the
// list (newest activity first) flagged muted that are not among them.
QUILTA_APP_EXPORT QList<qint64> mutedCardIds(const QList<qint64>& mutedInOrder, const QList<Conversation>& conversations);

}  // namespace quilta
