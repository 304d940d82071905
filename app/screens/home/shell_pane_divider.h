#pragma once
// The divider between the list pane and the chat pane: a 7 px white strip with a resize cursor
// and a centred line, 1 px light grey at rest and 3 px blue while hovered or dragged (the change
// animates over 120 ms). A drag reports each horizontal movement in pixels; a double click asks
// for the default width again.
#include "app_export.h"

#include <QtWidgets/QWidget>

#include <functional>

class QVariantAnimation;

namespace quilta {

class QUILTA_APP_EXPORT ShellPaneDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 7;
    static constexpr int kAnimationMs = 120;

    explicit ShellPaneDivider(QWidget* parent = nullptr);

    void setOnDrag(std::function<void(double dx)> onDrag) { onDrag_ = std::move(onDrag); }
    void setOnReset(std::function<void()> onReset) { onReset_ = std::move(onReset); }

    bool hovered() const { return hovered_; }
    bool dragging() const { return dragging_; }
    // The line's width now (1 at rest, 3 when hovered or dragged, between while animating).
    double lineWidth() const { return line_; }
    QSize sizeHint() const override { return QSize(kWidth, 100); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void restyle();

    std::function<void(double)> onDrag_;
    std::function<void()> onReset_;
    bool hovered_ = false;
    bool dragging_ = false;
    double lastX_ = 0;
    double line_ = 1;
    QVariantAnimation* animation_;
};

}  // namespace quilta
