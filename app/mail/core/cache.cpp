#include "mail/core/cache.h"

#include "core/base/owner_only.h"
#include "platform/app_paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QSaveFile>

namespace lettra {

JsonCache::JsonCache(QString root) : fixedRoot_(std::move(root)) {}

QString JsonCache::fileName(const QString& key, const QString& scope) {
    const QByteArray digest = QCryptographicHash::hash((scope + QLatin1Char('|') + key).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()) + QStringLiteral(".json");
}

QString JsonCache::rootDir() {
    if (!root_.isEmpty() && QDir(root_).exists()) return root_;
    const QString root = fixedRoot_.isEmpty() ? quilta::AppPaths::dataDir() + QStringLiteral("/lettra_json_cache") : fixedRoot_;
    if (!quilta::OwnerOnly::ensureFolder(root)) return {};
    root_ = root;
    return root_;
}

std::optional<QJsonObject> JsonCache::read(const QString& key, const QString& scope) {
    const QString root = rootDir();
    if (root.isEmpty()) return std::nullopt;
    QFile file(root + QLatin1Char('/') + fileName(key, scope));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

void JsonCache::write(const QString& key, const QString& scope, const QJsonObject& map) {
    const QString root = rootDir();
    if (root.isEmpty()) return;
    QSaveFile file(root + QLatin1Char('/') + fileName(key, scope));
    if (!quilta::OwnerOnly::open(file, QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(map).toJson(QJsonDocument::Compact));
    file.commit();
}

void JsonCache::clear() {
    const QString root = fixedRoot_.isEmpty() ? quilta::AppPaths::dataDir() + QStringLiteral("/lettra_json_cache") : fixedRoot_;
    QDir(root).removeRecursively();
    root_.clear();
}

}  // namespace lettra
