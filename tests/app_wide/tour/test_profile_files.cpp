// The profile keeps to its owner: the assembled application, started in a profile folder of its
// own under the common umask 022, signs in, opens a conversation with pictures and videos, sends a
// file, views a story, opens a mail and the map, and then no folder or file of the profile may be
// readable, writable or searchable by the group or by others.
#include "app_wide/tour/tour_world.h"

#include "chat/engine/message_sender.h"
#include "core/base/fire_and_forget.h"
#include "core/store/db.h"
#include "platform/app_paths.h"
#include "platform/app_profile.h"
#include "platform/prefs.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/home/lists/home_list_models.h"
#include "support/run_task.h"
#include "support/test_registry.h"

#include <QtCore/QDirIterator>
#include <QtCore/QTemporaryDir>

#include <sys/stat.h>

using namespace quilta;
using namespace quilta::test;

namespace {

constexpr qint64 kMediaLibrary = 204;  // the demo's group with pictures and videos

// Every folder and file under `root` (itself included, links not followed) that the group or
// others may use, as "<mode> <path>".
QStringList openToOthers(const QString& root) {
    QStringList out;
    const auto check = [&out](const QString& path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;
        if (S_ISLNK(st.st_mode)) return;
        if (st.st_mode & 077) out << QStringLiteral("%1 %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(path);
    };
    check(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) check(it.next());
    return out;
}

int filesUnder(const QString& dir) {
    int n = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

}  // namespace

class ProfileFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir temp_;
    QString profile_;
    mode_t umask_ = 0;
    std::unique_ptr<TourWorld> world_;

    TourWorld& w() { return *world_; }

    void openRail(const QString& entry, const QString& page) {
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        NavEntry* e = w().shell()->rail()->entry(entry);
        QVERIFY2(e, qPrintable(entry));
        TourWorld::click(e);
        QVERIFY2(waitFor([&] { return w().shownPage() == page; }), qPrintable(page));
    }

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        umask_ = ::umask(022);  // what most desktops start programs with
        profile_ = temp_.filePath(QStringLiteral("profile"));
        qputenv(AppProfile::kEnvVar, QFile::encodeName(profile_));
        // The preferences and the database where the application keeps them, in the profile.
        world_ = std::make_unique<TourWorld>([] {
            Prefs::resetForTest();
            LocalDb::resetForTest();
        });
        QVERIFY(w().ok());
        QVERIFY2(w().signIn(), "signing in did not reach the home");
    }

    void cleanupTestCase() {
        world_.reset();
        qunsetenv(AppProfile::kEnvVar);
        ::umask(umask_);
    }

    void filesStayWithTheirOwner() {
        HomeShell* shell = w().shell();
        QVERIFY(shell);
        QCOMPARE(AppPaths::dataDir(), profile_ + QStringLiteral("/data"));

        // A conversation with pictures and videos: the picture caches fill.
        TourWorld::click(shell->rail()->entry(QStringLiteral("rail-chats")));
        QVERIFY(waitFor([shell] { return shell->tab() == HomeTab::chats; }));
        QVERIFY(TourWorld::clickChatRow(shell, kMediaLibrary));
        QVERIFY(waitFor([&] {
            for (ChatRoomScreen* r : w().window()->findChildren<ChatRoomScreen*>())
                if (r->isVisible() && r->conversationId() == kMediaLibrary && r->listModel()->rowCount() > 0) return true;
            return false;
        }));
        const QString images = AppPaths::cacheDir() + QStringLiteral("/images");
        QVERIFY2(waitFor([&] { return filesUnder(images) > 0; }), "no picture reached the cache");

        // A file sent from a folder of the user's, readable by everyone there.
        const QString source = temp_.filePath(QStringLiteral("notes.txt"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the minutes of Monday\n");
        }
        QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        const std::optional<QString> sent =
            runTask(ChatController::I().sender().sendAttachment(kMediaLibrary, source, QStringLiteral("notes.txt")));
        QVERIFY2(sent, "the file was refused");
        QVERIFY(QDir(AppPaths::dataDir() + QStringLiteral("/outbox")).exists());
        QStringList open = openToOthers(profile_);
        QVERIFY2(open.isEmpty(), qPrintable(QStringLiteral("readable by others:\n") + open.join(QLatin1Char('\n'))));

        // A story seen in the viewer: the story cache fills.
        QVERIFY2(w().settle(), qPrintable(w().openThings()));
        TourWorld::click(shell->rail()->entry(QStringLiteral("stories-rail")));
        QVERIFY(waitFor([shell] { return shell->tab() == HomeTab::status; }));
        QWidget* stories = shell->listFor(HomeTab::status);
        QWidget* story = nullptr;
        QVERIFY(waitFor([&] {
            for (QWidget* c : stories->findChildren<QWidget*>())
                if (c->isVisible() && c->objectName().startsWith(QLatin1String("story-")) && c->objectName().mid(6).toLongLong() > 0) story = c;
            return story != nullptr;
        }));
        TourWorld::click(story);
        QVERIFY2(waitFor([&] { return filesUnder(AppPaths::cacheDir() + QStringLiteral("/quilta_stories")) > 0; }),
                 "the story's picture was not kept");
        w().pressEscape();

        // A mail opened: the mail module keeps its lists and the mail.
        openRail(QStringLiteral("rail-mail"), QStringLiteral("screen:lettra"));
        QWidget* mail = w().shownView();
        QAbstractItemView* mails = nullptr;
        QVERIFY(waitFor([&] {
            const QList<QAbstractItemView*> filled = TourWorld::filledLists(mail);
            mails = filled.isEmpty() ? nullptr : filled.first();
            return mails != nullptr;
        }));
        const QModelIndex first = mails->model()->index(0, 0);
        QTest::mouseClick(mails->viewport(), Qt::LeftButton, {}, mails->visualRect(first).center());
        QVERIFY(waitFor([&] {
            for (QWidget* c : mail->findChildren<QWidget*>())
                if (c->isVisible() && QLatin1String(c->metaObject()->className()) == QLatin1String("lettra::ReaderScreen")) return true;
            return false;
        }));
        QVERIFY2(waitFor([&] { return filesUnder(AppPaths::dataDir() + QStringLiteral("/lettra_json_cache")) > 0; }),
                 "the mail module kept nothing");

        // The map of the team's location: its tiles.
        openRail(QStringLiteral("rail-team_location"), QStringLiteral("screen:team_location"));
        pumpEvents(20);

        QVERIFY(QFileInfo::exists(AppPaths::configDir() + QStringLiteral("/prefs.ini")));
        QVERIFY(QFileInfo::exists(AppPaths::databaseDir() + QStringLiteral("/quilta.db")));
        open = openToOthers(profile_);
        QVERIFY2(open.isEmpty(), qPrintable(QStringLiteral("readable by others:\n") + open.join(QLatin1Char('\n'))));
    }
};

QUILTA_TEST(ProfileFilesTest)
#include "test_profile_files.moc"
