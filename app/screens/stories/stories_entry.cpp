/*
 * Opens the story viewer from a given list, a user id or an avatar tap, and hooks the stories
 * feature into the app once. The user-id and avatar paths both end in openStoryViewer, which waits
 * until the pushed page is closed and then refreshes the store. Those two paths suspend before
 * they need the widget again, so they hold it in a QPointer and check it after the wait.
 */
#include "screens/stories/stories_entry.h"

#include "api/stories/stories_store.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "shell/closing_sequence.h"
#include "shell/navigator.h"
#include "screens/stories/compose/story_compose_entry.h"
#include "screens/stories/story_viewer.h"
#include "widgets/adaptive_menu.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<void> openStoryViewer(QWidget* context, QList<StoryAuthorPtr> authors, int startIndex) {
    if (authors.isEmpty()) co_return;
    Navigator* nav = context ? Navigator::of(context) : nullptr;
    // A context outside a navigator, or no context, falls back to the root one; with neither,
    // nothing opens.
    if (!nav) nav = Navigator::root();
    if (!nav) co_return;
    auto* page = new StoryViewerScreen(authors, startIndex, false);
    Pending<QVariant> closed = nav->push(page, u"story_viewer"_s, Navigator::Transition::Fade);
    co_await closed;
    fireAndForget(StoriesStore::I().refresh());
}

QCoro::Task<void> openStoriesOfUser(QWidget* context, qint64 userId) {
    QPointer<QWidget> guard(context);
    co_await StoriesStore::I().refresh();
    // A null context is allowed from the start, so only a widget that existed and was destroyed
    // during the refresh ends the call here.
    if (context && !guard) co_return;
    const QList<StoryAuthorPtr> order = StoriesStore::I().viewerOrder();
    // The position is looked up after the refresh and in the same list that goes to the viewer,
    // since an index from an older order could point to someone else.
    int index = -1;
    for (int i = 0; i < order.size(); ++i)
        if (order.at(i)->userId == userId) {
            index = i;
            break;
        }
    if (index < 0) {
        toast(quilta::tr("Este story já sumiu.", "このストーリーはもう消えました。", "This story is gone."));
        co_return;
    }
    co_await openStoryViewer(guard, order, index);
}

QCoro::Task<void> storyAvatarTap(QWidget* context, qint64 userId, QString title, std::function<void()> onInfo) {
    const StoryAuthorPtr author = StoriesStore::I().authorOf(userId);
    if (!author) {
        if (onInfo) onInfo();
        co_return;
    }
    QPointer<QWidget> guard(context);
    QList<MenuEntry> entries;
    MenuEntry story;
    story.id = u"story"_s;
    story.label = quilta::tr("Ver story", "ストーリーを見る", "View story");
    story.icon = u"auto_stories"_s;
    MenuEntry info;
    info.id = u"info"_s;
    info.label = quilta::tr("Ver informações", "情報を見る", "View info");
    info.icon = u"info"_s;
    entries << story << info;
    MenuOptions options;
    options.title = title.isEmpty() ? author->name : title;
    options.anchor = context;
    const std::optional<QString> chosen = co_await showAdaptiveMenu(context, entries, options);
    // The answer is dropped when the menu was dismissed or the widget went away while it was open;
    // onInfo is not called then.
    if (!guard || !chosen) co_return;
    if (*chosen == QLatin1String("story")) {
        // With a list of one author the viewer closes after this person's last story instead of
        // going on to the next person.
        const QList<StoryAuthorPtr> one{author};
        co_await openStoryViewer(guard, one, 0);
    } else if (*chosen == QLatin1String("info") && onInfo) {
        onInfo();
    }
}

bool storiesEnabledFor() {
    const std::optional<ChatUser>& user = Session::I().user();
    // With no signed-in user the guest test does not apply, and the store's switch alone decides.
    return StoriesStore::I().enabled() && !(user && user->isGuest());
}

bool storiesUnseen() { return !StoriesStore::I().unseenAuthors().isEmpty(); }

void installStoriesScreens() {
    // A second run would connect the toasts twice and chain the clearing step onto itself again.
    static bool installed = false;
    if (installed) return;
    installed = true;
    installStoryCompose();
    QObject::connect(&StoriesStore::I(), &StoriesStore::toastRequested, [](const QString& text) { toast(text); });
    ClosingSteps& steps = closingSteps();
    // The step already registered is copied before it is replaced, and runs first. Reading
    // steps.clearStories inside the lambda instead would make it call itself without end.
    const std::function<void()> earlier = steps.clearStories;
    steps.clearStories = [earlier] {
        if (earlier) earlier();
        StoriesStore::I().clear();
    };
}

}  // namespace quilta
