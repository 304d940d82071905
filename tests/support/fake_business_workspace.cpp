/*
 * Serves the company workspace from the public fields of one object and builds a sample company
 * for them. The route handler reads those fields on each request, so a test can change the plan,
 * the members or a failure between two requests.
 */
#include "support/fake_business_workspace.h"

namespace quilta::test {

// The handler keeps `this`, so the object has to outlive the route's use; install the final
// object, not one that is copied elsewhere afterwards.
void FakeBusinessWorkspace::install(FakeHttpServer& dorvex) {
    dorvex.on(Route::get(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) {
        // Checked first, so a refused request gets 401 even while failWith is set. Without a
        // callback, requests pass.
        if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized"));
        if (failWith != 0) return Reply::error(failWith, QStringLiteral("server_error"), QStringLiteral("Workspace unavailable"));
        if (reply) return Reply::json(*reply);
        return Reply::json(QJsonObject{{QStringLiteral("plan"), plan}, {QStringLiteral("members"), members}});
    });
}

// The seat figures are set by hand and not counted from the three members.
FakeBusinessWorkspace FakeBusinessWorkspace::sample() {
    FakeBusinessWorkspace w;
    w.plan = QJsonObject{
        {QStringLiteral("company_name"), QStringLiteral("Acme Trading")},
        {QStringLiteral("is_tenant"), true},
        {QStringLiteral("seats"), QJsonObject{{QStringLiteral("limit"), 10}, {QStringLiteral("used"), 7}, {QStringLiteral("pending"), 1}}},
        {QStringLiteral("storage"), QJsonObject{{QStringLiteral("unlimited"), false},
                                                {QStringLiteral("percent"), 82},
                                                {QStringLiteral("used_label"), QStringLiteral("4.1 GB")},
                                                {QStringLiteral("limit_label"), QStringLiteral("5 GB")}}}};
    const auto member = [](qint64 id, const char* name, const char* role, const char* email, bool active) {
        return QJsonObject{{QStringLiteral("user_id"), id},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("role"), QString::fromLatin1(role)},
                           {QStringLiteral("email"), QString::fromLatin1(email)},
                           {QStringLiteral("active"), active}};
    };
    // The guest also has no email, which covers an empty address.
    w.members = QJsonArray{member(1, "Ana Lima", "owner", "ana@acme.test", true),
                           member(2, "Bo Chen", "admin", "bo@acme.test", true),
                           member(3, "Cy Mori", "guest", "", false)};
    return w;
}

}  // namespace quilta::test
