#include "screens/lettra/lettra_screen.h"

#include "core/net/session.h"
#include "mail/core/config.h"
#include "mail/lettra_embed_screen.h"
#include "mail/screens/compose/compose_screen.h"
#include "mail/lettra_kit.h"
#include "screens/lettra/quilta_lettra_host.h"
#include "screens/shell/navigator.h"
#include "screens/shell/routes.h"
#include "widgets/escape_layers.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

LettraScreen::LettraScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-screen"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    embed_ = new lettra::LettraEmbedScreen(&QuiltaLettraHost::I(), {}, lettra::AppConfig::baseUrl(), this);
    lay->addWidget(embed_);
    // Escape inside the mailbox closes the mailbox's own layers before the shell closes the page:
    // a page pushed over it, the folder drawer, the selection, the message in the reader pane.
    QPointer<lettra::LettraEmbedScreen> embed(embed_);
    EscapeLayers::install(this, [embed] {
        lettra::HomeScreen* home = embed ? embed->home() : nullptr;
        if (!home || !home->isVisible()) return false;
        if (home->pageDepth() > 1) {
            // The composer closes through Close, which asks first when there is something to lose.
            if (auto* compose = qobject_cast<lettra::ComposeScreen*>(home->topPage())) compose->requestClose();
            else home->popPage();
            return true;
        }
        if (home->slideDrawer()) {
            home->closeDrawer();
            return true;
        }
        lettra::HomeState& state = home->state();
        if (state.selecting()) {
            state.clearSelection();
            return true;
        }
        if (state.wide() && state.paneRow()) {
            state.closePane(false);
            return true;
        }
        return false;
    });
}

void LettraScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Navigator* nav = Navigator::of(this);
    const bool canPop = nav && nav->canPop();
    if (canPop == hasBack_) return;
    hasBack_ = canPop;
    if (!canPop) {
        embed_->setOnBack({});
        return;
    }
    QPointer<Navigator> guard(nav);
    embed_->setOnBack([guard] {
        if (guard) guard->maybePop();
    });
}

void installLettraScreen() {
    if (!Routes::hasPageBuilder(QStringLiteral("lettra")))
        Routes::setPageBuilder(QStringLiteral("lettra"), [](const PageArgs&) -> QWidget* { return new LettraScreen(); });
    // Signing out of QUILTA signs out of mail, also when the mailbox was never opened.
    if (!Session::I().signOutHookNames().contains(QStringLiteral("mail")))
        installStandardSignOutHooks({}, &lettra::LettraKit::signOut, kMailSignOutLimitMs);
    lettra::LettraKit::extendTheme(false, QApplication::font().family());
}

}  // namespace quilta
