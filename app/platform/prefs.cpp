#include "prefs.h"

#include "app_paths.h"
#include "core/base/owner_only.h"

#include <QtCore/QDir>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSettings>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcPrefs, "quilta-prefs")

std::unique_ptr<Prefs>& prefsInstance() {
    static std::unique_ptr<Prefs> prefs;
    return prefs;
}

QString& pathForNextInstance() {
    static QString path;
    return path;
}

}  // namespace

Prefs& Prefs::I() {
    auto& prefs = prefsInstance();
    if (!prefs) {
        QString path = pathForNextInstance();
        if (path.isEmpty()) path = QDir(AppPaths::configDir()).filePath(QStringLiteral("prefs.ini"));
        prefs = std::make_unique<Prefs>(path);
    }
    return *prefs;
}

void Prefs::resetForTest(const QString& filePath) {
    prefsInstance().reset();
    pathForNextInstance() = filePath;
}

namespace {

// QSettings rewrites its file keeping the mode it finds: made 0600 before the first write.
const QString& ownerOnlySettingsFile(const QString& filePath) {
    if (!filePath.isEmpty() && OwnerOnly::ensureParentFolder(filePath)) OwnerOnly::ensureFile(filePath);
    return filePath;
}

}  // namespace

Prefs::Prefs(const QString& filePath)
    : settings_(std::make_unique<QSettings>(ownerOnlySettingsFile(filePath), QSettings::IniFormat)) {}

Prefs::~Prefs() = default;

QString Prefs::filePath() const { return settings_->fileName(); }

bool Prefs::contains(const QString& key) const { return settings_->contains(key); }

QStringList Prefs::allKeys() const { return settings_->allKeys(); }

QString Prefs::getString(const QString& key, const QString& fallback) const {
    if (!settings_->contains(key)) return fallback;
    const QVariant v = settings_->value(key);
    if (v.metaType().id() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

qint64 Prefs::getInt(const QString& key, qint64 fallback) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return fallback;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : fallback;
}

bool Prefs::getBool(const QString& key, bool fallback) const {
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return fallback;
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
    if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
    return fallback;
}

QStringList Prefs::getStringList(const QString& key, const QStringList& fallback) const {
    if (!settings_->contains(key)) return fallback;
    // An empty list is stored as an invalid value, which reads back as the empty list.
    return settings_->value(key).toStringList();
}

bool Prefs::setString(const QString& key, const QString& value) { return write(key, value); }

bool Prefs::setInt(const QString& key, qint64 value) { return write(key, value); }

bool Prefs::setBool(const QString& key, bool value) { return write(key, value); }

bool Prefs::setStringList(const QString& key, const QStringList& value) { return write(key, value); }

bool Prefs::remove(const QString& key) {
    if (!unwritten_ && !settings_->contains(key)) return true;
    settings_->remove(key);
    return flush();
}

bool Prefs::write(const QString& key, const QVariant& value) {
    // A value the file already holds is not written again: each write replaces the file and waits
    // for the disk (milliseconds, more on a busy disk), on the thread that writes, and some
    // callers store the same value on every refresh (the signed-in user after each bootstrap).
    // Only a value of the same type compares equal, so a value read back from the file as text
    // is written once more.
    if (!unwritten_ && settings_->contains(key) && settings_->value(key) == value) return true;
    settings_->setValue(key, value);
    return flush();
}

bool Prefs::flush() {
    settings_->sync();
    unwritten_ = settings_->status() != QSettings::NoError;
    if (!unwritten_) return true;
    qCWarning(lcPrefs) << "cannot write" << settings_->fileName() << "status" << settings_->status();
    return false;
}

}  // namespace quilta
