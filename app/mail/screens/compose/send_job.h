#pragma once
// One delayed send. It shows "Sending in 5 s…" with Undo, waits 6 s on the clock, then uploads
// the mail with its files; Undo, and a failure's "Open", bring the content back in a new
// composer. It outlives the composer that made it and deletes itself when it is done.
//
// The mail is kept in the outbox (MailOutbox) with copies of its files before the undo bar
// shows, so a kill loses nothing: at the module's next start resumeOutbox() lets an undo window
// that had not run out run out and sends; a send that failed, or whose upload was cut off and
// is not in Sent, stays in Drafts with a "not sent" notice.
#include "app_export.h"
#include "core/base/clock.h"
#include "mail/core/mail_api.h"
#include "mail/core/mail_outbox.h"
#include "mail/screens/compose/compose_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>

namespace lettra {

class AppState;

class QUILTA_APP_EXPORT SendJob : public QObject {
    Q_OBJECT
public:
    static constexpr int kUndoShownSeconds = 5;
    static constexpr int kDeliverAfterMs = 6000;
    static constexpr int kNoSaveAfterMs = 400;
    // How much earlier than its delivery a mail in Sent may be dated (the server's clock).
    static constexpr qint64 kSettleSlackMs = 120000;

    SendJob(AppState& session, OutgoingMail mail, QList<ComposeAttachment> attachments, ComposeParams reopen,
            std::function<void(QJsonObject)> onSent);
    ~SendJob() override;

    void start();
    void undo();
    // The outbox entry this job keeps (empty when it could not be written).
    const QString& outboxId() const { return outboxId_; }
    bool cancelled() const { return cancelled_; }
    bool delivering() const { return delivering_; }
    const OutgoingMail& mail() const { return mail_; }
    const ComposeParams& reopenParams() const { return reopen_; }

    // The jobs not yet finished (tests look at them).
    static QList<SendJob*> running();

    // The module started: entries no job holds are taken up again. A waiting one gets the rest
    // of its undo window (none left: it is sent now); one whose upload was cut off is settled by
    // Sent (settleCutOff); a failed one stays as not sent and says so once per session.
    static void resumeOutbox(AppState& session);
    // The composer content of a kept entry (its files from the outbox).
    static ComposeParams paramsOf(const MailOutboxEntry& entry);
    // The "not sent" notice of an entry, with "Open", and its text.
    static void showNotSent(const MailOutboxEntry& entry);
    static QString notSentText(const MailOutboxEntry& entry);
    // The subject as the notices and the strip show it ("(no subject)" for none).
    static QString shownSubject(const MailOutboxEntry& entry);
    // An upload the end of a run cut off: when Sent holds the mail (same subject and recipient,
    // dated from its delivery on), the server took it and the entry goes; otherwise, or when Sent
    // cannot be read, it is kept as not sent. Never sent a second time.
    static QCoro::Task<void> settleCutOff(AppState& session, MailOutboxEntry entry);

signals:
    void ended();

private:
    QCoro::Task<void> deliver();
    void finish();
    void arm(qint64 afterMs);
    void keep();
    void failed(const QString& reason);

    AppState& session_;
    OutgoingMail mail_;
    QList<ComposeAttachment> attachments_;
    ComposeParams reopen_;
    std::function<void(QJsonObject)> onSent_;
    QString outboxId_;
    // The content came from a kept entry: Undo keeps it there instead of dropping it.
    bool fromOutbox_ = false;
    bool cancelled_ = false;
    bool delivering_ = false;
    std::unique_ptr<quilta::ClockTimer> timer_;
    std::unique_ptr<quilta::ClockTimer> noSaveTimer_;
};

}  // namespace lettra
