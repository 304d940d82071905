#pragma once
// The one way into posting a new status: a menu of "Photos & videos" and "Text" (no camera on
// the desktop), then the text composer ("story_text") or the media picker and the editor
// ("story_editor"). installStoryCompose plugs it into the status tab.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtWidgets/QWidget>

namespace quilta {

QUILTA_APP_EXPORT QCoro::Task<void> startStoryCompose(QWidget* context, QWidget* anchor = nullptr);
QUILTA_APP_EXPORT void installStoryCompose();

}  // namespace quilta
