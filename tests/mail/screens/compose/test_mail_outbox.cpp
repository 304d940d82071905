// Mails on their way survive the end of a run: Send keeps the mail with copies of its files
// before the undo bar shows; the next start lets the undo window run out and sends it, or keeps
// a cut-off or failed send whole in Drafts with a "not sent" notice; the strip above the list
// shows the mail as sending until the server confirms. Against the fake mail server on a
// hand-driven clock; a run's end is the jobs and the session dropped without any goodbye.
#include "mail/core/mail_outbox.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/mail_home_env.h"
#include "mail/screens/compose/compose_state.h"
#include "mail/screens/compose/outbox_strip.h"
#include "mail/screens/compose/send_job.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QtTest/QtTest>

using namespace lettra;
using quilta::test::MailHomeEnv;
using quilta::test::RecordedRequest;
using quilta::test::waitUntil;

namespace {

const QByteArray kPdf("%PDF-1.4 the plan, page 1");

struct OutboxEnv : MailHomeEnv {
    quilta::ManualClock* clock = nullptr;
    QList<ComposeParams> opened;
    QString pdfPath;

    OutboxEnv() {
        loadMailbox(inboxRows(1));
        start();
        clock = &useManualClock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toMSecsSinceEpoch());
        ComposeState::opener() = [this](const ComposeParams& p) { opened.append(p); };
        ComposeState::messageBarAvailable() = true;
        QDir().mkpath(dir.filePath(QStringLiteral("picked")));
        pdfPath = dir.filePath(QStringLiteral("picked/plan.pdf"));
        QFile f(pdfPath);
        if (f.open(QIODevice::WriteOnly)) f.write(kPdf);
    }
    ~OutboxEnv() {
        ComposeState::opener() = {};
        for (SendJob* j : SendJob::running()) delete j;
        MailMessageBar::I().resetForTest();
        quilta::Clock::setForTest(nullptr);
    }

    // Compose "Plan" to bo@x.test with the PDF and press Send; the page closes.
    void sendPlan(ComposeParams params = {}) {
        auto* st = new ComposeState(state(), params);
        if (!params.to) st->to().setInput(QStringLiteral("bo@x.test"));
        if (!params.subject) st->setSubject(QStringLiteral("Plan"));
        if (!params.html) st->body().setValue(QStringLiteral("See the file"), 12, 12);
        if (params.attachments.isEmpty()) st->addAttachment(QStringLiteral("plan.pdf"), kPdf.size(), pdfPath);
        QVERIFY(st->send());
        delete st;
    }

    // The process ends without warning (the picked file went with its temporary folder), `downMs`
    // pass, and the app starts again: a fresh session and a fresh message bar.
    void restartAfter(qint64 downMs) {
        for (SendJob* j : SendJob::running()) delete j;
        MailMessageBar::I().resetForTest();
        QFile::remove(pdfPath);
        newRun();
        clock->advance(downMs);
        start();
        SendJob::resumeOutbox(state());
    }

    QString barText() const {
        const auto& b = MailMessageBar::I().current();
        return b ? b->text : QString();
    }
    RecordedRequest lastSend() const { return mailCalls(QStringLiteral("send")).last(); }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class MailOutboxTest : public QObject {
    Q_OBJECT
private slots:
    void keptBeforeTheUndoBarShows() {
        OutboxEnv env;
        env.sendPlan();
        const QList<MailOutboxEntry> kept = MailOutbox::I().entries();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().state, MailOutboxEntry::State::waiting);
        QCOMPARE(kept.first().mail.subject, QStringLiteral("Plan"));
        QCOMPARE(kept.first().files.size(), 1);
        QCOMPARE(kept.first().files.first().name, QStringLiteral("plan.pdf"));
        // A copy of its own, inside the outbox, not the picked file.
        QVERIFY(kept.first().files.first().path != env.pdfPath);
        QCOMPARE(fileBytes(kept.first().files.first().path), kPdf);
        QCOMPARE(QFileInfo(kept.first().files.first().path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QCOMPARE(env.barText(), L::t(QStringLiteral("kit_sending_undo"), {{QStringLiteral("n"), QStringLiteral("5")}}));
        // Undo: the composer gets the picked file back and nothing stays kept.
        MailMessageBar::I().takeAction();
        QCOMPARE(env.opened.size(), 1);
        QCOMPARE(env.opened.first().attachments.first().path, env.pdfPath);
        QVERIFY(!env.opened.first().outboxId);
        QVERIFY(MailOutbox::I().entries().isEmpty());
    }

    void killedInsideTheUndoWindowIsSentAfterTheRestart_data() {
        QTest::addColumn<qint64>("downMs");
        QTest::addColumn<qint64>("leftMs");
        // Killed 1 s after Send and started again at once: the 5 s left run out, then it goes.
        QTest::newRow("window left") << qint64(0) << qint64(5000);
        // Started again a minute later: the window ran out meanwhile, it goes at once.
        QTest::newRow("window ran out") << qint64(60000) << qint64(0);
    }
    void killedInsideTheUndoWindowIsSentAfterTheRestart() {
        QFETCH(qint64, downMs);
        QFETCH(qint64, leftMs);
        OutboxEnv env;
        env.sendPlan();
        env.clock->advance(1000);
        env.restartAfter(downMs);
        if (leftMs > 0) {
            // The undo bar is back for what is left, and Undo still works there.
            QCOMPARE(env.barText(), L::t(QStringLiteral("kit_sending_undo"), {{QStringLiteral("n"), QStringLiteral("4")}}));
            env.clock->advance(leftMs - 1);
            // Delivery starts at once when its timer fires: a job still waiting has sent nothing.
            QCOMPARE(SendJob::running().size(), 1);
            QVERIFY(!SendJob::running().first()->delivering());
            QCOMPARE(env.backend.sends(), 0);
            env.clock->advance(1);
        }
        QVERIFY(waitUntil([&] { return env.backend.sends() == 1; }, 5000));
        const RecordedRequest sent = env.lastSend();
        QCOMPARE(sent.formValue(QStringLiteral("to")), QStringLiteral("bo@x.test"));
        QCOMPARE(sent.formValue(QStringLiteral("subject")), QStringLiteral("Plan"));
        QCOMPARE(sent.files.size(), 1);
        QCOMPARE(sent.files.first().fileName, QStringLiteral("plan.pdf"));
        QCOMPARE(sent.files.first().data, kPdf);
        QVERIFY(waitUntil([&] { return MailOutbox::I().entries().isEmpty(); }, 5000));
        QVERIFY(waitUntil([&] { return env.barText() == L::t(QStringLiteral("toast_sent")); }, 5000));
        // A second start sends nothing again.
        env.restartAfter(0);
        // Nothing kept, so no job was taken up that could send.
        QVERIFY(SendJob::running().isEmpty());
        QCOMPARE(env.backend.sends(), 1);
    }

    void cutOffOrFailedSendStaysWholeInDrafts_data() {
        QTest::addColumn<bool>("refused");
        // Killed during the upload: the server may have it, so it is kept, never sent twice.
        QTest::newRow("cut off") << false;
        QTest::newRow("refused") << true;
    }
    void cutOffOrFailedSendStaysWholeInDrafts() {
        QFETCH(bool, refused);
        OutboxEnv env;
        if (refused) env.backend.refuseSendWith = QStringLiteral("attachment_too_large");
        env.sendPlan();
        const QString id = MailOutbox::I().entries().first().id;
        if (refused) {
            env.clock->advance(SendJob::kDeliverAfterMs);
            QVERIFY(waitUntil([&] { return MailOutbox::I().entry(id)->state == MailOutboxEntry::State::failed; }, 5000));
        } else {
            MailOutbox::I().setState(id, MailOutboxEntry::State::delivering);
        }
        env.backend.refuseSendWith.reset();
        env.restartAfter(60000);
        // Said plainly, with the way back to the mail; Sent does not have it, so it is not sent.
        const QString notice = L::t(QStringLiteral("kit_not_sent"), {{QStringLiteral("s"), QStringLiteral("Plan")}});
        QVERIFY(waitUntil([&] { return env.barText() == notice; }, 5000));
        QCOMPARE(env.backend.sends(), 0);
        QCOMPARE(MailOutbox::I().entry(id)->state, MailOutboxEntry::State::failed);
        QCOMPARE(MailMessageBar::I().current()->actionLabel, L::t(QStringLiteral("kit_open_again")));
        // Shown once per run.
        SendJob::resumeOutbox(env.state());
        QCOMPARE(MailMessageBar::I().queued(), 0);

        // In Drafts (and Sent) it shows as not sent; the inbox keeps its list to itself.
        OutboxStrip strip;
        QCOMPARE(strip.rowTexts(), QStringList());
        strip.setFolder(QStringLiteral("INBOX.Drafts"));
        QCOMPARE(strip.rowTexts(), QStringList{QStringLiteral("Plan · ") + L::t(QStringLiteral("kit_outbox_failed"))});
        strip.setFolder(QStringLiteral("INBOX.Sent"));
        QCOMPARE(strip.rowTexts().size(), 1);
        // Opened from the strip, the mail takes its notice with it.
        strip.openRow(0);
        QCOMPARE(env.opened.size(), 1);
        QCOMPARE(env.barText(), QString());
        env.opened.clear();
        SendJob::showNotSent(*MailOutbox::I().entry(id));
        QCOMPARE(env.barText(), notice);

        // Open: the whole mail, its file from the outbox.
        MailMessageBar::I().takeAction();
        QCOMPARE(env.opened.size(), 1);
        const ComposeParams again = env.opened.first();
        QCOMPARE(*again.to, QStringLiteral("bo@x.test"));
        QCOMPARE(*again.subject, QStringLiteral("Plan"));
        QCOMPARE(again.outboxId, std::optional<QString>(id));
        QCOMPARE(again.attachments.size(), 1);
        QCOMPARE(fileBytes(again.attachments.first().path), kPdf);

        // Undo of the send from there keeps it; the send that goes replaces it.
        env.sendPlan(again);
        QCOMPARE(MailOutbox::I().entries().size(), 1);
        MailMessageBar::I().takeAction();
        QCOMPARE(MailOutbox::I().entries().size(), 1);
        QCOMPARE(MailOutbox::I().entries().first().state, MailOutboxEntry::State::failed);
        env.sendPlan(env.opened.last());
        QCOMPARE(MailOutbox::I().entries().size(), 1);
        env.clock->advance(SendJob::kDeliverAfterMs);
        QVERIFY(waitUntil([&] { return env.backend.sends() == 1; }, 5000));
        QCOMPARE(env.lastSend().files.first().data, kPdf);
        QVERIFY(waitUntil([&] { return MailOutbox::I().entries().isEmpty(); }, 5000));
        QCOMPARE(strip.rowTexts(), QStringList());
    }

    void cutOffAfterTheServerTookItIsNotSentTwice() {
        OutboxEnv env;
        env.sendPlan();
        MailOutboxEntry kept = MailOutbox::I().entries().first();
        env.clock->advance(SendJob::kDeliverAfterMs);
        QVERIFY(waitUntil([&] { return env.backend.sends() == 1; }, 5000));
        QVERIFY(waitUntil([&] { return MailOutbox::I().entries().isEmpty(); }, 5000));
        // The run ended after the server took the mail and before its answer was read.
        kept.state = MailOutboxEntry::State::delivering;
        MailOutbox::I().put(kept);
        env.restartAfter(1000);
        QVERIFY(waitUntil([&] { return MailOutbox::I().entries().isEmpty(); }, 5000));
        QCOMPARE(env.backend.sends(), 1);
        QVERIFY(waitUntil([&] { return env.barText() == L::t(QStringLiteral("toast_sent")); }, 5000));
    }

    void stripShowsTheMailSendingUntilTheServerTookIt() {
        OutboxEnv env;
        OutboxStrip strip;
        const QStringList sending{QStringLiteral("Plan · ") + L::t(QStringLiteral("kit_outbox_sending"))};
        env.sendPlan();
        QCOMPARE(strip.rowTexts(), sending);
        QVERIFY(!strip.isHidden());
        // No answer: it stays as sending, then says it failed.
        env.mailOffline();
        env.clock->advance(SendJob::kDeliverAfterMs);
        QCOMPARE(strip.rowTexts(), sending);
        QVERIFY(waitUntil([&] { return env.barText().startsWith(L::t(QStringLiteral("toast_send_fail"))); }, 10000));
        QCOMPARE(strip.rowTexts(), QStringList());
        strip.setFolder(QStringLiteral("INBOX.Sent"));
        QCOMPARE(strip.rowTexts(), QStringList{QStringLiteral("Plan · ") + L::t(QStringLiteral("kit_outbox_failed"))});
        // Discard lets it go.
        strip.discardRow(0);
        QVERIFY(MailOutbox::I().entries().isEmpty());
        QVERIFY(strip.isHidden());
        env.mailOnline();
    }

    void unreadableEntriesAreSkipped() {
        OutboxEnv env;
        env.sendPlan();
        const MailOutboxEntry kept = MailOutbox::I().entries().first();
        // A stray folder, a broken file and a file path outside the entry are never read.
        QDir box(MailOutbox::folder());
        QVERIFY(box.mkpath(QStringLiteral("broken")));
        QFile broken(box.filePath(QStringLiteral("broken/send.json")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{\"id\": \"broken\", \"files\": [");
        broken.close();
        QVERIFY(box.mkpath(QStringLiteral("outside")));
        MailOutboxEntry outside = kept;
        outside.id = QStringLiteral("outside");
        outside.files = {MailOutboxFile{QStringLiteral("passwd"), 1, QStringLiteral("/etc/passwd")}};
        QFile stray(box.filePath(QStringLiteral("outside/send.json")));
        QVERIFY(stray.open(QIODevice::WriteOnly));
        stray.write(QJsonDocument(outside.toJson()).toJson());
        stray.close();
        const QList<MailOutboxEntry> all = MailOutbox::I().entries();
        QCOMPARE(all.size(), 2);
        for (const MailOutboxEntry& e : all)
            if (e.id == QLatin1String("outside")) QVERIFY(e.files.isEmpty());
    }
};

QUILTA_TEST(MailOutboxTest)
#include "test_mail_outbox.moc"
