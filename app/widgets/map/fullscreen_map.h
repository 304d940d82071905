#pragma once
// The full-screen page of a map: a white bar with the title and a close button, and an
// interactive map of the pins as they were when it opened. Escape closes it. It covers the whole
// window as a layer named "map_fullscreen".
#include "app_export.h"
#include "widgets/map/quilta_map.h"
#include "widgets/overlay.h"

namespace quilta {

class QUILTA_APP_EXPORT FullscreenMap : public Overlay {
    Q_OBJECT
public:
    FullscreenMap(QWidget* window, const QString& title, const QList<MapPin>& pins);
    // Opens the page over `context`'s window; the page.
    static FullscreenMap* open(QWidget* context, const QString& title, const QList<MapPin>& pins);

    QuiltaMap* map() const { return map_; }

protected:
    void layoutPanel() override;
    QWidget* initialFocus() const override;

private:
    QuiltaMap* map_ = nullptr;
    QWidget* close_ = nullptr;
};

}  // namespace quilta
