#pragma once
// Seams between the office's dialogs: the details dialog shows a work-queue task's control
// section without knowing how the section talks to the server.
#include "app_export.h"

#include <QtCore/QJsonObject>

#include <functional>

class QWidget;

namespace quilta::office {
class OfficeView;
}

namespace quilta {

using office::OfficeView;

struct QUILTA_APP_EXPORT OfficeDetailsHooks {
    // Builds the control section of `task` (a work-queue task record) for the details dialog,
    // or returns nullptr when the task offers none. Empty until the control section installs it.
    using ControlSection = std::function<QWidget*(OfficeView* view, const QJsonObject& task, QWidget* parent)>;
    static ControlSection& controlSection();
};

}  // namespace quilta
