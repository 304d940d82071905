#pragma once
// The conversations behind the Site list's visitor and portal chats and the waiting visitors of
// the queue: each has its visitor (a person of no company, known to the workspace) and a short
// history, so it opens, pages and takes answers like any conversation.
#include "demo_workspace.h"

#include <QtCore/QJsonObject>

namespace quilta::devserver {

// Adds the visitors and the conversations (listed apart from the workspace's lists) to `w`;
// the queue's waiting visitors do not count the demo user in yet.
void seedDemoSiteHistory(DemoWorkspace& w);
// Makes the conversation `siteChat["id"]` carry the Site list's keys (status, assignee, source,
// thread…) so every answer that holds it agrees with the list; its own counts and preview stay.
void applyDemoSiteChat(DemoWorkspace& w, const QJsonObject& siteChat);

}  // namespace quilta::devserver
