/*
 * Runs the operations behind the scheduled-sends page: it loads the list through a loader, whose
 * change signal it passes on, and sends, reschedules or cancels single mails through the API.
 * Rescheduling and cancelling first ask through a hook and go on only with a positive answer. Each
 * request marks its mail busy, waits, reloads the list on success and then clears the mark.
 * Guarded pointers are checked after the waits, since the object may be destroyed meanwhile.
 */
#include "mail/screens/scheduled/scheduled_state.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/schedule_dialog.h"
#include "mail/screens/mail_loaders.h"

#include <QtCore/QPointer>

namespace lettra {

ScheduledState::ScheduledState(AppState& session, QObject* parent)
    : QObject(parent), session_(session), api_(std::make_unique<MailApi>(session)), loader_(new ScheduledLoader(session, this)) {
    connect(loader_, &ScheduledLoader::changed, this, &ScheduledState::changed);
}

// Defined here, where mail_api.h makes MailApi complete, as the unique_ptr needs to delete it.
ScheduledState::~ScheduledState() = default;

void ScheduledState::spawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }

const std::optional<QList<ScheduledSend>>& ScheduledState::items() const { return loader_->items(); }
std::exception_ptr ScheduledState::error() const { return loader_->error(); }

// The order decides: an error wins even when an older list is held, and a missing list (no answer
// yet) is told apart from one that came back empty.
QString ScheduledState::bodyCase() const {
    if (error()) return QStringLiteral("error");
    if (!items()) return QStringLiteral("loading");
    if (items()->isEmpty()) return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString ScheduledState::subjectOf(const ScheduledSend& s) { return s.subject.isEmpty() ? L::t(QStringLiteral("rd_no_subject")) : s.subject; }

QString ScheduledState::lineOf(const ScheduledSend& s) {
    QString line = L::t(QStringLiteral("rd_to")) + QStringLiteral(": ") + s.to;
    if (!s.preview.isEmpty()) line += QStringLiteral(" · ") + s.preview;
    return line;
}

QCoro::Task<void> ScheduledState::load() { return loader_->load(); }

void ScheduledState::setBusy(const QString& id, bool on) {
    if (on)
        busy_.insert(id);
    else
        busy_.remove(id);
    // Emitted synchronously, so listeners run before the caller goes on.
    emit changed();
}

// Takes the mail by value, because the coroutine outlives the caller's reference at its first
// wait.
QCoro::Task<void> ScheduledState::sendNow(ScheduledSend s) {
    QPointer<ScheduledState> self(this);
    const QString id = s.id;
    setBusy(id, true);
    std::exception_ptr failure;
    try {
        co_await api_->sendScheduledNow(id);
        if (!self) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("toast_sent")));
        session_.bump();
        // Reloading while the id is still busy keeps the mail's buttons disabled until the load
        // has finished.
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike. If the object is gone, nothing more is touched and
    // a failure is not shown.
    if (!self) co_return;
    if (failure) MailMessageBar::I().toast(errText(failure), true);
    setBusy(id, false);
}

void ScheduledState::reschedule(const ScheduledSend& s) {
    if (!hooks_.askWhen) return;
    QPointer<ScheduledState> self(this);
    hooks_.askWhen(s.when(), [self, s](std::optional<QDateTime> when) {
        // An empty answer means no time was chosen, and nothing is sent.
        if (self && when) spawn(self->rescheduleTo(s, *when));
    });
}

QCoro::Task<void> ScheduledState::rescheduleTo(ScheduledSend s, QDateTime when) {
    QPointer<ScheduledState> self(this);
    const QString id = s.id;
    setBusy(id, true);
    std::exception_ptr failure;
    try {
        co_await api_->rescheduleScheduled(id, when);
        if (!self) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("app_sch_resched_ok"), {{QStringLiteral("when"), fmtWhen(when)}}));
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) MailMessageBar::I().toast(errText(failure), true);
    setBusy(id, false);
}

void ScheduledState::cancel(const ScheduledSend& s) {
    if (!hooks_.askCancel) return;
    QPointer<ScheduledState> self(this);
    hooks_.askCancel(subjectOf(s), [self, s](bool yes) {
        if (self && yes) spawn(self->cancelNow(s));
    });
}

// Runs only after a yes in cancel(); the reload follows a successful request, so a failed one
// leaves the held list as it was.
QCoro::Task<void> ScheduledState::cancelNow(ScheduledSend s) {
    QPointer<ScheduledState> self(this);
    const QString id = s.id;
    setBusy(id, true);
    std::exception_ptr failure;
    try {
        co_await api_->cancelScheduled(id);
        if (!self) co_return;
        MailMessageBar::I().toast(L::t(QStringLiteral("app_sch_canceled")));
        co_await load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) MailMessageBar::I().toast(errText(failure), true);
    setBusy(id, false);
}

}  // namespace lettra
