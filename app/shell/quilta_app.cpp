/*
 * Holds the root widget chain (shell, text scale, navigator, content) and swaps parts of it as
 * language and session change. A new language goes through rebuild(), which renews the whole
 * chain; a session change goes through rebuildContent(), which replaces only the navigator's first
 * page, and only if its key differs. Signing in starts the engine and may reopen a remembered
 * conversation, while expiry stops the engine, logs out and forces a new sign-in page. signedIn()
 * decides between the two sides throughout.
 */
#include "shell/quilta_app.h"

#include "widgets/focus_ring.h"

#include "core/base/fire_and_forget.h"
#include "core/net/error_report.h"
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "core/text/theme.h"
#include "desktop/deep_links.h"
#include "desktop/desktop_pane.h"
#include "desktop/desktop_window.h"
#include "desktop/engine_link.h"
#include "desktop/mobile_bridges.h"
#include "shell/desktop_pane_views.h"
#include "shell/desktop_shell.h"
#include "shell/navigator.h"
#include "shell/placeholder_pages.h"
#include "widgets/app_bar.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QEvent>
#include <QtCore/QLoggingCategory>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

Q_LOGGING_CATEGORY(lcRoot, "quilta-app")

namespace {
double& systemScaleSlot() {
    static double s = 1.0;
    return s;
}
}  // namespace

AppTextScale::AppTextScale(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("app-text-scale"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_) layout->addWidget(child_);
    connect(&TextScale::value(), &ObservableBase::changed, this, &AppTextScale::apply);
    apply();
}

double AppTextScale::factorFor(double systemScale, double value) { return TextScale::effectiveFactor(systemScale, value); }
// Only stores the number for all instances; a live AppTextScale picks it up the next time its
// apply() runs.
void AppTextScale::setSystemScale(double scale) { systemScaleSlot() = scale; }
double AppTextScale::systemScale() { return systemScaleSlot(); }

void AppTextScale::apply() {
    const double value = TextScale::value().value();
    factor_ = factorFor(systemScale(), value);
    if (!child_) return;
    if (value == 1.0) {
        // The system's own text scaling applies unchanged.
        child_->setFont(QFont());
    } else {
        QFont f = QApplication::font();
        // The application font is taken to include the system scale already, so that share is
        // divided out. With system scale 1.5 and a user step of 1.2, factor_ is 1.8 and a 20 px
        // font becomes 20 × 1.8 / 1.5 = 24 px. pixelSize() is -1 for a font sized in points, which
        // then takes the other branch.
        if (f.pixelSize() > 0) f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * factor_ / systemScale()))));
        else f.setPointSizeF(f.pointSizeF() * factor_ / systemScale());
        child_->setFont(f);
    }
    // Widgets with a font of their own do not take the inherited one, so each descendant is told
    // to measure and paint itself again.
    for (QWidget* w : child_->findChildren<QWidget*>()) {
        w->updateGeometry();
        w->update();
    }
}

QuiltaApp::Factories& QuiltaApp::factories() {
    static Factories f;
    return f;
}

QuiltaApp::QuiltaApp(QWidget* parent, bool storedSessionUsable) : QWidget(parent), sessionTrusted_(storedSessionUsable) {
    setObjectName(QStringLiteral("quilta-app"));
    FocusRing::install();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The resolver captures nothing and works from the bar's place in the widget tree. The back
    // action holds its navigator weakly, because rebuild() replaces navigators while a bar may
    // still keep the action.
    setBarNavigationResolver([](const QWidget* bar) {
        BarNavigation nav;
        Navigator* own = Navigator::of(bar);
        if (own && own->canPop()) {
            nav.canPop = true;
            QPointer<Navigator> target(own);
            nav.pop = [target] { if (target) target->maybePop(); };
        }
        nav.inSide = DesktopSideScope::inSide(bar);
        nav.closeSide = [] { DesktopPane::I().closeSide(); };
        nav.inPage = MobilePageScope::inPage(bar);
        nav.closePage = [] { DesktopPane::I().closePage(); };
        return nav;
    });

    connect(&SessionExpiryBus::I(), &SessionExpiryBus::expired, this, [this] { fireAndForget(onExpired()); });
    connect(&EngineLink::I(), &EngineLink::toast, this, [](const QString& text) { toast(text); });
    DesktopWindow& window = DesktopWindow::I();
    connect(&window.focused(), &ObservableBase::changed, this, &QuiltaApp::onDesktopFocus);
    connect(&window.hidden(), &ObservableBase::changed, this, &QuiltaApp::onDesktopFocus);
    connect(&EngineLink::I().unreadTotal(), &ObservableBase::changed, this, &QuiltaApp::showUnread);
    // The total as it is now counts too, not only its next change.
    showUnread();
    connect(&AppLang::code(), &ObservableBase::changed, this, &QuiltaApp::rebuild);
    connect(&Session::I(), &Session::changed, this, [this] {
        // A new sign-in makes the session usable again.
        if (Session::I().isLoggedIn()) sessionTrusted_ = true;
        showUnread();
        // Not forced: a session change that leaves the same user and language gives the same key,
        // and the page on screen keeps its state.
        rebuildContent(false);
    });

    // Links of the app's own scheme (the launch link and later ones) reach the screens.
    fireAndForget(DeepLinks::I().init());
    rebuild();
    // A view that starts with a usable session gets no onSignedIn() call for it, so the engine is
    // started here.
    if (signedIn()) fireAndForget(startSession());
}

QuiltaApp::~QuiltaApp() {
    // Another root view may have attached itself in the meantime; its handle must stay.
    if (messengerKey().window() == this) messengerKey().attach(nullptr);
}

// The window title and the launcher count the unread messages of the signed-in user only: the engine
// keeps its last total until the next start, which must not show on the sign-in page.
void QuiltaApp::showUnread() { DesktopWindow::I().setUnread(signedIn() ? EngineLink::I().unreadTotal().value() : 0); }

bool QuiltaApp::signedIn() const { return sessionTrusted_ && Session::I().isLoggedIn(); }

bool QuiltaApp::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) attachHandles();
    return QWidget::event(e);
}

void QuiltaApp::attachHandles() {
    messengerKey().attach(this);
    // window() is the top-level widget above this view and changes with the parent, which is why
    // event() repeats this on ParentChange and Show.
    navigatorKey().attach(window());
    navigatorKey().attachNavigator(navigator_);
}

void QuiltaApp::rebuild() {
    ++rebuilds_;
    const QString lang = AppLang::current();
    // Set before any widget below is created, so that the new tree is built with the new theme and
    // fonts.
    setUiTheme(buildTheme(fontFallbackFor(lang)));
    QWidget* oldShell = shell_;
    navigator_ = new Navigator();
    textScale_ = new AppTextScale(navigator_);
    shell_ = new DesktopShell(textScale_, this);
    layout()->addWidget(shell_);
    contentKey_.clear();
    content_ = nullptr;
    // handOver() must precede the delete, because a home shell unregisters from the pane in its
    // destructor and the state would be cleared. The delete is immediate, since a deferred one
    // would run after the next home shell had registered.
    if (oldShell) {
        layout()->removeWidget(oldShell);
        oldShell->hide();
        // The home shell that follows takes the pane over as it is: a change of language keeps
        // the open page (the settings, say) and the selection.
        if (signedIn()) DesktopPane::I().handOver();
        delete oldShell;  // the old home shell ends before the new one starts
    }
    attachHandles();
    rebuildContent(true);
}

void QuiltaApp::rebuildContent(bool force) {
    const QString key = signedIn() ? QStringLiteral("home-%1-%2").arg(Session::I().userId()).arg(AppLang::current())
                                   : QStringLiteral("sign-in");
    // For user 42 and language "en" the key is "home-42-en". content_ is a weak pointer, so a page
    // destroyed elsewhere counts as missing and is built again.
    if (!force && key == contentKey_ && content_) return;
    // Stored before building, because buildContent() copies the key into the HomeContext.
    contentKey_ = key;
    QWidget* next = buildContent();
    content_ = next;
    navigator_->setFirst(next, QStringLiteral("/"));
    emit contentChanged();
}

QWidget* QuiltaApp::buildContent() {
    const Factories& f = factories();
    QWidget* page = nullptr;
    try {
        if (signedIn()) {
            HomeContext ctx{Session::I().userId(), AppLang::current(), contentKey_};
            // A factory that is not installed, or that returns null, falls back to the
            // placeholder; the gate then wraps whichever home was made.
            QWidget* home = f.home ? f.home(ctx) : nullptr;
            if (!home) home = new HomePlaceholder(ctx);
            page = f.gate ? f.gate(home) : home;
        } else {
            QPointer<QuiltaApp> self(this);
            SignInContext ctx{sessionExpired_, sessionExpired_ ? expiredEmail_ : QString(), [self] { if (self) self->onSignedIn(); }};
            page = f.signIn ? f.signIn(ctx) : nullptr;
            if (!page) page = new SignInPlaceholder(ctx);
        }
    } catch (...) {
        reportEscaped(std::current_exception());
    }
    // A missing page is an empty box.
    return page ? page : new QWidget();
}

void QuiltaApp::onSignedIn() {
    sessionExpired_ = false;
    expiredEmail_.clear();
    // Must precede showUnread(), which reports 0 as long as signedIn() is false.
    sessionTrusted_ = true;
    showUnread();
    fireAndForget(startSession());
    // Taking both values out makes the memory good for one sign-in. If user 7 expired in
    // conversation 31 and user 9 signs in, nothing opens, and a later sign-in of user 7 does not
    // reopen it either.
    const std::optional<qint64> id = std::exchange(remembered_, std::nullopt);
    const qint64 rememberedUser = std::exchange(rememberedUser_, 0);
    // Only the user whose session expired gets the conversation back.
    if (id && *id > 0 && rememberedUser > 0 && rememberedUser == Session::I().userId()) EngineLink::I().openConversation(*id);
}

QCoro::Task<void> QuiltaApp::startSession() {
    QPointer<QuiltaApp> self(this);
    co_await EngineLink::I().start();
    // The view may have been destroyed while the engine was starting, so no member may be touched
    // before this test.
    if (!self) co_return;
    QMetaObject::invokeMethod(this, [] { ShareInbox::takePending(); }, Qt::QueuedConnection);
    EngineLink::I().initNotificationsOnce();
}

QCoro::Task<void> QuiltaApp::onExpired() {
    if (!Session::I().isLoggedIn()) co_return;
    QPointer<QuiltaApp> self(this);
    // Noted before the engine stops and the session is logged out, while conversation and user can
    // still be read.
    remembered_ = EngineLink::I().openConversationId();
    rememberedUser_ = Session::I().userId();
    expiredEmail_ = Session::I().user() ? Session::I().user()->email() : QString();
    qCInfo(lcRoot) << "session expired; back to the sign-in screen";
    co_await EngineLink::I().stop();
    co_await Session::I().logout();
    if (!self) co_return;
    sessionExpired_ = true;
    // Logging out can already have put up a sign-in page through Session::changed. Its key is the
    // same "sign-in", but it was built while sessionExpired_ was false, so only a forced rebuild
    // brings the banner.
    rebuildContent(true);
    navigator_->popToFirst();
}

void QuiltaApp::onDesktopFocus() {
    if (!signedIn()) return;
    DesktopWindow& window = DesktopWindow::I();
    // Hidden counts as inactive even if the window still reports focus.
    const bool active = window.focused().value() && !window.hidden().value();
    if (active) {
        if (!EngineLink::I().inForeground()) EngineLink::I().foreground();
    } else {
        EngineLink::I().background();
    }
}

}  // namespace quilta
