/*
 * Answers the office endpoint from tables that tests fill in, choosing by the request's "call"
 * value. answer() logs the request first and then takes the first source that applies: scripted
 * failure, handler, POST answer, revisioned document, plain answer, and 404 last. calls() and
 * callOrder() read that log back, so they also show requests that failed.
 */
#include "support/fake_office.h"

#include "support/fake_office_details.h"

#include <QtCore/QJsonArray>

namespace quilta::test {

void FakeOfficeServer::install(FakeHttpServer& dorvex) {
    // The route keeps `this`, so this object must outlive its use by the server.
    dorvex.on(Route::any(QString::fromLatin1(kPath)), [this](const RecordedRequest& r) { return answer(r); });
}

Reply FakeOfficeServer::answer(const RecordedRequest& r) {
    const QString call = r.queryValue(QStringLiteral("call"));
    log_.append({call, r});
    Reply reply;
    // A failure wins even over a handler, which then does not run and changes no state.
    if (failStatus.contains(call)) {
        const int status = failStatus.value(call);
        reply = Reply::error(status, status == 403 ? QStringLiteral("forbidden") : QStringLiteral("server_error"));
    } else if (handlers.contains(call)) {
        reply = handlers.value(call)(r);
    } else if (r.method == "POST") {
        // A POST does not fall back to `answers`; without an entry in `postAnswers` it gets 404.
        reply = postAnswers.contains(call) ? Reply::json(postAnswers.value(call))
                                           : Reply::error(404, QStringLiteral("unknown_call"));
    } else if (call == u"mapa" || call == u"arte") {
        const QString rev = r.queryValue(QStringLiteral("rev"));
        const auto docs = documents.value(call);
        reply = docs.contains(rev) ? Reply::json(docs.value(rev)) : Reply::error(404, QStringLiteral("no_such_revision"));
    } else if (call == u"v3" && answers.contains(call)) {
        // Personal data only go to the full view.
        reply = Reply::json(officeV3ForView(answers.value(call)));
    } else if (answers.contains(call)) {
        reply = Reply::json(answers.value(call));
    } else {
        reply = Reply::error(404, QStringLiteral("unknown_call"));
    }
    const int delay = delayMs.value(call, 0);
    // Applies to whichever reply was chosen, failures included. With 0 the reply is left alone, so
    // a delay set by a handler stands.
    if (delay > 0) reply.after(delay);
    return reply;
}

QList<RecordedRequest> FakeOfficeServer::calls(const QString& call) const {
    QList<RecordedRequest> out;
    for (const auto& e : log_)
        if (e.first == call) out.append(e.second);
    return out;
}

QStringList FakeOfficeServer::callOrder() const {
    QStringList out;
    for (const auto& e : log_) out << e.first;
    return out;
}

void FakeOfficeServer::clear() { log_.clear(); }

// Overwrites these six calls and leaves other answers, handlers, failures and the log as they
// were.
void FakeOfficeServer::seedMinimal(const QJsonObject& layout, const QJsonObject& live, const QJsonObject& world,
                                   const QJsonObject& v3) {
    answers.insert(QStringLiteral("access"), QJsonObject{{QStringLiteral("allowed"), true}, {QStringLiteral("copy"), QJsonObject{}}});
    answers.insert(QStringLiteral("layout"), QJsonObject{{QStringLiteral("layout"), layout}, {QStringLiteral("copy"), QJsonObject{}}});
    answers.insert(QStringLiteral("live"), live);
    answers.insert(QStringLiteral("world"), world);
    answers.insert(QStringLiteral("v3"), v3);
    answers.insert(QStringLiteral("ctl"), QJsonObject{{QStringLiteral("can"), false}});
}

}  // namespace quilta::test
