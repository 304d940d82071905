/*
 * Fetches one address and gives its body or nothing, with a time limit on each phase.
 * whatsNewGet() sends the request and hands the reply to a WnBoundedGet, which follows the reply's
 * signals and starts a fresh timer as the phases pass. Success, failure, time-out and a destroyed
 * reply all end in done(), which completes the result once and disposes of the reply and the
 * driver. The caller waits on the result alone and keeps no pointer to the driver.
 */
#include "kits/release_notes/whats_new_http.h"

#include "core/base/clock.h"
#include "kits/release_notes/whats_new_pending.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookie>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace quilta::whatsnew {

namespace {

// Keeps no cookie and offers none.
class WnNoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// One GET driven through its steps: sent, headers, body; each step has its own time-out.
class WnBoundedGet : public QObject {
public:
    // The stage moves forward only: 0 until sent, 1 until the headers, 2 for the body. A repeated
    // signal therefore gains no extra time, and with the default limits the whole takes at most
    // about 12 seconds.
    WnBoundedGet(QNetworkReply* reply, WhatsNewGetLimits limits) : reply_(reply), limits_(limits) {
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (stage_ == 0) arm(1, limits_.stepMs);
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (stage_ < 2) arm(2, limits_.bodyMs);
        });
        connect(reply, &QNetworkReply::finished, this, &WnBoundedGet::finish);
        // Covers a reply deleted from outside, for example along with its manager; without it the
        // caller would wait for good.
        connect(reply, &QObject::destroyed, this, [this] { done(std::nullopt); });
        arm(0, limits_.stepMs);
    }

    WhatsNewPending<QByteArray> result() const { return result_; }

private:
    void arm(int stage, int ms) {
        stage_ = stage;
        QPointer<WnBoundedGet> self(this);
        timer_ = Clock::I().startTimer(ms, [self] {
            // abort() leads through finish() into done() before it returns. The call after it then
            // changes nothing and matters when the reply is already gone.
            if (self && self->reply_) self->reply_->abort();  // finishes the reply at once
            if (self) self->done(std::nullopt);
        });
    }

    void finish() {
        if (!reply_ || result_.done()) return;
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An empty body with status 200 counts as success and gives an empty array, not nothing.
        if (reply_->error() == QNetworkReply::NoError && status == 200) done(reply_->readAll());
        else done(std::nullopt);
    }

    void done(std::optional<QByteArray> body) {
        if (result_.done()) return;
        timer_.reset();
        result_.complete(std::move(body));
        if (reply_) {
            // Disconnected first, so that the abort and the later deletion do not call back into
            // this object.
            reply_->disconnect(this);
            if (reply_->isRunning()) reply_->abort();
            reply_->deleteLater();
        }
        // Deferred because done() runs inside this object's own slots.
        deleteLater();
    }

    QPointer<QNetworkReply> reply_;
    WhatsNewGetLimits limits_;
    int stage_ = 0;
    std::unique_ptr<ClockTimer> timer_;
    WhatsNewPending<QByteArray> result_;
};

}  // namespace

QNetworkAccessManager* makeWhatsNewNetwork(QObject* parent) {
    auto* network = new QNetworkAccessManager(parent);
    // The manager takes ownership of the jar.
    network->setCookieJar(new WnNoCookies(network));
    return network;
}

QCoro::Task<std::optional<QByteArray>> whatsNewGet(QNetworkAccessManager* network, QUrl url, WhatsNewGetLimits limits) {
    // Ends without sending anything.
    if (!network || !url.isValid()) co_return std::nullopt;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The driver deletes itself once the reply has ended.
    WhatsNewPending<QByteArray> result = (new WnBoundedGet(network->get(request), limits))->result();
    co_return co_await result;
}

}  // namespace quilta::whatsnew
