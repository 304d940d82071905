/*
 * Provides a simple header and a simple list that run on the live data of the shell and the chat
 * engine. Text typed in the header goes into the shell's observable search text, and the lists
 * listen to that same value and filter by it. A list rebuilds its rows from the engine on each
 * change, then hands the visible ids to the shell if its tab is the current one. Opening a row
 * goes back through the shell, so the widgets here keep no selection of their own.
 */
#include "screens/home/shell_stand_ins.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "desktop/desktop_pane.h"
#include "l10n/home_strings.h"
#include "screens/home/home_shell.h"
#include "screens/home/shell_tab_strip.h"
#include "shell/routes.h"
#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

ShellHeaderStandIn::ShellHeaderStandIn(HomeShell* shell, QWidget* parent) : QWidget(parent), shell_(shell) {
    setObjectName(QStringLiteral("home-header"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 6);
    column->setSpacing(6);
    auto* row = new QHBoxLayout();
    row->setSpacing(4);
    menu_ = new IconBtn(QStringLiteral("menu"), this);
    menu_->setObjectName(QStringLiteral("home-menu-button"));
    menu_->setToolTip(homeText(QStringLiteral("open_menu")));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("home-title"));
    title_->setFont(uiFont(18, 700));
    auto* newChat = new IconBtn(QStringLiteral("edit"), this);
    newChat->setObjectName(QStringLiteral("home-new-chat"));
    newChat->setToolTip(homeText(QStringLiteral("new_chat")));
    row->addWidget(menu_);
    row->addSpacing(4);
    row->addWidget(title_, 1);
    row->addWidget(newChat);
    column->addLayout(row);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("home-search"));
    search_->setPlaceholderText(homeText(QStringLiteral("search")));
    search_->setClearButtonEnabled(true);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: #F1F5F9; border: none; border-radius: 10px; padding: 7px 10px; }"));
    column->addWidget(search_);

    QPointer<HomeShell> s(shell_);
    connect(menu_, &IconBtn::clicked, this, [s] { if (s) s->openDrawer(); });
    connect(newChat, &IconBtn::clicked, this, [s] { if (s) Routes::openContactPicker(s); });
    // The field is filled before textChanged is connected, so the initial text is not written back
    // to the shell.
    search_->setText(shell_->searchText().value());
    connect(search_, &QLineEdit::textChanged, this, [s](const QString& t) { if (s) s->searchText().set(t); });
    connect(&shell_->searchText(), &ObservableBase::changed, this, [this] {
        // The comparison ends the loop between field and shell: after typing, both texts are equal
        // and setText() is skipped. Without it, setText() would also move the cursor to the end
        // while the user edits in the middle.
        if (search_->text() != shell_->searchText().value()) search_->setText(shell_->searchText().value());
    });
    // The handler is handed to the shell and may be called after this header is gone, hence the
    // guarded pointer to the field.
    QPointer<QLineEdit> field(search_);
    shell_->setFocusSearchHandler([field] { if (field) field->setFocus(Qt::ShortcutFocusReason); });
    connect(shell_, &HomeShell::tabChanged, this, &ShellHeaderStandIn::retitle);
    connect(shell_, &HomeShell::wideChanged, this, &ShellHeaderStandIn::retitle);
    retitle();
}

// Runs on tab changes and on layout changes, since the title depends on the first and the menu
// button on the second. The constructor calls it once for the starting state.
void ShellHeaderStandIn::retitle() {
    title_->setText(homeTabLabel(shell_->tab()));
    // The rail takes the drawer's place in the wide layout.
    menu_->setVisible(!shell_->isWide());
}

void ShellHeaderStandIn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}

namespace {

// A common shape for conversations, groups and users. The id is a user id for the people tab, so
// it must not be treated as a conversation id there.
struct Row {
    qint64 id = 0;
    QString title;
    qint64 unread = 0;
};

// Collects a tab's rows in the order the engine holds them, without sorting. The chats tab
// includes group conversations, while the groups tab reads the separate group list, so a group can
// appear under both. The status tab has no rows, which makes its list show the empty text.
QList<Row> rowsFor(HomeTab tab) {
    ChatController& engine = ChatController::I();
    QList<Row> rows;
    const auto addConv = [&rows](const Conversation& c) { rows << Row{c.id(), c.displayName(), c.unreadCount()}; };
    switch (tab) {
    case HomeTab::chats:
        for (const Conversation& c : engine.conversations.value())
            if (c.listTab() == QLatin1String("chats") || c.listTab() == QLatin1String("groups")) addConv(c);
        break;
    case HomeTab::groups:
        for (const GroupItem& g : engine.groups.value()) rows << Row{g.id(), g.name(), g.unread()};
        break;
    case HomeTab::site:
        for (const Conversation& c : engine.conversations.value())
            if (c.listTab() == QLatin1String("site")) addConv(c);
        break;
    case HomeTab::context:
        for (const Conversation& c : engine.contextStore().conversations.value()) addConv(c);
        break;
    case HomeTab::people:
        for (const ChatUser& u : engine.contacts.value()) rows << Row{u.id(), u.name(), 0};
        break;
    case HomeTab::status: break;
    }
    return rows;
}

}  // namespace

ShellListStandIn::ShellListStandIn(HomeTab tab, HomeShell* shell, QWidget* parent) : QWidget(parent), tab_(tab), shell_(shell) {
    setObjectName(QStringLiteral("home-list-") + homeTabName(tab));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("home-list-view"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setFont(uiFont(14.5));
    list_->setStyleSheet(QStringLiteral("QListWidget::item { padding: 10px 12px; border-bottom: 1px solid #F1F5F9; }"
                                        "QListWidget::item:selected { background: #EFF6FF; color: #1E293B; }"));
    empty_ = new QLabel(homeText(QStringLiteral("list_empty")), this);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    empty_->setStyleSheet(QStringLiteral("color: #64748B; font-size: 14px; padding: 24px;"));
    column->addWidget(list_, 1);
    column->addWidget(empty_, 1);
    // Activation covers the keyboard and clicked covers a single mouse click. Both pass the row
    // number, which is also the index into ids_.
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { openRow(list_->row(item)); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openRow(list_->row(item)); });

    ChatController& engine = ChatController::I();
    // All four sources are connected whatever the tab is, so a list also rebuilds when data it
    // does not show has changed.
    for (ObservableBase* o : std::initializer_list<ObservableBase*>{&engine.conversations, &engine.groups,
                                                                   &engine.contextStore().conversations, &engine.contacts})
        connect(o, &ObservableBase::changed, this, &ShellListStandIn::reload);
    connect(&shell_->searchText(), &ObservableBase::changed, this, &ShellListStandIn::reload);
    // A tab change does not alter the rows, only whose ids the shell should hold, so publishing is
    // enough. A selection change needs the full reload because the marked row is set there.
    connect(shell_, &HomeShell::tabChanged, this, &ShellListStandIn::publishIds);
    connect(&DesktopPane::I().selectedId(), &ObservableBase::changed, this, &ShellListStandIn::reload);
    reload();
}

// Rebuilds the whole list. ids_ must get one entry per added row in the same order, because
// openRow() looks up the id by row number.
void ShellListStandIn::reload() {
    const QString needle = shell_->searchText().value().trimmed();
    list_->clear();
    ids_.clear();
    for (const Row& r : rowsFor(tab_)) {
        // The filter looks at the title alone. A row without a title is shown as "#42" for id 42,
        // but it drops out as soon as any search text is entered, even "#42".
        if (!needle.isEmpty() && !r.title.contains(needle, Qt::CaseInsensitive)) continue;
        QString text = r.title.isEmpty() ? QStringLiteral("#%1").arg(r.id) : r.title;
        if (r.unread > 0) text += QStringLiteral("   (%1)").arg(unreadBadgeLabel(r.unread));
        // Passing list_ as parent already appends the item. It has to be in the list before
        // setSelected(), which works through the view.
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, r.id);
        // People rows carry user ids, which could equal the id of a selected conversation by
        // chance, so they are not marked.
        if (tab_ != HomeTab::people && shell_->isSelected(r.id)) item->setSelected(true);
        ids_ << r.id;
    }
    list_->setVisible(!ids_.isEmpty());
    empty_->setVisible(ids_.isEmpty());
    publishIds();
}

// Several retained lists may exist at once and each gets the tab change. The comparison lets just
// the list of the current tab set the shell's ids.
void ShellListStandIn::publishIds() {
    // The people list holds users, not conversations: the keyboard moves skip it.
    if (shell_->tab() == tab_ && tab_ != HomeTab::people) shell_->setListedIds(ids_);
}

void ShellListStandIn::openRow(int row) {
    // QListWidget::row() gives -1 for an item it does not hold, so the range is checked before
    // ids_ is read.
    if (row < 0 || row >= ids_.size()) return;
    // The id is copied out first, because a selection change while opening runs reload(), which
    // clears ids_.
    const qint64 id = ids_.at(row);
    if (tab_ == HomeTab::people) fireAndForget(shell_->openDirectId(id));
    else shell_->openConversation(id);
}

}  // namespace quilta
