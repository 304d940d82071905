// The mailbox's storage rules as tables (archive names, plan names, sizes, levels, figures) and
// the backup page against the fake mail server: one estimate per opening, the download into the
// chosen file with and without an announced length, a cut or refused stream leaving nothing, a
// cancelled save dialog asking nothing, a page closed mid-way, and the receive time-out counting
// silence rather than the whole transfer.
#include "core/net/api_client.h"
#include "mail/core/api.h"
#include "mail/screens/storage/backup_page.h"
#include "mail/screens/storage/storage_rules.h"
#include "mail/widgets/mail_files.h"
#include "mail/mail_settings_env.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

using namespace lettra;
using namespace quilta::test;

namespace {

// Entries are named mail/0.eml, mail/1.eml and so on, each body one repeated letter, so the
// archive is the same on each run. Sizes matter to the callers: the cut tests need more than 20000
// bytes from 8 entries of 6000, and progressThrottled needs over 150 pieces of 512 from 4 entries
// of 25000 (100000 / 512 is 195). An archive that really compressed these runs of one letter would
// break both.
QByteArray storageZip(int files, int bytesEach) {
    QList<QPair<QString, QByteArray>> list;
    for (int i = 0; i < files; ++i) list.append({QStringLiteral("mail/%1.eml").arg(i), QByteArray(bytesEach, char('a' + i % 26))});
    return FakeMailBackend::zipOf(list);
}

// A signed-in mailbox "ana@x.test" with an estimate and an archive on the server, and a save
// dialog that answers `target` (none: cancelled) and records what it was offered.
struct BackupEnv : MailSettingsEnv {
    // Comes before answer because the constructor builds the default answer from this folder's
    // path. QTemporaryDir deletes the folder when the env is destroyed.
    QTemporaryDir downloads;
    QStringList offered;
    std::optional<QString> answer;

    explicit BackupEnv(const QByteArray& zip = storageZip(3, 2000)) {
        // 48234496 is 46 * 1048576, which is why estimateOnce expects "46.0 MB".
        backend.backupPreview = QJsonObject{{"messages", 196}, {"bytes", 48234496}, {"contacts", 6}, {"events", 12}};
        backend.backupZip = zip;
        answer = target();
        // The hook captures this and reads answer when the dialog is asked for, not when the env
        // is built, so a test may still change or reset answer up to the click.
        MailDesktop::saveDialog() = [this](QWidget*, const QString& name) -> std::optional<QString> {
            offered << name;
            return answer;
        };
        // Comes after the fake's replies and the dialog hook are set, so whatever it starts
        // already finds them in place.
        startWith();
    }
    // The dialog hook points into this env and must not outlive it, or a later test would call
    // into a destroyed object.
    ~BackupEnv() { MailDesktop::resetForTest(); }
    QString target() const { return downloads.filePath(QStringLiteral("backup.zip")); }
    // download() expects exactly 1 from a page that also asks for backup/preview, so the path has
    // to match as a whole and not as a prefix.
    int backupRequests() const { return mailRequests(QStringLiteral("backup")); }

    // A backup page over a loaded controller, shown.
    std::unique_ptr<BackupPage> page(Ctl& ctl) {
        // The page is given a controller that has already loaded, and keeps being used with a
        // plain pointer to it. Declare the Ctl before the page in each test, so that the page is
        // destroyed first.
        loadCtl(ctl);
        auto p = std::make_unique<BackupPage>(&ctl);
        p->resize(760, 700);
        p->show();
        return p;
    }
};

// Also true when no backup has started, so it only proves an end if the click marked the download
// as running before returning; download() checks that. After 15 s it gives up with false, hence
// the QVERIFY around each call.
bool backupIdle(BackupPage& page) {
    return waitUntil([&page] { return !page.state().downloading(); }, 15000);
}

}  // namespace

// Calls the StorageRules functions directly, with no server or page. Qt Test pairs each slot with
// the one of the same name plus _data and runs it once per row, so the two must be renamed
// together, and QFETCH names and types must match the columns.
class MailStorageRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void archiveName_data() {
        // Tells absent settings from an empty address, which a QString column alone could not:
        // false passes nullopt and gives the word "lettra", true with "" leaves the place between
        // the two dashes empty.
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << true << "ana@x.test" << "lettra-backup-ana_x.test-2026-12-17.zip";
        // Both "+" and "@" turn into "_", while "-" and "." stay.
        QTest::newRow("plus and dash") << true << "ana+news-1@x.test" << "lettra-backup-ana_news-1_x.test-2026-12-17.zip";
        QTest::newRow("underscore kept") << true << "a_b@x.test" << "lettra-backup-a_b_x.test-2026-12-17.zip";
        QTest::newRow("no settings") << false << "" << "lettra-backup-lettra-2026-12-17.zip";
        QTest::newRow("settings without address") << true << "" << "lettra-backup--2026-12-17.zip";
        // Four characters are replaced one for one: é, the blank, Ñ and @, hence four underscores
        // in a row. Letters outside ASCII are not kept.
        QTest::newRow("accents and blanks") << true << "José Ñ@x.test" << "lettra-backup-Jos____x.test-2026-12-17.zip";
        // Dots survive but slashes do not, so the result stays a single file name and cannot lead
        // into another folder.
        QTest::newRow("slashes stay in the name") << true << "../../etc/x@y" << "lettra-backup-.._.._etc_x_y-2026-12-17.zip";
        // Replacement works on UTF-16 units: the emoji gives two underscores and "@" the third.
        QTest::newRow("emoji is two code units") << true << "a\U0001F600@x" << "lettra-backup-a___x-2026-12-17.zip";
    }
    void archiveName() {
        QFETCH(bool, loaded);
        QFETCH(QString, address);
        QFETCH(QString, name);
        // The date is an argument, so the expected names do not depend on the day of the run.
        QCOMPARE(StorageRules::archiveName(loaded ? std::optional<QString>(address) : std::nullopt, QDate(2026, 12, 17)), name);
    }

    void planName_data() {
        QTest::addColumn<QJsonValue>("plan");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        // The rows walk the fallback order: the name in the asked language, then the English name,
        // then the label, then an empty string.
        const QJsonObject all{{"name", QJsonObject{{"ja", "スタンダード"}, {"pt", "Padrão"}, {"en", "Standard"}}}, {"label", "std"}};
        QTest::newRow("in the language") << QJsonValue(all) << "pt" << "Padrão";
        QTest::newRow("japanese") << QJsonValue(all) << "ja" << "スタンダード";
        QTest::newRow("english when the language is missing")
            << QJsonValue(QJsonObject{{"name", QJsonObject{{"en", "Standard"}}}, {"label", "std"}}) << "ja" << "Standard";
        QTest::newRow("label when neither") << QJsonValue(QJsonObject{{"name", QJsonObject{{"pt", "Padrão"}}}, {"label", "std"}}) << "ja" << "std";
        QTest::newRow("label without names") << QJsonValue(QJsonObject{{"label", "std"}}) << "en" << "std";
        // A "name" that is a string is treated like no names at all, so the label is used instead
        // of "x".
        QTest::newRow("names not an object") << QJsonValue(QJsonObject{{"name", "x"}, {"label", "std"}}) << "en" << "std";
        QTest::newRow("nothing") << QJsonValue(QJsonObject{{"name", QJsonObject{}}}) << "en" << "";
        QTest::newRow("no plan") << QJsonValue() << "en" << "";
        QTest::newRow("plan not an object") << QJsonValue("gold") << "en" << "";
        // The fallback looks at whether the key is there, not at its text: an empty English name
        // is taken as it is and "std" is not reached.
        QTest::newRow("empty name counts") << QJsonValue(QJsonObject{{"name", QJsonObject{{"en", ""}}}, {"label", "std"}}) << "en" << "";
    }
    void planName() {
        QFETCH(QJsonValue, plan);
        QFETCH(QString, lang);
        QFETCH(QString, name);
        QCOMPARE(StorageRules::planName(plan, lang), name);
    }

    void sizeFigure_data() {
        QTest::addColumn<QJsonValue>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1.5 GiB") << QJsonValue(1610612736.0) << "1.5 GB";
        // Whole gigabytes lose their ".0", while megabytes below 10 keep one decimal, as in "5.0
        // MB" further down.
        QTest::newRow("2 GiB drops .0") << QJsonValue(2147483648.0) << "2 GB";
        QTest::newRow("exactly 1 GiB") << QJsonValue(1073741824.0) << "1 GB";
        // The unit is chosen before rounding: one byte short of 1073741824 is still megabytes, and
        // 1023.999999 then rounds to 1024.
        QTest::newRow("just under 1 GiB") << QJsonValue(1073741823.0) << "1024 MB";
        QTest::newRow("512 MiB") << QJsonValue(536870912.0) << "512 MB";
        QTest::newRow("exactly 10 MiB") << QJsonValue(10485760.0) << "10 MB";
        // 10380902 / 1048576 is about 9.9. Below 10 MB one decimal is shown, from 10 MB on none,
        // so this row and the one before it hold the two sides of that limit.
        QTest::newRow("just under 10 MiB") << QJsonValue(10380902.0) << "9.9 MB";
        QTest::newRow("5 MiB keeps its decimal") << QJsonValue(5242880.0) << "5.0 MB";
        QTest::newRow("half a MiB") << QJsonValue(524288.0) << "0.5 MB";
        QTest::newRow("missing") << QJsonValue() << "0.0 MB";
        // Digits sent as a string are parsed like a number; text that is no number counts as 0, as
        // the next row shows.
        QTest::newRow("as text") << QJsonValue("2147483648") << "2 GB";
        QTest::newRow("not a number") << QJsonValue("lots") << "0.0 MB";
    }
    void sizeFigure() {
        QFETCH(QJsonValue, bytes);
        QFETCH(QString, text);
        QCOMPARE(StorageRules::sizeFigure(bytes), text);
    }

    void levels_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<int>("banner");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("textKey");
        QTest::addColumn<QString>("bar");
        using B = StorageRules::Banner;
        QTest::newRow("warn") << "warn" << int(B::Warn) << "#fff3cd" << "#7a5b00" << "saas_level_warn_store" << "#f9ab00";
        // Critical shares the strip, ink and text of warn, but its bar already has the red of
        // full. Banner and bar colour are therefore two separate decisions.
        QTest::newRow("critical") << "critical" << int(B::Warn) << "#fff3cd" << "#7a5b00" << "saas_level_warn_store" << "#d93025";
        QTest::newRow("full") << "full" << int(B::Full) << "#fce8e6" << "#c5221f" << "saas_level_full_store" << "#d93025";
        QTest::newRow("ok") << "ok" << int(B::None) << "" << "" << "" << "#123456";
        QTest::newRow("empty") << "" << int(B::None) << "" << "" << "" << "#123456";
        // Levels are matched with their case, so "WARN" is an unknown level: no banner, and the
        // bar keeps the caller's colour.
        QTest::newRow("other case") << "WARN" << int(B::None) << "" << "" << "" << "#123456";
    }
    void levels() {
        QFETCH(QString, level);
        QFETCH(int, banner);
        QFETCH(QString, strip);
        QFETCH(QString, ink);
        QFETCH(QString, textKey);
        QFETCH(QString, bar);
        const auto kind = StorageRules::bannerFor(level);
        QCOMPARE(int(kind), banner);
        // The 87 must reach the banner text through the pct placeholder, which the comparison
        // below fills with the same figure.
        const QJsonObject quota{{"level", level}, {"pct", 87}};
        if (kind != StorageRules::Banner::None) {
            QCOMPARE(StorageRules::bannerStrip(kind).name(), strip);
            QCOMPARE(StorageRules::bannerInk(kind).name(), ink);
            QCOMPARE(StorageRules::bannerText(kind, quota), L::t(textKey, {{QStringLiteral("pct"), QStringLiteral("87")}}));
        } else {
            QVERIFY(StorageRules::bannerText(kind, quota).isEmpty());
        }
        // #123456 is no colour of the rules, so getting it back proves that the fallback was used.
        QCOMPARE(StorageRules::levelColor(level, QColor(QStringLiteral("#123456"))).name(), bar);
    }

    void percent_data() {
        QTest::addColumn<QJsonValue>("pct");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fill");
        QTest::newRow("whole") << QJsonValue(87) << "87" << 0.87;
        QTest::newRow("fraction as sent") << QJsonValue(87.5) << "87.5" << 0.875;
        QTest::newRow("missing") << QJsonValue() << "0" << 0.0;
        // Only the fill is limited to 0..1; the text still shows what was sent. So 130 gives "130"
        // with a full bar, and -5 gives "-5" with an empty one.
        QTest::newRow("over 100 fills the bar") << QJsonValue(130) << "130" << 1.0;
        QTest::newRow("negative") << QJsonValue(-5) << "-5" << 0.0;
        QTest::newRow("text") << QJsonValue("42") << "42" << 0.42;
    }
    void percent() {
        QFETCH(QJsonValue, pct);
        QFETCH(QString, text);
        QFETCH(double, fill);
        QJsonObject quota;
        // The null row leaves the key out altogether, so it covers an absent pct and not a null
        // one.
        if (!pct.isNull()) quota.insert("pct", pct);
        QCOMPARE(StorageRules::pctText(quota), text);
        QCOMPARE(StorageRules::fill(quota), fill);
    }

    void backupFigures_data() {
        QTest::addColumn<QJsonObject>("preview");
        QTest::addColumn<QString>("size");
        QTest::addColumn<qint64>("messages");
        QTest::newRow("figures") << QJsonObject{{"messages", 196}, {"bytes", 1536}} << "1.5 KB" << qint64(196);
        // Zero bytes reads as a dash, the same as a missing or unreadable size, and a count sent
        // as the text "12" is still read as 12.
        QTest::newRow("zero bytes") << QJsonObject{{"messages", "12"}, {"bytes", 0}} << "—" << qint64(12);
        QTest::newRow("missing") << QJsonObject{} << "—" << qint64(0);
        QTest::newRow("unreadable") << QJsonObject{{"messages", "many"}, {"bytes", "x"}} << "—" << qint64(0);
        // Counts are cut down, not rounded: 7.9 messages gives 7.
        QTest::newRow("fraction") << QJsonObject{{"messages", 7.9}, {"bytes", 1048576}} << "1.0 MB" << qint64(7);
    }
    void backupFigures() {
        QFETCH(QJsonObject, preview);
        QFETCH(QString, size);
        QFETCH(qint64, messages);
        QCOMPARE(StorageRules::sizeText(preview), size);
        QCOMPARE(StorageRules::count(preview, QStringLiteral("messages")), messages);
    }

    void progressText_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("with length") << qint64(1536) << qint64(3072) << "1.5 KB / 3.0 KB";
        QTest::newRow("no length") << qint64(1536) << qint64(-1) << "1.5 KB";
        // A total of 0 is handled like -1, as an unknown length, so the line never reads "512 B /
        // 0 B".
        QTest::newRow("zero length") << qint64(512) << qint64(0) << "512 B";
        // Unlike sizeText, which turns zero into a dash, progress shows "0 B".
        QTest::newRow("nothing yet") << qint64(0) << qint64(-1) << "0 B";
    }
    void progressText() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(StorageRules::progressText(received, total), text);
    }
};

// Drives a real page against the fake server. Each test declares the env, then the controller,
// then the page, so they are torn down in the opposite order. A click runs the dialog and marks
// the start at once; the transfer itself goes on while waitUntil waits.
class MailBackupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One estimate per opening; its figures; the archive's name offered in the save dialog.
    void estimateOnce() {
        BackupEnv env;
        // Holds the reply back long enough for the "loading" card to be seen below; an instant
        // reply could skip past it.
        env.backend.backupPreviewDelayMs = 300;
        Ctl ctl;
        // Created before the page opens, so that the estimate's own request falls within what it
        // watches.
        RepliesTaken replies(env.servers.mail());
        auto page = env.page(ctl);
        QCOMPARE(page->cardCase(), QStringLiteral("loading"));
        QVERIFY(page->button()->isEnabled());
        QVERIFY(waitUntil([&] { return page->cardCase() == QLatin1String("figures"); }, 10000));
        QCOMPARE(page->figures(), (QStringList{"196", "46.0 MB", "6", "12"}));
        // A second estimate would have been asked while the first one ran.
        QVERIFY(replies.waitAll());
        QCOMPARE(env.mailRequests(QStringLiteral("backup/preview")), 1);
        QCOMPARE(env.mailCalls(QStringLiteral("backup/preview")).first().method, QByteArray("GET"));
        page->button()->click();
        QVERIFY(backupIdle(*page));
        QCOMPARE(env.offered, QStringList{StorageRules::archiveName(QStringLiteral("ana@x.test"), QDate::currentDate())});
        // Still 1 after a whole download: saving an archive does not ask for the estimate again.
        QCOMPARE(env.mailRequests(QStringLiteral("backup/preview")), 1);
    }

    // A failed estimate says so and leaves the download available.
    void estimateFailureNeverBlocks() {
        BackupEnv env;
        env.backend.backupPreviewStatus = 500;
        Ctl ctl;
        auto page = env.page(ctl);
        QVERIFY(waitUntil([&] { return page->cardCase() == QLatin1String("failed"); }, 10000));
        QVERIFY(page->button()->isEnabled());
        page->button()->click();
        QVERIFY(backupIdle(*page));
        // QFile::size() is 0 for a file that does not exist, so this one comparison proves both
        // that the file is there and that it is complete.
        QCOMPARE(QFile(env.target()).size(), qint64(env.backend.backupZip.size()));
    }

    // With and without an announced length: the bar is determinate only with one, the line
    // shows " / total" only then; the file ends complete, owner-only, with no ".part" left, and
    // the ready bar offers the folder.
    void download_data() {
        QTest::addColumn<int>("chunkBytes");
        QTest::addColumn<bool>("determinate");
        // A chunk size of 0 sends the archive with its length announced; 4096 sends it in pieces
        // without one.
        QTest::newRow("with length") << 0 << true;
        QTest::newRow("without length") << 4096 << false;
    }
    void download() {
        QFETCH(int, chunkBytes);
        QFETCH(bool, determinate);
        BackupEnv env(storageZip(8, 6000));
        env.backend.backupChunkBytes = chunkBytes;
        // Over 48000 bytes in pieces of 4096 make about 12 pieces, so with 30 ms between them the
        // transfer runs long enough for redraws to be seen midway.
        env.backend.backupChunkMs = 30;
        Ctl ctl;
        auto page = env.page(ctl);
        // (still downloading, bar maximum, progress line) at each redraw.
        struct Seen {
            bool running;
            int maximum;
            QString line;
        };
        QList<Seen> seen;
        auto* line = page->findChild<QLabel*>(QStringLiteral("lettra-backup-progress-text"));
        QVERIFY(line);
        connect(&page->state(), &BackupState::progressed, this, [&] {
            // Values are copied at each signal, because the bar and the line will have changed by
            // the time they are checked. Reports before the first byte are left out.
            if (page->state().received() > 0) seen.append({page->state().downloading(), page->bar()->maximum(), line->text()});
        });
        page->button()->click();
        // Checked without waiting: the running mark has to be set inside click(), which is also
        // what backupIdle relies on.
        QVERIFY(page->state().downloading());
        QVERIFY(!page->button()->isEnabled());
        QCOMPARE(page->button()->text(), L::t(QStringLiteral("set_backup_prep")));
        QVERIFY(backupIdle(*page));
        QVERIFY(!seen.isEmpty());
        for (const Seen& s : seen) QVERIFY(s.line.startsWith(L::t(QStringLiteral("app_backup_downloading")) + QLatin1Char(' ')));
        if (determinate) {
            // Whole on loopback: the announced length is known from the first report on.
            QCOMPARE(seen.last().maximum, 1000);
            QVERIFY(seen.last().line.contains(QStringLiteral(" / ")));
        } else {
            // While the stream runs: a running bar and the received size alone.
            int running = 0;
            for (const Seen& s : seen) {
                // A report that arrives once the download has ended says nothing about the running
                // bar, so it is not held to these checks.
                if (!s.running) continue;
                ++running;
                // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator
                // instead of a share.
                QCOMPARE(s.maximum, 0);
                QVERIFY(!s.line.contains(QStringLiteral(" / ")));
            }
            // Without this the loop could skip all its entries and the test would pass having
            // checked nothing.
            QVERIFY(running > 0);
        }
        QFile file(env.target());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), env.backend.backupZip);
        // Masks out the owner's bits and requires that what remains is empty: neither group nor
        // others may read or write the mailbox archive.
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(!QFile::exists(env.target() + QStringLiteral(".part")));
        QCOMPARE(env.backupRequests(), 1);
        QCOMPARE(page->state().savedPath(), env.target());
        QVERIFY(page->button()->isEnabled());
        QCOMPARE(page->button()->text(), L::t(QStringLiteral("set_backup_btn")));
        const auto& bar = MailMessageBar::I().current();
        QVERIFY(bar);
        QCOMPARE(bar->text, L::t(QStringLiteral("app_backup_ready")));
        QVERIFY(!bar->error);
        QVERIFY(!bar->actionLabel.isEmpty());
    }

    // A stream cut off (with or without its length) or refused leaves neither the file nor its
    // ".part", and says why; the page can try again.
    void failedDownloadLeavesNothing_data() {
        QTest::addColumn<int>("chunkBytes");
        // The cut at 20000 falls inside an archive of more than 48000 bytes, in the fifth piece
        // when pieces are 4096 long. In the refused row -1 stands for no cut, and 0 in the other
        // rows for no forced status.
        QTest::addColumn<int>("cutAt");
        QTest::addColumn<int>("status");
        QTest::newRow("cut with length") << 0 << 20000 << 0;
        QTest::newRow("cut without length") << 4096 << 20000 << 0;
        QTest::newRow("refused") << 0 << -1 << 500;
    }
    void failedDownloadLeavesNothing() {
        QFETCH(int, chunkBytes);
        QFETCH(int, cutAt);
        QFETCH(int, status);
        BackupEnv env(storageZip(8, 6000));
        env.backend.backupChunkBytes = chunkBytes;
        env.backend.backupChunkMs = 10;
        env.backend.backupCutAt = cutAt;
        env.backend.backupStatus = status;
        // A file of an earlier day under the chosen name is replaced only by a complete archive.
        {
            QFile old(env.target());
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("older archive");
        }
        Ctl ctl;
        auto page = env.page(ctl);
        page->button()->click();
        QVERIFY(backupIdle(*page));
        QFile old(env.target());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older archive"));
        QVERIFY(!QFile::exists(env.target() + QStringLiteral(".part")));
        const auto& bar = MailMessageBar::I().current();
        QVERIFY(bar);
        QVERIFY(bar->error);
        // The two failures must read differently: a refusal shows the text for its HTTP status,
        // while a stream cut after it began counts as a lost connection.
        QCOMPARE(bar->text, status ? errText(std::make_exception_ptr(ApiError(status, QStringLiteral("http_500")))) : L::t(QStringLiteral("app_offline")));
        QVERIFY(page->button()->isEnabled());
        QVERIFY(page->state().savedPath().isEmpty());
    }

    // A place that cannot be written says so (not "no connection") and asks the server nothing.
    void unwritablePlace() {
        BackupEnv env;
        {
            // A plain file stands where the path needs a folder, so opening the target fails
            // whatever rights the user running the tests has.
            QFile blocker(env.downloads.filePath(QStringLiteral("not-a-folder")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        env.answer = env.downloads.filePath(QStringLiteral("not-a-folder/backup.zip"));
        Ctl ctl;
        auto page = env.page(ctl);
        page->button()->click();
        QVERIFY(backupIdle(*page));
        // Zero requests means that the destination is tried before the server is asked, so no
        // archive is prepared for a place that cannot take it.
        QCOMPARE(env.backupRequests(), 0);
        const auto& bar = MailMessageBar::I().current();
        QVERIFY(bar);
        QVERIFY(bar->error);
        QVERIFY(bar->text != L::t(QStringLiteral("app_offline")));
        // The message has to name the place, so the user can tell which path failed.
        QVERIFY(bar->text.contains(QStringLiteral("not-a-folder")));
        QVERIFY(page->button()->isEnabled());
    }

    // A cancelled save dialog sends nothing and starts nothing.
    void cancelledDialogSendsNothing() {
        BackupEnv env;
        // An empty optional is what the hook returns for a cancelled dialog.
        env.answer.reset();
        Ctl ctl;
        auto page = env.page(ctl);
        page->button()->click();
        // The dialog answers at once, and a backup is marked as running before it sends.
        QVERIFY(!page->state().downloading());
        QCOMPARE(env.offered.size(), 1);
        QCOMPARE(env.backupRequests(), 0);
        QVERIFY(!MailMessageBar::I().current());
        // Looks at the whole folder and not just the target, so a stray ".part" would be caught
        // too.
        QVERIFY(QDir(env.downloads.path()).entryList(QDir::Files).isEmpty());
    }

    // Leaving the page lets the transfer finish into the chosen file; nothing is shown.
    void pageClosedMidDownload() {
        BackupEnv env(storageZip(8, 6000));
        env.backend.backupChunkBytes = 4096;
        env.backend.backupChunkMs = 40;
        Ctl ctl;
        auto page = env.page(ctl);
        page->button()->click();
        // Waits for the first bytes, so that the page is closed during the transfer and not before
        // it.
        QVERIFY(waitUntil([&] { return page->state().received() > 0; }, 10000));
        // Destroys only the page; the controller and the env live on. The transfer must therefore
        // not belong to the page, and from here on the file on disk is the only thing left to
        // watch.
        page.reset();
        QVERIFY(waitUntil([&] { return QFile(env.target()).size() == env.backend.backupZip.size(); }, 15000));
        QVERIFY(!QFile::exists(env.target() + QStringLiteral(".part")));
        QVERIFY(!MailMessageBar::I().current());
    }

    // Progress redraws are throttled: many small pieces give far fewer redraws.
    void progressThrottled() {
        BackupEnv env(storageZip(4, 25000));
        env.backend.backupChunkBytes = 512;
        env.backend.backupChunkMs = 4;
        Ctl ctl;
        auto page = env.page(ctl);
        int redraws = 0;
        connect(&page->state(), &BackupState::progressed, this, [&redraws] { ++redraws; });
        page->button()->click();
        QVERIFY(backupIdle(*page));
        const int pieces = int(env.backend.backupZip.size() / 512);
        // Guards the premise: with few pieces, the limit of half as many redraws would say little
        // about throttling.
        QVERIFY2(pieces > 150, qPrintable(QString::number(pieces)));
        // The lower bound catches throttling that swallows nearly all reports, the upper one a
        // redraw for each piece. With 195 pieces, between 2 and 96 redraws pass.
        QVERIFY2(redraws >= 2 && redraws < pieces / 2, qPrintable(QStringLiteral("%1 redraws for %2 pieces").arg(redraws).arg(pieces)));
    }

    // The receive time-out counts silence between pieces, not the length of the transfer.
    void receiveTimeoutCountsSilence_data() {
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<bool>("completes");
        QTest::newRow("steady pieces, long transfer") << 80 << true;
        QTest::newRow("a stall longer than the time-out") << 900 << false;
    }
    void receiveTimeoutCountsSilence() {
        QFETCH(int, gapMs);
        QFETCH(bool, completes);
        BackupEnv env(storageZip(2, 4000));
        // Above 8000 bytes in pieces of 400 give over 20 gaps of 80 ms, some 1.6 s in total with
        // no gap near the limit. Pieces of 4000 leave few gaps, but each lasts 900 ms.
        env.backend.backupChunkBytes = completes ? 400 : 4000;
        env.backend.backupChunkMs = gapMs;
        // The last value is the receive time-out the rows are built around: 400 ms lies well above
        // the 80 ms gap and well below the 900 ms one. Change it only together with the rows.
        env.state().api().client().setTimeouts({15000, 120000, 400});
        Ctl ctl;
        auto page = env.page(ctl);
        QElapsedTimer took;
        took.start();
        page->button()->click();
        QVERIFY(backupIdle(*page));
        QCOMPARE(QFile::exists(env.target()), completes);
        QVERIFY(!QFile::exists(env.target() + QStringLiteral(".part")));
        // 800 ms is twice the time-out, so a limit on the whole transfer would have ended it.
        // Without this check a quick transfer would pass and prove nothing.
        if (completes) QVERIFY2(took.elapsed() > 800, "the transfer outlasted the time-out");
    }
};

// Both classes have to be registered here to be run. The .moc include after them is needed because
// they are Q_OBJECT classes defined in a .cpp file; it has to stay below their definitions.
QUILTA_TEST(MailStorageRulesTest)
QUILTA_TEST(MailBackupTest)
#include "test_mail_storage.moc"
