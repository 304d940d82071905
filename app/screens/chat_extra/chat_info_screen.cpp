/*
 * Builds the information page's frame, loads its data and runs its actions. The constructor sets
 * up the fixed parts (bar, scroll area, pinned tab strip), draws once from the engine's cached
 * record and then starts loadAbout. Loads and actions store their results in members and call
 * redraw, which clears the column inside the scroll area and fills it anew; changes in the engine
 * lead there too. Coroutines hold a QPointer to the page and test it before touching members after
 * a wait, since the page may be closed while a reply is pending.
 */
#include "screens/chat_extra/chat_info_screen.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/models/conversation.h"
#include "core/models/person_info.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/api_params.h"
#include "core/text/i18n.h"
#include "screens/chat_extra/extra_common.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/chat_extra/group_editor.h"
#include "screens/chat_extra/info_rules.h"
#include "screens/chat_extra/shared_tabs.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/person/page_helpers.h"
#include "widgets/person/person_header.h"
#include "widgets/person/person_lines.h"
#include "widgets/pill.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Returns the ringed avatar itself or, for the self memo, the badge that wraps it; the caller must
// place and name the returned widget, not the inner one.
QWidget* infoRingedAvatar(const AvatarSpec& look, bool self) {
    QWidget* frame = ringedAvatar(look);
    if (!self) return frame;
    return new SelfMemoAvatarBadge(frame, true);
}

// Picks the toast text for a failed leave or delete. API errors with a status other than 0 and 403
// get one general sentence; everything else keeps the text of apiErrorText. A status of 500 gives
// the general sentence, 403 does not.
QString infoGroupActionError(std::exception_ptr error) {
    try {
        // std::rethrow_exception requires a non-null pointer, hence the test.
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        if (e.status() != 0 && e.status() != 403)
            return quilta::tr("Não foi possível concluir a ação no grupo.", "グループの操作を完了できませんでした。",
                              "Could not complete the group action.");
    } catch (...) {
    }
    return apiErrorText(error);
}

}  // namespace

// The function-local static is created on first use, so hooks can be filled before a page exists,
// and all pages read the same object.
ChatInfoScreen::Hooks& ChatInfoScreen::hooks() {
    static Hooks h;
    return h;
}

// Empties both callbacks; a later installChatExtraPages then sets the download row again, because
// it finds that hook empty.
void ChatInfoScreen::resetForTest() { hooks() = Hooks{}; }

ChatInfoScreen::ChatInfoScreen(ChatController& engine, qint64 conversationId,
                               std::function<void(qint64)> onOpenConversation, QWidget* parent)
    : QWidget(parent), engine_(&engine), conversationId_(conversationId),
      onOpenConversation_(std::move(onOpenConversation)) {
    setObjectName(QStringLiteral("chat-info"));
    // A child QWidget does not fill its background by default; with this set, the palette's Window
    // colour below is painted.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(QString(), this);
    busySpinner_ = new Spinner(16);
    busySpinner_->setObjectName(QStringLiteral("info-busy"));
    bar_->addAction(busySpinner_);
    layout->addWidget(bar_);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // A bar that is always present keeps the viewport's width from changing when a tab's content
    // grows past the page height or shrinks below it.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("chat-info-content"));
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    scroll_->setWidget(content);
    layout->addWidget(scroll_, 1);

    QPointer<ChatInfoScreen> self(this);
    // This second strip is a child of the scroll area and not of its content, so it stays put
    // while the column scrolls. It lives as long as the page, unlike tabs_, which redraw replaces.
    pinnedTabs_ = new UnderlineTabs(
        {quilta::tr("Sobre", "情報", "About"), quilta::tr("Mídia", "メディア", "Media"),
         quilta::tr("Arquivos", "ファイル", "Files"), quilta::tr("Links", "リンク", "Links")},
        0, [self](int index) { if (self) self->selectTab(index); }, scroll_);
    pinnedTabs_->setObjectName(QStringLiteral("underline-tabs-pinned"));
    pinnedTabs_->hide();
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self) self->placePinnedTabs();
    });

    // A change in one of these four rebuilds the whole column. Passing the page as the context
    // object ends the connections when it is destroyed.
    for (ObservableBase* source : std::initializer_list<ObservableBase*>{&engine.conversations, &engine.contacts,
                                                                         &engine.pinnedIds, &engine.mutedIds}) {
        connect(source, &ObservableBase::changed, this, [self] {
            if (self) self->redraw();
        });
    }
    // redraw dereferences bar_, busySpinner_, scroll_, column_ and pinnedTabs_, which have no
    // default value, so it must not run before all of them are created.
    redraw();
    fireAndForget(loadAbout());
}

ChatInfoScreen::~ChatInfoScreen() = default;

// Combined anew on each call from the engine's current conversation and the fetched profile.
// Either can be absent: the engine may be gone, and profile_ is empty until loadAbout gets a
// reply.
QJsonObject ChatInfoScreen::personRecord() const {
    return infoPersonRecord(engine_ ? engine_->conversation(conversationId_) : std::nullopt, profile_);
}

QString ChatInfoScreen::headerName() const {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    return conv ? conv->displayName() : quilta::tr("Conversa", "会話", "Conversation");
}

// The member reply is passed along, so the line can change once loadAbout has stored it and
// redrawn.
QString ChatInfoScreen::secondLine() const {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    return conv ? infoSecondLine(*conv, groupAnswer_, personRecord()) : QString();
}

// Groups are ruled out before the person record is looked at; with no conversation the record
// alone decides.
bool ChatInfoScreen::isAgentConversation() const {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    if (conv && conv->isGroup()) return false;
    return isAgentRecord(personRecord());
}

// Fetches what the engine's record lacks: the member list for a group, the profile for a person. A
// failed group load is kept in groupError_ and shown with a retry button, while a failed profile
// load stays silent.
QCoro::Task<void> ChatInfoScreen::loadAbout() {
    if (!engine_) co_return;
    const std::optional<Conversation> conv = engine_->conversation(conversationId_);
    if (!conv) co_return;
    QPointer<ChatInfoScreen> self(this);
    QPointer<ChatController> engine = engine_;
    if (conv->isGroup()) {
        groupLoading_ = true;
        // Clearing the error first lets a retry show the spinner in place of the old message. If
        // an answer is already held, the member list stays on display during the reload.
        groupError_.reset();
        redraw();
        // The outcome waits in locals, which live in the coroutine's own frame, until the page is
        // known to exist; only then are members written.
        std::optional<QJsonObject> answer;
        std::optional<QString> failure;
        try {
            const qint64 id = conversationId_;
            const QJsonObject reply = co_await engine->ops().groupMembers(id);
            answer = requireOk(reply);
        } catch (...) {
            failure = apiErrorText(std::current_exception());
        }
        if (!self) co_return;
        // A failure leaves an earlier answer in place, but buildGroupAbout shows the error ahead
        // of it.
        if (answer) self->groupAnswer_ = answer;
        if (failure) self->groupError_ = failure;
        self->groupLoading_ = false;
        self->redraw();
        co_return;
    }
    // A missing participant becomes 0, so the next test covers it together with ids that are not
    // positive, and no request is sent.
    const qint64 other = conv->otherUser() ? conv->otherUser()->id() : 0;
    if (other <= 0) co_return;
    try {
        const QJsonObject user = co_await ConversationApi::userProfile(other);
        // An empty reply is dropped, so profile_ keeps its earlier value and no redraw follows.
        if (!self || user.isEmpty()) co_return;
        self->profile_ = user;
        self->redraw();
    } catch (...) {
        // The cached participant stays.
    }
}

// Serves the tab strips and also the retry button of tabState. The error is cleared before the
// load, so the redraw at the end shows the spinner and not the old message. Media and Files (1 and
// 2) share one request and one list; About (0) loads nothing here.
void ChatInfoScreen::selectTab(int index) {
    tab_ = index;
    if (index == 1 || index == 2) {
        mediaError_.reset();
        fireAndForget(loadMedia());
    } else if (index == 3) {
        linksError_.reset();
        fireAndForget(loadLinks());
    }
    redraw();
}

QCoro::Task<void> ChatInfoScreen::loadMedia() {
    // A held list is not fetched again and a pending request is not doubled: moving from Media to
    // Files before the reply arrives starts nothing new. After a failure media_ is still empty, so
    // a retry passes this test.
    if (media_ || mediaLoading_) co_return;
    QPointer<ChatInfoScreen> self(this);
    mediaLoading_ = true;
    std::optional<QList<QJsonObject>> items;
    std::optional<QString> failure;
    try {
        const qint64 id = conversationId_;
        const QJsonObject reply = co_await ConversationApi::sharedMedia(id);
        items = sharedMediaItems(reply);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // Cleared on success and failure alike; left set, it would block every later attempt at the
    // test above.
    self->mediaLoading_ = false;
    if (items) self->media_ = items;
    if (failure) self->mediaError_ = failure;
    self->redraw();
}

// Takes the same course as loadMedia, with its own flag, list and error, so both requests can be
// pending side by side.
QCoro::Task<void> ChatInfoScreen::loadLinks() {
    if (links_ || linksLoading_) co_return;
    QPointer<ChatInfoScreen> self(this);
    linksLoading_ = true;
    std::optional<QList<QJsonObject>> items;
    std::optional<QString> failure;
    try {
        const qint64 id = conversationId_;
        const QJsonObject reply = co_await ConversationApi::sharedLinks(id);
        items = sharedLinkItems(reply);
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    self->linksLoading_ = false;
    if (items) self->links_ = items;
    if (failure) self->linksError_ = failure;
    self->redraw();
}

// Opens the group page and resumes when its route closes. The member reply held here may be out of
// date by then, so it is loaded again.
QCoro::Task<void> ChatInfoScreen::manage() {
    if (!engine_) co_return;
    QPointer<ChatInfoScreen> self(this);
    auto* page = new GroupSettingsScreen(*engine_, conversationId_, onOpenConversation_);
    const QString name = QString::fromUtf8("group/") + QString::number(conversationId_);
    Pending<QVariant> closing = push(this, page, name);
    co_await closing;
    if (!self) co_return;
    // Dropped before loading, so that the reload shows the spinner and not the old members. Until
    // the new reply arrives the manage tile reads "Members", because can_manage is unknown.
    self->groupAnswer_.reset();
    co_await self->loadAbout();
}

QCoro::Task<void> ChatInfoScreen::leave() { co_await groupAction(false); }

QCoro::Task<void> ChatInfoScreen::deleteGroup() { co_await groupAction(true); }

QCoro::Task<void> ChatInfoScreen::groupAction(bool deleting) {
    QPointer<ChatInfoScreen> self(this);
    // Returns false if the engine is gone or an action is already running. Otherwise it sets
    // busy_, and the redraw shows the bar's spinner and disables the leave and delete buttons.
    std::function<bool()> start = [self] {
        if (!self->engine_ || self->busy_) return false;
        self->busy_ = true;
        self->redraw();
        return true;
    };
    const GroupRemoval done = co_await confirmAndRemoveGroup(this, engine_, conversationId_, deleting, std::move(start));
    // When asked is false, nothing on the page changes: no toast, no navigation, and busy_ stays
    // as it is.
    if (!self || !done.asked) co_return;
    self->busy_ = false;
    if (done.failure) {
        toast(infoGroupActionError(done.failure));
        self->redraw();
        co_return;
    }
    self->redraw();
    backToFirstRoute(self);
}

// The state is read once before the request, so request and toast agree: a muted conversation
// sends setMuted(id, false) and reports that it is unmuted. The toast does not wait for the
// outcome; the tile is rebuilt when mutedIds changes.
void ChatInfoScreen::toggleMute() {
    if (!engine_) return;
    const bool muted = engine_->isMuted(conversationId_);
    fireAndForget(engine_->ops().setMuted(conversationId_, !muted));
    toast(muted ? quilta::tr("Som reativado", "ミュートを解除しました", "Conversation unmuted")
                : quilta::tr("Conversa silenciada", "ミュートしました", "Conversation muted"));
}

// Refills everything below the app bar from the current state. Widgets in the column are replaced
// on each call, so do not keep pointers to them; tabs_ is reassigned here for that reason.
void ChatInfoScreen::redraw() {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    bar_->setTitle(infoTitle(conv));
    busySpinner_->setVisible(busy_);
    // Read before clearing, because an emptied column can shrink the scroll range and pull the
    // value down with it.
    const int keep = scroll_->verticalScrollBar()->value();
    clearExtraLayout(column_);
    column_->addWidget(buildHeader());
    column_->addWidget(buildQuickActions());
    QPointer<ChatInfoScreen> self(this);
    const QStringList labels{quilta::tr("Sobre", "情報", "About"), quilta::tr("Mídia", "メディア", "Media"),
                             quilta::tr("Arquivos", "ファイル", "Files"), quilta::tr("Links", "リンク", "Links")};
    tabs_ = new UnderlineTabs(labels, tab_, [self](int index) { if (self) self->selectTab(index); });
    column_->addWidget(tabs_);
    pinnedTabs_->setSelected(tab_);
    column_->addWidget(buildTabContent());
    column_->addSpacing(24);
    column_->addStretch(1);
    // setValue clamps to the bar's current range, so the content needs its new size first. A page
    // scrolled to 300 returns to 300 if the new content is tall enough, otherwise to the new
    // maximum.
    scroll_->widget()->adjustSize();
    scroll_->verticalScrollBar()->setValue(keep);
    // Called directly because valueChanged is not emitted when the value stays the same, although
    // a taller header may have moved the strip in the column.
    placePinnedTabs();
    emit stateChanged();
}

// Shows the fixed strip once the one in the column has begun to scroll past the top edge. With
// tabs_ at y 260, an offset of 260 keeps it hidden and 261 shows it.
void ChatInfoScreen::placePinnedTabs() {
    if (!tabs_ || !pinnedTabs_) return;
    const int offset = scroll_->verticalScrollBar()->value();
    const bool pin = tabs_->y() < offset;
    pinnedTabs_->setVisible(pin);
    if (pin) {
        // Covers the viewport's width and not the whole scroll area, which leaves the scroll bar
        // free; raise then puts it above the scrolled content.
        pinnedTabs_->setGeometry(scroll_->viewport()->x(), scroll_->viewport()->y(), scroll_->viewport()->width(), 40);
        pinnedTabs_->raise();
    }
}

QWidget* ChatInfoScreen::buildHeader() {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    const QJsonObject person = personRecord();
    const bool group = conv && conv->isGroup();
    const bool self = conv && conv->isSelf();
    const QString name = headerName();

    AvatarSpec look;
    look.name = conv && !conv->avatarName().isEmpty() ? conv->avatarName() : name;
    if (group) {
        QString photo = groupAnswer_ ? asStr(groupAnswer_->value(QStringLiteral("group_photo_url"))) : QString();
        // group is true only when conv holds a value, so it is dereferenced without a test here;
        // the other branch has to check it.
        if (photo.isEmpty()) photo = conv->groupPhotoUrl();
        look.avatarUrl = photo;
        // The prefix keeps a group's seed apart from that of a user with the same number:
        // conversation 42 gives "g:42", user 42 gives 42.
        look.seed = QStringLiteral("g:%1").arg(conversationId_);
    } else {
        QString photo = asStr(person.value(QStringLiteral("avatar_url")));
        if (photo.isEmpty() && conv) photo = conv->avatarUrl();
        look.avatarUrl = photo;
        if (conv && conv->otherUser()) look.seed = conv->otherUser()->id();
        else look.seed = name;
    }
    QWidget* avatar = infoRingedAvatar(look, self);
    avatar->setObjectName(QStringLiteral("info-avatar"));
    auto* header = new PersonHeader(avatar, plainLabel(name, uiFont(18, 600), Tone::ink, QStringLiteral("info-name")),
                                    QMargins(20, 24, 20, 0));
    // Presence is shown for a single other person only. The cached participant is the base, and a
    // presence entry in the person record replaces its own before parsing.
    if (conv && !group && !self && conv->otherUser()) {
        QJsonObject other = conv->otherUser()->toJson().toJsonObject();
        if (person.contains(QStringLiteral("presence"))) other.insert(QStringLiteral("presence"), person.value(QStringLiteral("presence")));
        header->addPresence(ChatUser::fromJson(other).presenceState());
    }

    // The agent pill takes the place of the second line, so an agent conversation does not show
    // that line even if there is one.
    if (isAgentConversation()) {
        auto* pill = new Pill(PillSpec{quilta::tr("Agente IA", "AIエージェント", "AI Agent"), QColor(0x6D, 0x28, 0xD9),
                                       QColor(0xED, 0xE9, 0xFE), false, QStringLiteral("smart_toy")});
        pill->setObjectName(QStringLiteral("info-agent"));
        header->addLine(pill, 6, Qt::AlignHCenter);
    } else if (const QString line = secondLine(); !line.isEmpty()) {
        QLabel* second = plainLabel(line, uiFont(13), Tone::slate500, QStringLiteral("info-second"), true);
        second->setAlignment(Qt::AlignHCenter);
        header->addLine(second, 4);
    }
    return header;
}

QWidget* ChatInfoScreen::buildQuickActions() {
    const std::optional<Conversation> conv = engine_ ? engine_->conversation(conversationId_) : std::nullopt;
    auto* box = new QWidget;
    // The self memo has no actions; an empty box 8 pixels high stands in for the row.
    if (conv && conv->isSelf()) {
        box->setFixedHeight(8);
        return box;
    }
    QPointer<ChatInfoScreen> self(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(20, 16, 20, 12);
    row->setSpacing(8);
    const bool muted = engine_ && engine_->isMuted(conversationId_);
    auto* mute = new QuickActionTile(muted ? QStringLiteral("notifications_off") : QStringLiteral("notifications_none"),
                                     muted ? quilta::tr("Reativar som", "通知オン", "Unmute") : quilta::tr("Silenciar", "ミュート", "Mute"),
                                     [self] { if (self) self->toggleMute(); }, muted);
    mute->setObjectName(QStringLiteral("info-mute"));
    row->addWidget(mute, 1);
    const bool pinned = engine_ && engine_->pinnedIds.value().contains(conversationId_);
    const qint64 id = conversationId_;
    // The pin handler captures the engine and the id and not the page, so it needs only the engine
    // to be alive.
    QPointer<ChatController> engine = engine_;
    auto* pin = new QuickActionTile(pinned ? QStringLiteral("push_pin") : QStringLiteral("push_pin"),
                                    pinned ? quilta::tr("Desafixar", "固定解除", "Unpin") : quilta::tr("Fixar", "固定", "Pin"),
                                    [engine, id] { if (engine) engine->ops().togglePinned(id); }, pinned);
    pin->setObjectName(QStringLiteral("info-pin"));
    row->addWidget(pin, 1);
    // Someone who is no longer a participant sees only the mute and pin tiles.
    if (conv && conv->isGroup() && conv->isParticipant()) {
        // False until the member reply is in, so the tile may start as "Members" and turn into
        // "Manage" after loadAbout. Both forms open the same page.
        const bool canManage = groupAnswer_ && asBool(groupAnswer_->value(QStringLiteral("can_manage")));
        auto* manageTile = new QuickActionTile(canManage ? QStringLiteral("settings") : QStringLiteral("group"),
                                               canManage ? quilta::tr("Gerenciar", "管理", "Manage") : quilta::tr("Membros", "メンバー", "Members"),
                                               [self] { if (self) fireAndForget(self->manage()); });
        manageTile->setObjectName(QStringLiteral("info-manage"));
        row->addWidget(manageTile, 1);
        auto* leaveTile = new QuickActionTile(QStringLiteral("logout"), quilta::tr("Sair", "退出", "Leave"),
                                              [self] { if (self && !self->busy_) fireAndForget(self->leave()); }, false, true);
        leaveTile->setObjectName(QStringLiteral("info-leave"));
        leaveTile->setEnabled(!busy_);
        row->addWidget(leaveTile, 1);
    }
    return box;
}

}  // namespace quilta
