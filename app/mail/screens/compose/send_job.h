#pragma once
// One delayed send. It shows "Sending in 5 s…" with Undo, waits 6 s on the clock, then uploads
// the mail with its files; Undo, and a failure's "Open", bring the content back in a new
// composer. It outlives the composer that made it and deletes itself when it is done.
#include "app_export.h"
#include "core/base/clock.h"
#include "mail/core/mail_api.h"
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

    SendJob(AppState& session, OutgoingMail mail, QList<ComposeAttachment> attachments, ComposeParams reopen,
            std::function<void(QJsonObject)> onSent);
    ~SendJob() override;

    void start();
    void undo();
    bool cancelled() const { return cancelled_; }
    bool delivering() const { return delivering_; }
    const OutgoingMail& mail() const { return mail_; }
    const ComposeParams& reopenParams() const { return reopen_; }

    // The jobs not yet finished (tests look at them).
    static QList<SendJob*> running();

signals:
    void ended();

private:
    QCoro::Task<void> deliver();
    void finish();

    AppState& session_;
    OutgoingMail mail_;
    QList<ComposeAttachment> attachments_;
    ComposeParams reopen_;
    std::function<void(QJsonObject)> onSent_;
    bool cancelled_ = false;
    bool delivering_ = false;
    std::unique_ptr<quilta::ClockTimer> timer_;
    std::unique_ptr<quilta::ClockTimer> noSaveTimer_;
};

}  // namespace lettra
