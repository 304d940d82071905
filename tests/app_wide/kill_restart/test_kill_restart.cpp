// Killed mid-action and started again: a child process runs the real mail module or stories
// store against the fake servers of this process, is ended with SIGKILL at the moment that
// matters and started again on the same folder. After the restart a mail killed inside its undo
// window is sent with its attachment, or, cut off during its upload, kept whole with a "not sent"
// notice; a story killed while the server was down is posted exactly once when it is back.
//
// One program, two roles: without `--child` it runs these tests; with it, the child
// (kill_child.h).
#include "kill_child.h"
#include "sanitizer_defaults.h"

#include "core/net/api_test_env.h"
#include "mail/l10n/l.h"
#include "support/fake_chat_stories.h"
#include "support/fake_mail_backend.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::killtest;

namespace {

// One run of the child: its stdout lines as they come.
class ChildRun {
public:
    ChildRun(const QString& role, const QString& folder, const QString& file = {}) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine()) lines_.append(QString::fromUtf8(process_.readLine()).trimmed());
        });
        QStringList args{QStringLiteral("--child"), role, QStringLiteral("--folder"), folder};
        if (!file.isEmpty()) args << QStringLiteral("--file") << file;
        process_.start(QCoreApplication::applicationFilePath(), args);
    }
    ~ChildRun() { kill(); }

    // SIGKILL: no goodbye, no flush, no destructor.
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }
    bool waitLine(const QString& line, int timeoutMs = 30000) {
        return waitUntil([&] { return lines_.contains(line) || process_.state() == QProcess::NotRunning; }, timeoutMs) && lines_.contains(line);
    }
    bool waitPrefix(const QString& prefix, int timeoutMs = 30000) {
        return waitUntil([&] { return !withPrefix(prefix).isEmpty() || process_.state() == QProcess::NotRunning; }, timeoutMs) &&
               !withPrefix(prefix).isEmpty();
    }
    QStringList withPrefix(const QString& prefix) const {
        QStringList out;
        for (const QString& l : lines_)
            if (l.startsWith(prefix)) out.append(l);
        return out;
    }
    const QStringList& lines() const { return lines_; }

private:
    QProcess process_;
    QStringList lines_;
};

struct KillWorld {
    ApiTestEnv api;
    FakeMailBackend mail;
    FakeChatStories stories;
    QString folder;

    KillWorld() {
        folder = api.dir.filePath(QStringLiteral("profile"));
        QDir().mkpath(folder);
        mail.install(api.servers.mail());
        mail.installTicketRoute(api.servers.dorvex());
        QJsonObject doc{{QStringLiteral("accounts"),
                         QJsonArray{QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@x.test")},
                                                {QStringLiteral("displayName"), QStringLiteral("Ana")},
                                                {QStringLiteral("messages"), QJsonArray{}}}}}};
        mail.load(doc);
        stories.install(api.servers.chat());
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = api.dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        return path;
    }
    QList<RecordedRequest> sends() const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& r : const_cast<FakeServers&>(api.servers).mail().requests())
            if (r.path == QLatin1String("/api/mobile/v1/send")) out.append(r);
        return out;
    }
};

const QByteArray kPdf("%PDF-1.4 the plan, page 1 of 1");

}  // namespace

class KillRestartTest : public QObject {
    Q_OBJECT
private slots:
    void mailKilledInsideTheUndoWindowIsSentAfterTheRestart() {
        KillWorld w;
        const QString pdf = w.writeFile(QStringLiteral("picked.pdf"), kPdf);
        {
            ChildRun run(QStringLiteral("mail-send"), w.folder, pdf);
            QVERIFY2(run.waitLine(QStringLiteral("kept 1")), qPrintable(run.lines().join(QLatin1Char('|'))));
            run.kill();  // well inside the 6 s
        }
        QCOMPARE(w.sends().size(), 0);
        QFile::remove(pdf);  // the picked file went with its temporary folder
        ChildRun again(QStringLiteral("mail-resume"), w.folder);
        QVERIFY2(again.waitLine(QStringLiteral("outbox w")), qPrintable(again.lines().join(QLatin1Char('|'))));
        // The rest of the undo window, then the mail goes, once, with its file.
        QVERIFY2(again.waitLine(QStringLiteral("outbox -")), qPrintable(again.lines().join(QLatin1Char('|'))));
        QCOMPARE(w.sends().size(), 1);
        const RecordedRequest sent = w.sends().first();
        QCOMPARE(sent.formValue(QStringLiteral("to")), kTo);
        QCOMPARE(sent.formValue(QStringLiteral("subject")), kSubject);
        QCOMPARE(sent.files.size(), 1);
        QCOMPARE(sent.files.first().fileName, kFileName);
        QCOMPARE(sent.files.first().data, kPdf);
        QCOMPARE(w.mail.mailsIn(QStringLiteral("INBOX.Sent")).size(), 1);
        again.kill();
        // A third start has nothing left to send.
        ChildRun third(QStringLiteral("mail-resume"), w.folder);
        QVERIFY(third.waitLine(QStringLiteral("outbox -")));
        QCOMPARE(w.sends().size(), 1);
    }

    void mailCutOffDuringItsUploadIsKeptWholeWithANotice() {
        KillWorld w;
        const QString pdf = w.writeFile(QStringLiteral("picked.pdf"), kPdf);
        // The server takes the upload in and never answers: killed while it waits.
        w.api.servers.mail().on(Route::post(QStringLiteral("api/mobile/v1/send")), Reply::hang());
        {
            ChildRun run(QStringLiteral("mail-send"), w.folder, pdf);
            QVERIFY(run.waitLine(QStringLiteral("kept 1")));
            QVERIFY(waitUntil([&w] { return w.sends().size() == 1; }, 30000));
            run.kill();
        }
        QFile::remove(pdf);
        w.mail.install(w.api.servers.mail());  // the server answers again
        ChildRun again(QStringLiteral("mail-resume"), w.folder);
        // Not sent twice: kept, said plainly, and whole when opened.
        const QString notice = QStringLiteral("bar ") + lettra::L::t(QStringLiteral("kit_not_sent"), {{QStringLiteral("s"), kSubject}});
        QVERIFY2(again.waitLine(notice), qPrintable(again.lines().join(QLatin1Char('|'))));
        QVERIFY(again.waitLine(QStringLiteral("outbox f")));
        QCOMPARE(w.sends().size(), 1);
        QCOMPARE(w.mail.sends(), 0);
        QDir box(w.folder + QStringLiteral("/mail-outbox"));
        QStringList kept;
        QDirIterator it(box.path(), {QStringLiteral("*plan.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) kept.append(it.next());
        QCOMPARE(kept.size(), 1);
        QFile copy(kept.first());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), kPdf);
    }

    void storyKilledWhileTheServerIsDownIsPostedOnceWhenItIsBack() {
        KillWorld w;
        const QByteArray photo = smallJpeg();
        const QString file = w.writeFile(QStringLiteral("picked.jpg"), photo);
        // The server is down: every upload ends without an answer.
        w.api.servers.chat().on(Route::chatAction(QStringLiteral("story_create")), Reply::drop());
        {
            ChildRun run(QStringLiteral("story-post"), w.folder, file);
            QVERIFY2(run.waitLine(QStringLiteral("story failed")), qPrintable(run.lines().join(QLatin1Char('|'))));
            run.kill();
        }
        QFile::remove(file);
        QCOMPARE(w.stories.created.size(), 0);
        w.stories.install(w.api.servers.chat());  // back
        {
            ChildRun again(QStringLiteral("story-start"), w.folder);
            QVERIFY2(again.waitLine(QStringLiteral("story posted")), qPrintable(again.lines().join(QLatin1Char('|'))));
            QCOMPARE(w.stories.created.size(), 1);
            QCOMPARE(w.stories.created.first().fileName, kStoryFileName);
            QCOMPARE(w.stories.created.first().fileData, photo);
            again.kill();
        }
        const Route feed = Route::chatAction(QStringLiteral("stories_feed"));
        const int feeds = w.api.servers.chat().requestCount(feed);
        ChildRun third(QStringLiteral("story-start"), w.folder);
        QVERIFY(third.waitLine(QStringLiteral("outbox 0")));
        // Its first feed answered: nothing was left to post.
        QVERIFY(waitUntil([&] { return w.api.servers.chat().requestCount(feed) > feeds; }, 30000));
        QCOMPARE(w.stories.created.size(), 1);
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const auto value = [&args](const QString& flag) -> QString {
        const qsizetype i = args.indexOf(flag);
        return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
    };
    if (args.contains(QStringLiteral("--child"))) {
        QCoreApplication::setApplicationName(QStringLiteral("quilta-kill-child"));
        return runChild(value(QStringLiteral("--child")), value(QStringLiteral("--folder")), value(QStringLiteral("--file")));
    }
    QCoreApplication::setApplicationName(QStringLiteral("quilta-kill-tests-%1").arg(QCoreApplication::applicationPid()));
    KillRestartTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "test_kill_restart.moc"
