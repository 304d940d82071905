/*
 * Plays the server side of a two-step control: request() checks an action and opens an entry with
 * a code, and confirm() closes that entry when the code matches. `open_` links the two steps by
 * request id, and `tasks` supplies the states that are checked and later changed. Calls arrive
 * through the "ctl" handler that install() puts into the office server, which has to happen before
 * the first request.
 */
#include "support/fake_office_ctl.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace quilta::test {

namespace {

QJsonObject ctlRefusal(const QString& error) { return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}; }

// Accepts the id as text or as a number. Other types give an empty text, which matches no open
// request and so ends as "unknown".
QString ctlIdText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(qint64(v.toDouble()));
    return QString();
}

}  // namespace

void FakeOfficeCtl::install(FakeOfficeServer& office) {
    office.handlers.insert(QStringLiteral("ctl"), [this](const RecordedRequest& r) { return handle(r); });
}

qint64 FakeOfficeCtl::now() const { return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch(); }

Reply FakeOfficeCtl::handle(const RecordedRequest& r) {
    // Each method other than POST reads the state, and does so even without the right, so a client
    // can learn that "can" is false.
    if (r.method != "POST") return Reply::json(QJsonObject{{QStringLiteral("can"), can}, {QStringLiteral("dry"), dry}});
    if (!can) return Reply::error(403, QStringLiteral("forbidden"));
    if (!r.json.isObject()) return Reply::json(ctlRefusal(QStringLiteral("body")), 400);
    const QJsonObject body = r.json.toObject();
    const QString op = body.value(QLatin1String("op")).toString();
    // Refusals from request() and confirm() travel as ordinary JSON with "ok" false; the 400
    // replies here are for a malformed body or an unknown "op".
    if (op == u"request") return Reply::json(request(body));
    if (op == u"confirm") return Reply::json(confirm(body));
    return Reply::json(ctlRefusal(QStringLiteral("op")), 400);
}

QJsonObject FakeOfficeCtl::request(const QJsonObject& body) {
    static const QStringList known{QStringLiteral("view"),  QStringLiteral("priority"), QStringLiteral("skip"), QStringLiteral("pause"),
                                   QStringLiteral("defer"), QStringLiteral("resume"),   QStringLiteral("slots")};
    const QString action = body.value(QLatin1String("action")).toString();
    const QString task = body.value(QLatin1String("task")).toString();
    const QJsonValue arg = body.value(QLatin1String("arg"));
    if (!known.contains(action)) return ctlRefusal(QStringLiteral("action"));
    if (action == u"slots") {
        const double n = arg.toDouble(-1);
        // Whole numbers from 1 to 6 pass; 2.5, 7 and the text "3" are refused with the limits.
        if (!arg.isDouble() || n != std::floor(n) || n < 1 || n > 6) {
            QJsonObject e = ctlRefusal(QStringLiteral("range"));
            e.insert(QStringLiteral("min"), 1);
            e.insert(QStringLiteral("max"), 6);
            return e;
        }
    } else {
        if (task.isEmpty() || (!tasks.isEmpty() && !tasks.contains(task))) return ctlRefusal(QStringLiteral("task"));
        // With no tasks listed, any non-empty name counts as queued, so "resume" is then refused
        // with state "queue".
        const QString state = tasks.isEmpty() ? QStringLiteral("queue") : tasks.value(task);
        // "view" fits any state, "resume" needs "paused", and the rest need "queue". A running
        // task can therefore just be viewed.
        const bool fits = action == u"view" || (action == u"resume" ? state == u"paused" : state == u"queue");
        if (!fits) {
            QJsonObject e = ctlRefusal(QStringLiteral("state"));
            e.insert(QStringLiteral("state"), state);
            return e;
        }
        if (action == u"defer") {
            const double minutes = arg.toDouble(-1);
            // Both limits are allowed, and unlike slots the minutes may be fractional.
            if (!arg.isDouble() || minutes < 5 || minutes > 240) {
                QJsonObject e = ctlRefusal(QStringLiteral("range"));
                e.insert(QStringLiteral("min"), 5);
                e.insert(QStringLiteral("max"), 240);
                return e;
            }
        }
    }
    // Viewing changes nothing, so it answers at once without opening a request or issuing a code.
    if (action == u"view") {
        QJsonArray lines;
        for (QString line : viewLines) lines.append(line.replace(QStringLiteral("{task}"), task));
        return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("lines"), lines}, {QStringLiteral("dry"), dry}};
    }
    const QString id = QStringLiteral("rq-%1").arg(next_++);
    QString code = makeCode ? makeCode() : QString();
    // Used when `makeCode` is unset or returns nothing. Zeros pad on the left, so 4217 becomes
    // "004217".
    if (code.isEmpty()) code = QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(1000000), 6, 10, QLatin1Char('0'));
    open_.insert(id, Open{code, action, task, arg, now() + ttlMs, 0});
    lastCode = code;
    lastId = id;
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}, {QStringLiteral("code"), code}, {QStringLiteral("dry"), dry}};
}

QJsonObject FakeOfficeCtl::confirm(const QJsonObject& body) {
    const QString id = ctlIdText(body.value(QLatin1String("id")));
    // The code is shown as "123 456": it matches with or without the blank (any white space).
    QString code = body.value(QLatin1String("code")).toString();
    code.remove(QRegularExpression(QStringLiteral("\\s")));
    if (!open_.contains(id)) return ctlRefusal(QStringLiteral("unknown"));
    // A reference into the hash, so the wrong-code count is kept between calls. It must not be
    // used after the entry is removed; both removals below return straight away.
    Open& o = open_[id];
    // The last millisecond still counts: a code issued at 0 with a lifetime of 120000 works at
    // 120000 and not at 120001.
    if (now() > o.expiresAt) {
        open_.remove(id);
        return ctlRefusal(QStringLiteral("expired"));
    }
    if (code != o.code) {
        // With `attempts` at 3 the third wrong code removes the request. That reply still says
        // "code"; a further try gets "unknown".
        if (++o.wrong >= attempts) open_.remove(id);
        return ctlRefusal(QStringLiteral("code"));
    }
    // Taken out before anything else happens, so the same id and code cannot be confirmed twice.
    const Open done = open_.take(id);
    confirmed.append(Confirmed{done.action, done.task, done.arg, dry});
    // Dry runs are recorded above but leave the tasks alone. Of the real actions, pause, resume
    // and skip change `tasks`; the others are visible in `confirmed` alone.
    if (!dry && tasks.contains(done.task)) {
        if (done.action == u"pause") tasks.insert(done.task, QStringLiteral("paused"));
        else if (done.action == u"resume") tasks.insert(done.task, QStringLiteral("queue"));
        else if (done.action == u"skip") tasks.remove(done.task);
    }
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), dry ? QStringLiteral("dry_run") : QStringLiteral("queued")}};
}

}  // namespace quilta::test
