/*
 * Keeps the data behind the calls page: a paged list, one selected entry and the history with that
 * entry's party. Its loads follow one pattern: raise a generation counter, remember its value,
 * await the reply, then check the guarded self pointer and the generation before touching members.
 * select() and refreshVisible() can both replace the selected entry and then start
 * loadContactHistory(). The list part is announced by changed() and the detail part by
 * detailRevision; a finished select() raises just the latter. Ended calls seen on the controller
 * lead to afterCallEnded(), which refreshes at once and twice more by timer.
 */
#include "calls/screens/calls_page_state.h"

#include "api/calls/call_history_api.h"
#include "calls/call_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/api_params.h"
#include "l10n/call_history_strings.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <algorithm>

namespace quilta {

namespace {

// Requests and texts are made outside the coroutines: GCC 12 cannot build a coroutine frame
// around QStringLiteral.
QCoro::Task<QJsonObject> callsPageList(const QString& query, qint64 conversation, int limit, std::optional<qint64> before) {
    return CallHistoryApi::list(query, conversation, limit, before);
}

// "detail" for an entry with an id, else "contact".
QCoro::Task<QJsonObject> callsPageEntry(const CallRecord& entry) {
    return CallHistoryApi::entry(entry.id(), entry.conversationId());
}

QCoro::Task<QJsonObject> callsPageSeen(qint64 through) { return CallHistoryApi::markSeen(through); }

QString callsPageText(const char* key) { return ch(QString::fromLatin1(key)); }

// A "contact" or refresh reply that may replace the entry: "ok", the same conversation and the
// key "can_call".
bool callsPageContactOk(const QJsonObject& reply, qint64 conversationId) {
    const QJsonObject item = asMap(reply.value(QLatin1String("item")));
    return reply.value(QLatin1String("item")).isObject() && asBool(reply.value(QLatin1String("ok"))) &&
           asInt(item.value(QLatin1String("conversation_id"))) == conversationId && item.contains(QLatin1String("can_call"));
}

// A "contact" reply for a person never called: no history yet, which is an empty history.
bool callsPageNoHistory(const QJsonObject& reply) {
    // "ok" has to be present and false: a reply without the key is malformed, not a person without
    // calls.
    return reply.contains(QLatin1String("ok")) && !asBool(reply.value(QLatin1String("ok"))) &&
           asStr(reply.value(QLatin1String("error"))) == QLatin1String("not_found");
}

// The same answer arriving as an exception. Rethrowing is the way to learn the type behind an
// exception_ptr; whatever is not an ApiException falls through to false and stays an ordinary
// failure.
bool callsPageNoHistory(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.status() == 404 || e.code() == QLatin1String("not_found");
    } catch (...) {
    }
    return false;
}

}  // namespace

CallsPageState::CallsPageState(QObject* parent) : QObject(parent) {}

CallsPageState::~CallsPageState() { close(); }

// After close() the answer is false without asking the probe, so a probe that uses its screen is
// not called once that screen has closed the state.
bool CallsPageState::isVisible() const { return !closed_ && (!visibleProbe_ || visibleProbe_()); }

void CallsPageState::close() {
    if (closed_) return;
    closed_ = true;
    ++selectGen_;
    ++refreshGen_;
    ++listGen_;
    ++contactGen_;
    searchTimer_.reset();
    afterCallFirst_.reset();
    afterCallSecond_.reset();
    // The controller is held by a QPointer, so one that is already destroyed reads as null here
    // and there is nothing to disconnect.
    if (controller_) {
        disconnect(&controller_->incoming, nullptr, this, nullptr);
        disconnect(&controller_->outcome, nullptr, this, nullptr);
    }
}

// ---- Detail ----------------------------------------------------------------------------------

bool CallsPageState::contactHistoryFor(const CallRecord& entry) const {
    // contactConversation_ starts at 0, so without the first test an entry with no conversation
    // would match a history that was never loaded.
    return entry.conversationId() > 0 && contactConversation_ == entry.conversationId();
}

QList<CallRecord> CallsPageState::detailHistory(const CallRecord& entry) const {
    const qint64 id = entry.id();
    // While the first contact load runs with no records yet, this is false and the entry's run
    // from the list stands in. Once that load has ended, even an empty contact history is used.
    if (contactHistoryFor(entry) && (!contactRecords_.isEmpty() || !contactLoading_)) {
        QList<CallRecord> list = contactRecords_;
        bool found = false;
        for (CallRecord& r : list) {
            if (id > 0 && r.id() == id) {
                r = entry;
                found = true;
            }
        }
        // The entry can be missing from the loaded pages, for example when it is older than them.
        // With ids 9, 7, 4 loaded and entry 8, the append and the descending sort give 9, 8, 7, 4.
        if (id > 0 && !found) {
            list.append(entry);
            std::stable_sort(list.begin(), list.end(), [](const CallRecord& a, const CallRecord& b) { return a.id() > b.id(); });
        }
        return list;
    }
    if (id <= 0) return {};
    // Each group is a copy, so putting the entry in its place changes what the detail lists and
    // leaves records_ alone.
    for (QList<CallRecord> group : groupConsecutiveCalls(records_)) {
        for (CallRecord& r : group) {
            if (r.id() == id) {
                r = entry;
                return group;
            }
        }
    }
    return {entry};
}

// ---- Search ----------------------------------------------------------------------------------

void CallsPageState::setSearchText(const QString& text) {
    if (text == search_) return;
    search_ = text;
    startSearchTimer();
}

void CallsPageState::startSearchTimer() {
    if (closed_) return;
    QPointer<CallsPageState> self(this);
    // The new timer takes the place of the one before it: changes at 0 ms and 200 ms lead to one
    // load at 500 ms. load() reads search_ when it runs, so it sends the latest text.
    searchTimer_ = Clock::I().startTimer(kSearchDelayMs, [self] {
        if (self && !self->closed_) fireAndForget(self->load(false));
    });
}

// ---- The list --------------------------------------------------------------------------------

QCoro::Task<void> CallsPageState::load(bool more) {
    if (!isVisible()) co_return;
    // A next page waits its turn, because cursor_ is about to be replaced by the running load. A
    // first-page load may start over a running one, whose reply then counts as stale.
    if (more && loading_) co_return;
    QPointer<CallsPageState> self(this);
    const int gen = ++listGen_;
    loading_ = true;
    error_.clear();
    emit changed();
    const std::optional<qint64> before = more ? std::optional<qint64>(cursor_) : std::nullopt;
    QJsonObject reply;
    try {
        reply = co_await callsPageList(search_.trimmed(), 0, kPageSize, before);
    } catch (...) {
        // A stale load leaves loading_ alone, since the flag now belongs to the load that overtook
        // it.
        if (!self || self->stale(gen, self->listGen_)) co_return;
        self->loading_ = false;
        self->error_ = callsPageText("history_load_error");
        emit self->changed();
        co_return;
    }
    if (!self || self->stale(gen, self->listGen_)) co_return;
    // The old rows are dropped when the new first page has arrived, not when it is requested, so a
    // failed reload keeps them on show.
    if (!more) records_.clear();
    mergeCallRecords(records_, callRecordsOf(reply));
    cursor_ = asInt(reply.value(QLatin1String("next_cursor")));
    hasMore_ = asBool(reply.value(QLatin1String("has_more")));
    canStart_ = callHistoryCanStartCall(reply);
    loading_ = false;
    bumpDetail();
    emit changed();
    CallHistoryBadge::I().count.set(asInt(reply.value(QLatin1String("missed_unseen_count"))));

    qint64 highest = 0;
    for (const CallRecord& r : std::as_const(records_)) highest = std::max(highest, r.id());
    // Seen marks go out just for a visible, unfiltered list. Search results hold matches alone, so
    // marking up to their highest id would also cover calls that the search left out.
    if (!isVisible() || !search_.trimmed().isEmpty() || highest <= 0) co_return;
    try {
        co_await callsPageSeen(highest);
    } catch (...) {
        if (!self || self->stale(gen, self->listGen_)) co_return;
        self->error_ = callsPageText("seen_sync_error");
        emit self->changed();
        co_return;
    }
    // The generation is not compared here: the mark has been accepted even if a newer load has
    // started meanwhile, and the badge has to follow it.
    if (!self || self->closed_) co_return;
    CallHistoryBadge::I().refresh();
}

// ---- Selection -------------------------------------------------------------------------------

bool CallsPageState::clearSelection() {
    // Raised before the test, so that a select() or refreshVisible() still waiting for its reply
    // is dropped even when nothing is selected yet.
    ++selectGen_;
    if (!selected_) return false;
    selected_.reset();
    bumpDetail();
    emit changed();
    return true;
}

QCoro::Task<bool> CallsPageState::select(CallRecord entry) {
    QPointer<CallsPageState> self(this);
    const int gen = ++selectGen_;
    try {
        QJsonObject reply;
        try {
            reply = co_await callsPageEntry(entry);
        } catch (...) {
            // For an entry without an id, a thrown "not found" is turned into the equivalent
            // reply, so both forms meet in the branch below. Other errors go on to the outer
            // handler.
            if (entry.id() > 0 || !callsPageNoHistory(std::current_exception())) throw;
            reply = QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("not_found")}};
        }
        if (!self || self->stale(gen, self->selectGen_)) co_return false;
        if (entry.id() <= 0 && entry.conversationId() > 0 && callsPageNoHistory(reply)) {
            // Nobody called this person yet: the entry itself, with an empty history.
            QJsonObject item = entry.map();
            // callsPageContactOk() below refuses an item without this key, so the entry's own
            // answer is filled in.
            if (!item.contains(QLatin1String("can_call"))) item.insert(QStringLiteral("can_call"), entry.canCall());
            reply = QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("item"), item}};
        }
        const QJsonValue rawItem = reply.value(QLatin1String("item"));
        const QJsonObject item = asMap(rawItem);
        bool ok = rawItem.isObject();
        if (entry.id() > 0) {
            // A detail reply that says no or carries no record leaves the selection as it was.
            if (reply.contains(QLatin1String("ok")) && !asBool(reply.value(QLatin1String("ok")))) ok = false;
        } else {
            // A contact reply has to pass the stricter check, because there is no record id that
            // ties it to the entry; the conversation id does that.
            ok = callsPageContactOk(reply, entry.conversationId());
        }
        if (!ok) {
            emit toastRequested(callsPageText("action_error"));
            co_return false;
        }
        selected_ = CallRecord(item);
        bumpDetail();
        // Not awaited: the caller learns of the selection at once, and the history follows through
        // detailRevision.
        fireAndForget(loadContactHistory(*selected_, false));
        co_return true;
    } catch (...) {
        if (self && !self->stale(gen, self->selectGen_)) emit self->toastRequested(callsPageText("action_error"));
    }
    co_return false;
}

QCoro::Task<void> CallsPageState::loadContactHistory(CallRecord entry, bool more) {
    const qint64 conversation = entry.conversationId();
    if (conversation <= 0 || !isVisible()) co_return;
    // contactCursor_ belongs to contactConversation_, so a next page makes sense just for that
    // conversation and with no other load under way.
    if (more && (contactLoading_ || conversation != contactConversation_)) co_return;
    QPointer<CallsPageState> self(this);
    const int gen = ++contactGen_;
    // Another party's calls must not show under the new entry. For the same conversation the old
    // records stay until the reply replaces them.
    if (conversation != contactConversation_) {
        contactRecords_.clear();
        contactHasMore_ = false;
        contactCursor_ = 0;
        contactLoaded_ = false;
    }
    contactConversation_ = conversation;
    contactLoading_ = true;
    bumpDetail();
    const std::optional<qint64> before = more ? std::optional<qint64>(contactCursor_) : std::nullopt;
    QJsonObject reply;
    try {
        reply = co_await callsPageList(QString(), conversation, kContactPageSize, before);
    } catch (...) {
        if (!self || self->stale(gen, self->contactGen_)) co_return;
        self->contactLoading_ = false;
        self->bumpDetail();
        co_return;
    }
    if (!self || self->stale(gen, self->contactGen_)) co_return;
    QList<CallRecord> mine;
    for (const CallRecord& r : callRecordsOf(reply)) {
        if (r.conversationId() == conversation) mine.append(r);
    }
    if (!more) contactRecords_.clear();
    mergeCallRecords(contactRecords_, mine);
    contactCursor_ = asInt(reply.value(QLatin1String("next_cursor")));
    contactHasMore_ = asBool(reply.value(QLatin1String("has_more")));
    contactLoading_ = false;
    contactLoaded_ = true;
    bumpDetail();
}

// ---- Refreshing ------------------------------------------------------------------------------

QCoro::Task<void> CallsPageState::refreshVisible() {
    if (!isVisible()) co_return;
    QPointer<CallsPageState> self(this);
    const int refreshGen = ++refreshGen_;
    // Remembered but not raised: a refresh does not cancel a selection, while a selection made
    // during the refresh makes the refresh stale.
    const int selectGen = selectGen_;
    co_await load(false);
    if (!self || self->refreshStale(refreshGen, selectGen) || !selected_) co_return;
    CallRecord entry = *selected_;
    // A person selected before any call has no record id. The list is reloaded first, so a call
    // made since is found here; records_ is newest first, so the first match is the latest call,
    // and its id is used for the request.
    if (entry.id() <= 0) {
        for (const CallRecord& r : std::as_const(records_)) {
            if (r.conversationId() == entry.conversationId()) {
                entry = r;
                break;
            }
        }
    }
    QJsonObject reply;
    try {
        reply = co_await callsPageEntry(entry);
    } catch (...) {
        if (entry.id() <= 0 && callsPageNoHistory(std::current_exception())) co_return;  // still no calls
        if (!self || self->refreshStale(refreshGen, selectGen)) co_return;
        self->error_ = callsPageText("action_error");
        emit self->changed();
        co_return;
    }
    if (!self || self->refreshStale(refreshGen, selectGen)) co_return;
    // A reply that cannot take the entry's place (one without "can_call", say) still leaves the
    // shown history to reload: the call just made belongs in it.
    if (callsPageContactOk(reply, entry.conversationId())) {
        selected_ = CallRecord(asMap(reply.value(QLatin1String("item"))));
        bumpDetail();
    }
    if (selected_) fireAndForget(loadContactHistory(*selected_, false));
}

void CallsPageState::afterCallEnded() {
    if (closed_) return;
    // A second call ending soon after the first starts the pair of delayed refreshes afresh
    // instead of adding to it.
    afterCallFirst_.reset();
    afterCallSecond_.reset();
    fireAndForget(refreshVisible());
    QPointer<CallsPageState> self(this);
    const auto later = [self] {
        if (self && !self->closed_) fireAndForget(self->refreshVisible());
    };
    afterCallFirst_ = Clock::I().startTimer(kAfterCallFirstMs, later);
    afterCallSecond_ = Clock::I().startTimer(kAfterCallSecondMs, later);
}

bool CallsPageState::afterCallPending() const {
    return (afterCallFirst_ && afterCallFirst_->isActive()) || (afterCallSecond_ && afterCallSecond_->isActive());
}

void CallsPageState::watchCalls(CallController& controller) {
    controller_ = &controller;
    // The present values are the baseline, so a ringing call or an outcome that exists before
    // watching starts does not count as a change.
    ringingSeen_ = controller.incoming.value().has_value();
    lastOutcome_ = controller.outcome.value().get();
    connect(&controller.incoming, &ObservableBase::changed, this, &CallsPageState::onCallsChanged);
    connect(&controller.outcome, &ObservableBase::changed, this, &CallsPageState::onCallsChanged);
}

void CallsPageState::onCallsChanged() {
    if (!controller_ || closed_) return;
    // Used as an identity, compared and not dereferenced, so it does no harm if the object behind
    // lastOutcome_ is gone.
    const void* outcome = controller_->outcome.value().get();
    const bool ringing = controller_->incoming.value().has_value();
    bool ended = false;
    // An outcome that is cleared is recorded too, but does not count as an end; going from null to
    // a new outcome does.
    if (outcome != lastOutcome_) {
        lastOutcome_ = outcome;
        if (outcome) ended = true;
    }
    // Covers a ring that stops without an outcome. An answered call has active set and so does not
    // count; a ring that ends with a new outcome was already caught above.
    if (ringingSeen_ && !ringing && !controller_->active.value() && !outcome) ended = true;
    ringingSeen_ = ringing;
    if (ended) afterCallEnded();
}

}  // namespace quilta
