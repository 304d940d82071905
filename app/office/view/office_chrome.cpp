// The controls drawn over the office: the heads-up bar (back, status chips, camera toggle, floor
// box, clock, bell, connection dot, statistics), the card of the selection and the event feed.
// They are laid out and drawn into one image at each UI tick (or resize) and put on screen each
// frame; presses on them never reach the office below. The bell opens the office notification
// settings: a dialog from 720 px wide, a bottom sheet below.
#include "office/view/office_view.h"
#include "office/view/office_push.h"

#include "office/overlay/ai_label_cache.h"
#include "office/overlay/office_texts.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace quilta::office {

namespace {

// The monospace list replaces the families of the label font but keeps its size and weight.
QFont hudFont(double px, int weight, bool mono = false) {
    QFont f = officeLabelFont(px, weight);
    if (mono) f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"), QStringLiteral("monospace")});
    return f;
}

double hudTextW(const QString& text, const QFont& f) { return QFontMetricsF(f).horizontalAdvance(text); }

}  // namespace

// ---- drawing

void OfficeView::paintAvatar(QPainter& p, const OfficeCardModel& c, QRectF box) {
    // Tries the baked face, then the badge or photo, then the initial; the first one that draws
    // sets drawn and ends the search. Everything is clipped to the circle, and the save and
    // restore pair keeps that clip away from the rest of the card.
    p.save();
    QPainterPath circle;
    circle.addEllipse(box);
    p.fillPath(circle, c.fill);
    p.setClipPath(circle);
    bool drawn = false;
    const std::optional<OBaked>& baked = scene_->baked();
    const std::vector<QPixmap>& atlas = scene_->atlas();
    if (c.faceKey && baked) {
        const OFrame f = baked->frames.value(*c.faceKey);
        // The page test keeps the atlas index in range. A frame that fails it falls through to the
        // picture and then to the initial.
        if (f.page >= 0 && size_t(f.page) < atlas.size()) {
            // The head and shoulders of the standing figure, filling the circle.
            const double side = std::min(f.w, f.h);
            // Takes a square from the top of the frame, centred across it: a 32 x 48 frame gives
            // its upper 32 x 32, and a 48 x 32 frame starts 8 px in.
            const QRectF src(f.x + (f.w - side) / 2, f.y, side, side);
            // Without smoothing the enlarged figure keeps its hard pixel edges.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawPixmap(box, atlas[size_t(f.page)], src);
            drawn = true;
        }
    }
    // A badge wins over a photo when both are set, and an address that is not http or https is
    // passed over for the initial.
    const std::optional<QString> url = c.badge ? c.badge : c.photo;
    if (!drawn && url && (url->startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                          url->startsWith(QLatin1String("https://"), Qt::CaseInsensitive))) {
        // Credentials go only to the business server itself.
        const ImageCache::Result r =
            ImageCache::I().get(*url, int(std::ceil(box.width() * scene_->dpr())), officeSameOrigin(*url, scene_->host().baseUrl));
        // While the picture is not ready the initial is drawn, and a later rebuild asks the cache
        // again.
        if (r.state == ImageCache::State::Ready && !r.image.isNull()) {
            if (c.badge) p.fillPath(circle, Qt::white);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // A badge sits on white with 15% left free on each side, so a 40 px box shows it 28 px
            // wide; a photo fills the box.
            const QRectF target = c.badge ? box.adjusted(box.width() * 0.15, box.height() * 0.15, -box.width() * 0.15, -box.height() * 0.15) : box;
            p.drawImage(target, r.image);
            drawn = true;
        }
    }
    if (!drawn) {
        p.setPen(Qt::white);
        p.setFont(hudFont(0.45 * box.height(), 900));
        p.drawText(box, Qt::AlignCenter, c.initial);
    }
    p.setClipping(false);
    p.setPen(QPen(c.border, 2));
    p.setBrush(Qt::NoBrush);
    // The 2 px pen runs 1 px inside the box, so the outer edge of the ring meets the edge of the
    // box.
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    p.restore();
}

// Lays the bar out from both ends: x grows from the left, rx shrinks from the right, and the chips
// get what remains between them. The image, chromeHits_ and chromeRects_ are refilled together so
// that what is seen, what can be pressed and what is put on screen agree. Hits are added in
// drawing order, which chromePress depends on.
void OfficeView::rebuildChrome() {
    OfficeScene& scene = *scene_;
    const QSizeF size = scene.size();
    const double dpr = scene.dpr();
    const double s = OfficeScene::uiScale(size);
    // Rounds up so that a fractional scale loses no edge: 801 units at 1.25 need 1002 pixels. At
    // least one pixel each way keeps the image valid for the painter while the view has no size.
    const QSize px(std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr))));
    if (chromeImg_.size() != px) chromeImg_ = QImage(px, QImage::Format_ARGB32_Premultiplied);
    // The image is reused between rebuilds of the same size, so the old controls must be wiped
    // first.
    chromeImg_.fill(Qt::transparent);
    // Set before the painter opens, so that all drawing below is in logical units and not in image
    // pixels.
    chromeImg_.setDevicePixelRatio(dpr);
    chromeHits_.clear();
    chromeRects_.clear();
    QPainter p(&chromeImg_);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double W = size.width();
    const OfficeHudModel m = scene.hud();
    // Bar.
    const double barH = 44 * s;
    chromeRects_.push_back(QRectF(0, 0, W, barH + 1));
    p.fillRect(QRectF(0, 0, W, barH), QColor(0x1C, 0x18, 0x28, 0xBF));
    p.fillRect(QRectF(0, 0, W, 2), QColor(0xFF, 0xB3, 0x47));
    p.fillRect(QRectF(0, barH - 2, W, 2), Qt::black);
    const double cy = barH / 2;
    double x = 6 * s;
    if (m.back) {
        const QRectF r(x, cy - 16 * s, 32 * s, 32 * s);
        paintIcon(p, r, QStringLiteral("arrow_back"), Qt::white, 20 * s);
        // The callback is looked up when the press comes, so a host without one simply ignores it.
        chromeHits_.push_back({r, [this] { if (scene_->host().onBack) scene_->host().onBack(); }, QStringLiteral("back")});
        x += 36 * s;
    }
    // Right side, from the right edge.
    double rx = W - 6 * s;
    {
        // Each control is placed left of rx and then moves rx on. With W = 1000 and s = 1, rx
        // starts at 994, this button covers 966 to 994, the dot is centred at 958 and the bell
        // covers 920 to 948.
        const QRectF r(rx - 28 * s, cy - 14 * s, 28 * s, 28 * s);
        paintIcon(p, r, QStringLiteral("info_outline"), Qt::white, 18 * s);
        chromeHits_.push_back({r, [this] { scene_->toggleFps(); }, QStringLiteral("fps")});
        rx -= 32 * s;
        p.setPen(Qt::NoPen);
        p.setBrush(m.dot);
        p.drawEllipse(QPointF(rx - 4 * s, cy), 4 * s, 4 * s);
        rx -= 14 * s;
        if (m.bell) {
            const QRectF b(rx - 28 * s, cy - 14 * s, 28 * s, 28 * s);
            paintIcon(p, b, QStringLiteral("notifications_none"), QColor(0xFF, 0xD0, 0x8A), 19 * s);
            chromeHits_.push_back({b, [this] {
                // A handler set in onBell_ replaces the built-in settings.
                if (onBell_) onBell_();
                else openPushSettings();
            }, QStringLiteral("bell")});
            rx -= 32 * s;
        }
        // Clock.
        const QFont lf = hudFont(15 * s, 800, true);
        const double cw = hudTextW(m.clock, lf) + 12 * s;
        const QRectF cr(rx - cw, cy - 12 * s, cw, 24 * s);
        QPainterPath cp;
        cp.addRoundedRect(cr, 3 * s, 3 * s);
        p.fillPath(cp, QColor(0x0C, 0x14, 0x0C));
        p.setPen(QPen(Qt::black, 1.5));
        p.drawPath(cp);
        p.setFont(lf);
        // The time is drawn twice, first translucent and half a unit lower, then solid, which
        // gives the digits a faint glow.
        p.setPen(QColor(0x96, 0xFF, 0x78, 0x88));
        p.drawText(cr.translated(0, 0.5), Qt::AlignCenter, m.clock);
        p.setPen(QColor(0xB6, 0xFF, 0x9E));
        p.drawText(cr, Qt::AlignCenter, m.clock);
        rx -= cw + 4 * s;
        // Floor box.
        const double d = 28 * s, gap = 3 * s;
        const QFont indF = hudFont(11 * s, 800, true);
        const double indW = hudTextW(m.indicator, indF) + 10 * s;
        // The width has to be known before anything is drawn, because the box is placed by its
        // right edge. The terms follow the drawing below: 6 before the indicator, 4 after it, 28 +
        // 3 for each floor, and 4 at the end, so four floors at s = 1 take 138 plus the indicator.
        const double boxW = 6 * s + indW + 4 * s + double(m.floors.size()) * (d + gap) + 4 * s;
        const QRectF box(rx - boxW, cy - 18 * s, boxW, 36 * s);
        QPainterPath bp;
        bp.addRoundedRect(box, 18 * s, 18 * s);
        p.fillPath(bp, QColor(0x23, 0x1D, 0x33));
        p.setPen(QPen(QColor(0x6B, 0x5E, 0x86), 1));
        p.drawPath(bp);
        const QRectF ind(box.left() + 6 * s, cy - 10 * s, indW, 20 * s);
        p.fillRect(ind, QColor(0x1A, 0x0B, 0x06));
        p.setFont(indF);
        p.setPen(QColor(0xFF, 0x9F, 0x43));
        p.drawText(ind, Qt::AlignCenter, m.indicator);
        double fx = ind.right() + 4 * s;
        for (const OfficeHudButton& b : m.floors) {
            const QRectF r(fx, cy - d / 2, d, d);
            if (b.active) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0xFF, 0x9F, 0x43, 0x50));
                // The halo reaches out 3 * s, exactly the gap between the buttons, so it meets the
                // neighbours without lying under them.
                p.drawEllipse(r.adjusted(-3 * s, -3 * s, 3 * s, 3 * s));
            }
            p.setBrush(b.active ? QColor(0xFF, 0xB3, 0x47) : QColor(0x3A, 0x31, 0x50));
            p.setPen(QPen(b.active ? QColor(0xFF, 0xE9, 0xB8) : QColor(0x6B, 0x5E, 0x86), 1.5));
            p.drawEllipse(r);
            p.setFont(hudFont(11 * s, 900));
            p.setPen(b.active ? QColor(0x2A, 0x1A, 0x06) : Qt::white);
            p.drawText(r, Qt::AlignCenter, b.label);
            // Copied because b refers into the local model m, which is gone by the time the button
            // is pressed.
            const QString key = b.key;
            chromeHits_.push_back({r, [this, key] { scene_->showFloor(key, 0.5); }, QStringLiteral("floor:") + key});
            fx += d + gap;
        }
        rx -= boxW + 4 * s;
        // Camera toggle.
        const QFont cf = hudFont(11 * s, 700);
        // All segments are measured first, since the left edge of this right-aligned toggle
        // depends on their total.
        double tw = 0;
        std::vector<double> widths;
        for (const OfficeHudButton& b : m.cams) {
            const double w = 10 * s + 15 * s + (b.label.isEmpty() ? 0 : 3 * s + hudTextW(b.label, cf)) + 10 * s;
            widths.push_back(w);
            tw += w;
        }
        const QRectF toggleBox(rx - tw, cy - 14 * s, tw, 28 * s);
        QPainterPath tp;
        tp.addRoundedRect(toggleBox, 6 * s, 6 * s);
        p.save();
        // The clip rounds the outer corners of the first and last segments. The border waits until
        // the clip is lifted, or the outer half of its pen would be cut off.
        p.setClipPath(tp);
        double bx = toggleBox.left();
        for (size_t i = 0; i < m.cams.size(); ++i) {
            const OfficeHudButton& b = m.cams[i];
            const QRectF r(bx, toggleBox.top(), widths[i], toggleBox.height());
            p.fillRect(r, b.active ? QColor(0xFF, 0xB3, 0x47) : QColor(0x2C, 0x25, 0x41));
            const QColor ink = b.active ? QColor(0x2A, 0x1A, 0x06) : QColor(0xD8, 0xD2, 0xEA);
            paintIcon(p, QRectF(r.left() + 10 * s, r.top(), 15 * s, r.height()), b.icon, ink, 15 * s);
            if (!b.label.isEmpty()) {
                p.setFont(cf);
                p.setPen(ink);
                // The text starts at 28 * s, which is the padding of 10, the icon of 15 and the
                // gap of 3 counted in the measured width.
                p.drawText(QRectF(r.left() + 28 * s, r.top(), r.width() - 28 * s, r.height()), Qt::AlignVCenter | Qt::AlignLeft, b.label);
            }
            const QString mode = b.key;
            chromeHits_.push_back({r, [this, mode] { scene_->setCamMode(mode); }, QStringLiteral("cam:") + mode});
            bx += widths[i];
        }
        p.restore();
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tp);
        rx -= tw + 6 * s;
    }
    // Chips in the space left.
    p.save();
    // Chips that do not fit are cut off at the camera toggle. On a narrow view rx can fall below
    // x, and the lower bound then gives an empty clip instead of a negative width.
    p.setClipRect(QRectF(x, 0, std::max(0.0, rx - x), barH));
    for (const OfficeHudChip& c : m.chips) {
        const QFont vf = hudFont(14 * s, 800), lf = hudFont(11 * s, 400);
        // The sum must match the offsets used below: the value begins at 26 * s, after 8 of
        // padding, the 14 of the icon and a gap of 4.
        const double w = 8 * s + 14 * s + 4 * s + hudTextW(c.value, vf) + (c.label.isEmpty() ? 0 : 4 * s + hudTextW(c.label, lf)) + 8 * s;
        const QRectF r(x, cy - 13 * s, w, 26 * s);
        QPainterPath cp;
        cp.addRoundedRect(r, 7 * s, 7 * s);
        p.fillPath(cp, QColor(0x2A, 0x24, 0x38, 0xD9));
        p.setPen(QPen(c.warn ? QColor(0xFF, 0x6B, 0x5A) : QColor(0x4F, 0x47, 0x66, 0x33), 1));
        p.drawPath(cp);
        paintIcon(p, QRectF(r.left() + 8 * s, r.top(), 14 * s, r.height()), c.icon, c.color, 14 * s);
        double tx = r.left() + 26 * s;
        p.setFont(vf);
        p.setPen(Qt::white);
        p.drawText(QRectF(tx, r.top(), 400, r.height()), Qt::AlignVCenter | Qt::AlignLeft, c.value);
        tx += hudTextW(c.value, vf) + 4 * s;
        if (!c.label.isEmpty()) {
            p.setFont(lf);
            p.setPen(QColor(0xB9, 0xB2, 0xCC));
            p.drawText(QRectF(tx, r.top(), 400, r.height()), Qt::AlignVCenter | Qt::AlignLeft, c.label);
        }
        x += w + 6 * s;
    }
    p.restore();

    // Card of the selection.
    const OfficeCardModel card = scene.card();
    if (card.shown) {
        if (const qint64 at = scene.takeSelectedAt(); at > 0) measure(cardMs_, at, QStringLiteral("tap->card"));
        // The card leaves 8 * s free at either side when the view is narrow: W = 400 at s = 1
        // gives a card of 384 instead of 560.
        const double cw = std::min(560 * s, W - 16 * s);
        const QRectF r((W - cw) / 2, 52 * s, cw, 60 * s);
        // Widened by 2 because the border is drawn astride the edge of the card and would
        // otherwise be cut when only this part goes on screen.
        chromeRects_.push_back(r.adjusted(-2, -2, 2, 2));
        QPainterPath cp;
        cp.addRoundedRect(r, 10 * s, 10 * s);
        p.fillPath(cp, QColor(0x1C, 0x18, 0x28, 0xF2));
        QColor border = card.accent;
        border.setAlphaF(0.85);
        p.setPen(QPen(border, 2));
        p.drawPath(cp);
        // Must be added before the close button: chromePress searches from the end, and in the
        // other order the whole card would catch the presses meant for closing.
        chromeHits_.push_back({r, [this] { scene_->openDetails(watch()); }, QStringLiteral("card")});
        const QRectF av(r.left() + 10 * s, r.center().y() - 20 * s, 40 * s, 40 * s);
        paintAvatar(p, card, av);
        const QRectF close(r.right() - 30 * s, r.center().y() - 12 * s, 24 * s, 24 * s);
        // This icon has no hit of its own; a press on it lands on the card and opens the details.
        paintIcon(p, QRectF(close.left() - 24 * s, close.top(), 24 * s, 24 * s), QStringLiteral("unfold_more"), QColor(0xB9, 0xB2, 0xCC), 18 * s);
        paintIcon(p, close, QStringLiteral("close"), QColor(255, 255, 255, 178), 18 * s);
        chromeHits_.push_back({close, [this] { scene_->closeCard(); }, QStringLiteral("card-close")});
        // Stops 28 * s before the close button: 24 for the icon beside it and 4 of air.
        const double tx = av.right() + 10 * s, tw = close.left() - 28 * s - tx;
        const QFont tf = hudFont(16 * s, 800), sf = hudFont(12.5 * s, 400);
        p.setFont(tf);
        p.setPen(Qt::white);
        const QFontMetricsF tm(tf);
        const double th = tm.height();
        // With no status its height counts as zero, so the title alone is centred in the card.
        const double sh = card.status.isEmpty() ? 0 : QFontMetricsF(sf).height();
        const double ty = r.center().y() - (th + sh) / 2;
        p.drawText(QRectF(tx, ty, tw, th), Qt::AlignLeft | Qt::AlignVCenter, tm.elidedText(card.title, Qt::ElideRight, tw));
        if (!card.status.isEmpty()) {
            p.setFont(sf);
            p.setPen(card.accent);
            p.drawText(QRectF(tx, ty + th, tw, sh), Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(sf).elidedText(card.status, Qt::ElideRight, tw));
        }
    }
    // Feed, newest on top, at the bottom left.
    const std::vector<OfficeFeedRow> rows = scene.feedRows();
    if (!rows.empty()) {
        const double fw = std::min(W - 16 * s, 420 * s);
        const QFont ff = hudFont(12 * s, 400);
        const QFontMetricsF fm(ff);
        const double rowH = fm.height() + 6 * s;
        // Works upwards from the bottom with the same step the loop uses, a gap of 3 * s and then
        // the row. With height 600, s = 1, rowH = 20 and three rows, y starts at 523, the first
        // row at 526, and the last ends at 592, 8 above the edge.
        double y = size.height() - 8 * s - double(rows.size()) * (rowH + 3 * s);
        // The feed gets a screen part but no hit, so chromePress does not claim presses on it.
        chromeRects_.push_back(QRectF(0, y, 8 * s + fw + 2, size.height() - y));
        p.setFont(ff);
        for (const OfficeFeedRow& row : rows) {
            y += 3 * s;
            const QRectF r(8 * s, y, fw, rowH);
            QPainterPath fp;
            fp.addRoundedRect(r, 6 * s, 6 * s);
            p.fillPath(fp, QColor(0x1C, 0x18, 0x28, 0xD9));
            p.save();
            p.setClipPath(fp);
            p.fillRect(QRectF(r.left(), r.top(), 3 * s, r.height()), row.color);
            p.restore();
            p.setPen(Qt::white);
            // The text is inset by 11 * s on the left, stripe included, and 8 * s on the right;
            // together they are the 19 * s taken off for the elision.
            p.drawText(r.adjusted(8 * s + 3 * s, 0, -8 * s, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       fm.elidedText(row.text, Qt::ElideRight, fw - 19 * s));
            y += rowH;
        }
    }
    p.end();
    // These three values record what the image was drawn for, and chromeBlits compares them to
    // decide whether it still holds.
    chromeTick_ = scene.uiTicks();
    chromeSize_ = size;
    chromeDpr_ = dpr;
}

// Redraws only when the UI tick, the size or the pixel ratio has changed or chromeDirty_ is set;
// other frames reuse the image. A change to what the chrome shows therefore needs a tick or the
// flag to become visible.
std::vector<OfficeScreenBlit> OfficeView::chromeBlits() {
    const double dpr = scene_->dpr();
    if (chromeTick_ != scene_->uiTicks() || chromeSize_ != scene_->size() || chromeDpr_ != dpr || chromeDirty_) {
        chromeDirty_ = false;
        rebuildChrome();
    }
    // Only the parts that hold controls are put on screen.
    std::vector<OfficeScreenBlit> out;
    // The target is in logical units and the source in image pixels: at a ratio of 2, a part of
    // 1000 x 45 reads 2000 x 90 pixels.
    for (const QRectF& r : chromeRects_)
        out.push_back(OfficeScreenBlit{chromeImg_, {}, r, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr)});
    return out;
}

void OfficeView::paintChrome(QPainter& p) {
    for (const OfficeScreenBlit& b : chromeBlits()) b.draw(p);
}

// Returns whether the overlay took the press. It uses the hits of the last rebuild, so they match
// the picture on screen.
bool OfficeView::chromePress(QPointF pos) {
    // The card and its close button lie under the bar's controls; the last drawn wins.
    for (auto it = chromeHits_.rbegin(); it != chromeHits_.rend(); ++it) {
        if (!it->rect.contains(pos)) continue;
        // Copied out of the list because an action may lead to a rebuild, which clears chromeHits_
        // and would destroy the function while it runs.
        const auto press = it->press;
        if (press) press();
        return true;
    }
    // The bar itself swallows presses.
    return pos.y() < 44 * OfficeScene::uiScale(scene_->size());
}

// ---- notification settings

Overlay* OfficeView::openPushSettings() {
    if (!source()) return nullptr;
    QWidget* host = window();
    const auto tr = [this](const QString& key) -> QString { return scene_->tr(key); };
    auto* body = new OfficePushBody(source(), scene_->docLang(), tr, {});
    Overlay* opened = nullptr;
    // Decided by the width of the office view, not of the window that hosts the layer.
    if (scene_->size().width() >= 720) {
        DialogLayer::DialogOptions o;
        o.maxWidth = 520;
        o.radius = 14;
        // Aims at 640 px of height: a window 800 high gives 0.8, and one below 640 is capped at
        // its full height. The inner bound avoids dividing by zero.
        o.maxHeightFraction = std::min(1.0, 640.0 / std::max(1.0, double(host->height())));
        auto* dialog = new DialogLayer(host, body, o);
        opened = dialog;
    } else {
        BottomSheet::SheetOptions o;
        auto* sheet = new BottomSheet(host, body, o);
        opened = sheet;
    }
    // The body can ask to close after the layer has gone; the guard is null by then and the call
    // does nothing.
    QPointer<Overlay> guard(opened);
    body->setClose([guard] {
        if (guard) guard->close();
    });
    opened->open();
    return opened;
}

}  // namespace quilta::office
