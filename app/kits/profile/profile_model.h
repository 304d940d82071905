#pragma once
// The profile kit's records, read leniently from the profile server's replies: the status of the
// profile and of each document, the whole profile (ProfileData), its personal fields, photos and
// documents. Unknown keys are ignored and missing keys take their defaults; a "status" that is not
// a text, or a list key ("schema", "photos", "documents", "missing", "sides", "fields",
// "options") that holds something other than a list, makes the reader throw ProfileFormatError.
//
// Also the helpers the pages share: the masking of the Japanese individual number, the
// normalisation of Japanese postal codes, the fields read from a document picture and the
// address candidates of a postal look-up.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <stdexcept>

namespace quilta {

enum class ProfileStatus { incomplete, inReview, approved, expired, rejected, missing };

// "in_review", "approved", "expired", "rejected", "missing"; anything else is incomplete.
QUILTA_APP_EXPORT ProfileStatus profileStatusFrom(const QString& text);
// The wire text of a status ("in_review" for inReview).
QUILTA_APP_EXPORT QString profileStatusWire(ProfileStatus status);

// Ordered text map (the order of the reply is kept).
using ProfileTextMap = QList<QPair<QString, QString>>;
QUILTA_APP_EXPORT QString profileMapValue(const ProfileTextMap& map, const QString& key, const QString& fallback = {});
QUILTA_APP_EXPORT bool profileMapHas(const ProfileTextMap& map, const QString& key);

// A reply that a reader cannot take (a wrong type where a list or a text must be).
class QUILTA_APP_EXPORT ProfileFormatError : public std::runtime_error {
public:
    explicit ProfileFormatError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The text form of a JSON value: a text as it is, a number as decimal text, true/false, "null"
// for null or absent, JSON text for lists and objects.
QUILTA_APP_EXPORT QString profileTextOf(const QJsonValue& value);
// An object as a map of text forms, entries whose value is null left out; else an empty map.
QUILTA_APP_EXPORT ProfileTextMap profileTextMap(const QJsonValue& value);

struct QUILTA_APP_EXPORT PersonalField {
    QString key;
    bool required = false;
    bool editable = true;
    static PersonalField fromJson(const QJsonObject& json);
    bool operator==(const PersonalField&) const = default;
};

struct QUILTA_APP_EXPORT PhotoRecord {
    QString kind;
    bool required = false;
    std::optional<QString> url;
    static PhotoRecord fromJson(const QJsonObject& json);
    bool operator==(const PhotoRecord&) const = default;
};

struct QUILTA_APP_EXPORT DocField {
    QString key;
    QString kind = QStringLiteral("text");
    QStringList options;
    static DocField fromJson(const QJsonObject& json);
    bool operator==(const DocField&) const = default;
};

struct QUILTA_APP_EXPORT DocRecord {
    QString type;
    bool required = false;
    QStringList sides{QStringLiteral("front")};
    QList<DocField> fields;
    ProfileStatus status = ProfileStatus::incomplete;
    ProfileTextMap values;
    ProfileTextMap files;
    std::optional<QString> expiresOn;
    std::optional<int> daysToExpire;
    std::optional<QString> reviewNote;
    static DocRecord fromJson(const QJsonObject& json);
    bool operator==(const DocRecord&) const = default;
};

struct QUILTA_APP_EXPORT ProfileData {
    ProfileStatus status = ProfileStatus::incomplete;
    QList<PersonalField> schema;
    ProfileTextMap personal;
    QList<PhotoRecord> photos;
    QList<DocRecord> documents;
    QString source = QStringLiteral("product");
    bool readOnly = false;
    std::optional<QString> purpose;
    bool consented = false;
    QStringList missing;
    // A reply wrapped as {"profile": {...}} reads the inner object.
    static ProfileData fromJson(const QJsonObject& json);
    bool operator==(const ProfileData&) const = default;
};

// Every run of twelve digits (each of the first eleven optionally followed by one blank or one
// hyphen, no digit right before or after) becomes eight "●" and its last four digits.
QUILTA_APP_EXPORT QString maskMyNumber(const QString& text);
// Full-width digits as ASCII, every other character dropped; the seven digits, or none.
QUILTA_APP_EXPORT std::optional<QString> normalizePostal(const QString& text);
// The fields read from a document picture: "ocr" (or its "fields" object), entries whose value is
// null or blank left out, values untrimmed, in the reply's order.
QUILTA_APP_EXPORT ProfileTextMap profileOcrFields(const QJsonObject& reply);
// The address candidates of a postal reply ("results"; null values as empty texts).
QUILTA_APP_EXPORT QList<ProfileTextMap> profilePostalCandidates(const QJsonObject& reply);
// A candidate's "pref", "city" and "town" joined without separators.
QUILTA_APP_EXPORT QString profileAddressLabel(const ProfileTextMap& candidate);

}  // namespace quilta
