/*
 * Keeps one process-wide flag in step with the stored choice of the current user, whose id comes
 * from a replaceable source. Loading records the user the flag was read for and does nothing while
 * that id stays the same.
 */
#include "core/store/office_preferences.h"

#include "platform/prefs.h"

namespace quilta {
namespace {

qint64 g_uid = -1;

std::function<qint64()>& officeUserIdSource() {
    static std::function<qint64()> source;
    return source;
}

qint64 currentUserId() {
    const auto& source = officeUserIdSource();
    return source ? source() : 0;
}

}  // namespace

Observable<bool>& OfficePreferences::background() {
    static Observable<bool> value(true);
    return value;
}

qint64 OfficePreferences::loadedUserId() { return g_uid; }

QString OfficePreferences::key(qint64 userId) { return QLatin1String(kKeyPrefix) + QString::number(userId); }

void OfficePreferences::load() {
    const qint64 uid = currentUserId();
    if (uid == g_uid) return;  // already this user's choice
    // Recorded before the flag is set, so a load for the same user started from a listener returns
    // at once.
    g_uid = uid;
    background().set(true);
    const bool stored = Prefs::I().getBool(key(uid), true);
    // If another load has switched the user in the meantime, its value stands.
    if (g_uid == uid) background().set(stored);
}

void OfficePreferences::setBackground(bool value) {
    const qint64 uid = currentUserId();
    background().set(value);
    Prefs::I().setBool(key(uid), value);
}

void OfficePreferences::setUserIdSource(std::function<qint64()> source) { officeUserIdSource() = std::move(source); }

void OfficePreferences::resetForTest() {
    g_uid = -1;
    background().set(true);
}

}  // namespace quilta
