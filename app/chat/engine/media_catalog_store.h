#pragma once
// The media catalogue (emoji, GIFs and stickers, page by page, with categories and favourites)
// and the link previews, each address asked for once per process. It talks to the server through
// MediaCatalogApi.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/media_records.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quilta {

class ClockTimer;

class QUILTA_APP_EXPORT MediaCatalogStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSearchDelayMs = 280;
    static constexpr int kQueryMax = 50;
    struct Load {
        bool append = false;
        std::optional<QString> category = {};
        QString query = {};
    };

    using QObject::QObject;
    ~MediaCatalogStore() override;

    Observable<MediaCatalogState> catalog;
    Observable<QList<MediaCategory>> categories;
    QString creditsUrl;
    Observable<QHash<QString, LinkPreview>> linkPreviews;
    QSet<QString> requestedPreviewUrls;

    // Loads a page of the catalogue in the background (a new search waits 280 ms for more typing).
    void load(QString kind, Load options);
    void load(QString kind) { load(std::move(kind), Load()); }
    // Flips the item's favourite flag at once and undoes it when the server refuses.
    QCoro::Task<void> toggleFavorite(MediaItem item);
    // Asks for the preview of an address once per process, in the background.
    void requestLinkPreview(const QString& url);

private:
    QCoro::Task<void> runLoad(QString kind, QString query, QString category, bool append);
    QCoro::Task<void> fetchLinkPreview(QString url);
    std::unique_ptr<ClockTimer> searchTimer_;
};

}  // namespace quilta
