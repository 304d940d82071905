#pragma once
// The offline copy of the mail module's most-used reads: one JSON file per (scope, key), named by
// the SHA-1 of "scope|key", in "<data dir>/lettra_json_cache" (a 0700 directory). Files are
// written whole through QSaveFile; every file-system error counts as a missing copy.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace lettra {

class QUILTA_APP_EXPORT JsonCache {
public:
    // `root` empty: the application's data directory + "/lettra_json_cache".
    explicit JsonCache(QString root = {});

    std::optional<QJsonObject> read(const QString& key, const QString& scope);
    void write(const QString& key, const QString& scope, const QJsonObject& map);
    // Deletes the directory with everything in it; the next write makes it again.
    void clear();

    QString rootDir();  // made on first use
    static QString fileName(const QString& key, const QString& scope);

private:
    QString fixedRoot_;
    QString root_;
};

}  // namespace lettra
