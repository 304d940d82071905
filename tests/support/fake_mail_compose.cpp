// The mail server's writing routes: send, draft, schedule and the address book look-ups.
#include "support/fake_mail_backend.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>

namespace quilta::test {

// Limited to the active account and kept in the order of mails_, so a later save comes after
// earlier ones.
QList<FakeMailBackend::Mail> FakeMailBackend::mailsIn(const QString& folder) const {
    QList<Mail> out;
    for (const Mail& m : mails_)
        if (m.account == active_ && m.folder == folder) out.append(m);
    return out;
}

// Works on mails_ for the active account: sending and saving a draft build a Mail whose row is the
// JSON form of the same message, and sending or scheduling a draft takes it out of INBOX.Drafts.
// Unhandled paths and methods return nullopt.
std::optional<Reply> FakeMailBackend::composeRoute(const RecordedRequest& r, const QString& path) {
    const bool isGet = r.method == "GET";
    if (path == QLatin1String("send") && !isGet) {
        // Refused before sends_ goes up, so a refused send is neither counted nor stored, and its
        // draft stays. Only "read_only_mailbox" answers 403; other codes answer 400.
        if (refuseSendWith) {
            const int status = *refuseSendWith == QLatin1String("read_only_mailbox") ? 403 : 400;
            return Reply::error(status, *refuseSendWith);
        }
        ++sends_;
        // Read from form fields, unlike the draft and schedule branches, which read JSON; the
        // attachments arrive beside them in r.files.
        const QString to = r.formValue(QStringLiteral("to"));
        const QString subject = r.formValue(QStringLiteral("subject"));
        const QString body = r.formValue(QStringLiteral("body"));
        Mail mail;
        mail.uid = ++nextUid_;
        mail.account = active_;
        mail.folder = QStringLiteral("INBOX.Sent");
        mail.text = body;
        mail.html = r.formValue(QStringLiteral("bodyHtml"));
        QJsonObject row = makeRow(mail.uid, subject, displayNames_.value(active_), active_,
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate), false);
        row.insert(QStringLiteral("folder"), mail.folder);
        row.insert(QStringLiteral("toAddr"), to);
        row.insert(QStringLiteral("to"), to);
        row.insert(QStringLiteral("hasAttachments"), !r.files.isEmpty());
        // The sent files stay with the mail as its parts (2, 3, …), as a mail server keeps them.
        QJsonArray parts;
        for (int i = 0; i < r.files.size(); ++i) {
            const RecordedFile& f = r.files.at(i);
            // Two files become parts "2" and "3".
            const QString part = QString::number(i + 2);
            parts.append(QJsonObject{{QStringLiteral("part"), part},
                                     {QStringLiteral("filename"), f.fileName},
                                     {QStringLiteral("size"), f.data.size()},
                                     {QStringLiteral("mimeType"), QString::fromLatin1(f.contentType.isEmpty() ? QByteArray("application/octet-stream") : f.contentType)}});
            // The key joins uid and part, so the first file of mail 41 is under "41|2". A look-up
            // must build the same string.
            attachmentBytes.insert(QString::number(mail.uid) + QLatin1Char('|') + part, f.data);
        }
        if (!parts.isEmpty()) row.insert(QStringLiteral("attachments"), parts);
        mail.row = row;
        // With savedToSent off the mail isn't kept, yet the send still succeeds, clears its draft,
        // runs onSent and reports the flag to the client.
        if (savedToSent) mails_.append(mail);
        // A sent draft leaves Drafts.
        const qint64 draft = r.formValue(QStringLiteral("draftUid")).toLongLong();
        // A missing or non-numeric draftUid converts to 0, which means there is no draft to
        // remove.
        if (draft > 0)
            mails_.removeIf([&](const Mail& m) { return m.account == active_ && m.folder == QLatin1String("INBOX.Drafts") && m.uid == draft; });
        // Called last, so a callback that looks at the folders already finds the sent mail in
        // place and the draft gone.
        if (onSent) onSent(to, subject, body);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("savedToSent"), savedToSent}});
    }
    if (path == QLatin1String("draft") && !isGet) {
        ++draftSaves_;
        const QJsonObject body = r.json.toObject();
        // Zero, whether sent or from a missing field, means a new draft.
        qint64 uid = body.value(QStringLiteral("draftUid")).toInteger();
        // A save replaces the draft instead of editing it: the old copy is dropped and a new one
        // with the same uid goes to the end. Fields the body leaves out therefore become empty.
        // This must run before a new uid is drawn below, while uid still says which draft the
        // client meant.
        mails_.removeIf([&](const Mail& m) { return uid > 0 && m.account == active_ && m.folder == QLatin1String("INBOX.Drafts") && m.uid == uid; });
        if (uid <= 0) uid = ++nextUid_;
        Mail mail;
        mail.uid = uid;
        mail.account = active_;
        mail.folder = QStringLiteral("INBOX.Drafts");
        mail.text = body.value(QStringLiteral("body")).toString();
        mail.html = body.value(QStringLiteral("bodyHtml")).toString();
        QJsonObject row = makeRow(uid, body.value(QStringLiteral("subject")).toString(), displayNames_.value(active_), active_,
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate), false);
        row.insert(QStringLiteral("folder"), mail.folder);
        for (const char* key : {"to", "cc", "bcc"}) row.insert(QString::fromLatin1(key), body.value(QString::fromLatin1(key)).toString());
        row.insert(QStringLiteral("toAddr"), body.value(QStringLiteral("to")).toString());
        mail.row = row;
        mails_.append(mail);
        Reply reply = Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("draftUid"), uid}});
        // Only the reply is delayed; the draft is already stored by then.
        if (draftDelayMs > 0) reply.after(draftDelayMs);
        return reply;
    }
    if (path == QLatin1String("schedule") && !isGet) {
        // Appended first because the id below comes from the list's size: the first request gets
        // "s1", the second "s2".
        scheduledRequests.append(r.json.toObject());
        // A scheduled draft leaves Drafts: the mail now waits in the scheduled list.
        const qint64 draft = r.json.toObject().value(QStringLiteral("draftUid")).toInteger();
        if (draft > 0)
            mails_.removeIf([&](const Mail& m) { return m.account == active_ && m.folder == QLatin1String("INBOX.Drafts") && m.uid == draft; });
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), QStringLiteral("s%1").arg(scheduledRequests.size())}});
    }
    if (path == QLatin1String("contacts") && isGet) {
        const QString q = r.queryValue(QStringLiteral("q")).trimmed().toLower();
        QJsonArray out;
        for (const QJsonObject& c : std::as_const(contacts)) {
            const QString email = c.value(QStringLiteral("email")).toString().toLower();
            const QString name = c.value(QStringLiteral("name")).toString().toLower();
            // A substring match in either field, with both sides in lower case; an empty query
            // returns the whole address book.
            if (q.isEmpty() || email.contains(q) || name.contains(q)) out.append(c);
        }
        return Reply::json(QJsonObject{{QStringLiteral("contacts"), out}});
    }
    if (path == QLatin1String("contacts/save") && !isGet) {
        QJsonObject c = r.json.toObject();
        c.insert(QStringLiteral("saved"), true);
        const QString email = c.value(QStringLiteral("email")).toString().toLower();
        // Removes the entry with the same address, whatever its case, so that saving again
        // replaces it. The new object is stored as sent, with nothing carried over from the old
        // one.
        contacts.removeIf([&](const QJsonObject& o) { return o.value(QStringLiteral("email")).toString().toLower() == email; });
        insertContactInOrder(c);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("contact"), c}});
    }
    return std::nullopt;
}

}  // namespace quilta::test
