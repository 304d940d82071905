/*
 * Runs the assembled application inside the test process against a demo server and works it with
 * simulated clicks and keys. The constructor brings up the server, puts the shared singletons back
 * to a fresh state and builds the window; signing in then leads from the login page to the home
 * shell. The helpers find their targets in the live widget tree and wait on conditions, since the
 * interface changes asynchronously. Some of them judge a page: still busy, filled, or showing an
 * error. The server can be cut off and brought back on the same ports, and the application can be
 * restarted while the server keeps running.
 */
#include "app_wide/tour/tour_world.h"

#include "core/store/offline_snapshots.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/home/lists/home_list_models.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"

#include <QtCore/QFile>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>

namespace quilta::test {

// An early return leaves app_ empty, and loginScreen() and shell() then give null. beforeApp runs
// after the resets and just before the window is built, so whatever it resets is fresh when the
// application starts.
TourWorld::TourWorld(const std::function<void()>& beforeApp) {
    Clock::setForTest(nullptr);  // the demo server's pace, in real time
    QFile file(QStringLiteral(":/demo/workspace.json"));
    if (!file.open(QIODevice::ReadOnly)) return;
    QString error;
    auto workspace = devserver::DemoWorkspace::load(file.readAll(), &error);
    if (!workspace) {
        qWarning("the demo workspace did not load: %s", qPrintable(error));
        return;
    }
    server_ = std::make_unique<devserver::DemoServer>(std::move(*workspace), 0);
    if (!server_->ok()) return;
    server_->servers().setLogging(false);
    server_->setPeersAnswer(false);  // the colleagues stay silent: the lists hold still
    // The environment changes before AppConfig and Api are reset, so what they set up next comes
    // after the change. The destructor keeps the same order: restore, then reset.
    server_->servers().applyEnvironment();
    AppConfig::resetForTest();
    Api::resetForTest();
    DeepLinks::resetForTest();
    VarenoLoginProviders::resetForTest();
    ChatController::resetForTest();
    HomeShell::plugins() = {};
    HomeListsHub::resetForTest();
    connectEngine();
    installScreenFactories();
    // As a new installation settles its own version: no "What's new" over the tour.
    QuiltaWhatsNew::resetForTest();
    QuiltaWhatsNew::I().prime();
    if (beforeApp) beforeApp();
    buildApp();
}

void TourWorld::buildApp() {
    app_ = std::make_unique<QuiltaApp>();
    app_->resize(1280, 800);
    app_->show();
    if (!QTest::qWaitForWindowExposed(app_.get())) qWarning("the window was not exposed");
    // The window's shortcuts (Escape among them) work in the active window, as on a desktop.
    app_->activateWindow();
    if (!QTest::qWaitForWindowActive(app_.get())) qWarning("the window did not become active");
}

// The application ends first, while its server still runs, because endApp() waits for the chat
// engine to stop. server_ is null when the demo data did not load.
TourWorld::~TourWorld() {
    endApp();
    QuiltaWhatsNew::resetForTest();
    DeepLinks::resetForTest();
    VarenoLoginProviders::resetForTest();
    if (server_) server_->servers().restoreEnvironment();
    server_.reset();
    AppConfig::resetForTest();
    Api::resetForTest();
}

LoginScreen* TourWorld::loginScreen() const { return app_ ? qobject_cast<LoginScreen*>(app_->content()) : nullptr; }

// The shell may be the window's content or lie deeper in it. findChild() looks at descendants
// only, so the content itself is tried first.
HomeShell* TourWorld::shell() const {
    if (!app_ || !app_->content()) return nullptr;
    if (auto* shell = qobject_cast<HomeShell*>(app_->content())) return shell;
    return app_->content()->findChild<HomeShell*>();
}

// Types into the real fields and submits with Return. Pass demoUser as false for an account that
// may have no conversations: otherwise the wait for a filled list would fail, and the notice would
// be waited for as well.
bool TourWorld::signIn(const QString& email, const QString& password, bool demoUser) {
    if (!waitFor([this] { return loginScreen() && loginScreen()->isVisible(); })) return false;
    LoginScreen* login = loginScreen();
    // The page may come with an e-mail filled in, as after an expired session, and typed keys
    // would be added to it.
    login->emailField()->clear();
    login->passwordField()->clear();
    QTest::keyClicks(login->emailField(), email);
    QTest::keyClicks(login->passwordField(), password);
    QTest::keyClick(login->passwordField(), Qt::Key_Return);
    if (!waitFor([this, demoUser] {
            HomeShell* s = shell();
            return s && s->isVisible() && (!demoUser || !ChatController::I().conversations.value().isEmpty());
        }))
        return false;
    if (!demoUser) return true;
    // The company's connection-location notice comes once per sign-in: read and understood.
    if (waitFor([this] { return overlay() && overlay()->findChild<QWidget*>(QStringLiteral("loc-notice-ok")); }, 3000)) {
        click(overlay()->findChild<QWidget*>(QStringLiteral("loc-notice-ok")));
        if (!waitFor([this] { return !overlay(); }, 3000)) return false;
    }
    return true;
}

void TourWorld::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    activate();
    QWidget* target = QApplication::focusWidget();
    // With no focus, or focus in another window, the key goes to the topmost overlay if there is
    // one, else to the main window.
    if (!target || target->window() != app_.get()) target = overlay() ? static_cast<QWidget*>(overlay()) : app_.get();
    QTest::keyClick(target, key, modifiers);
    pumpEvents(3);
}

void TourWorld::activate() {
    if (app_->isActiveWindow()) return;
    app_->activateWindow();
    (void)QTest::qWaitForWindowActive(app_.get(), 1000);
}

Overlay* TourWorld::overlay() const { return Overlay::topmost(app_.get()); }

// Brings the window back to its bare panes, first with at most `times` presses of Escape, then by
// closing things directly. It gives false only when the direct way has not worked within three
// seconds either.
bool TourWorld::settle(int times) {
    const auto settled = [this] {
        DesktopPane& pane = DesktopPane::I();
        // A root depth of 1 is the first route alone, and 0 means there is no root navigator; both
        // count as settled.
        return !overlay() && !pane.page().value() && rootDepth() <= 1 && !pane.side().value();
    };
    for (int i = 0; i < times && !settled(); ++i) pressEscape();
    if (waitFor(settled, 3000)) return true;
    // Escape could not close everything: the rest of the tour starts from the panes anyway.
    if (Overlay* o = overlay()) o->close();
    if (Navigator* root = Navigator::root()) root->popToFirst();
    if (const PanePageRef page = DesktopPane::I().page().value())
        if (auto* nav = qobject_cast<Navigator*>(page->navigator.data())) nav->popToFirst();
    DesktopPane::I().closePage();
    DesktopPane::I().closeSide();
    qWarning("%s", qPrintable(openThings() + QStringLiteral(" (closed without Escape)")));
    return waitFor(settled, 3000);
}

// Text for failure messages. The routes are listed whenever a root navigator exists, even at its
// first route, so their presence alone does not mean something is open.
QString TourWorld::openThings() const {
    QStringList out;
    if (Overlay* o = overlay()) out << QStringLiteral("overlay %1 (%2)").arg(o->objectName(), QLatin1String(o->metaObject()->className()));
    if (const auto page = shownPage()) out << QStringLiteral("page %1").arg(*page);
    if (Navigator* root = Navigator::root()) out << QStringLiteral("routes %1").arg(root->routeNames().join(QLatin1Char(',')));
    if (DesktopPane::I().side().value()) out << QStringLiteral("side %1").arg(DesktopPane::I().side().value()->key);
    return QStringLiteral("still open: ") + out.join(QStringLiteral("; "));
}

std::optional<QString> TourWorld::shownPage() const {
    const PanePageRef page = DesktopPane::I().page().value();
    return page ? std::optional<QString>(page->key) : std::nullopt;
}

QWidget* TourWorld::shownView() const {
    const PanePageRef page = DesktopPane::I().page().value();
    return page ? page->view.data() : nullptr;
}

int TourWorld::rootDepth() const {
    Navigator* root = Navigator::root();
    return root ? root->depth() : 0;
}

// Gives 0 both when no page is open and when the page has no Navigator of its own.
int TourWorld::pageDepth() const {
    const PanePageRef page = DesktopPane::I().page().value();
    auto* nav = page ? qobject_cast<Navigator*>(page->navigator.data()) : nullptr;
    return nav ? nav->depth() : 0;
}

void TourWorld::resize(int w, int h) {
    // The window of the host program may be made as narrow as the user likes; the wide layout's
    // own minimum must not hold the test's window at its width.
    if (app_->layout()) app_->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    // This alone would not last: a layout under its default constraint can put its own minimum
    // back on a top-level window.
    app_->setMinimumSize(0, 0);
    app_->resize(w, h);
    pumpEvents();
    if (app_->width() != w) qWarning("the window stays %d px wide (asked %d)", app_->width(), w);
}

// Null is ignored, so the result of a lookup can be passed straight in; a missing widget then
// shows in the caller's next check.
void TourWorld::click(QWidget* w) {
    if (!w) return;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    pumpEvents(3);
}

// Finds the row by its conversation id, not its position, and searches again on each poll because
// the list may fill late.
bool TourWorld::clickChatRow(HomeShell* shell, qint64 conversationId) {
    QAbstractItemView* list = nullptr;
    QModelIndex row;
    const bool listed = waitFor([&] {
        for (QAbstractItemView* v : filledLists(shell->listFor(HomeTab::chats)))
            for (int i = 0; i < v->model()->rowCount(); ++i)
                if (v->model()->index(i, 0).data(HomeIdRole).toLongLong() == conversationId) {
                    list = v;
                    row = v->model()->index(i, 0);
                    return true;
                }
        return false;
    });
    if (!listed) return false;
    // A row scrolled out of view has a rectangle outside the viewport, and a click there would
    // miss it.
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    return true;
}

// Looks below `root` only, so a view passed as `root` is not found itself. Slivers are skipped: a
// viewport 39 pixels wide does not count, one of 40 by 20 does.
QList<QAbstractItemView*> TourWorld::filledLists(QWidget* root) {
    QList<QAbstractItemView*> out;
    if (!root) return out;
    for (QAbstractItemView* v : root->findChildren<QAbstractItemView*>()) {
        if (!v->isVisible() || !v->model() || v->model()->rowCount() == 0) continue;
        if (v->viewport()->width() < 40 || v->viewport()->height() < 20) continue;
        out << v;
    }
    return out;
}

bool TourWorld::busy(QWidget* root) {
    if (!root) return false;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        // className() gives the exact class with its namespace, so a subclass of either spinner
        // would not match.
        const QLatin1String cls(w->metaObject()->className());
        if (cls == QLatin1String("quilta::Spinner") || cls == QLatin1String("quilta::MediaSpinner")) return true;
    }
    // A page that says in words that it is still on its way.
    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisible()) continue;
        const QString t = l->text().trimmed().toLower();
        // The length limit tells a status line from prose: "Loading tasks", 13 characters, counts
        // as busy, while a long sentence that starts with "Opening" does not.
        if ((t.startsWith(QLatin1String("opening")) || t.startsWith(QLatin1String("loading"))) && t.size() < 40) return true;
    }
    return false;
}

int TourWorld::texts(QWidget* root) {
    int n = 0;
    if (!root) return n;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().trimmed().isEmpty()) ++n;
    return n;
}

bool TourWorld::hasContent(QWidget* root) {
    if (!root) return false;
    // One label is not enough, as a page may show its title before anything else; two labels or
    // one filled list will do.
    if (texts(root) >= 2 || !filledLists(root).isEmpty()) return true;
    QList<ChatRoomScreen*> rooms = root->findChildren<ChatRoomScreen*>();
    // findChildren() leaves out `root`, which may be the chat room itself.
    if (auto* self = qobject_cast<ChatRoomScreen*>(root)) rooms << self;
    for (ChatRoomScreen* room : rooms)
        if (room->isVisible() && room->listModel() && room->listModel()->rowCount() > 0 && !room->headerText().title.isEmpty()) return true;
    return false;
}

// An empty list means no failure was seen. A null root gives an entry too, so a page that never
// opened is not taken for a good one.
QStringList TourWorld::failures(QWidget* root) {
    QStringList out;
    if (!root) return {QStringLiteral("no page")};
    static const QStringList bad{QStringLiteral("Could not load"), QStringLiteral("Not found"),
                                 QStringLiteral("Not available yet"), QStringLiteral("Something went wrong")};
    const auto check = [&out](QWidget* w, const QString& text) {
        for (const QString& b : bad)
            if (text.contains(b, Qt::CaseInsensitive)) out << QStringLiteral("%1: %2").arg(w->objectName(), text.simplified());
    };
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible()) check(l, l->text());
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("unavailable-")) || name == QLatin1String("friendlyErrorView"))
            out << QStringLiteral("shows %1").arg(name);
    }
    return out;
}

// The order matters: serversDown() stores the ports in it and serversBack() reads them by index,
// with the realtime port after these four.
QList<FakeHttpServer*> TourWorld::serverList() {
    test::FakeServers& s = server_->servers();
    return {&s.chat(), &s.dorvex(), &s.vesto(), &s.mail()};
}

void TourWorld::serversDown() {
    // Stored ports mark the servers as down; a second call must not add to them.
    if (!ports_.isEmpty()) return;
    for (FakeHttpServer* http : serverList()) {
        ports_ << http->port();
        // Listening stops before the connections are dropped, so a client that reconnects at once
        // finds nobody there.
        http->close();
        http->dropAllConnections();
    }
    FakeWebSocketServer& rt = server_->servers().realtime();
    ports_ << rt.port();
    rt.close();
    for (const auto& c : rt.connections())
        if (c.open) rt.dropClient(c.id);
}

bool TourWorld::serversBack() {
    if (ports_.isEmpty()) return true;
    const QList<FakeHttpServer*> http = serverList();
    FakeWebSocketServer& rt = server_->servers().realtime();
    // Another program may hold a port for a moment (a client's local port is any free one).
    const bool all = waitFor([&] {
        bool every = true;
        // `&& every` stands last so that each server is tried in each round, even after another
        // has failed. Those already listening are not started again.
        for (qsizetype i = 0; i < http.size(); ++i)
            every = (http.at(i)->isListening() || http.at(i)->listen(ports_.at(i))) && every;
        return (rt.isListening() || rt.listen(ports_.last())) && every;
    }, 10000);
    // After a failure the ports stay stored, so the call can be repeated.
    if (all) ports_.clear();
    return all;
}

void TourWorld::endApp() {
    if (app_) {
        // The engine is stopped before the window goes, and the singletons are reset only after
        // pending events have run.
        runTask(ChatController::I().stop());
        app_.reset();
    }
    pumpEvents();
    HomeShell::plugins() = {};
    HomeListsHub::resetForTest();
    ChatController::resetForTest();
}

// Server, environment and AppConfig stay as they are, and beforeApp is not run again. The engine
// has to be connected anew because endApp() reset the controller.
void TourWorld::restartApp() {
    endApp();
    MenuStore::resetForTest();
    MenuBadges::resetForTest();
    OfflineSnapshots::clearMemory();
    connectEngine();
    installScreenFactories();
    buildApp();
}

// `name` comes without extension; a picture of the same name in the folder is replaced.
void TourWorld::shot(const QString& name) {
    const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QStringLiteral("/tmp/quilta-tour"));
    QDir().mkpath(dir);
    app_->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace quilta::test
