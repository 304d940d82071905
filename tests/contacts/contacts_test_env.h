#pragma once
// A clean world for the contacts pages: the fake servers with the stateful contacts actions on
// the chat server, a signed-in session, a fresh engine, English texts, no motion, and a window
// with a navigator that hosts the pages, their sheets and message bars.
#include "chat/engine/chat_controller.h"
#include "core/api_test_env.h"
#include "core/text/app_lang.h"
#include "desktop/deep_links.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "support/fake_chat_contacts.h"
#include "support/wait_until.h"
#include "widgets/overlay.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QStandardPaths>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta::test {

struct ContactsTestEnv {
    ApiTestEnv api;
    FakeChatContacts contacts = FakeChatContacts::sample();
    std::unique_ptr<QWidget> window;
    Navigator* nav = nullptr;

    ContactsTestEnv() {
        QStandardPaths::setTestModeEnabled(true);
        setAnimationsEnabled(false);
        AppLang::resetForTest();
        AppLang::setDeviceLanguageSource([] { return QStringLiteral("en"); });
        AppLang::code().set(QStringLiteral("en"));
        Routes::resetForTest();
        Routes::setUrlOpener([](const QUrl&) { return true; });
        ChatController::resetForTest();
        DeepLinks::resetForTest();
        contacts.install(chat());
        api.signIn(QStringLiteral("contacts-token"), 7);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new Navigator(window.get());
        layout->addWidget(nav);
        navigatorKey().attach(window.get());
        messengerKey().attach(window.get());
        messengerKey().setDisplayMs(60000);
    }

    ~ContactsTestEnv() {
        messengerKey().attach(nullptr);
        messengerKey().setDisplayMs(3000);
        navigatorKey().attach(nullptr);
        window.reset();
        Routes::resetForTest();
        ChatController::resetForTest();
        DeepLinks::resetForTest();
        AppLang::setDeviceLanguageSource({});
        AppLang::resetForTest();
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeHttpServer& chat() { return api.servers.chat(); }

    // Shows `page` as the navigator's base page in a window of `size`.
    template <typename Page>
    Page* show(Page* page, QSize size = QSize(1280, 800)) {
        nav->setFirst(page, QStringLiteral("page"));
        window->resize(size);
        window->show();
        settle();
        return page;
    }

    static void settle(int rounds = 6) {
        for (int i = 0; i < rounds; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The text of the message bar shown now ("" when none).
    static QString toastText() {
        QWidget* bar = messengerKey().currentBar();
        return bar ? bar->accessibleName() : QString();
    }

    int callCount(const QString& action) const { return int(contacts.callsOf(action).size()); }

    bool waitCalls(const QString& action, int count) {
        return waitUntil([&] { return callCount(action) >= count; }, 5000);
    }

    // Saves a picture of `w` under the build's test output folder, to look at.
    static QString savePicture(QWidget* w, const QString& name) {
        const QString dir = QDir::current().absoluteFilePath(QStringLiteral("renders"));
        QDir().mkpath(dir);
        const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
        w->grab().save(path);
        return path;
    }
};

}  // namespace quilta::test
