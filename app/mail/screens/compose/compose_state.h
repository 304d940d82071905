#pragma once
// The composer's data side: the three address lines, the subject, the rich body, the quote and
// the attached files; the defaults of replies and forwards; the draft autosave 3 s after the last
// change (saves run one after another, each carrying the uid the one before got back); the file
// limits; Send through the undo window (SendJob); the schedule request; the offer to add a new
// recipient to the contacts. ComposeScreen shows this state; tests drive it headless.
#include "app_export.h"
#include "core/base/clock.h"
#include "mail/core/mail_api.h"
#include "mail/core/models.h"
#include "mail/screens/reader/reader_state.h"
#include "mail/widgets/recipient_controller.h"
#include "mail/widgets/rich_body_controller.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

namespace lettra {

class AppState;

struct QUILTA_APP_EXPORT ComposeAttachment {
    QString name;
    qint64 size = 0;
    QString path;
    bool operator==(const ComposeAttachment&) const = default;
};

// What the composer opens with; an absent address line or subject takes the mode's default.
struct QUILTA_APP_EXPORT ComposeParams {
    std::optional<QString> to, cc, bcc, subject, html, quotedHtml;
    QList<ComposeAttachment> attachments;
    std::optional<qint64> draftUid;
    std::optional<MailMessage> message;
    ComposeMode mode = ComposeMode::fresh;
    // The kept unsent mail this content came from (its files live there); sending replaces it.
    std::optional<QString> outboxId;

    // From the reader's request: with a message the lines and subject take the mode's defaults
    // (the request's own are the reader's guesses), otherwise the request's texts are given.
    static ComposeParams fromRequest(const ComposeRequest& request);
};

class QUILTA_APP_EXPORT ComposeState : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 26214400;
    static constexpr int kMaxFiles = 10;
    static constexpr int kDraftDelayMs = 3000;
    static constexpr int kDraftStatusMs = 1500;

    ComposeState(AppState& session, ComposeParams params, QObject* parent = nullptr);
    ~ComposeState() override;

    const ComposeParams& params() const { return params_; }
    ComposeMode mode() const { return params_.mode; }
    RecipientController& to() { return *to_; }
    RecipientController& cc() { return *cc_; }
    RecipientController& bcc() { return *bcc_; }
    RichBodyController& body() { return *body_; }
    const QString& subject() const { return subject_; }
    void setSubject(const QString& text);
    std::optional<qint64> draftUid() const { return draftUid_; }
    bool showCc() const { return showCc_; }
    bool showBcc() const { return showBcc_; }
    void setShowCc(bool on);
    void setShowBcc(bool on);
    // The toast when a draft is kept without the composer's attachments.
    static QString draftWithoutFilesText();
    const QList<ComposeAttachment>& attachments() const { return atts_; }
    const QString& draftStatus() const { return draftStatus_; }
    bool imagesDropped() const { return imagesDropped_; }
    bool sending() const { return sending_; }
    std::optional<double> progress() const { return progress_; }
    const QString& quoteHtml() const { return quoteHtml_; }
    const QString& quoteText() const { return quoteText_; }
    bool quoteExpanded() const { return quoteExpanded_; }
    void flipQuote();
    bool draftTimerActive() const { return draftTimer_ && draftTimer_->isActive(); }
    int draftSaves() const { return draftSaves_; }

    QString ownAddress() const;
    bool readOnly() const;
    QString signature() const;
    QString title() const;

    static QString defaultTo(const std::optional<MailMessage>& m, ComposeMode mode, const QString& own);
    static QString defaultCc(const std::optional<MailMessage>& m, ComposeMode mode, const QString& own);
    static QString defaultSubject(const std::optional<MailMessage>& m, ComposeMode mode);
    static QString quoteOf(const MailMessage& m);

    QString bodyText() const;
    QString bodyHtml() const;
    bool essentiallyEmpty() const;
    void commitAll();

    void scheduleDraft();
    void cancelDraftTimer() { draftTimer_.reset(); }
    // True when a draft was stored by this call.
    QCoro::Task<bool> saveDraftNow();

    bool addAttachment(const QString& name, qint64 size, const QString& path);
    // Adds in order; the first refusal skips the rest. Returns how many were added.
    int addAttachments(const QList<ComposeAttachment>& items);
    void removeAttachment(int index);

    // Send: true when the page closed and the mail went to the undo window (or direct send).
    bool send();
    // The checks before the schedule dialog (commit, To, read-only); false keeps the page.
    bool readyToSchedule();
    QCoro::Task<void> scheduleAt(QDateTime when);
    QCoro::Task<void> close();
    QCoro::Task<void> minimize();

    // The content as it is now, for reopening after Undo or a failure.
    ComposeParams reopenParams() const;

    // The offer to add the first unsaved recipient to the contacts (a persistent bar with "add").
    static QCoro::Task<void> offerAddContacts(AppState& session, QList<Recipient> recipients);
    // A draft row opened from Drafts: its fields, or only its subject when it cannot be fetched.
    static QCoro::Task<ComposeParams> draftParams(AppState& session, MailRow row);
    static QString sendErrorText(const std::exception_ptr& error);

    // Opens a composer page; the home screen installs it (tests record the calls).
    static std::function<void(const ComposeParams&)>& opener();
    // Whether the module's message bar can be shown (else the direct send with progress).
    static bool& messageBarAvailable();

signals:
    void changed();
    void finished(bool result);
    void draftSaveEnded();

private:
    void onBodyChanged();
    void prepareQuote();
    void setDraftStatus(const QString& text);
    QCoro::Task<void> sendDirect(OutgoingMail mail, QList<ComposeAttachment> atts, QList<Recipient> recipients);
    OutgoingMail outgoing(bool withPending) const;

    AppState& session_;
    MailApi api_;
    ComposeParams params_;
    RecipientController* to_;
    RecipientController* cc_;
    RecipientController* bcc_;
    RichBodyController* body_;
    QString subject_;
    std::optional<qint64> draftUid_;
    bool showCc_ = false;
    bool showBcc_ = false;
    QList<ComposeAttachment> atts_;
    std::unique_ptr<quilta::ClockTimer> draftTimer_;
    std::unique_ptr<quilta::ClockTimer> statusTimer_;
    QString draftStatus_;
    QString lastBodyText_;
    bool imagesDropped_ = false;
    bool sending_ = false;
    bool savingDraft_ = false;
    int draftSaves_ = 0;
    std::optional<double> progress_;
    QString quoteHtml_;
    QString quoteText_;
    bool quoteExpanded_ = false;
};

QUILTA_APP_EXPORT QList<OutgoingFile> composeFiles(const QList<ComposeAttachment>& atts);
QUILTA_APP_EXPORT void composeSpawn(QCoro::Task<void> task);
QUILTA_APP_EXPORT void composeSpawn(QCoro::Task<bool> task);

}  // namespace lettra
