#pragma once
// Context conversations: conversations attached to a business item, kept apart from the main
// list, with their loading state, the item search and the creation. They reach the server
// through ContextApi.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/conversation.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT ContextStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Observable<QList<Conversation>> conversations;
    Observable<bool> loading;
    Observable<bool> loaded;
    Observable<std::optional<QString>> error;

    // The engine's session generation: answers that arrive for another one are dropped.
    void setGeneration(qint64 generation) { generation_ = generation; }
    // The session ended: the list empties and counts as not loaded.
    void reset(qint64 generation);

    // Reloads the list with these filters; a saved copy is shown first while the list is empty.
    // Does nothing while signed out.
    QCoro::Task<void> refresh(QString audience, QString filter, QString query, QString scope, QString sector);
    // Business items matching `q`, for the creation dialog. Failures reach the caller.
    QCoro::Task<QList<QJsonObject>> search(QString q, QString sector);
    // Creates (or joins) the conversation of one item, which goes first in the list; its id, or
    // none. Failures reach the caller.
    QCoro::Task<std::optional<qint64>> create(QString contextType, QString contextId, QList<qint64> memberUserIds);

    // A server record laid over the listed copy; false when the list does not hold it.
    bool merge(const Conversation& update);
    // A change made here replaces the listed copy; false when the list does not hold it.
    bool replace(const Conversation& next);
    bool remove(qint64 conversationId);
    std::optional<Conversation> find(qint64 conversationId) const;

private:
    void onCached(const QJsonObject& cached, qint64 generation);
    qint64 generation_ = 0;
};

}  // namespace quilta
