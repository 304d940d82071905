/*
 * Shows pins over map tiles and moves the camera so that they stay in view. The functions in
 * mapview hold no widget state: they pick region, colours and the bounds to fit, and paint the
 * pins from pictures kept in static tables. The widget stores its options, pushes them into the
 * tile view, and the view calls back to paint the pins the options hold at that moment. Until the
 * view reports ready, new options change just the look; later they may also jump to a focus, refit
 * a changed set of pins or follow moving ones. On an interactive map, moved_ suspends the
 * following until recenter() clears it.
 */
#include "widgets/map/quilta_map.h"

#include "core/map/tile_loader.h"
#include "core/text/i18n.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/map/fullscreen_map.h"
#include "widgets/ui_style.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsDropShadowEffect>

#include <cmath>

namespace quilta {

// Hands out a reference to one function-local static, so an assignment through it replaces the
// handler for the whole process. The default passes the address to the desktop's own handler.
std::function<void(const QString&)>& mapLinkOpener() {
    static std::function<void(const QString&)> opener = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    return opener;
}

namespace mapview {

bool japanMode(const QList<MapPin>& pins) {
    if (pins.isEmpty()) return true;
    const LatLng& p = pins.first().point;
    return p.lat >= 20 && p.lat <= 46 && p.lng >= 122 && p.lng <= 154;
}

double maxZoomFor(bool japan) { return japan ? 20 : 19; }

// A true result implies that a value is present; paintPins() relies on this when it dereferences
// accuracyM without a check of its own.
bool drawsCircle(const std::optional<qint64>& accuracyM) { return accuracyM && *accuracyM >= 1 && *accuracyM <= 4999; }

// The ended state is tested first, so an inactive pin is grey even when it is the user's own.
QColor pinColor(const MapPin& pin) {
    if (!pin.active) return kPinEnded;
    return pin.mine ? kPinMine : kPinOther;
}

// Unlike pinColor(), this ignores `mine`: another person's active pin has a kPinOther marker but a
// kPinMine circle.
QColor circleColor(const MapPin& pin) { return pin.active ? kPinMine : kPinEnded; }

// Only ids and their order count, not positions. Pins 7 and 9 give "7,9" however far they move, so
// setOptions() follows them; swapping them gives "9,7" and causes a new fit.
QString signatureOf(const QList<MapPin>& pins) {
    QStringList ids;
    for (const MapPin& p : pins) ids << p.idText();
    return ids.join(QLatin1Char(','));
}

// With two or more pins, zoom 6 on the first pin is just a starting value: the constructor also
// hands the view a fit over all the points.
MapCamera initialCamera(const QList<MapPin>& pins, bool interactive) {
    if (pins.isEmpty()) return {{35.0, 137.0}, 6};
    return {pins.first().point, pins.size() == 1 ? (interactive ? 16.0 : 15.0) : 6.0};
}

QList<MapAttribution> attributionsFor(bool japan) {
    if (japan)
        return {{QStringLiteral("地番: 法務省 登記所備付地図 (CC BY 4.0)"), {}},
                {QStringLiteral("ZiMap · © OpenStreetMap contributors (ODbL)"), {}},
                {QStringLiteral("地理院タイル"), MapHosts::gsiSite() + QStringLiteral("/development/ichiran.html")}};
    return {{QStringLiteral("© OpenStreetMap"), MapHosts::osmSite() + QStringLiteral("/copyright")}};
}

// The point is the middle of the bottom edge: for (100, 200) the box runs from x 78 to 122 and
// from y 148 to 200. fit() takes its headroom from this height too.
QRectF markerRect(const QPointF& point) { return {point.x() - 22, point.y() - 52, 44, 52}; }

namespace {

// A triangle pointing down: its base is the top edge of the box and its tip the middle of the
// bottom edge.
void paintTip(QPainter& p, const QRectF& box, const QColor& color) {
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.center().x(), box.bottom());
    path.closeSubpath();
    p.fillPath(path, color);
}

// Three faint discs lie on top of each other, so the shadow is darkest inside and fades outwards.
// For a diameter of 40 the radii are 23, 22 and 21. The caller must have set Qt::NoPen, or each
// disc would get an outline.
void paintSoftShadow(QPainter& p, const QPointF& centre, double diameter) {
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawEllipse(centre + QPointF(0, 1.5), diameter / 2 + i, diameter / 2 + i);
    }
}

void paintPlace(QPainter& p, const QRectF& box, const MapPin& pin) {
    Q_UNUSED(pin);
    // The tip takes 8 px and the disc has a radius of 15, so the centre lies 23 px above the
    // bottom. In a box ending at y 56 the centre is at 33, and the disc ends at 48, where the tip
    // begins.
    const QPointF c(box.center().x(), box.bottom() - 8 - 15);
    p.setPen(Qt::NoPen);
    paintSoftShadow(p, c, 30);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 15, 15);
    p.setBrush(kPlace);
    p.drawEllipse(c, 13, 13);
    paintIcon(p, QRectF(c.x() - 7.5, c.y() - 7.5, 15, 15), QStringLiteral("place"), Qt::white, 15);
    paintTip(p, QRectF(c.x() - 5, box.bottom() - 8, 10, 8), kPlace);
}

void paintAvatarPin(QPainter& p, const QRectF& box, const MapPin& pin, double dpr) {
    const QColor colour = pinColor(pin);
    const QPointF c(box.center().x(), box.top() + 20);
    p.setPen(Qt::NoPen);
    paintSoftShadow(p, c, 40);
    p.setBrush(colour);
    p.drawEllipse(c, 20, 20);
    // This spec has to match the one markerPicture() builds for its key. If they differed, the key
    // could describe another photo than the one painted here.
    AvatarSpec face;
    face.avatarUrl = pin.avatarUrl;
    face.name = pin.name;
    face.seed = pin.userId ? QVariant(*pin.userId) : pin.id;
    face.px = 34;
    // A 34 px avatar centred on the 40 px disc leaves a ring of 3 px in the pin's colour.
    paintAvatar(p, c - QPointF(17, 17), face, avatarPhoto(face, dpr));
    if (pin.icon && !pin.icon->isEmpty()) {
        // The badge centre lies 13 px right of and below the avatar centre. With its radius of 9
        // it reaches 22 px to the right, exactly the edge of the 44 px marker box.
        const QPointF bc(c.x() + 20 - 9 + 2, c.y() + 20 - 9 + 2);
        p.setBrush(colour);
        p.drawEllipse(bc, 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(bc, 7.5, 7.5);
        paintIcon(p, QRectF(bc.x() - 5.5, bc.y() - 5.5, 11, 11), *pin.icon, QColor(0x33, 0x41, 0x55), 11);
    }
    paintTip(p, QRectF(c.x() - 6, box.top() + 40, 12, 10), colour);
}

// Markers are drawn once into pictures kept by their look (the avatar's photo included, so a
// photo that arrives makes a new one).
constexpr double kMarkerInk = 4;  // room round the marker box for the shadow

// The reference points into the static table, and a later call may insert or clear entries. Use
// the picture before asking for the next one, as paintPins() does.
const QImage& markerPicture(const MapPin& pin, double dpr) {
    static QHash<size_t, QImage> pictures;
    // For a place pin the key ends here, so at one pixel ratio all place pins share a picture.
    // That holds because paintPlace() reads nothing from the pin; if it starts to, those values
    // must join the key.
    size_t key = qHashMulti(size_t(0), pin.place, qRound64(dpr * 64));
    ImageCache::Result photo;
    if (!pin.place) {
        AvatarSpec face;
        face.avatarUrl = pin.avatarUrl;
        face.name = pin.name;
        face.seed = pin.userId ? QVariant(*pin.userId) : pin.id;
        face.px = 34;
        photo = avatarPhoto(face, dpr);
        key = qHashMulti(key, pinColor(pin).rgba(), pin.avatarUrl, pin.name, face.seed.toString(), pin.icon.value_or(QString()),
                         int(photo.state), photo.image.cacheKey(), qHash(photo.svg));
    }
    auto it = pictures.find(key);
    if (it != pictures.end()) return *it;
    // Bounds the memory: looks that are no longer used, such as old photos, go with the rest, and
    // markers still on the map are drawn again when next asked for.
    if (pictures.size() > 512) pictures.clear();
    const QRectF box(kMarkerInk, kMarkerInk, 44, 52);
    // The size is in device pixels: the box plus ink is 52 by 60, so a ratio of 1.25 gives 65 by
    // 75. Rounding up keeps the last partial pixel.
    QImage img(int(std::ceil((44 + 2 * kMarkerInk) * dpr)), int(std::ceil((52 + 2 * kMarkerInk) * dpr)),
               QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter is made, so that the painting below works in logical units at
    // any ratio.
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is copied into the table; a QImage
        // should not be shared while it is being painted on.
        QPainter mp(&img);
        smooth(mp);
        if (pin.place) paintPlace(mp, box, pin);
        else paintAvatarPin(mp, box, pin, dpr);
    }
    return *pictures.insert(key, img);
}

// Accuracy circles up to this radius are drawn once into pictures kept by radius and colour.
constexpr double kCirclePictureMaxRadius = 256;

const QImage& circlePicture(double r, const QColor& fill, const QColor& edge, double dpr) {
    static QHash<size_t, QImage> pictures;
    // The radius is rounded to an eighth of a pixel, so 40.0 and 40.05 both become 320 and share a
    // picture. Small changes of zoom or latitude then need no new drawing.
    const size_t key = qHashMulti(size_t(0), qRound64(r * 8), fill.rgba(), edge.rgba(), qRound64(dpr * 64));
    auto it = pictures.find(key);
    if (it != pictures.end()) return *it;
    if (pictures.size() > 512) pictures.clear();
    // An even whole number of logical pixels with at least 2 px to spare for the outline: a radius
    // of 40.3 gives 2 × 43 = 86, with the centre at 43.
    const int side = 2 * int(std::ceil(r + 2));
    QImage img(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter cp(&img);
        smooth(cp);
        cp.setBrush(fill);
        cp.setPen(QPen(edge, 1));
        cp.drawEllipse(QPointF(side / 2.0, side / 2.0), r, r);
    }
    return *pictures.insert(key, img);
}

}  // namespace

// Two passes, so no accuracy circle covers a marker. Within each pass later pins lie over earlier
// ones.
void paintPins(QPainter& p, const MapViewport& vp, const QList<MapPin>& pins, double dpr) {
    p.save();
    smooth(p);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);  // pictures are copied at whole pixels
    const double zoom = vp.camera().zoom;
    const QRectF view(QPointF(0, 0), vp.size());
    for (const MapPin& pin : pins) {
        if (!drawsCircle(pin.accuracyM)) continue;
        // Metres become pixels at the pin's own latitude, because the Mercator scale changes with
        // it: 200 m at 2 m per pixel is a radius of 100.
        const double r = double(*pin.accuracyM) / mercator::metresPerPixel(pin.point.lat, zoom);
        const QPointF at = vp.toWidget(pin.point);
        // The circle is tested, not its centre, since a pin outside the view may still have a
        // circle reaching into it. The extra 1 px covers the outline.
        if (!view.intersects(QRectF(at - QPointF(r + 1, r + 1), QSizeF(2 * r + 2, 2 * r + 2)))) continue;
        QColor fill = circleColor(pin);
        QColor edge = fill;
        fill.setAlphaF(0.10);
        edge.setAlphaF(0.55);
        // A picture's memory grows with the square of the radius, and at 256 it is already 516
        // logical pixels wide. Larger circles are drawn directly each time.
        if (r <= kCirclePictureMaxRadius) {
            const QImage& disc = circlePicture(r, fill, edge, dpr);
            // Half the logical width is taken from the picture itself, as a shared one may have
            // been drawn for a slightly different radius.
            const double half = disc.width() / disc.devicePixelRatio() / 2;
            p.drawImage(at - QPointF(half, half), disc);
            continue;
        }
        p.setBrush(fill);
        p.setPen(QPen(edge, 1));
        p.drawEllipse(at, r, r);
    }
    // A marker stands above its point, so a point below the bottom edge can still show: one 40 px
    // below leaves the top 12 px of its box visible. The 60 px margin covers the 52 px height and
    // the shadow.
    const QRectF area(QPointF(-60, -60), vp.size() + QSizeF(120, 120));
    for (const MapPin& pin : pins) {
        const QPointF at = vp.toWidget(pin.point);
        if (!area.contains(at)) continue;
        const QImage& marker = markerPicture(pin, dpr);
        p.drawImage(markerRect(at).topLeft() - QPointF(kMarkerInk, kMarkerInk), marker);
    }
    p.restore();
}

std::optional<PinFit> pinsToFit(const QList<MapPin>& pins, QSizeF size, double padding, double minZoom) {
    if (pins.isEmpty()) return std::nullopt;
    QList<LatLng> all;
    for (const MapPin& p : pins) all << p.point;
    const std::optional<LatLngBounds> everything = LatLngBounds::of(all);
    if (!everything) return std::nullopt;
    // Clamped to 1 px so that a widget smaller than its padding still yields a valid view size.
    const QSizeF room(std::max(1.0, size.width() - 2 * padding), std::max(1.0, size.height() - 2 * padding));
    // Compares the zoom needed to hold all the points with the least one allowed: 5.2 against 4
    // keeps every pin, while 3.1 goes on to the grouping.
    if (MapViewport::fit(*everything, size, padding, 99, 0).zoom >= minZoom) return PinFit{*everything, 0};
    // Too far apart: the group of pins that one view at the least zoom, centred on a pin, holds.
    QList<LatLng> best;
    bool bestMine = false;
    for (const MapPin& seed : pins) {
        // Each pin in turn is the centre of a view, and the pins inside that view form its group.
        // The work grows with the square of the number of pins.
        const LatLngBounds view = MapViewport(MapCamera{seed.point, minZoom}, room).visibleBounds();
        QList<LatLng> group;
        bool mine = false;
        for (const MapPin& p : pins) {
            if (!view.contains(p.point)) continue;
            group << p.point;
            mine = mine || p.mine;
        }
        // An equal group wins only by bringing the first own pin. Of three groups of 3, where the
        // second and third hold an own pin, the second is kept.
        if (group.size() > best.size() || (group.size() == best.size() && mine && !bestMine)) {
            best = group;
            bestMine = mine;
        }
    }
    const std::optional<LatLngBounds> bounds = LatLngBounds::of(best);
    if (!bounds) return std::nullopt;
    // The bounds enclose the group's points and not the whole trial view, so the final fit may
    // come closer than minZoom. Five pins with a best group of three report 2 outside.
    return PinFit{*bounds, int(pins.size() - best.size())};
}

QString outsideText(int count) {
    const QString n = QString::number(count);
    const QString text = quilta::tr(QStringLiteral("Fora desta vista: ") + n, QStringLiteral("この表示の範囲外: ") + n,
                                    QStringLiteral("Outside this view: ") + n);
    return text;
}

}  // namespace mapview

namespace {

// The white rounded "Full screen" button.
class FullscreenChip : public QAbstractButton {
public:
    explicit FullscreenChip(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("map-fullscreen"));
        setCursor(Qt::PointingHandCursor);
        setText(quilta::tr("Tela cheia", "全画面", "Full screen"));
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 1);
        shadow->setColor(QColor(0, 0, 0, 60));
        setGraphicsEffect(shadow);
    }
    // The fixed parts add up to 46 px. paintEvent() gives the text the width less 38, so it has 8
    // px to spare against rounding.
    QSize sizeHint() const override { return QSize(int(std::ceil(12 + 16 + 6 + textWidth(uiFont(12, 600), text()) + 12)), 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        paintIcon(p, QRectF(10, 7, 16, 16), QStringLiteral("fullscreen"), QColor(0x33, 0x41, 0x55), 16);
        p.setPen(QColor(0x1E, 0x29, 0x3B));
        p.setFont(uiFont(12, 600));
        p.drawText(QRectF(32, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// The white pill over the map that says how many pins a fit left outside.
class OutsideChip : public QWidget {
public:
    explicit OutsideChip(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("map-outside-count"));
        // Lets drags and clicks that start on the pill reach the map beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        const QFont font = uiFont(12, 600);
        // The width changes with the text, so the caller has to centre the pill again;
        // setOutside() does so through placeOverlays().
        resize(int(std::ceil(textWidth(font, text_))) + 24, 28);
        update();
    }
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.setPen(QColor(0x1E, 0x29, 0x3B));
        p.setFont(uiFont(12, 600));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

}  // namespace

// The parameter has been moved from, so the body reads options_. applyLook() comes last because it
// uses both view_ and recenter_ without null checks.
QuiltaMap::QuiltaMap(QuiltaMapOptions options, QWidget* parent, TileLoader* loader) : QWidget(parent), options_(std::move(options)) {
    view_ = new MapTileView(this, loader);
    view_->setZoomLimits(mapview::kMinZoom, mapview::maxZoomFor(mapview::japanMode(options_.pins)));
    view_->setInitialCamera(mapview::initialCamera(options_.pins, options_.interactive));
    if (options_.pins.size() >= 2) {
        QList<LatLng> pts;
        for (const MapPin& p : options_.pins) pts << p.point;
        view_->setInitialFit(LatLngBounds::of(pts), 48, 16);
    }
    outsideChip_ = new OutsideChip(this);
    connect(view_, &MapTileView::ready, this, &QuiltaMap::onReady);
    connect(view_, &MapTileView::cameraChanged, this, &QuiltaMap::onCamera);
    connect(view_, &MapTileView::attributionLinkActivated, this, [](const QString& url) {
        // An empty function assigned to the opener makes the links do nothing instead of throwing
        // std::bad_function_call.
        if (mapLinkOpener()) mapLinkOpener()(url);
    });
    // A photo that arrives changes the key in markerPicture(), but the new marker appears only
    // when the view repaints.
    connect(&ImageCache::I(), &ImageCache::updated, view_, [this] { view_->update(); });
    view_->setOverlayPainter([this](QPainter& p, const MapViewport& vp) { mapview::paintPins(p, vp, options_.pins, devicePixelRatioF()); });

    recenter_ = new IconBtn(QStringLiteral("my_location"), this);
    recenter_->setObjectName(QStringLiteral("loc-recenter"));
    recenter_->setToolTip(quilta::tr("Centralizar", "中心に戻す", "Re-center"));
    recenter_->setColor(mapview::kPlace);
    recenter_->setFill(Qt::white);
    recenter_->setBoxSize(40);
    recenter_->setIconPx(20);
    recenter_->hide();
    connect(recenter_, &QAbstractButton::clicked, this, &QuiltaMap::recenter);
    applyLook();
}

QuiltaMap::~QuiltaMap() = default;

QWidget* QuiltaMap::recenterButton() const { return recenter_; }

bool QuiltaMap::recenterShown() const { return options_.interactive && moved_ && !options_.pins.isEmpty(); }

QSize QuiltaMap::sizeHint() const { return QSize(320, options_.height ? int(*options_.height) : 240); }

void QuiltaMap::applyLook() {
    japan_ = mapview::japanMode(options_.pins);
    QList<TileLayer> layers;
    if (japan_) {
        if (!parcels_) parcels_ = parcelTileLayer();
        if (!zimap_) zimap_ = zimapTileLayer();
        layers << paleTileLayer() << *parcels_ << *zimap_;
    } else {
        layers << osmTileLayer();
    }
    view_->setLayers(layers);
    view_->setZoomLimits(mapview::kMinZoom, mapview::maxZoomFor(japan_));
    view_->setInteractive(options_.interactive);
    view_->setAttributions(mapview::attributionsFor(japan_));
    if (options_.height) setFixedHeight(int(*options_.height));
    else {
        // setFixedHeight() pins both the minimum and the maximum, so both are released when new
        // options carry no height.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    // The button exists exactly while a title is set. A changed title needs no new button, because
    // openFullscreen() reads it at the click.
    if (options_.fullscreenTitle && !fullscreenBtn_) {
        fullscreenBtn_ = new FullscreenChip(this);
        connect(static_cast<QAbstractButton*>(fullscreenBtn_), &QAbstractButton::clicked, this, [this] { openFullscreen(); });
        fullscreenBtn_->show();
    } else if (!options_.fullscreenTitle && fullscreenBtn_) {
        delete fullscreenBtn_;
        fullscreenBtn_ = nullptr;
    }
    recenter_->setVisible(recenterShown());
    placeOverlays();
    view_->update();
}

// The overlays are siblings of the view, which fills the whole widget, so each is raised to stay
// above it.
void QuiltaMap::placeOverlays() {
    view_->setGeometry(rect());
    if (fullscreenBtn_) {
        const QSize s = fullscreenBtn_->sizeHint();
        fullscreenBtn_->setGeometry(width() - 12 - s.width(), 12, s.width(), s.height());
        fullscreenBtn_->raise();
    }
    const QSize r = recenter_->sizeHint();
    recenter_->setGeometry(width() - 12 - r.width(), height() - 28 - r.height(), r.width(), r.height());
    recenter_->raise();
    if (outsideChip_) {
        outsideChip_->move((width() - outsideChip_->width()) / 2, 12);
        outsideChip_->raise();
    }
}

void QuiltaMap::setOutside(int count) {
    outside_ = count;
    auto* chip = static_cast<OutsideChip*>(outsideChip_);
    if (!chip) return;
    // The text is set before the placing, since it decides the pill's width: 200 px in a map of
    // 360 goes to x 80.
    if (count > 0) chip->setText(mapview::outsideText(count));
    chip->setVisible(count > 0);
    placeOverlays();
}

void QuiltaMap::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}

void QuiltaMap::onReady() {
    ready_ = true;
    // Remembers which pins the camera was set for, so that the next setOptions() can tell a
    // changed set from moved pins.
    signature_ = mapview::signatureOf(options_.pins);
    // The first camera fitted the bare points (below the least zoom when they lie far apart):
    // fit again with room for the markers and the group rule.
    if (options_.pins.size() >= 2) this->fit();
}

void QuiltaMap::onCamera(bool byUser) {
    // Camera moves made by the code do not count as the user's, or a fit would itself stop the
    // following.
    if (!byUser || !options_.interactive || moved_) return;
    moved_ = true;
    recenter_->setVisible(recenterShown());
}

void QuiltaMap::setOptions(QuiltaMapOptions next) {
    // Must be read before the options are replaced: an unchanged focus must not pull the camera
    // back on every update.
    const std::optional<LatLng> previousFocus = options_.focus;
    options_ = std::move(next);
    applyLook();
    if (!ready_) return;
    if (options_.focus && options_.focus != previousFocus) {
        // Zooms in to at least 14 but never out: from 11 it goes to 14, while 17 stays.
        view_->moveTo(*options_.focus, std::max(view_->camera().zoom, 14.0));
        // Counts as moved, so that following does not drag the camera away from the focus and the
        // re-centre button can offer the way back.
        moved_ = true;
        recenter_->setVisible(recenterShown());
        return;
    }
    if (options_.pins.isEmpty()) return;
    const QString sig = mapview::signatureOf(options_.pins);
    if (sig != signature_) {
        signature_ = sig;
        // A different set of pins is fitted even when the user has moved the map; moved_ keeps its
        // value.
        fit();
        return;
    }
    if (!options_.interactive && options_.pins.size() == 1) view_->moveTo(options_.pins.first().point, view_->camera().zoom);
    else if (options_.interactive && !moved_) follow();
}

void QuiltaMap::fit() {
    const QList<MapPin>& pins = options_.pins;
    if (pins.isEmpty()) return;
    bool ok = false;
    if (pins.size() == 1) {
        ok = view_->moveTo(pins.first().point, options_.interactive ? 16 : 15);
    } else {
        // Pins too far apart for the least zoom: the largest group, and a word on the others.
        // A marker stands 52 px tall on its point: the fit keeps room for it above the highest
        // point, so no pin is cut by the top edge (or hidden under a bar above the map).
        const double lift = mapview::markerRect(QPointF()).height() / 2;
        const std::optional<mapview::PinFit> fit = mapview::pinsToFit(pins, QSizeF(view_->size()), 48 + lift, view_->minZoom());
        if (fit && view_->width() > 0 && view_->height() > 0) {
            ok = view_->fitBounds(fit->bounds, 48 + lift, 16);
            const MapCamera c = view_->camera();
            // This point lies 26 px above the middle of the view; making it the new centre shifts
            // the map down by that much at the same zoom.
            const QPointF above(view_->width() / 2.0, view_->height() / 2.0 - lift);
            if (ok) view_->moveTo(view_->viewport().toLatLng(above), c.zoom);
            setOutside(fit->outside);
        }
    }
    if (pins.size() == 1) setOutside(0);
    if (!ok) return;  // not laid out yet: the camera stays
    // after the frame, a nudge that makes the view settle its tiles at the new camera
    QPointer<MapTileView> view(view_);
    // Runs from the event loop, when the view may be gone or its camera changed, hence the guarded
    // pointer and the fresh read of the camera. A zoom of 16 becomes 16.001.
    QTimer::singleShot(0, view_, [view] {
        if (!view) return;
        const MapCamera c = view->camera();
        view->moveTo(c.center, c.zoom + 0.001);
    });
}

void QuiltaMap::follow() {
    const QList<MapPin>& pins = options_.pins;
    if (pins.isEmpty()) return;
    if (pins.size() == 1) {
        view_->moveTo(pins.first().point, view_->camera().zoom);
        return;
    }
    // With several pins the camera rests while all the points are visible, so small movements do
    // not make the map jump.
    const LatLngBounds visible = view_->viewport().visibleBounds();
    for (const MapPin& p : pins) {
        if (!visible.contains(p.point)) {
            fit();
            return;
        }
    }
}

void QuiltaMap::recenter() {
    // Cleared so that later updates follow the pins again.
    moved_ = false;
    recenter_->setVisible(false);
    fit();
}

QWidget* QuiltaMap::openFullscreen() {
    return FullscreenMap::open(this, options_.fullscreenTitle.value_or(QString()), options_.pins);
}

}  // namespace quilta
