#pragma once
// The ways into the story viewer and the switch of the whole feature:
// - openStoryViewer: the viewer as a full page ("story_viewer"); the feed refreshes after it closes.
// - openStoriesOfUser: refreshes the feed, then opens the viewer at that person (the notification
//   target "story_author"); "This story is gone." when they have no stories any more.
// - storyAvatarTap: a ringed avatar's menu ("View story" / "View info"), or the info at once.
// - storiesEnabledFor: the store's switch, and never for guests.
// - installStoriesScreens: the store's toasts go to the message bar and sign-out empties it.
#include "api/stories/story_records.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

QUILTA_APP_EXPORT QCoro::Task<void> openStoryViewer(QWidget* context, QList<StoryAuthorPtr> authors, int startIndex);
QUILTA_APP_EXPORT QCoro::Task<void> openStoriesOfUser(QWidget* context, qint64 userId);
QUILTA_APP_EXPORT QCoro::Task<void> storyAvatarTap(QWidget* context, qint64 userId, QString title, std::function<void()> onInfo);
QUILTA_APP_EXPORT bool storiesEnabledFor();
QUILTA_APP_EXPORT bool storiesUnseen();
QUILTA_APP_EXPORT void installStoriesScreens();

}  // namespace quilta
