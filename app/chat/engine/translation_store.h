#pragma once
// Translations of single messages: one entry per conversation, message, target language and body,
// kept for the process in an observable map (bounded, least recently written entries go first,
// emptied at sign-out). Requests go out as "translate_message" through the engine's site flow,
// never more than two at a time; a translation the server attached to a message is served
// without a request.
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/message.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT TranslationState {
    bool loading = false;
    bool shown = false;
    bool sameLanguage = false;
    bool autoMade = false;  // made without a tap: automatic translation or the server's own
    QString translatedText;
    QString sourceLang;
    QString error;  // not empty: the last request failed

    bool failed() const { return !error.isEmpty(); }
    TranslationState copyWith(bool shownNext, std::optional<bool> autoNext = std::nullopt) const;
    static TranslationState manualPending();
    static TranslationState autoPending();
    bool operator==(const TranslationState&) const = default;
};

using TranslationStates = QHash<QString, TranslationState>;

// One waiting caller of the queue; opened when a slot is handed to it.
class QUILTA_APP_EXPORT TranslateGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Lets at most two requests run at once; later callers wait in arrival order. A caller released
// by a finishing request takes over its slot, so a newcomer arriving in between waits too.
class QUILTA_APP_EXPORT TranslateQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 2;
    static TranslateQueue& I();
    static void resetForTest();

    template <class T>
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> task) {
        co_await acquire();
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            result.emplace(co_await task());
        } catch (...) {
            failure = std::current_exception();
        }
        release();
        if (failure) std::rethrow_exception(failure);
        co_return std::move(*result);
    }

    int running() const { return running_; }
    int waiting() const { return int(waiters_.size()); }
    // The most requests that ran at once since the queue was made.
    int peak() const { return peak_; }

    QCoro::Task<void> acquire();
    void release();

private:
    int running_ = 0;
    int peak_ = 0;
    QList<QPointer<TranslateGate>> waiters_;
};

// The answer of one "translate_message" request.
using TranslateRequester = std::function<QCoro::Task<QJsonObject>(QString action, QJsonObject params)>;

class QUILTA_APP_EXPORT TranslationStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 4000;

    static TranslationStore& I();
    static void resetForTest();

    Observable<TranslationStates> states;

    // conversation:message:target:hash of the untrimmed body.
    static QString key(const Message& message, const QString& target);
    // The state made from the message's "pretranslation" block for `target`, if it matches.
    static std::optional<TranslationState> serverOf(const Message& message, const QString& target);

    std::optional<TranslationState> stateOf(const QString& key) const;

    // Shows, hides or requests the translation of a message into `target` (default: the UI's
    // translation language). Ends when any request it started has ended; never throws.
    QCoro::Task<void> toggle(qint64 conversationId, Message message, QString target = {});
    // Starts the automatic translation of a message once per key for the life of the entry.
    QCoro::Task<void> autoRun(qint64 conversationId, Message message, QString target);

    // The one writer of the map.
    void setState(const QString& key, const TranslationState& state);
    void clear();

    // Where requests go (default: the chat engine's site flow).
    void setRequester(TranslateRequester requester) { requester_ = std::move(requester); }
    // Registers the sign-out hook that empties the store (done once when the store is made).
    static void installSignOutHook();

private:
    TranslationStore() = default;
    QCoro::Task<void> request(qint64 conversationId, Message message, QString target, bool automatic);
    TranslateRequester requester_;
    QList<QString> order_;  // keys, least recently written first
};

// True when a message may be translated without a tap into `target`.
QUILTA_APP_EXPORT bool autoTranslateCandidate(const Message& message, const QString& target);
// "ja", "en" and "pt" by name in the UI language; any other code as it is.
QUILTA_APP_EXPORT QString langName(const QString& code);
// The text shown for a failed site-flow action: an ApiException's body "message" when it has one,
// else its own message; anything else by its text form.
QUILTA_APP_EXPORT QString siteFlowErrorText(std::exception_ptr failure);

}  // namespace quilta
