// The two pages of the kit share their body: a stack with a centred spinner while loading and an
// error view (message and retry button) in front of the page's own content.
#pragma once

#include "widgets/controls.h"

#include <QtCore/QString>

class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace quilta {

struct PushPageStates {
    QStackedLayout* stack = nullptr;
    QWidget* loading = nullptr;  // object name <prefix>-loading
    QWidget* error = nullptr;    // <prefix>-error
    KButton* retry = nullptr;    // <prefix>-retry
};

// Adds the body to `column` (stretching) with the loading and error views; the caller adds its
// content to `stack` and connects `retry`.
PushPageStates pushPageStates(QVBoxLayout* column, const QString& prefix, const QString& errorText,
                              const QString& retryText, KButton::Kind retryKind);

}  // namespace quilta
