/*
 * Reads and writes a list's filter choice in Prefs under a key ending in the session's user id, so
 * users do not share choices.
 */
#include "widgets/remembered_filter.h"

#include "core/net/session.h"
#include "platform/prefs.h"

namespace quilta {

QString rememberedFilterPrefKey(const QString& key) {
    return key + QLatin1Char('_') + QString::number(Session::I().userId());
}

QString rememberedFilter(const QString& key, const QString& fallback, const QStringList& allowed) {
    const QString name = rememberedFilterPrefKey(key);
    if (!Prefs::I().contains(name)) return fallback;
    const QString stored = Prefs::I().getString(name);
    // A stored value the list does not offer counts as no choice.
    return allowed.contains(stored) ? stored : fallback;
}

void rememberFilter(const QString& key, const QString& value) { Prefs::I().setString(rememberedFilterPrefKey(key), value); }

}  // namespace quilta
