/*
 * Connects the release-notes kit to this application's start-up, home shell and page stack. One
 * controller is made on first use and shared by the priming hook, the gate and the history page.
 * install() has to run before the root view builds its content, because the gate factory is read
 * at that point.
 */
#include "shell/quilta_whats_new.h"

#include "core/base/fire_and_forget.h"
#include "core/net/app_config.h"
#include "core/text/app_lang.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_look.h"
#include "kits/release_notes/whats_new_ui.h"
#include "shell/app_startup.h"
#include "shell/navigator.h"
#include "shell/quilta_app.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <memory>

namespace quilta {

namespace {

using whatsnew::VarenoWhatsNew;
using whatsnew::VarenoWhatsNewGate;
using whatsnew::VarenoWhatsNewUi;

constexpr auto kWhatsNewRoute = "whats_new";

std::unique_ptr<VarenoWhatsNew>& whatsNewSlot() {
    static std::unique_ptr<VarenoWhatsNew> controller;
    return controller;
}

QCoro::Task<void> primeWhatsNew() {
    QuiltaWhatsNew::I().prime();
    co_return;
}

bool whatsNewMayShow() {
    const auto& canShow = QuiltaWhatsNew::canShow();
    // The hook is tested first because calling an empty std::function throws.
    return !canShow || canShow();
}

// The gate waits while a page lies over the home shell or a menu, sheet or dialog is open.
bool whatsNewGateOnTop(QWidget* gate) {
    if (Navigator* nav = Navigator::of(gate)) {
        QWidget* top = nav->top();
        // The gate is uncovered if the top page is the gate itself or contains it. Without a
        // navigator only the overlay test decides.
        if (top && top != gate && !top->isAncestorOf(gate)) return false;
    }
    return !Overlay::topmost(gate->window());
}

QCoro::Task<void> pushWhatsNewPage(QWidget* page, QWidget* context) {
    Navigator* nav = Navigator::root();
    if (!nav && context) nav = Navigator::of(context);
    if (!nav) {
        // With no navigator nobody would take ownership of the page, so it is deleted here.
        delete page;
        co_return;
    }
    co_await nav->push(page, QString::fromLatin1(kWhatsNewRoute));
}

void popWhatsNewPage(QWidget* page) {
    if (Navigator* nav = Navigator::of(page)) nav->maybePop();
}

}  // namespace

VarenoWhatsNew& QuiltaWhatsNew::I() {
    auto& slot = whatsNewSlot();
    if (!slot) {
        // The language is passed as a function, so each call sees the current choice, not the one
        // at creation.
        slot = std::make_unique<VarenoWhatsNew>(
            QStringLiteral("quilta"), []() -> std::optional<QString> { return AppLang::current(); }, AppConfig::dorvexUrl(QStringLiteral("/api/whats_new")),
            QStringLiteral("assets/whats_new/whats_new.json"), QStringLiteral("assets/whats_new/"), 3, 4000);
    }
    return *slot;
}

std::function<bool()>& QuiltaWhatsNew::canShow() {
    static std::function<bool()> hook;
    return hook;
}

void QuiltaWhatsNew::install() {
    StartupHooks& hooks = StartupHooks::I();
    if (!hooks.primeReleaseNotes) hooks.primeReleaseNotes = primeWhatsNew;
    QuiltaApp::Factories& f = QuiltaApp::factories();
    if (!f.gate) {
        f.gate = [](QWidget* home) -> QWidget* { return new VarenoWhatsNewGate(&QuiltaWhatsNew::I(), home, whatsNewMayShow, 900); };
    }
    whatsnew::WhatsNewHost& host = VarenoWhatsNewUi::host();
    if (!host.gateOnTop) host.gateOnTop = whatsNewGateOnTop;
    if (!host.pushPage) host.pushPage = pushWhatsNewPage;
    if (!host.popPage) host.popPage = popWhatsNewPage;
    // Set on every call, unlike the slots above, and reads the theme afresh each time.
    whatsnew::setWhatsNewThemeSource([] { return uiTheme(); });
}

void QuiltaWhatsNew::openHistory(QWidget* context) {
    // Route names count from the first page: at depth 3 the top one is index 2.
    if (Navigator* nav = Navigator::root(); nav && nav->routeNames().value(nav->depth() - 1) == QLatin1String(kWhatsNewRoute)) return;
    fireAndForget(VarenoWhatsNewUi::openHistory(&I(), context));
}

// References from earlier I() calls dangle after this.
void QuiltaWhatsNew::resetForTest() { whatsNewSlot().reset(); }

}  // namespace quilta
