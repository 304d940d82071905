#pragma once
// The demo release notes on the business server: "api/whats_new" answers a document with the
// installed version's notes (the app's own built-in notes, their pictures served from here), a
// version newer than the app (which the app must not list), a run of older versions over several
// months (more than one page of the history) with pictures, and one note that is text alone.
#include "support/fake_whats_new.h"

#include <QtCore/QJsonObject>

#include <memory>

namespace quilta::devserver {

// The demo document; pictures are addresses under `server`.
QJsonObject demoWhatsNew(const quilta::test::FakeHttpServer& server);

// Installs the feed and its pictures on `dorvex`; the feed object lives as long as the result.
std::unique_ptr<quilta::test::FakeWhatsNewFeed> installDemoWhatsNew(quilta::test::FakeHttpServer& dorvex);

}  // namespace quilta::devserver
