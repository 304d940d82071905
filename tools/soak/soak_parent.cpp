// The parent: servers, faults, SIGKILLs, restarts, the database checks between runs, the
// drop-and-return cycles of the realtime channel and the final comparison with the server.
#include "soak.h"
#include "soak_server.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace quilta::soak {
namespace {

using test::RecordedRequest;
using test::Route;

// Started in Soak::run(). Child lines and the moments in realtimeCycles() are both stamped from
// it, which is what makes their differences meaningful.
QElapsedTimer g_clock;

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
bool spin(const std::function<bool()>& done, qint64 timeoutMs) {
    QElapsedTimer t;
    t.start();
    // The condition is tested before the time, so one that comes true in the last step still
    // counts. The short nested loops keep signals and child output flowing while the caller waits;
    // a plain sleep would stop both.
    while (!done()) {
        if (t.elapsed() >= timeoutMs) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A wait that still delivers events; the false result of spin() is expected here.
void pause(qint64 ms) { spin([] { return false; }, ms); }

// What the child claims to have sent. Text, caption and file name are not kept, because compare()
// builds them again from seq.
struct Reported {
    QString kind;  // "sent" or "file"
    qint64 conv = 0;
    QString cid;
    qint64 seq = 0;
    // Stays 0, and sha1 empty, for a "sent" line.
    qint64 size = 0;
    QString sha1;
};

// One child process and what it said, each line with the parent's clock at arrival.
class ChildRun : public QObject {
public:
    struct Line {
        qint64 at = 0;
        QStringList words;
    };

    // The output signal is connected before the process starts, so no line is missed. Error output
    // is appended, so one log gathers all the children of a soak.
    ChildRun(const QString& executable, const QStringList& args, const QProcessEnvironment& env, const QString& log) {
        process_.setProgram(executable);
        process_.setArguments(args);
        process_.setProcessEnvironment(env);
        process_.setStandardErrorFile(log, QIODevice::Append);
        connect(&process_, &QProcess::readyReadStandardOutput, this, [this] { read(); });
        process_.start();
    }
    ~ChildRun() override { kill(); }

    bool started() { return process_.waitForStarted(10000); }
    // Blocks until the process is gone, then reads what was still in the pipe. That last read can
    // call onLine, so a handler that itself calls kill() must expect to be entered again.
    void kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();  // SIGKILL
        process_.waitForFinished(10000);
        read();
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    const QList<Line>& lines() const { return lines_; }
    // The first line from index `from` on whose first words are `words`; its index, else -1.
    int find(const QStringList& words, int from = 0) const {
        for (int i = from; i < lines_.size(); ++i) {
            const QStringList& w = lines_.at(i).words;
            if (w.size() >= words.size() && std::equal(words.begin(), words.end(), w.begin())) return i;
        }
        return -1;
    }
    std::function<void(const Line&)> onLine;

private:
    void read() {
        // Takes complete lines only. A line cut short by the kill has no newline and stays unread,
        // so a half-written report is not mistaken for a message.
        while (process_.canReadLine()) {
            const QString text = QString::fromUtf8(process_.readLine()).trimmed();
            if (text.isEmpty()) continue;
            Line line{g_clock.elapsed(), text.split(QLatin1Char(' '))};
            lines_.append(line);
            if (onLine) onLine(lines_.last());
        }
    }
    QProcess process_;
    QList<Line> lines_;
};

// Gives "ok" or the text of what is wrong, with several rows joined by semicolons. The child must
// be dead before this runs, so that the check sees the file as the kill left it.
QString integrityOf(const QString& dbPath) {
    if (!QFileInfo::exists(dbPath)) return QStringLiteral("ok");  // killed before the first write
    const QString name = QStringLiteral("soak-check");
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        if (!db.open()) {
            result = QStringLiteral("cannot open");
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) result = QStringLiteral("check failed");
            while (q.next()) result += (result.isEmpty() ? QString() : QStringLiteral("; ")) + q.value(0).toString();
            q.finish();
            db.close();
        }
    }
    // The inner block has ended by now: Qt wants the database object and its query destroyed
    // before the connection is removed. Removing it frees the name for the next check.
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Gives the first match at any depth, or an empty string as long as no child has created the file.
QString findDatabase(const QString& root) {
    QDirIterator it(root, {QStringLiteral("quilta.db")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Nearest-rank percentile, or -1 for an empty list. The list is taken by value because it is
// sorted here.
qint64 percentile(QList<qint64> values, int p) {
    if (values.isEmpty()) return -1;
    std::sort(values.begin(), values.end());
    // Rounds the rank up and makes it zero-based. For 10 values, p 50 gives (500 + 99) / 100 - 1 =
    // 4, the fifth value, and p 95 gives 9, the largest. The max below covers p 0, where the
    // result is -1.
    const qsizetype index = std::min<qsizetype>(values.size() - 1, (values.size() * p + 99) / 100 - 1);
    return values.at(std::max<qsizetype>(0, index));
}

// Drives the whole soak over one server and one data folder. Children come and go, but reported_
// and the server's store grow through all phases, and compare() sets them against each other at
// the end. Most failures are noted in problems_ and the soak goes on; a phase returns false when
// it cannot continue.
class Soak {
public:
    Soak(const ParentOptions& options, const QString& executable, const QString& folder)
        : options_(options), executable_(executable), folder_(folder), rng_(options.seed) {}

    int run() {
        g_clock.start();
        if (!server_.ok()) return fail(QStringLiteral("the servers did not start"));
        env_ = QProcessEnvironment::systemEnvironment();
        // The server addresses go in first and the folder settings after them, so the folder
        // settings win if a name occurs in both.
        for (const auto& [name, value] : server_.servers.environment())
            env_.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        // Everything the child keeps goes into the soak's folder, never the user's.
        env_.insert(QStringLiteral("HOME"), folder_);
        env_.insert(QStringLiteral("XDG_DATA_HOME"), folder_ + QStringLiteral("/data"));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("/config"));
        env_.insert(QStringLiteral("XDG_CACHE_HOME"), folder_ + QStringLiteral("/cache"));
        env_.insert(QStringLiteral("TMPDIR"), folder_ + QStringLiteral("/tmp"));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The token depends on the seed alone, so successive children sign in with the same one.
        env_.insert(QStringLiteral("QUILTA_SOAK_TOKEN"), QStringLiteral("tok-soak-%1").arg(options_.seed));
        QDir().mkpath(folder_ + QStringLiteral("/tmp"));
        log_ = folder_ + QStringLiteral("/child.log");

        // The order matters: the kill cycles leave unfinished work in the data folder, the drop
        // cycles run on that same folder, and the last phase empties the outbox before it
        // compares.
        if (!killCycles()) return 1;
        if (!realtimeCycles()) return 1;
        if (!drainAndCompare()) return 1;
        return problems_.isEmpty() ? 0 : 1;
    }

    QStringList problems_;

private:
    // What triggers the kill: nothing but time, a send or upload request, an upload_chunk request,
    // or a line in which the child reports a message. killCycles() draws a number from 0 to 3 and
    // casts it, so a new value also needs a wider draw.
    enum class KillAt { Idle, InFlight, BetweenChunks, AfterWrite };

    std::unique_ptr<ChildRun> startChild(const QStringList& extra) {
        QStringList args{QStringLiteral("--child"), QStringLiteral("--seed"), QString::number(rng_.generate()),
                         QStringLiteral("--first-seq"), QString::number(nextSeq_)};
        // The first child counts from 1, the second from 100001. The ranges stay apart as long as
        // one child sends fewer than 100,000 messages; compare() relies on this to tell bodies
        // apart.
        nextSeq_ += 100000;
        if (options_.reconnectDelayMs > 0)
            args += {QStringLiteral("--reconnect-delay-ms"), QString::number(options_.reconnectDelayMs)};
        args += extra;
        auto child = std::make_unique<ChildRun>(executable_, args, env_, log_);
        // Set before anything waits on the process, because read() hands a line to onLine once, at
        // arrival, and does not repeat it later.
        child->onLine = [this](const ChildRun::Line& line) { collect(line); };
        if (!child->started()) return nullptr;
        return child;
    }

    // Turns message reports into reported_ and errors into problems_. Other lines, such as "rt",
    // "peer" and "drained", are left for find(). An empty client id still counts as a word in the
    // split, so such a report is kept and compare() flags it.
    void collect(const ChildRun::Line& line) {
        const QStringList& w = line.words;
        if ((w.value(0) == QLatin1String("sent") && w.size() >= 4) || (w.value(0) == QLatin1String("file") && w.size() >= 6)) {
            Reported r;
            r.kind = w.at(0);
            r.conv = w.at(1).toLongLong();
            r.cid = w.at(2);
            r.seq = w.at(3).toLongLong();
            if (r.kind == QLatin1String("file")) {
                r.size = w.at(4).toLongLong();
                r.sha1 = w.at(5);
            }
            reported_.append(r);
        } else if (w.value(0) == QLatin1String("error")) {
            problems_.append(QStringLiteral("child: ") + w.join(QLatin1Char(' ')));
        }
    }

    // Callers go on after a damaged result, since the entry in problems_ already fails the soak.
    // With no database yet, nothing is counted as checked.
    bool checkDatabase(const QString& when) {
        const QString db = findDatabase(folder_);
        if (db.isEmpty()) return true;
        // Remembered for drainAndCompare(), which reads the outbox rows from this file.
        dbPath_ = db;
        ++integrityChecks_;
        const QString result = integrityOf(db);
        if (result != QLatin1String("ok")) {
            ++damaged_;
            problems_.append(QStringLiteral("database damaged %1: %2").arg(when, result));
            return false;
        }
        return true;
    }

    // Zero counts cancel what a short run did not use up, so that a fault does not spill into the
    // next phase.
    void clearServerFaults() {
        server_.send.loseReplies(0);
        server_.send.stallNext(0);
        server_.send.failNext(500, 0);
    }

    // Faults of the server for the coming run; whether it stalls a request.
    bool injectServerFaults() {
        clearServerFaults();
        // At most one fault for a run: 0 to 11 lose a reply, 12 to 21 fail requests, 22 to 26
        // stall one, and the remaining 73 of 100 leave the server alone.
        const int roll = int(rng_.bounded(100));
        if (roll < 12) {
            server_.send.loseReplies(1);
            ++faults_["lost reply"];
        } else if (roll < 22) {
            // Status 500 to 503, for one or two requests.
            server_.send.failNext(500 + int(rng_.bounded(4)), 1 + int(rng_.bounded(2)), QStringLiteral("busy"));
            ++faults_["5xx"];
        } else if (roll < 27) {
            server_.send.stallNext(1);
            ++faults_["stall"];
            return true;
        }
        return false;
    }

    // In each cycle a child starts on the folder the last one left, runs until its trigger or its
    // time limit, is killed, and the database is checked. Returns false only if a child does not
    // start or the server does not come back.
    bool killCycles() {
        for (int cycle = 0; cycle < options_.kills; ++cycle) {
            const bool stall = injectServerFaults();
            const KillAt how = KillAt(rng_.bounded(4));
            // A kill between chunks needs an upload with many of them, so this child begins with a
            // big file.
            const bool bigFirst = how == KillAt::BetweenChunks;
            auto child = startChild(bigFirst ? QStringList{QStringLiteral("--big-file-first")} : QStringList{});
            if (!child) return fail(QStringLiteral("the child did not start"));
            ChildRun* c = child.get();

            // A socket drop or a short outage in some runs.
            const int outage = int(rng_.bounded(100));
            QMetaObject::Connection armed;
            bool killed = false;
            // The flag is set before kill() because the final read in there can call onLine, and
            // so this function, once more.
            auto killNow = [&killed, c] {
                if (killed) return;
                killed = true;
                c->kill();
            };
            switch (how) {
            case KillAt::Idle:
                break;
            case KillAt::InFlight:
            case KillAt::BetweenChunks: {
                // skip is the number of matching requests let through. With 1, the first finds
                // seen at 0 and passes and the second triggers the kill, so at least one chunk has
                // arrived before a kill between chunks.
                const int skip = how == KillAt::BetweenChunks ? 1 + int(rng_.bounded(20)) : int(rng_.bounded(3));
                // Shared, because the handler outlives this case block and must keep its count
                // from call to call.
                auto seen = std::make_shared<int>(0);
                armed = QObject::connect(&server_.servers.chat(), &test::FakeHttpServer::requestReceived, c,
                                         [how, skip, seen, killNow](const RecordedRequest& r) {
                                             const QString a = r.action();
                                             const bool match = how == KillAt::BetweenChunks
                                                                    ? a == QLatin1String("upload_chunk")
                                                                    : (a.startsWith(QLatin1String("send_")) ||
                                                                       a.startsWith(QLatin1String("upload_")));
                                             if (match && (*seen)++ >= skip) killNow();
                                         });
                break;
            }
            case KillAt::AfterWrite: {
                const int skip = int(rng_.bounded(8));
                auto seen = std::make_shared<int>(0);
                // Replaces the handler set by startChild(), so it has to call collect() itself or
                // the reports of this run would be lost.
                c->onLine = [this, skip, seen, killNow](const ChildRun::Line& line) {
                    // Must come before killNow(): the kill reads the rest of the pipe and appends
                    // to the list that this reference points into.
                    collect(line);
                    const QString w = line.words.value(0);
                    if ((w == QLatin1String("sent") || w == QLatin1String("file")) && (*seen)++ >= skip) killNow();
                };
                break;
            }
            }
            // Idle runs last 100 to 799 ms, the others 100 to 1599 ms. This is also the limit when
            // the trigger does not come.
            qint64 runMs = 100 + qint64(rng_.bounded(how == KillAt::Idle ? 700 : 1500));
            // In a long soak some runs outlive a stalled request's time-out (20 s).
            if (stall && options_.kills >= 200 && rng_.bounded(4) == 0) {
                // The draw in the condition happens only for a stall in a soak of 200 kills or
                // more, so a seed repeats the same choices only with a matching kill count.
                runMs = 23000;
                ++faults_["stall past the time-out"];
            }
            QElapsedTimer t;
            t.start();
            bool outageDone = false;
            spin([&] {
                if (killed) return true;
                // An outage begins after a third of the run and ends after two thirds: with 900
                // ms, down at 300 and back at 600. Of 100 rolls, 10 drop the sockets, 8 take the
                // server down, and the rest do neither.
                if (!outageDone && t.elapsed() > runMs / 3) {
                    outageDone = true;
                    if (outage < 10) {
                        server_.dropSockets();
                        ++faults_["socket dropped"];
                    } else if (outage < 18) {
                        server_.goDown();
                        ++faults_["server down"];
                    }
                }
                if (server_.isDown() && t.elapsed() > runMs * 2 / 3) server_.comeBack();
                return t.elapsed() >= runMs;
            }, runMs + 10000);
            // Done before the iteration ends, because the handler holds a reference to the local
            // flag and a plain pointer to the child.
            QObject::disconnect(armed);
            killNow();
            // Counted by the chosen kind, even when the time limit ended the run before the
            // trigger.
            ++kills_[how];
            child.reset();
            // The kill may have come in the middle of an outage, so the server is brought back
            // here before the next child needs it.
            if (!server_.comeBack()) return fail(QStringLiteral("the server did not come back"));
            checkDatabase(QStringLiteral("after kill %1").arg(cycle + 1));
            if (!options_.quiet && (cycle + 1) % 50 == 0) say(QStringLiteral("soak: %1 kills").arg(cycle + 1));
        }
        return true;
    }

    // Uses one child in drain mode for all cycles, so that no new sends mix with the measurement.
    // Even cycles cut the sockets, odd ones take the whole server down; both then time how soon
    // the channel reopens and the missed message shows up.
    bool realtimeCycles() {
        clearServerFaults();
        if (options_.drops <= 0) return true;
        auto child = startChild({QStringLiteral("--drain")});
        if (!child) return fail(QStringLiteral("the child did not start"));
        ChildRun* c = child.get();
        if (!spin([c] { return c->find({QStringLiteral("ready")}) >= 0 && c->find({"rt", "connected"}) >= 0; }, 30000))
            return fail(QStringLiteral("the child's channel never opened"));
        for (int cycle = 0; cycle < options_.drops; ++cycle) {
            const qint64 conv = kConversations[0];
            const bool outage = cycle % 2 == 1;
            // Searches for state changes begin here, otherwise a "connected" line from an earlier
            // cycle would match.
            const int from = int(c->lines().size());
            qint64 back = 0;
            qint64 peer = 0;
            if (outage) {
                server_.goDown();
                // Waits until the child has noticed the loss, so that the message is not simply
                // delivered over the old channel. After 5 seconds the cycle goes on regardless.
                spin([c, from] { return c->find({QStringLiteral("rt"), QStringLiteral("fallback")}, from) >= 0; }, 5000);
                peer = server_.addPeerMessage(conv);  // written while the client cannot hear it
                pause(300 + qint64(rng_.bounded(options_.drops >= 100 ? 3000 : 700)));
                // Times after an outage count from the server's return, not from its failure, so
                // the length of the pause does not enter them.
                back = g_clock.elapsed();
                if (!server_.comeBack()) return fail(QStringLiteral("the server did not come back"));
            } else {
                // Taken before the drop, so the time the child needs to notice it is part of the
                // measurement.
                back = g_clock.elapsed();
                server_.dropSockets();
                spin([c, from] { return c->find({QStringLiteral("rt"), QStringLiteral("fallback")}, from) >= 0; }, 5000);
                peer = server_.addPeerMessage(conv);
            }
            const QString peerWord = QString::number(peer);
            int open = -1, seen = -1;
            spin([&] {
                open = c->find({QStringLiteral("rt"), QStringLiteral("connected")}, from);
                // Searched from the start of the output, since the message id tells this line from
                // those of other cycles.
                seen = c->find({QStringLiteral("peer"), QString::number(conv), peerWord}, 0);
                return open >= 0 && seen >= 0;
            }, 15000);
            // A line stamped before `back` gives 0 instead of a negative time: at 4980 with back
            // at 5000, -20 becomes 0. The -1 for not found goes into the lists as 15000, so a
            // failed cycle raises the percentiles rather than vanishing from them.
            const qint64 openMs = open >= 0 ? std::max<qint64>(0, c->lines().at(open).at - back) : -1;
            const qint64 seenMs = seen >= 0 ? std::max<qint64>(0, c->lines().at(seen).at - back) : -1;
            (outage ? reopenAfterOutage_ : reopenAfterDrop_).append(openMs >= 0 ? openMs : 15000);
            (outage ? missedAfterOutage_ : missedAfterDrop_).append(seenMs >= 0 ? seenMs : 15000);
            if (open < 0) problems_.append(QStringLiteral("drop cycle %1: the channel did not open again").arg(cycle + 1));
            if (seen < 0) problems_.append(QStringLiteral("drop cycle %1: the missed message %2 never reached the list").arg(cycle + 1).arg(peer));
            pause(50 + qint64(rng_.bounded(100)));
        }
        child->kill();
        checkDatabase(QStringLiteral("after the drop cycles"));
        return true;
    }

    // Gives a last child up to two minutes without injected faults to empty the outbox, then reads
    // the leftovers straight from its database. It returns true even with rows left; they are
    // listed as problems and fail the soak through that list.
    bool drainAndCompare() {
        clearServerFaults();
        auto child = startChild({QStringLiteral("--drain")});
        if (!child) return fail(QStringLiteral("the child did not start"));
        ChildRun* c = child.get();
        const bool drained = spin([c] { return c->find({QStringLiteral("drained")}) >= 0; }, 120000);
        // Killed before the file is opened here, so that no other process is writing to it.
        child->kill();
        if (!drained) problems_.append(QStringLiteral("the outbox never emptied"));
        checkDatabase(QStringLiteral("at the end"));
        if (!dbPath_.isEmpty()) {
            const QString name = QStringLiteral("soak-outbox");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(dbPath_);
                if (db.open()) {
                    QSqlQuery q(db);
                    if (q.exec(QStringLiteral("SELECT client_id FROM messages WHERE outbox = 1"))) {
                        while (q.next()) leftIds_.append(q.value(0).toString());
                    }
                    // Counts the rows still marked as outbox. Zero is also what remains if the
                    // database cannot be opened or the query fails.
                    outboxLeft_ = int(leftIds_.size());
                    q.finish();
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(name);
            if (outboxLeft_ > 0) problems_.append(QStringLiteral("%1 rows left in the outbox").arg(outboxLeft_));
            // For each row left: did the child report it, and does the server hold it already?
            QSet<QString> reportedIds;
            for (const Reported& r : reported_) reportedIds.insert(r.cid);
            for (const QString& id : std::as_const(leftIds_)) {
                bool stored = false;
                for (const auto& m : server_.send.stored()) stored = stored || m.clientMsgId == id;
                // Tells the cases apart: a row the server already holds points to an
                // acknowledgement the client did not record, a row it lacks to a send that did not
                // get through.
                problems_.append(QStringLiteral("left in the outbox: %1 (%2, %3)")
                                     .arg(id, reportedIds.contains(id) ? QStringLiteral("reported") : QStringLiteral("not reported"),
                                          stored ? QStringLiteral("on the server") : QStringLiteral("not on the server")));
            }
        }
        // Must run before summary(), which prints the counters filled in here.
        compare();
        summary();
        return true;
    }

    // Walks the reports in the order they arrived and looks up each client id in the server's
    // store. Messages on the server that no child reported are not an error: a kill can fall
    // between the send and the report.
    void compare() {
        const auto& stored = server_.send.stored();
        QHash<QString, int> position;  // client id -> index in the server's store
        QHash<QString, int> bodies;
        for (int i = 0; i < stored.size(); ++i) {
            position.insert(stored.at(i).clientMsgId, i);
            // Counted by body and not by client id, so a message stored again under a new id is
            // noticed too.
            ++bodies[stored.at(i).body];
        }
        QSet<QString> reportedIds;
        QHash<qint64, int> lastPosition;
        for (const Reported& r : reported_) {
            // Both cases go into the duplicated counter, and the report is not looked up on the
            // server.
            if (r.cid.isEmpty() || reportedIds.contains(r.cid)) {
                ++duplicated_;
                problems_.append(QStringLiteral("reported twice or without id: %1 %2").arg(r.kind).arg(r.seq));
                continue;
            }
            reportedIds.insert(r.cid);
            if (!position.contains(r.cid)) {
                ++lost_;
                problems_.append(QStringLiteral("lost: %1 %2 in %3").arg(r.kind).arg(r.seq).arg(r.conv));
                continue;
            }
            const auto& m = stored.at(position.value(r.cid));
            // A file message carries its caption as body, so both kinds can be checked against
            // text rebuilt from seq.
            const QString body = r.kind == QLatin1String("file") ? fileCaption(r.seq) : textBody(r.seq);
            if (bodies.value(body) > 1) {
                ++duplicated_;
                problems_.append(QStringLiteral("on the server %1 times: %2 %3").arg(bodies.value(body)).arg(r.kind).arg(r.seq));
            }
            bool intact = m.body == body && m.conversationId == r.conv;
            if (r.kind == QLatin1String("file")) {
                // Hashes the bytes the server holds and compares them with the hash the child took
                // before sending.
                intact = intact && m.fileName == fileName(r.seq) && m.data.size() == r.size &&
                         QString::fromLatin1(QCryptographicHash::hash(m.data, QCryptographicHash::Sha1).toHex()) == r.sha1;
            }
            if (!intact) {
                ++damagedMessages_;
                problems_.append(QStringLiteral("damaged on the server: %1 %2").arg(r.kind).arg(r.seq));
            }
            const int at = position.value(r.cid);
            // Within a conversation, store positions should rise in the order of the reports. The
            // highest position so far is the yardstick: for 4, 9, 6, 10 only the 6 is counted, for
            // 4, 9, 6, 7 both the 6 and the 7.
            if (lastPosition.contains(r.conv) && at < lastPosition.value(r.conv)) {
                ++outOfOrder_;
                problems_.append(QStringLiteral("out of order in %1: %2 %3").arg(r.conv).arg(r.kind).arg(r.seq));
            }
            lastPosition[r.conv] = std::max(lastPosition.value(r.conv, -1), at);
        }
    }

    // Prints the table and also applies the reconnect limit, which can add a problem; run()
    // therefore looks at problems_ afterwards.
    void summary() {
        int files = 0;
        for (const Reported& r : reported_) files += r.kind == QLatin1String("file");
        const auto row = [](const QString& name, const QString& value) {
            say(QStringLiteral("| %1 | %2 |").arg(name.leftJustified(34), value.rightJustified(24)));
        };
        const auto stats = [](const QList<qint64>& v) {
            // Shows -1 in all three places when no cycle of that kind ran.
            return QStringLiteral("%1 / %2 / %3 ms").arg(percentile(v, 50)).arg(percentile(v, 95)).arg(v.isEmpty() ? -1 : *std::max_element(v.begin(), v.end()));
        };
        say(QStringLiteral("soak summary (seed %1)").arg(options_.seed));
        row(QStringLiteral("kills (idle/in flight/chunks/write)"),
            QStringLiteral("%1/%2/%3/%4").arg(kills_.value(KillAt::Idle)).arg(kills_.value(KillAt::InFlight))
                .arg(kills_.value(KillAt::BetweenChunks)).arg(kills_.value(KillAt::AfterWrite)));
        for (auto it = faults_.cbegin(); it != faults_.cend(); ++it) row(QStringLiteral("fault: ") + QString::fromLatin1(it.key()), QString::number(it.value()));
        row(QStringLiteral("messages reported (files)"), QStringLiteral("%1 (%2)").arg(reported_.size()).arg(files));
        row(QStringLiteral("messages on the server"), QString::number(server_.send.stored().size()));
        row(QStringLiteral("lost"), QString::number(lost_));
        row(QStringLiteral("duplicated"), QString::number(duplicated_));
        row(QStringLiteral("damaged messages"), QString::number(damagedMessages_));
        row(QStringLiteral("out of order"), QString::number(outOfOrder_));
        row(QStringLiteral("outbox rows left"), QString::number(outboxLeft_));
        row(QStringLiteral("database checks (damaged)"), QStringLiteral("%1 (%2)").arg(integrityChecks_).arg(damaged_));
        row(QStringLiteral("socket drop: reopen p50/p95/max"), stats(reopenAfterDrop_));
        row(QStringLiteral("socket drop: missed msg p50/p95/max"), stats(missedAfterDrop_));
        row(QStringLiteral("outage: reopen p50/p95/max"), stats(reopenAfterOutage_));
        row(QStringLiteral("outage: missed msg p50/p95/max"), stats(missedAfterOutage_));
        QList<qint64> reopenAll = reopenAfterDrop_ + reopenAfterOutage_;
        // Drops and outages are judged together, and a limit of 0 turns the check off. Reaching
        // the limit already fails: with 2000 ms, a p95 of 1999 passes and 2000 does not.
        if (options_.reconnectLimitMs > 0 && !reopenAll.isEmpty() && percentile(reopenAll, 95) >= options_.reconnectLimitMs)
            problems_.append(QStringLiteral("reconnect p95 %1 ms is not under %2 ms")
                                 .arg(percentile(reopenAll, 95))
                                 .arg(options_.reconnectLimitMs));
    }

    // Returns false so that a phase can note the reason and leave in one statement.
    bool fail(const QString& why) {
        problems_.append(why);
        return false;
    }

    ParentOptions options_;
    QString executable_;
    QString folder_;
    QString log_;
    QString dbPath_;
    // Source of the parent's random choices and of the children's seeds. An added or removed draw
    // shifts those after it, so an old seed then no longer repeats the same soak.
    QRandomGenerator rng_;
    QProcessEnvironment env_;
    SoakServer server_;
    qint64 nextSeq_ = 1;
    QList<Reported> reported_;
    QHash<KillAt, int> kills_;
    // A sorted map, so the fault rows of the summary come out in the same order each time.
    QMap<QByteArray, int> faults_;
    int integrityChecks_ = 0;
    int damaged_ = 0;
    int lost_ = 0;
    int duplicated_ = 0;
    int damagedMessages_ = 0;
    int outOfOrder_ = 0;
    int outboxLeft_ = 0;
    QStringList leftIds_;
    QList<qint64> reopenAfterDrop_, missedAfterDrop_, reopenAfterOutage_, missedAfterOutage_;
};

}  // namespace

// Works in a temporary folder unless one is given. A given folder is left in place, a temporary
// one goes away when the soak passes.
int runParent(const ParentOptions& options, const QString& executable) {
    std::unique_ptr<QTemporaryDir> temp;
    QString folder = options.folder;
    if (folder.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quilta-soak-XXXXXX"));
        folder = temp->path();
    }
    QDir().mkpath(folder);
    int rc = 0;
    QStringList problems;
    {
        // The block destroys the soak, and its server with it, before the result is printed and
        // before the temporary folder can be removed. The problems are copied out first.
        Soak soak(options, executable, folder);
        rc = soak.run();
        problems = soak.problems_;
    }
    // Prints the first 40 at most; the verdict below looks at the full list.
    for (const QString& p : problems.mid(0, 40)) say(QStringLiteral("soak problem: ") + p);
    if (rc != 0 || !problems.isEmpty()) {
        // Keeps the database and the child log of a failed soak, whose folder is named in the next
        // message.
        if (temp) temp->setAutoRemove(false);
        say(QStringLiteral("soak FAILED; replay with: --seed %1 --kills %2 --drops %3%4 (data kept in %5)")
                .arg(options.seed).arg(options.kills).arg(options.drops)
                .arg(options.reconnectDelayMs > 0 ? QStringLiteral(" --reconnect-delay-ms %1").arg(options.reconnectDelayMs) : QString())
                .arg(folder));
        return 1;
    }
    say(QStringLiteral("soak passed (seed %1)").arg(options.seed));
    return 0;
}

}  // namespace quilta::soak
