#pragma once
// A vertical scroll bar that paints again only when what it shows changes: a long list that grows
// by a row or scrolls by a few pixels mostly moves neither the handle nor the bar's ends.
#include "app_export.h"

#include <QtWidgets/QScrollBar>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT SteadyScrollBar final : public QScrollBar {
public:
    SteadyScrollBar() : QScrollBar(Qt::Vertical) {}

    // Sets range, page and value as one change: the steps between (a longer range before the
    // value follows it) are never shown, so they cause no paint.
    void place(int maximum, int page, int at);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect handle;
        bool atStart = false;
        bool atEnd = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    std::optional<Look> painted_;
    bool placing_ = false;
};

}  // namespace quilta
