/*
 * Builds a test world around a navigator in a plain window, and takes it down again in the
 * destructor. Much of what it sets is static and shared by the process (language, routes, the
 * navigator and messenger keys), so environments should follow one another, not overlap. A test
 * typically calls show() with its page, then reads the fake server's requests or openedUrls.
 */
#pragma once
// A clean world for the announcements page: the fake business server's announcements, a
// signed-in session, English texts, no motion and a window with a navigator.
#include "core/api_test_env.h"
#include "core/text/app_lang.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_business_announcements.h"
#include "support/wait_until.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct AnnTestEnv {
    ApiTestEnv api;
    FakeBusinessAnnouncements ann = FakeBusinessAnnouncements::sample();
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;
    QList<QUrl> openedUrls;

    AnnTestEnv() {
        // Sends QStandardPaths to separate test folders, so the user's own settings and data are
        // not touched.
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        Routes::resetForTest();
        // Records the link and reports success, so no browser opens. The opener captures this
        // environment and must not be called after it is gone.
        Routes::setUrlOpener([this](const QUrl& url) {
            openedUrls << url;
            return true;
        });
        ann.install(api.servers.dorvex());
        api.signIn(QStringLiteral("ann-token"), 7);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        navigatorKey().attach(window.get());
        messengerKey().attach(window.get());
        // A minute keeps a toast from expiring while a test still looks at it.
        messengerKey().setDisplayMs(60000);
    }

    ~AnnTestEnv() {
        // The keys let go of the window before it is destroyed below.
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        navigatorKey().attach(nullptr);
        window.reset();
        Routes::resetForTest();
        AppLang::setDeviceLanguageSource({});
        AppLang::resetForTest();
        // Objects deleted in one pass may queue deletions of their own, hence several passes.
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the same pointer with its own type, so a test can create, show and keep the page in
    // one expression.
    template <typename Page>
    Page* show(Page* page, QSize size = QSize(1280, 800)) {
        nav->setFirst(page, QStringLiteral("page"));
        window->resize(size);
        window->show();
        settle();
        return page;
    }

    // processEvents() alone does not carry out deleteLater() here, so deferred deletions are sent
    // explicitly after each round.
    static void settle(int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    int pageRequests() const { return int(ann.pageRequests().size()); }

    static QString savePicture(QWidget* w, const QString& name) {
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders"));
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        w->grab().save(path);
        return path;
    }
};

}  // namespace quilta::test
