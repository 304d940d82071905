#pragma once
// A stateful mail REST server for tests and the demo, under "api/mobile/v1/" on the mail fake
// server, plus the ticket route "api/mobile/quilta_mail.php" (action "webmail_ticket") on the
// business server. It keeps issued tickets and tokens, one mailbox per linked address (folders,
// messages with inbox tabs, counts, quota, settings), an open event stream it can push to, and
// scripted failures: the next N token-carrying requests refused with 401, HTML proxy pages,
// streams cut into chunks of a few bytes (also inside a character).
#include "support/fake_http_server.h"
#include "support/fake_profile_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeMailBackend {
public:
    struct Mail {
        qint64 uid = 0;
        QString account;   // lower-case address of the mailbox
        QString folder;    // "INBOX", "INBOX.Sent", …
        QString tab;       // inbox tab ("primary", "updates", …), empty elsewhere
        QJsonObject row;   // the list row as the server sends it
        QString html;
        QString text;
    };

    FakeMailBackend();

    // Routes on the mail server and the ticket route on the business server.
    void install(FakeHttpServer& mail);
    void installTicketRoute(FakeHttpServer& dorvex);
    // For a server that routes the mail paths itself (one mailbox per signed-in user): the reply
    // to a request of those paths, as install() answers it; the server whose streams the pushes
    // go to (install() sets it); and whether a ticket is waiting for its exchange here.
    Reply respond(const RecordedRequest& r) { return handle(r); }
    void setStreamServer(FakeHttpServer& mail) { server_ = &mail; }
    bool hasTicket(const QString& ott) const { return tickets_.contains(ott); }
    // Pushes reach only the streams opened with a token of this mailbox (several mailboxes
    // behind one server), not every open stream.
    bool ownStreamsOnly = false;
    // Tickets ("ott-…") and tokens ("mt-…") handed out carry this after their prefix, so that
    // several mailboxes behind one server (or one started again) never hand out the same.
    QString namePrefix;

    // A mailbox document: {"me", "brand", "pushEnabled", "accounts": [{"email", "displayName",
    // "folders": [...], "messages": [{"uid", "folder", "tab", "subject", "fromName", …, "html",
    // "text"}]}], "palette", "quota", "settings"}.
    void load(const QJsonObject& document);
    // A small mailbox of one address with `count` inbox messages (uids 1…count).
    void seedSimple(const QString& email, int count);

    // Tickets: minted on the business route (or here) and usable once.
    QString issueTicket();
    int ticketsIssued() const { return ticketsIssued_; }
    int exchanges() const { return exchanges_; }
    QStringList deviceIds() const { return deviceIds_; }
    bool isValidToken(const QByteArray& token) const { return tokens_.contains(token); }
    void revokeAllTokens() { tokens_.clear(); }
    // The ticket route answers this reply instead of a ticket when set.
    std::optional<QJsonObject> ticketReplyOverride;
    // The exchange answers this reply (e.g. without a token) when set.
    std::optional<QJsonObject> exchangeReplyOverride;

    // The next `count` requests that carry a token are refused with 401 {"error": word}.
    void refuseNext(int count, const QString& word = QStringLiteral("unauthorized"));

    // Event stream.
    static Route streamRoute() { return Route::get(QStringLiteral("api/mobile/v1/stream")); }
    int pushNew(const QList<QJsonObject>& rows, std::optional<int> inboxUnread = std::nullopt);
    int pushSync();
    int pushRaw(const QByteArray& bytes);
    // The next stream request is answered with `body` cut into chunks of `chunkSize` bytes, then ends.
    void scriptStreamChunks(const QByteArray& body, int chunkSize, int firstAfterMs = 0);

    // A proxy page instead of JSON: HTML with the status and optional ray and mitigation headers.
    static Reply proxyPage(int status, const QByteArray& ray = {}, bool mitigated = false);

    static QJsonObject makeRow(qint64 uid, const QString& subject, const QString& fromName, const QString& fromAddr,
                               const QString& date, bool unread);

    QString activeAccount() const { return active_; }

    // The free account's self-service profile under "free/profile" (token required).
    FakeProfileServer profile;
    // Mail actions: the next `count` "action" and "action/bulk" requests fail with `status`.
    void failNextActions(int count, int status = 500) {
        failActions_ = count;
        failStatus_ = status;
    }
    // "ai": answered at once with {"ok", "text": "[<target or action>] <first line of the thread's
    // text>", "engine": "fake-ai"}; the requests are counted.
    int aiRequests() const { return aiRequests_; }
    // "message/<uid>" of these uids answers only after the given time (slow bodies).
    QHash<qint64, int> messageDelayMs;
    // "message/<uid>" marks the mail read; "folders" counts each folder's mails as they are now;
    // "quota" answers the plan's figures of `saasMe` when it has them.
    // The row of `uid` in the active mailbox as it is now (empty when gone).
    QJsonObject rowOf(qint64 uid) const;
    QString folderOf(qint64 uid) const;
    // The photo bytes answered for "avatar" and "avatar/by-email" (empty: 404).
    QByteArray avatarPng;
    int avatarRequests() const { return avatarRequests_; }
    // Attachment verdicts, keyed "<uid>|<part>": an object is the "scan" map; a number answers
    // that status as an error; the text "none" answers a reply without a "scan" map. A part not
    // listed is {"status": "safe", "engine": "clamav+rules"}.
    QHash<QString, QJsonValue> scans;
    // Attachment bytes ("attachment/<uid>", "part" in the query), keyed "<uid>|<part>" (not
    // listed: "bytes of <part>"). A "danger" verdict's bytes are refused (403) without "ack=1".
    QHash<QString, QByteArray> attachmentBytes;
    // Called each time a client opens the event stream.
    std::function<void()> onStreamOpened;
    // A new inbox mail for the active mailbox, pushed on the stream too.
    QJsonObject deliver(const QString& subject, const QString& fromName, const QString& fromAddr,
                        const QString& tab = QStringLiteral("primary"));

    // Writing mail. "send" puts the mail in Sent with its files as parts 2, 3, … (their bytes in
    // `attachmentBytes`) and takes its "draftUid" out of Drafts, unless
    // refused with `refuseSendWith` (an error word such as "attachment_too_large",
    // "attachment_count_limit" or "read_only_mailbox"; status 400, or 403 for read-only);
    // "savedToSent" answers `savedToSent`. "draft" stores or replaces a draft in Drafts and
    // answers its integer uid; "schedule" keeps the request and takes its "draftUid" out of
    // Drafts; new address-book entries go in name order; "contacts?q" answers the matching
    // entries of `contacts` ({"email", "name", "saved", "hasAvatar"}); "contacts/save" adds or
    // updates one as saved.
    std::optional<QString> refuseSendWith;
    bool savedToSent = true;
    QList<QJsonObject> contacts;
    QList<QJsonObject> scheduledRequests;
    int sends() const { return sends_; }
    int draftSaves() const { return draftSaves_; }
    // Holds "draft" answers this long (overlapping saves in tests).
    int draftDelayMs = 0;
    // Called after every accepted send with the to, subject and body fields (the demo answers).
    std::function<void(const QString& to, const QString& subject, const QString& body)> onSent;
    // The mails of a folder of the active mailbox.
    QList<Mail> mailsIn(const QString& folder) const;

    // Settings and photo. POST "settings" lays the body over the stored document (objects such as
    // "ai" merged key by key); an "ai.apiKey" is kept apart (`aiKey`) and only "ai.hasKey" shows;
    // "displayName", "initials" and "signature" also reach GET "me". POST "avatar" (multipart,
    // file part "avatar") and "avatar/remove" set "hasAvatar" in both documents; the uploaded
    // bytes are then what GET "avatar" answers. Each settings reply waits the next delay of
    // `settingsDelayMs` (none: at once); the next `failSettingsSaves` POSTs fail with 500.
    QList<int> settingsDelayMs;
    int failSettingsSaves = 0;
    QString aiKey;
    QJsonObject settingsDocument() const;
    // Reading tools. Document previews ("attachment/<uid>/preview"), keyed "<uid>|<part>": the
    // bytes answered as a PDF; a status in `previewStatus` answers that error instead (0: an
    // empty answer). Not listed: a small PDF.
    QHash<QString, QByteArray> previewBytes;
    QHash<QString, int> previewStatus;
    int previewRequests = 0;
    // "share": the request bodies, answered {"url", "expiresAt" (now + ttlHours), "hasPassword"};
    // `shareStatus` above 0 refuses the next one with that status.
    QList<QJsonObject> shareRequests;
    int shareStatus = 0;
    // "ai" through a job when above 0: {"jobId"} first, then "ai/job/<id>" answers
    // {"pending": true} this many times before the result.
    int aiJobPolls = 0;
    int aiJobRequests = 0;
    // {"ai": {"autoTranslate"}} in a "settings" POST also changes the user's "autoTranslate".
    // The bodies of those POSTs (without an "ai.apiKey").
    QList<QJsonObject> settingsPosts;

    // Keeping the mailbox in order. "search" matches q (ignoring case) in the subject, the
    // sender's name and address and the snippet of the mails of "folder". The user's folders of
    // the active mailbox change with "folders" (create: {"name", "parent"?}), "folders/rename",
    // "folders/move" ({"path", "parent": path or null}), "folders/color", "folders/order" and
    // "folders/delete" (with the folders below and their mails); "scheduled" lists
    // `scheduledMails` ({"id", "to", "subject", "preview", "fireAt", "attachCount"}), which
    // "scheduled/send-now" (into Sent), "scheduled/reschedule" and "scheduled/cancel" change
    // and "schedule" adds to. An unknown path or id answers 404 "not_found", a folder name taken
    // at the same level 409 "exists".
    QList<QJsonObject> scheduledMails;
    QJsonArray foldersNow() const { return foldersOf(active_); }
    // Calendar. GET "calendar/events" answers {"events": calendarEvents} with "audiences" when
    // set (or calendarReplyOverride as it is); each GET waits the next entry of calendarDelays
    // (ms) when there is one. POST "calendar/events" updates the event of the body's "id" or
    // creates one ("ev-<n>", source "personal", or "dorvex" with the calendar's name for the
    // scope "dorvex") and answers {"event"}; "calendar/events/delete" removes the body's "id".
    // The next failCalendar requests of these routes answer calendarFailStatus.
    QJsonArray calendarEvents;
    std::optional<QJsonObject> calendarAudiences;
    std::optional<QJsonObject> calendarReplyOverride;
    QList<int> calendarDelays;
    int failCalendar = 0;
    int calendarFailStatus = 500;

    // Storage and backup. "saas/me" answers `saasMe` (none: {"ok": true}, a mailbox without a
    // plan; without an "email" the active address is added) after `saasDelayMs`, or fails with `saasStatus` when above 0. "backup/preview" answers
    // `backupPreview` after `backupPreviewDelayMs`, or fails with `backupPreviewStatus`. "backup"
    // answers `backupZip` as "application/zip": whole with its length, or, with
    // `backupChunkBytes` above 0, without a length in chunks of that size `backupChunkMs` apart;
    // `backupCutAt` of 0 or more cuts the connection after that many bytes of the body;
    // `backupStatus` above 0 refuses it.
    std::optional<QJsonObject> saasMe;
    int saasStatus = 0;
    int saasDelayMs = 0;
    QJsonObject backupPreview;
    int backupPreviewDelayMs = 0;
    int backupPreviewStatus = 0;
    QByteArray backupZip;
    int backupChunkBytes = 0;
    int backupChunkMs = 0;
    int backupCutAt = -1;
    int backupStatus = 0;
    // A valid ZIP archive of `files` (name, bytes), stored without compression.
    static QByteArray zipOf(const QList<QPair<QString, QByteArray>>& files);
    QJsonObject saasDocument() const;
    // The assistant. POST "chat" keeps its body (chatBodies) and answers the next entry of
    // chatReplies, else chatResponder(messages), else {"reply": "ok"}; failChat > 0 fails the next
    // ones with chatFailStatus. The answer comes through a job when chatJobPolls > 0 or the
    // reply holds "_jobPolls" (taken out): {"jobId": chatJobPrefix + n} first; then GET
    // "chat/job/<id>", whose id must arrive as one path segment (each received id is kept in
    // chatJobIds, decoded), answers {"pending": true} that many times (-1: for ever) before the
    // reply; failChatJob > 0 fails the next polls with chatFailStatus.
    QList<QJsonObject> chatReplies;
    std::function<QJsonObject(const QJsonArray& messages)> chatResponder;
    QList<QJsonObject> chatBodies;
    QStringList chatJobIds;
    int chatJobPolls = 0;
    QString chatJobPrefix = QStringLiteral("chat-job-");
    // The job's id exactly, when set (instead of prefix and number).
    std::optional<QString> chatJobId;
    int failChat = 0;
    int failChatJob = 0;
    int chatFailStatus = 500;
    // Address book (the entries are `contacts`: {"email", "name", "phone", "company", "jobTitle",
    // "photo", "sourceGroup", "readonly", "emails"}; a phone-only entry is keyed "tel:<digits>").
    // "contacts/all" answers {"contacts"} with "counts": contactCounts when set, or counted from
    // the entries ({"personal", "dorvex"}) when countContacts. "contacts/resolve?email" answers the
    // entry (404 "not_found"). "contacts/save" replaces the entry of "old" (else "email"), keeps
    // its photo unless "photo" is sent ("" removes it) and refuses a read-only one (403
    // "readonly"); "contacts/delete" removes "email" (404 when unknown). "contacts/import"
    // {"content"} reads a vCard or CSV text ("name", "email", "phone", "company" columns) and
    // answers {"ok", "added", "updated"}, or importReplyOverride as it is. "contacts/export?format"
    // ("vcf" or "csv") answers the book as that text, chunked without a length when exportChunked.
    // The next failContacts requests of these routes answer contactsFailStatus.
    std::optional<QJsonObject> contactCounts;
    bool countContacts = false;
    std::optional<QJsonObject> importReplyOverride;
    bool exportChunked = false;
    int failContacts = 0;
    int contactsFailStatus = 500;
    QStringList importedContents;
    // CardDAV: GET "carddav" answers {"url", "user", "configured", "lastSync"} (404 when not
    // cardDavAvailable); "carddav/save" {"url", "user", "password"} stores the account (an empty
    // password keeps the stored one) and marks it configured; "carddav/sync" answers
    // cardDavSyncReply as it is when set, else adds `cardDavIncoming` to the book (updating entries
    // of the same key) and answers {"ok", "pulled": {"added", "updated"}}; it sets the last
    // synchronisation to now. The next failCardDav requests answer 500.
    bool cardDavAvailable = true;
    QString cardDavUrl, cardDavUser, cardDavPassword;
    bool cardDavConfigured = false;
    qint64 cardDavLastSync = 0;
    std::optional<QJsonObject> cardDavSyncReply;
    QList<QJsonObject> cardDavIncoming;
    int cardDavSyncs = 0;
    int failCardDav = 0;
    // The vCard and CSV forms of the book, and their readers (entries keyed as in `contacts`).
    static QByteArray contactsVcf(const QList<QJsonObject>& entries);
    static QByteArray contactsCsv(const QList<QJsonObject>& entries);
    static QList<QJsonObject> parseContactFile(const QString& content);

    // Linked mailboxes, the free account and account deletion. GET "accounts" lists the linked
    // addresses with their details (an account of the loaded document may carry "imapHost",
    // "lastLogin", "lastIp", "hasAvatar", "primary" and "removable"; the first is primary and
    // not removable by default, the others removable); "accounts/switch" makes one active;
    // "accounts/remove" unlinks one (403 "not_removable" for the primary); "accounts/add" links a
    // further mailbox (at most five; 409 "exists"), or, for the free account, connects an
    // external mailbox of the body's "imap" and "smtp" (at most "maxMailboxes", 3 when absent).
    // Both refuse a password other than `mailboxPassword` with 400 "imap_failed". "me" follows.
    // The free account ({"email", "maxMailboxes"?, "mailboxes": [...]}) comes from the
    // document's "free" object, which also marks "me" as free; "free/me" answers it.
    // "free/discover" (open) knows gmail.com and outlook.com, guesses "mail.<domain>" for
    // domains ending in ".example" and finds nothing for others. "account/delete" keeps the
    // body, ends every token and refuses later exchanges with 403 "account_deleted".
    QString mailboxPassword = QStringLiteral("quilta-demo");
    // The next "accounts/add" is refused with this error word (400).
    std::optional<QString> refuseAddWith;
    // The next `failAccounts` requests of these routes answer 500 "server_error".
    int failAccounts = 0;
    // "accounts/switch" to these lower-case addresses answers after the given time.
    QHash<QString, int> switchDelayMs;
    std::optional<QJsonObject> freeAccount;
    QList<QJsonObject> deleteRequests;
    QList<QJsonObject> discoverRequests;
    bool accountDeleted() const { return deleted_; }
    QJsonArray linkedAccounts() const;

    // Devices and password. GET "auth/devices" lists `devices` (other devices, as given) and, for
    // the asking token, its own sign-in ({"id": "this-<n>", the exchange's deviceName, platform and
    // appVersion, "current": true}); POST "auth/devices/<id>/revoke" removes that device (its own
    // id ends the asking token), an unknown id answers 404; each answer waits `devicesDelayMs`,
    // and the next `failRevokes` revokes answer 500. POST "password/change" needs
    // "currentPassword" equal to `mailPassword` (else 400 "wrong_password" with a message) and
    // answers {"ok", "message": passwordMessage} ("message" left out when empty).
    QList<QJsonObject> devices;
    bool listOwnSession = true;
    int devicesDelayMs = 0;
    int failRevokes = 0;
    QStringList revoked;
    QString mailPassword = QStringLiteral("old-pass-1");
    QString passwordMessage;
    QList<QJsonObject> passwordChanges;
    // What a person changes in the mailbox, for keeping it between runs of the demo: the mails
    // with their folders, flags and drafts, the folders and tags, settings, the address book,
    // the calendar, scheduled mails and the tokens handed out. restoreState takes such a
    // document back; false (nothing changed) when it is not one.
    QJsonObject stateJson() const;
    bool restoreState(const QJsonObject& state);
    // The sign-in of a token as "auth/devices" shows it (empty when unknown).
    QJsonObject sessionOf(const QByteArray& token) const { return sessions_.value(token); }

private:
    std::optional<Reply> storageRoute(const RecordedRequest& r, const QString& path);
    std::optional<Reply> accountsOpenRoute(const RecordedRequest& r, const QString& path);
    std::optional<Reply> accountsRoute(const RecordedRequest& r, const QString& path);
    void loadLinked(const QJsonObject& document);
    QHash<QString, QJsonObject> accountInfo_;
    bool deleted_ = false;
    std::optional<Reply> accountRoute(const RecordedRequest& r, const QString& path, const QByteArray& token);
    void noteSession(const QByteArray& token, const QJsonObject& exchange);
    QHash<QByteArray, QJsonObject> sessions_;
    std::optional<Reply> settingsRoute(const RecordedRequest& r, const QString& path);
    std::optional<Reply> manageRoute(const RecordedRequest& r, const QString& path);
    std::optional<Reply> folderRoute(const QString& path, const QJsonObject& body);
    void loadManaged(const QJsonObject& document);
    std::optional<Reply> composeRoute(const RecordedRequest& r, const QString& path);
    std::optional<Reply> readerRoute(const RecordedRequest& r, const QString& path);
    QHash<QString, int> aiJobsLeft_;
    QHash<QString, QJsonObject> aiJobResults_;
    std::optional<Reply> calendarRoute(const RecordedRequest& r, const QString& path);
    std::optional<Reply> chatRoute(const RecordedRequest& r, const QString& path);
    QHash<QString, int> chatJobsLeft_;
    QHash<QString, QJsonObject> chatJobResults_;
    int chatJobs_ = 0;
    std::optional<Reply> contactsRoute(const RecordedRequest& r, const QString& path);
    // A new entry goes where the book's name order puts it.
    void insertContactInOrder(const QJsonObject& entry);
    // Adds or updates entries by key; (added, updated).
    std::pair<int, int> mergeContacts(const QList<QJsonObject>& entries);
    int nextEventId_ = 100;
    int sends_ = 0;
    int draftSaves_ = 0;
    Reply handle(const RecordedRequest& r);
    Reply act(const QString& op, const QList<qint64>& uids, const QString& folder, const QString& dest = {});
    Reply messages(const RecordedRequest& r) const;
    Reply me() const;
    QJsonObject counts() const;
    QJsonArray foldersOf(const QString& account) const;
    QJsonObject quotaNow() const;

    QSet<QString> tickets_;
    QSet<QByteArray> tokens_;
    QStringList deviceIds_;
    int ticketsIssued_ = 0;
    int exchanges_ = 0;
    int nextToken_ = 1;
    int refuse_ = 0;
    QString refuseWord_;
    QJsonObject meBase_;
    QJsonObject brand_;
    bool pushEnabled_ = true;
    QStringList accounts_;
    QHash<QString, QString> displayNames_;
    QHash<QString, QJsonArray> folders_;
    QList<Mail> mails_;
    QJsonArray palette_;
    QJsonObject quota_;
    QJsonObject settings_;
    QString active_;
    FakeHttpServer* server_ = nullptr;
    std::optional<Reply> nextStream_;
    int failActions_ = 0;
    int failStatus_ = 500;
    int avatarRequests_ = 0;
    int aiRequests_ = 0;
    qint64 nextUid_ = 900000;
};

}  // namespace quilta::test
