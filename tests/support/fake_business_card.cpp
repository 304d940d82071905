/*
 * Answers card template requests from public fields that a test sets, and builds a filled-in
 * template for such tests. The handler that install() registers reads those fields on each
 * request, so a test can change them between requests without installing again.
 */
#include "support/fake_business_card.h"

#include <QtCore/QJsonArray>

namespace quilta::test {

// The handler keeps a pointer to this object, which must stay alive at the same address while the
// server can still call it.
void FakeCardTemplate::install(FakeHttpServer& dorvex) {
    dorvex.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
}

// A refusing authorize wins over failWith: with failWith at 500 the client still gets 401. An
// unset authorize lets requests through.
Reply FakeCardTemplate::answer(const RecordedRequest& r) const {
    if (authorize && !authorize(r)) return Reply::error(401, QStringLiteral("unauthorized")).after(delayMs);
    if (failWith != 0) return Reply::error(failWith, QStringLiteral("server_error")).after(delayMs);
    if (r.method != "GET") return Reply::error(405, QStringLiteral("method_not_allowed"));
    QJsonObject reply{{"ok", true}};
    // Only omitTemplate drops the key; an empty templ is still sent, as an empty object.
    if (!omitTemplate) reply.insert(QStringLiteral("template"), templ);
    return Reply::json(reply).after(delayMs);
}

// The base is joined without a separator, so it must end in a slash. With an empty base the
// address members remain, as empty strings.
QJsonObject FakeCardTemplate::sampleTemplate(const QString& base) {
    return QJsonObject{
        {"person", QJsonObject{{"name", "Demo User"},
                               {"romaji_name", "DEMO USER"},
                               {"department", "Product"},
                               {"title", "Lead"},
                               {"phone", "+81 90-5555-0000"},
                               {"email", "demo@vareno.example"},
                               {"linkedin_url", "https://www.linkedin.com/in/demo-user"},
                               {"instagram_url", ""}}},
        {"company_name", "Vareno Trading"},
        {"postal", "100-0005"},
        {"address", "1-1 Marunouchi, Chiyoda, Tokyo"},
        {"phone", "+81 3-5555-0000"},
        {"fax", "+81 3-5555-0001"},
        {"site_url", "https://vareno.example"},
        {"tagline", "TRADE WITH CARE"},
        {"slogan", "Connecting people and goods since 1998"},
        {"logo_url", base.isEmpty() ? QString() : base + QStringLiteral("card_assets/logo.png")},
        {"wordmark_url", base.isEmpty() ? QString() : base + QStringLiteral("card_assets/wordmark.png")},
        {"divisions", QJsonArray{QJsonObject{{"label", "Machinery"}, {"icon", "fa-gears"}},
                                 QJsonObject{{"label", "Logistics"}, {"icon", "fa-truck"}},
                                 QJsonObject{{"label", "Marketing"}, {"icon", "fa-bullhorn"}},
                                 QJsonObject{{"label", "IT network"}, {"icon", "fa-network-wired"}}}},
        {"pdf_url", base.isEmpty() ? QString() : base + QStringLiteral("card_assets/my_card.pdf")},
    };
}

}  // namespace quilta::test
