#include "support/fake_tile_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace quilta::test {

namespace {

// A stable pseudo-random number for a tile.
quint32 tileHash(int z, int x, int y, quint32 salt) {
    quint32 h = 2166136261u ^ salt;
    for (int v : {z, x, y}) {
        h ^= quint32(v);
        h *= 16777619u;
    }
    return h;
}

}  // namespace

QByteArray generatedTilePng(const QString& layer, int z, int x, int y, int size) {
    const bool overlay = layer == QLatin1String("parcels") || layer == QLatin1String("zimap");
    QImage img(size, size, overlay ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    img.fill(overlay ? QColor(Qt::transparent) : layer == QLatin1String("osm") ? QColor(0xF2, 0xEF, 0xE9) : QColor(0xF4, 0xF4, 0xF0));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 256.0;
    if (!overlay) {
        // blocks of green and water, then the grid and roads
        const quint32 h = tileHash(z, x, y, 7);
        p.fillRect(QRectF((h % 160) * s, ((h >> 8) % 160) * s, 60 * s, 50 * s),
                   layer == QLatin1String("osm") ? QColor(0xCD, 0xEB, 0xB0) : QColor(0xE3, 0xEE, 0xD8));
        if (h % 3 == 0) p.fillRect(QRectF(((h >> 4) % 180) * s, ((h >> 12) % 200) * s, 70 * s, 40 * s), QColor(0xAA, 0xD3, 0xDF));
        p.setPen(QPen(QColor(0xD8, 0xD8, 0xD0), 1));
        for (int i = 1; i < 4; ++i) {
            p.drawLine(QPointF(i * 64 * s, 0), QPointF(i * 64 * s, size));
            p.drawLine(QPointF(0, i * 64 * s), QPointF(size, i * 64 * s));
        }
        const QColor road = layer == QLatin1String("osm") ? QColor(0xF7, 0xC9, 0x8B) : QColor(0xFF, 0xFF, 0xFF);
        p.setPen(QPen(QColor(0xB8, 0xB8, 0xB0), 7 * s));
        p.drawLine(QPointF(0, 128 * s), QPointF(size, 128 * s));
        p.drawLine(QPointF(128 * s, 0), QPointF(128 * s, size));
        p.setPen(QPen(road, 5 * s));
        p.drawLine(QPointF(0, 128 * s), QPointF(size, 128 * s));
        p.drawLine(QPointF(128 * s, 0), QPointF(128 * s, size));
        p.setPen(QPen(road, 3 * s));
        p.drawLine(QPointF(0, (h % 256) * s), QPointF(size, ((h >> 16) % 256) * s));
        p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
        p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
        QFont f;
        f.setPixelSize(qMax(8, int(13 * s)));
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x55, 0x5F, 0x6D));
        p.drawText(QRectF(6 * s, 6 * s, size - 12 * s, 20 * s), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("%1 %2/%3/%4").arg(layer).arg(z).arg(x).arg(y));
    } else if (layer == QLatin1String("parcels")) {
        p.setPen(QPen(QColor(0xC0, 0x39, 0x2B, 150), 1));
        const quint32 h = tileHash(z, x, y, 11);
        for (int i = 0; i < 6; ++i) {
            const double a = ((h >> i) % 40 + i * 42) * s;
            p.drawLine(QPointF(a, 0), QPointF(a + 10 * s, size));
            p.drawLine(QPointF(0, a), QPointF(size, a + 6 * s));
        }
    } else {
        p.setPen(QPen(QColor(0x1D, 0x4E, 0xD8, 170), 2 * s));
        p.drawRect(QRectF(40 * s, 40 * s, 60 * s, 40 * s));
        QFont f;
        f.setPixelSize(qMax(8, int(11 * s)));
        p.setFont(f);
        p.drawText(QRectF(42 * s, 84 * s, 180 * s, 16 * s), Qt::AlignLeft, QStringLiteral("ZiMap %1/%2/%3").arg(z).arg(x).arg(y));
    }
    p.end();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

QString FakeTileServer::keyOf(const QString& layer, int z, int x, int y) { return QStringLiteral("%1/%2/%3/%4").arg(layer).arg(z).arg(x).arg(y); }

void FakeTileServer::failTile(const QString& layer, int z, int x, int y, int status) {
    scripted_.insert(keyOf(layer, z, x, y), status == 404 ? Reply::error(404, QStringLiteral("not_found")) : Reply::error(status));
}

void FakeTileServer::stallTile(const QString& layer, int z, int x, int y) { scripted_.insert(keyOf(layer, z, x, y), Reply::hang()); }

void FakeTileServer::failLayer(const QString& layer, int status) {
    if (status == 0) layerFailures_.remove(layer);
    else layerFailures_.insert(layer, status);
}

int FakeTileServer::requestCount(const QString& layer) const {
    if (!layer.isEmpty()) return counts_.value(layer);
    int n = 0;
    for (int c : counts_) n += c;
    return n;
}

QList<RecordedRequest> FakeTileServer::requests(const QString& layer) const {
    QList<RecordedRequest> out;
    for (const auto& [l, r] : seen_)
        if (layer.isEmpty() || l == layer) out << r;
    return out;
}

Reply FakeTileServer::answer(const QString& layer, const RecordedRequest& r) {
    seen_.append({layer, r});
    if (seen_.size() > 2000) seen_.removeFirst();  // the demo runs for hours
    ++counts_[layer];
    int z = -1, x = -1, y = -1;
    if (layer == QLatin1String("parcels") || layer == QLatin1String("zimap")) {
        bool a = false, b = false, c = false;
        z = r.queryValue(QStringLiteral("z")).toInt(&a);
        x = r.queryValue(QStringLiteral("x")).toInt(&b);
        y = r.queryValue(QStringLiteral("y")).toInt(&c);
        if (!a || !b || !c) return Reply::error(400, QStringLiteral("bad_tile"));
    } else {
        static const QRegularExpression re(QStringLiteral(R"((\d+)/(\d+)/(\d+)\.png$)"));
        const QRegularExpressionMatch m = re.match(r.path);
        if (!m.hasMatch()) return Reply::error(404, QStringLiteral("not_found"));
        z = m.captured(1).toInt();
        x = m.captured(2).toInt();
        y = m.captured(3).toInt();
    }
    if (z < 0 || z > 22 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z)) return Reply::error(404, QStringLiteral("not_found"));
    if (const auto it = scripted_.constFind(keyOf(layer, z, x, y)); it != scripted_.constEnd()) return *it;
    if (const int status = layerFailures_.value(layer); status > 0) return Reply::error(status);
    return Reply::text(generatedTilePng(layer, z, x, y, tileSize), "image/png").withHeader("Cache-Control", "max-age=86400");
}

void FakeTileServer::install(FakeHttpServer& tiles, FakeHttpServer& business) {
    tiles.on(Route::get(QStringLiteral("xyz/pale/*")), [this](const RecordedRequest& r) { return answer(QStringLiteral("pale"), r); });
    tiles.on(Route::get(QStringLiteral("osm/*")), [this](const RecordedRequest& r) { return answer(QStringLiteral("osm"), r); });
    business.on(Route::get(QStringLiteral("api/maps/parcels.php")), [this](const RecordedRequest& r) { return answer(QStringLiteral("parcels"), r); });
    business.on(Route::get(QStringLiteral("api/maps/zimap.php")), [this](const RecordedRequest& r) { return answer(QStringLiteral("zimap"), r); });
}

}  // namespace quilta::test
