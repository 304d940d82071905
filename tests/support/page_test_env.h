#pragma once
// The pieces a page test's world is made of, to derive from in this order:
//
//   struct MyPagesEnv : PageTestBasics, TestWindow {
//       ApiTestEnv api;          // or EngineTestEnv world; the servers and the profile
//       ...
//       ~MyPagesEnv() { closeWindow(); ...reset what the members set... }
//   };
//
// `PageTestBasics` comes first and goes last: English texts, no motion, fresh routes. `TestWindow`
// is the window the pages live in. Bases are built before the members and destroyed after them, so
// a world's destructor closes the window first: no page outlives the engine or servers it uses.
// Header only: each test program links the targets it includes.
#include "core/text/app_lang.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace quilta::test {

// Lets posted events and deferred deletes run `rounds` times.
inline void settleEvents(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs only the deletes that widgets and objects asked for, `rounds` times. For teardown: it
// delivers nothing else, so no reply or socket event reaches a handler of a fake server or a
// service that a world has already let go of.
inline void runDeferredDeletes(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct PageTestOptions {
    // The device's language reads as English too (not only the chosen one).
    bool englishDevice = true;
    // Links the pages open go to `urlOpener` (by default nowhere, reported as opened) instead of
    // the desktop; false leaves the routes' opener alone.
    bool catchUrls = true;
    std::function<bool(const QUrl&)> urlOpener;
    // Puts the standard paths into their test mode.
    bool testPaths = true;
    // Starts and ends with no routes registered.
    bool freshRoutes = true;
};

// English texts, no motion and fresh routes for one test, undone at its end.
class PageTestBasics {
public:
    explicit PageTestBasics(PageTestOptions options = {})
        : englishDevice_(options.englishDevice), freshRoutes_(options.freshRoutes) {
        if (options.testPaths) QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        if (englishDevice_) AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        if (freshRoutes_) Routes::resetForTest();
        if (options.catchUrls) {
            if (options.urlOpener)
                Routes::setUrlOpener(std::move(options.urlOpener));
            else
                Routes::setUrlOpener([](const QUrl&) { return true; });
        }
    }

    ~PageTestBasics() {
        if (freshRoutes_) Routes::resetForTest();
        if (englishDevice_) AppLang::setDeviceLanguageSource({});
        AppLang::resetForTest();
        setAnimationsEnabled(true);
        runDeferredDeletes();
    }

    PageTestBasics(const PageTestBasics&) = delete;
    PageTestBasics& operator=(const PageTestBasics&) = delete;

private:
    bool englishDevice_;
    bool freshRoutes_;
};

struct TestWindowOptions {
    // A navigator filling the window (`nav`); without it the window has an empty vertical layout.
    bool navigator = true;
    // Dialogs and sheets open over this window.
    bool dialogHost = true;
    // Pages pushed from anywhere go to this window's navigator.
    bool pushHost = false;
    // How long a message bar stays up, in ms (0: the app's own time).
    int barMs = 60000;
    // How many rounds of events `show` and `resize` let run.
    int settleRounds = 4;
    QString objectName = {};
};

// The window a test's pages live in, registered as the app's message-bar host.
class TestWindow {
public:
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    explicit TestWindow(TestWindowOptions options = {}) : options_(std::move(options)) {
        window = std::make_unique<QWidget>();
        if (!options_.objectName.isEmpty()) window->setObjectName(options_.objectName);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        if (options_.navigator) {
            nav = new Navigator(window.get());
            layout->addWidget(nav);
        }
        messengerKey().attach(window.get());
        if (options_.barMs > 0) messengerKey().setDisplayMs(options_.barMs);
        if (options_.dialogHost) navigatorKey().attach(window.get());
        if (options_.pushHost && nav) navigatorKey().attachNavigator(nav);
    }

    ~TestWindow() { closeWindow(); }

    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Lets go of the app's keys and deletes the window with its pages; a second call does nothing.
    void closeWindow() {
        if (!window) return;
        messengerKey().attach(nullptr);
        if (options_.barMs > 0) messengerKey().setDisplayMs(3000);
        if (options_.dialogHost) navigatorKey().attach(nullptr);
        if (options_.pushHost && nav) navigatorKey().attachNavigator(nullptr);
        nav = nullptr;
        window.reset();
        runDeferredDeletes();
    }

    // Shows `page` as the navigator's base page in a window of `size`.
    template <typename Page>
    Page* show(Page* page, QSize size = QSize(1280, 800)) {
        nav->setFirst(page, QStringLiteral("page"));
        window->resize(size);
        window->show();
        settleEvents(options_.settleRounds);
        return page;
    }

    void resize(QSize size) {
        window->resize(size);
        settleEvents(options_.settleRounds);
    }

    static void settle(int rounds = 4) { settleEvents(rounds); }

    // The first child named `key` that is shown in the window, or null.
    template <typename T = QWidget>
    T* find(const QString& key) const {
        for (T* w : window->findChildren<T*>(key))
            if (w->isVisibleTo(window.get())) return w;
        return nullptr;
    }

    // The text of the message bar shown now ("" when none).
    static QString toastText() {
        QWidget* bar = messengerKey().currentBar();
        return bar ? bar->accessibleName() : QString();
    }

    // Saves a picture of `w` as `name`.png in the folder "renders" of the working directory (the
    // test's build folder), to look at; returns its path.
    static QString savePicture(QWidget* w, const QString& name) {
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders"));
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        w->grab().save(path);
        return path;
    }

private:
    TestWindowOptions options_;
};

}  // namespace quilta::test
