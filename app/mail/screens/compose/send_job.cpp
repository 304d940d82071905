/*
 * Carries a mail from the Send button to the server, with a stored outbox entry as the backup.
 * start stores the entry, arm runs the undo countdown, and then either undo or deliver wins; the
 * flags cancelled_ and delivering_ shut out the other. The entry moves from waiting to delivering,
 * then is removed on success or marked failed. resumeOutbox works from these states after a
 * restart: waiting entries get a new job, delivering ones are looked up in Sent, failed ones are
 * announced. A job deletes itself through finish, so code that runs after a wait checks a QPointer
 * first.
 */
#include "mail/screens/compose/send_job.h"

#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <algorithm>

namespace lettra {

Q_LOGGING_CATEGORY(lcSendJob, "lettra-send")

namespace {
// Filled by the constructor and emptied by the destructor; resumeOutbox reads it so that an entry
// with a live job does not get a second one.
QList<SendJob*>& sendJobsRunning() {
    static QList<SendJob*> jobs;
    return jobs;
}

// The entries whose "not sent" notice this session has shown.
QSet<QString>& notSentShown() {
    static QSet<QString> ids;
    return ids;
}
// The cut-off uploads being looked up in Sent.
QSet<QString>& settling() {
    static QSet<QString> ids;
    return ids;
}
// The session that notSentShown belongs to; when another one resumes the outbox, the set is
// cleared and the notices appear again.
QPointer<AppState>& notSentSession() {
    static QPointer<AppState> session;
    return session;
}

}  // namespace

SendJob::SendJob(AppState& session, OutgoingMail mail, QList<ComposeAttachment> attachments, ComposeParams reopen,
                 std::function<void(QJsonObject)> onSent)
    : session_(session), mail_(std::move(mail)), attachments_(std::move(attachments)), reopen_(std::move(reopen)),
      onSent_(std::move(onSent)) {
    sendJobsRunning().append(this);
}

SendJob::~SendJob() { sendJobsRunning().removeAll(this); }

QList<SendJob*> SendJob::running() { return sendJobsRunning(); }

void SendJob::start() {
    keep();
    arm(kDeliverAfterMs);
}

// Written before the undo bar shows: from here on a kill loses nothing.
void SendJob::keep() {
    fromOutbox_ = reopen_.outboxId.has_value();
    MailOutboxEntry entry;
    // A mail reopened from the outbox keeps its id, so storing it replaces the old entry instead
    // of adding a second.
    entry.id = reopen_.outboxId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
    // An absolute time, so that a later run can work out what is left of the wait.
    entry.deliverAtMs = quilta::Clock::I().nowMs() + kDeliverAfterMs;
    entry.mail = mail_;
    entry.html = reopen_.html.value_or(QString());
    entry.quotedHtml = reopen_.quotedHtml.value_or(QString());
    for (const ComposeAttachment& a : attachments_) entry.files.append(MailOutboxFile{a.name, a.size, a.path});
    try {
        const MailOutboxEntry stored = MailOutbox::I().put(entry);
        // Set only once the entry is stored. An empty id therefore means there is no stored copy,
        // and the later steps skip the outbox.
        outboxId_ = stored.id;
        QList<ComposeAttachment> copies;
        for (const MailOutboxFile& f : stored.files) copies.append(ComposeAttachment{f.name, f.size, f.path});
        attachments_ = copies;
        // For a new mail reopen_ keeps the composer's own paths, because undo removes the entry. A
        // mail that came from the outbox keeps its entry on undo and so reopens with the stored
        // files.
        if (fromOutbox_) reopen_.attachments = copies;
    } catch (const std::exception& e) {
        // The send goes on from memory; only a kill could lose it now.
        qCWarning(lcSendJob) << "could not keep the mail for sending:" << e.what();
    }
}

void SendJob::arm(qint64 afterMs) {
    QPointer<SendJob> self(this);
    if (afterMs <= 0) {
        composeSpawn(deliver());
        return;
    }
    MailMessageBar& bar = MailMessageBar::I();
    bar.hideCurrent();
    // The seconds named in the bar stay just under the delay: 5000 ms gives 4999 / 1000 = 4,
    // unless kUndoShownSeconds is lower, and 800 ms gives 0, raised to 1.
    const qint64 shown = std::min<qint64>(kUndoShownSeconds, std::max<qint64>(1, (afterMs - 1) / 1000));
    bar.show(MailMessageBar::Bar{L::t(QStringLiteral("kit_sending_undo"), {{QStringLiteral("n"), QString::number(shown)}}),
                                 false, L::t(QStringLiteral("kit_undo")), [self] {
                                     if (self) self->undo();
                                 }});
    timer_ = quilta::Clock::I().startTimer(afterMs, [self] {
        if (self) composeSpawn(self->deliver());
    });
}

void SendJob::undo() {
    // Once the upload has begun there is nothing left to take back, and a second click must not
    // open a second composer.
    if (cancelled_ || delivering_) return;
    cancelled_ = true;
    timer_.reset();
    if (!outboxId_.isEmpty()) {
        // A mail whose files live in the outbox stays there, not sent, until it is sent again.
        if (fromOutbox_) MailOutbox::I().setState(outboxId_, MailOutboxEntry::State::failed);
        else MailOutbox::I().remove(outboxId_);
    }
    MailMessageBar::I().toast(L::t(QStringLiteral("kit_send_undone")));
    if (ComposeState::opener()) ComposeState::opener()(reopen_);
    finish();
}

void SendJob::failed(const QString& reason) {
    // Captured by value in the bar's action, because the job is deleted soon after finish while
    // the bar may still be up.
    ComposeParams again = reopen_;
    if (!outboxId_.isEmpty()) {
        MailOutbox::I().setState(outboxId_, MailOutboxEntry::State::failed, reason);
        // Reopened, the mail takes its files from the outbox and replaces the entry when sent.
        again.outboxId = outboxId_;
        again.attachments = attachments_;
        // Counts as announced, so resumeOutbox does not add a second notice for the same failure.
        notSentShown().insert(outboxId_);
    }
    MailMessageBar::I().show(MailMessageBar::Bar{L::t(QStringLiteral("toast_send_fail")) + reason, true,
                                                 L::t(QStringLiteral("kit_open_again")), [again] {
                                                     if (ComposeState::opener()) ComposeState::opener()(again);
                                                 }});
    finish();
}

// Sets the address lines and the subject even when they are empty; an absent one would take the
// default of the compose mode instead.
ComposeParams SendJob::paramsOf(const MailOutboxEntry& entry) {
    ComposeParams p;
    p.to = entry.mail.to;
    p.cc = entry.mail.cc;
    p.bcc = entry.mail.bcc;
    p.subject = entry.mail.subject;
    p.html = entry.html;
    p.quotedHtml = entry.quotedHtml;
    p.draftUid = entry.mail.draftUid;
    for (const MailOutboxFile& f : entry.files) p.attachments.append(ComposeAttachment{f.name, f.size, f.path});
    p.outboxId = entry.id;
    return p;
}

QString SendJob::shownSubject(const MailOutboxEntry& entry) {
    const QString subject = entry.mail.subject.trimmed();
    return subject.isEmpty() ? L::t(QStringLiteral("rd_no_subject")) : subject;
}

QString SendJob::notSentText(const MailOutboxEntry& entry) {
    return L::t(QStringLiteral("kit_not_sent"), {{QStringLiteral("s"), shownSubject(entry)}});
}

void SendJob::showNotSent(const MailOutboxEntry& entry) {
    notSentShown().insert(entry.id);
    const ComposeParams again = paramsOf(entry);
    // Queued instead of shown at once, so several unsent mails do not push each other's notices
    // away.
    MailMessageBar::I().enqueue(MailMessageBar::Bar{notSentText(entry), true, L::t(QStringLiteral("kit_open_again")), [again] {
                                                        if (ComposeState::opener()) ComposeState::opener()(again);
                                                    }});
}

void SendJob::resumeOutbox(AppState& session) {
    if (notSentSession() != &session) {
        notSentSession() = &session;
        notSentShown().clear();
    }
    QSet<QString> held;
    for (const SendJob* job : sendJobsRunning()) held.insert(job->outboxId());
    const qint64 now = quilta::Clock::I().nowMs();
    for (const MailOutboxEntry& entry : MailOutbox::I().entries()) {
        if (held.contains(entry.id)) continue;
        if (entry.state == MailOutboxEntry::State::waiting) {
            qCInfo(lcSendJob) << "taking up" << entry.id << "again";
            const ComposeParams p = paramsOf(entry);
            auto* job = new SendJob(session, entry.mail, p.attachments, p, {});
            // keep() is skipped as the entry is already stored, so its id is set by hand; without
            // it deliver would send the mail but leave the entry behind.
            job->outboxId_ = entry.id;
            job->fromOutbox_ = true;
            // An entry due at 10:00:05 and taken up at 10:00:02 gets a 3000 ms undo window; taken
            // up at 10:01 the rest is negative and it goes out at once.
            job->arm(entry.deliverAtMs - now);
            continue;
        }
        // An upload cut off by the end of the run may or may not have reached the server.
        if (entry.state == MailOutboxEntry::State::delivering) {
            if (!settling().contains(entry.id)) composeSpawn(settleCutOff(session, entry));
            continue;
        }
        if (!notSentShown().contains(entry.id)) showNotSent(entry);
    }
}

QCoro::Task<void> SendJob::settleCutOff(AppState& session, MailOutboxEntry entry) {
    // Marked before the first co_await, so another resumeOutbox during the lookup does not start a
    // second one. The entry is a parameter by value for the same wait: the caller's loop has moved
    // on by then.
    settling().insert(entry.id);
    QPointer<AppState> alive(&session);
    bool taken = false;
    try {
        MailApi api(session);
        const MessagesPage sent = co_await api.messages(QStringLiteral("INBOX.Sent"), 1, true);
        const QDateTime from = QDateTime::fromMSecsSinceEpoch(entry.deliverAtMs - kSettleSlackMs);
        const QString to = entry.mail.to.toLower();
        for (const MailRow& row : sent.rows) {
            // A row counts as this mail only if the trimmed subject is equal, the date is no more
            // than kSettleSlackMs before the due time, and its recipient occurs in the To line.
            if (row.subject.trimmed() != entry.mail.subject.trimmed() || !row.date || *row.date < from) continue;
            if (row.toAddr.isEmpty() || !to.contains(row.toAddr.toLower())) continue;
            taken = true;
            break;
        }
    } catch (const std::exception& e) {
        qCInfo(lcSendJob) << "could not look in Sent for" << entry.id << ":" << e.what();
    }
    settling().remove(entry.id);
    if (!alive) co_return;
    if (taken) {
        qCInfo(lcSendJob) << entry.id << "was taken by the server before the run ended";
        MailOutbox::I().remove(entry.id);
        if (entry.mail.draftUid) alive->noteDraftGone(*entry.mail.draftUid);
        alive->bump();
        MailMessageBar::I().enqueue(MailMessageBar::Bar{L::t(QStringLiteral("toast_sent")), false, {}, {}});
        co_return;
    }
    // No match, or a lookup that threw, ends as not sent. The mail is not sent again by itself,
    // since that could deliver it twice; the user decides.
    MailOutbox::I().setState(entry.id, MailOutboxEntry::State::failed);
    if (!notSentShown().contains(entry.id)) showNotSent(entry);
}

QCoro::Task<void> SendJob::deliver() {
    if (cancelled_ || delivering_) co_return;
    delivering_ = true;
    timer_.reset();
    // Stored before the upload starts: if the run ends midway, the next one finds "delivering" and
    // looks in Sent instead of sending blindly again.
    if (!outboxId_.isEmpty()) MailOutbox::I().setState(outboxId_, MailOutboxEntry::State::delivering);
    MailMessageBar::I().hideCurrent();
    QPointer<SendJob> self(this);
    MailApi api(session_);
    // Mail, files and, below, the entry id are held in the coroutine's own frame, as the job may
    // be deleted while the reply is awaited.
    const OutgoingMail mail = mail_;
    const QList<OutgoingFile> files = composeFiles(attachments_);
    try {
        QPointer<AppState> session(&session_);
        const QString kept = outboxId_;
        const QJsonObject reply = co_await api.send(mail, files);
        // The server has the mail: it leaves the outbox and Drafts, also when this job is gone.
        if (!kept.isEmpty()) MailOutbox::I().remove(kept);
        if (session && mail.draftUid) session->noteDraftGone(*mail.draftUid);
        if (!self) co_return;
        session_.bump();
        MailMessageBar& bar = MailMessageBar::I();
        bar.enqueue(MailMessageBar::Bar{L::t(QStringLiteral("toast_sent")), false, {}, {}});
        const QJsonValue saved = reply.value(QStringLiteral("savedToSent"));
        // Only an explicit false counts; a reply without the field is taken as an ordinary
        // success.
        if (saved.isBool() && !saved.toBool()) {
            // The contact offer queues behind this bar.
            noSaveTimer_ = quilta::Clock::I().startTimer(kNoSaveAfterMs, [self, reply] {
                MailMessageBar::I().enqueue(MailMessageBar::Bar{L::t(QStringLiteral("toast_sent_nosave")), false, {}, {}});
                if (!self) return;
                if (self->onSent_) self->onSent_(reply);
                self->finish();
            });
            co_return;
        }
        if (onSent_) onSent_(reply);
        finish();
    } catch (const ApiError& e) {
        if (!self) co_return;
        // The server's message comes first, then the error's own text; two known attachment codes
        // replace either with a translated one.
        QString reason = e.message().isEmpty() ? e.toString() : e.message();
        if (e.error() == QLatin1String("attachment_too_large")) reason = L::t(QStringLiteral("cp_file_too_large"));
        else if (e.error() == QLatin1String("attachment_count_limit")) reason = L::t(QStringLiteral("cp_file_count_limit"));
        failed(reason);
    } catch (const std::exception& e) {
        if (!self) co_return;
        failed(errText(e));
    }
}

void SendJob::finish() {
    emit ended();
    // Not deleted directly, as finish runs inside the job's own coroutine or timer callback.
    deleteLater();
}

}  // namespace lettra
