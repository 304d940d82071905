#pragma once
// Saving and opening attachments: download through the attachment cache, copy into Downloads
// under a name that overwrites nothing (or let the user choose the place), then offer to open
// the file or show it in its folder. Files the safety scan did not clear are confirmed first;
// programs, scripts and launcher entries are never started from here, only shown in a folder.
// None of these fails towards the caller: failures end in a message bar.
#include "app_export.h"
#include "core/media/attachment_ref.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// What the save dialog is asked for.
struct SaveRequest {
    QString title;
    QString suggestedName;
    QByteArray bytes;
    QString mime;
};

class QUILTA_APP_EXPORT AttachmentDownload {
public:
    static constexpr int kSavedNoticeMs = 8000;

    // Replaceable platform facilities (tests put their own).
    // The Downloads folder, or none.
    static std::function<std::optional<QString>()>& downloadsDir();
    // Shows the save dialog, writes the bytes where the user chose; the location or none
    // (cancelled). Throws std::exception on a failed write.
    static std::function<std::optional<QUrl>(const SaveRequest&)>& saveDialog();
    // Opens a file or folder address with the system.
    static std::function<bool(const QUrl&)>& openUrl();
    static void resetForTest();
    // How long the saved notice stays (tests shorten it).
    static void setSavedNoticeMs(int ms);

    // The ref to fetch: unchanged without a verdict or for "safe"; for "warn"/"danger" only after
    // the user confirmed (the "danger" address then carries "ack=1"); none when refused.
    static QCoro::Task<std::optional<AttachmentRef>> confirmed(QWidget* context, AttachmentRef ref);

    static QCoro::Task<void> download(AttachmentRef ref, QWidget* context = nullptr);
    static QCoro::Task<void> saveAs(AttachmentRef ref, QWidget* context = nullptr);
    static QCoro::Task<void> openExternal(AttachmentRef ref, QWidget* context = nullptr);
    static QCoro::Task<void> openFile(QString path, QString mime = {});
    static QCoro::Task<void> revealInFolder(QString path);

    // The names: see AttachmentNames.
    static QString fileSystemName(const QString& name) { return AttachmentNames::fileSystemName(name); }
    static QString uniqueTarget(const QString& dir, const QString& name) { return AttachmentNames::uniqueTarget(dir, name); }
    static QString nameFromUrl(const QString& address) { return AttachmentNames::nameFromUrl(address); }

    // The saved notice with its "Open" and "Show in folder" buttons (shown only when the
    // message-bar host exists); the bar shown now, if any.
    static void showSavedNotice(const QString& path, const QString& name);
    static QWidget* savedNotice();
};

}  // namespace quilta
