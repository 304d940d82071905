/*
 * Gives the program one replaceable store of preference values. I() hands out what slot() holds
 * and creates the settings-file store on first need; install puts another in its place, and after
 * resetForTest, or after installing null, the next I() creates the default again. The slot has no
 * lock.
 */
#include "pref_access.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace quilta {

namespace {
std::shared_ptr<PrefAccess>& slot() {
    static std::shared_ptr<PrefAccess> access;
    return access;
}
}  // namespace

PrefAccess::~PrefAccess() = default;

PrefAccess& PrefAccess::I() {
    auto& s = slot();
    if (!s) s = std::make_shared<SettingsPrefAccess>();
    // The reference lasts only while the slot or another owner holds the store, so fetch it anew
    // after install.
    return *s;
}

void PrefAccess::install(std::shared_ptr<PrefAccess> access) { slot() = std::move(access); }

void PrefAccess::resetForTest() { slot().reset(); }

QVariant MemoryPrefAccess::get(const QString& key) { return values_.value(key); }

void MemoryPrefAccess::set(const QString& key, const QVariant& value) { values_.insert(key, value); }

void MemoryPrefAccess::remove(const QString& key) { values_.remove(key); }

SettingsPrefAccess::SettingsPrefAccess(QString path) : path_(std::move(path)) {
    if (path_.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        path_ = QDir(dir).filePath(QStringLiteral("prefs.ini"));
    }
}

// QSettings treats "/" and "\" in keys as group separators; our keys are plain snake_case, so
// they are used as they are.
QVariant SettingsPrefAccess::get(const QString& key) {
    // An INI file holds text, so a number may come back as a string; callers convert the QVariant.
    QSettings settings(path_, QSettings::IniFormat);
    return settings.value(key);
}

void SettingsPrefAccess::set(const QString& key, const QVariant& value) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void SettingsPrefAccess::remove(const QString& key) {
    QSettings settings(path_, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}

}  // namespace quilta
