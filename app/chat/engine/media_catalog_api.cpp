/*
 * Turns three chat server actions into typed calls: each builds its parameters, awaits
 * Api::I().chat and converts the JSON reply. No state is kept between calls and nothing is caught,
 * so a failed request reaches the awaiting caller as an exception.
 */
#include "chat/engine/media_catalog_api.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"

#include <QtCore/QJsonArray>

namespace quilta {

namespace {

// The page's next cursor: "next_cursor" as text read as an integer, none when absent or not one.
std::optional<qint64> catalogCursorOf(const QJsonValue& v) {
    // Going through text lets 120 and " 120 " give the same cursor, while an empty or non-numeric
    // text gives none.
    const QString text = asStr(v).trimmed();
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

namespace MediaCatalogApi {

// The request is taken by value, so its strings live in the coroutine while the reply is awaited.
QCoro::Task<MediaCatalogPage> page(MediaCatalogRequest request) {
    // A search drops the category: with query "cat" and category "animals", the server gets an
    // empty category.
    const ApiParams params{{QStringLiteral("kind"), request.kind},
                           {QStringLiteral("q"), request.query},
                           {QStringLiteral("cursor"), request.cursor},
                           {QStringLiteral("limit"), request.kind == QLatin1String("emoji") ? 50 : 24},
                           {QStringLiteral("category"), request.query.isEmpty() ? request.category : QString()},
                           {QStringLiteral("media_lang"), AppLang::apiLang()}};
    const QString action = QStringLiteral("media_catalog");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    MediaCatalogPage out;
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("items")))) {
        if (!v.isObject()) continue;
        MediaItem item = MediaItem::fromJson(v, request.kind);
        // Items without an id are left out because the store finds, merges and flags items by id.
        if (!item.id.isEmpty()) out.items.append(item);
    }
    for (const QJsonValue& v : asList(reply.value(QStringLiteral("categories")))) {
        if (!v.isObject()) continue;
        MediaCategory c = MediaCategory::fromJson(v);
        if (!c.id.isEmpty()) out.categories.append(c);
    }
    out.creditsUrl = asStr(reply.value(QStringLiteral("credits_url")));
    out.nextCursor = catalogCursorOf(reply.value(QStringLiteral("next_cursor")));
    out.hasMore = asBool(reply.value(QStringLiteral("has_more")));
    co_return out;
}

QCoro::Task<bool> setFavorite(QString mediaId, bool favorite) {
    const ApiParams params{{QStringLiteral("media_id"), mediaId}, {QStringLiteral("favorite"), favorite ? 1 : 0}};
    const QString action = QStringLiteral("media_favorite");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    // A reply without a readable "ok" counts as success; only an explicit refusal gives false.
    co_return asBool(reply.value(QStringLiteral("ok")), true);
}

QCoro::Task<std::optional<LinkPreview>> linkPreview(QString url) {
    const ApiParams params{{QStringLiteral("url"), url}};
    const QString action = QStringLiteral("link_preview");
    const QJsonObject reply = co_await Api::I().chat(action, params);
    co_return LinkPreview::fromJson(reply.value(QStringLiteral("preview")), url);
}

}  // namespace MediaCatalogApi

}  // namespace quilta
