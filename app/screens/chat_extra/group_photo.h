#pragma once
// Choosing the group photo: a file dialog for one image (replaceable, so tests pick without a
// dialog), then scaling to at most 1024 × 1024 px as a JPEG of quality 85 on a worker thread,
// into the app's private attachment cache.
#include "app_export.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class QUILTA_APP_EXPORT GroupPhotoPicker {
public:
    // Answers the chosen file's path, or an empty text when the user cancelled.
    using Chooser = std::function<QString(QWidget* context)>;
    static Chooser& chooser();
    static void resetForTest();

    // Asks the chooser, then scales the picture; none when cancelled or unreadable.
    static QCoro::Task<std::optional<QString>> pick(QWidget* context);
    // The picture at `source` fitted into `maxSide` × `maxSide` and written as a JPEG of
    // `quality` to a new file of the private cache; none when it cannot be read or written.
    static std::optional<QString> scaleNow(const QString& source, int maxSide = 1024, int quality = 85);
};

}  // namespace quilta
