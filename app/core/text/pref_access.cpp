/*
 * Holds the preference access in use and implements its two kinds, one in memory and one over
 * Prefs. Callers reach it through one shared slot, which I() fills on first use and install
 * replaces.
 */
#include "core/text/pref_access.h"

#include "platform/prefs.h"

#include <stdexcept>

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
    return *s;
}

// Drops the slot's hold on the previous access, so references from an earlier I() last only while
// someone else holds that object. After installing null, the next I() creates the default again.
void PrefAccess::install(std::shared_ptr<PrefAccess> access) { slot() = std::move(access); }

void PrefAccess::resetForTest() { slot().reset(); }

QVariant MemoryPrefAccess::get(const QString& key) { return values_.value(key); }

void MemoryPrefAccess::set(const QString& key, const QVariant& value) { values_.insert(key, value); }

void MemoryPrefAccess::remove(const QString& key) { values_.remove(key); }

SettingsPrefAccess::SettingsPrefAccess(QString path) : path_(std::move(path)) {
    // With an empty path own_ stays null, which sends store() and path() to the shared Prefs::I().
    if (!path_.isEmpty()) own_ = std::make_unique<Prefs>(path_);
}

SettingsPrefAccess::~SettingsPrefAccess() = default;

QString SettingsPrefAccess::path() const { return own_ ? path_ : Prefs::I().filePath(); }

Prefs& SettingsPrefAccess::store() { return own_ ? *own_ : Prefs::I(); }

QVariant SettingsPrefAccess::get(const QString& key) {
    Prefs& prefs = store();
    // Tells an absent key (invalid QVariant) from one stored with an empty text.
    if (!prefs.contains(key)) return {};
    return prefs.getString(key);
}

void SettingsPrefAccess::set(const QString& key, const QVariant& value) {
    if (!store().setString(key, value.toString())) throw std::runtime_error("preference store not writable");
}

void SettingsPrefAccess::remove(const QString& key) {
    if (!store().remove(key)) throw std::runtime_error("preference store not writable");
}

}  // namespace quilta
