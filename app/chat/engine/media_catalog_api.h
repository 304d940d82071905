#pragma once
// The chat server's media calls, typed: a page of the media catalogue, a favourite flag, and the
// preview of a link. Failures throw ApiException.
#include "app_export.h"
#include "core/models/media_records.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

struct MediaCatalogRequest {
    QString kind;       // "emoji", "gif" or "sticker"
    QString query;      // empty: the category's page
    qint64 cursor = 0;  // 0: the first page
    QString category;
};

struct MediaCatalogPage {
    QList<MediaItem> items;            // those with an id
    QList<MediaCategory> categories;   // those with an id
    QString creditsUrl;
    std::optional<qint64> nextCursor;  // none when absent or not a number
    bool hasMore = false;
};

namespace MediaCatalogApi {
// One page ("media_catalog"), in the language of the interface.
QUILTA_APP_EXPORT QCoro::Task<MediaCatalogPage> page(MediaCatalogRequest request);
// Sets an item's favourite flag ("media_favorite"); false when the server said no.
QUILTA_APP_EXPORT QCoro::Task<bool> setFavorite(QString mediaId, bool favorite);
// The preview of an address ("link_preview"); none when the server has none.
QUILTA_APP_EXPORT QCoro::Task<std::optional<LinkPreview>> linkPreview(QString url);
}  // namespace MediaCatalogApi

}  // namespace quilta
