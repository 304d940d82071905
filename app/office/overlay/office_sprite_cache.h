#pragma once
// Small images of the office overlay (name tags, room plates) drawn once at the device pixel
// ratio and drawn again every frame. Least recently used first out; at most 320 images, more when
// the office shows more characters, and at most 24 MB of pixels.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <algorithm>
#include <functional>
#include <list>

class QPainter;

namespace quilta::office {

class OfficeSpriteCache {
public:
    static constexpr int kLimit = 320;
    static constexpr qint64 kByteLimit = 24 * 1024 * 1024;
    // Bytes of pixels kept before the least recently used images go (the newest always stays).
    qint64 byteLimit = kByteLimit;
    // Images kept: kLimit, or one per character and room plates besides when more are shown.
    int limit = kLimit;
    void fitFor(int characters) { limit = std::max(kLimit, characters + 160); }
    using Draw = std::function<void(QPainter&)>;

    // The image under key + "|" + dpr (two decimals); on a miss `draw` paints into a surface of
    // w × h logical pixels, held as max(ceil(w·dpr), 1) × max(ceil(h·dpr), 1) device pixels.
    // The image carries the ratio (its logical size is w × h rounded up) and stays valid until
    // the next call.
    const QImage& sprite(const QString& key, const Draw& draw, double w, double h, double dpr);
    void dispose();
    int size() const { return int(order_.size()); }
    // The bytes of the images kept.
    qint64 bytes() const { return bytes_; }
    bool contains(const QString& fullKey) const { return index_.contains(fullKey); }
    // The full key of a caller's key at a device pixel ratio.
    static QString keyOf(const QString& key, double dpr);
    qint64 hits = 0, misses = 0;

private:
    struct Entry {
        QString key;
        QImage image;
    };
    std::list<Entry> order_;  // oldest use first
    qint64 bytes_ = 0;
    QHash<QString, std::list<Entry>::iterator> index_;
};

}  // namespace quilta::office
