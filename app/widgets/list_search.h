#pragma once
// The search of a list page's state: typed text searches after a pause, the keyboard's search
// action at once, and closing the search row while it holds text empties it. Each search runs
// the owner's reload (which calls stop(), so a search waiting for its pause does not run again);
// every other change runs the owner's `changed`.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>

class QObject;

namespace quilta {

class QUILTA_APP_EXPORT ListSearch {
public:
    ListSearch(QObject* owner, int pauseMs, std::function<void()> reload, std::function<void()> changed);

    const QString& text() const { return text_; }
    bool isOpen() const { return open_; }
    // A typed search waits for its pause.
    bool waiting() const { return pause_.isActive(); }
    // Typing: a search after the pause.
    void type(const QString& text);
    // The keyboard's search action: at once.
    void submit(const QString& text);
    // Opens or closes the search row; closing it while it holds text empties it and searches.
    void toggle();
    // A load started another way: the search waiting for its pause is dropped.
    void stop() { pause_.stop(); }

private:
    QString text_;
    bool open_ = false;
    QTimer pause_;
    std::function<void()> reload_, changed_;
};

}  // namespace quilta
