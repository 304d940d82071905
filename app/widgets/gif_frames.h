#pragma once
// Animated pictures (GIFs) in painted views. A view asks `frame(url)` while it paints; that keeps
// the picture's animation running, and `frameChanged` asks the view to paint again. Pictures no
// view painted for a moment are paused (they are out of sight), and dropped after a while. The
// picture is read from where `ImageCache` keeps it (remote addresses) or from the file itself.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <functional>
#include <memory>

class QMovie;
class QTimer;

namespace quilta {

class QUILTA_APP_EXPORT GifFrames : public QObject {
    Q_OBJECT
public:
    // A picture not painted for this long is paused, and dropped after `kDropAfterMs`.
    static constexpr qint64 kPauseAfterMs = 700;
    static constexpr qint64 kDropAfterMs = 60000;
    // At most this many animations are kept; the longest unpainted goes first.
    static constexpr int kMaxKept = 24;

    static GifFrames& I();

    // The frame to show now for an animated picture; null when the picture is not on this
    // device yet, is not animated or cannot be read (paint the still picture then).
    QImage frame(const QString& url);
    // Whether the picture's animation runs (tests).
    bool running(const QString& url) const;
    int keptCount() const { return int(kept_.size()); }

    // Pauses and drops by the rules above; runs on a timer while anything is kept.
    void sweep();
    void setClock(std::function<qint64()> nowMs) { nowMs_ = std::move(nowMs); }
    void clear();

signals:
    void frameChanged(const QString& url);

private:
    explicit GifFrames(QObject* parent = nullptr);
    struct Entry {
        std::unique_ptr<QMovie> movie;
        QImage current;
        qint64 paintedAt = 0;
    };
    qint64 now() const;
    QString fileOf(const QString& url) const;

    QHash<QString, std::shared_ptr<Entry>> kept_;
    QHash<QString, bool> still_;  // file read once and found not animated (or unreadable)
    QTimer* sweepTimer_ = nullptr;
    std::function<qint64()> nowMs_;
};

}  // namespace quilta
