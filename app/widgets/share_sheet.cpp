/*
 * Turns a text or a file into menu entries, shows them and carries out the one the user picks. The
 * ids in the entry list are the strings the dispatcher compares, so the two must change together.
 * An action only returns success or failure, and the dispatcher turns a failure into the error
 * toast. A separate group of functions keeps a folder per user under the cache directory, writes
 * named files into it and deletes the whole tree at once. The save dialog can be replaced through
 * one function object shared by the process.
 */
#include "widgets/share_sheet.h"

#include "core/base/fire_and_forget.h"
#include "core/base/owner_only.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "platform/app_paths.h"
#include "widgets/media/attachment_download.h"
#include "widgets/toast.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QFileDialog>

namespace quilta {

namespace {

QString shareRootDir() { return AppPaths::cacheDir() + QStringLiteral("/share"); }

// Built on first use and returned by reference, so setShareSavePicker() can assign to it at any
// time. While it is empty it tests false and pickSavePlace() opens the real dialog.
ShareSavePicker& sharePicker() {
    static ShareSavePicker picker;
    return picker;
}

QString pickSavePlace(QWidget* context, const QString& suggested) {
    if (sharePicker()) return sharePicker()(context, suggested);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileDialog::getSaveFileName(context, quilta::tr("Salvar como…", "名前を付けて保存…", "Save as…"),
                                        dir + QLatin1Char('/') + suggested);
}

bool writeWhole(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // QFile buffers, so write() can accept bytes that fail to reach the disk later; flush() is
    // part of the success test for that reason.
    return out.write(bytes) == bytes.size() && out.flush();
}

bool saveAsEntry(QWidget* context, const ShareContent& c) {
    QByteArray bytes;
    QString suggested;
    if (!c.file.isEmpty()) {
        QFile in(c.file);
        if (!in.open(QIODevice::ReadOnly)) return false;
        // The source is read in full before a place is chosen, so saving a file over itself does
        // not truncate it before it was read.
        bytes = in.readAll();
        suggested = QFileInfo(c.file).fileName();
    } else {
        bytes = c.text.toUtf8();
        suggested = c.suggestedName.isEmpty() ? QStringLiteral("shared.txt") : c.suggestedName;
    }
    const QString place = pickSavePlace(context, suggested);
    // Counts as success, so runShareEntry() shows no error.
    if (place.isEmpty()) return true;  // cancelled
    return writeWhole(place, bytes);
}

bool copyEntry(const ShareContent& c) {
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) return false;
    if (c.file.isEmpty()) {
        clip->setText(c.text);
        toast(s(QStringLiteral("chat_action_copied")));
        return true;
    }
    // Checked before the clipboard is touched: for a missing file or a directory the old clipboard
    // content stays.
    if (!QFileInfo(c.file).isFile()) return false;
    const QUrl url = QUrl::fromLocalFile(c.file);
    auto* data = new QMimeData;
    data->setUrls({url});
    // File managers of the GNOME family paste a file from this form.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), QByteArray("copy\n") + url.toEncoded());
    // The clipboard takes ownership of `data`, so it is not deleted here.
    clip->setMimeData(data);
    toast(s(QStringLiteral("chat_action_copied")));
    return true;
}

bool mailEntry(const ShareContent& c) {
    const QString subject = c.subject.isEmpty() ? c.title : c.subject;
    // Both values are percent-encoded so that an `&` inside them cannot end a field. With no
    // subject, title "A&B" and text "x y" this gives mailto:?subject=A%26B&body=x%20y.
    QByteArray address("mailto:?");
    if (!subject.isEmpty()) address += "subject=" + QUrl::toPercentEncoding(subject) + "&";
    address += "body=" + QUrl::toPercentEncoding(c.text);
    return AttachmentDownload::openUrl()(QUrl::fromEncoded(address, QUrl::StrictMode));
}

}  // namespace

// The root is checked before the user's folder inside it, and either failure gives "", which
// writeShareFile() treats as an error. User id 42 gives <cache>/share/u42.
QString shareFilesDir() {
    const QString root = shareRootDir();
    if (!OwnerOnly::ensureFolder(root)) return {};
    const QString dir = root + QStringLiteral("/u") + QString::number(Session::I().userId());
    if (!OwnerOnly::ensureFolder(dir)) return {};
    return dir;
}

std::optional<QString> writeShareFile(const QString& name, const QByteArray& bytes) {
    // Keeps the file directly inside the folder: "report.pdf" passes, "a/b.pdf" and ".." are
    // refused before any folder is made.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    const QString dir = shareFilesDir();
    if (dir.isEmpty()) return std::nullopt;
    // exists() follows links and is false for a dangling one, so the test below asks isSymLink()
    // as well.
    const QString path = dir + QLatin1Char('/') + name;
    // Removing first drops an earlier file or a planted link (the link itself, never its target);
    // the exclusive create then refuses anything that appeared in between.
    if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) QFile::remove(path);
    QFile out(path);
    if (!OwnerOnly::open(out, QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    // A short write or a failed flush leaves no partial file under the name; closing comes first
    // because some platforms cannot remove an open file.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        QFile::remove(path);
        return std::nullopt;
    }
    return path;
}

void clearShareFiles() {
    const QString root = shareRootDir();
    const QFileInfo info(root);
    // Must come before isDir(), which follows links: for a linked root only the link goes, not the
    // content it points to.
    if (info.isSymLink()) {
        QFile::remove(root);
        return;
    }
    if (info.isDir()) QDir(root).removeRecursively();
}

QList<MenuEntry> shareSheetEntries(const ShareContent& content) {
    const QString copy = s(QStringLiteral("chat_action_copy"));
    const QString saveAs = quilta::tr("Salvar como…", "名前を付けて保存…", "Save as…");
    if (!content.file.isEmpty()) {
        return {{QStringLiteral("save_as"), saveAs, QStringLiteral("save_alt")},
                {QStringLiteral("copy"), copy, QStringLiteral("content_copy")},
                {QStringLiteral("show_in_folder"), quilta::tr("Abrir pasta", "フォルダーを開く", "Show in folder"),
                 QStringLiteral("folder_open")}};
    }
    return {{QStringLiteral("copy"), copy, QStringLiteral("content_copy")},
            {QStringLiteral("save_as"), saveAs, QStringLiteral("save_alt")},
            {QStringLiteral("mail"), quilta::tr("Abrir no programa de e-mail", "メールソフトで開く", "Open in mail program"),
             QStringLiteral("mail_outline")}};
}

void setShareSavePicker(ShareSavePicker picker) { sharePicker() = std::move(picker); }

bool runShareEntry(QWidget* context, const QString& id, const ShareContent& content) {
    // Starts false, so an unknown id ends in the error toast like a failed action, and so does an
    // exception.
    bool ok = false;
    try {
        if (id == QLatin1String("save_as")) ok = saveAsEntry(context, content);
        else if (id == QLatin1String("copy")) ok = copyEntry(content);
        else if (id == QLatin1String("mail")) ok = content.file.isEmpty() && mailEntry(content);
        else if (id == QLatin1String("show_in_folder")) {
            ok = QFileInfo(content.file).isFile();
            // The reveal runs on its own: true here means that the file exists and the reveal was
            // started.
            if (ok) fireAndForget(AttachmentDownload::revealInFolder(content.file));
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) toast(s(QStringLiteral("vesto_share_error")));
    return ok;
}

// `content` is taken by value so that it lives in the coroutine frame while the menu is open,
// whatever happens to the caller's object.
QCoro::Task<void> showShareSheet(QWidget* context, ShareContent content) {
    if (content.file.isEmpty() && content.text.isEmpty()) {
        toast(s(QStringLiteral("vesto_share_error")));
        co_return;
    }
    // The widget may be destroyed while the menu is awaited; the pointer is then null instead of
    // dangling.
    QPointer<QWidget> ctx(context);
    MenuOptions options;
    options.title = content.title;
    QList<MenuEntry> entries = shareSheetEntries(content);
    QCoro::Task<std::optional<QString>> menu = showAdaptiveMenu(context, entries, options);
    const std::optional<QString> chosen = co_await menu;
    if (!chosen) co_return;
    runShareEntry(ctx, *chosen, content);
}

}  // namespace quilta
