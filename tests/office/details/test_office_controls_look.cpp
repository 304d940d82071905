// The demo office's texts for the queue controls and the conversation panel (every key, every
// language), and pictures of both with those texts, for looking at.
#include "office/office_controls_util.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::office;
using namespace quilta::test;
using namespace quilta::test::office;

namespace quilta::test::office {

// A file that can't be opened or parsed gives an empty object and no failure here;
// everyKeyInEveryLanguage then stops at its first key, "close". QUILTA_SOURCE_DIR is fixed at
// build time, so the test needs the source tree at that path, not only the built program.
QJsonObject demoOfficeTexts() {
    QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_copy.json"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("texts").toObject();
}

// The copy the server sends for one language.
QJsonObject demoOfficeCopy(const QString& lang) {
    const QJsonObject texts = demoOfficeTexts();
    QJsonObject out;
    // A key with no text for lang yields an undefined value, and inserting an undefined value into
    // a QJsonObject leaves the key out. A missing translation is therefore an absent key in the
    // copy, not an empty string.
    for (auto it = texts.begin(); it != texts.end(); ++it) out.insert(it.key(), it.value().toObject().value(lang));
    return out;
}

}  // namespace quilta::test::office

class OfficeControlsLookTest : public QObject {
    Q_OBJECT
private slots:
    void everyKeyInEveryLanguage() {
        const QJsonObject texts = demoOfficeTexts();
        QStringList keys{"close", "ov3_ctl_title", "ov3_ctl_dry", "ov3_ctl_running_note", "ov3_ctl_note", "ov3_ctl_viewonly",
                         "ov3_ctl_slots_label", "ov3_ctl_view_empty", "ov3_ctl_confirm_t", "ov3_ctl_confirm_q", "ov3_ctl_system",
                         "ov3_ctl_dry_text", "ov3_ctl_type_code", "ov3_ctl_confirm", "ov3_ctl_done_dry", "ov3_ctl_done_queued"};
        for (const char* a : {"view", "priority", "skip", "pause", "defer", "resume", "slots"}) keys << QStringLiteral("ov3_ctl_") + QLatin1String(a);
        // The client's own codes and every code the office endpoint answers.
        for (const char* e : {"forbidden", "http", "action", "task", "state", "range", "code", "expired", "unknown"})
            keys << QStringLiteral("ov3_ctl_err_") + QLatin1String(e);
        for (const char* c : {"conversation", "thread_empty", "write", "host", "permission", "unavailable", "send_note", "open_task",
                              "new_task_alt", "dismiss", "st_thinking", "st_writing", "pending", "received", "done"})
            keys << QStringLiteral("ov3_chat_") + QLatin1String(c);
        // The loop stops at the first gap. The message names the key and, when only a text is
        // lacking, the language too, as in "ov3_ctl_pause vi". A text of blanks alone counts as
        // missing.
        for (const QString& k : keys) {
            QVERIFY2(texts.contains(k), qPrintable(k));
            for (const char* l : {"pt", "jp", "en", "es", "tl", "vi", "zh"})
                QVERIFY2(!texts.value(k).toObject().value(QLatin1String(l)).toString().trimmed().isEmpty(), qPrintable(k + u' ' + QLatin1String(l)));
        }
        // {min} and {max} are filled from the server's answer, so the names in braces are part of
        // the contract and not wording that can be changed freely.
        QCOMPARE(texts.value("ov3_ctl_err_range").toObject().value("en").toString(), QStringLiteral("Choose a value from {min} to {max}."));
    }

    void looks_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("lang");
        QTest::newRow("dialog") << 1280 << "en";
        QTest::newRow("narrow") << 700 << "jp";
    }
    void looks() {
        QFETCH(int, width);
        QFETCH(QString, lang);
        OfficeControlsEnv env;
        // Set before ctlEnv() and the access answer are built: access takes a copy of these texts
        // by value, so a later change would not reach it.
        env.copy = demoOfficeCopy(lang);
        env.window->resize(width, 800);
        env.view->resize(width, 800);
        // The section as the details dialog shows it, on its dark surface.
        auto* surface = new QWidget(env.view);
        surface->setStyleSheet("background:#1C1828;");
        // Both rows get the full 512 pixels: 1280 - 48 = 1232 and 700 - 48 = 652. The margin of 24
        // on each side starts to narrow the surface only below a width of 560.
        surface->setGeometry(24, 24, std::min(512, width - 48), 280);
        auto* lay = new QVBoxLayout(surface);
        // The section is made without a parent; adding it to the layout makes surface its parent,
        // and surface belongs to the view.
        lay->addWidget(officeCtlSection(env.ctlEnv(), QJsonObject{{"name", "Pirum invoice export"}, {"state", "queue"}}));
        lay->addWidget(officeCtlSection(env.ctlEnv(), QJsonObject{{"name", "Kanri login"}, {"state", "running"}}));
        lay->addStretch(1);
        surface->show();
        env.grabShot(QStringLiteral("office-ctl-section-%1").arg(width));
        // A fixed code keeps the picture of the dialog the same from run to run.
        env.ctl.makeCode = [] { return QStringLiteral("482913"); };
        // Not runTask: the request stays open until the code dialog is answered, and that happens
        // in the lines below.
        fireAndForget(officeCtlRequest(env.ctlEnv(), "defer", "Pirum invoice export", 30));
        QVERIFY(env.waitFor("office-ctl-confirm-dialog"));
        // Three of the six digits, so that the picture shows a field half filled in.
        QTest::keyClicks(env.find<QLineEdit>("office-ctl-field"), "482");
        env.grabShot(QStringLiteral("office-ctl-confirm-%1").arg(width));
        // The short code only serves to get rid of the dialog before the panel is pictured; what
        // the server answers to it is not checked here.
        env.find<QPushButton>("office-ctl-confirm")->click();
        QVERIFY(waitUntil([&] { return !env.find("office-ctl-confirm-dialog"); }, 5000));

        // The panel: a thread with files and a proposal, and a turn that runs.
        QJsonObject access{{"allowed", true}, {"talk_version", 2}, {"copy", env.copy}};
        env.office.answers.insert("access", access);
        env.talk.liveLabel = QStringLiteral("● live");
        env.talk.addMessage("agent:9001", "agent", "Good morning! I watch the work queue and the builds. Ask me about a task.");
        env.talk.addMessage("agent:9001", "user", "Can the invoice export run before noon?");
        env.talk.addMessage("agent:9001", "agent", "Yes: it is second in the queue. Shall I leave a note on the task?",
                                            QJsonObject{{"status", "open"}, {"can_note", true}});
        QJsonArray files{QJsonObject{{"name", "invoices-2026-12.csv"}, {"size", 48213}}};
        env.talk.threads["agent:9001"].messages.append(QJsonObject{{"id", 99}, {"role", "agent"}, {"text", "Here is the last export."}, {"files", files}});
        OfficeAgentChat* chat = openOfficeAgentConversation(env.view, QJsonObject{}, lang, env.source, QJsonObject{{"thread", "agent:9001"}, {"title", "OVIK"}});
        // The request count rises when the server is asked, and loading() tells when the panel is
        // through with the answer; the picture needs both.
        QVERIFY(waitUntil([&] { return env.office.calls("talk").size() == 1 && !chat->loading(); }, 5000));
        env.grabShot(QStringLiteral("office-agent-panel-%1").arg(width));
        chat->setInputText("Please pause it");
        // The picture follows the send directly, without waiting for an answer, so that it shows
        // the turn still running.
        runTask(chat->send());
        env.grabShot(QStringLiteral("office-agent-panel-turn-%1").arg(width));
    }
};

QUILTA_TEST(OfficeControlsLookTest)
#include "test_office_controls_look.moc"
