/*
 * Keeps painted images in a list ordered by last use, with a hash from full key to list node. A
 * hit moves its node to the end; a miss paints a new image and drops nodes from the front until it
 * fits. The hash can hold list iterators because they stay valid while other nodes move or go.
 */
#include "office/overlay/office_sprite_cache.h"

#include <QtGui/QPainter>

#include <cmath>

namespace quilta::office {

QString OfficeSpriteCache::keyOf(const QString& key, double dpr) { return key + u'|' + QString::number(dpr, 'f', 2); }

const QImage& OfficeSpriteCache::sprite(const QString& key, const Draw& draw, double w, double h, double dpr) {
    const QString full = keyOf(key, dpr);
    const auto it = index_.constFind(full);
    if (it != index_.constEnd()) {
        ++hits;
        order_.splice(order_.end(), order_, *it);
        return order_.back().image;
    }
    ++misses;
    const double d = dpr > 0 ? dpr : 1;
    QImage img(std::max(int(std::ceil(w * d)), 1), std::max(int(std::ceil(h * d)), 1), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.scale(d, d);
        if (draw) draw(p);
    }
    // Set only after painting: a painter opened on an image that already carried the ratio would
    // apply it on top of the scale above.
    img.setDevicePixelRatio(d);
    const qint64 size = img.sizeInBytes();
    // Room is made before the new image goes in, so an image larger than byteLimit empties the
    // list and is still kept.
    while (!order_.empty() && (int(order_.size()) >= limit || bytes_ + size > byteLimit)) {
        bytes_ -= order_.front().image.sizeInBytes();
        index_.remove(order_.front().key);
        order_.pop_front();
    }
    bytes_ += size;
    order_.push_back(Entry{full, std::move(img)});
    index_.insert(full, std::prev(order_.end()));
    return order_.back().image;
}

void OfficeSpriteCache::dispose() {
    index_.clear();
    order_.clear();
    bytes_ = 0;
}

}  // namespace quilta::office
