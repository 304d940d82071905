/*
 * Hosts the office view on a dark page and ties it to the app around it. Nothing is built until
 * the page is first shown; from then on a change of the API language replaces the whole view. Each
 * show also looks up the surrounding page scope and native window again, and their signals tell
 * the view whether it is active and whether its window is seen. The view reaches back through the
 * callbacks in host_, which open a chat as a layer over the window or leave the page.
 */
#include "screens/office/office_screen.h"

#include "widgets/escape_layers.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/app_config.h"
#include "core/text/app_lang.h"
#include "office/details/office_details.h"
#include "office/view/office_view.h"
#include "office/details/office_agent_chat.h"
#include "screens/office/quilta_office_source.h"
#include "shell/navigator.h"
#include "shell/retained_stack.h"
#include "shell/routes.h"
#include "widgets/overlay.h"

#include <QtGui/QWindow>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The conversation over the office: a full-height panel at the right edge; a tap outside does
// not close it.
class OfficeChatLayer : public Overlay {
public:
    // The layer has no rounded corners and dims what lies behind it; Escape still closes it.
    // Adding the content to the layout puts it under the panel, which then owns it.
    OfficeChatLayer(QWidget* window, QWidget* content)
        : Overlay(window, Options{.barrierDismissible = false, .escapeDismisses = true, .scrim = QColor(0, 0, 0, 90),
                                  .radius = 0}) {
        setObjectName(QStringLiteral("office-chat-layer"));
        setAccessibleName(QString::fromLatin1(OfficeScreen::kBarrierLabel));
        auto* lay = new QVBoxLayout(panel());
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(content);
    }

protected:
    // Keeps the panel flush right: its left edge is the layer's width minus the panel's, which
    // gives 0 when a narrow window is filled completely.
    void layoutPanel() override {
        const int w = OfficeScreen::chatPanelWidth(width());
        panel()->setGeometry(width() - w, 0, w, height());
    }
};

// The screen is held by a QPointer because it can be destroyed while the call is awaited. No chat
// opens if no id came back, or if the screen is gone or hidden by then.
QCoro::Task<void> officeOpenChat(QPointer<OfficeScreen> screen, qint64 userId) {
    const std::optional<qint64> id = co_await ChatController::I().ops().openDirectWith(userId);
    if (!id || !screen || !screen->isVisible()) co_return;
    PageArgs args;
    args.id = *id;
    args.embedded = false;
    const QString kind = QStringLiteral("chat_room");
    QWidget* page = Routes::build(kind, args);
    QWidget* window = hostWindowFor(screen);
    if (!page || !window) {
        // The page has not been given to a layer yet, so it must be deleted here; deleting null
        // does nothing.
        delete page;
        co_return;
    }
    auto* layer = new OfficeChatLayer(window, page);
    layer->open();
}

}  // namespace

OfficeScreen::OfficeScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("office-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFF14111Fu));
    setPalette(pal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    // Before the first show there is no view to replace, and rebuild() will read the current
    // language itself.
    connect(&AppLang::code(), &ObservableBase::changed, this, [this] {
        if (built_ && AppLang::apiLang() != builtLang_) rebuild();
    });
    // Escape closes the card of the chosen colleague or room before it leaves the office.
    EscapeLayers::install(this, [this] {
        if (!view_ || !view_->scene().card().shown) return false;
        view_->scene().closeCard();
        return true;
    });
}

// The destructor body runs before the members are destroyed, so the window connection is let go
// while cover_ and view_ still exist.
OfficeScreen::~OfficeScreen() { windowSeen_.reset(); }

// Strips all trailing slashes, so "root//" becomes "root"; an empty address stays empty.
QString OfficeScreen::baseAddress() {
    QString base = AppConfig::dorvex(QString());
    while (base.endsWith(u'/')) base.chop(1);
    return base;
}

// A window exactly kNarrowWidth wide already gets the fixed panel width.
int OfficeScreen::chatPanelWidth(int windowWidth) {
    return windowWidth < kNarrowWidth ? windowWidth : kChatPanelWidth;
}

QString OfficeScreen::viewKey() const { return view_ ? view_->key() : QString(); }

void OfficeScreen::openChat(qint64 userId) { fireAndForget(officeOpenChat(QPointer<OfficeScreen>(this), userId)); }

// The scope and window are checked on every show because the page may have been moved since the
// last one; the view is built only once here.
void OfficeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchScope();
    watchWindow();
    if (!built_) rebuild();
}

void OfficeScreen::rebuild() {
    built_ = true;
    builtLang_ = AppLang::apiLang();
    // Starting from a fresh host drops an earlier onBack, which is set again only if the navigator
    // can pop at this moment.
    host_ = office::PavoHost{};
    host_.baseUrl = baseAddress();
    QPointer<OfficeScreen> self(this);
    host_.openChat = [self](qint64 userId) {
        if (self) self->openChat(userId);
    };
    Navigator* nav = Navigator::of(this);
    if (nav && nav->canPop()) {
        QPointer<Navigator> guard(nav);
        host_.onBack = [guard] {
            if (guard) guard->maybePop();
        };
    }
    // The old view goes first, so the layout never holds two. The new one receives the active
    // state directly, since on the first show watchScope() ran before there was a view.
    delete view_;
    view_ = new office::OfficeView(std::make_shared<QuiltaOfficeSource>(), builtLang_, host_, RetainedPageScope::isActive(this),
                                   this);
    // The details of the selected character or room: a second tap, a tap on the card.
    view_->setOnDetails([view = view_](std::shared_ptr<office::OActor> actor, office::ORoom* room, qint64 at) {
        // Captures the view itself rather than the screen, so the details open over the view that
        // reported the tap.
        office::openOfficeDetails(view, std::move(actor), room, at);
    });
    layout()->addWidget(view_);
    // The conversation panel of agents and tasks, and the queue controls of the details dialog.
    office::wireOfficeDialogs(view_);
}

// An unchanged scope returns early, which avoids a second connection. The signal reports only
// changes, so the current state of a new scope is applied at the end.
void OfficeScreen::watchScope() {
    RetainedPageScope* scope = RetainedPageScope::nearest(this);
    if (scope == scope_) return;
    scopeActive_.reset();
    scope_ = scope;
    if (!scope_) return;
    scopeActive_ = connect(scope_, &RetainedPageScope::activeChanged, this, [this](bool active) {
        if (view_) view_->setActive(active);
    });
    if (view_) view_->setActive(scope_->active());
}

// Without a native window handle nothing is watched, and the next show tries again. The old
// connection is released before cover_ is replaced, because the assignment destroys the old
// WindowCover.
void OfficeScreen::watchWindow() {
    QWidget* top = window();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle || (cover_ && cover_->window() == handle)) return;
    windowSeen_.reset();
    cover_ = std::make_unique<WindowCover>(handle);
    windowSeen_ = connect(cover_.get(), &WindowCover::changed, this, [this] { followWindow(); });
}

void OfficeScreen::followWindow() {
    if (view_ && cover_) view_->setAppResumed(cover_->seen());
}

// A builder already registered for "office" is kept, so repeated calls change nothing.
void installOfficeScreen() {
    if (!Routes::hasPageBuilder(QStringLiteral("office")))
        Routes::setPageBuilder(QStringLiteral("office"), [](const PageArgs&) -> QWidget* { return new OfficeScreen(); });
}

}  // namespace quilta
