#pragma once
// Where the mail module keeps the files it makes for the user (attachment downloads, document
// previews, copies of a mail): under the application's cache directory (the run's profile folder
// when it has one), in "mail-files/<user>/<mailbox>", each folder owner-only (0700). <user> and
// <mailbox> are short hashes of the signed-in user (the host's user, else the mail address) and
// of the mail host and active mailbox, so two mailboxes never share a file name. The files of
// a user go at sign-out (and account deletion, which signs out); every file goes when the chat
// application signs out; and a file older than kMaxAgeSecs is removed by the next sweep. A copy
// the user saved elsewhere is not touched.
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace lettra {

class QUILTA_APP_EXPORT MailFileDirs {
public:
    static constexpr qint64 kMaxAgeSecs = 24 * 3600;
    static constexpr const char* kFolder = "mail-files";
    // Document previews (file names starting with this) are needed only while their page shows:
    // the first sweep of a run removes those an earlier run left, whatever their age.
    static constexpr const char* kPreviewPrefix = "pv_";

    // The root ("…/mail-files"; not created). Tests may set the directory that holds it.
    static QString root();
    static void setBaseForTest(const QString& base);
    // The folder of the signed-in user and mailbox, created 0700 along with its parents; a folder
    // that is a link, someone else's or open to others is refused. Throws std::runtime_error.
    static QString current();
    // The user and mailbox parts of the current folder's path.
    static QString userKey();
    static QString mailboxKey();
    // Removes the signed-in user's files (every mailbox of theirs).
    static void removeUser();
    static void removeUser(const QString& userKey);
    // Removes every file of the module.
    static void removeAll();
    // Removes files (and then empty folders) last changed before `now` - kMaxAgeSecs, and at the
    // first sweep of a run every preview; returns how many files went. Runs at most once an hour
    // unless `force`.
    static int sweep(const QDateTime& now = QDateTime::currentDateTimeUtc(), bool force = false);
};

}  // namespace lettra
