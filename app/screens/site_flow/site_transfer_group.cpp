// The transfer and team group sheets.
#include "screens/site_flow/site_sheets.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_store.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/site_flow/site_flow_rules.h"
#include "screens/site_flow/site_sheet_parts.h"
#include "widgets/controls.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonArray>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Shown by SiteTransferSheet::send() once the request has come back without throwing. quilta::tr
// gets the Portuguese, Japanese and English texts in that order, as throughout this file.
QString siteTransferredText() {
    return quilta::tr(QStringLiteral("Atendimento transferido."), QStringLiteral("対応を引き継ぎました。"),
                      QStringLiteral("Conversation transferred."));
}
QString siteGroupCreatedText() {
    return quilta::tr(QStringLiteral("Grupo criado."), QStringLiteral("グループを作成しました。"), QStringLiteral("Group created."));
}
QString sitePickOneText() {
    return quilta::tr(QStringLiteral("Escolha pelo menos uma pessoa."), QStringLiteral("1人以上選んでください。"),
                      QStringLiteral("Pick at least one person."));
}

}  // namespace

// ---- transfer ----------------------------------------------------------------------------------

SiteTransferSheet::SiteTransferSheet(Conversation conversation, SheetCloser close, QWidget* parent, ChatController* engine)
    : QWidget(parent), conversation_(std::move(conversation)), close_(std::move(close)), cc_(&siteEngine(engine)) {
    setObjectName(QStringLiteral("site-transfer-sheet"));
    // The colleague list is built once, when the sheet opens. Searching filters this list and does
    // not go back to the contacts.
    if (cc_) colleagues_ = siteColleagues(cc_->contacts.value(), siteMyId(), false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addWidget(sitesheet::title(
        quilta::tr(QStringLiteral("Transferir atendimento"), QStringLiteral("対応を引き継ぐ"), QStringLiteral("Transfer conversation")),
        this));
    mode_ = new FilterChips({{QStringLiteral("person"), quilta::tr(QStringLiteral("Para pessoa"), QStringLiteral("担当者へ"),
                                                                    QStringLiteral("To person"))},
                             {QStringLiteral("department"), quilta::tr(QStringLiteral("Para departamento"), QStringLiteral("部署へ"),
                                                                        QStringLiteral("To department"))}},
                            QStringLiteral("person"), this);
    mode_->setObjectName(QStringLiteral("site-transfer-mode"));
    // Stays hidden until loadDepartments() has at least one department to offer; until then the
    // sheet works in person mode only.
    mode_->hide();
    connect(mode_, &FilterChips::chosen, this,
            [this](const QString& value) { setDepartmentMode(value == QLatin1String("department")); });
    column->addWidget(mode_);
    searchField_ = new SearchField(
        quilta::tr(QStringLiteral("Buscar pessoa"), QStringLiteral("担当者を検索"), QStringLiteral("Search person")), this);
    connect(searchField_, &QLineEdit::textChanged, this, &SiteTransferSheet::setSearch);
    column->addWidget(searchField_);
    list_ = sitesheet::list(this);
    list_->setObjectName(QStringLiteral("site-transfer-list"));
    // The id is read out before the choose call because choosing rebuilds the list, and
    // QListWidget::clear() deletes the clicked item. The same Qt::UserRole slot holds a user id or
    // a department id, so departmentMode_ decides how to read it.
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        if (departmentMode_) chooseDepartment(id);
        else choosePerson(id);
    });
    column->addWidget(list_, 1);
    note_ = sitesheet::area(
        quilta::tr(QStringLiteral("Nota interna (opcional)"), QStringLiteral("社内メモ（任意）"), QStringLiteral("Internal note (optional)")),
        2, this);
    column->addWidget(note_);
    column->addWidget(sitesheet::hint(quilta::tr(QStringLiteral("O cliente não vê a nota."), QStringLiteral("お客様にはメモは見えません。"),
                                                 QStringLiteral("The client does not see the note.")),
                                      this));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    spinner_ = new Spinner(18, QColor(), this);
    spinner_->hide();
    buttons->addWidget(spinner_);
    send_ = new KButton(quilta::tr(QStringLiteral("Transferir"), QStringLiteral("引き継ぐ"), QStringLiteral("Transfer")),
                        KButton::Kind::Filled, this);
    send_->setObjectName(QStringLiteral("site-transfer-send"));
    connect(send_, &QAbstractButton::clicked, this, [this] { fireAndForget(send()); });
    buttons->addWidget(send_);
    column->addLayout(buttons);
    // These calls come last because they touch list_, send_, spinner_ and mode_, which must exist
    // by then. loadDepartments() goes on after the constructor returns, so a person can be picked
    // while the request is pending.
    refreshList();
    refreshState();
    fireAndForget(loadDepartments());
}

// Fetches the departments in the background and redraws the list when they arrive. The sheet may
// be closed while the request waits, so no member is touched after the await until self has been
// checked. A failed request shows no message.
QCoro::Task<void> SiteTransferSheet::loadDepartments() {
    QPointer<SiteTransferSheet> self(this);
    QPointer<ChatController> cc = cc_;
    if (!cc) co_return;
    const QString action = QString::fromUtf8("website_departments");
    const QJsonObject params;
    QJsonObject reply;
    try {
        reply = co_await cc->site().flow(action, params);
    } catch (...) {
        co_return;  // only "To person" is offered
    }
    if (!self) co_return;
    // Entries without a positive id are skipped, so a reply with the ids 4, 0 and 9 gives two
    // departments. The result replaces departments_ as a whole, and an empty one keeps the mode
    // chips hidden.
    QList<QPair<qint64, QString>> found;
    for (const QJsonValue& v : asList(reply.value(QString::fromUtf8("departments")))) {
        const QJsonObject d = asMap(v);
        const qint64 id = asInt(d.value(QString::fromUtf8("id")));
        if (id > 0) found.append({id, asStr(d.value(QString::fromUtf8("name")))});
    }
    departments_ = found;
    mode_->setVisible(!departments_.isEmpty());
    refreshList();
}

// Falls back to person mode while there are no departments, so the sheet cannot end up in a mode
// with nothing to pick. The chips are set from the mode finally used, not the one asked for. A
// person and a department picked earlier both survive a switch; send() uses the one that fits the
// current mode.
void SiteTransferSheet::setDepartmentMode(bool on) {
    if (on && departments_.isEmpty()) on = false;
    departmentMode_ = on;
    mode_->setSelected(on ? QStringLiteral("department") : QStringLiteral("person"));
    searchField_->setVisible(!on);
    refreshList();
    refreshState();
}

void SiteTransferSheet::setSearch(const QString& text) {
    search_ = text;
    // When the text did not come from the field, setText() makes it emit textChanged, which calls
    // this method again. The texts match that time, so the recursion ends after one round.
    if (searchField_->text() != text) searchField_->setText(text);
    refreshList();
}

// A new pick replaces the former one, so there is at most one target person. The list is redrawn
// to move the check mark, and the state is refreshed because the first pick is what enables the
// send button.
void SiteTransferSheet::choosePerson(qint64 userId) {
    person_ = userId;
    refreshList();
    refreshState();
}

void SiteTransferSheet::chooseDepartment(qint64 departmentId) {
    department_ = departmentId;
    refreshList();
    refreshState();
}

// Rebuilds all rows from the mode, the search text and the current choice. The choice lives in
// person_ and department_ rather than in the widget's selection, so it outlasts both the clear and
// a search that hides the chosen row.
void SiteTransferSheet::refreshList() {
    listed_ = filterColleagues(colleagues_, search_);
    list_->clear();
    const QIcon check = makeIcon(QStringLiteral("check"), 20, Tone::accent);
    if (departmentMode_) {
        for (const auto& [id, name] : departments_) {
            auto* item = new QListWidgetItem(makeIcon(QStringLiteral("apartment"), 20, Tone::slate600), name);
            item->setData(Qt::UserRole, id);
            // The tick is only part of the visible text; a click reads the id from Qt::UserRole,
            // so the changed label does no harm.
            if (department_ == id) item->setText(name + QStringLiteral("   ✓"));
            list_->addItem(item);
        }
        return;
    }
    for (const ChatUser& u : listed_) {
        auto* item = new QListWidgetItem(u.name());
        item->setData(Qt::UserRole, u.id());
        item->setIcon(person_ == u.id() ? check : makeIcon(QStringLiteral("person_outline"), 20, Tone::slate400));
        list_->addItem(item);
    }
}

// Only the target of the current mode counts: with a person chosen but no department, switching to
// department mode makes this false until a department is picked. send() relies on this check
// before it dereferences either optional.
bool SiteTransferSheet::canSend() const {
    if (busy_) return false;
    return departmentMode_ ? department_.has_value() : person_.has_value();
}

void SiteTransferSheet::refreshState() {
    send_->setEnabled(canSend());
    spinner_->setVisible(busy_);
}

QCoro::Task<void> SiteTransferSheet::send() {
    if (!canSend() || !cc_) co_return;
    // What is needed after the await is kept in locals. The sheet may be gone by then, and
    // conversationId must still be at hand to remove the conversation.
    QPointer<SiteTransferSheet> self(this);
    QPointer<ChatController> cc = cc_;
    const qint64 conversationId = conversation_.id();
    QJsonObject params{{QString::fromUtf8("conversation_id"), conversationId}};
    // Exactly one target key is sent, even when both a person and a department have been picked.
    if (departmentMode_) params.insert(QString::fromUtf8("department_id"), *department_);
    else params.insert(QString::fromUtf8("target_user_id"), *person_);
    // A note made only of spaces trims to nothing, and the key is then left out instead of being
    // sent empty.
    const QString note = note_->toPlainText().trimmed();
    if (!note.isEmpty()) params.insert(QString::fromUtf8("note"), note);
    // Set before the await so that a second click finds canSend() false. Only the failure path
    // clears it, so the button stays disabled while a successful sheet closes.
    busy_ = true;
    refreshState();
    const QString action = QString::fromUtf8("website_handoff");
    try {
        const QJsonObject reply = co_await cc->site().flow(action, params);
        siteSay(siteTransferredText());
        // A missing or null field counts as staying. The conversation is dropped locally for
        // {"still_participant": false}, but not for an empty reply.
        const QJsonValue still = reply.value(QString::fromUtf8("still_participant"));
        const bool stays = still.isUndefined() || still.isNull() || asBool(still, true);
        if (!stays && cc) cc->removeConversationLocally(conversationId);
        // The message and the local removal do not need the sheet; only closing does. The true
        // passed here is the result showSiteTransfer() tests.
        if (self && close_) close_(QVariant(true));
    } catch (...) {
        // The error is reported even if the sheet is gone. If it is still open, the target and the
        // note are kept and the button comes back for another try.
        siteSay(siteFlowErrorText(std::current_exception()));
        if (self) {
            busy_ = false;
            refreshState();
        }
    }
}

// Takes the conversation by value because the coroutine outlives the call that started it, and a
// reference could dangle while the sheet is open. The builder holds its own copy for the same
// reason.
QCoro::Task<void> showSiteTransfer(QWidget* context, Conversation conversation, ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    SheetBuilder builder = [conversation, cc](const SheetCloser& close) -> QWidget* {
        return new SiteTransferSheet(conversation, close, nullptr, cc);
    };
    SheetOptions options;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(context, builder, options);
    // Closing the sheet without a transfer yields no true result, so the workspace is refreshed
    // only after a handoff went through.
    if (result && result->toBool() && cc) fireAndForget(cc->refreshWorkspace(true));
}

// ---- team group --------------------------------------------------------------------------------

SiteGroupSheet::SiteGroupSheet(Conversation conversation, SheetCloser close, QWidget* parent, ChatController* engine)
    : QWidget(parent), conversation_(std::move(conversation)), close_(std::move(close)), cc_(&siteEngine(engine)) {
    setObjectName(QStringLiteral("site-group-sheet"));
    if (cc_) colleagues_ = siteColleagues(cc_->contacts.value(), siteMyId(), false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(10);
    column->addWidget(sitesheet::title(quilta::tr(QStringLiteral("Criar grupo sobre o cliente"),
                                                  QStringLiteral("お客様についてのグループを作成"),
                                                  QStringLiteral("Create a group about the client")),
                                       this));
    column->addWidget(sitesheet::hint(
        quilta::tr(QStringLiteral("Grupo interno: o cliente não vê. Recebe um resumo e o link da conversa."),
                   QStringLiteral("社内グループ（お客様には見えません）。要約と会話リンクが届きます。"),
                   QStringLiteral("Internal group: the client does not see it. It gets a summary and the conversation link.")),
        this));
    column->addWidget(sitesheet::hint(
        quilta::tr(QStringLiteral("Nome do grupo (opcional)"), QStringLiteral("グループ名（任意）"), QStringLiteral("Group name (optional)")),
        this));
    name_ = sitesheet::line(QStringLiteral("💬 ") + conversation_.displayName(), this);
    column->addWidget(name_);
    searchField_ = new SearchField(quilta::tr(QStringLiteral("Colegas"), QStringLiteral("同僚"), QStringLiteral("Colleagues")), this);
    connect(searchField_, &QLineEdit::textChanged, this, &SiteGroupSheet::setSearch);
    column->addWidget(searchField_);
    list_ = sitesheet::list(this);
    list_->setObjectName(QStringLiteral("site-group-list"));
    // Each click flips one colleague. The id is taken from the item first, since toggle() rebuilds
    // the list and deletes that item.
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggle(item->data(Qt::UserRole).toLongLong()); });
    column->addWidget(list_, 1);
    note_ = sitesheet::area(quilta::tr(QStringLiteral("Nota para o grupo (opcional)"), QStringLiteral("グループへのメモ（任意）"),
                                       QStringLiteral("Note to the group (optional)")),
                            2, this);
    column->addWidget(note_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    spinner_ = new Spinner(18, QColor(), this);
    spinner_->hide();
    buttons->addWidget(spinner_);
    send_ = new KButton(buttonText(), KButton::Kind::Filled, this);
    send_->setObjectName(QStringLiteral("site-group-send"));
    connect(send_, &QAbstractButton::clicked, this, [this] { fireAndForget(send()); });
    buttons->addWidget(send_);
    column->addLayout(buttons);
    // This also sets the button text, its enabled state and the spinner, so it must follow their
    // creation. There is no separate refreshState() in this sheet.
    refreshList();
}

// Counts the chosen colleagues, not the visible rows: none gives "Create", two give "Create (2)".
QString SiteGroupSheet::buttonText() const {
    const QString create = quilta::tr(QStringLiteral("Criar"), QStringLiteral("作成"), QStringLiteral("Create"));
    return chosen_.isEmpty() ? create : create + QStringLiteral(" (%1)").arg(chosen_.size());
}

void SiteGroupSheet::setSearch(const QString& text) {
    search_ = text;
    if (searchField_->text() != text) searchField_->setText(text);
    refreshList();
}

// An id already present is removed instead of added again, so chosen_ holds each colleague at most
// once, in the order they were picked.
void SiteGroupSheet::toggle(qint64 userId) {
    if (chosen_.contains(userId)) chosen_.removeAll(userId);
    else chosen_.append(userId);
    refreshList();
}

// Colleagues hidden by the search stay in chosen_. Pick three, search down to one row, and the
// button still reads "Create (3)" and send() still sends all three.
void SiteGroupSheet::refreshList() {
    listed_ = filterColleagues(colleagues_, search_);
    list_->clear();
    const QIcon on = makeIcon(QStringLiteral("check_circle"), 20, Tone::accent);
    const QIcon off = sitesheet::ring(Tone::slate300);
    for (const ChatUser& u : listed_) {
        auto* item = new QListWidgetItem(chosen_.contains(u.id()) ? on : off, u.name());
        item->setData(Qt::UserRole, u.id());
        list_->addItem(item);
    }
    send_->setText(buttonText());
    // An empty choice does not disable the button; send() answers it with a message instead.
    send_->setEnabled(!busy_);
    spinner_->setVisible(busy_);
}

QCoro::Task<void> SiteGroupSheet::send() {
    if (busy_ || !cc_) co_return;
    if (chosen_.isEmpty()) {
        siteSay(sitePickOneText());
        co_return;
    }
    // From here on the sheet may vanish during the await, so members are used afterwards only
    // behind the self check.
    QPointer<SiteGroupSheet> self(this);
    QPointer<ChatController> cc = cc_;
    QJsonArray members;
    for (const qint64 id : chosen_) members.append(id);
    QJsonObject params{{QString::fromUtf8("conversation_id"), conversation_.id()},
                       {QString::fromUtf8("member_user_ids"), members}};
    // An emptied name field leaves group_name out of the request, and a blank note is dropped in
    // the same way.
    const QString name = name_->text().trimmed();
    if (!name.isEmpty()) params.insert(QString::fromUtf8("group_name"), name);
    const QString note = note_->toPlainText().trimmed();
    if (!note.isEmpty()) params.insert(QString::fromUtf8("note"), note);
    // Blocks a second request while this one runs. refreshList() must follow, as it is what turns
    // the flag into a disabled button and a spinner.
    busy_ = true;
    refreshList();
    const QString action = QString::fromUtf8("website_create_group");
    try {
        const QJsonObject reply = co_await cc->site().flow(action, params);
        siteSay(siteGroupCreatedText());
        // The new group's id becomes the result of the sheet, which showSiteGroup() uses to open
        // the group.
        const qint64 groupId = asInt(reply.value(QString::fromUtf8("group_id")));
        if (self && close_) close_(QVariant(groupId));
    } catch (...) {
        siteSay(siteFlowErrorText(std::current_exception()));
        if (self) {
            // After a failure the chosen colleagues and texts are still there, so the user can
            // send again without refilling the sheet.
            busy_ = false;
            refreshList();
        }
    }
}

QCoro::Task<void> showSiteGroup(QWidget* context, Conversation conversation, SiteOpenConversation openConversation,
                                ChatController* engine) {
    QPointer<ChatController> cc = &siteEngine(engine);
    SheetBuilder builder = [conversation, cc](const SheetCloser& close) -> QWidget* {
        return new SiteGroupSheet(conversation, close, nullptr, cc);
    };
    SheetOptions options;
    const std::optional<QVariant> result = co_await showAdaptiveSheet(context, builder, options);
    // A dismissed sheet and a result that is not a number both become 0, and ids of 0 or below
    // open nothing. A result of 57 goes on to open conversation 57.
    const qint64 groupId = result ? result->toLongLong() : 0;
    if (groupId <= 0 || !cc) co_return;
    // The refresh is awaited, not detached, so that it has finished before the callback is asked
    // to open a group created only moments ago.
    co_await cc->refreshWorkspace(true);
    if (openConversation) openConversation(groupId);
}

}  // namespace quilta
