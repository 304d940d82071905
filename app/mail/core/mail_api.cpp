/*
 * Translates typed calls into requests on the mail client and its JSON replies into the module's
 * records. Reads go through get() or getCached(), JSON writes through postJson(), and the two
 * multipart uploads build their form themselves. AI and chat calls may be answered with a job id
 * instead of a result; jobWait() then polls until the job is done, abandoned or out of time.
 * Errors of the client pass through to whoever awaits. The methods are coroutines on this object,
 * so it must outlive the tasks it hands out.
 */
#include "mail/core/mail_api.h"

#include "core/base/clock.h"
#include "mail/core/app_state.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

namespace lettra {

namespace {

using OJ = quilta::OrderedJsonObject;

// Reads an object of numbers. A key with an unusable value stays in the result with 0, so callers
// can't tell it from a real zero.
QMap<QString, qint64> mailIntCounts(const QJsonValue& v) {
    QMap<QString, qint64> out;
    const QJsonObject o = rd::nested(v);
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue x = it.value();
        // True when the number survives the trip through qint64: 12 gives 12, while 2.5 and the
        // string "7" both give 0.
        const bool integral = x.isDouble() && x.toDouble() == double(qint64(x.toDouble()));
        out.insert(it.key(), integral ? qint64(x.toDouble()) : 0);
    }
    return out;
}

// Shared by the list replies: T needs a static fromJson(QJsonObject), and the records keep the
// order in which rd::objects yields them.
template <class T>
QList<T> mailRecords(const QJsonValue& v) {
    QList<T> out;
    for (const QJsonObject& o : rd::objects(v)) out.append(T::fromJson(o));
    return out;
}

// Waits `ms` on the process-wide clock.
QCoro::Task<void> mailClockSleep(qint64 ms) {
    // The signal source lives in this coroutine's frame. If the waiting task is destroyed first,
    // the guard turns null and a late timer callback emits nothing instead of reaching a dead
    // object.
    MailFlight flight;
    QPointer<MailFlight> guard(&flight);
    auto timer = quilta::Clock::I().startTimer(ms, [guard] {
        if (guard) emit guard->finished();
    });
    // The timer's handle is a local, so it stays held until the signal has resumed this coroutine.
    co_await qCoro(&flight, &MailFlight::finished);
}

}  // namespace

MessagesPage MessagesPage::fromJson(const QJsonObject& j, bool stale) {
    MessagesPage p;
    p.rows = mailRecords<MailRow>(j.value(QStringLiteral("messages")));
    for (const char* key : {"page", "size", "folderTotal"}) rd::strictInt(j.value(QLatin1String(key)));
    // A reply without a usable total counts as 0, even when it carries rows.
    p.total = rd::strictInt(j.value(QStringLiteral("total"))).value_or(0);
    p.counts = mailIntCounts(j.value(QStringLiteral("counts")));
    // Comes from the caller and not from the JSON: it tells whether the client's cached answer was
    // marked stale.
    p.stale = stale;
    return p;
}

AiResult AiResult::fromJson(const QJsonObject& j) {
    AiResult r;
    const QJsonValue ok = j.value(QStringLiteral("ok"));
    // Failure has to be stated: just a boolean false clears the flag. A missing "ok", a null or
    // the string "false" all leave the result ok.
    r.ok = !(ok.isBool() && !ok.toBool());
    r.text = rd::text(j.value(QStringLiteral("text")));
    r.engine = rd::text(j.value(QStringLiteral("engine")));
    r.error = rd::text(j.value(QStringLiteral("error")));
    return r;
}

// The common way out for JSON bodies. The body is taken by value, so it belongs to the coroutine
// and the caller's copy may go away while the request runs.
QCoro::Task<QJsonObject> MailApi::postJson(QString path, quilta::OrderedJsonObject body) {
    PostOptions options;
    options.json = std::move(body);
    co_return co_await state_.api().post(path, options);
}

QCoro::Task<MessagesPage> MailApi::messages(QString folder, int page, bool fresh, QString tab) {
    MailQuery q{{QStringLiteral("folder"), folder}};
    // The tab goes along for the folder spelled exactly "INBOX"; for another folder it is dropped
    // without notice.
    if (!tab.isEmpty() && folder == QLatin1String("INBOX")) q.append({QStringLiteral("tab"), tab});
    q.append({QStringLiteral("page"), page});
    q.append({QStringLiteral("size"), kPageSize});
    // Sent when wanted and otherwise left out, not sent as 0. Page 1 of INBOX with a tab and fresh
    // set asks for folder, tab, page, size and fresh, in that order.
    if (fresh) q.append({QStringLiteral("fresh"), 1});
    const CachedResult r = co_await state_.api().getCached(QStringLiteral("messages"), q);
    co_return MessagesPage::fromJson(r.data, r.stale);
}

QCoro::Task<QMap<QString, FolderCount>> MailApi::counts() {
    const CachedResult r = co_await state_.api().getCached(QStringLiteral("counts"));
    QMap<QString, FolderCount> out;
    const QJsonObject o = r.data.value(QStringLiteral("counts")).toObject();
    // Entries FolderCount::from cannot read are left out, so a missing key means "not known" and
    // not zero.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (auto c = FolderCount::from(it.value())) out.insert(it.key(), *c);
    co_return out;
}

// Uses get() and not getCached(), as do thread() and search(): these results carry no stale mark
// that a caller could check.
QCoro::Task<MailMessage> MailApi::message(qint64 uid, QString folder) {
    GetOptions o;
    o.query = {{QStringLiteral("folder"), folder}};
    const QJsonObject r = co_await state_.api().get(QStringLiteral("message/%1").arg(uid), o);
    co_return MailMessage::fromJson(r);
}

QCoro::Task<QList<MailRow>> MailApi::thread(QString folder, QString subject) {
    GetOptions o;
    o.query = {{QStringLiteral("folder"), folder}, {QStringLiteral("subject"), subject}};
    const QJsonObject r = co_await state_.api().get(QStringLiteral("thread"), o);
    co_return mailRecords<MailRow>(r.value(QStringLiteral("messages")));
}

QCoro::Task<QList<MailRow>> MailApi::search(QString q, QString folder) {
    GetOptions o;
    o.query = {{QStringLiteral("q"), q}, {QStringLiteral("folder"), folder}};
    const QJsonObject r = co_await state_.api().get(QStringLiteral("search"), o);
    co_return mailRecords<MailRow>(r.value(QStringLiteral("messages")));
}

QCoro::Task<FoldersResult> MailApi::folders() {
    // The cached answer's stale mark isn't passed on here, nor by counts(), allContacts() and
    // settings(); messages() is the call that reports it.
    const CachedResult r = co_await state_.api().getCached(QStringLiteral("folders"));
    FoldersResult f;
    f.tags = mailRecords<MailFolder>(r.data.value(QStringLiteral("tags")));
    f.palette = rd::texts(r.data.value(QStringLiteral("palette")));
    co_return f;
}

QCoro::Task<QList<ScheduledSend>> MailApi::scheduled() {
    const QJsonObject r = co_await state_.api().get(QStringLiteral("scheduled"));
    co_return mailRecords<ScheduledSend>(r.value(QStringLiteral("scheduled")));
}

QCoro::Task<QJsonObject> MailApi::quota() { co_return co_await state_.api().get(QStringLiteral("quota")); }

QCoro::Task<QJsonObject> MailApi::action(qint64 uid, QString op, QString folder, QString dest) {
    OJ body{{QStringLiteral("uid"), uid}, {QStringLiteral("op"), op}, {QStringLiteral("folder"), folder}};
    // An empty destination is left out of the body, so operations that need none can omit it.
    if (!dest.isEmpty()) body.insert(QStringLiteral("dest"), dest);
    co_return co_await postJson(QStringLiteral("action"), body);
}

// One request for the whole list, so the uids must all belong to the one folder named. An empty
// list is still sent.
QCoro::Task<QJsonObject> MailApi::bulkAction(QList<qint64> uids, QString op, QString folder) {
    QJsonArray list;
    for (qint64 u : uids) list.append(u);
    OJ body{{QStringLiteral("uids"), list}, {QStringLiteral("op"), op}, {QStringLiteral("folder"), folder}};
    co_return co_await postJson(QStringLiteral("action/bulk"), body);
}

// Recipient, subject and body are always present, even when empty; the copies, the HTML body and
// the draft's uid appear when set. Static, without a request of its own, so the form can be
// examined apart from sending.
quilta::MultipartForm MailApi::sendForm(const OutgoingMail& m, const QList<OutgoingFile>& files) {
    quilta::MultipartForm form;
    form.addField(QStringLiteral("to"), m.to);
    if (!m.cc.isEmpty()) form.addField(QStringLiteral("cc"), m.cc);
    if (!m.bcc.isEmpty()) form.addField(QStringLiteral("bcc"), m.bcc);
    form.addField(QStringLiteral("subject"), m.subject);
    form.addField(QStringLiteral("body"), m.body);
    if (!m.bodyHtml.isEmpty()) form.addField(QStringLiteral("bodyHtml"), m.bodyHtml);
    if (m.draftUid) form.addField(QStringLiteral("draftUid"), QString::number(*m.draftUid));
    for (const OutgoingFile& f : files) {
        // A path wins over bytes: when both are set, the data is ignored. The files share the
        // field name "files", which the form repeats for each one.
        if (!f.filePath.isEmpty()) form.addFile(QStringLiteral("files"), f.filePath, f.fileName, f.contentType);
        else form.addBytes(QStringLiteral("files"), f.data, f.fileName, f.contentType);
    }
    return form;
}

QCoro::Task<QJsonObject> MailApi::send(OutgoingMail mail, QList<OutgoingFile> files, MailProgress onProgress) {
    PostOptions o;
    o.form = sendForm(mail, files);
    o.onSend = onProgress;
    // Sending has its own time limit, since the request carries the attachments with it.
    o.timeoutMs = kSendTimeoutMs;
    co_return co_await state_.api().post(QStringLiteral("send"), o);
}

namespace {
// The body shared by saveDraft() and schedule(). Unlike sendForm() it writes empty fields too, so
// a text the user has cleared reaches the server as empty. The draft's uid isn't included; both
// callers add it when there is one.
quilta::OrderedJsonObject mailDraftBody(const OutgoingMail& m) {
    return {{QStringLiteral("to"), m.to},       {QStringLiteral("cc"), m.cc},
            {QStringLiteral("bcc"), m.bcc},     {QStringLiteral("subject"), m.subject},
            {QStringLiteral("body"), m.body},   {QStringLiteral("bodyHtml"), m.bodyHtml}};
}
}  // namespace

QCoro::Task<std::optional<qint64>> MailApi::saveDraft(OutgoingMail mail) {
    OJ body = mailDraftBody(mail);
    if (mail.draftUid) body.insert(QStringLiteral("draftUid"), *mail.draftUid);
    const QJsonObject r = co_await postJson(QStringLiteral("draft"), body);
    // The uid as the server reports it, which may be absent: callers must handle an empty optional
    // even after a request that didn't throw.
    co_return rd::strictInt(r.value(QStringLiteral("draftUid")));
}

QCoro::Task<QJsonObject> MailApi::schedule(OutgoingMail mail, QDateTime fireAt) {
    OJ body = mailDraftBody(mail);
    // Milliseconds since 1970 in UTC, so the time zone the QDateTime is expressed in makes no
    // difference: 09:00 in Tokyo and 00:00 UTC of the same day send the same number.
    body.insert(QStringLiteral("fireAt"), fireAt.toMSecsSinceEpoch());
    if (mail.draftUid) body.insert(QStringLiteral("draftUid"), *mail.draftUid);
    co_return co_await postJson(QStringLiteral("schedule"), body);
}

QCoro::Task<QJsonObject> MailApi::sendScheduledNow(QString id) {
    const OJ mailBody = OJ{{QStringLiteral("id"), id}};
    co_return co_await postJson(QStringLiteral("scheduled/send-now"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::rescheduleScheduled(QString id, QDateTime when) {
    const OJ mailBody = OJ{{QStringLiteral("id"), id}, {QStringLiteral("fireAt"), when.toMSecsSinceEpoch()}};
    co_return co_await postJson(QStringLiteral("scheduled/reschedule"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::cancelScheduled(QString id) {
    const OJ mailBody = OJ{{QStringLiteral("id"), id}};
    co_return co_await postJson(QStringLiteral("scheduled/cancel"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::share(qint64 uid, QString folder, int ttlHours, QString password) {
    OJ body{{QStringLiteral("uid"), uid}, {QStringLiteral("folder"), folder}, {QStringLiteral("ttlHours"), ttlHours}};
    // An empty password means none: the key is left out and not sent as an empty string.
    if (!password.isEmpty()) body.insert(QStringLiteral("password"), password);
    co_return co_await postJson(QStringLiteral("share"), body);
}

QCoro::Task<QJsonObject> MailApi::createFolder(QString name, QString parent) {
    OJ body{{QStringLiteral("name"), name}};
    if (!parent.isEmpty()) body.insert(QStringLiteral("parent"), parent);
    co_return co_await postJson(QStringLiteral("folders"), body);
}

QCoro::Task<QJsonObject> MailApi::renameFolder(QString path, QString name) {
    const OJ mailBody = OJ{{QStringLiteral("path"), path}, {QStringLiteral("name"), name}};
    co_return co_await postJson(QStringLiteral("folders/rename"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::moveFolder(QString path, std::optional<QString> parent) {
    // "parent" is always in the body, as null when the optional is empty. createFolder() instead
    // drops the key for an empty parent. An optional holding an empty string is sent as "" and is
    // a different request from null.
    OJ body{{QStringLiteral("path"), path}, {QStringLiteral("parent"), parent ? QJsonValue(*parent) : QJsonValue()}};
    co_return co_await postJson(QStringLiteral("folders/move"), body);
}

QCoro::Task<QJsonObject> MailApi::deleteFolder(QString path) {
    const OJ mailBody = OJ{{QStringLiteral("path"), path}};
    co_return co_await postJson(QStringLiteral("folders/delete"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::folderColor(QString path, QString color) {
    const OJ mailBody = OJ{{QStringLiteral("path"), path}, {QStringLiteral("color"), color}};
    co_return co_await postJson(QStringLiteral("folders/color"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::folderOrder(QStringList order) {
    const OJ mailBody = OJ{{QStringLiteral("order"), QJsonArray::fromStringList(order)}};
    co_return co_await postJson(QStringLiteral("folders/order"), mailBody);
}

QCoro::Task<ContactsAll> MailApi::allContacts() {
    const CachedResult r = co_await state_.api().getCached(QStringLiteral("contacts/all"));
    ContactsAll all;
    all.contacts = mailRecords<Contact>(r.data.value(QStringLiteral("contacts")));
    all.counts = mailIntCounts(r.data.value(QStringLiteral("counts")));
    co_return all;
}

QCoro::Task<QList<Contact>> MailApi::contacts(QString q) {
    GetOptions o;
    o.query = {{QStringLiteral("q"), q}};
    const QJsonObject r = co_await state_.api().get(QStringLiteral("contacts"), o);
    co_return mailRecords<Contact>(r.value(QStringLiteral("contacts")));
}

QCoro::Task<Contact> MailApi::saveContact(QJsonObject contact) {
    // A QJsonObject doesn't keep the order in which its keys were inserted. Callers that care
    // about the order of the fields use the overload below, which takes an ordered object and
    // sends it as it is.
    const OJ mailBody = OJ::fromJsonObject(contact);
    const QJsonObject r = co_await postJson(QStringLiteral("contacts/save"), mailBody);
    // The result is built from the server's reply, not from what was sent. A reply without
    // "contact" yields a Contact read from an empty object.
    co_return Contact::fromJson(r.value(QStringLiteral("contact")).toObject());
}

QCoro::Task<Contact> MailApi::saveContact(quilta::OrderedJsonObject contact) {
    const QJsonObject r = co_await postJson(QStringLiteral("contacts/save"), contact);
    co_return Contact::fromJson(r.value(QStringLiteral("contact")).toObject());
}

QCoro::Task<QJsonObject> MailApi::deleteContact(QString email) {
    const OJ mailBody = OJ{{QStringLiteral("email"), email}};
    co_return co_await postJson(QStringLiteral("contacts/delete"), mailBody);
}

// Same pair of overloads as for contacts: this one for plain objects, the next for a fixed field
// order. The event returned is the server's version of it.
QCoro::Task<CalEvent> MailApi::saveEvent(QJsonObject event) {
    const OJ mailBody = OJ::fromJsonObject(event);
    const QJsonObject r = co_await postJson(QStringLiteral("calendar/events"), mailBody);
    co_return CalEvent::fromJson(r.value(QStringLiteral("event")).toObject());
}

QCoro::Task<CalEvent> MailApi::saveEvent(quilta::OrderedJsonObject event) {
    const QJsonObject r = co_await postJson(QStringLiteral("calendar/events"), event);
    co_return CalEvent::fromJson(r.value(QStringLiteral("event")).toObject());
}

QCoro::Task<QJsonObject> MailApi::deleteEvent(QString id) {
    const OJ mailBody = OJ{{QStringLiteral("id"), id}};
    co_return co_await postJson(QStringLiteral("calendar/events/delete"), mailBody);
}

QCoro::Task<Settings> MailApi::settings() {
    const CachedResult r = co_await state_.api().getCached(QStringLiteral("settings"));
    co_return Settings::fromJson(r.data);
}

QCoro::Task<Settings> MailApi::saveSettings(QJsonObject changes) {
    const OJ mailBody = OJ::fromJsonObject(changes);
    const QJsonObject r = co_await postJson(QStringLiteral("settings"), mailBody);
    // Here the reply itself is the settings object, with no wrapping key, just as settings() reads
    // it.
    co_return Settings::fromJson(r);
}

QCoro::Task<Settings> MailApi::saveSettings(quilta::OrderedJsonObject changes) {
    const QJsonObject r = co_await postJson(QStringLiteral("settings"), changes);
    co_return Settings::fromJson(r);
}

QCoro::Task<QJsonObject> MailApi::uploadAvatar(QByteArray jpeg) {
    quilta::MultipartForm avatarForm;
    // The file name and type are fixed, and nothing here converts or checks the picture: the
    // caller must hand over JPEG data.
    avatarForm.addBytes(QStringLiteral("avatar"), jpeg, QStringLiteral("avatar.jpg"), QByteArrayLiteral("image/jpeg"));
    PostOptions avatarPost;
    avatarPost.form = avatarForm;
    const QJsonObject r = co_await state_.api().post(QStringLiteral("avatar"), avatarPost);
    co_return r;
}

QCoro::Task<QJsonObject> MailApi::removeAvatar() {
    const OJ emptyBody;
    const QJsonObject r = co_await postJson(QStringLiteral("avatar/remove"), emptyBody);
    co_return r;
}

QCoro::Task<QList<MailAccount>> MailApi::accounts() {
    const QJsonObject r = co_await state_.api().get(QStringLiteral("accounts"));
    co_return mailRecords<MailAccount>(r.value(QStringLiteral("accounts")));
}

QCoro::Task<QJsonObject> MailApi::addAccount(QString email, QString password, QString imapHost, QString smtpHost) {
    OJ body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    // A host left empty isn't sent, so the request shows that the caller gave none. Either one can
    // be given without the other.
    if (!imapHost.isEmpty()) body.insert(QStringLiteral("imapHost"), imapHost);
    if (!smtpHost.isEmpty()) body.insert(QStringLiteral("smtpHost"), smtpHost);
    co_return co_await postJson(QStringLiteral("accounts/add"), body);
}

QCoro::Task<QJsonObject> MailApi::switchAccount(QString email) {
    const OJ mailBody = OJ{{QStringLiteral("email"), email}};
    co_return co_await postJson(QStringLiteral("accounts/switch"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::removeMailbox(QString email) {
    const OJ mailBody = OJ{{QStringLiteral("email"), email}};
    co_return co_await postJson(QStringLiteral("accounts/remove"), mailBody);
}

QCoro::Task<QList<DeviceSession>> MailApi::devices() {
    const QJsonObject r = co_await state_.api().get(QStringLiteral("auth/devices"));
    co_return mailRecords<DeviceSession>(r.value(QStringLiteral("devices")));
}

QCoro::Task<QJsonObject> MailApi::revokeDevice(QString id) {
    const OJ mailBody;
    // The id comes from the server: encoded, so that it stays one segment of the path.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(id));
    co_return co_await postJson(QStringLiteral("auth/devices/") + segment + QStringLiteral("/revoke"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::changePassword(QString current, QString next) {
    const OJ mailBody = OJ{{QStringLiteral("currentPassword"), current}, {QStringLiteral("newPassword"), next}};
    co_return co_await postJson(QStringLiteral("password/change"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::deleteAccount(QString reason) {
    const OJ mailBody = OJ{{QStringLiteral("reason"), reason}};
    co_return co_await postJson(QStringLiteral("account/delete"), mailBody);
}

QCoro::Task<QJsonObject> MailApi::backupPreview() {
    GetOptions o;
    // Three minutes, in place of the client's default limit.
    o.timeoutMs = 180000;
    co_return co_await state_.api().get(QStringLiteral("backup/preview"), o);
}

QString MailApi::jobSegment(const QString& jobId) {
    // One path segment whatever the server put in the id: "/", "?", "#" and "%" are escaped. A
    // dot segment ("." or "..") cannot be one: URLs resolve it away even when escaped.
    const QByteArray seg = QUrl::toPercentEncoding(jobId);
    // Percent-encoding leaves dots as they are, so counting them finds ids made of dots alone.
    // "a/b" becomes "a%2Fb" and "v1.2" stays as it is, while "." and ".." return empty, which
    // jobWait() treats as an error.
    if (seg.isEmpty() || seg.count('.') == seg.size()) return {};
    return QString::fromLatin1(seg);
}

// Turns a first reply into a final one. `first` without a job id is already the answer and is
// returned at once; otherwise the job is polled, one request at a time. `jobPath` must end in a
// slash because the id is appended directly. An empty `wanted` means nobody cancels, and an error
// from a poll ends the wait.
QCoro::Task<QJsonObject> MailApi::jobWait(QJsonObject first, QString jobPath, std::function<bool()> wanted) {
    const QString jobId = rd::text(first.value(QStringLiteral("jobId")));
    if (jobId.isEmpty()) co_return first;
    const QString segment = jobSegment(jobId);
    // An empty id has returned above, so this is an id consisting of dots.
    if (segment.isEmpty()) throw ApiError(502, QStringLiteral("bad_job"));
    const QString jobUrlPath = jobPath + segment;
    const qint64 deadline = quilta::Clock::I().nowMs() + kJobDeadlineMs;
    for (;;) {
        // Tested before the pause and not after it, so the last request can still start up to one
        // poll interval past the deadline.
        if (quilta::Clock::I().nowMs() >= deadline) throw ApiError(0, QStringLiteral("ai_timeout"));
        // The pause comes before the first request too, as the job has only just been accepted.
        co_await mailClockSleep(kJobPollMs);
        // Whoever waits may have gone meanwhile: no further request then.
        if (wanted && !wanted()) throw ApiError(0, QStringLiteral("cancelled"));
        const QJsonObject r = co_await state_.api().get(jobUrlPath);
        const QJsonValue pending = r.value(QStringLiteral("pending"));
        // Goes on just for a boolean true. A reply without "pending", or with another type there,
        // counts as the result.
        if (!(pending.isBool() && pending.toBool())) co_return r;
    }
}

QCoro::Task<AiResult> MailApi::ai(QString action, QString thread, QString instruction, QString target, QJsonArray refs) {
    OJ body{{QStringLiteral("action"), action}, {QStringLiteral("thread"), thread}};
    if (!instruction.isEmpty()) body.insert(QStringLiteral("instruction"), instruction);
    if (!target.isEmpty()) body.insert(QStringLiteral("target"), target);
    if (!refs.isEmpty()) body.insert(QStringLiteral("refs"), refs);
    const QJsonObject first = co_await postJson(QStringLiteral("ai"), body);
    // No `wanted` is passed, so once started this runs until the answer, an error or the deadline.
    const QJsonObject last = co_await jobWait(first, QStringLiteral("ai/job/"));
    co_return AiResult::fromJson(last);
}

QCoro::Task<QJsonObject> MailApi::chat(QJsonArray messages, std::function<bool()> wanted) {
    const OJ mailBody{{QStringLiteral("messages"), messages}};
    const QJsonObject first = co_await postJson(QStringLiteral("chat"), mailBody);
    // Needed besides the check in jobWait(): when the first reply is already the answer, jobWait()
    // returns it without asking, and it would reach a caller who has left.
    if (wanted && !wanted()) throw ApiError(0, QStringLiteral("cancelled"));
    co_return co_await jobWait(first, QStringLiteral("chat/job/"), std::move(wanted));
}

// Shared by downloadAttachment() and the fetching of inline pictures, so both address a part in
// the same way. The flags are added as 1 when on and left out when off.
MailQuery MailApi::attachmentQuery(const MailAttachment& a, const QString& folder, bool inlineView, bool ack) {
    MailQuery q{{QStringLiteral("folder"), folder}, {QStringLiteral("part"), a.part}, {QStringLiteral("filename"), a.filename}};
    if (inlineView) q.append({QStringLiteral("inline"), 1});
    if (ack) q.append({QStringLiteral("ack"), 1});
    return q;
}

QCoro::Task<void> MailApi::downloadAttachment(qint64 uid, MailAttachment attachment, QString folder, QString savePath,
                                              bool ack, MailProgress onProgress) {
    // Asks for the part without the inline flag. The attachment, folder and path are taken by
    // value, so they last as long as the download does.
    const MailQuery q = attachmentQuery(attachment, folder, false, ack);
    co_await state_.api().download(QStringLiteral("attachment/%1").arg(uid), savePath, q, onProgress);
}

}  // namespace lettra
