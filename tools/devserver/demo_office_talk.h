#pragma once
// The demo office's queue controls and agent conversations (calls "ctl", "talk", "chat"), laid
// over the living office's handlers: the demo user may act on the work queue in dry-run mode and
// the demo agents answer in the office's conversation panel.
#include "support/fake_office.h"

namespace quilta::devserver {

void installOfficeTalk(quilta::test::FakeOfficeServer& server);

}  // namespace quilta::devserver
