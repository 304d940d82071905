#pragma once
// Laid-out one-line texts of the office picture (name tags, room plates, balloons), kept between
// frames by text, size, colour, weight and maximum width. Past its limit (400 entries, more when
// the office shows more characters) the whole cache is dropped before the next text is laid out,
// so it never holds more than the limit and one.
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QStaticText>

#include <algorithm>
#include <memory>
#include <optional>

class QPainter;

namespace quilta::office {

// Style of a label: pixel size, colour (none: the painter's pen), weight (none: normal).
struct AiTextStyle {
    double size = 13;
    std::optional<quint32> argb;
    std::optional<int> weight;
};

// The office's font for a size and weight (Inter, then the Japanese families, then sans-serif).
QFont officeLabelFont(double pixelSize, int weight);

// One laid-out line: the text as shown (cut with "…" at the maximum width), its size, and paint.
class AiLabel {
public:
    AiLabel(const QString& text, const AiTextStyle& style, double maxWidth);
    double width() const { return width_; }
    double height() const { return height_; }
    const QString& shown() const { return shown_; }
    bool cut() const { return cut_; }
    // Paints the line with its top-left corner at `at`.
    void paint(QPainter& p, QPointF at) const;

private:
    QString shown_;
    QFont font_;
    std::optional<QColor> color_;
    mutable QStaticText text_;
    mutable bool prepared_ = false;
    double width_ = 0, height_ = 0;
    bool cut_ = false;
};

class AiLabelCache {
public:
    static constexpr int kLimit = 400;
    // Entries kept before the cache is dropped whole: kLimit, or more so that every name of a
    // crowded office fits (a frame would otherwise lay out every name again).
    int limit = kLimit;
    // Raises the limit to hold the labels of `characters` characters besides plates and balloons
    // (never lowers it below kLimit).
    void fitFor(int characters) { limit = std::max(kLimit, 2 * characters + 200); }

    // The laid-out text; laid out anew only on a miss.
    const AiLabel& get(const QString& text, const AiTextStyle& style, double maxWidth);
    void dispose() {
        entries.clear();
        seen_.clear();
    }
    int size() const { return int(entries.size()); }
    // Look-ups answered from the cache and laid out anew (for the benchmark's hit rate).
    qint64 hits = 0, misses = 0;

    // The entry key: text|size|colour|weight|maxWidth (size and width with at least one decimal).
    static QString keyOf(const QString& text, const AiTextStyle& style, double maxWidth);

    QHash<QString, std::shared_ptr<AiLabel>> entries;

private:
    // The same entries by the values themselves, so a frame's look-ups format no numbers.
    struct Seen {
        QString text;
        double size = 0, maxWidth = 0;
        qint64 argb = -1;    // -1: none
        qint64 weight = 0;   // past an int's range: none
        bool operator==(const Seen&) const = default;
        friend size_t qHash(const Seen& k, size_t seed = 0) {
            return qHashMulti(seed, k.text, k.size, k.maxWidth, k.argb, k.weight);
        }
    };
    QHash<Seen, const AiLabel*> seen_;
};

}  // namespace quilta::office
