#pragma once
// The candidates of the new-call picker: the people of the company directory and the personal
// contacts, then the conversations, then the groups, each under a key ("user:<id>" or
// "group:<id>"), as call-history entries with "source" "quilta". Bots, phone relays and AI
// agents are left out unless they are call-test users.
#include "app_export.h"
#include "calls/call_history.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

class ChatUser;
class Conversation;
class GroupItem;

struct QUILTA_APP_EXPORT CallPickerCandidate {
    QString key;
    CallRecord entry;
};

// Whether a person may not be offered: a bot, a phone relay or an AI agent ("is_ai_agent", or
// "is_agent" when that is absent), unless a call-test user.
QUILTA_APP_EXPORT bool callPickerSkipsUser(const ChatUser& user);

// The candidates in the order their keys were first taken (a later person or a conversation
// replaces the entry under its key in place; a group only takes a free key).
QUILTA_APP_EXPORT QList<CallPickerCandidate> callPickerCandidates(const QList<ChatUser>& contacts,
                                                                  const QList<ChatUser>& personalContacts,
                                                                  const QList<Conversation>& conversations,
                                                                  const QList<GroupItem>& groups);

// The candidates sorted by name once, with their lower-cased names, so a keystroke only scans.
class QUILTA_APP_EXPORT CallPickerIndex {
public:
    CallPickerIndex() = default;
    explicit CallPickerIndex(const QList<CallPickerCandidate>& candidates);
    // The entries whose lower-cased "peer_name" contains the lower-cased text (not trimmed),
    // sorted by "peer_name" in plain character order.
    QList<CallRecord> filter(const QString& text) const;
    qsizetype size() const { return entries_.size(); }

private:
    QList<CallRecord> entries_;
    QStringList lowered_;
};

}  // namespace quilta
