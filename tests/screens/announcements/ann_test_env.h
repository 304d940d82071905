#pragma once
// A clean world for the announcements page: the fake business server's announcements, a
// signed-in session, English texts, no motion and a window with a navigator.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "support/fake_business_announcements.h"
#include "support/page_test_env.h"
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

struct AnnTestEnv : PageTestBasics, TestWindow {
    ApiTestEnv api;
    FakeBusinessAnnouncements ann = FakeBusinessAnnouncements::sample();
    QList<QUrl> openedUrls;

    AnnTestEnv()
        : PageTestBasics({.urlOpener =
                              [this](const QUrl& url) {
                                  openedUrls << url;
                                  return true;
                              }}),
          TestWindow({.settleRounds = 6}) {
        ann.install(api.servers.dorvex());
        api.signIn(QStringLiteral("ann-token"), 7);
    }

    ~AnnTestEnv() { closeWindow(); }

    static void settle(int rounds = 6) { settleEvents(rounds); }

    int pageRequests() const { return int(ann.pageRequests().size()); }

};

}  // namespace quilta::test
