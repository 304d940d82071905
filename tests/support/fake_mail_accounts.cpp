// The mail server's linked mailboxes, the free account's external mailboxes, provider discovery
// and account deletion.
#include "support/fake_mail_backend.h"

#include <QtCore/QDateTime>

namespace quilta::test {

namespace {
// Every refusal of the account routes carries "ok": false beside the error word, whatever its
// status.
Reply fakeAccRefuse(int status, const QString& word) {
    return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), word}}, status);
}

QJsonObject fakeAccServer(const QString& host, int port, const QString& security) {
    return QJsonObject{{QStringLiteral("host"), host}, {QStringLiteral("port"), port}, {QStringLiteral("security"), security}};
}
}  // namespace

// Called at the end of load() with the same document. It reads "accounts" a second time, for the
// details that linkedAccounts() adds to each address.
void FakeMailBackend::loadLinked(const QJsonObject& doc) {
    accountInfo_.clear();
    const QJsonArray list = doc.value(QStringLiteral("accounts")).toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject a = list.at(i).toObject();
        QJsonObject info;
        // Copies just the keys the document has, so an absent one stays absent in the listing
        // instead of turning into null.
        for (const char* key : {"imapHost", "lastLogin", "lastIp", "hasAvatar"})
            if (a.contains(QLatin1String(key))) info.insert(QLatin1String(key), a.value(QLatin1String(key)));
        // Without explicit flags the first mailbox is primary and cannot be removed, and every
        // later one is the opposite. The removal route relies on "removable" being present here.
        info.insert(QStringLiteral("primary"), a.value(QStringLiteral("primary")).toBool(i == 0));
        info.insert(QStringLiteral("removable"), a.value(QStringLiteral("removable")).toBool(i != 0));
        accountInfo_.insert(a.value(QStringLiteral("email")).toString().toLower(), info);
    }
    // A document without a "free" object leaves an earlier free account in place, since nothing
    // here resets it.
    if (doc.value(QStringLiteral("free")).isObject()) {
        freeAccount = doc.value(QStringLiteral("free")).toObject();
        meBase_.insert(QStringLiteral("free"), true);
    }
}

// Follows the order of accounts_. The three keys written here replace any of the same name in the
// stored details, and a mailbox without details still gets them.
QJsonArray FakeMailBackend::linkedAccounts() const {
    QJsonArray out;
    for (const QString& email : accounts_) {
        QJsonObject o = accountInfo_.value(email);
        o.insert(QStringLiteral("email"), email);
        o.insert(QStringLiteral("displayName"), displayNames_.value(email));
        o.insert(QStringLiteral("active"), email == active_);
        out.append(o);
    }
    return out;
}

// handle() asks this before it looks for a token. A deleted account is therefore refused before
// its ticket is used up or the exchange is counted.
std::optional<Reply> FakeMailBackend::accountsOpenRoute(const RecordedRequest& r, const QString& path) {
    if (path == QLatin1String("auth/sso/exchange") && deleted_) return fakeAccRefuse(403, QStringLiteral("account_deleted"));
    if (path != QLatin1String("free/discover") || r.method == "GET") return std::nullopt;
    const QJsonObject body = r.json.toObject();
    discoverRequests.append(body);
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    if (!email.contains(QLatin1Char('@'))) return fakeAccRefuse(400, QStringLiteral("invalid_email"));
    const QString domain = email.section(QLatin1Char('@'), -1);
    QJsonObject out{{QStringLiteral("ok"), true}, {QStringLiteral("email"), email}, {QStringLiteral("username"), email}};
    if (domain == QLatin1String("gmail.com")) {
        out.insert(QStringLiteral("source"), QStringLiteral("preset"));
        out.insert(QStringLiteral("provider"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gmail")}});
        out.insert(QStringLiteral("imap"), fakeAccServer(QStringLiteral("imap.gmail.com"), 993, QStringLiteral("ssl")));
        out.insert(QStringLiteral("smtp"), fakeAccServer(QStringLiteral("smtp.gmail.com"), 465, QStringLiteral("ssl")));
        out.insert(QStringLiteral("appPassword"), true);
    } else if (domain == QLatin1String("outlook.com")) {
        out.insert(QStringLiteral("source"), QStringLiteral("preset"));
        out.insert(QStringLiteral("provider"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Outlook.com")}});
        out.insert(QStringLiteral("imap"), fakeAccServer(QStringLiteral("outlook.office365.com"), 993, QStringLiteral("ssl")));
        out.insert(QStringLiteral("smtp"), fakeAccServer(QStringLiteral("smtp.office365.com"), 587, QStringLiteral("starttls")));
    } else if (domain.endsWith(QLatin1String(".example"))) {
        out.insert(QStringLiteral("source"), QStringLiteral("guess"));
        out.insert(QStringLiteral("provider"), QJsonObject{{QStringLiteral("name"), QString()}});
        out.insert(QStringLiteral("imap"), fakeAccServer(QStringLiteral("mail.") + domain, 993, QStringLiteral("ssl")));
        out.insert(QStringLiteral("smtp"), fakeAccServer(QStringLiteral("mail.") + domain, 587, QStringLiteral("starttls")));
    } else {
        // An unknown domain is still a success; the answer just lacks the provider and both
        // servers.
        out.insert(QStringLiteral("source"), QStringLiteral("none"));
    }
    return Reply::json(out);
}

// Runs after the token check in handle(). A nullopt passes the request on to the routes that
// follow there.
std::optional<Reply> FakeMailBackend::accountsRoute(const RecordedRequest& r, const QString& path) {
    static const QStringList paths{QStringLiteral("accounts"), QStringLiteral("accounts/switch"), QStringLiteral("accounts/remove"),
                                   QStringLiteral("accounts/add"), QStringLiteral("free/me"), QStringLiteral("account/delete")};
    // Must stay ahead of the failure counter below, or requests for unrelated paths would use up
    // scripted failures.
    if (!paths.contains(path)) return std::nullopt;
    const bool isGet = r.method == "GET";
    const QJsonObject body = r.json.toObject();
    // Hits the next requests to any listed path, GET or not, before anything is recorded or
    // changed.
    if (failAccounts > 0) {
        --failAccounts;
        return fakeAccRefuse(500, QStringLiteral("server_error"));
    }
    if (path == QLatin1String("accounts") && isGet) return Reply::json(QJsonObject{{QStringLiteral("accounts"), linkedAccounts()}});
    if (path == QLatin1String("free/me") && isGet) {
        if (!freeAccount) return fakeAccRefuse(403, QStringLiteral("not_free"));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("account"), *freeAccount}});
    }
    if (isGet) return std::nullopt;
    // Addresses are kept in lower case by load(), so the lookups below need the same form.
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    if (path == QLatin1String("accounts/switch")) {
        if (!accounts_.contains(email)) return fakeAccRefuse(400, QStringLiteral("invalid"));
        // The switch happens now even if the reply is delayed below. Requests that arrive in
        // between already see the new mailbox.
        active_ = email;
        QJsonObject info = accountInfo_.value(email);
        info.insert(QStringLiteral("lastLogin"), QDateTime::currentMSecsSinceEpoch());
        info.insert(QStringLiteral("lastIp"), QStringLiteral("127.0.0.1"));
        accountInfo_.insert(email, info);
        Reply reply = Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        if (switchDelayMs.contains(email)) reply.after(switchDelayMs.value(email));
        return reply;
    }
    if (path == QLatin1String("accounts/remove")) {
        // A free account keeps its mailboxes in its own JSON, so this branch edits a copy of that
        // and writes it back only on success.
        if (freeAccount) {
            QJsonObject account = *freeAccount;
            QJsonArray kept;
            bool found = false;
            for (const QJsonValue& v : account.value(QStringLiteral("mailboxes")).toArray()) {
                const QJsonObject m = v.toObject();
                // The stored address may have capitals, so it is lowered for the comparison with
                // the request's address.
                if (m.value(QStringLiteral("email")).toString().toLower() != email) {
                    kept.append(m);
                    continue;
                }
                // Returns before the copy is stored, so a refused removal changes nothing.
                if (m.value(QStringLiteral("primary")).toBool()) return fakeAccRefuse(403, QStringLiteral("not_removable"));
                found = true;
            }
            if (!found) return fakeAccRefuse(404, QStringLiteral("not_found"));
            account.insert(QStringLiteral("mailboxes"), kept);
            freeAccount = account;
            accounts_.removeAll(email);
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        if (!accounts_.contains(email)) return fakeAccRefuse(404, QStringLiteral("not_found"));
        // A mailbox without stored details reads as not removable, because a missing flag converts
        // to false.
        if (!accountInfo_.value(email).value(QStringLiteral("removable")).toBool()) return fakeAccRefuse(403, QStringLiteral("not_removable"));
        accounts_.removeAll(email);
        accountInfo_.remove(email);
        // Removing the active mailbox moves on to the first one left: with a, b, c and b active, a
        // becomes active. With none left the address is empty.
        if (active_ == email) active_ = accounts_.value(0);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == QLatin1String("accounts/add")) {
        if (refuseAddWith) {
            // Copied before the reset, which destroys the value. The refusal is used once and the
            // next request is judged normally.
            const QString word = *refuseAddWith;
            refuseAddWith.reset();
            return fakeAccRefuse(400, word);
        }
        if (email.isEmpty()) return fakeAccRefuse(400, QStringLiteral("invalid_email"));
        // Compares with mailboxPassword, which is separate from the mailPassword that
        // password/change updates.
        if (body.value(QStringLiteral("password")).toString() != mailboxPassword) return fakeAccRefuse(400, QStringLiteral("imap_failed"));
        // Needs both a free account and an "imap" object in the request; otherwise the address is
        // added as an ordinary linked mailbox.
        if (freeAccount && body.value(QStringLiteral("imap")).isObject()) {
            QJsonObject account = *freeAccount;
            QJsonArray list = account.value(QStringLiteral("mailboxes")).toArray();
            // Without "maxMailboxes" three entries are allowed and the fourth is refused. A stated
            // 0 refuses every addition.
            const int limit = account.contains(QStringLiteral("maxMailboxes")) ? account.value(QStringLiteral("maxMailboxes")).toInt() : 3;
            if (list.size() >= limit) return fakeAccRefuse(400, QStringLiteral("limit"));
            if (body.value(QStringLiteral("imap")).toObject().value(QStringLiteral("host")).toString().isEmpty())
                return fakeAccRefuse(400, QStringLiteral("imap_failed"));
            list.append(QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("primary"), false},
                                    {QStringLiteral("imap"), body.value(QStringLiteral("imap"))},
                                    {QStringLiteral("smtp"), body.value(QStringLiteral("smtp"))}});
            account.insert(QStringLiteral("mailboxes"), list);
            freeAccount = account;
            // accounts/switch looks only in accounts_, so the new mailbox has to be listed there
            // as well as in the free account.
            if (!accounts_.contains(email)) accounts_.append(email);
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        // Tested before the limit: with five mailboxes linked, adding one of them again gives 409,
        // and a new one gives 400.
        if (accounts_.contains(email)) return fakeAccRefuse(409, QStringLiteral("exists"));
        if (accounts_.size() >= 5) return fakeAccRefuse(400, QStringLiteral("limit"));
        accounts_.append(email);
        displayNames_.insert(email, QString());
        // The removable flag lets accounts/remove accept this mailbox later.
        accountInfo_.insert(email, QJsonObject{{QStringLiteral("imapHost"), body.value(QStringLiteral("imapHost")).toString()},
                                               {QStringLiteral("primary"), false},
                                               {QStringLiteral("removable"), true}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    // account/delete
    deleteRequests.append(body);
    // Blocks new sign-ins through accountsOpenRoute(), while clearing tokens_ ends the sessions
    // that exist. Both are needed to lock the client out.
    deleted_ = true;
    tokens_.clear();
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

}  // namespace quilta::test
