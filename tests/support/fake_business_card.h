#pragma once
// The business server's card template of the signed-in user's company
// ("api/mobile/my_card.php"). GET answers {"ok": true, "template": <template>}; without a
// template (`templ` empty and `omitTemplate`) the reply has no "template" key; `failWith`
// answers that status instead; `delayMs` holds every answer back.
#include "support/fake_http_server.h"

#include <QtCore/QJsonObject>

#include <functional>

namespace quilta::test {

class FakeCardTemplate {
public:
    static constexpr const char* kPath = "api/mobile/my_card.php";

    QJsonObject templ;
    bool omitTemplate = false;
    int failWith = 0;
    int delayMs = 0;
    std::function<bool(const RecordedRequest&)> authorize;

    void install(FakeHttpServer& dorvex);
    // A company with its address block, two divisions, a slogan, a tagline and a PDF address
    // (images and the PDF on `base`, which may be empty).
    static QJsonObject sampleTemplate(const QString& base = {});

private:
    Reply answer(const RecordedRequest& r) const;
};

}  // namespace quilta::test
