// The two pages of the kit share their body: a stack with a centred spinner while loading and an
// error view (message and retry button) in front of the page's own content.
#pragma once

#include "widgets/controls.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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

// Runs a page's save: the document the server answers with, or nothing when the save failed in
// any way (the page then puts its switches back and says so).
QCoro::Task<std::optional<QJsonObject>> pushSaved(std::function<QCoro::Task<QJsonObject>()> save);

}  // namespace quilta
