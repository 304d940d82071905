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

Q_LOGGING_CATEGORY(lcOfficeChat, "quilta-office-chat")

namespace {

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

QString OfficeAgentChat::copyText(const QString& key) const {
    const QJsonValue own = _copy.value(QStringLiteral("ov3_chat_") + key);
    if (!own.isUndefined() && !own.isNull()) return officectl::valueText(own);
    const QJsonValue given = panelCopy_.value(key);
    if (!given.isUndefined() && !given.isNull()) return officectl::valueText(given);
    return key;
}

bool OfficeAgentChat::_turnActive() const {
    const QString state = officectl::valueText(cityMap(_data.value(QLatin1String("turn"))).value(QLatin1String("state")));
    return !state.isEmpty() && state != u"done";
}

bool OfficeAgentChat::mayDelegate() const {
    const QJsonObject caps = cityMap(_data.value(QLatin1String("capabilities")));
    return caps.value(QLatin1String("can_delegate")) == QJsonValue(true) &&
           cityMap(caps.value(QLatin1String("bridge"))).value(QLatin1String("available")) == QJsonValue(true);
}

bool OfficeAgentChat::mayWrite() const {
    if (!_v2) return mayDelegate();
    return cityMap(_data.value(QLatin1String("capabilities"))).value(QLatin1String("can_talk")) == QJsonValue(true);
}

QJsonArray OfficeAgentChat::shownMessages() const {
    const QJsonArray all = cityList(_data.value(QLatin1String("messages")));
    if (all.size() <= kMaxMessages) return all;
    QJsonArray out;
    for (qsizetype i = all.size() - kMaxMessages; i < all.size(); ++i) out.append(all.at(i));
    return out;
}

qint64 OfficeAgentChat::nextPollMs() const {
    if (failures_ >= kBackoffAfter) return kBackoffPollMs;
    return _turnActive() ? kTurnPollMs : kIdlePollMs;
}

void OfficeAgentChat::start() {
    if (started_) return;
    started_ = true;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // On the desktop an inactive application is still on screen; only a hidden or suspended
        // one stops polling.
        setPaused(state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden);
    });
    fireAndForget(_load());
}

void OfficeAgentChat::setPaused(bool paused) {
    if (closed_) return;
    if (paused) {
        _paused = true;
        timer_.reset();
        return;
    }
    if (!_paused) return;
    _paused = false;
    fireAndForget(_load());
}

void OfficeAgentChat::closeDown() {
    closed_ = true;
    timer_.reset();
}

void OfficeAgentChat::schedule() {
    timer_.reset();
    if (closed_ || _paused) return;
    QPointer<OfficeAgentChat> self(this);
    timer_ = clock_->startTimer(nextPollMs(), [self] {
        if (self && !self->closed_) fireAndForget(self->_load());
    });
}

QCoro::Task<void> OfficeAgentChat::_load() {
    if (_loading || _paused || closed_) co_return;
    QPointer<OfficeAgentChat> self(this);
    const bool stick = stickToEnd();
    _loading = true;
    bool failed = false;
    try {
        if (_copy.isEmpty()) {
            const QString accessCall = QString::fromLatin1("access");
            const QMap<QString, QString> noQuery;
            const QJsonObject access = co_await source_->get(accessCall, lang_, noQuery);
            if (!self) co_return;
            _copy = cityMap(access.value(QLatin1String("copy")));
            _v2 = access.value(QLatin1String("talk_version")) == QJsonValue(2);
            const QJsonValue thread = target_.value(QLatin1String("thread"));
            _thread = !thread.isUndefined() && !thread.isNull() ? officectl::valueText(thread)
                                                               : QString::fromLatin1("task:") + officectl::valueText(target_.value(QLatin1String("key")));
        }
        QMap<QString, QString> query;
        if (_v2) {
            query.insert(QString::fromLatin1("thread"), _thread);
        } else {
            query.insert(QString::fromLatin1("key"), officectl::valueText(target_.value(QLatin1String("key"))));
            if (!_receipt.isEmpty()) query.insert(QString::fromLatin1("receipt"), _receipt);
        }
        const QString call = _v2 ? QString::fromLatin1("talk") : QString::fromLatin1("chat");
        const QJsonObject answer = co_await source_->get(call, lang_, query);
        if (!self) co_return;
        failures_ = 0;
        if (!closed_) {
            _data = answer;
            if (_v2 && answer.value(QLatin1String("thread")).isString()) _thread = answer.value(QLatin1String("thread")).toString();
            _error.clear();
            const QJsonValue receipt = answer.value(QLatin1String("receipt"));
            if (receipt.isObject()) {
                const QString status = officectl::valueText(receipt.toObject().value(QLatin1String("status")));
                _receiptStatus = status.isEmpty() ? QString::fromLatin1("pending") : status;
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
            _error = copyText(QString::fromLatin1("unavailable"));
            rebuild();
        }
    }
    if (!closed_ && !_paused) schedule();
    _loading = false;
}

QCoro::Task<void> OfficeAgentChat::_send() {
    const QString text = inputText().trimmed();
    if (_sending || text.isEmpty() || closed_) co_return;
    QPointer<OfficeAgentChat> self(this);
    _sending = true;
    rebuild();
    if (_nonce.isEmpty()) _nonce = officeNonce();
    OrderedJsonObject body;
    body.insert(QString::fromLatin1("op"), _v2 ? QString::fromLatin1("talk") : QString::fromLatin1("note"));
    if (_v2) body.insert(QString::fromLatin1("thread"), _thread);
    else body.insert(QString::fromLatin1("key"), target_.value(QLatin1String("key")));
    body.insert(QString::fromLatin1("lang"), lang_);
    body.insert(QString::fromLatin1("text"), text);
    body.insert(QString::fromLatin1("nonce"), _nonce);
    const QString call = _v2 ? QString::fromLatin1("talk") : QString::fromLatin1("chat");
    bool failed = false;
    try {
        const QJsonObject answer = co_await source_->postOrdered(call, lang_, body);
        if (!self) co_return;
        if (!closed_) {
            _receipt = officectl::valueText(answer.value(QLatin1String("receipt")));
            if (_v2) {
                QJsonObject next = _data;
                next.insert(QString::fromLatin1("turn"), answer.value(QLatin1String("turn")));
                _data = next;
            }
            setInputText(QString());
            _nonce.clear();
            rebuild();
        }
        const int before = failures_;
        QCoro::Task<void> reload = _load();
        co_await std::move(reload);
        if (!self) co_return;
        failed = failures_ > before;
    } catch (...) {
        if (!self) co_return;
        failed = true;
    }
    if (closed_) co_return;
    if (failed) _error = copyText(QString::fromLatin1("unavailable"));
    _sending = false;
    rebuild();
}

QCoro::Task<void> OfficeAgentChat::_proposal(qint64 messageId, QString mode) {
    if (_sending || closed_) co_return;
    QPointer<OfficeAgentChat> self(this);
    _sending = true;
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
        QCoro::Task<void> reload = _load();
        co_await std::move(reload);
        if (!self) co_return;
        failed = failures_ > before;
    } catch (...) {
        if (!self) co_return;
        failed = true;
    }
    if (closed_) co_return;
    if (failed) _error = copyText(QString::fromLatin1("unavailable"));
    _sending = false;
    rebuild();
}

}  // namespace quilta::office
