/*
 * Builds the record structs from server JSON: each fromJson looks its keys up one by one and
 * passes the values through the rd readers, mostly by way of three short macros. A scalar of the
 * wrong kind falls back to an empty text, false, 0 or no date, so one odd field does not cost the
 * record. Lists and nested objects go through readers that throw, and the exception leaves
 * fromJson before a half-filled record can be returned. Addresses that are later compared or used
 * as keys are lower-cased here, and the lookups depend on that.
 */
#include "mail/core/models.h"

#include "core/base/json_text.h"

#include <QtCore/QJsonArray>

#include <cmath>

namespace lettra {

namespace rd {

QString text(const QJsonValue& v) {
    // Whole numbers below 9e15 in decimal, other numbers with 17 digits; null, lists and objects
    // read as an empty text.
    static const quilta::JsonTextRules rules{17, QString(), false};
    return quilta::jsonText(v, rules);
}

bool boolean(const QJsonValue& v) { return quilta::jsonIsTrue(v); }

// Lenient counterpart of strictInt: a value that is no whole number gives 0 instead of an
// exception, so a caller cannot tell a bad value from a real 0.
qint64 integer(const QJsonValue& v) {
    if (v.isDouble()) {
        // The bound lies just under 2^53, up to which a double holds every whole number exactly.
        // It also keeps the cast inside the range of qint64; 9.0e15 itself already gives 0.
        const double d = v.toDouble();
        // A JSON integer; 2.5 is not one. (17.0 arrives as 17 from Qt's reader.)
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15) return qint64(d);
        return 0;
    }
    if (v.isString()) {
        bool ok = false;
        // Base 10 is fixed, so " 17 " gives 17 and "010" gives 10, while "0x10", "2.5" and an
        // empty text give 0.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    return 0;
}

// Parses ISO text, with milliseconds first and then without. A missing or unparsable value becomes
// nullopt, so callers never hold an invalid QDateTime. The result is the same instant in local
// time: "2024-05-01T10:00:00Z" reads as 12:00 on a machine two hours ahead of UTC.
std::optional<QDateTime> date(const QJsonValue& v) {
    const QString t = text(v);
    if (t.isEmpty()) return std::nullopt;
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) return std::nullopt;
    return d.toLocalTime();
}

// Elements are converted, not filtered, so length and positions survive: ["a", null, 5] gives "a",
// "" and "5".
QStringList texts(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw MailTypeError(QStringLiteral("expected a list"));
    QStringList out;
    for (const QJsonValue& e : v.toArray()) out.append(text(e));
    return out;
}

// Unlike texts(), this drops elements of the wrong kind: [{}, 3, null, {}] gives two objects. Only
// a value that is not a list at all throws.
QList<QJsonObject> objects(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw MailTypeError(QStringLiteral("expected a list"));
    QList<QJsonObject> out;
    for (const QJsonValue& e : v.toArray())
        if (e.isObject()) out.append(e.toObject());
    return out;
}

// A missing group comes back as an empty object, so the lookups that follow simply yield their
// defaults and need no check of their own.
QJsonObject nested(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isObject()) throw MailTypeError(QStringLiteral("expected an object"));
    return v.toObject();
}

// For callers that must tell "absent" from "wrong": null gives nullopt, while 2.5 and the text
// "17" throw, where integer() would give 0 and 17.
std::optional<qint64> strictInt(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d)) return qint64(d);
    }
    throw MailTypeError(QStringLiteral("expected an integer"));
}

}  // namespace rd

namespace {
// The key must be a string literal because QStringLiteral needs one. The object may be any
// expression, even a temporary, since it is parenthesised and used once. The preprocessor ignores
// namespaces, so the #undef lines at the end are what limit these names.
#define MAIL_S(j, k) rd::text((j).value(QStringLiteral(k)))
#define MAIL_B(j, k) rd::boolean((j).value(QStringLiteral(k)))
#define MAIL_I(j, k) rd::integer((j).value(QStringLiteral(k)))
}  // namespace

Me Me::fromJson(const QJsonObject& j) {
    Me m;
    m.email = MAIL_S(j, "email");
    m.displayName = MAIL_S(j, "displayName");
    m.initials = MAIL_S(j, "initials");
    m.signature = MAIL_S(j, "signature");
    m.aiEnabled = MAIL_B(j, "aiEnabled");
    m.autoTranslate = MAIL_B(j, "autoTranslate");
    m.hasAvatar = MAIL_B(j, "hasAvatar");
    m.chatEnabled = MAIL_B(j, "chatEnabled");
    const QJsonObject assistant = rd::nested(j.value(QStringLiteral("assistant")));
    m.assistantName = MAIL_S(assistant, "name");
    // Covers a missing assistant object, a missing name and an empty one alike.
    if (m.assistantName.isEmpty()) m.assistantName = QStringLiteral("Ulma");
    m.assistantIcon = MAIL_S(assistant, "icon");
    m.assistantAvatarUrl = MAIL_S(assistant, "avatarUrl");
    m.accounts = rd::texts(j.value(QStringLiteral("accounts")));
    // Lower-cased because isReadOnly() looks up the lower-cased active address; the accounts list
    // keeps the server's spelling.
    for (const QString& a : rd::texts(j.value(QStringLiteral("readOnlyAccounts")))) m.readOnlyAccounts.append(a.toLower());
    m.activeAccount = MAIL_S(j, "activeAccount");
    m.singleInbox = MAIL_B(j, "singleInbox");
    m.free = MAIL_B(j, "free");
    const QJsonObject ids = rd::nested(j.value(QStringLiteral("accountIdentities")));
    // Keys are lower-cased, so lookups must use a lower-case address. Two keys differing only in
    // case share one entry, and the later one wins. An identity that is not an object keeps its
    // key with an empty object.
    for (auto it = ids.begin(); it != ids.end(); ++it)
        m.accountIdentities.insert(it.key().toLower(), it.value().isObject() ? it.value().toObject() : QJsonObject{});
    return m;
}

// The list search is case-sensitive and works only because fromJson stored the list in lower case.
bool Me::isReadOnly() const { return readOnlyAccounts.contains(activeAccount.toLower()); }
QString Me::shownName() const { return displayName.isEmpty() ? email : displayName; }

MailRow MailRow::fromJson(const QJsonObject& j) {
    MailRow r;
    r.uid = MAIL_I(j, "uid");
    r.subject = MAIL_S(j, "subject");
    r.snippet = MAIL_S(j, "snippet");
    r.threadKey = MAIL_S(j, "threadKey");
    r.fromName = MAIL_S(j, "fromName");
    r.fromAddr = MAIL_S(j, "fromAddr");
    r.toName = MAIL_S(j, "toName");
    r.toAddr = MAIL_S(j, "toAddr");
    r.toCount = MAIL_I(j, "toCount");
    r.date = rd::date(j.value(QStringLiteral("date")));
    r.unread = MAIL_B(j, "unread");
    r.flagged = MAIL_B(j, "flagged");
    r.hasAttachments = MAIL_B(j, "hasAttachments");
    r.folder = MAIL_S(j, "folder");
    r.sent = MAIL_B(j, "__sent");
    return r;
}

QString MailRow::initialsSource() const { return fromName.isEmpty() ? fromAddr : fromName; }

// The caller decides the side; the row's own sent flag is not consulted. Either side falls back
// from the name to the address.
QString MailRow::who(bool sentSide) const {
    if (sentSide) return toName.isEmpty() ? toAddr : toName;
    return fromName.isEmpty() ? fromAddr : fromName;
}

MailAttachment MailAttachment::fromJson(const QJsonObject& j) {
    // Positional initialisation: the values must follow the field order of MailAttachment, and
    // swapping two of its text fields would still compile.
    MailAttachment a{MAIL_S(j, "part"), MAIL_S(j, "filename"), MAIL_I(j, "size"), MAIL_S(j, "mimeType"), MAIL_S(j, "previewKind")};
    // " <img1> " becomes "img1", the bare form without brackets.
    a.contentId = MAIL_S(j, "contentId").trimmed().remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return a;
}

MailMessage MailMessage::fromJson(const QJsonObject& j) {
    MailMessage m;
    m.uid = MAIL_I(j, "uid");
    m.folder = MAIL_S(j, "folder");
    m.subject = MAIL_S(j, "subject");
    m.fromName = MAIL_S(j, "fromName");
    m.fromAddr = MAIL_S(j, "fromAddr");
    m.to = MAIL_S(j, "to");
    m.cc = MAIL_S(j, "cc");
    m.bcc = MAIL_S(j, "bcc");
    m.replyTo = MAIL_S(j, "replyTo");
    m.allRecipients = rd::texts(j.value(QStringLiteral("allRecipients")));
    m.flagged = MAIL_B(j, "flagged");
    m.date = rd::date(j.value(QStringLiteral("date")));
    m.html = MAIL_S(j, "html");
    m.text = MAIL_S(j, "text");
    // Entries that are not objects are skipped, but an attachments value that is not a list fails
    // the whole message.
    for (const QJsonObject& a : rd::objects(j.value(QStringLiteral("attachments")))) m.attachments.append(MailAttachment::fromJson(a));
    return m;
}

MailFolder MailFolder::fromJson(const QJsonObject& j) {
    MailFolder f;
    f.path = MAIL_S(j, "path");
    f.name = MAIL_S(j, "name");
    f.color = MAIL_S(j, "color");
    f.parent = MAIL_S(j, "parent");
    f.delimiter = MAIL_S(j, "delimiter");
    // An empty delimiter is replaced, so code that splits or joins paths has a separator to work
    // with.
    if (f.delimiter.isEmpty()) f.delimiter = QStringLiteral(".");
    f.count = MAIL_I(j, "count");
    f.unread = MAIL_I(j, "unread");
    f.depth = MAIL_I(j, "depth");
    return f;
}

// Separates "no count" from "count of zero": a value that is not an object gives nullopt, while {}
// gives 0 unread.
std::optional<FolderCount> FolderCount::from(const QJsonValue& v) {
    if (!v.isObject()) return std::nullopt;
    return FolderCount{MAIL_I(v.toObject(), "unread")};
}

Contact Contact::fromJson(const QJsonObject& j) {
    Contact c;
    c.email = MAIL_S(j, "email");
    c.name = MAIL_S(j, "name");
    c.phone = MAIL_S(j, "phone");
    c.photo = MAIL_S(j, "photo");
    c.sourceGroup = MAIL_S(j, "sourceGroup");
    c.saved = MAIL_B(j, "saved");
    c.hasAvatar = MAIL_B(j, "hasAvatar");
    c.readonly = MAIL_B(j, "readonly");
    return c;
}

// Date, start and end stay as the server's text and are not parsed or checked here, unlike the
// date of a MailRow.
CalEvent CalEvent::fromJson(const QJsonObject& j) {
    CalEvent e;
    e.id = MAIL_S(j, "id");
    e.title = MAIL_S(j, "title");
    e.date = MAIL_S(j, "date");
    e.start = MAIL_S(j, "start");
    e.end = MAIL_S(j, "end");
    e.location = MAIL_S(j, "location");
    e.notes = MAIL_S(j, "notes");
    e.color = MAIL_S(j, "color");
    e.source = MAIL_S(j, "source");
    e.allDay = MAIL_B(j, "allDay");
    return e;
}

DeviceSession DeviceSession::fromJson(const QJsonObject& j) {
    DeviceSession d;
    d.id = MAIL_S(j, "id");
    d.deviceName = MAIL_S(j, "deviceName");
    d.platform = MAIL_S(j, "platform");
    d.appVersion = MAIL_S(j, "appVersion");
    d.lastIp = MAIL_S(j, "lastIp");
    d.current = MAIL_B(j, "current");
    d.lastUsedAt = MAIL_I(j, "lastUsedAt");
    return d;
}

MailAccount MailAccount::fromJson(const QJsonObject& j) {
    MailAccount a;
    a.email = MAIL_S(j, "email");
    a.displayName = MAIL_S(j, "displayName");
    a.imapHost = MAIL_S(j, "imapHost");
    a.lastIp = MAIL_S(j, "lastIp");
    a.active = MAIL_B(j, "active");
    a.primary = MAIL_B(j, "primary");
    a.removable = MAIL_B(j, "removable");
    a.hasAvatar = MAIL_B(j, "hasAvatar");
    a.lastLogin = MAIL_I(j, "lastLogin");
    return a;
}

ScheduledSend ScheduledSend::fromJson(const QJsonObject& j) {
    ScheduledSend s;
    s.id = MAIL_S(j, "id");
    s.to = MAIL_S(j, "to");
    s.subject = MAIL_S(j, "subject");
    s.preview = MAIL_S(j, "preview");
    // Milliseconds since the epoch, as when() reads it; a missing value is 0 and so shows as the
    // start of 1970.
    s.fireAt = MAIL_I(j, "fireAt");
    s.attachCount = MAIL_I(j, "attachCount");
    return s;
}

// Flattens the nested ai, google, recovery and appearance groups into one struct. A missing group
// leaves its fields at their defaults; a group of another kind throws and no settings are
// returned.
Settings Settings::fromJson(const QJsonObject& j) {
    Settings s;
    s.email = MAIL_S(j, "email");
    s.displayName = MAIL_S(j, "displayName");
    s.initials = MAIL_S(j, "initials");
    s.signature = MAIL_S(j, "signature");
    s.phone = MAIL_S(j, "phone");
    s.jobTitle = MAIL_S(j, "jobTitle");
    s.company = MAIL_S(j, "company");
    s.timezone = MAIL_S(j, "timezone");
    s.language = MAIL_S(j, "language");
    s.singleInbox = MAIL_B(j, "singleInbox");
    s.hasAvatar = MAIL_B(j, "hasAvatar");
    s.canSwitchInterfaceLanguage = MAIL_B(j, "canSwitchInterfaceLanguage");
    const QJsonObject ai = rd::nested(j.value(QStringLiteral("ai")));
    s.aiAutoTranslate = MAIL_B(ai, "autoTranslate");
    s.aiProvider = MAIL_S(ai, "provider");
    s.aiApiProvider = MAIL_S(ai, "apiProvider");
    s.aiHasKey = MAIL_B(ai, "hasKey");
    const QJsonObject google = rd::nested(j.value(QStringLiteral("google")));
    s.googleConnected = MAIL_B(google, "connected");
    s.googleEmail = MAIL_S(google, "email");
    const QJsonObject recovery = rd::nested(j.value(QStringLiteral("recovery")));
    s.recoveryEmails = rd::texts(recovery.value(QStringLiteral("emails")));
    s.recoveryPhone = MAIL_S(recovery, "phone");
    s.recoveryWhatsapp = MAIL_S(recovery, "whatsapp");
    s.density = MAIL_S(rd::nested(j.value(QStringLiteral("appearance"))), "density");
    return s;
}

// Exact, case-sensitive match: a subfolder such as "INBOX.Sent.2023" does not count.
bool Folders::isSentSide(const QString& folder) {
    return folder == QLatin1String("INBOX.Sent") || folder == QLatin1String("INBOX.Drafts");
}

#undef MAIL_S
#undef MAIL_B
#undef MAIL_I

}  // namespace lettra
