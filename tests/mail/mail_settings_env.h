#pragma once
// A signed-in mailbox with a settings document for the settings pages' tests, optionally without a
// host (the module on its own), and small look-ups over what the client sent.
#include "mail/core/app_state.h"
#include "mail/core/util.h"
#include "mail/screens/settings/settings_ctl.h"
#include "mail/mail_home_env.h"

#include <QtCore/QJsonDocument>

namespace quilta::test {

struct MailSettingsEnv : MailHomeEnv {
    static QJsonObject fullSettings() {
        return QJsonObject{{QStringLiteral("displayName"), QStringLiteral("Ana Lima")},
                           {QStringLiteral("initials"), QStringLiteral("AL")},
                           {QStringLiteral("phone"), QStringLiteral("+55 11 5555-0101")},
                           {QStringLiteral("jobTitle"), QStringLiteral("Buyer")},
                           {QStringLiteral("company"), QStringLiteral("Harbourline")},
                           {QStringLiteral("timezone"), QStringLiteral("America/Sao_Paulo")},
                           {QStringLiteral("language"), QStringLiteral("en")},
                           {QStringLiteral("canSwitchInterfaceLanguage"), true},
                           {QStringLiteral("signature"), QStringLiteral("<b>Ana</b>")},
                           {QStringLiteral("ai"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("local")},
                                                              {QStringLiteral("autoTranslate"), true}}}};
    }

    // Starts the session with `settings` as the server's document.
    void startWith(const QJsonObject& settings = fullSettings()) {
        QJsonArray accounts{QJsonObject{{QStringLiteral("email"), QStringLiteral("ana@x.test")},
                                        {QStringLiteral("displayName"), QStringLiteral("Ana Lima")},
                                        {QStringLiteral("messages"), QJsonArray{}}}};
        backend.load(QJsonObject{{QStringLiteral("accounts"), accounts}, {QStringLiteral("settings"), settings}});
        start();
    }

    // The same mailbox, signed in by token without a host.
    void becomeHostless() {
        const QString token = state().token();
        newRun();
        runTask(state().setToken(token));
    }

    // A controller with the document loaded.
    void loadCtl(lettra::Ctl& ctl) { runTask(ctl.load()); }

    QList<RecordedRequest> sent() const { return const_cast<FakeServers&>(servers).mail().requests(); }
    // The compact JSON text of the last POST "settings".
    QByteArray lastSettingsBody() const {
        const QList<RecordedRequest> posts = mailCalls(QStringLiteral("settings"));
        for (int i = int(posts.size()) - 1; i >= 0; --i)
            if (posts.at(i).method == "POST") return posts.at(i).body;
        return {};
    }
    int settingsPosts() const {
        int n = 0;
        for (const RecordedRequest& r : mailCalls(QStringLiteral("settings"))) n += r.method == "POST";
        return n;
    }
    void clearRequests() { servers.mail().clearRequests(); }
};

}  // namespace quilta::test
