#pragma once
// The one map of the location feature: a list of pins on the tile view, base tiles chosen by
// region (the pale map with the business layers in Japan, OpenStreetMap elsewhere), accuracy
// circles, avatar and place markers, the re-centre and full-screen buttons, and the camera rules
// that keep pins in view as they move. Callers hand it options and hand it new ones to rebuild.
#include "app_export.h"
#include "core/map/map_math.h"
#include "core/map/tile_layers.h"
#include "widgets/map/map_tile_view.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quilta {

class IconBtn;
class MapTileView;
class TileLoader;

struct QUILTA_APP_EXPORT MapPin {
    QVariant id;                    // number or text
    std::optional<QString> icon;    // small badge on an avatar pin
    std::optional<qint64> userId;   // avatar colour seed (else id)
    LatLng point;
    std::optional<qint64> accuracyM;
    QString name;
    QString avatarUrl;
    bool active = true;
    bool mine = false;
    bool place = false;

    QString idText() const { return id.toString(); }
    bool operator==(const MapPin&) const = default;
};

struct QUILTA_APP_EXPORT QuiltaMapOptions {
    QList<MapPin> pins;
    bool interactive = false;
    std::optional<double> height;
    std::optional<QString> fullscreenTitle;
    std::optional<LatLng> focus;
    bool operator==(const QuiltaMapOptions&) const = default;
};

// Links of the map (attribution) open through this; the shell points it at openExternal.
QUILTA_APP_EXPORT std::function<void(const QString&)>& mapLinkOpener();

namespace mapview {
inline constexpr QColor kPinMine{0x0D, 0x6E, 0xFD};
inline constexpr QColor kPinOther{0x05, 0x96, 0x69};
inline constexpr QColor kPinEnded{0x94, 0xA3, 0xB8};
inline constexpr QColor kPlace{0x0A, 0x58, 0xCA};
// Japan: no pins, or the first pin within 20…46 N and 122…154 E (ends included).
QUILTA_APP_EXPORT bool japanMode(const QList<MapPin>& pins);
QUILTA_APP_EXPORT double maxZoomFor(bool japan);
inline constexpr double kMinZoom = 4;
// A circle is drawn for an accuracy of 1 to 4999 m.
QUILTA_APP_EXPORT bool drawsCircle(const std::optional<qint64>& accuracyM);
QUILTA_APP_EXPORT QColor pinColor(const MapPin& pin);
QUILTA_APP_EXPORT QColor circleColor(const MapPin& pin);
// The pins' id texts joined with ",".
QUILTA_APP_EXPORT QString signatureOf(const QList<MapPin>& pins);
// The first camera: the first pin (else 35.0, 137.0) at 16 / 15 for one pin, else 6.
QUILTA_APP_EXPORT MapCamera initialCamera(const QList<MapPin>& pins, bool interactive);
QUILTA_APP_EXPORT QList<MapAttribution> attributionsFor(bool japan);
// Paints the circles then the markers of `pins` over a viewport.
QUILTA_APP_EXPORT void paintPins(QPainter& painter, const MapViewport& viewport, const QList<MapPin>& pins, double dpr);
// The marker box of a pin: 44 × 52 standing on its point.
QUILTA_APP_EXPORT QRectF markerRect(const QPointF& point);
// What a fit shows: every pin when all of them fit at `minZoom` inside `size` (less `padding` on
// each side); otherwise the largest group that does (on a tie the one with the own pin, then the
// first), and how many pins are left outside.
struct QUILTA_APP_EXPORT PinFit {
    LatLngBounds bounds;
    int outside = 0;
};
QUILTA_APP_EXPORT std::optional<PinFit> pinsToFit(const QList<MapPin>& pins, QSizeF size, double padding, double minZoom);
// "Outside this view: n".
QUILTA_APP_EXPORT QString outsideText(int count);
}  // namespace mapview

class QUILTA_APP_EXPORT QuiltaMap : public QWidget {
    Q_OBJECT
public:
    explicit QuiltaMap(QuiltaMapOptions options = {}, QWidget* parent = nullptr, TileLoader* loader = nullptr);
    ~QuiltaMap() override;

    // A rebuild with new values (see the update rules in the implementation).
    void setOptions(QuiltaMapOptions options);
    const QuiltaMapOptions& options() const { return options_; }

    bool isReady() const { return ready_; }
    bool moved() const { return moved_; }
    QString signature() const { return signature_; }
    bool japan() const { return japan_; }
    MapTileView* tileView() const { return view_; }
    bool recenterShown() const;
    QWidget* fullscreenButton() const { return fullscreenBtn_; }
    // Pins the last fit left outside the view (they could not all be shown at the least zoom).
    int pinsOutside() const { return outside_; }
    QWidget* outsideChip() const { return outsideChip_; }
    QWidget* recenterButton() const;

    // Brings every pin into view.
    void fit();
    // Keeps moving pins in view.
    void follow();
    // Presses the re-centre button.
    void recenter();
    // Opens the full-screen page with the current pins.
    QWidget* openFullscreen();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLook();
    void placeOverlays();
    void onReady();
    void onCamera(bool byUser);

    QuiltaMapOptions options_;
    MapTileView* view_ = nullptr;
    QWidget* fullscreenBtn_ = nullptr;
    IconBtn* recenter_ = nullptr;
    QWidget* outsideChip_ = nullptr;
    int outside_ = 0;
    void setOutside(int count);
    bool ready_ = false;
    bool moved_ = false;
    bool japan_ = true;
    QString signature_;
    std::optional<TileLayer> parcels_;  // built on first use, kept for the map's life
    std::optional<TileLayer> zimap_;
};

}  // namespace quilta
