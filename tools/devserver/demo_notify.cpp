// The demo server's account-notice preferences (business server, kept in memory while it runs),
// and the update feed with the release page it points at: the feed's addresses may be written
// relative to the feed's folder ("releases/0.2.0.html"), and are sent as absolute addresses on
// the update server, so the app's check offers a page that this server serves.
#include "demo_labels.h"
#include "demo_server.h"

#include "support/fake_business_notify.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::FakeNotifyPrefs;
using quilta::test::Reply;
using quilta::test::Route;

namespace {

// Builds the notice document once at start and hands it to FakeNotifyPrefs together with the
// functions for authorization and translation. The update routes work differently: each request
// reads workspace_.updateFeed() afresh, so the feed and the release page show the same version.
// The helpers only build values, while installNotifyAndUpdates does the wiring. Its handlers use
// this object, so it has to outlive the routes.
QJsonObject demoNotifyCategory(const char* key, const char* label, const char* description, bool push, bool email) {
    return QJsonObject{{QStringLiteral("key"), QString::fromLatin1(key)},
                       {QStringLiteral("label"), QString::fromUtf8(label)},
                       {QStringLiteral("description"), QString::fromUtf8(description)},
                       {QStringLiteral("push"), push},
                       {QStringLiteral("email"), email}};
}

QJsonObject demoNotifyDocument() {
    // Built apart from the other categories because it alone carries a lock and the text that
    // explains it.
    QJsonObject security = demoNotifyCategory("security", "Security and sign-in", "New devices and password changes", true, true);
    security.insert(QStringLiteral("locked"), true);
    security.insert(QStringLiteral("locked_reason"), QStringLiteral("Security notices always arrive."));
    return QJsonObject{
        {QStringLiteral("title"), QStringLiteral("Notifications")},
        {QStringLiteral("intro"), QStringLiteral("Choose how the demo workspace tells you about things outside the chat.")},
        {QStringLiteral("categories"),
         QJsonArray{demoNotifyCategory("messages", "Messages", "New messages while you are away", true, false),
                    demoNotifyCategory("mentions", "Mentions", "When someone mentions you", true, true),
                    demoNotifyCategory("site_chat", "Website chat", "A visitor waits for the team", true, false),
                    demoNotifyCategory("tasks", "Tasks", "Tasks given to you and due dates", false, true),
                    security}}};
}

QByteArray releasePage(const QJsonObject& feed) {
    // The feed's texts go into HTML, so they are escaped first; a note with "<" or "&" shows as
    // written. Only the English notes are used, and when they are missing the paragraph is empty.
    const QString version = feed.value(QStringLiteral("version")).toString().toHtmlEscaped();
    const QString notes = feed.value(QStringLiteral("notes")).toObject().value(QStringLiteral("en")).toString().toHtmlEscaped();
    // Both values are passed in one arg() call, which fills the places in a single pass. With two
    // chained calls, a "%2" inside the version would be taken for a place to fill.
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>QUILTA %1</title></head>"
                          "<body style=\"font-family:sans-serif;max-width:40em;margin:3em auto\">"
                          "<h1>QUILTA %1</h1><p>%2</p>"
                          "<p>This is the demo server's release page. An installed QUILTA is updated with the "
                          "system's package tools (for example <code>sudo apt upgrade</code>).</p></body></html>")
        .arg(version, notes)
        .toUtf8();
}

}  // namespace

void DemoServer::installNotifyAndUpdates() {
    notifyPrefs_ = std::make_shared<FakeNotifyPrefs>();
    notifyPrefs_->document = demoNotifyDocument();
    notifyPrefs_->authorize = [this](const Request& r) { return authorized(r); };
    notifyPrefs_->localize = demoLabelledDocument;  // answered in the language asked for
    notifyPrefs_->install(servers_.dorvex());

    auto& updates = servers_.updates();
    updates.on(Route::get(QStringLiteral("latest.json")), [this](const Request&) {
        QJsonObject feed = workspace_.updateFeed();
        QJsonObject platforms = feed.value(QStringLiteral("platforms")).toObject();
        for (auto it = platforms.begin(); it != platforms.end(); ++it) {
            // Entry and platforms are copies, so a changed entry is stored through the iterator
            // and the platforms are put back into the feed after the loop. Without either step the
            // relative address would be sent.
            QJsonObject entry = it.value().toObject();
            const QString url = entry.value(QStringLiteral("url")).toString();
            // An empty address or one that is already absolute stays as it is.
            if (!url.isEmpty() && QUrl(url).isRelative()) entry.insert(QStringLiteral("url"), servers_.updates().url(url).toString());
            it.value() = entry;
        }
        feed.insert(QStringLiteral("platforms"), platforms);
        return Reply::json(feed);
    });
    // The pattern takes any name under "releases/", and the page shows the feed's current version
    // whatever name was asked for.
    updates.on(Route::get(QStringLiteral("releases/*")), [this](const Request&) {
        return Reply::text(releasePage(workspace_.updateFeed()), "text/html; charset=utf-8");
    });
}

}  // namespace quilta::devserver
