// The home lists' shared state and operations.
#include "screens/home/lists/home_lists_hub.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "desktop/desktop_pane.h"
#include "screens/home/lists/filter_options.h"
#include "screens/home/lists/home_item_menus.h"
#include "screens/home/lists/home_list_rules.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

namespace quilta {

namespace {

// Owns the process-wide hub. I() fills the slot on demand, while resetForTest() only empties it,
// so the next I() builds a new hub with its default state.
std::unique_ptr<HomeListsHub>& homeListsHubSlot() {
    static std::unique_ptr<HomeListsHub> hub;
    return hub;
}

// The task can outlive the call that began it, so it holds its arguments by value: the shared
// pointer keeps these actions alive across the wait even if setEngine() or setActions() replaces
// them meanwhile, and the QPointer turns null when the widget is destroyed. In that case, or when
// no id comes back, nothing opens.
QCoro::Task<void> openDirectTask(std::shared_ptr<HomeItemActions> actions, QPointer<QWidget> context, qint64 userId) {
    const std::optional<qint64> id = co_await actions->directConversation(userId);
    if (id && context) actions->openConversation(context, *id);
}

QCoro::Task<void> openQueueTask(std::shared_ptr<HomeItemActions> actions, QPointer<QWidget> context,
                                ExternalQueueItem item) {
    const std::optional<qint64> id = co_await actions->queueConversation(item);
    if (id && context) actions->openConversation(context, *id);
}

}  // namespace

HomeListsHub& HomeListsHub::I() {
    if (!homeListsHubSlot()) homeListsHubSlot() = std::make_unique<HomeListsHub>();
    return *homeListsHubSlot();
}

void HomeListsHub::resetForTest() { homeListsHubSlot().reset(); }

HomeListsHub::HomeListsHub(QObject* parent) : QObject(parent) {
    // What one user typed or listed is never the next one's: a sign-out (or another user) starts
    // the lists without a search.
    signedInUser_ = Session::I().isLoggedIn() ? Session::I().userId() : 0;
    connect(&Session::I(), &Session::changed, this, [this] {
        const qint64 now = Session::I().isLoggedIn() ? Session::I().userId() : 0;
        // 0 stands for nobody signed in. A change signal that leaves the user as it was, 7 to 7
        // say, keeps the search; 7 to 0 or 7 to 9 clears it together with the listed ids.
        if (now == signedInUser_) return;
        signedInUser_ = now;
        searchText.set(QString());
        listedIds.set({});
    });
}
HomeListsHub::~HomeListsHub() = default;

QString HomeListsHub::peopleFilter() {
    const qint64 uid = Session::I().userId();
    // The field starts at -1, so the first call normally loads the remembered filter; later calls
    // reuse the held value until the user id differs.
    if (peopleFilterUser_ != uid) {
        peopleFilterUser_ = uid;
        peopleFilter_.set(rememberedFilter(QString::fromLatin1(kPeopleFilterKey), QStringLiteral("all"),
                                           peopleFilterValues()));
    }
    return peopleFilter_.value();
}

void HomeListsHub::setPeopleFilter(const QString& value) {
    peopleFilter();  // the user's stored value is read first
    rememberFilter(QString::fromLatin1(kPeopleFilterKey), value);
    peopleFilter_.set(value);
}

// Dropping the held actions makes the next sharedActions() build them on the new engine. This also
// discards actions given to setActions(), so call that one afterwards. The engine is not owned
// here.
void HomeListsHub::setEngine(ChatController* engine) {
    engine_ = engine;
    actions_.reset();
}

std::shared_ptr<HomeItemActions> HomeListsHub::sharedActions() {
    if (!actions_) actions_ = engineItemActions(engine_ ? *engine_ : ChatController::I());
    return actions_;
}

HomeItemActions& HomeListsHub::actions() { return *sharedActions(); }

void HomeListsHub::setActions(std::shared_ptr<HomeItemActions> actions) { actions_ = std::move(actions); }

void HomeListsHub::openConversation(QWidget* context, qint64 conversationId) {
    actions().openConversation(context, conversationId);
}

void HomeListsHub::openDirect(QWidget* context, qint64 userId) {
    fireAndForget(openDirectTask(sharedActions(), QPointer<QWidget>(context), userId));
}

void HomeListsHub::openQueueItem(QWidget* context, const ExternalQueueItem& item) {
    fireAndForget(openQueueTask(sharedActions(), QPointer<QWidget>(context), item));
}

bool HomeListsHub::isSelected(qint64 conversationId) {
    DesktopPane& pane = DesktopPane::I();
    return pane.wide && pane.selectedId().value() == std::optional<qint64>(conversationId);
}

}  // namespace quilta
