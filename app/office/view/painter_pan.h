#pragma once
// How frames are drawn while the camera pans.
#include <QtCore/QtGlobal>

#include <algorithm>

namespace quilta::office {

// How frames are drawn while the camera pans: the kept view moved with the camera (what came into
// view drawn, then the view copied), or the whole view drawn straight on the device. Which is
// quicker depends on the frame (a tint or a night veil over every pixel favours the kept view)
// and on the machine (two copies of the view a frame): both are timed, the quicker one is used,
// and the other is tried again now and then.
class OfficePanChoice {
public:
    // True: this pan frame keeps the view.
    bool keep() {
        if (kept_ < 0) return true;
        if (whole_ < 0) return false;
        const bool keepIsQuicker = kept_ <= whole_;
        if (probe_ > 0) {
            --probe_;
            return !keepIsQuicker;
        }
        // Far apart, the other way is tried less often.
        const bool close = std::max(kept_, whole_) < 1.5 * std::min(kept_, whole_);
        if (++frames_ % (close ? kRetry : 4 * kRetry) == 0) {
            // The other way for a few frames (the kept view's first one draws it whole).
            probe_ = kProbe - 1;
            return !keepIsQuicker;
        }
        return keepIsQuicker;
    }
    // A pan frame's time; `steady` false for a frame that is not typical of its way (the first
    // kept frame draws the whole view).
    void took(bool kept, double ms, bool steady) {
        if (!steady) return;
        double& t = kept ? kept_ : whole_;
        // A frame held up by something else (the machine busy for a moment) counts as at most
        // twice the usual time: one such frame must not send the pan the slower way until the
        // next try, while a lasting change still shows within a few frames.
        t = t < 0 ? ms : 0.8 * t + 0.2 * std::min(ms, 2 * t);
    }
    double keptMs() const { return kept_; }
    double wholeMs() const { return whole_; }

private:
    static constexpr int kRetry = 90, kProbe = 3;
    double kept_ = -1, whole_ = -1;
    quint64 frames_ = 0;
    int probe_ = 0;
};

}  // namespace quilta::office
