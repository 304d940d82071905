// Location for the demo: the chat server's location actions held in memory (the demo user under
// the company's policy with the notice not yet acknowledged and allowed to see the team, accounts
// made with "Create one" under the personal policy with recording off, a month of history and a
// moving team from demo_location_team), every ping written to the log, live shares announced
// over the realtime channel, and an NMEA feed over TCP: a short walk around Tokyo Station that the
// app reads as its position source (scripts/run passes QUILTA_POSITION_SOURCE from the env file).
#include "demo_server.h"
#include "demo_location_team.h"
#include "demo_text.h"
#include "support/fake_chat_location.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QtMath>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cmath>
#include <cstdio>

namespace quilta::devserver {

namespace {

struct WalkPoint {
    double lat;
    double lng;
};

// Tokyo Station, Gyoko-dori, Wadakura Fountain Park, the Otemon gate and back.
const WalkPoint kDemoWalk[] = {{35.68123, 139.76712}, {35.68268, 139.76245}, {35.68452, 139.76034},
                               {35.68601, 139.76205}, {35.68421, 139.76644}, {35.68123, 139.76712}};
constexpr double kWalkSpeedMps = 1.4;

double walkDistance(const WalkPoint& a, const WalkPoint& b) {
    const double dLat = (b.lat - a.lat) * 111195.0;
    const double dLng = (b.lng - a.lng) * 111195.0 * std::cos(qDegreesToRadians(a.lat));
    return std::hypot(dLat, dLng);
}

// The point `metres` along the walk (looping), with its course in degrees.
WalkPoint walkAt(double metres, double* course) {
    constexpr int n = int(sizeof(kDemoWalk) / sizeof(kDemoWalk[0]));
    double total = 0;
    for (int i = 0; i + 1 < n; ++i) total += walkDistance(kDemoWalk[i], kDemoWalk[i + 1]);
    metres = std::fmod(metres, total);
    for (int i = 0; i + 1 < n; ++i) {
        const double leg = walkDistance(kDemoWalk[i], kDemoWalk[i + 1]);
        if (metres <= leg) {
            const double t = leg > 0 ? metres / leg : 0;
            const WalkPoint& a = kDemoWalk[i];
            const WalkPoint& b = kDemoWalk[i + 1];
            *course = std::fmod(qRadiansToDegrees(std::atan2((b.lng - a.lng) * std::cos(qDegreesToRadians(a.lat)), b.lat - a.lat)) + 360, 360);
            return {a.lat + (b.lat - a.lat) * t, a.lng + (b.lng - a.lng) * t};
        }
        metres -= leg;
    }
    *course = 0;
    return kDemoWalk[0];
}

QByteArray nmeaSentence(const QByteArray& body) {
    quint8 sum = 0;
    for (char c : body) sum ^= quint8(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QByteArray nmeaAngle(double degrees, int degreeDigits) {
    const double a = std::fabs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60;
    return QByteArray::number(whole).rightJustified(degreeDigits, '0') + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0');
}

// RMC (date, speed, course) then GGA (fix quality and HDOP) for one second of the walk.
QByteArray nmeaFix(const QDateTime& utc, double walked) {
    double course = 0;
    const WalkPoint p = walkAt(walked, &course);
    const QByteArray time = utc.toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1();
    const QByteArray date = utc.toString(QStringLiteral("ddMMyy")).toLatin1();
    const QByteArray lat = nmeaAngle(p.lat, 2) + (p.lat >= 0 ? ",N" : ",S");
    const QByteArray lng = nmeaAngle(p.lng, 3) + (p.lng >= 0 ? ",E" : ",W");
    const QByteArray knots = QByteArray::number(kWalkSpeedMps * 1.943844, 'f', 2);
    return nmeaSentence("GPRMC," + time + ",A," + lat + "," + lng + "," + knots + "," + QByteArray::number(course, 'f', 1) + "," + date +
                        ",,,A") +
           nmeaSentence("GPGGA," + time + "," + lat + "," + lng + ",1,09,1.0,40.0,M,39.0,M,,");
}

void demoLocationLog(const QString& line) { std::fprintf(stderr, "[location] %s\n", line.toLocal8Bit().constData()); }

// The refusal a user without the right to see the team gets, in the seven UI languages (pt, ja,
// en, tl, zh, vi, es).
QString demoTeamRefusal(const QString& uiLang) {
    static const char* const kTexts[] = {
        "Só os administradores da empresa veem a localização da equipe.",
        "チームの位置情報を見られるのは会社の管理者だけです。",
        "Only your company's administrators can see the team's locations.",
        "Ang mga administrator lang ng kumpanya ang nakakakita ng lokasyon ng team.",
        "只有公司的管理员可以查看团队的位置。",
        "Chỉ quản trị viên của công ty mới xem được vị trí của nhóm.",
        "Solo los administradores de la empresa pueden ver la ubicación del equipo.",
    };
    return S(kTexts[demoLangColumn(uiLang)]);
}

// Aiko's ride round Ginza and Yurakucho, looping; she moves at about 6 m/s.
const WalkPoint kAikoRoute[] = {{35.67500, 139.76310}, {35.67190, 139.76500}, {35.66990, 139.76360}, {35.66890, 139.76090},
                                {35.67120, 139.75920}, {35.67380, 139.76020}, {35.67500, 139.76310}};
constexpr double kAikoSpeedMps = 6;
constexpr int kAikoStepMs = 3000;
constexpr qint64 kAikoUserId = 2;
constexpr qint64 kAikoConversation = 101;

WalkPoint aikoAt(double metres) {
    constexpr int n = int(sizeof(kAikoRoute) / sizeof(kAikoRoute[0]));
    double total = 0;
    for (int i = 0; i + 1 < n; ++i) total += walkDistance(kAikoRoute[i], kAikoRoute[i + 1]);
    metres = std::fmod(metres, total);
    for (int i = 0; i + 1 < n; ++i) {
        const double leg = walkDistance(kAikoRoute[i], kAikoRoute[i + 1]);
        if (metres <= leg) {
            const double t = leg > 0 ? metres / leg : 0;
            return {kAikoRoute[i].lat + (kAikoRoute[i + 1].lat - kAikoRoute[i].lat) * t,
                    kAikoRoute[i].lng + (kAikoRoute[i + 1].lng - kAikoRoute[i].lng) * t};
        }
        metres -= leg;
    }
    return kAikoRoute[0];
}

// The body and media keys the chat server gives a location message.
QJsonObject demoLocationMessageExtra(const QJsonObject& share) {
    const bool live = share.value(QStringLiteral("kind")).toString() != QLatin1String("static");
    return QJsonObject{{QStringLiteral("media_type"), QStringLiteral("location")},
                       {QStringLiteral("media_id"), QStringLiteral("loc:%1").arg(share.value(QStringLiteral("share_id")).toInteger())},
                       {QStringLiteral("media_alt"), live ? QStringLiteral("Live location") : QStringLiteral("Location")},
                       {QStringLiteral("location"), share}};
}

QString demoLocationBody(const QJsonObject& share) {
    return QStringLiteral("📍 https://maps.google.com/?query=%1,%2")
        .arg(share.value(QStringLiteral("lat")).toDouble(), 0, 'f', 6)
        .arg(share.value(QStringLiteral("lng")).toDouble(), 0, 'f', 6);
}

}  // namespace

struct DemoServer::LocationState {
    quilta::test::FakeChatLocation location;
    QHash<QByteArray, quilta::test::FakeChatLocation::Who> users;  // by bearer token
    QTcpServer feed;
    qint64 feedStartMs = QDateTime::currentMSecsSinceEpoch();
    qint64 aikoShare = 0;
    QTimer aikoTimer;
};

QJsonObject DemoServer::locationStateJson() const {
    return location_ ? QJsonObject{{QStringLiteral("prefs"), location_->location.prefsState()}} : QJsonObject();
}

bool DemoServer::restoreLocation(const QJsonObject& state) {
    if (!location_ || !state.value(QStringLiteral("prefs")).isObject()) return false;
    location_->location.restorePrefs(state.value(QStringLiteral("prefs")).toObject());
    return true;
}

void DemoServer::installLocation() {
    using quilta::test::FakeChatLocation;
    location_ = std::make_shared<LocationState>();
    LocationState& state = *location_;
    const qint64 demoId = workspace_.me().value(QStringLiteral("id")).toInteger();
    state.location.prefsForNewUser = [demoId](const FakeChatLocation::Who& who) {
        if (who.id == demoId)
            return QJsonObject{{QStringLiteral("policy"), QStringLiteral("company")},
                               {QStringLiteral("enabled"), true},
                               {QStringLiteral("notice_ack_at"), QString()},
                               {QStringLiteral("interval_min"), 5},
                               {QStringLiteral("retention_days"), 30},
                               {QStringLiteral("can_view_team"), true}};
        return QJsonObject{{QStringLiteral("policy"), QStringLiteral("personal")},
                           {QStringLiteral("enabled"), false},
                           {QStringLiteral("interval_min"), 5},
                           {QStringLiteral("retention_days"), 30},
                           {QStringLiteral("can_view_team"), false}};
    };
    // The team, its rules and the colleagues' records are for those who may see the team (the
    // company's administrator); anyone else is refused with the server's reason.
    state.location.refuse = [this](const FakeChatLocation::Who& who, const QString& action,
                                   const Request& r) -> std::optional<Reply> {
        if (location_->location.prefsFor(who.id).value(QStringLiteral("can_view_team")).toBool()) return std::nullopt;
        const QString other = r.value(QStringLiteral("user_id"));
        const bool someoneElse = !other.isEmpty() && other.toLongLong() != who.id;
        if (action != QLatin1String("location_team") && action != QLatin1String("location_admin_save") &&
            !((action == QLatin1String("location_user") || action == QLatin1String("location_history_days")) && someoneElse))
            return std::nullopt;
        return Reply::error(403, QStringLiteral("forbidden"), demoTeamRefusal(r.value(QStringLiteral("ui_lang"))));
    };
    state.location.userOf = [this](const Request& r) {
        if (!authorized(r)) return FakeChatLocation::Who{};
        return location_->users.value(r.bearerToken(), FakeChatLocation::Who{});
    };
    state.location.announce = [this](const QJsonObject& event) { announce(event); };
    state.location.onPing = [](const FakeChatLocation::Ping& ping) {
        demoLocationLog(ping.has(QStringLiteral("lat"))
                            ? QStringLiteral("ping from user %1 (%2): %3, %4 ±%5 m")
                                  .arg(ping.userId)
                                  .arg(ping.value(QStringLiteral("reason")), ping.value(QStringLiteral("lat")), ping.value(QStringLiteral("lng")),
                                       ping.value(QStringLiteral("accuracy")))
                            : QStringLiteral("ping from user %1 (%2): IP only").arg(ping.userId).arg(ping.value(QStringLiteral("reason"))));
    };
    state.location.install(servers_.chat());
    // A location the demo user shares becomes a message of the conversation, as on the server.
    state.location.onShareStarted = [this](const QJsonObject& share) {
        const qint64 conversationId = share.value(QStringLiteral("conversation_id")).toInteger();
        const qint64 senderId = share.value(QStringLiteral("user_id")).toInteger();
        const DemoMessage m = workspace_.append(conversationId, senderId, demoLocationBody(share),
                                                share.value(QStringLiteral("client_msg_id")).toString(), 0, demoLocationMessageExtra(share));
        if (m.id == 0) return;
        announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_created")},
                             {QStringLiteral("conversation_id"), conversationId},
                             {QStringLiteral("message_id"), m.id},
                             {QStringLiteral("sender_id"), senderId}});
    };
    // A share that ends is ended in its message too, so the conversation read again (after a
    // restart) shows it ended.
    state.location.onShareEnded = [this](const QJsonObject& share) {
        DemoConversation* c = workspace_.editable(share.value(QStringLiteral("conversation_id")).toInteger());
        if (!c) return;
        const QString mediaId = QStringLiteral("loc:%1").arg(share.value(QStringLiteral("share_id")).toInteger());
        for (DemoMessage& m : c->messages) {
            if (m.extra.value(QStringLiteral("media_id")).toString() != mediaId) continue;
            m.extra.insert(QStringLiteral("location"), share);
            demoLocationLog(QStringLiteral("share %1 ended; its message %2 now says so").arg(mediaId).arg(m.id));
        }
    };
    // The app's own pings are kept in the user's history, named by the nearest demo place.
    state.location.recordPings = true;
    state.location.placeOfPing = [](QJsonObject& record) { describeDemoPlace(record); };
    // Aiko shares her live location in her conversation and rides round Ginza.
    {
        const WalkPoint start = aikoAt(0);
        const QString expires = quilta::test::FakeChatLocation::isoUtc(QDateTime::currentMSecsSinceEpoch() + 8 * 3600 * 1000LL);
        QJsonObject share{{QStringLiteral("conversation_id"), kAikoConversation},
                          {QStringLiteral("user_id"), kAikoUserId},
                          {QStringLiteral("user_name"), QStringLiteral("Aiko Tanaka")},
                          {QStringLiteral("kind"), QStringLiteral("live")},
                          {QStringLiteral("active"), true},
                          {QStringLiteral("expires_at"), expires},
                          {QStringLiteral("position_at"), quilta::test::FakeChatLocation::isoUtc(QDateTime::currentMSecsSinceEpoch())},
                          {QStringLiteral("lat"), start.lat},
                          {QStringLiteral("lng"), start.lng},
                          {QStringLiteral("accuracy_m"), 12}};
        state.aikoShare = state.location.addShare(share);
        share.insert(QStringLiteral("share_id"), state.aikoShare);
        workspace_.append(kAikoConversation, kAikoUserId, demoLocationBody(share), {}, 0, demoLocationMessageExtra(share));
        state.aikoTimer.setInterval(kAikoStepMs);
        const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
        QObject::connect(&state.aikoTimer, &QTimer::timeout, this, [this, startMs] {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const WalkPoint p = aikoAt((now - startMs) / 1000.0 * kAikoSpeedMps);
            // her share never runs out while the demo runs
            location_->location.moveShare(location_->aikoShare, p.lat, p.lng, 8 + int((now / kAikoStepMs) % 9),
                                          quilta::test::FakeChatLocation::isoUtc(now + 8 * 3600 * 1000LL));
        });
        state.aikoTimer.start();
    }
    // A month of connection locations for everyone, and the team with its moving devices.
    seedDemoLocationTeam(state.location, demoId, QDateTime::currentMSecsSinceEpoch(), [this] {
        const QJsonObject share = location_->location.share(location_->aikoShare);
        return DemoTeamPosition{share.value(QStringLiteral("lat")).toDouble(35.675), share.value(QStringLiteral("lng")).toDouble(139.7631)};
    });
    // Other parts of the demo listen to new tokens too: keep theirs running first.
    auth_->onTokenIssuedFor = [this, demoId, earlier = auth_->onTokenIssuedFor](const QByteArray& token, const QJsonObject& user) {
        if (earlier) earlier(token, user);
        const qint64 id = user.value(QStringLiteral("id")).toInteger();
        location_->users.insert(token, {id, user.value(QStringLiteral("name")).toString()});
        demoLocationLog(QStringLiteral("user %1 signed in (%2 policy)").arg(id).arg(id == demoId ? QStringLiteral("company") : QStringLiteral("personal")));
    };

    // The position feed: every client gets one fix a second of the same walk.
    const quint16 feedPort = portBase_ == 0 ? quint16(0) : quint16(portBase_ + 7);
    if (!state.feed.listen(QHostAddress::LocalHost, feedPort)) {
        feedFailure_ = QStringLiteral("port %1 (position feed): %2").arg(feedPort).arg(state.feed.errorString());
        demoLocationLog(QStringLiteral("the position feed could not listen"));
        return;
    }
    QObject::connect(&state.feed, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = location_->feed.nextPendingConnection()) {
            auto* timer = new QTimer(socket);
            timer->setInterval(1000);
            const qint64 start = location_->feedStartMs;
            QObject::connect(timer, &QTimer::timeout, socket, [socket, start] {
                const QDateTime now = QDateTime::currentDateTimeUtc();
                socket->write(nmeaFix(now, (now.toMSecsSinceEpoch() - start) / 1000.0 * kWalkSpeedMps));
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            timer->start();
            QMetaObject::invokeMethod(timer, "timeout");
        }
    });
}

QByteArray DemoServer::locationEnvText() const {
    if (!location_ || !location_->feed.isListening()) return {};
    return "QUILTA_POSITION_SOURCE=nmea:socket://127.0.0.1:" + QByteArray::number(location_->feed.serverPort()) + "\n";
}

}  // namespace quilta::devserver
