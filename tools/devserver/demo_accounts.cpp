// Accounts made with "No account? Create one" while the server runs: each gets a workspace of its
// own (the company's people, an empty direct conversation with each colleague, its notes, no
// history, pins or stars of the demo user), kept while the server runs. Their chat requests are
// answered by the same code as the demo user's, with the account's workspace put in place for
// the length of the request.
#include "demo_server.h"

#include <map>

namespace quilta::devserver {

using quilta::test::Reply;

struct DemoServer::AccountState {
    QHash<QByteArray, qint64> userOfToken;         // bearer token -> the account's user id
    std::map<qint64, DemoWorkspace> workspaces;    // by user id, made at the first sign-in
    QHash<qint64, QSet<qint64>> starred;           // the account's own stars
};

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
