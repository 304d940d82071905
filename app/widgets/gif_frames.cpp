/*
 * Plays animated images for code that paints them itself. A paint asks frame() for the current
 * picture, which opens the movie on first use; each later frame emits frameChanged, and the
 * repaint that follows calls frame() again. That call also renews the entry's paint time, from
 * which sweep() tells which movies are no longer seen, pausing them first and dropping them later.
 */
#include "widgets/gif_frames.h"

#include "widgets/image_cache.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QMovie>

namespace quilta {

// Created on first use and never deleted here, so no destructor runs during static cleanup at
// exit.
GifFrames& GifFrames::I() {
    static GifFrames* instance = new GifFrames();
    return *instance;
}

GifFrames::GifFrames(QObject* parent) : QObject(parent) {
    sweepTimer_ = new QTimer(this);
    sweepTimer_->setInterval(250);
    connect(sweepTimer_, &QTimer::timeout, this, &GifFrames::sweep);
}

qint64 GifFrames::now() const { return nowMs_ ? nowMs_() : QDateTime::currentMSecsSinceEpoch(); }

QString GifFrames::fileOf(const QString& url) const {
    switch (netImageKind(url)) {
    case NetImageKind::Empty:
    case NetImageKind::Svg:
        return {};
    case NetImageKind::File:
        return url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(url).toLocalFile() : url;
    case NetImageKind::Remote:
        break;
    }
    return ImageCache::I().cacheFileFor(url);
}

QImage GifFrames::frame(const QString& url) {
    if (url.isEmpty()) return {};
    const QString key = ImageCache::keyFor(url);
    // Remembers what turned out not to be animated, so repaints do not open the file again; only
    // clear() forgets it.
    if (still_.contains(key)) return {};
    auto it = kept_.find(key);
    if (it == kept_.end()) {
        const QString path = fileOf(url);
        if (path.isEmpty()) {
            still_.insert(key, true);
            return {};
        }
        if (!QFileInfo::exists(path)) return {};  // not downloaded yet: ask again on the next paint
        auto entry = std::make_shared<Entry>();
        entry->movie = std::make_unique<QMovie>(path);
        entry->movie->setCacheMode(QMovie::CacheNone);
        // A count of 0 means the format cannot tell, so only an exact 1 counts as still.
        if (!entry->movie->isValid() || entry->movie->frameCount() == 1) {
            still_.insert(key, true);
            return {};
        }
        entry->movie->start();  // shows the first frame at once
        entry->current = entry->movie->currentImage();
        if (entry->current.isNull() || entry->movie->state() != QMovie::Running) {
            still_.insert(key, true);
            return {};
        }
        entry->paintedAt = now();
        // The entry owns the movie and the movie's connection owns the lambda; a shared pointer in
        // it would keep all three alive for good. Connecting after start() also keeps the first
        // frame from emitting during the paint.
        std::weak_ptr<Entry> weak = entry;
        connect(entry->movie.get(), &QMovie::frameChanged, this, [this, weak, url](int) {
            const std::shared_ptr<Entry> e = weak.lock();
            if (!e) return;
            e->current = e->movie->currentImage();
            emit frameChanged(url);
        });
        it = kept_.insert(key, entry);
        if (kept_.size() > kMaxKept) {
            auto oldest = kept_.end();
            for (auto k = kept_.begin(); k != kept_.end(); ++k) {
                // The new key is exempt, so the movie just asked for is not the one evicted.
                if (k.key() != key && (oldest == kept_.end() || (*k)->paintedAt < (*oldest)->paintedAt)) oldest = k;
            }
            if (oldest != kept_.end()) kept_.erase(oldest);
            // Erasing may invalidate the iterator from insert().
            it = kept_.find(key);
        }
        if (!sweepTimer_->isActive()) sweepTimer_->start();
    }
    Entry& e = **it;
    e.paintedAt = now();
    if (e.movie->state() == QMovie::Paused) e.movie->setPaused(false);
    return e.current;
}

// Does not renew the paint time, so asking keeps no movie alive.
bool GifFrames::running(const QString& url) const {
    const auto it = kept_.constFind(ImageCache::keyFor(url));
    return it != kept_.constEnd() && (*it)->movie->state() == QMovie::Running;
}

void GifFrames::sweep() {
    const qint64 t = now();
    for (auto it = kept_.begin(); it != kept_.end();) {
        Entry& e = **it;
        const qint64 idle = t - e.paintedAt;
        // Checked before pausing; a dropped movie starts again from its first frame when next
        // painted.
        if (idle >= kDropAfterMs) {
            it = kept_.erase(it);
            continue;
        }
        if (idle >= kPauseAfterMs && e.movie->state() == QMovie::Running) e.movie->setPaused(true);
        ++it;
    }
    // frame() restarts the timer with the next new entry.
    if (kept_.isEmpty()) sweepTimer_->stop();
}

void GifFrames::clear() {
    kept_.clear();
    still_.clear();
    sweepTimer_->stop();
}

}  // namespace quilta
