#pragma once
// The grab bar at the top of a bottom sheet: a short rounded bar, 22 px high, that reports a drag
// by its offset from where the press started (down is positive) and the release.
#include "app_export.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT SheetGrip : public QWidget {
public:
    static constexpr int kHeight = 22;
    // Without `draggable` the grip is only drawn.
    SheetGrip(std::function<void(double dy)> onDrag, std::function<void()> onRelease, QWidget* parent,
              bool draggable = true);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void(double)> onDrag_;
    std::function<void()> onRelease_;
    bool draggable_;
    bool dragging_ = false;
    double start_ = 0;
};

}  // namespace quilta
