#pragma once
// The assembled application against the demo server, driven as a person drives it: the window,
// the sign-in page, the rail, the drawer, the pages over the chat area, Escape. Helpers only;
// the tour itself is test_app_tour.cpp.
#include "chat/engine/chat_controller.h"
#include "core/net/session.h"
#include "demo_server.h"
#include "desktop/deep_links.h"
#include "app_wide/demo_app/desktop_test_env.h"
#include "kits/login/login_providers.h"
#include "screens/home/app_drawer.h"
#include "screens/home/desktop_rail.h"
#include "screens/home/home_pages.h"
#include "screens/home/home_shell.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_lists_hub.h"
#include "screens/home/nav_entry.h"
#include "assembly/screen_factories.h"
#include "shell/desktop_pane_views.h"
#include "shell/desktop_shell.h"
#include "shell/engine_wiring.h"
#include "shell/quilta_whats_new.h"
#include "screens/sign_in/login_screen.h"
#include "support/wait_until.h"
#include "widgets/overlay.h"

#include <QtWidgets/QAbstractItemView>

#include <memory>

namespace quilta::test {

// Waits until `done` holds, running the event loop (the app's own network, timers and paints);
// whether it held within `ms` (more on a slower build, through QUILTA_TEST_WAIT_SCALE).
inline bool waitFor(const std::function<bool()>& done, int ms = 15000) { return waitUntil(done, ms); }

class TourWorld {
public:
    // `beforeApp` runs in the test world before the application is made (to move its files).
    explicit TourWorld(const std::function<void()>& beforeApp = {});
    ~TourWorld();

    bool ok() const { return server_ && server_->ok(); }
    devserver::DemoServer& server() { return *server_; }
    QuiltaApp& app() { return *app_; }
    QWidget* window() { return app_.get(); }

    // The sign-in page as a person uses it: e-mail, password, Return. True once the home shows.
    // The demo user's home shows its conversations and the company's connection-location notice
    // (read and understood here); an account made apart (`demoUser` false) has neither.
    bool signIn(const QString& email = QStringLiteral("demo@quilta.test"), const QString& password = QStringLiteral("quilta-demo"),
                bool demoUser = true);
    LoginScreen* loginScreen() const;
    HomeShell* shell() const;

    // Keys go to the active window, as they do on a desktop: the window is made active again when
    // something took that away (a window of the system over it).
    void activate();
    // Escape as typed on the keyboard, to the widget holding the focus (the window otherwise).
    void pressEscape() { pressKey(Qt::Key_Escape); }
    // A key as typed on the keyboard, likewise.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Presses Escape until nothing is open over the panes (at most `times`); whether it settled.
    bool settle(int times = 8);
    // What is open over the panes, for a failure message.
    QString openThings() const;
    // The open overlay of the window (menu, sheet, dialog), if any.
    Overlay* overlay() const;

    // The page shown over the chat area and its view.
    std::optional<QString> shownPage() const;
    QWidget* shownView() const;
    // Pages pushed on the application's navigator, and on the shown page's own.
    int rootDepth() const;
    int pageDepth() const;

    void resize(int w, int h);
    // Clicks a widget in its middle, as the mouse does.
    static void click(QWidget* w);

    // The visible item views under `root` that list something, in tree order.
    static QList<QAbstractItemView*> filledLists(QWidget* root);
    // Clicks the row of a conversation in the shell's chat list, as a person does, once it is
    // listed; false when it never is.
    static bool clickChatRow(HomeShell* shell, qint64 conversationId);
    // Whether a spinner still turns in the page (it is loading).
    static bool busy(QWidget* root);
    // The number of visible labels with text (a page that shows something).
    static int texts(QWidget* root);
    // Whether a view shows something: a few texts, a filled list, or a conversation with its
    // messages (the conversation paints them itself).
    static bool hasContent(QWidget* root);
    // What a page shows that says it failed or is not there (the texts, empty when fine).
    static QStringList failures(QWidget* root);
    // Saves a picture of the window for a look (QUILTA_RENDER_DIR, default /tmp/quilta-tour).
    void shot(const QString& name);

    // Every server stops answering (its listener closed, its connections cut), and answers
    // again on the same ports; whether all of them listen again.
    void serversDown();
    bool serversBack();
    // The application ends and starts again in this process, as after a restart: the session
    // and the local database stay, everything held in memory goes.
    void restartApp();

private:
    DesktopTestEnv env_;
    std::unique_ptr<devserver::DemoServer> server_;
    std::unique_ptr<QuiltaApp> app_;
    QList<quint16> ports_;  // of the servers taken down, in the order of serverList()
    QList<FakeHttpServer*> serverList();
    void buildApp();
    // Stops the engine and drops the window and the services that live with it.
    void endApp();
};

}  // namespace quilta::test
