/*
 * Turns typing, submitting and closing a search row into calls of two callbacks, with one
 * single-shot timer that each typed change restarts, so a burst of typing leads to one reload.
 */
#include "widgets/list_search.h"

#include <QtCore/QObject>

namespace quilta {

ListSearch::ListSearch(QObject* owner, int pauseMs, std::function<void()> reload, std::function<void()> changed)
    : reload_(std::move(reload)), changed_(std::move(changed)) {
    pause_.setSingleShot(true);
    pause_.setInterval(pauseMs);
    // With owner as the context, the connection ends when the owner is destroyed.
    QObject::connect(&pause_, &QTimer::timeout, owner, [this] { reload_(); });
}

void ListSearch::type(const QString& text) {
    text_ = text;
    pause_.start();
    changed_();
}

void ListSearch::submit(const QString& text) {
    text_ = text;
    reload_();
}

void ListSearch::toggle() {
    open_ = !open_;
    // text_ is cleared before the reload so that the reload sees the empty search; changed_() is
    // skipped on this path.
    if (!open_ && !text_.isEmpty()) {
        text_.clear();
        reload_();
        return;
    }
    changed_();
}

}  // namespace quilta
