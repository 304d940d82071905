/*
 * Reads freedesktop .desktop files, turns their Exec lines into commands, and lists installed
 * applications by how well they fit a file type. parse() keeps values raw and the accessors undo
 * string escapes on reading, since lists have to find their separators first. Exec text carries a
 * second layer, quoting, which splitExec() undoes and quoteExecArgument() applies.
 * scanApplications() collects the applications, rankApplicationsFor() orders that list for a type,
 * and expandExec() builds program and arguments from an entry's exec text and a file path.
 */
#include "desktop_entry.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeType>
#include <QtCore/QSet>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <algorithm>

namespace host {

namespace {

const QLatin1String kGroup("[Desktop Entry]");

// Characters that must not appear unquoted in an Exec argument.
bool isReservedInExec(QChar c) {
    // The percent sign is absent because quotes do not protect it; quoteExecArgument() doubles it
    // instead.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

QStringList currentDesktops() {
    // An unset or empty variable gives an empty list; "A:B" gives two names.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool intersects(const QStringList& a, const QStringList& b) {
    // False when either list is empty, which the NotShowIn check in scanApplications() relies on.
    return std::any_of(a.begin(), a.end(), [&](const QString& x) { return b.contains(x, Qt::CaseInsensitive); });
}

bool tryExecPresent(const QString& tryExec) {
    // No TryExec key means no condition. An absolute path is checked as it stands; a bare name is
    // searched for in PATH.
    if (tryExec.isEmpty()) return true;
    if (QDir::isAbsolutePath(tryExec)) return QFileInfo(tryExec).isExecutable();
    return !QStandardPaths::findExecutable(tryExec).isEmpty();
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& data) {
    DesktopEntry entry;
    bool inGroup = false;
    bool seenGroup = false;
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Files with CRLF line ends leave a carriage return after the split; left in place it
        // would become part of the value.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            // Only the first [Desktop Entry] group counts; later groups are actions and the like.
            if (seenGroup && inGroup) break;
            // A header of some other group switches collecting off, so keys ahead of [Desktop
            // Entry] are skipped.
            inGroup = trimmed == kGroup;
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Covers both a line without "=" (-1) and one with nothing before it (0).
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        if (key.isEmpty() || entry.raw_.contains(key)) continue;  // the first occurrence wins
        // Cut from the untrimmed line: leading blanks are skipped below, trailing ones stay part
        // of the value.
        QString value = line.mid(eq + 1);
        qsizetype lead = 0;
        while (lead < value.size() && (value.at(lead) == QLatin1Char(' ') || value.at(lead) == QLatin1Char('\t'))) ++lead;
        entry.raw_.insert(key, value.mid(lead));
    }
    // A [Desktop Entry] group without keys still gives an entry, an empty one; nullopt means the
    // group itself is missing.
    if (!seenGroup) return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Launcher entries are small; anything huge is not one.
    if (file.size() > 1024 * 1024) return std::nullopt;
    return parse(file.readAll());
}

QString DesktopEntry::value(const QString& key) const {
    // A missing key and an empty value both come back as an empty string.
    return unescapeDesktopString(raw_.value(key));
}

QString DesktopEntry::localizedValue(const QString& key, const QLocale& locale) const {
    const QString name = locale.name();  // e.g. "pt_BR"
    const QString lang = name.section(QLatin1Char('_'), 0, 0);
    // For Name and pt_BR the order is Name[pt_BR], Name[pt], then plain Name. A translation that
    // is present but empty still wins.
    for (const QString& candidate : {name, lang}) {
        const QString localized = key + QLatin1Char('[') + candidate + QLatin1Char(']');
        if (!candidate.isEmpty() && raw_.contains(localized)) return value(localized);
    }
    return value(key);
}

bool DesktopEntry::boolValue(const QString& key, bool fallback) const {
    if (!raw_.contains(key)) return fallback;
    // Trimmed because parse() leaves trailing blanks on. The comparison is exact, so "True" or "1"
    // gives the fallback.
    const QString v = raw_.value(key).trimmed();
    if (v == QLatin1String("true")) return true;
    if (v == QLatin1String("false")) return false;
    return fallback;
}

// Splits at unescaped semicolons and then undoes the remaining escapes piece by piece. From
// "a\;b;c;" come "a;b" and "c"; the empty piece after the last semicolon is removed at the end.
QStringList DesktopEntry::listValue(const QString& key) const {
    const QString raw = raw_.value(key);
    QStringList out;
    QString current;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
            // Taking both characters together keeps "\\" whole, so a semicolon after it still
            // separates. Unescaping the whole text first would turn "\\;" into "\;", which reads
            // as an escaped semicolon.
            const QChar next = raw.at(++i);
            if (next == QLatin1Char(';')) current += next;
            else current += c + QString(next);
        } else if (c == QLatin1Char(';')) {
            out << unescapeDesktopString(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out << unescapeDesktopString(current);
    out.removeAll(QString());
    return out;
}

QString unescapeDesktopString(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 >= raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default: out += c; out += next; break;  // not an escape of the string level
        }
    }
    return out;
}

// Written so that parse() and value() give the text back. Escaping one leading blank is enough: "
// a" becomes "\s a", and parse() stops skipping at the backslash.
QString escapeDesktopString(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case ' ':
            // Leading blanks would be eaten by readers.
            if (i == 0) out += QLatin1String("\\s");
            else out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}

std::optional<QStringList> splitExec(const QString& exec) {
    QStringList out;
    QString current;
    // Kept apart from current so that an empty quoted argument counts. The line app "a b"c ""
    // splits into app, a bc and an empty string; quoted and unquoted pieces that touch join into
    // one argument.
    bool inArgument = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuote) {
            if (c == QLatin1Char('"')) {
                inQuote = false;
            } else if (c == QLatin1Char('\\') && i + 1 < exec.size() &&
                       QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                // Inside quotes a backslash escapes just these four characters; before another one
                // it is kept as text. Outside quotes it has no special meaning here.
                current += exec.at(++i);
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument) out << current;
            current.clear();
            inArgument = false;
        } else if (c == QLatin1Char('"')) {
            inQuote = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // An unclosed quote makes the whole line unusable, since the end of the argument is unknown.
    if (inQuote) return std::nullopt;
    if (inArgument) out << current;
    return out;
}

// Builds one word that splitExec() and the field code step in expandExec() turn back into the
// argument: 50% off becomes "50%% off", and an empty argument becomes a pair of quotes so that it
// is not lost. The result still needs escapeDesktopString() before it goes into a file.
QString quoteExecArgument(const QString& argument) {
    QString percentSafe = argument;
    percentSafe.replace(QLatin1Char('%'), QLatin1String("%%"));
    const bool needsQuotes = percentSafe.isEmpty() ||
                             std::any_of(percentSafe.begin(), percentSafe.end(), isReservedInExec);
    if (!needsQuotes) return percentSafe;
    QString out = QStringLiteral("\"");
    for (const QChar c : percentSafe) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

std::optional<ExecCommand> expandExec(const QString& exec, const QString& filePath) {
    const std::optional<QStringList> args = splitExec(exec);
    if (!args || args->isEmpty()) return std::nullopt;

    // The program must come from the entry itself, never from a field code.
    const QString& first = args->first();
    // Pairs of %% are stepped over; another percent sign in the program word, a trailing one
    // included, rejects the entry.
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (first.at(i) != QLatin1Char('%')) continue;
        if (i + 1 < first.size() && first.at(i + 1) == QLatin1Char('%')) { ++i; continue; }
        return std::nullopt;
    }

    // An absolute path cannot be mistaken for an option by the program.
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QStringList out;
    bool tookFile = false;
    for (const QString& arg : *args) {
        if (arg == QLatin1String("%f") || arg == QLatin1String("%F")) { out << path; tookFile = true; continue; }
        if (arg == QLatin1String("%u") || arg == QLatin1String("%U")) { out << url; tookFile = true; continue; }
        // A lone code such as %i vanishes as a whole argument; the loop below would leave an empty
        // one behind. %% is let through and becomes a single percent sign.
        if (arg.size() == 2 && arg.at(0) == QLatin1Char('%') && arg.at(1) != QLatin1Char('%')) continue;
        QString expanded;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            const QChar c = arg.at(i);
            // A percent sign at the end of an argument has no code after it and is kept.
            if (c != QLatin1Char('%') || i + 1 >= arg.size()) { expanded += c; continue; }
            const QChar code = arg.at(++i);
            if (code == QLatin1Char('%')) expanded += QLatin1Char('%');
            else if (code == QLatin1Char('f')) { expanded += path; tookFile = true; }
            else if (code == QLatin1Char('u')) { expanded += url; tookFile = true; }
            // %F and %U only stand alone; %i %c %k and the deprecated codes are dropped.
        }
        out << expanded;
    }
    // A quoted empty first word passes the field code check above, so an empty program is caught
    // here.
    if (out.isEmpty() || out.first().isEmpty()) return std::nullopt;
    // Without a file code in the line the path goes last: "viewer --new" gets --new and the path
    // as its arguments.
    if (!tookFile) out << path;
    ExecCommand command;
    command.program = out.takeFirst();
    command.arguments = out;
    return command;
}

QList<ApplicationInfo> scanApplications(const QStringList& dirs, const QLocale& locale) {
    QList<ApplicationInfo> apps;
    // Shared by all folders: the first file with an id wins, so the order of dirs decides which
    // folder overrides which.
    QSet<QString> seen;
    const QStringList desktops = currentDesktops();
    for (const QString& dirPath : dirs) {
        const QDir dir(dirPath);
        if (!dir.exists()) continue;
        QDirIterator it(dirPath, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        QStringList files;
        while (it.hasNext()) files << it.next();
        // The iterator promises no order. Sorting settles which file wins when a-b.desktop and
        // a/b.desktop in one folder yield the same id a-b.desktop: the first of the two, as "-"
        // sorts before "/".
        files.sort();
        for (const QString& file : files) {
            const QString id = dir.relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) continue;
            seen.insert(id);  // even a hidden entry hides the same id further down
            const std::optional<DesktopEntry> entry = DesktopEntry::load(file);
            if (!entry) continue;
            if (entry->value(QStringLiteral("Type")) != QLatin1String("Application")) continue;
            if (entry->boolValue(QStringLiteral("Hidden"))) continue;
            const QStringList only = entry->listValue(QStringLiteral("OnlyShowIn"));
            // With no current desktop known, an entry with an OnlyShowIn list is skipped, whereas
            // NotShowIn then excludes nothing.
            if (!only.isEmpty() && !intersects(only, desktops)) continue;
            if (intersects(entry->listValue(QStringLiteral("NotShowIn")), desktops)) continue;
            if (!tryExecPresent(entry->value(QStringLiteral("TryExec")))) continue;
            // Started on their own, terminal programs would run with nowhere to show themselves.
            if (entry->boolValue(QStringLiteral("Terminal"))) continue;
            ApplicationInfo app;
            app.id = id;
            // The string escapes are gone at this point; quotes and field codes stay in for
            // expandExec().
            app.exec = entry->value(QStringLiteral("Exec"));
            if (app.exec.trimmed().isEmpty()) continue;
            app.name = entry->localizedValue(QStringLiteral("Name"), locale);
            if (app.name.isEmpty()) app.name = QFileInfo(file).completeBaseName();
            app.icon = entry->value(QStringLiteral("Icon"));
            app.workingDirectory = entry->value(QStringLiteral("Path"));
            app.mimeTypes = entry->listValue(QStringLiteral("MimeType"));
            // Recorded, not skipped: rankApplicationsFor() still offers such an entry when it
            // declares a fitting type.
            app.noDisplay = entry->boolValue(QStringLiteral("NoDisplay"));
            app.filePath = file;
            apps << app;
        }
    }
    // Stable, so entries with equal names keep the order in which their folders were searched.
    std::stable_sort(apps.begin(), apps.end(), [](const ApplicationInfo& a, const ApplicationInfo& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return apps;
}

QList<ApplicationInfo> rankApplicationsFor(const QList<ApplicationInfo>& apps, const QMimeType& type, int* recommended) {
    QStringList exact;
    QStringList parents;
    if (type.isValid()) {
        exact << type.name() << type.aliases();
        parents = type.allAncestors();
        // Every binary type descends from this one; declaring it says nothing about the file.
        parents.removeAll(QStringLiteral("application/octet-stream"));
    }
    const QString group = type.name().section(QLatin1Char('/'), 0, 0);
    QList<ApplicationInfo> first, second, rest;
    for (const ApplicationInfo& app : apps) {
        bool isExact = false;
        bool isParent = false;
        for (const QString& declared : app.mimeTypes) {
            if (exact.contains(declared, Qt::CaseInsensitive)) isExact = true;
            else if (parents.contains(declared, Qt::CaseInsensitive)) isParent = true;
            else if (type.isValid() && declared.endsWith(QLatin1String("/*")) &&
                     declared.chopped(2).compare(group, Qt::CaseInsensitive) == 0) isParent = true;
        }
        // An exact match outranks an ancestor match by the same application, which is listed once.
        // The noDisplay flag matters in the last tier alone, where it drops the application.
        if (isExact) first << app;
        else if (isParent) second << app;
        else if (!app.noDisplay) rest << app;
    }
    // Counts the leading entries that declare a fitting type: two exact and three ancestor matches
    // give 5. A null pointer means the caller does not want the number.
    if (recommended) *recommended = int(first.size() + second.size());
    return first + second + rest;
}

}  // namespace host
