/*
 * Keeps one display state per message and target language, and moves it from loading to a finished
 * or failed translation. toggle and autoRun write a loading entry first, which holds back a second
 * request for the same key; request then waits for a queue slot, sends, and stores the outcome
 * through setState. Queue and store are process-wide objects made on first use and held in slots
 * that can be emptied. Since a request may outlast a sign-out, its answer is stored only while the
 * same store is current and the entry still loads.
 */
#include "chat/engine/translation_store.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "core/text/text_lang.h"

#include <QtCore/QLoggingCategory>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcTranslate, "quilta-translate")

// ---- states ----

TranslationState TranslationState::copyWith(bool shownNext, std::optional<bool> autoNext) const {
    TranslationState next = *this;
    next.shown = shownNext;
    // A missing autoNext keeps the old flag, while an explicit false clears it; toggle passes
    // false, so an entry made automatically counts as the user's own from the first tap.
    if (autoNext) next.autoMade = *autoNext;
    return next;
}

TranslationState TranslationState::manualPending() {
    TranslationState s;
    s.loading = true;
    s.shown = true;
    return s;
}

TranslationState TranslationState::autoPending() {
    TranslationState s = manualPending();
    s.autoMade = true;
    return s;
}

// ---- queue ----

namespace {
// The static is built on first use, whatever order files are initialised in. It holds a pointer
// and not the queue itself, so a reset can empty it and I() can build a fresh one.
std::unique_ptr<TranslateQueue>& translateQueueSlot() {
    static std::unique_ptr<TranslateQueue> queue;
    return queue;
}
std::unique_ptr<TranslationStore>& translationStoreSlot() {
    static std::unique_ptr<TranslationStore> store;
    return store;
}
}  // namespace

TranslateQueue& TranslateQueue::I() {
    auto& q = translateQueueSlot();
    if (!q) q.reset(new TranslateQueue());
    return *q;
}

void TranslateQueue::resetForTest() { translateQueueSlot().reset(); }

QCoro::Task<void> TranslateQueue::acquire() {
    if (running_ < kLimit) {
        ++running_;
        peak_ = qMax(peak_, running_);
        co_return;
    }
    // The count is not raised here. With two running, a third caller waits at running_ == 2, and
    // the count stays 2 when release opens its gate, because one slot merely changes hands.
    auto* gate = new TranslateGate();
    waiters_.append(QPointer<TranslateGate>(gate));
    co_await qCoro(gate, &TranslateGate::opened);
    // the finishing request handed its slot over: the count already includes this caller
    gate->deleteLater();
}

void TranslateQueue::release() {
    while (!waiters_.isEmpty()) {
        QPointer<TranslateGate> next = waiters_.takeFirst();
        // A gate destroyed while queued reads as null; skipping it passes the slot on to the next
        // waiter that still exists.
        if (!next) continue;
        emit next->opened();
        return;
    }
    // Reached only when nobody took the slot over. The floor of 0 matters because a count of -1
    // would let three callers pass the limit check in acquire.
    running_ = qMax(0, running_ - 1);
}

// ---- store ----

TranslationStore& TranslationStore::I() {
    auto& s = translationStoreSlot();
    if (!s) {
        s.reset(new TranslationStore());
        installSignOutHook();
    }
    return *s;
}

void TranslationStore::resetForTest() { translationStoreSlot().reset(); }

namespace {
QCoro::Task<void> clearTranslationsAtSignOut() {
    // Looks into the slot and does not call I(), so signing out never creates a store just to
    // empty it.
    if (translationStoreSlot()) translationStoreSlot()->clear();
    co_return;
}
}  // namespace

void TranslationStore::installSignOutHook() {
    Session& session = Session::I();
    // The hook outlives a store dropped by resetForTest, so the next store finds the name
    // registered and does not add it twice.
    if (session.signOutHookNames().contains(QStringLiteral("translations"))) return;
    session.addSignOutHook(QStringLiteral("translations"), &clearTranslationsAtSignOut);
}

// The body hash gives an edited message a new key, so the translation of its old text is no longer
// found. The fixed seed makes equal bodies hash alike on each call.
QString TranslationStore::key(const Message& message, const QString& target) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(message.conversationId())
        .arg(message.id())
        .arg(target)
        .arg(qHash(message.body(), 0));
}

std::optional<TranslationState> TranslationStore::serverOf(const Message& message, const QString& target) {
    const QJsonObject pre = message.pretranslation();
    if (pre.isEmpty()) return std::nullopt;
    // The block names the text it was made from; after an edit the two differ and the block is
    // ignored. Only the body is trimmed here, so source_text has to arrive without outer white
    // space.
    if (asStr(pre.value(QStringLiteral("source_text"))) != message.body().trimmed()) return std::nullopt;
    if (asStr(pre.value(QStringLiteral("target_lang"))) != target) return std::nullopt;
    const QString text = asStr(pre.value(QStringLiteral("translated_text")));
    if (text.isEmpty()) return std::nullopt;
    TranslationState s;
    s.shown = true;
    s.autoMade = true;
    s.translatedText = text;
    s.sourceLang = asStr(pre.value(QStringLiteral("source_lang")));
    return s;
}

std::optional<TranslationState> TranslationStore::stateOf(const QString& key) const {
    const TranslationStates& map = states.value();
    const auto it = map.constFind(key);
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

void TranslationStore::setState(const QString& key, const TranslationState& state) {
    // The change is built on a copy and published by one set at the end, so the new entry and any
    // evictions become visible together.
    TranslationStates next = states.value();
    next.insert(key, state);
    // Removing before appending keeps each key in order_ once, with the latest write last.
    order_.removeOne(key);
    order_.append(key);
    // the oldest settled entries go first; one in flight stays until its answer
    for (qsizetype i = 0; next.size() > kMaxEntries && i < order_.size();) {
        const QString& old = order_.at(i);
        // The index moves on only past entries that must stay, since a removal shifts the next key
        // into place. With 4001 entries and the oldest still loading, the second oldest goes; if
        // all the others are loading, the map stays above its limit until a later write.
        if (old != key && !next.value(old).loading) {
            // The name old refers into order_, so the map entry has to go before removeAt ends
            // that reference.
            next.remove(old);
            order_.removeAt(i);
        } else {
            ++i;
        }
    }
    states.set(std::move(next));
}

// Requests under way are not cancelled; their answers find no loading entry in request and are
// dropped.
void TranslationStore::clear() {
    order_.clear();
    states.set({});
}

// Message and target are taken by value because the coroutine goes on after the caller's own
// objects may be gone. A tap on a loading entry does nothing, on a finished one flips its
// visibility, and on a failed one sends a new request.
QCoro::Task<void> TranslationStore::toggle(qint64 conversationId, Message message, QString target) {
    if (target.isEmpty()) target = TranslationPrefs::uiLang();
    const QString k = key(message, target);
    const std::optional<TranslationState> current = stateOf(k);
    if (!current) {
        if (const std::optional<TranslationState> server = serverOf(message, target)) {
            // With automatic translation on, the first tap stores the server's text as hidden;
            // with it off, as shown. Either way no request is needed.
            const bool autoOn = TranslationPrefs::I().effective(conversationId).autoTranslate;
            setState(k, server->copyWith(!autoOn, false));
            co_return;
        }
    } else if (current->loading) {
        co_return;
    } else if (!current->failed()) {
        setState(k, current->copyWith(!current->shown, false));
        co_return;
    }
    // Written before the first suspension, so a second tap during the wait meets a loading entry
    // and ends.
    setState(k, TranslationState::manualPending());
    co_await request(conversationId, message, target, false);
}

QCoro::Task<void> TranslationStore::autoRun(qint64 conversationId, Message message, QString target) {
    const QString k = key(message, target);
    // Any entry stops the automatic run, even a failed or hidden one. A failure is therefore not
    // retried here until the entry is evicted or cleared; a tap can retry it at once.
    if (states.value().contains(k)) co_return;
    setState(k, TranslationState::autoPending());
    co_await request(conversationId, message, target, true);
}

QCoro::Task<void> TranslationStore::request(qint64 conversationId, Message message, QString target, bool automatic) {
    const QString k = key(message, target);
    QJsonObject params{{QString::fromLatin1("conversation_id"), conversationId},
                       {QString::fromLatin1("message_id"), message.id()},
                       {QString::fromLatin1("target_lang"), target}};
    if (automatic) params.insert(QString::fromLatin1("auto"), 1);
    TranslateRequester send = requester_;
    if (!send) {
        send = [](QString action, QJsonObject p) -> QCoro::Task<QJsonObject> {
            return ChatController::I().site().flow(std::move(action), std::move(p));
        };
    }
    // Its loading flag is false by default, so storing this state is what settles the entry, on
    // success and on failure alike.
    TranslationState done;
    done.autoMade = automatic;
    try {
        const QString action = QString::fromLatin1("translate_message");
        // The lambda is not a coroutine itself; it only hands back the task made by send. Its
        // captured copies live in the frame of run until that task has ended.
        std::function<QCoro::Task<QJsonObject>()> job = [send, action, params]() { return send(action, params); };
        const QJsonObject answer = co_await TranslateQueue::I().run<QJsonObject>(job);
        done.shown = true;
        done.translatedText = asStr(answer.value(QString::fromLatin1("translated_text")));
        done.sourceLang = asStr(answer.value(QString::fromLatin1("source_lang")));
        done.sameLanguage = asBool(answer.value(QString::fromLatin1("same_language")));
    } catch (...) {
        done.shown = !automatic;  // a failed automatic translation stays out of sight
        done.error = siteFlowErrorText(std::current_exception());
        // failed() tests for a non-empty text. With an empty one the failure would pass for a
        // finished translation, and a tap would flip it instead of asking again.
        if (done.error.isEmpty()) done.error = QString::fromLatin1("error");
        qCInfo(lcTranslate) << "translation failed for message" << message.id();
    }
    // the store may have been emptied (sign-out) meanwhile: only an entry still waiting is filled
    if (translationStoreSlot().get() != this) co_return;
    // The store may have been destroyed during the wait, so the pointer comparison has to come
    // before this first use of a member.
    const std::optional<TranslationState> now = stateOf(k);
    if (!now || !now->loading) co_return;
    setState(k, done);
}

// ---- helpers ----

bool autoTranslateCandidate(const Message& m, const QString& target) {
    // Ids of 0 or less are turned away because the request names the message to the server by its
    // id.
    if (m.isMine() || m.isDeleted() || m.id() <= 0) return false;
    if (m.body().trimmed().isEmpty()) return false;
    if (m.source().startsWith(QLatin1String("notification"))) return false;
    if (m.displayKind() == QLatin1String("internal_note") || m.displayKind() == QLatin1String("auto_to_client")) return false;
    if (m.mediaType() == QLatin1String("location")) return false;
    return worthAutoTranslate(m.body(), target);
}

QString langName(const QString& code) {
    if (code == QLatin1String("ja")) return quilta::tr("japonês", "日本語", "Japanese");
    if (code == QLatin1String("en")) return quilta::tr("inglês", "英語", "English");
    if (code == QLatin1String("pt")) return quilta::tr("português", "ポルトガル語", "Portuguese");
    return code;
}

QString siteFlowErrorText(std::exception_ptr failure) {
    // A null exception_ptr must not be rethrown, and rethrowing is the way to learn the type of
    // the error it holds.
    if (!failure) return {};
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        const QString message = asStr(e.body().value(QStringLiteral("message")));
        return message.isEmpty() ? e.text() : message;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace quilta
