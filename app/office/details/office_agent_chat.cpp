// The conversation panel's state: loading with its poll cadence, sending with a nonce, answering
// proposals, pausing with the application.
#include "office/details/office_agent_chat.h"

#include "core/base/fire_and_forget.h"
#include "core/base/ordered_json.h"
#include "office/details/office_ctl.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QGuiApplication>

#include <array>

namespace quilta::office {

// Keeps the conversation current by polling: load() fetches the state into data_, redraws through
// rebuild() and schedules the next poll, so start() sets off a chain that runs until the panel
// pauses or closes. send() and answerProposal() post a change, share the sending_ flag so that
// only one post is out at a time, and then call load() to show the result. The panel can be
// destroyed while a request is out, so the coroutines check a QPointer after an await before they
// touch a member again.
Q_LOGGING_CATEGORY(lcOfficeChat, "quilta-office-chat")

namespace {

// Puts the details of a failed load in the log; the panel itself shows only the general
// "unavailable" text.
void officeChatLogFailure(std::exception_ptr error) {
    qCWarning(lcOfficeChat).noquote() << "office conversation: load failed:" << officeErrorText(error);
}

}  // namespace

QJsonObject cityMap(const QJsonValue& value) { return value.isObject() ? value.toObject() : QJsonObject(); }

QJsonArray cityList(const QJsonValue& value) {
    QJsonArray out;
    if (!value.isArray()) return out;
    for (const QJsonValue& item : value.toArray())
        if (item.isObject()) out.append(item.toObject());
    return out;
}

QString officeNonce() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    return QString::fromLatin1(bytes.toHex());
}

OfficeAgentChat::~OfficeAgentChat() { closeDown(); }

// Looks in the server's copy under a prefixed key, then in the copy given at opening under the
// bare key, and at last returns the key itself. "write" is tried as "ov3_chat_write", then as
// "write". A null entry counts as missing.
QString OfficeAgentChat::copyText(const QString& key) const {
    const QJsonValue own = copy_.value(QStringLiteral("ov3_chat_") + key);
    if (!own.isUndefined() && !own.isNull()) return officectl::valueText(own);
    const QJsonValue given = panelCopy_.value(key);
    if (!given.isUndefined() && !given.isNull()) return officectl::valueText(given);
    return key;
}

// Any non-empty state other than "done" counts as active. This shortens the poll delay and
// disables the send button.
bool OfficeAgentChat::turnActive() const {
    const QString state = officectl::valueText(cityMap(data_.value(QLatin1String("turn"))).value(QLatin1String("state")));
    return !state.isEmpty() && state != u"done";
}

// Both flags must be the JSON value true; a missing flag, a 1 or a "true" text does not pass.
// Before the first answer data_ is empty, so nothing is allowed yet.
bool OfficeAgentChat::mayDelegate() const {
    const QJsonObject caps = cityMap(data_.value(QLatin1String("capabilities")));
    return caps.value(QLatin1String("can_delegate")) == QJsonValue(true) &&
           cityMap(caps.value(QLatin1String("bridge"))).value(QLatin1String("available")) == QJsonValue(true);
}

bool OfficeAgentChat::mayWrite() const {
    if (!talks_) return mayDelegate();
    return cityMap(data_.value(QLatin1String("capabilities"))).value(QLatin1String("can_talk")) == QJsonValue(true);
}

// With 95 messages the loop starts at index 15 and keeps 15 to 94. Items that are not maps are
// dropped before the count.
QJsonArray OfficeAgentChat::shownMessages() const {
    const QJsonArray all = cityList(data_.value(QLatin1String("messages")));
    if (all.size() <= kMaxMessages) return all;
    QJsonArray out;
    for (qsizetype i = all.size() - kMaxMessages; i < all.size(); ++i) out.append(all.at(i));
    return out;
}

// Failures outweigh an active turn: after two failed loads an active turn is still polled every
// 500 ms, after the third the delay is 30 s.
qint64 OfficeAgentChat::nextPollMs() const {
    if (failures_ >= kBackoffAfter) return kBackoffPollMs;
    return turnActive() ? kTurnPollMs : kIdlePollMs;
}

void OfficeAgentChat::start() {
    if (started_) return;
    started_ = true;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // On the desktop an inactive application is still on screen; only a hidden or suspended
        // one stops polling.
        setPaused(state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden);
    });
    fireAndForget(load());
}

// Resuming loads at once instead of waiting out a delay. If a load is still in flight, the new one
// returns immediately and the running one schedules the next poll, because paused_ is false again
// by then.
void OfficeAgentChat::setPaused(bool paused) {
    if (closed_) return;
    if (paused) {
        paused_ = true;
        timer_.reset();
        return;
    }
    // Changes between active and inactive arrive here as "not paused" too; without this check each
    // would cause an extra load.
    if (!paused_) return;
    paused_ = false;
    fireAndForget(load());
}

void OfficeAgentChat::closeDown() {
    closed_ = true;
    timer_.reset();
}

void OfficeAgentChat::schedule() {
    timer_.reset();
    if (closed_ || paused_) return;
    QPointer<OfficeAgentChat> self(this);
    timer_ = clock_->startTimer(nextPollMs(), [self] {
        if (self && !self->closed_) fireAndForget(self->load());
    });
}

// Only one load runs at a time. Failures are caught here and counted in failures_, so callers read
// that counter rather than catch an exception.
QCoro::Task<void> OfficeAgentChat::load() {
    if (loading_ || paused_ || closed_) co_return;
    QPointer<OfficeAgentChat> self(this);
    // Read before the request, because the rebuild changes the scroll range and the old position
    // could no longer be judged.
    const bool stick = stickToEnd();
    loading_ = true;
    bool failed = false;
    try {
        // "access" is asked again on each load until it has delivered a non-empty copy; after that
        // the form and the texts stay fixed.
        if (copy_.isEmpty()) {
            const QString accessCall = QString::fromLatin1("access");
            const QMap<QString, QString> noQuery;
            const QJsonObject access = co_await source_->get(accessCall, lang_, noQuery);
            if (!self) co_return;
            copy_ = cityMap(access.value(QLatin1String("copy")));
            talks_ = access.value(QLatin1String("talk_version")) == QJsonValue(2);
            const QJsonValue thread = target_.value(QLatin1String("thread"));
            // Without a thread of its own the target gets one made from its key: key "42" gives
            // "task:42". The server's answer may replace it below.
            thread_ = !thread.isUndefined() && !thread.isNull() ? officectl::valueText(thread)
                                                               : QString::fromLatin1("task:") + officectl::valueText(target_.value(QLatin1String("key")));
        }
        QMap<QString, QString> query;
        if (talks_) {
            query.insert(QString::fromLatin1("thread"), thread_);
        } else {
            query.insert(QString::fromLatin1("key"), officectl::valueText(target_.value(QLatin1String("key"))));
            if (!receipt_.isEmpty()) query.insert(QString::fromLatin1("receipt"), receipt_);
        }
        const QString call = talks_ ? QString::fromLatin1("talk") : QString::fromLatin1("chat");
        const QJsonObject answer = co_await source_->get(call, lang_, query);
        if (!self) co_return;
        failures_ = 0;
        // An answer that arrives after closing still resets the failure count but leaves the data
        // and the widgets alone.
        if (!closed_) {
            data_ = answer;
            if (talks_ && answer.value(QLatin1String("thread")).isString()) thread_ = answer.value(QLatin1String("thread")).toString();
            error_.clear();
            const QJsonValue receipt = answer.value(QLatin1String("receipt"));
            if (receipt.isObject()) {
                const QString status = officectl::valueText(receipt.toObject().value(QLatin1String("status")));
                receiptStatus_ = status.isEmpty() ? QString::fromLatin1("pending") : status;
            }
            rebuild();
            if (stick) jumpToEndLater();
        }
    } catch (...) {
        if (!self) co_return;
        failed = true;
        officeChatLogFailure(std::current_exception());
    }
    if (failed) {
        ++failures_;
        if (!closed_) {
            error_ = copyText(QString::fromLatin1("unavailable"));
            rebuild();
        }
    }
    if (!closed_ && !paused_) schedule();
    loading_ = false;
}

// Posts the trimmed text, then reloads. The field keeps its text until the server has answered, so
// a failed post can be repeated as it was.
QCoro::Task<void> OfficeAgentChat::send() {
    const QString text = inputText().trimmed();
    if (sending_ || text.isEmpty() || closed_) co_return;
    QPointer<OfficeAgentChat> self(this);
    sending_ = true;
    rebuild();
    // A nonce left from a failed attempt is reused; editing the field clears it in inputEdited().
    if (nonce_.isEmpty()) nonce_ = officeNonce();
    OrderedJsonObject body;
    body.insert(QString::fromLatin1("op"), talks_ ? QString::fromLatin1("talk") : QString::fromLatin1("note"));
    if (talks_) body.insert(QString::fromLatin1("thread"), thread_);
    else body.insert(QString::fromLatin1("key"), target_.value(QLatin1String("key")));
    body.insert(QString::fromLatin1("lang"), lang_);
    body.insert(QString::fromLatin1("text"), text);
    body.insert(QString::fromLatin1("nonce"), nonce_);
    const QString call = talks_ ? QString::fromLatin1("talk") : QString::fromLatin1("chat");
    bool failed = false;
    try {
        const QJsonObject answer = co_await source_->postOrdered(call, lang_, body);
        if (!self) co_return;
        if (!closed_) {
            receipt_ = officectl::valueText(answer.value(QLatin1String("receipt")));
            if (talks_) {
                QJsonObject next = data_;
                // Takes over the new turn without waiting for the reload, so turnActive() already
                // answers for it in the rebuild below.
                next.insert(QString::fromLatin1("turn"), answer.value(QLatin1String("turn")));
                data_ = next;
            }
            setInputText(QString());
            nonce_.clear();
            rebuild();
        }
        const int before = failures_;
        QCoro::Task<void> reload = load();
        co_await std::move(reload);
        if (!self) co_return;
        // load() does not throw, so its failure shows as a higher count: 2 becomes 3 when it
        // fails, 0 when it succeeds. A load skipped because another is running leaves the count as
        // it was and is no failure.
        failed = failures_ > before;
    } catch (...) {
        if (!self) co_return;
        failed = true;
    }
    if (closed_) co_return;
    if (failed) error_ = copyText(QString::fromLatin1("unavailable"));
    sending_ = false;
    rebuild();
}

// "dismiss" is sent as its own operation without a mode; any other mode, such as "note" or "task",
// goes out as "confirm" with that mode. The mode is taken by value because the coroutine outlives
// the click that started it.
QCoro::Task<void> OfficeAgentChat::answerProposal(qint64 messageId, QString mode) {
    if (sending_ || closed_) co_return;
    QPointer<OfficeAgentChat> self(this);
    sending_ = true;
    // Redraws with sending_ set, which disables the proposal buttons and the send button while the
    // post is out.
    rebuild();
    const bool dismiss = mode == QLatin1String("dismiss");
    OrderedJsonObject body;
    body.insert(QString::fromLatin1("op"), dismiss ? QString::fromLatin1("dismiss") : QString::fromLatin1("confirm"));
    body.insert(QString::fromLatin1("message_id"), messageId);
    if (!dismiss) body.insert(QString::fromLatin1("mode"), mode);
    body.insert(QString::fromLatin1("lang"), lang_);
    // Proposals are answered on "talk" whichever form the conversation speaks.
    const QString call = QString::fromLatin1("talk");
    bool failed = false;
    try {
        co_await source_->postOrdered(call, lang_, body);
        if (!self) co_return;
        const int before = failures_;
        QCoro::Task<void> reload = load();
        co_await std::move(reload);
        if (!self) co_return;
        failed = failures_ > before;
    } catch (...) {
        if (!self) co_return;
        failed = true;
    }
    if (closed_) co_return;
    if (failed) error_ = copyText(QString::fromLatin1("unavailable"));
    sending_ = false;
    rebuild();
}

}  // namespace quilta::office
