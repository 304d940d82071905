#pragma once
// The Suppliers tab as plain data: its remembered filters, what it shows for the engine's context
// conversations and waiting portal threads under those filters, and what one row of a context
// conversation draws. Everything here is a function of its inputs, so the tab and its tests share
// one decision step.
#include "app_export.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "screens/home/lists/filter_options.h"
#include "widgets/avatar.h"
#include "widgets/flow_line.h"
#include "widgets/site/external_rules.h"  // externalKindLabel

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace quilta {

// ---- Filters ---------------------------------------------------------------------------------

struct QUILTA_APP_EXPORT ContextFilters {
    QString query;                         // as typed
    QString sector = QStringLiteral("all");
    QString scope = QStringLiteral("mine");
    QString audience = QStringLiteral("all");
    QString filter = QStringLiteral("active");  // the state group
    bool operator==(const ContextFilters&) const = default;
};

// The allowed values of each remembered group ("sector", "scope", "audience", "filter"), the
// default first.
QUILTA_APP_EXPORT const QStringList& contextFilterValues(const QString& group);
// The preference key of a group: "aqui_" + group.
QUILTA_APP_EXPORT QString contextFilterKey(const QString& group);
// The filters as remembered for the signed-in user (a stored value outside a group's values is
// ignored); the query is empty.
QUILTA_APP_EXPORT ContextFilters rememberedContextFilters();
// The list key of the external view's stage filter.
QUILTA_APP_EXPORT QString contextStageKey();

// ---- Composition -----------------------------------------------------------------------------

struct QUILTA_APP_EXPORT ContextTabInput {
    QList<Conversation> contextConversations;  // the engine's list, in the server's order
    QList<Conversation> conversations;         // the workspace's conversations
    std::optional<ExternalQueue> queue;
    bool loading = false;
    bool loaded = false;
    std::optional<QString> error;
    ContextFilters filters;
    QString storedStage;  // the external view's stored stage ("" when none)
};

enum class ContextStatus {
    None,     // rows are listed
    Spinner,  // the first copy is loading
    Error,    // the red box
    Nothing,  // waiting items stand in for the rows
    Empty,    // the empty state with `emptyText`
};

struct QUILTA_APP_EXPORT ContextTabView {
    QList<Conversation> listed;         // the rows, in the server's order
    QList<ExternalQueueItem> waiting;   // the waiting portal threads, in queue order
    bool externalView = false;          // audience "external": the Status group and its stage
    BucketCounts counts;                // external view only
    QString stage;                      // external view only: the stage in force
    bool savedDataWarning = false;
    ContextStatus status = ContextStatus::None;
    QString emptyText;                  // for ContextStatus::Empty
    // Waiting section (when any) plus the rows, or one status row when none is listed.
    int itemCount() const { return int(listed.isEmpty() ? 1 : listed.size()) + (waiting.isEmpty() ? 0 : 1); }
};

// Whether a waiting queue item belongs in the tab's waiting section, before the external view's
// stage: portal threads with messages the user has not joined and whose conversation is not known,
// narrowed by the state, the sector and the search needle.
QUILTA_APP_EXPORT bool contextWaits(const ExternalQueueItem& item, const QSet<qint64>& knownIds,
                                    const ContextFilters& filters, const QString& needle);
QUILTA_APP_EXPORT ContextTabView composeContextTab(const ContextTabInput& in);

// ---- Rows ------------------------------------------------------------------------------------

// "zr", "quotes" or "production" (anything else, or none, is production).
QUILTA_APP_EXPORT QString contextSectorOf(const QString& sector);
QUILTA_APP_EXPORT QString contextSectorLabel(const QString& sector);
QUILTA_APP_EXPORT QColor contextSectorColor(const QString& sector);
QUILTA_APP_EXPORT QColor contextSectorBackground(const QString& sector);
QUILTA_APP_EXPORT QString contextSectorIcon(const QString& sector);
// The display label of a portal kind: externalKindLabel of the website-visitor workflow.

struct QUILTA_APP_EXPORT ContextRowModel {
    qint64 id = 0;
    QString sector;        // "zr", "quotes" or "production"
    QString code;          // upper-cased; empty: no code line
    QString title;
    qint64 unread = 0;
    bool opening = false;  // a spinner stands in for the unread badge
    QList<AvatarSpec> avatars;  // at most five participants
    qint64 more = 0;            // the "+N" pill when at least 1
    QList<TagSpec> tags;        // sector, then audience
    QString trailing;           // the preview, else the client's name
    // The width the participants take on the tag line: 21 px per avatar, 24 px for the pill.
    double leadWidth() const { return 21.0 * avatars.size() + (more >= 1 ? 24.0 : 0.0); }
    QString moreText() const { return more >= 1 ? QStringLiteral("+") + QString::number(more) : QString(); }
    bool operator==(const ContextRowModel&) const = default;
};

QUILTA_APP_EXPORT ContextRowModel contextRowModel(const Conversation& conversation, bool opening);

}  // namespace quilta
