/*
 * Measures the level of recorded samples and manages voice note files on disk. Each user has a
 * folder below one common root; newRecordingPath and sweep both go through folder, which creates
 * what is missing and answers an empty path on failure.
 */
#include "core/media/voice_recording.h"

#include "core/base/owner_only.h"
#include "platform/app_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <cmath>

namespace quilta {

VoiceRecorderBackend::~VoiceRecorderBackend() = default;

double rmsToDbfs(const qint16* samples, qsizetype count) {
    if (!samples || count <= 0) return kVoiceSilenceDb;
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        // Scales samples to -1..1, so the result is relative to full scale. A constant 16384 gives
        // 0.5, about -6 dB.
        const double x = double(samples[i]) / 32768.0;
        sum += x * x;
    }
    const double rms = std::sqrt(sum / double(count));
    // The logarithm of zero is minus infinity, so pure silence is answered before it.
    if (rms <= 0) return kVoiceSilenceDb;
    return std::max(kVoiceSilenceDb, 20.0 * std::log10(rms));
}

namespace {

constexpr qint64 kVoiceKeepMs = 24LL * 3600 * 1000;

QString voiceRoot() {
    return AppPaths::dataDir() + QStringLiteral("/voice-notes");
}

}  // namespace

QString VoiceFiles::folder(qint64 userId) {
    const QString root = voiceRoot();
    // Negative ids share the folder "u0" with id 0.
    const QString dir = root + QStringLiteral("/u") + QString::number(std::max<qint64>(0, userId));
    if (!OwnerOnly::ensureFolder(root) || !OwnerOnly::ensureFolder(dir)) return {};
    return dir;
}

QString VoiceFiles::newRecordingPath(qint64 userId, qint64 nowMs) {
    const QString dir = folder(userId);
    if (dir.isEmpty()) return {};
    const QString path = dir + QStringLiteral("/quilta-audio-") + QString::number(nowMs) + QStringLiteral(".m4a");
    // Creates the empty file up front through OwnerOnly. An existing file with the same timestamp
    // is emptied.
    QFile file(path);
    if (OwnerOnly::open(file, QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
    return path;
}

bool VoiceFiles::remove(const QString& path) {
    if (path.isEmpty()) return false;
    // Canonical paths resolve links and "..", so only files really below the root are removed. The
    // added slash keeps a sibling folder whose name merely begins like the root from matching. A
    // missing file has no canonical path and gives false.
    const QString canonicalRoot = QFileInfo(voiceRoot()).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty() || !canonical.startsWith(canonicalRoot + QLatin1Char('/'))) return false;
    return QFile::remove(canonical);
}

int VoiceFiles::sweep(qint64 userId, qint64 nowMs) {
    const QString dir = folder(userId);
    if (dir.isEmpty()) return 0;
    int removed = 0;
    const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : files) {
        const qint64 modified = info.lastModified().toMSecsSinceEpoch();
        // A file exactly 24 hours old stays, as does one dated in the future. Only successful
        // deletions are counted.
        if (nowMs - modified > kVoiceKeepMs && QFile::remove(info.absoluteFilePath())) ++removed;
    }
    return removed;
}

}  // namespace quilta
