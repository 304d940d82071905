/*
 * Answers a mail client's HTTP API from memory. installTicketRoute() lets one server hand out
 * single-use tickets, and install() binds handle() on the mail server, where a ticket is traded
 * for a token. handle() serves the open routes, then checks the token, then tries the other routes
 * in a fixed order in which the first reply wins. The routes share the stored mails, the account
 * list and the active account, which load() or restoreState() fills. Pushes go out as server-sent
 * events on the streams clients have opened, so they reach nobody until install() has run.
 */
#include "support/fake_mail_backend.h"

#include <QtCore/QRegularExpression>

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace quilta::test {

namespace {

// Has the leading slash that a recorded path carries; handle() cuts it off, so
// "/api/mobile/v1/message/7" becomes "message/7".
const QString kMailRoot = QStringLiteral("/api/mobile/v1/");

// The client's inbox tab names and the ones the stored mails use.
QString fakeMailTab(const QString& tab) {
    // Other names pass through unchanged, so "principal" and "primary" select the same mails. An
    // empty name stays empty, which messages() takes as no filter.
    if (tab == QLatin1String("principal")) return QStringLiteral("primary");
    if (tab == QLatin1String("promocoes")) return QStringLiteral("promotions");
    if (tab == QLatin1String("atualizacoes")) return QStringLiteral("updates");
    return tab;
}

// The reverse of fakeMailTab(), used for the keys of the unread counts so that the client finds
// them under its own names.
QString fakeMailTabName(const QString& stored) {
    if (stored == QLatin1String("primary")) return QStringLiteral("principal");
    if (stored == QLatin1String("promotions")) return QStringLiteral("promocoes");
    if (stored == QLatin1String("updates")) return QStringLiteral("atualizacoes");
    return stored;
}

// Used by handle() for token refusals; the word is what tells a scripted refusal from an unknown
// token.
Reply fakeMailRefuse(const QString& word) {
    return Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), word}}, 401);
}

}  // namespace

// These defaults last until load() meets a document that has the matching key.
FakeMailBackend::FakeMailBackend() {
    brand_ = QJsonObject{{QStringLiteral("appName"), QStringLiteral("Lettra")},
                         {QStringLiteral("name"), QStringLiteral("Let")},
                         {QStringLiteral("nameAccent"), QStringLiteral("tra")},
                         {QStringLiteral("company"), QStringLiteral("VARENO")},
                         {QStringLiteral("accent"), QStringLiteral("#142a44")}};
    palette_ = QJsonArray{QStringLiteral("#d93025"), QStringLiteral("#f29900"), QStringLiteral("#188038"),
                          QStringLiteral("#1a73e8"), QStringLiteral("#9334e6")};
    // The limit does not fit a 32-bit int, hence the wide literal.
    quota_ = QJsonObject{{QStringLiteral("used"), 1288490188}, {QStringLiteral("limit"), 16106127360LL}};
}

// Builds a list row without folder or body, which the callers add. The snippet is the first 40
// characters of the subject, and mails with equal subjects share a thread key whatever their case.
QJsonObject FakeMailBackend::makeRow(qint64 uid, const QString& subject, const QString& fromName, const QString& fromAddr,
                                     const QString& date, bool unread) {
    return QJsonObject{{QStringLiteral("uid"), uid},
                       {QStringLiteral("subject"), subject},
                       {QStringLiteral("snippet"), subject.left(40)},
                       {QStringLiteral("threadKey"), subject.toLower()},
                       {QStringLiteral("fromName"), fromName},
                       {QStringLiteral("fromAddr"), fromAddr},
                       {QStringLiteral("date"), date},
                       {QStringLiteral("unread"), unread},
                       {QStringLiteral("flagged"), false},
                       {QStringLiteral("hasAttachments"), false}};
}

// Message 6 is dated 2026-03-07, is unread because 6 is even, and lands in updates because 6
// divides by 3. Days run from 1 to 28 and then repeat: message 28 falls on March 1, before message
// 1 on March 2.
void FakeMailBackend::seedSimple(const QString& email, int count) {
    QJsonArray messages;
    for (int i = 1; i <= count; ++i) {
        QJsonObject m = makeRow(i, QStringLiteral("Message %1").arg(i), QStringLiteral("Sender %1").arg(i),
                                QStringLiteral("sender%1@example.test").arg(i),
                                QStringLiteral("2026-03-%1T09:00:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0')), i % 2 == 0);
        m.insert(QStringLiteral("folder"), QStringLiteral("INBOX"));
        m.insert(QStringLiteral("tab"), i % 3 == 0 ? QStringLiteral("updates") : QStringLiteral("primary"));
        m.insert(QStringLiteral("text"), QStringLiteral("Body of message %1").arg(i));
        messages.append(m);
    }
    // Goes through load(), so any accounts and mails held before are replaced.
    load(QJsonObject{{QStringLiteral("accounts"),
                      QJsonArray{QJsonObject{{QStringLiteral("email"), email},
                                             {QStringLiteral("displayName"), QStringLiteral("Test User")},
                                             {QStringLiteral("messages"), messages}}}}});
}

void FakeMailBackend::load(const QJsonObject& doc) {
    // Each of these keys is optional and keeps its present value when absent. Accounts and mails
    // further down are replaced in every case.
    if (doc.contains(QStringLiteral("me"))) meBase_ = doc.value(QStringLiteral("me")).toObject();
    if (doc.contains(QStringLiteral("brand"))) brand_ = doc.value(QStringLiteral("brand")).toObject();
    if (doc.contains(QStringLiteral("pushEnabled"))) pushEnabled_ = doc.value(QStringLiteral("pushEnabled")).toBool();
    if (doc.contains(QStringLiteral("palette"))) palette_ = doc.value(QStringLiteral("palette")).toArray();
    if (doc.contains(QStringLiteral("quota"))) quota_ = doc.value(QStringLiteral("quota")).toObject();
    if (doc.contains(QStringLiteral("settings"))) settings_ = doc.value(QStringLiteral("settings")).toObject();
    if (doc.contains(QStringLiteral("devices"))) {
        devices.clear();
        for (const QJsonValue& d : doc.value(QStringLiteral("devices")).toArray()) devices.append(d.toObject());
    }
    // Happens even if the document names no accounts, which then leaves no mailbox and an empty
    // active address.
    accounts_.clear();
    mails_.clear();
    for (const QJsonValue& av : doc.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject a = av.toObject();
        // Lower case is the form in which the account routes look addresses up.
        const QString email = a.value(QStringLiteral("email")).toString().toLower();
        accounts_.append(email);
        displayNames_.insert(email, a.value(QStringLiteral("displayName")).toString());
        folders_.insert(email, a.value(QStringLiteral("folders")).toArray());
        for (const QJsonValue& mv : a.value(QStringLiteral("messages")).toArray()) {
            QJsonObject m = mv.toObject();
            Mail mail;
            mail.uid = m.value(QStringLiteral("uid")).toInteger();
            mail.account = email;
            mail.folder = m.value(QStringLiteral("folder")).toString(QStringLiteral("INBOX"));
            mail.tab = m.value(QStringLiteral("tab")).toString();
            // take() moves the bodies out of the row, so listings stay without them; the message
            // route puts them back for a single mail.
            mail.html = m.take(QStringLiteral("html")).toString();
            mail.text = m.take(QStringLiteral("text")).toString();
            m.remove(QStringLiteral("tab"));
            // The folder is held twice, in the mail for filtering and in the row for the client.
            // Code that moves a mail has to change both, as act() does.
            m.insert(QStringLiteral("folder"), mail.folder);
            if (mail.folder == QLatin1String("INBOX.Sent") || mail.folder == QLatin1String("INBOX.Drafts"))
                m.insert(QStringLiteral("__sent"), true);
            mail.row = m;
            mails_.append(mail);
        }
    }
    // The first account starts as the active one; value() gives an empty address when there is
    // none.
    active_ = accounts_.value(0);
    // loadLinked() may add "free" to meBase_, so it has to run after "me" has been replaced above.
    loadManaged(doc);
    loadLinked(doc);
}

// The counter goes up before use: with the prefix "a" the third ticket is "ott-a3". It works for
// one exchange, which removes it from the set.
QString FakeMailBackend::issueTicket() {
    ++ticketsIssued_;
    const QString t = QStringLiteral("ott-") + namePrefix + QString::number(ticketsIssued_);
    tickets_.insert(t);
    return t;
}

// Applies to the next `count` requests that carry a token, valid or not. Open routes and requests
// without a token do not use it up.
void FakeMailBackend::refuseNext(int count, const QString& word) {
    refuse_ = count;
    refuseWord_ = word;
}

void FakeMailBackend::installTicketRoute(FakeHttpServer& dorvex) {
    // The handler captures this object, so the backend must live as long as the server can call
    // the route.
    dorvex.on(Route::post(QStringLiteral("api/mobile/quilta_mail.php")), [this](const RecordedRequest& r) {
        if (r.json.toObject().value(QStringLiteral("action")).toString() != QLatin1String("webmail_ticket"))
            return Reply::error(400, QStringLiteral("unknown_action"));
        // An override answers without issuing a ticket, so nothing new becomes valid for the
        // exchange.
        if (ticketReplyOverride) return Reply::json(*ticketReplyOverride);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("ott"), issueTicket()}});
    });
}

// Keeps the server for later pushes and captures this object in the route, so each has to outlive
// its use by the other.
void FakeMailBackend::install(FakeHttpServer& mail) {
    server_ = &mail;
    mail.on(Route::any(QStringLiteral("api/mobile/v1/*")), [this](const RecordedRequest& r) { return handle(r); });
}

// The active account's values are written last and win over the same keys in the loaded "me"
// object.
Reply FakeMailBackend::me() const {
    QJsonObject m = meBase_;
    m.insert(QStringLiteral("email"), active_);
    m.insert(QStringLiteral("displayName"), displayNames_.value(active_));
    m.insert(QStringLiteral("accounts"), QJsonArray::fromStringList(accounts_));
    m.insert(QStringLiteral("activeAccount"), active_);
    return Reply::json(m);
}

// Lists the folders configured for the account, in their order. One without mails shows zeros, and
// one that has mails but is not configured does not appear.
QJsonArray FakeMailBackend::foldersOf(const QString& account) const {
    // The counts of each folder as its mails are now.
    QHash<QString, QPair<int, int>> c;  // unread, total
    for (const Mail& m : mails_) {
        if (m.account != account) continue;
        // Indexing creates a pair of zeros at the first mail of a folder.
        auto& e = c[m.folder];
        ++e.second;
        if (m.row.value(QStringLiteral("unread")).toBool()) ++e.first;
    }
    QJsonArray out;
    for (const QJsonValue& v : folders_.value(account)) {
        QJsonObject f = v.toObject();
        const auto e = c.value(f.value(QStringLiteral("path")).toString());
        f.insert(QStringLiteral("count"), e.second);
        f.insert(QStringLiteral("unread"), e.first);
        out.append(f);
    }
    return out;
}

QJsonObject FakeMailBackend::quotaNow() const {
    // One account of the storage: the plan's figures when the mailbox has a plan.
    const QJsonObject plan = saasMe ? saasMe->value(QStringLiteral("quota")).toObject() : QJsonObject();
    // Both figures must be present; a plan with just one of them is ignored, so that used and
    // limit never come from different sources.
    if (!plan.contains(QStringLiteral("used")) || !plan.contains(QStringLiteral("limit"))) return quota_;
    // Starting from the stored quota keeps its other keys, including a level or percentage that
    // the plan does not give.
    QJsonObject q = quota_;
    for (const char* key : {"used", "limit", "level", "pct"})
        if (plan.contains(QLatin1String(key))) q.insert(QLatin1String(key), plan.value(QLatin1String(key)));
    return q;
}

// Unlike foldersOf(), this is built from the mails alone, so a folder without mails is missing
// instead of zero.
QJsonObject FakeMailBackend::counts() const {
    QHash<QString, QPair<int, int>> c;  // unread, total
    for (const Mail& m : mails_) {
        if (m.account != active_) continue;
        auto& e = c[m.folder];
        ++e.second;
        if (m.row.value(QStringLiteral("unread")).toBool()) ++e.first;
    }
    QJsonObject out;
    for (auto it = c.begin(); it != c.end(); ++it)
        out.insert(it.key(), QJsonObject{{QStringLiteral("unread"), it->first}, {QStringLiteral("total"), it->second}});
    return out;
}

Reply FakeMailBackend::messages(const RecordedRequest& r) const {
    const QString folder = r.queryValue(QStringLiteral("folder")).isEmpty() ? QStringLiteral("INBOX") : r.queryValue(QStringLiteral("folder"));
    const QString tab = fakeMailTab(r.queryValue(QStringLiteral("tab")));
    // A missing, non-numeric or negative page reads as page 1; a size that is not positive becomes
    // 50.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int size = std::max(1, r.queryValue(QStringLiteral("size")).toInt() > 0 ? r.queryValue(QStringLiteral("size")).toInt() : 50);
    QList<Mail> matching;
    QJsonObject tabCounts;
    int folderTotal = 0;
    for (const Mail& m : mails_) {
        if (m.account != active_ || m.folder != folder) continue;
        // Counted before the tab filter, while "total" is counted after it. With six mails from
        // seedSimple() and the tab "atualizacoes", folderTotal is 6 and total is 2.
        ++folderTotal;
        // Also ahead of the tab filter, so the client gets the unread count of each tab whichever
        // one it asked for. Tabs with nothing unread have no key.
        if (folder == QLatin1String("INBOX") && !m.tab.isEmpty() && m.row.value(QStringLiteral("unread")).toBool())
            tabCounts.insert(fakeMailTabName(m.tab), tabCounts.value(fakeMailTabName(m.tab)).toInt() + 1);
        if (!tab.isEmpty() && folder == QLatin1String("INBOX") && m.tab != tab) continue;
        matching.append(m);
    }
    // Newest first. Dates are compared as text, which gives time order only while they share one
    // ISO form and time zone. Mails with equal dates come in no guaranteed order.
    std::sort(matching.begin(), matching.end(), [](const Mail& a, const Mail& b) {
        return a.row.value(QStringLiteral("date")).toString() > b.row.value(QStringLiteral("date")).toString();
    });
    QJsonArray rows;
    // With 120 matches and size 50, page 3 covers indexes 100 to 119. Page 4 would start at 150,
    // so the loop does not run and the page is empty.
    for (int i = (page - 1) * size; i < std::min<int>(int(matching.size()), page * size); ++i) rows.append(matching.at(i).row);
    QJsonObject out{{QStringLiteral("messages"), rows},
                    {QStringLiteral("total"), int(matching.size())},
                    {QStringLiteral("page"), page},
                    {QStringLiteral("size"), size},
                    {QStringLiteral("folderTotal"), folderTotal}};
    if (folder == QLatin1String("INBOX")) out.insert(QStringLiteral("counts"), tabCounts);
    return Reply::json(out);
}

// The order of the blocks is part of the behaviour: a route placed earlier hides a later one for
// the same path.
Reply FakeMailBackend::handle(const RecordedRequest& r) {
    QString path = r.path;
    if (path.startsWith(kMailRoot)) path = path.mid(kMailRoot.size());
    const bool isGet = r.method == "GET";
    const QJsonObject body = r.json.toObject();

    // Open routes.
    if (path == QLatin1String("meta") && isGet)
        return Reply::json(QJsonObject{{QStringLiteral("brand"), brand_}, {QStringLiteral("pushEnabled"), pushEnabled_}});
    // Has to precede the exchange below, so that a deleted account is refused with its ticket
    // still unused.
    if (std::optional<Reply> open = accountsOpenRoute(r, path)) return *open;
    if (path == QLatin1String("auth/sso/exchange") && !isGet) {
        // Counts every attempt that gets this far, including overridden and failed ones, and the
        // device id is noted for each.
        ++exchanges_;
        deviceIds_.append(body.value(QStringLiteral("deviceId")).toString());
        if (exchangeReplyOverride) return Reply::json(*exchangeReplyOverride);
        const QString ott = body.value(QStringLiteral("ott")).toString();
        // remove() reports whether the ticket was in the set, so check and use are one step. A
        // second exchange with the same ticket gets 401.
        if (!tickets_.remove(ott)) return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_code")}}, 401);
        const QByteArray token = "mt-" + namePrefix.toUtf8() + QByteArray::number(nextToken_++);
        tokens_.insert(token);
        // Without this record the token would work, but auth/devices could not show the client its
        // own session.
        noteSession(token, body);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("token"), QString::fromLatin1(token)}});
    }

    // Everything else needs the token.
    const QByteArray token = r.bearerToken();
    // Tested before the token is looked up. A refused request leaves the token in place, so the
    // client can succeed with it once the count is used up.
    if (!token.isEmpty() && refuse_ > 0) {
        --refuse_;
        return fakeMailRefuse(refuseWord_);
    }
    if (token.isEmpty() || !tokens_.contains(token)) return fakeMailRefuse(QStringLiteral("unauthorized"));
    if (std::optional<Reply> linked = accountsRoute(r, path)) return *linked;
    if (std::optional<Reply> answered = readerRoute(r, path)) return *answered;

    if (path == QLatin1String("stream") && isGet) {
        // Runs before the reply exists, so a push made here cannot reach this stream yet. A script
        // set here through scriptStreamChunks() is still picked up below.
        if (onStreamOpened) onStreamOpened();
        if (nextStream_) {
            // Copied out before the reset, so the script serves one request and the next gets an
            // ordinary open stream.
            Reply s = *nextStream_;
            nextStream_.reset();
            return s;
        }
        // Not marked as finished, so the body stays open and later pushes can be written to it.
        return Reply::stream();
    }
    if (path == QLatin1String("free/profile") || path.startsWith(QLatin1String("free/profile/"))) {
        const std::optional<Reply> answer = profile.handle(r, path);
        // Without an answer from the profile the request goes on through the routes below.
        if (answer) return *answer;
    }
    if (std::optional<Reply> settingsReply = settingsRoute(r, path)) return *settingsReply;
    if (std::optional<Reply> accountReply = accountRoute(r, path, token)) return *accountReply;
    if (path == QLatin1String("me")) return me();
    if (path == QLatin1String("auth/logout")) {
        // Only this token ends; other signed-in sessions continue.
        tokens_.remove(token);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (path == QLatin1String("messages")) return messages(r);
    if (path == QLatin1String("counts")) return Reply::json(QJsonObject{{QStringLiteral("counts"), counts()}});
    if (std::optional<Reply> managed = manageRoute(r, path)) return *managed;
    if (path == QLatin1String("folders"))
        return Reply::json(QJsonObject{{QStringLiteral("tags"), foldersOf(active_)}, {QStringLiteral("palette"), palette_}});
    if (path == QLatin1String("quota")) return Reply::json(QJsonObject{{QStringLiteral("quota"), quotaNow()}});
    if (path == QLatin1String("avatar") || path == QLatin1String("avatar/by-email")) {
        // Requests that end in 404 for want of a picture count as well.
        ++avatarRequests_;
        if (avatarPng.isEmpty()) return Reply::error(404, QStringLiteral("not_found"));
        return Reply::text(avatarPng, "image/png");
    }
    if (path == QLatin1String("action") || path == QLatin1String("action/bulk")) {
        // "action" takes the single uid plus any listed in "uids", while "action/bulk" reads just
        // the list.
        QList<qint64> uids;
        if (path == QLatin1String("action")) uids.append(body.value(QStringLiteral("uid")).toInteger());
        for (const QJsonValue& v : body.value(QStringLiteral("uids")).toArray()) uids.append(v.toInteger());
        return act(body.value(QStringLiteral("op")).toString(), uids, body.value(QStringLiteral("folder")).toString(),
                   body.value(QStringLiteral("dest")).toString());
    }
    if (path == QLatin1String("settings")) {
        // Merges by key: settings the request does not name keep their value. The reply then
        // returns the whole set.
        if (!isGet)
            for (auto it = body.begin(); it != body.end(); ++it) settings_.insert(it.key(), it.value());
        QJsonObject s = settings_;
        // Added to the copy, so the address never becomes a stored setting.
        s.insert(QStringLiteral("email"), active_);
        return Reply::json(s);
    }
    if (path.startsWith(QLatin1String("attachment/")) && isGet) {
        const QStringList parts = path.split(QLatin1Char('/'));
        // Scans and file contents share this key: "attachment/7" with part=2 looks up "7|2".
        const QString key = parts.value(1) + QLatin1Char('|') + r.queryValue(QStringLiteral("part"));
        // The JSON type of the entry picks the scan answer: a number is an error status, a string
        // gives a reply without a scan result, and anything else is sent as the result. Without an
        // entry the status is "safe".
        const QJsonValue verdict = scans.value(key, QJsonObject{{QStringLiteral("status"), QStringLiteral("safe")},
                                                               {QStringLiteral("engine"), QStringLiteral("clamav+rules")}});
        if (parts.size() == 3 && parts.at(2) == QLatin1String("scan")) {
            if (verdict.isDouble()) return Reply::error(verdict.toInt(), QStringLiteral("scan_failed"));
            if (verdict.isString()) return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("scan"), verdict}});
        }
        if (parts.size() == 2) {
            // A download marked as danger needs ack=1. Number and string entries have no status,
            // so they do not block the download.
            if (verdict.toObject().value(QStringLiteral("status")) == QLatin1String("danger") &&
                r.queryValue(QStringLiteral("ack")) != QLatin1String("1"))
                return Reply::error(403, QStringLiteral("scan_ack_required"));
            // Contents that were not set still differ by part: part 2 yields "bytes of 2".
            const QByteArray bytes = attachmentBytes.value(key, "bytes of " + r.queryValue(QStringLiteral("part")).toUtf8());
            return Reply::text(bytes, "application/octet-stream");
        }
    }
    if (path.startsWith(QLatin1String("message/"))) {
        // 8 is the length of "message/". Text that is not a number reads as uid 0.
        const qint64 uid = path.mid(8).toLongLong();
        const QString folder = r.queryValue(QStringLiteral("folder"));
        for (Mail& m : mails_) {
            // Without a folder the first mail of the active account with this uid is taken.
            if (m.account != active_ || m.uid != uid || (!folder.isEmpty() && m.folder != folder)) continue;
            // Fetching a mail's body marks it read, as an IMAP server does.
            m.row.insert(QStringLiteral("unread"), false);
            // Works on a copy, so the bodies do not end up in the stored row and its listings.
            QJsonObject o = m.row;
            o.insert(QStringLiteral("html"), m.html);
            o.insert(QStringLiteral("text"), m.text);
            // A stored mail may name its own recipients (to, cc, replyTo, allRecipients).
            if (!o.contains(QStringLiteral("to"))) o.insert(QStringLiteral("to"), active_);
            Reply reply = Reply::json(o);
            // Delays only the reply; the mail already counts as read.
            if (messageDelayMs.contains(uid)) reply.after(messageDelayMs.value(uid));
            return reply;
        }
        return Reply::error(404, QStringLiteral("not_found"));
    }
    if (path == QLatin1String("ai") && !isGet) {
        ++aiRequests_;
        const QString target = body.value(QStringLiteral("target")).toString();
        const QString thread = body.value(QStringLiteral("thread")).toString();
        // With the target "en" and a thread starting "Hi" on its first line, the text is "[en]
        // Hi". The action stands in when there is no target.
        const QString label = target.isEmpty() ? body.value(QStringLiteral("action")).toString() : target;
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("text"), QStringLiteral("[%1] %2").arg(label, thread.section(QLatin1Char('\n'), 0, 0))},
                                       {QStringLiteral("engine"), QStringLiteral("fake-ai")}});
    }
    if (path == QLatin1String("thread")) {
        // The conversation: every mail of the mailbox whose subject, without reply and forward
        // prefixes, is the same (trash and spam only when asked for), newest first.
        static const QRegularExpression prefixes(QStringLiteral("^((re|res|fwd|fw|enc)\\s*:\\s*)+"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Takes the subject by value because remove() changes it. Stacked prefixes go in one
        // match: "Re: Fwd: Lunch" becomes "lunch".
        auto base = [](QString s) { return s.remove(prefixes).trimmed().toLower(); };
        const QString q = base(r.queryValue(QStringLiteral("subject")));
        const QString folder = r.queryValue(QStringLiteral("folder"));
        QList<QJsonObject> found;
        for (const Mail& m : mails_) {
            if (m.account != active_) continue;
            // Trash and spam count only if the request names that very folder; mails from all
            // other folders join regardless of it.
            if ((m.folder == QLatin1String("INBOX.Trash") || m.folder == QLatin1String("INBOX.spam")) && m.folder != folder) continue;
            if (base(m.row.value(QStringLiteral("subject")).toString()) == q) found.append(m.row);
        }
        std::sort(found.begin(), found.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(QStringLiteral("date")).toString() > b.value(QStringLiteral("date")).toString();
        });
        QJsonArray rows;
        for (const QJsonObject& o : found) rows.append(o);
        return Reply::json(QJsonObject{{QStringLiteral("messages"), rows}});
    }
    if (path == QLatin1String("search")) {
        const QString q = r.queryValue(QStringLiteral("q"));
        const QString folder = r.queryValue(QStringLiteral("folder"));
        QJsonArray rows;
        for (const Mail& m : mails_) {
            if (m.account != active_ || (!folder.isEmpty() && m.folder != folder)) continue;
            // Looks at subjects alone and ignores case. An empty query matches every mail, and
            // results keep the stored order.
            if (m.row.value(QStringLiteral("subject")).toString().contains(q, Qt::CaseInsensitive)) rows.append(m.row);
        }
        return Reply::json(QJsonObject{{QStringLiteral("messages"), rows}});
    }
    if (path == QLatin1String("accounts/switch")) {
        const QString email = body.value(QStringLiteral("email")).toString().toLower();
        if (!accounts_.contains(email)) return Reply::error(400, QStringLiteral("invalid"));
        active_ = email;
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    // Each of these returns nullopt for what it does not serve, so the 404 is reached only after
    // all have passed.
    if (std::optional<Reply> calendar = calendarRoute(r, path)) return *calendar;
    if (std::optional<Reply> chat = chatRoute(r, path)) return *chat;
    if (std::optional<Reply> contactsReply = contactsRoute(r, path)) return *contactsReply;
    if (std::optional<Reply> composed = composeRoute(r, path)) return *composed;
    if (std::optional<Reply> storage = storageRoute(r, path)) return *storage;
    return Reply::error(404, QStringLiteral("not_found"));
}

Reply FakeMailBackend::act(const QString& op, const QList<qint64>& uids, const QString& folder, const QString& dest) {
    // Fails before any mail is touched, so a client that retries finds the mailbox as it was.
    if (failActions_ > 0) {
        --failActions_;
        return Reply::error(failStatus_, QStringLiteral("action_failed"));
    }
    static const QHash<QString, QString> moves{{QStringLiteral("archive"), QStringLiteral("INBOX.Archive")},
                                               {QStringLiteral("spam"), QStringLiteral("INBOX.spam")},
                                               {QStringLiteral("trash"), QStringLiteral("INBOX.Trash")}};
    int changed = 0;
    // Walks backwards because removeAt() shifts the mails behind the removed one, and those have
    // been visited already.
    for (qsizetype i = mails_.size() - 1; i >= 0; --i) {
        Mail& m = mails_[i];
        if (m.account != active_ || !uids.contains(m.uid) || (!folder.isEmpty() && m.folder != folder)) continue;
        // Counts each mail that matched, even if it already had the requested state.
        ++changed;
        if (op == QLatin1String("read") || op == QLatin1String("unread")) {
            m.row.insert(QStringLiteral("unread"), op == QLatin1String("unread"));
        } else if (op == QLatin1String("star") || op == QLatin1String("unstar")) {
            m.row.insert(QStringLiteral("flagged"), op == QLatin1String("star"));
        } else if (op == QLatin1String("move")) {
            // Op and dest are the same for all mails, so this error and "bad_op" come at the first
            // match, before any change. With no match the reply is ok with 0 changed.
            if (dest.isEmpty()) return Reply::error(400, QStringLiteral("missing_dest"));
            m.folder = dest == QLatin1String("__archive") ? QStringLiteral("INBOX.Archive") : dest;
            m.row.insert(QStringLiteral("folder"), m.folder);
        } else if (moves.contains(op)) {
            // Trashing a mail that is already in the trash deletes it for good; it has been
            // counted as changed above.
            if (op == QLatin1String("trash") && m.folder == QLatin1String("INBOX.Trash")) {
                mails_.removeAt(i);
                continue;
            }
            // Mail and row change together, or listings would filter by one folder and show
            // another.
            m.folder = moves.value(op);
            m.row.insert(QStringLiteral("folder"), m.folder);
        } else {
            return Reply::error(400, QStringLiteral("bad_op"));
        }
    }
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("changed"), changed}});
}

// Looks only in the active account; for another account's mail or an unknown uid the object is
// empty.
QJsonObject FakeMailBackend::rowOf(qint64 uid) const {
    for (const Mail& m : mails_)
        if (m.account == active_ && m.uid == uid) return m.row;
    return {};
}

QString FakeMailBackend::folderOf(qint64 uid) const {
    for (const Mail& m : mails_)
        if (m.account == active_ && m.uid == uid) return m.folder;
    return {};
}

// Puts an unread mail in the active account's inbox. The subject doubles as the body, and the UTC
// date has the form of the seeded dates, so the two sort together.
QJsonObject FakeMailBackend::deliver(const QString& subject, const QString& fromName, const QString& fromAddr, const QString& tab) {
    Mail mail;
    mail.uid = ++nextUid_;
    mail.account = active_;
    mail.folder = QStringLiteral("INBOX");
    mail.tab = tab;
    mail.text = subject;
    QJsonObject row = makeRow(mail.uid, subject, fromName, fromAddr,
                              QDateTime::currentDateTimeUtc().toString(Qt::ISODate), true);
    row.insert(QStringLiteral("folder"), mail.folder);
    mail.row = row;
    // Stored before the push, so a client that reacts to the event finds the mail.
    mails_.append(mail);
    pushNew({row});
    return row;
}

// Announces rows without storing them and returns the number of streams written to. The unread
// count is left out of the event when not given.
int FakeMailBackend::pushNew(const QList<QJsonObject>& rows, std::optional<int> inboxUnread) {
    QJsonArray list;
    for (const QJsonObject& o : rows) list.append(o);
    QJsonObject data{{QStringLiteral("messages"), list}};
    if (inboxUnread) data.insert(QStringLiteral("inboxUnread"), *inboxUnread);
    // Compact JSON has no line breaks. That matters because in an event stream a newline ends the
    // data line and an empty line ends the event.
    return pushRaw("event: new\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n");
}

int FakeMailBackend::pushSync() { return pushRaw("event: sync\ndata: {}\n\n"); }

int FakeMailBackend::pushRaw(const QByteArray& bytes) {
    if (!server_) return 0;
    // Reaches every open stream that matches the route, whoever signed it in; the loop below
    // narrows this to the tokens this backend holds.
    if (!ownStreamsOnly) return server_->pushToStreams(streamRoute(), bytes);
    int n = 0;
    // A stream whose token was removed by logout or revoke is skipped, and one that has closed is
    // not counted.
    for (HttpStream* s : server_->openStreams(streamRoute()))
        if (tokens_.contains(s->request().bearerToken()) && s->write(bytes)) ++n;
    return n;
}

void FakeMailBackend::scriptStreamChunks(const QByteArray& body, int chunkSize, int firstAfterMs) {
    Reply s = Reply::stream();
    // A body of 10 bytes in chunks of 4 goes out as 4, 4 and 2, and only the first waits. Pieces
    // may split an event anywhere. The chunk size must be positive, or the loop never advances.
    for (int i = 0; i < body.size(); i += chunkSize) s.chunk(body.mid(i, chunkSize), i == 0 ? firstAfterMs : 0);
    // Ends the body after the last chunk, so the client sees the stream finish instead of staying
    // open.
    s.finished();
    nextStream_ = s;
}

// Gives an HTML page where the client expects JSON. The two optional headers are sent only on
// request, so a test can vary what marks the page as coming from a proxy.
Reply FakeMailBackend::proxyPage(int status, const QByteArray& ray, bool mitigated) {
    Reply r = Reply::text("<!DOCTYPE html><html><head><title>Just a moment...</title></head><body>Checking</body></html>",
                          "text/html; charset=UTF-8", status);
    r.withHeader("Server", "cloudflare");
    if (!ray.isEmpty()) r.withHeader("cf-ray", ray);
    if (mitigated) r.withHeader("cf-mitigated", "challenge");
    return r;
}

}  // namespace quilta::test

namespace quilta::test {

// Writes the state that restoreState() reads back under the same keys, so a key has to change in
// both.
QJsonObject FakeMailBackend::stateJson() const {
    QJsonArray mails;
    for (const Mail& m : mails_)
        mails.append(QJsonObject{{QStringLiteral("uid"), m.uid},   {QStringLiteral("account"), m.account},
                                 {QStringLiteral("folder"), m.folder}, {QStringLiteral("tab"), m.tab},
                                 {QStringLiteral("row"), m.row},       {QStringLiteral("html"), m.html},
                                 {QStringLiteral("text"), m.text}});
    QJsonObject names;
    for (auto it = displayNames_.constBegin(); it != displayNames_.constEnd(); ++it) names.insert(it.key(), it.value());
    QJsonObject folders;
    for (auto it = folders_.constBegin(); it != folders_.constEnd(); ++it) folders.insert(it.key(), it.value());
    QJsonArray book;
    for (const QJsonObject& c : contacts) book.append(c);
    QJsonArray scheduled;
    for (const QJsonObject& s : scheduledMails) scheduled.append(s);
    QJsonObject sessions;
    // Runs over the valid tokens, so records of ended sessions are dropped. A token without a
    // record gets an empty object.
    for (const QByteArray& t : tokens_) sessions.insert(QString::fromLatin1(t), sessions_.value(t));
    return QJsonObject{{QStringLiteral("accounts"), QJsonArray::fromStringList(accounts_)},
                       {QStringLiteral("display_names"), names},
                       {QStringLiteral("active"), active_},
                       {QStringLiteral("folders"), folders},
                       {QStringLiteral("mails"), mails},
                       {QStringLiteral("settings"), settings_},
                       {QStringLiteral("contacts"), book},
                       {QStringLiteral("calendar_events"), calendarEvents},
                       {QStringLiteral("scheduled"), scheduled},
                       {QStringLiteral("tokens"), sessions},
                       {QStringLiteral("next_uid"), nextUid_},
                       {QStringLiteral("next_token"), nextToken_},
                       {QStringLiteral("next_event"), nextEventId_}};
}

// Returns false if the mails or accounts are not arrays or a mail is incomplete. Other missing
// keys are tolerated.
bool FakeMailBackend::restoreState(const QJsonObject& state) {
    if (!state.value(QStringLiteral("mails")).isArray() || !state.value(QStringLiteral("accounts")).isArray()) return false;
    // Collected in a local list first, so a bad entry ends the restore before any member has
    // changed.
    QList<Mail> mails;
    for (const QJsonValue& v : state.value(QStringLiteral("mails")).toArray()) {
        const QJsonObject o = v.toObject();
        Mail m;
        m.uid = o.value(QStringLiteral("uid")).toInteger();
        m.account = o.value(QStringLiteral("account")).toString();
        m.folder = o.value(QStringLiteral("folder")).toString();
        m.tab = o.value(QStringLiteral("tab")).toString();
        m.row = o.value(QStringLiteral("row")).toObject();
        m.html = o.value(QStringLiteral("html")).toString();
        m.text = o.value(QStringLiteral("text")).toString();
        // A missing uid reads as 0, so this also catches entries without one.
        if (m.uid == 0 || m.account.isEmpty() || m.folder.isEmpty()) return false;
        mails.append(m);
    }
    mails_ = mails;
    accounts_.clear();
    for (const QJsonValue& v : state.value(QStringLiteral("accounts")).toArray()) accounts_.append(v.toString());
    const QJsonObject names = state.value(QStringLiteral("display_names")).toObject();
    // Adds to the names already held, while the folder lists below are cleared first.
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) displayNames_.insert(it.key(), it.value().toString());
    const QJsonObject folders = state.value(QStringLiteral("folders")).toObject();
    folders_.clear();
    for (auto it = folders.constBegin(); it != folders.constEnd(); ++it) folders_.insert(it.key(), it.value().toArray());
    // Falls back to the first restored account, so accounts_ must be filled before this.
    active_ = state.value(QStringLiteral("active")).toString(accounts_.value(0));
    settings_ = state.value(QStringLiteral("settings")).toObject();
    contacts.clear();
    for (const QJsonValue& v : state.value(QStringLiteral("contacts")).toArray()) contacts.append(v.toObject());
    calendarEvents = state.value(QStringLiteral("calendar_events")).toArray();
    scheduledMails.clear();
    for (const QJsonValue& v : state.value(QStringLiteral("scheduled")).toArray()) scheduledMails.append(v.toObject());
    const QJsonObject sessions = state.value(QStringLiteral("tokens")).toObject();
    for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
        const QByteArray token = it.key().toLatin1();
        // Restored tokens join the present ones, so clients signed in before the restore stay
        // signed in.
        tokens_.insert(token);
        // An empty record came from a token without a session and must not overwrite one held
        // here.
        if (!it.value().toObject().isEmpty()) sessions_.insert(token, it.value().toObject());
    }
    // Counters never go back: with 12 here and 9 in the state it stays 12. Otherwise new mails,
    // tokens or events could repeat numbers already given out.
    nextUid_ = std::max(nextUid_, state.value(QStringLiteral("next_uid")).toInteger());
    nextToken_ = std::max(nextToken_, state.value(QStringLiteral("next_token")).toInt());
    nextEventId_ = std::max(nextEventId_, state.value(QStringLiteral("next_event")).toInt());
    return true;
}

}  // namespace quilta::test
