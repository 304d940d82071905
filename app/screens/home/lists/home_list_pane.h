#pragma once
// HomeListPane: the content of one home tab's list — the search bar with its filters and
// buttons, the website-visitor queue (Site), and the rows of Chats, Site, Groups or People as a
// model/view list — rebuilt from the chat engine's state on every change of its inputs.
#include "app_export.h"
#include "screens/home/lists/home_list_rules.h"
#include "screens/home/menu/nav_targets.h"
#include "widgets/site/external_queue_section.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

class QListView;
class QStackedWidget;
class QScrollArea;
class QVBoxLayout;

namespace quilta {

class ChatController;
class CompactFilterBar;
class HomeConversationModel;
class HomeListsHub;
class HomePeopleModel;
class UnreadBadge;

// Conversation rows at the list's fixed height for the current text scale (Chats and Site), or
// at the tile's own height (Groups).
class QUILTA_APP_EXPORT HomeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { Chats, Site, Groups };
    HomeRowDelegate(QAbstractItemView* view, Kind kind);
    // The fixed row height now (0 for Groups).
    double rowHeight() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QStyledItemDelegate* tiles_;
    QPointer<QAbstractItemView> view_;
    Kind kind_;
};

// The context tab still names the waiting queue by its earlier name; it is the same component.
class QUILTA_APP_EXPORT WaitingQueueSection : public ExternalQueueSection {
public:
    using ExternalQueueSection::ExternalQueueSection;
};

class QUILTA_APP_EXPORT HomeListPane : public QWidget {
    Q_OBJECT
public:
    // `hub` defaults to HomeListsHub::I().
    HomeListPane(HomeTab tab, ChatController& engine, QWidget* parent = nullptr, HomeListsHub* hub = nullptr);
    ~HomeListPane() override;

    // The tabs whose content this pane builds (Chats, Site, Groups, People).
    static bool handles(HomeTab tab);

    HomeTab tab() const { return tab_; }
    CompactFilterBar* bar() const { return bar_; }
    QListView* view() const { return view_; }
    HomeConversationModel* conversationModel() const { return conversations_; }
    HomePeopleModel* peopleModel() const { return people_; }
    ExternalQueueSection* queueSection() const { return queue_; }
    // What the body shows now: "list", "empty", "loading" or "queue-only".
    QString bodyState() const { return bodyState_; }
    QString emptyText() const { return emptyText_; }
    const ChatsListResult& lastChats() const { return lastChats_; }
    int incomingRequests() const { return incoming_; }

    // Rebuilds from the engine's state now.
    void refresh();
    // Puts the keyboard focus into the search field with the whole text selected.
    void focusSearch();
    // Reloads from the server (the refresh gesture of the list).
    void reloadFromServer();

    // Row operations, as a click and a right click on a row do.
    void activateRow(int row);
    void openRowMenu(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void scheduleRefresh();
    void refreshConversations();
    void refreshGroups();
    void refreshPeople();
    void showBody(const QString& state, const QString& empty = {});
    void publishListed();
    void buildTrailing();

    HomeTab tab_;
    QPointer<ChatController> engine_;
    HomeListsHub* hub_;
    CompactFilterBar* bar_;
    ExternalQueueSection* queue_ = nullptr;
    QScrollArea* queueScroll_ = nullptr;
    QStackedWidget* body_;
    QListView* view_;
    QWidget* empty_;
    QWidget* skeleton_;
    HomeConversationModel* conversations_ = nullptr;
    HomePeopleModel* people_ = nullptr;
    UnreadBadge* addBadge_ = nullptr;
    ChatsListResult lastChats_;
    PreviewCache previews_;
    QString bodyState_;
    QString emptyText_;
    int incoming_ = 0;
    bool refreshQueued_ = false;
};

}  // namespace quilta
