// quilta-soak: kills and restarts the chat engine under a faulty server and checks that no
// message is lost, sent twice or damaged, and how fast the realtime channel comes back.
//
//   quilta-soak [--kills N] [--drops N] [--seed N] [--folder PATH] [--reconnect-limit-ms N]
//               [--reconnect-delay-ms N] [--quiet]
//   quilta-soak --child [--seed N] [--first-seq N] [--drain] [--big-file-first]   (started by the parent)
#include "sanitizer_defaults.h"
#include "soak.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

// Runs one executable in two roles, chosen by whether --child is among the arguments. Both roles
// share the option table, the number checks, the seed and the reconnect delay; after that the
// child branch hands its options to runChild and returns, while the parent goes on to read its
// counts and limit, prints the seed and calls runParent. Bad usage found here ends with exit code
// 2 before either role starts; otherwise the exit code is what the role's function returns.
int main(int argc, char** argv) {
    bool child = false;
    // The role is read from the raw arguments because it decides which application object to
    // build, and cli.process below already needs that object.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--child") == 0) child = true;
    // Qt reads this variable while QGuiApplication is constructed, so it has to be set before
    // that; a value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    std::unique_ptr<QCoreApplication> app;
    if (child) app = std::make_unique<QGuiApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quilta-soak"));
    QCoreApplication::setApplicationName(QStringLiteral("quilta"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Kills and restarts the chat engine under a faulty server and checks that no message is lost, "
        "sent twice or damaged, and how fast the realtime channel comes back."));
    cli.addHelpOption();
    // The fallback is what cli.value() returns when the option is absent, so whole() can parse
    // such options without asking isSet. The seed's fallback is empty, which whole() would reject,
    // hence the isSet test before its call.
    const auto number = [](const char* name, const char* help, const char* fallback) -> QCommandLineOption {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("N"),
                                  QString::fromLatin1(fallback));
    };
    const QCommandLineOption kills = number("kills", "How many times the engine is killed (default 30).", "30");
    const QCommandLineOption drops = number("drops", "Drop-and-return cycles of the realtime channel (default 20).", "20");
    const QCommandLineOption seedOption = number("seed", "Seed of the random choices, to replay a run.", "");
    const QCommandLineOption folder(QStringLiteral("folder"), QStringLiteral("Keep the run's data in PATH."), QStringLiteral("PATH"));
    const QCommandLineOption limit = number("reconnect-limit-ms", "Fail when the channel's p95 return passes N ms (0: from the retry).", "0");
    const QCommandLineOption delay = number("reconnect-delay-ms", "The children reopen a dropped channel after N ms (0: the product's delay).", "0");
    const QCommandLineOption quiet(QStringLiteral("quiet"), QStringLiteral("Print only the summary."));
    // Used by the parent when it starts a child.
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("Run as the engine child (started by the soak itself)."));
    const QCommandLineOption firstSeq = number("first-seq", "Child: the first message number to send.", "1");
    const QCommandLineOption drain(QStringLiteral("drain"), QStringLiteral("Child: only empty the outbox, then stop."));
    const QCommandLineOption bigFile(QStringLiteral("big-file-first"), QStringLiteral("Child: send a chunked file first."));
    cli.addOptions({kills, drops, seedOption, folder, limit, delay, quiet, childOption, firstSeq, drain, bigFile});
    cli.process(*app);  // --help prints the usage; an unknown option ends with its one-line message
    if (!cli.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "quilta-soak: unexpected argument '%s' (try --help)\n", qPrintable(cli.positionalArguments().first()));
        return 2;
    }
    // Writes *out even when it returns false (0 for "abc", -5 for "-5"), so a caller has to stop
    // on false and not use the value.
    const auto whole = [&cli](const QCommandLineOption& option, qint64* out) -> bool {
        bool ok = false;
        *out = cli.value(option).toLongLong(&ok);
        if (ok && *out >= 0) return true;
        std::fprintf(stderr, "quilta-soak: --%s needs a whole number, not '%s'\n", qPrintable(option.names().first()),
                     qPrintable(cli.value(option)));
        return false;
    };

    // Without --seed the clock gives one from 0 to 999999: 1700000123456 ms becomes 123456.
    qint64 seed = QDateTime::currentMSecsSinceEpoch() % 1000000;
    if (cli.isSet(seedOption) && !whole(seedOption, &seed)) return 2;
    qint64 delayMs = 0;
    if (!whole(delay, &delayMs)) return 2;

    // Returns before the parent's banner is printed, since the child's stdout carries the event
    // lines that the parent reads.
    if (child) {
        quilta::soak::ChildOptions o;
        o.seed = quint32(seed);
        qint64 first = 1;
        if (!whole(firstSeq, &first)) return 2;
        o.firstSeq = first;
        o.drain = cli.isSet(drain);
        o.bigFileFirst = cli.isSet(bigFile);
        o.reconnectDelayMs = delayMs;
        return quilta::soak::runChild(o);
    }
    quilta::soak::ParentOptions o;
    o.seed = quint32(seed);
    qint64 killCount = 0, dropCount = 0, limitMs = 0;
    // Stops at the first bad value, so one message is printed per run.
    if (!whole(kills, &killCount) || !whole(drops, &dropCount) || !whole(limit, &limitMs)) return 2;
    o.kills = int(killCount);
    o.drops = int(dropCount);
    o.folder = cli.value(folder);
    o.quiet = cli.isSet(quiet);
    o.reconnectLimitMs = limitMs;
    o.reconnectDelayMs = delayMs;
    std::printf("soak: seed %u, %d kills, %d drop cycles\n", o.seed, o.kills, o.drops);
    // Redirected stdout is block buffered; flushing now keeps the seed in the log even if the run
    // dies later.
    std::fflush(stdout);
    return quilta::soak::runParent(o, QCoreApplication::applicationFilePath());
}
