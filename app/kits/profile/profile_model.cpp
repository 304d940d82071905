/*
 * Turns the profile server's JSON replies into the kit's records and holds the text helpers the
 * pages use on them. ProfileData::fromJson picks the object to read and passes list elements down
 * to PersonalField, PhotoRecord and DocRecord; DocRecord does the same with DocField. The small
 * readers underneath settle what an absent, null or mistyped value becomes, so a change there
 * reaches every record that uses them. ProfileFormatError is not caught on the way up, so one
 * mistyped list inside one document fails the whole read.
 */
#include "kits/profile/profile_model.h"

#include "core/base/json_text.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

namespace quilta {

namespace {

// Absent and null both give an empty list, so callers can loop without a check of their own; any
// other value that is not a list throws with the key's name in the message.
QJsonArray profileListOf(const QJsonObject& json, const char* key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw ProfileFormatError(QStringLiteral("\"%1\" is not a list").arg(QLatin1String(key)));
    return v.toArray();
}

// Elements are converted, not filtered: a null element becomes the text "null" and keeps its
// place.
QStringList profileTextList(const QJsonObject& json, const char* key) {
    QStringList out;
    for (const QJsonValue& v : profileListOf(json, key)) out.append(profileTextOf(v));
    return out;
}

ProfileStatus profileStatusOf(const QJsonObject& json) {
    const QJsonValue v = json.value(QStringLiteral("status"));
    if (v.isUndefined() || v.isNull()) return ProfileStatus::incomplete;
    if (!v.isString()) throw ProfileFormatError(QStringLiteral("\"status\" is not a text"));
    return profileStatusFrom(v.toString());
}

// The null check has to come before profileTextOf, which would turn an absent value into the text
// "null". An empty text counts as none too, but a text of blanks is kept.
std::optional<QString> profileOptionalText(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    const QString text = profileTextOf(v);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

bool profileIsTrue(const QJsonValue& v) { return jsonIsTrue(v); }

}  // namespace

// The match is exact and case-sensitive: "Approved" ends as incomplete, without an error.
ProfileStatus profileStatusFrom(const QString& text) {
    if (text == QLatin1String("in_review")) return ProfileStatus::inReview;
    if (text == QLatin1String("approved")) return ProfileStatus::approved;
    if (text == QLatin1String("expired")) return ProfileStatus::expired;
    if (text == QLatin1String("rejected")) return ProfileStatus::rejected;
    if (text == QLatin1String("missing")) return ProfileStatus::missing;
    return ProfileStatus::incomplete;
}

QString profileStatusWire(ProfileStatus status) {
    // Without a default label, a compiler that warns about unhandled enum values points here when
    // a status is added. profileStatusFrom needs the same text, or the new status reads back as
    // incomplete.
    switch (status) {
    case ProfileStatus::inReview: return QStringLiteral("in_review");
    case ProfileStatus::approved: return QStringLiteral("approved");
    case ProfileStatus::expired: return QStringLiteral("expired");
    case ProfileStatus::rejected: return QStringLiteral("rejected");
    case ProfileStatus::missing: return QStringLiteral("missing");
    case ProfileStatus::incomplete: break;
    }
    return QStringLiteral("incomplete");
}

QString profileMapValue(const ProfileTextMap& map, const QString& key, const QString& fallback) {
    // Nothing keeps keys unique, so the first entry with the key wins. A present but empty value
    // is returned as it is; the fallback stands in only for an absent key.
    for (const auto& [k, v] : map)
        if (k == key) return v;
    return fallback;
}

bool profileMapHas(const ProfileTextMap& map, const QString& key) {
    for (const auto& entry : map)
        if (entry.first == key) return true;
    return false;
}

QString profileTextOf(const QJsonValue& value) {
    // Whole numbers below 9e15 in decimal, other numbers with 17 digits, "null" for a missing or
    // null value, lists and objects as compact JSON.
    static const JsonTextRules rules{17, QStringLiteral("null"), true};
    return jsonText(value, rules);
}

ProfileTextMap profileTextMap(const QJsonValue& value) {
    ProfileTextMap out;
    if (!value.isObject()) return out;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Skipped before the conversion, which would otherwise store the text "null" as a value.
        if (it.value().isNull() || it.value().isUndefined()) continue;
        out.append({it.key(), profileTextOf(it.value())});
    }
    return out;
}

PersonalField PersonalField::fromJson(const QJsonObject& json) {
    PersonalField f;
    f.key = profileTextOf(json.value(QStringLiteral("key")));
    f.required = profileIsTrue(json.value(QStringLiteral("required")));
    const QJsonValue editable = json.value(QStringLiteral("editable"));
    // Only a literal false clears the flag; null, 0 or the text "false" leave the field editable.
    f.editable = !(editable.isBool() && !editable.toBool());
    return f;
}

PhotoRecord PhotoRecord::fromJson(const QJsonObject& json) {
    PhotoRecord p;
    p.kind = profileTextOf(json.value(QStringLiteral("kind")));
    p.required = profileIsTrue(json.value(QStringLiteral("required")));
    p.url = profileOptionalText(json.value(QStringLiteral("url")));
    return p;
}

DocField DocField::fromJson(const QJsonObject& json) {
    DocField f;
    f.key = profileTextOf(json.value(QStringLiteral("key")));
    const QJsonValue kind = json.value(QStringLiteral("kind"));
    // The default is spelled out because profileTextOf would make the kind "null" when the key is
    // absent.
    f.kind = (kind.isUndefined() || kind.isNull()) ? QStringLiteral("text") : profileTextOf(kind);
    f.options = profileTextList(json, "options");
    return f;
}

DocRecord DocRecord::fromJson(const QJsonObject& json) {
    DocRecord d;
    d.type = profileTextOf(json.value(QStringLiteral("type")));
    d.required = profileIsTrue(json.value(QStringLiteral("required")));
    const QJsonValue sides = json.value(QStringLiteral("sides"));
    // Read only when present, since profileTextList returns an empty list for an absent key and
    // would wipe the default "front". An explicit empty list does replace it, leaving no sides.
    if (!sides.isUndefined() && !sides.isNull()) d.sides = profileTextList(json, "sides");
    // The list itself must be a list, but elements in it that are not objects are dropped
    // silently.
    for (const QJsonValue& v : profileListOf(json, "fields"))
        if (v.isObject()) d.fields.append(DocField::fromJson(v.toObject()));
    d.status = profileStatusOf(json);
    d.values = profileTextMap(json.value(QStringLiteral("values")));
    d.files = profileTextMap(json.value(QStringLiteral("files")));
    d.expiresOn = profileOptionalText(json.value(QStringLiteral("expires_on")));
    const QJsonValue days = json.value(QStringLiteral("days_to_expire"));
    // The bound keeps the conversion to int in range, as a larger double would be undefined
    // behaviour. Fractions are cut toward zero, so -1.9 becomes -1 and -0.5 becomes 0;
    // out-of-range or non-numeric values leave the count unset.
    if (days.isDouble() && std::isfinite(days.toDouble()) && std::fabs(days.toDouble()) < 2.0e9)
        d.daysToExpire = int(std::trunc(days.toDouble()));
    d.reviewNote = profileOptionalText(json.value(QStringLiteral("review_note")));
    return d;
}

ProfileData ProfileData::fromJson(const QJsonObject& outer) {
    const QJsonValue inner = outer.value(QStringLiteral("profile"));
    // Anything but an object under "profile", null included, means the reply is read as unwrapped.
    const QJsonObject json = inner.isObject() ? inner.toObject() : outer;
    ProfileData p;
    p.status = profileStatusOf(json);
    for (const QJsonValue& v : profileListOf(json, "schema"))
        if (v.isObject()) p.schema.append(PersonalField::fromJson(v.toObject()));
    p.personal = profileTextMap(json.value(QStringLiteral("personal")));
    for (const QJsonValue& v : profileListOf(json, "photos"))
        if (v.isObject()) p.photos.append(PhotoRecord::fromJson(v.toObject()));
    for (const QJsonValue& v : profileListOf(json, "documents"))
        if (v.isObject()) p.documents.append(DocRecord::fromJson(v.toObject()));
    const QJsonValue source = json.value(QStringLiteral("source"));
    p.source = (source.isUndefined() || source.isNull()) ? QStringLiteral("product") : profileTextOf(source);
    p.readOnly = profileIsTrue(json.value(QStringLiteral("read_only")));
    p.purpose = profileOptionalText(json.value(QStringLiteral("purpose")));
    p.consented = profileIsTrue(json.value(QStringLiteral("consented")));
    p.missing = profileTextList(json, "missing");
    return p;
}

QString maskMyNumber(const QString& text) {
    // The look-behind and look-ahead keep longer runs whole: in thirteen digits in a row, no
    // twelve qualify, so nothing is masked. The last digit takes no separator, so a blank after
    // the number stays in the text.
    static const QRegularExpression run(QStringLiteral("(?<![0-9])([0-9][\\s-]?){11}[0-9](?![0-9])"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        QString digits;
        for (const QChar c : m.captured())
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
        // Separators inside the match are lost: "1234-5678-9012" gives the digits 123456789012 and
        // becomes "●●●●●●●●9012".
        out += QString(8, QChar(0x25CF)) + digits.mid(8);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

std::optional<QString> normalizePostal(const QString& text) {
    QString digits;
    for (QChar c : text) {
        // Full-width digits lie 0xFEE0 above the ASCII ones: 0xFF11 becomes 0x31, which is "1".
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) c = QChar(char16_t(c.unicode() - 0xFEE0));
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
    }
    // The count is checked after the filtering, so "123-4567" gives "1234567", while six or eight
    // digits give none.
    if (digits.size() != 7) return std::nullopt;
    return digits;
}

ProfileTextMap profileOcrFields(const QJsonObject& reply) {
    ProfileTextMap out;
    const QJsonValue ocr = reply.value(QStringLiteral("ocr"));
    if (!ocr.isObject()) return out;
    const QJsonValue fields = ocr.toObject().value(QStringLiteral("fields"));
    // When "fields" is absent or null, the entries of "ocr" itself are taken.
    const QJsonObject source = fields.isObject() ? fields.toObject() : ocr.toObject();
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (it.value().isNull() || it.value().isUndefined()) continue;
        const QString value = profileTextOf(it.value());
        // Trimming serves only this test; the stored value keeps its outer blanks.
        if (value.trimmed().isEmpty()) continue;
        out.append({it.key(), value});
    }
    return out;
}

QList<ProfileTextMap> profilePostalCandidates(const QJsonObject& reply) {
    QList<ProfileTextMap> out;
    const QJsonValue results = reply.value(QStringLiteral("results"));
    if (!results.isArray()) return out;
    for (const QJsonValue& v : results.toArray()) {
        if (!v.isObject()) continue;
        ProfileTextMap candidate;
        const QJsonObject o = v.toObject();
        // A null keeps its key with an empty text, unlike in profileTextMap, so profileMapHas
        // still finds it and the label gains no "null".
        for (auto it = o.begin(); it != o.end(); ++it)
            candidate.append({it.key(), it.value().isNull() ? QString() : profileTextOf(it.value())});
        out.append(candidate);
    }
    return out;
}

QString profileAddressLabel(const ProfileTextMap& candidate) {
    // An absent part adds nothing, because the fallback of profileMapValue is empty.
    return profileMapValue(candidate, QStringLiteral("pref")) + profileMapValue(candidate, QStringLiteral("city")) +
           profileMapValue(candidate, QStringLiteral("town"));
}

}  // namespace quilta
