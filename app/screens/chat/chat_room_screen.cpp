/*
 * Runs the page of one conversation: it copies the engine's state into a list model and a header,
 * and turns what the user does in the list into engine calls, routes or signals of its own. Engine
 * changes reach the refresh methods, which read the current value again instead of taking it from
 * the signal. Opening the conversation depends on the page becoming active, not on construction:
 * showing it leads through watchScope and checkActive to runOpen, which may go on to load older
 * pages. Work that waits holds the page by a weak pointer and tests it after the wait, since the
 * page can be deleted meanwhile.
 */
#include "screens/chat/chat_room_screen.h"

#include "core/media/attachment_files.h"
#include "core/media/attachment_ref.h"
#include "core/media/media_auto_download.h"
#include "screens/chat/bodies/album_viewer_screen.h"
#include "widgets/media/attachment_download.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/error_report.h"
#include "core/text/i18n.h"
#include "screens/chat/chat_media_embeds.h"
#include "screens/chat/composer/attachment_host.h"
#include "screens/chat/composer/composer.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "core/text/app_lang.h"
#include "widgets/app_bar.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/compose/conversation_translation.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/focus_ring.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

Q_LOGGING_CATEGORY(lcChatRoom, "quilta-chat-room")

namespace {

// Covers the page's body while files are dragged over it; lets every pointer event through.
class DropOverlay : public QWidget {
public:
    // Starts hidden, because a child that was never hidden explicitly would appear together with
    // its parent.
    explicit DropOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        // The margin takes 24 px from each direction, so a body of 24 px or less in width or
        // height leaves no box and nothing is painted.
        const QRectF box = QRectF(rect()).adjusted(12, 12, -12, -12);
        if (box.width() <= 0 || box.height() <= 0) return;
        p.setPen(QPen(K::accent, 2));
        QColor fill = K::accentTint;
        fill.setAlphaF(0.92);
        p.setBrush(fill);
        // A 2 px pen is centred on the outline; the further inset of 1 px keeps the whole stroke
        // inside the box.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 16, 16);
        const QPointF c = box.center();
        // Icon and text are placed as one group around the centre: the icon runs from 30 px above
        // it to 2 px below, the text from 10 to 34 px below, which leaves a gap of 8 px.
        paintIcon(p, QRectF(c.x() - 16, c.y() - 30, 32, 32), QStringLiteral("upload"), K::accent, 32);
        p.setFont(uiFont(14, 600));
        p.setPen(K::accentStrong);
        p.drawText(QRectF(box.left() + 12, c.y() + 10, box.width() - 24, 24), Qt::AlignCenter,
                   quilta::tr(QStringLiteral("Solte para enviar nesta conversa"), QStringLiteral("ドロップしてこのトークに送信"),
                      QStringLiteral("Drop to send to this chat")));
    }
};

}  // namespace

// Without an engine argument the page uses the shared controller. The state is first read directly
// and only then are the change signals connected, so the page is filled even if the engine never
// changes again.
ChatRoomScreen::ChatRoomScreen(qint64 conversationId, bool embedded, QWidget* parent, ChatController* engine)
    : QWidget(parent), cc_(engine ? engine : &ChatController::I()), conversationId_(conversationId), embedded_(embedded) {
    setObjectName(QStringLiteral("chat-room-%1").arg(conversationId));
    // The whole page stands in its attachment host, so a preview opened from the composer covers
    // this page (the conversation pane of the split view) and not the whole window.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    attachmentHost_ = new AttachmentHost(nullptr, this);
    outer->addWidget(attachmentHost_);
    auto* content = new QWidget(attachmentHost_);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column_ = column;

    header_ = new ChatRoomHeader(conversationId_, embedded_, this);
    column->addWidget(header_);

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    model_ = new MessageListModel(this);
    view_ = new MessageListView(body_);
    view_->setObjectName(QStringLiteral("message-list"));
    bodyLayout_->addWidget(view_, 1);
    column->addWidget(body_, 1);
    // The overlay is a child of the body but not in its layout, as it has to lie over the list and
    // the composer. Its geometry is therefore set by hand in setDragging and resizeEvent.
    dropOverlay_ = new DropOverlay(body_);

    ChatController& cc = *cc_;
    // The list shows the engine's state as it is now, then follows it.
    conversation_ = cc.conversation(conversationId_);
    // Messages, conversation and activity go in as one input before the view gets the model, so
    // the view starts with complete rows.
    MessageListInput input;
    input.messages = cc.messagesFor(conversationId_).value();
    input.conversation = conversation_;
    input.activity = cc.activity.value().value(conversationId_);
    model_->setInput(input);
    refreshSyncing();
    // videos, file cards, voice notes and link media cards live as widgets in their bubbles
    view_->setEmbeds(new ChatMediaEmbeds(cc_, this));
    view_->setModel(model_);
    refreshHeader();
    refreshUploadStages();
    setAcceptDrops(canWrite());

    connect(&cc.messagesFor(conversationId_), &ObservableBase::changed, this, &ChatRoomScreen::refreshMessages);
    connect(&cc.activity, &ObservableBase::changed, this, &ChatRoomScreen::refreshActivity);
    connect(&cc.conversations, &ObservableBase::changed, this, &ChatRoomScreen::refreshConversation);
    // Both conversation sources lead to the same method; it compares the result with what it
    // holds, so a change reported by both updates the page once.
    connect(&cc.contextStore().conversations, &ObservableBase::changed, this, &ChatRoomScreen::refreshConversation);
    connect(&cc.syncing, &ObservableBase::changed, this, &ChatRoomScreen::refreshSyncing);
    connect(&cc.outbox().uploadStage, &ObservableBase::changed, this, &ChatRoomScreen::refreshUploadStages);

    // Where the user left this conversation in this session (0: the newest messages).
    view_->setDistanceFromBottom(cc.scrollOffsets.value(conversationId_, 0.0));

    connect(view_, &MessageListView::nearOldest, this, &ChatRoomScreen::onNearOldest);
    connect(view_, &MessageListView::replyRequested, this, &ChatRoomScreen::reply);
    connect(view_, &MessageListView::leaveRequested, this, &ChatRoomScreen::focusComposer);
    connect(view_, &MessageListView::reactRequested, this, [this](const Message& message, const QString& emoji) {
        if (cc_) fireAndForget(cc_->edits().react(message, emoji));
    });
    // The tapped message is not passed on: retryNow takes no message, so the retry is not limited
    // to that one.
    connect(view_, &MessageListView::retryRequested, this, [this](const Message&) {
        if (cc_) cc_->sender().retryNow();
    });
    connect(view_, &MessageListView::linkActivated, this, [](const QString& url) { openExternal(url); });
    connect(view_, &MessageListView::openAttachmentRequested, this,
            [this](const QString& url, const QString& name, const Message& m) {
                // The preview may call back after this page is gone, so the callback holds a weak
                // pointer and its own copy of the message.
                QPointer<ChatRoomScreen> self(this);
                preview_ = Routes::openAttachment(this, url, name, {},
                                                  [self, m] { if (self) fireAndForget(self->runActions(m, true)); });
            });
    connect(view_, &MessageListView::fileOpenRequested, this,
            [this](const Message& m) { fireAndForget(openFileFlow(QPointer<ChatRoomScreen>(this), m)); });
    connect(view_, &MessageListView::albumOpenRequested, this, &ChatRoomScreen::openAlbum);
    connect(view_, &MessageListView::albumForwardAllRequested, this, &ChatRoomScreen::forwardAllRequested);
    connect(view_, &MessageListView::actionsRequested, this, &ChatRoomScreen::messageActionsRequested);
    connect(&cc.outbox().uploadProgress, &ObservableBase::changed, this, [this] {
        if (cc_) view_->setUploadProgress(cc_->outbox().uploadProgress.value());
    });
    setupActions();
    // website-visitor and portal chats: the workflow's bar right under the header
    if (QWidget* bar = Routes::conversationBar(conversationId_, this, cc_)) column->insertWidget(column->indexOf(header_) + 1, bar);
    attachmentHost_->setChild(content);
}

// Takes the weak pointer and the message by value, because a coroutine keeps its parameters across
// each wait while a reference to the caller's message could dangle. The page is tested again after
// each wait.
QCoro::Task<void> ChatRoomScreen::openFileFlow(QPointer<ChatRoomScreen> self, Message m) {
    co_await MediaAutoDownload::I().markDownloaded(m);
    if (!self) co_return;
    const AttachmentRef ref = AttachmentRef::fromMessage(m);
    // A message with no address, or whose address is still a local file, ends here: it has been
    // marked as downloaded, but no preview opens.
    if (ref.url.isEmpty() || AttachmentFiles::isLocal(ref.url)) co_return;
    // the scan question comes first; only a confirmed ref (with its acknowledged address) opens
    const std::optional<AttachmentRef> ok = co_await AttachmentDownload::confirmed(self, ref);
    if (!self || !ok) co_return;
    self->preview_ = Routes::openAttachment(self, ok->url, m.attachmentName(), {},
                                            [self, m] { if (self) fireAndForget(self->runActions(m, true)); });
}

// The viewer's three callbacks lead back to this page's reply, forward and action paths; each does
// nothing once the page is deleted.
void ChatRoomScreen::openAlbum(const QList<Message>& messages, int index) {
    QPointer<ChatRoomScreen> self(this);
    preview_ = openAlbumViewer(
        this, messages, index, [self](const Message& m) { if (self) self->reply(m); },
        [self](const Message& m) { if (self) emit self->forwardRequested(m); },
        [self](const Message& m) { if (self) fireAndForget(self->runActions(m, true)); });
}

// A close still queued by checkActive is dropped with the page, so the conversation is closed
// directly here. Model and view can still be read, since Qt deletes child widgets later, in the
// base destructor. A list that follows the newest message stores 0, the value a conversation
// without a stored place also gets.
ChatRoomScreen::~ChatRoomScreen() {
    if (!cc_) return;
    cc_->closeConversation(conversationId_);
    // the list is attached only while it has rows and has been shown; otherwise the stored place stays
    if (shownOnce_ && model_->rowCount() > 0)
        cc_->scrollOffsets.insert(conversationId_, view_->followsNewest() ? 0.0 : view_->distanceFromBottom());
}

// ---- state from the engine ----

std::optional<Conversation> ChatRoomScreen::conversation() const { return conversation_; }

// A conversation that is not known yet counts as writable; only a known one that is neither joined
// nor a site chat refuses drops.
bool ChatRoomScreen::canWrite() const {
    return !conversation_ || conversation_->isParticipant() || conversation_->isSite();
}

void ChatRoomScreen::refreshConversation() {
    if (!cc_) return;
    std::optional<Conversation> next = cc_->conversation(conversationId_);
    // An unchanged conversation stops here, which spares the model and the header a rebuild.
    if (next == conversation_) return;
    // Must be stored before the steps below, as canWrite and refreshHeader read the member.
    conversation_ = std::move(next);
    model_->setConversation(conversation_);
    setAcceptDrops(canWrite());
    // The right to write can be lost while files hover over the page; the overlay then goes away
    // at once.
    if (!canWrite()) setDragging(false);
    refreshHeader();
}

void ChatRoomScreen::refreshMessages() {
    if (!cc_) return;
    model_->setMessages(cc_->messagesFor(conversationId_).value());
    refreshActionViews();
}

void ChatRoomScreen::refreshActivity() {
    if (!cc_) return;
    model_->setActivity(cc_->activity.value().value(conversationId_));
    refreshHeader();
}

void ChatRoomScreen::refreshSyncing() {
    if (!cc_) return;
    // an empty list shows the progress mark, not "No messages yet.", while its first answer is awaited
    model_->setSyncing(cc_->syncing.value() || opening_);
}

// Compares the stages shown last with the current ones, because an entry that vanished would
// otherwise keep its old mark. With a and b shown and b and c current, a is cleared by an empty
// stage, b and c are set, and b and c are kept for the next comparison.
void ChatRoomScreen::refreshUploadStages() {
    if (!cc_) return;
    const QHash<QString, QString>& next = cc_->outbox().uploadStage.value();
    for (auto it = uploadStages_.cbegin(); it != uploadStages_.cend(); ++it) {
        if (!next.contains(it.key())) view_->setUploadStage(it.key(), QString());
    }
    for (auto it = next.cbegin(); it != next.cend(); ++it) view_->setUploadStage(it.key(), it.value());
    uploadStages_ = next;
}

void ChatRoomScreen::refreshHeader() {
    if (!cc_) return;
    const QList<Activity> activity = cc_->activity.value().value(conversationId_);
    header_->setState(conversation_, activity);
    headerText_ = chatRoomHeaderText(conversation_, activity);
}

// Replaces the composer below the list; null just removes the present one. The old widget is
// deleted later, so it may be replaced from within its own event handling. Stretch 0 leaves the
// spare height to the list.
void ChatRoomScreen::setComposer(QWidget* composer) {
    if (composer == composer_) return;
    if (composer_) composer_->deleteLater();
    composer_ = composer;
    if (composer_) {
        composer_->setParent(body_);
        bodyLayout_->addWidget(composer_, 0);
        composer_->show();
    }
    // A newly parented widget lies on top of its siblings, so the overlay is lifted above the
    // composer again.
    dropOverlay_->raise();
}

// ---- open and close ----

bool ChatRoomScreen::event(QEvent* event) {
    // Before the first show nothing is needed, as showEvent looks up the scope itself. Afterwards
    // the lookup waits for the event loop, so that a move in several steps is finished first.
    if (event->type() == QEvent::ParentChange && shownOnce_) {
        // moved under another page scope: follow that one
        QTimer::singleShot(0, this, [this] {
            watchScope();
            checkActive();
        });
    }
    return QWidget::event(event);
}

void ChatRoomScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    shownOnce_ = true;
    watchScope();
    checkActive();
}

void ChatRoomScreen::watchScope() {
    RetainedPageScope* scope = RetainedPageScope::nearest(this);
    // Nothing to do when the same scope is already connected, or when there was none and still is
    // none. Otherwise the old connection is cut first, so a scope left behind no longer triggers
    // checks.
    if (scope == scope_ && (scopeConnection_ || !scope)) return;
    disconnect(scopeConnection_);
    scope_ = scope;
    if (scope_) scopeConnection_ = connect(scope_, &RetainedPageScope::activeChanged, this, [this](bool) { checkActive(); });
}

// Compares the scope's answer with the last known state, so repeated calls from show, reparenting
// and the scope signal cost nothing.
void ChatRoomScreen::checkActive() {
    const bool now = RetainedPageScope::isActive(this);
    if (now == active_) return;
    active_ = now;
    // Each change takes a new number and the queued steps compare theirs with the latest. Going
    // active, inactive and active again within one frame gives 1, 2 and 3; only step 3 still
    // matches, so one open is sent. The activeChanged signal is still emitted for all three.
    const int ticket = ++activation_;
    emit activeChanged(now);
    // opened by keyboard (Return on the list): the composer takes the focus, ready to write
    if (now && FocusRing::instance() && FocusRing::instance()->keyboardMode()) {
        QTimer::singleShot(0, this, [this, ticket] {
            // Focus that is already somewhere inside the page is left alone.
            QWidget* f = QApplication::focusWidget();
            if (ticket == activation_ && isVisible() && !(f && isAncestorOf(f))) focusComposer();
        });
    }
    // after the current frame, and only when nothing changed in between: quick switches send
    // just the last state
    QTimer::singleShot(0, this, [this, ticket, now] {
        if (ticket != activation_ || !cc_) return;
        if (now) fireAndForget(runOpen());
        else cc_->closeConversation(conversationId_);
    });
}

// Opens the conversation and keeps the syncing mark up until the answer. The engine pointer needs
// no test here: checkActive has just made it, and a QCoro task starts running at once.
QCoro::Task<void> ChatRoomScreen::runOpen() {
    QPointer<ChatRoomScreen> self(this);
    QPointer<ChatController> cc = cc_;
    const qint64 id = conversationId_;
    opening_ = true;
    refreshSyncing();
    std::exception_ptr failure;
    try {
        co_await cc->openConversation(id);
    } catch (...) {
        // The error is held back so that the mark is cleared first; it is thrown again at the end,
        // for fireAndForget, even if the page is gone.
        failure = std::current_exception();
    }
    if (self) {
        opening_ = false;
        refreshSyncing();
        // the first answer tells whether older history exists; a short list asks for it now
        if (!failure) loadOlderIfNear();
    }
    if (failure) std::rethrow_exception(failure);
}

// ---- older pages ----

QString ChatRoomScreen::oldestMessageKey() const {
    // The first message row counts as the oldest; rows of other kinds before it are skipped. An
    // empty key means there are no messages.
    for (const MessageListRow& r : model_->rows())
        if (r.kind == MessageListRow::Kind::Message) return r.key;
    return {};
}

// The flag is set before the task starts, so further signals from scrolling during the load do not
// start a second request.
void ChatRoomScreen::onNearOldest() {
    if (loadingOlder_ || !cc_ || !cc_->hasMoreHistory(conversationId_)) return;
    loadingOlder_ = true;
    model_->setLoadingOlder(true);
    fireAndForget(runLoadOlder());
}

// Returns true only if a request is under way afterwards. It is false when the view is far from
// the top, a load was already running or no older history exists.
bool ChatRoomScreen::loadOlderIfNear() {
    if (loadingOlder_ || !view_->isNearOldest()) return false;
    onNearOldest();
    return loadingOlder_;
}

QCoro::Task<void> ChatRoomScreen::runLoadOlder() {
    QPointer<ChatRoomScreen> self(this);
    QPointer<ChatController> cc = cc_;
    // Taken before the wait, as the comparison below needs the key from before the new page
    // arrived.
    const QString oldestBefore = oldestMessageKey();
    std::exception_ptr failure;
    try {
        co_await cc->loadOlder(conversationId_);  // swallows the server's failures itself
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Has to be cleared before loadOlderIfNear is called below, which returns at once while
        // the flag is set. Pages are thus fetched one after another until the view is no longer
        // near the top, history ends or the oldest key stays the same.
        loadingOlder_ = false;
        model_->setLoadingOlder(false);
        // a page that left the view still near the top asks for the next one; a failed or empty
        // answer does not, so a broken server is not asked again at once
        if (!failure && oldestMessageKey() != oldestBefore) loadOlderIfNear();
    }
    if (failure) std::rethrow_exception(failure);
}

// ---- reply ----

void ChatRoomScreen::reply(const Message& message) {
    if (!cc_) return;
    // The draft is stored before the signal, so a receiver can already find it in the engine. A
    // second reply in the same conversation replaces the first.
    cc_->replyDrafts.insert(conversationId_, message);
    emit replyTargetChosen(message);
    focusComposer();
}

void ChatRoomScreen::focusComposer() {
    // The composer's field, ready for the answer (the composer frame itself takes no focus).
    if (auto* composer = qobject_cast<Composer*>(composer_.data())) composer->focusField();
    else if (composer_) focusFirstField(composer_);
}

// ---- dropping files ----

QList<PendingAttachment> ChatRoomScreen::droppedFiles(const QList<QUrl>& urls) {
    QList<PendingAttachment> out;
    for (const QUrl& url : urls) {
        // Links that are not files, such as a web address dragged from a browser, are skipped
        // without ending the whole drop.
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        // For /tmp/a.png the last slash is at 4, so the name starts at 5: a.png. Without a slash
        // the search gives -1, the start becomes 0 and the whole path is the name.
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (std::optional<PendingAttachment> file = PendingAttachment::fromPath(path, name)) out.append(*file);
    }
    return out;
}

void ChatRoomScreen::setDragging(bool dragging) {
    if (dragging == dragging_) return;
    dragging_ = dragging;
    // While hidden the overlay does not follow the body's size, so it is fitted again on each
    // change.
    dropOverlay_->setGeometry(body_->rect());
    dropOverlay_->setVisible(dragging_);
    dropOverlay_->raise();
}

void ChatRoomScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (dropOverlay_->isVisible()) dropOverlay_->setGeometry(body_->rect());
}

void ChatRoomScreen::dragEnterEvent(QDragEnterEvent* event) {
    if (!canWrite() || !event->mimeData()->hasUrls()) return event->ignore();
    // Qt sends the move and drop events only to a widget that accepted the enter event.
    event->acceptProposedAction();
    setDragging(true);
}

void ChatRoomScreen::dragMoveEvent(QDragMoveEvent* event) {
    // Asked again on each move, since the right to write may change during the drag.
    if (!canWrite() || !event->mimeData()->hasUrls()) return event->ignore();
    event->acceptProposedAction();
}

void ChatRoomScreen::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void ChatRoomScreen::dropEvent(QDropEvent* event) {
    // Comes before the checks because Qt sends no leave event after a drop; a refused drop would
    // otherwise leave the overlay up.
    setDragging(false);
    if (!canWrite() || !event->mimeData()->hasUrls()) return event->ignore();
    event->acceptProposedAction();
    const QList<PendingAttachment> files = droppedFiles(event->mimeData()->urls());
    qCInfo(lcChatRoom) << "drop on conversation" << conversationId_ << "files" << files.size();
    // A drop that yields no usable file is accepted but emits nothing.
    if (!files.isEmpty()) emit filesDropped(files);
}

// ---- factory ----

QWidget* makeChatRoom(qint64 conversationId, QWidget* parent) { return makeChatRoom(conversationId, parent, true); }

// Passes no engine, so the page uses the shared controller; the shorter overload above always
// builds the embedded form.
QWidget* makeChatRoom(qint64 conversationId, QWidget* parent, bool embedded) {
    return new ChatRoomScreen(conversationId, embedded, parent);
}

}  // namespace quilta
