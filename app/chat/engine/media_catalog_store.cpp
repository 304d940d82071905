/*
 * Holds the catalogue shelf on show and the link previews as observable values, and fills them
 * from background coroutines. A load publishes a loading state first, awaits the server, then
 * publishes the result only if the store still exists and still shows the same kind, query and
 * category. Favourite changes are shown before the server answers and reversed on failure. Every
 * coroutine here checks a QPointer after its wait, before touching members again.
 */
#include "chat/engine/media_catalog_store.h"

#include "chat/engine/media_catalog_api.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"

#include <QtCore/QPointer>

namespace quilta {

namespace {

const QString kFavoritesShelf = QStringLiteral("favorites");

// These three values identify a shelf; the cursor and items do not count, so further pages belong
// to the same one.
bool sameShelf(const MediaCatalogState& s, const QString& kind, const QString& query, const QString& category) {
    return s.kind == kind && s.query == query && s.category == category;
}

QList<MediaItem> withFavorite(const QList<MediaItem>& items, const QString& id, bool favorite) {
    QList<MediaItem> out;
    for (const MediaItem& m : items) out.append(m.id == id ? m.withFavorite(favorite) : m);
    return out;
}

}  // namespace

MediaCatalogStore::~MediaCatalogStore() = default;

void MediaCatalogStore::load(QString kind, Load options) {
    if (kind != QLatin1String("emoji") && kind != QLatin1String("gif") && kind != QLatin1String("sticker"))
        kind = QStringLiteral("emoji");
    // Trimmed before the cut, so leading blanks do not use up the 50 characters, and a query of
    // blanks is an empty one.
    const QString query = options.query.trimmed().left(kQueryMax);
    // Emoji never carry a category. For the other kinds an unset option keeps the current
    // category, while a set but empty one clears it.
    const QString category = kind == QLatin1String("emoji")
                                 ? QString()
                                 : (options.category ? *options.category : catalog.value().category);

    // Any new load cancels a search still waiting, so typing "c", "ca", "cat" within the delay
    // sends only "cat".
    searchTimer_.reset();
    if (!options.append && !query.isEmpty()) {
        QPointer<MediaCatalogStore> self(this);
        searchTimer_ = Clock::I().startTimer(kSearchDelayMs, [self, kind, query, category] {
            if (self) fireAndForget(self->runLoad(kind, query, category, false));
        });
        return;
    }
    fireAndForget(runLoad(kind, query, category, options.append));
}

QCoro::Task<void> MediaCatalogStore::runLoad(QString kind, QString query, QString category, bool append) {
    QPointer<MediaCatalogStore> self(this);
    const MediaCatalogState current = catalog.value();
    // An append for a shelf that is not on show becomes a first-page load: appending GIFs while
    // stickers are shown starts at cursor 0.
    const bool more = append && sameShelf(current, kind, query, category);
    qint64 cursor = 0;
    if (more) {
        if (!current.cursor) co_return;  // the last page is already shown
        cursor = *current.cursor;
        // Copied from the current state, so the items already loaded stay visible while the next
        // page is fetched.
        MediaCatalogState loading = current;
        loading.loading = true;
        loading.error = false;
        catalog.set(loading);
    } else {
        // Published before the request, as the check after the wait compares against these values.
        // Old items and cursor are gone from here on.
        MediaCatalogState fresh;
        fresh.kind = kind;
        fresh.query = query;
        fresh.category = category;
        fresh.loading = true;
        catalog.set(fresh);
    }

    // Built in a named variable: GCC 12 destroys a braced temporary inside a co_await expression
    // twice, which frees the request's strings while the state still shares them.
    const MediaCatalogRequest request{kind, query, cursor, category};
    MediaCatalogPage page;
    try {
        page = co_await MediaCatalogApi::page(request);
    } catch (const std::exception&) {
        if (!self) co_return;
        // Read again after the wait; after a failed append the items and cursor are still there,
        // so the same page can be requested again.
        const MediaCatalogState now = catalog.value();
        if (!sameShelf(now, kind, query, category)) co_return;
        MediaCatalogState failed = now;
        failed.loading = false;
        failed.error = true;
        catalog.set(failed);
        co_return;
    }
    if (!self) co_return;
    const MediaCatalogState now = catalog.value();
    if (!sameShelf(now, kind, query, category)) co_return;  // a newer load replaced this one

    QList<MediaItem> items;
    if (more) {
        items = now.items;
        // Pages can overlap: with 1, 2, 3 shown, a page of 3, 4 adds only 4. Inserting each new id
        // also removes repeats within the page itself.
        QSet<QString> seen;
        for (const MediaItem& m : items) seen.insert(m.id);
        for (const MediaItem& m : page.items)
            if (!seen.contains(m.id)) {
                seen.insert(m.id);
                items.append(m);
            }
    } else {
        items = page.items;
    }
    // A page without categories or credits keeps the earlier ones. Both are stored before the
    // catalogue is published, so its observers already find the new values.
    if (!page.categories.isEmpty()) categories.set(page.categories);
    if (!page.creditsUrl.isEmpty()) creditsUrl = page.creditsUrl;

    MediaCatalogState done = now;
    done.cursor = page.nextCursor;
    done.items = items;
    done.hasMore = page.hasMore;
    done.loading = false;
    done.error = false;
    catalog.set(done);
}

// The item is a copy whose flag stays the old one, which the undo relies on.
QCoro::Task<void> MediaCatalogStore::toggleFavorite(MediaItem item) {
    QPointer<MediaCatalogStore> self(this);
    const bool flag = !item.favorite;
    // On the favourites shelf, removing the flag takes the item off the list instead of changing
    // it in place. Decided once, before the wait, so that the undo matches what was done.
    const bool dropped = catalog.value().category == kFavoritesShelf && !flag;
    {
        MediaCatalogState next = catalog.value();
        if (dropped) {
            QList<MediaItem> kept;
            for (const MediaItem& m : next.items)
                if (m.id != item.id) kept.append(m);
            next.items = kept;
        } else {
            next.items = withFavorite(next.items, item.id, flag);
        }
        catalog.set(next);
    }

    bool ok = false;
    try {
        ok = co_await MediaCatalogApi::setFavorite(item.id, flag);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok || !self) co_return;

    // The undo starts from the current state, not from a snapshot, so a page that arrived during
    // the wait is kept.
    MediaCatalogState undo = catalog.value();
    if (dropped) {
        undo.items.prepend(item);
    } else {
        undo.items = withFavorite(undo.items, item.id, item.favorite);
    }
    catalog.set(undo);
}

void MediaCatalogStore::requestLinkPreview(const QString& url) {
    const QString address = url.trimmed();
    if (address.isEmpty() || requestedPreviewUrls.contains(address)) return;
    // Recorded before the request starts, so a second call made while the first is still running
    // sends nothing.
    requestedPreviewUrls.insert(address);
    fireAndForget(fetchLinkPreview(address));
}

QCoro::Task<void> MediaCatalogStore::fetchLinkPreview(QString url) {
    QPointer<MediaCatalogStore> self(this);
    try {
        const std::optional<LinkPreview> preview = co_await MediaCatalogApi::linkPreview(url);
        if (!self || !preview) co_return;
        // Read after the wait, so previews stored by other requests in the meantime are not lost.
        QHash<QString, LinkPreview> next = linkPreviews.value();
        next.insert(url, *preview);
        linkPreviews.set(next);
    } catch (const std::exception&) {
        // Not asked again: the address stays in the requested set.
    }
}

}  // namespace quilta
