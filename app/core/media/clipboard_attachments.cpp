/*
 * Turns the clipboard's content into attachments, trying copied files first and a picture last,
 * with plain text in between ending the search. read stores the clipboard mode in shared state
 * before it calls the readers, which take no arguments and find the mode there. A picture goes
 * through saveImageBytes, which writes it to a file that the application owns. The readers and the
 * temporary directory are replaceable function objects, and resetForTest puts the defaults back.
 */
#include "core/media/clipboard_attachments.h"

#include "core/base/clock.h"
#include "core/base/owner_only.h"
#include "core/media/attachment_files.h"
#include "platform/app_paths.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcPaste, "quilta-paste")

// The clipboard the running read looks at (the readers are called one after the other).
QClipboard::Mode& readingMode() {
    static QClipboard::Mode mode = QClipboard::Clipboard;
    return mode;
}

const QMimeData* clipboardData() {
    // Without a GUI application there is no clipboard to ask. The cast also gives null when no
    // application object exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return nullptr;
    const QClipboard::Mode mode = readingMode();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return nullptr;
    return clipboard->mimeData(mode);
}

QStringList defaultReadFiles() {
    QStringList out;
    const QMimeData* data = clipboardData();
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls()) {
        // Web addresses on the clipboard are passed over; only local files can become attachments
        // here.
        if (url.isLocalFile()) out.append(url.toLocalFile());
    }
    return out;
}

bool defaultHasText() {
    const QMimeData* data = clipboardData();
    // Markup alone does not count as text, so a picture offered together with HTML but no plain
    // text still reaches readImage.
    return data && data->hasFormat(QStringLiteral("text/plain")) && !data->text().isEmpty();
}

std::optional<QByteArray> defaultReadImage() {
    const QMimeData* data = clipboardData();
    if (!data) return std::nullopt;
    // Encoded bytes are preferred to the decoded image because they can be stored unchanged. The
    // order decides when several are offered: PNG wins over JPEG.
    for (const char* type : {"image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/tiff"}) {
        const QByteArray bytes = data->data(QString::fromLatin1(type));
        if (!bytes.isEmpty()) return bytes;
    }
    // Only a decoded image is on offer, so it is encoded as PNG here.
    if (!data->hasImage()) return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString defaultTempDir() { return AppPaths::cacheDir(); }

bool at(const QByteArray& bytes, qsizetype offset, std::initializer_list<int> signature) {
    // Checked first, so input shorter than the signature answers false and is not read past its
    // end.
    if (bytes.size() < offset + qsizetype(signature.size())) return false;
    qsizetype i = offset;
    for (const int b : signature) {
        // Where char is signed, a byte of 137 would read as -119 and not match without the cast.
        if (quint8(bytes.at(i++)) != b) return false;
    }
    return true;
}

QByteArray toPng(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes)) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return {};
    return png;
}

}  // namespace

std::function<QStringList()>& ClipboardAttachments::readFiles() {
    // Returned by reference, so assigning to readFiles() replaces the reader, and readFiles()()
    // runs it. The other three accessors work the same way.
    static std::function<QStringList()> f = defaultReadFiles;
    return f;
}
std::function<bool()>& ClipboardAttachments::hasText() {
    static std::function<bool()> f = defaultHasText;
    return f;
}
std::function<std::optional<QByteArray>()>& ClipboardAttachments::readImage() {
    static std::function<std::optional<QByteArray>()> f = defaultReadImage;
    return f;
}
std::function<QString()>& ClipboardAttachments::tempDir() {
    static std::function<QString()> f = defaultTempDir;
    return f;
}

void ClipboardAttachments::resetForTest() {
    readFiles() = defaultReadFiles;
    hasText() = defaultHasText;
    readImage() = defaultReadImage;
    tempDir() = defaultTempDir;
}

std::optional<QString> ClipboardAttachments::sniffImage(const QByteArray& b) {
    if (at(b, 0, {137, 80, 78, 71})) return QStringLiteral("png");
    if (at(b, 0, {255, 216, 255})) return QStringLiteral("jpg");
    if (at(b, 0, {71, 73, 70, 56})) return QStringLiteral("gif");
    // Needs two matches, at bytes 0 to 3 and 8 to 11; the four bytes between are not compared.
    // Input under 12 bytes fails.
    if (at(b, 0, {82, 73, 70, 70}) && at(b, 8, {87, 69, 66, 80})) return QStringLiteral("webp");
    if (at(b, 0, {66, 77})) return QStringLiteral("bmp");
    if (at(b, 0, {73, 73, 42, 0}) || at(b, 0, {77, 77, 0, 42})) return QStringLiteral("tiff");
    return std::nullopt;
}

QString ClipboardAttachments::displayName(const QDateTime& local, const QString& ext) {
    // A local time of 14:07:09 gives a name that ends in "-140709.png".
    return QStringLiteral("print-") + local.toString(QStringLiteral("yyyyMMdd-HHmmss")) + QLatin1Char('.') + ext;
}

QCoro::Task<std::optional<PendingAttachment>> ClipboardAttachments::saveImageBytes(QByteArray bytes) {
    // The format comes from the bytes, not from the type the clipboard stated; unknown content is
    // not saved.
    std::optional<QString> format = sniffImage(bytes);
    if (!format) co_return std::nullopt;
    if (*format == QLatin1String("bmp") || *format == QLatin1String("tiff")) {
        // Decoding and encoding run on a worker thread, so a large picture does not block the
        // caller's thread. The other formats are written byte for byte.
        QFuture<QByteArray> converting = QtConcurrent::run(toPng, bytes);
        bytes = co_await converting;
        if (bytes.isEmpty()) co_return std::nullopt;
        format = QStringLiteral("png");
    }
    const qint64 nowMs = Clock::I().nowMs();
    const QString name = displayName(QDateTime::fromMSecsSinceEpoch(nowMs).toLocalTime(), *format);
    const QString dir = QDir(tempDir()()).filePath(QStringLiteral("quilta-paste"));
    if (!OwnerOnly::ensureFolder(dir)) {
        qCWarning(lcPaste) << "image: cannot create the paste directory";
        co_return std::nullopt;
    }
    // The milliseconds times 1000 leave room to count up: at 5 ms the prefixes run 5000, 5001 and
    // so on, so two pictures pasted in the same millisecond get different paths. The shown name
    // lacks this prefix.
    qint64 micros = nowMs * 1000;
    QString path = QDir(dir).filePath(QString::number(micros) + QLatin1Char('-') + name);
    while (QFileInfo::exists(path)) path = QDir(dir).filePath(QString::number(++micros) + QLatin1Char('-') + name);
    QFile file(path);
    // NewOnly makes the open fail if the path was taken since the check above, so no existing file
    // is overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCWarning(lcPaste) << "image: cannot write the pasted picture";
        co_return std::nullopt;
    }
    OwnerOnly::narrow(path);
    const qint64 written = file.write(bytes);
    // A short write or failed flush, as on a full disk, removes the partial file.
    if (written != bytes.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        qCWarning(lcPaste) << "image: cannot write the pasted picture";
        co_return std::nullopt;
    }
    file.close();
    PendingAttachment p;
    p.path = path;
    p.name = name;
    p.sizeBytes = written;
    // Marks the file as the application's own copy. Records from fromPath keep false, so files the
    // user copied are not deleted with the batch.
    p.temporary = true;
    co_return p;
}

QClipboard::Mode ClipboardAttachments::readMode() { return readingMode(); }

QCoro::Task<std::optional<QList<PendingAttachment>>> ClipboardAttachments::read(QClipboard::Mode mode) {
    // Must precede the readers. They run before the first co_await below, so another read on this
    // thread cannot change the mode between them.
    readingMode() = mode;
    try {
        QList<PendingAttachment> files;
        for (const QString& path : readFiles()()) {
            // Folders and missing files are skipped. If nothing remains, the search goes on with
            // text and picture.
            if (const auto p = PendingAttachment::fromPath(path)) files.append(*p);
        }
        if (!files.isEmpty()) co_return files;
    } catch (const std::exception& e) {
        qCWarning(lcPaste).noquote() << "files:" << e.what();
    } catch (...) {
        qCWarning(lcPaste) << "files: unknown error";
    }
    bool text = false;
    try {
        text = hasText()();
    } catch (...) {
        // A failed text check counts as no text, so the picture still gets its chance.
        text = false;
    }
    // Text wins over a picture: a clipboard holding both yields no attachment.
    if (text) co_return std::nullopt;
    try {
        const std::optional<QByteArray> bytes = readImage()();
        if (!bytes || bytes->isEmpty()) co_return std::nullopt;
        const std::optional<PendingAttachment> saved = co_await saveImageBytes(*bytes);
        if (!saved) co_return std::nullopt;
        co_return QList<PendingAttachment>{*saved};
    } catch (const std::exception& e) {
        qCWarning(lcPaste).noquote() << "image:" << e.what();
    } catch (...) {
        qCWarning(lcPaste) << "image: unknown error";
    }
    co_return std::nullopt;
}

}  // namespace quilta
