/*
 * Requests an HTTP event stream and turns its bytes into event texts, again and again until it is
 * cancelled or no longer wanted. sendRequest() opens an attempt, each chunk that arrives passes
 * through the parser to the onText hook, and endAttempt() closes the attempt and arms the wait
 * that leads back to sendRequest(). Between attempts attemptOver_ makes the reply handlers return
 * early, so one attempt is not ended twice. The parser carries state from chunk to chunk and is
 * therefore reset before each request.
 */
#include "core/net/realtime_stream.h"

#include "core/base/clock.h"

#include <QtCore/QLoggingCategory>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace quilta {

Q_LOGGING_CATEGORY(lcStream, "quilta-realtime-stream")

QStringList EventStreamParser::feed(const QByteArray& bytes) {
    QStringList out;
    if (error_) return out;
    // The decoder holds the first bytes of a character split between two chunks until the rest
    // arrives. On an error the whole chunk yields nothing, not even events completed before the
    // bad bytes.
    const QString text = decoder_(bytes);
    if (decoder_.hasError()) {
        error_ = true;
        return out;
    }
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // In "data: a\r\n" the "\r" has already ended the line, so the "\n" is dropped, even when
        // it opens the next chunk. Taken as a line end of its own, it would make a blank line and
        // deliver the collected data lines too early.
        if (skipLf_) {
            skipLf_ = false;
            if (c == QLatin1Char('\n')) {
                from = i + 1;
                continue;
            }
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            partial_ += QStringView(text).mid(from, i - from);
            line(partial_, out);
            partial_.clear();
            from = i + 1;
            skipLf_ = c == QLatin1Char('\r');
        }
    }
    partial_ += QStringView(text).mid(from);
    return out;
}

void EventStreamParser::line(const QString& text, QStringList& out) {
    if (text.startsWith(QLatin1String("data:"))) {
        pending_.append(text.mid(5).trimmed());
        return;
    }
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        // A bare object overtakes data lines that still wait for their blank line.
        if (trimmed.startsWith(QLatin1Char('{'))) out.append(trimmed);
        return;
    }
    if (!pending_.isEmpty()) {
        out.append(pending_.join(QLatin1Char('\n')));
        pending_.clear();
    }
}

void EventStreamParser::reset() {
    decoder_.resetState();
    partial_.clear();
    pending_.clear();
    skipLf_ = false;
    error_ = false;
}

EventStreamLoop::EventStreamLoop(Hooks hooks, Clock& clock, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), clock_(clock) {}

EventStreamLoop::~EventStreamLoop() { cancel(); }

void EventStreamLoop::start() { sendRequest(); }

void EventStreamLoop::cancel() {
    cancelled_ = true;
    retryTimer_.reset();
    idleTimer_.reset();
    dropReply();
}

void EventStreamLoop::sendRequest() {
    retryTimer_.reset();
    // Returning here ends the loop: no timer is armed, so nothing is sent until start() is called
    // again.
    if (cancelled_ || !hooks_.wanted || !hooks_.wanted()) return;
    QNetworkAccessManager* client = hooks_.client ? hooks_.client() : nullptr;
    if (!client) return;
    parser_.reset();
    attemptOver_ = false;
    ++requestsSent_;
    QNetworkReply* reply = client->get(hooks_.request());
    reply_ = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, &EventStreamLoop::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &EventStreamLoop::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &EventStreamLoop::onFinished);
    armIdleTimer();
}

void EventStreamLoop::armIdleTimer() {
    idleTimer_ = clock_.startTimer(kIdleTimeoutMs, [this] {
        qCInfo(lcStream) << "event stream silent too long";
        endAttempt(kRetryDelayMs);
    });
}

void EventStreamLoop::onMetaData() {
    if (attemptOver_ || !reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) {
        qCInfo(lcStream) << "event stream refused, status" << status.toInt();
        endAttempt(kErrorStatusDelayMs);
    }
}

void EventStreamLoop::onReadyRead() {
    if (attemptOver_ || !reply_) return;
    // The status is checked before the body is read, so the text of an error page never reaches
    // the parser.
    onMetaData();
    if (attemptOver_ || !reply_) return;
    const QByteArray bytes = reply_->readAll();
    armIdleTimer();
    const QStringList texts = parser_.feed(bytes);
    if (parser_.hasError()) {
        qCInfo(lcStream) << "event stream is not valid UTF-8";
        endAttempt(kRetryDelayMs);
        return;
    }
    // The hook may cancel or delete this loop, so self is tested before any member is read; the
    // chunk's remaining texts are then dropped.
    const QPointer<EventStreamLoop> self(this);
    for (const QString& text : texts) {
        if (!self || cancelled_ || attemptOver_) return;
        if (hooks_.onText) hooks_.onText(text);
    }
}

void EventStreamLoop::onFinished() {
    if (attemptOver_ || !reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() >= 400) {
        endAttempt(kErrorStatusDelayMs);
        return;
    }
    // Whatever arrived with the end is read before the stream counts as ended.
    if (reply_->bytesAvailable() > 0) onReadyRead();
    if (attemptOver_ || !reply_) return;
    qCDebug(lcStream) << "event stream ended";
    endAttempt(kRetryDelayMs);
}

void EventStreamLoop::endAttempt(qint64 retryDelayMs) {
    attemptOver_ = true;
    idleTimer_.reset();
    dropReply();
    if (cancelled_) return;
    retryTimer_ = clock_.startTimer(retryDelayMs, [this] { sendRequest(); });
}

void EventStreamLoop::dropReply() {
    if (!reply_) return;
    // abort() emits finished() at once, so the pointer is cleared and the signals are cut first;
    // otherwise onFinished() would run in the middle of this. deleteLater() is used because the
    // caller may be a slot of this same reply.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

}  // namespace quilta
