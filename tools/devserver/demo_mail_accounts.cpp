// The demo user's linked mailboxes and, behind --mail-free (or QUILTA_DEMO_MAIL_FREE=1), the
// free-account mode with two external mailboxes; and the public account-deletion page of the
// business server. No real mail server is ever contacted: the fake mail server answers linking
// itself (the mailbox password it accepts is "quilta-demo").
#include "demo_mail.h"

#include <QtCore/QDateTime>

namespace quilta::devserver {

namespace {
QJsonObject demoAccServer(const QString& host, int port, const QString& security) {
    return QJsonObject{{QStringLiteral("host"), host}, {QStringLiteral("port"), port}, {QStringLiteral("security"), security}};
}
}  // namespace

// Only the exact value "1" turns the mode on; an unset variable, "true" or "yes" leaves it off. It
// is read again at each call.
bool demoMailFree() { return qEnvironmentVariable("QUILTA_DEMO_MAIL_FREE") == QLatin1String("1"); }

// Adds sign-in details to the first account and a host to the second, appends the sales mailbox
// and, when `free` is set, cuts the list down to one external mailbox. It works on a copy of the
// account list, which the last line writes back, and tolerates a document with no accounts or just
// one.
void shapeDemoAccounts(QJsonObject& doc, bool free) {
    QJsonArray accounts = doc.value(QStringLiteral("accounts")).toArray();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!accounts.isEmpty()) {
        QJsonObject first = accounts.at(0).toObject();
        // Times are in milliseconds, so this is one hour before the start of the run, which keeps
        // the entry recent whenever the demo is started.
        first.insert(QStringLiteral("lastLogin"), now - 3600 * 1000);
        first.insert(QStringLiteral("lastIp"), QStringLiteral("203.0.113.24"));
        accounts.replace(0, first);
    }
    if (accounts.size() > 1) {
        QJsonObject second = accounts.at(1).toObject();
        second.insert(QStringLiteral("imapHost"), QStringLiteral("mail.quilta.test"));
        accounts.replace(1, second);
    }
    QJsonArray sales;
    const QList<std::pair<const char*, const char*>> mails{{"Quote request: 40 pallets", "Akira Sato"},
                                                           {"Invoice 2026-118 paid", "Maria Santos"},
                                                           {"Trade fair stand confirmed", "Wei Zhang"}};
    // The rows get uids 7000 to 7002 and dates 5, 10 and 15 hours back, so they stand newest
    // first, and only the newest is unread.
    for (int i = 0; i < mails.size(); ++i) {
        const QString subject = QString::fromUtf8(mails.at(i).first);
        const QString from = QString::fromUtf8(mails.at(i).second);
        const QString fromAddr = QString(from).toLower().replace(QLatin1Char(' '), QLatin1Char('.')) + QStringLiteral("@harbourline.example");
        const QString text = subject + QStringLiteral("\n\n") + from;
        sales.append(QJsonObject{{QStringLiteral("uid"), 7000 + i},
                                 {QStringLiteral("folder"), QStringLiteral("INBOX")},
                                 {QStringLiteral("tab"), QStringLiteral("primary")},
                                 {QStringLiteral("subject"), subject},
                                 {QStringLiteral("snippet"), subject},
                                 {QStringLiteral("fromName"), from},
                                 {QStringLiteral("fromAddr"), fromAddr},
                                 {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(now - (i + 1) * 5 * 3600 * 1000LL).toUTC().toString(Qt::ISODate)},
                                 {QStringLiteral("unread"), i == 0},
                                 {QStringLiteral("text"), text}});
    }
    accounts.append(QJsonObject{{QStringLiteral("email"), QStringLiteral("sales@quilta.test")},
                                {QStringLiteral("displayName"), QStringLiteral("Sales desk")},
                                {QStringLiteral("imapHost"), QStringLiteral("mail.quilta.test")},
                                {QStringLiteral("messages"), sales}});
    // The sales mailbox was appended just above, so the list has at least one entry here and at(0)
    // is valid even for an empty document.
    if (free) {
        // The free account reads the demo mailbox through an external one at "its provider".
        QJsonObject first = accounts.at(0).toObject();
        // This address has to be the same as the one in the "mailboxes" entry below, since it is
        // what the two have in common.
        first.insert(QStringLiteral("email"), QStringLiteral("demo.user@gmail.com"));
        // The list is replaced, not extended: the other linked mailboxes, the sales desk included,
        // are gone in this mode.
        accounts = QJsonArray{first};
        // Here the account's own address and the mailbox it reads are two different things. Ports
        // 993 and 465 are the standard ones for IMAP and mail submission with TLS from the first
        // byte, hence "ssl" for both.
        doc.insert(QStringLiteral("free"),
                   QJsonObject{{QStringLiteral("email"), QStringLiteral("demo@quilta.test")},
                               {QStringLiteral("mailboxes"),
                                QJsonArray{QJsonObject{{QStringLiteral("email"), QStringLiteral("demo.user@gmail.com")},
                                                       {QStringLiteral("primary"), true},
                                                       {QStringLiteral("imap"), demoAccServer(QStringLiteral("imap.gmail.com"), 993, QStringLiteral("ssl"))},
                                                       {QStringLiteral("smtp"), demoAccServer(QStringLiteral("smtp.gmail.com"), 465, QStringLiteral("ssl"))}}}}});
    }
    doc.insert(QStringLiteral("accounts"), accounts);
}

// Serves a fixed page in place of the real form. Its button is disabled and has no script behind
// it, so pressing it deletes nothing and sends nothing.
void installDemoDeletionPage(quilta::test::FakeServers& servers) {
    const QString html = QStringLiteral(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Delete your mail account</title>"
        "<style>body{font:15px/1.5 sans-serif;margin:48px auto;max-width:560px;color:#202124}h1{font-size:22px}"
        "input,textarea{width:100%;padding:8px;margin:6px 0 14px;box-sizing:border-box}</style></head><body>"
        "<h1>Delete your mail account</h1><p>Sign in with your mail address to ask for the deletion of your account. "
        "A free account is removed with what it stores; a company mailbox is closed by your organisation.</p>"
        "<form><label>Mail address<input type=\"email\"></label><label>Reason (optional)<textarea rows=\"3\"></textarea></label>"
        "<button type=\"button\" disabled>Continue</button></form><p><small>Demo server page</small></p></body></html>");
    // The text is encoded as UTF-8 to match the charset named both in this header and in the
    // page's meta tag; the three have to change together.
    servers.dorvex().on(quilta::test::Route::get(QStringLiteral("modules/email/excluir-conta.php")),
                        quilta::test::Reply::text(html.toUtf8(), "text/html; charset=utf-8"));
}

}  // namespace quilta::devserver
