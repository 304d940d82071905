#pragma once
// Sharing a text or local files on the desktop. Linux has no share sheet, so sharing offers a
// small menu at the given place: copy the text (or the link), copy the file to the clipboard,
// and show the file in its folder. Tests replace the whole service with their own handler.
#include "app_export.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

struct MenuEntry;

struct QUILTA_APP_EXPORT ShareItem {
    QString text;       // may be empty
    QStringList files;  // local paths; may be empty
    QRectF origin;      // global rectangle the share was started from
    bool operator==(const ShareItem&) const = default;
};

class QUILTA_APP_EXPORT ShareService {
public:
    using Handler = std::function<QCoro::Task<void>(QWidget* context, ShareItem item)>;

    // The service in use: the menu below unless a test put its own.
    static Handler& handler();
    static void resetForTest();

    // Shares through the service in use. Throws only what the service throws.
    static QCoro::Task<void> share(QWidget* context, ShareItem item);

    // The menu's entries for an item, in order: "copy-text" (or "copy-link" when the text is one
    // web address), "copy-file" and "show-in-folder" for the first file.
    static QList<MenuEntry> entriesFor(const ShareItem& item);
    // Carries out one entry of the menu (clipboard or folder).
    static QCoro::Task<void> perform(QString id, ShareItem item);
};

}  // namespace quilta
