/*
 * Tests the preferences store against real files: typed values and their fallbacks, lenient
 * reading of edited text, damaged files, and when a write does or does not happen. Each test
 * starts with the process-wide store on a file named after it. It writes through that store, then
 * usually calls reopened() and reads back from what reached the disk. Tests of failing writes
 * build a store of their own on a blocked path instead. All files lie in one temporary folder that
 * lives as long as the test object.
 */
#include "platform/app_paths.h"
#include "platform/prefs.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <sys/stat.h>

using namespace quilta;

namespace {
// A file's inode: a file replaced by a new one (as every write of the store does) has another.
quint64 inodeOf(const QString& path) {
    // The word struct is needed because the function stat hides the type of the same name. A file
    // that cannot be examined gives 0.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}
// Holds quotes, a backslash, a comma and a non-ASCII letter, which an INI file has to escape or
// encode, so a fault in either shows up as a changed text.
const QString kUserJson = QStringLiteral("{\"id\":7,\"name\":\"Ana, \\\"A\\\" \u00e9\"}");
}

class TestPrefs : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The file the current store works on. It changes with every reopened(), so file checks have
    // to use its value of that moment.
    QString path_;

    // Never set back between tests or data rows. Rows of one test start from the same file name,
    // and QFile::copy refuses to overwrite, so a reused number would leave the old copy in place.
    int copies_ = 0;

    // A fresh process-wide store over the same content, as after a restart. QSettings shares
    // parsed files within a process, so the file is read back under a new name to make sure the
    // values come from the text on disk.
    Prefs& reopened() {
        // Closing comes first so that the copy is taken from a finished file. For prefs-a.ini the
        // first call of a run gives prefs-a.ini.copy1, and a second one prefs-a.ini.copy1.copy2.
        // If no file exists, the new store simply starts without one. Callers go on with the
        // returned reference, as an earlier one belongs to the closed store.
        Prefs::resetForTest(path_);  // closes the store
        const QString copy = path_ + QStringLiteral(".copy%1").arg(++copies_);
        if (QFile::exists(path_)) QFile::copy(path_, copy);
        path_ = copy;
        Prefs::resetForTest(path_);
        return Prefs::I();
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // Data rows of one test share this name, so a later row finds the file its predecessor
        // wrote and has to set its key anew.
        path_ = dir_.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction()));
        Prefs::resetForTest(path_);
    }
    // The process-wide store must not go on pointing into dir_, which is deleted with this object.
    void cleanupTestCase() { Prefs::resetForTest(); }

    void defaultFileIsInTheConfigDirectory() {
        // Undoes the path given by init(), as only a store without one picks the default.
        Prefs::resetForTest();
        QCOMPARE(Prefs::I().filePath(), QDir(AppPaths::configDir()).filePath(QStringLiteral("prefs.ini")));
        // Makes sure that the default path just checked is Qt's test location and not the user's
        // own configuration.
        QVERIFY(QStandardPaths::isTestModeEnabled());
    }

    void typedValuesSurviveARestart() {
        Prefs& p = Prefs::I();
        QVERIFY(p.setString(QStringLiteral("current_user"), kUserJson));
        // A value beyond 32 bits, so a store that narrowed it to int would be caught.
        QVERIFY(p.setInt(QStringLiteral("last_successful_sync_at"), 1733900000123LL));
        QVERIFY(p.setBool(QStringLiteral("legacy_migrated"), true));
        QVERIFY(p.setStringList(QStringLiteral("muted_conversation_ids"), {QStringLiteral("12"), QStringLiteral("7")}));
        QVERIFY(p.setString(QStringLiteral("quilta.office.background.42"), QStringLiteral("night")));
        QVERIFY(p.setInt(QStringLiteral("text_scale_u42"), -3));

        // Written to the file at once, not at shutdown.
        QFile file(path_);
        // Has to come before reopened(): closing the store could write the file too and hide a
        // missing write.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("legacy_migrated"));

        Prefs& q = reopened();
        QCOMPARE(q.getString(QStringLiteral("current_user")), kUserJson);
        QCOMPARE(q.getInt(QStringLiteral("last_successful_sync_at")), 1733900000123LL);
        QCOMPARE(q.getBool(QStringLiteral("legacy_migrated")), true);
        QCOMPARE(q.getStringList(QStringLiteral("muted_conversation_ids")), (QStringList{"12", "7"}));
        QCOMPARE(q.getString(QStringLiteral("quilta.office.background.42")), QStringLiteral("night"));
        QCOMPARE(q.getInt(QStringLiteral("text_scale_u42")), -3);
    }

    void stringListsComeBackExactly_data() {
        QTest::addColumn<QStringList>("list");
        QTest::newRow("empty") << QStringList{};
        QTest::newRow("one") << QStringList{"5"};
        // A list with one empty text must stay distinct from the empty list above, although both
        // have no characters to store.
        QTest::newRow("one empty text") << QStringList{""};
        QTest::newRow("commas and quotes") << QStringList{"a,b", "\"c\"", ""};
        // QSettings gives a leading @ a meaning of its own in its files, "@Invalid()" being its
        // text for an invalid value, so such entries need escaping.
        QTest::newRow("at sign") << QStringList{"@Invalid()", "@x"};
        QTest::newRow("non-ascii and newline") << QStringList{"日本", "é\nx"};
    }
    void stringListsComeBackExactly() {
        QFETCH(QStringList, list);
        QVERIFY(Prefs::I().setStringList(QStringLiteral("pinned_conversation_ids"), list));
        Prefs& q = reopened();
        QVERIFY(q.contains(QStringLiteral("pinned_conversation_ids")));
        // The fallback differs from every row, so a lost or unreadable list cannot pass for an
        // empty one.
        QCOMPARE(q.getStringList(QStringLiteral("pinned_conversation_ids"), {QStringLiteral("fallback")}), list);
    }

    void missingAndRemovedKeysGiveTheFallback() {
        Prefs& p = Prefs::I();
        QVERIFY(!p.contains(QStringLiteral("current_user")));
        QCOMPARE(p.getString(QStringLiteral("current_user"), QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(p.getInt(QStringLiteral("n"), 9), 9);
        QCOMPARE(p.getBool(QStringLiteral("b"), true), true);
        QCOMPARE(p.getStringList(QStringLiteral("l"), {QStringLiteral("x")}), QStringList{"x"});

        QVERIFY(p.setString(QStringLiteral("current_user"), QStringLiteral("{}")));
        QVERIFY(p.remove(QStringLiteral("current_user")));
        // Removing a key that was never there counts as success.
        QVERIFY(p.remove(QStringLiteral("never_written")));
        Prefs& q = reopened();
        QVERIFY(!q.contains(QStringLiteral("current_user")));
        QCOMPARE(q.getString(QStringLiteral("current_user"), QStringLiteral("none")), QStringLiteral("none"));
    }

    // The file is plain text that anyone may edit: values of the wrong type read as the fallback.
    void valuesOfAnotherTypeReadLeniently_data() {
        // The text is stored as a string and then read as a number and as a bool. In asInt, -99
        // stands for the fallback the test passes.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<int>("asBool");  // -1: the fallback
        QTest::newRow("number") << "42" << qint64(42) << -1;
        QTest::newRow("padded number") << " 42 " << qint64(42) << -1;
        QTest::newRow("negative") << "-7" << qint64(-7) << -1;
        QTest::newRow("zero") << "0" << qint64(0) << 0;
        QTest::newRow("one") << "1" << qint64(1) << 1;
        QTest::newRow("true any case") << "TRUE" << qint64(-99) << 1;
        QTest::newRow("false") << "false" << qint64(-99) << 0;
        QTest::newRow("word") << "yes" << qint64(-99) << -1;
        // A fraction is refused as a whole, not cut down to 1.
        QTest::newRow("fraction") << "1.5" << qint64(-99) << -1;
        QTest::newRow("trailing junk") << "12x" << qint64(-99) << -1;
        QTest::newRow("empty") << "" << qint64(-99) << -1;
        // The largest qint64 is 9223372036854775807. A larger number gives the fallback and is
        // neither wrapped nor clamped.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << qint64(-99) << -1;
    }
    void valuesOfAnotherTypeReadLeniently() {
        QFETCH(QString, stored);
        QFETCH(qint64, asInt);
        QFETCH(int, asBool);
        QVERIFY(Prefs::I().setString(QStringLiteral("k"), stored));
        Prefs& q = reopened();
        QCOMPARE(q.getInt(QStringLiteral("k"), -99), asInt);
        // With no bool expected, both fallbacks have to come back unchanged, which a fixed answer
        // could not do.
        if (asBool < 0) {
            QCOMPARE(q.getBool(QStringLiteral("k"), true), true);
            QCOMPARE(q.getBool(QStringLiteral("k"), false), false);
        } else {
            // The fallback is the opposite of the expected value. For "0" it is true and the
            // result must be false, so returning the fallback fails the check.
            QCOMPARE(q.getBool(QStringLiteral("k"), asBool == 0), asBool == 1);
        }
    }

    void aDamagedFileReadsAsEmpty() {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end.
        file.write(QByteArray("\x00\xff[General\nlegacy_migrated=\"unterminated\n\x01\x02", 40));
        file.close();
        Prefs& p = reopened();
        QCOMPARE(p.getBool(QStringLiteral("legacy_migrated"), false), false);
        QCOMPARE(p.getInt(QStringLiteral("last_successful_sync_at")), 0);
    }

    // A value the file already holds is not written again (every write replaces the file and
    // waits for the disk); another value, or a removal, is.
    void aValueTheFileHoldsIsNotWrittenAgain() {
        Prefs& p = Prefs::I();
        QVERIFY(p.setString(QStringLiteral("current_user"), kUserJson));
        QVERIFY(p.setBool(QStringLiteral("legacy_migrated"), true));
        QVERIFY(p.setInt(QStringLiteral("last_successful_sync_at"), 5));
        const quint64 written = inodeOf(path_);
        QVERIFY(p.setString(QStringLiteral("current_user"), kUserJson));
        QVERIFY(p.setBool(QStringLiteral("legacy_migrated"), true));
        QVERIFY(p.setInt(QStringLiteral("last_successful_sync_at"), 5));
        QVERIFY(p.remove(QStringLiteral("never_written")));
        // Four calls that change nothing must leave the very same file, including the removal of
        // an unknown key.
        QCOMPARE(inodeOf(path_), written);

        QVERIFY(p.setInt(QStringLiteral("last_successful_sync_at"), 6));
        const quint64 rewritten = inodeOf(path_);
        QVERIFY(rewritten != written);
        QVERIFY(p.remove(QStringLiteral("legacy_migrated")));
        // Compared with the file just before, not with the first one: the inode of a replaced file
        // is free again and may be given to a new one.
        QVERIFY(inodeOf(path_) != rewritten);
        Prefs& q = reopened();
        QCOMPARE(q.getString(QStringLiteral("current_user")), kUserJson);
        QCOMPARE(q.getInt(QStringLiteral("last_successful_sync_at")), 6);
        QVERIFY(!q.contains(QStringLiteral("legacy_migrated")));
    }

    // A write that did not reach the file is made again by the next one, even of the same value.
    void aFailedWriteIsMadeAgainByTheNext() {
        const QString folder = dir_.filePath(QStringLiteral("blocked"));
        // A plain file stands where the store needs a directory, which makes the first write fail.
        // Below it is swapped for a real directory, and the same store object tries again.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = folder + QStringLiteral("/prefs.ini");
        Prefs p(file);
        QVERIFY(!p.setBool(QStringLiteral("legacy_migrated"), true));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        // The value is the same as in the failed call, so a store that remembered it as written
        // would skip this write and no file would appear.
        p.setBool(QStringLiteral("legacy_migrated"), true);  // (QSettings keeps reporting its first failure)
        QVERIFY(QFile::exists(file));
        QSettings back(file, QSettings::IniFormat);
        QCOMPARE(back.value(QStringLiteral("legacy_migrated")).toString(), QStringLiteral("true"));
    }

    void aWriteThatCannotReachTheFileReportsFailure() {
        // The store's directory is a plain file, so nothing can be written below it.
        const QString blocker = dir_.filePath(QStringLiteral("not-a-directory"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Prefs p(blocker + QStringLiteral("/prefs.ini"));
        QVERIFY(!p.setBool(QStringLiteral("legacy_migrated"), true));
    }
};
QUILTA_TEST(TestPrefs)

#include "test_prefs.moc"
