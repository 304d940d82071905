#pragma once
// Story rings round avatars and the small story thumbnail.
//
// - paintStoryRing: one arc per story (grey and thinner when seen, the blue gradient when not),
//   on the circle inscribed in a square; a plain QPainter function, so painted list rows and the
//   conversation header draw it too.
// - paintStoryAvatarRing: the ring of a colleague with stories in a square; answers where the
//   avatar goes (the whole square when the person has no stories).
// - StoryAwareAvatar: a caller's avatar widget, ringed and clickable while the person has stories.
// - StoryRing: the status list's ring with the latest story's thumbnail and the add badge.
#include "app_export.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace quilta {

class StoryItem;
class StoryAuthor;
using StoryAuthorPtr = std::shared_ptr<StoryAuthor>;

// Calls `onChange` (in `context`'s lifetime) whenever the stories behind the rings change.
QUILTA_APP_EXPORT QMetaObject::Connection onStoryRingsChanged(QObject* context, std::function<void()> onChange);

// The gap between segments in radians: 0 for one, 0.14 for 2 to 12, 0.06 for more.
QUILTA_APP_EXPORT double storyRingGap(int count);
QUILTA_APP_EXPORT void paintStoryRing(QPainter& painter, const QRectF& square, const QList<bool>& seen, double stroke);
// The avatar's square inside a ringed square of `size`: size - 2w - 3 with w = 0.05 size + 0.8.
QUILTA_APP_EXPORT QRectF storyAvatarInner(const QRectF& square);
QUILTA_APP_EXPORT QRectF paintStoryAvatarRing(QPainter& painter, const QRectF& square, qint64 userId);
// The story's small picture: a text story's gradient and first words, the local or cached
// picture, the thumbnail, else the author's avatar on a dark square.
QUILTA_APP_EXPORT void paintStoryThumb(QPainter& painter, const QRectF& rect, const StoryItem& story, const QString& name,
                                       const QString& avatarUrl, qint64 userId);
// The first `count` user-perceived characters of a text.
QUILTA_APP_EXPORT QString storyTextHead(const QString& text, int count);

class QUILTA_APP_EXPORT StoryAwareAvatar : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(double size)>;
    StoryAwareAvatar(qint64 userId, double size, Builder builder, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    void setUserId(qint64 userId);
    bool ringed() const { return ringed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuild();
    qint64 userId_;
    double size_;
    Builder builder_;
    std::function<void()> onTap_;
    QWidget* inner_ = nullptr;
    bool ringed_ = false;
    QList<bool> flags_;
};

class QUILTA_APP_EXPORT StoryRing : public QWidget {
    Q_OBJECT
public:
    StoryRing(double size, bool showAdd, QWidget* parent = nullptr);
    void setAuthor(StoryAuthorPtr author, const QString& name, const QString& avatarUrl, qint64 userId);
    // Upload progress laid over the ring (none: no indicator).
    void setProgress(std::optional<double> progress);
    QList<bool> flags() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double size_;
    bool showAdd_;
    StoryAuthorPtr author_;
    QString name_;
    QString avatarUrl_;
    qint64 userId_ = 0;
    std::optional<double> progress_;
};

}  // namespace quilta
