#include "mail/screens/compose/send_job.h"

#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QPointer>

namespace lettra {

namespace {
QList<SendJob*>& sendJobsRunning() {
    static QList<SendJob*> jobs;
    return jobs;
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
    MailMessageBar& bar = MailMessageBar::I();
    bar.hideCurrent();
    QPointer<SendJob> self(this);
    bar.show(MailMessageBar::Bar{L::t(QStringLiteral("kit_sending_undo"), {{QStringLiteral("n"), QString::number(kUndoShownSeconds)}}),
                                 false, L::t(QStringLiteral("kit_undo")), [self] {
                                     if (self) self->undo();
                                 }});
    timer_ = quilta::Clock::I().startTimer(kDeliverAfterMs, [self] {
        if (self) composeSpawn(self->deliver());
    });
}

void SendJob::undo() {
    if (cancelled_ || delivering_) return;
    cancelled_ = true;
    timer_.reset();
    MailMessageBar::I().toast(L::t(QStringLiteral("kit_send_undone")));
    if (ComposeState::opener()) ComposeState::opener()(reopen_);
    finish();
}

QCoro::Task<void> SendJob::deliver() {
    if (cancelled_ || delivering_) co_return;
    delivering_ = true;
    timer_.reset();
    MailMessageBar::I().hideCurrent();
    QPointer<SendJob> self(this);
    MailApi api(session_);
    const OutgoingMail mail = mail_;
    const QList<OutgoingFile> files = composeFiles(attachments_);
    try {
        QPointer<AppState> session(&session_);
        const QJsonObject reply = co_await api.send(mail, files);
        // The sent draft leaves Drafts, also when this job is gone meanwhile.
        if (session && mail.draftUid) session->noteDraftGone(*mail.draftUid);
        if (!self) co_return;
        session_.bump();
        MailMessageBar& bar = MailMessageBar::I();
        bar.enqueue(MailMessageBar::Bar{L::t(QStringLiteral("toast_sent")), false, {}, {}});
        const QJsonValue saved = reply.value(QStringLiteral("savedToSent"));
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
        QString reason = e.message().isEmpty() ? e.toString() : e.message();
        if (e.error() == QLatin1String("attachment_too_large")) reason = L::t(QStringLiteral("cp_file_too_large"));
        else if (e.error() == QLatin1String("attachment_count_limit")) reason = L::t(QStringLiteral("cp_file_count_limit"));
        const ComposeParams again = reopen_;
        MailMessageBar::I().show(MailMessageBar::Bar{L::t(QStringLiteral("toast_send_fail")) + reason, true,
                                                     L::t(QStringLiteral("kit_open_again")), [again] {
                                                         if (ComposeState::opener()) ComposeState::opener()(again);
                                                     }});
        finish();
    } catch (const std::exception& e) {
        if (!self) co_return;
        const ComposeParams again = reopen_;
        MailMessageBar::I().show(MailMessageBar::Bar{L::t(QStringLiteral("toast_send_fail")) + errText(e), true,
                                                     L::t(QStringLiteral("kit_open_again")), [again] {
                                                         if (ComposeState::opener()) ComposeState::opener()(again);
                                                     }});
        finish();
    }
}

void SendJob::finish() {
    emit ended();
    deleteLater();
}

}  // namespace lettra
