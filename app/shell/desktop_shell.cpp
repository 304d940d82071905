/*
 * Frames the application's content with a menu bar, window-wide shortcuts and a focus holder. Menu
 * items and shortcuts meet in the same few methods, which act on the root navigator and on the
 * DesktopPane singleton, whose home operations are called only if they are set. escape() and
 * back() look from the top layer down, stop at the first one that applies and report whether the
 * key was used. The constructor builds the menu and then binds the keys the menu does not carry,
 * so the two sets have to stay apart.
 */
#include "shell/desktop_shell.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "desktop/desktop_pane.h"
#include "desktop/desktop_updater.h"
#include "desktop/desktop_window.h"
#include "shell/navigator.h"
#include "shell/quilta_whats_new.h"
#include "shell/routes.h"
#include "widgets/adaptive_menu.h"
#include "widgets/escape_layers.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/window_focus_keeper.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>
#include <QtGui/QShortcut>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QKeySequence ctrl(int key, Qt::KeyboardModifiers extra = {}) { return QKeySequence(QKeyCombination(Qt::ControlModifier | extra, Qt::Key(key))); }

// A free coroutine that holds no pointer to the shell, so a check that outlasts the shell touches
// nothing of it. An empty outcome shows no toast.
QCoro::Task<void> checkForUpdatesAndTell() {
    const QString outcome = co_await DesktopUpdater::I().checkNow();
    if (!outcome.isEmpty()) toast(outcome);
}

}  // namespace

// The order matters: buildMenu() gives the first entry to the menu item and the constructor binds
// mid(1), the rest. A key bound in both places would be ambiguous to Qt, and then neither side's
// normal activation fires. Several entries are needed because the plus sign sits on different
// keys: Shift+= on a US layout, Shift+; on a Japanese one, and a key of its own on the keypad.
QList<QKeySequence> DesktopShell::zoomInActivators() {
    return {ctrl(Qt::Key_Equal),
            ctrl(Qt::Key_Equal, Qt::ShiftModifier),
            ctrl(Qt::Key_Semicolon, Qt::ShiftModifier),
            ctrl(Qt::Key_Colon, Qt::ShiftModifier),
            ctrl(Qt::Key_Plus),
            ctrl(Qt::Key_Plus, Qt::ShiftModifier),
            ctrl(Qt::Key_Plus, Qt::KeypadModifier)};
}

QList<QKeySequence> DesktopShell::zoomOutActivators() { return {ctrl(Qt::Key_Minus), ctrl(Qt::Key_Minus, Qt::KeypadModifier)}; }

QList<QKeySequence> DesktopShell::zoomResetActivators() { return {ctrl(Qt::Key_0), ctrl(Qt::Key_0, Qt::KeypadModifier)}; }

DesktopShell::DesktopShell(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("desktop-shell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("app-menu-bar"));
    menuBar_->setNativeMenuBar(true);
    layout->setMenuBar(menuBar_);
    // Takes the keyboard focus when nothing else has it, so that the shortcuts work at once; it is
    // no Tab stop (Tab from it goes on to the first control).
    focusHolder_ = new QWidget(this);
    focusHolder_->setObjectName(QStringLiteral("focus-holder"));
    focusHolder_->setFocusPolicy(Qt::ClickFocus);
    // With no size it cannot be clicked, so it gets the focus only through setFocus().
    focusHolder_->setFixedSize(0, 0);
    layout->addWidget(focusHolder_);
    if (child_) layout->addWidget(child_, 1);
    buildMenu();

    // Every text-size key but the first of each list (those are the menu items').
    for (const QKeySequence& k : zoomInActivators().mid(1)) bindFn(k, [] { TextScale::bigger(); });
    for (const QKeySequence& k : zoomOutActivators().mid(1)) bindFn(k, [] { TextScale::smaller(); });
    for (const QKeySequence& k : zoomResetActivators().mid(1)) bindFn(k, [] { TextScale::reset(); });
    bind(ctrl(Qt::Key_F), &DesktopShell::search);
    // The result of escape() is dropped here: the shortcut uses up the key even when there was
    // nothing to close.
    bindFn(QKeySequence(Qt::Key_Escape), [this] { escape(); });
    EscapeLayers::guardPopups();
    bindFn(ctrl(Qt::Key_Tab), [this] { moveSelection(1); });
    // Qt usually reports Shift+Tab as Key_Backtab, but Key_Tab with Shift can occur too, so both
    // forms are bound to the previous chat.
    bindFn(ctrl(Qt::Key_Backtab, Qt::ShiftModifier), [this] { moveSelection(-1); });
    bindFn(ctrl(Qt::Key_Tab, Qt::ShiftModifier), [this] { moveSelection(-1); });

    // Without a parent, window() is still the shell itself; event() then registers the real window
    // once the shell is put into it or shown.
    if (parent) recordPointerDownsIn(window());
    // Queued so that it runs from the event loop, after the constructor and its caller have
    // finished placing widgets. Focus that already lies in this window is left alone; focus in
    // another window does not count. With the shell as context, the call is dropped if the shell
    // is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != window()) focusHolder_->setFocus();
    }, Qt::QueuedConnection);
}

DesktopShell::~DesktopShell() = default;

void DesktopShell::bind(const QKeySequence& keys, void (DesktopShell::*slot)()) {
    bindFn(keys, [this, slot] { (this->*slot)(); });
}

// Defined in this file although the header declares it, which is enough because it is private and
// each call to it is made here.
template <class F>
void DesktopShell::bindFn(const QKeySequence& keys, F fn) {
    auto* shortcut = new QShortcut(keys, this);
    // The key works whichever widget of the active window has the focus, not just inside the
    // shell's own focus chain. Auto-repeat lets a held Ctrl+Tab walk on through the chats.
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    connect(shortcut, &QShortcut::activated, this, fn);
}

void DesktopShell::buildMenu() {
    // Starts from an empty bar, so running this again would not show the menus twice.
    menuBar_->clear();
    QMenu* app = menuBar_->addMenu(QStringLiteral("QUILTA"));
    app->setObjectName(QStringLiteral("menu-app"));
    QAction* settingsItem = app->addAction(quilta::tr(QStringLiteral("Ajustes…"), QStringLiteral("設定…"), QStringLiteral("Settings…")),
                                           this, &DesktopShell::settings);
    settingsItem->setShortcut(ctrl(Qt::Key_Comma));
    // On macOS the role decides where an item goes: Preferences, Quit and application-specific
    // items move to the application menu, while NoRole further down keeps "What's new" in place
    // and stops Qt from judging by its text.
    settingsItem->setMenuRole(QAction::PreferencesRole);
    QAction* updatesItem = app->addAction(
        quilta::tr(QStringLiteral("Verificar atualizações"), QStringLiteral("アップデートを確認"), QStringLiteral("Check for updates")),
        this, &DesktopShell::checkForUpdates);
    updatesItem->setObjectName(QStringLiteral("menu-check-updates"));
    updatesItem->setMenuRole(QAction::ApplicationSpecificRole);
    // Until the settings page has its About section, the history of versions opens from here.
    QAction* whatsNewItem = app->addAction(quilta::tr(QStringLiteral("Novidades"), QStringLiteral("アップデート情報"), QStringLiteral("What's new")),
                                           this, [this] { QuiltaWhatsNew::openHistory(this); });
    whatsNewItem->setObjectName(QStringLiteral("menu-whats-new"));
    whatsNewItem->setMenuRole(QAction::NoRole);
    app->addSeparator();
    QAction* quitItem = app->addAction(quilta::tr(QStringLiteral("Sair do QUILTA"), QStringLiteral("QUILTAを終了"), QStringLiteral("Quit QUILTA")),
                                       this, [] { DesktopWindow::I().quit(); });
    quitItem->setShortcut(ctrl(Qt::Key_Q));
    quitItem->setMenuRole(QAction::QuitRole);

    QMenu* chat = menuBar_->addMenu(quilta::tr(QStringLiteral("Conversa"), QStringLiteral("トーク"), QStringLiteral("Chat")));
    chat->setObjectName(QStringLiteral("menu-chat"));
    chat->addAction(quilta::tr(QStringLiteral("Nova conversa"), QStringLiteral("新しいトーク"), QStringLiteral("New chat")),
                    this, &DesktopShell::newConversation)->setShortcut(ctrl(Qt::Key_N));
    chat->addAction(quilta::tr(QStringLiteral("Buscar"), QStringLiteral("検索"), QStringLiteral("Search")),
                    this, &DesktopShell::search)->setShortcut(ctrl(Qt::Key_K));
    chat->addSeparator();
    chat->addAction(quilta::tr(QStringLiteral("Conversa anterior"), QStringLiteral("前のトーク"), QStringLiteral("Previous chat")),
                    this, [this] { moveSelection(-1); })->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Up));
    chat->addAction(quilta::tr(QStringLiteral("Próxima conversa"), QStringLiteral("次のトーク"), QStringLiteral("Next chat")),
                    this, [this] { moveSelection(1); })->setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_Down));
    chat->addSeparator();
    chat->addAction(quilta::tr(QStringLiteral("Fechar janela"), QStringLiteral("ウィンドウを閉じる"), QStringLiteral("Close window")),
                    this, [] { DesktopWindow::I().onWindowClose(); })->setShortcut(ctrl(Qt::Key_W));

    QMenu* view = menuBar_->addMenu(quilta::tr(QStringLiteral("Visualizar"), QStringLiteral("表示"), QStringLiteral("View")));
    view->setObjectName(QStringLiteral("menu-view"));
    view->addAction(quilta::tr(QStringLiteral("Aumentar texto"), QStringLiteral("文字を大きく"), QStringLiteral("Larger text")),
                    this, [] { TextScale::bigger(); })->setShortcut(zoomInActivators().first());
    view->addAction(quilta::tr(QStringLiteral("Diminuir texto"), QStringLiteral("文字を小さく"), QStringLiteral("Smaller text")),
                    this, [] { TextScale::smaller(); })->setShortcut(zoomOutActivators().first());
    view->addAction(quilta::tr(QStringLiteral("Tamanho padrão do texto"), QStringLiteral("標準の文字サイズ"), QStringLiteral("Default text size")),
                    this, [] { TextScale::reset(); })->setShortcut(zoomResetActivators().first());

    // The window items the system offers on a Mac; here the window operations themselves.
    QMenu* window = menuBar_->addMenu(quilta::tr(QStringLiteral("Janela"), QStringLiteral("ウインドウ"), QStringLiteral("Window")));
    window->setObjectName(QStringLiteral("menu-window"));
    // These labels come from Qt's own translation context, so they follow Qt's loaded catalogue
    // and stay English when there is none.
    window->addAction(QApplication::translate("QMdiSubWindow", "Minimize"), this, [] { DesktopWindow::I().minimize(); });
    window->addAction(QApplication::translate("QMdiSubWindow", "Maximize"), this, [] { DesktopWindow::I().toggleMaximize(); });
}

void DesktopShell::checkForUpdates() {
    // As the update row does: an offer already found opens its page, anything else checks now.
    const std::optional<QJsonObject> state = DesktopUpdater::I().state().value();
    // No state yet, or a state other than "download", falls through to a fresh check.
    if (state && asStr(state->value(QStringLiteral("state"))) == QLatin1String("download")) {
        openExternal(asStr(state->value(QStringLiteral("url"))));
        return;
    }
    fireAndForget(checkForUpdatesAndTell());
}

void DesktopShell::search() {
    // Pushed pages go first because the home page is hidden beneath them, and a hidden field
    // cannot take the keyboard focus.
    if (Navigator* nav = Navigator::root()) nav->popToFirst();
    if (const auto& focus = DesktopPane::I().homeOps().focusSearch) focus();
}

void DesktopShell::newConversation() {
    if (!Session::I().isLoggedIn()) return;
    Navigator* nav = Navigator::root();
    if (!nav) return;
    // The home screen's own action is preferred; without one, the contact picker opens with the
    // navigator's base page as its context.
    if (const auto& newChat = DesktopPane::I().homeOps().newChat) newChat();
    else Routes::openContactPicker(nav->first());
}

void DesktopShell::settings() {
    if (!Navigator::root() || !Session::I().isLoggedIn()) return;
    Routes::openSettings();
}

// One call handles one layer. For a page over the chat area with one page pushed inside it, the
// first Escape pops the inner page, the second closes the outer one, and a third, in the wide
// layout, clears the panes.
bool DesktopShell::escape() {
    // The innermost open layer first: a menu, sheet, popover or card, a module's own page or pane.
    if (EscapeLayers::dispatch(window())) return true;
    if (Navigator* nav = Navigator::root(); nav && nav->canPop()) {
        // A PopGuard may refuse here. The answer is true all the same, so a refused Escape does
        // not go on to close something underneath.
        nav->maybePop();
        return true;
    }
    DesktopPane& pane = DesktopPane::I();
    if (const PanePageRef page = pane.page().value()) {
        // The cast gives null when the page has no live navigator; the page is then closed as a
        // whole.
        auto* own = qobject_cast<Navigator*>(page->navigator.data());
        if (own && own->canPop()) own->maybePop();
        else pane.closePage();
        return true;
    }
    if (pane.wide) {
        // Has to be read before clear(), which empties what is tested here; afterwards the answer
        // would no longer tell whether something was open.
        const bool anything = pane.selectedId().value() || pane.side().value() || !pane.pages().isEmpty();
        pane.clear();
        return anything;
    }
    return false;
}

bool DesktopShell::back() {
    // Unlike escape(), an open overlay is not closed but blocks the step, so the pages under a
    // menu or dialog do not move.
    if (Overlay::topmost(window())) return false;
    if (Navigator* nav = Navigator::root(); nav && nav->canPop()) {
        nav->maybePop();
        return true;
    }
    DesktopPane& pane = DesktopPane::I();
    const PanePageRef page = pane.page().value();
    if (!page) return false;
    if (auto* own = qobject_cast<Navigator*>(page->navigator.data()); own && own->canPop()) {
        own->maybePop();
        return true;
    }
    if (pane.wide) return false;  // the page stands beside the rail there, not over a list
    pane.closePage();
    return true;
}

void DesktopShell::keyPressEvent(QKeyEvent* e) {
    // Some platforms mark arrow keys as keypad keys, so that flag is masked out before the exact
    // comparison. Alt+Left then matches, while Ctrl+Alt+Left does not. When back() does nothing,
    // the event goes to the base class and can travel on to the parent.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Left && mods == Qt::AltModifier && back()) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

// A step of 1 means the next chat and -1 the previous one; nothing happens while no home screen
// has set the operation.
void DesktopShell::moveSelection(int step) {
    if (const auto& move = DesktopPane::I().homeOps().moveSelection) move(step);
}

bool DesktopShell::event(QEvent* e) {
    // Every press in the window is recorded (without being taken from its target) as the anchor
    // of desktop menus opened without one.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
        recordPointerDownsIn(window());
        // The mail body's web view changes the window's surface when it first appears there.
        keepFocusAcrossSurfaceChange(window());
    }
    return QWidget::event(e);
}

}  // namespace quilta
