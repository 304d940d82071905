#include "mail/widgets/mail_body_view.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtGui/QDesktopServices>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>

#include <unistd.h>

namespace lettra {

namespace {

std::function<bool(const QUrl&)>& mbvOpener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

bool mbvLocalScheme(const QString& scheme) { return scheme == QLatin1String("data") || scheme == QLatin1String("cid"); }

// The first filter every request of a body passes: nothing but data:, cid: and http(s) images
// gets past it, whatever a page's own filter says.
class MbvProfileGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (mbvLocalScheme(scheme)) return;
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        if (web && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage &&
            info.requestMethod() == QByteArrayLiteral("GET"))
            return;
        info.block(true);
    }
};

// One off-the-record profile for every body, made on the first HTML body: no cache on disk, no
// cookies kept, no spell checking, downloads refused.
QWebEngineProfile* mbvProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(qApp);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        profile->setUrlRequestInterceptor(new MbvProfileGuard(profile));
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
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    }
    return profile;
}

// A window the page asked for (Ctrl or middle click): its first address goes to the same link
// handler and the page is thrown away.
class MbvWindowCatcher : public QWebEnginePage {
public:
    MbvWindowCatcher(QWebEngineProfile* profile, MailBodyView* owner) : QWebEnginePage(profile, owner), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (!handed_ && owner_) {
            handed_ = true;
            owner_->openOutside(url.toString());
        }
        deleteLater();
        return false;
    }

private:
    QPointer<MailBodyView> owner_;
    bool handed_ = false;
};

}  // namespace

// The request filter of one body: data: and cid: always; http(s) images once the reader allowed
// them for this body; nothing else.
class MailBodyFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (mbvLocalScheme(scheme)) return;
        const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
        if (web && allowImages.load() && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeImage) {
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

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        const bool byUser = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted || type == NavigationTypeBackForward;
        if (expectLoad && isMainFrame && !byUser && url.scheme() == QLatin1String("data")) {
            expectLoad = false;
            return true;
        }
        if (type == NavigationTypeLinkClicked && owner_) owner_->openOutside(url.toString());
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return new MbvWindowCatcher(profile(), owner_); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QPointer<MailBodyView> owner_;
};

void MailBodyView::prepareProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

MailBodyView::MailBodyView(const QString& html, const QString& text, std::function<void(const QString&)> onMailto, QWidget* parent)
    : QWidget(parent), html_(html), text_(text), onMailto_(std::move(onMailto)) {
    setObjectName(QStringLiteral("lettra-body"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    connect(&lettraThemeState(), &quilta::ObservableBase::changed, this, [this] {
        if (!plainOnly() && !crashed_) showDocument();
    });
    connect(&L::changes(), &quilta::ObservableBase::changed, this, &MailBodyView::rebuild);
    rebuild();
}

MailBodyView::~MailBodyView() {
    ++generation_;
    // The page goes before its filter and its view.
    delete page_;
}

const QRegularExpression& MailBodyView::remoteSrc() {
    static const QRegularExpression re(QStringLiteral("(\\b<img[^>]*?)\\ssrc\\s*=\\s*(['\"]?)\\s*(https?:)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& MailBodyView::remoteCss() {
    static const QRegularExpression re(QStringLiteral("url\\(\\s*['\"]?\\s*https?:[^)]*\\)"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool MailBodyView::hasRemote(const QString& html) {
    if (html.trimmed().isEmpty()) return false;
    if (remoteSrc().match(html).hasMatch() || remoteCss().match(html).hasMatch()) return true;
    return MailHtmlSanitizer::clean(html).remoteRefs > 0;
}

QString MailBodyView::hex(quint32 argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

void MailBodyView::setExternalOpener(std::function<bool(const QUrl&)> opener) { mbvOpener() = std::move(opener); }

int MailBodyView::imageFetches() const { return filter_ ? filter_->fetched.load() : 0; }
int MailBodyView::blockedRequests() const { return filter_ ? filter_->blocked.load() : 0; }

void MailBodyView::setBody(const QString& html, const QString& text) {
    if (html == html_ && text == text_) return;
    const bool sameHtml = html == html_;
    html_ = html;
    text_ = text;
    if (sameHtml && !plainOnly() && !crashed_) return;
    showRemote_ = false;
    if (filter_) filter_->allowImages = false;
    crashed_ = false;
    rebuild();
}

bool MailBodyView::remoteBarShown() const { return bar_ && !bar_->isHidden(); }

void MailBodyView::showPlain(const QString& body) {
    auto* lay = static_cast<QVBoxLayout*>(layout());
    const KTokens& t = lettraTheme().tokens;
    if (!plain_) {
        plain_ = new QLabel(this);
        plain_->setObjectName(QStringLiteral("lettra-body-plain"));
        plain_->setWordWrap(true);
        plain_->setTextFormat(Qt::PlainText);
        plain_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        plain_->setContentsMargins(0, 6, 0, 6);
        lay->addWidget(plain_);
    }
    plain_->setText(body.isEmpty() ? L::t(QStringLiteral("rd_no_content")) : body);
    QFont f = plain_->font();
    f.setPixelSize(14);
    f.setItalic(body.isEmpty());
    plain_->setFont(f);
    plain_->setStyleSheet(QStringLiteral("color: %1;").arg(hex(body.isEmpty() ? t.muted : t.text)));
    plain_->show();
    ready_ = true;
    emit ready();
}

void MailBodyView::rebuild() {
    const KTokens& t = lettraTheme().tokens;
    auto* lay = static_cast<QVBoxLayout*>(layout());
    if (plainOnly() || crashed_) {
        ++generation_;
        if (bar_) bar_->hide();
        if (web_) {
            web_->hide();
            if (plainOnly()) loadedDoc_.clear();
        }
        if (plainOnly()) clean_ = {};
        showPlain(text_.trimmed());
        return;
    }
    if (plain_) plain_->hide();
    if (!bar_) {
        bar_ = new QFrame(this);
        bar_->setObjectName(QStringLiteral("lettra-remote-bar"));
        auto* row = new QHBoxLayout(bar_);
        row->setContentsMargins(12, 6, 6, 6);
        auto* icon = new QLabel(bar_);
        icon->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("eye"), 18, mailColor(t.muted))));
        row->addWidget(icon);
        auto* label = new QLabel(bar_);
        label->setObjectName(QStringLiteral("lettra-remote-text"));
        row->addWidget(label, 1);
        auto* show = new QPushButton(bar_);
        show->setObjectName(QStringLiteral("lettra-remote-show"));
        show->setFlat(true);
        show->setCursor(Qt::PointingHandCursor);
        connect(show, &QPushButton::clicked, this, &MailBodyView::allowRemote);
        row->addWidget(show);
        lay->insertWidget(0, bar_);
    }
    bar_->setStyleSheet(QStringLiteral("#lettra-remote-bar { border: 1px solid %1; border-radius: 10px; background: %2; }"
                                       "QLabel { font-size: 12.5px; color: %3; } QPushButton { color: %4; font-weight: 600; }")
                            .arg(hex(t.border), hex(t.panel), hex(t.text), hex(t.accent)));
    bar_->findChild<QLabel*>(QStringLiteral("lettra-remote-text"))->setText(L::t(QStringLiteral("kit_img_blocked")));
    bar_->findChild<QPushButton*>(QStringLiteral("lettra-remote-show"))->setText(L::t(QStringLiteral("kit_img_show")));
    bar_->hide();
    if (!web_) {
        filter_ = new MailBodyFilter(this);
        page_ = new MailBodyPage(mbvProfile(), this);
        page_->setUrlRequestInterceptor(filter_);
        page_->setBackgroundColor(Qt::transparent);
        QWebEngineScript fit;
        fit.setName(QStringLiteral("lettra-fit"));
        fit.setWorldId(QWebEngineScript::ApplicationWorld);
        fit.setInjectionPoint(QWebEngineScript::DocumentReady);
        fit.setRunsOnSubFrames(false);
        fit.setSourceCode(fitScript());
        page_->scripts().insert(fit);
        web_ = new QWebEngineView(this);
        web_->setObjectName(QStringLiteral("lettra-body-html"));
        web_->setPage(page_);
        web_->setFixedHeight(int(height_));
        web_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(web_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            // Copying only: no entry that navigates, saves or inspects.
            QMenu menu(this);
            menu.addAction(page_->action(QWebEnginePage::Copy));
            menu.addAction(page_->action(QWebEnginePage::SelectAll));
            menu.exec(web_->mapToGlobal(at));
        });
        connect(page_, &QWebEnginePage::loadFinished, this, &MailBodyView::pageLoaded);
        connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
            bool ok = false;
            const double h = title.toDouble(&ok);
            if (ok) reportHeight(h);
        });
        connect(page_, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (status != QWebEnginePage::NormalTerminationStatus) renderGone();
                });
        lay->addWidget(web_);
    }
    if (plain_) plain_->hide();
    web_->show();
    reload();
}

void MailBodyView::reload() {
    ready_ = false;
    const int gen = ++generation_;
    const QString html = html_;
    auto* watcher = new QFutureWatcher<SanitizedMail>(this);
    connect(watcher, &QFutureWatcher<SanitizedMail>::finished, this, [this, watcher, gen] {
        watcher->deleteLater();
        if (gen != generation_) return;  // another body or a newer load took over
        clean_ = watcher->result();
        // Cut at the end of a tag so the cut never splits one.
        QByteArray utf8 = clean_.html.toUtf8();
        if (utf8.size() > kMaxShownBytes) {
            utf8.truncate(qMax<qsizetype>(0, utf8.lastIndexOf('>', kMaxShownBytes - 1) + 1));
            clean_.html = QString::fromUtf8(utf8);
            clean_.truncated = true;
        }
        loadedDoc_.clear();
        showDocument();
    });
    watcher->setFuture(QtConcurrent::run([html] { return MailHtmlSanitizer::clean(html); }));
}

void MailBodyView::allowRemote() {
    if (showRemote_) return;
    showRemote_ = true;
    if (filter_) filter_->allowImages = true;
    loadedDoc_.clear();
    showDocument();
}

QString MailBodyView::wrapDocument(const QString& cleanHtml) {
    const KTokens& t = lettraTheme().tokens;
    const QString link = t.dark ? QStringLiteral("#8ab4f8") : QStringLiteral("#1a73e8");
    const QString quoteBorder = t.dark ? hex(t.divider) : QStringLiteral("#e3e5e8");
    const QString quoteText = t.dark ? hex(t.muted) : QStringLiteral("#5f6368");
    QString doc = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\">"
                                 "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                                 "img-src data: cid: http: https:; style-src 'unsafe-inline'\">"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>\n");
    doc += QStringLiteral("html,body{overflow:hidden;margin:0;background:transparent}\n");
    doc += QStringLiteral("body{padding:6px 2px;font-family:-apple-system,BlinkMacSystemFont,Roboto,'Segoe UI',Arial,sans-serif;\n"
                          "font-size:14px;line-height:1.6;color:%1;-webkit-text-size-adjust:100%}\n")
               .arg(hex(t.text));
    doc += QStringLiteral("#mgw{transform-origin:0 0}\n");
    doc += QStringLiteral("img{max-width:100%;height:auto}\n");
    doc += QStringLiteral("#mgw>p,#mgw>div,#mgw>span,#mgw>pre,#mgw>blockquote{overflow-wrap:anywhere}\n");
    doc += QStringLiteral("a{color:%1}\n").arg(link);
    doc += QStringLiteral("blockquote{border-left:3px solid %1;margin:0 0 0 2px;padding-left:12px;color:%2}\n").arg(quoteBorder, quoteText);
    doc += QStringLiteral("pre{white-space:pre-wrap;word-break:break-word}\n");
    doc += QStringLiteral("</style></head><body><div id=\"mgw\">");
    doc += cleanHtml;
    doc += QStringLiteral("</div></body></html>");
    return doc;
}

QString MailBodyView::fitScript() {
    // Trims empty edges, scales wide content to the width and reports the height through the
    // document's title (the mail's own title never comes through the sanitiser).
    return QStringLiteral(R"JS((function(){
var SOLID={IMG:1,TABLE:1,HR:1,INPUT:1,BUTTON:1,SVG:1,VIDEO:1,AUDIO:1,OBJECT:1,TEXTAREA:1,SELECT:1};
var INNER='img,table,hr,input,button,svg,video,audio,object,textarea,select';
function has(el){
 if(!el||el.nodeType!==1)return true;
 if(SOLID[el.tagName.toUpperCase()])return true;
 try{
  if(el.querySelector(INNER))return true;
  if((el.textContent||'').replace(/[\s\u00a0\u3000]/g,'').length)return true;
  var cs=getComputedStyle(el);
  if(cs.backgroundImage&&cs.backgroundImage!=='none')return true;
  if(parseFloat(cs.borderTopWidth)>0)return true;
 }catch(e){}
 return false;
}
function strip(box){
 var i;
 for(i=0;i<60&&box.firstElementChild&&!has(box.firstElementChild);i++)box.removeChild(box.firstElementChild);
 for(i=0;i<60&&box.lastElementChild&&!has(box.lastElementChild);i++)box.removeChild(box.lastElementChild);
}
function trim(){
 var box=document.getElementById('mgw');
 for(var d=0;box&&d<8;d++){
  strip(box);
  if(box.children.length!==1)break;
  var c=box.children[0],t=c.tagName.toUpperCase();
  if(SOLID[t]||t==='PRE')break;
  box=c;
 }
}
var busy=false,last=-1;
function fit(){
 var h=0;
 if(busy)return last;
 busy=true;setTimeout(function(){busy=false;},0);
 try{
  var w=document.getElementById('mgw'),b=document.body,de=document.documentElement;
  w.style.transform='';w.style.width='';w.style.minWidth='';b.style.height='';
  var vw=Math.max(de.clientWidth,200);
  if(w.querySelector('table'))w.style.minWidth='600px';
  var n=Math.max(w.scrollWidth,b.scrollWidth,vw);
  if(n>vw+1){var s=vw/n;w.style.width=n+'px';w.style.transform='scale('+s+')';h=Math.ceil(w.scrollHeight*s)+2;}
  else h=Math.max(b.scrollHeight,w.scrollHeight)+2;
  b.style.height=h+'px';
  if(Math.abs(h-last)>1){last=h;document.title=String(h);}
 }catch(e){}
 return last;
}
window.__kfit=fit;
window.addEventListener('resize',fit);
var imgs=document.images;
for(var i=0;i<imgs.length;i++){imgs[i].addEventListener('load',fit);imgs[i].addEventListener('error',fit);}
trim();fit();setTimeout(fit,250);setTimeout(fit,900);
})();)JS");
}

void MailBodyView::showDocument() {
    if (!web_ || plainOnly() || crashed_) return;
    bar_->setVisible(!showRemote_ && (clean_.remoteRefs > 0 || remoteSrc().match(html_).hasMatch() || remoteCss().match(html_).hasMatch()));
    const QString doc = wrapDocument(clean_.html);
    if (doc == loadedDoc_) return;
    loadedDoc_ = doc;
    ready_ = false;
    ++loads_;
    page_->expectLoad = true;
    page_->setHtml(doc);
}

void MailBodyView::pageLoaded(bool) {
    if (!web_ || crashed_) return;
    page_->expectLoad = false;
    ready_ = true;
    refit();
    emit ready();
}

void MailBodyView::refit() {
    if (!page_ || crashed_) return;
    QPointer<MailBodyView> self(this);
    page_->runJavaScript(QStringLiteral("window.__kfit&&window.__kfit()"), QWebEngineScript::ApplicationWorld, [self](const QVariant& h) {
        bool ok = false;
        const double v = h.toDouble(&ok);
        if (self && ok && v > 0) self->reportHeight(v);
    });
}

void MailBodyView::renderGone() {
    // The page's process died (or was killed): the plain text takes its place.
    crashed_ = true;
    ++generation_;
    if (bar_) bar_->hide();
    if (web_) web_->hide();
    QString body = text_.trimmed();
    if (body.isEmpty()) body = htmlToText(clean_.html).trimmed();
    showPlain(body);
}

void MailBodyView::reportHeight(double h) {
    if (std::isnan(h)) return;
    if (std::abs(h - height_) < 1) return;
    height_ = std::clamp(h, double(kMinHeight), double(kMaxHeight));
    if (web_) web_->setFixedHeight(int(std::ceil(height_)));
    emit heightChanged(int(std::ceil(height_)));
}

void MailBodyView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (std::abs(width() - lastWidth_) > 1) {
        lastWidth_ = width();
        QTimer::singleShot(0, this, &MailBodyView::refit);
    }
}

void MailBodyView::openOutside(const QString& url) {
    const QString l = url.trimmed().toLower();
    if (l.startsWith(QLatin1String("mailto:"))) {
        const QUrl parsed(url.trimmed(), QUrl::StrictMode);
        QString address = parsed.isValid() ? parsed.path() : url.trimmed().mid(7);
        const qsizetype q = address.indexOf(QLatin1Char('?'));
        if (q >= 0) address = address.left(q);
        address = address.trimmed();
        if (!address.isEmpty()) {
            if (onMailto_) onMailto_(address);
            return;
        }
    }
    if (l.startsWith(QLatin1String("http://")) || l.startsWith(QLatin1String("https://")) || l.startsWith(QLatin1String("mailto:")) ||
        l.startsWith(QLatin1String("tel:"))) {
        const QUrl parsed(url.trimmed(), QUrl::StrictMode);
        if (!parsed.isValid()) return;
        if (mbvOpener()) mbvOpener()(parsed);
        else QDesktopServices::openUrl(parsed);
    }
    // Any other scheme is dropped.
}

}  // namespace lettra
