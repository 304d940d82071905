/*
 * Sorts command line words into help, the known flag, errors and the rest, and supplies the help
 * text. Help is looked for in two places: asksForHelp() reads the raw argv, which still has the
 * program name at index 0, and checkCommandLine() reads a list without it. Neither prints or
 * exits; the caller acts on the result.
 */
#include "command_line.h"

#include "autostart_entry.h"

#include <cstring>

namespace host {

CommandLineCheck checkCommandLine(const QStringList& arguments) {
    CommandLineCheck check;
    // The scan goes on after an error, so "-x --help -y" yields help together with the message for
    // -x, the first unknown option.
    for (const QString& arg : arguments) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            check.help = true;
            continue;
        }
        if (arg == QLatin1String(kAutostartFlag)) continue;
        // Anything else that looks like an option is refused; links and other words are handed
        // to the link relay, which keeps only quilta: links.
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            if (check.error.isEmpty()) check.error = QStringLiteral("quilta: unknown option '%1' (try --help)").arg(arg);
        }
    }
    return check;
}

bool asksForHelp(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

QString usageText() {
    return QStringLiteral(
        "usage: quilta [quilta://LINK ...]\n"
        "\n"
        "Starts QUILTA, or hands the links to the QUILTA already running.\n"
        "\n"
        "  quilta://LINK  open a conversation, page or sign-in answer given as a quilta: link\n"
        "  --autostart    started by the desktop session at login (the window may stay hidden)\n"
        "  -h, --help     show this help\n"
        "\n"
        "Qt's own options (-platform NAME, -style NAME, ...) are accepted as well.\n");
}

}  // namespace host
