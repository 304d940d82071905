/*
 * Builds the loading and error views that a page puts in front of its own content, and turns a
 * save that throws into an empty result. The caller gets plain pointers in a struct, while the
 * widgets themselves belong to the Qt tree below `body`.
 */
#include "kits/push/push_page_states.h"

#include "widgets/ui_style.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

PushPageStates pushPageStates(QVBoxLayout* column, const QString& prefix, const QString& errorText,
                              const QString& retryText, KButton::Kind retryKind) {
    PushPageStates states;
    auto* body = new QWidget;
    states.stack = new QStackedLayout(body);
    column->addWidget(body, 1);

    // Added first, so the stacked layout has it as the current page until the caller picks
    // another.
    states.loading = new QWidget;
    states.loading->setObjectName(prefix + QStringLiteral("-loading"));
    auto* lv = new QVBoxLayout(states.loading);
    lv->addStretch();
    lv->addWidget(new Spinner(28), 0, Qt::AlignCenter);
    lv->addStretch();
    states.stack->addWidget(states.loading);

    states.error = new QWidget;
    states.error->setObjectName(prefix + QStringLiteral("-error"));
    auto* ev = new QVBoxLayout(states.error);
    ev->setContentsMargins(24, 24, 24, 24);
    ev->addStretch();
    auto* message = new QLabel(errorText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setFont(uiFont(14));
    ev->addWidget(message);
    ev->addSpacing(12);
    states.retry = new KButton(retryText, retryKind);
    states.retry->setObjectName(prefix + QStringLiteral("-retry"));
    ev->addWidget(states.retry, 0, Qt::AlignCenter);
    ev->addStretch();
    states.stack->addWidget(states.error);
    return states;
}

// `save` is taken by value so that the callable stays in this coroutine's frame until its task
// ends; whatever it captured by reference must outlive the await.
QCoro::Task<std::optional<QJsonObject>> pushSaved(std::function<QCoro::Task<QJsonObject>()> save) {
    try {
        co_return co_await save();
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace quilta
