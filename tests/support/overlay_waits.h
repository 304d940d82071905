#pragma once
// Waiting for a window's topmost layer to show in full, before a picture is taken of it: a
// finished fade-in leaves no opacity effect on the layer (and with animations off there is none).
#include "support/wait_until.h"
#include "widgets/overlay.h"

namespace quilta::test {

inline bool waitFadedIn(const QWidget* window, int timeoutMs = kGiveUpFloorMs) {
    return waitUntil(
        [window] {
            const Overlay* layer = Overlay::topmost(window);
            return layer && !layer->graphicsEffect();
        },
        timeoutMs);
}

}  // namespace quilta::test
