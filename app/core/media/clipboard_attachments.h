#pragma once
// What a paste into the composer attaches: copied files as they are, or a copied picture written
// to a private temporary file. Copied text means nothing to attach (the text is pasted).
#include "app_export.h"
#include "core/media/attachment_pending.h"

#include <QCoro/QCoroTask>
#include <QtGui/QClipboard>
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ClipboardAttachments {
public:
    // The clipboard readers and the temporary root; replaceable so the order of checks can be
    // exercised without a real clipboard. Defaults: the system clipboard, and the application's
    // private cache directory.
    static std::function<QStringList()>& readFiles();
    static std::function<bool()>& hasText();
    static std::function<std::optional<QByteArray>()>& readImage();
    static std::function<QString()>& tempDir();
    static void resetForTest();

    // A non-empty list to attach, or none. Never fails. `mode` picks the clipboard or the
    // selection (the middle button's paste); the readers look at the one asked for (for tests:
    // `readMode()`).
    static QCoro::Task<std::optional<QList<PendingAttachment>>> read(QClipboard::Mode mode = QClipboard::Clipboard);
    static QClipboard::Mode readMode();
    // The picture written to "quilta-paste" under the temporary root; none when the bytes are
    // not a known picture. BMP and TIFF are stored as PNG.
    static QCoro::Task<std::optional<PendingAttachment>> saveImageBytes(QByteArray bytes);
    // "png", "jpg", "gif", "webp", "bmp", "tiff" by the first bytes, or none.
    static std::optional<QString> sniffImage(const QByteArray& bytes);
    // "print-YYYYMMDD-HHMMSS.<ext>" for a local time.
    static QString displayName(const QDateTime& local, const QString& ext);
};

}  // namespace quilta
