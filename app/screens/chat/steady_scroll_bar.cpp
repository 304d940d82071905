/*
 * Holds back repaints while the handle's place and the two end flags equal those recorded at the
 * last paint.
 */
#include "screens/chat/steady_scroll_bar.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

namespace quilta {

void SteadyScrollBar::place(int maximum, int page, int at) {
    placing_ = true;
    setRange(0, maximum);
    setPageStep(page);
    setValue(at);
    placing_ = false;
    // The setters above were muted by placing_, so one comparison decides for all three. Before
    // the first paint there is nothing to compare with, and an update is requested.
    if (!painted_ || look() != *painted_) update();
}

void SteadyScrollBar::sliderChange(SliderChange change) {
    // range, value and page step are set again on every layout; what matters is what they show
    const bool placement = change == SliderRangeChange || change == SliderValueChange || change == SliderStepsChange;
    // Only the base class's repaint request is skipped; the slider has stored its new value
    // already.
    if (placement && (placing_ || (painted_ && look() == *painted_))) return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
    painted_ = look();
    QScrollBar::paintEvent(event);
}

SteadyScrollBar::Look SteadyScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

}  // namespace quilta
