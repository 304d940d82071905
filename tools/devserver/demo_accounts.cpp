// Accounts made with "No account? Create one" while the server runs: each gets a workspace of its
// own (the company's people, an empty direct conversation with each colleague, its notes, no
// history, pins or stars of the demo user), kept while the server runs. Their chat requests are
// answered by the same code as the demo user's, with the account's workspace put in place for
// the length of the request.
#include "demo_calls.h"
#include "demo_server.h"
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
    std::map<qint64, DemoWorkspace> workspaces;    // by user id, made at the first sign-in
    QHash<qint64, QSet<qint64>> starred;           // the account's own stars
    std::map<qint64, std::unique_ptr<quilta::test::FakeCallHistory>> callHistories;  // no calls at first
    std::map<qint64, std::unique_ptr<quilta::test::FakeChatStories>> stories;        // no status of its own at first

};

qint64 DemoServer::accountUserId(const Request& r) const { return accounts_ ? accounts_->userOfToken.value(r.bearerToken()) : 0; }

quilta::test::FakeCallHistory* DemoServer::accountCallHistory(const Request& r) {
    const qint64 id = accountUserId(r);
    if (id <= 0) return nullptr;
    std::unique_ptr<quilta::test::FakeCallHistory>& history = accounts_->callHistories[id];
    if (!history) history = std::make_unique<quilta::test::FakeCallHistory>();
    return history.get();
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

void DemoServer::noteAccountToken(const QByteArray& token, const QJsonObject& user) {
    const qint64 id = user.value(QStringLiteral("id")).toInteger();
    // the demo user (and the guest, who signs in as the demo user) keeps the demo workspace
    if (id <= 0 || id == workspace_.meId() || servingAccount_) return;
    if (!accounts_) accounts_ = std::make_shared<AccountState>();
    accounts_->userOfToken.insert(token, id);
    if (accounts_->workspaces.count(id) == 0) {
        const qint64 n = qint64(accounts_->workspaces.size()) + 1;
        accounts_->workspaces.emplace(id, workspace_.forAccount(user, 100000 * n, 10000000 * n));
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
