#pragma once
// The two records in which the chat server describes locations: a share in a conversation (a
// fixed point or a live share) and one recorded connection location. Both keep the server's map
// and read each value when asked, leniently; neither fails on missing or malformed values.
#include "app_export.h"
#include "platform/location_platform.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// An ISO 8601 date-time text as a date-time (UTC with a zone, local time without); none when the
// value is missing or does not parse.
QUILTA_APP_EXPORT std::optional<QDateTime> locationDate(const QJsonValue& value);

class QUILTA_APP_EXPORT LiveShare {
public:
    LiveShare() = default;
    explicit LiveShare(QJsonObject raw) : raw_(std::move(raw)) {}
    static LiveShare fromJson(const QJsonValue& value);

    const QJsonObject& raw() const { return raw_; }
    qint64 id() const;
    qint64 conversationId() const;
    qint64 userId() const;
    QString kind() const;  // "live" when missing
    bool isLive() const { return kind() == QLatin1String("live"); }
    // Live, "active" true and not past its expiry (now from Clock).
    bool active() const;
    std::optional<QDateTime> expiresAt() const;
    std::optional<QDateTime> positionAt() const;
    std::optional<double> lat() const;
    std::optional<double> lng() const;
    bool hasPosition() const { return lat() && lng(); }
    std::optional<qint64> accuracyM() const;
    QString userName() const;
    QString userAvatarUrl() const;
    // Shared by the signed-in user.
    bool isMine() const;
    // A new share over a copy of this map with every key of `map` written over it.
    LiveShare merge(const QJsonObject& map) const;

    bool operator==(const LiveShare& other) const { return raw_ == other.raw_; }

private:
    QJsonObject raw_;
};

class QUILTA_APP_EXPORT LocationLogItem {
public:
    LocationLogItem() = default;
    explicit LocationLogItem(QJsonObject raw) : raw_(std::move(raw)) {}
    static LocationLogItem fromJson(const QJsonValue& value);

    const QJsonObject& raw() const { return raw_; }
    double lat() const;  // 0 when missing or unreadable
    double lng() const;
    std::optional<qint64> accuracyM() const;
    std::optional<QDateTime> createdAt() const;
    // The server knew only the connection's address.
    bool isIpOnly() const;
    // Recorded under the company's policy.
    bool isCompany() const;
    // The place name in the UI language's preferred script.
    QString place() const;
    // "near <place>", or the IP-only text with the country code.
    QString nearText() const;

    bool operator==(const LocationLogItem& other) const { return raw_ == other.raw_; }

private:
    QJsonObject raw_;
};

}  // namespace quilta
