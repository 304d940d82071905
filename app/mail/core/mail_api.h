#pragma once
// The typed face of the mail server's REST interface: one method per operation, each building
// the path, the query or the body, calling the session's Api and reading the reply into records.
// It holds no state; screens make one each: MailApi api(AppState::instance());
#include "app_export.h"
#include "core/net/multipart_form.h"
#include "mail/core/api.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace lettra {

class AppState;

struct QUILTA_APP_EXPORT MessagesPage {
    QList<MailRow> rows;
    qint64 total = 0;
    QMap<QString, qint64> counts;
    bool stale = false;
    static MessagesPage fromJson(const QJsonObject& j, bool stale);  // throws MailTypeError
};

struct QUILTA_APP_EXPORT FoldersResult {
    QList<MailFolder> tags;
    QStringList palette;
};

struct QUILTA_APP_EXPORT ContactsAll {
    QList<Contact> contacts;
    QMap<QString, qint64> counts;
};

struct QUILTA_APP_EXPORT AiResult {
    bool ok = true;
    QString text, engine, error;
    static AiResult fromJson(const QJsonObject& j);
};

// What a message to send holds.
struct QUILTA_APP_EXPORT OutgoingMail {
    QString to, cc, bcc, subject, body, bodyHtml;
    std::optional<qint64> draftUid;
};

// One file part of the send form, prepared by the caller.
struct QUILTA_APP_EXPORT OutgoingFile {
    QString fileName;
    QString filePath;   // streamed from disk when set
    QByteArray data;    // else these bytes
    QByteArray contentType;
};

class QUILTA_APP_EXPORT MailApi {
public:
    static constexpr int kPageSize = 50;
    static constexpr int kSendTimeoutMs = 180000;
    static constexpr int kJobPollMs = 1200;
    static constexpr qint64 kJobDeadlineMs = 150000;

    explicit MailApi(AppState& state) : state_(state) {}

    // Reading the mailbox.
    QCoro::Task<MessagesPage> messages(QString folder, int page, bool fresh = false, QString tab = {});
    QCoro::Task<QMap<QString, FolderCount>> counts();
    QCoro::Task<MailMessage> message(qint64 uid, QString folder = QStringLiteral("INBOX"));
    QCoro::Task<QList<MailRow>> thread(QString folder, QString subject);
    QCoro::Task<QList<MailRow>> search(QString q, QString folder);
    QCoro::Task<FoldersResult> folders();
    QCoro::Task<QList<ScheduledSend>> scheduled();
    QCoro::Task<QJsonObject> quota();

    // Changing mail.
    QCoro::Task<QJsonObject> action(qint64 uid, QString op, QString folder, QString dest = {});
    QCoro::Task<QJsonObject> bulkAction(QList<qint64> uids, QString op, QString folder);
    // The multipart form: to, cc (not empty), bcc (not empty), subject, body, bodyHtml (not
    // empty), draftUid (given), then one "files" part per file in order.
    static quilta::MultipartForm sendForm(const OutgoingMail& mail, const QList<OutgoingFile>& files);
    QCoro::Task<QJsonObject> send(OutgoingMail mail, QList<OutgoingFile> files = {}, MailProgress onProgress = {});
    // The reply's "draftUid": a JSON integer or none.
    QCoro::Task<std::optional<qint64>> saveDraft(OutgoingMail mail);
    QCoro::Task<QJsonObject> schedule(OutgoingMail mail, QDateTime fireAt);
    QCoro::Task<QJsonObject> sendScheduledNow(QString id);
    QCoro::Task<QJsonObject> rescheduleScheduled(QString id, QDateTime when);
    QCoro::Task<QJsonObject> cancelScheduled(QString id);
    QCoro::Task<QJsonObject> share(qint64 uid, QString folder, int ttlHours, QString password = {});

    // Folders and tags.
    QCoro::Task<QJsonObject> createFolder(QString name, QString parent = {});
    QCoro::Task<QJsonObject> renameFolder(QString path, QString name);
    QCoro::Task<QJsonObject> moveFolder(QString path, std::optional<QString> parent);
    QCoro::Task<QJsonObject> deleteFolder(QString path);
    QCoro::Task<QJsonObject> folderColor(QString path, QString color);
    QCoro::Task<QJsonObject> folderOrder(QStringList order);

    // Address book and calendar.
    QCoro::Task<ContactsAll> allContacts();
    QCoro::Task<QList<Contact>> contacts(QString q);
    QCoro::Task<Contact> saveContact(QJsonObject contact);
    // The same with the body's keys sent in the given order.
    QCoro::Task<Contact> saveContact(quilta::OrderedJsonObject contact);
    QCoro::Task<QJsonObject> deleteContact(QString email);
    QCoro::Task<CalEvent> saveEvent(QJsonObject event);
    // The same with the body's keys sent in the given order.
    QCoro::Task<CalEvent> saveEvent(quilta::OrderedJsonObject event);
    QCoro::Task<QJsonObject> deleteEvent(QString id);

    // Account, devices and settings.
    QCoro::Task<Settings> settings();
    QCoro::Task<Settings> saveSettings(QJsonObject changes);
    // The same with the keys sent in the order given.
    QCoro::Task<Settings> saveSettings(quilta::OrderedJsonObject changes);
    QCoro::Task<QList<MailAccount>> accounts();
    QCoro::Task<QJsonObject> addAccount(QString email, QString password, QString imapHost = {}, QString smtpHost = {});
    QCoro::Task<QJsonObject> switchAccount(QString email);
    // POST "accounts/remove" {"email"}: unlinks that mailbox from the user (it stays on the server).
    QCoro::Task<QJsonObject> removeMailbox(QString email);
    QCoro::Task<QList<DeviceSession>> devices();
    QCoro::Task<QJsonObject> revokeDevice(QString id);
    QCoro::Task<QJsonObject> changePassword(QString current, QString next);
    QCoro::Task<QJsonObject> deleteAccount(QString reason);
    QCoro::Task<QJsonObject> backupPreview();
    // The mailbox photo: POST "avatar" with one file part "avatar" ("avatar.jpg", image/jpeg), and
    // POST "avatar/remove" with {}.
    QCoro::Task<QJsonObject> uploadAvatar(QByteArray jpeg);
    QCoro::Task<QJsonObject> removeAvatar();

    // AI: the first reply, then polls of "ai/job/<jobId>" every 1.2 s until not pending, with a
    // 150 s deadline checked before each wait ("ai_timeout").
    QCoro::Task<AiResult> ai(QString action, QString thread, QString instruction = {}, QString target = {},
                             QJsonArray refs = {});
    // The assistant: the whole conversation in, the reply (through "chat/job/<jobId>" like "ai").
    // `wanted`, when given, is asked before every poll: false ends the wait with ApiError
    // "cancelled" and no further request.
    QCoro::Task<QJsonObject> chat(QJsonArray messages, std::function<bool()> wanted = {});
    // A job id as one percent-encoded path segment; empty for an id that cannot be one ("..").
    static QString jobSegment(const QString& jobId);

    // Attachments.
    static MailQuery attachmentQuery(const MailAttachment& attachment, const QString& folder, bool inlineView = false,
                                     bool ack = false);
    QCoro::Task<void> downloadAttachment(qint64 uid, MailAttachment attachment, QString folder, QString savePath,
                                         bool ack = false, MailProgress onProgress = {});

private:
    QCoro::Task<QJsonObject> postJson(QString path, quilta::OrderedJsonObject body);
    QCoro::Task<QJsonObject> jobWait(QJsonObject first, QString jobPath, std::function<bool()> wanted = {});
    AppState& state_;
};

}  // namespace lettra
