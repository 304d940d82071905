#pragma once
// Reading and writing freedesktop Desktop Entry files: the launcher entries of installed
// applications (for "Open with…") and our own autostart entry.
#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class QMimeType;

namespace host {

// The [Desktop Entry] group of one file. Values are kept raw and unescaped on reading.
class DesktopEntry {
public:
    // nullopt when the data holds no [Desktop Entry] group.
    static std::optional<DesktopEntry> parse(const QByteArray& data);
    static std::optional<DesktopEntry> load(const QString& path);

    bool contains(const QString& key) const { return raw_.contains(key); }
    // A string value with its escapes (\s \n \t \r \\) resolved; empty when absent.
    QString value(const QString& key) const;
    // The best Key[locale] for `locale` (lang_COUNTRY, then lang), else the plain key.
    QString localizedValue(const QString& key, const QLocale& locale = QLocale()) const;
    // "true" is true, anything else (also absence) is false unless `fallback` says otherwise.
    bool boolValue(const QString& key, bool fallback = false) const;
    // A list value: entries separated by unescaped ';', empty entries dropped.
    QStringList listValue(const QString& key) const;

private:
    QHash<QString, QString> raw_;
};

// Escapes of string values (both directions).
QString unescapeDesktopString(const QString& raw);
QString escapeDesktopString(const QString& text);

// Splits an Exec value (with its string escapes already resolved) into arguments following the
// quoting rules of the Desktop Entry format. nullopt when a quote is left open.
std::optional<QStringList> splitExec(const QString& exec);
// Quotes one argument for an Exec value (the string escapes still have to be applied on top).
QString quoteExecArgument(const QString& argument);

// The program and arguments that open one local file with an application whose Exec value
// (string escapes resolved) is `exec`. %f/%F become the file's path, %u/%U its file URL, %% a
// percent sign; every other field code is dropped. When the Exec value takes no file at all, the
// path is appended. nullopt when the value is malformed or names no program.
struct ExecCommand {
    QString program;
    QStringList arguments;
    bool operator==(const ExecCommand&) const = default;
};
std::optional<ExecCommand> expandExec(const QString& exec, const QString& filePath);

// An installed application, as its launcher entry describes it.
struct ApplicationInfo {
    QString id;           // desktop file id, e.g. "org.gnome.TextEditor.desktop"
    QString name;         // localized display name
    QString exec;         // Exec value, string escapes resolved
    QString icon;
    QString workingDirectory;  // Path=
    QStringList mimeTypes;
    bool noDisplay = false;
    QString filePath;
};

// The applications whose entries lie in `dirs` (most important first, as XDG_DATA_DIRS orders
// them; an id found earlier hides the same id further on). Entries that are hidden, not of type
// Application, lack an Exec value, name a TryExec program that is not there, are not meant for
// the current desktop or must run in a terminal are left out. Sorted by name.
QList<ApplicationInfo> scanApplications(const QStringList& dirs, const QLocale& locale = QLocale());

// `apps` ordered for opening a file of `type`: those that declare the type (or an alias of it)
// first, then those that declare one of its parent types, then the rest; each group keeps its
// order. Entries with NoDisplay=true are kept only when they declare the type or a parent.
// `recommended` receives the size of the first two groups.
QList<ApplicationInfo> rankApplicationsFor(const QList<ApplicationInfo>& apps, const QMimeType& type,
                                           int* recommended = nullptr);

}  // namespace host
