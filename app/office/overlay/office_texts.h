#pragma once
// Small texts and addresses of the overlay: colours, amounts in yen, feed times, picture
// addresses of photos and product badges, and the status line of a character.
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <functional>
#include <optional>

namespace quilta::office {

struct OActor;
class OLiveLayer;

// A colour text of six hexadecimal digits after an optional "#"; anything else is #94a3b8.
QColor officeHex(const QString& text);

// An amount as whole yen: rounded (halves away from zero), "," between groups of three digits,
// then " ¥". A negative amount is grouped by its absolute value and gets a leading "-".
QString officeYen(double amount);

// A server path made absolute against the business server's base address. Only "http://" and
// "https://" addresses are kept as they are ("httpfoo" is a path); an empty path stays empty.
QString officeAbsUrl(const QString& path, const QString& baseUrl);
// True when an address lies on the business server's origin (scheme, host and port), the only
// place the session's credentials may go with a picture request.
bool officeSameOrigin(const QString& url, const QString& baseUrl);
// The largest photo or badge a card loads.
inline constexpr qint64 kOfficePictureMaxBytes = 4 * 1024 * 1024;

// The badge address of a room's product ("saas:<id>", or "dorvex" for the lobby, hub and server),
// or none when the room has no badge.
std::optional<QString> officeLogoOf(const QString& roomKey, const QString& baseUrl);
// The photo address of a character: its presence record's photo (none when anonymous), else the
// world document's "avatars" entry for its user id (a reception attendant's through the live
// layer's record); none when empty.
std::optional<QString> officePhotoOf(const OActor* actor, const QJsonObject& worldDoc, const QString& baseUrl,
                                     const OLiveLayer* layer = nullptr);

// "HH:MM" of an instant in office time (UTC+9).
QString officeFeedTime(const QDateTime& instant);

// The status line of a character; `lookup` answers a copy key.
QString officeStatusOf(const OActor& actor, const OLiveLayer* layer, const std::function<QString(const QString&)>& lookup);

}  // namespace quilta::office
