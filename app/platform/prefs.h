#pragma once
// The preference store: typed values under text keys in an INI file in the config directory.
// Writes reach the file at once; reads never fail (a missing or unreadable value gives the
// fallback).
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QSettings;
class QVariant;

namespace quilta {

class QUILTA_APP_EXPORT Prefs {
public:
    // The process-wide store ("prefs.ini" in the config directory), opened on first use.
    static Prefs& I();
    // Drops the process-wide store; the next I() opens `filePath` (empty: the usual file).
    static void resetForTest(const QString& filePath = {});

    explicit Prefs(const QString& filePath);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    QString filePath() const;
    bool contains(const QString& key) const;
    // Every key the store holds, in no particular order.
    QStringList allKeys() const;

    QString getString(const QString& key, const QString& fallback = {}) const;
    // A stored value that is not a whole number gives the fallback.
    qint64 getInt(const QString& key, qint64 fallback = 0) const;
    // "true"/"false" (any case) and "1"/"0"; anything else gives the fallback.
    bool getBool(const QString& key, bool fallback = false) const;
    QStringList getStringList(const QString& key, const QStringList& fallback = {}) const;

    // Each write is flushed to the file (a value the file already holds is not written again);
    // false when the file could not be written.
    bool setString(const QString& key, const QString& value);
    bool setInt(const QString& key, qint64 value);
    bool setBool(const QString& key, bool value);
    bool setStringList(const QString& key, const QStringList& value);
    bool remove(const QString& key);

private:
    bool write(const QString& key, const QVariant& value);
    bool flush();
    std::unique_ptr<QSettings> settings_;
    bool unwritten_ = false;  // the last write did not reach the file: the next one writes whatever it holds
};

}  // namespace quilta
