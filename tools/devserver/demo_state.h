#pragma once
// The demo server's state kept between runs: one JSON file in a folder of its own (owner-only),
// written whole in one step, so a stopped server comes back with its sign-ins, accounts and
// conversations. A missing, unreadable or damaged file means starting afresh.
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace quilta::devserver {

// One line about the kept state on stderr ("[state] …").
void demoStateSay(const QString& line);

class DemoStateFile {
public:
    explicit DemoStateFile(QString folder);

    QString path() const { return path_; }
    QString folder() const { return folder_; }
    // The kept document; none (with one line on stderr saying why and that the server starts
    // afresh) when there is no file, it cannot be read, or it is not a state of this format.
    std::optional<QJsonObject> load() const;
    // Writes the document as the whole file (0600 in a 0700 folder) in one step; false, the
    // previous file untouched, on failure (said on stderr).
    bool write(const QJsonObject& state) const;
    // Forgets the kept state and the files kept beside it (--reset).
    void remove() const;

    static constexpr int kFormat = 1;

private:
    QString folder_;
    QString path_;
};

}  // namespace quilta::devserver
