#pragma once
// The chat server's location actions, held in memory per user: the connection-location
// preferences and policy ("location_prefs", "location_prefs_save", "location_notice_ack",
// "location_admin_save"), recorded pings ("location_ping"), live and fixed shares
// ("location_share_start", "location_share_update", "location_share_stop",
// "location_conversation") and small answers for the team, person and history reads.
//
// - Preferences: {"policy": "company" | "personal", "enabled", "active" (company only, optional),
//   "notice_ack_at", "interval_min", "retention_days", "last", "can_view_team"}; `defaults` is
//   the document of a user seen for the first time, `prefsFor(uid)` the one of a user.
// - "location_ping" is recorded in `pings` (the form fields in order, with the user id); a user
//   whose recording is off answers 403 {"error": "disabled"}; else {"ok", "next_in_s"} (`nextInS`
//   when set, else the interval in seconds) and the ping becomes the user's "last".
// - Shares: "location_share_start" makes a share ("share_id" rising from 1) that expires after
//   "duration_min"; "update" and "stop" of an unknown share answer 404 "share_not_found", of a
//   share that ended 410 "share_ended" with the "share"; each change is announced as a realtime
//   "location_update" through `announce`.
// - History: `history` holds each user's connection-location records; "location_history_days"
//   answers the requester's own (or "user_id"'s) records of the period ("today", "7d", "30d"),
//   filtered by "platform" and "app", newest first, `historyPageSize` records a page grouped into
//   days and place groups (a page may end inside a day and a group), with "facets", "next"
//   {"offset"} while more follow and "retention_days". "location_history_delete" removes the
//   requester's records and answers the preferences with "deleted" (the count; left out when
//   `deleteReportsCount` is false).
// - "location_team" answers {"items": teamItems(), "interval_min", "retention_days"} (the
//   requester's rules); without `teamItems` one older-format person per user with a "last".
// - `failWith(action, status, error, message)` fails every request of an action (status 0 clears
//   it); `delayNext(action, ms)` holds the next reply of an action that long.
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeChatLocation {
public:
    struct Ping {
        qint64 userId = 0;
        QList<QPair<QString, QString>> fields;  // the form without "action" and "client_state"
        QString value(const QString& name) const;
        bool has(const QString& name) const;
    };
    struct Who {
        qint64 id = 0;
        QString name;
    };

    QJsonObject defaults{{QStringLiteral("policy"), QStringLiteral("company")},
                         {QStringLiteral("enabled"), true},
                         {QStringLiteral("notice_ack_at"), QString()},
                         {QStringLiteral("interval_min"), 15},
                         {QStringLiteral("retention_days"), 30},
                         {QStringLiteral("can_view_team"), false}};
    std::optional<qint64> nextInS;
    bool sendNextInS = true;  // false: ping answers leave "next_in_s" out
    QList<Ping> pings;
    // The user of a request (default: user 7, "Test User").
    std::function<Who(const RecordedRequest&)> userOf;
    // New users' preferences, when they differ from `defaults`.
    std::function<QJsonObject(const Who&)> prefsForNewUser;
    // "now" of the server, ms since the epoch (default: the system clock).
    std::function<qint64()> nowMs;
    // Realtime announcement of a changed share ({"type": "location_update", "conversation_id",
    // "data": share}).
    std::function<void(const QJsonObject& event)> announce;
    // Told of every recorded ping.
    std::function<void(const Ping& ping)> onPing;
    // Pings also become entries of the user's history (as on the server), with "created_at",
    // "os" (the ping's "platform"), "app" ("quilta_app"), "policy", and "lat"/"lng" for a position;
    // `placeOfPing` may add the place keys ("place", "place_key", "country_code", "country_name"
    // and their Japanese forms). It also names the place of the ping's "last" ("place_en",
    // "place_ja"), so the status line says where the last record was.
    bool recordPings = false;
    std::function<void(QJsonObject& record)> placeOfPing;

    // A recorded connection location: "created_at" (ISO), "os", "app", "policy", "place",
    // "place_key", "country_code", "country_name", and "lat"/"lng" (both absent: IP only).
    // "place_ja" and "country_name_ja", when present, are what a Japanese request ("ui_lang" "jp")
    // gets as the group's "place" and "country_name" (a Chinese one gets the Japanese place, as the
    // client reads "place_ja" for Chinese too); every other language gets the plain keys.
    QHash<qint64, QList<QJsonObject>> history;
    int historyPageSize = 50;
    bool deleteReportsCount = true;
    std::function<QJsonArray()> teamItems;
    // A refusal of a signed-in user's request (a right the user lacks, say), answered in place
    // of the action's reply; none answers it.
    std::function<std::optional<Reply>(const Who& who, const QString& action, const RecordedRequest& r)> refuse;

    void install(FakeHttpServer& chat);
    void failWith(const QString& action, int status, const QString& error = QStringLiteral("server_error"),
                  const QString& message = QString());
    void delayNext(const QString& action, int ms) { delays_[action].append(ms); }
    // The history requests answered so far, with their form fields.
    int historyRequests() const { return historyRequests_; }

    QJsonObject& prefsFor(qint64 userId);
    // Every user's preferences by user id, for keeping them between runs of the demo, and their
    // return (entries that are not documents are left out).
    QJsonObject prefsState() const;
    void restorePrefs(const QJsonObject& state);
    QJsonObject share(qint64 shareId) const { return shares_.value(shareId); }
    QList<QJsonObject> shares() const { return shares_.values(); }
    // Ends a share on the server's side (as another device or an expiry would).
    void endShare(qint64 shareId);
    // Told of every share started through "location_share_start" (the demo posts its message).
    std::function<void(const QJsonObject& share)> onShareStarted;
    // Told when a share stops being active (stopped, expired or ended by the server), with the
    // share as it is now (the demo updates the share's message).
    std::function<void(const QJsonObject& share)> onShareEnded;
    // A share made on the server's side (another person's), announced; its id ("share_id" is set).
    qint64 addShare(QJsonObject share);
    // Moves a share to a new position now (announced); false when unknown. A non-empty
    // `expiresAt` replaces the expiry.
    bool moveShare(qint64 shareId, double lat, double lng, int accuracyM, const QString& expiresAt = {});

    static QString isoUtc(qint64 ms);

private:
    Reply answer(const QString& action, const RecordedRequest& r);
    Reply ping(const Who& who, const RecordedRequest& r);
    Reply shareStart(const Who& who, const RecordedRequest& r);
    Reply shareChange(const QString& action, const Who& who, const RecordedRequest& r);
    qint64 now() const;
    void announceShare(const QJsonObject& share);
    Reply historyDays(const Who& who, const RecordedRequest& r);
    Reply team(const Who& who);
    Reply deleteHistory(const Who& who);

    QHash<qint64, QJsonObject> prefs_;
    QHash<qint64, QJsonObject> shares_;
    QHash<QString, QPair<int, QString>> failures_;
    QHash<QString, QString> failureMessages_;
    QHash<QString, QList<int>> delays_;
    int historyRequests_ = 0;
    qint64 nextShareId_ = 1;
};

}  // namespace quilta::test
