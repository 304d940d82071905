#pragma once
// The status tab of the home shell: the list of who posted (my entry, then colleagues with unseen
// stories, then the rest), the right-hand pane that shows the viewer embedded on wide windows,
// the link between the two (StatusPane), and StoriesKeeper, which starts the stories store when
// the shell is first shown and refreshes it whenever the window is activated again.
#include "api/stories/story_records.h"
#include "app_export.h"
#include "core/base/observable.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quilta {

class StoryViewerScreen;

class QUILTA_APP_EXPORT StatusPane {
public:
    static StatusPane& I();
    static void resetForTest();

    Observable<std::optional<int>> openCount;
    Observable<std::optional<qint64>> selectedUserId;
    QList<StoryAuthorPtr> authors;
    int index = 0;

    void open(QList<StoryAuthorPtr> list, int at);
    void close();

private:
    int counter_ = 0;
};

// Composing a new status (set by the posting screens; unset: no compose entry is offered).
QUILTA_APP_EXPORT std::function<void(QWidget* anchor)>& startStoryComposeHook();

class QUILTA_APP_EXPORT StatusListPane : public QWidget {
    Q_OBJECT
public:
    explicit StatusListPane(bool wide, QWidget* parent = nullptr);
    void setWide(bool wide);
    bool wide() const { return wide_; }
    // The tile texts as shown (tests): my subtitle, the section labels and names in order.
    QString mySubtitle() const { return mySubtitle_; }
    QStringList rows() const { return rows_; }
    // Opens an author as a tap does.
    void openAuthor(qint64 userId);
    void tapMine();

private:
    void rebuild();
    QWidget* myTile(const StoryAuthorPtr& me, bool selected);
    QWidget* authorTile(const StoryAuthorPtr& author, bool selected);

    bool wide_;
    QVBoxLayout* list_ = nullptr;
    QString mySubtitle_;
    QStringList rows_;
};

class QUILTA_APP_EXPORT StatusDesktopPane : public QWidget {
    Q_OBJECT
public:
    explicit StatusDesktopPane(QWidget* parent = nullptr);
    StoryViewerScreen* viewer() const { return viewer_; }

private:
    void rebuild();
    QWidget* current_ = nullptr;
    StoryViewerScreen* viewer_ = nullptr;
};

class QUILTA_APP_EXPORT StoriesKeeper : public QObject {
    Q_OBJECT
public:
    // Starts the store when `shell` is first shown (at once when it is shown already).
    explicit StoriesKeeper(QWidget* shell);
    ~StoriesKeeper() override;
    bool started() const { return started_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    QWidget* shell_;
    bool started_ = false;
};

}  // namespace quilta
