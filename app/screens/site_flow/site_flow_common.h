#pragma once
// What the website-visitor workflow's menus and sheets share: the one way they report to the
// user, the engine they talk to, and closing the conversation page after leaving or deleting.
#include "app_export.h"
#include "widgets/site/site_notices.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

class QWidget;

namespace quilta {

class ChatController;


// The given engine, else the application's.
QUILTA_APP_EXPORT ChatController& siteEngine(ChatController* engine);

// Asks the page's navigator to go back from the page that holds `widget`.
QUILTA_APP_EXPORT void closeSitePage(QWidget* widget);

// Opens a conversation by id (the route of the page that opened the menu).
using SiteOpenConversation = std::function<void(qint64 conversationId)>;

}  // namespace quilta
