#pragma once
// The header of the home list column: the own avatar with presence and unread total, the name
// and role, the AI assistant button, the new-chat button and the sync spinner; the presence menu
// it opens; and the search hints and focus rule of the list search bars.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "screens/home/menu/menu_store.h"
#include "screens/home/menu/nav_targets.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace quilta {

class Avatar;
class ChatController;
class IconBtn;
class Spinner;
class UnreadBadge;
class HomeListsHub;

// The presence the own avatar shows: none without a user; manual "available" shows "online",
// "away" and "busy" themselves, "invisible" "offline"; otherwise the user's presence state, or
// "online" when it has none.
QUILTA_APP_EXPORT std::optional<QString> myPresence(const std::optional<ChatUser>& user);
// The manual presence in force: the user's when not empty, else "auto".
QUILTA_APP_EXPORT QString currentManualPresence(const std::optional<ChatUser>& user);
// The presence menu: "p:auto" … "p:invisible" (the current one ticked and prefixed "✓ "), then
// "lang", "profile" and "settings".
QUILTA_APP_EXPORT QList<MenuEntry> presenceMenuEntries(const std::optional<ChatUser>& user);
// The manual presence a chosen entry stands for ("p:" entries), none for the others.
QUILTA_APP_EXPORT std::optional<QString> presenceOfChoice(const QString& id);
// The AI assistant's user id: the workspace assistant's, else the first menu item keyed "ai"
// with a "dm:" target (its number, 0 when it does not parse), else 0.
QUILTA_APP_EXPORT qint64 assistantIdFor(const std::optional<AssistantAgent>& agent,
                                        const std::optional<WorkspaceMenu>& menu);
// The assistant button's tooltip: "AI Assistant", preceded by the assistant's name and " — ".
QUILTA_APP_EXPORT QString assistantTooltip(const std::optional<AssistantAgent>& agent);
// The line under the name: the role label in the UI language, else "DORVEX · QUILTA".
QUILTA_APP_EXPORT QString headerRoleLine(const std::optional<ChatUser>& user, const QString& lang);
QUILTA_APP_EXPORT QString headerNameLine(const std::optional<ChatUser>& user);
// The search field's hint for a tab.
QUILTA_APP_EXPORT QString searchHintFor(HomeTab tab);
// The tab whose search field the search shortcut focuses: Chats from the Context and Status
// tabs (they have no search field), else the current tab.
QUILTA_APP_EXPORT HomeTab searchFocusTarget(HomeTab current);
// The UI languages of the language choice, in order.
QUILTA_APP_EXPORT QStringList uiLanguageCodes();
// The language choice of the presence menu: a sheet headed "Language" with the language kit's
// list (flags and the kit's names, the current language marked). Answers the picked code, none
// when closed without a pick.
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> showLanguageSheet(QWidget* context);

class QUILTA_APP_EXPORT HomeHeader : public QWidget {
    Q_OBJECT
public:
    HomeHeader(ChatController& engine, HomeListsHub& hub, QWidget* parent = nullptr);

    // The narrow layout shows a menu button that opens the drawer.
    void setNarrow(bool narrow);
    qint64 assistantId() const;

    Avatar* avatar() const { return avatar_; }
    IconBtn* assistantButton() const { return assistant_; }
    IconBtn* menuButton() const { return menu_; }
    QString nameText() const;
    QString roleText() const;
    bool spinnerShown() const;

    // Shows the presence menu and carries out the choice.
    void openPresenceMenu();
    void rebuild();

signals:
    void drawerRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<ChatController> engine_;
    HomeListsHub& hub_;
    IconBtn* menu_;
    Avatar* avatar_;
    UnreadBadge* badge_;
    QLabel* name_;
    QLabel* role_;
    IconBtn* assistant_;
    IconBtn* newChat_;
    Spinner* spinner_;
    QWidget* gap_;
};

}  // namespace quilta
