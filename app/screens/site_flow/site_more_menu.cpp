/*
 * Fetches the client's profile answer, builds the menu from it and turns the chosen id into a
 * sheet, a server request or a confirmation. Control runs from showSiteMoreMenu through the rules'
 * entry list to runSiteMenuChoice, which takes only the id and so can also run without the menu.
 * The work is done in coroutines that hold the page and the engine through QPointer, because
 * either can be destroyed while a request, menu or sheet is pending; they are tested again after a
 * wait, before further use.
 */
#include "screens/site_flow/site_more_menu.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_store.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/site_flow/site_flow_rules.h"
#include "screens/site_flow/site_profile_sheet.h"
#include "screens/site_flow/site_sheets.h"
#include "widgets/site/site_leave_delete.h"

#include <QCoro/QCoroTask>

namespace quilta {

namespace {

QString siteTagSavedText() {
    return quilta::tr(QStringLiteral("Marcação salva."), QStringLiteral("タグを保存しました。"), QStringLiteral("Tag saved."));
}

QJsonObject siteProfileParams(qint64 conversationId) { return QJsonObject{{QStringLiteral("conversation_id"), conversationId}}; }

QString siteProfileAction() { return QStringLiteral("website_profile"); }

}  // namespace

// Both outcomes end in a notice here, so a failed request does not reach the awaiting caller as an
// exception.
QCoro::Task<void> markSiteClient(qint64 conversationId, QString kind, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    QJsonObject params = siteProfileParams(conversationId);
    params.insert(QString::fromUtf8("kind"), kind);
    const QString action = QString::fromUtf8("website_mark_kind");
    try {
        co_await cc->site().flow(action, params);
        siteSay(siteTagSavedText());
    } catch (...) {
        siteSay(siteFlowErrorText(std::current_exception()));
    }
}

QCoro::Task<void> showSiteMoreMenu(QPointer<QWidget> context, Conversation conversation, QPointer<QWidget> anchor,
                                   SiteOpenConversation openConversation, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    if (!context || !cc) co_return;
    QJsonObject answer;
    try {
        const QString action = siteProfileAction();
        const QJsonObject params = siteProfileParams(conversation.id());
        answer = co_await cc->site().flow(action, params);
    } catch (...) {
        answer = QJsonObject();  // the menu goes on without permissions and marks
    }
    // The page may have been closed while the request ran, so both pointers are tested again
    // before the menu is built on them.
    if (!context || !cc) co_return;
    const QList<MenuEntry> entries =
        siteMenuEntries(conversation, answer, canLeaveExternal(conversation), cc->canDeleteConversations);
    MenuOptions options;
    options.anchor = anchor;
    options.title = conversation.displayName();
    const std::optional<QString> choice = co_await showAdaptiveMenu(context, entries, options);
    // No choice means that the menu was dismissed; the page can also have gone while it was open.
    if (!choice || !context) co_return;
    co_await runSiteMenuChoice(context, conversation, *choice, openConversation, cc);
}

// An id that matches no branch does nothing. The conversation is taken by value, so it stays valid
// across the waits whatever happens to the caller's copy.
QCoro::Task<void> runSiteMenuChoice(QPointer<QWidget> context, Conversation c, QString choice,
                                    SiteOpenConversation openConversation, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    if (!context || !cc) co_return;
    if (choice == QLatin1String("profile") || choice == QLatin1String("lead")) {
        co_await showSiteProfile(context, c, choice == QLatin1String("lead"), openConversation, cc);
    } else if (choice == QLatin1String("group")) {
        co_await showSiteGroup(context, c, openConversation, cc);
    } else if (choice == QLatin1String("email")) {
        co_await showSiteEmail(context, c, cc);
    } else if (choice == QLatin1String("task")) {
        co_await showSiteTask(context, c, cc);
    } else if (choice == QLatin1String("mark_client") || choice == QLatin1String("mark_supplier") ||
               choice == QLatin1String("unmark")) {
        // For "unmark" the kind stays empty, and that empty text is what asks for the mark to be
        // removed.
        QString kind;
        if (choice == QLatin1String("mark_client")) kind = QString::fromUtf8("client");
        if (choice == QLatin1String("mark_supplier")) kind = QString::fromUtf8("supplier");
        const qint64 id = c.id();
        co_await markSiteClient(id, kind, cc);
    } else if (choice == QLatin1String("archive")) {
        // Archiving and reopening are started without being awaited, so this coroutine ends before
        // their result is known and the page stays open.
        fireAndForget(cc->site().action(c.id(), QString::fromUtf8("archive_conversation")));
    } else if (choice == QLatin1String("reopen")) {
        fireAndForget(cc->site().reopenThread(c));
    } else if (choice == QLatin1String("leave")) {
        const bool left = co_await confirmAndLeaveExternal(context, c, cc);
        // The page closes only after a confirmed and successful leave, and only if it still exists
        // once the dialog and request are over.
        if (left && context) closeSitePage(context);
    } else if (choice == QLatin1String("delete")) {
        const bool deleted = co_await confirmAndDeleteConversation(context, c, cc);
        if (deleted && context) closeSitePage(context);
    }
}

}  // namespace quilta
