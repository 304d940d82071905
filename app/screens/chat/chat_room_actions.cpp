// The conversation page's message actions: the action menu and what each entry does, deleting,
// forwarding, selection mode, the search bar and the pinned banner.
#include "screens/chat/chat_room_screen.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/message_delete.h"
#include "chat/engine/translation_prefs.h"
#include "chat/engine/translation_store.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "screens/chat/actions/delete_messages.h"
#include "screens/chat/actions/forward_sheet.h"
#include "screens/chat/actions/message_context_menu.h"
#include "screens/chat/actions/message_info.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

Q_LOGGING_CATEGORY(lcChatActions, "quilta-chat-actions")

namespace {

// The singular has its own wording, so n == 1 is handled apart. For n = 3 and everyone, the
// English text is "3 deleted for everyone". Callers pass a positive count; zero would read as a
// plural.
QString deletedCountText(int n, bool forEveryone) {
    if (forEveryone) {
        if (n == 1) return quilta::tr("Apagada para todos", "全員から削除しました", "Deleted for everyone");
        const QString c = QString::number(n);
        return quilta::tr(c + QStringLiteral(" apagadas para todos"), c + QStringLiteral("件を全員から削除しました"),
                          c + QStringLiteral(" deleted for everyone"));
    }
    if (n == 1) return quilta::tr("Apagada para você", "自分の画面から削除しました", "Deleted for you");
    const QString c = QString::number(n);
    return quilta::tr(c + QStringLiteral(" apagadas para você"), c + QStringLiteral("件を自分の画面から削除しました"),
                      c + QStringLiteral(" deleted for you"));
}

void putOnClipboard(const QString& text) {
    if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(text);
}

}  // namespace

// ---- set-up and state ----

void ChatRoomScreen::setupActions() {
    // Needs header_, view_ and model_ to exist already, since they are connected or updated below.
    // It ends with refreshActionViews so that the new bars start out matching the current
    // messages.
    QVBoxLayout* column = column_;
    selectionHeader_ = new SelectionHeader(this);
    selectionHeader_->hide();
    searchBar_ = new ChatSearchBar(this);
    searchBar_->hide();
    pinnedBanner_ = new PinnedBanner(this);
    if (column) {
        // The bars go directly under the header, in the order selection, search, pinned: with the
        // header at index 0 they land at 1, 2 and 3.
        const int at = column->indexOf(header_) + 1;
        column->insertWidget(at, selectionHeader_);
        column->insertWidget(at + 1, searchBar_);
        column->insertWidget(at + 2, pinnedBanner_);
    }
    connect(header_, &ChatRoomHeader::searchToggled, this, [this] { setSearching(!search_.searching); });

    connect(selectionHeader_, &SelectionHeader::closeRequested, this, &ChatRoomScreen::clearSelection);
    connect(selectionHeader_, &SelectionHeader::copyRequested, this, &ChatRoomScreen::copySelected);
    // The selection is read when the button is pressed, and deleteMessages receives its own list,
    // so later changes to the selection do not alter what is deleted.
    connect(selectionHeader_, &SelectionHeader::deleteRequested, this,
            [this] { fireAndForget(deleteMessages(selectedMessages())); });
    connect(searchBar_, &ChatSearchBar::queryChanged, this, [this](const QString& text) {
        search_.setQuery(text);
        applySearch();
    });
    // Stepping uses the number of matches found by the last applySearch, then runs it again to
    // move the marked message and the counter.
    connect(searchBar_, &ChatSearchBar::olderRequested, this, [this] {
        search_.stepOlder(int(matches_.size()));
        applySearch();
    });
    connect(searchBar_, &ChatSearchBar::newerRequested, this, [this] {
        search_.stepNewer(int(matches_.size()));
        applySearch();
    });
    connect(searchBar_, &ChatSearchBar::closeRequested, this, [this] { setSearching(false); });
    connect(pinnedBanner_, &PinnedBanner::activated, this, [this](const Message& m) { fireAndForget(runActions(m)); });

    view_->setTranslationConversation(conversationId_);
    // Outside selection mode the request is ignored; a selection is begun by selectMessage from
    // the menu's "select" entry.
    connect(view_, &MessageListView::toggleSelectRequested, this, [this](const Message& m) {
        if (selecting()) toggleSelect(m);
    });
    connect(this, &ChatRoomScreen::messageActionsRequested, this, [this](const Message& m) { fireAndForget(runActions(m)); });
    connect(this, &ChatRoomScreen::forwardRequested, this, [this](const Message& m) { fireAndForget(forwardMessage(m)); });
    connect(this, &ChatRoomScreen::forwardAllRequested, this,
            [this](const QList<Message>& ms) { fireAndForget(forwardMessages(ms)); });
    refreshActionViews();
}

void ChatRoomScreen::refreshActionViews() {
    // The banner check lets this be called before setupActions has made the bars.
    if (!cc_ || !pinnedBanner_) return;
    const QList<Message>& messages = cc_->messagesFor(conversationId_).value();
    // selected messages that left the list leave the selection
    if (!selected_.isEmpty()) {
        // With 5 and 7 selected and 7 gone from the list, still becomes {5}. If nothing survives,
        // applySelection below brings the normal header back.
        QSet<qint64> still;
        for (const Message& m : messages)
            if (selected_.contains(m.id())) still.insert(m.id());
        if (still != selected_) selected_ = still;
    }
    pinnedBanner_->setMessage(newestPinned(messages));
    applySelection();
    applySearch();
}

// Pushes selected_ to the model and the two headers, which take turns: an empty selection shows
// the room header, any other the selection header. Each change to selected_ has to be followed by
// this call, or the marks and the count go stale.
void ChatRoomScreen::applySelection() {
    model_->setSelection(selected_);
    const bool on = !selected_.isEmpty();
    selectionHeader_->setVisible(on);
    header_->setVisible(!on);
    selectionHeader_->setState(int(selected_.size()), on && selectionCanCopy(selectedMessages()));
}

void ChatRoomScreen::applySearch() {
    if (!cc_) return;
    // Computed before the lines below, which both read matches_. With the search closed it is
    // emptied, so no old match stays marked.
    matches_ = search_.searching ? chatSearchMatches(cc_->messagesFor(conversationId_).value(), search_.query) : QList<qint64>();
    // A query of blanks alone keeps the search open but marks nothing.
    const bool marking = search_.searching && !search_.query.trimmed().isEmpty();
    model_->setSearch(marking, marking ? search_.query.trimmed() : QString(), search_.currentMatchId(matches_));
    searchBar_->showState(search_, matches_);
}

void ChatRoomScreen::setSearching(bool searching) {
    // The search state changes first, because applySearch at the end derives the matches, the
    // model's marks and the bar from it.
    if (searching) search_.open();
    else search_.close();
    searchBar_->reset();
    searchBar_->setVisible(searching);
    header_->setSearching(searching);
    if (searching) searchBar_->field()->setFocus(Qt::OtherFocusReason);
    applySearch();
}

// ---- selection ----

QList<Message> ChatRoomScreen::selectedMessages() const {
    // The result follows the order of the conversation, not the order of selecting, so copied text
    // does too if selectionCopyText keeps it. Ids that are no longer in the list are left out.
    QList<Message> out;
    if (!cc_ || selected_.isEmpty()) return out;
    for (const Message& m : cc_->messagesFor(conversationId_).value())
        if (selected_.contains(m.id())) out.append(m);
    return out;
}

void ChatRoomScreen::toggleSelect(const Message& message) {
    // Messages that may not be deleted cannot be selected at all, which keeps them out of the list
    // handed to deleteMessages.
    if (!MessageDeletePolicy::canDelete(message)) return;
    if (selected_.contains(message.id())) selected_.remove(message.id());
    else selected_.insert(message.id());
    applySelection();
}

void ChatRoomScreen::selectMessage(const Message& message) {
    // Unlike toggleSelect this never deselects, so choosing "select" on a message that is already
    // selected leaves it selected.
    if (!MessageDeletePolicy::canDelete(message) || selected_.contains(message.id())) return;
    selected_.insert(message.id());
    applySelection();
}

void ChatRoomScreen::clearSelection() {
    if (selected_.isEmpty()) return;
    selected_.clear();
    applySelection();
}

void ChatRoomScreen::copySelected() {
    const QString text = selectionCopyText(selectedMessages());
    // With nothing to copy, the clipboard keeps its content and no "copied" toast appears. After a
    // copy the selection stays as it was.
    if (text.isEmpty()) return;
    putOnClipboard(text);
    toast(MessageActionTexts::copied());
}

// The first attempt to leave while messages are selected clears the selection and is refused; the
// next one goes through.
bool ChatRoomScreen::mayPop() {
    if (!selecting()) return true;
    clearSelection();
    return false;
}

// ---- the menu and its entries ----

void ChatRoomScreen::closePreview() {
    if (!preview_) return;
    QWidget* viewer = preview_;
    // Cleared before the viewer is closed, so a call that comes in while it is closing returns at
    // once. A viewer that is not on top is deleted directly, because pop would take away another
    // page.
    preview_ = nullptr;
    Navigator* nav = Navigator::of(viewer);
    if (nav && nav->top() == viewer) nav->pop();
    else viewer->deleteLater();
}

QCoro::Task<void> ChatRoomScreen::runActions(Message message, bool fromPreview) {
    // One menu at a time: menuOpen_ is held while the menu is up and released before the chosen
    // action runs, so a slow action does not block the next menu. The message is taken by value
    // because the coroutine outlives the caller's reference.
    if (menuOpen_) co_return;
    menuOpen_ = true;
    // the menu opened from the list by keyboard gives the focus back to the list when it closes
    // without sending it elsewhere
    const bool fromList = view_->hasFocus();
    // Comes after hasFocus has been read above; the other way round, fromList would be false every
    // time.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    // The page can be destroyed while the menu is open, so self is checked after the wait before
    // any member is touched.
    QPointer<ChatRoomScreen> self(this);
    const auto backToList = [self, fromList] {
        // Focus goes back if nothing has it or if it sits outside this page; a field of the page
        // that took it in the meantime keeps it.
        QWidget* now = QApplication::focusWidget();
        if (self && fromList && self->isVisible() && (!now || !self->isAncestorOf(now))) self->view_->setFocus(Qt::PopupFocusReason);
    };
    const bool writable = canWrite();
    std::pair<std::optional<QString>, MessageActionState> chosen;
    try {
        // If the menu throws, menuOpen_ has to be released here, or the page would refuse to open
        // a menu from then on. The exception still reaches the caller.
        chosen = co_await showMessageContextMenu(this, message, writable, cc_);
    } catch (...) {
        if (self) self->menuOpen_ = false;
        throw;
    }
    if (!self) co_return;
    menuOpen_ = false;
    if (!chosen.first) {
        backToList();
        co_return;
    }
    const QString action = *chosen.first;
    // Both entries act on the conversation page itself rather than on the preview, so the preview
    // is closed first.
    if (fromPreview && (action == QLatin1String("reply") || action == QLatin1String("select"))) closePreview();
    // The rest of the action is the reaction itself: mid(6) skips the six characters of "react:".
    if (action.startsWith(QLatin1String("react:"))) {
        // not awaited: the menu's closing does not wait for the network
        if (cc_) fireAndForget(cc_->edits().react(message, action.mid(6)));
        backToList();
        co_return;
    }
    try {
        // The pinned and starred states come from the menu's result, so the action reverses what
        // the menu reported. An exception from any entry ends in the catch below as one log line
        // and a toast.
        co_await runChosenAction(action, message, chosen.second.pinned, chosen.second.starred);
    } catch (...) {
        qCInfo(lcChatActions) << "action failed:" << action;
        if (self) toast(MessageActionTexts::actionFailed());
    }
}

// Maps the menu's action string to its work; a string that matches no branch does nothing. Action
// and message are taken by value because several branches suspend.
QCoro::Task<void> ChatRoomScreen::runChosenAction(QString action, Message message, bool pinnedNow, bool starredNow) {
    QPointer<ChatController> cc = cc_;
    if (!cc) co_return;
    if (action == QLatin1String("info")) {
        // Three states: group, not a group, or no hint while the conversation is not loaded.
        const std::optional<bool> hint = conversation_ ? std::optional<bool>(conversation_->isGroup()) : std::nullopt;
        co_await showMessageInfo(this, message, hint);
    } else if (action == QLatin1String("reply")) {
        reply(message);
    } else if (action == QLatin1String("translate")) {
        // filed under the language the strip under the message shows
        const QString target = TranslationPrefs::I().effective(conversationId_).targetLang;
        const qint64 id = conversationId_;
        co_await TranslationStore::I().toggle(id, message, target);
    } else if (action == QLatin1String("copy")) {
        putOnClipboard(message.body());
        toast(MessageActionTexts::copied());
    } else if (action == QLatin1String("forward")) {
        co_await forwardMessage(message);
    } else if (action == QLatin1String("pin")) {
        const QString kind = QString::fromLatin1("pin");
        // Sends the opposite of the current state, so the same entry pins and unpins; "star" below
        // works alike.
        co_await markMessage(message, kind, !pinnedNow);
    } else if (action == QLatin1String("star")) {
        const QString kind = QString::fromLatin1("star");
        co_await markMessage(message, kind, !starredNow);
    } else if (action == QLatin1String("save") || action == QLatin1String("share") || action == QLatin1String("openWith")) {
        co_await exportMessage(this, message, action);
    } else if (action == QLatin1String("retry")) {
        cc->sender().retryNow();
    } else if (action == QLatin1String("discard")) {
        cc->sender().discard(message);
    } else if (action == QLatin1String("select")) {
        selectMessage(message);
    } else if (action == QLatin1String("delete")) {
        const QList<Message> one{message};
        co_await deleteMessages(one);
    } else if (action == QLatin1String("report")) {
        // The report sheet is a replaceable hook; when none is set the entry ends without any
        // message.
        MessageActionServices::ReportSheet sheet = MessageActionServices::reportSheet();
        if (!sheet) co_return;
        ReportRequest request;
        request.conversationId = conversationId_;
        request.userId = message.senderId();
        request.name = message.senderName();
        request.messageId = message.id();
        // Being found in personalContacts is not enough: the entry must also be marked personal
        // for the flag to be set.
        for (const ChatUser& u : cc->personalContacts.value())
            if (u.id() == message.senderId() && u.isPersonal()) request.isPersonalContact = true;
        co_await sheet(this, request);
    }
}

QCoro::Task<void> ChatRoomScreen::markMessage(Message message, QString kind, bool enable) {
    QPointer<ChatRoomScreen> self(this);
    QPointer<ChatController> cc = cc_;
    const qint64 id = message.id();
    // The state that the call returns, not the requested one, is applied to the local message. If
    // the call throws, neither the local pin nor the toast follows, and runActions reports the
    // failure.
    const bool pinned = co_await ConversationApi::setMessageMark(id, kind, enable);
    if (kind == QLatin1String("pin") && cc) cc->edits().applyMessagePin(message, pinned);
    toast(MessageActionTexts::updated());
}

// ---- deleting and forwarding ----

QCoro::Task<void> ChatRoomScreen::deleteMessages(QList<Message> messages) {
    QPointer<ChatRoomScreen> self(this);
    QPointer<ChatController> cc = cc_;
    // No value means the dialog was cancelled. The choice "all" deletes for everyone; any other
    // value deletes for this user alone.
    const std::optional<QString> choice = co_await showDeleteMessagesDialog(this, messages);
    if (!choice || !self || !cc) co_return;
    // The selection ends once the choice is made, before the server is asked. The messages to
    // delete are a separate list, so clearing does not lose them.
    clearSelection();
    const bool forEveryone = *choice == QLatin1String("all");
    const qint64 id = conversationId_;
    const int deleted = co_await cc->ops().deleteMessages(id, messages, forEveryone);
    // Reports the number really deleted: if 2 of 3 succeed, the toast says 2, and with 0 there is
    // none.
    if (deleted > 0 && self) toast(deletedCountText(deleted, forEveryone));
}

QCoro::Task<void> ChatRoomScreen::forwardMessage(Message message) {
    const QList<Message> one{message};
    co_await forwardMessages(one);
}

QCoro::Task<void> ChatRoomScreen::forwardMessages(QList<Message> messages) {
    QPointer<ChatController> cc = cc_;
    if (!cc || messages.isEmpty()) co_return;
    // A copy, so the sheet's list does not change or vanish while the coroutine waits.
    const QList<Conversation> conversations = cc->conversations.value();
    const std::optional<qint64> target = co_await showForwardSheet(this, conversations);
    // From here on only locals are used, not the page, so forwarding carries on if the page is
    // closed while the engine remains.
    if (!target || !cc) co_return;
    // One after another, each awaited before the next, so the messages are handed over in list
    // order.
    for (const Message& m : messages) {
        // one failed forward does not stop the rest; the engine says what failed
        try {
            const qint64 to = *target;
            co_await cc->ops().forward(to, m);
        } catch (...) {
            qCInfo(lcChatActions) << "forward failed for message" << m.id();
        }
        // The engine can disappear during any of the waits, so it is checked before the next round
        // uses it.
        if (!cc) co_return;
    }
}

}  // namespace quilta
