/*
 * Serves mail bodies from a table in memory and decides which requests a body may make. The
 * profile is built on first use, and its scheme handler is created with it, so both share one
 * lifetime. A request first meets the profile's filter; one for the module's own scheme then
 * reaches the handler, which looks its path up in the table. Entries must therefore be in the
 * table before a view loads their address, and they stay until they are removed by path prefix.
 */
#include "mail/widgets/mail_body_engine_p.h"

#include "mail/widgets/mail_body_view.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWidgets/QApplication>

namespace lettra {

bool mbvLocalRequest(const QWebEngineUrlRequestInfo& info) {
    const QString scheme = info.requestUrl().scheme().toLower();
    return scheme == QLatin1String("data") || scheme == QLatin1String("cid") || scheme == QLatin1String(MailBodyView::kScheme);
}

// The resource type matters as much as the scheme: an https stylesheet or frame gives false here,
// an https picture true.
bool mbvWebImage(const QWebEngineUrlRequestInfo& info) {
    const QString scheme = info.requestUrl().scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage;
}

// Hands out a reference, so the caller sets the flag by assignment. It is read while the profile
// is being built; setting it later adds no handler to an existing profile.
bool& mbvRegistered() {
    static bool registered = false;
    return registered;
}

void MbvSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    if (job->requestMethod() != QByteArrayLiteral("GET")) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // Only the path is the key, so a query or fragment makes no difference: "/part/7/0?x" finds
    // the entry "/part/7/0".
    const auto it = entries.constFind(job->requestUrl().path());
    if (it == entries.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The engine reads the buffer on its own thread until the job goes.
    auto* buffer = new QBuffer;
    // The data must be set before opening, as QBuffer ignores setData while open. The buffer holds
    // its own reference to the bytes, so removing the entry during a reply does not disturb the
    // read.
    buffer->setData(it->bytes);
    buffer->open(QIODevice::ReadOnly);
    QObject::connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
    job->reply(it->mime, buffer);
}

void MbvSchemeHandler::removeUnder(const QString& prefix) {
    for (auto it = entries.begin(); it != entries.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
        // steps forward only when nothing was removed.
        if (it.key().startsWith(prefix)) it = entries.erase(it);
        else ++it;
    }
}

// The closing slash keeps ids apart: "/part/1/" matches "/part/1/0" but not "/part/12/0".
void MbvSchemeHandler::removeParts(const QString& id) { removeUnder(QStringLiteral("/part/") + id + QLatin1Char('/')); }

void MbvSchemeHandler::removeView(const QString& id) {
    removeUnder(QStringLiteral("/doc/") + id + QLatin1Char('/'));
    removeParts(id);
}

namespace {

// The profile owns the handler, so this pointer turns null by itself when the profile is
// destroyed.
QPointer<MbvSchemeHandler>& mbvHandlerSlot() {
    static QPointer<MbvSchemeHandler> handler;
    return handler;
}

// The first filter every request of a body passes: nothing but data:, cid:, the module's own
// addresses and http(s) images gets past it, whatever a page's own filter says.
class MbvProfileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (mbvLocalRequest(info)) return;
        // Pictures from the web pass only as GET; local addresses have already passed above
        // whatever their method.
        if (mbvWebImage(info) && info.requestMethod() == QByteArrayLiteral("GET")) return;
        info.block(true);
    }
};

}  // namespace

// Needs the application object, which becomes the profile's parent. The guarded pointer goes null
// when the profile is destroyed, so a stale address is never returned.
QWebEngineProfile* mbvProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(qApp);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        profile->setUrlRequestInterceptor(new MbvProfileGuard(profile));
        if (mbvRegistered()) {
            mbvHandlerSlot() = new MbvSchemeHandler(profile);
            profile->installUrlSchemeHandler(MailBodyView::kScheme, mbvHandlerSlot());
        }
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, [](QWebEngineDownloadRequest* d) { d->cancel(); });
        QWebEngineSettings* s = profile->settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
        s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
        s->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, false);
        s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
        s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
        s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);
        s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
        // Links with schemes the engine does not know are dropped instead of being handed to the
        // system.
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    }
    return profile;
}

MbvSchemeHandler* mbvHandler() {
    // Building the profile is what fills the slot, so it has to come first.
    mbvProfile();
    return mbvHandlerSlot();
}

}  // namespace lettra
