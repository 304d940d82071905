#pragma once
// The rules of the composer that need no pixels: the "@" mention query, inserting a mention,
// which mentions a text still carries, the candidate filter and what a key press does.
#include "app_export.h"
#include "core/models/chat_user.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// A mention being written: the characters typed after "@" and the index of that "@".
struct QUILTA_APP_EXPORT MentionQuery {
    QString query;
    int start = -1;
    bool operator==(const MentionQuery&) const = default;
};

// One mention inserted into the draft: "@" + the display name as inserted, and the user's id.
struct QUILTA_APP_EXPORT MentionToken {
    QString text;
    qint64 userId = 0;
    bool operator==(const MentionToken&) const = default;
};

// The text after inserting a mention, with the caret position after the inserted space.
struct QUILTA_APP_EXPORT MentionInsert {
    QString text;
    int caret = 0;
    bool operator==(const MentionInsert&) const = default;
};

// The most characters a mention query may hold.
inline constexpr int kMentionQueryMax = 30;
// The most people and the most agents offered.
inline constexpr int kMentionCandidatesEach = 8;

// The active query for the text before the caret: an "@" at the start or after white space,
// followed by up to 30 characters that are neither white space nor "@". A negative caret means
// the whole text; a caret past the end is clamped.
QUILTA_APP_EXPORT std::optional<MentionQuery> mentionQueryAt(const QString& text, int caret);

// Replaces the typed query at `start` with "@" + name + " ", keeping the rest of the text.
// None when `start` is negative.
QUILTA_APP_EXPORT std::optional<MentionInsert> insertMention(const QString& text, int start, const QString& query,
                                                            const QString& displayName);

// The ids of the tokens whose text still occurs in `text`, each once, in insertion order.
QUILTA_APP_EXPORT QList<qint64> mentionIdsIn(const QList<MentionToken>& tokens, const QString& text);

// The first 8 matching people followed by the first 8 matching agents. A user matches when the
// query is empty or its lower-cased name contains the lower-cased query.
QUILTA_APP_EXPORT QList<ChatUser> filterCandidates(const QList<ChatUser>& people, const QList<ChatUser>& agents,
                                                  const QString& query);

// What a key press in the composer's field does.
enum class ComposerKey {
    Field,          // left to the field (typing, Shift+Enter line breaks, repeats)
    Send,           // send the text
    InsertMention,  // insert the first candidate
    Paste,          // paste files, pictures or text
    ClosePanel,     // close the open popover
    Ignore,         // swallowed: a held Enter or paste key repeats nothing
};

struct QUILTA_APP_EXPORT ComposerKeyInput {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
    bool composing = false;      // an input method is composing
    bool mentionChoices = false; // a mention query is active and has candidates
    bool panelOpen = false;
    bool pasteShortcut = false;  // the platform's paste keys (Ctrl+V, Shift+Insert, the Paste key)
};

QUILTA_APP_EXPORT ComposerKey composerKeyAction(const ComposerKeyInput& input);

}  // namespace quilta
