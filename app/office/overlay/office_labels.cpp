#include "office/overlay/office_labels.h"

#include "office/live/live_layer.h"
#include "office/overlay/office_texts.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

// A cached image drawn at its own size: a plain blit at a whole-pixel corner (no scaling, so no
// filtering work per frame).
void plateImgPaint(QPainter& p, const QImage& img, const QRectF& target, std::vector<OfficeScreenBlit>* record) {
    const QPointF at(std::round(target.left()), std::round(target.top()));
    if (record) record->push_back(OfficeScreenBlit{img, at, {}, {}});
    else p.drawImage(at, img);
}

QString plateNum(double v, int decimals) { return QString::number(v, 'f', decimals); }

// Where a room's plate may go on screen: from 4 px into the room, or from 4 px into the view when
// the room starts left of it, up to the room's right edge or the view's. `width` is the widest
// text the room holds whole; while the view's edge cuts the room, the text gets no wider than the
// part in view (less `pad`, the plate's own margins), rounded down to steps of 32 px so that a pan
// lays out a new plate only now and then.
struct PlateRoom {
    double left = 0, right = 0;
    double width = 0;
    bool cut = false;  // the view's edge cuts the room
    // Whether a plate `w` wide fits whole.
    bool fits(double w) const { return !cut || left + w <= right + 0.5; }
};

PlateRoom plateRoom(double roomLeft, double roomRight, double viewWidth, double width, double pad, double least) {
    PlateRoom out;
    out.cut = roomLeft < 0 || roomRight > viewWidth - 4;
    out.left = std::max(roomLeft, 0.0) + 4;
    out.right = std::min(roomRight, viewWidth - 4);
    out.width = width;
    if (out.cut) out.width = std::min(width, std::max(std::floor((out.right - out.left - pad) / 32) * 32, least));
    return out;
}

}  // namespace

double OfficeOverlayPainter::labelScale(double h) { return std::clamp(h / 1080, 0.6, 1.6); }
double OfficeOverlayPainter::balloonScale(double h) { return std::clamp(h / 1080, 0.75, 1.4); }

void OfficeOverlayPainter::overlayLabels(QPainter& p, const OfficeOverlayFrame& f) {
    drawn.plates.clear();
    drawn.rects.clear();
    const double W = f.size.width(), H = f.size.height();
    const double s = labelScale(H);
    const double z = f.zoom;
    if (z >= kPlateZoom && f.world) {
        for (const ORoom& room : f.world->rooms) {
            if (room.corridor && !room.factory) continue;
            if (room.yard || room.key == u"fab") continue;
            if (room.key.startsWith(u"fabp:") && !room.station) continue;
            const double roomLeft = (16.0 * room.x - f.left) * z, roomRight = (16.0 * (room.x + room.w) - f.left) * z;
            const double py = (16.0 * room.y - f.top) * z + 2;
            if (roomRight < 0 || roomLeft > W || py < 40 || py > H) continue;
            const QString title = f.roomName ? f.roomName(room) : room.key;
            const QString suffix = f.layer ? f.layer->roomSuffix(room.key) : QString();
            const bool twoLines = f.layer && f.layer->presence.rooms.contains(room.key) && !suffix.isEmpty();
            if (twoLines) {
                // The plate stays whole inside the view, moved in from its left edge.
                const PlateRoom at =
                    plateRoom(roomLeft, roomRight, W, std::max(24.0, 16.0 * room.w * z - 16 * s), 10 * s, 24.0);
                const double m = at.width, px = at.left;
                const AiTextStyle ts{13 * s, 0xFFFFFFFFu, 700};
                const double sz = std::min(10 * s, m / std::max(1.0, 0.62 * double(suffix.size())));
                const AiTextStyle ss{sz, 0xFFFFFFFFu, 700};
                const AiLabel& tl = labels.get(title, ts, m);
                const AiLabel& sl = labels.get(suffix, ss, m);
                const double pw = std::max(tl.width(), sl.width()) + 10 * s;
                const double ph = tl.height() + sl.height() + 6 * s;
                if (!at.fits(pw)) continue;
                const QString key = QStringLiteral("RP|") + title + u'|' + suffix + u'|' + plateNum(s, 2) + u'|' +
                                    QString::number(std::round(m));
                const QImage& img = sprites.sprite(
                    key,
                    [&](QPainter& q) {
                        QPainterPath path;
                        path.addRoundedRect(QRectF(0, 0, pw, ph), 4 * s, 4 * s);
                        q.fillPath(path, QColor::fromRgba(0xD91C1828u));
                        tl.paint(q, QPointF(5 * s, 2 * s));
                        sl.paint(q, QPointF(5 * s, tl.height() + 3 * s));
                    },
                    pw, ph, f.dpr);
                plateImgPaint(p, img, QRectF(px, py, pw, ph), recordTo);
                drawn.plates << key;
                drawn.rects.push_back(QRectF(px, py, pw, ph));
            } else {
                const QString text = suffix.isEmpty() ? title : title + QStringLiteral(" · ") + suffix;
                // The plate stays inside its own room (a long sign is cut with "…"), so it never
                // runs into the plate of the room beside it.
                // It also stays whole inside the view, moved in from its left edge.
                const PlateRoom at =
                    plateRoom(roomLeft, roomRight, W, std::max(16.0 * room.w * z - 10 * s - 8, 48 * s), 10 * s, 48 * s);
                const double r = at.width, px = at.left;
                const AiTextStyle ts{13 * s, 0xFFFFFFFFu, 700};
                const AiLabel& tl = labels.get(text, ts, r);
                const double pw = tl.width() + 10 * s, ph = tl.height() + 4 * s;
                if (!at.fits(pw)) continue;
                const QString key = QStringLiteral("R|") + text + u'|' + plateNum(s, 2) + u'|' + QString::number(std::round(r));
                const QImage& img = sprites.sprite(
                    key,
                    [&](QPainter& q) {
                        QPainterPath path;
                        path.addRoundedRect(QRectF(0, 0, pw, ph), 4 * s, 4 * s);
                        q.fillPath(path, QColor::fromRgba(0xB31C1828u));
                        labels.get(text, ts, r).paint(q, QPointF(5 * s, 2 * s));
                    },
                    pw, ph, f.dpr);
                plateImgPaint(p, img, QRectF(px, py, pw, ph), recordTo);
                drawn.plates << key;
                drawn.rects.push_back(QRectF(px, py, pw, ph));
            }
        }
    }
    tags(p, f, s);
    keepClear_ = drawn.rects;
}

void OfficeOverlayPainter::tags(QPainter& p, const OfficeOverlayFrame& f, double s) {
    drawn.tags.clear();
    if (!f.sim) return;
    QJsonObject nicks;
    if (f.sim->worldDoc) {
        const QJsonValue n = f.sim->worldDoc->value(QLatin1String("nicks"));
        if (n.isObject()) nicks = n.toObject();
    }
    drawn.tags = officeTagPlan(f.sim->actors, nicks, f.left, f.top, f.zoom, f.size, s, labels);
    sprites.fitFor(int(f.sim->actors.size()));
    const OTagSizes z = officeTagSizes(s, f.zoom);
    const double T = z.T;
    const QString tagHeight = QString::number(T, 'f', 1);
    for (const OTagPlan& t : drawn.tags) {
        const OActor& a = *t.actor;
        const QString label = t.labelShown ? t.label : QString();
        const double w = t.rect.width();
        const QString key = QStringLiteral("T|") + label + u'|' + t.initial + u'|' + a.tagColor + u'|' + t.tagColor + u'|' +
                            a.kind + u'|' + QString::number(w, 'f', 1) + u'|' + tagHeight;
        const AiLabel* layout = t.layout;
        const QString initial = t.initial;
        const QColor status = officeHex(a.tagColor), inner = officeHex(t.tagColor);
        const double P = z.P;
        const QImage& img = sprites.sprite(
            key,
            [&](QPainter& q) {
                q.setPen(Qt::NoPen);
                if (!label.isEmpty()) {
                    q.setBrush(QColor::fromRgba(0xCC100E1Cu));
                    q.drawRoundedRect(QRectF(0, 0, w, T), T / 2, T / 2);
                }
                q.setBrush(status);
                q.drawEllipse(QPointF(T / 2, T / 2), T / 2, T / 2);
                const double ri = T / 2 - std::max(0.1 * T, 1.0);
                q.setBrush(inner);
                q.drawEllipse(QPointF(T / 2, T / 2), ri, ri);
                if (layout && !label.isEmpty()) layout->paint(q, QPointF(P + T, (T - layout->height()) / 2));
                if (!initial.isEmpty()) {
                    const AiLabel& il = labels.get(initial, AiTextStyle{0.55 * T, 0xFFFFFFFFu, 800}, T);
                    il.paint(q, QPointF(T / 2 - il.width() / 2, T / 2 - il.height() / 2));
                }
            },
            w, T, f.dpr);
        plateImgPaint(p, img, t.rect, recordTo);
        drawn.rects.push_back(t.rect);
    }
}

namespace {

// One speech balloon: its shape, its text and where.
struct Balloon {
    QPainterPath path;
    AiTextStyle style;
    double maxWidth = 0;
    QPointF textAt;
    quint32 fill = 0;
    QString text;
    QRectF rect;
};

// Where a balloon of `size` goes whose tail points at (ax, bottom): inside the view's width, and
// moved up past any plate or name tag it would cover (down below it when there is no room above).
// Sets `moved` when it no longer sits right over its character.
QRectF balloonSpot(QSizeF size, double ax, double bottom, double W, const std::vector<QRectF>& keepClear, bool& moved) {
    const double left = W >= size.width() + 8 ? std::clamp(ax - size.width() / 2, 4.0, W - size.width() - 4) : ax - size.width() / 2;
    QRectF r(QPointF(left, bottom - size.height()), size);
    moved = false;
    for (int round = 0; round < 8; ++round) {
        const auto hit = std::find_if(keepClear.begin(), keepClear.end(), [&](const QRectF& o) { return o.intersects(r); });
        if (hit == keepClear.end()) break;
        QRectF up = r;
        up.moveBottom(hit->top() - 2);
        if (up.top() >= 40) {
            r = up;
        } else {
            r.moveTop(hit->bottom() + 2);
        }
        moved = true;
    }
    return r;
}

std::vector<Balloon> balloonPlan(const OfficeOverlayFrame& f, AiLabelCache& labels, const std::vector<QRectF>& keepClear) {
    std::vector<Balloon> out;
    if (!f.sim || f.zoom < OfficeOverlayPainter::kBalloonZoom) return out;
    const double b = OfficeOverlayPainter::balloonScale(f.size.height());
    const double W = f.size.width(), H = f.size.height();
    std::vector<QRectF> taken = keepClear;
    for (const auto& [id, a] : f.sim->tasks) {
        if (!a || !a->visible || !a->bubble || a->bubble->isEmpty()) continue;
        const double ax = (a->x - f.left) * f.zoom, ay = (a->y - 30 - f.top) * f.zoom;
        if (ax < -80 || ax > W + 80 || ay < 40 || ay > H) continue;
        quint32 text = 0xFFFFFFFFu, fill = 0xF02A2438u;
        if (a->bubbleKind == u"alert") {
            text = 0xFFFFD2CCu;
            fill = 0xF0B2342Au;
        } else if (a->bubbleKind == u"ok") {
            text = 0xFFD7FFE0u;
            fill = 0xF0237A44u;
        }
        const AiLabel& l = labels.get(*a->bubble, AiTextStyle{12 * b, text, 700}, 220 * b);
        const double tw = l.width(), th = l.height();
        bool moved = false;
        const QRectF body = balloonSpot(QSizeF(tw + 12 * b, th + 6 * b), ax, ay - 2 * b, W, taken, moved);
        Balloon balloon;
        balloon.path.addRoundedRect(body, 6 * b, 6 * b);
        // The tail points down at the character while the balloon sits over it, kept within the
        // balloon's width when the balloon was moved in from the view's edge.
        if (!moved) {
            const double tx = std::clamp(ax, body.left() + 8 * b, body.right() - 8 * b);
            QPolygonF tail;
            tail << QPointF(tx - 4 * b, body.bottom()) << QPointF(tx + 4 * b, body.bottom()) << QPointF(tx, body.bottom() + 4 * b);
            balloon.path.addPolygon(tail);
        }
        balloon.path.setFillRule(Qt::WindingFill);
        balloon.style = AiTextStyle{12 * b, text, 700};
        balloon.maxWidth = 220 * b;
        balloon.textAt = QPointF(body.left() + 6 * b, body.top() + 3 * b);
        balloon.fill = fill;
        balloon.text = *a->bubble;
        balloon.rect = balloon.path.boundingRect().united(QRectF(balloon.textAt, QSizeF(tw, th)));
        taken.push_back(balloon.rect);
        out.push_back(std::move(balloon));
    }
    return out;
}

// Where a balloon's picture lands: its corner on a whole logical pixel, as plates and tags.
QRectF balloonPlaced(const Balloon& b, double dpr) {
    const double d = dpr > 0 ? dpr : 1;
    const QPointF at(std::round(b.rect.left()), std::round(b.rect.top()));
    return QRectF(at, QSizeF(std::max(std::ceil(b.rect.width() * d), 1.0) / d, std::max(std::ceil(b.rect.height() * d), 1.0) / d));
}

}  // namespace

std::vector<QRectF> OfficeOverlayPainter::balloonRects(const OfficeOverlayFrame& f) {
    std::vector<QRectF> out;
    for (const Balloon& b : balloonPlan(f, labels, keepClear_)) out.push_back(balloonPlaced(b, f.dpr));
    return out;
}

void OfficeOverlayPainter::screenOverlay(QPainter& p, const OfficeOverlayFrame& f) {
    drawn.balloons.clear();
    const std::vector<Balloon> plan = balloonPlan(f, labels, keepClear_);
    for (const Balloon& b : plan) {
        // Each balloon is a picture of its own, made once per text, colours and size; its shape
        // and text sit where they would at the rounded corner.
        const QPointF origin = b.rect.topLeft();
        const QString key = QStringLiteral("B|") + b.text + u'|' + QString::number(b.fill, 16) + u'|' +
                            QString::number(b.style.argb.value_or(0), 16) + u'|' + QString::number(b.style.size, 'f', 2);
        const QImage& img = sprites.sprite(
            key,
            [&](QPainter& q) {
                q.translate(-origin);
                q.fillPath(b.path, QColor::fromRgba(b.fill));
                labels.get(b.text, b.style, b.maxWidth).paint(q, b.textAt);
            },
            b.rect.width(), b.rect.height(), f.dpr);
        const QRectF at = balloonPlaced(b, f.dpr);
        if (recordTo) recordTo->push_back(OfficeScreenBlit{img, at.topLeft(), {}, {}});
        else p.drawImage(at.topLeft(), img);
        drawn.balloons << b.text;
        drawn.rects.push_back(at);
    }
}

void OfficeScreenBlit::draw(QPainter& p) const {
    if (source.isNull()) p.drawImage(at, img);
    else p.drawImage(target, img, source);
}

QRectF OfficeScreenBlit::rect() const {
    if (!source.isNull()) return target;
    const double d = img.devicePixelRatio() > 0 ? img.devicePixelRatio() : 1;
    return QRectF(at, QSizeF(img.width() / d, img.height() / d));
}

void OfficeOverlayPainter::worldOverlay(QPainter& p, const OActor* a, double t) {
    if (!a || !a->visible) return;
    const QColor c = officeHex(a->tagColor);
    const double pulse = 0.6 + 0.4 * std::sin(5 * t);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor ring = c;
    ring.setAlphaF(0.9);
    p.setPen(QPen(ring, 1.2));
    p.setBrush(Qt::NoBrush);
    const double w = 18 + 2 * pulse, h = 7 + pulse;
    p.drawEllipse(QPointF(a->x, a->y + 1), w / 2, h / 2);
    const double ya = a->y - 34 + 1.5 * std::sin(4 * t);
    QPolygonF arrow;
    arrow << QPointF(a->x - 3, ya) << QPointF(a->x + 3, ya) << QPointF(a->x, ya + 4);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(arrow);
    p.restore();
}

}  // namespace quilta::office
