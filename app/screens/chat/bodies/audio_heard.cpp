/*
 * Remembers which notes were played, in a set for lookup and a list for order, and writes the list
 * to the preferences with each new id. Ids marked before the stored ones are read wait in
 * waiting_, and load() adds them afterwards so they count as newest.
 */
#include "screens/chat/bodies/audio_heard.h"

#include "platform/prefs.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include <memory>

namespace quilta {

namespace {
std::unique_ptr<AudioHeard>& heardInstance() {
    static std::unique_ptr<AudioHeard> i;
    return i;
}
}  // namespace

AudioHeard& AudioHeard::I() {
    auto& i = heardInstance();
    if (!i) i.reset(new AudioHeard());
    return *i;
}

void AudioHeard::resetForTest() { heardInstance().reset(); }

// Entries that are not numbers, and duplicates, are skipped. loaded_ is set before the waiting ids
// are added, and changed fires even if nothing was stored, because callers that got no answer from
// heard() must ask again.
void AudioHeard::load() {
    if (loaded_ || loading_) return;
    loading_ = true;
    const QStringList stored = Prefs::I().getStringList(QString::fromLatin1(kPrefKey));
    for (const QString& s : stored) {
        bool ok = false;
        const qint64 id = s.trimmed().toLongLong(&ok);
        if (!ok || ids_.contains(id)) continue;
        ids_.insert(id);
        order_.append(id);
    }
    loading_ = false;
    loaded_ = true;
    const QList<qint64> waiting = std::exchange(waiting_, {});
    for (qint64 id : waiting) add(id);
    emit changed();
}

std::optional<bool> AudioHeard::heard(qint64 id) {
    if (!loaded_) {
        // callers may be painting: load on the next turn of the event loop
        if (!loading_) QTimer::singleShot(0, this, &AudioHeard::load);
        return std::nullopt;
    }
    return ids_.contains(id);
}

void AudioHeard::markHeard(qint64 id) {
    if (id < 1) return;
    if (!loaded_) {
        waiting_.append(id);
        load();
        return;
    }
    add(id);
}

void AudioHeard::add(qint64 id) {
    if (ids_.contains(id)) return;
    ids_.insert(id);
    order_.append(id);
    emit changed();
    QStringList out;
    // With 5003 ids this is 3, so the three oldest are left out of the stored list; they stay
    // known in memory until the process ends.
    const qsizetype from = qMax<qsizetype>(0, order_.size() - kStoredLimit);
    out.reserve(order_.size() - from);
    for (qsizetype i = from; i < order_.size(); ++i) out.append(QString::number(order_[i]));
    Prefs::I().setStringList(QString::fromLatin1(kPrefKey), out);  // a failed write is ignored
}

}  // namespace quilta
