// The demo mailbox's assistant, a small script over the demo inbox: "find …" lists matching
// mails, "reply …" drafts an answer to the newest mail, "spam" and "delete" propose an action,
// "bug" files a problem report, and "summary" answers through a job that stays pending for a
// few polls, as a slow model would.
#include "demo_mail.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <memory>

namespace quilta::devserver {

namespace {

using quilta::test::FakeMailBackend;

// This matches plain substrings and respects case, so the words given must be lower case and the
// caller has to lower the text first. That lets stems work: "summar" hits both "summary" and
// "summarise".
bool demoAsstHas(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w))) return true;
    return false;
}

// Keys the row lacks are skipped, so they stay absent from the result instead of turning into
// null.
QJsonObject demoAsstResult(const FakeMailBackend::Mail& m) {
    QJsonObject r;
    for (const char* key : {"uid", "subject", "snippet", "threadKey", "fromName", "fromAddr", "date", "unread", "hasAttachments"})
        if (m.row.contains(QLatin1String(key))) r.insert(QLatin1String(key), m.row.value(QLatin1String(key)));
    // insert replaces an existing value, so the mail's own uid wins over one copied from the row.
    // It has to stay after the loop.
    r.insert(QStringLiteral("uid"), m.uid);
    r.insert(QStringLiteral("folder"), m.folder);
    return r;
}

QList<FakeMailBackend::Mail> demoAsstNewestFirst(const FakeMailBackend& backend) {
    QList<FakeMailBackend::Mail> inbox = backend.mailsIn(QStringLiteral("INBOX"));
    // Dates are compared as text, which gives time order only while the rows share one
    // fixed-width, year-first format. A mail without a date sorts last, and equal dates come in no
    // fixed order.
    std::sort(inbox.begin(), inbox.end(), [](const FakeMailBackend::Mail& a, const FakeMailBackend::Mail& b) {
        return a.row.value(QStringLiteral("date")).toString() > b.row.value(QStringLiteral("date")).toString();
    });
    return inbox;
}

QJsonObject demoAsstFind(const FakeMailBackend& backend, const QString& said) {
    // The lazy prefix drops everything up to and including the first verb. "please show me the
    // mails from maria" becomes "me the mails from maria", and the filler pattern then leaves
    // "maria".
    static const QRegularExpression verb(QStringLiteral("^.*?\\b(find|search|show|look for|procure|busque|buscar|encontre)\\b\\s*"));
    static const QRegularExpression filler(QStringLiteral("\\b(me|my|the|mails?|emails?|messages?|from|about|de|do|da|os|as|e-?mails?)\\b"));
    QString q = said;
    q.remove(verb);
    q.remove(filler);
    // "@" and "." count as parts of a word, so an address typed in full stays one search term.
    const QStringList words = q.split(QRegularExpression(QStringLiteral("[^\\w@.]+")), Qt::SkipEmptyParts);
    QJsonArray results;
    for (const FakeMailBackend::Mail& m : demoAsstNewestFirst(backend)) {
        // The text is lowered because the search words are, and the spaces keep the end of one
        // field from forming a match with the start of the next.
        const QString hay = (m.row.value(QStringLiteral("subject")).toString() + QLatin1Char(' ') +
                             m.row.value(QStringLiteral("fromName")).toString() + QLatin1Char(' ') +
                             m.row.value(QStringLiteral("fromAddr")).toString() + QLatin1Char(' ') +
                             m.row.value(QStringLiteral("snippet")).toString()).toLower();
        // Every word must occur somewhere in the mail. Starting from false without words makes a
        // bare "find" match nothing instead of the whole inbox.
        bool all = !words.isEmpty();
        for (const QString& w : words) all = all && hay.contains(w);
        if (all) results.append(demoAsstResult(m));
        if (results.size() == 6) break;
    }
    const QString reply = results.isEmpty() ? QStringLiteral("I looked through your inbox for \"%1\" but found nothing.").arg(words.join(QLatin1Char(' ')))
                                            : QStringLiteral("Here is what I found for \"%1\":").arg(words.join(QLatin1Char(' ')));
    return QJsonObject{{QStringLiteral("reply"), reply}, {QStringLiteral("results"), results}};
}

// The tests run from the top and the first hit wins: "delete the spam" proposes the spam action,
// because that test comes before delete. Nothing in the mailbox changes here; actions, drafts and
// bug reports are just extra keys beside "reply".
QJsonObject demoAsstAnswer(const FakeMailBackend& backend, const QJsonArray& messages) {
    QString said;
    // There is no break, so the last user message wins. Without one the text stays empty and falls
    // through to the help at the end.
    for (const QJsonValue& v : messages)
        if (v.toObject().value(QStringLiteral("role")).toString() == QLatin1String("user")) said = v.toObject().value(QStringLiteral("content")).toString();
    said = said.toLower();
    const QList<FakeMailBackend::Mail> inbox = demoAsstNewestFirst(backend);
    // With an empty inbox, "there" makes the draft below open with "Hello there".
    const QString newestFrom = inbox.isEmpty() ? QStringLiteral("there") : inbox.first().row.value(QStringLiteral("fromName")).toString();
    const QString newestSubject = inbox.isEmpty() ? QString() : inbox.first().row.value(QStringLiteral("subject")).toString();
    if (demoAsstHas(said, {"bug", "broken", "erro", "problem", "crash"}))
        return QJsonObject{{QStringLiteral("reply"), QStringLiteral("Sorry about that. I have sent the details to the webmail team; they will look into it.")},
                           {QStringLiteral("bugFiled"), true}};
    // One arg call with both strings fills the places in a single pass, so a subject that itself
    // contains "%2" is left as it is.
    if (demoAsstHas(said, {"spam"}))
        return QJsonObject{{QStringLiteral("reply"), QStringLiteral("\"%1\" from %2 looks like unsolicited mail. Shall I move it to Spam?").arg(newestSubject, newestFrom)},
                           {QStringLiteral("action"), QStringLiteral("spam")}};
    if (demoAsstHas(said, {"delete", "apag", "trash", "remove"}))
        return QJsonObject{{QStringLiteral("reply"), QStringLiteral("I can delete \"%1\" from %2 for you.").arg(newestSubject, newestFrom)},
                           {QStringLiteral("action"), QStringLiteral("delete")}};
    if (demoAsstHas(said, {"reply", "answer", "respond", "draft", "respon"})) {
        const QString first = newestFrom.section(QLatin1Char(' '), 0, 0);
        const QString body = QStringLiteral("Hello %1,\n\nThank you for your message about \"%2\". I will check the details and get back to you by tomorrow.\n\nBest regards,\nDemo User")
                                 .arg(first, newestSubject);
        return QJsonObject{{QStringLiteral("reply"), QStringLiteral("Here is a draft answer to %1. Review it before sending.").arg(newestFrom)},
                           {QStringLiteral("draft"), QJsonObject{{QStringLiteral("body"), body}}}};
    }
    if (demoAsstHas(said, {"find", "search", "show", "look for", "procur", "busc", "encontr"})) return demoAsstFind(backend, said);
    if (demoAsstHas(said, {"summar", "resum", "unread", "today"})) {
        int unread = 0;
        for (const FakeMailBackend::Mail& m : inbox)
            if (m.row.value(QStringLiteral("unread")).toBool()) ++unread;
        // The numbers go in first and the mail texts last, so a percent sign in a subject is not
        // taken for a place to fill.
        return QJsonObject{{QStringLiteral("reply"), QStringLiteral("You have %1 mails in your inbox, %2 of them unread. The newest is \"%3\" from %4.")
                                                         .arg(inbox.size()).arg(unread).arg(newestSubject, newestFrom)},
                           {QStringLiteral("_jobPolls"), 3}};
    }
    return QJsonObject{{QStringLiteral("reply"), QStringLiteral("I can find mail (\"find Aurora\"), draft an answer to your newest mail (\"reply\"), "
                                                                "move a mail to spam (\"spam\"), summarise your inbox (\"summary\") "
                                                                "and report a webmail problem to the team (\"bug\").")}};
}

}  // namespace

void installDemoAssistant(FakeMailBackend& backend) {
    // The lambda keeps a plain pointer, so the backend must stay at its address for as long as the
    // responder can be called. Each question reads the inbox afresh.
    FakeMailBackend* b = &backend;
    backend.chatResponder = [b](const QJsonArray& messages) { return demoAsstAnswer(*b, messages); };
}

}  // namespace quilta::devserver
