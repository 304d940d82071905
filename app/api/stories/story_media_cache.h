#pragma once
// Story photos and videos on disk, so the viewer can show a story from a local file. Each story
// is downloaded at most once at a time ("<id>_media.bin", written as ".part" and renamed when
// complete); files go when their story leaves the feed or after 25 hours.
//
// The folder is the signed-in user's own, private (0700) folder under the cache location; it is
// created exclusively and never through a symbolic link. Only http(s) addresses are fetched.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT StoryMediaCache {
public:
    static constexpr int kReceiveMs = 60000;
    static constexpr qint64 kMaxAgeS = 90000;

    // The cached media of a story, downloading it when needed; none for id < 1, an empty or
    // non-http(s) address, and every failure.
    static QCoro::Task<std::optional<QString>> get(qint64 id, QString url);
    // The file when the folder is known in this process and the file exists.
    static std::optional<QString> cached(qint64 id, const QString& kind);
    // Wi-Fi or Ethernet.
    static QCoro::Task<bool> onUnmetered();
    static QCoro::Task<void> prune(QSet<qint64> activeIds);
    static QCoro::Task<void> clearAll();

    // The folder, created when needed (none when it cannot be made safely).
    static std::optional<QString> resolveDir();
    static QString fileName(qint64 id, const QString& kind);
    // Tests: the connection answer (none: ask the platform) and a forgotten folder.
    static void setUnmeteredProbe(std::function<std::optional<bool>()> probe);
    static void resetForTest();
    // Tests: removes every user's folder.
    static void wipeRootForTest();
    // Puts the cache under `base` instead of the app's cache folder (empty: back to it).
    static void setBaseForTest(const QString& base);
    // The folder the private story folders go under (the app's cache folder unless a test moved it).
    static QString baseDir();
    // Downloads started since the last reset (tests).
    static int downloadsStarted();
};

}  // namespace quilta
