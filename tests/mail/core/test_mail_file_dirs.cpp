// Where the module's files live: under the cache folder given to the run, in an owner-only folder
// per signed-in user and mailbox (so two mailboxes never overwrite each other's files), removed at
// sign-out and at the chat application's sign-out, and after a day by the sweep; a copy the user
// saved elsewhere is left alone.
#include "mail/core/mail_api.h"
#include "mail/core/mail_file_dirs.h"
#include "mail/widgets/attachment_scan.h"
#include "mail/widgets/mail_files.h"
#include "mail/mail_home_env.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace lettra;
using namespace quilta::test;

namespace {

int dirsMode(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

QByteArray dirsRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class MailFileDirsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { MailFiles::setRootForTest({}); }

    void perUserAndMailbox() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1), {}, {QStringLiteral("bo@x.test")});
        env.start();
        QTemporaryDir dir;
        MailFiles::setRootForTest(dir.path());
        const QString root = dir.filePath(QStringLiteral("mail-files"));
        const QString first = MailFiles::writePrivate(QStringLiteral("1_notes.txt"), "ana's");
        const QString userDir = root + QLatin1Char('/') + MailFileDirs::userKey();
        QCOMPARE(QFileInfo(first).absolutePath(), userDir + QLatin1Char('/') + MailFileDirs::mailboxKey());
        for (const QString& folder : {root, userDir, QFileInfo(first).absolutePath()}) QCOMPARE(dirsMode(folder), 0700);
        QCOMPARE(dirsMode(first), 0600);

        // Another mailbox of the same user: the same name is another file.
        runTask(MailApi(env.state()).switchAccount(QStringLiteral("bo@x.test")));
        runTask(env.state().refreshMe());
        QCOMPARE(env.state().me()->activeAccount, QStringLiteral("bo@x.test"));
        const QString second = MailFiles::writePrivate(QStringLiteral("1_notes.txt"), "bo's");
        QVERIFY(second != first);
        QCOMPARE(QFileInfo(second).absolutePath().section(QLatin1Char('/'), 0, -2), userDir);
        QCOMPARE(dirsRead(first), QByteArray("ana's"));
        QCOMPARE(dirsRead(second), QByteArray("bo's"));

        // Another chat user of the profile has a folder of their own.
        const QString mine = MailFileDirs::userKey();
        env.host.ownerId = QStringLiteral("8");
        QVERIFY(MailFileDirs::userKey() != mine);
        const QString theirs = MailFiles::writePrivate(QStringLiteral("1_notes.txt"), "other");
        env.host.ownerId = QStringLiteral("7");

        // Signing out removes this user's files, not the copy saved elsewhere nor another user's.
        const QString saved = dir.filePath(QStringLiteral("saved-notes.txt"));
        QVERIFY(QFile::copy(first, saved));
        runTask(env.state().signOut());
        QVERIFY(!QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
        QVERIFY(!QFileInfo::exists(userDir));
        QVERIFY(QFileInfo::exists(theirs));
        QCOMPARE(dirsRead(saved), QByteArray("ana's"));
    }

    void chatSignOutRemovesAll() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        QTemporaryDir dir;
        MailFiles::setRootForTest(dir.path());
        const QString file = MailFiles::writePrivate(QStringLiteral("1_report.pdf"), "%PDF");
        QVERIFY(QFileInfo::exists(file));
        runTask(env.state().hostSignOut());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("mail-files"))));
    }

    // Previews an earlier run left go at the start of the next one; other files stay their day.
    void previewsGoAtTheStartOfARun() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        QTemporaryDir dir;
        MailFiles::setRootForTest(dir.path());
        const QString preview = MailFiles::writePrivate(previewFileName(1, QStringLiteral("report.docx")), "%PDF");
        const QString kept = MailFiles::writePrivate(QStringLiteral("1_report.pdf"), "%PDF");
        QVERIFY(QFileInfo(preview).fileName().startsWith(QLatin1String(MailFileDirs::kPreviewPrefix)));
        QVERIFY(QFileInfo::exists(preview));
        MailFileDirs::sweep(QDateTime::currentDateTimeUtc(), true);  // later in the same run: kept
        QVERIFY(QFileInfo::exists(preview));

        MailFiles::setRootForTest(dir.path());  // as a new run starts
        QVERIFY(QFileInfo::exists(MailFiles::writePrivate(QStringLiteral("1_next.txt"), "next")));
        QVERIFY(!QFileInfo::exists(preview));
        QVERIFY(QFileInfo::exists(kept));
    }

    void oldFilesSwept() {
        MailHomeEnv env;
        env.loadMailbox(MailHomeEnv::inboxRows(1));
        env.start();
        QTemporaryDir dir;
        MailFiles::setRootForTest(dir.path());
        const QString old = MailFiles::writePrivate(QStringLiteral("1_old.txt"), "old");
        const QString fresh = MailFiles::writePrivate(QStringLiteral("1_fresh.txt"), "fresh");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(now.addSecs(-MailFileDirs::kMaxAgeSecs - 60), QFileDevice::FileModificationTime));
        }
        QCOMPARE(MailFileDirs::sweep(now, true), 1);
        QVERIFY(!QFileInfo::exists(old));
        QVERIFY(QFileInfo::exists(fresh));
        // A day later the rest goes, and its empty folders with it; the next file makes them again.
        QCOMPARE(MailFileDirs::sweep(now.addSecs(MailFileDirs::kMaxAgeSecs + 60), true), 1);
        QVERIFY(!QFileInfo::exists(QFileInfo(fresh).absolutePath()));
        QVERIFY(QFileInfo::exists(MailFiles::writePrivate(QStringLiteral("1_next.txt"), "next")));
    }
};

QUILTA_TEST(MailFileDirsTest)
#include "test_mail_file_dirs.moc"
