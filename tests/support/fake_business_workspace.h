#pragma once
// The business server's company workspace ("api/mobile/quilta_workspace.php"): GET answers
// {"plan", "members"} from what the test or the demo holds here, with the "ui_lang" of the
// request recorded. `failWith` answers every request with that status; `reply` replaces the
// whole answer (a body without "plan", say). The demo server uses it with the demo company.
#include "support/fake_http_server.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <functional>
#include <optional>

namespace quilta::test {

class FakeBusinessWorkspace {
public:
    static constexpr const char* kPath = "api/mobile/quilta_workspace.php";

    // The company record: "company_name", "is_tenant", "seats" {"limit", "used", "pending"},
    // "storage" {"unlimited", "percent", "used_label", "limit_label"}.
    QJsonObject plan;
    // [{"user_id", "name", "role", "email", "active"}].
    QJsonArray members;
    // Answers instead of {"plan", "members"} when set.
    std::optional<QJsonObject> reply;
    int failWith = 0;
    std::function<bool(const RecordedRequest&)> authorize;

    void install(FakeHttpServer& dorvex);

    // A company of 10 seats with 7 people active and 1 invitation, 4.1 GB of 5 GB (82 %), and
    // three people: an owner, an admin and an inactive guest.
    static FakeBusinessWorkspace sample();
};

}  // namespace quilta::test
