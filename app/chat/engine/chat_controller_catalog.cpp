// The media catalogue (emoji, GIFs and stickers, page by page, with categories and favourites)
// and the link previews, each address asked for once per process.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// Pages through the media catalogue by way of one shared state, mediaCatalog, and keeps favourites
// and link previews up to date. A load publishes a loading state before its request, and after the
// reply checks that the same shelf is still shown, so a late answer for another shelf is dropped.
// Favourites change on screen first and are put back if the request fails. Every coroutine here
// holds a QPointer to the controller and tests it after the await, before touching members.
const QString kFavorites = QStringLiteral("favorites");

// Kind, query and category together identify what is shown. The cursor is left out, so further
// pages count as the same shelf.
bool sameShelf(const MediaCatalogState& s, const QString& kind, const QString& query, const QString& category) {
    return s.kind == kind && s.query == query && s.category == category;
}

// The item's next cursor: "next_cursor" as text read as an integer, none when absent or not one.
std::optional<qint64> nextCursorOf(const QJsonValue& v) {
    // A number too large for 64 bits fails the conversion too and so counts as no cursor.
    const QString text = asStr(v).trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

void ChatController::loadMediaCatalog(QString kind, CatalogLoad options) {
    if (kind != QLatin1String("emoji") && kind != QLatin1String("gif") && kind != QLatin1String("sticker"))
        kind = QStringLiteral("emoji");
    const QString query = options.query.trimmed().left(kCatalogQueryMax);
    // Emoji has no category. For the other kinds an unset option keeps the category now shown,
    // while an empty string that is set clears it.
    const QString category = kind == QLatin1String("emoji")
                                 ? QString()
                                 : (options.category ? *options.category : mediaCatalog.value().category);

    // Dropped on every path, so a search still waiting from earlier typing cannot start after this
    // load and replace it.
    catalogSearchTimer_.reset();
    // Only a new, non-empty search waits for the delay; further pages and a cleared query load at
    // once.
    if (!options.append && !query.isEmpty()) {
        QPointer<ChatController> self(this);
        catalogSearchTimer_ = Clock::I().startTimer(kCatalogSearchDelayMs, [self, kind, query, category] {
            if (self) fireAndForget(self->runCatalogLoad(kind, query, category, false));
        });
        return;
    }
    fireAndForget(runCatalogLoad(kind, query, category, options.append));
}

QCoro::Task<void> ChatController::runCatalogLoad(QString kind, QString query, QString category, bool append) {
    QPointer<ChatController> self(this);
    const MediaCatalogState current = mediaCatalog.value();
    // An append for a shelf that is no longer shown becomes a fresh load. Asking for more of gif
    // "cat" while gif "dog" is shown starts "cat" again at cursor 0.
    const bool more = append && sameShelf(current, kind, query, category);
    qint64 cursor = 0;
    if (more) {
        if (!current.cursor) co_return;  // the last page is already shown
        cursor = *current.cursor;
        MediaCatalogState loading = current;
        loading.loading = true;
        loading.error = false;
        mediaCatalog.set(loading);
    } else {
        // Replaces the old shelf before the request goes out, because the checks after the await
        // compare against this state.
        MediaCatalogState fresh;
        fresh.kind = kind;
        fresh.query = query;
        fresh.category = category;
        fresh.loading = true;
        mediaCatalog.set(fresh);
    }

    // The category is sent only without a query, so a search is not narrowed by it even though the
    // state still records it.
    const ApiParams params{{QStringLiteral("kind"), kind},
                           {QStringLiteral("q"), query},
                           {QStringLiteral("cursor"), cursor},
                           {QStringLiteral("limit"), kind == QLatin1String("emoji") ? 50 : 24},
                           {QStringLiteral("category"), query.isEmpty() ? category : QString()},
                           {QStringLiteral("media_lang"), AppLang::apiLang()}};
    QJsonObject reply;
    try {
        reply = co_await Api::I().chat(QStringLiteral("media_catalog"), params);
    } catch (const std::exception&) {
        if (!self) co_return;
        const MediaCatalogState now = mediaCatalog.value();
        if (!sameShelf(now, kind, query, category)) co_return;
        // Built from the present state, so items already shown stay visible beside the error.
        MediaCatalogState failed = now;
        failed.loading = false;
        failed.error = true;
        mediaCatalog.set(failed);
        co_return;
    }
    if (!self) co_return;
    const MediaCatalogState now = mediaCatalog.value();
    if (!sameShelf(now, kind, query, category)) co_return;  // a newer load replaced this one

    QList<MediaItem> fetched;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("items")))) {
        if (!v.isObject()) continue;
        MediaItem item = MediaItem::fromJson(v, kind);
        // Items without an id are dropped, since merging and favourites both find items by id.
        if (!item.id.isEmpty()) fetched.append(item);
    }
    QList<MediaItem> items;
    if (more) {
        // Merges into the list as it is after the await, so a favourite toggled meanwhile is kept.
        // With a, b shown and b, c fetched the result is a, b, c.
        items = now.items;
        QSet<QString> seen;
        for (const MediaItem& m : items) seen.insert(m.id);
        for (const MediaItem& m : fetched)
            if (!seen.contains(m.id)) {
                seen.insert(m.id);
                items.append(m);
            }
    } else {
        items = fetched;
    }

    QList<MediaCategory> categories;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("categories")))) {
        if (!v.isObject()) continue;
        MediaCategory c = MediaCategory::fromJson(v);
        if (!c.id.isEmpty()) categories.append(c);
    }
    // A reply without usable categories keeps the previous ones.
    if (!categories.isEmpty()) mediaCategories.set(categories);
    const QString credits = asStr(reply.value(QStringLiteral("credits_url")));
    if (!credits.isEmpty()) mediaCreditsUrl = credits;

    MediaCatalogState done = now;
    // When this is none, the next append for the shelf ends before sending a request; that test
    // reads the cursor, not hasMore.
    done.cursor = nextCursorOf(reply.value(QStringLiteral("next_cursor")));
    done.items = items;
    done.hasMore = asBool(reply.value(QStringLiteral("has_more")));
    done.loading = false;
    done.error = false;
    mediaCatalog.set(done);
}

QCoro::Task<void> ChatController::toggleMediaFavorite(MediaItem item) {
    QPointer<ChatController> self(this);
    const bool flag = !item.favorite;
    // Taking a favourite away on the favourites shelf removes the item instead of changing its
    // flag. Decided once, before the state changes, so that the undo follows the same branch.
    const bool dropped = mediaCatalog.value().category == kFavorites && !flag;

    auto withFlag = [](const QList<MediaItem>& items, const QString& id, bool f) {
        QList<MediaItem> out;
        for (const MediaItem& m : items) out.append(m.id == id ? m.withFavorite(f) : m);
        return out;
    };
    {
        MediaCatalogState next = mediaCatalog.value();
        if (dropped) {
            QList<MediaItem> kept;
            for (const MediaItem& m : next.items)
                if (m.id != item.id) kept.append(m);
            next.items = kept;
        } else {
            next.items = withFlag(next.items, item.id, flag);
        }
        mediaCatalog.set(next);
    }

    bool ok = false;
    try {
        const ApiParams params{{QStringLiteral("media_id"), item.id}, {QStringLiteral("favorite"), flag ? 1 : 0}};
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("media_favorite"), params);
        // A reply without an "ok" field counts as success.
        ok = asBool(reply.value(QStringLiteral("ok")), true);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok || !self) co_return;

    // Starts from the current state rather than a saved copy, so other changes made during the
    // request survive.
    MediaCatalogState undo = mediaCatalog.value();
    if (dropped) {
        undo.items.prepend(item);
    } else {
        undo.items = withFlag(undo.items, item.id, item.favorite);
    }
    mediaCatalog.set(undo);
}

void ChatController::requestLinkPreview(const QString& url) {
    const QString address = url.trimmed();
    if (address.isEmpty() || requestedPreviewUrls.contains(address)) return;
    // Recorded before the fetch starts, so a second request for the same address is ignored while
    // the first is still running.
    requestedPreviewUrls.insert(address);
    fireAndForget(fetchLinkPreview(address));
}

QCoro::Task<void> ChatController::fetchLinkPreview(QString url) {
    QPointer<ChatController> self(this);
    try {
        const ApiParams params{{QStringLiteral("url"), url}};
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("link_preview"), params);
        if (!self) co_return;
        const std::optional<LinkPreview> preview = LinkPreview::fromJson(reply.value(QStringLiteral("preview")), url);
        if (!preview) co_return;
        // Read after the await and set without another suspension, so previews stored by parallel
        // fetches are not lost.
        QHash<QString, LinkPreview> next = linkPreviews.value();
        next.insert(url, *preview);
        linkPreviews.set(next);
    } catch (const std::exception&) {
        // Not asked again: the address stays in the requested set.
    }
}

}  // namespace quilta
