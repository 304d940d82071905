#pragma once
// A clean world for the contacts pages: the fake servers with the stateful contacts actions on
// the chat server, a signed-in session, a fresh engine, English texts, no motion, and a window
// with a navigator that hosts the pages, their sheets and message bars.
#include "chat/engine/chat_controller.h"
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "desktop/deep_links.h"
#include "support/fake_chat_contacts.h"
#include "support/page_test_env.h"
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

struct ContactsTestEnv : PageTestBasics, TestWindow {
    ApiTestEnv api;
    FakeChatContacts contacts = FakeChatContacts::sample();

    ContactsTestEnv() : TestWindow({.settleRounds = 6}) {
        ChatController::resetForTest();
        DeepLinks::resetForTest();
        contacts.install(chat());
        api.signIn(QStringLiteral("contacts-token"), 7);
    }

    ~ContactsTestEnv() {
        closeWindow();
        Routes::resetForTest();
        ChatController::resetForTest();
        DeepLinks::resetForTest();
    }

    FakeHttpServer& chat() { return api.servers.chat(); }

    static void settle(int rounds = 6) { settleEvents(rounds); }

    int callCount(const QString& action) const { return int(contacts.callsOf(action).size()); }

    bool waitCalls(const QString& action, int count) {
        return waitUntil([&] { return callCount(action) >= count; }, 5000);
    }
};

}  // namespace quilta::test
