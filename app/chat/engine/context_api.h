#pragma once
// The chat server's calls for business-context conversations, typed: the list, the item search
// and the creation. Failures throw ApiException.
#include "app_export.h"
#include "core/models/conversation.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

struct ContextListFilter {
    QString audience;
    QString filter;
    QString query;
    QString scope;
    QString sector;
};

namespace ContextApi {
// The key the offline snapshot of a list is kept under.
QUILTA_APP_EXPORT QString snapshotKey(const ContextListFilter& filter);
// One list page ("context_list"), the server's reply as it came.
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> list(ContextListFilter filter);
// The conversations of a list reply (its "items").
QUILTA_APP_EXPORT QList<Conversation> conversationsOf(const QJsonObject& reply);
// Business items matching `q` ("context_search").
QUILTA_APP_EXPORT QCoro::Task<QList<QJsonObject>> search(QString q, QString sector);
// Creates (or joins) the conversation of one item ("context_create"); none when the reply has none.
QUILTA_APP_EXPORT QCoro::Task<std::optional<Conversation>> create(QString contextType, QString contextId,
                                                                  QList<qint64> memberUserIds);
}  // namespace ContextApi

}  // namespace quilta
