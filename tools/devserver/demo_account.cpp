// The demo server's notification types (business server, kept in memory while it runs), the
// account deletion (refused with a message for the demo user, whose workspace the demo needs;
// allowed for accounts signed up while the server runs) and the GIF and sticker credits page of
// the chat server.
#include "demo_labels.h"
#include "demo_server.h"

#include "support/fake_business_account.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::FakeAccountDeletion;
using quilta::test::FakeNotificationTypes;
using quilta::test::Reply;
using quilta::test::Route;

namespace {

// Builds one entry of the "categories" array. The key is decoded as Latin-1 and the two texts as
// UTF-8, so a key has to stay plain ASCII to be read the same either way. Optional members are
// left out rather than sent empty or false: "calls" carries "locked": true, while "messages" has
// no "locked" member at all.
QJsonObject demoType(const char* key, const char* label, const char* description, bool enabled, bool locked = false) {
    QJsonObject t{{QStringLiteral("key"), QString::fromLatin1(key)},
                  {QStringLiteral("label"), QString::fromUtf8(label)},
                  {QStringLiteral("enabled"), enabled}};
    // A null description adds no member; without the test the entry would get an empty text
    // instead.
    if (description) t.insert(QStringLiteral("description"), QString::fromUtf8(description));
    if (locked) t.insert(QStringLiteral("locked"), true);
    return t;
}

// The state the types start from, built afresh on each call. Of the five categories only
// "site_chat" starts switched off and only "calls" is locked.
QJsonObject demoTypesDocument() {
    return QJsonObject{
        {QStringLiteral("general"), true},
        {QStringLiteral("labels"), QJsonObject{{QStringLiteral("general_hint"), QStringLiteral("Every notification of QUILTA")}}},
        {QStringLiteral("categories"),
         QJsonArray{demoType("messages", "Messages", "New messages in your conversations", true),
                    demoType("mentions", "Mentions", "When someone mentions you", true),
                    demoType("groups", "Group messages", "Messages in groups you belong to", true),
                    demoType("site_chat", "Website chat", "A visitor on the website is waiting", false),
                    demoType("calls", "Calls", "Incoming voice and video calls", true, true)}}};
}

// The markup is pure ASCII, with the ampersand and the dashes written as entities, so its bytes
// are already valid UTF-8.
QByteArray demoCreditsPage() {
    return QByteArrayLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>GIF &amp; sticker credits</title></head>"
        "<body style=\"font-family:sans-serif;max-width:40em;margin:3em auto\">"
        "<h1>GIF &amp; sticker credits</h1>"
        "<p>The demo server's packs and their authors.</p>"
        "<ul><li><b>Quilt Friends</b> &mdash; demo artist, CC BY 4.0</li>"
        "<li><b>Office Cats</b> &mdash; demo studio, CC BY-SA 4.0</li>"
        "<li><b>Reactions</b> &mdash; QUILTA team, CC0</li></ul></body></html>");
}

}  // namespace

// The hooks set here capture this server, so it has to outlive any request that reaches them.
void DemoServer::installAccount() {
    types_ = std::make_shared<FakeNotificationTypes>();
    types_->document = demoTypesDocument();
    types_->authorize = [this](const Request& r) { return authorized(r); };
    types_->localize = demoLabelledDocument;  // answered in the language asked for
    types_->install(servers_.dorvex());

    deletion_ = std::make_shared<FakeAccountDeletion>();
    deletion_->authorize = [this](const Request& r) { return authorized(r); };
    deletion_->refusal = QStringLiteral(
        "The demo account keeps the demo workspace running, so it cannot be deleted. Sign up a new account to try the deletion.");
    // Decided by token, not by user id: a sign-in as the demo user is refused only if its token is
    // in demoUserTokens_.
    deletion_->allowed = [this](const Request& r) { return !demoUserTokens_.contains(r.bearerToken()); };
    // Once the token is out of tokens_, signedInUser() returns 0 for it.
    deletion_->onDeleted = [this](const Request& r) { tokens_.remove(r.bearerToken()); };
    deletion_->install(servers_.dorvex());

    servers_.chat().on(Route::get(QStringLiteral("assets/chat-media/credits.html")),
                       [](const Request&) { return Reply::text(demoCreditsPage(), "text/html; charset=utf-8"); });
}

}  // namespace quilta::devserver
