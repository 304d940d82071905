// Accounts made with "No account? Create one" while the server runs: each gets a workspace of its
// own (the company's people, an empty direct conversation with each colleague, its notes, no
// history, pins or stars of the demo user), kept while the server runs. Their chat requests are
// answered by the same code as the demo user's, with the account's workspace put in place for
// the length of the request.
#include "demo_call_history.h"
#include "demo_calls.h"
#include "demo_menu.h"
#include "demo_server.h"
#include "support/fake_business_announcements.h"
#include "support/fake_business_work.h"
#include "support/fake_call_history.h"
#include "support/fake_chat_stories.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <map>
#include <memory>

namespace quilta::devserver {

using quilta::test::Reply;

struct DemoServer::AccountState {
    QHash<QByteArray, qint64> userOfToken;         // bearer token -> the account's user id
    QHash<qint64, QJsonObject> users;              // the account's user record ("id", "name", "email")
    std::map<qint64, DemoWorkspace> workspaces;    // by user id, made at the first sign-in
    QHash<qint64, QSet<qint64>> starred;           // the account's own stars
    std::map<qint64, std::unique_ptr<quilta::test::FakeCallHistory>> callHistories;  // no calls at first
    std::map<qint64, std::unique_ptr<quilta::test::FakeChatStories>> stories;        // no status of its own at first
    std::map<qint64, std::shared_ptr<quilta::test::FakeMailBackend>> mailboxes;      // a welcome mail at first
    std::map<qint64, std::unique_ptr<quilta::test::FakeBusinessAnnouncements>> announcements;
};

qint64 DemoServer::accountUserId(const Request& r) const { return accounts_ ? accounts_->userOfToken.value(r.bearerToken()) : 0; }

qint64 DemoServer::signedInUser(const QByteArray& token) const {
    if (token.isEmpty() || !tokens_.contains(token)) return 0;
    const qint64 account = accounts_ ? accounts_->userOfToken.value(token) : 0;
    return account > 0 ? account : workspace_.meId();
}

quilta::test::FakeCallHistory* DemoServer::accountCallHistory(qint64 id) {
    if (id <= 0 || !accounts_ || !accounts_->users.contains(id)) return nullptr;
    std::unique_ptr<quilta::test::FakeCallHistory>& history = accounts_->callHistories[id];
    if (history) return history.get();
    history = std::make_unique<quilta::test::FakeCallHistory>();
    history->contactWithoutCalls = [this, id](qint64 conversationId) -> std::optional<QJsonObject> {
        const auto held = accounts_->workspaces.find(id);
        if (held == accounts_->workspaces.end()) return std::nullopt;
        return DemoCalls::contactWithoutCalls(held->second, conversationId);
    };
    return history.get();
}

quilta::test::FakeMailBackend* DemoServer::accountMail(const Request& r) {
    const qint64 id = accountUserId(r);
    if (id <= 0) return nullptr;
    std::shared_ptr<quilta::test::FakeMailBackend>& box = accounts_->mailboxes[id];
    if (!box) {
        const QJsonObject user = accounts_->users.value(id);
        box = makeAccountMail(servers_, user.value(QStringLiteral("email")).toString(), user.value(QStringLiteral("name")).toString());
    }
    return box.get();
}

void DemoServer::installAccountMail() {
    using quilta::test::FakeMailBackend;
    // The mail server: a request with a token goes to the mailbox that handed it out, an exchange
    // to the mailbox whose ticket it brings; the open pages are the demo mailbox's.
    servers_.mail().on(quilta::test::Route::any(QStringLiteral("api/mobile/v1/*")), [this](const Request& r) {
        FakeMailBackend* box = mail_.get();
        if (accounts_) {
            const QByteArray token = r.bearerToken();
            const QString ott = r.json.toObject().value(QStringLiteral("ott")).toString();
            for (const auto& [id, own] : accounts_->mailboxes)
                if (own && ((!token.isEmpty() && own->isValidToken(token)) || (!ott.isEmpty() && own->hasTicket(ott)))) box = own.get();
        }
        return box->respond(r);
    });
    // The ticket that opens the mailbox of the signed-in user.
    servers_.dorvex().on(quilta::test::Route::post(QStringLiteral("api/mobile/quilta_mail.php")), [this](const Request& r) {
        if (r.json.toObject().value(QStringLiteral("action")).toString() != QLatin1String("webmail_ticket"))
            return Reply::error(400, QStringLiteral("unknown_action"));
        if (!authorized(r)) return Reply::error(401, QStringLiteral("unauthorized"), QStringLiteral("Sign in first"));
        FakeMailBackend* own = accountMail(r);
        FakeMailBackend& box = own ? *own : *mail_;
        if (box.ticketReplyOverride) return Reply::json(*box.ticketReplyOverride);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("ott"), box.issueTicket()}});
    });
}

quilta::test::FakeBusinessAnnouncements* DemoServer::accountAnnouncements(const Request& r) {
    const qint64 id = accountUserId(r);
    if (id <= 0 || !announcements_) return nullptr;
    std::unique_ptr<quilta::test::FakeBusinessAnnouncements>& own = accounts_->announcements[id];
    if (own) return own.get();
    // The company's announcements, none read yet; those meant for the demo user alone are not the account's.
    own = std::make_unique<quilta::test::FakeBusinessAnnouncements>();
    own->title = announcements_->title;
    own->subtitle = announcements_->subtitle;
    own->webUrl = announcements_->webUrl;
    own->labels = announcements_->labels;
    own->filters = announcements_->filters;
    own->localize = announcements_->localize;
    own->readerName = accounts_->users.value(id).value(QStringLiteral("name")).toString();
    for (QJsonObject item : std::as_const(announcements_->items)) {
        if (item.value(QStringLiteral("individual")).toBool()) continue;
        item.insert(QStringLiteral("read_by_me"), false);
        own->items.append(item);
    }
    return own.get();
}

QJsonObject DemoServer::menuBadges(const Request& r) {
    const qint64 account = accountUserId(r);
    const quilta::test::FakeBusinessAnnouncements* own = accountAnnouncements(r);
    if (!own) own = announcements_.get();
    int unread = 0;
    if (own)
        for (const QJsonObject& it : own->items)
            if (!it.value(QStringLiteral("read_by_me")).toBool()) ++unread;
    return demoMenuBadges(unread, work_ ? work_->openTasksOf(account > 0 ? account : workspace_.meId()) : 0);
}

quilta::test::FakeChatStories* DemoServer::accountStories(const Request& r) {
    const qint64 id = accountUserId(r);
    if (id <= 0 || !stories_) return nullptr;
    std::unique_ptr<quilta::test::FakeChatStories>& own = accounts_->stories[id];
    if (own) return own.get();
    // The colleagues' stories, none seen yet; the demo user's own are not the account's.
    own = std::make_unique<quilta::test::FakeChatStories>();
    own->feed = stories_->feed;
    own->mediaHost = stories_.get();
    own->myUserId = id;
    const auto held = accounts_->workspaces.find(id);
    if (held != accounts_->workspaces.end()) own->myName = held->second.me().value(QStringLiteral("name")).toString();
    for (QJsonObject author : stories_->authors) {
        if (author.value(QStringLiteral("mine")).toBool()) continue;
        QJsonArray list;
        for (const QJsonValue& v : author.value(QStringLiteral("stories")).toArray()) {
            QJsonObject story = v.toObject();
            story.insert(QStringLiteral("seen"), false);
            list.append(story);
        }
        author.insert(QStringLiteral("stories"), list);
        own->authors.append(author);
    }
    quilta::test::FakeChatStories* stories = own.get();
    QPointer<DemoServer> self(this);
    own->onCreated = [self, stories](qint64 story) {
        QTimer::singleShot(4000, self, [stories, story] { stories->setStatus(story, QStringLiteral("ready")); });
    };
    return stories;
}

DemoWorkspace& DemoServer::accountWorkspace(const QJsonObject& user) {
    if (!accounts_) accounts_ = std::make_shared<AccountState>();
    const qint64 id = user.value(QStringLiteral("id")).toInteger();
    accounts_->users.insert(id, user);
    auto held = accounts_->workspaces.find(id);
    if (held == accounts_->workspaces.end()) {
        const qint64 n = qint64(accounts_->workspaces.size()) + 1;
        held = accounts_->workspaces.emplace(id, workspace_.forAccount(user, 100000 * n, 10000000 * n)).first;
        calls_->addAccount(held->second);
    }
    return held->second;
}

void DemoServer::noteAccountToken(const QByteArray& token, const QJsonObject& user) {
    const qint64 id = user.value(QStringLiteral("id")).toInteger();
    // the demo user (and the guest, who signs in as the demo user) keeps the demo workspace
    if (id <= 0 || id == workspace_.meId() || servingAccount_) return;
    accountWorkspace(user);
    accounts_->userOfToken.insert(token, id);
}

QJsonArray DemoServer::accountsStateJson() const {
    QJsonArray out;
    if (!accounts_) return out;
    for (const auto& [id, workspace] : accounts_->workspaces) {
        QJsonArray starred;
        for (qint64 message : accounts_->starred.value(id)) starred.append(message);
        QJsonObject kept{{QStringLiteral("user"), accounts_->users.value(id)},
                         {QStringLiteral("workspace"), workspace.stateJson()},
                         {QStringLiteral("starred"), starred}};
        const auto calls = accounts_->callHistories.find(id);
        if (calls != accounts_->callHistories.end() && calls->second)
            kept.insert(QStringLiteral("calls"), demoCallHistoryState(*calls->second));
        out.append(kept);
    }
    return out;
}

void DemoServer::restoreAccounts(const QJsonArray& accounts) {
    for (const QJsonValue& v : accounts) {
        const QJsonObject kept = v.toObject();
        const QJsonObject user = kept.value(QStringLiteral("user")).toObject();
        const qint64 id = user.value(QStringLiteral("id")).toInteger();
        if (id <= 0 || id == workspace_.meId()) continue;
        accountWorkspace(user).restoreState(kept.value(QStringLiteral("workspace")).toObject());
        QSet<qint64>& starred = accounts_->starred[id];
        for (const QJsonValue& message : kept.value(QStringLiteral("starred")).toArray()) starred.insert(message.toInteger());
        if (kept.contains(QStringLiteral("calls")))
            restoreDemoCallHistory(*accountCallHistory(id), kept.value(QStringLiteral("calls")).toObject());
    }
}

std::optional<Reply> DemoServer::answerForAccount(const Request& r) {
    if (servingAccount_ || !accounts_) return std::nullopt;
    const auto who = accounts_->userOfToken.constFind(r.bearerToken());
    if (who == accounts_->userOfToken.constEnd()) return std::nullopt;
    const auto held = accounts_->workspaces.find(*who);
    if (held == accounts_->workspaces.end()) return std::nullopt;
    // What the demo user's workspace gains on first use is made there now, not in the account's.
    siteFlow();
    if (!context_) contextAction(Request());

    struct Swap {
        DemoServer& server;
        DemoWorkspace& other;
        QSet<qint64>& stars;
        Swap(DemoServer& s, DemoWorkspace& w, QSet<qint64>& st) : server(s), other(w), stars(st) {
            std::swap(server.workspace_, other);
            std::swap(server.starred_, stars);
            server.servingAccount_ = true;
        }
        ~Swap() {
            server.servingAccount_ = false;
            std::swap(server.starred_, stars);
            std::swap(server.workspace_, other);
        }
    } swap(*this, held->second, accounts_->starred[*who]);
    return chatAction(r);
}

}  // namespace quilta::devserver
