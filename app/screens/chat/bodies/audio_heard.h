#pragma once
// The received voice notes the user has played, kept in the preferences across restarts (the
// newest 5000). Loads once per process; ids marked while it loads are kept.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT AudioHeard : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPrefKey = "quilta_audio_heard_v1";
    static constexpr int kStoredLimit = 5000;

    static AudioHeard& I();
    static void resetForTest();

    // Whether the note was played; none until the stored ids are loaded (loading then starts).
    std::optional<bool> heard(qint64 id);
    // Adds the id (ids below 1 are ignored) and stores the newest 5000 in insertion order.
    void markHeard(qint64 id);
    bool loaded() const { return loaded_; }
    // Loads the stored ids now (once).
    void load();
    const QList<qint64>& order() const { return order_; }

signals:
    void changed();

private:
    AudioHeard() = default;
    void add(qint64 id);
    QSet<qint64> ids_;
    QList<qint64> order_;
    bool loaded_ = false;
    bool loading_ = false;
    QList<qint64> waiting_;  // marked while loading
};

}  // namespace quilta
