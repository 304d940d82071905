// The Suppliers tab's filters, composition and row contents.
#include "screens/home/context/context_rules.h"

#include "chat/engine/message_preview.h"
#include "core/base/json.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

namespace quilta {

namespace {

// Turns the tab's filters and the engine's data into a finished view, and one conversation into a
// row's contents. composeContextTab first drops conversations without messages, then gathers the
// waiting queue items through contextWaits, narrows both lists by stage when the audience is
// external, and last picks the status from what remains. Each step reads the result of the one
// before, so their order matters. The sector helpers all normalise through contextSectorOf, and
// contextRowModel builds its tags from them.
const QString kCtxAll = QStringLiteral("all");
const QString kCtxExternal = QStringLiteral("external");

}  // namespace

// ---- Filters ---------------------------------------------------------------------------------

const QStringList& contextFilterValues(const QString& group) {
    // The lists are static because the function returns references to them. The first entry of
    // each doubles as the group's default in rememberedContextFilters, so reordering a list
    // changes that default.
    static const QStringList sector{QStringLiteral("all"), QStringLiteral("zr"), QStringLiteral("quotes"),
                                    QStringLiteral("production")};
    static const QStringList scope{QStringLiteral("mine"), QStringLiteral("all")};
    static const QStringList audience{QStringLiteral("all"), QStringLiteral("internal"), QStringLiteral("external")};
    static const QStringList filter{QStringLiteral("active"), QStringLiteral("unread"), QStringLiteral("closed")};
    static const QStringList none;
    if (group == QLatin1String("sector")) return sector;
    if (group == QLatin1String("scope")) return scope;
    if (group == QLatin1String("audience")) return audience;
    if (group == QLatin1String("filter")) return filter;
    return none;
}

// Both rememberedContextFilters and ContextTab::setFilter go through this function, so reading and
// writing meet on the same key, such as "aqui_sector".
QString contextFilterKey(const QString& group) { return QStringLiteral("aqui_") + group; }

ContextFilters rememberedContextFilters() {
    const auto read = [](const QString& group) {
        const QStringList& values = contextFilterValues(group);
        // first() needs a non-empty list, so read may only be given one of the four group names
        // that contextFilterValues knows.
        return rememberedFilter(contextFilterKey(group), values.first(), values);
    };
    ContextFilters f;
    f.sector = read(QStringLiteral("sector"));
    f.scope = read(QStringLiteral("scope"));
    f.audience = read(QStringLiteral("audience"));
    f.filter = read(QStringLiteral("filter"));
    return f;
}

QString contextStageKey() { return QStringLiteral("portal"); }

// ---- Composition -----------------------------------------------------------------------------

bool contextWaits(const ExternalQueueItem& item, const QSet<qint64>& knownIds, const ContextFilters& filters,
                  const QString& needle) {
    if (item.isSite()) return false;
    if (!item.hasMessages()) return false;
    if (item.isParticipant()) return false;
    // A known conversation is already a row here or a chat elsewhere in the workspace, so listing
    // it as waiting would show it twice.
    if (knownIds.contains(item.conversationId())) return false;
    if (filters.filter == QLatin1String("unread") && item.badge() <= 0) return false;
    if (filters.sector != kCtxAll && item.contextSector() != filters.sector) return false;
    // The needle must arrive trimmed and lower-cased, as composeContextTab passes it, because only
    // the haystack is lowered here. The fields are joined with spaces, so a needle with a space
    // can match across two neighbouring fields.
    if (!needle.isEmpty()) {
        const QString hay = QStringList{item.name(), item.company(), item.contextCode(), item.contextTitle(), item.preview()}
                                .join(QLatin1Char(' '))
                                .toLower();
        if (!hay.contains(needle)) return false;
    }
    return true;
}

ContextTabView composeContextTab(const ContextTabInput& in) {
    ContextTabView view;
    const ContextFilters& f = in.filters;

    for (const Conversation& c : in.contextConversations)
        if (asBool(c.rawObject().value(QLatin1String("has_messages")))) view.listed.append(c);

    // Collected before the stage narrows view.listed below. Otherwise a conversation hidden by the
    // stage would no longer count as known and could come back as a waiting item.
    QSet<qint64> known;
    for (const Conversation& c : in.conversations) known.insert(c.id());
    for (const Conversation& c : view.listed) known.insert(c.id());

    const QString needle = f.query.trimmed().toLower();

    // Waiting items are left out for the internal audience, for closed conversations and while
    // there is no queue.
    if (f.audience != QLatin1String("internal") && f.filter != QLatin1String("closed") && in.queue) {
        for (const ExternalQueueItem& item : in.queue->items())
            if (contextWaits(item, known, f, needle)) view.waiting.append(item);
    }

    if (f.audience == kCtxExternal) {
        view.externalView = true;
        QSet<qint64> pendingIds;
        if (in.queue) {
            for (const ExternalQueueItem& item : in.queue->items())
                if (!item.isSite() && item.pending()) pendingIds.insert(item.conversationId());
        }
        // Conversations that are not external have no flow of their own here and count as
        // "active". The same lambda serves counting and narrowing, so a row lands in the bucket it
        // was counted in.
        const auto bucketOf = [&pendingIds](const Conversation& c) {
            return c.isExternal() ? c.flowBucket(pendingIds) : QStringLiteral("active");
        };
        QStringList buckets;
        for (const Conversation& c : view.listed) buckets.append(bucketOf(c));
        for (const ExternalQueueItem& item : view.waiting) buckets.append(item.flowBucket());
        // Counted over both lists before either is narrowed, so the Status group keeps the numbers
        // of the other stages too. With two active rows and one active waiting item, "active" gets
        // three entries.
        view.counts = countSiteBuckets(buckets);
        view.stage = siteStageFor(in.storedStage, view.counts);
        if (view.stage != kCtxAll) {
            QList<Conversation> kept;
            for (const Conversation& c : view.listed)
                if (bucketOf(c) == view.stage) kept.append(c);
            view.listed = kept;
            QList<ExternalQueueItem> waiting;
            for (const ExternalQueueItem& item : view.waiting)
                if (item.flowBucket() == view.stage) waiting.append(item);
            view.waiting = waiting;
        }
    }

    // Evaluated after the stage filter: an error with rows left gives the warning above them,
    // while an error without rows falls through to the status below.
    view.savedDataWarning = in.error.has_value() && !view.listed.isEmpty();
    if (!view.listed.isEmpty()) {
        view.status = ContextStatus::None;
    } else if (in.loading && !in.loaded) {
        // Only a first load shows the spinner. Once loaded is set, a refresh of an empty list
        // keeps showing the error, the waiting items or the empty state.
        view.status = ContextStatus::Spinner;
    } else if (in.error) {
        view.status = ContextStatus::Error;
    } else if (!view.waiting.isEmpty()) {
        view.status = ContextStatus::Nothing;
    } else {
        view.status = ContextStatus::Empty;
        view.emptyText = f.query.isEmpty() ? w(QStringLiteral("context_empty")) : w(QStringLiteral("no_results"));
    }
    return view;
}

// ---- Rows ------------------------------------------------------------------------------------

QString contextSectorOf(const QString& sector) {
    // The comparison is case-sensitive, so "ZR" falls to production just like an unknown or empty
    // sector.
    if (sector == QLatin1String("zr") || sector == QLatin1String("quotes")) return sector;
    return QStringLiteral("production");
}

QString contextSectorLabel(const QString& sector) {
    return w(QStringLiteral("context_sector_") + contextSectorOf(sector));
}

QColor contextSectorColor(const QString& sector) {
    const QString s = contextSectorOf(sector);
    if (s == QLatin1String("zr")) return QColor(0x7C, 0x3A, 0xED);
    if (s == QLatin1String("quotes")) return QColor(0x02, 0x84, 0xC7);
    return QColor(0xD9, 0x77, 0x06);
}

QColor contextSectorBackground(const QString& sector) {
    const QString s = contextSectorOf(sector);
    if (s == QLatin1String("zr")) return QColor(0xF5, 0xF3, 0xFF);
    if (s == QLatin1String("quotes")) return QColor(0xF0, 0xF9, 0xFF);
    return QColor(0xFF, 0xFB, 0xEB);
}

QString contextSectorIcon(const QString& sector) {
    const QString s = contextSectorOf(sector);
    if (s == QLatin1String("zr")) return QStringLiteral("local_shipping");
    if (s == QLatin1String("quotes")) return QStringLiteral("payments");
    return QStringLiteral("factory");
}

ContextRowModel contextRowModel(const Conversation& c, bool opening) {
    ContextRowModel m;
    m.id = c.id();
    const ChatContext ctx = c.context().value_or(ChatContext());
    m.sector = contextSectorOf(ctx.sector());
    m.code = ctx.code().toUpper();
    m.title = c.displayName();
    m.unread = c.unreadCount();
    m.opening = opening;

    const QJsonArray participants = asList(ctx.raw().value(QLatin1String("participants")));
    for (const QJsonValue& v : participants) {
        // Entries that are not objects are skipped without using up one of the five places.
        if (m.avatars.size() >= 5) break;
        if (!v.isObject()) continue;
        const ChatUser u = ChatUser::fromJson(v);
        AvatarSpec a;
        a.avatarUrl = u.avatarUrl();
        a.name = u.name();
        a.seed = u.id();
        a.size = AvatarSize::xs;
        m.avatars.append(a);
    }
    // Based on the avatars really added: 8 participants with 5 avatars give "+3". A count at or
    // below the number of avatars gives 0, which hides the pill.
    const qint64 more = ctx.participantCount() - m.avatars.size();
    m.more = more >= 1 ? more : 0;

    m.tags.append(TagSpec{contextSectorLabel(m.sector), contextSectorColor(m.sector), contextSectorBackground(m.sector)});
    const bool external = ctx.audience() == kCtxExternal;
    QString audience;
    // Wording and colour are decided separately: a portal conversation is labelled by its kind,
    // while the colours below follow the context's audience alone.
    if (c.isPortal()) audience = externalKindLabel(c.externalKind());
    else if (external) audience = w(QStringLiteral("context_audience_external"));
    else audience = w(QStringLiteral("context_audience_internal"));
    if (external) m.tags.append(TagSpec{audience, QColor(0xBE, 0x12, 0x3C), QColor(0xFF, 0xF1, 0xF2)});
    else m.tags.append(TagSpec{audience, QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5)});

    const QString preview = conversationPreview(c);
    m.trailing = !preview.isEmpty() ? preview : ctx.clientName();
    return m;
}

}  // namespace quilta
