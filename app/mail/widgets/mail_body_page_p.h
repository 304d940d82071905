#pragma once
// The page of one mail body and its request filter: only the document the view hands it loads,
// and only the addresses a body may use are fetched. Private to the mail widgets.
#include "mail/widgets/mail_body_engine_p.h"
#include "mail/widgets/mail_body_view.h"

#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>

#include <atomic>

namespace lettra {

// The request filter of one body: data:, cid: and the module's own addresses always; http(s)
// images once the reader allowed them for this body; nothing else.
class MailBodyFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        if (mbvLocalRequest(info)) return;
        if (mbvWebImage(info) && allowImages.load()) {
            ++fetched;
            return;
        }
        ++blocked;
        info.block(true);
    }
    std::atomic<bool> allowImages{false};
    std::atomic<int> fetched{0};
    std::atomic<int> blocked{0};
};

// The page of one body: only the document the view hands it loads in place.
class MailBodyPage : public QWebEnginePage {
public:
    MailBodyPage(QWebEngineProfile* profile, MailBodyView* owner) : QWebEnginePage(profile, owner), owner_(owner) {
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature f) {
            setFeaturePermission(origin, f, PermissionDeniedByUser);
        });
    }
    bool expectLoad = false;
    QUrl expectUrl;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const bool byUser = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted || type == NavigationTypeBackForward;
        const bool expected = expectUrl.isEmpty() ? url.scheme() == QLatin1String("data") : url == expectUrl;
        if (expectLoad && isMainFrame && !byUser && expected) {
            expectLoad = false;
            return true;
        }
        if (type == NavigationTypeLinkClicked && owner_) owner_->openOutside(url.toString());
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QPointer<MailBodyView> owner_;
};

}  // namespace lettra
