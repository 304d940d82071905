/*
 * Lays extra behaviour over a fake office server whose handlers are already registered: some
 * answers are edited on their way out, and three calls get handlers of their own. The wrappers
 * capture the handler present at install time, so installOfficeTalk has to run after the base
 * handlers are in place. The controls, the conversations and the queue count are shared objects
 * held by the handlers' closures. Each "v3" answer refreshes the count and the task states, which
 * later agent replies and control calls then read.
 */
#include "demo_office_talk.h"

#include "support/fake_office_ctl.h"
#include "support/fake_office_talk.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>

#include <memory>

namespace quilta::devserver {

using quilta::test::FakeOfficeCtl;
using quilta::test::FakeOfficeServer;
using quilta::test::FakeOfficeTalk;
using quilta::test::RecordedRequest;
using quilta::test::Reply;

namespace {

// The answer of an inner handler with its JSON object edited (other answers pass unchanged).
Reply demoTalkEdit(const Reply& in, const std::function<void(QJsonObject&)>& edit) {
    if (in.status != 200) return in;
    const QJsonDocument doc = QJsonDocument::fromJson(in.body);
    if (!doc.isObject()) return in;
    QJsonObject o = doc.object();
    edit(o);
    Reply out = Reply::json(o, in.status);
    // Reply::json is given only the object and the status, so the delay has to be copied by hand
    // or edited answers would come back at once.
    out.delayMs = in.delayMs;
    return out;
}

// Replaces a registered handler with one that runs it first and then edits its answer. The old
// handler is copied into the closure, so wrapping the same call twice stacks the edits. A call
// without a handler stays without one.
void demoTalkWrap(FakeOfficeServer& server, const QString& call, std::function<void(QJsonObject&, const RecordedRequest&)> edit) {
    const auto inner = server.handlers.value(call);
    if (!inner) return;
    server.handlers.insert(call, [inner, edit](const RecordedRequest& r) {
        return demoTalkEdit(inner(r), [&](QJsonObject& o) { edit(o, r); });
    });
}

QString demoAgentName(const QString& thread) {
    static const QHash<QString, QString> names{{"agent:9001", "OVIK"}, {"agent:9002", "Aoi"}, {"agent:9003", "Ben"},
                                               {"agent:9004", "Chika"}, {"agent:9005", "Dai"}, {"agent:9006", "Eri"}};
    return names.value(thread, QStringLiteral("OVIK"));
}

}  // namespace

QString demoAgentGreeting(const QDateTime& now) {
    // The hour is taken at a fixed offset of nine hours from UTC, whatever zone `now` carries:
    // 20:30 UTC becomes 05:30 and gives the morning greeting. Hours 5 to 11 are morning, 12 to 17
    // afternoon, and 18 to 4 evening.
    const int hour = now.toTimeZone(QTimeZone(9 * 3600)).time().hour();
    const QString hello = hour >= 5 && hour < 12 ? QStringLiteral("Good morning!")
                          : hour >= 12 && hour < 18 ? QStringLiteral("Good afternoon!")
                                                    : QStringLiteral("Good evening!");
    return hello + QStringLiteral(" I watch the work queue and the builds. Ask me about a task.");
}

QString demoAgentReply(const QString& text, const QString& lang, int queued) {
    // A text of 81 or more UTF-16 units is quoted as its first 80 and an ellipsis; one of exactly
    // 80 is quoted whole.
    const QString quoted = text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
    const QString n = QString::number(queued);
    if (lang == u"jp") {
        const QString queue = queued == 0 ? QStringLiteral("キューに待っている作業はありません") : QStringLiteral("キューには %1 件の作業があり、最初の作業は約 20 分で始まります").arg(n);
        // Both values go through one arg() call, which fills the places in a single pass. With
        // chained calls a "%2" typed by the person would itself be replaced by the queue sentence.
        return QStringLiteral("「%1」について確認しました。%2。タスクにメモを残すこともできます。").arg(quoted, queue);
    }
    if (lang == u"pt") {
        const QString queue = queued == 0 ? QStringLiteral("Não há trabalhos na fila")
                              : queued == 1 ? QStringLiteral("Há 1 trabalho na fila; começa em cerca de 20 minutos")
                                            : QStringLiteral("Há %1 trabalhos na fila; o primeiro começa em cerca de 20 minutos").arg(n);
        return QStringLiteral("Verifiquei \"%1\". %2. Posso deixar uma nota na tarefa.").arg(quoted, queue);
    }
    if (lang == u"es") {
        const QString queue = queued == 0 ? QStringLiteral("No hay trabajos en la cola")
                              : queued == 1 ? QStringLiteral("Hay 1 trabajo en la cola; empieza en unos 20 minutos")
                                            : QStringLiteral("Hay %1 trabajos en la cola; el primero empieza en unos 20 minutos").arg(n);
        return QStringLiteral("He revisado \"%1\". %2. Puedo dejar una nota en la tarea.").arg(quoted, queue);
    }
    // A language code other than the three tested above ends here, in English.
    const QString queue = queued == 0 ? QStringLiteral("There are no jobs in the queue")
                          : queued == 1 ? QStringLiteral("There is 1 job in the queue; it starts in about 20 minutes")
                                        : QStringLiteral("There are %1 jobs in the queue; the first one starts in about 20 minutes").arg(n);
    return QStringLiteral("I looked into \"%1\". %2. I can leave a note on the task.").arg(quoted, queue);
}

void installOfficeTalk(FakeOfficeServer& server, std::function<QDateTime()> now) {
    // The header's default is an empty function, and calling that would throw, so it is replaced
    // before the handlers capture it.
    if (!now) now = [] { return QDateTime::currentDateTimeUtc(); };
    auto ctl = std::make_shared<FakeOfficeCtl>();
    ctl->can = true;
    ctl->dry = true;
    ctl->viewLines = {QStringLiteral("task: {task}"), QStringLiteral("engine: demo-worker-2"), QStringLiteral("queued: 14 min ago"),
                      QStringLiteral("last step: reading the repository"), QStringLiteral("mode: dry run (demo)")};
    auto talk = std::make_shared<FakeOfficeTalk>();
    talk->pollsPerStep = 3;
    talk->subjectOf = demoAgentName;
    // The answer tells the number of tasks waiting in the last work queue the office was sent,
    // counted as the office's bar counts them: every task whose state is "queue", one by one.
    auto queued = std::make_shared<int>(0);
    // The count is read when a reply is made, not at install, so it follows the latest "v3" answer
    // and is 0 before the first one.
    talk->reply = [queued](const QString& text, const QString& lang) { return demoAgentReply(text, lang, *queued); };
    talk->notes.insert(QStringLiteral("t-kanri-02"), {QStringLiteral("Waiting for a free slot."), QStringLiteral("Login page design approved.")});

    // The conversation speaks version 2; the conversation feature is on with its copy.
    demoTalkWrap(server, QStringLiteral("access"), [](QJsonObject& o, const RecordedRequest&) { o.insert(QStringLiteral("talk_version"), 2); });
    demoTalkWrap(server, QStringLiteral("world"), [](QJsonObject& o, const RecordedRequest&) {
        o.insert(QStringLiteral("city"), QJsonObject{{QStringLiteral("enabled"), true}, {QStringLiteral("copy"), QJsonObject{}}});
    });
    // Every queue task carries the name the controls act on; the controls know each task's state.
    demoTalkWrap(server, QStringLiteral("v3"), [ctl, queued](QJsonObject& o, const RecordedRequest&) {
        // toObject() and toArray() give copies, so each change is written back outwards: task into
        // list, list into "vps", "vps" into the answer.
        QJsonObject vps = o.value(QLatin1String("vps")).toObject();
        QJsonArray tasks = vps.value(QLatin1String("tasks")).toArray();
        // States and count are rebuilt for each answer, so tasks that left the queue are
        // forgotten. For the states queue, running, queue the count ends at 2. Tasks sharing a
        // name are counted separately, but the last one's state wins in the map.
        QHash<QString, QString> states;
        *queued = 0;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            QJsonObject t = tasks.at(i).toObject();
            *queued += t.value(QLatin1String("state")).toString() == u"queue";
            if (!t.value(QLatin1String("name")).isString()) t.insert(QStringLiteral("name"), t.value(QLatin1String("key")).toString());
            states.insert(t.value(QLatin1String("name")).toString(), t.value(QLatin1String("state")).toString());
            tasks.replace(i, t);
        }
        vps.insert(QStringLiteral("tasks"), tasks);
        o.insert(QStringLiteral("vps"), vps);
        ctl->tasks = states;
    });
    server.handlers.insert(QStringLiteral("ctl"), [ctl](const RecordedRequest& r) { return ctl->handle(r); });
    // OVIK greets when the person first opens the conversation, by the hour of that moment (made
    // at start-up, the greeting said good morning all day to a demo server started in the morning).
    server.handlers.insert(QStringLiteral("talk"), [talk, now](const RecordedRequest& r) {
        QString thread = r.queryValue(QStringLiteral("thread"));
        // The thread may come in the query or in the JSON body; the query wins.
        if (thread.isEmpty()) thread = r.json.toObject().value(QLatin1String("thread")).toString();
        const QString ovik = QStringLiteral("agent:9001");
        // The greeting is added before talk() runs, so it precedes whatever this first request
        // brings. A thread that already exists is not greeted again.
        if (thread == ovik && !talk->threads.contains(ovik)) talk->addMessage(ovik, QStringLiteral("agent"), demoAgentGreeting(now()));
        return talk->talk(r);
    });
    server.handlers.insert(QStringLiteral("chat"), [talk](const RecordedRequest& r) { return talk->chat(r); });
}

}  // namespace quilta::devserver
