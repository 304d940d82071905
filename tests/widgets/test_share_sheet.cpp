// The share sheet's desktop stand-in: the private folder of shared files (owner-only, replacing
// an older file, never following a planted link, emptied by clearShareFiles), the entries for a
// text and for a file, Save as…, the mail program address and the failure message.
#include "support/test_registry.h"
#include "widgets/media/attachment_download.h"
#include "widgets/share_sheet.h"
#include "widgets/toast.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Runs the share functions against real files, with the test-mode cache location as their root,
// and replaces the two ways out of the program, the save picker and the URL opener, with lambdas.
// Both hooks outlive a test, so init() and cleanup() reset them and empty the folder around each
// test. runShareEntry() is called with a null parent widget and judged by its return value and by
// what it leaves behind: a file, an opened address or the clipboard.
QByteArray readAllOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Keeps the order of the entries, so a comparison pins the order of the menu as well as its
// contents.
QStringList entryIds(const ShareContent& c) {
    QStringList ids;
    for (const MenuEntry& e : shareSheetEntries(c)) ids.append(e.id);
    return ids;
}

}  // namespace

class ShareSheetTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Has to come before clearShareFiles(): the share folder lies under CacheLocation, and
        // test mode moves that location away from the user's real cache.
        QStandardPaths::setTestModeEnabled(true);
        clearShareFiles();
        AttachmentDownload::resetForTest();
        setShareSavePicker({});
    }
    void cleanup() {
        clearShareFiles();
        AttachmentDownload::resetForTest();
        // Drops a picker that captured a test's locals by reference; left installed, it would
        // refer to variables that no longer exist.
        setShareSavePicker({});
    }

    void writesIntoThePrivateFolder() {
        const std::optional<QString> path = writeShareFile(QStringLiteral("contact_42.vcf"), "BEGIN:VCARD\nEND:VCARD\n");
        QVERIFY(path.has_value());
        const QFileInfo file(*path);
        QCOMPARE(file.fileName(), QStringLiteral("contact_42.vcf"));
        QVERIFY(file.absolutePath().startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
        const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // Masks out the owner bits and Qt's "User" bits, which describe the current user; nothing
        // may remain. Mode 0700 leaves zero, while 0750 would leave ReadGroup and ExeGroup and
        // fail.
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & ~(owner | QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                                   QFileDevice::ExeUser),
                 QFileDevice::Permissions());
        QCOMPARE(readAllOf(*path), QByteArray("BEGIN:VCARD\nEND:VCARD\n"));
        // The next share of the same card replaces it.
        QCOMPARE(writeShareFile(QStringLiteral("contact_42.vcf"), "second"), path);
        // The second content is shorter (6 bytes after 22), so a write that did not truncate would
        // leave the tail of the first card behind.
        QCOMPARE(readAllOf(*path), QByteArray("second"));
    }

    void aPlantedLinkIsNeverFollowed() {
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("victim.txt"));
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
        // Closing flushes "keep me" to disk, so the later read through another handle sees it.
        victim.close();
        const QString dir = shareFilesDir();
        QVERIFY(!dir.isEmpty());
        // The link sits under the exact name that is written next, and it points outside the
        // folder.
        QVERIFY(QFile::link(target, dir + QStringLiteral("/share_7.jpg")));
        const std::optional<QString> path = writeShareFile(QStringLiteral("share_7.jpg"), "jpeg bytes");
        QVERIFY(path.has_value());
        QVERIFY(!QFileInfo(*path).isSymLink());
        // A write through the link would have put "jpeg bytes" here.
        QCOMPARE(readAllOf(target), QByteArray("keep me"));
        QCOMPARE(readAllOf(*path), QByteArray("jpeg bytes"));
    }

    void namesThatLeaveTheFolderAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("path") << QStringLiteral("../escape.vcf");
        QTest::newRow("empty") << QString();
    }
    void namesThatLeaveTheFolderAreRefused() {
        QFETCH(QString, name);
        QVERIFY(!writeShareFile(name, "x").has_value());
    }

    void clearingRemovesEveryFile() {
        const std::optional<QString> path = writeShareFile(QStringLiteral("my_card.vcf"), "BEGIN:VCARD");
        // Shows that the file existed first; otherwise the check after clearing would pass even if
        // nothing had been written.
        QVERIFY(path && QFileInfo::exists(*path));
        clearShareFiles();
        QVERIFY(!QFileInfo::exists(*path));
    }

    void entriesForATextAndForAFile() {
        ShareContent text;
        text.text = QStringLiteral("BEGIN:VCARD");
        // The inner parentheses keep the commas of the braced list from splitting the arguments of
        // the QCOMPARE macro.
        QCOMPARE(entryIds(text), (QStringList{"copy", "save_as", "mail"}));
        ShareContent file;
        file.file = QStringLiteral("/tmp/x.jpg");
        QCOMPARE(entryIds(file), (QStringList{"save_as", "copy", "show_in_folder"}));
    }

    void saveAsWritesWhereTheUserChose() {
        QTemporaryDir place;
        const QString chosen = place.filePath(QStringLiteral("card.vcf"));
        QString suggested;
        setShareSavePicker([&](QWidget*, const QString& name) {
            suggested = name;
            return chosen;
        });
        ShareContent c;
        c.text = QStringLiteral("BEGIN:VCARD\nFN:Ana\nEND:VCARD");
        c.suggestedName = QStringLiteral("my_card.vcf");
        QVERIFY(runShareEntry(nullptr, QStringLiteral("save_as"), c));
        QCOMPARE(suggested, QStringLiteral("my_card.vcf"));
        QCOMPARE(readAllOf(chosen), c.text.toUtf8());
    }

    void mailProgramGetsSubjectAndBody() {
        QUrl opened;
        AttachmentDownload::openUrl() = [&](const QUrl& url) {
            opened = url;
            return true;
        };
        ShareContent c;
        c.text = QStringLiteral("BEGIN:VCARD\nFN:Ana & Co\nEND:VCARD");
        c.title = QStringLiteral("Ana Souza");
        c.subject = QStringLiteral("Ana Souza");
        QVERIFY(runShareEntry(nullptr, QStringLiteral("mail"), c));
        QCOMPARE(opened.scheme(), QStringLiteral("mailto"));
        // The body holds line breaks and an "&". Unescaped, the "&" would start a new query item
        // and the body would end after "FN:Ana ", so comparing the whole text proves the escaping.
        const QUrlQuery q(opened);
        QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), c.subject);
        QCOMPARE(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), c.text);
    }

    void aFailureIsReported() {
        // An opener that answers false has to make the whole entry fail.
        AttachmentDownload::openUrl() = [](const QUrl&) { return false; };
        ShareContent c;
        c.text = QStringLiteral("x");
        QVERIFY(!runShareEntry(nullptr, QStringLiteral("mail"), c));
        ShareContent missing;
        missing.file = QStringLiteral("/nonexistent/share_1.jpg");
        QVERIFY(!runShareEntry(nullptr, QStringLiteral("copy"), missing));
        QVERIFY(!runShareEntry(nullptr, QStringLiteral("save_as"), missing));
    }

    void copyingAFilePutsTheFileOnTheClipboard() {
        const std::optional<QString> path = writeShareFile(QStringLiteral("share_9.jpg"), "jpeg");
        QVERIFY(path.has_value());
        ShareContent c;
        c.file = *path;
        QVERIFY(runShareEntry(nullptr, QStringLiteral("copy"), c));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        // The clipboard carries the file's URL, not its bytes, so the file has to stay in the
        // folder for a later paste.
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(*path)}));
    }
};
QUILTA_TEST(ShareSheetTest)

#include "test_share_sheet.moc"
