/*
 * Keeps one counted entry per address: `begin` raises the count, `end` lowers it, and `changed`
 * goes out after the map is updated, so a slot that calls `progressOf` reads the new state.
 */
#include "core/media/downloads_in_flight.h"

#include <algorithm>

namespace quilta {

DownloadsInFlight& DownloadsInFlight::I() {
    static DownloadsInFlight* instance = new DownloadsInFlight();
    return *instance;
}

void DownloadsInFlight::begin(const QString& url) {
    if (url.isEmpty()) return;
    Entry& e = entries_[url];
    ++e.count;
    if (e.count == 1) e.fraction.reset();
    emit changed(url);
}

void DownloadsInFlight::report(const QString& url, std::optional<double> fraction) {
    const auto it = entries_.find(url);
    if (it == entries_.end()) return;
    if (fraction) fraction = std::clamp(*fraction, 0.0, 1.0);
    // Compared after clamping, so 1.2 following 1.0 emits nothing.
    if (it->fraction == fraction) return;
    it->fraction = fraction;
    emit changed(url);
}

void DownloadsInFlight::end(const QString& url) {
    const auto it = entries_.find(url);
    if (it == entries_.end()) return;
    // Two starts need two ends: the count goes 2, 1, 0, and only 0 removes the entry.
    if (--it->count <= 0) entries_.erase(it);
    emit changed(url);
}

std::optional<std::optional<double>> DownloadsInFlight::progressOf(const QString& url) const {
    const auto it = entries_.constFind(url);
    if (it == entries_.constEnd()) return std::nullopt;
    return it->fraction;
}

}  // namespace quilta
