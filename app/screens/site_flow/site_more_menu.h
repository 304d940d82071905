#pragma once
// The website-visitor "More" menu: asks the chat server what the user may do with the client
// ("website_profile"; a failure counts as an empty answer), shows the sectioned menu and runs
// the choice: client profile and lead, team group, e-mail, task, the client mark, leaving,
// archiving, reopening and deleting (leaving and deleting close the page when they succeed).
#include "app_export.h"
#include "core/models/conversation.h"
#include "screens/site_flow/site_flow_common.h"

#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;

QUILTA_APP_EXPORT QCoro::Task<void> showSiteMoreMenu(QPointer<QWidget> context, Conversation conversation,
                                                     QPointer<QWidget> anchor, SiteOpenConversation openConversation,
                                                     ChatController* engine = nullptr);

// Runs one chosen entry of the menu (the menu's second half; tests call it directly).
QUILTA_APP_EXPORT QCoro::Task<void> runSiteMenuChoice(QPointer<QWidget> context, Conversation conversation,
                                                      QString choice, SiteOpenConversation openConversation,
                                                      ChatController* engine = nullptr);

// "website_mark_kind" with "client", "supplier" or the empty text; toasts the outcome.
QUILTA_APP_EXPORT QCoro::Task<void> markSiteClient(qint64 conversationId, QString kind, ChatController* engine = nullptr);

}  // namespace quilta
