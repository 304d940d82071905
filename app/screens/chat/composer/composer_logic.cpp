/*
 * Holds the composer's rules as functions without stored state. A query found by mentionQueryAt
 * supplies the text for filterCandidates and the start for insertMention; mentionIdsIn later
 * checks which inserted mentions remain. Key presses are judged separately by composerKeyAction.
 */
#include "composer_logic.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace quilta {

std::optional<MentionQuery> mentionQueryAt(const QString& text, int caret) {
    const int end = caret < 0 ? int(text.size()) : std::min(caret, int(text.size()));
    const QString before = text.left(end);
    static const QRegularExpression pattern(QStringLiteral("(^|\\s)@([^\\s@]{0,30})$"));
    const QRegularExpressionMatch match = pattern.match(before);
    if (!match.hasMatch()) return std::nullopt;
    MentionQuery q;
    q.query = match.captured(2);
    // For "hi @an" the size is 6 and the query "an" takes 2, so start is 6 - 2 - 1 = 3, the index
    // of the "@". A bare "@" matches with an empty query.
    q.start = int(before.size() - q.query.size() - 1);
    return q;
}

std::optional<MentionInsert> insertMention(const QString& text, int start, const QString& query,
                                           const QString& displayName) {
    if (start < 0) return std::nullopt;
    const int head = std::min(start, int(text.size()));
    // The extra 1 covers the "@". In "hi @an" with start 3 the tail is 6, so "Anna" gives "hi
    // @Anna " and caret 9.
    const int tail = std::min(std::max(start + int(query.size()) + 1, 0), int(text.size()));
    const QString inserted = QLatin1Char('@') + displayName + QLatin1Char(' ');
    MentionInsert out;
    out.text = text.left(head) + inserted + text.mid(tail);
    out.caret = head + int(inserted.size());
    return out;
}

QList<qint64> mentionIdsIn(const QList<MentionToken>& tokens, const QString& text) {
    QList<qint64> ids;
    QSet<qint64> seen;
    for (const MentionToken& t : tokens) {
        // A token whose text is gone isn't marked as seen, so a later token for the same user can
        // still count.
        if (t.text.isEmpty() || !text.contains(t.text) || seen.contains(t.userId)) continue;
        seen.insert(t.userId);
        ids.append(t.userId);
    }
    return ids;
}

QList<ChatUser> filterCandidates(const QList<ChatUser>& people, const QList<ChatUser>& agents, const QString& query) {
    const QString q = query.toLower();
    auto pick = [&q](const QList<ChatUser>& from) {
        QList<ChatUser> out;
        for (const ChatUser& u : from) {
            // The limit applies to each group, so 12 matching people and 3 agents give 8 + 3 rows.
            if (out.size() >= kMentionCandidatesEach) break;
            if (q.isEmpty() || u.name().toLower().contains(q)) out.append(u);
        }
        return out;
    };
    return pick(people) + pick(agents);
}

ComposerKey composerKeyAction(const ComposerKeyInput& in) {
    const Qt::KeyboardModifiers mods = in.modifiers;
    if (in.key == Qt::Key_Escape && in.panelOpen) return ComposerKey::ClosePanel;
    // Every paste key goes to the one paste (files and pictures too), never to the plain editor.
    const bool ctrlV = in.key == Qt::Key_V && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    const bool shiftInsert = in.key == Qt::Key_Insert && (mods & Qt::ShiftModifier) &&
                             !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (ctrlV || shiftInsert || in.key == Qt::Key_Paste || in.pasteShortcut)
        return in.autoRepeat ? ComposerKey::Ignore : ComposerKey::Paste;
    const bool enter = in.key == Qt::Key_Return || in.key == Qt::Key_Enter;
    // Ctrl+Enter sends too, as only Shift and Alt are excluded. While composing, Enter stays with
    // the field.
    if (enter && !(mods & (Qt::ShiftModifier | Qt::AltModifier)) && !in.composing) {
        if (in.autoRepeat) return ComposerKey::Ignore;
        return in.mentionChoices ? ComposerKey::InsertMention : ComposerKey::Send;
    }
    return ComposerKey::Field;
}

}  // namespace quilta
