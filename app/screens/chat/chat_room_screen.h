#pragma once
// The page of one conversation: the bar with its title and status line, the message list over
// the engine's messages, and at the bottom the slot for the composer. It tells the engine which
// conversation is open (opening marks it read and synchronises it), pages back through older
// messages when the list comes near its oldest message, keeps its scroll position in the engine
// between visits, and takes files dragged onto it.
#include "app_export.h"
#include "core/media/attachment_pending.h"
#include "core/models/conversation.h"
#include "core/models/message.h"
#include "screens/chat/actions/chat_search.h"
#include "screens/chat/chat_room_header.h"
#include "shell/navigator.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace quilta {

class ChatController;
class KAppBar;
class MessageListModel;
class MessageListView;
class RetainedPageScope;
class SelectionHeader;
class AlbumViewerScreen;
class AttachmentHost;

class QUILTA_APP_EXPORT ChatRoomScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    // `engine`: the chat engine to show (the process-wide one when none is given).
    explicit ChatRoomScreen(qint64 conversationId, bool embedded = false, QWidget* parent = nullptr,
                            ChatController* engine = nullptr);
    ~ChatRoomScreen() override;

    qint64 conversationId() const { return conversationId_; }
    bool embedded() const { return embedded_; }

    // The bottom slot: the page takes the widget (and deletes the one it held before).
    void setComposer(QWidget* composer);
    // The focus to the composer's field (Escape in the message list, a chosen reply target).
    void focusComposer();
    QWidget* composer() const { return composer_; }

    // State, for the page's parts and for tests.
    std::optional<Conversation> conversation() const;
    // Files may be dropped and the composer may write: an unknown conversation, a participant,
    // or a website-visitor chat.
    bool canWrite() const;
    bool loadingOlder() const { return loadingOlder_; }
    bool active() const { return active_; }
    bool opening() const { return opening_; }
    bool dragging() const { return dragging_; }
    ChatRoomHeaderText headerText() const { return headerText_; }

    MessageListModel* listModel() const { return model_; }
    MessageListView* listView() const { return view_; }
    ChatRoomHeader* header() const { return header_; }

    // Asks for the next older page when the list is within 400 px of its oldest message, no page
    // is loading and the engine knows of more history. True when a request started.
    bool loadOlderIfNear();

    // The files of a drop: local paths that name existing files, in order, named by their last
    // path segment. Anything else is skipped.
    static QList<PendingAttachment> droppedFiles(const QList<QUrl>& urls);

    // ---- message actions (chat_room_actions.cpp) ----
    // Opens the action menu of a message (one at a time) and carries out the chosen entry.
    // `fromPreview`: opened from the attachment viewer, which "reply" and "select" close first.
    QCoro::Task<void> runActions(Message message, bool fromPreview = false);
    // Asks how to delete, deletes and tells how many went; the selection ends when confirmed.
    QCoro::Task<void> deleteMessages(QList<Message> messages);
    // The forward sheet, then one forward (or one per message, in order).
    QCoro::Task<void> forwardMessage(Message message);
    QCoro::Task<void> forwardMessages(QList<Message> messages);
    bool menuOpen() const { return menuOpen_; }

    // Selection.
    void toggleSelect(const Message& message);
    void selectMessage(const Message& message);
    void clearSelection();
    void copySelected();
    bool selecting() const { return !selected_.isEmpty(); }
    const QSet<qint64>& selectedIds() const { return selected_; }
    // The selected messages in conversation order (oldest first).
    QList<Message> selectedMessages() const;
    SelectionHeader* selectionHeader() const { return selectionHeader_; }
    // A back request while selecting only ends the selection.
    bool mayPop() override;

    // Search.
    void setSearching(bool searching);
    const ChatSearchState& searchState() const { return search_; }
    QList<qint64> searchMatches() const { return matches_; }
    ChatSearchBar* searchBar() const { return searchBar_; }
    PinnedBanner* pinnedBanner() const { return pinnedBanner_; }

signals:
    // Files dropped on the page, for the composer's attachment preview.
    void filesDropped(const QList<quilta::PendingAttachment>& files);
    // The user chose a message to reply to (it is the engine's reply draft now).
    void replyTargetChosen(const quilta::Message& message);
    void activeChanged(bool active);
    // For the message actions: forward one message, forward a whole album in order, open the
    // actions of one message (from the album viewer or an album tile).
    void forwardRequested(const quilta::Message& message);
    void forwardAllRequested(const QList<quilta::Message>& messages);
    void messageActionsRequested(const quilta::Message& message);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void refreshConversation();
    void refreshMessages();
    void refreshActivity();
    void refreshSyncing();
    void refreshUploadStages();
    void refreshHeader();
    void watchScope();
    void checkActive();
    void setDragging(bool dragging);
    void onNearOldest();
    void reply(const Message& message);
    QCoro::Task<void> runOpen();
    // Opens a file in the viewer; a "warn" or "danger" file only after the user confirmed.
    static QCoro::Task<void> openFileFlow(QPointer<ChatRoomScreen> self, Message message);
    void openAlbum(const QList<Message>& messages, int index);
    QCoro::Task<void> runLoadOlder();
    QString oldestMessageKey() const;
    // message actions
    void setupActions();
    void refreshActionViews();
    void applySelection();
    void applySearch();
    QCoro::Task<void> runChosenAction(QString action, Message message, bool pinnedNow, bool starredNow);
    QCoro::Task<void> markMessage(Message message, QString kind, bool enable);
    void closePreview();

    QPointer<ChatController> cc_;
    const qint64 conversationId_;
    const bool embedded_;

    AttachmentHost* attachmentHost_ = nullptr;
    QVBoxLayout* column_ = nullptr;  // the page's column inside the host
    ChatRoomHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    MessageListModel* model_ = nullptr;
    MessageListView* view_ = nullptr;
    QWidget* dropOverlay_ = nullptr;
    QPointer<QWidget> composer_;

    std::optional<Conversation> conversation_;
    ChatRoomHeaderText headerText_;
    QHash<QString, QString> uploadStages_;
    bool loadingOlder_ = false;
    bool opening_ = false;
    bool active_ = false;
    bool shownOnce_ = false;
    bool dragging_ = false;
    int activation_ = 0;  // bumped on every change of `active_`; a deferred open/close checks it
    QPointer<RetainedPageScope> scope_;
    QMetaObject::Connection scopeConnection_;
    // message actions
    bool menuOpen_ = false;
    QSet<qint64> selected_;
    ChatSearchState search_;
    QList<qint64> matches_;
    SelectionHeader* selectionHeader_ = nullptr;
    ChatSearchBar* searchBar_ = nullptr;
    PinnedBanner* pinnedBanner_ = nullptr;
    QPointer<QWidget> preview_;  // the attachment viewer opened from this page
};

// Builds the page for the shell (embedded: it stands inside the shell's pane, without a back button).
QUILTA_APP_EXPORT QWidget* makeChatRoom(qint64 conversationId, QWidget* parent);
QUILTA_APP_EXPORT QWidget* makeChatRoom(qint64 conversationId, QWidget* parent, bool embedded);

}  // namespace quilta
