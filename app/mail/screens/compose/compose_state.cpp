/*
 * Keeps the data and rules of one mail being written and takes it to the server as a draft, a send
 * or a scheduled send. The constructor fills recipients, subject, body and quote from the params,
 * or from defaults drawn from the answered message. Later edits go through scheduleDraft, whose
 * timer leads to saveDraftNow, while changed tells listeners to redraw. The flag sending_ shuts
 * out draft saves while a mail is leaving, and finished ends the page. Network steps are
 * coroutines that can outlive this object, so they test a QPointer before touching its members
 * again.
 */
#include "mail/screens/compose/compose_state.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/send_job.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace lettra {

// Starts a coroutine that nobody awaits. The bool overload drops its result, so a task run this
// way must report its own success or failure.
void composeSpawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }
void composeSpawn(QCoro::Task<bool> task) { quilta::fireAndForget(std::move(task)); }

namespace {
// The strings come by value so that the coroutine owns them across the wait. The session is a
// reference and has to live until the request ends.
QCoro::Task<void> composeSaveContact(AppState& session, QString email, QString name) {
    MailApi api(session);
    QJsonObject contact;
    contact.insert(QString::fromLatin1("email"), email);
    contact.insert(QString::fromLatin1("name"), name);
    try {
        co_await api.saveContact(contact);
        MailMessageBar::I().toast(L::t(QString::fromLatin1("toast_contact_added")));
    } catch (...) {
        MailMessageBar::I().toast(L::t(QString::fromLatin1("fail_prefix")) + errText(std::current_exception()), true);
    }
}
}  // namespace

QList<OutgoingFile> composeFiles(const QList<ComposeAttachment>& atts) {
    QList<OutgoingFile> out;
    for (const ComposeAttachment& a : atts) out.append(OutgoingFile{a.name, a.path, {}, {}});
    return out;
}

// For a reply or forward that has its message, the request's to, cc and subject are left out, and
// the constructor works them out from the message. Empty strings stay unset, because a set but
// empty value would override those defaults.
ComposeParams ComposeParams::fromRequest(const ComposeRequest& r) {
    ComposeParams p;
    p.mode = r.mode;
    p.message = r.message;
    if (!r.message || r.mode == ComposeMode::fresh) {
        if (!r.to.isEmpty()) p.to = r.to;
        if (!r.cc.isEmpty()) p.cc = r.cc;
        if (!r.subject.isEmpty()) p.subject = r.subject;
    }
    if (!r.html.isEmpty()) p.html = r.html;
    if (!r.quotedHtml.isEmpty()) p.quotedHtml = r.quotedHtml;
    return p;
}

// Filled from outside through the returned reference. It starts empty, and calling an empty
// std::function throws, so test it first.
std::function<void(const ComposeParams&)>& ComposeState::opener() {
    static std::function<void(const ComposeParams&)> open;
    return open;
}

// Decides the path in send(): with true the mail goes to a SendJob and the page ends at once; with
// false sendDirect keeps the page open until the server has taken the mail.
bool& ComposeState::messageBarAvailable() {
    static bool available = true;
    return available;
}

ComposeState::ComposeState(AppState& session, ComposeParams params, QObject* parent)
    : QObject(parent), session_(session), api_(session), params_(std::move(params)) {
    // 1–3: own address, the address lines and the subject.
    const QString own = ownAddress();
    // A set optional wins even when it holds an empty string; the default is for an unset one. A
    // reopened mail whose To was empty therefore stays that way.
    to_ = new RecipientController(params_.to ? *params_.to : defaultTo(params_.message, params_.mode, own), this);
    cc_ = new RecipientController(params_.cc ? *params_.cc : defaultCc(params_.message, params_.mode, own), this);
    bcc_ = new RecipientController(params_.bcc.value_or(QString()), this);
    subject_ = params_.subject ? *params_.subject : defaultSubject(params_.message, params_.mode);
    draftUid_ = params_.draftUid;
    // 4.
    showCc_ = !cc_->recipients().isEmpty();
    showBcc_ = !bcc_->recipients().isEmpty();
    // 5.
    body_ = new RichBodyController(this);
    if (params_.html && !params_.html->isEmpty()) imagesDropped_ = body_->setHtml(*params_.html);
    // The starting point for onBodyChanged, which starts a save when the plain text differs from
    // this.
    lastBodyText_ = body_->text();
    // 6.
    quoteHtml_ = params_.quotedHtml.value_or(QString());
    for (const ComposeAttachment& a : std::as_const(params_.attachments)) atts_.append(a);
    prepareQuote();
    // 7: listeners last, so opening never saves.
    for (RecipientController* c : {to_, cc_, bcc_}) {
        connect(c, &RecipientController::changed, this, [this] {
            scheduleDraft();
            emit changed();
        });
        connect(c, &RecipientController::inputChanged, this, &ComposeState::scheduleDraft);
    }
    connect(body_, &RichBodyController::valueChanged, this, &ComposeState::onBodyChanged);
    connect(body_, &RichBodyController::formatChanged, this, &ComposeState::changed);
}

ComposeState::~ComposeState() = default;

// Lower case, because defaultTo and defaultCc compare it with lower-cased addresses. Without a
// profile the result is empty and excludes nobody.
QString ComposeState::ownAddress() const {
    const std::optional<Me>& me = session_.me();
    if (!me) return {};
    return (me->activeAccount.isEmpty() ? me->email : me->activeAccount).toLower();
}

bool ComposeState::readOnly() const { return session_.me() && session_.me()->isReadOnly(); }

// Plain text under the customary "-- " separator line. bodyText and bodyHtml do not include it, so
// it is not part of what outgoing() builds.
QString ComposeState::signature() const {
    const std::optional<Me>& me = session_.me();
    if (!me || me->signature.trimmed().isEmpty()) return {};
    return QStringLiteral("-- \n") + htmlToText(me->signature);
}

QString ComposeState::title() const {
    switch (params_.mode) {
    case ComposeMode::reply: return L::t(QStringLiteral("act_reply"));
    case ComposeMode::replyAll: return L::t(QStringLiteral("act_replyall"));
    case ComposeMode::forward: return L::t(QStringLiteral("act_forward"));
    case ComposeMode::fresh: break;
    }
    return L::t(QStringLiteral("cp_new_msg"));
}

namespace {
// Reply-To, when given, wins over From. Both defaultTo and defaultCc use this, so the address put
// in To is kept out of Cc.
QString composeSender(const MailMessage& m) { return (m.replyTo.isEmpty() ? m.fromAddr : m.replyTo).toLower(); }
}  // namespace

// A reply to all on one's own mail gives an empty To, and defaultCc collects the other recipients;
// a plain reply to it still addresses the sender.
QString ComposeState::defaultTo(const std::optional<MailMessage>& m, ComposeMode mode, const QString& own) {
    if (!m || mode == ComposeMode::fresh || mode == ComposeMode::forward) return {};
    const QString sender = composeSender(*m);
    if (sender.isEmpty()) return {};
    if (mode == ComposeMode::replyAll && sender == own) return {};
    // The sender's name belongs to the sender's address only: a Reply-To elsewhere (a desk, a
    // list) is answered by its address alone.
    if (m->fromName.isEmpty() || sender != m->fromAddr.trimmed().toLower()) return sender;
    return Recipient{sender, m->fromName, false}.header();
}

QString ComposeState::defaultCc(const std::optional<MailMessage>& m, ComposeMode mode, const QString& own) {
    if (!m || mode != ComposeMode::replyAll) return {};
    // Also serves as the list of addresses already taken, which removes duplicates. With own "me",
    // sender "ann" and recipients "Me", "Bob", "ann", "bob", the result is "bob": the first and
    // third are excluded from the start, the last was taken as "Bob".
    QSet<QString> excluded;
    if (!own.isEmpty()) excluded.insert(own);
    const QString sender = composeSender(*m);
    if (!sender.isEmpty()) excluded.insert(sender);
    QStringList out;
    for (const QString& a : m->allRecipients) {
        const QString x = a.toLower().trimmed();
        if (x.isEmpty() || excluded.contains(x)) continue;
        excluded.insert(x);
        out.append(x);
    }
    return out.join(QStringLiteral(", "));
}

// Strips the whole run of prefixes before adding one, so they do not pile up: "RE: Fwd: Budget"
// loses both, and a reply gives "Re: Budget". A "re:" further on in the subject stays.
QString ComposeState::defaultSubject(const std::optional<MailMessage>& m, ComposeMode mode) {
    if (!m || mode == ComposeMode::fresh) return {};
    static const QRegularExpression prefixes(QStringLiteral("^((re|res|fwd|fw|enc)\\s*:\\s*)+"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString s = m->subject;
    s.remove(prefixes);
    s = s.trimmed();
    return (mode == ComposeMode::forward ? QStringLiteral("Fwd: ") : QStringLiteral("Re: ")) + s;
}

QString ComposeState::quoteOf(const MailMessage& m) {
    const QString from = m.fromName.isEmpty() ? m.fromAddr : m.fromName + QStringLiteral(" <") + m.fromAddr + QLatin1Char('>');
    const QString head = L::t(QStringLiteral("app_cp_quote"), {{QStringLiteral("from"), from},
                                                               {QStringLiteral("date"), longDate(m.date)},
                                                               {QStringLiteral("subject"), m.subject}});
    return head + (m.text.isEmpty() ? htmlToText(m.html) : m.text);
}

void ComposeState::prepareQuote() {
    // A quote given in the params wins, so a reopened forward keeps its quote instead of having it
    // built anew. Replies get no quote from their message here.
    if (quoteHtml_.isEmpty() && params_.message && params_.mode == ComposeMode::forward) {
        quoteText_ = quoteOf(*params_.message);
        // Escaping comes first; the other way round the line break tags would be escaped too and
        // show as text.
        quoteHtml_ = escapeHtml(quoteText_).replace(QStringLiteral("\n"), QStringLiteral("<br>"));
    } else if (!quoteHtml_.isEmpty()) {
        quoteText_ = htmlToText(quoteHtml_);
    }
}

void ComposeState::flipQuote() {
    quoteExpanded_ = !quoteExpanded_;
    emit changed();
}

// The test for equal text keeps a view that writes the same subject back from starting a save. A
// subject edit emits no changed.
void ComposeState::setSubject(const QString& text) {
    if (text == subject_) return;
    subject_ = text;
    scheduleDraft();
}

void ComposeState::setShowCc(bool on) {
    showCc_ = on;
    emit changed();
}

void ComposeState::setShowBcc(bool on) {
    showBcc_ = on;
    emit changed();
}

// A change that leaves the plain text equal, such as formatting, refreshes the view but starts no
// save; it goes along with the next save, which reads the HTML afresh.
void ComposeState::onBodyChanged() {
    if (body_->text() != lastBodyText_) {
        lastBodyText_ = body_->text();
        scheduleDraft();
    }
    emit changed();
}

QString ComposeState::bodyText() const {
    if (quoteText_.isEmpty()) return body_->text();
    return body_->text() + QStringLiteral("\n\n") + quoteText_;
}

// The break goes in between two non-empty parts, so a forward without own words starts straight
// with the quote.
QString ComposeState::bodyHtml() const {
    const QString own = body_->toHtml();
    if (quoteHtml_.isEmpty()) return own;
    if (own.isEmpty()) return quoteHtml_;
    return own + QStringLiteral("<br><br>") + quoteHtml_;
}

// The quote does not count, but a default subject does: "Re: " trimmed is still "Re:", so an
// untouched reply is not empty here.
bool ComposeState::essentiallyEmpty() const {
    return to_->isEmpty() && cc_->isEmpty() && bcc_->isEmpty() && subject_.trimmed().isEmpty() &&
           body_->text().trimmed().isEmpty() && atts_.isEmpty();
}

// Run this before reading header() or recipients() for sending, since they leave out text still
// being typed. Of the entries a field refuses, the first becomes its invalid entry; when none is
// refused, an earlier mark is cleared.
void ComposeState::commitAll() {
    for (RecipientController* c : {to_, cc_, bcc_}) {
        const QStringList refused = c->commitPending();
        c->setInvalidEntry(refused.isEmpty() ? QString() : refused.first());
    }
    emit changed();
}

void ComposeState::setDraftStatus(const QString& text) {
    draftStatus_ = text;
    emit changed();
}

// Each call replaces the running timer, so during steady typing the save waits until kDraftDelayMs
// has passed without an edit.
void ComposeState::scheduleDraft() {
    if (sending_ || readOnly()) return;
    draftTimer_.reset();
    QPointer<ComposeState> self(this);
    draftTimer_ = quilta::Clock::I().startTimer(kDraftDelayMs, [self] {
        if (self) composeSpawn(self->saveDraftNow());
    });
}

// Drafts pass true so that a half-typed address is kept; sending and scheduling pass false and
// count on commitAll having run. The result carries no attached files.
OutgoingMail ComposeState::outgoing(bool withPending) const {
    OutgoingMail m;
    m.to = withPending ? to_->headerWithPending() : to_->header();
    m.cc = withPending ? cc_->headerWithPending() : cc_->header();
    m.bcc = withPending ? bcc_->headerWithPending() : bcc_->header();
    m.subject = subject_;
    m.body = bodyText();
    m.bodyHtml = bodyHtml();
    m.draftUid = draftUid_;
    return m;
}

QCoro::Task<bool> ComposeState::saveDraftNow() {
    QPointer<ComposeState> self(this);
    // One save at a time: a later one waits and then carries the uid the earlier got back.
    while (savingDraft_) {
        // The loop matters: the signal wakes all waiters, and the first to go on may set the flag
        // again, so the others have to wait once more.
        co_await qCoro(this, &ComposeState::draftSaveEnded);
        if (!self) co_return false;
    }
    // Tested after the wait, because a send may have begun meanwhile. Nothing suspends between the
    // end of the loop and setting savingDraft_, so two saves cannot both get through.
    if (sending_ || readOnly() || essentiallyEmpty()) co_return false;
    savingDraft_ = true;
    setDraftStatus(L::t(QStringLiteral("app_cp_draft_saving")));
    const OutgoingMail mail = outgoing(true);
    MailApi api(session_);
    bool stored = false;
    try {
        const std::optional<qint64> uid = co_await api.saveDraft(mail);
        if (!self) co_return false;
        // An answer without a uid keeps the known one, so the next save still carries it.
        if (uid) draftUid_ = uid;
        stored = true;
        ++draftSaves_;
        setDraftStatus(L::t(QStringLiteral("app_cp_draft_saved")));
        statusTimer_ = quilta::Clock::I().startTimer(kDraftStatusMs, [self] {
            if (self) self->setDraftStatus({});
        });
    } catch (...) {
        if (!self) co_return false;
        setDraftStatus({});
    }
    // Reached after success and failure alike; otherwise waiting saves would never go on. The
    // early returns skip it because the object is gone by then.
    savingDraft_ = false;
    emit draftSaveEnded();
    co_return stored;
}

// Both limits are tested before anything is added. A file of exactly kMaxFileBytes passes, and so
// does the one that brings the count to kMaxFiles; the next is refused.
bool ComposeState::addAttachment(const QString& name, qint64 size, const QString& path) {
    if (size > kMaxFileBytes) {
        MailMessageBar::I().toast(name + QStringLiteral(" · ") + humanBytes(size) + QStringLiteral(" — ") +
                                      L::t(QStringLiteral("cp_file_too_large")),
                                  true);
        return false;
    }
    if (atts_.size() >= kMaxFiles) {
        MailMessageBar::I().toast(L::t(QStringLiteral("cp_file_count_limit")), true);
        return false;
    }
    atts_.append(ComposeAttachment{name, size, path});
    emit changed();
    scheduleDraft();
    return true;
}

// Stops at the first refusal, so there is one toast at most. Of three files with the second too
// large, the first is added, the third is not tried and the result is 1.
int ComposeState::addAttachments(const QList<ComposeAttachment>& items) {
    int added = 0;
    for (const ComposeAttachment& a : items) {
        if (!addAttachment(a.name, a.size, a.path)) break;
        ++added;
    }
    return added;
}

void ComposeState::removeAttachment(int index) {
    if (sending_ || index < 0 || index >= atts_.size()) return;
    atts_.removeAt(index);
    emit changed();
    scheduleDraft();
}

ComposeParams ComposeState::reopenParams() const {
    ComposeParams p;
    // Addresses and subject are set even when empty, so the constructor takes them as they are and
    // fills in no defaults. Own text and quote travel apart, so bodyHtml joins them just once.
    p.to = to_->header();
    p.cc = cc_->header();
    p.bcc = bcc_->header();
    p.subject = subject_;
    p.html = body_->toHtml();
    p.quotedHtml = quoteHtml_;
    p.draftUid = draftUid_;
    p.message = params_.message;
    p.mode = params_.mode;
    p.attachments = atts_;
    p.outboxId = params_.outboxId;
    return p;
}

// True means the mail went to a SendJob. False means it was refused or, on the direct path, that
// it is still going out and finished will follow on success.
bool ComposeState::send() {
    if (sending_) return false;
    commitAll();
    // Typed text that is not an address is never dropped silently.
    for (RecipientController* c : {to_, cc_, bcc_}) {
        if (!c->input().trimmed().isEmpty()) {
            const QString bad = c->invalidEntry().isEmpty() ? c->input().trimmed() : c->invalidEntry();
            MailMessageBar::I().toast(L::t(QStringLiteral("app_cp_invalid_addr"), {{QStringLiteral("a"), bad}}), true);
            return false;
        }
    }
    if (to_->header().isEmpty()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("cp_need_to")), true);
        return false;
    }
    if (readOnly()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("app_readonly_hint")), true);
        return false;
    }
    QList<Recipient> recipients = to_->recipients();
    recipients += cc_->recipients();
    recipients += bcc_->recipients();
    draftTimer_.reset();
    const OutgoingMail mail = outgoing(false);
    if (messageBarAvailable()) {
        AppState* session = &session_;
        // The job gets the mail, the files and the params for opening the page again. Its callback
        // captures the session and the recipients instead of this, because the page is told to end
        // before the job even starts.
        auto* job = new SendJob(session_, mail, atts_, reopenParams(), [session, recipients](QJsonObject) {
            composeSpawn(ComposeState::offerAddContacts(*session, recipients));
        });
        // Set before the signals, so a listener that touches a field or asks for a save while
        // closing starts no draft.
        sending_ = true;
        emit changed();
        emit finished(true);
        job->start();
        return true;
    }
    // A QCoro task runs at once up to its first wait, so sending_ is already true when send()
    // returns, and a second call is ignored.
    composeSpawn(sendDirect(mail, atts_, recipients));
    return false;
}

QCoro::Task<void> ComposeState::sendDirect(OutgoingMail mail, QList<ComposeAttachment> atts, QList<Recipient> recipients) {
    QPointer<ComposeState> self(this);
    sending_ = true;
    progress_.reset();
    emit changed();
    MailApi api(session_);
    const QList<OutgoingFile> files = composeFiles(atts);
    AppState* session = &session_;
    MailProgress onProgress = [self](qint64 sent, qint64 total) {
        // Reports with a total of 0 are skipped, as they would divide by zero. With 512 of 2048
        // bytes sent, progress_ becomes 0.25.
        if (self && total > 0) {
            self->progress_ = double(sent) / double(total);
            emit self->changed();
        }
    };
    try {
        const QJsonObject reply = co_await api.send(mail, files, onProgress);
        if (!self) co_return;
        // The page may be gone after this signal, so what follows uses the coroutine's own copies,
        // the session and static functions. On success sending_ stays true, which keeps later
        // edits from storing a draft.
        emit finished(true);
        if (messageBarAvailable()) {
            const QJsonValue saved = reply.value(QStringLiteral("savedToSent"));
            // A missing or non-boolean value counts as saved; an explicit false takes the delayed
            // branch, where the notice is queued before the contact question.
            if (saved.isBool() && !saved.toBool()) {
                // Outlives the page: a one-shot timer on the clock, released when it fires.
                auto holder = std::make_shared<std::unique_ptr<quilta::ClockTimer>>();
                *holder = quilta::Clock::I().startTimer(SendJob::kNoSaveAfterMs, [holder, session, recipients]() mutable {
                    MailMessageBar::I().enqueue(MailMessageBar::Bar{L::t(QStringLiteral("toast_sent_nosave")), false, {}, {}});
                    composeSpawn(offerAddContacts(*session, recipients));
                });
            } else {
                composeSpawn(offerAddContacts(*session, recipients));
            }
        }
    } catch (...) {
        if (!self) co_return;
        sending_ = false;
        progress_.reset();
        emit changed();
        MailMessageBar::I().toast(L::t(QStringLiteral("toast_send_fail")) + sendErrorText(std::current_exception()), true);
    }
}

QCoro::Task<ComposeParams> ComposeState::draftParams(AppState& session, MailRow row) {
    ComposeParams p;
    // The row's uid goes along so that later saves carry it. No quotedHtml is set, so a quote
    // stored in the draft comes back as ordinary editor text.
    p.draftUid = row.uid;
    MailApi api(session);
    const QString draftsFolder = QString::fromLatin1("INBOX.Drafts");
    try {
        const MailMessage m = co_await api.message(row.uid, draftsFolder);
        p.to = m.to;
        p.cc = m.cc;
        p.bcc = m.bcc;
        p.subject = m.subject;
        // A text body keeps its line breaks in the editor.
        p.html = !m.html.isEmpty() ? m.html : escapeHtml(m.text).replace(QString::fromLatin1("\n"), QString::fromLatin1("<br>"));
    } catch (...) {
        p.subject = row.subject;
    }
    co_return p;
}

// Rethrows to learn the type, since an exception_ptr cannot be inspected directly. It must not be
// null, as rethrowing a null pointer is undefined.
QString ComposeState::sendErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (e.error() == QLatin1String("attachment_too_large")) return L::t(QStringLiteral("cp_file_too_large"));
        if (e.error() == QLatin1String("attachment_count_limit")) return L::t(QStringLiteral("cp_file_count_limit"));
        if (e.error() == QLatin1String("read_only_mailbox"))
            return e.message().isEmpty() ? L::t(QStringLiteral("app_readonly_hint")) : e.message();
        return errText(e);
    } catch (...) {
        return errText(std::current_exception());
    }
}

bool ComposeState::readyToSchedule() {
    if (sending_) return false;
    commitAll();
    if (to_->header().isEmpty()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("cp_need_to")), true);
        return false;
    }
    if (readOnly()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("app_readonly_hint")), true);
        return false;
    }
    return true;
}

// Expects readyToSchedule to have committed typed addresses, because the snapshot leaves them out.
// A failure takes sending_ back, so the mail can be edited and saved again.
QCoro::Task<void> ComposeState::scheduleAt(QDateTime when) {
    QPointer<ComposeState> self(this);
    sending_ = true;
    emit changed();
    const OutgoingMail mail = outgoing(false);
    MailApi api(session_);
    QPointer<AppState> session(&session_);
    try {
        co_await api.schedule(mail, when);
        // Done before the test of self, so the session learns of it even when the page has gone.
        // The uid comes from the snapshot, as the member may no longer exist.
        if (session && mail.draftUid) session->noteDraftGone(*mail.draftUid);
        if (!self) co_return;
        const QString text = L::t(QStringLiteral("app_sch_ok"), {{QStringLiteral("when"), monthDayTime(when)}});
        draftTimer_.reset();
        emit finished(true);
        MailMessageBar::I().toast(text);
    } catch (...) {
        if (!self) co_return;
        sending_ = false;
        emit changed();
        MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
}

QString ComposeState::draftWithoutFilesText() {
    return quilta::tr("Rascunho salvo. Os anexos não ficam guardados nos rascunhos.", "下書きを保存しました。添付ファイルは下書きに保存されません。",
                      "Draft saved. Attachments are not kept in drafts.");
}

QCoro::Task<void> ComposeState::close() {
    QPointer<ComposeState> self(this);
    // The timer is dropped because the save happens now. saveDraftNow also waits for a save
    // already running, so finished comes after both.
    draftTimer_.reset();
    co_await saveDraftNow();
    if (!self) co_return;
    // The question before closing already said that a draft keeps no attached files.
    emit finished(false);
}

QCoro::Task<void> ComposeState::minimize() {
    QPointer<ComposeState> self(this);
    draftTimer_.reset();
    // Read before the wait, since the list may have changed or gone when the save returns.
    const bool withFiles = !atts_.isEmpty();
    const bool stored = co_await saveDraftNow();
    if (!self) co_return;
    emit finished(false);
    // Said only when a draft was really stored.
    if (stored) MailMessageBar::I().toast(withFiles ? draftWithoutFilesText() : L::t(QStringLiteral("app_cp_draft_kept")));
}

// Asks about one recipient at most, the first who is not the own account and has no saved contact.
// With a saved Bob, an unknown Ann and an unknown Cy, it looks up Bob and Ann, stops at Ann and
// leaves Cy out. A failed lookup just moves on to the next.
QCoro::Task<void> ComposeState::offerAddContacts(AppState& session, QList<Recipient> recipients) {
    const QString own = session.me() ? session.me()->activeAccount.toLower() : QString();
    MailApi api(session);
    std::optional<Recipient> candidate;
    std::optional<Contact> firstMatch;
    for (const Recipient& r : recipients) {
        const QString email = r.email.toLower();
        if (email.isEmpty() || email == own) continue;
        QList<Contact> found;
        try {
            found = co_await api.contacts(email);
        } catch (...) {
            continue;
        }
        // The lookup may return other contacts as well, so an entry counts when its whole address
        // is equal, ignoring case.
        QList<Contact> matches;
        for (const Contact& c : std::as_const(found))
            if (c.email.toLower() == email) matches.append(c);
        if (matches.isEmpty() || !matches.first().saved) {
            candidate = Recipient{email, r.name, false};
            if (!matches.isEmpty()) firstMatch = matches.first();
            break;
        }
    }
    if (!candidate) co_return;
    QString name = candidate->name;
    // The name from the mail wins, then that of an unsaved match. With neither, the question shows
    // the address and the contact is sent with an empty name.
    if (name.isEmpty() && firstMatch) name = firstMatch->name;
    const QString email = candidate->email;
    const QString text = L::t(QStringLiteral("toast_add_contact_pre")) + (name.isEmpty() ? email : name) + QLatin1Char(' ') +
                         L::t(QStringLiteral("toast_add_contact_q"));
    AppState* s = &session;
    MailMessageBar::I().enqueue(MailMessageBar::Bar{text, false, L::t(QStringLiteral("add")), [s, email, name] {
                                                        composeSpawn(composeSaveContact(*s, email, name));
                                                    }});
}

}  // namespace lettra
