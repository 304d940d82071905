// quilta-devserver: runs the chat, realtime, business, card, mail and update servers on
// loopback with a demo workspace, for trying the app locally (scripts/run starts it).
//
//   quilta-devserver [--env-file PATH] [--port-base N] [--demo FILE] [--mail-free] [--state-dir DIR] [--reset]
#include "sanitizer_defaults.h"
#include "demo_history.h"
#include "demo_server.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QSocketNotifier>
#include <QtGui/QGuiApplication>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using quilta::devserver::DemoServer;
using quilta::devserver::DemoWorkspace;

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// SIGTERM and SIGINT end the event loop, so the server stops cleanly (and writes its kept state):
// the handler only writes a byte, which the event loop reads.
int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe[0], &byte, 1);
}

void stopOnSignals(QCoreApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stopPipe) != 0) return;
    auto* notifier = new QSocketNotifier(stopPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        say(QStringLiteral("quilta-devserver stopping"));
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // The demo pictures and documents are drawn with text, which needs a GUI application (and
    // its fonts); no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quilta-devserver"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Local demo servers for QUILTA."));
    cli.addHelpOption();
    const QCommandLineOption envFile(QStringLiteral("env-file"),
                                     QStringLiteral("After listening, write QUILTA_*_URL=... lines to PATH."),
                                     QStringLiteral("PATH"));
    const QCommandLineOption portBase(QStringLiteral("port-base"),
                                      QStringLiteral("Fixed ports N (chat), N+1 (realtime), N+2 (business), "
                                                     "N+3 (card), N+4 (mail), N+5 (update feed), N+6 (map tiles), N+7 (position feed); "
                                                     "free ports when absent."),
                                      QStringLiteral("N"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Demo workspace JSON to load instead of the built-in one."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption officePeople(QStringLiteral("office-people"),
                                          QStringLiteral("Colleagues of the demo office (default 60; try 200 or 500)."),
                                          QStringLiteral("N"), QStringLiteral("60"));
    const QCommandLineOption mailFree(QStringLiteral("mail-free"),
                                      QStringLiteral("The demo mailbox is a free account reading external mailboxes."));
    const QCommandLineOption stateDir(QStringLiteral("state-dir"),
                                      QStringLiteral("Keep the demo's state (sign-ins, accounts, conversations) in DIR between runs "
                                                     "(default: $QUILTA_DEVSERVER_STATE_DIR; none: nothing is kept)."),
                                      QStringLiteral("DIR"), qEnvironmentVariable("QUILTA_DEVSERVER_STATE_DIR"));
    const QCommandLineOption reset(QStringLiteral("reset"), QStringLiteral("Forget the state kept in the state folder and start afresh."));
    cli.addOptions({envFile, portBase, demo, officePeople, mailFree, stateDir, reset});
    cli.process(app);
    if (cli.isSet(mailFree)) qputenv("QUILTA_DEMO_MAIL_FREE", "1");

    quint16 base = 0;
    if (cli.isSet(portBase)) {
        bool ok = false;
        const uint n = cli.value(portBase).toUInt(&ok);
        if (!ok || n < 1024 || n > 65535 - 7) {
            say(QStringLiteral("--port-base needs a number from 1024 to 65528"));
            return 2;
        }
        base = quint16(n);
    }

    QFile source(cli.isSet(demo) ? cli.value(demo) : QStringLiteral(":/demo/workspace.json"));
    if (!source.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("cannot read the demo workspace %1: %2").arg(source.fileName(), source.errorString()));
        return 2;
    }
    QString error;
    // the built-in workspace gets long histories in some of its conversations
    const QByteArray document = cli.isSet(demo) ? source.readAll() : quilta::devserver::withDemoHistory(source.readAll());
    std::optional<DemoWorkspace> workspace = DemoWorkspace::load(document, &error);
    if (!workspace) {
        say(error);
        return 2;
    }

    DemoServer server(std::move(*workspace), base);
    if (!server.ok()) {
        say(QStringLiteral("could not listen on %1").arg(server.listenFailure()));
        // Linux hands ports of this range to outgoing connections at random, so a fixed port
        // there may be taken by any program's connection at that moment.
        if (base != 0 && base + 7 >= 32768 && base <= 60999)
            say(QStringLiteral("port base %1 lies in the system's ephemeral range 32768-60999, where any connection may be "
                               "holding a port; choose a base outside it, for example --port-base 20000")
                    .arg(base));
        else if (base != 0)
            say(QStringLiteral("another program is using that port; choose another --port-base"));
        return 1;
    }
    server.setOfficePeople(cli.value(officePeople).toInt());
    const QString keptIn = cli.value(stateDir);
    if (!keptIn.isEmpty()) server.keepStateIn(keptIn, cli.isSet(reset));
    else if (cli.isSet(reset)) say(QStringLiteral("--reset without a state folder: nothing is kept anyway"));
    stopOnSignals(app);
    const QByteArray env = server.envFileText();
    if (cli.isSet(envFile)) {
        // Written in one go (temporary file, then renamed), so a reader never sees half of it.
        QSaveFile out(cli.value(envFile));
        if (!out.open(QIODevice::WriteOnly) || out.write(env) != env.size() || !out.commit()) {
            say(QStringLiteral("cannot write %1").arg(cli.value(envFile)));
            return 1;
        }
    }
    say(QStringLiteral("quilta-devserver listening:"));
    say(QString::fromUtf8(env).trimmed());
    say(QStringLiteral("realtime: %1").arg(server.servers().realtimeUrl().toString()));
    say(QStringLiteral("sign in as demo@quilta.test (password: see tools/devserver/demo/workspace.json)"));
    return app.exec();
}
