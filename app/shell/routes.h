#pragma once
// The one place where the shell opens a page: a conversation, a person, a group's settings, a
// business module, the settings. It decides where the page goes: the chat pane, the side panel,
// over the chat area (kept by key) or pushed on a navigator. Screens that do not exist yet are
// plain placeholder pages; each feature installs its builder with setPageBuilder.
#include "app_export.h"
#include "widgets/overlay.h"

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class ChatController;

// What a page is built from.
struct QUILTA_APP_EXPORT PageArgs {
    qint64 id = 0;            // conversation, user, case or report id
    QString text;             // code, address, module key
    QString label;            // module label, attachment name
    QString mime;             // attachment MIME type (empty: unknown)
    bool embedded = false;
    std::function<void(qint64)> onOpenConversation;
    std::function<void()> onActions;  // the message's actions of an attachment (none: no menu)
};
using PageBuilder = std::function<QWidget*(const PageArgs&)>;

// Pushes `page` on the nearest navigator of `context` (the application's when there is none).
QUILTA_APP_EXPORT Pending<QVariant> push(QWidget* context, QWidget* page, const QString& name = {});
// Opens an http, https, mailto or tel address in an outside application; other schemes and
// texts that are no address are ignored. A failure shows "Could not open the link.".
QUILTA_APP_EXPORT void openExternal(const QString& address);
// The same without the message: whether an outside application took the address (false for a
// scheme openExternal ignores).
QUILTA_APP_EXPORT bool tryOpenExternal(const QString& address);
// Opens a local file with its default application; false when the system says no.
QUILTA_APP_EXPORT bool openLocalFileDesktop(const QString& path);

class QUILTA_APP_EXPORT Routes {
public:
    // Page kinds: "chat_room", "chat_info", "group_settings", "user", "contact_picker",
    // "create_group", "add_by_code", "attachment", "vudizu_case", "report", "contacts",
    // "partners", "my_card", "settings", "profile", "workspace", "tasks", "calendar_body",
    // "vudizu_quotes", "vudizu_cases", "report_center", "announcements", "lettra", "office",
    // "team_location", "module_list".
    static void setPageBuilder(const QString& kind, PageBuilder builder);
    static QWidget* build(const QString& kind, const PageArgs& args);
    // Whether a feature installed a builder for the kind (else build gives a plain stand-in).
    static bool hasPageBuilder(const QString& kind);

    // The outside opener (tests record instead of opening).
    static void setUrlOpener(std::function<bool(const QUrl&)> opener);
    static void resetForTest();

    static void openConversation(QWidget* context, qint64 conversationId);
    static void openChatInfo(QWidget* context, qint64 conversationId);
    static void openGroupSettings(QWidget* context, qint64 conversationId);
    static void openUser(QWidget* context, qint64 userId);
    static void openContactPicker(QWidget* context);
    static void openCreateGroup(QWidget* context);
    static void openAddByCode(QWidget* context, const QString& code);
    // The attachment viewer ("attachment"): the address or local path, the name, the MIME type
    // (empty: worked out from the name) and the message's actions (none: the viewer offers none).
    // Gives the viewer's page (none when no viewer is installed).
    static QWidget* openAttachment(QWidget* context, const QString& address, const QString& name, const QString& mime = {},
                               std::function<void()> onActions = {});
    static void openVudizuCase(QWidget* context, qint64 caseId);
    static void openReport(QWidget* context, qint64 reportId);
    static void openContacts(QWidget* context);
    static void openPartners(QWidget* context);
    static void openMyCard();
    static void openSettings();
    static void openProfile();
    static void openWorkspace();
    static void openTasks();
    static void openCalendar();
    // False when the key names no module.
    static bool openModule(const QString& key, const QString& label);

    // Calls: hooks of the call controller.
    static void setCallHooks(std::function<void(qint64, bool)> startCall,
                             std::function<void(const QString&, qint64, bool, qint64)> pushIncoming);
    static void startCall(qint64 conversationId, bool video);
    // Whether the calls installed their hooks (without them a call cannot start).
    static bool hasCallHooks();
    static void onPushCall(const QVariantMap& request);
    // The home shell's page inside the call overlay, which the calls install (without them the
    // page itself).
    static QWidget* wrapCalls(QWidget* page);
    static void setCallWrapper(std::function<QWidget*(QWidget*)> wrap);

    // The bar under a conversation's header that a feature shows for some conversations (the
    // website-visitor workflow's); none when no feature installed one.
    using ConversationBar = std::function<QWidget*(qint64 conversationId, QWidget* parent, ChatController* engine)>;
    static void setConversationBar(ConversationBar build);
    static bool hasConversationBar();
    static QWidget* conversationBar(qint64 conversationId, QWidget* parent, ChatController* engine);

    // The module kind of a key ("quotes", "tickets", "reports"), or the empty text.
    static QString moduleKindFromKey(const QString& key);

    // Placement, public for the shell and tests.
    static void pushOrSide(QWidget* context, QWidget* page, const QString& name);
    static void pageOrPush(const QString& key, QWidget* page, bool ownHeader = true);
    static void openConvFrom(QWidget* context, qint64 conversationId);
};

// A plain page with a title bar, for screens that are not built yet.
QUILTA_APP_EXPORT QWidget* placeholderPage(const QString& title, const QString& detail = {});

}  // namespace quilta
