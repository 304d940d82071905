#pragma once
// What the home lists share with each other and with the home shell: the one search text of all
// tabs, the ids the shown conversation list displays (for the previous/next commands), the
// People filter, the shell's tab switch, and the operations rows and menus call.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/external_queue.h"
#include "screens/home/menu/nav_targets.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace quilta {

class ChatController;
class HomeItemActions;

class QUILTA_APP_EXPORT HomeListsHub : public QObject {
    Q_OBJECT
public:
    // The process-wide hub; its operations run on ChatController::I() until set otherwise.
    static HomeListsHub& I();
    static void resetForTest();

    explicit HomeListsHub(QObject* parent = nullptr);
    ~HomeListsHub() override;

    // The search text shared by every list (as typed).
    Observable<QString> searchText;
    // The ids of the conversations the shown Chats, Site or Groups list displays, in order.
    Observable<QList<qint64>> listedIds;

    // The People filter: read from the remembered filter at first use (per signed-in user),
    // remembered on each change.
    QString peopleFilter();
    void setPeopleFilter(const QString& value);
    // Notifies the People lists of a filter change.
    Observable<QString>& peopleFilterValue() { return peopleFilter_; }

    // The shell's side.
    std::function<void(HomeTab)> selectTab;
    // Whether the shell offers a tab (all tabs when unset).
    std::function<bool(HomeTab)> tabAllowed;
    bool allows(HomeTab tab) const { return !tabAllowed || tabAllowed(tab); }

    HomeItemActions& actions();
    std::shared_ptr<HomeItemActions> sharedActions();
    void setActions(std::shared_ptr<HomeItemActions> actions);
    // The engine the standard actions run on (ChatController::I() when unset).
    void setEngine(ChatController* engine);

    // Row operations: open a conversation (in the chat pane or pushed), the direct conversation
    // with a person, and the conversation of a waiting visitor.
    void openConversation(QWidget* context, qint64 conversationId);
    void openDirect(QWidget* context, qint64 userId);
    void openQueueItem(QWidget* context, const ExternalQueueItem& item);
    // The row of this conversation is highlighted: wide layout and the chat pane shows it.
    static bool isSelected(qint64 conversationId);

private:
    Observable<QString> peopleFilter_;
    qint64 peopleFilterUser_ = -1;
    qint64 signedInUser_ = 0;
    std::shared_ptr<HomeItemActions> actions_;
    ChatController* engine_ = nullptr;
};

}  // namespace quilta
