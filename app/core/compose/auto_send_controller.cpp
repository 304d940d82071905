/*
 * Turns draft changes into debounced translation requests and gives the sender the finished text.
 * A draft change restarts the timer, whose expiry starts run(); resolve() calls the same run()
 * when the state does not already hold the answer. Both meet in pending_ and pendingKey_, so a
 * send during a background translation joins that request instead of posting a second one. Replies
 * can arrive after the draft has moved on or the controller is gone, so run() checks both before
 * it touches the state.
 */
#include "core/compose/auto_send_controller.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"
#include "core/text/text_lang.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <qcoro/qcorosignal.h>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcAutoSend, "quilta-auto-send")

QString autoSendKey(const QString& text, const QString& target) { return target + QChar(u'\0') + text; }
QString autoSendAction() { return QStringLiteral("translate_text"); }
QJsonObject autoSendParams(const QString& text, const QString& target) {
    return QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("target_lang"), target}};
}
QString autoSendTranslation(const QJsonObject& reply) { return asStr(reply.value(QStringLiteral("translated_text"))); }
AutoSendState autoSendStateOf(const QString& phase, const QString& translated, const QString& text, const QString& target) {
    return AutoSendState{phase, translated, text, target};
}
void autoSendLogFailure() { qCInfo(lcAutoSend) << "translation failed"; }

}  // namespace

AutoSendController::AutoSendController(Request request, QObject* parent)
    : Observable<AutoSendState>(AutoSendState{}, parent), request_(std::move(request)) {
    if (!request_) request_ = &AutoSendController::apiRequest;
}

AutoSendController::~AutoSendController() = default;

QCoro::Task<QJsonObject> AutoSendController::apiRequest(QString action, QJsonObject params) {
    ApiParams p;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) p.set(it.key(), it.value().toVariant());
    p.set(QStringLiteral("ui_lang"), AppLang::current());
    co_return co_await Api::I().chat(action, p);
}

bool AutoSendController::alreadyIn(const QString& text, const QString& targetLang) {
    const QString lang = detectTextLang(text);
    if (lang.isEmpty() || lang == QLatin1String("mixed")) return false;
    const QString target = targetLang == QLatin1String("jp") ? QStringLiteral("ja") : targetLang;
    return lang == target;
}

void AutoSendController::setIdle() {
    if (!value().isIdle()) set(AutoSendState{});
}

void AutoSendController::draftChanged(const QString& text, bool enabled, const QString& targetLang) {
    // Dropping the old timer first restarts the delay: changes at 0, 300 and 500 ms lead to one
    // request at 1100 ms.
    timer_.reset();
    const QString trimmed = text.trimmed();
    if (enabled && !targetLang.isEmpty() && !trimmed.isEmpty() && !alreadyIn(trimmed, targetLang)) {
        QPointer<AutoSendController> self(this);
        timer_ = Clock::I().startTimer(kDebounceMs, [self, trimmed, targetLang] {
            if (self) self->runDetached(trimmed, targetLang);
        });
        return;
    }
    setIdle();
}

void AutoSendController::runDetached(const QString& text, const QString& targetLang) {
    fireAndForget(run(text, targetLang));
}

// The texts are taken by value because the coroutine outlives the references runDetached() was
// called with.
QCoro::Task<std::optional<QString>> AutoSendController::run(QString text, QString targetLang) {
    const QString key = autoSendKey(text, targetLang);
    // A successful request stays in pending_, so asking again for the same text and language
    // returns its result without a new post.
    if (key == pendingKey_ && pending_) {
        // The local copy keeps the shared object alive while waiting, even if reset() or a newer
        // request replaces pending_. The done check matters because finished() is emitted once: a
        // wait begun afterwards would not end.
        const std::shared_ptr<PendingTranslation> shared = pending_;
        if (!shared->done) co_await qCoro(shared.get(), &PendingTranslation::finished);
        co_return shared->result;
    }
    set(autoSendStateOf(QStringLiteral("loading"), QString(), text, targetLang));
    pendingKey_ = key;
    const auto mine = std::make_shared<PendingTranslation>();
    pending_ = mine;

    QPointer<AutoSendController> self(this);
    // Copied into the coroutine so the callable survives if the controller is deleted during the
    // wait.
    const Request request = request_;
    std::optional<QString> result;
    const QString action = autoSendAction();
    const QJsonObject params = autoSendParams(text, targetLang);
    bool failed = false;
    try {
        QCoro::Task<QJsonObject> pendingReply = request(action, params);
        const QJsonObject reply = co_await std::move(pendingReply);
        const QString translated = autoSendTranslation(reply);
        // A blank translation leaves the result empty and so ends in the "error" phase, like a
        // failed request, but without the log line.
        if (!translated.trimmed().isEmpty()) result = translated;
    } catch (...) {
        failed = true;
    }
    if (failed) autoSendLogFailure();
    // Outcome first, signal last: those waiting on finished() read the result as soon as they
    // resume.
    mine->done = true;
    mine->result = result;
    if (self) {
        // A late reply for "hel" must not overwrite a state that is by now about "hello".
        const bool same = self->value().isAbout(text, targetLang);
        if (result) {
            if (same) self->set(autoSendStateOf(QStringLiteral("done"), *result, text, targetLang));
        } else {
            if (same) self->set(autoSendStateOf(QStringLiteral("error"), QString(), text, targetLang));
            // A retry sends a new request; a newer request keeps its own key.
            if (self->pending_ == mine) {
                self->pendingKey_.clear();
                self->pending_.reset();
            }
        }
    }
    emit mine->finished();
    co_return result;
}

QCoro::Task<std::optional<QString>> AutoSendController::resolve(QString text, QString targetLang) {
    if (targetLang.isEmpty() || alreadyIn(text, targetLang)) co_return text;
    const AutoSendState& now = value();
    if (now.phase == QLatin1String("done") && now.isAbout(text, targetLang)) co_return now.translatedText;
    QCoro::Task<std::optional<QString>> task = run(text, targetLang);
    co_return co_await std::move(task);
}

// A request in flight is not cancelled. It still answers those awaiting it, but its reply finds an
// idle state about no text and leaves it alone.
void AutoSendController::reset() {
    timer_.reset();
    pendingKey_.clear();
    pending_.reset();
    setIdle();
}

void AutoSendController::dispose() {
    timer_.reset();
    QObject::disconnect(this, &ObservableBase::changed, nullptr, nullptr);
}

}  // namespace quilta
