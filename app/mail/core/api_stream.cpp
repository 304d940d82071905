/*
 * Turns the bytes of a long-running reply into named JSON events. Network signals reach
 * EventStream, which records the status, passes the body to SseParser and emits what the parser
 * hands back. The parser gathers lines, then a block, and keeps both between chunks, so an event
 * may arrive in any number of pieces. After cancel() the stream emits no further events.
 */
#include "mail/core/api_stream.h"

#include <QtCore/QJsonDocument>
#include <QtNetwork/QNetworkReply>

namespace lettra {

void SseParser::feed(const QByteArray& bytes) {
    const QString text = decoder_.decode(bytes);
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            if (lastWasCr_) {  // the LF of a CRLF pair: the line already ended at the CR
                lastWasCr_ = false;
                continue;
            }
            takeLine(pending_);
            pending_.clear();
        } else if (c == QLatin1Char('\r')) {
            takeLine(pending_);
            pending_.clear();
            lastWasCr_ = true;
            continue;
        } else {
            pending_ += c;
        }
        lastWasCr_ = false;
    }
}

// An empty line closes the block; lines other than "event:" and "data:" are ignored.
void SseParser::takeLine(const QString& line) {
    if (line.isEmpty()) {
        dispatch();
        return;
    }
    if (line.startsWith(QLatin1String("event:"))) {
        event_ = line.mid(6).trimmed();
    } else if (line.startsWith(QLatin1String("data:"))) {
        QString value = line.mid(5);
        if (value.startsWith(QLatin1Char(' '))) value.remove(0, 1);
        // hasData_ rather than the text decides on the line break, so an empty first "data:" line
        // still counts: "data:" then "data: {}" gives "\n{}".
        if (hasData_) data_ += QLatin1Char('\n');
        data_ += value;
        hasData_ = true;
    }
}

void SseParser::dispatch() {
    const QString name = event_;
    const QString data = data_;
    const bool hasData = hasData_;
    // Cleared before the checks and the handler, so a dropped or failing block leaves nothing
    // behind for the next one.
    event_.clear();
    data_.clear();
    hasData_ = false;
    if (name.isEmpty() || !hasData) return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return;
    try {
        handler_(name, doc.object());
    } catch (...) {
        // A failing listener drops its block and nothing else.
    }
}

EventStream::EventStream(QNetworkReply* reply, QObject* parent)
    : QObject(parent), reply_(reply), parser_([this](const QString& name, const QJsonObject& data) {
          if (!cancelled_) emit event(name, data);
      }) {
    connect(reply, &QNetworkReply::metaDataChanged, this, &EventStream::onMeta);
    connect(reply, &QNetworkReply::readyRead, this, &EventStream::onRead);
    connect(reply, &QNetworkReply::finished, this, &EventStream::onFinished);
}

EventStream::~EventStream() { cancel(); }

bool EventStream::isOpen() const { return reply_ && !reply_->isFinished() && !cancelled_; }

void EventStream::cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    if (reply_) {
        // abort() emits finished; disconnecting first keeps that from reaching this object, which
        // may be in its destructor.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void EventStream::onMeta() {
    if (headersKnown_ || !reply_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Metadata can change before a status exists; headersKnown_ then stays false and a later call
    // tries again.
    if (!status.isValid()) return;
    status_ = status.toInt();
    headersKnown_ = true;
    emit headersArrived();
}

void EventStream::onRead() {
    if (!reply_ || cancelled_) return;
    if (!headersKnown_) onMeta();
    if (status_ == 401) return;
    parser_.feed(reply_->readAll());
}

void EventStream::onFinished() {
    if (cancelled_ || ended_) return;
    // Takes in the last bytes before the end is announced, so their events come ahead of ended.
    if (reply_ && reply_->bytesAvailable() > 0) onRead();
    ended_ = true;
    const bool failed = reply_ && reply_->error() != QNetworkReply::NoError;
    const QString message = reply_ ? reply_->errorString() : QString();
    if (!headersKnown_) {
        headersKnown_ = true;  // the waiting opener learns that nothing came
        emit headersArrived();
        return;
    }
    if (failed) emit this->failed(message);
    emit ended();
}

}  // namespace lettra
