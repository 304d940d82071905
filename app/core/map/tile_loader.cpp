/*
 * Brings tiles into memory for the maps of the process, each named by the string keyOf() builds.
 * tile() answers from memory or queues the tile; pump() later takes queued tiles in batches, tries
 * the disk and hands misses to fetch(), whose reply ends in onReply(). Both routes store through
 * decodeAndStore(), which emits tileReady. setWanted() prunes queue and replies, so a tile must be
 * in some consumer's set to survive the next call.
 */
#include "core/map/tile_loader.h"

#include "core/base/clock.h"

#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace quilta {

Q_LOGGING_CATEGORY(lcMapTiles, "quilta-map")

namespace {
std::unique_ptr<TileLoader>& tileLoaderInstance() {
    static std::unique_ptr<TileLoader> instance;
    return instance;
}
// Caps the disk look-ups of one pump() pass: 60 queued tiles take passes of 24, 24 and 12, with
// the event loop running in between.
constexpr int kDiskBatch = 24;
}  // namespace

TileLoader& TileLoader::I() {
    auto& p = tileLoaderInstance();
    if (!p) p = std::make_unique<TileLoader>();
    return *p;
}

// Replaces the shared loader, so references taken earlier from I() end here.
void TileLoader::resetForTest(const QString& diskDir) { tileLoaderInstance() = std::make_unique<TileLoader>(diskDir); }

TileLoader::TileLoader(const QString& diskDir, QObject* parent) : QObject(parent), disk_(diskDir) {
    nam_ = new QNetworkAccessManager(this);
    nam_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // A zero-interval single shot runs pump() from the event loop, so a burst of tile() calls
    // leads to one pass after the caller has returned.
    pumpTimer_.setSingleShot(true);
    pumpTimer_.setInterval(0);
    connect(&pumpTimer_, &QTimer::timeout, this, &TileLoader::pump);
}

TileLoader::~TileLoader() {
    for (QNetworkReply* r : std::as_const(replies_)) {
        // Disconnecting comes first because abort() emits finished, and onReply() would then
        // change replies_ during this loop.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

// x is wrapped so that repeated copies of the world share one entry: at zoom 2, n is 4, so x = -1
// and x = 3 both give 3. The second "+ n" is needed because % keeps the sign in C++.
QString TileLoader::keyOf(const TileLayer& layer, const TileKey& key) {
    const int n = 1 << std::clamp(key.z, 0, 30);
    return QStringLiteral("%1/%2/%3/%4").arg(layer.id).arg(key.z).arg(((key.x % n) + n) % n).arg(key.y);
}

bool TileLoader::failed(const TileLayer& layer, const TileKey& key) const {
    const auto it = failedAt_.constFind(keyOf(layer, key));
    if (it == failedAt_.constEnd()) return false;
    // A negative time means never again. Otherwise a failure at 1,000,000 ms blocks the tile until
    // 1,030,000 ms.
    return *it < 0 || Clock::I().nowMs() - *it < kRetryAfterMs;
}

QImage TileLoader::tile(const TileLayer& layer, const TileKey& key, bool load) {
    const QString k = keyOf(layer, key);
    QImage img = memory_.get(k);
    if (!img.isNull() || !load) return img;
    if (replies_.contains(k) || queued_.contains(k) || failed(layer, key)) return {};
    TileKey wrapped = key;
    // Same wrapping as in keyOf(), so the address and the disk entry agree with the key.
    const int n = 1 << std::clamp(key.z, 0, 30);
    wrapped.x = ((key.x % n) + n) % n;
    queued_.insert(k, {layer, wrapped});
    queueOrder_.append(k);
    if (!pumpTimer_.isActive()) pumpTimer_.start();
    return {};
}

bool TileLoader::wantedByAnyone(const QString& k) const {
    for (const QSet<QString>& set : wanted_)
        if (set.contains(k)) return true;
    return false;
}

void TileLoader::setWanted(const QObject* consumer, const QSet<QString>& keys) {
    if (keys.isEmpty()) {
        if (wanted_.remove(consumer) > 0) disconnect(consumer, &QObject::destroyed, this, nullptr);
    } else {
        // Connected once per consumer; a destroyed map gives up its tiles as if it had passed an
        // empty set.
        if (!wanted_.contains(consumer))
            connect(consumer, &QObject::destroyed, this, [this, consumer] { setWanted(consumer, {}); });
        wanted_.insert(consumer, keys);
    }
    for (auto it = replies_.begin(); it != replies_.end();) {
        if (wantedByAnyone(it.key())) {
            ++it;
            continue;
        }
        QNetworkReply* r = it.value();
        it = replies_.erase(it);
        // As in the destructor, disconnect before abort(): otherwise an unwanted tile would be
        // recorded as failed.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
        ++aborted_;
    }
    for (auto it = queued_.begin(); it != queued_.end();) {
        if (wantedByAnyone(it.key())) ++it;
        else it = queued_.erase(it);
    }
}

void TileLoader::pump() {
    int n = 0;
    while (!queueOrder_.isEmpty() && n < kDiskBatch) {
        const QString k = queueOrder_.takeFirst();
        const auto it = queued_.find(k);
        // queueOrder_ may still name tiles that setWanted() dropped, or name one twice; such
        // entries are skipped and do not count towards the batch.
        if (it == queued_.end()) continue;
        const Pending p = *it;
        queued_.erase(it);
        ++n;
        if (const std::optional<QByteArray> data = disk_.read(p.layer.id, p.key.z, p.key.x, p.key.y)) {
            // Disk data that does not decode falls through to the server, whose good answer
            // overwrites it.
            if (decodeAndStore(k, *data)) continue;
        }
        fetch(p, k);
    }
    if (!queueOrder_.isEmpty()) pumpTimer_.start();
}

void TileLoader::fetch(const Pending& p, const QString& k) {
    QNetworkRequest req(p.layer.url(p.key));
    req.setHeader(QNetworkRequest::UserAgentHeader, tileUserAgent());
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    req.setTransferTimeout(20000);
    QNetworkReply* reply = nam_->get(req);
    ++networkRequests_;
    replies_.insert(k, reply);
    // The lambda needs its own copies, since p is a local of pump().
    const TileLayer layer = p.layer;
    const TileKey key = p.key;
    connect(reply, &QNetworkReply::finished, this, [this, reply, k, layer, key] { onReply(reply, k, layer, key); });
}

void TileLoader::onReply(QNetworkReply* reply, const QString& k, const TileLayer& layer, const TileKey& key) {
    reply->deleteLater();
    if (replies_.value(k) != reply) return;
    replies_.remove(k);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray data = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (!data.isEmpty() && decodeAndStore(k, data)) {
        // Written only after decoding, so an error page never reaches the disk cache.
        disk_.write(layer.id, key.z, key.x, key.y, data);
        failedAt_.remove(k);
        return;
    }
    // a business tile that fails is left out for good, as is a tile the server does not have
    const bool forGood = layer.business || status == 404 || status == 410;
    // A 500, or no HTTP answer at all (status 0), on a base map stores the time and allows a
    // retry.
    failedAt_.insert(k, forGood ? -1 : Clock::I().nowMs());
    qCDebug(lcMapTiles) << "tile failed" << layer.id << key.z << key.x << key.y << status;
}

bool TileLoader::decodeAndStore(const QString& k, const QByteArray& data) {
    QImage img;
    if (!img.loadFromData(data) || img.isNull()) return false;
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // Stored before the signal, so a slot that calls tile() can find the image.
    memory_.put(k, img);
    emit tileReady(k);
    return true;
}

}  // namespace quilta
