/*
 * Derives the profile's folder, sub-folders and id from one environment variable, read anew on
 * each call. An empty dir() means no profile, and subDir() and id() pass that emptiness on.
 */
#include "app_profile.h"

#include "core/base/owner_only.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcProfile, "quilta-paths")

bool looksLikeId(const QByteArray& text) {
    // Only the form id() writes is accepted: 16 lowercase hex digits. Anything else counts as no
    // id, and id() then makes a new one.
    if (text.size() != 16) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

QByteArray readId(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = file.read(64).trimmed();
    return looksLikeId(text) ? text : QByteArray();
}

}  // namespace

QString AppProfile::dir() {
    const QString given = qEnvironmentVariable(kEnvVar).trimmed();
    if (given.isEmpty()) return {};
    // A relative folder is resolved against the working directory at the time of the call, so
    // changing that directory later would move the profile.
    return QDir::cleanPath(QDir::current().absoluteFilePath(given));
}

QString AppProfile::subDir(const QString& name) {
    const QString root = dir();
    return root.isEmpty() ? QString() : root + QLatin1Char('/') + name;
}

QString AppProfile::id() {
    const QString root = dir();
    if (root.isEmpty()) return {};
    const QString path = root + QLatin1Char('/') + QLatin1String(kIdFile);
    QByteArray id = readId(path);
    if (!id.isEmpty()) return QString::fromLatin1(id);

    quint64 random[1];
    QRandomGenerator::system()->fillRange(random);
    // Hex output drops leading zeros; without the padding a value such as 0x1f would be written as
    // "1f" and rejected by readId() next time.
    id = QByteArray::number(random[0], 16).rightJustified(16, '0');
    QSaveFile file(path);
    if (OwnerOnly::ensureFolder(root) && OwnerOnly::open(file) && file.write(id + '\n') > 0 && file.commit())
        return QString::fromLatin1(id);
    // Still apart from the installed client and stable for this folder, though not renewed when
    // the folder is made again.
    qCWarning(lcProfile) << "cannot keep the profile id in" << root;
    return QString::fromLatin1(QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

}  // namespace quilta
