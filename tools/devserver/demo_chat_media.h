#pragma once
// The demo GIF and sticker packs: drawn pictures under "assets/chat-media/" on the chat server,
// and the catalogue entries that point at them.
#include "support/fake_media_host.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

// Adds every pack picture to the public assets host.
void addDemoChatMedia(quilta::test::FakeMediaHost& assets);
// The catalogue entries of a kind ("gif" or "sticker"), in catalogue order.
QJsonArray demoChatMediaItems(const QString& kind);
// The categories of the packs (id, emoji icon, label).
QJsonArray demoChatMediaCategories();

}  // namespace quilta::devserver
