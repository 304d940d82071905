#pragma once
// The one-shot story actions of the chat server. Each answers what the server sent or throws
// ApiException.
#include "app_export.h"
#include "core/net/api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct StoryCreateArgs {
    QString audience = QStringLiteral("all");
    QList<qint64> audienceIds = {};
    QString bg = {};
    std::optional<qint64> durationMs = {};
    QString file = {};
    QString fileName = {};
    QString font = {};
    bool hd = false;
    SendProgress onSend = {};
    QString text = {};
    QString thumb = {};
};

class QUILTA_APP_EXPORT StoriesApi {
public:
    // The multipart body of "story_create", fields in the server's order.
    static MultipartForm createForm(const StoryCreateArgs& args);
    static QCoro::Task<QJsonObject> create(StoryCreateArgs args);
    // The maps of the answer's "viewers" list.
    static QCoro::Task<QList<QJsonObject>> viewers(qint64 storyId);
    static QCoro::Task<QJsonObject> reply(qint64 storyId, QString text);
    static QCoro::Task<QJsonObject> report(qint64 storyId, QString reason);
    static QCoro::Task<QJsonObject> deleteStory(qint64 storyId);
    // The push choice kept on the server ("story_prefs"'s "push_enabled").
    static QCoro::Task<bool> pushEnabled();
    // Saves the push choice; the store takes the saved value (no notification).
    static QCoro::Task<bool> savePush(bool on);

    static QString joinIds(const QList<qint64>& ids);
};

}  // namespace quilta
