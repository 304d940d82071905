#pragma once
// The demo office's queue controls and agent conversations (calls "ctl", "talk", "chat"), laid
// over the living office's handlers: the demo user may act on the work queue in dry-run mode and
// the demo agents answer in the office's conversation panel.
#include "support/fake_office.h"

#include <QtCore/QDateTime>

#include <functional>

namespace quilta::devserver {

// `now` is the clock the agent greets by (the system clock when not given).
void installOfficeTalk(quilta::test::FakeOfficeServer& server, std::function<QDateTime()> now = {});

// The demo agent's first words at a moment: good morning, afternoon or evening by the hour in Japan.
QString demoAgentGreeting(const QDateTime& now);
// The demo agent's answer to `text` in the language the person wrote from, with the number of the
// work queue's tasks waiting now (as the office's bar counts them).
QString demoAgentReply(const QString& text, const QString& lang, int queued);

}  // namespace quilta::devserver
