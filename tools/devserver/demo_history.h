#pragma once
// Long histories for the demo workspace: days of older messages in a few conversations, with
// links, mentions, reactions, formatting and an AI agent's tool activity, so that paging back
// through a conversation of thousands of messages can be tried locally.
#include "demo_workspace.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>

namespace quilta::devserver {

struct DemoHistoryPlan {
    qint64 conversationId = 0;
    int days = 0;
    int perDay = 0;
};

// The default plan: the direct chat 101, the group 201 and the assistant's chat 301.
QList<DemoHistoryPlan> defaultHistoryPlan();

// The workspace document with older messages put in front of each planned conversation's own
// (the same messages for the same document and plan: the texts come from a fixed seed). A
// document that is not a workspace object comes back unchanged.
QByteArray withDemoHistory(const QByteArray& workspaceJson, const QList<DemoHistoryPlan>& plan = defaultHistoryPlan());

// The reactions the workspace's messages start with, by message id.
QHash<qint64, QJsonArray> demoReactions(const DemoWorkspace& workspace);

}  // namespace quilta::devserver
