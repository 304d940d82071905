#pragma once
// Picking media for a new status: the picked files with their kind, and the rules that keep the
// first ten and leave out files over the upload limits.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace quilta {

struct QUILTA_APP_EXPORT StoryPick {
    QString file;  // the local file
    QString name;  // the name as the picker reports it
    QString kind;  // "video" or "image"
    bool operator==(const StoryPick&) const = default;
};

inline constexpr int kStoryMaxPicks = 10;

// "video" for mp4, mov, m4v, webm, 3gp, mkv and avi (any case), else "image".
QUILTA_APP_EXPORT QString storyPickKind(const QString& name);

struct StoryPickFilter {
    QList<StoryPick> kept;
    int tooLarge = 0;
};
// The first ten picks, less those over the limits (a video over `videoMb` MiB, an image over
// three times `imageMb` MiB); `sizeOf` gives a file's size in bytes.
QUILTA_APP_EXPORT StoryPickFilter filterStoryPicks(const QList<StoryPick>& picks, int imageMb, int videoMb,
                                                   const std::function<qint64(const QString&)>& sizeOf);
// The "too large" notice, always quoting the video limit.
QUILTA_APP_EXPORT QString storyTooLargeText(int count, int videoMb);

// The platform's media picker: the chosen addresses (file:// URLs), none when it failed (with
// the failure's text in `error`). Tests replace it.
struct StoryPickerAnswer {
    QStringList urls;
    QString error;
};
using StoryMediaPicker = std::function<QCoro::Task<StoryPickerAnswer>(QWidget* parent)>;
QUILTA_APP_EXPORT StoryMediaPicker& storyMediaPicker();

// Asks for media files and answers the usable picks (possibly none), with the toasts.
QUILTA_APP_EXPORT QCoro::Task<QList<StoryPick>> pickStoryMedia(QWidget* parent = nullptr);

}  // namespace quilta
