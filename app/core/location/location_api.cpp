/*
 * Builds the fields of the location requests and sends them all through one coroutine that awaits
 * Api::chat. Static helpers fill an ApiParams, and the request methods pair such a set with an
 * action name. The builders send nothing themselves, so field content and order can be checked
 * without a request. No state is kept between calls: language, platform id and clock are read
 * while the fields are being built.
 */
#include "core/location/location_api.h"

#include "core/base/app_info.h"
#include "core/base/clock.h"
#include "core/net/api.h"
#include "core/net/app_config.h"

namespace quilta {

namespace {

const QString kLocationUiLangKey = QStringLiteral("ui_lang");

// Changes the caller's object and returns a reference to it, so a builder can end with this call.
// Builders return ApiParams by value, which copies the result before their local goes away.
ApiParams& locationWithUiLang(ApiParams& params) {
    params.set(kLocationUiLangKey, Api::apiLang());
    return params;
}

// Both parameters are taken by value because they must live in the coroutine frame: the request
// methods pass temporaries, and references to them would dangle while the reply is awaited.
QCoro::Task<QJsonObject> locationAction(QString action, ApiParams params) {
    co_return co_await Api::I().chat(std::move(action), std::move(params));
}

}  // namespace

void LocationApi::addPositionFields(ApiParams& params, const PositionFix& fix) {
    params.set(QStringLiteral("lat"), fix.lat);
    params.set(QStringLiteral("lng"), fix.lng);
    params.set(QStringLiteral("accuracy"), fix.accuracyM);
    // A negative heading or speed means unknown and the field is left out, while 0 is a real
    // reading and is sent. NaN fails the comparison and is left out too.
    if (fix.heading >= 0) params.set(QStringLiteral("heading"), fix.heading);
    if (fix.speed >= 0) params.set(QStringLiteral("speed"), fix.speed);
}

void LocationApi::addClientFields(ApiParams& params) {
    params.set(QStringLiteral("platform"), QString::fromLatin1(AppConfig::kPlatformId));
    params.set(QStringLiteral("dist"), QStringLiteral("dmg"));
    params.set(QStringLiteral("precise"), 1);
}

// For example, 1700000000000 and 35.681236 give "app-loc:1700000000000:35.68124". Two calls in the
// same millisecond at the same rounded latitude give the same id.
QString LocationApi::clientMessageId(qint64 nowMs, double lat) {
    return QStringLiteral("app-loc:%1:%2").arg(nowMs).arg(lat, 0, 'f', 5);
}

ApiParams LocationApi::pingParams(const std::optional<PositionFix>& fix, const QString& reason) {
    ApiParams p;
    // Without a fix no coordinates are sent and "source" says "ip" instead; with a fix, "source"
    // is absent.
    if (fix) addPositionFields(p, *fix);
    else p.set(QStringLiteral("source"), QStringLiteral("ip"));
    p.set(QStringLiteral("reason"), reason);
    addClientFields(p);
    p.set(QStringLiteral("device"), QString(QString::fromLatin1(AppConfig::kPlatformWord) + QStringLiteral(" · QUILTA")));
    p.set(QStringLiteral("app_version"), appVersionText);
    return locationWithUiLang(p);
}

ApiParams LocationApi::startParams(qint64 conversationId, const PositionFix& fix, bool live, int minutes) {
    ApiParams p;
    p.set(QStringLiteral("conversation_id"), conversationId);
    p.set(QStringLiteral("kind"), live ? QStringLiteral("live") : QStringLiteral("static"));
    // Sent for a static share as well, exactly as passed in; no range is checked here.
    p.set(QStringLiteral("duration_min"), minutes);
    p.set(QStringLiteral("platform"), QString::fromLatin1(AppConfig::kPlatformId));
    p.set(QStringLiteral("client_msg_id"), clientMessageId(Clock::I().nowMs(), fix.lat));
    // The language goes in before the position fields here, so the returned reference is not
    // needed.
    locationWithUiLang(p);
    addPositionFields(p, fix);
    return p;
}

ApiParams LocationApi::historyDaysParams(const QString& app, const std::optional<QJsonObject>& cursor, const QString& period,
                                         const QString& platform, std::optional<qint64> userId) {
    ApiParams p;
    // An absent user, platform or app leaves its field out rather than sending it empty; the
    // period is sent even when empty.
    if (userId) p.set(QStringLiteral("user_id"), *userId);
    p.set(QStringLiteral("period"), period);
    if (!platform.isEmpty()) p.set(QStringLiteral("platform"), platform);
    if (!app.isEmpty()) p.set(QStringLiteral("app"), app);
    // Each cursor entry becomes a top-level field of its own: a cursor {"before": 42} adds before
    // = 42, not a nested object.
    if (cursor)
        for (auto it = cursor->constBegin(); it != cursor->constEnd(); ++it) p.set(it.key(), it.value().toVariant());
    p.set(QStringLiteral("with_ip"), 1);
    return locationWithUiLang(p);
}

QCoro::Task<QJsonObject> LocationApi::ping(std::optional<PositionFix> fix, QString reason) {
    return locationAction(QStringLiteral("location_ping"), pingParams(fix, reason));
}

QCoro::Task<QJsonObject> LocationApi::start(qint64 conversationId, PositionFix fix, bool live, int minutes) {
    return locationAction(QStringLiteral("location_share_start"), startParams(conversationId, fix, live, minutes));
}

QCoro::Task<QJsonObject> LocationApi::update(qint64 shareId, PositionFix fix) {
    ApiParams p;
    p.set(QStringLiteral("share_id"), shareId);
    addPositionFields(p, fix);
    return locationAction(QStringLiteral("location_share_update"), std::move(p));
}

QCoro::Task<QJsonObject> LocationApi::stop(qint64 shareId) {
    return locationAction(QStringLiteral("location_share_stop"), ApiParams{{QStringLiteral("share_id"), shareId}});
}

QCoro::Task<QJsonObject> LocationApi::prefs() {
    ApiParams p;
    addClientFields(p);
    p.set(QStringLiteral("with_ip"), 1);
    return locationAction(QStringLiteral("location_prefs"), locationWithUiLang(p));
}

QCoro::Task<QJsonObject> LocationApi::savePrefs(bool enabled) {
    ApiParams p;
    p.set(QStringLiteral("enabled"), enabled ? 1 : 0);
    // Sent as 0 whether the switch goes on or off; deletion has its own action in deleteHistory().
    p.set(QStringLiteral("delete_history"), 0);
    addClientFields(p);
    return locationAction(QStringLiteral("location_prefs_save"), locationWithUiLang(p));
}

QCoro::Task<QJsonObject> LocationApi::ackNotice() {
    ApiParams p;
    addClientFields(p);
    return locationAction(QStringLiteral("location_notice_ack"), locationWithUiLang(p));
}

QCoro::Task<QJsonObject> LocationApi::saveAdmin(int intervalMin, int retentionDays) {
    ApiParams p;
    p.set(QStringLiteral("interval_min"), intervalMin);
    p.set(QStringLiteral("retention_days"), retentionDays);
    return locationAction(QStringLiteral("location_admin_save"), locationWithUiLang(p));
}

QCoro::Task<QJsonObject> LocationApi::team() {
    ApiParams p{{QStringLiteral("with_ip"), 1}};
    return locationAction(QStringLiteral("location_team"), locationWithUiLang(p));
}

QCoro::Task<QJsonObject> LocationApi::userLast(qint64 userId) {
    ApiParams p{{QStringLiteral("user_id"), userId}, {QStringLiteral("with_ip"), 1}};
    return locationAction(QStringLiteral("location_user"), locationWithUiLang(p));
}

QCoro::Task<QJsonObject> LocationApi::conversation(qint64 conversationId) {
    return locationAction(QStringLiteral("location_conversation"), ApiParams{{QStringLiteral("conversation_id"), conversationId}});
}

QCoro::Task<QJsonObject> LocationApi::historyDays(QString app, std::optional<QJsonObject> cursor, QString period, QString platform,
                                                  std::optional<qint64> userId) {
    return locationAction(QStringLiteral("location_history_days"), historyDaysParams(app, cursor, period, platform, userId));
}

QCoro::Task<QJsonObject> LocationApi::deleteHistory() {
    ApiParams p;
    return locationAction(QStringLiteral("location_history_delete"), locationWithUiLang(p));
}

}  // namespace quilta
