#pragma once
// The desktop end of a browser sign-in: a short-lived HTTP listener on 127.0.0.1 to which the
// browser is sent back with the sign-in result. It answers exactly one GET /callback carrying the
// expected state; everything else gets 404. One receiver per sign-in attempt.
//
//   auto rx = DesktopSsoLoopback::open(pkce.state());     // throws LoopbackError
//   openBrowser(startUrl(rx->redirectUri()));
//   const auto result = co_await rx->wait();               // none when cancelled
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QTcpServer;
class QTcpSocket;

namespace quilta {

class ClockTimer;

// The listener could not be opened (the socket error's text).
class QUILTA_APP_EXPORT LoopbackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QUILTA_APP_EXPORT DesktopSsoLoopback : public QObject {
    Q_OBJECT
public:
    using Params = QMap<QString, QString>;
    static constexpr qint64 kWaitMs = 600000;
    static constexpr qint64 kCloseDelayMs = 300;
    static constexpr qint64 kMaxRequestBytes = 16 * 1024;

    ~DesktopSsoLoopback() override;

    // Listens on 127.0.0.1 on a port the system picks. `waitMs` is the longest wait for the
    // callback (tests pass a short one).
    static std::shared_ptr<DesktopSsoLoopback> open(const QString& state, qint64 waitMs = kWaitMs);

    // "http://127.0.0.1:<port>/callback".
    QString redirectUri() const;
    QString redirect() const { return redirectUri(); }
    quint16 port() const { return port_; }
    bool isListening() const;

    // The callback's query parameters; {"social_error": "expired"} after the wait ran out; none
    // when cancelled. The listener closes 300 ms after the result is known.
    QCoro::Task<std::optional<Params>> wait();
    // Ends the wait with none, when no result is known yet.
    void cancel();
    bool hasResult() const { return done_; }

    // The answer page shown in the browser, in the current UI language.
    static QByteArray page(bool success);
    // Whether a social code has the expected shape: 43 characters of the URL-safe alphabet.
    static bool isWellFormedCode(const QString& code);

signals:
    void finished();

private:
    DesktopSsoLoopback(QString state, QObject* parent = nullptr);
    void onConnection();
    void onReadable(QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status, const QByteArray& body);
    void complete(std::optional<Params> result);
    void shutDown();

    QString state_;
    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    bool done_ = false;
    std::optional<Params> result_;
    std::unique_ptr<ClockTimer> timeout_;
    std::unique_ptr<ClockTimer> closer_;
};

}  // namespace quilta
