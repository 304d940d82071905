#pragma once
// The tones' player on the desktop: a QAudioSink reading the clip from memory, started again at
// its end while looping. Without a sound output, play fails (the controller logs it and goes on).
#include "app_export.h"
#include "calls/media/call_tones.h"

#include <memory>

namespace quilta {

QUILTA_APP_EXPORT std::unique_ptr<CallTonePlayer> makeAudioSinkTonePlayer();

}  // namespace quilta
