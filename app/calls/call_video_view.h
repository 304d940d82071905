#pragma once
// QuiltaCallVideoView: one picture of the call (the own camera's or the other side's), painted
// from the engine's latest-frame slot so it fills its box by covering it (cropping, never
// letterboxing); the own picture mirrored. With no picture in this call it is an empty box.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace quilta {

class CallFrameSlot;
class DesktopCalls;

// Where a frame of `frame` size lands so it covers `box` (centred, cut on the longer side).
QUILTA_APP_EXPORT QRectF callCoverRect(const QSizeF& frame, const QRectF& box);

class QUILTA_APP_EXPORT QuiltaCallVideoView : public QWidget {
    Q_OBJECT
public:
    // The picture DesktopCalls::video(local) of `calls` (the app's engine when none).
    explicit QuiltaCallVideoView(bool local, DesktopCalls* calls = nullptr, QWidget* parent = nullptr);

    bool isLocal() const { return local_; }
    bool hasSource() const { return !slot_.isNull(); }
    // Frames painted so far (tests, benchmarks).
    quint64 framesShown() const { return shown_; }
    // Rounded corners (the inset) and the colour behind the picture.
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool local_;
    QPointer<CallFrameSlot> slot_;
    double radius_ = 0;
    quint64 shown_ = 0;
};

}  // namespace quilta
