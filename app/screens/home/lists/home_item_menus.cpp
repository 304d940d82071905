// The conversation and person menus and their operations.
#include "screens/home/lists/home_item_menus.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/message_preview.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "l10n/list_strings.h"
#include "shell/routes.h"
#include "widgets/site/site_leave_delete.h"

#include <QCoro/QCoroTask>

namespace quilta {

// Builds the entry lists of the conversation and person menus, shows them and carries out the
// pick. The two show coroutines build the entries, wait for the menu and hand the chosen id to the
// matching run coroutine, which compares id strings and calls HomeItemActions. The ids therefore
// tie builder and runner together: a new entry needs a branch there, or picking it does nothing.
// The engine-backed implementation at the end holds the engine weakly, so an operation chosen
// after the engine has gone ends quietly.
HomeItemActions::~HomeItemActions() = default;

// Each condition stands alone and the append order is the display order. A muted, unpinned group
// the user takes part in, without context, site or delete right, gives open, pin, unmute and
// archive_for_me, plus leave if canLeaveExternal agrees.
QList<SheetAction> conversationMenuActions(const Conversation& c, const ConversationMenuFacts& f) {
    const bool self = c.isSelf();
    const bool participant = c.isParticipant();
    const bool site = c.isSite();
    QList<SheetAction> out;
    out.append({QStringLiteral("open"), w(QStringLiteral("item_menu_open")), QStringLiteral("chat_bubble_outline")});
    // The context is tested before its address is read, since a conversation may have none.
    if (c.isContext() && c.context() && !c.context()->entityUrl().isEmpty())
        out.append({QStringLiteral("open_link"), w(QStringLiteral("item_menu_open_link")), QStringLiteral("open_in_new")});
    // The id is "pin" in both states and just the label changes, because the runner toggles the
    // state.
    if (!self)
        out.append({QStringLiteral("pin"),
                    s(f.pinned ? QStringLiteral("unpin_conversation") : QStringLiteral("pin_conversation")),
                    QStringLiteral("push_pin")});
    // Unlike pin, muting has two ids: the runner sets an explicit state instead of toggling, so
    // the entry does what its label said even if the state changed while the menu was open.
    if (participant && !self) {
        if (f.muted)
            out.append({QStringLiteral("unmute"), w(QStringLiteral("item_menu_unmute")), QStringLiteral("notifications_none")});
        else
            out.append({QStringLiteral("mute"), w(QStringLiteral("item_menu_mute")), QStringLiteral("notifications_off")});
    }
    if (site) {
        // A missing assignee, 0 and negative ids all count as unassigned.
        if (c.assignedUserId().value_or(0) < 1)
            out.append({QStringLiteral("site_assign"), w(QStringLiteral("item_menu_assign")), QStringLiteral("support_agent")});
        // An empty status is treated as open, so a visitor conversation without one can still be
        // resolved.
        if (c.siteStatus().isEmpty() || c.siteStatus() == QLatin1String("open"))
            out.append({QStringLiteral("site_resolve"), w(QStringLiteral("item_menu_resolve")), QStringLiteral("check_circle")});
        out.append({QStringLiteral("site_archive"), w(QStringLiteral("item_menu_archive")), QStringLiteral("archive")});
    }
    // Site conversations are left out here because they already got their own archive entry above,
    // with a different operation behind it.
    if (!site && participant && !self)
        out.append({QStringLiteral("archive_for_me"), w(QStringLiteral("item_menu_archive_mine")), QStringLiteral("archive")});
    if (canLeaveExternal(c, f.myId))
        out.append({QStringLiteral("leave"), listText(QStringLiteral("leave_conversation")), QStringLiteral("logout")});
    if (f.canDelete && participant && !self)
        out.append({QStringLiteral("delete"), listText(QStringLiteral("delete_conversation")),
                    QStringLiteral("delete_outline"), true});
    return out;
}

// A context wins even when its code is empty; the preview is used just for conversations without a
// context.
QString conversationMenuSubtitle(const Conversation& c) {
    if (c.context()) return c.context()->code();
    return conversationPreview(c);
}

QList<SheetAction> personMenuActions() {
    return {{QStringLiteral("open"), w(QStringLiteral("item_menu_open")), QStringLiteral("chat_bubble_outline")},
            {QStringLiteral("profile"), w(QStringLiteral("item_menu_profile")), QStringLiteral("person_outline")}};
}

// The parameters are taken by value because the coroutine may resume after its caller's variables
// are gone; the shared pointer keeps the actions alive across each wait. An id without a branch
// does nothing.
QCoro::Task<void> runConversationChoice(std::shared_ptr<HomeItemActions> actions, QPointer<QWidget> context,
                                        Conversation c, QString id) {
    const qint64 cid = c.id();
    if (id == QLatin1String("open")) {
        actions->openConversation(context, cid);
    } else if (id == QLatin1String("open_link")) {
        if (c.context()) actions->openUrl(c.context()->entityUrl());
    } else if (id == QLatin1String("pin")) {
        actions->togglePinned(cid);
    } else if (id == QLatin1String("mute") || id == QLatin1String("unmute")) {
        // The comparison yields the target state: "mute" gives true, "unmute" gives false.
        co_await actions->setMuted(cid, id == QLatin1String("mute"));
    } else if (id == QLatin1String("site_assign")) {
        // The operation name differs from the menu id: site_assign becomes assign_conversation,
        // and the two branches below translate in the same way.
        co_await actions->siteAction(cid, QStringLiteral("assign_conversation"));
    } else if (id == QLatin1String("site_resolve")) {
        co_await actions->siteAction(cid, QStringLiteral("resolve_conversation"));
    } else if (id == QLatin1String("site_archive")) {
        co_await actions->siteAction(cid, QStringLiteral("archive_conversation"));
    } else if (id == QLatin1String("archive_for_me")) {
        co_await actions->archiveForMe(cid);
    } else if (id == QLatin1String("leave")) {
        if (context) co_await actions->confirmAndLeave(context, c);
    } else if (id == QLatin1String("delete")) {
        if (context) co_await actions->confirmAndDelete(context, c);
    }
}

QCoro::Task<void> runPersonChoice(std::shared_ptr<HomeItemActions> actions, QPointer<QWidget> context, ChatUser user,
                                  QString id) {
    if (id == QLatin1String("open")) {
        const std::optional<qint64> cid = co_await actions->directConversation(user.id());
        // The widget may have been destroyed during the wait, so it is checked after it; without a
        // conversation id nothing opens.
        if (cid && context) actions->openConversation(context, *cid);
    } else if (id == QLatin1String("profile")) {
        if (context) actions->openUser(context, user.id());
    }
}

// The engine reference is used just before the first wait, to take a snapshot of the facts. After
// the menu closes the work goes through `actions`, so the reference need not outlive the menu.
QCoro::Task<void> showConversationMenu(QPointer<QWidget> context, ChatController& engine,
                                       std::shared_ptr<HomeItemActions> actions, Conversation c) {
    if (!context) co_return;
    ConversationMenuFacts facts;
    facts.pinned = engine.pinnedIds.value().contains(c.id());
    facts.muted = engine.isMuted(c.id());
    facts.canDelete = engine.canDeleteConversations;
    facts.myId = engine.me().id();
    QList<SheetAction> entries = conversationMenuActions(c, facts);
    const std::optional<QString> choice =
        co_await showItemMenu(context, entries, conversationMenuSubtitle(c), c.displayName());
    if (!choice) co_return;
    co_await runConversationChoice(std::move(actions), context, c, *choice);
}

QCoro::Task<void> showPersonMenu(QPointer<QWidget> context, std::shared_ptr<HomeItemActions> actions, ChatUser user) {
    if (!context) co_return;
    QList<SheetAction> entries = personMenuActions();
    const std::optional<QString> choice =
        co_await showItemMenu(context, entries, user.roleLabel(AppLang::current()), user.name());
    if (!choice) co_return;
    co_await runPersonChoice(std::move(actions), context, user, *choice);
}

// ---- the engine's operations ----------------------------------------------------------------

namespace {

// Forwards each operation to the engine or the routes. The QPointer turns null when the engine is
// destroyed, which is why each engine call tests it first.
class EngineItemActions : public HomeItemActions {
public:
    explicit EngineItemActions(ChatController& engine) : engine_(&engine) {}

    void openConversation(QWidget* context, qint64 id) override { Routes::openConversation(context, id); }
    void openUrl(const QString& address) override { openExternal(address); }
    void togglePinned(qint64 id) override {
        if (engine_) engine_->ops().togglePinned(id);
    }
    QCoro::Task<void> setMuted(qint64 id, bool muted) override {
        if (engine_) co_await engine_->ops().setMuted(id, muted);
    }
    QCoro::Task<void> siteAction(qint64 id, QString action) override {
        if (engine_) co_await engine_->site().action(id, action);
    }
    QCoro::Task<void> archiveForMe(qint64 id) override {
        if (engine_) co_await engine_->ops().archiveForMe(id);
    }
    // The one copy of the questions and their operations, shared with the conversation page.
    QCoro::Task<bool> confirmAndLeave(QWidget* context, Conversation c) override {
        // The raw pointer is taken once and tested, as the shared helper wants a plain pointer;
        // false tells the caller that nothing was left.
        ChatController* engine = engine_;
        if (!engine) co_return false;
        co_return co_await confirmAndLeaveExternal(context, c, engine);
    }
    QCoro::Task<bool> confirmAndDelete(QWidget* context, Conversation c) override {
        ChatController* engine = engine_;
        if (!engine) co_return false;
        co_return co_await confirmAndDeleteConversation(context, c, engine);
    }
    QCoro::Task<std::optional<qint64>> directConversation(qint64 userId) override {
        // A missing engine gives the same answer as a chat that could not be opened, so callers
        // have one failure case to handle.
        if (!engine_) co_return std::nullopt;
        co_return co_await engine_->ops().openDirectWith(userId);
    }
    QCoro::Task<std::optional<qint64>> queueConversation(ExternalQueueItem item) override {
        if (!engine_) co_return std::nullopt;
        co_return co_await engine_->site().openExternal(item);
    }
    void openUser(QWidget* context, qint64 userId) override { Routes::openUser(context, userId); }

private:
    QPointer<ChatController> engine_;
};

}  // namespace

// The result does not own the engine and may outlive it.
std::shared_ptr<HomeItemActions> engineItemActions(ChatController& engine) {
    return std::make_shared<EngineItemActions>(engine);
}

}  // namespace quilta
