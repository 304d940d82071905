#pragma once
// The one client of the chat server's location actions. Each operation builds its fields in a
// fixed order, calls Api::chat and returns the decoded reply unchanged; failures reach the caller
// as ApiException.
#include "app_export.h"
#include "core/net/api_params.h"
#include "platform/location_platform.h"

#include <QtCore/QJsonObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT LocationApi {
public:
    // The fields of a fix: "lat", "lng", "accuracy", then "heading" and "speed" when known (≥ 0).
    static void addPositionFields(ApiParams& params, const PositionFix& fix);
    // "platform", "dist", "precise".
    static void addClientFields(ApiParams& params);
    // "app-loc:<ms since the epoch>:<latitude with 5 decimals>".
    static QString clientMessageId(qint64 nowMs, double lat);

    // The fields of each action, in order (for the requests below and their tests).
    static ApiParams pingParams(const std::optional<PositionFix>& fix, const QString& reason);
    static ApiParams startParams(qint64 conversationId, const PositionFix& fix, bool live, int minutes);
    static ApiParams historyDaysParams(const QString& app, const std::optional<QJsonObject>& cursor, const QString& period,
                                       const QString& platform, std::optional<qint64> userId);

    static QCoro::Task<QJsonObject> ping(std::optional<PositionFix> fix, QString reason);
    static QCoro::Task<QJsonObject> start(qint64 conversationId, PositionFix fix, bool live, int minutes);
    static QCoro::Task<QJsonObject> update(qint64 shareId, PositionFix fix);
    static QCoro::Task<QJsonObject> stop(qint64 shareId);
    static QCoro::Task<QJsonObject> prefs();
    static QCoro::Task<QJsonObject> savePrefs(bool enabled);
    static QCoro::Task<QJsonObject> ackNotice();
    static QCoro::Task<QJsonObject> saveAdmin(int intervalMin, int retentionDays);
    static QCoro::Task<QJsonObject> team();
    static QCoro::Task<QJsonObject> userLast(qint64 userId);
    static QCoro::Task<QJsonObject> conversation(qint64 conversationId);
    static QCoro::Task<QJsonObject> historyDays(QString app, std::optional<QJsonObject> cursor, QString period,
                                                QString platform, std::optional<qint64> userId);
    static QCoro::Task<QJsonObject> deleteHistory();
};

}  // namespace quilta
