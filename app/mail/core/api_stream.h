#pragma once
// The mail server's event stream: a long GET whose body is a sequence of blocks separated by an
// empty line, each with an "event:" line and "data:" lines holding a JSON object.
//
// SseParser decodes bytes across chunk ends (a character split between two chunks survives),
// accepts CR, LF and CRLF line ends, and joins several "data:" lines of one block with "\n".
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringDecoder>
#include <QtNetwork/QNetworkReply>

#include <functional>

class QNetworkReply;

namespace lettra {

class ApiError;

class QUILTA_APP_EXPORT SseParser {
public:
    using Handler = std::function<void(const QString& event, const QJsonObject& data)>;
    explicit SseParser(Handler handler) : handler_(std::move(handler)) {}
    void feed(const QByteArray& bytes);

private:
    void takeLine(const QString& line);
    void dispatch();

    Handler handler_;
    QStringDecoder decoder_{QStringDecoder::Utf8};
    QString pending_;     // text after the last line end
    bool lastWasCr_ = false;
    QString event_;
    QString data_;
    bool hasData_ = false;
};

class QUILTA_APP_EXPORT EventStream : public QObject {
    Q_OBJECT
public:
    explicit EventStream(QNetworkReply* reply, QObject* parent = nullptr);
    ~EventStream() override;

    bool headersKnown() const { return headersKnown_; }
    int status() const { return status_; }
    bool isOpen() const;
    // Aborts the request; nothing is reported afterwards.
    void cancel();
    QNetworkReply* reply() const { return reply_; }

signals:
    void headersArrived();
    void event(const QString& name, const QJsonObject& data);
    // A transport failure of the running stream; `ended` follows.
    void failed(const QString& message);
    // The stream is over (end of the body or a failure).
    void ended();

private:
    void onMeta();
    void onRead();
    void onFinished();

    QPointer<QNetworkReply> reply_;
    SseParser parser_;
    bool headersKnown_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
    int status_ = 0;
};

}  // namespace lettra
