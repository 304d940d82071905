#include "mail/widgets/mail_body_view.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_engine_p.h"
#include "mail/widgets/mail_body_page_p.h"
#include "widgets/window_focus_keeper.h"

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

QWebEnginePage* MailBodyPage::createWindow(WebWindowType) { return new MbvWindowCatcher(profile(), owner_); }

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

namespace {
bool mbvEngineStarted = false;
}  // namespace

void MailBodyView::warmUp() {
    if (!QCoreApplication::instance() || mbvEngineStarted) return;
    mbvEngineStarted = true;
    mbvProfile();
}

bool MailBodyView::warm() { return mbvEngineStarted; }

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
    // Nor does its picture: the engine may still be busy with the last body (the slices of a
    // long one) and paint it a while longer, so the view is out of sight until the next body
    // is in, and takes no room meanwhile.
    if (web_ && !crashed_) {
        awaitingBody_ = true;
        setWebShown(false, false);
        height_ = kStartHeight;
        tall_ = false;
    }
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
    // The same body: shown again only when its pictures or the remote-images state change; it
    // is cleaned again only when it was cleaned with its remote masks (shown images).
    if (partsChanged) ++partsSerial_;
    if (plainOnly() || !web_ || pending_ || !(partsChanged || remoteWas)) return;
    if (masksStale()) reload();
    else prepare(false);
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
    ++partsSerial_;
    // The cleaned body stays; only the pictures' addresses go in again. A body still being
    // cleaned takes the pictures when it is done.
    if (!plainOnly() && !crashed_ && web_ && !pending_) prepare(false);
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
        mbvEngineStarted = true;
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
    setWebShown(!covered_ && !awaitingBody_, !awaitingBody_);
    reload();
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
    if (web_ && !plainOnly() && !crashed_ && !awaitingBody_) setWebShown(!covered_, true);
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
