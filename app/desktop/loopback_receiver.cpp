/*
 * Waits for the browser to come back from a sign-in and hands the query parameters to a waiting
 * coroutine. open() starts the listener and the timeout; each accepted socket gathers its request
 * in onReadable() until the header is whole. A matching callback, the timeout and cancel() all end
 * in complete(), which keeps the first result only, wakes wait() through finished() and, after a
 * short delay, lets shutDown() close the listener. What is known of a single connection lives in
 * dynamic properties on its socket.
 */
#include "loopback_receiver.h"

#include "core/base/clock.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

Q_LOGGING_CATEGORY(lcLoopback, "quilta-desktop")

namespace quilta {

DesktopSsoLoopback::DesktopSsoLoopback(QString state, QObject* parent) : QObject(parent), state_(std::move(state)) {}

// Defined here because the header only forward-declares ClockTimer, and the unique_ptr members
// need the full type. The server and the sockets are children and go with the QObject base.
DesktopSsoLoopback::~DesktopSsoLoopback() {
    timeout_.reset();
    closer_.reset();
}

// The caller owns the receiver: dropping the last pointer takes the listener and both timers with
// it. The constructor is private, which rules out make_shared.
std::shared_ptr<DesktopSsoLoopback> DesktopSsoLoopback::open(const QString& state, qint64 waitMs) {
    std::shared_ptr<DesktopSsoLoopback> rx(new DesktopSsoLoopback(state));
    rx->server_ = new QTcpServer(rx.get());
    // Port 0 lets the system choose a free port. When listening fails, the throw releases `rx` and
    // the server with it.
    if (!rx->server_->listen(QHostAddress(QHostAddress::LocalHost), 0))
        throw LoopbackError(rx->server_->errorString().toStdString());
    rx->port_ = rx->server_->serverPort();
    QObject::connect(rx->server_, &QTcpServer::newConnection, rx.get(), &DesktopSsoLoopback::onConnection);
    // A weak pointer, since the receiver owns the timer: capturing `rx` itself would form a cycle
    // and keep both alive.
    QPointer<DesktopSsoLoopback> self(rx.get());
    rx->timeout_ = Clock::I().startTimer(waitMs, [self] {
        if (!self) return;
        qCInfo(lcLoopback) << "sign-in callback did not come in time";
        // A timeout yields parameters like a failed callback would, so that an absent result stays
        // reserved for cancel().
        self->complete(DesktopSsoLoopback::Params{{QStringLiteral("social_error"), QStringLiteral("expired")}});
    });
    return rx;
}

QString DesktopSsoLoopback::redirectUri() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port_) + QStringLiteral("/callback");
}

bool DesktopSsoLoopback::isListening() const { return server_ && server_->isListening(); }

QCoro::Task<std::optional<DesktopSsoLoopback::Params>> DesktopSsoLoopback::wait() {
    // finished() is emitted once, so waiting for it after the result is known would never end. The
    // result is copied out, and a later wait() gets the same one.
    if (!done_) co_await qCoro(this, &DesktopSsoLoopback::finished);
    std::optional<Params> result = result_;
    co_return result;
}

void DesktopSsoLoopback::cancel() {
    if (!done_) complete(std::nullopt);
}

bool DesktopSsoLoopback::isWellFormedCode(const QString& code) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    return shape.match(code).hasMatch();
}

void DesktopSsoLoopback::onConnection() {
    // One newConnection signal may stand for several queued connections, so the queue is emptied.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DesktopSsoLoopback::onReadable(QTcpSocket* socket) {
    // Each socket gets one answer; bytes that arrive after it are read and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // TCP may split a request anywhere, for example "GET /call" and then "back?state=..."; the
    // pieces are joined in the property until the blank line that ends the header.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // An unfinished header of 16384 bytes is still kept; one byte more ends in a 404.
        if (buffer.size() > kMaxRequestBytes) respond(socket, 404, {});
        else socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("buffer", QVariant());
    const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    // "GET /callback?state=abc HTTP/1.1" splits into exactly three parts; another method or count
    // is refused.
    if (parts.size() != 3 || parts[0] != "GET" || !parts[1].startsWith('/')) {
        respond(socket, 404, {});
        return;
    }
    // The request line holds just path and query, so a scheme and host are put in front to let
    // QUrl parse it.
    const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(parts[1]));
    const QUrlQuery query(url);
    // Once a result is known, a reload of the same address gets 404. The state's presence is
    // tested apart from its value, because queryItemValue() returns an empty string for a missing
    // key too.
    const bool isCallback = url.path(QUrl::FullyDecoded) == QLatin1String("/callback") && !done_ &&
                            query.hasQueryItem(QStringLiteral("state")) &&
                            query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) == state_;
    if (!isCallback) {
        respond(socket, 404, {});
        return;
    }
    Params params;
    // When a key is repeated, the last value stays in the map.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) params.insert(key, value);
    // This only picks the page and the log text; the parameters go to the waiter either way.
    const bool success = params.value(QStringLiteral("social_error")).isEmpty() &&
                         isWellFormedCode(params.value(QStringLiteral("social_code")));
    respond(socket, 200, page(success));
    qCInfo(lcLoopback) << "sign-in callback received, success:" << success;
    complete(params);
}

void DesktopSsoLoopback::respond(QTcpSocket* socket, int status, const QByteArray& body) {
    socket->setProperty("answered", true);
    QByteArray head = status == 200 ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n");
    if (status == 200) {
        head += "Content-Type: text/html; charset=utf-8\r\n";
        head += "Cache-Control: no-store\r\n";
    }
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + body);
    // Closes after the written bytes have gone out, unlike abort().
    socket->disconnectFromHost();
}

// The first result wins: a timeout or cancel() after a callback changes nothing.
void DesktopSsoLoopback::complete(std::optional<Params> result) {
    if (done_) return;
    done_ = true;
    result_ = std::move(result);
    timeout_.reset();
    QPointer<DesktopSsoLoopback> self(this);
    // Let the answer page reach the browser before the listener goes.
    closer_ = Clock::I().startTimer(kCloseDelayMs, [self] {
        if (self) self->shutDown();
    });
    // Emitted last, with the result and the close timer in place, as a waiter may resume within
    // this call.
    emit finished();
}

void DesktopSsoLoopback::shutDown() {
    if (!server_) return;
    server_->close();
    // Closing the server only stops new connections; accepted ones have to be ended one by one.
    // abort() discards unsent data, hence the delay before this runs.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
}

// The page carries its style inline, because any further request to this listener would get a 404.
QByteArray DesktopSsoLoopback::page(bool success) {
    const QString heading = success ? quilta::tr(QStringLiteral("Autorização recebida. Volte ao QUILTA."),
                                         QStringLiteral("認証応答を受信しました。QUILTA に戻ってください。"),
                                         QStringLiteral("Authorization received. Go back to QUILTA."))
                                    : quilta::tr(QStringLiteral("Não foi possível entrar."), QStringLiteral("ログインできませんでした。"),
                                         QStringLiteral("Could not sign in."));
    const QString paragraph = success ? quilta::tr(QStringLiteral("Pode fechar esta aba."), QStringLiteral("このタブは閉じてかまいません。"),
                                           QStringLiteral("You can close this tab."))
                                      : quilta::tr(QStringLiteral("Volte ao QUILTA para ver o motivo."),
                                           QStringLiteral("QUILTA に戻って理由を確認してください。"),
                                           QStringLiteral("Go back to QUILTA to see why."));
    const QString colour = success ? QStringLiteral("#16a34a") : QStringLiteral("#b91c1c");
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"") + AppLang::current().toHtmlEscaped() + QStringLiteral("\">\n<head>\n");
    html += QStringLiteral("<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    html += QStringLiteral("<title>QUILTA</title>\n<style>\n");
    html += QStringLiteral(
        "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
        "font-family:-apple-system,'Segoe UI','Noto Sans',sans-serif;background:linear-gradient(160deg,#eff6ff,#dbeafe);}\n"
        ".card{background:#fff;border-radius:18px;padding:32px 36px;max-width:420px;text-align:center;"
        "box-shadow:0 10px 30px rgba(15,23,42,.12);}\n"
        ".badge{display:inline-block;background:#0d6efd;color:#fff;font-weight:700;letter-spacing:.08em;"
        "border-radius:999px;padding:6px 14px;font-size:13px;}\n"
        "h1{font-size:20px;margin:18px 0 8px;}\np{color:#475569;margin:0;font-size:15px;}\n");
    html += QStringLiteral("</style>\n</head>\n<body>\n<div class=\"card\">\n<div class=\"badge\">QUILTA</div>\n");
    html += QStringLiteral("<h1 style=\"color:") + colour + QStringLiteral("\">") + heading.toHtmlEscaped() + QStringLiteral("</h1>\n");
    html += QStringLiteral("<p>") + paragraph.toHtmlEscaped() + QStringLiteral("</p>\n</div>\n</body>\n</html>\n");
    return html.toUtf8();
}

}  // namespace quilta
