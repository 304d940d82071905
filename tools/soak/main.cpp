// quilta-soak: kills and restarts the chat engine under a faulty server and checks that no
// message is lost, sent twice or damaged, and how fast the realtime channel comes back.
//
//   quilta-soak [--kills N] [--drops N] [--seed N] [--folder PATH] [--reconnect-limit-ms N]
//               [--reconnect-delay-ms N] [--quiet]
//   quilta-soak --child [--seed N] [--first-seq N] [--drain] [--big-file-first]   (started by the parent)
#include "soak.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool child = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--child") == 0) child = true;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    std::unique_ptr<QCoreApplication> app;
    if (child) app = std::make_unique<QGuiApplication>(argc, argv);
    else app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quilta-soak"));
    QCoreApplication::setApplicationName(QStringLiteral("quilta"));

    const QStringList args = QCoreApplication::arguments();
    auto value = [&args](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
    };
    const quint32 seed = value("--seed", QString::number(QDateTime::currentMSecsSinceEpoch() % 1000000)).toUInt();

    if (child) {
        quilta::soak::ChildOptions o;
        o.seed = seed;
        o.firstSeq = value("--first-seq", QStringLiteral("1")).toLongLong();
        o.drain = args.contains(QStringLiteral("--drain"));
        o.bigFileFirst = args.contains(QStringLiteral("--big-file-first"));
        o.reconnectDelayMs = value("--reconnect-delay-ms", QStringLiteral("0")).toLongLong();
        return quilta::soak::runChild(o);
    }
    quilta::soak::ParentOptions o;
    o.seed = seed;
    o.kills = value("--kills", QStringLiteral("30")).toInt();
    o.drops = value("--drops", QStringLiteral("20")).toInt();
    o.folder = value("--folder", QString());
    o.quiet = args.contains(QStringLiteral("--quiet"));
    o.reconnectLimitMs = value("--reconnect-limit-ms", QStringLiteral("0")).toLongLong();
    o.reconnectDelayMs = value("--reconnect-delay-ms", QStringLiteral("0")).toLongLong();
    std::printf("soak: seed %u, %d kills, %d drop cycles\n", seed, o.kills, o.drops);
    std::fflush(stdout);
    return quilta::soak::runParent(o, QCoreApplication::applicationFilePath());
}
