#pragma once
// The offline copy of the mail module's most-used reads: one JSON file per (scope, key), named by
// the SHA-1 of "scope|key", in "<data dir>/lettra_json_cache" (a 0700 directory). Files are
// written whole on a writer thread of their own, in order, without forcing them to disk: the
// bytes go to a side file that then takes the copy's name (a reader never meets half a copy);
// until a write is done, read() answers the map it was given. Every file-system error counts
// as a missing copy.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace lettra {

class QUILTA_APP_EXPORT JsonCache {
public:
    // `root` empty: the application's data directory + "/lettra_json_cache".
    explicit JsonCache(QString root = {});
    ~JsonCache();

    std::optional<QJsonObject> read(const QString& key, const QString& scope);
    void write(const QString& key, const QString& scope, const QJsonObject& map);
    // Deletes the directory with everything in it (writes not yet done are dropped); the next
    // write makes it again.
    void clear();
    // Waits until every write handed over so far is on disk.
    void flush();

    QString rootDir();  // made on first use
    static QString fileName(const QString& key, const QString& scope);

private:
    struct Writer;
    QString fixedRoot_;
    QString root_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace lettra
