#pragma once
// What the quilta program accepts on its command line: quilta:// links (from the launcher or a
// browser), the session's "--autostart" flag, and --help. Qt's own options (-platform, -style …)
// are taken out by the application object before this check.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace host {

struct CommandLineCheck {
    bool help = false;  // print the usage and stop
    QString error;      // one line for a word that is not understood; empty when all is fine
};

// `arguments` without the program's own name.
CommandLineCheck checkCommandLine(const QStringList& arguments);
// True when --help or -h is among the raw arguments (before the application object exists, so
// the usage prints without a display).
bool asksForHelp(int argc, const char* const* argv);
QString usageText();

}  // namespace host
