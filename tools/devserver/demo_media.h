#pragma once
// The demo workspace's attachment files, served by a media host on the chat server under
// "media/": signed addresses that run out, renewal for signed-in users, a file that needs the
// scan acknowledgement and one that moves to another address.
#include "support/fake_media_host.h"

#include <functional>
#include <memory>

namespace quilta::devserver {

// Where the demo video and audio clips made at build time are ($QUILTA_DEMO_CLIPS_DIR wins).
QString demoClipsDir();

std::unique_ptr<quilta::test::FakeMediaHost> installDemoMedia(
    quilta::test::FakeHttpServer& chat, std::function<bool(const quilta::test::RecordedRequest&)> authorized);

}  // namespace quilta::devserver
