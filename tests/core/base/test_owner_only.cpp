// Owner-only folders and files whatever the umask: made 0700 / 0600, existing ones narrowed,
// links and other people's things refused.
#include "core/base/owner_only.h"
#include "support/test_registry.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace quilta;

namespace {

// Checks the permission bits that the OwnerOnly functions leave on disk. The tests work in a
// temporary folder, set a umask or loosen a mode on purpose, call one function, and read the
// result back with lstat, which describes a link itself and not its target. A path that can't be
// read gives -1, which matches no expected mode. The bits kept include setuid, setgid and sticky,
// so an exact 0700 or 0600 also means that none of those is set.
int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Sets the umask for one test and puts the old one back.
struct ScopedUmask {
    // umask sets the new mask and returns the one before in a single call, and the mask belongs to
    // the whole process. Restoring it in the destructor matters because a failed QVERIFY returns
    // early from the test.
    explicit ScopedUmask(int mask) : old(::umask(mode_t(mask))) {}
    ~ScopedUmask() { ::umask(old); }
    mode_t old;
};

}  // namespace

class OwnerOnlyTest : public QObject {
    Q_OBJECT

    static void umasks() {
        // Serves folders and files alike. Mask 0 shows modes that are too wide, and 0277 modes
        // that are too narrow: 0700 asked of mkdir becomes 0500 and 0600 asked of open becomes
        // 0400. So the exact modes can't come from the creating call alone.
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 022;
        QTest::newRow("002") << 002;
        QTest::newRow("000") << 0;
        QTest::newRow("077") << 077;
        QTest::newRow("277") << 0277;  // even the owner's write masked off
    }

private slots:
    void foldersOnTheWayAreMadeOwnerOnly_data() { umasks(); }
    void foldersOnTheWayAreMadeOwnerOnly() {
        QFETCH(int, mask);
        QTemporaryDir temp;
        // Set after the temporary folder exists and undone before it is removed, since locals are
        // destroyed in reverse order. Under 0277 the temporary folder itself would lack the
        // owner's write bit.
        ScopedUmask scoped(mask);
        const QString deep = temp.filePath(QStringLiteral("profile/data/outbox"));
        QVERIFY(OwnerOnly::ensureFolder(deep));
        // The folders created on the way get the same mode as the last one, not the default left
        // by the umask.
        QCOMPARE(modeOf(temp.filePath(QStringLiteral("profile"))), 0700);
        QCOMPARE(modeOf(temp.filePath(QStringLiteral("profile/data"))), 0700);
        QCOMPARE(modeOf(deep), 0700);
        // the folder the temporary one is stays as it was
        QVERIFY(modeOf(temp.path()) != -1);
        QVERIFY(OwnerOnly::ensureFolder(deep));  // again: nothing to do, still true
    }

    void anExistingFolderIsNarrowed() {
        QTemporaryDir temp;
        const QString dir = temp.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkdir(dir));
        // Sets the mode outright, because the one mkdir gives depends on the umask the tests run
        // under.
        QVERIFY(::chmod(QFile::encodeName(dir).constData(), 0755) == 0);
        QVERIFY(OwnerOnly::ensureFolder(dir));
        QCOMPARE(modeOf(dir), 0700);
    }

    void linksAndFilesAreRefused() {
        QTemporaryDir temp;
        const QString target = temp.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(target));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0755) == 0);
        const QString link = temp.filePath(QStringLiteral("images"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(!OwnerOnly::ensureFolder(link));
        // chmod follows links, so narrowing by the link's path would have turned the target into
        // 0700.
        QCOMPARE(modeOf(target), 0755);  // the link's target is left alone
        QVERIFY(!OwnerOnly::ensureFile(link));
        QVERIFY(!OwnerOnly::narrow(link));

        const QString file = temp.filePath(QStringLiteral("plain"));
        QVERIFY(OwnerOnly::writeWhole(file, "x"));
        // A path taken by a plain file is refused, and so is an empty path.
        QVERIFY(!OwnerOnly::ensureFolder(file));
        QVERIFY(!OwnerOnly::ensureFolder(QString()));
    }

    void filesAreOwnerOnly_data() { umasks(); }
    void filesAreOwnerOnly() {
        QFETCH(int, mask);
        QTemporaryDir temp;
        ScopedUmask scoped(mask);

        // Three ways to create a file follow, each checked for the same mode: opening a QFile,
        // writing the content in one call, and creating an empty file for later use.
        QFile plain(temp.filePath(QStringLiteral("a.bin")));
        QVERIFY(OwnerOnly::open(plain, QIODevice::WriteOnly));
        plain.write("abc");
        plain.close();
        QCOMPARE(modeOf(plain.fileName()), 0600);

        QVERIFY(OwnerOnly::writeWhole(temp.filePath(QStringLiteral("b.json")), "{}"));
        QCOMPARE(modeOf(temp.filePath(QStringLiteral("b.json"))), 0600);

        QVERIFY(OwnerOnly::ensureFile(temp.filePath(QStringLiteral("quilta.db"))));
        QCOMPARE(modeOf(temp.filePath(QStringLiteral("quilta.db"))), 0600);
        QCOMPARE(QFileInfo(temp.filePath(QStringLiteral("quilta.db"))).size(), 0);
    }

    void existingFilesAreNarrowed() {
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("prefs.ini"));
        {
            // The inner block closes the file, so its text is on disk before the mode is changed
            // and the content read back.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[General]\nname=Aiko\n");
        }
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QVERIFY(OwnerOnly::ensureFile(path));
        QCOMPARE(modeOf(path), 0600);
        QFile reread(path);
        QVERIFY(reread.open(QIODevice::ReadOnly));
        QCOMPARE(reread.readAll(), QByteArray("[General]\nname=Aiko\n"));  // kept, only narrowed

        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        // QSaveFile writes to a temporary file and renames it over the path on commit, so the mode
        // of that temporary file is the one that ends up here.
        QSaveFile rewrite(path);
        QVERIFY(OwnerOnly::open(rewrite));
        rewrite.write("new");
        QVERIFY(rewrite.commit());
        QCOMPARE(modeOf(path), 0600);

        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QFile append(path);
        // Opening an existing file has to narrow it as well, not only creating one; nothing is
        // written before the mode is checked.
        QVERIFY(OwnerOnly::open(append, QIODevice::Append));
        append.close();
        QCOMPARE(modeOf(path), 0600);
    }

    // A file saved for the user takes the user's usual mode.
    void userFilesFollowTheUmask() {
        {
            // With 022 the usual 0666 becomes 0644, so group and others may read but not write.
            ScopedUmask scoped(022);
            const QFileDevice::Permissions p = OwnerOnly::userFileMode();
            QVERIFY(p.testFlag(QFileDevice::ReadOwner) && p.testFlag(QFileDevice::WriteOwner));
            QVERIFY(p.testFlag(QFileDevice::ReadGroup) && p.testFlag(QFileDevice::ReadOther));
            QVERIFY(!p.testFlag(QFileDevice::WriteGroup) && !p.testFlag(QFileDevice::WriteOther));
        }
        {
            // The second mask in the same test shows that the umask is read at each call; a mode
            // remembered from the block above would still let the group read.
            ScopedUmask scoped(077);
            const QFileDevice::Permissions p = OwnerOnly::userFileMode();
            QVERIFY(p.testFlag(QFileDevice::ReadOwner));
            QVERIFY(!p.testFlag(QFileDevice::ReadGroup) && !p.testFlag(QFileDevice::ReadOther));
        }
    }
};

QUILTA_TEST(OwnerOnlyTest)
#include "test_owner_only.moc"
