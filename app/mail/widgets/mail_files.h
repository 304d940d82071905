#pragma once
// Files the mail module makes for the user: attachment downloads, document previews and copies
// of a mail. They live in the private folder of the signed-in user and mailbox under the
// profile's cache (MailFileDirs: 0700 folders, files 0600, removed at sign-out and after a day),
// are written to a ".part" file created exclusively and renamed into place when complete, so no
// other account on the machine can read them or plant a file under their names.
//
// MailDesktop holds the desktop facilities (open a file or address, show a file in its folder,
// the save dialog, the clipboard); tests replace them. MailShare stands in for a share sheet,
// which Linux does not have: a file is saved as a copy where the user chooses and shown in its
// folder; a text goes to the clipboard with a toast.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace lettra {

class QUILTA_APP_EXPORT MailFiles {
public:
    // The private directory of the signed-in user and mailbox (created 0700 on use; a directory
    // that is not this user's own private one is refused). Throws std::runtime_error when it
    // cannot be had.
    static QString privateDir();
    // Tests: the directory that holds "mail-files" (empty: the application's cache directory).
    static void setRootForTest(const QString& root);
    // Writes `bytes` as `name` in the private directory (0600, through "<name>.part" created
    // exclusively, then renamed over an older file) and returns the path. Throws on failure.
    static QString writePrivate(const QString& name, const QByteArray& bytes);
    // Where a download of `name` goes in the private directory (the caller downloads through
    // ".part"); a stale ".part" of an earlier run is removed first.
    static QString privatePath(const QString& name);
    // Makes a finished download owner-only.
    static void seal(const QString& path);
    // A download's file name: the attachment name's last path part, trimmed, with everything
    // other than ASCII letters, digits, "_", blanks, ".", "-", "(", ")", "[", "]" as "_";
    // "anexo_<uid>" when that leaves nothing; prefixed by "<uid>_".
    static QString downloadName(qint64 uid, const QString& filename);
    // Whether a file must never be opened from here: programs, scripts, desktop entries,
    // installer packages, executable files and HTML pages (shown in their folder instead).
    static bool neverOpen(const QString& path);
};

class QUILTA_APP_EXPORT MailDesktop {
public:
    // Opens a local file with its default application (`mime` a hint); false when the system
    // says no. It cannot prove that an application really opened it.
    static std::function<bool(const QString& path, const QString& mime)>& openFile();
    // Opens an outside address (the web client) in the browser.
    static std::function<bool(const QUrl& url)>& openUrl();
    // Shows a file in the file manager.
    static std::function<bool(const QString& path)>& reveal();
    // The save dialog: the chosen path, or none when cancelled.
    static std::function<std::optional<QString>(QWidget* context, const QString& suggestedName)>& saveDialog();
    // Puts a plain text on the clipboard.
    static std::function<void(const QString& text)>& copyText();
    static void resetForTest();
};

class QUILTA_APP_EXPORT MailShare {
public:
    // Saves a copy of `path` where the user chooses and shows it in its folder; the copied path,
    // or none when cancelled. Throws std::runtime_error when the copy fails.
    static std::optional<QString> shareFile(QWidget* context, const QString& path, const QString& suggestedName = {});
    // Copies `text` to the clipboard and toasts `toastKey`.
    static void shareText(const QString& text, const QString& toastKey = QStringLiteral("sh_copied"));
};

}  // namespace lettra
