#pragma once
// A signed-in mailbox with linked addresses (or a free account) for the account pages' tests,
// the requests the client sent as "METHOD path" lines, and answers to the danger question.
#include "mail/widgets/message_bar_view.h"
#include "mail/mail_settings_env.h"

#include <QtWidgets/QPushButton>

namespace quilta::test {

struct MailAccountsEnv : MailSettingsEnv {
    // `emails` linked in order (the first is the primary); `extra` laid over the document.
    void startLinked(const QStringList& emails, const QJsonObject& extra = {}) {
        QJsonArray accounts;
        for (const QString& e : emails)
            accounts.append(QJsonObject{{QStringLiteral("email"), e}, {QStringLiteral("displayName"), e.section(QLatin1Char('@'), 0, 0)},
                                        {QStringLiteral("messages"), QJsonArray{}}});
        QJsonObject doc{{QStringLiteral("accounts"), accounts}, {QStringLiteral("settings"), fullSettings()}};
        for (auto it = extra.begin(); it != extra.end(); ++it) doc.insert(it.key(), it.value());
        backend.load(doc);
        start();
    }
    // A free account with these external mailboxes ({"email", "primary", "imap", "smtp"}).
    void startFree(const QJsonArray& mailboxes, std::optional<int> max = std::nullopt) {
        QJsonObject free{{QStringLiteral("email"), QStringLiteral("ana@free.test")}, {QStringLiteral("mailboxes"), mailboxes}};
        if (max) free.insert(QStringLiteral("maxMailboxes"), *max);
        startLinked({QStringLiteral("ana@gmail.com")}, QJsonObject{{QStringLiteral("free"), free}});
    }
    QStringList sentLines() const {
        QStringList out;
        for (const RecordedRequest& r : sent()) out << QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path.mid(QStringLiteral("/api/mobile/v1/").size());
        return out;
    }
    // Waits for the danger question and answers it.
    static bool answer(bool confirm) {
        if (!waitUntil([] { return lettra::MailConfirm::current() && lettra::MailConfirm::current()->isVisible(); }, 5000)) return false;
        (confirm ? lettra::MailConfirm::current()->confirmButton() : lettra::MailConfirm::current()->cancelButton())->click();
        return true;
    }
    static QString toastText() {
        const auto& bar = lettra::MailMessageBar::I().current();
        return bar ? bar->text : QString();
    }
    static bool toastIsError() {
        const auto& bar = lettra::MailMessageBar::I().current();
        return bar && bar->error;
    }
};

inline QJsonObject freeBox(const QString& email, bool primary, const QJsonObject& imap, const QJsonObject& smtp) {
    return QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("primary"), primary}, {QStringLiteral("imap"), imap}, {QStringLiteral("smtp"), smtp}};
}

}  // namespace quilta::test
