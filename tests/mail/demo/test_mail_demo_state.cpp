// The demo mailbox keeps what the app does, as a mail server would: an opened mail is read (in
// its row, the folder counts and the tag counts), a sent mail keeps its files, a sent or
// scheduled draft leaves Drafts, the quota agrees with the plan, and a new contact takes its
// place in the book's order.
#include "demo_mail.h"
#include "mail/core/mail_api.h"
#include "mail/core/saas.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

void loadDemoMailbox(MailTestEnv& env) {
    QFile file(QStringLiteral(QUILTA_DEMO_MAIL_JSON));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(file.readAll()).object();
    quilta::devserver::shapeDemoAccounts(doc, false);
    env.backend.load(doc);
    quilta::devserver::installDemoStorage(env.backend);
    quilta::devserver::installDemoContacts(env.backend);
    runTask(env.state().startEmbedded(&env.host));
    QVERIFY(env.state().isRunning());
}

std::optional<MailRow> rowIn(const QList<MailRow>& rows, qint64 uid) {
    for (const MailRow& r : rows)
        if (r.uid == uid) return r;
    return std::nullopt;
}

std::optional<MailFolder> tagOf(const FoldersResult& folders, const QString& path) {
    for (const MailFolder& f : folders.tags)
        if (f.path == path) return f;
    return std::nullopt;
}

}  // namespace

class MailDemoStateTest : public QObject {
    Q_OBJECT
private slots:
    // Opening a mail marks it read on the server: its row, the inbox count and a tag's count follow.
    void openedMailIsRead() {
        MailTestEnv env;
        loadDemoMailbox(env);
        MailApi api(env.state());
        const MessagesPage first = runTask(api.messages(QStringLiteral("INBOX"), 1, true, QStringLiteral("primary")));
        std::optional<MailRow> unread;
        for (const MailRow& r : first.rows)
            if (r.unread) {
                unread = r;
                break;
            }
        QVERIFY(unread);
        const qint64 inboxBefore = runTask(api.counts()).value(QStringLiteral("INBOX")).unread;
        runTask(api.message(unread->uid));
        const MessagesPage again = runTask(api.messages(QStringLiteral("INBOX"), 1, true, QStringLiteral("primary")));
        QVERIFY(rowIn(again.rows, unread->uid));
        QVERIFY(!rowIn(again.rows, unread->uid)->unread);
        QCOMPARE(runTask(api.counts()).value(QStringLiteral("INBOX")).unread, inboxBefore - 1);

        // A tag's counts are the counts of its mails as they are now.
        const QString asia = QStringLiteral("INBOX.Clients.Asia");
        const std::optional<MailFolder> tag = tagOf(runTask(api.folders()), asia);
        QVERIFY(tag);
        QCOMPARE(tag->count, qint64(env.backend.mailsIn(asia).size()));
        const MessagesPage asiaRows = runTask(api.messages(asia, 1, true));
        QVERIFY(!asiaRows.rows.isEmpty());
        const MailRow one = asiaRows.rows.first();
        // Marked unread, then opened: the tag's unread count follows both.
        runTask(api.action(one.uid, QStringLiteral("unread"), asia));
        const qint64 tagUnread = tagOf(runTask(api.folders()), asia)->unread;
        QVERIFY(tagUnread >= 1);
        runTask(api.message(one.uid, asia));
        QCOMPARE(tagOf(runTask(api.folders()), asia)->unread, tagUnread - 1);
        // Moved away, the mail leaves the tag's count.
        runTask(api.action(one.uid, QStringLiteral("archive"), asia));
        QCOMPARE(tagOf(runTask(api.folders()), asia)->count, tag->count - 1);
    }

    // A sent draft leaves Drafts and the sent mail keeps its file; a scheduled draft leaves Drafts.
    void draftsAndSentFiles() {
        MailTestEnv env;
        loadDemoMailbox(env);
        MailApi api(env.state());
        const int draftsBefore = int(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size());
        OutgoingMail mail;
        mail.to = QStringLiteral("akira.sato@harbourline.example");
        mail.subject = QStringLiteral("Berth plan for Friday");
        mail.body = QStringLiteral("The plan is attached.");
        const std::optional<qint64> draft = runTask(api.saveDraft(mail));
        QVERIFY(draft);
        QCOMPARE(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size(), draftsBefore + 1);
        mail.draftUid = draft;
        OutgoingFile file;
        file.fileName = QStringLiteral("berth-plan.csv");
        file.data = QByteArrayLiteral("quay,vessel\n4,Aurora\n");
        file.contentType = "text/csv";
        runTask(api.send(mail, {file}));
        QCOMPARE(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size(), draftsBefore);

        const MessagesPage sent = runTask(api.messages(QStringLiteral("INBOX.Sent"), 1, true));
        std::optional<MailRow> row;
        for (const MailRow& r : sent.rows)
            if (r.subject == mail.subject) row = r;
        QVERIFY(row);
        QVERIFY(row->hasAttachments);
        const MailMessage message = runTask(api.message(row->uid, QStringLiteral("INBOX.Sent")));
        QCOMPARE(message.attachments.size(), 1);
        QCOMPARE(message.attachments.first().filename, file.fileName);
        QCOMPARE(message.attachments.first().size, qint64(file.data.size()));
        const QString saved = env.dir.filePath(QStringLiteral("plan.csv"));
        runTask(api.downloadAttachment(row->uid, message.attachments.first(), QStringLiteral("INBOX.Sent"), saved));
        QFile back(saved);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), file.data);

        OutgoingMail later;
        later.to = mail.to;
        later.subject = QStringLiteral("Monday's manifests");
        later.draftUid = runTask(api.saveDraft(later));
        QVERIFY(later.draftUid);
        runTask(api.schedule(later, QDateTime::currentDateTimeUtc().addDays(1)));
        QCOMPARE(env.backend.mailsIn(QStringLiteral("INBOX.Drafts")).size(), draftsBefore);
        bool listed = false;
        for (const ScheduledSend& s : runTask(api.scheduled())) listed |= s.subject == later.subject;
        QVERIFY(listed);
    }

    // "quota" and the plan's "saas/me" tell the same storage.
    void quotaAgreesWithPlan() {
        MailTestEnv env;
        loadDemoMailbox(env);
        MailApi api(env.state());
        const QJsonObject quota = runTask(api.quota()).value(QStringLiteral("quota")).toObject();
        const QJsonObject plan = runTask(saasMailboxInfo()).value(QStringLiteral("quota")).toObject();
        QVERIFY(plan.value(QStringLiteral("used")).toDouble() > 0);
        QCOMPARE(quota.value(QStringLiteral("used")).toDouble(), plan.value(QStringLiteral("used")).toDouble());
        QCOMPARE(quota.value(QStringLiteral("limit")).toDouble(), plan.value(QStringLiteral("limit")).toDouble());
        QCOMPARE(quota.value(QStringLiteral("pct")).toInt(), plan.value(QStringLiteral("pct")).toInt());
    }

    // A new contact is filed by name, not appended at the end.
    void newContactInOrder() {
        MailTestEnv env;
        loadDemoMailbox(env);
        MailApi api(env.state());
        const int before = int(env.backend.contacts.size());
        runTask(api.saveContact(QJsonObject{{QStringLiteral("email"), QStringLiteral("carla.mendes@vareno.example")},
                                            {QStringLiteral("name"), QStringLiteral("Carla Mendes")}}));
        QCOMPARE(env.backend.contacts.size(), before + 1);
        int at = -1;
        for (int i = 0; i < env.backend.contacts.size(); ++i)
            if (env.backend.contacts.at(i).value(QStringLiteral("email")).toString() == QLatin1String("carla.mendes@vareno.example")) at = i;
        QVERIFY(at >= 0 && at < before);
        const QString next = env.backend.contacts.at(at + 1).value(QStringLiteral("name")).toString();
        QVERIFY2(QString::compare(next, QStringLiteral("Carla Mendes"), Qt::CaseInsensitive) > 0, qPrintable(next));
    }
};

QUILTA_TEST(MailDemoStateTest)
#include "test_mail_demo_state.moc"
