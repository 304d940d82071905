#include "demo_office_talk.h"

#include "support/fake_office_ctl.h"
#include "support/fake_office_talk.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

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
    out.delayMs = in.delayMs;
    return out;
}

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

// The demo agent's answer, in the language the person wrote from.
QString demoAgentReply(const QString& text, const QString& lang) {
    const QString quoted = text.size() > 80 ? text.left(80) + QStringLiteral("…") : text;
    if (lang == u"jp") return QStringLiteral("「%1」について確認しました。キューには 3 件の作業があり、最初の作業は約 20 分で終わります。タスクにメモを残すこともできます。").arg(quoted);
    if (lang == u"pt") return QStringLiteral("Verifiquei \"%1\". Há 3 trabalhos na fila; o primeiro termina em cerca de 20 minutos. Posso deixar uma nota na tarefa.").arg(quoted);
    if (lang == u"es") return QStringLiteral("He revisado \"%1\". Hay 3 trabajos en la cola; el primero termina en unos 20 minutos. Puedo dejar una nota en la tarea.").arg(quoted);
    return QStringLiteral("I looked into \"%1\". There are 3 jobs in the queue; the first one finishes in about 20 minutes. I can leave a note on the task.").arg(quoted);
}

}  // namespace

void installOfficeTalk(FakeOfficeServer& server) {
    auto ctl = std::make_shared<FakeOfficeCtl>();
    ctl->can = true;
    ctl->dry = true;
    ctl->viewLines = {QStringLiteral("task: {task}"), QStringLiteral("engine: demo-worker-2"), QStringLiteral("queued: 14 min ago"),
                      QStringLiteral("last step: reading the repository"), QStringLiteral("mode: dry run (demo)")};
    auto talk = std::make_shared<FakeOfficeTalk>();
    talk->pollsPerStep = 3;
    talk->subjectOf = demoAgentName;
    talk->reply = demoAgentReply;
    talk->addMessage(QStringLiteral("agent:9001"), QStringLiteral("agent"),
                     QStringLiteral("Good morning! I watch the work queue and the builds. Ask me about a task."));
    talk->notes.insert(QStringLiteral("t-kanri-02"), {QStringLiteral("Waiting for a free slot."), QStringLiteral("Login page design approved.")});

    // The conversation speaks version 2; the conversation feature is on with its copy.
    demoTalkWrap(server, QStringLiteral("access"), [](QJsonObject& o, const RecordedRequest&) { o.insert(QStringLiteral("talk_version"), 2); });
    demoTalkWrap(server, QStringLiteral("world"), [](QJsonObject& o, const RecordedRequest&) {
        o.insert(QStringLiteral("city"), QJsonObject{{QStringLiteral("enabled"), true}, {QStringLiteral("copy"), QJsonObject{}}});
    });
    // Every queue task carries the name the controls act on; the controls know each task's state.
    demoTalkWrap(server, QStringLiteral("v3"), [ctl](QJsonObject& o, const RecordedRequest&) {
        QJsonObject vps = o.value(QLatin1String("vps")).toObject();
        QJsonArray tasks = vps.value(QLatin1String("tasks")).toArray();
        QHash<QString, QString> states;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            QJsonObject t = tasks.at(i).toObject();
            if (!t.value(QLatin1String("name")).isString()) t.insert(QStringLiteral("name"), t.value(QLatin1String("key")).toString());
            states.insert(t.value(QLatin1String("name")).toString(), t.value(QLatin1String("state")).toString());
            tasks.replace(i, t);
        }
        vps.insert(QStringLiteral("tasks"), tasks);
        o.insert(QStringLiteral("vps"), vps);
        ctl->tasks = states;
    });
    server.handlers.insert(QStringLiteral("ctl"), [ctl](const RecordedRequest& r) { return ctl->handle(r); });
    server.handlers.insert(QStringLiteral("talk"), [talk](const RecordedRequest& r) { return talk->talk(r); });
    server.handlers.insert(QStringLiteral("chat"), [talk](const RecordedRequest& r) { return talk->chat(r); });
}

}  // namespace quilta::devserver
