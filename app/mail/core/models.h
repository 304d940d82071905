#pragma once
// The records the mail server's replies are read into. Each is read once from the server's
// camelCase JSON by lenient readers: a missing key and null count the same; booleans are true
// only for JSON true; integers take a JSON integer or a decimal text ("17" is 17) and 0 otherwise.
// Qt's JSON reader keeps every number as a double, so 17.0 cannot be told from 17 and reads as
// 17. A list or nested-object key holding the wrong kind of value fails the whole record with
// MailTypeError.
#include "app_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <optional>
#include <string>

namespace lettra {

class QUILTA_APP_EXPORT MailTypeError : public std::exception {
public:
    explicit MailTypeError(QString what) : text_(std::move(what)), what_(text_.toStdString()) {}
    const QString& text() const { return text_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString text_;
    std::string what_;
};

// The readers every record uses.
namespace rd {
QUILTA_APP_EXPORT QString text(const QJsonValue& v);
QUILTA_APP_EXPORT bool boolean(const QJsonValue& v);
QUILTA_APP_EXPORT qint64 integer(const QJsonValue& v);
QUILTA_APP_EXPORT std::optional<QDateTime> date(const QJsonValue& v);
QUILTA_APP_EXPORT QStringList texts(const QJsonValue& v);           // throws MailTypeError
QUILTA_APP_EXPORT QList<QJsonObject> objects(const QJsonValue& v);  // throws MailTypeError
QUILTA_APP_EXPORT QJsonObject nested(const QJsonValue& v);          // throws MailTypeError
// A JSON integer; none when missing; MailTypeError for another type.
QUILTA_APP_EXPORT std::optional<qint64> strictInt(const QJsonValue& v);
}  // namespace rd

struct QUILTA_APP_EXPORT Me {
    QString email, displayName, initials, signature;
    bool aiEnabled = false, autoTranslate = false, hasAvatar = false, chatEnabled = false;
    QString assistantName, assistantIcon, assistantAvatarUrl;
    QStringList accounts, readOnlyAccounts;
    QString activeAccount;
    bool singleInbox = false, free = false;
    QHash<QString, QJsonObject> accountIdentities;

    static Me fromJson(const QJsonObject& j);
    bool isReadOnly() const;
    QString shownName() const;
    bool operator==(const Me&) const = default;
};

struct QUILTA_APP_EXPORT MailRow {
    qint64 uid = 0;
    QString subject, snippet, threadKey, fromName, fromAddr, toName, toAddr;
    qint64 toCount = 0;
    std::optional<QDateTime> date;
    bool unread = false, flagged = false, hasAttachments = false;
    QString folder;
    bool sent = false;

    static MailRow fromJson(const QJsonObject& j);
    QString initialsSource() const;
    QString who(bool sentSide) const;
};

struct QUILTA_APP_EXPORT MailAttachment {
    QString part, filename;
    qint64 size = 0;
    QString mimeType, previewKind;
    QString contentId;  // an inline part's Content-ID ("<" and ">" dropped), else ""
    static MailAttachment fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT MailMessage {
    qint64 uid = 0;
    QString folder, subject, fromName, fromAddr, to, cc, bcc, replyTo;
    QStringList allRecipients;
    bool flagged = false;
    std::optional<QDateTime> date;
    QString html, text;
    QList<MailAttachment> attachments;
    static MailMessage fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT MailFolder {
    QString path, name, color, parent, delimiter;
    qint64 count = 0, unread = 0, depth = 0;
    static MailFolder fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT FolderCount {
    qint64 unread = 0;
    static std::optional<FolderCount> from(const QJsonValue& v);
};

struct QUILTA_APP_EXPORT Contact {
    QString email, name, phone, photo, sourceGroup;
    bool saved = false, hasAvatar = false, readonly = false;
    static Contact fromJson(const QJsonObject& j);
    QString shown() const { return name.isEmpty() ? email : name; }
};

struct QUILTA_APP_EXPORT CalEvent {
    QString id, title, date, start, end, location, notes, color, source;
    bool allDay = false;
    static CalEvent fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT DeviceSession {
    QString id, deviceName, platform, appVersion, lastIp;
    bool current = false;
    qint64 lastUsedAt = 0;
    static DeviceSession fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT MailAccount {
    QString email, displayName, imapHost, lastIp;
    bool active = false, primary = false, removable = false, hasAvatar = false;
    qint64 lastLogin = 0;
    static MailAccount fromJson(const QJsonObject& j);
};

struct QUILTA_APP_EXPORT ScheduledSend {
    QString id, to, subject, preview;
    qint64 fireAt = 0, attachCount = 0;
    static ScheduledSend fromJson(const QJsonObject& j);
    QDateTime when() const { return QDateTime::fromMSecsSinceEpoch(fireAt); }
};

struct QUILTA_APP_EXPORT Settings {
    QString email, displayName, initials, signature, phone, jobTitle, company, timezone, language;
    bool singleInbox = false, hasAvatar = false, canSwitchInterfaceLanguage = false;
    bool aiAutoTranslate = false;
    QString aiProvider, aiApiProvider;
    bool aiHasKey = false;
    bool googleConnected = false;
    QString googleEmail;
    QStringList recoveryEmails;
    QString recoveryPhone, recoveryWhatsapp, density;
    static Settings fromJson(const QJsonObject& j);
};

namespace Folders {
// "INBOX.Sent" and "INBOX.Drafts": rows there show the recipient.
QUILTA_APP_EXPORT bool isSentSide(const QString& folder);
}

}  // namespace lettra
