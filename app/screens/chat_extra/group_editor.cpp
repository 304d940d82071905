/*
 * Builds the page that creates a chat group or edits an existing one, and runs its server calls as
 * coroutines. User input and server answers change the member fields, and redraw() then derives
 * the visible panels, button states, list and footer from those fields. In edit mode load() fills
 * the fields from the group's members answer, while create mode takes its candidates from the
 * engine's contact list. Filtering, pills, counts and validation come from the plain functions in
 * extra_rules.h. The coroutines hold the editor through a QPointer and test it after each wait,
 * because the page can be destroyed meanwhile.
 */
#include "screens/chat_extra/group_editor.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/api_params.h"
#include "core/net/multipart_form.h"
#include "core/text/i18n.h"
#include "screens/chat_extra/extra_common.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/chat_extra/group_photo.h"
#include "widgets/app_bar.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/copy_text.h"
#include "widgets/icons.h"
#include "widgets/media/share_service.h"
#include "widgets/person/page_helpers.h"
#include "widgets/rows.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/plain_label.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFileInfo>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The 60 × 60 box of the group avatar with the blue camera badge on its corner.
class GroupPhotoBadge : public QWidget {
public:
    // Mouse events pass through the badge to the photo box beneath it, so a click on the camera
    // corner also opens the picker.
    explicit GroupPhotoBadge(QWidget* parent) : QWidget(parent) {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Set by redraw() while a photo uploads; it leaves out the camera icon so that the spinner can
    // sit on the blue disc. It is a plain field, so whoever changes it must also call update().
    bool busy = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(0x0D6EFD));
        // The 2 px pen is centred on the outline, so half of it falls outside. Insetting the 24 px
        // square by 1 puts the outline at 1 to 23, and the white ring then ends exactly at 0 and
        // 24 without being clipped.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        if (!busy) paintIcon(p, QRectF(rect()), QStringLiteral("photo_camera"), Qt::white, 12);
    }
};

// A button that only supplies clicks and the enabled state. QAbstractButton leaves paintEvent pure
// virtual, so the empty override is required; the avatar, badge and spinner placed inside do the
// drawing.
class GroupPhotoBox : public QAbstractButton {
public:
    explicit GroupPhotoBox(QWidget* parent) : QAbstractButton(parent) { setFixedSize(60, 60); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// The create title doubles as the save button's caption in create mode, see redraw().
QString groupEditorTitle(bool edit) {
    return edit ? quilta::tr("Gerenciar grupo", "グループを管理", "Manage group")
                : quilta::tr("Criar grupo", "グループを作成", "Create group");
}

}  // namespace

// Builds the widgets once, then fills in the opening state. The order matters: redraw() touches
// nearly all of these widgets without null checks, so nothing may trigger it before the save bar
// at the end of the layout exists.
GroupEditor::GroupEditor(ChatController& engine, qint64 conversationId, std::function<void(qint64)> onCreated,
                         QWidget* parent)
    : QWidget(parent), engine_(&engine), conversationId_(conversationId), onCreated_(std::move(onCreated)) {
    setObjectName(QStringLiteral("group-editor"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QPointer<GroupEditor> self(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(groupEditorTitle(editMode()), this);
    layout->addWidget(bar_);

    // The loading panel, the error box and the scroll page share the same stretch of 1. redraw()
    // shows one of the three at a time, so the visible one takes all the height between the app
    // bar and the save bar.
    loadingPanel_ = new QWidget(this);
    loadingPanel_->setObjectName(QStringLiteral("group-loading"));
    {
        auto* column = new QVBoxLayout(loadingPanel_);
        column->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new Spinner(18));
        row->addSpacing(8);
        row->addWidget(plainLabel(quilta::tr("Carregando grupo…", "グループを読み込み中…", "Loading group…"), uiFont(13),
                                  Tone::slate500));
        row->addStretch(1);
        column->addLayout(row);
        column->addStretch(1);
    }
    layout->addWidget(loadingPanel_, 1);
    auto* errorBox = new QWidget(this);
    errorHost_ = new QVBoxLayout(errorBox);
    errorHost_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(errorBox, 1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    page_ = scroll;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("group-editor-content"));
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Identity: the photo and the name.
    auto* identity = new QHBoxLayout;
    identity->setSpacing(14);
    auto* photoBox = new GroupPhotoBox(content);
    photoBox->setObjectName(QStringLiteral("group-photo"));
    photoBox->setToolTip(quilta::tr("Alterar foto", "写真を変更", "Change photo"));
    AvatarSpec look;
    look.px = 56;
    look.name = QStringLiteral("G");
    look.seed = QStringLiteral("g:%1").arg(conversationId_);
    avatar_ = new Avatar(look, photoBox);
    avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The positions fit the 60 px box: the 56 px avatar at 2 leaves a 2 px margin on each side,
    // and the 24 px badge at 36 ends flush with the corner at 60. The 12 px spinner at 42 shares
    // the badge's centre, 48.
    avatar_->move(2, 2);
    auto* badge = new GroupPhotoBadge(photoBox);
    badge->move(36, 36);
    photoBadge_ = badge;
    photoSpinner_ = new Spinner(12, Qt::white, photoBox);
    photoSpinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    photoSpinner_->move(42, 42);
    photoSpinner_->hide();
    connect(photoBox, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->pickPhoto());
    });
    identity->addWidget(photoBox, 0, Qt::AlignTop);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(6);
    nameColumn->addWidget(plainLabel(quilta::tr("Nome do grupo", "グループ名", "Group name"), uiFont(12, 600), Tone::slate500));
    name_ = new QLineEdit(content);
    name_->setObjectName(QStringLiteral("group-name"));
    name_->setPlaceholderText(quilta::tr("Ex.: Time de Produção", "例: 製造チーム", "e.g. Production Team"));
    name_->setFont(uiFont(14));
    name_->setMinimumHeight(36);
    // Typing redraws the whole page because the avatar takes its name from this field. Setting the
    // text from code fires the same signal, so the constructor and load() also pass through here.
    connect(name_, &QLineEdit::textChanged, this, [self] {
        if (self) self->redraw();
    });
    nameColumn->addWidget(name_);
    identity->addLayout(nameColumn, 1);
    column->addLayout(identity);

    countLabel_ = plainLabel(QString(), uiFont(12, 600), Tone::slate500, QStringLiteral("group-count"));
    column->addWidget(countLabel_);
    search_ = new SearchField(quilta::tr("Buscar pessoa…", "連絡先を検索…", "Search person…"), content);
    search_->setObjectName(QStringLiteral("group-search"));
    connect(search_, &QLineEdit::textChanged, this, [self](const QString& text) {
        if (self) self->setSearchText(text);
    });
    column->addWidget(search_);
    auto* list = new QWidget(content);
    listHost_ = new QVBoxLayout(list);
    listHost_->setContentsMargins(0, 0, 0, 0);
    listHost_->setSpacing(0);
    column->addWidget(list);
    auto* footer = new QWidget(content);
    footerHost_ = new QVBoxLayout(footer);
    footerHost_->setContentsMargins(0, 8, 0, 0);
    column->addWidget(footer);
    column->addStretch(1);
    layout->addWidget(scroll, 1);

    saveBar_ = new QWidget(this);
    saveBar_->setObjectName(QStringLiteral("group-save-bar"));
    saveBar_->setStyleSheet(QStringLiteral("#group-save-bar { background: white; border-top: 1px solid #E2E8F0; }"));
    auto* barRow = new QHBoxLayout(saveBar_);
    barRow->setContentsMargins(16, 10, 16, 10);
    saveButton_ = new KButton(QString(), KButton::Kind::Filled, saveBar_);
    saveButton_->setObjectName(QStringLiteral("group-save"));
    connect(saveButton_, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->save());
    });
    barRow->addWidget(saveButton_, 1);
    layout->addWidget(saveBar_);

    // Opening: me selected; cached name and photo at once in edit mode; directory in create mode.
    const qint64 me = myId();
    // My own id starts out selected. In edit mode load() later replaces the whole selection with
    // the ids from the answer.
    if (me > 0) selection_.append(me);
    if (editMode()) {
        if (const std::optional<Conversation> conv = engine.conversation(conversationId_)) {
            // Emits textChanged when the name is not empty, which runs redraw() at once; that is
            // why the prefill comes after all the widgets are built.
            name_->setText(conv->displayName());
            photoUrl_ = conv->groupPhotoUrl();
        }
        redraw();
        // A QCoro task starts running when it is called, so load() sets loading_ and redraws
        // before the constructor returns. With no candidates yet, the page therefore opens on the
        // loading panel.
        fireAndForget(load());
    } else {
        // Contacts are turned into the same JSON maps that the members answer yields, so filtering
        // and row building need only one form. Ids below 1 and my own are left out.
        for (const ChatUser& user : engine.contacts.value())
            if (user.id() >= 1 && user.id() != me) candidates_.append(user.toJson().toJsonObject());
        redraw();
    }
}

GroupEditor::~GroupEditor() = default;

// Gives 0 once the engine is gone; callers treat that as nobody, since real ids start at 1.
qint64 GroupEditor::myId() const { return engine_ ? engine_->me().id() : 0; }

QString GroupEditor::nameText() const { return name_->text(); }

// Serves both typing and calls from code, with one list rebuild per change. For a call with "ana"
// on an empty field, setText re-enters this method through textChanged; the inner call stores
// "ana" and rebuilds the list, and the outer call then finds the text already stored and returns.
void GroupEditor::setSearchText(const QString& text) {
    if (search_->text() != text) search_->setText(text);  // comes back through textChanged
    if (searchText_ == text) return;
    searchText_ = text;
    redrawList();
}

QList<QJsonObject> GroupEditor::filtered() const { return filterGroupCandidates(candidates_, myId(), searchText_); }

int GroupEditor::memberCount() const { return groupMemberCount(selection_, myId()); }

// Flips one id in the selection: with 7 and 9 selected, toggling 9 leaves 7, and toggling it again
// appends 9 at the end. Does nothing without the right to manage the group.
void GroupEditor::toggle(qint64 id) {
    if (!mayManage_) return;
    if (selection_.contains(id)) selection_.removeAll(id);
    else selection_.append(id);
    // The row stays: its check circle animates and only the count and the footer are redrawn.
    SlimRow* row = nullptr;
    const QString name = QStringLiteral("group-row-%1").arg(id);
    // Rows are found by the object name that buildRow() gives them, so the two formats must stay
    // the same. The cast skips the label that stands in for an empty list. When the search hides
    // the person there is no row, and the list is rebuilt instead.
    for (int i = 0; i < listHost_->count() && !row; ++i)
        if (auto* candidate = qobject_cast<SlimRow*>(listHost_->itemAt(i)->widget());
            candidate && candidate->objectName() == name)
            row = candidate;
    if (!row) {
        redrawList();
        return;
    }
    const bool selected = selection_.contains(id);
    if (auto* check = row->findChild<CheckCircle*>()) check->setChecked(selected);
    row->setSelected(selected);
    redrawCountAndFooter();
}

// Fetches the group and replaces the editor's state with the answer. The outcome is kept in locals
// until the wait is over, so success and failure both pass the single check that the editor still
// exists before a member is touched.
QCoro::Task<void> GroupEditor::load() {
    if (!engine_ || !editMode()) co_return;
    QPointer<GroupEditor> self(this);
    QPointer<ChatController> engine = engine_;
    loading_ = true;
    loadError_.reset();
    redraw();
    std::optional<GroupFacts> facts;
    std::optional<QString> failure;
    try {
        const qint64 id = conversationId_;
        const QJsonObject answer = co_await engine->ops().groupMembers(id);
        facts = readGroupFacts(requireOk(answer));
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    // On failure this block is skipped and the earlier name, photo and selection stay. An answer
    // without a photo URL keeps the cached one, whereas the photo reference is overwritten even
    // when absent.
    if (facts) {
        if (facts->name) self->name_->setText(*facts->name);
        self->mayManage_ = facts->canManage;
        self->photoRef_ = facts->photoRef;
        if (facts->photoUrl) self->photoUrl_ = *facts->photoUrl;
        self->selection_ = facts->memberIds;
        self->adminIds_ = facts->adminIds;
        self->creatorId_ = facts->creatorId;
        self->candidates_ = facts->candidates;
    }
    // The error replaces the page only while there are no candidates. If people were already
    // loaded, the page stays visible and the error is merely stored.
    if (failure) self->loadError_ = failure;
    self->loading_ = false;
    self->redraw();
}

QCoro::Task<void> GroupEditor::pickPhoto() {
    if (!mayManage_ || uploading_) co_return;
    QPointer<GroupEditor> self(this);
    const std::optional<QString> file = co_await GroupPhotoPicker::pick(this);
    // uploading_ is tested again because picking a file takes time: a second pick could have
    // started its upload meanwhile, and this one is then dropped. A cancelled pick gives no file
    // and also ends here.
    if (!self || !file || self->uploading_) co_return;
    self->uploading_ = true;
    self->actionError_.reset();
    self->redraw();
    std::optional<GroupPhoto> reply;
    std::optional<QString> failure;
    try {
        const QString path = *file;
        reply = co_await ConversationApi::uploadGroupPhoto(path);
    } catch (...) {
        failure = groupPhotoErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (reply) {
        self->photoRef_ = reply->ref;
        self->photoUrl_ = reply->url;
        // Only a successful upload marks the photo as changed; save() sends a photo reference only
        // in that case. The group itself does not take the new photo until it is saved.
        self->photoChanged_ = true;
    }
    if (failure) self->actionError_ = failure;
    self->uploading_ = false;
    self->redraw();
}

// Asks for the link at most once per editor: after a non-empty link has been stored, further calls
// return at once. generating_ blocks a second request while the first is running.
QCoro::Task<void> GroupEditor::invite() {
    if (!inviteUrl_.isEmpty() || generating_) co_return;
    QPointer<GroupEditor> self(this);
    generating_ = true;
    actionError_.reset();
    redraw();
    QString url;
    std::optional<QString> failure;
    try {
        const qint64 id = conversationId_;
        url = co_await ConversationApi::groupInviteLink(id);
    } catch (...) {
        failure = groupActionErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (!failure) self->inviteUrl_ = url;
    else self->actionError_ = failure;
    self->generating_ = false;
    self->redraw();
}

// Validates first, so a rejected name or selection shows its message without any request. saving_
// is shared with removal(), which keeps a save and a leave or delete from running at the same
// time, and a running upload also blocks saving because its reference is not known yet.
QCoro::Task<void> GroupEditor::save() {
    if (saving_ || uploading_ || !engine_) co_return;
    const QString name = name_->text().trimmed();
    if (const std::optional<QString> problem = groupSaveProblem(name, selection_, myId(), editMode())) {
        actionError_ = problem;
        redraw();
        co_return;
    }
    QPointer<GroupEditor> self(this);
    QPointer<ChatController> engine = engine_;
    saving_ = true;
    actionError_.reset();
    redraw();
    // No value means the photo was not touched, even though photoRef_ may hold the reference that
    // load() read. Only after an upload is the reference passed on.
    const std::optional<QString> photo = photoChanged_ ? std::optional<QString>(photoRef_.value_or(QString())) : std::nullopt;
    const qint64 target = editMode() ? conversationId_ : 0;
    // The selection is copied, so rows tapped while the request runs do not alter what is being
    // sent.
    const QList<qint64> ids = selection_;
    std::optional<qint64> result;
    std::optional<QString> failure;
    try {
        result = co_await engine->ops().saveGroup(target, ids, name, photo);
    } catch (...) {
        failure = groupSaveErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        self->actionError_ = failure;
        self->saving_ = false;
        self->redraw();
        co_return;
    }
    // Falls back to the known conversation id when the reply carries none: editing group 42 with
    // an empty reply still gives 42. For a new group that id is 0, so the page closes with an
    // empty result and onCreated is not called.
    qint64 id = result.value_or(0);
    if (id < 1) id = self->conversationId_;
    toast(self->editMode() ? quilta::tr("Grupo salvo", "グループを保存しました", "Group saved")
                           : quilta::tr("Grupo criado", "グループを作成しました", "Group created"));
    const bool created = !self->editMode() && id > 0;
    // The callback is copied out and everything read from self before the page closes, because
    // closing may destroy the editor. The caller then hears of the new group after the page has
    // been closed.
    const std::function<void(qint64)> onCreated = self->onCreated_;
    self->saving_ = false;
    self->redraw();
    closePageWith(self, id >= 1 ? QVariant(id) : QVariant());
    if (created && onCreated) onCreated(id);
}

QCoro::Task<void> GroupEditor::leave() { co_await removal(false); }

QCoro::Task<void> GroupEditor::deleteGroup() { co_await removal(true); }

// Common path of leaving and deleting; only the flag differs. The start callback refuses when the
// engine is gone or saving_ is already set; otherwise it sets saving_, clears the old error and
// redraws, which disables the save, leave and delete buttons.
QCoro::Task<void> GroupEditor::removal(bool deleting) {
    QPointer<GroupEditor> self(this);
    std::function<bool()> start = [self] {
        if (!self->engine_ || self->saving_) return false;
        self->saving_ = true;
        self->actionError_.reset();
        self->redraw();
        return true;
    };
    const GroupRemoval done = co_await confirmAndRemoveGroup(this, engine_, conversationId_, deleting, std::move(start));
    // When nothing was asked for, return without touching saving_, which may belong to a save
    // still in progress.
    if (!self || !done.asked) co_return;
    self->saving_ = false;
    if (done.failure) {
        self->actionError_ = groupActionErrorText(done.failure);
        self->redraw();
        co_return;
    }
    self->redraw();
    backToFirstRoute(self);
}

// Brings all widgets in line with the fields; call it after changing any of them. Loading and
// error panels appear only while there are no candidates, so a repeated load keeps the page in
// view. An answer that brings no candidates and no error shows the page with its empty-list text.
void GroupEditor::redraw() {
    const bool showLoading = loading_ && candidates_.isEmpty();
    const bool showError = !showLoading && loadError_ && candidates_.isEmpty();
    loadingPanel_->setVisible(showLoading);
    errorHost_->parentWidget()->setVisible(showError);
    page_->setVisible(!showLoading && !showError);
    saveBar_->setVisible(mayManage_ && !showLoading && !showError);
    if (showError) {
        // Redraws repeat while the error is showing, so the old panel is removed first; otherwise
        // a new message and retry button would be stacked on each pass.
        clearExtraLayout(errorHost_);
        QPointer<GroupEditor> self(this);
        auto* retry = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Filled);
        retry->setObjectName(QStringLiteral("group-retry"));
        connect(retry, &QAbstractButton::clicked, this, [self] {
            if (self) fireAndForget(self->load());
        });
        auto* empty = new EmptyState(*loadError_, QStringLiteral("error_outline"), retry);
        empty->setObjectName(QStringLiteral("group-load-error"));
        errorHost_->addWidget(empty);
    }

    AvatarSpec look;
    look.px = 56;
    look.avatarUrl = photoUrl_;
    const QString name = name_->text().trimmed();
    look.name = name.isEmpty() ? QStringLiteral("G") : name;
    look.seed = QStringLiteral("g:%1").arg(conversationId_);
    avatar_->setSpec(look);
    photoBadge_->setVisible(mayManage_);
    // The cast relies on the constructor storing a GroupPhotoBadge here. The field does not
    // repaint by itself, hence the update() that follows.
    static_cast<GroupPhotoBadge*>(photoBadge_)->busy = uploading_;
    photoBadge_->update();
    photoSpinner_->setVisible(mayManage_ && uploading_);
    if (photoSpinner_->isVisible()) photoSpinner_->raise();
    // The badge's parent is the photo box, so this stops clicks on the photo while an upload runs
    // or without the right to manage.
    photoBadge_->parentWidget()->setEnabled(mayManage_ && !uploading_);
    name_->setEnabled(mayManage_);
    saveButton_->setText(saving_ ? quilta::tr("Salvando…", "保存中…", "Saving…")
                                 : (editMode() ? quilta::tr("Salvar", "保存", "Save") : groupEditorTitle(false)));
    // Mirrors the busy checks at the top of save(), so the button is not clickable when save()
    // would return at once.
    saveButton_->setEnabled(!saving_ && !uploading_);
    redrawList();
}

// Rebuilds all rows from the current filter and then the count and footer, so callers need not
// redraw those separately. toggle() avoids this path when it can, because new rows would lose the
// running check animation.
void GroupEditor::redrawList() {
    clearExtraLayout(listHost_);
    const QList<QJsonObject> rows = filtered();
    if (rows.isEmpty()) {
        auto* empty = plainLabel(quilta::tr("Nenhum contato disponível para adicionar.", "追加できる連絡先がありません。",
                                            "No contacts available to add."),
                                 uiFont(13), Tone::slate500, QStringLiteral("group-empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setContentsMargins(0, 16, 0, 16);
        listHost_->addWidget(empty);
    }
    for (const QJsonObject& person : rows) listHost_->addWidget(buildRow(person));
    redrawCountAndFooter();
}

// Every redraw path ends here, so stateChanged is emitted after a toggle, a search and a full
// redraw alike. The count includes me whether or not my id is selected: with me as 5, selections
// of 5, 7, 9 and of 7, 9 both read 3.
void GroupEditor::redrawCountAndFooter() {
    static_cast<QLabel*>(countLabel_)->setText(quilta::tr("Membros", "メンバー", "Members") + QStringLiteral(" · ") +
                                               QString::number(memberCount()));
    clearExtraLayout(footerHost_);
    footerHost_->addWidget(buildFooter());
    emit stateChanged();
}

// Makes one candidate row without a parent; adding it to the list layout gives it one. toggle()
// depends on two things set here: the object name with the id, and the CheckCircle as trailing
// widget.
QWidget* GroupEditor::buildRow(const QJsonObject& person) {
    const qint64 id = personIdOf(person);
    AvatarSpec look;
    look.size = AvatarSize::sm;
    look.avatarUrl = asStr(person.value(QStringLiteral("avatar_url")));
    look.name = asStr(person.value(QStringLiteral("name")));
    look.seed = id;
    auto* row = new SlimRow(new Avatar(look), asStr(person.value(QStringLiteral("name"))));
    row->setObjectName(QStringLiteral("group-row-%1").arg(id));
    row->setPill(groupRowPill(person, editMode(), creatorId_, adminIds_));
    if (const QString sub = groupRowSubtitle(person); !sub.isEmpty()) {
        QLabel* label = plainLabel(sub, uiFont(11), Tone::slate500);
        row->setSubtitle(label);
    }
    const bool selected = selection_.contains(id);
    row->setTrailing(new CheckCircle(selected));
    row->setSelected(selected);
    // Without the right to manage, rows still show who is selected but do not react to taps.
    if (mayManage_) {
        QPointer<GroupEditor> self(this);
        connect(row, &SlimRow::tapped, this, [self, id] {
            if (self) self->toggle(id);
        });
    }
    return row;
}

// Builds a new footer from the current fields on each call, so its buttons need no later updating.
// The invite box is for non-guests in edit mode, leaving is offered to everyone in edit mode, and
// deleting only to those who may manage.
QWidget* GroupEditor::buildFooter() {
    QPointer<GroupEditor> self(this);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const bool guest = engine_ && engine_->me().isGuest();
    if (editMode() && !guest) {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("group-invite-box"));
        panel->setAttribute(Qt::WA_StyledBackground);
        panel->setStyleSheet(QStringLiteral(
            "#group-invite-box { background: rgba(248,250,252,0.6); border: 1px solid #F1F5F9; border-radius: 8px; }"));
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(12, 12, 12, 12);
        inner->setSpacing(8);
        if (!inviteUrl_.isEmpty()) {
            QLabel* url = plainLabel(inviteUrl_, uiFont(12), Tone::ink, QStringLiteral("group-invite-url"), true);
            url->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Caps the link at two lines. The extra 16 covers the 6 px padding and 1 px border at
            // top and bottom, 14 in all, with 2 to spare; a line spacing of 15 gives 46.
            url->setMaximumHeight(QFontMetrics(url->font()).lineSpacing() * 2 + 16);
            url->setStyleSheet(QStringLiteral("background: white; border: 1px solid #E2E8F0; border-radius: 6px; padding: 6px;"));
            inner->addWidget(url);
            auto* buttons = new QHBoxLayout;
            auto* copy = new KButton(quilta::tr("Copiar", "コピー", "Copy"), KButton::Kind::Filled);
            copy->setObjectName(QStringLiteral("group-invite-copy"));
            copy->setIconName(QStringLiteral("content_copy"));
            // Both handlers hold their own copy of the link, so copying works without reading the
            // editor.
            const QString link = inviteUrl_;
            connect(copy, &QAbstractButton::clicked, this, [link] { copyText(link); });
            auto* share = new KButton(quilta::tr("Compartilhar", "共有", "Share"), KButton::Kind::Outlined);
            share->setObjectName(QStringLiteral("group-invite-share"));
            share->setIconName(QStringLiteral("share"));
            // Capturing the raw share pointer is sound because the button is the sender: the
            // handler exists only as long as the button does. Its rectangle in screen coordinates
            // goes along as the origin of the share request.
            connect(share, &QAbstractButton::clicked, this, [self, share, link] {
                if (!self) return;
                ShareItem item;
                item.text = link;
                item.origin = QRectF(share->mapToGlobal(QPoint(0, 0)), QSizeF(share->size()));
                fireAndForget(ShareService::share(self, item));
            });
            buttons->addWidget(copy, 1);
            buttons->addWidget(share, 1);
            inner->addLayout(buttons);
        } else {
            auto* generate = new KButton(generating_ ? quilta::tr("Gerando…", "生成中…", "Generating…")
                                                     : quilta::tr("Link de convite", "招待リンク", "Invite link"),
                                         KButton::Kind::Outlined);
            generate->setObjectName(QStringLiteral("group-invite"));
            generate->setIconName(generating_ ? QStringLiteral("hourglass_empty") : QStringLiteral("link"));
            generate->setEnabled(!generating_);
            connect(generate, &QAbstractButton::clicked, this, [self] {
                if (self) fireAndForget(self->invite());
            });
            inner->addWidget(generate);
        }
        inner->addWidget(plainLabel(quilta::tr("Quem abrir este link entra como convidado externo só neste grupo.",
                                               "このリンクを開いた人は、外部ゲストとしてこのグループのみに参加します。",
                                               "Anyone who opens this link joins as an external guest in this group only."),
                                    uiFont(11), Tone::slate500, {}, true));
        column->addWidget(panel);
    }
    // One error slot serves the photo, invite, save and removal actions. Each clears it on
    // starting, so the box shows the latest failure only.
    if (actionError_) {
        auto* error = new ErrorBox(*actionError_);
        error->setObjectName(QStringLiteral("group-error"));
        column->addWidget(error);
    }
    if (editMode()) {
        auto* row = new QHBoxLayout;
        auto* leaveBtn = new KButton(quilta::tr("Sair do grupo", "グループを退出", "Leave group"), KButton::Kind::Outlined);
        leaveBtn->setObjectName(QStringLiteral("group-leave"));
        leaveBtn->setEnabled(!saving_);
        connect(leaveBtn, &QAbstractButton::clicked, this, [self] {
            if (self) fireAndForget(self->leave());
        });
        row->addWidget(leaveBtn, 1);
        if (mayManage_) {
            auto* del = new KButton(quilta::tr("Excluir grupo", "グループを削除", "Delete group"), KButton::Kind::Outlined);
            del->setObjectName(QStringLiteral("group-delete"));
            del->setColor(QColor(0xDC2626));
            del->setEnabled(!saving_);
            connect(del, &QAbstractButton::clicked, this, [self] {
                if (self) fireAndForget(self->deleteGroup());
            });
            row->addWidget(del, 1);
        }
        column->addLayout(row);
    }
    return box;
}

// Passes 0 as the conversation id because the group does not exist yet; save() learns the real id
// from the reply.
CreateGroupScreen::CreateGroupScreen(ChatController& engine, std::function<void(qint64)> onCreated, QWidget* parent)
    : GroupEditor(engine, 0, std::move(onCreated), parent) {}

// Opens the same editor on an existing conversation, whose id drives loading, the invite link,
// saving and removal.
GroupSettingsScreen::GroupSettingsScreen(ChatController& engine, qint64 conversationId,
                                         std::function<void(qint64)> onCreated, QWidget* parent)
    : GroupEditor(engine, conversationId, std::move(onCreated), parent) {}

}  // namespace quilta
