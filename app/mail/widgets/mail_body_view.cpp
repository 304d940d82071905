#include "mail/widgets/mail_body_view.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_engine_p.h"
#include "widgets/window_focus_keeper.h"

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QHash>
#include <QtCore/QTimer>
#include <QtCore/QUuid>
#include <QtGui/QDesktopServices>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>
#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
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

// Registered while the library loads when no application exists yet (test programs and tools
// that link the module); the program calls the library's early entry point before its
// application object, which does the same.
[[maybe_unused]] const bool mbvSchemeAtLoad = [] {
    MailBodyView::registerScheme();
    return true;
}();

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

// The request filter of one body: data:, cid: and the module's own addresses always; http(s)
// images once the reader allowed them for this body; nothing else.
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
    QWebEnginePage* createWindow(WebWindowType) override { return new MbvWindowCatcher(profile(), owner_); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    QPointer<MailBodyView> owner_;
};

void MailBodyView::prepareProcess() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    registerScheme();
}

void MailBodyView::registerScheme() {
    if (mbvRegistered() || QCoreApplication::instance()) return;
    // No special rights: not local, not secure, not allowed to reach files; a path only. Every
    // address of a path scheme is an origin of its own, so the document may load its pictures
    // only with cross-origin loads allowed (the job answers them itself).
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    mbvRegistered() = true;
}

bool MailBodyView::schemeRegistered() { return mbvRegistered(); }

MailBodyView::MailBodyView(const QString& html, const QString& text, std::function<void(const QString&)> onMailto, QWidget* parent)
    : QWidget(parent), html_(html), text_(text), onMailto_(std::move(onMailto)) {
    setObjectName(QStringLiteral("lettra-body"));
    id_ = QUuid::createUuid().toString(QUuid::Id128);
    MailBodyCover::watch(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    connect(&lettraThemeState(), &quilta::ObservableBase::changed, this, [this] {
        restyle();
        if (plainOnly() || crashed_ || !web_) return;
        // The colours live in the document's head: another head loads the body again (a body
        // still being cleaned is cleaned again and comes in the new colours).
        if (pending_) prepare(true);
        else if (wrapHead() != docHead_) prepare(false);
    });
    connect(&L::changes(), &quilta::ObservableBase::changed, this, &MailBodyView::rebuild);
    rebuild();
}

MailBodyView::~MailBodyView() {
    ++generation_;
    if (web_)
        if (MbvSchemeHandler* h = mbvHandler()) h->removeView(id_);
    // The page goes before its filter and its view.
    delete page_;
}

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
    clearShown();
    rebuild();
}

void MailBodyView::clearShown() {
    // The next body may take a while to clean (a long newsletter): the last one's words leave
    // the document at once instead of standing under the next mail's header meanwhile. The page
    // runs this before anything the next body sends.
    dropSlices();
    if (!page_ || !docLive_ || crashed_) return;
    page_->runJavaScript(QStringLiteral("(function(){if(window.__kstop)window.__kstop();var w=document.getElementById('mgw');if(w)w.innerHTML='';})()"),
                         QWebEngineScript::ApplicationWorld);
}

void MailBodyView::showMail(const QString& html, const QString& text, const QList<MailBodyPart>& parts) {
    const QString before = partsSignature();
    parts_ = parts;
    const bool partsChanged = partsSignature() != before;
    const bool remoteWas = showRemote_;
    showRemote_ = false;
    if (filter_) filter_->allowImages = false;
    if (html != html_ || text != text_ || crashed_) {
        html_ = html;
        text_ = text;
        crashed_ = false;
        clearShown();
        rebuild();
        return;
    }
    // The same body: shown again only when its pictures or the remote-images state change.
    if (!plainOnly() && web_ && (partsChanged || remoteWas)) reload();
}

bool MailBodyView::remoteBarShown() const { return bar_ && !bar_->isHidden(); }

QString MailBodyView::partsSignature() const {
    QString sig;
    for (const MailBodyPart& p : parts_) sig += p.contentId + QLatin1Char('|') + QString::number(p.bytes.size()) + QLatin1Char(';');
    return sig;
}

void MailBodyView::setInlineParts(const QList<MailBodyPart>& parts) {
    const QString before = partsSignature();
    parts_ = parts;
    if (partsSignature() == before) return;
    if (!plainOnly() && !crashed_ && web_) reload();
}

void MailBodyView::restyle() {
    // Colours come from the theme as it is now: called when built and on every theme change.
    const KTokens& t = lettraTheme().tokens;
    if (plain_) plain_->setStyleSheet(QStringLiteral("color: %1;").arg(hex(plain_->property("lettraEmpty").toBool() ? t.muted : t.text)));
    if (bar_) {
        bar_->setStyleSheet(QStringLiteral("#lettra-remote-bar { border: 1px solid %1; border-radius: 10px; background: %2; }"
                                           "QLabel { font-size: 12.5px; color: %3; background: transparent; }"
                                           "QPushButton { background: transparent; color: %4; font-weight: 600; border: none;"
                                           " border-radius: 8px; padding: 6px 12px; }"
                                           "QPushButton:hover { background: %5; }")
                                .arg(hex(t.border), hex(t.panel), hex(t.text), hex(t.accent), hex(t.accentWeak)));
        if (auto* icon = bar_->findChild<QLabel*>(QStringLiteral("lettra-remote-icon")))
            icon->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("eye"), 18, mailColor(t.muted))));
    }
}

void MailBodyView::showPlain(const QString& body) {
    auto* lay = static_cast<QVBoxLayout*>(layout());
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
    plain_->setProperty("lettraEmpty", body.isEmpty());
    restyle();
    plain_->show();
    ready_ = true;
    emit ready();
}

void MailBodyView::rebuild() {
    auto* lay = static_cast<QVBoxLayout*>(layout());
    if (plainOnly() || crashed_) {
        ++generation_;
        pending_ = false;
        dropSlices();
        if (bar_) bar_->hide();
        if (web_) {
            setWebShown(false, false);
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
        icon->setObjectName(QStringLiteral("lettra-remote-icon"));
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
    restyle();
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
        // The first web view in a window gives it a new surface; the keyboard focus must follow.
        quilta::keepFocusAcrossSurfaceChange(window());
        web_ = new QWebEngineView(this);
        web_->setObjectName(QStringLiteral("lettra-body-html"));
        web_->setPage(page_);
        web_->setFixedHeight(int(height_));
        watchInput(web_);
        web_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(web_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            // Copying only: no entry that navigates, saves or inspects.
            QMenu menu(this);
            menu.addAction(page_->action(QWebEnginePage::Copy));
            menu.addAction(page_->action(QWebEnginePage::SelectAll));
            menu.exec(web_->mapToGlobal(at));
        });
        connect(page_, &QWebEnginePage::loadFinished, this, &MailBodyView::pageLoaded);
        // Only the document this view loaded last, loaded whole, takes the next body in place.
        connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            const bool ours = docUrl_.isEmpty() ? info.url().scheme() == QLatin1String("data") : info.url() == docUrl_;
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) docLive_ = false;
            else if (ours) docLive_ = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && !info.isErrorPage();
        });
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
    setWebShown(!covered_, true);
    reload();
}

void MailBodyView::reload() { prepare(true); }

// What the worker hands back for one body: the cleaned body, whether it holds remote references,
// the document made of it and either the document's bytes (to load it) or the call that puts the
// body into the live document (to swap it in).
struct MailBodyPrepared {
    SanitizedMail clean;
    bool remote = false;
    QString head;
    QString doc;
    QByteArray bytes;
    QStringList swap;
    // A long body for a new document: the empty document it goes into slice by slice.
    QByteArray shell;
};

void MailBodyView::prepare(bool sanitise) {
    ready_ = false;
    pending_ = true;
    dropSlices();
    const int gen = ++generation_;
    const QString html = html_;
    const QString head = wrapHead();
    // What present() will most likely need: the call that swaps the body in when a document of
    // these colours and this remote-images state is shown or loading, the bytes of a new
    // document unless one is surely live (present() decides again; both while a load runs).
    const bool sameKind = head == docHead_ && showRemote_ == docRemote_;
    const bool swap = sameKind && (docLive_ || loads_ > 0);
    const bool bytes = !(sameKind && docLive_);
    SanitizedMail clean;
    if (!sanitise) clean = clean_;
    const bool remote = remote_;
    QStringList known;
    for (const MailBodyPart& p : std::as_const(parts_)) known.append(p.contentId.toLower());
    // The pictures this body may show, in the order of `known`, under addresses of this body
    // alone (an address the document already fetched would show the earlier picture).
    const QString partsId = id_ + QLatin1Char('/') + QString::number(++serial_);
    if (sanitise) {
        if (MbvSchemeHandler* h = mbvHandler()) {
            h->removeView(id_);
            for (qsizetype i = 0; i < parts_.size(); ++i)
                h->entries.insert(QStringLiteral("/part/") + partsId + QLatin1Char('/') + QString::number(i),
                                  {parts_.at(i).mimeType, parts_.at(i).bytes});
        }
    }
    const QString srcPattern = remoteSrc().pattern();
    const QString cssPattern = remoteCss().pattern();
    auto* watcher = new QFutureWatcher<MailBodyPrepared>(this);
    connect(watcher, &QFutureWatcher<MailBodyPrepared>::finished, this, [this, watcher, gen] {
        watcher->deleteLater();
        if (gen != generation_) return;  // another body or a newer load took over
        present(watcher->result());
    });
    // Everything that grows with the body happens here, off the UI thread: cleaning, the
    // remote look-up, the document and its bytes or the script literal.
    watcher->setFuture(QtConcurrent::run([html, partsId, known, sanitise, clean, remote, head, swap, bytes, srcPattern, cssPattern, gen] {
        MailBodyPrepared out;
        if (sanitise) {
            out.clean = MailHtmlSanitizer::clean(html);
            out.clean.html = pointInlineParts(out.clean.html, partsId, known);
            const QRegularExpression::PatternOptions opts = QRegularExpression::CaseInsensitiveOption;
            out.remote = out.clean.remoteRefs > 0 || QRegularExpression(srcPattern, opts).match(html).hasMatch() ||
                         QRegularExpression(cssPattern, opts).match(html).hasMatch();
        } else {
            out.clean = clean;
            out.remote = remote;
        }
        out.head = head;
        out.doc.reserve(head.size() + out.clean.html.size() + 32);
        out.doc += head;
        out.doc += out.clean.html;
        out.doc += QLatin1String(MailBodyView::kDocTail);
        // A long body is cut into slices whether it goes into the live document or a new one.
        const bool longBody = out.clean.html.size() >= kFirstSlice + kFirstSlice / 2;
        if (swap || (bytes && longBody)) out.swap = sliceCalls(out.clean.html, gen);
        if (bytes && out.swap.size() > 1) out.shell = (head + QLatin1String(MailBodyView::kDocTail)).toUtf8();
        else if (bytes) out.bytes = out.doc.toUtf8();
        return out;
    }));
}

void MailBodyView::present(MailBodyPrepared&& p) {
    pending_ = false;
    if (!web_ || plainOnly() || crashed_) return;
    clean_ = std::move(p.clean);
    remote_ = p.remote;
    bar_->setVisible(!showRemote_ && remote_);
    const bool swap = docLive_ && p.head == docHead_ && showRemote_ == docRemote_;
    if (swap) {
        if (p.swap.isEmpty()) p.swap.append(swapCall(clean_.html));
        const QString first = p.swap.takeFirst();
        swapIn(p.doc, first, std::move(p.swap));
    } else if (p.swap.size() > 1 && !p.shell.isEmpty()) {
        // A long body and no live document: an empty document of the same look loads first (at
        // once), then the body goes in slice by slice as into a live one, so its first screen
        // shows long before the whole document would have loaded.
        navigate(p.head + QLatin1String(kDocTail), p.shell, p.head);
        afterLoadDoc_ = std::move(p.doc);
        afterLoadCalls_ = std::move(p.swap);
        afterLoadGen_ = generation_;
    } else {
        navigate(p.doc, p.bytes.isEmpty() ? p.doc.toUtf8() : p.bytes, p.head);
    }
}

void MailBodyView::swapIn(const QString& doc, const QString& call, QStringList more) {
    loadedDoc_ = doc;
    ready_ = false;
    ++swaps_;
    slices_ = std::move(more);
    sliceOut_ = false;
    const int gen = ++generation_;
    QPointer<MailBodyView> self(this);
    page_->runJavaScript(call, QWebEngineScript::ApplicationWorld, [self, gen](const QVariant& h) {
        if (self && gen == self->generation_) self->swapAnswered(h);
    });
}

void MailBodyView::dropSlices() {
    slices_.clear();
    sliceOut_ = false;
}

void MailBodyView::sendSlice(int gen) {
    // One slice per turn of the event loop, the next only once the page took the last: no
    // single hand-over holds the UI thread long, and the engine paints between slices.
    if (gen != generation_ || slices_.isEmpty() || !page_ || crashed_) return;
    const QString call = slices_.takeFirst();
    sliceOut_ = true;
    QPointer<MailBodyView> self(this);
    page_->runJavaScript(call, QWebEngineScript::ApplicationWorld, [self, gen](const QVariant& h) {
        if (self && gen == self->generation_) self->sliceAnswered(h);
    });
}

void MailBodyView::sliceAnswered(const QVariant& height) {
    sliceOut_ = false;
    bool ok = false;
    const double v = height.toDouble(&ok);
    if (!ok || !(v > 0)) {
        // The document lost the place the slices go: the body loads whole as a document.
        slices_.clear();
        docLive_ = false;
        navigate(loadedDoc_, loadedDoc_.toUtf8(), docHead_);
        return;
    }
    reportHeight(v);
    applyHeight();
    if (slices_.isEmpty()) return;
    const int gen = generation_;
    QTimer::singleShot(0, this, [this, gen] { sendSlice(gen); });
}

void MailBodyView::swapAnswered(const QVariant& height) {
    bool ok = false;
    const double v = height.toDouble(&ok);
    if (!ok || !(v > 0)) {
        // The live document could not take the body: it loads as a document of its own.
        dropSlices();
        docLive_ = false;
        navigate(loadedDoc_, loadedDoc_.toUtf8(), docHead_);
        return;
    }
    // The swap put the document back to not scrolling itself; a tall body is told again.
    tall_ = false;
    reportHeight(v);
    applyHeight();
    ready_ = true;
    emit ready();
    // The rest of a long body follows once the first screen of it could be painted.
    if (!slices_.isEmpty()) {
        const int gen = generation_;
        QTimer::singleShot(0, this, [this, gen] { sendSlice(gen); });
    }
}

void MailBodyView::allowRemote() {
    if (showRemote_) return;
    showRemote_ = true;
    if (filter_) filter_->allowImages = true;
    if (!web_ || plainOnly() || crashed_) return;
    bar_->hide();
    // A body still being cleaned loads with images when it is ready; the shown one loads again
    // as a new document, so every picture request passes the filter afresh.
    if (pending_) return;
    if (loadedDoc_.isEmpty()) prepare(false);
    else navigate(loadedDoc_, loadedDoc_.toUtf8(), docHead_);
}

void MailBodyView::navigate(const QString& doc, const QByteArray& bytes, const QString& head) {
    if (!web_ || plainOnly() || crashed_) return;
    ++generation_;  // an answer of an earlier swap no longer counts
    dropSlices();
    loadedDoc_ = doc;
    docHead_ = head;
    docRemote_ = showRemote_;
    docLive_ = false;
    ready_ = false;
    ++loads_;
    const QString path = QStringLiteral("/doc/") + id_ + QLatin1Char('/') + QString::number(loads_);
    docUrl_ = QUrl(QLatin1String(kScheme) + QLatin1Char(':') + path);  // path starts with "/"
    page_->expectLoad = true;
    page_->expectUrl = docUrl_;
    if (MbvSchemeHandler* h = mbvHandler()) {
        // Only the newest document of this view is kept.
        const QString prefix = QStringLiteral("/doc/") + id_ + QLatin1Char('/');
        for (auto it = h->entries.begin(); it != h->entries.end();) {
            if (it.key().startsWith(prefix)) it = h->entries.erase(it);
            else ++it;
        }
        h->entries.insert(path, {QByteArrayLiteral("text/html;charset=utf-8"), bytes});
        page_->load(docUrl_);
    } else {
        // Without the scheme (registered too late) the document goes in as a data address.
        docUrl_ = QUrl();
        page_->expectUrl = QUrl();
        page_->setHtml(doc);
    }
}

void MailBodyView::pageLoaded(bool ok) {
    if (!web_ || crashed_) return;
    page_->expectLoad = false;
    // The document may have finished before the engine ran the sizing script in it: the
    // measuring call runs it then, before any body is swapped into the document (the page runs
    // the calls of a script world in order).
    refit();
    // A newer body is being cleaned: it reports when it is shown.
    if (pending_) return;
    if (afterLoadGen_ >= 0) {
        const bool ours = afterLoadGen_ == generation_;
        afterLoadGen_ = -1;
        QString doc = std::move(afterLoadDoc_);
        QStringList calls = std::move(afterLoadCalls_);
        afterLoadDoc_.clear();
        afterLoadCalls_.clear();
        if (ours) {
            if (ok && !calls.isEmpty()) {
                // The empty document is in: the body follows, its first slice now (the engine
                // may tell of the finished load before it marks the document live).
                docLive_ = true;
                const QString first = calls.takeFirst();
                swapIn(doc, first, std::move(calls));
            } else {
                // It did not load: the body loads whole as a document of its own.
                navigate(doc, doc.toUtf8(), docHead_);
            }
            return;
        }
    }
    // A new document starts as not scrolling itself; a tall one is told again.
    tall_ = false;
    applyHeight();
    ready_ = true;
    emit ready();
}

void MailBodyView::refit() {
    if (!page_ || crashed_) return;
    QPointer<MailBodyView> self(this);
    const int gen = generation_;
    page_->runJavaScript(refitCall(), QWebEngineScript::ApplicationWorld, [self, gen](const QVariant& h) {
        bool ok = false;
        const double v = h.toDouble(&ok);
        // A body put in or loaded since measured itself: this answer is of the one before.
        if (self && gen == self->generation_ && ok && v > 0) self->reportHeight(v);
    });
}

void MailBodyView::renderGone() {
    // The page's process died (or was killed): the plain text takes its place.
    crashed_ = true;
    docLive_ = false;
    pending_ = false;
    ++generation_;
    dropSlices();
    if (bar_) bar_->hide();
    if (web_) setWebShown(false, false);
    QString body = text_.trimmed();
    if (body.isEmpty()) body = htmlToText(clean_.html).trimmed();
    showPlain(body);
}

void MailBodyView::reportHeight(double h) {
    if (std::isnan(h)) return;
    if (std::abs(h - height_) < 1) return;
    height_ = std::clamp(h, double(kMinHeight), double(kMaxHeight));
    applyHeight();
    emit heightChanged(int(std::ceil(height_)));
}

QAbstractScrollArea* MailBodyView::scrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) return area;
    return nullptr;
}

void MailBodyView::applyHeight() {
    if (!web_) return;
    // A surface this tall cannot be drawn by the engine (it stays black): a taller document
    // scrolls inside a view as tall as the reader's visible area instead.
    const bool tall = height_ > kMaxDrawnHeight;
    if (tall != tall_ && page_) {
        page_->runJavaScript(tall ? QStringLiteral("document.documentElement.style.overflow='auto';document.body.style.overflow='visible'")
                                  : QStringLiteral("document.documentElement.style.overflow='';document.body.style.overflow=''"),
                             QWebEngineScript::ApplicationWorld);
    }
    tall_ = tall;
    int shown = int(std::ceil(height_));
    if (tall_) {
        const QAbstractScrollArea* area = scrollArea();
        shown = area ? std::max(240, area->viewport()->height() - 16) : 800;
    }
    web_->setFixedHeight(shown);
}

void MailBodyView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (std::abs(width() - lastWidth_) > 1) {
        lastWidth_ = width();
        QTimer::singleShot(0, this, &MailBodyView::refit);
    }
}

void MailBodyView::watchInput(QObject* o) {
    o->installEventFilter(this);
    for (QObject* child : o->children())
        if (child->isWidgetType()) watchInput(child);
}

bool MailBodyView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ChildAdded) {
        // The engine adds its drawing widget later: it is watched too.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child && child->isWidgetType()) watchInput(child);
        return false;
    }
    if (e->type() != QEvent::Wheel && e->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, e);
    QAbstractScrollArea* area = scrollArea();
    // A document taller than the engine can draw scrolls itself. Its first and last lines are
    // only seen where the reader shows the view whole: Home brings the reader to its top, End
    // brings the whole view into sight; the document then takes the key as usual.
    if (tall_) {
        if (e->type() == QEvent::KeyPress && area && web_) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            auto* reader = qobject_cast<QScrollArea*>(area);
            if (key == Qt::Key_Home) area->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
            else if (key == Qt::Key_End && reader) reader->ensureWidgetVisible(web_, 0, 0);
        }
        return false;
    }
    if (!area) return false;
    if (e->type() == QEvent::Wheel) {
        // The document never scrolls (it is as tall as its content): the wheel scrolls the reader.
        const auto* we = static_cast<QWheelEvent*>(e);
        QWidget* port = area->viewport();
        QWheelEvent copy(port->mapFromGlobal(we->globalPosition()), we->globalPosition(), we->pixelDelta(), we->angleDelta(), we->buttons(),
                         we->modifiers(), we->phase(), we->inverted());
        QCoreApplication::sendEvent(port, &copy);
        return true;
    }
    const auto* ke = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (ke->key()) {
    case Qt::Key_Up: action = mods == Qt::NoModifier ? QAbstractSlider::SliderSingleStepSub : action; break;
    case Qt::Key_Down: action = mods == Qt::NoModifier ? QAbstractSlider::SliderSingleStepAdd : action; break;
    case Qt::Key_PageUp: action = mods == Qt::NoModifier ? QAbstractSlider::SliderPageStepSub : action; break;
    case Qt::Key_PageDown: action = mods == Qt::NoModifier ? QAbstractSlider::SliderPageStepAdd : action; break;
    case Qt::Key_Space:
        if (mods == Qt::NoModifier) action = QAbstractSlider::SliderPageStepAdd;
        else if (mods == Qt::ShiftModifier) action = QAbstractSlider::SliderPageStepSub;
        break;
    case Qt::Key_Home: action = (mods & ~Qt::ControlModifier) == Qt::NoModifier ? QAbstractSlider::SliderToMinimum : action; break;
    case Qt::Key_End: action = (mods & ~Qt::ControlModifier) == Qt::NoModifier ? QAbstractSlider::SliderToMaximum : action; break;
    default: break;
    }
    if (action == QAbstractSlider::SliderNoAction) return false;
    area->verticalScrollBar()->triggerAction(action);
    return true;
}

void MailBodyView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    quilta::keepFocusAcrossSurfaceChange(window());
    updateCover();
}

void MailBodyView::updateCover() {
    const bool now = MailBodyCover::covers(window());
    if (now == covered_) return;
    covered_ = now;
    if (web_ && !plainOnly() && !crashed_) setWebShown(!covered_, true);
}

void MailBodyView::setWebShown(bool shown, bool keepPlace) {
    QSizePolicy policy = web_->sizePolicy();
    if (policy.retainSizeWhenHidden() != keepPlace) {
        policy.setRetainSizeWhenHidden(keepPlace);
        web_->setSizePolicy(policy);
    }
    web_->setVisible(shown);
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
