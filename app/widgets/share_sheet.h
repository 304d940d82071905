#pragma once
// Handing a text or one file on. The desktop has no system share sheet, so this offers what the
// desktop can do with it: for a text Copy, Save as… and Open in mail program (a mailto: address
// with the subject and the text as body); for a file Save as…, Copy (the file itself, for a paste
// in a file manager or a chat) and Show in folder. Any failure shows "Could not prepare sharing.".
//
// Files made for sharing live in a folder of the signed-in user under the app's cache location
// (owner-only, refused when it is a symbolic link); a new file replaces an older one of the same
// name and is created exclusively, so a link planted under that name is never followed. The
// whole folder goes at sign-out and at start.
#include "app_export.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

struct QUILTA_APP_EXPORT ShareContent {
    QString text;      // the shared text (text form)
    QString file;      // the shared file (file form, wins over text)
    QString mimeType;  // of the file
    QString title;
    QString subject;
    QString suggestedName;  // for Save as… of a text; "shared.txt" when empty
};

// The owner-only folder of the signed-in user for shared files; "" when it cannot be made safely.
QUILTA_APP_EXPORT QString shareFilesDir();
// Writes `bytes` as `name` (a plain file name) into that folder; the path, or none on failure.
QUILTA_APP_EXPORT std::optional<QString> writeShareFile(const QString& name, const QByteArray& bytes);
// Removes every shared file of every user.
QUILTA_APP_EXPORT void clearShareFiles();

// The sheet's entries for the content ("copy", "save_as", "mail" for a text; "save_as", "copy",
// "show_in_folder" for a file).
QUILTA_APP_EXPORT QList<MenuEntry> shareSheetEntries(const ShareContent& content);

// Where Save as… writes: the chosen path, or "" when cancelled (tests put their own).
using ShareSavePicker = std::function<QString(QWidget* context, const QString& suggestedName)>;
QUILTA_APP_EXPORT void setShareSavePicker(ShareSavePicker picker);

// Runs one entry; false after a failure (the message was shown).
QUILTA_APP_EXPORT bool runShareEntry(QWidget* context, const QString& id, const ShareContent& content);

// Shows the sheet and runs the chosen entry.
QUILTA_APP_EXPORT QCoro::Task<void> showShareSheet(QWidget* context, ShareContent content);

}  // namespace quilta
