#pragma once
// Extra demo data for the home lists: website-visitor conversations in each stage of their
// workflow and the user's personal contacts (accepted ones and a waiting request).
#include <QtCore/QJsonArray>

namespace quilta::devserver {

// Website-visitor conversations ("source" "site"), newest first: one waiting for a staff
// member, one handled, one closed and one archived.
QJsonArray demoSiteConversations();
// Personal contacts: two accepted (one also in the company directory) and one incoming request.
QJsonArray demoPersonalContacts();
// The workspace's conversations followed by the website-visitor ones.
QJsonArray withSiteConversations(const QJsonArray& conversations);

}  // namespace quilta::devserver
