#pragma once
// The realtime channel's fallback: a long-lived HTTP event stream on the chat server, read line
// by line while the WebSocket is down, and requested again after every end or failure.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringDecoder>
#include <QtCore/QStringList>
#include <QtNetwork/QNetworkRequest>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace quilta {

class Clock;
class ClockTimer;

// Splits an event stream into event texts: "data:" lines are collected and delivered, joined by
// "\n", at the next blank line; a bare line beginning "{" is delivered at once; other lines
// ("event:", "id:", comments) are ignored. Lines end in "\n", "\r\n" or "\r". Input is UTF-8;
// a malformed byte sequence is an error and stops the parser.
class QUILTA_APP_EXPORT EventStreamParser {
public:
    // The event texts completed by this chunk, in order.
    QStringList feed(const QByteArray& bytes);
    bool hasError() const { return error_; }
    // Forgets a partial line and pending data texts (a new request starts afresh).
    void reset();

private:
    void line(const QString& text, QStringList& out);

    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString partial_;
    QStringList pending_;
    bool skipLf_ = false;  // the previous chunk ended in "\r"
    bool error_ = false;
};

// One run of the fallback loop; the object is its cancel handle. Sends the GET, hands each
// event text to `onText`, and after the stream ends or fails sends it again: 10 s later after a
// status of 400 or more, 3 s later otherwise. A stream silent for 600 s counts as failed.
class QUILTA_APP_EXPORT EventStreamLoop : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRetryDelayMs = 3'000;
    static constexpr qint64 kErrorStatusDelayMs = 10'000;
    static constexpr qint64 kIdleTimeoutMs = 600'000;

    struct Hooks {
        std::function<QNetworkAccessManager*()> client;
        std::function<QNetworkRequest()> request;  // built anew for every attempt
        std::function<bool()> wanted;              // false ends the loop (no config held)
        std::function<void(const QString&)> onText;
    };

    EventStreamLoop(Hooks hooks, Clock& clock, QObject* parent = nullptr);
    ~EventStreamLoop() override;

    void start();
    // Aborts the running request and every wait; nothing is delivered afterwards.
    void cancel();
    bool isCancelled() const { return cancelled_; }
    int requestsSent() const { return requestsSent_; }

private:
    void sendRequest();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void endAttempt(qint64 retryDelayMs);
    void dropReply();
    void armIdleTimer();

    Hooks hooks_;
    Clock& clock_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<ClockTimer> idleTimer_;
    std::unique_ptr<ClockTimer> retryTimer_;
    EventStreamParser parser_;
    bool cancelled_ = false;
    bool attemptOver_ = false;
    int requestsSent_ = 0;
};

}  // namespace quilta
