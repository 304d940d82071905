#pragma once
// The item menus of the home lists: the conversation menu (open, linked page, pin, mute, the
// website-visitor actions, archive, leave, delete) and the person menu. Which entries show is a
// plain function of the conversation and a few engine facts; the chosen entry is carried out
// through HomeItemActions, whose standard implementation calls the chat engine.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "widgets/adaptive_menu.h"
#include "widgets/site/external_rules.h"  // canLeaveExternal

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;

// What the conversation menu needs to know beyond the conversation itself.
struct QUILTA_APP_EXPORT ConversationMenuFacts {
    bool pinned = false;     // the id is in the engine's pinned set
    bool muted = false;      // the engine reports it muted
    bool canDelete = false;  // the workspace allows deleting conversations
    qint64 myId = 0;         // the signed-in user
};

// The entries of the conversation menu, in order, each only when its condition holds.
QUILTA_APP_EXPORT QList<SheetAction> conversationMenuActions(const Conversation& conversation,
                                                             const ConversationMenuFacts& facts);
// The menu's subtitle: the business context's code, else the preview line.
QUILTA_APP_EXPORT QString conversationMenuSubtitle(const Conversation& conversation);
QUILTA_APP_EXPORT QList<SheetAction> personMenuActions();

// The operations behind the menu entries and the list rows.
class QUILTA_APP_EXPORT HomeItemActions {
public:
    virtual ~HomeItemActions();
    virtual void openConversation(QWidget* context, qint64 conversationId) = 0;
    virtual void openUrl(const QString& address) = 0;
    virtual void togglePinned(qint64 conversationId) = 0;
    virtual QCoro::Task<void> setMuted(qint64 conversationId, bool muted) = 0;
    virtual QCoro::Task<void> siteAction(qint64 conversationId, QString action) = 0;
    virtual QCoro::Task<void> archiveForMe(qint64 conversationId) = 0;
    // Both ask first; true when the conversation was left or deleted.
    virtual QCoro::Task<bool> confirmAndLeave(QWidget* context, Conversation conversation) = 0;
    virtual QCoro::Task<bool> confirmAndDelete(QWidget* context, Conversation conversation) = 0;
    // The conversation of a direct chat or a waiting visitor; none when it could not be opened.
    virtual QCoro::Task<std::optional<qint64>> directConversation(qint64 userId) = 0;
    virtual QCoro::Task<std::optional<qint64>> queueConversation(ExternalQueueItem item) = 0;
    virtual void openUser(QWidget* context, qint64 userId) = 0;
};

// The standard implementation over the chat engine and the routes.
QUILTA_APP_EXPORT std::shared_ptr<HomeItemActions> engineItemActions(ChatController& engine);

// Carries out a chosen entry of the conversation menu. Entries that ask first do so only while
// `context` still exists.
QUILTA_APP_EXPORT QCoro::Task<void> runConversationChoice(std::shared_ptr<HomeItemActions> actions,
                                                          QPointer<QWidget> context, Conversation conversation,
                                                          QString id);
QUILTA_APP_EXPORT QCoro::Task<void> runPersonChoice(std::shared_ptr<HomeItemActions> actions,
                                                    QPointer<QWidget> context, ChatUser user, QString id);

// Shows a menu and carries out the choice; a dismissed menu does nothing.
QUILTA_APP_EXPORT QCoro::Task<void> showConversationMenu(QPointer<QWidget> context, ChatController& engine,
                                                         std::shared_ptr<HomeItemActions> actions,
                                                         Conversation conversation);
QUILTA_APP_EXPORT QCoro::Task<void> showPersonMenu(QPointer<QWidget> context,
                                                   std::shared_ptr<HomeItemActions> actions, ChatUser user);

}  // namespace quilta
